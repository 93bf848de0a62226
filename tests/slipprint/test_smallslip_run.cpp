// The print run of the small slips: row walk across kinds and sheets, A4 and A5, cut and punch
// lines, the printer settings file, a cancelled set-up and failing jobs.
#include <QTemporaryDir>
#include <map>

#include "settings/textfile.h"
#include "slip_fixture.h"
#include "support/poppler.h"

namespace vm::test {
namespace {

int KindOfTitle(const std::string& sjisTitle) {
  static const std::map<std::string, int> titles = {
      {"納　品　書", 1}, {"請　求　書", 2}, {"受　領　書", 3},
      {"伝　票　控", 4}, {"発注書", 5},     {"見積依頼書", 6}};
  auto it = titles.find(utf8(sjisTitle));
  return it == titles.end() ? 0 : it->second;
}

// Every slip of the recording as "U1:R01" (upper slip, kind 1, first line shown R01; "-" when
// the slip shows no line), slips of a page separated by blanks, pages by "|".
std::string WalkOf(const TPrintPreview& pp) {
  std::string out;
  for (int i = 0; i < pp.PageCount(); ++i) {
    if (i) out += "|";
    bool first = true;
    bool wantRow = false;
    for (const DrawOp& op : pp.GetPage(i).List().ops) {
      if (op.kind != DrawKind::TextOut) continue;
      if (op.font.size == 18) {
        if (wantRow) out += "-";
        if (!first) out += " ";
        first = false;
        out += (op.y1 < 1000 ? "U" : "L") + std::to_string(KindOfTitle(op.text)) + ":";
        wantRow = true;
      } else if (wantRow && op.text.size() == 3 && op.text[0] == 'R') {
        out += op.text;
        wantRow = false;
      }
    }
    if (wantRow) out += "-";
  }
  return out;
}

struct WalkCase {
  const char* name;
  SmallSlipForm form;
  std::array<bool, 6> kinds;
  int dataRows;
  int rowCount;
  bool a5Box;
  const char* expected;
};

class RowWalk : public SlipPrintTest, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(RowWalk, SlipsFollowRowGroupsThenKinds) {
  const WalkCase& c = GetParam();
  SmallSlipView v = MakeView(c.dataRows, c.rowCount);
  v.kinds = c.kinds;
  v.A5 = c.a5Box;
  TPrintPreview pp;
  const SmallSlipOutcome out = Record(pp, v, c.form);
  EXPECT_TRUE(out.setupPassed);
  EXPECT_FALSE(out.failed);
  EXPECT_EQ(WalkOf(pp), c.expected);
}

constexpr std::array<bool, 6> K1{true, false, false, false, false, false};
constexpr std::array<bool, 6> K12{true, true, false, false, false, false};
constexpr std::array<bool, 6> K123{true, true, true, false, false, false};
constexpr std::array<bool, 6> K16{true, false, false, false, false, true};

INSTANTIATE_TEST_SUITE_P(
    Walks, RowWalk,
    ::testing::Values(
        WalkCase{"OneKindTwelveRows", SmallSlipForm::FiveLine, K1, 12, 32, false, "U1:R01 L1:R06|U1:R11"},
        WalkCase{"TwoKindsEightRows", SmallSlipForm::FiveLine, K12, 8, 32, false,
                 "U1:R01 L2:R01|U1:R06 L2:R06"},
        WalkCase{"ThreeKindsFourRows", SmallSlipForm::FiveLine, K123, 4, 32, false, "U1:R01 L2:R01|U3:R01"},
        WalkCase{"EmptyGridOneSlipPerKind", SmallSlipForm::FiveLine, K123, 0, 32, false, "U1:- L2:-|U3:-"},
        WalkCase{"ExactlyFiveRows", SmallSlipForm::FiveLine, K1, 5, 32, false, "U1:R01"},
        WalkCase{"SixRowsSecondGroup", SmallSlipForm::FiveLine, K1, 6, 32, false, "U1:R01 L1:R06"},
        WalkCase{"SevenLineEightRows", SmallSlipForm::SevenLine, K1, 8, 32, false, "U1:R01 L1:R08"},
        WalkCase{"SevenLineExactlySeven", SmallSlipForm::SevenLine, K12, 7, 32, false, "U1:R01 L2:R01"},
        WalkCase{"A5BoxOneSlipPerSheet", SmallSlipForm::FiveLine, K1, 12, 32, true, "U1:R01|U1:R06|U1:R11"},
        WalkCase{"KindOrderFixed", SmallSlipForm::FiveLine, K16, 3, 32, false, "U1:R01 L6:R01"},
        WalkCase{"GridEndsTheRun", SmallSlipForm::FiveLine, K1, 7, 8, false, "U1:R01 L1:R06"},
        WalkCase{"NoRowsInGrid", SmallSlipForm::FiveLine, K1, 0, 1, false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Kinds 1 and 2 with eight rows: two sheets, both slips of the second sheet numbered as the
// second row group, and no third sheet.
TEST_F(SlipPrintTest, TwoKindsEightRowsNumberTheSecondSheetAsGroupTwo) {
  SmallSlipView v = MakeView(8);
  v.kinds = K12;
  v.Bangou = "1001";
  TPrintPreview pp;
  Record(pp, v);
  ASSERT_EQ(pp.PageCount(), 2);
  const struct {
    int page;
    const char* number;
    std::vector<int> ys;  // y of each occurrence (upper slip 137, lower 1950 + 137)
  } cases[] = {{0, "1001", {137, 1950 + 137}}, {0, "1001-2", {}},
               {1, "1001-2", {137, 1950 + 137}}, {1, "1001", {}}};
  for (const auto& c : cases) {
    std::vector<int> ys;
    for (const DrawOp* op : TextOps(pp.GetPage(c.page).List(), c.number)) ys.push_back(op->y1);
    EXPECT_EQ(ys, c.ys) << "page " << c.page + 1 << " " << c.number;
  }
}

// A run with no ticked kind has nothing to print: it returns before the set-up dialog, writes
// no printer file, leaves the recorder's pages and does not pass the set-up.
TEST_F(SlipPrintTest, NoTickedKindReturnsBeforeTheDialog) {
  for (const bool preview : {true, false}) {
    TPrintPreview pp;
    Record(pp, MakeView(2));  // pages of an earlier preview
    ASSERT_EQ(pp.PageCount(), 1);
    std::filesystem::remove(dir_ / "PRINT24.INI");
    dialogs_.boxes.clear();
    SmallSlipView v = MakeView(2);
    v.kinds = {};
    const SmallSlipOutcome out = preview ? PP_PRINTA4(pp, v) : PRINT7(v);
    EXPECT_FALSE(out.setupPassed) << preview;
    EXPECT_FALSE(out.failed) << preview;
    EXPECT_TRUE(dialogs_.boxes.empty()) << preview;
    EXPECT_FALSE(std::filesystem::exists(dir_ / "PRINT24.INI")) << preview;
    EXPECT_EQ(pp.PageCount(), 1) << preview;
    EXPECT_FALSE(pp.Printing());
    EXPECT_FALSE(Printer::instance().Printing());
  }
}

TEST_F(SlipPrintTest, EmptyRowsBetweenDataPrintAsTheyStand) {
  SmallSlipView v = MakeView(3);
  v.grid[12][2] = "R12";
  v.grid[12][9] = "5";
  v.LastDataRow = 12;
  TPrintPreview pp;
  Record(pp, v);
  EXPECT_EQ(WalkOf(pp), "U1:R01 L1:-|U1:R12");
  // The third slip shows rows 11 to 15: R12 stands in its second row.
  const DrawOp* r12 = FirstText(pp.GetPage(1).List(), "R12");
  ASSERT_NE(r12, nullptr);
  EXPECT_EQ(r12->y1, CentredRowY(*r12, 1070));
}

TEST_F(SlipPrintTest, GroupAtGridEndDrawsOnlyTheRowsThatExist) {
  // Rows 1..7 exist; the second slip shows rows 6 and 7 and stops at the grid's last row.
  SmallSlipView v = MakeView(7, 8);
  TPrintPreview pp;
  Record(pp, v);
  ASSERT_EQ(pp.PageCount(), 1);
  const DisplayList& l = pp.GetPage(0).List();
  EXPECT_EQ(TextOps(l, "R07").size(), 1u);
  // Lower slip numbers itself as the second row group.
  EXPECT_NE(FirstText(l, "123-2"), nullptr);
}

TEST_F(SlipPrintTest, CutLineAndPunchLinesAtAbsolutePlaces) {
  Ini("PRINT.INI", {"[パンチ穴線]=1", "[切取位置]=1.5", "[パンチ穴位置2]=-1", "[5/7xBase]=2"});
  TPrintPreview pp;
  Record(pp, MakeView(8));
  ASSERT_EQ(pp.PageCount(), 1);
  std::vector<std::array<int, 4>> black;
  for (const DrawOp& op : pp.GetPage(0).List().ops)
    if (op.kind == DrawKind::LineTo && op.pen.style == PenStyle::Dot && op.pen.color == 0 &&
        op.pen.width == 1)
      black.push_back({op.x1, op.y1, op.x2, op.y2});
  // First punch line at a quarter of 4066, cut line at 2033 + 21 in two pieces shifted by
  // OriginX 28, second punch line at three quarters minus 14; punch lines ignore OriginX.
  const std::vector<std::array<int, 4>> expected = {
      {0, 1016, 110, 1016}, {28, 2054, 228, 2054}, {2706, 2054, 2906, 2054}, {0, 3035, 110, 3035}};
  EXPECT_EQ(black, expected);
}

TEST_F(SlipPrintTest, PunchLineNeedsExactlyOne) {
  Ini("PRINT.INI", {"[パンチ穴線]=1 "});
  TPrintPreview pp;
  Record(pp, MakeView(3));
  for (const DrawOp& op : pp.GetPage(0).List().ops)
    if (op.kind == DrawKind::LineTo) {
      EXPECT_NE(op.x2, 110) << "punch line drawn";
    }
}

TEST_F(SlipPrintTest, A5ModeFillsTheHalfPageAndTicksTheBox) {
  Ini("PRINT.INI", {"[A5横]=1", "[パンチ穴線]=1"});
  TPrintPreview pp;
  const SmallSlipOutcome out = Record(pp, MakeView(8));
  EXPECT_TRUE(out.tickA5);
  EXPECT_EQ(WalkOf(pp), "U1:R01|U1:R06");
  const DisplayList& l = pp.GetPage(0).List();
  // ScaleY = 4066 / 2033 = 2: the title at 137 lands at 274; no cut line, punch at half height.
  const DrawOp* title = FirstText(l, "納　品　書");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->y1, 274);
  int punch = 0;
  for (const DrawOp& op : l.ops) {
    if (op.kind != DrawKind::LineTo || op.pen.color != 0 || op.pen.style != PenStyle::Dot) continue;
    EXPECT_EQ(op.y1, 2033);
    EXPECT_EQ(op.x2, 110);
    ++punch;
  }
  EXPECT_EQ(punch, 1);
  EXPECT_NE(Read("PRINT7.INI").find("[PRINTER]="), std::string::npos);
  EXPECT_TRUE(Read("PRINT24.INI").empty());
}

// The PDF printer has no paper of its own: an A5 slip is an A5 sheet across, as the slip is
// laid out, not an A4 sheet it is stretched over; the choice is then kept like any other.
TEST_F(SlipPrintTest, OnThePdfPrinterAnA5SlipIsAnA5Sheet) {
  Printer::instance().setVirtualGeometry(std::nullopt);
  if (!Printer::instance().IsPdfPrinter()) GTEST_SKIP() << "this machine has print queues";
  Printer::instance().SetOutputFile({});
  Ini("PRINT.INI", {"[A5縦]=1"});
  const SmallSlipOutcome out = PRINTA4(MakeView(3));
  ASSERT_FALSE(out.failed);
  const auto size = PdfPageSize(Printer::instance().LastJobFile());
  ASSERT_TRUE(size);
  EXPECT_NEAR(size->first, 595.3, 1);  // 210 × 148 mm
  EXPECT_NEAR(size->second, 419.5, 1);
  EXPECT_EQ(Read("PRINT7.INI"), "[ORIENT]=1\r\n[PRINTER]=-1\r\n[PAPER]=" +
                                    std::to_string(Printer::instance().GetPaperSizeIndex()) + "\r\n");
}

// Printing on the PDF printer while PDF/ is a link to a folder elsewhere: one box names the
// folder, and no slip is written where the link leads.
TEST_F(SlipPrintTest, OnThePdfPrinterALinkedJobFolderIsToldAndNothingIsWritten) {
  Printer::instance().setVirtualGeometry(std::nullopt);
  if (!Printer::instance().IsPdfPrinter()) GTEST_SKIP() << "this machine has print queues";
  Printer::instance().SetOutputFile({});
  QTemporaryDir outsideDir;
  const std::filesystem::path outside = outsideDir.path().toStdString();
  std::filesystem::create_directory_symlink(outside, dir_ / kPdfJobFolder);
  const SmallSlipOutcome out = PRINTA4(MakeView(3));
  EXPECT_TRUE(out.failed);
  EXPECT_EQ(dialogs_.texts(), std::vector<std::string>{"[ " + (dir_ / kPdfJobFolder).string() +
                                                        " ]\r\nはシンボリックリンクのため開けません。\r\nOpen Error(881)"});
  EXPECT_TRUE(std::filesystem::is_empty(outside));
}

TEST_F(SlipPrintTest, PrinterFileRewrittenWithThreeLines) {
  Ini("PRINT24.INI", {"[PRINTER]=57", "[PAPER]=abc", "[ORIENT]=0"});
  TPrintPreview pp;
  const SmallSlipOutcome out = Record(pp, MakeView(1));
  EXPECT_TRUE(out.setupPassed);
  EXPECT_FALSE(out.tickA5);
  // The unknown printer 57 is dropped: the default printer stays (-1).
  EXPECT_EQ(Read("PRINT24.INI"), "[ORIENT]=0\r\n[PRINTER]=-1\r\n[PAPER]=" +
                                     std::to_string(Printer::instance().GetPaperSizeIndex()) + "\r\n");
}

TEST_F(SlipPrintTest, CancelledSetupLeavesEverythingAsItWas) {
  TPrintPreview pp;
  Record(pp, MakeView(3));
  ASSERT_EQ(pp.PageCount(), 1);
  dialogs_.printerSetups.push_back(false);
  std::filesystem::remove(dir_ / "PRINT24.INI");
  const SmallSlipOutcome out = Record(pp, MakeView(12));
  EXPECT_FALSE(out.setupPassed);
  EXPECT_FALSE(out.failed);
  EXPECT_EQ(pp.PageCount(), 1);  // the earlier pages stay
  EXPECT_FALSE(std::filesystem::exists(dir_ / "PRINT24.INI"));
  // An existing printer file is left exactly as it was.
  Ini("PRINT24.INI", {"[ORIENT]=1", "[PRINTER]=-1", "[PAPER]=3"});
  const std::string before = Read("PRINT24.INI");
  dialogs_.printerSetups.push_back(false);
  EXPECT_FALSE(Record(pp, MakeView(2)).setupPassed);
  EXPECT_EQ(Read("PRINT24.INI"), before);
}

TEST_F(SlipPrintTest, ContinuousPrintingSkipsDialogOnlyInPrinterBuild) {
  SmallSlipView v = MakeView(2);
  v.ContinuousPrintSkipSetup = true;
  dialogs_.clear();
  const SmallSlipOutcome printed = PRINTA4(v);
  EXPECT_TRUE(printed.setupPassed);
  EXPECT_TRUE(dialogs_.boxes.empty());
  EXPECT_FALSE(std::filesystem::exists(dir_ / "PRINT24.INI"));
  EXPECT_TRUE(std::filesystem::exists(dir_ / "out.pdf"));

  TPrintPreview pp;
  Record(pp, v);
  ASSERT_EQ(dialogs_.boxes.size(), 1u);
  EXPECT_EQ(dialogs_.boxes[0].kind, "printer");
  EXPECT_TRUE(std::filesystem::exists(dir_ / "PRINT24.INI"));
}

TEST_F(SlipPrintTest, FailedPrinterFileShowsErrorAndDrawsNothing) {
  Ini("PRINT24.INI", {"[ORIENT]=1", "[PRINTER]=-1", "[PAPER]=1"});
  const std::string before = Read("PRINT24.INI");
  SetReplaceFaultForTest(ReplaceFault::Write);
  TPrintPreview pp;
  const SmallSlipOutcome out = Record(pp, MakeView(3));
  SetReplaceFaultForTest(ReplaceFault::None);
  // Written through a temporary file: the failed rewrite leaves the earlier file whole.
  EXPECT_EQ(Read("PRINT24.INI"), before);
  EXPECT_TRUE(out.failed);
  EXPECT_FALSE(out.setupPassed);  // PrintNotDone keeps its value
  EXPECT_EQ(pp.PageCount(), 0);
  ASSERT_EQ(dialogs_.texts().size(), 1u);
}

TEST_F(SlipPrintTest, FailedPrintJobIsEndedBeforeTheErrorAndTheNextOneWorks) {
  Printer::instance().SetOutputFile(dir_ / "no-such-folder" / "out.pdf");
  const SmallSlipOutcome bad = PRINTA4(MakeView(3));
  EXPECT_TRUE(bad.failed);
  EXPECT_EQ(dialogs_.texts().size(), 1u);
  EXPECT_FALSE(Printer::instance().Printing());

  Printer::instance().SetOutputFile(dir_ / "out.pdf");
  const SmallSlipOutcome good = PRINTA4(MakeView(3));
  EXPECT_FALSE(good.failed);
  EXPECT_TRUE(std::filesystem::exists(dir_ / "out.pdf"));
  EXPECT_FALSE(Printer::instance().Printing());
}

TEST_F(SlipPrintTest, RecorderLeftOpenByAnotherRunIsReportedNotCrashed) {
  TPrintPreview pp;
  pp.BeginDoc();  // a recording some other code failed to end
  const SmallSlipOutcome out = Record(pp, MakeView(3));
  EXPECT_TRUE(out.failed);
  EXPECT_EQ(dialogs_.texts().size(), 1u);
  pp.EndDoc();
  EXPECT_FALSE(Record(pp, MakeView(3)).failed);
  EXPECT_EQ(pp.PageCount(), 1);
}

TEST_F(SlipPrintTest, OffsetsMoveTheSlipsBySettingsInMillimetres) {
  Ini("PRINT.INI", {"[5/7xBase]=2", "[5/7yBase1]=-2", "[5/7yBase2]=3"});
  TPrintPreview pp;
  Record(pp, MakeView(6));
  const auto titles = TextOps(pp.GetPage(0).List(), "納　品　書");
  ASSERT_EQ(titles.size(), 2u);
  // Upper slip 28 units up; lower slip at 1950 + 42.
  EXPECT_EQ(titles[0]->y1, 137 - 28);
  EXPECT_EQ(titles[1]->y1, 1950 + 42 + 137);
  EXPECT_EQ(titles[0]->x1, titles[1]->x1);
}

}  // namespace
}  // namespace vm::test
