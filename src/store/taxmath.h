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

// `Roundoff`: X rounded half away from zero to a whole number (a measure such as a pitch).
// X is first taken at 15 significant digits, so a product that comes out a hair below .5 in
// binary (1010 × 0.05) rounds as the .5 it stands for. Only a result beyond 64 bits is clamped.
// Money is rounded on its stored integer by the forms below, exact for every amount.
int64_t Roundoff(long double x);
// `Ceil_New`: the 5 % tax of the stored amount X in whole yen, rounded away from zero (ceiling
// for X >= 0, floor below): 1000 gives 50, 1001 gives 51.
int64_t Ceil_New(Currency x);
// The 5 % tax of a stored taxable amount in whole yen by the rounding mode: 1 is `Ceil_New`(T),
// 2 `Roundoff`(T × 0.05), 0 and any other value cut toward zero. Worked on the stored integer,
// so every amount a Currency holds gets its exact tax (no 32-bit limit, no binary hair).
int64_t AddedTaxYen(Currency taxable, uint8_t roundingMode);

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
