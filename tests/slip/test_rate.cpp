// Rate conversion: the price rule and the two commands with their messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scripted_dialogs.h"
#include "platform/sjis.h"
#include "platform/stringgrid.h"
#include "slip/calc.h"
#include "slip/ratecalc.h"

namespace vm {
namespace {

// --- The price rule ---------------------------------------------------------------------

struct PriceCase {
  const char* cost;
  const char* rate;
  const char* digits;
  const char* price;  // nullptr: the conversion fails
};

void PrintTo(const PriceCase& c, std::ostream* os) {
  *os << c.cost << " x " << c.rate << " digits '" << c.digits << "'";
}

class RatePriceTest : public ::testing::TestWithParam<PriceCase> {};

// A failed conversion must still carry a non-empty error text. A successful price is compared as
// text, so "1542" and "1542.0" would count as different results.
TEST_P(RatePriceTest, Price) {
  const auto& c = GetParam();
  RatePriceResult r = RatePrice(c.cost, c.rate, c.digits);
  if (!c.price) {
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.empty());
    return;
  }
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.price, c.price);
}

// Read across the table, digits n zeroes the lowest n integer digits of the price with its
// fraction cut, but always keeps the leading digit. That result is used only if it is strictly
// above the cost; otherwise the cut price stands. For example, 1234 × 1.25 = 1542.5: digits 2
// gives 1500, which is above 1234 and is kept, while digits 3 gives 1000, so 1542 is used. Empty
// digits keep up to two decimals.
INSTANTIATE_TEST_SUITE_P(
    Digits, RatePriceTest,
    ::testing::Values(
        // 1234 × 1.25 = 1542.5 with every kind of rounding digits
        PriceCase{"1234", "1.25", "", "1542.5"},
        PriceCase{"1234", "1.25", "0", "1542"},
        PriceCase{"1234", "1.25", "1", "1540"},
        PriceCase{"1234", "1.25", "2", "1500"},
        PriceCase{"1234", "1.25", "3", "1542"},  // 1000 would not be above the cost
        PriceCase{"1234", "1.25", "4", "1542"},
        PriceCase{"1234", "1.25", "9", "1542"},
        PriceCase{"1234", "1.05", "2", "1295"},  // 1295.7: 1200 is not above 1234
        PriceCase{"800", "1.5", "3", "1000"},
        PriceCase{"800", "1.5", "4", "1000"},    // first digit kept: 1000 > 800
        PriceCase{"1200", "1.5", "5", "1800"},   // 1000 is not above 1200
        PriceCase{"1000", "1", "3", "1000"},     // equal to the cost is not above it
        PriceCase{"100.5", "1.5", "0", "150"},   // 150.75 cut
        PriceCase{"100.5", "1.5", "", "150.75"},
        PriceCase{"1.23", "1.111", "", "1.36"},  // 1.36653 -> 1.3665 -> cut
        PriceCase{"99.99", "1.001", "", "100.09"},  // 100.08999 is money 100.09 first
        PriceCase{"1.15", "100", "", "115"},     // exact, no binary artefact
        PriceCase{"3000000000", "1", "", "3000000000"},
        // failures
        PriceCase{"3000000000", "1", "0", nullptr},  // beyond 32 bits with digits set
        PriceCase{"abc", "1.25", "", nullptr},
        PriceCase{"1234", "-", "", nullptr},
        PriceCase{"999999999999", "999999", "", nullptr},  // beyond the money range
        PriceCase{"1234", "1.25", "-", nullptr}));

// --- The commands -----------------------------------------------------------------------

struct Calls {
  // Counts runs of the recalculation hook. It stays 0 whenever a command is refused, cancelled or
  // fails.
  int keisan = 0;
  // Counts calls of the focus hook; only the all-lines command is expected to make one.
  int focusName1 = 0;
  // Every price text handed to showPrice, in call order.
  std::vector<std::string> shown;
};

// The hooks capture calls by reference, so calls must outlive every command run with them. Each
// test builds fresh hooks but shares one set of counters.
RateConversionHooks hooksFor(Calls& calls) {
  RateConversionHooks h;
  h.keisan = [&calls] { ++calls.keisan; };
  h.focusName1 = [&calls] { ++calls.focusName1; };
  h.showPrice = [&calls](const std::string& p) { calls.shown.push_back(p); };
  return h;
}

