/*
 * Turns CP932 text into the plain ASCII value text and formats that text for display.
 * convertFullWidth walks single bytes and double-byte pairs and reports whether it reached the
 * end. Sanitize keeps the longest acceptable prefix and trims it to the limits, while TakeWhole
 * refuses any input that is not wholly one fitting number. StripLeadingZeros, SplitParts and
 * JoinParts normalise the value text and take it apart, and MakeValueText regroups and pads the
 * parts. No state is shared; each function works only on its arguments.
 */
#include "controls/numedit_value.h"

#include <algorithm>

namespace vm::numedit {
namespace {

// Lead bytes of a CP932 double-byte pair fall in these two ranges; any other byte is taken as a
// single-byte character and copied unchanged.
bool isLead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// ConvertFullWidth; *whole tells whether the walk reached the end of the text.
std::string convertFullWidth(std::string_view sjis, bool* whole) {
  std::string out;
  *whole = false;
  // i advances by one for a single byte and by two for a pair, so a trail byte is never read as a
  // lead byte.
  for (size_t i = 0; i < sjis.size();) {
    const auto b = static_cast<unsigned char>(sjis[i]);
    if (!isLead(b)) {
      out += sjis[i++];
      continue;
    }
    // A lead byte at the very end has no trail: the text so far is returned and *whole stays
    // false.
    if (i + 1 >= sjis.size()) return out;
    const auto t = static_cast<unsigned char>(sjis[i + 1]);
    i += 2;
    // The trail offset gives the digit, e.g. trail 0x51 gives '0' + 2 = '2'.
    if (b == 0x82 && t >= 0x4F && t <= 0x58) {
      out += static_cast<char>('0' + (t - 0x4F));
    } else if (b == 0x81 && t == 0x7C) {
      out += '-';
    } else if (b == 0x81 && t == 0x44) {
      out += '.';
    } else if (b == 0x81 && t == 0x43) {
      // full-width comma: dropped like a separator
    } else {
      // Any other pair ends the walk with *whole false; what came before it is kept.
      return out;
    }
  }
  *whole = true;
  return out;
}

}  // namespace

// Drops the end-of-text flag; TakeWhole calls the inner walk itself because it needs that flag.
std::string ConvertFullWidth(std::string_view sjis) {
  bool whole = false;
  return convertFullWidth(sjis, &whole);
}

std::string Sanitize(std::string_view sjis, const Limits& limits) {
  const std::string converted = ConvertFullWidth(sjis);
  std::string result;
  bool hasPoint = false;
  // i indexes the converted text with commas included, so a '-' after a leading comma is not at
  // index 0 and ends the walk.
  for (size_t i = 0; i < converted.size(); ++i) {
    const char c = converted[i];
    if (c == ',') continue;
    if (c == '.') {
      // A second point or a point where decimals are forbidden ends the walk: "1.2.3" stops at
      // "1.2".
      if (limits.decimalLength <= 0 || hasPoint) break;
      hasPoint = true;
      result += c;
    } else if (c == '-') {
      if (!limits.minus || i != 0) break;
      result += c;
    } else if (isDigit(c)) {
      result += c;
    } else {
      break;
    }
  }
  // Extra decimals are cut without rounding: "12.3456" with decimalLength 3 becomes "12.345".
  const size_t point = result.find('.');
  if (point != std::string::npos &&
      result.size() - point - 1 > static_cast<size_t>(limits.decimalLength)) {
    result.resize(point + 1 + limits.decimalLength);
  }
  const size_t intEnd = point == std::string::npos ? result.size() : point;
  const size_t intStart = (!result.empty() && result[0] == '-') ? 1 : 0;
  // Leading zeros count here, unlike in TakeWhole: "0012" with integerLength 3 gives the empty
  // text.
  if (static_cast<long>(intEnd - intStart) > limits.integerLength) return {};
  return result;
}

std::optional<std::string> TakeWhole(std::string_view sjis, const Limits& limits) {
  bool whole = false;
  const std::string converted = convertFullWidth(sjis, &whole);
  if (!whole) return std::nullopt;
  std::string result;
  for (size_t i = 0; i < converted.size(); ++i) {
    const char c = converted[i];
    if (c == ',') continue;
    if (c == '.') {
      if (limits.decimalLength <= 0 || result.find('.') != std::string::npos) return std::nullopt;
    } else if (c == '-') {
      if (!limits.minus || i != 0) return std::nullopt;
    } else if (!isDigit(c)) {
      return std::nullopt;
    }
    result += c;
  }
  // The text has passed every character check, so splitting yields only the sign, digits, point
  // and decimals.
  const Parts p = SplitParts(result);
  if (p.decimals.size() > static_cast<size_t>(limits.decimalLength)) return std::nullopt;
  // Only the digits after the leading zeros count: "0012" has 2 integer digits, "000" has 0.
  const size_t zeros = p.integer.find_first_not_of('0');
  const size_t digits = zeros == std::string::npos ? 0 : p.integer.size() - zeros;
  // std::max keeps a negative integerLength from turning into a huge size_t, so it permits no
  // digits.
  if (digits > static_cast<size_t>(std::max(limits.integerLength, 0))) return std::nullopt;
  return StripLeadingZeros(result);
}

std::string StripLeadingZeros(std::string_view value) {
  std::string sign;
  if (!value.empty() && value[0] == '-') {
    sign = "-";
    value.remove_prefix(1);
  }
  // An empty text or a lone "-" comes back as it is.
  if (value.empty()) return sign;
  size_t zeros = 0;
  while (zeros < value.size() && value[zeros] == '0') ++zeros;
  std::string rest(value.substr(zeros));
  // When the text was all zeros, one is kept: "000" becomes "0".
  if (rest.empty() && zeros > 0) rest = "0";
  if (!rest.empty() && rest[0] == '.') rest.insert(rest.begin(), '0');
  return sign + rest;
}

Parts SplitParts(std::string_view value) {
  Parts p;
  if (!value.empty() && value[0] == '-') {
    p.sign = "-";
    value.remove_prefix(1);
  }
  const size_t point = value.find('.');
  if (point == std::string_view::npos) {
    p.integer = std::string(value);
  } else {
    p.integer = std::string(value.substr(0, point));
    p.point = ".";
    p.decimals = std::string(value.substr(point + 1));
  }
  return p;
}

std::string JoinParts(const Parts& parts) {
  return parts.sign + parts.integer + parts.point + parts.decimals;
}

std::string GroupThousands(std::string_view digits) {
  std::string out;
  out.reserve(digits.size() + digits.size() / 3);
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes before each digit that has a multiple of three digits after it; "12345" gets
    // one before index 2, giving "12,345".
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::string MakeValueText(std::string_view value, const Format& format) {
  Parts p = SplitParts(value);
  // Only the integer digits are grouped, after the sign is split off, so no comma lands beside the
  // sign.
  if (format.comma) p.integer = GroupThousands(p.integer);
  if (format.decimalFixed) {
    // The decimals are padded with zeros or cut to exactly n: "1.5" with 3 gives "1.500"; an n of
    // 0 drops the point as well.
    const size_t n = format.decimalLength > 0 ? static_cast<size_t>(format.decimalLength) : 0;
    p.decimals.resize(n, '0');
    p.point = n > 0 ? "." : "";
  }
  // An empty integer part shows as "0" when either fixed flag is set: "" gives "0", ".5" gives
  // "0.5" and "-" gives "-0".
  if ((format.integerFixed || format.decimalFixed) && p.integer.empty()) p.integer = "0";
  return JoinParts(p);
}

}  // namespace vm::numedit
