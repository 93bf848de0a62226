// Saving, overwriting and deleting slips on a temporary program folder.
#include "slipio_fixture.h"

#include "platform/filestream.h"
#include "store/counters.h"

namespace vm::slipio_test {
namespace {

// Expected dialog texts, compared whole against what the scripted dialogs recorded. kOverwrite1001
// and kExists1001 embed the slip number 1001 used throughout, so they match only saves of that
// number.
const std::string kSaved = "登録しました。";
const std::string kAbnormal = "データベースが異常です。登録を中止します。\r\n\r\nバックアップファイルを復元してください。";
const std::string kNoNumber = "請求№ががありません。\r\n\r\n先に請求№の新規登録を行ってください。";
const std::string kFirstRowEmpty = "請求データの１行目が空です。\r\n\r\n";
const std::string kNoCustomer = "顧客コードがありません。\r\n\r\n先に顧客登録を行ってください。";
const std::string kBeforePeriod = "今期より前のデータは登録できません。\r\n";
const std::string kNoStartDate = "開始日付を取得できませんでした。\r\n\r\n登録ができません。";
const std::string kOverwrite1001 = "既存データがあります。\r\n\r\n請求№ [ 1001 ] を上書きします。";
const std::string kExists1001 =
    "請求№ [ 1001 ] はすでに存在します。\r\n\r\n請求№の開始№の再登録が必要です。\r\n\r\n登録を中止します。";

using SlipSaveTest = SlipFolder;

// A first save of 1001 with three rows. lines() comes back with three records, the empty middle
// row included, while the header totals only the two used rows: 1500 + 25 = 1525 net.
TEST_F(SlipSaveTest, FirstSaveWritesHeaderLinesAndEntryAndAdvancesTheCounter) {
  // Row 2 is empty between used rows: it is stored as a line too.
  PlainSlip s = slip("1001", {Line("ボルト", "3", "500", "1500"), {}, Line("ナット", "2", "12.5", "25")});
  s.fields.FURI = sj("ヤマダ");
  ASSERT_EQ(SaveSlip(session_, s), SaveResult::Saved);
  EXPECT_EQ(dialogs_.texts(), std::vector<std::string>{kSaved});
  // The calculation runs once per save. The refusal cases below show which checks come after it
  // has run.
  EXPECT_EQ(s.keisanRuns, 1);
  EXPECT_EQ(s.fields.FURI, sj("ﾔﾏﾀﾞ"));  // stored and shown in half-width

  // The first save ever: both offsets 0.
  EXPECT_EQ(bytes("main.idx"), Encode(SlipIndexEntry{1001, 0, 7, 0, 0}));
  // headers() and lines() pair each record's byte offset in its file with the decoded record. The
  // index entries are checked against these offsets.
  const auto h = headers();
  ASSERT_EQ(h.size(), 1u);
  const DataRec& rec = h[0].second;
  EXPECT_EQ(rec.BANGOU, 1001);
  EXPECT_EQ(rec.Deleted, 0);
  EXPECT_EQ(rec.K_CODE, 1200);
  EXPECT_EQ(rec.NAME1, sj("山田商店"));
  EXPECT_EQ(rec.FURI, sj("ﾔﾏﾀﾞ"));
  EXPECT_EQ(rec.SlipDate, kSlipDay);
  EXPECT_EQ(rec.NetAmount, Currency::fromYen(1525));
  EXPECT_EQ(rec.TaxAmount, Currency::fromYen(76));  // 1525 × 5 % cut
  // Gross is net plus the cut tax: 1525 + 76 = 1601.
  EXPECT_EQ(rec.GrossAmount, Currency::fromYen(1601));
  const auto l = lines();
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[0].second.ItemName, sj("ボルト"));
  EXPECT_EQ(l[0].second.Amount, Currency::fromYen(1500));
  EXPECT_EQ(l[1].second.ItemName, "");
  // The unit price "12.5" is stored as raw 125000, so one yen is 10000 raw units.
  EXPECT_EQ(l[2].second.UnitPrice, Currency::fromRaw(125000));
  for (const auto& [at, line] : l) EXPECT_EQ(line.BANGOU, 1001);

