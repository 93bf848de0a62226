/*
 * Formats doubles and fixed-point Currency values by turning each into a string of decimal digits
 * (Decimal) and doing every rounding and placement on those digits, so no binary rounding error
 * reaches the text. Picture formatting splits a pattern into positive, negative and zero sections,
 * measures the chosen section (Picture) and then walks it, placing digits. The %n formatter and
 * FloatToStr build their text from the same digit accessors. Non-finite doubles become fixed words
 * before any of this. The parsers trim blanks and accept only plain decimal syntax, returning
 * false or a default rather than throwing.
 */
#include "platform/numfmt.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace vm {
namespace {

// A decimal number: |value| = 0.d1 d2 d3 ... × 10^point, digits without leading or trailing
// zeros (empty for zero). Rounding works on these digits, never on binary values.
struct Decimal {
  bool negative = false;
  std::string digits;
  // Where the point falls relative to digits: 12.5 is digits "125" with point 2, and 0.05 is "5"
  // with point -1.
  int point = 0;

  bool isZero() const { return digits.empty(); }

  // Each leading zero stripped lowers point by one, so the value is kept; an all-zero string
  // becomes the one zero form, with point 0.
  void trim() {
    size_t lead = 0;
    while (lead < digits.size() && digits[lead] == '0') ++lead;
    digits.erase(0, lead);
    point -= static_cast<int>(lead);
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    if (digits.empty()) point = 0;
  }

  // Half away from zero at the given number of decimals.
  void roundTo(int decimals) {
    // cut is the index of the first dropped digit. 12.345 ("12345", point 2) rounded to 2 decimals
    // has cut 4; the '5' rounds up to "1235", that is 12.35. For 9.96 to 1 decimal the carry turns
    // "99" into "00", so a '1' is put in front and point grows to 2: the result is 10.
    const long cut = static_cast<long>(point) + decimals;
    if (cut >= static_cast<long>(digits.size())) return;
    // The first held digit lies at least two places below the last kept one, so the value is under
    // half a unit and rounds to zero; 0.004 to 1 decimal is 0.
    if (cut < 0) {
      digits.clear();
      point = 0;
      return;
    }
    // Only the first dropped digit decides, and it is read on the magnitude, so ties go away from
    // zero for negative values too.
    const bool up = digits[static_cast<size_t>(cut)] >= '5';
    digits.resize(static_cast<size_t>(cut));
    if (up) {
      size_t i = digits.size();
      while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
      if (i == 0) {
        digits.insert(digits.begin(), '1');
        ++point;
      } else {
        ++digits[i - 1];
      }
    }
    // Dropping digits, or a carry, can leave trailing zeros ("120" from "1203"), which trim
    // removes.
    trim();
  }

  // The integer digits, without leading zeros ("" for a value below 1).
  std::string integerDigits() const {
    if (point <= 0) return {};
    // Padded with zeros when point is past the held digits: "12" with point 4 gives "1200".
    std::string s = digits.substr(0, std::min(digits.size(), static_cast<size_t>(point)));
    s.append(static_cast<size_t>(point) - s.size(), '0');
    return s;
  }

  // The first n digits after the point.
  std::string fractionDigits(int n) const {
    std::string s;
    for (int k = 0; k < n; ++k) {
      // Places before the first held digit (a negative index) and after the last one read as
      // zeros: 0.05 with n = 3 gives "050".
      const long index = static_cast<long>(point) + k;
      s.push_back(index < 0 || index >= static_cast<long>(digits.size())
                      ? '0'
                      : digits[static_cast<size_t>(index)]);
    }
    return s;
  }
};

// The shortest decimal that reads back as the same double: the number the user typed.
Decimal toDecimal(double value) {
  Decimal d;
  // -0.0 is marked negative as well; every writer checks isZero before it writes a minus sign.
  d.negative = std::signbit(value);
  char buf[64];
  // Without a precision, to_chars gives the shortest text that reads back as the same value. 125
  // comes out as "1.25e+02", which gives digits "125" and point 3 (exponent + 1).
  const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
  const std::string_view text(buf, static_cast<size_t>(res.ptr - buf));
  const size_t e = text.find('e');
  for (size_t i = 0; i < e; ++i)
    if (text[i] != '.') d.digits.push_back(text[i]);
  int exponent = 0;
  // from_chars for int rejects a leading '+', so the sign of the exponent is stepped over.
  std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(),
                  exponent);
  d.point = exponent + 1;
  d.trim();
  return d;
}

