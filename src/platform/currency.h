// Money as stored: a signed 64-bit integer in units of 1/10000.
#pragma once
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vm {

struct Currency {
  int64_t raw = 0;  // amount × 10000

  static constexpr int64_t kScale = 10000;
  static constexpr Currency fromRaw(int64_t r) { return Currency{r}; }
  static constexpr Currency fromYen(int64_t yen) { return Currency{yen * kScale}; }
  // The nearest value to d × 10000, ties to even (as a stored Currency taken from a floating
  // value). NaN gives 0; a value beyond the range stops at its end.
  static Currency fromDouble(double d);
  // Exact decimal text ("-1234.56789", "+5", ".5", "5."; "1,234" and "1e3" are no number
  // here): the number × 10000 rounded to the nearest integer, ties to even, with no floating
  // point on the way ("-0.00005" is 0). Leading and trailing blanks are allowed; anything else
  // that is not a decimal number, and a number beyond the 64-bit range, gives nullopt.
  static std::optional<Currency> parse(std::string_view text);

  double toDouble() const { return static_cast<double>(raw) / kScale; }
  // Plain decimal text: as many decimals as needed, no grouping ("1234.5", "-3", "0").
  std::string toPlainText() const;

  friend constexpr auto operator<=>(Currency, Currency) = default;
  // Sums and differences beyond the 64-bit range (only amounts of damaged records reach it) wrap
  // round as the platform's 64-bit integers do, never undefined.
  friend constexpr Currency operator+(Currency a, Currency b) { return {Wrapped(Bits(a.raw) + Bits(b.raw))}; }
  friend constexpr Currency operator-(Currency a, Currency b) { return {Wrapped(Bits(a.raw) - Bits(b.raw))}; }
  friend constexpr Currency operator-(Currency a) { return {Wrapped(0 - Bits(a.raw))}; }
  Currency& operator+=(Currency b) { return *this = *this + b; }
  Currency& operator-=(Currency b) { return *this = *this - b; }

 private:
  static constexpr uint64_t Bits(int64_t v) { return static_cast<uint64_t>(v); }
  static constexpr int64_t Wrapped(uint64_t v) { return static_cast<int64_t>(v); }
};

}  // namespace vm
