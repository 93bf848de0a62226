// Every write and sync of a save, an overwrite and a customer registration is made to fail in
// turn (the Nth call for N = 1, 2, ... until the operation gets through without a fault). After
// each run the files must still hold whole records only, the slip or customer must load as
// either its earlier or its new version (the earlier one whenever a failure was reported), and
// the next start must read everything.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/datetime.h"
#include "platform/filestream.h"
#include "platform/paths.h"
#include "platform/scripted_dialogs.h"
#include "platform/sjis.h"
#include "platform/stringgrid.h"
#include "slipentry/counters.h"
#include "slipentry/customermaster.h"
#include "slipentry/sessioncopies.h"
#include "slipentry/slipio.h"
#include "store/customers.h"
#include "store/datastore.h"
#include "store/recordio.h"
#include "store/records.h"

namespace vm {
namespace {

const DateTime kFiscalStart = EncodeDate(2024, 4, 1);
const DateTime kSlipDay = EncodeDate(2024, 6, 10);

using Files = std::map<std::string, std::string>;

std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The data files of the current program folder (the underscore copies are not data).
Files Snapshot() {
  Files out;
  for (const char* name : kDataFiles)
    if (std::filesystem::exists(ProgramFile(name))) out[name] = ReadAll(ProgramFile(name));
  return out;
}

void Restore(const Files& files) {
  for (const auto& [name, bytes] : files) {
    std::ofstream out(ProgramFile(name), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
}

// The items of a slip's lines, one per row; the slip is told apart by them.
PlainSlip Slip(int32_t number, const std::vector<std::string>& items) {
  PlainSlip s;
  s.number = std::to_string(number);
  s.fields.slipDate = kSlipDay;
  s.fields.KCODE = "1001";
  s.fields.NAME1 = sj("山田商店");
  int r = 1;
  for (const std::string& item : items) {
    s.lines.setRowCells(r, {std::to_string(r), "", item, "", "", "2", "", "150", "", "300", "", ""});
    ++r;
  }
  return s;
}

std::vector<std::string> Items(const std::string& stem, int n) {
  std::vector<std::string> out;
  for (int i = 1; i <= n; ++i) out.push_back(sj(stem) + std::to_string(i));
  return out;
}

CustomerInput Customer(const char* name) {
  CustomerInput in;
  in.NAME1 = sj(name);
  in.FURI = sj("ﾔﾏﾀﾞ");
  in.KEISYOU = sj("様");
  in.SIMEBI = "20";
  in.KZAN = "1500";
  return in;
}

// A whole file of records of one kind: decodes to its last byte.
template <class Rec>
::testing::AssertionResult WholeRecords(const Files& files, const std::string& name) {
  auto it = files.find(name);
  if (it == files.end()) return ::testing::AssertionSuccess();
  SpanReader r(it->second);
  while (r.remaining() > 0) {
    const size_t at = r.position();
    Rec rec;
    if (!Decode(r, rec)) return ::testing::AssertionFailure() << name << ": no whole record at " << at;
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult WholeEntries(const Files& files, const std::string& name, size_t size) {
  auto it = files.find(name);
  if (it == files.end() || it->second.size() % size == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << name << ": " << it->second.size() << " bytes is no whole entry";
}

// What a fresh start sees of a slip: the item names of its live version, or nothing.
std::optional<std::vector<std::string>> LoadSlip(DataStore& store, int32_t number) {
  SlipIndexEntry e;
  if (FindSlipEntry(store, number, e) != FindKind::Found) return std::nullopt;
  DataRec h;
  std::vector<SeqRec> lines;
  if (!ReadSlipHeaderAt(e.HeaderOffset, h) || h.BANGOU != number || h.Deleted != 0)
    return std::vector<std::string>{"<bad header>"};
  if (e.LineOffset >= 0 && !ReadSlipLinesAt(e.LineOffset, number, lines))
    return std::vector<std::string>{"<bad lines>"};
  std::vector<std::string> items;
  for (const SeqRec& l : lines) items.push_back(l.ItemName);
  return items;
}

std::optional<std::string> LoadCustomer(DataStore& store, int32_t code) {
  KyakuRec rec;
  if (!KOKYAKU_DB_KENSAKU(store, code, rec)) return std::nullopt;
  return rec.NAME1;
}

enum class Op { NewSlip, OverwriteSlip, NewCustomer, OverwriteCustomer };

struct FaultCase {
  const char* name;
  Op op;
  int32_t key;
};

// What the operation left: whether it said it succeeded and whether any warning was shown.
struct RunResult {
  bool succeeded = false;
  bool warned = false;
};

class FaultInjection : public ::testing::TestWithParam<FaultCase> {
 protected:
  static void SetUpTestSuite() {
    // The database every run starts from: slips 1001 and 1002, customers 1001 and 1002.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SetProgramFolder(dir.path().toStdString());
    ResetUnderscoreCopies();
    SetRec set;
    set.NextSlipNo = 1003;
    set.NextCustomerCode = 1003;
    set.FiscalYearStart = kFiscalStart;
    {
      std::ofstream out(ProgramFile(kSetDb), std::ios::binary);
      const std::string b = Encode(set);
      out.write(b.data(), static_cast<std::streamsize>(b.size()));
    }
    ScriptedDialogs boxes;
    {
      DataStore store;
      ASSERT_NE(store.openSetDb(), nullptr);
      uint8_t abnormal = 0, pending = 0, writeError = 0, conversion = 0;
      SlipSession session{store, abnormal, pending, writeError, conversion, [] {}, {}};
      PlainSlip a = Slip(1001, Items("旧品", 3));
      PlainSlip b = Slip(1002, Items("別品", 2));
      ASSERT_EQ(SaveSlip(session, a), SaveResult::Saved);
      ASSERT_EQ(SaveSlip(session, b), SaveResult::Saved);
      CustomerFiles files{store, abnormal, writeError, [] { return std::string("0"); }};
      ASSERT_EQ(WRIT_KOKYAKU_IDX(files, 1001, Customer("旧商店")), RegisterOutcome::Registered);
      ASSERT_EQ(WRIT_KOKYAKU_IDX(files, 1002, Customer("別商店")), RegisterOutcome::Registered);
      store.closeAll();
    }
    RemoveUnderscoreCopies();
    ResetUnderscoreCopies();
    base_ = new Files(Snapshot());
    SetProgramFolder({});
  }
  static void TearDownTestSuite() {
    delete base_;
    base_ = nullptr;
  }

  // Runs the operation of the case on a copy of the base database with the Nth write or sync
  // failing; *injected tells whether the operation reached call N.
  RunResult runWithFault(const FaultCase& c, int n, bool* injected) {
    ResetUnderscoreCopies();
    Restore(*base_);
    ScriptedDialogs boxes;
    RunResult res;
    DataStore store;
    EXPECT_NE(store.openSetDb(), nullptr);
    uint8_t abnormal = 0, pending = c.op == Op::NewSlip ? 1 : 0, writeError = 0, conversion = 0;
    testing::SetWriteFault([n](int call) { return call == n; });
    switch (c.op) {
      case Op::NewSlip:
      case Op::OverwriteSlip: {
        SlipSession session{store, abnormal, pending, writeError, conversion, [] {}, {}};
        PlainSlip s = Slip(c.key, Items("新品", 12));
        const SaveResult r = SaveSlip(session, s);
        // CounterFailed: stored, but the program is told to end.
        res.succeeded = r == SaveResult::Saved || r == SaveResult::CounterFailed;
        res.warned = r == SaveResult::CounterFailed;
        break;
      }
      case Op::NewCustomer:
      case Op::OverwriteCustomer: {
        uint8_t counterPending = 0;
        CounterFile counters{store, counterPending, [] {}};
        CustomerFiles files{store, abnormal, writeError, [&] {
                              std::string result;
                              BANGOU_DB_CALL(counters, "KOKYAKU", "REPLACE", result);
                              return result;
                            }};
        res.succeeded = WRIT_KOKYAKU_IDX(files, c.key, Customer("新商店")) == RegisterOutcome::Registered;
        break;
      }
    }
    *injected = testing::WriteFaultCalls() >= n;
    testing::SetWriteFault({});
    for (const RecordedBox& b : boxes.boxes)
      if (b.icon != MsgIcon::Information && b.icon != MsgIcon::Question) res.warned = true;
    store.closeAll();
    RemoveUnderscoreCopies();
    return res;
  }

  // The checks after one run.
  void checkAfter(const FaultCase& c, const RunResult& res) {
    const Files now = Snapshot();
    EXPECT_TRUE(WholeEntries(now, "main.idx", kSlipIndexEntrySize));
    EXPECT_TRUE(WholeEntries(now, "kokyaku.idx", kCustomerIndexEntrySize));
    EXPECT_TRUE(WholeRecords<DataRec>(now, "seikyuu1.db"));
    EXPECT_TRUE(WholeRecords<SeqRec>(now, "seikyuu2.db"));
    EXPECT_TRUE(WholeRecords<KyakuRec>(now, "kokyaku.db"));
    EXPECT_TRUE(now.count("set.db") && now.at("set.db").size() == kSetRecSize);

    // The next start: a new session reads the counters, the index and the customer list.
    ScriptedDialogs boxes;
    DataStore store;
    ASSERT_NE(store.openSetDb(), nullptr);
    const int32_t largest = DB_MAX_KENSAKU();
    if (c.op == Op::NewSlip && res.succeeded) { EXPECT_EQ(largest, 1003); }
    else if (c.op != Op::NewSlip) { EXPECT_EQ(largest, 1002); }
    StringGrid list(10, 24);
    KYAKU_ITIRAN(list);

    const auto oldSlip = Items("旧品", 3);
    const auto newSlip = Items("新品", 12);
    EXPECT_EQ(LoadSlip(store, 1002), Items("別品", 2)) << "an untouched slip";
    EXPECT_EQ(LoadCustomer(store, 1002), sj("別商店")) << "an untouched customer";
    switch (c.op) {
      case Op::NewSlip: {
        const auto got = LoadSlip(store, c.key);
        if (res.succeeded && !res.warned) EXPECT_EQ(got, newSlip);
        else if (!res.succeeded) EXPECT_EQ(got, std::nullopt);
        else EXPECT_TRUE(!got || *got == newSlip);
        break;
      }
      case Op::OverwriteSlip: {
        const auto got = LoadSlip(store, c.key);
        if (res.succeeded && !res.warned) EXPECT_EQ(got, newSlip);
        else if (!res.succeeded) EXPECT_EQ(got, oldSlip) << "the earlier version must stay live";
        else EXPECT_TRUE(got == oldSlip || got == newSlip);
        break;
      }
      case Op::NewCustomer: {
        const auto got = LoadCustomer(store, c.key);
        if (res.succeeded && !res.warned) { EXPECT_EQ(got, sj("新商店")); }
        else if (!res.succeeded) { EXPECT_EQ(got, std::nullopt); }
        break;
      }
      case Op::OverwriteCustomer: {
        const auto got = LoadCustomer(store, c.key);
        if (res.succeeded && !res.warned) EXPECT_EQ(got, sj("新商店"));
        else if (!res.succeeded) EXPECT_EQ(got, sj("旧商店")) << "the earlier version must stay live";
        else EXPECT_TRUE(got == sj("旧商店") || got == sj("新商店"));
        break;
      }
    }
    // Nothing at start-up or in the reads above may have shown a message.
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{});
    store.closeAll();
  }

  static Files* base_;
};

Files* FaultInjection::base_ = nullptr;

TEST_P(FaultInjection, EveryWriteAndSyncFailingInTurnKeepsTheDatabaseReadable) {
  const FaultCase& c = GetParam();
  int failuresInjected = 0;
  for (int n = 1; n < 200; ++n) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SetProgramFolder(dir.path().toStdString());
    bool injected = false;
    const RunResult res = runWithFault(c, n, &injected);
    SCOPED_TRACE(::testing::Message() << c.name << ", failing call " << n);
    checkAfter(c, res);
    SetProgramFolder({});
    if (!injected) {
      EXPECT_TRUE(res.succeeded && !res.warned) << "the run without a fault must succeed";
      break;
    }
    ++failuresInjected;
    if (::testing::Test::HasFailure()) break;  // one broken call is enough to read
  }
  // Each operation writes more than once (record, entry, counter): a count of 0 would mean
  // the hook never fired and the test proved nothing.
  EXPECT_GE(failuresInjected, 3);
  RecordProperty("failing_calls", failuresInjected);
}

INSTANTIATE_TEST_SUITE_P(Operations, FaultInjection,
                         ::testing::Values(FaultCase{"NewSlip", Op::NewSlip, 1003},
                                           FaultCase{"OverwriteSlip", Op::OverwriteSlip, 1001},
                                           FaultCase{"NewCustomer", Op::NewCustomer, 1003},
                                           FaultCase{"OverwriteCustomer", Op::OverwriteCustomer, 1001}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vm
