// The main window's own state files as plain data: SET2.INI (window settings, colours, function
// keys, parts options), SEIKYUU.INI (document choices and tax kind) and the two column-width sets
// SEL_WIDTH1.INI / SEL_WIDTH2.INI. The window copies its controls into these structures before a
// write and applies what a read found; nothing here touches a widget or a file.
//
// Lines have the form "[key]=value". They are not read with `INI_IN`: a line applies to a key
// when it contains the key anywhere (on character boundaries), the value is what follows the
// line's first "=", cut to the key's limit in bytes without splitting a character. SET2.INI and
// the width files test every line against every key; SEIKYUU.INI stops at the first key that
// matches. A later line for the same key wins.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vm {

class IniKey;

// The system's button-face colour as a colour value (written as -16777201).
inline constexpr uint32_t kButtonFaceColour = 0xFF00000Fu;
// Silver: a parts fixed colour of this value stands for the button face.
inline constexpr uint32_t kSilverColour = 12632256u;

// Hidden menu of the main window: 25 items; the twelve function-key items are at positions 13..24.
inline constexpr int kMainMenuItems = 25;
inline constexpr int kFunctionKeyLabels = 12;

// The value of line for key, cut to cap bytes; nullopt when the line does not hold key.
std::optional<std::string> SettingValue(std::string_view line, const IniKey& key, size_t cap);

// A whole decimal number with an optional sign that fits 32 bits (what the colour values are).
std::optional<int32_t> StrictInt(std::string_view text);
// The number a text spells, or def (the system's StrToIntDef).
int32_t IntOrDefault(std::string_view text, int32_t def);
// A colour as SET2.INI writes it: the 32-bit value as a signed decimal number.
std::string ColourText(uint32_t colour);

// ---------------------------------------------------------------- SET2.INI

// What the window writes.
struct Set2State {
  int prnS = 0;          // index of PRN_S, -1 none
  bool sunpou = true;
  uint32_t FocusColor = 65535;
  uint32_t GridFixedColor = 16744576;
  uint32_t GridStripeColor = 16700369;
  uint32_t GridFixedFontColor = 16777215;
  std::array<uint32_t, 12> ColumnFontColor{};  // index 1..11
  bool keyLabelVisible = true;                 // StaticText8
  std::string dataPath;                        // CP932
  std::string kakeritu;
  std::string marume = "0";
  int top = 0, left = 0;
  uint32_t PartsFixedColor = kButtonFaceColour;
  uint32_t PartsStripeColor = 15658734;
  uint32_t PartsFixedFontColor = 0;
  uint32_t CategoryBarColor = 65280;
  std::string netPath;  // CP932
  bool PartsAutoOpenClose = true;
  bool SlipInsertMode = true;
  // Function key (1..12) on each hidden menu item, 0 none, in menu order.
  std::array<int, kMainMenuItems> itemKeys{};
  // Hints of StaticText7 .. StaticText18 (CP932).
  std::array<std::string, kFunctionKeyLabels> hints;
  int barWidth = 997;  // BUHIN_Bar
};

// The lines of SET2.INI in their written order.
std::vector<std::string> Set2Lines(const Set2State& s);

// What a read found. A field is set when its key was present and usable; the lines whose value
// could not be used are listed in `malformed` as they stand in the file (CP932), once each, and
// their keys keep the window's default.
struct Set2Read {
  std::optional<int> prnS;      // 0..3
  bool sunpouOff = false;       // "[寸法]=0"
  std::optional<uint32_t> FocusColor, GridFixedColor, GridStripeColor, GridFixedFontColor;
  std::array<std::optional<uint32_t>, 12> ColumnFontColor{};
  std::optional<std::string> dataPath, kakeritu, marume, top, left, netPath;
  std::optional<uint32_t> PartsFixedColor, PartsStripeColor, PartsFixedFontColor, CategoryBarColor;
  bool pinOff = false;     // "[Pin]=0"
  bool insModeOff = false;  // "[INS_MODE]=0"
  // (function key 1..12, menu position 0..24) in the order of the file.
  std::vector<std::pair<int, int>> functionKeys;
  std::array<std::optional<std::string>, kFunctionKeyLabels> hints{};
  std::vector<std::string> malformed;
};
Set2Read ParseSet2(const std::vector<std::string>& lines);

// The start-up notice for those lines (CP932), empty when there are none. Each line is shown as
// it stands; a damaged file may hold millions of them, or lines of megabytes, so the notice shows
// at most kNoticeLines, each cut to kNoticeLineBytes on a character boundary.
inline constexpr size_t kNoticeLines = 20;
inline constexpr size_t kNoticeLineBytes = 200;
std::string Set2MalformedNotice(const std::vector<std::string>& malformed);

// Where a stored window position lands: a non-empty value v (0 when no number) when |v| is at
// most the extent, else 0; an empty value 0.
int StoredWindowPosition(std::string_view value, int extent);

// ---------------------------------------------------------------- SEIKYUU.INI

struct SeikyuuState {
  bool NOUHIN = false, SEIKYUU = false, JURYOU = false, HIKAE = false;
  bool UTIZEI = false, HIKAZEI = false, SOTOZEI = false;
  bool NIGOU = false;
  int KEISYOU = -1;  // selected item, -1 none
  bool A5 = false;
};
std::vector<std::string> SeikyuuLines(const SeikyuuState& s);

// A read only ever ticks: a box set to "1" is true here, everything else stays as designed.
struct SeikyuuRead {
  bool NOUHIN = false, SEIKYUU = false, JURYOU = false, HIKAE = false;
  // The tax kind of the last line that selects one: 0 内税, 1 非課税, 2 外税; -1 none.
  int taxKind = -1;
  bool NIGOU = false, A5 = false;
  std::optional<int> KEISYOU;
};
SeikyuuRead ParseSeikyuu(const std::vector<std::string>& lines);

// ---------------------------------------------------------------- SEL_WIDTH1/2.INI

// The ten stored columns of the slip grid and their defaults when reading.
struct WidthKey {
  const char* key;  // UTF-8
  int column;
  int fallback;
};
extern const std::array<WidthKey, 10> kWidthKeys;

// Ten lines holding widths[column] (-1 hidden).
std::vector<std::string> WidthLines(const std::array<int, 12>& widths);
// Applies the lines to widths: a key found with a non-empty value gives the first 3 bytes as a
// number (the key's default when none).
void ApplyWidthLines(const std::vector<std::string>& lines, std::array<int, 12>& widths);

}  // namespace vm
