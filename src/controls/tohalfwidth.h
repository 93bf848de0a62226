// Full-width to half-width conversion of readings and search keys, so that they are stored and
// compared in one form. Pure byte work on CP932 text; no widget or codec involved.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace vm {

// Kana (hiragana and katakana alike) become half-width katakana, voiced kana take a trailing
// "Þ" or "ß"; the 39 common full-width symbols, digits and Latin letters become their
// single-byte forms; everything else (kanji, other symbols, single bytes) is copied unchanged.
// A lead byte left dangling at the end is copied as it stands. Applying it twice gives the same
// text as applying it once.
std::string ToHalfWidth(std::string_view sjis);

// A Shift-JIS double-byte code (lead byte high) to its JIS X 0208 code (row high, cell low).
uint16_t SjisToJis(uint16_t sjis);

// The first two bytes of text as one code, first byte high; 0 when text is shorter.
uint16_t TwoBytesToCode(std::string_view text);

}  // namespace vm
