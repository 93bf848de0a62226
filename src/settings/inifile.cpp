/*
 * Reads single values from the program's settings files and turns them into flags, texts, whole
 * numbers, decimals and numbered choices. INI_IN reads the whole file through ReadWholeFile on
 * every call, walks it line by line and returns the bytes after the first key FindKey finds. Each
 * Ini helper calls INI_IN and converts its text, falling back to a default when the text is empty
 * or no number.
 */
#include "settings/inifile.h"

#include <cstdint>

#include "platform/numfmt.h"
#include "platform/paths.h"
#include "platform/sjis.h"
#include "settings/textfile.h"

namespace vm {

// The result points just past the key: for the line "[社名]=ABC" the value starts at "A".
size_t FindKey(std::string_view line, const IniKey& key) {
  const std::string_view k = key.sjis();
  if (k.empty()) return std::string_view::npos;
  const size_t at = findOnBoundary(line, k);
  return at == std::string_view::npos ? at : at + k.size();
}

std::string INI_IN(std::string_view fileName, const IniKey& key) {
  if (key.sjis().empty()) return {};
  auto bytes = ReadWholeFile(ProgramFile(fileName));
  if (!bytes) return {};
  const std::string_view all = *bytes;
  size_t start = 0;
  while (start < all.size()) {
    size_t end = all.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = all.size();
    const std::string_view line = all.substr(start, end - start);
    const size_t after = FindKey(line, key);
    if (after != std::string_view::npos) {
      // Bytes, not characters: a lead byte at the cut stays in the value.
      return std::string(line.substr(after, kIniValueLimit));
    }
    if (end == all.size()) break;
    start = end + 1;
    // CR followed by LF is one line ending, so a CRLF file yields no empty line between its lines.
    if (all[end] == '\r' && start < all.size() && all[start] == '\n') ++start;
  }
  return {};
}

double FloatOrDefault(std::string_view text, double def) {
  double v = 0;
  return TryStrToFloat(text, v) ? v : def;
}

int WholeNumberOr(std::string_view text, int def) {
  if (text.empty()) return def;
  size_t i = 0;
  bool neg = false;
  if (text[0] == '+' || text[0] == '-') {
    neg = text[0] == '-';
    i = 1;
  }
  if (i == text.size()) return def;
  int64_t v = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return def;
    v = v * 10 + (c - '0');
    // The cap is INT32_MAX + 1 so that "-2147483648" still parses; checking after each digit also
    // keeps a long run of digits from overflowing v.
    if (v > int64_t{INT32_MAX} + 1) return def;
  }
  if (neg) v = -v;
  if (v > INT32_MAX || v < INT32_MIN) return def;
  return static_cast<int>(v);
}

bool IniFlag(std::string_view fileName, const IniKey& key) {
  return INI_IN(fileName, key) == "1";
}

std::string IniText(std::string_view fileName, const IniKey& key, std::string_view builtin) {
  std::string v = INI_IN(fileName, key);
  return v.empty() ? std::string(builtin) : v;
}

int IniInt(std::string_view fileName, const IniKey& key, int def) {
  return WholeNumberOr(INI_IN(fileName, key), def);
}

double IniFloat(std::string_view fileName, const IniKey& key) {
  return FloatOrDefault(INI_IN(fileName, key), 0);
}

int IniChoice(std::string_view fileName, const IniKey& key, int count, int def) {
  const std::string v = INI_IN(fileName, key);
  for (int n = 0; n < count; ++n)
    if (v == std::to_string(n)) return n;
  return def;
}

}  // namespace vm
