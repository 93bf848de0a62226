// The one reader of the settings files: `INI_IN` fetches one value by key, rereading the file on
// every call, and the helpers below apply the conventions every caller follows.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "platform/sjis.h"

namespace vm {

// The longest value `INI_IN` returns, in bytes of CP932 text.
inline constexpr size_t kIniValueLimit = 200;

// A settings key such as "[社名]=" as the files hold it: CP932 bytes. A key written in the
// source is UTF-8 and is converted here, once; a key put together at run time says which code
// its text is in. Every lookup of a key takes an IniKey, so no key is ever compared in the
// wrong code (a UTF-8 "[利益率]=" never matches the Shift-JIS line of PRINT.INI).
class IniKey {
 public:
  // A key literal of the source (UTF-8). Implicit, so that INI_IN(file, "[角丸]=") reads as the
  // system's own calls do.
  template <size_t N>
  IniKey(const char (&utf8)[N]) : sjis_(sj(std::string_view(utf8, N - 1))) {}  // NOLINT
  static IniKey FromUtf8(std::string_view utf8) { return IniKey(sj(utf8)); }
  static IniKey FromSjis(std::string sjis) { return IniKey(std::move(sjis)); }
  const std::string& sjis() const { return sjis_; }

 private:
  explicit IniKey(std::string sjis) : sjis_(std::move(sjis)) {}
  std::string sjis_;
};

// Where a line holds the key: the position right after its first occurrence on character
// boundaries, npos when the line does not hold it or the key is empty. The one key match of the
// settings readers: `INI_IN` and the windows' own line files use it alike.
size_t FindKey(std::string_view line, const IniKey& key);

// For a file of the program folder (name in CP932) and a key such as "[社名]=": the bytes after
// the first occurrence of the key on the first line that contains it anywhere, at most
// kIniValueLimit of them (a double-byte character cut there leaves its lead byte, which the codec
// drops on display). Empty when the file or the key is missing or the key is empty. Throws
// SettingsIoError when the file exists but cannot be read.
std::string INI_IN(std::string_view fileName, const IniKey& key);

// The number a text spells (blanks around, sign, "." as decimal point, exponent), or def.
double FloatOrDefault(std::string_view text, double def);

// A whole decimal number with an optional sign that fits 32 bits, or def.
int WholeNumberOr(std::string_view text, int def);

// On only for the value "1".
bool IniFlag(std::string_view fileName, const IniKey& key);
// The value when it is not empty, else the built-in text.
std::string IniText(std::string_view fileName, const IniKey& key, std::string_view builtin);
// The value as a whole number, or def when it is none (also when missing).
int IniInt(std::string_view fileName, const IniKey& key, int def);
// A decimal setting, 0 when it is no number.
double IniFloat(std::string_view fileName, const IniKey& key);
// Numbered choices: n when the value is the text of n for some n in [0, count), else def.
int IniChoice(std::string_view fileName, const IniKey& key, int count, int def);

}  // namespace vm
