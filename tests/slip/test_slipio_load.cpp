// Browsing main.idx, finding stored slips and reading them back.
#include "slipio_fixture.h"

#include "platform/filestream.h"

namespace vm::slipio_test {
namespace {

const std::string kNoMore = "これ以上ありません。\r\n";
const std::string kNoRecord = "レコードがありません。\r\n";

// An index of slips 1001 .. 1000 + n, entry i deleted when deleted[i] is '1'.
std::string IndexOf(const std::string& deleted) {
  // Entry i gets number 1001 + i, format 7, header offset i × 100 and no lines (-1).
  std::string b;
  for (size_t i = 0; i < deleted.size(); ++i)
    b += Encode(SlipIndexEntry{static_cast<int32_t>(1001 + i), static_cast<uint8_t>(deleted[i] == '1'), 7,
                               static_cast<int32_t>(i * 100), -1});
  return b;
}

struct BrowseCase {
  const char* name;
  const char* deleted;  // one character per entry
  int64_t cursor;       // the stream position before the browse
  // One of FIRST, LAST, NEXT or PRIOR, passed to BrowseSlipIndex as text.
  const char* direction;
  int32_t expectNumber;  // 0: nothing found
  // The messages expected in order; an empty list means the browse is silent.
  std::vector<std::string> texts;
};

class BrowseTest : public SlipFolder, public ::testing::WithParamInterface<BrowseCase> {};

TEST_P(BrowseTest, PlacesTheCursorAndPassesOverDeletedEntries) {
  const BrowseCase& c = GetParam();
  put("main.idx", IndexOf(c.deleted));
  FileStream* idx = store_.slipIndex();
  ASSERT_NE(idx, nullptr);
  ASSERT_TRUE(idx->seek(c.cursor));
  const BrowseResult r = BrowseSlipIndex(*idx, c.direction);
  EXPECT_EQ(dialogs_.texts(), c.texts);
  if (c.expectNumber == 0) {
    EXPECT_EQ(r.kind, BrowseKind::None);
    return;
  }
  ASSERT_EQ(r.kind, BrowseKind::Found);
  EXPECT_EQ(r.entry.BANGOU, c.expectNumber);
  // The cursor stands just after the entry shown.
  EXPECT_EQ(idx->position(), (c.expectNumber - 1000) * 17);
}

// Cursor k × 17 means entry k was last shown. NEXT from 17 finds 1002, and PRIOR from 51 finds
// 1002, stepping back over the shown entry. FIRST ignores the cursor. At the end, NEXT reports
// kNoMore but still returns 1004; if 1004 is deleted it then adds kNoRecord and finds nothing.
// PRIOR with only deleted entries before it reports just kNoRecord.
INSTANTIATE_TEST_SUITE_P(
    Load, BrowseTest,
    ::testing::Values(BrowseCase{"FirstSkipsDeleted", "1100", 51, "FIRST", 1003, {}},
                      BrowseCase{"FirstNoneLive", "111", 0, "FIRST", 0, {kNoRecord}},
                      BrowseCase{"LastSkipsNewestDeleted", "0011", 0, "LAST", 1002, {}},
                      BrowseCase{"LastOnlyTheFirstLive", "0111", 0, "LAST", 1001, {}},
                      BrowseCase{"LastNoneLive", "111", 0, "LAST", 0, {kNoRecord}},
                      BrowseCase{"NextFromTheFirst", "0000", 17, "NEXT", 1002, {}},
                      BrowseCase{"NextSkipsDeleted", "0010", 34, "NEXT", 1004, {}},
                      BrowseCase{"NextOnTheLast", "0000", 68, "NEXT", 1004, {kNoMore}},
                      BrowseCase{"NextOnTheLastWhenItIsDeleted", "0001", 68, "NEXT", 0, {kNoMore, kNoRecord}},
                      BrowseCase{"PriorFromTheThird", "0000", 51, "PRIOR", 1002, {}},
                      BrowseCase{"PriorSkipsDeleted", "0100", 51, "PRIOR", 1001, {}},
                      BrowseCase{"PriorOnTheFirst", "0000", 17, "PRIOR", 1001, {kNoMore}},
                      BrowseCase{"PriorOnTheSecondWithTheFirstDeleted", "1000", 34, "PRIOR", 0, {kNoRecord}},
                      // Right after a save the cursor stands at the end.
                      BrowseCase{"PriorAfterASave", "0000", 68, "PRIOR", 1003, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SlipFolder, BrowseBeepsForOldFormatsAndIgnoresAFragment) {
  // Two old-format entries (4 and 3) are followed by a 3-byte fragment. LAST drops the fragment,
  // passes over deleted 1002 and lands on 1001. It beeps once per old entry walked, two in all,
  // and shows no message.
  put("main.idx", Encode(SlipIndexEntry{1001, 0, 4, 0, -1}) + Encode(SlipIndexEntry{1002, 1, 3, 0, -1}) +
                      std::string("\x01\x02\x03", 3));
  FileStream* idx = store_.slipIndex();
  const BrowseResult r = BrowseSlipIndex(*idx, "LAST");
  ASSERT_EQ(r.kind, BrowseKind::Found);
  EXPECT_EQ(r.entry.BANGOU, 1001);
  EXPECT_EQ(dialogs_.beeps, 2);
  EXPECT_TRUE(dialogs_.texts().empty());
}

TEST_F(SlipFolder, EmptyIndexBrowsesNothingSilently) {
  // Unlike an index whose entries are all deleted, an empty index finds nothing without any
  // message.
  put("main.idx", "");
  const BrowseResult r = BrowseSlipIndex(*store_.slipIndex(), "FIRST");
  EXPECT_EQ(r.kind, BrowseKind::None);
  EXPECT_TRUE(dialogs_.texts().empty());
}

TEST_F(SlipFolder, FindTakesTheFirstLiveEntryOfTheNumber) {
  // Number 1001 occurs twice. The deleted first copy is passed over and the third entry is
  // returned with its own offsets, leaving the stream after it at 3 × 17 = 51. A missing number
  // reads to the end, which is also 51.
  put("main.idx", Encode(SlipIndexEntry{1001, 1, 7, 0, -1}) + Encode(SlipIndexEntry{1002, 0, 7, 10, -1}) +
                      Encode(SlipIndexEntry{1001, 0, 7, 20, 30}));
  SlipIndexEntry e;
  ASSERT_EQ(FindSlipEntry(store_, 1001, e), FindKind::Found);
  EXPECT_EQ(e, (SlipIndexEntry{1001, 0, 7, 20, 30}));
  EXPECT_EQ(store_.slipIndex()->position(), 51);
  EXPECT_EQ(FindSlipEntry(store_, 1003, e), FindKind::NotFound);
  EXPECT_EQ(store_.slipIndex()->position(), 51);  // the end
}

TEST_F(SlipFolder, FindWithoutIndexFindsNothingAndCreatesNothing) {
  // With no main.idx the search gives NotFound and leaves the folder without that file.
  SlipIndexEntry e;
  EXPECT_EQ(FindSlipEntry(store_, 1001, e), FindKind::NotFound);
  EXPECT_FALSE(exists("main.idx"));
}

TEST_F(SlipFolder, StoredSlipReadsBackAsSaved) {
  // Round trip: the slip is saved through the session, found in the index, its header read at
  // HeaderOffset and its two lines read at LineOffset.
  PlainSlip s = slip("1001", {Line("A", "3", "500", "1500"), Line("B", "-2", "150", "-300")});
  s.fields.OLD_NUM = "77";
  ASSERT_EQ(SaveSlip(session_, s), SaveResult::Saved);
  SlipIndexEntry e;
  ASSERT_EQ(FindSlipEntry(store_, 1001, e), FindKind::Found);
  DataRec h;
  ASSERT_TRUE(ReadSlipHeaderAt(e.HeaderOffset, h));
  EXPECT_EQ(h.NAME1, s.fields.NAME1);
  EXPECT_EQ(h.OLD_NUM, "77");
  std::vector<SeqRec> l;
  ASSERT_TRUE(ReadSlipLinesAt(e.LineOffset, 1001, l));
  ASSERT_EQ(l.size(), 2u);

  StringGrid grid(12, 31);
  // Loaded lines fill rows from 1 in column order, and zero cost and cost amount show as "0".
  // Appended rows are numbered like the others, so row 32 shows "32".
  FillSlipGrid(grid, l);
  EXPECT_EQ(grid.rowCount(), 33);  // 30 line rows + one per loaded line + the header row
  EXPECT_EQ(grid.rowCells(1), (std::vector<std::string>{"1", "", "A", "", "", "3", "", "500", "0", "1500", "0", ""}));
  EXPECT_EQ(grid.cell(5, 2), "-2");
  EXPECT_EQ(grid.cell(9, 2), "-300");
  EXPECT_EQ(grid.cell(0, 32), "32");
}

TEST(SlipMoneyCell, ShortestDecimalText) {
  // Raw values are ten-thousandths, so raw 125000 shows 12.5 and raw 1 shows 0.0001. Trailing
  // zeros and a bare point are dropped.
  EXPECT_EQ(MoneyCellText(Currency::fromYen(1500)), "1500");
  EXPECT_EQ(MoneyCellText(Currency::fromRaw(125000)), "12.5");
  EXPECT_EQ(MoneyCellText(Currency::fromYen(-300)), "-300");
  EXPECT_EQ(MoneyCellText(Currency::fromRaw(1)), "0.0001");
}

TEST_F(SlipFolder, LinesStopAtAnotherNumberAndPassOverDeletedOnes) {
  SeqRec a, b, c, d;
  a.BANGOU = b.BANGOU = c.BANGOU = 1001;
  a.ItemName = "a";
  b.ItemName = "b";
  b.Deleted = 1;
  c.ItemName = "c";
  d.BANGOU = 1002;
  put("seikyuu2.db", Encode(a) + Encode(b) + Encode(c) + Encode(d));
  std::vector<SeqRec> l;
  // Reading from offset 0 collects lines while the number is 1001. It passes over deleted b and
  // stops at d (1002) without a message.
  ASSERT_TRUE(ReadSlipLinesAt(0, 1001, l));
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(l[1].ItemName, "c");
  EXPECT_TRUE(dialogs_.texts().empty());
}

TEST_F(SlipFolder, DamagedLineEndsTheLinesAfterItsMessage) {
  SeqRec a;
  a.BANGOU = 1001;
  const std::string second = Encode(a);
  // The second line is cut 3 bytes short. The first line is kept and the read message is shown,
  // yet the call still returns true.
  put("seikyuu2.db", Encode(a) + second.substr(0, second.size() - 3));
  std::vector<SeqRec> l;
  EXPECT_TRUE(ReadSlipLinesAt(0, 1001, l));
  EXPECT_EQ(l.size(), 1u);
  EXPECT_EQ(dialogs_.texts(), std::vector<std::string>{"Read Error(172)"});
}

// An index entry that reaches a record of another number (a damaged index, or zeros read as an
// entry numbered 0 pointing at offset 0): nothing is read under the entry's number, so nothing
// is shown or saved over.
TEST_F(SlipFolder, EntryReachingAnotherNumberReadsNothing) {
  DataRec h1001, h1002;
  h1001.BANGOU = 1001;
  h1002.BANGOU = 1002;
  SeqRec l1001, l1002;
  l1001.BANGOU = 1001;
  l1001.ItemName = "a";
  l1002.BANGOU = 1002;
  l1002.ItemName = "b";
  // These are the offsets of 1002's header and first line, which are written directly after 1001's
  // records.
  const int32_t second = static_cast<int32_t>(Encode(h1001).size());
  const int32_t secondLines = static_cast<int32_t>(Encode(l1001).size());
  put("seikyuu1.db", Encode(h1001) + Encode(h1002));
  put("seikyuu2.db", Encode(l1001) + Encode(l1002));
  const struct {
    const char* what;
    SlipIndexEntry entry;
    bool read;
  } cases[] = {
      {"its own header and lines", {1002, 0, 7, second, secondLines}, true},
      {"the header of another slip", {1002, 0, 7, 0, secondLines}, false},
      {"the lines of another slip", {1002, 0, 7, second, 0}, false},
      {"number 0 at offset 0", {0, 0, 0, 0, 0}, false},
      {"number 0 without lines", {0, 0, 0, 0, -1}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DataRec h;
    std::vector<SeqRec> l;
    // The read succeeds only when both the header and the first line found carry the entry's
    // number; number 0 matches neither 1001 nor 1002.
    EXPECT_EQ(ReadSlipAt(c.entry, h, l), c.read);
    if (c.read) {
      EXPECT_EQ(h.BANGOU, 1002);
      ASSERT_EQ(l.size(), 1u);
      EXPECT_EQ(l[0].ItemName, "b");
    }
    // The lines on their own: a first line of another number is no line of the slip.
    EXPECT_EQ(ReadSlipLinesAt(c.entry.LineOffset, c.entry.BANGOU, l), c.entry.LineOffset != 0 || c.entry.BANGOU == 1001);
  }
  // No case shows a message, so a number mismatch is a silent miss rather than a read error.
  EXPECT_TRUE(dialogs_.texts().empty());
}

struct SeekCase {
  const char* name;
  bool header;
  int64_t offset;
  std::vector<std::string> texts;
};

class SeekTest : public SlipFolder, public ::testing::WithParamInterface<SeekCase> {};

TEST_P(SeekTest, OffsetOutsideTheFileIsASeekError) {
  const SeekCase& c = GetParam();
  DataRec h;
  SeqRec l;
  // Each file holds one default record, so offset 5000 lies past its end.
  put("seikyuu1.db", Encode(h));
  put("seikyuu2.db", Encode(l));
  DataRec hr;
  std::vector<SeqRec> lr;
  // Header and line reads each fail with their own seek error code; lines are requested under
  // number 0.
  EXPECT_FALSE(c.header ? ReadSlipHeaderAt(c.offset, hr) : ReadSlipLinesAt(c.offset, 0, lr));
  EXPECT_EQ(dialogs_.texts(), c.texts);
}

INSTANTIATE_TEST_SUITE_P(
    Load, SeekTest,
    ::testing::Values(SeekCase{"HeaderBeyondTheEnd", true, 5000, {"Seek Error(3820)\r\n"}},
                      SeekCase{"HeaderNegative", true, -7, {"Seek Error(3820)\r\n"}},
                      SeekCase{"LinesBeyondTheEnd", false, 5000, {"Seek Error(3821)\r\n"}}),
    [](const auto& info) { return std::string(info.param.name); });

class OldNumberTest : public SlipFolder {
 protected:
  void SetUp() override {
    SlipFolder::SetUp();
    // Deleted 1001 and live 1002 share "A-7", while 1003 holds "A-70". A prefix match would
    // therefore confuse them.
    DataRec gone, live, other;
    gone.BANGOU = 1001;
    gone.Deleted = 1;
    gone.OLD_NUM = "A-7";
    live.BANGOU = 1002;
    live.OLD_NUM = "A-7";
    other.BANGOU = 1003;
    other.OLD_NUM = "A-70";
    put("seikyuu1.db", Encode(gone) + Encode(live) + Encode(other));
  }
};

// Matching is exact and counts live headers only. "A-7" skips deleted 1001 and finds 1002, while a
// leading space or a prefix finds nothing. Misses are silent.
TEST_F(OldNumberTest, MatchesExactlyAndOnlyLiveHeaders) {
  const struct {
    const char* text;
    OldSearchKind kind;
    int32_t number;
  } cases[] = {{"A-7", OldSearchKind::Found, 1002},
               {"A-70", OldSearchKind::Found, 1003},
               {" A-7", OldSearchKind::NotFound, 0},
               {"A-", OldSearchKind::NotFound, 0}};
  for (const auto& c : cases) {
    const OldSearchResult r = FindByOldNumber(c.text);
    EXPECT_EQ(r.kind, c.kind) << c.text;
    if (c.kind == OldSearchKind::Found) {
      EXPECT_EQ(r.number, c.number) << c.text;
    }
  }
  EXPECT_TRUE(dialogs_.texts().empty());
}

TEST_F(OldNumberTest, DamagedFileStopsTheSearch) {
  // The header file is cut to 100 bytes before 1003's record. The search reports Failed with a
  // read error message instead of NotFound.
  put("seikyuu1.db", bytes("seikyuu1.db").substr(0, 100));
  EXPECT_EQ(FindByOldNumber("A-70").kind, OldSearchKind::Failed);
  EXPECT_EQ(dialogs_.texts(), std::vector<std::string>{"Read Error(102)"});
}

TEST_F(SlipFolder, OldNumberWithoutHeaderFile) {
  // With no header file the search returns NoFile, and its message names seikyuu1.db.
  EXPECT_EQ(FindByOldNumber("1").kind, OldSearchKind::NoFile);
  EXPECT_EQ(dialogs_.texts(), std::vector<std::string>{"seikyuu1.dbが見つかりません。"});
}

}  // namespace
}  // namespace vm::slipio_test
