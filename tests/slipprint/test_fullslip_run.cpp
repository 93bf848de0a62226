// The full-page slip run: the 36-line question, set-up and PRINT24.INI, paging by row groups
// and kinds, failures.
#include "slip_fixture.h"
#include "settings/textfile.h"
#include "slipprint/fullslip.h"

namespace vm::test {
namespace {

// The first item name on a page, the slip number and the title tell which page it is.
struct PageKey {
  std::string title;  // UTF-8
  std::string number;
  std::string firstName;
};

std::vector<PageKey> Pages(const TPrintPreview& pp) {
  static const char* titles[] = {"納　品　書", "請　求　書", "受　領　書", "伝　票　控", "発注書",
                                 "見積依頼書"};
  std::vector<PageKey> out;
  for (int i = 0; i < pp.PageCount(); ++i) {
    PageKey k;
    for (const DrawOp& op : pp.GetPage(i).List().ops) {
      if (op.kind != DrawKind::TextOut) continue;
      // Each drawn text is compared with sj() of every title, but the title is stored as written,
      // so the expected pages stay in UTF-8; only the first match on a page is kept.
      for (const char* t : titles)
        if (op.text == sj(t) && k.title.empty()) k.title = t;
      // Any text drawn at x 2360, y 137 is the slip number. A later text at that spot overwrites
      // an earlier one, and a second row group shows as "123-2".
      if (op.x1 == 2360 && op.y1 == 137) k.number = op.text;
      // The first text at x 260 counts as the first item name. It stays empty when no rows are
      // drawn, which the NoLines case expects.
      if (op.x1 == 260 && k.firstName.empty()) k.firstName = op.text;
    }
    out.push_back(k);
  }
  return out;
}

// Each kinds flag matches the title at the same index in Pages(). For example, k125 ticks indexes
// 0, 1 and 4: the delivery note, the invoice and the order form.
struct WalkCase {
  const char* name;
  FullSlipForm form;
  int dataRows, rowCount;
  std::array<bool, 6> kinds;
  std::vector<PageKey> pages;
};

class FullWalk : public SlipPrintTest, public ::testing::WithParamInterface<WalkCase> {};

// Pages must run with the row group as the outer order and the kind as the inner one. For example,
// ThreeKindsTwoGroups gives R01 in three kinds, then R25 in the same three kinds.
TEST_P(FullWalk, PagesComeRowGroupMajorKindMinor) {
  const WalkCase& c = GetParam();
  SmallSlipView v = MakeView(c.dataRows, c.rowCount);
  v.kinds = c.kinds;
  v.taxKind = kTaxExempt;
  TPrintPreview pp;
  const SmallSlipOutcome out =
      c.form == FullSlipForm::Lines24 ? PP_PRINT24(pp, v) : PP_PRINT36(pp, v);
  ASSERT_TRUE(out.setupPassed);
  const std::vector<PageKey> got = Pages(pp);
  // This is an ASSERT, not an EXPECT, so the loop below only indexes both vectors when their sizes
  // match.
  ASSERT_EQ(got.size(), c.pages.size());
  for (size_t i = 0; i < got.size(); ++i) {
    // Streaming i names the failing page in the test output.
    EXPECT_EQ(got[i].title, c.pages[i].title) << i;
    EXPECT_EQ(got[i].number, c.pages[i].number) << i;
    EXPECT_EQ(got[i].firstName, c.pages[i].firstName) << i;
  }
}

const std::array<bool, 6> k1{true, false, false, false, false, false};
const std::array<bool, 6> k125{true, true, false, false, true, false};

// The cases are the edges of a group. Twenty-four lines fit one page and the 25th spills to
// "123-2". With 36 lines, row 37 starts the second group. Forty-eight rows fill exactly two
// 24-line pages with no third.
INSTANTIATE_TEST_SUITE_P(
    Runs, FullWalk,
    ::testing::Values(
        WalkCase{"NoLines", FullSlipForm::Lines24, 0, 31, k1, {{"納　品　書", "123", ""}}},
        WalkCase{"Exactly24", FullSlipForm::Lines24, 24, 31, k1, {{"納　品　書", "123", "R01"}}},
        WalkCase{"TwentyFive", FullSlipForm::Lines24, 25, 31, k1,
                 {{"納　品　書", "123", "R01"}, {"納　品　書", "123-2", "R25"}}},
        WalkCase{"ThreeKindsTwoGroups", FullSlipForm::Lines24, 30, 31, k125,
                 {{"納　品　書", "123", "R01"},
                  {"請　求　書", "123", "R01"},
                  {"発注書", "123", "R01"},
                  {"納　品　書", "123-2", "R25"},
                  {"請　求　書", "123-2", "R25"},
                  {"発注書", "123-2", "R25"}}},
        WalkCase{"ThirtySixOnUsualGrid", FullSlipForm::Lines36, 30, 31, k1,
                 {{"納　品　書", "123", "R01"}}},
        WalkCase{"ThirtySixSecondGroup", FullSlipForm::Lines36, 40, 45, k1,
                 {{"納　品　書", "123", "R01"}, {"納　品　書", "123-2", "R37"}}},
        WalkCase{"LastRowEndsTheGrid", FullSlipForm::Lines24, 48, 49, k1,
                 {{"納　品　書", "123", "R01"}, {"納　品　書", "123-2", "R25"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SlipPrintTest, EachPageTotalsItsOwnRows) {
  SmallSlipView v = MakeView(25, 31);
  v.taxKind = kTaxExempt;
  // Only row 25's column 9 changes, so that row's total is told apart from the first page's total.
  v.grid[25][9] = "700";
  TPrintPreview pp;
  PP_PRINT24(pp, v);
  // Row 25 is the only row on the second page. Its total must come out as \700, not as a running
  // sum with the first page.
  ASSERT_EQ(pp.PageCount(), 2);
  EXPECT_NE(FirstText(pp.GetPage(0).List(), "\\2,400"), nullptr);
  EXPECT_NE(FirstText(pp.GetPage(1).List(), "\\700"), nullptr);
}

struct QuestionCase {
  const char* name;
  TaxKind tax;
  const char* text;
};

class ThirtySixQuestion : public SlipPrintTest,
                          public ::testing::WithParamInterface<QuestionCase> {};

TEST_P(ThirtySixQuestion, AskedByTaxKindAndNoEndsTheRun) {
  const QuestionCase& c = GetParam();
  SmallSlipView v = MakeView(2);
  v.taxKind = c.tax;
  TPrintPreview pp;
  // The queued answer is taken by the 36-line question. After No the run ends with no printer
  // dialog, no pages and no PRINT24.INI.
  dialogs_.answers.push_back(MsgResult::No);
  const SmallSlipOutcome no = PP_PRINT36(pp, v);
  EXPECT_FALSE(no.setupPassed);
  EXPECT_FALSE(no.failed);
  EXPECT_EQ(pp.PageCount(), 0);
  ASSERT_EQ(dialogs_.boxes.size(), 1u);  // no printer dialog after No
  EXPECT_EQ(dialogs_.texts()[0], c.text);
  EXPECT_EQ(dialogs_.boxes[0].icon, MsgIcon::Information);
  EXPECT_EQ(dialogs_.boxes[0].buttons, MsgButtons::YesNo);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "PRINT24.INI"));

  // The same preview is reused. It must end with exactly one page, so the run answered No left
  // nothing behind.
  dialogs_.answers.push_back(MsgResult::Yes);
  int busy = 0, repaint = 0;
  SmallSlipHooks hooks;
  hooks.busyCursor = [&] { ++busy; };
  hooks.repaintGrid = [&] { ++repaint; };
  EXPECT_TRUE(PP_PRINT36(pp, v, hooks).setupPassed);
  EXPECT_EQ(pp.PageCount(), 1);
  EXPECT_EQ(busy, 0);     // only the 24-line preview shows the hourglass
  EXPECT_EQ(repaint, 2);  // after Yes and after the accepted dialog
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ThirtySixQuestion,
    ::testing::Values(QuestionCase{"Exempt", kTaxExempt, "非課税伝票(36行)を印刷します。"},
                      QuestionCase{"Included", kTaxIncluded, "内税伝票(36行)を印刷します。"},
                      QuestionCase{"Added", kTaxAdded, "伝票(36行)を印刷します。"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SlipPrintTest, TwentyFourLinesAskNothingAndWriteThePrinterFile) {
  TPrintPreview pp;
  int busy = 0, repaint = 0;
  SmallSlipHooks hooks;
  hooks.busyCursor = [&] { ++busy; };
  hooks.repaintGrid = [&] { ++repaint; };
  EXPECT_TRUE(PP_PRINT24(pp, MakeView(1), hooks).setupPassed);
  ASSERT_EQ(dialogs_.boxes.size(), 1u);
  EXPECT_EQ(dialogs_.boxes[0].kind, "printer");
  EXPECT_EQ(busy, 1);
  EXPECT_EQ(repaint, 1);
  // The printer file holds three CRLF-ended lines, and PAPER repeats the printer's current paper
  // index.
  EXPECT_EQ(Read("PRINT24.INI"), "[ORIENT]=0\r\n[PRINTER]=-1\r\n[PAPER]=" +
                                     std::to_string(Printer::instance().GetPaperSizeIndex()) + "\r\n");
}

TEST_F(SlipPrintTest, CancelledFullSlipSetupLeavesEverything) {
  TPrintPreview pp;
  // A false here cancels the printer dialog. The run then reports neither success nor failure and
  // writes nothing.
  dialogs_.printerSetups.push_back(false);
  const SmallSlipOutcome out = PP_PRINT24(pp, MakeView(3));
  EXPECT_FALSE(out.setupPassed);
  EXPECT_FALSE(out.failed);
  EXPECT_EQ(pp.PageCount(), 0);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "PRINT24.INI"));
}

TEST_F(SlipPrintTest, ContinuousPrintingSkipsTheFullSlipDialogInPrinterBuildOnly) {
  SmallSlipView v = MakeView(2);
  // With this flag the printer build skips the dialog and the ini file and goes straight to
  // out.pdf. The preview below still shows the dialog and writes PRINT24.INI.
  v.ContinuousPrintSkipSetup = true;
  EXPECT_TRUE(PRINT24(v).setupPassed);
  EXPECT_TRUE(dialogs_.boxes.empty());
  EXPECT_FALSE(std::filesystem::exists(dir_ / "PRINT24.INI"));
  EXPECT_TRUE(std::filesystem::exists(dir_ / "out.pdf"));
  TPrintPreview pp;
  PP_PRINT24(pp, v);
  ASSERT_EQ(dialogs_.boxes.size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(dir_ / "PRINT24.INI"));
}

TEST_F(SlipPrintTest, FailedFullSlipJobIsEndedBeforeTheErrorAndTheNextOneWorks) {
  // Pointing the output into a missing folder makes the job fail. The run must end the job
  // (Printing() false) and show one message, so the second run can print.
  Printer::instance().SetOutputFile(dir_ / "no-such-folder" / "out.pdf");
  const SmallSlipOutcome bad = PRINT24(MakeView(3));
  EXPECT_TRUE(bad.failed);
  EXPECT_EQ(dialogs_.texts().size(), 1u);
  EXPECT_FALSE(Printer::instance().Printing());
  Printer::instance().SetOutputFile(dir_ / "out.pdf");
  EXPECT_FALSE(PRINT24(MakeView(3)).failed);
  EXPECT_TRUE(std::filesystem::exists(dir_ / "out.pdf"));
}

TEST_F(SlipPrintTest, FailedPrinterFileStopsTheFullSlipBeforeAnyPage) {
  SetReplaceFaultForTest(ReplaceFault::Write);
  TPrintPreview pp;
  const SmallSlipOutcome out = PP_PRINT24(pp, MakeView(3));
  // The fault is reset before any check, so it cannot carry into later tests even when a check
  // fails.
  SetReplaceFaultForTest(ReplaceFault::None);
  EXPECT_TRUE(out.failed);
  EXPECT_FALSE(out.setupPassed);
  EXPECT_EQ(pp.PageCount(), 0);
  EXPECT_EQ(dialogs_.texts().size(), 1u);
}

TEST_F(SlipPrintTest, RecorderLeftOpenIsReportedAndRecoverable) {
  TPrintPreview pp;
  // A document left open on the recorder makes the run fail. After EndDoc the same preview prints
  // normally and holds one page.
  pp.BeginDoc();
  EXPECT_TRUE(PP_PRINT24(pp, MakeView(3)).failed);
  pp.EndDoc();
  EXPECT_FALSE(PP_PRINT24(pp, MakeView(3)).failed);
  EXPECT_EQ(pp.PageCount(), 1);
}

}  // namespace
}  // namespace vm::test
