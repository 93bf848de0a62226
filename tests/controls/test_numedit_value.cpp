/*
 * Checks the pure text functions behind the number field. Sanitize cuts CP932 input down to a
 * number within the given Limits, and StripLeadingZeros then trims it to the text a write stores.
 * MakeValueText turns a stored value into the text shown under a Format.
 */
#include "controls/numedit_value.h"

#include <gtest/gtest.h>

#include "platform/sjis.h"

namespace vm::numedit {
namespace {

// One Sanitize input given as CP932 bytes, the limits it is cut to, and the text expected after
// StripLeadingZeros.
struct SanitizeCase {
  const char* name;
  std::string input;  // CP932
  Limits limits;
  const char* expected;
};

// Printing only the name makes gtest report a failing case by its name rather than by its bytes.
std::ostream& operator<<(std::ostream& os, const SanitizeCase& c) { return os << c.name; }

class ValueFromText : public ::testing::TestWithParam<SanitizeCase> {};

// What a Text write stores: Sanitize, then StripLeadingZeros.
TEST_P(ValueFromText, Stores) {
  const SanitizeCase& c = GetParam();
  EXPECT_EQ(StripLeadingZeros(Sanitize(c.input, c.limits)), c.expected);
}

// Limits read as {integer digits, decimal digits, minus allowed}, as the cases show: kTwoDecimals
// cuts "5.129" to "5.12", and kNoMinus refuses "-5".
constexpr Limits kDefault{9, 3, true};
constexpr Limits kTwoDecimals{9, 2, true};
constexpr Limits kNoDecimals{9, 0, true};
constexpr Limits kNoMinus{9, 3, false};

// Commas are dropped. Any other character that cannot continue the number ends the text there, so
// "12a3" gives "12". Too many integer digits empty the whole value instead of cutting it. Leading
// zeros count towards the limit before they are stripped, so "0123456789" has ten digits and gives
// "".
INSTANTIATE_TEST_SUITE_P(
    Texts, ValueFromText,
    ::testing::Values(
        SanitizeCase{"CommaDropped", "1,234", kDefault, "1234"},
        SanitizeCase{"FullWidthDigits", sj("１２"), kDefault, "12"},
        SanitizeCase{"FullWidthSignsAndComma", sj("－１，２３４．５"), kDefault, "-1234.5"},
        SanitizeCase{"ExtraDecimalsCut", "5.129", kTwoDecimals, "5.12"},
        SanitizeCase{"NegativeDecimalsCut", "-0.999", kTwoDecimals, "-0.99"},
        SanitizeCase{"PointEndsWithoutDecimals", "12.5", kNoDecimals, "12"},
        SanitizeCase{"TooManyIntegerDigits", "1234567890", kDefault, ""},
        SanitizeCase{"NineDigitsFit", "123456789", kDefault, "123456789"},
        SanitizeCase{"LeadingZerosCountTowardsLimit", "0123456789", kDefault, ""},
        SanitizeCase{"SignNotCounted", "-123456789", kDefault, "-123456789"},
        SanitizeCase{"LeadingZeros", "0012", kDefault, "12"},
        SanitizeCase{"AllZeros", "000", kDefault, "0"},
        SanitizeCase{"BarePoint", ".5", kDefault, "0.5"},
        SanitizeCase{"MinusBarePoint", "-.5", kDefault, "-0.5"},
        SanitizeCase{"TrailingZeroDecimalsKept", "0.50", kDefault, "0.50"},
        SanitizeCase{"LoneMinus", "-", kDefault, "-"},
        SanitizeCase{"MinusRefused", "-5", kNoMinus, ""},
        SanitizeCase{"MinusLaterEnds", "12-3", kDefault, "12"},
        SanitizeCase{"MinusAfterCommaEnds", ",-5", kDefault, ""},
        SanitizeCase{"SecondPointEnds", "1.2.3", kDefault, "1.2"},
        SanitizeCase{"Letter", "abc", kDefault, ""},
        SanitizeCase{"Blank", " 5", kDefault, ""},
        SanitizeCase{"YenMark", "\\100", kDefault, ""},
        SanitizeCase{"LetterEndsDigits", "12a3", kDefault, "12"},
        SanitizeCase{"KanjiEnds", sj("12円3"), kDefault, "12"},
        SanitizeCase{"LoneLeadByteEnds", "12\x82", kDefault, "12"},
        SanitizeCase{"Empty", "", kDefault, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// {} groups thousands. With the second flag set and 2 decimals, "5" pads to "5.00" and an empty
// value to "0.00". With the third flag set instead, an empty value shows "0" and a lone minus
// shows "-0". With no flags chosen, "", "-" and "0." come back unchanged.
TEST(MakeValueText, Formats) {
  struct {
    const char* value;
    Format format;
    const char* expected;
  } const cases[] = {
      {"1234", {}, "1,234"},
      {"1234567", {}, "1,234,567"},
      {"123", {}, "123"},
      {"-1234.5", {}, "-1,234.5"},
      {"1234", {false, false, false, 3}, "1234"},
      {"5", {true, true, false, 2}, "5.00"},
      {"5.1", {true, true, false, 2}, "5.10"},
      {"", {true, true, false, 2}, "0.00"},
      {"5", {true, true, false, 0}, "5"},
      {"", {true, false, true, 2}, "0"},
      {"-", {true, false, true, 2}, "-0"},
      {"", {}, ""},
      {"-", {}, "-"},
      {"0.", {}, "0."},
  };
  // The cases have no names, so the value is streamed to tell a failure apart.
  for (const auto& c : cases) {
    EXPECT_EQ(MakeValueText(c.value, c.format), c.expected) << c.value;
  }
}

}  // namespace
}  // namespace vm::numedit
