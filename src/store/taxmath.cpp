#include "store/taxmath.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace vm {

namespace {

int64_t ClampToInt64(long double v) {
  if (!(v == v)) return 0;  // NaN
  // 2^63 is exact in a long double; every value below it converts.
  constexpr long double kLimit = 9223372036854775808.0L;
  if (v >= kLimit) return std::numeric_limits<int64_t>::max();
  if (v < -kLimit) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(v);
}

// n / d rounded by the mode (1 away from zero, 2 half away from zero, else toward zero).
int64_t DivRound(int64_t n, int64_t d, uint8_t mode) {
  const int64_t q = n / d;
  const int64_t r = n % d;
  if (r == 0) return q;
  const int64_t away = n < 0 ? -1 : 1;
  const int64_t absR = r < 0 ? -r : r;
  if (mode == kRoundUp) return q + away;
  if (mode == kRoundHalf && absR >= d - absR) return q + away;
  return q;
}

// 5 % of a stored amount in whole yen: raw ÷ (20 × 10000).
constexpr int64_t kTaxDivisor = 20 * Currency::kScale;

long double Yen(Currency c) { return static_cast<long double>(c.raw) / Currency::kScale; }

// Whole yen as stored money. Tax figures stay far inside the 64-bit range.
Currency FromWholeYen(long double yen) {
  return Currency::fromYen(static_cast<int64_t>(std::trunc(yen)));
}

}  // namespace

long double Round15(long double x) {
  if (!std::isfinite(x)) return x;
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::general, 15);
  if (res.ec != std::errc()) return x;
  long double back = x;
  std::from_chars(buf, res.ptr, back);
  return back;
}

int64_t Roundoff(long double x) {
  x = Round15(x);
  return ClampToInt64(x >= 0 ? std::trunc(x + 0.5L) : std::trunc(x - 0.5L));
}

int64_t Ceil_New(Currency x) { return DivRound(x.raw, kTaxDivisor, kRoundUp); }

int64_t AddedTaxYen(Currency taxable, uint8_t roundingMode) {
  const uint8_t mode = roundingMode == kRoundUp || roundingMode == kRoundHalf
                           ? roundingMode
                           : static_cast<uint8_t>(kRoundTruncate);
  return DivRound(taxable.raw, kTaxDivisor, mode);
}

SlipMoney ComputeSlipMoney(uint8_t taxKind, uint8_t roundingMode, Currency amountTotal,
                           Currency taxableTotal) {
  const long double a = Yen(amountTotal);
  const long double t = Yen(taxableTotal);
  SlipMoney m;
  m.taxable = taxableTotal;
  switch (taxKind) {
    case kTaxIncluded: {
      long double included = std::trunc(Round15(t - t * 10000.0L / 10500.0L));
      m.tax = FromWholeYen(included);
      m.net = FromWholeYen(a - included);
      m.gross = m.net + m.tax;
      break;
    }
    case kTaxExempt:
      m.net = amountTotal;
      m.tax = Currency{};
      m.gross = amountTotal;
      break;
    default: {  // tax added (a damaged kind byte is read as tax added, as the loader does)
      m.net = amountTotal;
      m.tax = Currency::fromYen(AddedTaxYen(taxableTotal, roundingMode));
      m.gross = amountTotal + m.tax;
      break;
    }
  }
  return m;
}

Currency BulkTaxBase(uint8_t taxKind, Currency taxableAmount, Currency taxAmount) {
  if (taxKind == kTaxExempt) return taxableAmount;
  const bool ownTax = taxKind == kTaxIncluded || taxAmount.raw != 0;
  return ownTax ? Currency{} : taxableAmount;
}

}  // namespace vm
