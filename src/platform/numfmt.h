// The program's own number formats, independent of any locale: "," groups thousands and "."
// is the decimal point, always.
#pragma once
#include <string>
#include <string_view>
#include "platform/currency.h"

namespace vm {

// Picture formats: "###,##0.##", "###,##0.###", "##0.0", "#,##0", "0", "00" ... Digits are
// rounded half away from zero on the decimal value (as the system's FormatFloat). A negative
// value gets a leading "-" unless the result shows only zeros.
std::string FormatFloat(std::string_view pattern, double value);
std::string FormatFloat(std::string_view pattern, Currency value);

// printf-like number formats of the system's Format: "%0.n", "%.n", "%10.n", "%10.0n",
// "%.2n" ... "n" groups thousands with ","; the precision defaults to 2 when absent and the
// width pads on the left with blanks. Rounding is half away from zero.
std::string FormatN(std::string_view pattern, double value);

// Text to number as the system's StrToFloat/StrToIntDef: no grouping accepted.
bool TryStrToFloat(std::string_view text, double& out);
int StrToIntDef(std::string_view text, int def);

}  // namespace vm
