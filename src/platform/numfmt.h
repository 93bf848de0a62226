// The program's own number formats, independent of any locale: "," groups thousands and "."
// is the decimal point, always.
#pragma once
#include <string>
#include <string_view>
#include "platform/currency.h"

namespace vm {

// Picture formats: "###,##0.##", "###,##0.###", "##0.0", "#,##0", "##0.", "###.#" ...
// "0" is a digit always shown, "#" a digit shown when significant, "," anywhere before the
// point groups thousands, the first "." places the point; a point with no digit after it is
// dropped. Quoted text and other characters are copied; up to three sections split by ";"
// (positive;negative;zero). A picture without "0" shows nothing for zero ("###.#" of 0 is "").
// Rounding is half away from zero on the decimal value, that is the shortest decimal that
// reads back as the same double (0.125 and 1.005 round up at two decimals); a Currency is
// exact. A negative value gets a leading "-" unless the result shows only zeros. The empty
// picture gives the plain decimal text; NaN and infinities give "NAN", "INF", "-INF".
std::string FormatFloat(std::string_view pattern, double value);
std::string FormatFloat(std::string_view pattern, Currency value);

// printf-like number formats of the system's Format: "%0.n", "%.n", "%10.n", "%10.0n",
// "%.2n" ... "n" groups thousands with ","; the precision defaults to 2 when absent and the
// width pads on the left with blanks. Rounding is half away from zero.
// A result that shows only zeros has no "-". Text around the field is copied ("%%" is "%").
std::string FormatN(std::string_view pattern, double value);
std::string FormatN(std::string_view pattern, Currency value);

// The system's general text of a number (FloatToStr): 15 significant digits rounded half away
// from zero, no grouping, no trailing zeros; plain from 0.0001 up to 15 integer digits,
// otherwise "1.5E-5", "1E15".
std::string FloatToStr(double value);
// FloatToStr of an amount as a double. Up to 15 digits that is the stored decimal itself,
// which is written without the double: the lists write several of these per line.
std::string FloatToStr(Currency value);

// Text to number as the system's StrToFloat/StrToIntDef: no grouping accepted.
// TryStrToFloat: blanks around, optional sign, digits with at most one ".", optional
// exponent ("1.5e3"); false for anything else and for a value beyond the double range.
// StrToIntDef: blanks before, optional sign, decimal digits only, within 32 bits; else def.
bool TryStrToFloat(std::string_view text, double& out);
int StrToIntDef(std::string_view text, int def);

}  // namespace vm
