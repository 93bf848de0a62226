// The shared rounding and tax arithmetic of a slip: the consumption tax is a constant 5 %.
// Every window and printout rounds through these, so one rule holds everywhere.
#pragma once
#include <cstdint>
#include "platform/currency.h"

namespace vm {

// RoundingMode: 0 truncate, 1 round up away from zero, 2 round half away from zero.
enum RoundingMode : uint8_t { kRoundTruncate = 0, kRoundUp = 1, kRoundHalf = 2 };
// TaxKind: 0 tax added (外税), 1 tax included (内税), 2 exempt (非課税).
enum TaxKind : uint8_t { kTaxAdded = 0, kTaxIncluded = 1, kTaxExempt = 2 };

// X rounded half away from zero to a 32-bit integer.
// X is first taken at 15 significant digits, so a product that comes out a hair below .5 in
// binary (1010 × 0.05) rounds as the .5 it stands for. Results beyond 32 bits are clamped.
int32_t Roundoff(long double x);
// The 5 % tax of X rounded away from zero (ceiling for X >= 0, floor below).
// The product is taken at 15 significant digits before the ceiling, so 1000 gives 50, not 51.
int32_t Ceil_New(long double x);

// x converted to its general decimal text of 15 significant digits and back: the step that
// makes a binary hair below a whole number count as that number before a cut.
long double Round15(long double x);

// The money a slip header stores, from the slip totals left by the calculation.
struct SlipMoney {
  Currency net;      // NetAmount
  Currency taxable;  // TaxableAmount
  Currency tax;      // TaxAmount
  Currency gross;    // GrossAmount = net + tax
  bool operator==(const SlipMoney&) const = default;
};
// amountTotal (A) and taxableTotal (T) are the slip's line sums. Tax included: the included tax
// T - T / 1.05 is always cut toward zero. Tax added: T × 5 % by the rounding mode (a mode
// outside 0..2, only from damaged data, truncates). Exempt: no tax.
SlipMoney ComputeSlipMoney(uint8_t taxKind, uint8_t roundingMode, Currency amountTotal,
                           Currency taxableTotal);

// The part of a stored slip's taxable amount that the bulk tax of a customer's closing period
// taxes. A slip that carries tax of its own (included, or added and not 0: saved per slip before
// the customer was taxed in bulk) holds that tax in its gross amount already, so none of it;
// any other slip (bulk-tax slips are saved exempt) all of its taxable amount.
Currency BulkTaxBase(uint8_t taxKind, Currency taxableAmount, Currency taxAmount);

}  // namespace vm
