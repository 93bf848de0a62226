// The start-up repair on record files written by hand, each beside the copy a cut-off session took
// of it: what it keeps when the newest version is not whole, what it leaves alone, that it acts
// only on what that session wrote, and that without such copies (after a normal close) it writes
// nothing, whatever damage the files hold. (The repair of every state a cut save, registration,
// payment or deletion leaves is tested in tests/durability.)
#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <iterator>
#include <climits>
#include <filesystem>
#include <functional>
#include <map>
#include <type_traits>
#include <set>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/sjis.h"
#include "store/datastore.h"
#include "store/recovery.h"
#include "store/records.h"
#include "store/sessioncopies.h"
#include "store/taxmath.h"
#include "store_fixture.h"

namespace vm {
namespace {

namespace fs = std::filesystem;

struct SupersededCase {
  const char* name;
  std::vector<int32_t> keys;
  std::vector<size_t> superseded;
};

class Superseded : public ::testing::TestWithParam<SupersededCase> {};

TEST_P(Superseded, EarlierLiveVersionsOfAKey) {
  EXPECT_EQ(SupersededVersions(GetParam().keys), GetParam().superseded);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, Superseded,
    ::testing::Values(SupersededCase{"None", {}, {}}, SupersededCase{"One", {1001}, {}},
                      SupersededCase{"AllDifferent", {1003, 1001, 1002}, {}},
                      SupersededCase{"Twice", {1001, 1002, 1001}, {0}},
                      SupersededCase{"ThreeTimes", {1003, 1001, 1003, 1003}, {0, 2}},
                      // Keys too far apart for the bitmap are sorted.
                      SupersededCase{"WideRange", {INT32_MIN, INT32_MAX, 0, INT32_MIN}, {0}},
                      SupersededCase{"WideRangeAllDifferent", {INT32_MIN, INT32_MAX, 0}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Slip files built record by record.
struct SlipFiles {
  std::string idx, s1, s2;
  // Appends a header and its lines and, unless entry is false, a live entry pointing at them.
  SlipIndexEntry add(int32_t number, int lines, bool entry = true) {
    SlipIndexEntry e{number, 0, kFormatVersion, static_cast<int32_t>(s1.size()),
                     lines ? static_cast<int32_t>(s2.size()) : kNoLines};
    DataRec h;
    h.BANGOU = number;
    h.K_CODE = 1001;
    s1 += Encode(h);
    for (int i = 0; i < lines; ++i) {
      SeqRec l;
      l.BANGOU = number;
      l.ItemName = "item" + std::to_string(i);
      s2 += Encode(l);
    }
    if (entry) idx += Encode(e);
    return e;
  }
};

class RecoveryTest : public test::StoreFolderTest {
 protected:
  void SetUp() override {
    StoreFolderTest::SetUp();
    ResetUnderscoreCopies();  // a start of its own
  }
  void put(const SlipFiles& f) {
    putFile(kMainIdx, f.idx);
    putFile(kSeikyuu1Db, f.s1);
    putFile(kSeikyuu2Db, f.s2);
  }
  // The copies a session takes before its first change: what the files held then, an empty copy
  // standing for each data file that was not there.
  void putCopies(const std::map<std::string_view, std::string>& files) {
    for (const char* name : kDataFiles) {
      const auto it = files.find(name);
      putFile("_" + std::string(name), it == files.end() ? std::string() : it->second);
    }
  }
  void putCopies(const SlipFiles& f) { putCopies({{kMainIdx, f.idx}, {kSeikyuu1Db, f.s1}, {kSeikyuu2Db, f.s2}}); }
  RecoveryResult::Kind repair() {
    DataStore store;
    const RecoveryResult r = RecoverInterruptedChanges(store);
    store.closeAll();
    ResetUnderscoreCopies();  // the next repair is a start of its own
    message_ = r.message;
    return r.kind;
  }
  // The time of the dated set the message names ("「yyyyMMddhhnnss_」"); empty when it names none.
  std::string stampNamed() const {
    const std::string text = utf8(message_);
    const size_t at = text.find("「");
    return at == std::string::npos ? std::string() : text.substr(at + std::string("「").size(), 14);
  }
  std::set<std::string> names() const {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(dir_.path().toStdString())) out.insert(e.path().filename().string());
    return out;
  }
  std::string message_;
};

// The newest of two live versions that does not read back whole is flagged, with what of it
// lies in the record files; the earlier version stays live and untouched.
struct NotWholeCase {
  const char* name;
  // Appends the newest version's records and entry to files that hold version 1 of slip 1001
  // (entry 0, two lines); returns what the repair is to flag: (file, offset).
  std::function<std::vector<std::pair<std::string, size_t>>(SlipFiles&)> newest;
};

class NewestNotWhole : public RecoveryTest, public ::testing::WithParamInterface<NotWholeCase> {};

TEST_P(NewestNotWhole, IsFlaggedAndTheEarlierKept) {
  SlipFiles f;
  f.add(1001, 2);
  putCopies(f);
  auto flagged = GetParam().newest(f);
  flagged.emplace_back(std::string(kMainIdx), f.idx.size() - kSlipIndexEntrySize);
  put(f);
  EXPECT_EQ(repair(), RecoveryResult::Repaired);
  for (auto [file, at] : flagged) {
    std::string& bytes = file == kMainIdx ? f.idx : file == kSeikyuu1Db ? f.s1 : f.s2;
    bytes[at + kDeletedOffset] = 1;
  }
  EXPECT_EQ(fileBytes(kMainIdx), f.idx);
  EXPECT_EQ(fileBytes(kSeikyuu1Db), f.s1);
  EXPECT_EQ(fileBytes(kSeikyuu2Db), f.s2);
  EXPECT_NE(utf8(message_).find("取り消した更新: 伝票 1001"), std::string::npos) << utf8(message_);
  EXPECT_EQ(repair(), RecoveryResult::Nothing);
  EXPECT_TRUE(boxes_.boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NewestNotWhole,
    ::testing::Values(
        NotWholeCase{"HeaderBeyondTheFile",
                     [](SlipFiles& f) {
                       f.idx += Encode(SlipIndexEntry{1001, 0, kFormatVersion, static_cast<int32_t>(f.s1.size() + 40),
                                                      kNoLines});
                       return std::vector<std::pair<std::string, size_t>>{};
                     }},
        NotWholeCase{"HeaderOfAnotherNumber",
                     [](SlipFiles& f) {
                       const SlipIndexEntry other = f.add(1002, 1);
                       f.idx += Encode(SlipIndexEntry{1001, 0, kFormatVersion, other.HeaderOffset, kNoLines});
                       return std::vector<std::pair<std::string, size_t>>{};
                     }},
        NotWholeCase{"LinesBeyondTheFile",
                     [](SlipFiles& f) {
                       const size_t header = f.s1.size();
                       SlipIndexEntry e = f.add(1001, 0, false);
                       e.LineOffset = static_cast<int32_t>(f.s2.size() + 10);
                       f.idx += Encode(e);
                       return std::vector<std::pair<std::string, size_t>>{{std::string(kSeikyuu1Db), header}};
                     }},
        NotWholeCase{"LinesOfAnotherNumber", [](SlipFiles& f) {
                       const SlipIndexEntry other = f.add(1002, 2);
                       const size_t header = f.s1.size();
                       SlipIndexEntry e = f.add(1001, 0, false);
                       e.LineOffset = other.LineOffset;
                       f.idx += Encode(e);
                       return std::vector<std::pair<std::string, size_t>>{{std::string(kSeikyuu1Db), header}};
                     }}),
    [](const auto& info) { return std::string(info.param.name); });

// Slip 1001 saved with lines of the given amounts, its header totals as the save stores them.
std::pair<DataRec, std::string> SlipWithAmounts(const std::vector<int64_t>& amounts) {
  DataRec h;
  h.BANGOU = 1001;
  h.K_CODE = 1200;
  h.SlipDate = 45000;
  std::string lines;
  Currency total;
  for (int64_t yen : amounts) {
    SeqRec l;
    l.BANGOU = 1001;
    l.K_CODE = 1200;
    l.SlipDate = 45000;
    l.Amount = Currency::fromYen(yen);
    total += l.Amount;
    lines += Encode(l);
  }
  const SlipMoney m = ComputeSlipMoney(h.TaxKind, h.RoundingMode, total, total);
  h.NetAmount = m.net;
  h.TaxableAmount = m.taxable;
  h.TaxAmount = m.tax;
  h.GrossAmount = m.gross;
  return {h, lines};
}

// The live slip's lines end seikyuu2.db, and an overwrite cut off before its index entry left its
// header at the end of seikyuu1.db and its lines right after the live ones, under the same number.
struct RunCase {
  const char* name;
  std::vector<int64_t> live, saved;  // line amounts of the live version and of the cut-off save
  size_t written;                    // of the save's lines, those that reached the file
  bool split;                        // the save's lines are flagged (else only its header)
  int64_t liveHeaderOff = 0;         // yen the live header's totals differ from its lines
};

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

class LinesAfterTheLiveOnes : public RecoveryTest, public ::testing::WithParamInterface<RunCase> {};

TEST_P(LinesAfterTheLiveOnes, AreFlaggedWhereTheRunSplitsOneWayOnly) {
  const RunCase& c = GetParam();
  auto [liveHeader, liveLines] = SlipWithAmounts(c.live);
  liveHeader.NetAmount += Currency::fromYen(c.liveHeaderOff);
  const auto [savedHeader, savedLines] = SlipWithAmounts(c.saved);
  const std::vector<int64_t> reached(c.saved.begin(), c.saved.begin() + static_cast<long>(c.written));
  const std::string written = SlipWithAmounts(reached).second;
  const std::string idx = Encode(SlipIndexEntry{1001, 0, kFormatVersion, 0, 0});
  const std::string s1 = Encode(liveHeader) + Encode(savedHeader);
  const std::string s2 = liveLines + written;
  putCopies({{kMainIdx, idx}, {kSeikyuu1Db, Encode(liveHeader)}, {kSeikyuu2Db, liveLines}});
  put({idx, s1, s2});
  EXPECT_EQ(repair(), RecoveryResult::Repaired);
  std::string wantS1 = s1, wantS2 = s2;
  wantS1[Encode(liveHeader).size() + kDeletedOffset] = 1;
  for (size_t at = liveLines.size(); c.split && at < s2.size(); at += Encode(SeqRec{}).size())
    wantS2[at + kDeletedOffset] = 1;
  EXPECT_EQ(fileBytes(kMainIdx), idx);
  EXPECT_EQ(fileBytes(kSeikyuu1Db), wantS1);
  EXPECT_EQ(fileBytes(kSeikyuu2Db), wantS2);
  EXPECT_EQ(repair(), RecoveryResult::Nothing);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, LinesAfterTheLiveOnes,
    ::testing::Values(RunCase{"EachPartAddsUpToItsHeader", {100, 200}, {300, 50}, 2, true},
                      RunCase{"SameTotalsTwice", {100, 200}, {100, 200}, 2, true},
                      RunCase{"CutOffInsideItsLines", {100, 200}, {300, 50, 70}, 2, true},
                      RunCase{"SaveWithoutLines", {100, 200}, {}, 0, false},
                      // [100|0,0,100], [100,0|0,100] and [100,0,0|100] all add up.
                      RunCase{"SplitsMoreThanOneWay", {100, 0}, {0, 100}, 2, false},
                      // Stored by an older program (or converted) with other totals.
                      RunCase{"LiveHeaderDoesNotAddUp", {100, 200}, {300}, 1, false, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// What an append cut off part-way leaves at the end of a file, reached by no entry, is cut off
// first; a damaged record or one an entry reaches is left as it is.
struct TornCase {
  const char* name;
  std::map<std::string_view, std::string> files;  // as they were before the append
  std::string_view file;                           // the file the append left part of a record in
  std::string tail;                                // that part
  bool cut;
};

void PrintTo(const TornCase& c, std::ostream* os) { *os << c.name; }

class TornTail : public RecoveryTest, public ::testing::WithParamInterface<TornCase> {};

TEST_P(TornTail, IsCutOffWhereNoEntryReachesIt) {
  const TornCase& c = GetParam();
  putCopies(c.files);
  for (const auto& [name, bytes] : c.files) putFile(name, name == c.file ? bytes + c.tail : bytes);
  EXPECT_EQ(repair(), c.cut ? RecoveryResult::Repaired : RecoveryResult::Nothing);
  EXPECT_EQ(fileBytes(c.file), c.files.at(c.file) + (c.cut ? "" : c.tail));
  EXPECT_EQ(repair(), RecoveryResult::Nothing);
  EXPECT_TRUE(boxes_.boxes.empty());
}

std::string Half(const std::string& record) { return record.substr(0, record.size() / 2); }

std::map<std::string_view, std::string> OneSlip(int lines) {
  SlipFiles f;
  f.add(1001, lines);
  return {{kMainIdx, f.idx}, {kSeikyuu1Db, f.s1}, {kSeikyuu2Db, f.s2}};
}

template <class Rec>
std::string Record(int32_t key, std::string text = {}) {
  Rec r;
  if constexpr (std::is_same_v<Rec, KyakuRec>) {
    r.K_CODE = key;
    r.NAME1 = text;
  } else if constexpr (std::is_same_v<Rec, NewkinRec>) {
    r.PaymentNo = key;
    r.Note = text;
  } else {
    r.BANGOU = key;
  }
  return Encode(r);
}

INSTANTIATE_TEST_SUITE_P(
    Files, TornTail,
    ::testing::Values(
        TornCase{"SlipHeader", OneSlip(1), kSeikyuu1Db, Half(Record<DataRec>(1002)), true},
        TornCase{"SlipLines", OneSlip(2), kSeikyuu2Db, Half(Record<SeqRec>(1002)), true},
        TornCase{"SlipEntry", OneSlip(1), kMainIdx, Half(Encode(SlipIndexEntry{1002, 0, kFormatVersion, 0, 0})), true},
        TornCase{"Customer",
                 {{kKokyakuIdx, Encode(CustomerIndexEntry{1001, 0, 0})}, {kKokyakuDb, Record<KyakuRec>(1001)}},
                 kKokyakuDb, Half(Record<KyakuRec>(1002, "name")), true},
        TornCase{"Payment", {{kNyuukinDb, Record<NewkinRec>(1) + Record<NewkinRec>(2)}}, kNyuukinDb,
                 Half(Record<NewkinRec>(3, "note")), true},
        TornCase{"ReachedByAnEntry",
                 {{kMainIdx, Encode(SlipIndexEntry{1001, 0, kFormatVersion, 0, kNoLines})}, {kSeikyuu1Db, ""}},
                 kSeikyuu1Db, Half(Record<DataRec>(1001)), false},
        TornCase{"Damaged", {{kNyuukinDb, Record<NewkinRec>(1)}}, kNyuukinDb,
                 [] {
                   std::string bad = Record<NewkinRec>(2);
                   StoreI32(bad.data() + 9, -5);  // the customer name's byte count
                   return bad;
                 }(),
                 false},
        // Damage among what the session appended, whole records after it: a crash tears at most
        // the last append.
        TornCase{"PaymentDamagedWholeOnesAfter", {{kNyuukinDb, Record<NewkinRec>(1)}}, kNyuukinDb,
                 [] {
                   std::string bad = Record<NewkinRec>(2);
                   bad[12] = '\x7f';  // the high byte of the customer name's count
                   return bad + Record<NewkinRec>(3) + Record<NewkinRec>(4, "note");
                 }(),
                 false},
        TornCase{"LineDamagedWholeOnesAfter", OneSlip(2), kSeikyuu2Db,
                 [] {
                   std::string bad = Record<SeqRec>(1001);
                   bad[22 + 3] = '\x7f';  // the high byte of the item name's count
                   return bad + Record<SeqRec>(1001) + Record<SeqRec>(1001);
                 }(),
                 false},
        // A count a save may write, reaching past the end: the whole records after it show that
        // it is damage, not a record cut short.
        TornCase{"PaymentCountReachingPastWholeOnes", {{kNyuukinDb, Record<NewkinRec>(1)}}, kNyuukinDb,
                 [] {
                   std::string bad = Record<NewkinRec>(2);
                   StoreI32(bad.data() + 9, 4000);  // the customer name's byte count
                   return bad + Record<NewkinRec>(3) + Record<NewkinRec>(4, "note");
                 }(),
                 false},
        TornCase{"LineCountReachingPastWholeOnes", OneSlip(2), kSeikyuu2Db,
                 [] {
                   std::string bad = Record<SeqRec>(1001);
                   StoreI32(bad.data() + 22, 4000);  // the item name's byte count
                   return bad + Record<SeqRec>(1001) + Record<SeqRec>(1001);
                 }(),
                 false},
        // Cut short, but holding what no save writes.
        TornCase{"CountNoSaveWrites",
                 {{kKokyakuIdx, Encode(CustomerIndexEntry{1001, 0, 0})}, {kKokyakuDb, Record<KyakuRec>(1001)}},
                 kKokyakuDb,
                 [] {
                   std::string bad = Record<KyakuRec>(1002, "name");
                   StoreI32(bad.data() + 6, 101);  // a reading of more than 50 characters
                   return bad.substr(0, 20);
                 }(),
                 false},
        TornCase{"FieldCountNoSaveWrites", OneSlip(1), kSeikyuu1Db,
                 [] {
                   std::string bad = Half(Record<DataRec>(1002));
                   bad[5] = kDataRecFields - 1;
                   return bad;
                 }(),
                 false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RecoveryTest, NothingToRepairWritesNothing) {
  SlipFiles f;
  f.add(1001, 2);
  f.add(1002, 0);
  putCopies(f);
  f.add(1001, 3);
  f.idx[kDeletedOffset] = 1;  // version 1 of 1001 replaced
  f.s1[kDeletedOffset] = 1;
  for (size_t at = 0, n = 0; n < 2; ++n) {
    f.s2[at + kDeletedOffset] = 1;
    SeqRec l;
    SpanReader r(std::string_view(f.s2).substr(at));
    ASSERT_TRUE(Decode(r, l));
    at += r.position();
  }
  put(f);
  // The copies of a session that ended abnormally are kept under their dated names.
  EXPECT_EQ(repair(), RecoveryResult::Nothing);
  EXPECT_TRUE(message_.empty());
  const std::set<std::string> now = names();
  EXPECT_EQ(now.size(), 10u);  // the three files and the seven copies
  EXPECT_FALSE(now.count("_main.idx"));
  EXPECT_EQ(fileBytes(kMainIdx), f.idx);
  EXPECT_EQ(fileBytes(kSeikyuu1Db), f.s1);
  EXPECT_EQ(fileBytes(kSeikyuu2Db), f.s2);
  EXPECT_TRUE(boxes_.boxes.empty());
}

// A cut-off change leaves one record at the end of seikyuu1.db or kokyaku.db that no entry
// reaches; more than one there is no trace of one (an index older than its records) and is left
// alone, as is a record no entry ever pointed at amid the others.
TEST_F(RecoveryTest, OnlyOneRecordAtTheEndIsTakenForACutOffChange) {
  SlipFiles f;
  f.add(1001, 1);
  putCopies(f);
  f.add(1002, 1, false);
  f.add(1003, 1, false);
  put(f);
  EXPECT_EQ(repair(), RecoveryResult::Nothing);
  EXPECT_EQ(fileBytes(kSeikyuu1Db), f.s1);
  EXPECT_EQ(fileBytes(kSeikyuu2Db), f.s2);

  KyakuRec a, b, c;
  a.K_CODE = 1001;
  b.K_CODE = 1002;
  c.K_CODE = 1003;
  const std::string db = Encode(a) + Encode(b) + Encode(c);
  const std::string idx = Encode(CustomerIndexEntry{1001, 0, 0});
  putCopies({{kKokyakuDb, Encode(a)}, {kKokyakuIdx, idx}});
  putFile(kKokyakuDb, db);
  putFile(kKokyakuIdx, idx);
  EXPECT_EQ(repair(), RecoveryResult::Nothing);
  EXPECT_EQ(fileBytes(kKokyakuDb), db);

  putCopies({{kKokyakuDb, Encode(a)}, {kKokyakuIdx, idx}});
  putFile(kKokyakuDb, Encode(a) + Encode(b));
  EXPECT_EQ(repair(), RecoveryResult::Repaired);
  std::string flagged = Encode(a) + Encode(b);
  flagged[Encode(a).size() + kDeletedOffset] = 1;
  EXPECT_EQ(fileBytes(kKokyakuDb), flagged);
  EXPECT_EQ(fileBytes(kKokyakuIdx), idx);
  EXPECT_NE(utf8(message_).find("取り消した更新: 顧客 1002"), std::string::npos) << utf8(message_);
}

// A small store of every kind after a normal close, with a change of each kind in its history:
// slip 1001 overwritten, customer 1002 replaced, payment 2 corrected.
struct SmallStore {
  std::map<std::string_view, std::string> files;
  SmallStore() {
    SlipFiles f;
    f.add(1001, 2);
    f.add(1002, 3);
    f.add(1001, 3);
    f.idx[kDeletedOffset] = 1;
    f.s1[kDeletedOffset] = 1;
    // The lines of version 1: "item0" and "item1".
    SeqRec first;
    first.ItemName = "item0";
    const size_t line = Encode(first).size();
    std::string s2 = f.s2;
    for (size_t at = 0; at < 2 * line; at += line) s2[at + kDeletedOffset] = 1;
    KyakuRec a, b, b2;
    a.K_CODE = 1001;
    a.NAME1 = "name";
    b.K_CODE = 1002;
    b2 = b;
    b2.ADD1 = "address";
    std::string kdb = Encode(a) + Encode(b) + Encode(b2);
    const size_t bAt = Encode(a).size();
    kdb[bAt + kDeletedOffset] = 1;
    std::string kidx = Encode(CustomerIndexEntry{1001, 0, 0}) +
                       Encode(CustomerIndexEntry{1002, 1, static_cast<int32_t>(bAt)}) +
                       Encode(CustomerIndexEntry{1002, 0, static_cast<int32_t>(bAt + Encode(b).size())});
    NewkinRec p1, p2, p2b, p3;
    p1.PaymentNo = 1;
    p1.CustomerName = "customer";
    p2.PaymentNo = 2;
    p2.Note = "first";
    p2b = p2;
    p2b.Note = "corrected";
    p3.PaymentNo = 3;
    std::string ndb = Encode(p1) + Encode(p2) + Encode(p2b) + Encode(p3);
    ndb[Encode(p1).size() + kDeletedOffset] = 1;
    files = {{kMainIdx, f.idx},    {kSeikyuu1Db, f.s1}, {kSeikyuu2Db, s2},
             {kKokyakuIdx, kidx},  {kKokyakuDb, kdb},   {kNyuukinDb, ndb}};
  }
};

// The Deleted bytes of a store file's records or entries.
std::set<size_t> DeletedBytes(std::string_view name, const std::string& bytes) {
  std::set<size_t> out;
  const size_t entry = name == kMainIdx ? kSlipIndexEntrySize : name == kKokyakuIdx ? kCustomerIndexEntrySize : 0;
  for (size_t at = 0; at < bytes.size();) {
    out.insert(at + kDeletedOffset);
    const std::string_view rest = std::string_view(bytes).substr(at);
    const RecordExtent e = entry                   ? RecordExtent{RecordExtent::Whole, entry}
                           : name == kSeikyuu1Db   ? MeasureRecord(rest, static_cast<const DataRec*>(nullptr))
                           : name == kSeikyuu2Db   ? MeasureRecord(rest, static_cast<const SeqRec*>(nullptr))
                           : name == kKokyakuDb    ? MeasureRecord(rest, static_cast<const KyakuRec*>(nullptr))
                                                   : MeasureRecord(rest, static_cast<const NewkinRec*>(nullptr));
    if (e.kind != RecordExtent::Whole) break;
    at += e.size;
  }
  return out;
}

// One byte of any file changed after a normal close: no copies, so the repair writes nothing and
// tells nothing, whatever the byte was (a count, a number, a Deleted byte, a text). The same with
// the copies of a cut-off session taken before the damage: a file that differs from its copy in
// more than appended records and set Deleted bytes is no change the session can have made; the
// start writes nothing, and tells that what the session left cut off could not be repaired.
TEST_F(RecoveryTest, DamageIsKeptAsFound) {
  const SmallStore store;
  for (const auto& [name, b] : store.files) putFile(name, b);
  for (const bool copies : {false, true}) {
    for (const auto& [damaged, bytes] : store.files) {
      const std::set<size_t> deleted = DeletedBytes(damaged, bytes);
      for (size_t at = 0; at < bytes.size(); ++at) {
        // A Deleted byte set since the copies is a change the session can have made.
        if (copies && deleted.count(at) && bytes[at] == 0) continue;
        // The high bit makes a count run past the end or negative, a number another; a Deleted
        // byte turns over.
        const auto flip = static_cast<char>(deleted.count(at) ? 0x01 : 0x80);
        SCOPED_TRACE(::testing::Message() << damaged << " byte " << at << (copies ? " with copies" : ""));
        if (copies) putCopies(store.files);
        std::string bad = bytes;
        bad[at] = static_cast<char>(bad[at] ^ flip);
        putFile(damaged, bad);
        ASSERT_EQ(repair(), copies ? RecoveryResult::Unrepaired : RecoveryResult::Nothing);
        for (const auto& [name, b] : store.files) ASSERT_EQ(fileBytes(name), name == damaged ? bad : b) << name;
        ASSERT_EQ(message_.empty(), !copies);
        putFile(damaged, bytes);
        // The copies kept under their dated names.
        for (const auto& e : fs::directory_iterator(dir_.path().toStdString()))
          if (std::isdigit(static_cast<unsigned char>(e.path().filename().string()[0]))) fs::remove(e.path());
      }
    }
  }
  EXPECT_TRUE(boxes_.boxes.empty());
}

// States no crash leaves, each met after a normal close (no copies) and after a cut-off session
// whose copies hold the files as they are now (it wrote nothing): nothing is cut or flagged.
struct UntouchedCase {
  const char* name;
  std::function<void(std::map<std::string_view, std::string>&)> damage;
};

void PrintTo(const UntouchedCase& c, std::ostream* os) { *os << c.name; }

class Untouched : public RecoveryTest, public ::testing::WithParamInterface<UntouchedCase> {};

TEST_P(Untouched, WithoutTheSessionsChangesNothingIsWritten) {
  for (const bool copies : {false, true}) {
    SCOPED_TRACE(copies ? "copies of a session that wrote nothing" : "normal close");
    for (const auto& e : fs::directory_iterator(dir_.path().toStdString())) fs::remove(e.path());
    std::map<std::string_view, std::string> files = SmallStore().files;
    GetParam().damage(files);
    if (copies) putCopies(files);
    for (const auto& [name, b] : files) putFile(name, b);
    EXPECT_EQ(repair(), RecoveryResult::Nothing);
    for (const auto& [name, b] : files) EXPECT_EQ(fileBytes(name), b) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    States, Untouched,
    ::testing::Values(
        // The high byte of a payment's name count: every payment after it would have been cut.
        UntouchedCase{"PaymentCountRunsPastTheEnd",
                      [](auto& f) {
                        NewkinRec first;
                        first.PaymentNo = 1;
                        first.CustomerName = "customer";
                        f[kNyuukinDb][Encode(first).size() + 12] = '\x7f';
                      }},
        // A text count of the last slip's second-to-last line (its last line is healthy).
        UntouchedCase{"LineCountOfTheLastSlip",
                      [](auto& f) {
                        SeqRec last;
                        last.ItemName = "item1";
                        f[kSeikyuu2Db][f[kSeikyuu2Db].size() - 2 * Encode(last).size() + 21] = '\x7f';
                      }},
        // A payment number changed into that of a live payment.
        UntouchedCase{"TwoLivePaymentsShareANumber",
                      [](auto& f) {
                        std::string& n = f[kNyuukinDb];
                        StoreI32(n.data() + n.size() - Encode(NewkinRec{}).size(), 1);
                      }},
        UntouchedCase{"CustomerEntryFlagged", [](auto& f) { f[kKokyakuIdx][kDeletedOffset] = 1; }},
        // main.idx and kokyaku.idx put back from an earlier copy, one entry short.
        UntouchedCase{"IndexesOneEntryOlder",
                      [](auto& f) {
                        f[kMainIdx].resize(f[kMainIdx].size() - kSlipIndexEntrySize);
                        f[kKokyakuIdx].resize(f[kKokyakuIdx].size() - kCustomerIndexEntrySize);
                      }},
        UntouchedCase{"ZeroFilledTails",
                      [](auto& f) {
                        for (auto& [name, bytes] : f) bytes += std::string(200, '\0');
                      }}),
    [](const auto& info) { return std::string(info.param.name); });

// A session appended slip 1003 (header, lines, entry), customer 1003 and payment 4 whole, and
// was cut off; one file then ends in zeros (a file system that kept its size but lost the bytes).
// With the copies the zeros are cut and nothing else is written: no entry or record numbered 0 is
// flagged or named, every number stays live once. Without copies (or with copies that hold the
// zeros) nothing is written.
struct ZeroTailCase {
  std::string_view file;
  size_t zeros;
};

void PrintTo(const ZeroTailCase& c, std::ostream* os) { *os << c.file << " + " << c.zeros << " zeros"; }

// The small store with what a session appended: slip 1003 (its header, two lines and, when
// `entry`, its index entry; without it the save was cut off before its entry), customer 1003 and
// payment 4.
std::map<std::string_view, std::string> WithSessionAppends(std::map<std::string_view, std::string> files, bool entry) {
  DataRec h;
  h.BANGOU = 1003;
  h.K_CODE = 1001;
  SeqRec l;
  l.BANGOU = 1003;
  l.ItemName = "item";
  if (entry)
    files[kMainIdx] += Encode(SlipIndexEntry{1003, 0, kFormatVersion, static_cast<int32_t>(files[kSeikyuu1Db].size()),
                                             static_cast<int32_t>(files[kSeikyuu2Db].size())});
  files[kSeikyuu1Db] += Encode(h);
  files[kSeikyuu2Db] += Encode(l) + Encode(l);
  files[kKokyakuIdx] += Encode(CustomerIndexEntry{1003, 0, static_cast<int32_t>(files[kKokyakuDb].size())});
  files[kKokyakuDb] += Record<KyakuRec>(1003, "new");
  files[kNyuukinDb] += Record<NewkinRec>(4, "new");
  return files;
}

class ZeroTail : public RecoveryTest, public ::testing::WithParamInterface<ZeroTailCase> {};

TEST_P(ZeroTail, IsCutWhereTheSessionAppendedItAndNamesNoNumberZero) {
  const ZeroTailCase& c = GetParam();
  const std::map<std::string_view, std::string> before = SmallStore().files;
  const std::map<std::string_view, std::string> after = WithSessionAppends(before, true);
  for (const int copies : {0, 1, 2}) {
    SCOPED_TRACE(copies == 0 ? "no copies" : copies == 1 ? "copies before the session" : "copies holding the zeros");
    for (const auto& e : fs::directory_iterator(dir_.path().toStdString())) fs::remove(e.path());
    std::map<std::string_view, std::string> found = after;
    found[c.file] += std::string(c.zeros, '\0');
    if (copies == 1) putCopies(before);
    if (copies == 2) putCopies(found);
    for (const auto& [name, bytes] : found) putFile(name, bytes);
    if (copies == 1) {
      ASSERT_EQ(repair(), RecoveryResult::Repaired);
      const std::string text = utf8(message_);
      for (const char* zero : {"伝票 0", "顧客 0", "入金 0", "、0"}) EXPECT_EQ(text.find(zero), std::string::npos) << text;
      EXPECT_NE(text.find("取り消した更新: 書きかけの記録"), std::string::npos) << text;
      for (const auto& [name, bytes] : after) EXPECT_EQ(fileBytes(name), bytes) << name;
    } else {
      EXPECT_EQ(repair(), RecoveryResult::Nothing);
      for (const auto& [name, bytes] : found) EXPECT_EQ(fileBytes(name), bytes) << name;
    }
    EXPECT_EQ(repair(), RecoveryResult::Nothing);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, ZeroTail,
    ::testing::Values(ZeroTailCase{kMainIdx, 40}, ZeroTailCase{kMainIdx, 512}, ZeroTailCase{kMainIdx, 4096},
                      ZeroTailCase{kKokyakuIdx, 40}, ZeroTailCase{kKokyakuIdx, 512}, ZeroTailCase{kKokyakuIdx, 4096},
                      ZeroTailCase{kNyuukinDb, 40}, ZeroTailCase{kNyuukinDb, 512}, ZeroTailCase{kNyuukinDb, 4096},
                      ZeroTailCase{kSeikyuu1Db, 4096}, ZeroTailCase{kSeikyuu2Db, 4096}, ZeroTailCase{kKokyakuDb, 4096}),
    [](const auto& info) {
      std::string name(info.param.file);
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name + "_" + std::to_string(info.param.zeros);
    });

// The session began on a file that ended in a torn tail left before it (a zero tail; for an index
// also an entry cut short), and its first append there wrote over it, as every save does; it then
// appended customer 1003 and payment 4 whole and was cut off before slip 1003's entry. The copy's
// tail is no record: the file is the copy's records with the session's appends, and the start
// takes the slip back exactly as it does where the copy had no tail, writing nothing else.
struct CopyTailCase {
  const char* name;
  std::string_view file;
  std::string tail;
};

void PrintTo(const CopyTailCase& c, std::ostream* os) { *os << c.name; }

class CopyTail : public RecoveryTest, public ::testing::WithParamInterface<CopyTailCase> {};

TEST_P(CopyTail, IsNoRecordAndTheCutOffSaveIsTakenBackAsWithout) {
  const CopyTailCase& c = GetParam();
  const std::map<std::string_view, std::string> before = SmallStore().files;
  const std::map<std::string_view, std::string> after = WithSessionAppends(before, false);
  auto run = [&](const std::map<std::string_view, std::string>& copies) {
    for (const auto& e : fs::directory_iterator(dir_.path().toStdString())) fs::remove(e.path());
    putCopies(copies);
    for (const auto& [name, bytes] : after) putFile(name, bytes);
    EXPECT_EQ(repair(), RecoveryResult::Repaired);
    std::map<std::string_view, std::string> out;
    for (const auto& [name, bytes] : after) out[name] = fileBytes(name);
    return std::make_pair(out, utf8(message_.substr(0, message_.find("\r\n\r\n"))));
  };
  const auto without = run(before);
  EXPECT_NE(without.second.find("取り消した更新: 伝票 1003"), std::string::npos) << without.second;
  std::map<std::string_view, std::string> copies = before;
  copies[c.file] += c.tail;
  const auto with = run(copies);
  EXPECT_EQ(with.second, without.second);
  for (const auto& [name, bytes] : without.first) EXPECT_EQ(with.first.at(name), bytes) << name;
  EXPECT_EQ(repair(), RecoveryResult::Nothing);
}

INSTANTIATE_TEST_SUITE_P(
    Files, CopyTail,
    ::testing::Values(CopyTailCase{"Seikyuu1Zeros40", kSeikyuu1Db, std::string(40, '\0')},
                      CopyTailCase{"Seikyuu1Zeros4096", kSeikyuu1Db, std::string(4096, '\0')},
                      CopyTailCase{"Seikyuu2Zeros4096", kSeikyuu2Db, std::string(4096, '\0')},
                      CopyTailCase{"KokyakuDbZeros512", kKokyakuDb, std::string(512, '\0')},
                      CopyTailCase{"NyuukinZeros40", kNyuukinDb, std::string(40, '\0')},
                      CopyTailCase{"NyuukinZeros4096", kNyuukinDb, std::string(4096, '\0')},
                      CopyTailCase{"MainIdxZeros512", kMainIdx, std::string(512, '\0')},
                      CopyTailCase{"MainIdxEntryCutShort", kMainIdx, Encode(SlipIndexEntry{1003}).substr(0, 9)},
                      CopyTailCase{"KokyakuIdxZeros40", kKokyakuIdx, std::string(40, '\0')}),
    [](const auto& info) { return std::string(info.param.name); });

// A repair that writes keeps the files as it found them, as a dated set that stays among the
// kept sets, and tells which numbers it completed and which it took back.
TEST_F(RecoveryTest, KeepsTheFilesAsFoundAndTellsWhatItDid) {
  SlipFiles f;
  f.add(1001, 2);
  const std::string payments = Record<NewkinRec>(1) + Record<NewkinRec>(2, "note");
  putCopies({{kMainIdx, f.idx}, {kSeikyuu1Db, f.s1}, {kSeikyuu2Db, f.s2}, {kNyuukinDb, payments}});
  // An overwrite of 1001 cut off before it flagged the earlier version, and a correction of
  // payment 2 appended half.
  f.add(1001, 3);
  put(f);
  const std::string torn = payments + Half(Record<NewkinRec>(2, "corrected note"));
  putFile(kNyuukinDb, torn);
  const std::map<std::string, std::string> found = {
      {"main.idx", f.idx}, {"seikyuu1.db", f.s1}, {"seikyuu2.db", f.s2}, {"nyuukin.db", torn}};

  ASSERT_EQ(repair(), RecoveryResult::Repaired);
  const std::string text = utf8(message_);
  EXPECT_NE(text.find("完了した更新: 伝票 1001"), std::string::npos) << text;
  EXPECT_NE(text.find("取り消した更新: 入金 2"), std::string::npos) << text;
  const std::string stamp = stampNamed();
  ASSERT_FALSE(stamp.empty()) << text;
  for (const auto& [name, bytes] : found) EXPECT_EQ(fileBytes(stamp + "_" + name), bytes) << name;
  EXPECT_EQ(fileBytes(kNyuukinDb), payments);
  EXPECT_EQ(fileBytes(kMainIdx)[kDeletedOffset], 1);

  RemoveOldSessionSets();  // the set stays among the latest
  for (const auto& [name, bytes] : found) EXPECT_EQ(fileBytes(stamp + "_" + name), bytes) << name;
  EXPECT_EQ(repair(), RecoveryResult::Nothing);
}

// Three corrections cut off before they flagged the earlier versions: the box names the three
// payments with the separator of its own text.
TEST_F(RecoveryTest, TheBoxSeparatesTheNumbersItNames) {
  const std::string payments = Record<NewkinRec>(1042) + Record<NewkinRec>(1249) + Record<NewkinRec>(1294);
  putCopies({{kNyuukinDb, payments}});
  putFile(kNyuukinDb, payments + Record<NewkinRec>(1042, "a") + Record<NewkinRec>(1249, "b") +
                          Record<NewkinRec>(1294, "c"));
  ASSERT_EQ(repair(), RecoveryResult::Repaired);
  const std::string text = utf8(message_);
  EXPECT_NE(text.find("完了した更新: 入金 1042、1249、1294\r\n"), std::string::npos) << text;
}

// A cut-off session's trace the repair cannot mend, because the files differ from the session's
// copies elsewhere: an overwrite of slip 1002 cut off before it flagged the earlier version, and a
// payment changed by hand since. Nothing is written; the start tells once that the change was
// not completed, its number, and the dated set that holds the copies.
TEST_F(RecoveryTest, TraceLeftUnrepairedIsTold) {
  SlipFiles f;
  f.add(1001, 1);
  f.add(1002, 2);
  const std::string payments = Record<NewkinRec>(1) + Record<NewkinRec>(2, "note");
  putCopies({{kMainIdx, f.idx}, {kSeikyuu1Db, f.s1}, {kSeikyuu2Db, f.s2}, {kNyuukinDb, payments}});
  f.add(1002, 3);
  put(f);
  std::string changed = payments;
  changed[changed.size() - 1] = 'N';
  putFile(kNyuukinDb, changed);
  std::map<std::string, std::string> copies;
  for (std::string_view n : {kMainIdx, kSeikyuu1Db, kSeikyuu2Db, kNyuukinDb})
    copies["_" + std::string(n)] = fileBytes("_" + std::string(n));

  ASSERT_EQ(repair(), RecoveryResult::Unrepaired);
  const std::string text = utf8(message_);
  EXPECT_NE(text.find("前回の異常終了で中断された更新が完了していません。"), std::string::npos) << text;
  EXPECT_NE(text.find("中断された更新: 伝票 1002\r\n"), std::string::npos) << text;
  const std::string stamp = stampNamed();
  ASSERT_FALSE(stamp.empty()) << text;
  for (const auto& [name, bytes] : copies) EXPECT_EQ(fileBytes(stamp + name), bytes) << name;
  EXPECT_EQ(fileBytes(kMainIdx), f.idx);
  EXPECT_EQ(fileBytes(kSeikyuu1Db), f.s1);
  EXPECT_EQ(fileBytes(kNyuukinDb), changed);

  EXPECT_EQ(repair(), RecoveryResult::Nothing) << "told once";
  EXPECT_TRUE(message_.empty());
}

// On a full disk the repair writes nothing and its message says the disk is full: when the files
// as found cannot be kept, and when a flag cannot be synced (it is taken back). A later start
// with room repairs.
TEST_F(RecoveryTest, FullDiskIsToldAndALaterStartRepairs) {
  SlipFiles f;
  f.add(1001, 2);
  putCopies(f);
  f.add(1001, 3);  // an overwrite cut off before it flagged the earlier version
  put(f);
  struct Case {
    const char* what;
    int failingCall;  // the writes and syncs of the seven files kept as found come first
    const char* message;
  } cases[] = {
      {"keeping the files as found", 1,
       "_main.idx を作成できませんでした。ディスクの空きが足りません。Error(995)\r\n"
       "修復前のファイルを保存できないため、中断された更新を修復していません。Error(996)"},
      {"syncing a flag", 12, "seikyuu1.db の中断された更新を修復できませんでした。ディスクの空きが足りません。Error(996)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::SetWriteFault([&c](int n) { return n == c.failingCall; });
    testing::SetWriteFaultError(ENOSPC);
    EXPECT_EQ(repair(), RecoveryResult::Failed);
    testing::SetWriteFault({});
    EXPECT_NE(utf8(message_).find(c.message), std::string::npos) << utf8(message_);
    EXPECT_EQ(fileBytes(kMainIdx), f.idx);
    EXPECT_EQ(fileBytes(kSeikyuu1Db), f.s1);
    for (const std::string& n : names())
      if (std::isdigit(static_cast<unsigned char>(n[0]))) fs::remove(ProgramFile(n));
  }
  EXPECT_EQ(repair(), RecoveryResult::Repaired);
  EXPECT_EQ(fileBytes(kMainIdx)[kDeletedOffset], 1);
}

// A copy set the session never finished (cut off while it copied, before it wrote anything):
// set.db, copied last, has no whole copy, and nothing is written, whichever copies were made.
TEST_F(RecoveryTest, UnfinishedCopySetWritesNothing) {
  SlipFiles f;
  f.add(1001, 2);
  const SlipFiles before = f;
  const std::string& idx = before.idx;
  f.add(1002, 1, false);  // a record no entry reaches, as a cut-off save would leave it
  put(f);
  putFile(kSetDb, std::string(kSetRecSize, '\0'));
  struct Case {
    const char* name;
    std::vector<std::string> copies;  // made before the cut, each the file as it was
    const char* setCopy;              // what of "_set.db" was made, if anything
  } cases[] = {
      {"the first copy only", {"_main.idx"}, nullptr},
      {"all but set.db", {"_main.idx", "_seikyuu1.db", "_seikyuu2.db", "_nyuukin.db", "_kokyaku.idx", "_kokyaku.db"}, nullptr},
      {"set.db cut short", {"_main.idx", "_seikyuu1.db", "_seikyuu2.db", "_nyuukin.db", "_kokyaku.idx", "_kokyaku.db"}, "short"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string& copy : c.copies) putFile(copy, copy == "_main.idx" ? idx : std::string());
    if (c.setCopy) putFile("_set.db", c.setCopy);
    EXPECT_EQ(repair(), RecoveryResult::Nothing);
    EXPECT_TRUE(message_.empty()) << utf8(message_);
    EXPECT_EQ(fileBytes(kSeikyuu1Db), f.s1);
    EXPECT_EQ(fileBytes(kSeikyuu2Db), f.s2);
  }
  putCopies(before);
  putFile("_set.db", std::string(kSetRecSize, '\0'));
  EXPECT_EQ(repair(), RecoveryResult::Repaired) << "with the set whole, the record is taken back";
}

// The small store closed normally with damage left for the readers: counts no save writes in
// payment 2's name and in the second-to-last line of slip 1001, each with whole records after it.
std::map<std::string_view, std::string> DamagedStore() {
  std::map<std::string_view, std::string> files = SmallStore().files;
  NewkinRec p1;
  p1.PaymentNo = 1;
  p1.CustomerName = "customer";
  files[kNyuukinDb][Encode(p1).size() + 12] = '\x7f';
  SeqRec last;
  last.ItemName = "item1";
  files[kSeikyuu2Db][files[kSeikyuu2Db].size() - 2 * Encode(last).size() + 21] = '\x7f';
  files[kSetDb] = std::string(kSetRecSize, '\0');
  return files;
}

// The damaged store, then a session that took its copies and appended payment 4. The copies are
// given up at its close, or renamed to their dated names by the next start, and that is cut off
// after `done` of the seven: whatever is left of a set given up in part is no cut-off session's
// copies, and the next start writes nothing and tells nothing. With none given up, the set is the
// whole set of a session cut off: payment 4 lies after the damage in nyuukin.db, where no walk
// reaches it, so that start writes nothing but tells that a change may have been cut off.
class GivingUpCut : public RecoveryTest, public ::testing::WithParamInterface<int> {
 protected:
  void TearDown() override { testing::SetGivingUpCut(-1); }
  // The files as the session left them.
  std::map<std::string_view, std::string> session() {
    std::map<std::string_view, std::string> files = DamagedStore();
    for (const auto& [name, bytes] : files) putFile(name, bytes);
    EXPECT_TRUE(MakeUnderscoreCopies());
    ResetUnderscoreCopies();  // the starts below are others
    files[kNyuukinDb] += Record<NewkinRec>(4, "appended");
    putFile(kNyuukinDb, files[kNyuukinDb]);
    return files;
  }
  void expectUntouched(const std::map<std::string_view, std::string>& files) {
    for (const auto& [name, bytes] : files) EXPECT_EQ(fileBytes(name), bytes) << name;
    EXPECT_TRUE(message_.empty()) << utf8(message_);
    EXPECT_TRUE(boxes_.boxes.empty());
  }
};

TEST_P(GivingUpCut, AtTheCloseWritesNothingAtTheNextStart) {
  const auto files = session();
  testing::SetGivingUpCut(GetParam());
  RemoveUnderscoreCopies();
  testing::SetGivingUpCut(-1);
  const bool whole = GetParam() == 0;
  EXPECT_EQ(repair(), whole ? RecoveryResult::Unrepaired : RecoveryResult::Nothing);
  if (whole) message_.clear();
  expectUntouched(files);
}

TEST_P(GivingUpCut, WhileRenamedWritesNothingAtTheNextStart) {
  const auto files = session();
  std::map<std::string, std::string> copies;
  for (const char* name : kDataFiles) copies[std::string("_") + name] = fileBytes(std::string("_") + name);
  testing::SetGivingUpCut(GetParam());
  EXPECT_EQ(repair(), RecoveryResult::Unrepaired);  // the session cut off, told before the renames
  testing::SetGivingUpCut(-1);
  // Told again only when no copy was renamed.
  const bool whole = GetParam() == 0;
  EXPECT_EQ(repair(), whole ? RecoveryResult::Unrepaired : RecoveryResult::Nothing);
  if (whole) message_.clear();
  expectUntouched(files);
  // The rest renamed under the same time: one whole dated set.
  std::map<std::string, std::string> kept;
  for (const std::string& n : names())
    if (n.size() > 15 && n[14] == '_') kept[n.substr(14)] = fileBytes(n);
  EXPECT_EQ(kept, copies);
}

INSTANTIATE_TEST_SUITE_P(Done, GivingUpCut, ::testing::Range(0, 8));

// The small store with the earlier versions of slip 1001 and payment 2 live as well, written so
// long before (by another program, or by hand) and kept through many sessions.
std::map<std::string_view, std::string> LiveTwiceStore() {
  std::map<std::string_view, std::string> files = SmallStore().files;
  files[kMainIdx][kDeletedOffset] = 0;
  files[kSeikyuu1Db][kDeletedOffset] = 0;
  NewkinRec p1;
  p1.PaymentNo = 1;
  p1.CustomerName = "customer";
  files[kNyuukinDb][Encode(p1).size() + kDeletedOffset] = 0;
  files[kSetDb] = std::string(kSetRecSize, '\0');
  return files;
}

// How the folder came to be where the start finds it, and so the times of its files: the copies'
// times are what they were, the data files are made anew (a file system without birth times
// tells none).
enum class Moved { LeftInPlace, CopiedKeepingTimes, CopiedAnew };

// The folder as an earlier version of the program left it, which copied only the data files
// there were and removed its copies from "_main.idx" on.
class EarlierCopies : public RecoveryTest {
 protected:
  // The files `before`, the copies the session took of them without those named in `without`,
  // and then the files as the session left them (`after`: each file it wrote or made). The
  // copies' times are shifted as `moved` says.
  void leave(const std::map<std::string_view, std::string>& before, const std::vector<std::string_view>& without,
             Moved moved, const std::map<std::string_view, std::string>& after = {}) {
    for (const auto& e : fs::directory_iterator(dir_.path().toStdString())) fs::remove(e.path());
    ResetUnderscoreCopies();
    for (const auto& [name, bytes] : before) putFile(name, bytes);
    ASSERT_TRUE(MakeUnderscoreCopies());
    ResetUnderscoreCopies();
    for (std::string_view name : without) fs::remove(ProgramFile("_" + std::string(name)));
    const auto shift = moved == Moved::LeftInPlace          ? std::chrono::minutes(5)
                       : moved == Moved::CopiedKeepingTimes ? -std::chrono::minutes(5)
                                                            : std::chrono::minutes(0);
    for (const char* name : kDataFiles) {
      const fs::path copy = ProgramFile(std::string("_") + name);
      if (fs::exists(copy)) fs::last_write_time(copy, fs::last_write_time(copy) + shift);
    }
    for (const auto& [name, bytes] : after) putFile(name, bytes);
  }
};

class EarlierCopySet : public EarlierCopies, public ::testing::WithParamInterface<Moved> {
 protected:
  // The files, and the copies an earlier version of the program left of them from a close cut
  // off part-way: a set without its first `removed` copies, its "_set.db" among them (with six
  // removed, the lone "_set.db").
  void leave(const std::map<std::string_view, std::string>& files, size_t removed) {
    EarlierCopies::leave(files, std::vector<std::string_view>(std::begin(kDataFiles), std::begin(kDataFiles) + removed),
                         GetParam());
  }
};

// Without trace of a change cut off, nothing is written and nothing told, however the folder
// came there.
TEST_P(EarlierCopySet, WithoutTracesWritesAndTellsNothing) {
  const std::map<std::string_view, std::string> files = DamagedStore();
  for (size_t removed = 1; removed < std::size(kDataFiles); ++removed) {
    SCOPED_TRACE(::testing::Message() << removed << " removed");
    leave(files, removed);
    EXPECT_EQ(repair(), RecoveryResult::Nothing);
    EXPECT_TRUE(message_.empty()) << utf8(message_);
    for (const auto& [name, bytes] : files) EXPECT_EQ(fileBytes(name), bytes) << name;
  }
}

// With two live versions of slip 1001 and of payment 2 in it, the files without their copies
// cannot tell whether the session before wrote them: nothing is written or flagged, however the
// folder came there, and the start tells once that a change may have been cut off, naming the
// numbers to look at.
TEST_P(EarlierCopySet, WithRecordsLiveTwiceWritesNothingAndTellsOnce) {
  const std::map<std::string_view, std::string> files = LiveTwiceStore();
  for (size_t removed = 1; removed < std::size(kDataFiles); ++removed) {
    SCOPED_TRACE(::testing::Message() << removed << " removed");
    leave(files, removed);
    EXPECT_EQ(repair(), RecoveryResult::Unrepaired);
    for (const auto& [name, bytes] : files) EXPECT_EQ(fileBytes(name), bytes) << name;
    const std::string text = utf8(message_);
    const std::string named = removed >= 4 ? "伝票 1001　入金 2" : "伝票 1001";  // nyuukin.db's copy is the fourth
    EXPECT_NE(text.find("完了していない可能性があります。\r\n中断された可能性のある更新: " + named + "\r\n"
                        "前回の更新前のファイルの一部がないため、修復していません。"),
              std::string::npos)
        << text;
    EXPECT_EQ(repair(), RecoveryResult::Nothing) << "told once";
    for (const auto& [name, bytes] : files) EXPECT_EQ(fileBytes(name), bytes) << name;
  }
  EXPECT_TRUE(boxes_.boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Folders, EarlierCopySet,
                         ::testing::Values(Moved::LeftInPlace, Moved::CopiedKeepingTimes, Moved::CopiedAnew),
                         [](const auto& info) {
                           return info.param == Moved::LeftInPlace          ? "LeftInPlace"
                                  : info.param == Moved::CopiedKeepingTimes ? "CopiedKeepingTimes"
                                                                            : "CopiedAnew";
                         });

// A shop without customer files yet, as an earlier version's session left it: five copies, no
// "_kokyaku.idx" or "_kokyaku.db" (it copied only the files there were), and the session cut off
// after it wrote the new versions of slip 1001 (an overwrite, its entry written) and payment 1031
// (a correction), before it flagged the earlier ones. What the start must do with them: flag
// slip 1001's first entry, its header and its two lines, and payment 1031's first record.
struct ShopWithoutCustomers {
  std::map<std::string_view, std::string> before, after, repaired;
  ShopWithoutCustomers() {
    SlipFiles f;
    f.add(1001, 2);
    const size_t earlierLines = f.s2.size();
    f.add(1002, 1);
    const std::string payments = Record<NewkinRec>(1030) + Record<NewkinRec>(1031, "note");
    before = {{kMainIdx, f.idx},     {kSeikyuu1Db, f.s1},
              {kSeikyuu2Db, f.s2},   {kNyuukinDb, payments},
              {kSetDb, Encode(NewSetRec())}};
    f.add(1001, 3);
    after = {{kMainIdx, f.idx},
             {kSeikyuu1Db, f.s1},
             {kSeikyuu2Db, f.s2},
             {kNyuukinDb, payments + Record<NewkinRec>(1031, "corrected")}};
    repaired = after;
    repaired[kMainIdx][kDeletedOffset] = 1;
    repaired[kSeikyuu1Db][kDeletedOffset] = 1;
    for (size_t at = 0; at < earlierLines; at += earlierLines / 2) repaired[kSeikyuu2Db][at + kDeletedOffset] = 1;
    repaired[kNyuukinDb][Record<NewkinRec>(1030).size() + kDeletedOffset] = 1;
  }
};

// Which customer files the folder holds when the start finds it, none of them copied: none (the
// shop has none yet), or those the session made (it registered customer 1001, or began to).
enum class CustomerFiles { None, Both, IndexOnly, RecordsOnly };

class EarlierSetWithoutCustomerCopies : public EarlierCopies,
                                        public ::testing::WithParamInterface<std::tuple<Moved, CustomerFiles>> {};

// A copy missing for a data file the folder does not have either stands for an empty copy: the
// five copies are the whole set, and the start finishes the cut-off overwrite and correction, keeps
// the files as found, tells it once, and the next start writes and tells nothing. Where the
// folder has a customer file without its copy, which files the session made cannot be told:
// nothing is written, and the start tells so once.
TEST_P(EarlierSetWithoutCustomerCopies, IsRepairedOnlyWhereTheFolderLacksTheFilesToo) {
  const auto [moved, customers] = GetParam();
  const ShopWithoutCustomers shop;
  std::map<std::string_view, std::string> after = shop.after;
  if (customers == CustomerFiles::Both || customers == CustomerFiles::IndexOnly)
    after[kKokyakuIdx] = Encode(CustomerIndexEntry{1001, 0, 0});
  if (customers == CustomerFiles::Both || customers == CustomerFiles::RecordsOnly)
    after[kKokyakuDb] = Record<KyakuRec>(1001, "name");
  leave(shop.before, {kKokyakuIdx, kKokyakuDb}, moved, after);
  const bool whole = customers == CustomerFiles::None;

  ASSERT_EQ(repair(), whole ? RecoveryResult::Repaired : RecoveryResult::Unrepaired);
  const std::string text = utf8(message_);
  const std::string stamp = stampNamed();
  ASSERT_FALSE(stamp.empty()) << text;
  if (whole) {
    EXPECT_EQ(text.rfind("前回の異常終了で中断された更新を修復しました。\r\n完了した更新: 伝票 1001　入金 1031\r\n", 0), 0u)
        << text;
    for (const auto& [name, bytes] : after) {
      EXPECT_EQ(fileBytes(name), shop.repaired.at(name)) << name;
      EXPECT_EQ(fileBytes(stamp + "_" + std::string(name)), bytes) << name << " as found";
    }
    EXPECT_FALSE(fs::exists(ProgramFile(kKokyakuIdx)));
    EXPECT_FALSE(fs::exists(ProgramFile(kKokyakuDb)));
  } else {
    EXPECT_NE(text.find("中断された可能性のある更新: 伝票 1001"), std::string::npos) << text;
    EXPECT_NE(text.find("前回の更新前のファイルの一部がないため、修復していません。"), std::string::npos) << text;
    for (const auto& [name, bytes] : after) EXPECT_EQ(fileBytes(name), bytes) << name;
  }
  const std::set<std::string> folder = names();
  std::map<std::string, std::string> first;
  for (const std::string& n : folder) first[n] = fileBytes(n);

  EXPECT_EQ(repair(), RecoveryResult::Nothing) << "told once";
  EXPECT_TRUE(message_.empty()) << utf8(message_);
  RemoveOldSessionSets();
  EXPECT_EQ(names(), folder);
  for (const auto& [n, bytes] : first) EXPECT_EQ(fileBytes(n), bytes) << n;
  EXPECT_TRUE(boxes_.boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Folders, EarlierSetWithoutCustomerCopies,
    ::testing::Combine(::testing::Values(Moved::LeftInPlace, Moved::CopiedKeepingTimes, Moved::CopiedAnew),
                       ::testing::Values(CustomerFiles::None, CustomerFiles::Both, CustomerFiles::IndexOnly,
                                         CustomerFiles::RecordsOnly)),
    [](const auto& info) {
      const Moved moved = std::get<0>(info.param);
      const CustomerFiles customers = std::get<1>(info.param);
      return std::string(moved == Moved::LeftInPlace          ? "LeftInPlace"
                         : moved == Moved::CopiedKeepingTimes ? "CopiedKeepingTimes"
                                                              : "CopiedAnew") +
             (customers == CustomerFiles::None        ? "_NoCustomerFiles"
              : customers == CustomerFiles::Both      ? "_BothCustomerFiles"
              : customers == CustomerFiles::IndexOnly ? "_CustomerIndexOnly"
                                                      : "_CustomerRecordsOnly");
    });

// The same shop's start cut off after its repair wrote, before it gave up the session's copies:
// the next start finds the five copies and the files as found the first kept (an empty file
// standing for each customer file), and tells the repair again, naming that set. Nothing is
// written again, and the start after it tells nothing.
TEST_P(EarlierCopySet, WithoutCustomerFilesARepairCutOffIsToldAgain) {
  const ShopWithoutCustomers shop;
  EarlierCopies::leave(shop.before, {kKokyakuIdx, kKokyakuDb}, GetParam(), shop.after);

  testing::SetGivingUpCut(0);
  const RecoveryResult::Kind first = repair();
  testing::SetGivingUpCut(-1);
  ASSERT_EQ(first, RecoveryResult::Repaired) << utf8(message_);
  const std::string told = message_;
  for (const auto& [name, bytes] : shop.after) EXPECT_EQ(fileBytes(name), shop.repaired.at(name)) << name;

  EXPECT_EQ(repair(), RecoveryResult::Repaired);
  EXPECT_EQ(message_, told) << utf8(message_);
  for (const auto& [name, bytes] : shop.after) EXPECT_EQ(fileBytes(name), shop.repaired.at(name)) << name;
  EXPECT_EQ(repair(), RecoveryResult::Nothing) << "the copies given up";
  EXPECT_TRUE(message_.empty()) << utf8(message_);
  for (const auto& [name, bytes] : shop.after) EXPECT_EQ(fileBytes(name), shop.repaired.at(name)) << name;
}

// A session cut off while it appended to a file that held damage before it (in the file and in
// its copy): the walks that find a cut-off change's traces stop at that damage and never reach
// the append. Nothing is written; the start tells, once, that the change was not completed.
struct HiddenCase {
  const char* name;
  std::string_view file;
  std::string appended;  // what the cut-off session appended there
  const char* told;
};

void PrintTo(const HiddenCase& c, std::ostream* os) { *os << c.name; }

class AppendAfterOlderDamage : public RecoveryTest, public ::testing::WithParamInterface<HiddenCase> {};

TEST_P(AppendAfterOlderDamage, IsToldAndNothingWritten) {
  std::map<std::string_view, std::string> files = DamagedStore();
  for (const auto& [name, bytes] : files) putFile(name, bytes);
  ASSERT_TRUE(MakeUnderscoreCopies());
  ResetUnderscoreCopies();
  files[GetParam().file] += GetParam().appended;
  putFile(GetParam().file, files[GetParam().file]);

  EXPECT_EQ(repair(), RecoveryResult::Unrepaired);
  const std::string text = utf8(message_);
  EXPECT_NE(text.find(GetParam().told), std::string::npos) << text;
  EXPECT_NE(text.find("変更や破損があるため、修復していません。"), std::string::npos) << text;
  for (const auto& [name, bytes] : files) EXPECT_EQ(fileBytes(name), bytes) << name;
  EXPECT_EQ(repair(), RecoveryResult::Nothing) << "told once";
  for (const auto& [name, bytes] : files) EXPECT_EQ(fileBytes(name), bytes) << name;
}

INSTANTIATE_TEST_SUITE_P(
    Files, AppendAfterOlderDamage,
    ::testing::Values(
        HiddenCase{"TornPayment", kNyuukinDb, Half(Record<NewkinRec>(4, "note")), "中断された更新: 入金 4\r\n"},
        HiddenCase{"WholePayment", kNyuukinDb, Record<NewkinRec>(2, "corrected again"),
                   "中断された更新が、完了していない可能性があります。"},
        HiddenCase{"TornLine", kSeikyuu2Db, Half(Record<SeqRec>(1003)), "中断された更新: 伝票 1003\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Payments 1 (twice: 10,000 and 7,000, left so by an earlier version) and 2 before the session,
// and what it may have written over them.
struct TwoOfOne {
  static std::string Payment(int32_t no, int day, int64_t yen) {
    NewkinRec r;
    r.PaymentNo = no;
    r.PaymentDate = EncodeDate(2024, 5, day);
    r.PaymentAmount = Currency::fromYen(yen);
    return Encode(r);
  }
  static inline const std::string p = Payment(1, 9, 10000), x = Payment(2, 9, 500), q = Payment(1, 10, 7000);
  static inline const std::string before = p + x + q;
  static inline const size_t xAt = p.size(), qAt = p.size() + x.size(), end = before.size();
  static inline const std::string r = Payment(1, 10, 8000), x2 = Payment(2, 9, 600), next = Payment(3, 11, 100);
  // How the start names payments 1 it leaves as found, the one the session wrote last.
  static inline const char *pThenR = "　入金日 2024/05/09　金額 10,000円\r\n"
                                     "　入金日 2024/05/10　金額 8,000円　← 中断された更新が書き込んだ新しい入金",
                           *qThenR = "　入金日 2024/05/10　金額 7,000円\r\n"
                                     "　入金日 2024/05/10　金額 8,000円　← 中断された更新が書き込んだ新しい入金";
  static std::string flagged(std::string b, size_t at) {
    b[at + kDeletedOffset] = 1;
    return b;
  }
};

struct RepeatedNumberCase {
  const char* name;
  std::string now;    // nyuukin.db as the cut-off session left it
  std::string after;  // what the start leaves
  RecoveryResult::Kind kind;
  const char* told;     // "" for no box
  const char* settled;  // "": the start settled payment 1; else how it names the payments it left
};

void PrintTo(const RepeatedNumberCase& c, std::ostream* os) { *os << c.name; }

class RepeatedPaymentNumber : public RecoveryTest, public ::testing::WithParamInterface<RepeatedNumberCase> {};

// Two live payments of one number before the session are two payments: the other is never flagged
// for a change of one of them. A correction is known cut off only where the session appended more
// records of the number than it flagged, and it is taken back (its new version flagged). Where it
// flagged as many and the last record it appended ends the file live, the bytes read both as a
// correction that went through and as a deletion followed by a correction cut off: nothing is
// written for the number, and the start names it, keeping the session's copies under their dated
// names. A record the session wrote after that version decides: its correction went through. A
// number held once before the session is completed as ever.
TEST_P(RepeatedPaymentNumber, IsSettledOnlyWhereTheBytesTellHow) {
  const RepeatedNumberCase& c = GetParam();
  putCopies({{kNyuukinDb, TwoOfOne::before}});
  putFile(kNyuukinDb, c.now);
  EXPECT_EQ(repair(), c.kind);
  EXPECT_EQ(fileBytes(kNyuukinDb), c.after);
  const std::string text = utf8(message_);
  if (c.told[0]) {
    EXPECT_NE(text.find(c.told), std::string::npos) << text;
  } else {
    EXPECT_TRUE(text.empty()) << text;
  }
  const bool undecided = c.settled[0] != 0;
  EXPECT_EQ(text.find("入金№[ 1 ]の修正が完了したか中断されたかを判断できないため、修復していません。\r\n"
                      "入金№[ 1 ]の入金が 2 件あり、それぞれ別の入金として合計されます。\r\n" +
                      std::string(c.settled) + "\r\n\r\n") != std::string::npos,
            undecided)
      << text;
  const std::string check = "\r\n\r\n「入金」画面の「集計」で入金№[ 1 ]の入金を一覧し、確認してください。";
  EXPECT_EQ(text.size() > check.size() && text.compare(text.size() - check.size(), check.size(), check) == 0,
            undecided)
      << text;
  if (c.kind == RecoveryResult::Unrepaired) {
    // The session's copies, under the dated names the box gives.
    const std::string stamp = stampNamed();
    ASSERT_FALSE(stamp.empty()) << text;
    EXPECT_EQ(fileBytes(stamp + "_nyuukin.db"), TwoOfOne::before);
    EXPECT_FALSE(names().count("_nyuukin.db"));
  }
  EXPECT_EQ(repair(), RecoveryResult::Nothing) << "told once";
  EXPECT_EQ(fileBytes(kNyuukinDb), c.after);
}

// "one corrected", "the other corrected" and "one corrected twice" were left without a word
// before: the same bytes come from a deletion of one of the two and a correction of the other cut
// off, which counts both payments once too often.
INSTANTIATE_TEST_SUITE_P(
    Sessions, RepeatedPaymentNumber,
    ::testing::Values(
        RepeatedNumberCase{"OneCorrected", TwoOfOne::flagged(TwoOfOne::before, TwoOfOne::qAt) + TwoOfOne::r,
                           TwoOfOne::flagged(TwoOfOne::before, TwoOfOne::qAt) + TwoOfOne::r,
                           RecoveryResult::Unrepaired, "完了していない可能性があります。", TwoOfOne::pThenR},
        // The fault as the user met it: the first deleted (F9), the second corrected, cut off.
        RepeatedNumberCase{"OneDeletedTheOtherCorrected", TwoOfOne::flagged(TwoOfOne::before, 0) + TwoOfOne::r,
                           TwoOfOne::flagged(TwoOfOne::before, 0) + TwoOfOne::r, RecoveryResult::Unrepaired,
                           "完了していない可能性があります。", TwoOfOne::qThenR},
        RepeatedNumberCase{"OneDeleted", TwoOfOne::flagged(TwoOfOne::before, TwoOfOne::qAt),
                           TwoOfOne::flagged(TwoOfOne::before, TwoOfOne::qAt), RecoveryResult::Nothing, "", ""},
        RepeatedNumberCase{"OneCorrectedTwice",
                           TwoOfOne::flagged(TwoOfOne::flagged(TwoOfOne::before, TwoOfOne::qAt) + TwoOfOne::r,
                                             TwoOfOne::end) +
                               TwoOfOne::r,
                           TwoOfOne::flagged(TwoOfOne::flagged(TwoOfOne::before, TwoOfOne::qAt) + TwoOfOne::r,
                                             TwoOfOne::end) +
                               TwoOfOne::r,
                           RecoveryResult::Unrepaired, "完了していない可能性があります。", TwoOfOne::pThenR},
        RepeatedNumberCase{"ACorrectionCutOff", TwoOfOne::before + TwoOfOne::r,
                           TwoOfOne::flagged(TwoOfOne::before + TwoOfOne::r, TwoOfOne::end), RecoveryResult::Repaired,
                           "取り消した更新: 入金 1", ""},
        RepeatedNumberCase{"ACorrectionCutOffAfterOneCompleted",
                           TwoOfOne::flagged(TwoOfOne::before, TwoOfOne::qAt) + TwoOfOne::r + TwoOfOne::r,
                           TwoOfOne::flagged(TwoOfOne::flagged(TwoOfOne::before, TwoOfOne::qAt) + TwoOfOne::r +
                                                 TwoOfOne::r,
                                             TwoOfOne::end + TwoOfOne::r.size()),
                           RecoveryResult::Repaired, "取り消した更新: 入金 1", ""},
        RepeatedNumberCase{"ANumberHeldOnceItsCorrectionCutOff", TwoOfOne::before + TwoOfOne::x2,
                           TwoOfOne::flagged(TwoOfOne::before + TwoOfOne::x2, TwoOfOne::xAt), RecoveryResult::Repaired,
                           "完了した更新: 入金 2", ""},
        // A payment written after the new version: the correction went through before it.
        RepeatedNumberCase{"OneCorrectedAPaymentAfter",
                           TwoOfOne::flagged(TwoOfOne::before, 0) + TwoOfOne::r + TwoOfOne::next,
                           TwoOfOne::flagged(TwoOfOne::before, 0) + TwoOfOne::r + TwoOfOne::next,
                           RecoveryResult::Nothing, "", ""},
        RepeatedNumberCase{"OneCorrectedAPaymentAfterCutOff",
                           TwoOfOne::flagged(TwoOfOne::before, 0) + TwoOfOne::r + Half(TwoOfOne::next),
                           TwoOfOne::flagged(TwoOfOne::before, 0) + TwoOfOne::r, RecoveryResult::Repaired,
                           "取り消した更新: 入金 3\r\n", ""},
        // Told with what the start settled in the same file.
        RepeatedNumberCase{"AlsoANumberHeldOnceCorrected",
                           TwoOfOne::flagged(TwoOfOne::before, 0) + TwoOfOne::x2 + TwoOfOne::r,
                           TwoOfOne::flagged(TwoOfOne::flagged(TwoOfOne::before, 0) + TwoOfOne::x2 + TwoOfOne::r,
                                             TwoOfOne::xAt),
                           RecoveryResult::Repaired, "完了した更新: 入金 2\r\n\r\n入金№[ 1 ]", TwoOfOne::qThenR}),
    [](const auto& info) { return std::string(info.param.name); });

// Payments 1 twice before the session (10,000 on the 9th; 8,000 on the 10th in cash from 1001
// 山田商店), the first deleted and the second corrected, cut off: the start leaves both payments
// of the 10th as found and names each. Where they read alike by date and amount, each line also
// gives the fields that tell it from the other, as the payment list shows them.
struct AlikeCase {
  const char* name;
  std::function<void(NewkinRec&)> correct;  // what the correction changed
  const char* lines;                        // how the start names the two
};

void PrintTo(const AlikeCase& c, std::ostream* os) { *os << c.name; }

class PaymentsAlikeByDateAndAmount : public RecoveryTest, public ::testing::WithParamInterface<AlikeCase> {};

TEST_P(PaymentsAlikeByDateAndAmount, AreToldApartByWhatDiffers) {
  NewkinRec p;
  p.PaymentNo = 1;
  p.K_CODE = 1001;
  p.CustomerName = sj("山田商店");
  p.PaymentDate = EncodeDate(2024, 5, 9);
  p.PaymentAmount = Currency::fromYen(10000);
  p.Classification = sj("現金");
  NewkinRec q = p;
  q.PaymentDate = EncodeDate(2024, 5, 10);
  q.PaymentAmount = Currency::fromYen(8000);
  NewkinRec r = q;
  GetParam().correct(r);
  const std::string before = Encode(p) + Encode(q);
  std::string now = before + Encode(r);
  now[kDeletedOffset] = 1;
  putCopies({{kNyuukinDb, before}});
  putFile(kNyuukinDb, now);

  EXPECT_EQ(repair(), RecoveryResult::Unrepaired);
  EXPECT_EQ(fileBytes(kNyuukinDb), now);
  const std::string text = utf8(message_);
  EXPECT_NE(text.find("入金№[ 1 ]の入金が 2 件あり、それぞれ別の入金として合計されます。\r\n" +
                      std::string(GetParam().lines) + "　← 中断された更新が書き込んだ新しい入金\r\n\r\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(repair(), RecoveryResult::Nothing) << "told once";
}

INSTANTIATE_TEST_SUITE_P(
    Corrections, PaymentsAlikeByDateAndAmount,
    ::testing::Values(
        AlikeCase{"ClassOnly", [](NewkinRec& r) { r.Classification = sj("振込"); },
                  "　入金日 2024/05/10　金額 8,000円　分類 現金\r\n"
                  "　入金日 2024/05/10　金額 8,000円　分類 振込"},
        AlikeCase{"DueDateOnly", [](NewkinRec& r) { r.DueDate = EncodeDate(2024, 6, 30); },
                  "　入金日 2024/05/10　金額 8,000円　手形期日 （なし）\r\n"
                  "　入金日 2024/05/10　金額 8,000円　手形期日 2024/06/30"},
        AlikeCase{"NoteOnly", [](NewkinRec& r) { r.Note = sj("5月分"); },
                  "　入金日 2024/05/10　金額 8,000円　備考 （なし）\r\n"
                  "　入金日 2024/05/10　金額 8,000円　備考 5月分"},
        AlikeCase{"CustomerOnly",
                  [](NewkinRec& r) {
                    r.K_CODE = 1002;
                    r.CustomerName = sj("鈴木商会");
                  },
                  "　入金日 2024/05/10　金額 8,000円　顧客 1001 山田商店\r\n"
                  "　入金日 2024/05/10　金額 8,000円　顧客 1002 鈴木商会"},
        AlikeCase{"ClassAndNote",
                  [](NewkinRec& r) {
                    r.Classification = sj("手形");
                    r.Note = sj("5月分");
                  },
                  "　入金日 2024/05/10　金額 8,000円　分類 現金　備考 （なし）\r\n"
                  "　入金日 2024/05/10　金額 8,000円　分類 手形　備考 5月分"},
        // Told apart by their amounts already: nothing more is said.
        AlikeCase{"AmountAndClass",
                  [](NewkinRec& r) {
                    r.PaymentAmount = Currency::fromYen(7000);
                    r.Classification = sj("振込");
                  },
                  "　入金日 2024/05/10　金額 8,000円\r\n"
                  "　入金日 2024/05/10　金額 7,000円"},
        // Alike in every field the list shows: either is the other's twin.
        AlikeCase{"NothingChanged", [](NewkinRec&) {},
                  "　入金日 2024/05/10　金額 8,000円\r\n"
                  "　入金日 2024/05/10　金額 8,000円"}),
    [](const auto& info) { return std::string(info.param.name); });

// The folder of the fault beside an overwrite of slip 1001 cut off before it flagged the earlier
// version.
struct SlipAndUndecidedPayment {
  SlipFiles slips, before;
  std::string payments = TwoOfOne::flagged(TwoOfOne::before, 0) + TwoOfOne::r;
  SlipAndUndecidedPayment() {
    slips.add(1001, 2);
    before = slips;
    slips.add(1001, 3);
  }
};

// Leaves that folder as the cut-off session left it: its copies and the files after them.
class UndecidedPaymentTest : public RecoveryTest {
 protected:
  void leaveSession(const SlipAndUndecidedPayment& folder) {
    putCopies({{kMainIdx, folder.before.idx},
               {kSeikyuu1Db, folder.before.s1},
               {kSeikyuu2Db, folder.before.s2},
               {kNyuukinDb, TwoOfOne::before}});
    put(folder.slips);
    putFile(kNyuukinDb, folder.payments);
  }
};

// The number the start cannot settle, beside a trace it can: the slip's overwrite is completed
// (the files as found kept first) and payment 1 named, its records as found, the session's copies
// kept under their dated names. The box names the set it kept as the first thing in 「」.
TEST_F(UndecidedPaymentTest, APaymentNumberItCannotSettleIsToldWithWhatItRepaired) {
  const SlipAndUndecidedPayment folder;
  leaveSession(folder);

  ASSERT_EQ(repair(), RecoveryResult::Repaired);
  const std::string text = utf8(message_);
  EXPECT_NE(text.find("修復しました。\r\n完了した更新: 伝票 1001\r\n\r\n"
                      "入金№[ 1 ]の修正が完了したか中断されたかを判断できないため、修復していません。\r\n"
                      "入金№[ 1 ]の入金が 2 件あり、それぞれ別の入金として合計されます。\r\n" +
                          std::string(TwoOfOne::qThenR) + "\r\n\r\n修復前のファイルは「"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\r\n\r\n「入金」画面の「集計」で入金№[ 1 ]の入金を一覧し、確認してください。"), std::string::npos)
      << text;
  const std::string stamp = stampNamed();
  ASSERT_FALSE(stamp.empty()) << text;
  EXPECT_EQ(fileBytes(stamp + "_" + std::string(kNyuukinDb)), folder.payments);
  EXPECT_EQ(fileBytes(stamp + "_" + std::string(kMainIdx)), folder.slips.idx);
  EXPECT_EQ(fileBytes(kNyuukinDb), folder.payments);
  EXPECT_EQ(fileBytes(kMainIdx)[kDeletedOffset], 1);
  // The session's copies: the one other dated set.
  std::set<std::string> copies;
  for (const std::string& n : names())
    if (n.size() > 14 && n.substr(14) == "_nyuukin.db" && n.substr(0, 14) != stamp) copies.insert(n);
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(fileBytes(*copies.begin()), TwoOfOne::before);
  EXPECT_FALSE(names().count("_nyuukin.db"));
  EXPECT_EQ(repair(), RecoveryResult::Nothing);
  EXPECT_EQ(fileBytes(kNyuukinDb), folder.payments);
}

// An earlier version's copy set (no copy of main.idx, which the folder has) over the fault: which
// files the session made cannot be told, so nothing is written, and the number is told, where
// before the start said nothing.
TEST_F(EarlierCopies, APaymentNumberItCannotSettleIsTold) {
  SlipFiles slips;
  slips.add(1001, 1);
  const std::string payments = TwoOfOne::flagged(TwoOfOne::before, 0) + TwoOfOne::r;
  leave({{kMainIdx, slips.idx}, {kSeikyuu1Db, slips.s1}, {kSeikyuu2Db, slips.s2}, {kNyuukinDb, TwoOfOne::before}},
        {kMainIdx}, Moved::LeftInPlace, {{kNyuukinDb, payments}});

  EXPECT_EQ(repair(), RecoveryResult::Unrepaired);
  const std::string text = utf8(message_);
  EXPECT_NE(text.find("前回の更新前のファイルの一部がないため、修復していません。\r\n\r\n"
                      "入金№[ 1 ]の修正が完了したか中断されたかを判断できないため、修復していません。\r\n"
                      "入金№[ 1 ]の入金が 2 件あり、それぞれ別の入金として合計されます。\r\n" +
                      std::string(TwoOfOne::qThenR) + "\r\n\r\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(fileBytes(kNyuukinDb), payments);
  EXPECT_EQ(fileBytes(kMainIdx), slips.idx);
  EXPECT_EQ(repair(), RecoveryResult::Nothing) << "told once";
  EXPECT_EQ(fileBytes(kNyuukinDb), payments);
}

// A start cut off after its repair wrote, before it gave up the session's copies, where payment 1
// was left as found: the next start tells all again, no more and no less. A torn payment after
// the new version, which the first start cut, still shows that the correction went through: the
// next start judges by the file as the first found it, not as it cut it.
class UndecidedPaymentRepairCutOff : public UndecidedPaymentTest, public ::testing::WithParamInterface<bool> {};

TEST_P(UndecidedPaymentRepairCutOff, IsToldAgainAsTheFirstToldIt) {
  const SlipAndUndecidedPayment folder;
  if (GetParam()) {
    leaveSession(folder);
  } else {
    putCopies({{kNyuukinDb, TwoOfOne::before}});
    putFile(kNyuukinDb, folder.payments + Half(TwoOfOne::next));
  }

  testing::SetGivingUpCut(0);
  ASSERT_EQ(repair(), RecoveryResult::Repaired);
  testing::SetGivingUpCut(-1);
  const std::string first = message_;
  EXPECT_EQ(utf8(first).find("入金№[ 1 ]") != std::string::npos, GetParam()) << utf8(first);
  EXPECT_EQ(fileBytes(kNyuukinDb), folder.payments);

  EXPECT_EQ(repair(), RecoveryResult::Repaired);
  EXPECT_EQ(message_, first) << utf8(message_);
  EXPECT_EQ(fileBytes(kNyuukinDb), folder.payments);
  EXPECT_EQ(repair(), RecoveryResult::Nothing) << "the copies given up";
}

INSTANTIATE_TEST_SUITE_P(Folders, UndecidedPaymentRepairCutOff, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "BesideASlip" : "TornPaymentAfter"; });

// A start cut off after its repair's writes, before it gave up the session's copies: the next
// start finds nothing left to write, and tells the repair again from the files as found that
// the first start kept, naming them. Nothing is written again. The same where seikyuu2.db begins
// with older damage (a line whose count runs past the end, in the copy too), which a walk from
// the start stops at and the slip's entry reaches past: the lines the repair flagged there are
// still what a repair writes.
class RepairCutOffBeforeItsCopiesWereGivenUp : public RecoveryTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RepairCutOffBeforeItsCopiesWereGivenUp, IsToldAgain) {
  SlipFiles f;
  if (GetParam()) {
    f.s2 = Record<SeqRec>(999);
    f.s2[21] = '\x7f';
  }
  f.add(1001, 2);
  const std::string payments = Record<NewkinRec>(1) + Record<NewkinRec>(2, "note");
  putCopies({{kMainIdx, f.idx}, {kSeikyuu1Db, f.s1}, {kSeikyuu2Db, f.s2}, {kNyuukinDb, payments}});
  f.add(1001, 3);  // an overwrite cut off before it flagged the earlier version
  put(f);
  // A correction of payment 2 cut off before it flagged the earlier one, and payment 3 torn.
  putFile(kNyuukinDb, payments + Record<NewkinRec>(2, "corrected") + Half(Record<NewkinRec>(3, "third")));

  testing::SetGivingUpCut(0);
  ASSERT_EQ(repair(), RecoveryResult::Repaired);
  testing::SetGivingUpCut(-1);
  const std::string first = message_;
  const std::set<std::string> folder = names();
  std::map<std::string, std::string> repaired;
  for (const std::string& n : folder) repaired[n] = fileBytes(n);
  EXPECT_NE(utf8(first).find("完了した更新: 伝票 1001　入金 2\r\n取り消した更新: 入金 3\r\n"), std::string::npos)
      << utf8(first);

  EXPECT_EQ(repair(), RecoveryResult::Repaired);
  EXPECT_EQ(message_, first) << utf8(message_);
  for (const auto& [n, bytes] : repaired) {
    if (n[0] == '_') continue;
    EXPECT_EQ(fileBytes(n), bytes) << n;
  }
  EXPECT_EQ(repair(), RecoveryResult::Nothing) << "the copies given up";
}

INSTANTIATE_TEST_SUITE_P(Lines, RepairCutOffBeforeItsCopiesWereGivenUp, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "AfterOlderDamage" : "Sound"; });

}  // namespace
}  // namespace vm