  // The counter stands one past the stored number, and the save clears the pending flag.
  EXPECT_EQ(nextSlipNo(), 1002);
  EXPECT_EQ(pending_, 0);
  EXPECT_EQ(abnormal_, 0);
  EXPECT_TRUE(exists("_set.db"));  // the session copies were made before the first write
}

// The first save creates every slip file, seikyuu2.db too when the slip has no lines.
TEST_F(SlipSaveTest, SlipWithoutLinesHasNoLineOffsetAndAnEmptyLineFile) {
  // A slip with no rows gets -1 as its line offset, and header offset 0 since nothing was stored
  // before.
  PlainSlip s = slip("1001");
  ASSERT_EQ(SaveSlip(session_, s), SaveResult::Saved);
  EXPECT_EQ(index(), (std::vector<SlipIndexEntry>{{1001, 0, 7, 0, -1}}));
  EXPECT_TRUE(exists("seikyuu2.db"));
  EXPECT_EQ(bytes("seikyuu2.db"), "");
}

TEST_F(SlipSaveTest, OnlyRowOneWithoutItemNameIsSaved) {
  // Row 1 has quantity, price and amount but no item name. It is kept as one line record rather
  // than refused as an empty first row.
  PlainSlip s = slip("1001", {Line("", "1", "100", "100")});
  EXPECT_EQ(SaveSlip(session_, s), SaveResult::Saved);
  EXPECT_EQ(lines().size(), 1u);
}

TEST_F(SlipSaveTest, SecondSlipGoesAfterTheFirstWithBothOffsets) {
  PlainSlip a = slip("1001", {Line("A", "1", "100", "100")});
  ASSERT_EQ(SaveSlip(session_, a), SaveResult::Saved);
  // pending_ set to 1 marks 1002 as a freshly issued number, as the counter would after the first
  // save.
  pending_ = 1;
  PlainSlip b = slip("1002", {Line("B", "1", "200", "200"), Line("C", "1", "300", "300")});
  ASSERT_EQ(SaveSlip(session_, b), SaveResult::Saved);
  const auto h = headers();
  const auto l = lines();
  ASSERT_EQ(h.size(), 2u);
  ASSERT_EQ(l.size(), 3u);
  const auto idx = index();
  ASSERT_EQ(idx.size(), 2u);
  // The second entry points at the second header and at the second line record, where slip b's
  // first line begins after a's single line.
  EXPECT_EQ(idx[1], (SlipIndexEntry{1002, 0, 7, static_cast<int32_t>(h[1].first), static_cast<int32_t>(l[1].first)}));
  EXPECT_EQ(nextSlipNo(), 1003);
  // After a save the browse cursor stands at the end of the index.
  EXPECT_EQ(store_.slipIndex()->position(), 34);
}

// One refusal: setUp spoils a valid slip. texts and beeps are what the save must show, and
// keisanRuns is how often the calculation ran before the refusal.
struct RefusalCase {
  const char* name;
  std::function<void(SlipFolder&, PlainSlip&, uint8_t& abnormal, DataStore&)> setUp;
  std::vector<std::string> texts;
  int beeps;
  // 0 for refusals found before the calculation (abnormal database, empty or negative number), 1
  // for every check after it.
  int keisanRuns;
};

class SlipRefusalTest : public SlipFolder, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(SlipRefusalTest, RefusesWithItsMessageAndWritesNothing) {
  const RefusalCase& c = GetParam();
  PlainSlip s = slip("1001", {Line("A", "1", "100", "100")});
  // setUp gets the fixture, the slip, the fixture's abnormal flag and the store, so a case can
  // spoil any of them.
  c.setUp(*this, s, abnormal_, store_);
  // set.db is read before the save so that a refusal can be shown to leave the counter file byte
  // for byte unchanged.
  const std::string setBefore = bytes("set.db");
  EXPECT_NE(SaveSlip(session_, s), SaveResult::Saved);
  EXPECT_EQ(dialogs_.texts(), c.texts);
  EXPECT_EQ(dialogs_.beeps, c.beeps);
  EXPECT_EQ(s.keisanRuns, c.keisanRuns);
  EXPECT_FALSE(exists("seikyuu1.db"));
  EXPECT_FALSE(exists("seikyuu2.db"));
  EXPECT_EQ(bytes("set.db"), setBefore);
  EXPECT_FALSE(exists("_set.db"));  // nothing was about to be written
  // Only the case that sets the flag itself ends with it set; no refusal marks the database
  // abnormal.
  EXPECT_EQ(abnormal_ == 1, std::string(c.name) == "DatabaseAbnormal");
}

INSTANTIATE_TEST_SUITE_P(
    Save, SlipRefusalTest,
    ::testing::Values(
        // The first refusal wins, whatever else is wrong with the slip.
        RefusalCase{"DatabaseAbnormal",
                    [](SlipFolder&, PlainSlip& s, uint8_t& abnormal, DataStore&) {
                      // Set together with an empty number and an empty customer code. Only
                      // kAbnormal is shown, so the database check comes before both.
                      abnormal = 1;
                      s.number.clear();
                      s.fields.KCODE.clear();
                    },
                    {kAbnormal}, 0, 0},
        RefusalCase{"NegativeNumberIsSilent",
                    [](SlipFolder&, PlainSlip& s, uint8_t&, DataStore&) { s.number = "-1001"; }, {}, 0, 0},
        RefusalCase{"EmptyNumber", [](SlipFolder&, PlainSlip& s, uint8_t&, DataStore&) { s.number.clear(); },
                    {kNoNumber}, 0, 0},
        RefusalCase{"NumberThatIsNoNumber",
                    [](SlipFolder&, PlainSlip& s, uint8_t&, DataStore&) { s.number = "10a1"; }, {kNoNumber}, 0, 1},
        // No save writes number 0: a record numbered 0 is no record to any reader.
        RefusalCase{"NumberZero", [](SlipFolder&, PlainSlip& s, uint8_t&, DataStore&) { s.number = "0"; }, {kNoNumber},
                    0, 1},
        RefusalCase{"FirstRowEmpty",
                    [](SlipFolder&, PlainSlip& s, uint8_t&, DataStore&) {
                      // Row 1 of column 2 is emptied while row 2 gets a value, so the first row is
                      // empty under a used one. The cleared KCODE shows this check comes before
                      // the customer check.
                      s.lines.setCell(2, 1, "");
                      s.lines.setCell(2, 2, "B");
                      s.fields.KCODE.clear();
                    },
                    {kFirstRowEmpty}, 0, 1},
        RefusalCase{"SetDbClosed",
                    [](SlipFolder&, PlainSlip&, uint8_t&, DataStore& store) { store.closeAll(); },
                    {"Read Error(122)", kNoStartDate}, 0, 1},
        RefusalCase{"NoCustomerCode",
                    [](SlipFolder&, PlainSlip& s, uint8_t&, DataStore&) { s.fields.KCODE.clear(); },
                    {kNoCustomer}, 0, 1},
        RefusalCase{"DatedBeforeTheFiscalYear",
                    [](SlipFolder&, PlainSlip& s, uint8_t&, DataStore&) {
                      s.fields.slipDate = kFiscalStart - 0.5;  // the evening before: another day
                    },
                    {kBeforePeriod}, 1, 1},
        RefusalCase{"LineThatIsNoNumber",
                    [](SlipFolder&, PlainSlip& s, uint8_t&, DataStore&) { s.lines.setCell(5, 1, "1,5"); },
                    {"書込みError(010)です。\r\n"}, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SlipSaveTest, ImportSavesBeforeTheFiscalYearWithoutNotice) {
  // conversion_ set to 1 marks an import run. A date 30 days before the fiscal start is then
  // stored with no dialog.
  conversion_ = 1;
  PlainSlip s = slip("1001");
  s.fields.slipDate = kFiscalStart - 30;
  EXPECT_EQ(SaveSlip(session_, s), SaveResult::Saved);
  EXPECT_TRUE(dialogs_.texts().empty());
}

// Each test starts with 1001 already stored with two lines. The bytes of the three files are kept
// so that expectUntouched can prove a refused or failed save left them as they were.
class SlipOverwriteTest : public SlipFolder {
 protected:
  void SetUp() override {
    SlipFolder::SetUp();
    PlainSlip first = slip("1001", {Line("OLD1", "1", "100", "100"), Line("OLD2", "1", "200", "200")});
    ASSERT_EQ(SaveSlip(session_, first), SaveResult::Saved);
    pending_ = 0;  // as after loading it
    dialogs_.clear();
    idxBefore_ = bytes("main.idx");
    s1Before_ = bytes("seikyuu1.db");
    s2Before_ = bytes("seikyuu2.db");
  }
  // Same number 1001 with one new line, so saving it always meets the stored version.
  PlainSlip second() const { return slip("1001", {Line("NEW", "2", "300", "600")}); }
  void expectUntouched() const {
    EXPECT_EQ(bytes("main.idx"), idxBefore_);
    EXPECT_EQ(bytes("seikyuu1.db"), s1Before_);
    EXPECT_EQ(bytes("seikyuu2.db"), s2Before_);
  }
  std::string idxBefore_, s1Before_, s2Before_;
};

TEST_F(SlipOverwriteTest, YesFlagsEveryEarlierRecordAndKeepsTheCounter) {
  PlainSlip s = second();
  ASSERT_EQ(SaveSlip(session_, s), SaveResult::Saved);
  // The overwrite question comes first. With no scripted answer it lets the save go on.
  EXPECT_EQ(dialogs_.texts(), (std::vector<std::string>{kOverwrite1001, kSaved}));
  const auto idx = index();
  const auto h = headers();
  const auto l = lines();
  ASSERT_EQ(idx.size(), 2u);
  ASSERT_EQ(h.size(), 2u);
  ASSERT_EQ(l.size(), 3u);
  // The old entry, header and both old lines are flagged deleted rather than removed, so the files
  // only grow.
  EXPECT_EQ(idx[0].Deleted, 1);
  // The new entry points at the appended header and at the third line record, the one line of the
  // new version.
  EXPECT_EQ(idx[1], (SlipIndexEntry{1001, 0, 7, static_cast<int32_t>(h[1].first), static_cast<int32_t>(l[2].first)}));
  EXPECT_EQ(h[0].second.Deleted, 1);
  EXPECT_EQ(h[1].second.Deleted, 0);
  EXPECT_EQ(l[0].second.Deleted, 1);
  EXPECT_EQ(l[1].second.Deleted, 1);
  EXPECT_EQ(l[2].second.Deleted, 0);
  EXPECT_EQ(l[2].second.ItemName, "NEW");
  // An overwrite reuses the number, so the counter stays at 1002.
  EXPECT_EQ(nextSlipNo(), 1002);
}

TEST_F(SlipOverwriteTest, NoWritesNothing) {
  dialogs_.answers = {MsgResult::No};
  PlainSlip s = second();
  EXPECT_EQ(SaveSlip(session_, s), SaveResult::Refused);
  EXPECT_EQ(dialogs_.texts(), std::vector<std::string>{kOverwrite1001});
  expectUntouched();
}

TEST_F(SlipOverwriteTest, FreshlyIssuedNumberThatIsStoredIsRefused) {
  // With pending_ 1 the number counts as freshly issued. Finding it already stored stops the save
  // without the overwrite question.
  pending_ = 1;
  PlainSlip s = second();
  EXPECT_EQ(SaveSlip(session_, s), SaveResult::Refused);
  EXPECT_EQ(dialogs_.texts(), std::vector<std::string>{kExists1001});
  expectUntouched();
}

struct AfterAppendCase {
  const char* name;
  SlipSession::Written damaged;
  std::string message;
};

class SlipFailedAppendTest : public SlipOverwriteTest, public ::testing::WithParamInterface<AfterAppendCase> {};

// Whatever is found wrong after an append, the three files go back to what they were and the
// earlier version stays the live one. The data is sound then: the next save goes ahead.
TEST_P(SlipFailedAppendTest, CutsBackAndKeepsTheEarlierVersionLive) {
  const AfterAppendCase& c = GetParam();
  // Runs after each append with the file and the offset of what was just written. Writing 4711
  // there spoils only the chosen kind of record, so the check after the append fails.
  session_.afterAppend = [&c](SlipSession::Written w, FileStream& f, int64_t at) {
    if (w == c.damaged) {
      ASSERT_TRUE(WriteInt32At(f, at, 4711));
    }
  };
  PlainSlip s = second();
  EXPECT_EQ(SaveSlip(session_, s), SaveResult::Failed);
  EXPECT_EQ(dialogs_.texts(), (std::vector<std::string>{kOverwrite1001, c.message}));
  expectUntouched();
  // The earlier entry was never flagged, and abnormal_ stays 0 because the cut-back succeeded.
  EXPECT_EQ(index()[0].Deleted, 0);
  EXPECT_EQ(abnormal_, 0);
  EXPECT_EQ(nextSlipNo(), 1002);

  dialogs_.clear();
  session_.afterAppend = nullptr;
  // The same slip saved again with the hook removed goes through, so the failure left nothing
  // behind that refuses it.
  EXPECT_EQ(SaveSlip(session_, s), SaveResult::Saved);
  EXPECT_EQ(dialogs_.texts(), (std::vector<std::string>{kOverwrite1001, "登録しました。"}));
  EXPECT_EQ(index().size(), 2u);
  EXPECT_EQ(index()[0].Deleted, 1);
}

// A failure whose cut-back cannot be made either (the disk refuses every write from the header
// on) leaves the files in doubt: only then the database is abnormal and later saves are refused.
TEST_F(SlipOverwriteTest, FailureThatCannotBeTakenBackMarksTheDatabaseAbnormal) {
  session_.afterAppend = [](SlipSession::Written w, FileStream& f, int64_t at) {
    // Only the header append is spoiled. After that every later write fails, so neither the
    // cut-back nor anything else can be written.
    if (w != SlipSession::Written::Header) return;
    ASSERT_TRUE(WriteInt32At(f, at, 4711));
    testing::SetWriteFault([](int) { return true; });
  };
  PlainSlip s = second();
  EXPECT_EQ(SaveSlip(session_, s), SaveResult::Failed);
  // Cleared at once so the test's own reads and the next save are not hit by the fault.
  testing::SetWriteFault({});
  EXPECT_EQ(dialogs_.texts(), (std::vector<std::string>{kOverwrite1001, "seikyuu1.dbの書き込みError(030)登録を中止します。\r\n"}));
  EXPECT_EQ(abnormal_, 1);
  EXPECT_EQ(index()[0].Deleted, 0);  // the earlier version is still the live one

  dialogs_.clear();
  session_.afterAppend = nullptr;
  // From now on each save stops at the abnormal check, before any file is touched.
  EXPECT_EQ(SaveSlip(session_, s), SaveResult::Refused);
  EXPECT_EQ(dialogs_.texts(), std::vector<std::string>{kAbnormal});
}

INSTANTIATE_TEST_SUITE_P(
    Save, SlipFailedAppendTest,
    ::testing::Values(
        AfterAppendCase{"Header", SlipSession::Written::Header, "seikyuu1.dbの書き込みError(030)登録を中止します。\r\n"},
        AfterAppendCase{"Lines", SlipSession::Written::Lines, "seikyuu2.dbの書き込みError(032)登録を中止します。\r\n"},
        AfterAppendCase{"IndexEntry", SlipSession::Written::IndexEntry, "Error(202)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SlipSaveTest, FlagThatFailsClearsTheFlagsAlreadySetAndCutsBack) {
  // A damaged index with two live entries of one number: the second cannot be flagged.
  DataRec h;
  h.BANGOU = 1001;
  h.K_CODE = 1200;
  const std::string header = Encode(h);
  // Two identical header records, both numbered 1001, one after the other.
  put("seikyuu1.db", header + header);
  const std::string idx = Encode(SlipIndexEntry{1001, 0, 7, 0, -1}) +
                          Encode(SlipIndexEntry{1001, 0, 7, static_cast<int32_t>(header.size()), -1});
  put("main.idx", idx);
  pending_ = 0;
  session_.afterAppend = [](SlipSession::Written w, FileStream& f, int64_t) {
    if (w == SlipSession::Written::IndexEntry) {
      // Offset 17 is where the second 17-byte index entry begins. Spoiling it after the new entry
      // is appended makes flagging that entry fail while the first is already flagged.
      ASSERT_TRUE(WriteInt32At(f, 17, 999));
    }
  };
  PlainSlip s = slip("1001");
  EXPECT_EQ(SaveSlip(session_, s), SaveResult::Failed);
  EXPECT_EQ(dialogs_.texts(), (std::vector<std::string>{kOverwrite1001, "削除できませんでした。"}));
  const auto entries = index();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].Deleted, 0);  // flagged, then cleared again
  // seikyuu1.db is cut back to the two headers, with the appended one gone.
  EXPECT_EQ(bytes("seikyuu1.db"), header + header);
  EXPECT_EQ(abnormal_, 0);  // taken back whole
}

// An entry pointing past the end of seikyuu1.db was damaged before: deleting its slip fails at
// nothing of its own, so the entry is flagged; the damage is shown and the copies kept.
TEST_F(SlipSaveTest, DeletingASlipWhoseHeaderIsMissingFlagsItsEntry) {
  // The only header is numbered 900, and the entry points at 5000, far past the end of
  // seikyuu1.db.
  DataRec h;
  h.BANGOU = 900;
  put("seikyuu1.db", Encode(h));
  put("main.idx", Encode(SlipIndexEntry{1001, 0, 7, 5000, -1}));
  pending_ = 0;
  // DeleteSlip still returns true, since the entry itself could be flagged.
  EXPECT_TRUE(DeleteSlip(session_, 1001, "1001"));
  EXPECT_EQ(dialogs_.texts(), std::vector<std::string>{"seikyuu1.dbが削除できませんでした。"});
  ASSERT_EQ(index().size(), 1u);
  EXPECT_EQ(index()[0].Deleted, 1);
  EXPECT_EQ(abnormal_, 1);
}

TEST_F(SlipSaveTest, FragmentAtTheEndOfTheIndexGivesWayToTheNewEntry) {
  // One flagged 17-byte entry followed by a 5-byte fragment, too short to be an entry.
  put("main.idx", Encode(SlipIndexEntry{900, 1, 7, 0, -1}) + std::string("\xE9\x03\x00\x00\x00", 5));
  PlainSlip s = slip("1001");
  ASSERT_EQ(SaveSlip(session_, s), SaveResult::Saved);
  const auto entries = index();
  // The new entry is written over the fragment: 17 + 17 = 34 bytes, not 17 + 5 + 17 = 39.
  ASSERT_EQ(bytes("main.idx").size(), 34u);
  EXPECT_EQ(entries[1].BANGOU, 1001);
}

TEST_F(SlipSaveTest, IndexMissingWhileHeadersExistPointsAtTheRealHeader) {
  // seikyuu1.db holds one header numbered 500, but main.idx does not exist.
  DataRec other;
  other.BANGOU = 500;
  put("seikyuu1.db", Encode(other));
  PlainSlip s = slip("1001");
  ASSERT_EQ(SaveSlip(session_, s), SaveResult::Saved);
  const auto h = headers();
  ASSERT_EQ(h.size(), 2u);
  // The entry's header offset is that of the appended record behind the existing one, not 0.
  EXPECT_EQ(index()[0].HeaderOffset, h[1].first);
  EXPECT_EQ(h[0].second.Deleted, 0);  // a new index flags nothing
}

TEST_F(SlipSaveTest, CounterThatCannotAdvanceEndsTheProgramWithTheSlipStored) {
  // set.db is cut to 2 bytes once the index entry is written, so only the counter step that
  // follows it cannot advance.
  session_.afterAppend = [this](SlipSession::Written w, FileStream&, int64_t) {
    if (w == SlipSession::Written::IndexEntry) {
      ASSERT_TRUE(store_.setDb()->truncate(2));
    }
  };
  PlainSlip s = slip("1001");
  EXPECT_EQ(SaveSlip(session_, s), SaveResult::CounterFailed);
  EXPECT_EQ(dialogs_.texts(),
            (std::vector<std::string>{"処理に失敗しました。Error(993)", "請求№の更新ができませんでした。"}));
  EXPECT_EQ(index().size(), 1u);
  EXPECT_EQ(index()[0].Deleted, 0);
  // pending_ stays set since the counter did not advance.
  EXPECT_EQ(pending_, 1);
  EXPECT_EQ(abnormal_, 1);  // the session copies are kept at exit
}

TEST_F(SlipSaveTest, LastNumberBelowTheLimitIsStoredThenNoneIsIssued) {
  // Sets the counter at offset 0 of set.db so that 997999 is the number a save of it takes.
  ASSERT_TRUE(WriteInt32At(*store_.setDb(), 0, 997999));
  PlainSlip last = slip("997999");
  ASSERT_EQ(SaveSlip(session_, last), SaveResult::Saved);
  // 998000 is the limit named by the later message. The counter reaches it, but no number is drawn
  // from it.
  EXPECT_EQ(nextSlipNo(), 998000);
  EXPECT_EQ(pending_, 0);
  EXPECT_EQ(index(), (std::vector<SlipIndexEntry>{{997999, 0, 7, 0, -1}}));

  // The next clear draws no number: the field is emptied and the save refused.
  dialogs_.clear();
  // A counter built on the same store, pending flag and empty-number hook as the session, so it
  // draws a number as clearing a slip would.
  CounterFile counters{store_, pending_, session_.emptyBangou};
  std::string drawn = "";
  BANGOU_DB_CALL(counters, "SEQ", "CALL", drawn);
  // Nothing is drawn. The hook empties the field once, and the limit message is the first dialog.
  EXPECT_EQ(drawn, "");
  EXPECT_EQ(emptied_, 1);
  PlainSlip next = slip("");
  EXPECT_EQ(SaveSlip(session_, next), SaveResult::Refused);
  EXPECT_EQ(dialogs_.texts(),
            (std::vector<std::string>{"請求№は\"998000\"を越えて使用できません。\r\n\r\n新規番号を発行できません。", kNoNumber}));
  // The refused save leaves the counter and the index as they were.
  EXPECT_EQ(nextSlipNo(), 998000);
  EXPECT_EQ(index().size(), 1u);
}

// ---------------------------------------------------------------- delete

TEST_F(SlipSaveTest, DeleteFlagsEntryHeaderAndLines) {
  // Two slips with one line each, so the first header and first line belong to 1001 and the second
  // of each to 1002.
  PlainSlip a = slip("1001", {Line("A", "1", "100", "100")});
  ASSERT_EQ(SaveSlip(session_, a), SaveResult::Saved);
  pending_ = 1;
  PlainSlip b = slip("1002", {Line("B", "1", "100", "100")});
  ASSERT_EQ(SaveSlip(session_, b), SaveResult::Saved);
  pending_ = 0;
  dialogs_.clear();
  // With pending_ 0 the delete goes ahead with no dialog and flags only 1001's three records.
  EXPECT_TRUE(DeleteSlip(session_, 1001, "1001"));
  EXPECT_TRUE(dialogs_.texts().empty());
  const auto idx = index();
  EXPECT_EQ(idx[0].Deleted, 1);
  EXPECT_EQ(idx[1].Deleted, 0);
  EXPECT_EQ(headers()[0].second.Deleted, 1);
  EXPECT_EQ(headers()[1].second.Deleted, 0);
  EXPECT_EQ(lines()[0].second.Deleted, 1);
  EXPECT_EQ(lines()[1].second.Deleted, 0);
  // A number never stored: nothing to flag, and that is no failure.
  const std::string before = bytes("main.idx");
  // 4000 was never stored: the call returns true and main.idx keeps its bytes.
  EXPECT_TRUE(DeleteSlip(session_, 4000, "4000"));
  EXPECT_EQ(bytes("main.idx"), before);
}

TEST_F(SlipSaveTest, DeleteRefusesAFreshlyIssuedNumberThatIsStored) {
  PlainSlip a = slip("1001");
  ASSERT_EQ(SaveSlip(session_, a), SaveResult::Saved);
  pending_ = 1;
  dialogs_.clear();
  // As with saving, a freshly issued number that is found stored is refused, and nothing is
  // flagged.
  EXPECT_FALSE(DeleteSlip(session_, 1001, "1001"));
  EXPECT_EQ(dialogs_.texts(), std::vector<std::string>{kExists1001});
  EXPECT_EQ(index()[0].Deleted, 0);
}

TEST_F(SlipSaveTest, DeleteWithoutIndexFails) {
  // With no main.idx the delete fails and does not create the file.
  EXPECT_FALSE(DeleteSlip(session_, 1001, "1001"));
  EXPECT_FALSE(exists("main.idx"));
}

}  // namespace
}  // namespace vm::slipio_test
