// The start-up repair on record files written by hand: what it keeps when the newest version is
// not whole, what it leaves alone, and that a start with nothing to repair writes nothing. (The
// repair of every state a cut save, registration, payment or deletion leaves is tested in
// tests/durability.)
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <set>

#include "store/datastore.h"
#include "store/recovery.h"
#include "store/records.h"
#include "store/sessioncopies.h"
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
  void put(const SlipFiles& f) {
    putFile(kMainIdx, f.idx);
    putFile(kSeikyuu1Db, f.s1);
    putFile(kSeikyuu2Db, f.s2);
  }
  RecoveryResult::Kind repair() {
    DataStore store;
    const RecoveryResult r = RecoverInterruptedChanges(store);
    store.closeAll();
    ResetUnderscoreCopies();  // the next repair is a start of its own
    return r.kind;
  }
  std::set<std::string> names() const {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(dir_.path().toStdString())) out.insert(e.path().filename().string());
    return out;
  }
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

TEST_F(RecoveryTest, NothingToRepairWritesNothing) {
  SlipFiles f;
  f.add(1001, 2);
  f.add(1002, 0);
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
  EXPECT_EQ(repair(), RecoveryResult::Nothing);
  EXPECT_EQ(names(), (std::set<std::string>{"main.idx", "seikyuu1.db", "seikyuu2.db"}));
  EXPECT_EQ(fileBytes(kMainIdx), f.idx);
  EXPECT_EQ(fileBytes(kSeikyuu1Db), f.s1);
  EXPECT_EQ(fileBytes(kSeikyuu2Db), f.s2);

  // The copies of a session that ended abnormally are kept under their dated names.
  putFile("_main.idx", f.idx);
  EXPECT_EQ(repair(), RecoveryResult::Nothing);
  const std::set<std::string> now = names();
  EXPECT_FALSE(now.count("_main.idx"));
  EXPECT_EQ(now.size(), 4u);
  EXPECT_TRUE(boxes_.boxes.empty());
}

// A cut-off change leaves one record at the end of seikyuu1.db or kokyaku.db that no entry
// reaches; more than one there is no trace of one (an index older than its records) and is left
// alone, as is a record no entry ever pointed at amid the others.
TEST_F(RecoveryTest, OnlyOneRecordAtTheEndIsTakenForACutOffChange) {
  SlipFiles f;
  f.add(1001, 1);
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
  putFile(kKokyakuDb, db);
  putFile(kKokyakuIdx, idx);
  EXPECT_EQ(repair(), RecoveryResult::Nothing);
  EXPECT_EQ(fileBytes(kKokyakuDb), db);

  putFile(kKokyakuDb, Encode(a) + Encode(b));
  EXPECT_EQ(repair(), RecoveryResult::Repaired);
  std::string flagged = Encode(a) + Encode(b);
  flagged[Encode(a).size() + kDeletedOffset] = 1;
  EXPECT_EQ(fileBytes(kKokyakuDb), flagged);
  EXPECT_EQ(fileBytes(kKokyakuIdx), idx);
}

}  // namespace
}  // namespace vm