class RateCommandTest : public ::testing::Test {
 protected:
  // 12 columns by 31 rows, with row 0 left unfilled. Rows 1 to 4 hold a numeric cost, an empty
  // cost, a one-space cost and a second numeric cost. The current cell starts at row 1 in the
  // quantity column, so the editor is not on the price column.
  RateCommandTest() : grid(12, 31) {
    setLine(1, "1234", "10");
    setLine(2, "", "20");
    setLine(3, " ", "30");
    setLine(4, "800", "40");
    grid.setRow(1);
    grid.setCol(kCalcColQuantity);
  }
  // Writes one line's unit cost and unit price; every other column stays empty.
  void setLine(int row, const char* cost, const char* price) {
    grid.setCell(kCalcColUnitCost, row, cost);
    grid.setCell(kCalcColUnitPrice, row, price);
  }
  // The unit price cell is the only cell the commands are checked to write.
  std::string price(int row) const { return grid.cell(kCalcColUnitPrice, row); }

  // Records every message box and beep. Once the scripted answers run out, a question in these
  // tests lets the command go ahead.
  ScriptedDialogs dlg;
  StringGrid grid;
  Calls calls;
};

// Each case breaks one precondition: a hidden grid (refused silently), an empty rate, an editor
// without focus, or a row whose cost is empty. Every refusal returns NotRun before any question,
// writes nothing, calls no hook and does not beep.
TEST_F(RateCommandTest, CurrentLineRefusals) {
  struct Case {
    const char* rate;
    bool visible, editor;
    int row;
    const char* message;  // nullptr: silent
  } cases[] = {
      {"1.25", false, true, 1, nullptr},
      {"", true, true, 1, "掛率が設定されていません。\r\n"},
      {"1.25", true, false, 1, "グリッドにフォーカスがありません。\r\n"},
      {"1.25", true, true, 2, "原単価が未入力です。\r\n"},
  };
  for (const auto& c : cases) {
    // The dialogs are cleared per case so each case's boxes are checked alone. The counters are
    // not cleared, so a final keisan of 0 covers all four cases.
    dlg.clear();
    grid.setRow(c.row);
    // The digits "2" are valid in every case, so only the field named by the case can cause the
    // refusal.
    EXPECT_EQ(N24Click(grid, c.rate, "2", c.visible, c.editor, hooksFor(calls)), RateRun::NotRun);
    if (c.message) {
      ASSERT_EQ(dlg.texts(), std::vector<std::string>{c.message});
      EXPECT_EQ(dlg.boxes[0].icon, MsgIcon::Information);
      EXPECT_EQ(dlg.boxes[0].buttons, MsgButtons::Ok);
    } else {
      EXPECT_TRUE(dlg.boxes.empty());
    }
  }
  EXPECT_EQ(price(1), "10");
  EXPECT_EQ(price(2), "20");
  EXPECT_EQ(calls.keisan, 0);
  EXPECT_EQ(dlg.beeps, 0);
}

TEST_F(RateCommandTest, CurrentLineAsksThenConverts) {
  // The first run answers No to the question, so the price stays 10 and the return value is
  // Cancelled.
  dlg.answers = {MsgResult::No};
  EXPECT_EQ(N24Click(grid, "1.25", "2", true, true, hooksFor(calls)), RateRun::Cancelled);
  ASSERT_EQ(dlg.texts(), std::vector<std::string>{"掛率=1.25 丸め桁=2 で現在行を変換します。\r\n"});
  EXPECT_EQ(dlg.boxes[0].buttons, MsgButtons::YesNo);
  EXPECT_EQ(dlg.boxes[0].icon, MsgIcon::Information);
  EXPECT_EQ(price(1), "10");

  // With no answer left the command converts: 1234 × 1.25 = 1542.5, cut to 1542, and two digits
  // give 1500, which is above 1234.
  dlg.clear();
  EXPECT_EQ(N24Click(grid, "1.25", "2", true, true, hooksFor(calls)), RateRun::Converted);
  EXPECT_EQ(price(1), "1500");
  EXPECT_EQ(price(4), "40");  // only the current line
  EXPECT_EQ(calls.keisan, 1);
  EXPECT_EQ(dlg.beeps, 1);
  EXPECT_TRUE(calls.shown.empty());  // the editor is not on the price column

  // With the editor on the price column, the new price is also passed to showPrice. Empty digits
  // keep 1542.5, and the question shows nothing after the digits' equals sign.
  grid.setCol(kCalcColUnitPrice);
  EXPECT_EQ(N24Click(grid, "1.25", "", true, true, hooksFor(calls)), RateRun::Converted);
  EXPECT_EQ(dlg.texts().back(), "掛率=1.25 丸め桁= で現在行を変換します。\r\n");
  EXPECT_EQ(price(1), "1542.5");
  EXPECT_EQ(calls.shown, std::vector<std::string>{"1542.5"});
}