Decimal toDecimal(Currency value) {
  Decimal d;
  d.negative = value.raw < 0;
  // Negated in unsigned arithmetic, so even the most negative raw value has a magnitude.
  const uint64_t magnitude =
      d.negative ? 0 - static_cast<uint64_t>(value.raw) : static_cast<uint64_t>(value.raw);
  d.digits = std::to_string(magnitude);
  // Four decimal places: raw 12345 gives point 1, that is 1.2345.
  d.point = static_cast<int>(d.digits.size()) - 4;
  d.trim();
  return d;
}

std::string notANumber(double value) {
  if (std::isnan(value)) return "NAN";
  return value < 0 ? "-INF" : "INF";
}

// Splits a picture into its sections at ";" outside quotes.
std::vector<std::string_view> sections(std::string_view pattern) {
  // A ';' inside quotes belongs to the text, and an unclosed quote carries the rest of the pattern
  // into the current section; a pattern without ';' is one section.
  std::vector<std::string_view> out;
  size_t start = 0;
  char quote = 0;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == ';') {
      out.push_back(pattern.substr(start, i - start));
      start = i + 1;
    }
  }
  out.push_back(pattern.substr(start));
  return out;
}

// Measures one section: the 0/# placeholders before the first point, how many integer digits are
// forced, the most and the fewest decimals, whether a ',' asks for grouping, and where the point
// is.
struct Picture {
  int intPlaceholders = 0;
  int minInt = 0;
  int maxDec = 0;
  int minDec = 0;
  bool grouping = false;
  size_t pointAt = std::string_view::npos;
};

Picture analyse(std::string_view section) {
  Picture p;
  char quote = 0;
  int firstZero = -1;
  for (size_t i = 0; i < section.size(); ++i) {
    const char c = section[i];
    if (quote) {
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '.') {
      if (p.pointAt == std::string_view::npos) p.pointAt = i;
    } else if (p.pointAt == std::string_view::npos) {
      if (c == '0' || c == '#') {
        if (c == '0' && firstZero < 0) firstZero = p.intPlaceholders;
        ++p.intPlaceholders;
      } else if (c == ',') {
        p.grouping = true;
      }
    } else if (c == '0' || c == '#') {
      ++p.maxDec;
      // minDec reaches the last '0' after the point, so "0.0#0#" keeps at least three decimals.
      if (c == '0') p.minDec = p.maxDec;
    }
  }
  // Every integer placeholder from the first '0' on forces a digit: "#0#" gives minInt 2.
  if (firstZero >= 0) p.minInt = p.intPlaceholders - firstZero;
  return p;
}

void appendGrouped(std::string& out, const std::string& digits, size_t from, size_t to,
                   bool grouping) {
  for (size_t i = from; i < to; ++i) {
    out.push_back(digits[i]);
    // Counted from the end of the whole string, not of the range appended, so pieces appended one
    // at a time still get their separators as one number: "1234567" gets a comma after the 1 and
    // another after the 4.
    const size_t position = digits.size() - 1 - i;  // counted from the point
    if (grouping && position > 0 && position % 3 == 0) out.push_back(',');
  }
}

