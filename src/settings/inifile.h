// The one reader of the settings files: `INI_IN` fetches one value by key, rereading the file on
// every call, and the helpers below apply the conventions every caller follows.
#pragma once
#include <string>
#include <string_view>

namespace vm {

// The longest value `INI_IN` returns, in bytes of CP932 text.
inline constexpr size_t kIniValueLimit = 200;

// For a file of the program folder (name in CP932) and a key text such as "[社名]=": the bytes
// after the first occurrence of the key on the first line that contains it anywhere, at most
// kIniValueLimit of them (a double-byte character cut there leaves its lead byte, which the codec
// drops on display). The key matches only on character boundaries. Empty when the file or the
// key is missing or the key is empty. Throws SettingsIoError when the file exists but cannot be
// read.
std::string INI_IN(std::string_view fileName, std::string_view key);

// The number a text spells (blanks around, sign, "." as decimal point, exponent), or def.
double FloatOrDefault(std::string_view text, double def);

// A whole decimal number with an optional sign that fits 32 bits, or def.
int WholeNumberOr(std::string_view text, int def);

// On only for the value "1".
bool IniFlag(std::string_view fileName, std::string_view key);
// The value when it is not empty, else the built-in text.
std::string IniText(std::string_view fileName, std::string_view key, std::string_view builtin);
// The value as a whole number, or def when it is none (also when missing).
int IniInt(std::string_view fileName, std::string_view key, int def);
// A decimal setting, 0 when it is no number.
double IniFloat(std::string_view fileName, std::string_view key);
// Numbered choices: n when the value is the text of n for some n in [0, count), else def.
int IniChoice(std::string_view fileName, std::string_view key, int count, int def);

}  // namespace vm
