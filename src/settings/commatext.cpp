/*
 * Writes and splits comma text lines byte by byte: CommaTextLine quotes only the cells that would
 * otherwise split wrongly, and SplitCommaTextLine reads quoted and bare fields back.
 */
#include "settings/commatext.h"

namespace vm {

namespace {

bool IsBlank(char c) {
  // The unsigned cast keeps bytes from 128 up, such as CP932 lead bytes, out of the blank range.
  const unsigned char u = static_cast<unsigned char>(c);
  return u >= 1 && u <= 32;
}

bool NeedsQuotes(std::string_view cell) {
  for (char c : cell)
    if (IsBlank(c) || c == '"' || c == ',') return true;
  return false;
}

}  // namespace

std::string CommaTextLine(const std::vector<std::string>& cells) {
  std::string out;
  for (size_t i = 0; i < cells.size(); ++i) {
    if (i) out += ',';
    const std::string& cell = cells[i];
    if (!NeedsQuotes(cell)) {
      out += cell;
      continue;
    }
    out += '"';
    for (char c : cell) {
      if (c == '"') out += '"';
      out += c;
    }
    out += '"';
  }
  return out;
}

std::vector<std::string> SplitCommaTextLine(std::string_view line) {
  line = line.substr(0, line.find('\0'));
  std::vector<std::string> fields;
  size_t p = 0;
  const size_t n = line.size();
  while (p < n && IsBlank(line[p])) ++p;
  while (p < n) {
    std::string field;
    if (line[p] == '"') {
      ++p;
      while (p < n) {
        if (line[p] == '"') {
          if (p + 1 < n && line[p + 1] == '"') {
            field += '"';
            p += 2;
            continue;
          }
          ++p;
          break;
        }
        field += line[p++];
      }
    } else {
      const size_t start = p;
      while (p < n && !IsBlank(line[p]) && line[p] != ',') ++p;
      field.assign(line.substr(start, p - start));
    }
    fields.push_back(std::move(field));
    while (p < n && IsBlank(line[p])) ++p;
    if (p < n && line[p] == ',') {
      // A comma that ends the line leaves no field for the loop to read, so its empty field is
      // added here: "a," gives "a" and an empty one, while a leading comma already yields an empty
      // bare field.
      if (p + 1 == n) fields.emplace_back();
      ++p;
      while (p < n && IsBlank(line[p])) ++p;
    }
  }
  return fields;
}

}  // namespace vm
