#include "platform/currency.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace vm {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

Currency Currency::fromDouble(double d) {
  if (std::isnan(d)) return Currency{0};
  // The product in extended precision and rounded to nearest-even, as the FPU stores it.
  const long double scaled = static_cast<long double>(d) * kScale;
  constexpr long double kLimit = 9223372036854775807.0L;
  if (scaled >= kLimit) return Currency{std::numeric_limits<int64_t>::max()};
  if (scaled <= -kLimit) return Currency{std::numeric_limits<int64_t>::min()};
  return Currency{static_cast<int64_t>(std::nearbyintl(scaled))};
}

namespace {
// The shape the program writes its amounts in (toPlainText): an optional "-", 1 to 14 digits,
// then optionally a point and 1 to 4 decimals, nothing else. Such a text is exact and cannot
// overflow, and the lists read hundreds of thousands of them; anything else takes the full
// reading below.
std::optional<Currency> PlainAmount(std::string_view text) {
  const char* p = text.data();
  const char* const end = p + text.size();
  const bool negative = p < end && *p == '-';
  if (negative) ++p;
  const char* const digits = p;
  int64_t v = 0;
  while (p < end && static_cast<unsigned char>(*p - '0') <= 9 && p - digits < 14) v = v * 10 + (*p++ - '0');
  if (p == digits) return std::nullopt;
  int decimals = 0;
  if (p < end && *p == '.') {
    ++p;
    while (p < end && static_cast<unsigned char>(*p - '0') <= 9 && decimals < 4) {
      v = v * 10 + (*p++ - '0');
      ++decimals;
    }
    if (decimals == 0) return std::nullopt;
  }
  if (p != end) return std::nullopt;
  for (; decimals < 4; ++decimals) v *= 10;
  return Currency::fromRaw(negative ? -v : v);
}
}  // namespace

std::optional<Currency> Currency::parse(std::string_view text) {
  if (const auto plain = PlainAmount(text)) return plain;
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  if (text.empty()) return std::nullopt;

  bool negative = false;
  if (text.front() == '-' || text.front() == '+') {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }

  // Magnitude in units of 1/10000, kept below 2^64 while reading.
  constexpr uint64_t kMaxMagnitude = static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) + 1;
  uint64_t magnitude = 0;
  bool anyDigit = false;
  bool overflow = false;
  size_t i = 0;
  // Below kSafe a digit can never overflow, so the exact test (a division) is left to the
  // few magnitudes above it.
  constexpr uint64_t kSafe = (kMaxMagnitude - 9) / 10;
  auto addDigit = [&](int digit) {
    if (magnitude <= kSafe) magnitude = magnitude * 10 + static_cast<uint64_t>(digit);
    else if (magnitude > (kMaxMagnitude - static_cast<uint64_t>(digit)) / 10) overflow = true;
    else magnitude = magnitude * 10 + static_cast<uint64_t>(digit);
  };
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    anyDigit = true;
    addDigit(text[i] - '0');
  }
  int decimals = 0;
  // Beyond the fourth decimal only the rounding matters: the first dropped digit and
  // whether anything non-zero follows it.
  int firstDropped = -1;
  bool restNonZero = false;
  if (i < text.size() && text[i] == '.') {
    ++i;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
      anyDigit = true;
      const int digit = text[i] - '0';
      if (decimals < 4) {
        addDigit(digit);
        ++decimals;
      } else if (firstDropped < 0) {
        firstDropped = digit;
      } else if (digit != 0) {
        restNonZero = true;
      }
    }
  }
  if (!anyDigit || i != text.size()) return std::nullopt;
  for (; decimals < 4; ++decimals) addDigit(0);
  if (firstDropped > 5 || (firstDropped == 5 && (restNonZero || (magnitude & 1)))) {
    if (magnitude >= kMaxMagnitude) overflow = true;
    else ++magnitude;
  }
  if (overflow) return std::nullopt;
  if (negative) {
    if (magnitude == kMaxMagnitude) return Currency{std::numeric_limits<int64_t>::min()};
    return Currency{-static_cast<int64_t>(magnitude)};
  }
  if (magnitude >= kMaxMagnitude) return std::nullopt;
  return Currency{static_cast<int64_t>(magnitude)};
}

std::string Currency::toPlainText() const {
  // Written into one buffer: the lists write some of these per line.
  char text[32];
  char* p = text;
  const bool negative = raw < 0;
  const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(raw) : static_cast<uint64_t>(raw);
  if (negative) *p++ = '-';
  p = std::to_chars(p, text + sizeof text, magnitude / kScale).ptr;
  uint64_t frac = magnitude % kScale;
  if (frac != 0) {
    char digits[4];
    for (int i = 3; i >= 0; --i, frac /= 10) digits[i] = static_cast<char>('0' + frac % 10);
    int n = 4;
    while (digits[n - 1] == '0') --n;
    *p++ = '.';
    for (int i = 0; i < n; ++i) *p++ = digits[i];
  }
  return std::string(text, p);
}

}  // namespace vm
