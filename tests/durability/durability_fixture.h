// What the durability tests share: a generated database of a few hundred slips, customers and
// payments in the real formats; the operations that change it (each through the routine the
// program runs); what a fresh start reads of it through the real readers; and a model of what a
// power loss leaves of the files.
#pragma once
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "billing/statement.h"
#include "customers/customermaster.h"
#include "dbgen.h"
#include "payments/ledger.h"
#include "payments/paymentlist.h"
#include "payments/paymentstore.h"
#include "platform/datetime.h"
#include "platform/filestream.h"
#include "platform/paths.h"
#include "platform/scripted_dialogs.h"
#include "platform/sjis.h"
#include "platform/stringgrid.h"
#include "reports/paylist.h"
#include "reports/saleslist.h"
#include "reports/yearly.h"
#include "settings/gridhelpers.h"
#include "slip/slipio.h"
#include "sliplists/sliplists.h"
#include "store/counters.h"
#include "store/customers.h"
#include "store/datastore.h"
#include "store/deletion.h"
#include "store/recordio.h"
#include "store/records.h"
#include "store/recovery.h"
#include "store/sessioncopies.h"

namespace vm::durability {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;

inline std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteAll(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The data files of the current program folder (the session copies and backups are no data).
inline Files Snapshot() {
  Files out;
  for (std::string_view name : kDataFileNames)
    if (fs::exists(ProgramFile(name))) out[std::string(name)] = ReadAll(ProgramFile(name));
  return out;
}

// Every file of the current program folder (the data files, the session copies, the backups).
inline Files SnapshotFolder() {
  Files out;
  for (const auto& e : fs::directory_iterator(ProgramFolder()))
    if (e.is_regular_file()) out[e.path().filename().string()] = ReadAll(e.path());
  return out;
}

// The folder holds exactly these files, nothing else.
inline void Restore(const Files& files) {
  for (const auto& e : fs::directory_iterator(ProgramFolder()))
    fs::remove_all(e.path());
  for (const auto& [name, bytes] : files) WriteAll(ProgramFile(name), bytes);
}

// ---------------------------------------------------------------- what a fresh start reads

struct StoredSlip {
  DataRec header;
  std::vector<SeqRec> lines;
  bool operator==(const StoredSlip&) const = default;
};

// The live records, each read whole by the program's readers: slips and customers through their
// index entries, payments by walking nyuukin.db. problems names anything a reader could not
// read, a live version twice, or a data file whose live records are not the ones the index
// points at (orphans: live records no index entry points at).
struct LiveDb {
  std::map<int32_t, StoredSlip> slips;
  std::map<int32_t, KyakuRec> customers;
  std::map<int32_t, std::vector<NewkinRec>> payments;  // every live version of a number
  std::vector<std::string> problems;
};

inline LiveDb ReadLiveAsStored() {
  ScriptedDialogs quiet;  // a reader that fails shows its coded message: recorded as a problem
  LiveDb db;
  auto problem = [&](const std::string& what) { db.problems.push_back(what); };
  auto open = [](std::string_view name) {
    return DataFileExists(name) ? OpenDataFile(name, OpenMode::ReadOnly) : nullptr;
  };
  {
    auto idx = open(kMainIdx);
    auto s1 = open(kSeikyuu1Db);
    auto s2 = open(kSeikyuu2Db);
    std::vector<SlipIndexEntry> entries;
    if (idx && !ReadSlipIndex(*idx, entries)) problem("main.idx unreadable");
    std::set<int64_t> headersPointedAt;
    size_t linesOfLiveSlips = 0;
    for (const SlipIndexEntry& e : entries) {
      if (e.Deleted) continue;
      StoredSlip slip;
      if (!s1 || !s1->seek(e.HeaderOffset) || !SEQ1_READ_Rec(*s1, slip.header) || slip.header.BANGOU != e.BANGOU ||
          slip.header.Deleted != 0) {
        problem("slip " + std::to_string(e.BANGOU) + ": no live header where its entry points");
        continue;
      }
      if (e.LineOffset >= 0 && (!s2 || !ReadSlipLines(*s2, e.LineOffset, e.BANGOU, slip.lines)))
        problem("slip " + std::to_string(e.BANGOU) + ": lines unreadable");
      headersPointedAt.insert(e.HeaderOffset);
      linesOfLiveSlips += slip.lines.size();
      if (!db.slips.emplace(e.BANGOU, std::move(slip)).second)
        problem("slip " + std::to_string(e.BANGOU) + " live twice");
    }
    if (s1 && !WalkRecords<DataRec>(*s1, 0, &SEQ1_READ_Rec, [&](int64_t at, const DataRec& h) {
          if (!h.Deleted && !headersPointedAt.count(at))
            problem("seikyuu1.db: live header of " + std::to_string(h.BANGOU) + " at " + std::to_string(at) +
                    " that no entry points at");
          return true;
        }))
      problem("seikyuu1.db unreadable");
    size_t liveLines = 0;
    if (s2 && !WalkRecords<SeqRec>(*s2, 0, &SEQ2_READ_Rec, [&](int64_t, const SeqRec& l) {
          liveLines += !l.Deleted;
          return true;
        }))
      problem("seikyuu2.db unreadable");
    if (liveLines != linesOfLiveSlips)
      problem("seikyuu2.db: " + std::to_string(liveLines) + " live lines for " + std::to_string(linesOfLiveSlips) +
              " lines of live slips");
  }
  {
    auto idx = open(kKokyakuIdx);
    auto kdb = open(kKokyakuDb);
    std::vector<CustomerIndexEntry> entries;
    if (idx && !ReadCustomerIndex(*idx, entries)) problem("kokyaku.idx unreadable");
    std::set<int64_t> pointedAt;
    for (const CustomerIndexEntry& e : entries) {
      if (e.Deleted) continue;
      KyakuRec r;
      if (!kdb || !kdb->seek(e.RecordOffset) || !KOKYAKU_ReadRec(*kdb, r) || r.K_CODE != e.K_CODE || r.Deleted) {
        problem("customer " + std::to_string(e.K_CODE) + ": no live record where its entry points");
        continue;
      }
      pointedAt.insert(e.RecordOffset);
      if (!db.customers.emplace(e.K_CODE, r).second) problem("customer " + std::to_string(e.K_CODE) + " live twice");
    }
    if (kdb && !WalkRecords<KyakuRec>(*kdb, 0, &KOKYAKU_ReadRec, [&](int64_t at, const KyakuRec& r) {
          if (!r.Deleted && !pointedAt.count(at))
            problem("kokyaku.db: live record of " + std::to_string(r.K_CODE) + " that no entry points at");
          return true;
        }))
      problem("kokyaku.db unreadable");
  }
  if (auto pdb = open(kNyuukinDb)) {
    if (!WalkRecords<NewkinRec>(*pdb, 0, &NEWKIN_READ_Rec, [&](int64_t, const NewkinRec& r) {
          if (!r.Deleted) db.payments[r.PaymentNo].push_back(r);
          return true;
        }))
      problem("nyuukin.db unreadable");
    for (const auto& [n, versions] : db.payments)
      if (versions.size() > 1) problem("payment " + std::to_string(n) + " live twice");
  }
  for (const std::string& t : quiet.texts()) problem("message: " + t);
  return db;
}

// ---------------------------------------------------------------- zero tails

// The record files, each with the record kind it holds.
inline constexpr std::string_view kRecordFiles[] = {kSeikyuu1Db, kSeikyuu2Db, kKokyakuDb, kNyuukinDb};

// Walks the records or entries of the data file name in bytes from `from`: visit(at, length) for
// each. Returns the offset of a record that does not decode, or -1 when all do.
template <class Visit>
inline int64_t ForEachStored(const std::string& name, std::string_view bytes, size_t from, Visit&& visit) {
  SpanReader r(bytes.substr(from));
  while (r.remaining() > 0) {
    const size_t at = r.position();
    bool ok = true;
    auto entry = [&](size_t size) {
      if (r.rest().size() < size) return false;
      r.advance(size);
      return true;
    };
    if (name == kMainIdx) ok = entry(kSlipIndexEntrySize);
    else if (name == kKokyakuIdx) ok = entry(kCustomerIndexEntrySize);
    else if (name == kSeikyuu1Db) { DataRec x; ok = Decode(r, x); }
    else if (name == kSeikyuu2Db) { SeqRec x; ok = Decode(r, x); }
    else if (name == kKokyakuDb) { KyakuRec x; ok = Decode(r, x); }
    else if (name == kNyuukinDb) { NewkinRec x; ok = Decode(r, x); }
    if (!ok) return static_cast<int64_t>(from + at);
    visit(from + at, r.position() - at);
  }
  return -1;
}

// Nothing but zeros from `at` to the end (a zero tail there, or nothing at all).
inline bool ZerosFrom(std::string_view bytes, int64_t at) {
  return bytes.find_first_not_of('\0', static_cast<size_t>(at)) == std::string_view::npos;
}

// The files with the zero tail at the end of each record file cut (the zeros after its last whole
// record, when nothing else follows): what is stored in them. A power cut leaves such zeros; they
// are no record.
inline Files WholeRecords(Files files) {
  for (std::string_view name : kRecordFiles) {
    auto it = files.find(std::string(name));
    if (it == files.end()) continue;
    const int64_t end = ForEachStored(it->first, it->second, 0, [](size_t, size_t) {});
    if (end >= 0 && ZerosFrom(it->second, end)) it->second.resize(static_cast<size_t>(end));
  }
  return files;
}

// Runs read() over the data files of the current folder as they hold their records
// (WholeRecords): a zero tail at the end of a file is no record, and every reader tells it once
// (their own tests show it), which is not what these checks look for. read() sees a scratch folder
// when there is a tail to leave out; the folder itself is left as it is.
template <class Read>
inline auto OverWholeRecords(Read&& read) {
  const Files found = Snapshot();
  const Files whole = WholeRecords(found);
  if (whole == found) return read();
  QTemporaryDir scratch;
  const fs::path folder = ProgramFolder();
  SetProgramFolder(scratch.path().toStdString());
  Restore(whole);
  auto result = read();
  SetProgramFolder(folder);
  return result;
}

// What a fresh start reads of the current folder (ReadLiveAsStored over its whole records).
inline LiveDb ReadLive() { return OverWholeRecords(ReadLiveAsStored); }

// ---------------------------------------------------------------- the operations

enum class Op {
  NewSlip, OverwriteSlip, OverwriteLastSlip, SlipWithoutLines, DeleteSlip,
  NewCustomer, OverwriteCustomer, DeleteCustomer,
  NewPayment, CorrectPayment, DeletePayment,
  DeleteDatabase,
};

enum class Kind { Slip, Customer, Payment, Database };

inline Kind KindOf(Op op) {
  switch (op) {
    case Op::NewSlip: case Op::OverwriteSlip: case Op::OverwriteLastSlip: case Op::SlipWithoutLines:
    case Op::DeleteSlip: return Kind::Slip;
    case Op::NewCustomer: case Op::OverwriteCustomer: case Op::DeleteCustomer: return Kind::Customer;
    case Op::NewPayment: case Op::CorrectPayment: case Op::DeletePayment: return Kind::Payment;
    case Op::DeleteDatabase: return Kind::Database;
  }
  return Kind::Database;
}

// One operation on one key: a slip number, a customer code or a payment number.
struct OpCase {
  const char* name;
  Op op;
  int32_t key = 0;
  int lines = 12;  // of a slip saved
};

inline void PrintTo(const OpCase& c, std::ostream* os) { *os << c.name; }

// What an operation reported: success (a success message, or a stored result the caller is told
// of), and whether a warning came with it.
struct OpResult {
  bool succeeded = false;
  bool warned = false;
};

// The generated database and the keys the operations work on.
struct Base {
  Files files;    // what the folder holds before the operations
  Files records;  // the same without the zero tails at their ends (WholeRecords): what they store
  LiveDb live;
  bench::GenStats stats;
  int32_t nextSlip = 0, nextCustomer = 0, nextPayment = 0;
  int32_t lastSlip = 0;  // the slip whose lines end seikyuu2.db, saved by the program
  int32_t liveSlip = 0, liveSlip2 = 0, liveCustomer = 0, liveCustomer2 = 0, livePayment = 0, livePayment2 = 0;
};

inline const SetRec ReadSet() {
  SetRec s;
  const std::string b = ReadAll(ProgramFile(kSetDb));
  SpanReader r(b);
  Decode(r, s);
  return s;
}

// The slip every slip operation writes: twelve lines (none for SlipWithoutLines).
inline PlainSlip NewSlip(int32_t number, int lines) {
  PlainSlip s;
  s.number = std::to_string(number);
  s.fields.slipDate = EncodeDate(2025, 3, 1);
  s.fields.KCODE = "1001";
  s.fields.NAME1 = sj("新しい商店");
  s.fields.ADD1 = sj("東京都千代田区");
  s.fields.OLD_NUM = "77";
  for (int r = 1; r <= lines; ++r)
    s.lines.setRowCells(r, {std::to_string(r), "", sj("新品") + std::to_string(r), "", "M8", "3", sj("本"), "120",
                            "80", "360", "240", ""});
  return s;
}

inline CustomerInput NewCustomer() {
  CustomerInput in;
  in.NAME1 = sj("新しい商店");
  in.FURI = sj("ｱﾀﾗｼｲ");
  in.KEISYOU = sj("様");
  in.ADD1 = sj("大阪府大阪市北区");
  in.SIMEBI = "20";
  in.KZAN = "1500";
  in.KAISIBI = "2024/04/01";
  return in;
}

inline void FillPaymentRow(StringGrid& g, int row, const std::string& number) {
  using namespace payments;
  g.setCell(kNo, row, number);
  g.setCell(kCode, row, "1005");
  g.setCell(kName, row, sj("新しい商店"));
  g.setCell(kDate, row, "2025/03/10");
  g.setCell(kAmount, row, "54321");
  g.setCell(kClass, row, sj("振込"));
  g.setCell(kDue, row, "2025/06/30");
  g.setCell(kNote, row, sj("三月分"));
}

// The row of the payment list of every date that shows the number, as the user picks the row to
// correct or delete; row 2 of an emptied grid, read from nothing, when no row shows it. What the
// list tells (a torn tail, say) is the list's, not the operation's: its boxes are kept apart.
inline int ListedPaymentRow(StringGrid& g, int32_t number) {
  {
    ScriptedDialogs listing;
    payments::ITIRAN(g, EncodeDate(1990, 1, 1), EncodeDate(2100, 12, 31), -1);
  }
  for (int r = g.fixedRows(); r < g.rowCount(); ++r)
    if (g.cell(payments::kNo, r) == std::to_string(number)) return r;
  payments::HAKUSI(g);
  return 2;
}

// The session the operations share: the held streams and the main window's bytes.
struct Session {
  DataStore store;
  uint8_t abnormal = 0, writeError = 0, conversion = 0;
  Session() { store.openSetDb(); }
};

// Runs one operation as the program runs it (the questions answered Yes by the scripted boxes,
// the caller's when it passes them).
inline OpResult RunOp(Session& ss, const OpCase& c, ScriptedDialogs* dialogs = nullptr) {
  std::optional<ScriptedDialogs> own;
  if (!dialogs) dialogs = &own.emplace();
  ScriptedDialogs& boxes = *dialogs;
  const size_t firstBox = boxes.boxes.size();
  OpResult res;
  switch (c.op) {
    case Op::NewSlip:
    case Op::OverwriteSlip:
    case Op::OverwriteLastSlip:
    case Op::SlipWithoutLines: {
      uint8_t pending = c.op == Op::OverwriteSlip || c.op == Op::OverwriteLastSlip ? 0 : 1;
      SlipSession session{ss.store, ss.abnormal, pending, ss.writeError, ss.conversion, [] {}, {}};
      PlainSlip s = NewSlip(c.key, c.op == Op::SlipWithoutLines ? 0 : c.lines);
      const SaveResult r = SaveSlip(session, s);
      // CounterFailed: stored, but the program is told to end.
      res.succeeded = r == SaveResult::Saved || r == SaveResult::CounterFailed;
      res.warned = r == SaveResult::CounterFailed;
      break;
    }
    case Op::DeleteSlip: {
      uint8_t pending = 0;
      SlipSession session{ss.store, ss.abnormal, pending, ss.writeError, ss.conversion, [] {}, {}};
      res.succeeded = DeleteSlip(session, c.key, std::to_string(c.key));
      break;
    }
    case Op::NewCustomer:
    case Op::OverwriteCustomer: {
      uint8_t counterPending = 0;
      CounterFile counters{ss.store, counterPending, [] {}};
      CustomerFiles files{ss.store, ss.abnormal, ss.writeError, [&] {
                            std::string result;
                            BANGOU_DB_CALL(counters, "KOKYAKU", "REPLACE", result);
                            return result;
                          }};
      std::string copyError;
      if (MakeUnderscoreCopies(&copyError))
        res.succeeded = WRIT_KOKYAKU_IDX(files, c.key, NewCustomer()) == RegisterOutcome::Registered;
      break;
    }
    case Op::DeleteCustomer:
      if (MakeUnderscoreCopies()) res.succeeded = KOKYAKU_DB_DELETE(ss.store, c.key, &ss.abnormal);
      break;
    case Op::NewPayment:
    case Op::CorrectPayment:
    case Op::DeletePayment: {
      StringGrid grid(payments::kColCount, payments::kStartRows);
      payments::HAKUSI(grid);
      const int row = c.op == Op::NewPayment ? 2 : ListedPaymentRow(grid, c.key);
      FillPaymentRow(grid, row, c.op == Op::NewPayment ? "" : std::to_string(c.key));
      uint8_t declined = 0;
      if (c.op == Op::DeletePayment) {
        res.succeeded = payments::DELETE_NKN(grid, row, &ss.abnormal) == payments::DeleteResult::Deleted;
      } else {
        res.succeeded = payments::TOUROKU(ss.store, grid, row, declined, &ss.abnormal) == payments::RegisterResult::Registered;
      }
      break;
    }
    case Op::DeleteDatabase: {
      boxes.answers = {MsgResult::Yes, MsgResult::Yes, MsgResult::Yes, MsgResult::Yes};
      res.succeeded = DeleteDatabase(ss.store).outcome == DeletionOutcome::Done;
      break;
    }
  }
  for (size_t i = firstBox; i < boxes.boxes.size(); ++i)
    if (res.succeeded && boxes.boxes[i].icon != MsgIcon::Information && boxes.boxes[i].icon != MsgIcon::Question)
      res.warned = true;
  return res;
}

// A database of a few hundred records of each kind, made once per test program.
inline const Base& GeneratedBase() {
  static const Base base = [] {
    Base b;
    QTemporaryDir dir;
    bench::GenOptions o;
    o.seed = 20240611;
    o.slips = 300;
    o.customers = 120;
    o.payments = 300;
    o.rewrittenShare = 0.1;
    b.stats = bench::GenerateDatabase(dir.path().toStdString(), o);
    SetProgramFolder(dir.path().toStdString());
    {
      // The first slip saved again by the program, with five lines: an overwrite of it appends
      // its new lines right after them.
      b.lastSlip = ReadLive().slips.begin()->first;
      Session ss;
      EXPECT_TRUE(RunOp(ss, {"", Op::OverwriteSlip, b.lastSlip, 5}).succeeded);
      ss.store.closeAll();
      ResetUnderscoreCopies();
    }
    b.files = b.records = Snapshot();
    b.live = ReadLive();
    const SetRec set = ReadSet();
    b.nextSlip = set.NextSlipNo;
    b.nextCustomer = set.NextCustomerCode;
    b.nextPayment = set.NextPaymentNo;
    // Keys in the middle of the files, with lines and with rewritten versions where there are.
    auto pick = [](const auto& map, size_t at) { return std::next(map.begin(), static_cast<long>(at))->first; };
    b.liveSlip = pick(b.live.slips, b.live.slips.size() / 3);
    b.liveSlip2 = pick(b.live.slips, b.live.slips.size() * 2 / 3);
    b.liveCustomer = pick(b.live.customers, b.live.customers.size() / 3);
    b.liveCustomer2 = pick(b.live.customers, b.live.customers.size() * 2 / 3);
    b.livePayment = pick(b.live.payments, b.live.payments.size() / 3);
    b.livePayment2 = pick(b.live.payments, b.live.payments.size() * 2 / 3);
    SetProgramFolder({});
    return b;
  }();
  return base;
}

// The generated database with a zero tail of 4,096 bytes at the end of each record file, as a
// power cut leaves one after the session that wrote there ended (no session's copies: the start
// leaves the zeros as found). What it stores is the generated database's.
inline const Base& ZeroTailBase() {
  static const Base base = [] {
    Base b = GeneratedBase();
    for (std::string_view name : kRecordFiles) b.files[std::string(name)] += std::string(4096, '\0');
    return b;
  }();
  return base;
}

// The databases the operations start from.
enum class Start { Generated, ZeroTails };
inline const Base& BaseOf(Start start) { return start == Start::ZeroTails ? ZeroTailBase() : GeneratedBase(); }
inline const char* StartName(Start start) { return start == Start::ZeroTails ? "AfterZeroTails" : ""; }

// The value of the operation's key in a live view: the slip, the customer or the payment's live
// versions, as text for a readable comparison ("none" when there is no live one).
inline std::string ValueOf(const LiveDb& db, Kind kind, int32_t key) {
  std::ostringstream os;
  auto money = [](Currency c) { return std::to_string(c.raw); };
  switch (kind) {
    case Kind::Slip: {
      auto it = db.slips.find(key);
      if (it == db.slips.end()) return "none";
      const DataRec& h = it->second.header;
      os << h.BANGOU << "|" << h.SlipDate << "|" << money(h.NetAmount) << "|" << money(h.TaxAmount) << "|"
         << money(h.GrossAmount) << "|" << h.K_CODE << "|" << utf8(h.NAME1) << "|" << utf8(h.ADD1) << "|" << h.OLD_NUM
         << "|" << it->second.lines.size() << " lines";
      for (const SeqRec& l : it->second.lines) os << "|" << utf8(l.ItemName) << " " << money(l.Amount);
      return os.str();
    }
    case Kind::Customer: {
      auto it = db.customers.find(key);
      if (it == db.customers.end()) return "none";
      const KyakuRec& r = it->second;
      os << r.K_CODE << "|" << utf8(r.NAME1) << "|" << utf8(r.FURI) << "|" << utf8(r.ADD1) << "|" << int(r.SIMEBI) << "|"
         << money(r.KZAN) << "|" << r.KAISIBI;
      return os.str();
    }
    case Kind::Payment: {
      auto it = db.payments.find(key);
      if (it == db.payments.end()) return "none";
      for (const NewkinRec& r : it->second)
        os << "[" << r.PaymentNo << "|" << r.K_CODE << "|" << utf8(r.CustomerName) << "|" << r.PaymentDate << "|"
           << money(r.PaymentAmount) << "|" << utf8(r.Classification) << "|" << r.DueDate << "|" << utf8(r.Note) << "]";
      return os.str();
    }
    case Kind::Database:
      break;
  }
  return {};
}

// Every record of the live view other than the operation's own key, compared whole with the
// base; returns the differences.
inline std::vector<std::string> OthersChanged(const LiveDb& base, const LiveDb& now, Kind kind, int32_t key) {
  std::vector<std::string> out;
  auto compare = [&](const auto& a, const auto& b, Kind k, const char* what) {
    std::set<int32_t> keys;
    for (const auto& e : a) keys.insert(e.first);
    for (const auto& e : b) keys.insert(e.first);
    for (int32_t n : keys) {
      if (k == kind && n == key) continue;
      auto x = a.find(n);
      auto y = b.find(n);
      if (x == a.end() || y == b.end() || !(x->second == y->second))
        out.push_back(std::string(what) + " " + std::to_string(n) + " changed: " + ValueOf(base, k, n) + " -> " +
                      ValueOf(now, k, n));
    }
  };
  compare(base.slips, now.slips, Kind::Slip, "slip");
  compare(base.customers, now.customers, Kind::Customer, "customer");
  compare(base.payments, now.payments, Kind::Payment, "payment");
  return out;
}

// The key an operation works on in the generated database: the next number or code for a new
// one, a live one from the middle of the files otherwise.
inline int32_t KeyOf(Op op, const Base& b) {
  switch (op) {
    case Op::NewSlip: case Op::SlipWithoutLines: return b.nextSlip;
    case Op::OverwriteSlip: return b.liveSlip;
    case Op::OverwriteLastSlip: return b.lastSlip;
    case Op::DeleteSlip: return b.liveSlip2;
    case Op::NewCustomer: return b.nextCustomer;
    case Op::OverwriteCustomer: return b.liveCustomer;
    case Op::DeleteCustomer: return b.liveCustomer2;
    case Op::NewPayment: return b.nextPayment;
    case Op::CorrectPayment: return b.livePayment;
    case Op::DeletePayment: return b.livePayment2;
    case Op::DeleteDatabase: return 0;
  }
  return 0;
}

// Every record and entry of the base files is still in the file at its place, byte for byte;
// only the Deleted byte of a record of key may have been set (when flagKey). Returns what differs.
inline std::vector<std::string> EarlierRecordsChanged(const Files& base, const Files& now, int32_t key, bool flagKey) {
  std::vector<std::string> out;
  for (const auto& file : base) {
    // Named, not bound: clang 14 takes no structured binding into a lambda.
    const auto& name = file.first;
    const std::string& before = file.second;
    if (name == kSetDb) continue;
    auto it = now.find(name);
    if (it == now.end() || it->second.size() < before.size()) {
      out.push_back(name + ": shorter than before or gone");
      continue;
    }
    const std::string& after = it->second;
    const int64_t bad = ForEachStored(name, before, 0, [&](size_t at, size_t len) {
      for (size_t i = 0; i < len; ++i) {
        if (before[at + i] == after[at + i]) continue;
        const bool flagged = i == static_cast<size_t>(kDeletedOffset) && before[at + i] == 0 && after[at + i] == 1 &&
                             LoadI32(before.data() + at) == key;
        if (!(flagKey && flagged)) {
          out.push_back(name + ": record at " + std::to_string(at) + " changed at byte " + std::to_string(i));
          break;
        }
      }
    });
    if (bad >= 0) out.push_back(name + ": the base does not decode at " + std::to_string(bad));
  }
  return out;
}

// ---------------------------------------------------------------- after a restart

// What the program does of the stores when it starts again, before any window reads them: the
// change the session before cut off is finished or taken back, and that session's copies kept.
// Returns the message of a repair that failed or left a cut-off change unrepaired (the whole
// result into *result). A repair that wrote anything tells what it did and names the dated set
// that holds the files as it found them, byte for byte, or, told again after a start that began
// it was cut off, the files that start found: those found now are they with what its repair
// wrote (Deleted bytes set, a tail cut). One that wrote nothing says nothing but such a change.
inline std::vector<std::string> Restart(RecoveryResult* result = nullptr) {
  ScriptedDialogs boxes;
  ResetUnderscoreCopies();
  const Files found = Snapshot();
  DataStore store;
  const RecoveryResult r = RecoverInterruptedChanges(store);
  store.closeAll();
  ResetUnderscoreCopies();
  if (result) *result = r;
  std::vector<std::string> shown = boxes.texts();
  if (r.kind == RecoveryResult::Failed) shown.push_back("repair failed: " + utf8(r.message));
  if (r.kind == RecoveryResult::Unrepaired) shown.push_back("left unrepaired: " + utf8(r.message));
  if (r.kind == RecoveryResult::Nothing || r.kind == RecoveryResult::Unrepaired) {
    EXPECT_TRUE(r.message.empty() == (r.kind == RecoveryResult::Nothing));
    EXPECT_TRUE(Snapshot() == found) << "a repair that repairs nothing writes nothing";
  }
  if (r.kind == RecoveryResult::Repaired) {
    const std::string text = utf8(r.message);
    EXPECT_NE(text.find("更新: "), std::string::npos) << text;
    const size_t at = text.find("「");
    EXPECT_NE(at, std::string::npos) << text;
    if (at != std::string::npos) {
      const std::string stamp = text.substr(at + std::string("「").size(), 14);
      // The bytes found now are the kept ones, but where a repair set a Deleted byte or cut.
      auto follows = [](const std::string& kept, const std::string& now) {
        if (now.size() > kept.size()) return false;
        for (size_t i = 0; i < now.size(); ++i)
          if (now[i] != kept[i] && (kept[i] != 0 || now[i] != 1)) return false;
        return true;
      };
      for (const auto& [name, bytes] : found)
        EXPECT_TRUE(fs::exists(ProgramFile(stamp + "_" + name)) && follows(ReadAll(ProgramFile(stamp + "_" + name)), bytes))
            << name << " kept as found under " << stamp;
    }
  }
  return shown;
}

// The differences between what a list or table counts per key and what it must count.
template <class V>
inline void CompareCounts(const char* what, const std::map<int32_t, V>& want, const std::map<int32_t, V>& got,
                          std::vector<std::string>& out) {
  std::set<int32_t> keys;
  for (const auto& e : want) keys.insert(e.first);
  for (const auto& e : got) keys.insert(e.first);
  auto text = [](const std::map<int32_t, V>& m, int32_t k) {
    auto it = m.find(k);
    if (it == m.end()) return std::string("none");
    std::ostringstream os;
    if constexpr (std::is_same_v<V, Currency>) os << it->second.toPlainText(); else os << it->second;
    return os.str();
  };
  for (int32_t k : keys)
    if (text(want, k) != text(got, k))
      out.push_back(std::string(what) + " " + std::to_string(k) + ": " + text(got, k) + " for " + text(want, k));
}

// The statement of one customer over the days from..to, as the billing window computes it.
inline billing::StatementResult StatementOver(DataStore& store, int32_t code, DateTime from, DateTime to) {
  billing::StatementRequest req;
  req.code = code;
  req.customer.K_CODE = code;
  req.custom = true;
  req.periods.PeriodStart = from;
  req.periods.PeriodEnd = to;
  StringGrid sg0(billing::kSg0Cols, billing::kSg0Rows);
  billing::ResetSg0(sg0);
  return billing::ComputeStatement(store, sg0, req);
}

// Every slip, payment and customer counted once by the lists and tables that sum them, each
// built as its window builds it: the sales list (一覧), the lists window's sales and payment
// lists, the payment window's list, the customer list, and for the customers given the statement
// over all dates and the ledger and the yearly table of the fiscal year 2024 (the year of the
// operations' dates). What they count is compared with the live view; returns the differences.
inline std::vector<std::string> CountedOnceAsStored(const LiveDb& live, const std::set<int32_t>& customers) {
  ScriptedDialogs quiet;
  std::vector<std::string> out;
  const DateTime from = EncodeDate(2000, 1, 1), to = EncodeDate(2100, 1, 1);
  auto number = [](const std::string& cell) -> std::optional<int32_t> { return ParseInt32(cell); };
  DataStore store;

  {  // 一覧: every live slip once
    std::map<int32_t, int> want, got;
    for (const auto& [n, slip] : live.slips) want[n] = 1;
    StringGrid g(8, 11);
    BuildSalesList(store, g, [](const std::string& t) { return static_cast<int>(t.size()) * 7; });
    for (int r = 1; r < g.rowCount(); ++r)
      if (auto n = ListSlipNumber(g.cell(kSggNumber, r))) ++got[*n];
    CompareCounts("sales list (一覧), slip", want, got, out);
  }
  {  // the lists window's sales list: every line of a live slip once
    std::map<int32_t, int> want, got;
    for (const auto& [n, slip] : live.slips)
      for (const SeqRec& l : slip.lines) want[n] += l.Quantity.raw != 0;
    std::erase_if(want, [](const auto& e) { return e.second == 0; });
    StringGrid g(11, 27);
    reports::MainGridHeadings h;
    reports::LayoutSalesGrid(g, h);
    reports::URIAGE_DATA(g, from, to, "", store.slipIndex());
    for (int r = g.fixedRows(); r < g.rowCount(); ++r)
      if (auto n = number(g.cell(reports::kSSlip, r)); n && !KARA_CHK2(g, r)) ++got[*n];
    CompareCounts("lists window sales list, lines of slip", want, got, out);
  }
  std::map<int32_t, int> paymentsWant;
  Currency paidWant;
  for (const auto& [n, versions] : live.payments) {
    paymentsWant[n] = static_cast<int>(versions.size());
    for (const NewkinRec& p : versions) paidWant += p.PaymentAmount;
  }
  {  // the payment window's list
    std::map<int32_t, int> got;
    StringGrid g(payments::kColCount, payments::kStartRows);
    payments::ITIRAN(g, from, to, -1);
    for (int r = 2; r < g.rowCount(); ++r)
      if (auto n = number(g.cell(payments::kNo, r))) ++got[*n];
    CompareCounts("payment list, payment", paymentsWant, got, out);
    if (g.cell(payments::kAmount, 1) != paidWant.toPlainText())
      out.push_back("payment list total " + g.cell(payments::kAmount, 1) + " for " + paidWant.toPlainText());
  }
  {  // the lists window's payment list
    std::map<int32_t, int> got;
    StringGrid g(reports::kPayCols, 27);
    reports::LayoutPaymentGrid(g);
    reports::NKN_ALL_YOMIKOMI(g, from, to, 0);
    for (int r = 2; r < g.rowCount(); ++r)
      if (auto n = number(g.cell(reports::kPNumber, r))) ++got[*n];
    CompareCounts("lists window payment list, payment", paymentsWant, got, out);
    if (g.cell(reports::kPAmount, 1) != paidWant.toPlainText())
      out.push_back("lists window payment total " + g.cell(reports::kPAmount, 1) + " for " + paidWant.toPlainText());
  }
  {  // the customer list
    std::map<int32_t, int> want, got;
    for (const auto& [code, k] : live.customers) want[code] = 1;
    StringGrid g(10, 24);
    LayoutCustomerListGrid(g);
    KYAKU_ITIRAN(g, {}, &store);
    for (int r = 1; r < g.rowCount(); ++r)
      if (auto n = number(g.cell(kKCode, r))) ++got[*n];
    CompareCounts("customer list, customer", want, got, out);
  }

  // What the statement, the ledger and the yearly table must sum.
  const ledger::YearBounds year = ledger::KIKAN(EncodeDate(2023, 4, 1), 1);
  const auto inYear = [&](DateTime d) { return year.MonthStart[1] <= d && WholeDays(d) <= year.MonthEnd[12]; };
  std::map<int32_t, Currency> grossAll, paidAll, grossYear, paidYear;
  std::map<int32_t, std::map<int32_t, int>> yearLines;  // customer -> slip -> lines in the year
  for (const auto& [n, slip] : live.slips) {
    grossAll[slip.header.K_CODE] += slip.header.GrossAmount;
    if (inYear(slip.header.SlipDate)) grossYear[slip.header.K_CODE] += slip.header.GrossAmount;
    for (const SeqRec& l : slip.lines)
      if (inYear(l.SlipDate)) ++yearLines[l.K_CODE][n];
  }
  for (const auto& [n, versions] : live.payments)
    for (const NewkinRec& p : versions) {
      paidAll[p.K_CODE] += p.PaymentAmount;
      if (inYear(p.PaymentDate)) paidYear[p.K_CODE] += p.PaymentAmount;
    }

  for (int32_t code : customers) {  // the statement over all dates
    const billing::StatementResult r = StatementOver(store, code, from, to);
    std::map<int32_t, Currency> want{{code, grossAll[code]}}, got{{code, r.sums.GrossSum}};
    CompareCounts("statement, sales of customer", want, got, out);
    want = {{code, paidAll[code]}};
    got = {{code, r.sums.PaidInPeriod}};
    CompareCounts("statement, payments of customer", want, got, out);
  }

  ledger::DeleteExtracts();
  if (!ledger::TEMP_DB(year)) out.push_back("ledger extracts not built");
  for (int32_t code : customers) {  // the ledger: each line, tax row and payment once
    ledger::LedgerCustomer c;
    c.K_CODE = code;
    StringGrid sg1(ledger::kColCount, ledger::kStartRows);
    ledger::ClearLedger(sg1);
    ledger::BuildLedger(sg1, c, year);
    std::map<int32_t, int> lines, taxRows;
    std::map<int32_t, Currency> paid;
    for (int r = 2; r < sg1.rowCount(); ++r) {
      const std::string& dateNo = sg1.cell(ledger::kDateNo, r);
      if (sg1.cell(ledger::kKey, r) == ledger::kMonthKey || dateNo.empty()) continue;
      const auto n = number(dateNo.substr(dateNo.find('\r') + 1));
      if (!n) continue;
      if (!sg1.cell(ledger::kCredit, r).empty()) paid[code] += *Currency::parse(sg1.cell(ledger::kCredit, r));
      else if (sg1.cell(ledger::kText, r).rfind(sj("消　費　税"), 0) == 0) ++taxRows[*n];
      else ++lines[*n];
    }
    CompareCounts(("ledger of " + std::to_string(code) + ", lines of slip").c_str(), yearLines[code], lines, out);
    for (const auto& [n, rows] : taxRows)
      if (rows > 1) out.push_back("ledger of " + std::to_string(code) + ": slip " + std::to_string(n) + " taxed twice");
    std::map<int32_t, Currency> want{{code, paidYear[code]}};
    if (want[code].raw == 0) want.clear();
    CompareCounts("ledger, payments of customer", want, paid, out);
  }
  ledger::DeleteExtracts();

  {  // the yearly table: each customer's row once, its sales and payments once
    const DateTime begin = EncodeDate(2023, 4, 1);
    StringGrid g(reports::kYearCols, reports::kYearStartRows);
    reports::LayoutYearGrid(g, begin);
    reports::RunYear(g, begin, 1, &store);
    std::map<int32_t, int> rows;
    std::map<int32_t, Currency> sales, paid, salesWant, paidWant;
    for (int r = 2; r < g.rowCount(); ++r) {
      const auto code = number(g.cell(1, r));
      if (!code) continue;
      ++rows[*code];
      for (int m = 1; m <= 12; ++m) {
        if (auto v = Currency::parse(g.cell(reports::SalesCol(m), r))) sales[*code] += *v;
        if (auto v = Currency::parse(g.cell(reports::PaymentCol(m), r))) paid[*code] += *v;
      }
    }
    std::map<int32_t, int> rowsWant;
    for (const auto& [code, k] : live.customers) {
      if (grossYear[code].raw != 0) salesWant[code] = grossYear[code];
      if (paidYear[code].raw != 0) paidWant[code] = paidYear[code];
      if (k.KZAN.raw != 0 || salesWant.count(code) || paidWant.count(code)) rowsWant[code] = 1;
    }
    std::erase_if(sales, [](const auto& e) { return e.second.raw == 0; });
    std::erase_if(paid, [](const auto& e) { return e.second.raw == 0; });
    CompareCounts("yearly table, rows of customer", rowsWant, rows, out);
    CompareCounts("yearly table, sales of customer", salesWant, sales, out);
    CompareCounts("yearly table, payments of customer", paidWant, paid, out);
    std::error_code ec;
    fs::remove(ProgramFile(reports::kYearSlipExtract), ec);
    fs::remove(ProgramFile(reports::kYearPaymentExtract), ec);
  }
  store.closeAll();
  for (const std::string& t : quiet.texts()) out.push_back("message: " + t);
  return out;
}

// CountedOnceAsStored over the whole records of the current folder (OverWholeRecords).
inline std::vector<std::string> CountedOnce(const LiveDb& live, const std::set<int32_t>& customers) {
  return OverWholeRecords([&] { return CountedOnceAsStored(live, customers); });
}

// The customers whose statement and ledger the checks build: those of the operations' keys
// before and after them.
inline std::set<int32_t> CheckedCustomers(const Base& b) {
  std::set<int32_t> out = {1001, 1005, b.liveCustomer, b.liveCustomer2};
  for (int32_t n : {b.liveSlip, b.liveSlip2})
    if (auto it = b.live.slips.find(n); it != b.live.slips.end()) out.insert(it->second.header.K_CODE);
  for (int32_t n : {b.livePayment, b.livePayment2})
    if (auto it = b.live.payments.find(n); it != b.live.payments.end()) out.insert(it->second.front().K_CODE);
  return out;
}

// The records and entries each data file holds beyond its base length that are live; returns
// them (a change taken back leaves nothing it appended live).
inline std::vector<std::string> LiveBeyond(const Files& base, const Files& now) {
  std::vector<std::string> out;
  for (const auto& file : now) {
    const auto& name = file.first;
    const std::string& after = file.second;
    if (name == kSetDb) continue;
    const size_t from = base.count(name) ? base.at(name).size() : 0;
    if (after.size() < from) continue;
    const int64_t bad = ForEachStored(name, after, from, [&](size_t at, size_t) {
      if (after[at + kDeletedOffset] == 0) out.push_back(name + ": live record appended at " + std::to_string(at));
    });
    // Zeros at the end are no record (a zero tail left as found).
    if (bad >= 0 && !ZerosFrom(after, bad)) out.push_back(name + ": no whole record at " + std::to_string(bad));
  }
  return out;
}

// The data files of files other than set.db (whose counters a change advances apart from its
// records).
inline Files RecordFiles(const Files& files) {
  Files out;
  for (std::string_view name : kDataFileNames)
    if (name != kSetDb && files.count(std::string(name))) out[std::string(name)] = files.at(std::string(name));
  return out;
}

// ---------------------------------------------------------------- power loss

// What survives a power loss: for every file changed through the file layer, the contents it had
// at its last sync (or before its first change, when it was never synced since the model began;
// a file that did not exist then is gone again). powerLoss() puts every such file in that state,
// as a restart after the power came back would find it.
class PowerLossModel : public testing::FileObserver {
 public:
  PowerLossModel() { testing::SetFileObserver(this); }
  ~PowerLossModel() override { testing::SetFileObserver(nullptr); }

  void changing(const fs::path& path) override {
    if (durable_.count(path)) return;
    durable_[path] = fs::exists(path) ? std::optional<std::string>(ReadAll(path)) : std::nullopt;
  }
  void synced(const fs::path& path) override { durable_[path] = ReadAll(path); }

  // Every stream must be closed: the files are rewritten from outside.
  void powerLoss() {
    testing::SetFileObserver(nullptr);
    for (const auto& [path, bytes] : durable_) {
      if (bytes)
        WriteAll(path, *bytes);
      else
        fs::remove(path);
    }
    durable_.clear();
  }

 private:
  std::map<fs::path, std::optional<std::string>> durable_;
};

// What a cut leaves of the files.
enum class Cut {
  PowerLoss,  // what was written since each file's last sync is lost
  Kill,       // every write before the cut is kept
  Torn,       // a kill inside the write at the cut: its first half is kept, as the pages of a
              // long write that reached the file before the kill
};

// The first change to a file after the torn write.
class AfterTear : public testing::FileObserver {
 public:
  explicit AfterTear(std::function<void()> take) : take_(std::move(take)) { testing::SetFileObserver(this); }
  ~AfterTear() override { testing::SetFileObserver(nullptr); }
  void changing(const fs::path&) override { take_(); }
  void synced(const fs::path&) override {}

 private:
  std::function<void()> take_;
};

// Runs run() with every write and sync from the cut-th on failing, then leaves the program folder
// as the cut leaves it. Every stream must be closed when run() returns.
inline void CutAt(Cut how, int cut, const std::function<void()>& run) {
  std::optional<PowerLossModel> model;
  if (how == Cut::PowerLoss) model.emplace();
  std::optional<Files> killed;  // the folder as the kill finds it
  bool torn = false;            // the write at the cut has left its first half (a failing write does)
  auto take = [&] {
    if (torn && !killed) killed = SnapshotFolder();
  };
  std::optional<AfterTear> tear;
  if (how == Cut::Torn) tear.emplace(take);
  testing::SetWriteFault([cut, how, &killed, &torn, &take](int call) {
    if (how == Cut::Kill && call == cut) killed = SnapshotFolder();
    if (how == Cut::Torn && call == cut) torn = true;
    if (call > cut) take();  // before anything else fails
    return call >= cut;
  });
  run();
  testing::SetWriteFault({});
  take();
  tear.reset();
  if (model) model->powerLoss();
  if (killed) Restore(*killed);
}

inline const char* CutName(Cut how) {
  return how == Cut::Kill ? "Killed" : how == Cut::Torn ? "Torn" : "PowerLost";
}

// The changes of single records (every operation but the database deletion).
inline std::vector<OpCase> RecordChanges() {
  return {{"NewSlip", Op::NewSlip},          {"OverwriteSlip", Op::OverwriteSlip},
          {"OverwriteLastSlip", Op::OverwriteLastSlip},
          {"SlipWithoutLines", Op::SlipWithoutLines}, {"DeleteSlip", Op::DeleteSlip},
          {"NewCustomer", Op::NewCustomer},  {"OverwriteCustomer", Op::OverwriteCustomer},
          {"DeleteCustomer", Op::DeleteCustomer}, {"NewPayment", Op::NewPayment},
          {"CorrectPayment", Op::CorrectPayment}, {"DeletePayment", Op::DeletePayment}};
}

// The operation on the generated database (or the one `start` names) in a new folder, without a
// fault: the writes and syncs it makes and the record files it leaves. The folder is the program
// folder afterwards.
struct CleanRun {
  int calls = 0;
  Files files;
};
inline CleanRun RunClean(const OpCase& c, QTemporaryDir& dir, Start start = Start::Generated) {
  CleanRun run;
  EXPECT_TRUE(dir.isValid());
  SetProgramFolder(dir.path().toStdString());
  Restore(BaseOf(start).files);
  ResetUnderscoreCopies();
  Session ss;
  testing::SetWriteFault([](int) { return false; });  // counts the calls
  EXPECT_TRUE(RunOp(ss, c).succeeded) << c.name;
  run.calls = testing::WriteFaultCalls();
  testing::SetWriteFault({});
  ss.store.closeAll();
  run.files = Snapshot();
  return run;
}

}  // namespace vm::durability
