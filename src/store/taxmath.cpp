#include "store/taxmath.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace vm {

namespace {

int32_t ClampToInt32(long double v) {
  if (!(v == v)) return 0;  // NaN
  if (v >= static_cast<long double>(std::numeric_limits<int32_t>::max()))
    return std::numeric_limits<int32_t>::max();
  if (v <= static_cast<long double>(std::numeric_limits<int32_t>::min()))
    return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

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

int32_t Roundoff(long double x) {
  x = Round15(x);
  return ClampToInt32(x >= 0 ? std::trunc(x + 0.5L) : std::trunc(x - 0.5L));
}

int32_t Ceil_New(long double x) {
  long double t = Round15(x * 0.05L);
  return ClampToInt32(x >= 0 ? std::ceil(t) : std::floor(t));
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
      long double tax;
      switch (roundingMode) {
        case kRoundUp: tax = Ceil_New(t); break;
        case kRoundHalf: tax = Roundoff(t * 0.05L); break;
        default: tax = std::trunc(Round15(t * 0.05L)); break;
      }
      m.net = amountTotal;
      m.tax = FromWholeYen(tax);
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