std::string formatSection(std::string_view section, Decimal value, bool withSign) {
  const Picture pic = analyse(section);
  // Rounded before the integer digits are taken, so a carry reaches them: 9.96 with "0.0" shows
  // "10.0".
  value.roundTo(pic.maxDec);
  std::string intDigits = value.integerDigits();
  if (static_cast<int>(intDigits.size()) < pic.minInt)
    intDigits.insert(0, static_cast<size_t>(pic.minInt) - intDigits.size(), '0');
  std::string frac = value.fractionDigits(pic.maxDec);
  while (static_cast<int>(frac.size()) > pic.minDec && frac.back() == '0') frac.pop_back();

  std::string out;
  if (withSign && value.negative && !value.isZero()) out.push_back('-');
  const size_t intLen = intDigits.size();
  bool intWritten = false;
  // Writes the whole integer part at most once. It is needed when the point or the end of the
  // section comes before any integer placeholder has written the digits.
  auto writeRemainingInt = [&] {
    if (!intWritten) appendGrouped(out, intDigits, 0, intLen, pic.grouping);
    intWritten = true;
  };
  int placeholder = 0;  // integer placeholders seen
  int decimalIndex = 0;
  bool inFraction = false;
  char quote = 0;
  for (size_t i = 0; i < section.size(); ++i) {
    const char c = section[i];
    if (quote) {
      if (c == quote) quote = 0;
      else out.push_back(c);
      continue;
    }
    if (c == '"' || c == '\'') {
      quote = c;
    } else if (!inFraction && i == pic.pointAt) {
      writeRemainingInt();
      inFraction = true;
      // The point is written only when a decimal is left, so 2 with "0.##" shows "2".
      if (!frac.empty()) out.push_back('.');
    } else if (c == '0' || c == '#') {
      if (!inFraction) {
        // The placeholder's place counted from the right, from 0. With "#,##0" and 1234567, the
        // first placeholder (place 3) writes "1,234," and the other three write 5, 6 and 7.
        const size_t position = static_cast<size_t>(pic.intPlaceholders - 1 - placeholder);
        if (placeholder == 0) {
          // The first placeholder takes every digit the picture has no room for.
          if (intLen > position) appendGrouped(out, intDigits, 0, intLen - position, pic.grouping);
          intWritten = true;
        } else if (position < intLen) {
          appendGrouped(out, intDigits, intLen - 1 - position, intLen - position, pic.grouping);
        }
        ++placeholder;
      } else {
        // Decimal placeholders past the trimmed fraction write nothing.
        if (decimalIndex < static_cast<int>(frac.size())) out.push_back(frac[static_cast<size_t>(decimalIndex)]);
        ++decimalIndex;
      }
    } else if (c == ',' && !inFraction) {
      // grouping is decided by the picture as a whole
    } else if (c == '.') {
      // a second point is ignored
    } else {
      out.push_back(c);
    }
  }
  // A section without a point writes its integer digits here if no placeholder did.
  if (!inFraction) writeRemainingInt();
  return out;
}

std::string formatFloat(std::string_view pattern, const Decimal& value) {
  if (pattern.empty()) {
    // An empty pattern writes every held digit, with no rounding and no grouping.
    Decimal plain = value;
    std::string out = plain.negative && !plain.isZero() ? "-" : "";
    const std::string intDigits = plain.integerDigits();
    out += intDigits.empty() ? "0" : intDigits;
    const int decimals = std::max(0, static_cast<int>(plain.digits.size()) - plain.point);
    if (decimals > 0) out += "." + plain.fractionDigits(decimals);
    return out;
  }
  const std::vector<std::string_view> parts = sections(pattern);
  std::string_view section = parts[0];
  bool withSign = true;
  // The negative section is used only when it is given and not empty, and it brings its own sign
  // text, so no minus sign is added.
  if (value.negative && !value.isZero() && parts.size() >= 2 && !parts[1].empty()) {
    section = parts[1];
    withSign = false;
  }
  Decimal rounded = value;
  rounded.roundTo(analyse(section).maxDec);
  // The zero section is chosen by the value rounded to the decimals of the section that would
  // otherwise be used. It is formatted from a zero, so its placeholders show zeros.
  if (rounded.isZero() && parts.size() >= 3 && !parts[2].empty())
    return formatSection(parts[2], Decimal{}, false);
  return formatSection(section, value, withSign);
}

struct NumberField {
  bool leftAlign = false;
  int width = 0;
  // Two decimals when the field has no '.'.
  int precision = 2;
};

// Format's "%[-][width][.precision]n" for one value; text around the one field is kept.
std::string formatN(std::string_view pattern, const Decimal& value) {
  std::string out;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c != '%') {
      out.push_back(c);
      continue;
    }
    if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
      out.push_back('%');
      ++i;
      continue;
    }
    NumberField field;
    size_t j = i + 1;
    if (j < pattern.size() && pattern[j] == '-') {
      field.leftAlign = true;
      ++j;
    }
    while (j < pattern.size() && pattern[j] >= '0' && pattern[j] <= '9')
      field.width = std::min(field.width * 10 + (pattern[j++] - '0'), 1000);
    if (j < pattern.size() && pattern[j] == '.') {
      ++j;
      field.precision = 0;  // "%.n" is no decimals
      while (j < pattern.size() && pattern[j] >= '0' && pattern[j] <= '9')
        field.precision = std::min(field.precision * 10 + (pattern[j++] - '0'), 18);
    }
    if (j >= pattern.size() || (pattern[j] != 'n' && pattern[j] != 'N')) {
      // Not a number field: the text read so far is copied, and the loop resumes at the character
      // that stopped it, which is then copied as well, so "%5d" stays "%5d".
      out.append(pattern.substr(i, j - i));  // not a number field: kept as written
      i = j - 1;
      continue;
    }
    Decimal v = value;
    v.roundTo(field.precision);
    std::string text = v.negative && !v.isZero() ? "-" : "";
    std::string intDigits = v.integerDigits();
    if (intDigits.empty()) intDigits = "0";
    // %n always groups: 1234.5 with "%.1n" gives "1,234.5".
    appendGrouped(text, intDigits, 0, intDigits.size(), true);
    if (field.precision > 0) text += "." + v.fractionDigits(field.precision);
    const size_t width = static_cast<size_t>(field.width);
    if (text.size() < width) {
      if (field.leftAlign) text.append(width - text.size(), ' ');
      else text.insert(0, width - text.size(), ' ');
    }
    out += text;
    i = j;
  }
  return out;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::string FormatFloat(std::string_view pattern, double value) {
  if (!std::isfinite(value)) return notANumber(value);
  return formatFloat(pattern, toDecimal(value));
}

