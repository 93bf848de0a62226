/*
 * Tests the cell-painting helpers, which format numbers and place text in a cell rectangle. Number
 * formatting and colour choice are checked on plain strings. Placement is checked against the
 * single rectangle kRect, so each expected x and y can be traced from its edges and the text width
 * the test passes in.
 */
#include "settings/cellpaint.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vm {
namespace {

struct CommaCase {
  const char* text;
  int decimals;
  std::optional<std::string> want;
};

class StrCommaTest : public ::testing::TestWithParam<CommaCase> {};

TEST_P(StrCommaTest, FormatsByEditorDecimals) {
  const CommaCase& c = GetParam();
  // Values are rounded to the decimal count (0.125 with 2 gives 0.13, -1234.5678 with 3 gives
  // -1,234.568) and trailing zeros are dropped (2.50 gives 2.5). Empty text passes through as
  // empty. Text that is not a plain number gives nullopt, and that includes text that already
  // holds commas.
  EXPECT_EQ(STR_COMMA(c.text, c.decimals), c.want) << c.text << " / " << c.decimals;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StrCommaTest,
    ::testing::Values(CommaCase{"1234567.5", 2, "1,234,567.5"}, CommaCase{"-3", 2, "-3"},
                      CommaCase{"0.125", 3, "0.125"}, CommaCase{"0.125", 2, "0.13"},
                      CommaCase{"1000", 2, "1,000"}, CommaCase{"0", 2, "0"},
                      CommaCase{"-1234.5678", 3, "-1,234.568"}, CommaCase{"2.50", 2, "2.5"},
                      CommaCase{"", 2, ""}, CommaCase{"12a", 2, std::nullopt},
                      CommaCase{"1,000", 2, std::nullopt}));

const CellRect kRect{100, 20, 180, 44};  // 80 wide

struct MigiCase {
  const char* text;
  std::optional<uint32_t> color;
};

class MigiyoseTest : public ::testing::TestWithParam<MigiCase> {};

TEST_P(MigiyoseTest, RightAlignsAndColours) {
  // In the cases, text with a decimal point is fuchsia even when it is negative, a negative whole
  // number is red, and anything else has no colour. x is the right edge 180 minus the width 30
  // minus a 4-pixel margin, and y is the top 20 plus 4.
  const CellPaint p = MIGIYOSE(kRect, GetParam().text, 30);
  EXPECT_EQ(p.text, GetParam().text);
  EXPECT_EQ(p.fontColor, GetParam().color) << GetParam().text;
  EXPECT_EQ(p.x, 180 - 30 - 4);
  EXPECT_EQ(p.y, 24);
}

INSTANTIATE_TEST_SUITE_P(Cases, MigiyoseTest,
                         ::testing::Values(MigiCase{"-1,200", kPaintRed},
                                           MigiCase{"1.5", kPaintFuchsia},
                                           MigiCase{"-1.5", kPaintFuchsia},
                                           MigiCase{"1,200", std::nullopt},
                                           MigiCase{"", std::nullopt}));

TEST(CellPaint, PaintColoursAreRedAndFuchsia) {
  EXPECT_EQ(kPaintRed, 0x0000FFu);       // 0x00BBGGRR
  EXPECT_EQ(kPaintFuchsia, 0xFF00FFu);
}

TEST(CellPaint, CenteredTruncatesHalfTheSpareWidth) {
  // 80 − 31 = 49 spare pixels: 24 to the left.
  const CellPaint p = CENTERYOSE(kRect, "abc", 31);
  // 100 + 49/2 with integer division gives 124.
  EXPECT_EQ(p.x, 124);
  EXPECT_EQ(p.y, 24);
  EXPECT_FALSE(p.fontColor.has_value());
  // A text wider than the cell starts left of it (clipped by the painter): −(11/2) = −5.
  EXPECT_EQ(CENTERYOSE(kRect, "wide", 91).x, 95);
}

struct ParCase {
  const char* text;
  std::optional<std::string> want;
};

class CenterParTest : public ::testing::TestWithParam<ParCase> {};

TEST_P(CenterParTest, ShowsPercentWithOneDecimal) {
  // The value is shown with one decimal and a percent sign, rounded (-5.25 gives -5.3). Empty text
  // stays empty, and a non-number gives nullopt.
  EXPECT_EQ(CENTERPAR_TEXT(GetParam().text), GetParam().want) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Cases, CenterParTest,
                         ::testing::Values(ParCase{"12.34", "12.3%"}, ParCase{"", ""},
                                           ParCase{"0", "0.0%"}, ParCase{"100", "100.0%"},
                                           ParCase{"1234.56", "1234.6%"},
                                           ParCase{"-5.25", "-5.3%"},
                                           ParCase{"x", std::nullopt}));

TEST(CellPaint, CenterParDrawsCentredOrBlank) {
  auto p = CENTERPAR(kRect, "12.34", 40);
  ASSERT_TRUE(p.has_value());
  EXPECT_EQ(p->text, "12.3%");
  // 120 is the left edge 100 plus half of the 40 spare pixels. A blank value still yields a paint
  // with empty text, but a non-number yields no paint, so nothing is drawn.
  EXPECT_EQ(p->x, 120);
  auto blank = CENTERPAR(kRect, "", 0);
  ASSERT_TRUE(blank.has_value());
  EXPECT_EQ(blank->text, "");
  EXPECT_FALSE(CENTERPAR(kRect, "abc", 0).has_value());
}

}  // namespace
}  // namespace vm