// Row 3's cost is a single space. Unlike row 2's empty cost, which is refused, it writes no price
// but still counts as converted, recalculating once and beeping once.
TEST_F(RateCommandTest, CurrentLineWithBlankCostOnlyRecalculates) {
  grid.setRow(3);
  EXPECT_EQ(N24Click(grid, "1.25", "", true, true, hooksFor(calls)), RateRun::Converted);
  EXPECT_EQ(price(3), "30");
  EXPECT_EQ(calls.keisan, 1);
  EXPECT_EQ(dlg.beeps, 1);
}

TEST_F(RateCommandTest, CurrentLineErrorEndsWithoutRecalculation) {
  // This cost does not parse, so the question box is followed by an error box. Nothing is written,
  // and there is no recalculation and no beep.
  setLine(1, "12a", "10");
  EXPECT_EQ(N24Click(grid, "1.25", "", true, true, hooksFor(calls)), RateRun::Failed);
  ASSERT_EQ(dlg.boxes.size(), 2u);
  EXPECT_EQ(dlg.boxes[1].icon, MsgIcon::Error);
  EXPECT_EQ(price(1), "10");
  EXPECT_EQ(calls.keisan, 0);
  EXPECT_EQ(dlg.beeps, 0);
}

TEST_F(RateCommandTest, AllLinesConvertLinesWithACost) {
  // With rate 1.5 and digits 3: row 1 gives 1851, because 1000 is not above 1234; row 4 gives 800
  // × 1.5 = 1200, rounded to 1000, which is above 800. Rows with an empty or blank cost are passed
  // over rather than refusing the run. Focus, recalculation and beep each happen once for the
  // whole run.
  EXPECT_EQ(KAKERITU_ALL(grid, "1.5", "3", hooksFor(calls)), RateRun::Converted);
  ASSERT_EQ(dlg.texts(), std::vector<std::string>{"掛率=1.5 丸め桁=3 で一括変換します。\r\n"});
  EXPECT_EQ(dlg.boxes[0].buttons, MsgButtons::YesNo);
  EXPECT_EQ(price(1), "1851");  // 1851: 1000 is not above 1234
  EXPECT_EQ(price(2), "20");
  EXPECT_EQ(price(3), "30");
  EXPECT_EQ(price(4), "1000");
  EXPECT_EQ(calls.focusName1, 1);
  EXPECT_EQ(calls.keisan, 1);
  EXPECT_EQ(dlg.beeps, 1);
}

TEST_F(RateCommandTest, AllLinesRefusedOrCancelled) {
  // An empty rate is refused before any question. After that, a No answer cancels with nothing
  // written and no hook called.
  EXPECT_EQ(KAKERITU_ALL(grid, "", "3", hooksFor(calls)), RateRun::NotRun);
  EXPECT_EQ(dlg.texts(), std::vector<std::string>{"掛率が設定されていません。\r\n"});
  dlg.clear();
  dlg.answers = {MsgResult::No};
  EXPECT_EQ(KAKERITU_ALL(grid, "1.5", "3", hooksFor(calls)), RateRun::Cancelled);
  EXPECT_EQ(price(1), "10");
  EXPECT_EQ(price(4), "40");
  EXPECT_EQ(calls.focusName1, 0);
  EXPECT_EQ(calls.keisan, 0);
  EXPECT_EQ(dlg.beeps, 0);
}

TEST_F(RateCommandTest, AllLinesErrorKeepsWhatWasWritten) {
  // Rows are converted top down. Row 1 is already 1851 (1234 × 1.5 exactly) when row 2's cost "x"
  // fails. Later rows keep their old prices, and no recalculation or beep follows the failure.
  setLine(2, "x", "20");
  EXPECT_EQ(KAKERITU_ALL(grid, "1.5", "", hooksFor(calls)), RateRun::Failed);
  EXPECT_EQ(price(1), "1851");
  EXPECT_EQ(price(2), "20");
  EXPECT_EQ(price(4), "40");  // after the failure nothing more is converted
  EXPECT_EQ(dlg.boxes.back().icon, MsgIcon::Error);
  EXPECT_EQ(calls.keisan, 0);
  EXPECT_EQ(dlg.beeps, 0);
}

}  // namespace
}  // namespace vm
