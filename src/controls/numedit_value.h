// The value rules of the numeric entry control, apart from the widget: how any text becomes a
// permitted value text and how a value text is formatted for display. The value text is plain
// ASCII: an optional leading "-", integer digits without leading zeros, optionally "." and
// decimals; no separators, marks or full-width characters.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace vm::numedit {

struct Limits {
  int integerLength = 9;  // integer digits allowed, the sign not counted
  int decimalLength = 3;  // decimals allowed; 0 forbids the point
  bool minus = true;      // negative values allowed
};

// CP932 text: full-width digits, "－" and "．" become ASCII, "，" is dropped; any other
// double-byte character, or a lead byte without its second byte, ends the text.
std::string ConvertFullWidth(std::string_view sjis);

// Any CP932 text to a permitted value text (leading zeros kept): the walk ends at the first
// character that cannot belong to a number; extra decimals are cut without rounding; more
// integer digits than allowed give the empty text.
std::string Sanitize(std::string_view sjis, const Limits& limits);

// The value a paste gives when the whole CP932 text belongs to one number that fits: every
// character is a digit, "," or the point and sign where Sanitize takes them (full-width forms
// as the ordinary ones), the decimals fit and so do the integer digits (leading zeros not
// counted). Leading zeros are stripped. Nothing when any part would be left out or cut.
std::optional<std::string> TakeWhole(std::string_view sjis, const Limits& limits);

// 007 -> 7, 000 -> 0, .5 -> 0.5, -.5 -> -0.5; 0.50 and a lone "-" stay as they are.
std::string StripLeadingZeros(std::string_view value);

struct Parts {
  std::string sign;      // "" or "-"
  std::string integer;   // digits
  std::string point;     // "" or "."
  std::string decimals;  // digits
};
Parts SplitParts(std::string_view value);
std::string JoinParts(const Parts& parts);

// "1234567" -> "1,234,567".
std::string GroupThousands(std::string_view digits);

struct Format {
  bool comma = true;          // group the integer digits by three
  bool decimalFixed = false;  // always exactly decimalLength decimals
  bool integerFixed = false;  // an empty integer part shows as "0"
  int decimalLength = 3;
};

// The value text formatted for display, without marks.
std::string MakeValueText(std::string_view value, const Format& format);

}  // namespace vm::numedit
