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
int32_t Roundoff(long double x);
// The 5 % tax of X rounded away from zero (ceiling for X >= 0, floor below).
int32_t Ceil_New(long double x);

}  // namespace vm