std::string FormatFloat(std::string_view pattern, Currency value) {
  return formatFloat(pattern, toDecimal(value));
}

std::string FormatN(std::string_view pattern, double value) {
  if (!std::isfinite(value)) return notANumber(value);
  return formatN(pattern, toDecimal(value));
}

std::string FormatN(std::string_view pattern, Currency value) {
  return formatN(pattern, toDecimal(value));
}

std::string FloatToStr(double value) {
  if (!std::isfinite(value)) return notANumber(value);
  Decimal d = toDecimal(value);
  // roundTo takes a number of decimals, and 15 - point decimals leave 15 significant digits. 0.1 +
  // 0.2, held as 0.30000000000000004, becomes 0.3.
  d.roundTo(15 - d.point);
  if (d.isZero()) return "0";
  std::string out = d.negative ? "-" : "";
  // Exponent form beyond 15 integer digits or below 0.0001: 0.00001 has point -4 and gives "1E-5".
  if (d.point > 15 || d.point < -3) {
    out += d.digits[0];
    if (d.digits.size() > 1) out += "." + d.digits.substr(1);
    out += "E" + std::to_string(d.point - 1);
    return out;
  }
  const std::string intDigits = d.integerDigits();
  out += intDigits.empty() ? "0" : intDigits;
  const int decimals = static_cast<int>(d.digits.size()) - d.point;
  if (decimals > 0) out += "." + d.fractionDigits(decimals);
  return out;
}

std::string FloatToStr(Currency value) {
  constexpr int64_t kExactDigits = 1'000'000'000'000'000;  // 15 digits of 1/10000
  // A raw count of at most 15 digits already fits FloatToStr's 15 significant digits and goes to
  // toPlainText; larger values are converted to double and rounded there.
  if (value.raw > -kExactDigits && value.raw < kExactDigits) return value.toPlainText();
  return FloatToStr(value.toDouble());
}

bool TryStrToFloat(std::string_view text, double& out) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  bool negative = false;
  // The sign is taken off here because from_chars rejects a leading '+'.
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // Checked by hand: from_chars alone would take "inf", "nan" and hexadecimal forms.
  size_t i = 0;
  size_t mantissaDigits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++mantissaDigits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++mantissaDigits;
  }
  // At least one digit is needed on one side of the point or the other, so "" and "." fail.
  if (mantissaDigits == 0) return false;
  bool negativeExponent = false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negativeExponent = text[i++] == '-';
    size_t exponentDigits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++exponentDigits;
    if (exponentDigits == 0) return false;
  }
  if (i != text.size()) return false;
  double value = 0;
  const auto res = std::from_chars(text.data(), text.data() + text.size(), value);
  // Out of range counts as underflow, giving zero, only when the exponent was written negative;
  // any other out-of-range result fails as an overflow.
  if (res.ec == std::errc::result_out_of_range) {
    if (!negativeExponent) return false;
    value = 0;  // too small to hold: zero
  } else if (res.ec != std::errc() || res.ptr != text.data() + text.size()) {
    return false;
  }
  out = negative ? -value : value;
  return true;
}

// Only leading blanks are skipped; a trailing blank or any other character gives def.
int StrToIntDef(std::string_view text, int def) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return def;
  int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return def;
    value = value * 10 + (c - '0');
    // The limit is one above int's maximum, so the magnitude of int's minimum (2147483648) still
    // parses; the check also keeps the int64 from overflowing.
    if (value > static_cast<int64_t>(std::numeric_limits<int>::max()) + 1) return def;
  }
  if (negative) value = -value;
  // +2147483648 is rejected here, while -2147483648 passes.
  if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min()) return def;
  return static_cast<int>(value);
}

}  // namespace vm
