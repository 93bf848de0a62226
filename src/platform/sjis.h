// Shift-JIS (CP932) text. Files, records, grid cells and business logic hold CP932 bytes in
// std::string; widgets convert at their boundary through these functions only.
#pragma once
#include <QString>
#include <string>
#include <string_view>
#include <vector>

namespace vm {

// CP932 bytes to Unicode. Byte 0x5C is the yen sign in this program's world and decodes as
// U+00A5. Invalid sequences decode as U+FFFD: an undefined single byte (0x80, 0xA0,
// 0xFD-0xFF) or double-byte pair gives one each; a lead byte followed by a byte that cannot
// be a trail byte gives one and the next byte is decoded on its own (a line end survives).
// A lone lead byte left at the very end is dropped (a value cut at 200 bytes may end in one).
QString fromSjis(std::string_view bytes);

// Unicode to CP932. Both U+005C and U+00A5 encode as 0x5C; characters CP932 lacks become '?'.
std::string toSjis(const QString& text);

// The character c is read back as once stored: fromSjis(toSjis(c)) without the strings. Most come
// back as themselves; "\" comes back as "¥", "‾" as "~", and a few more as the look-alike CP932
// keeps them under. U+FFFD for one CP932 lacks (a surrogate half too); '?' is itself.
char16_t storedAs(char16_t c);

// As toSjis, but a character CP932 lacks becomes the mark "〓" (0x81 0xAC), so a text shown from
// it says where it is not exact. *exact, when given, tells whether every character had a form.
std::string toSjisMarked(const QString& text, bool* exact = nullptr);

// A literal written in UTF-8 source, as CP932 bytes: sj("外税"). Converted once per distinct
// text and cached, so it is cheap to call anywhere.
std::string sj(std::string_view utf8);

// CP932 bytes as UTF-8 (for test messages and diagnostics).
std::string utf8(std::string_view sjis);

// Character structure of CP932.
bool isLeadByte(unsigned char b);   // 0x81-0x9F, 0xE0-0xFC
bool isTrailByte(unsigned char b);  // 0x40-0x7E, 0x80-0xFC
// Length in bytes of the character starting at pos: 2 for a lead byte followed by any byte,
// else 1 (a lone lead byte at the end counts as 1).
size_t charLength(std::string_view s, size_t pos);
// The characters of s in order, as views into it (a double-byte character is one).
std::vector<std::string_view> Chars(std::string_view s);
// True when pos is 0, s.size(), or the start of a character when walking from the front.
bool isCharBoundary(std::string_view s, size_t pos);
// Finds needle in hay at character boundaries only (a match starting or ending inside a
// double-byte character is no match). Returns npos when absent; an empty needle is never found.
size_t findOnBoundary(std::string_view hay, std::string_view needle, size_t from = 0);
// Cuts s to at most n bytes without splitting a character.
std::string_view cutBytes(std::string_view s, size_t n);

}  // namespace vm
