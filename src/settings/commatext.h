// The comma text of a grid row: the line format of the list files that hold grid rows
// (parts lists, KOKYAKU.LST, DIR.LST), of a row on the clipboard, and what the grid helpers
// test for empty rows. Cells are CP932 bytes; no trail byte of CP932 is a comma, a quote or
// a control character, so the rules can walk bytes.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace vm {

// The cells joined by ",". A cell holding a byte 1..32, a double quote or a comma is written in
// double quotes with its quotes doubled; any other cell, the empty one included, as it is.
std::string CommaTextLine(const std::vector<std::string>& cells);

// The fields of a line: bytes 1..32 are skipped before a field and around commas; a field that
// starts with a double quote runs to the matching quote ("" is one quote; an unclosed one runs
// to the end); any other field ends at a comma or a byte 1..32. A comma at the very end adds
// one empty field. A NUL byte ends the line. An empty line has no field.
std::vector<std::string> SplitCommaTextLine(std::string_view line);

}  // namespace vm
