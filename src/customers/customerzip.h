// The postal-code lookup of the slip header: Enter in YUBIN completes ADD1 from ZIP.DIC, Enter
// in ADD1 finds the code of the typed address, and several matches go into the pick list SGU.
//
// ZIP.DIC (program folder, optional, only read): CP932 lines ended by CR LF; bytes 1 to 7 the
// code (seven digits, no hyphen), bytes 8 to 207 the address; blanks around both are ignored.
// Lines of one code stand together.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/stringgrid.h"

namespace vm {

inline constexpr std::string_view kZipDic = "ZIP.DIC";
// The national list as fixed 207-byte lines is about 26 MB; anything far beyond is no dictionary.
inline constexpr size_t kZipDictionaryLimit = size_t{128} << 20;

// One line of the dictionary as the pick list shows it.
struct ZipMatch {
  std::string code;     // "123-4567"
  std::string address;  // trimmed
  bool operator==(const ZipMatch&) const = default;
};

// The dictionary fileName of the program folder, read on first use and kept in memory (read again
// only when the file on disk has changed); null when it is missing or unreadable.
std::shared_ptr<const std::string> ZipDictionary(std::string_view fileName = kZipDic);

// Lines that begin with key (a code of 3 to 7 digits). With a full 7-digit key the reading stops
// at the first non-empty line of another code after the block of matches.
std::vector<ZipMatch> MatchZipCode(std::string_view dictionary, std::string_view key);
// Lines that contain key anywhere (whole characters only).
std::vector<ZipMatch> MatchZipAddress(std::string_view dictionary, std::string_view key);

// The typed address as the search key: digits become kanji numerals ("0" the full-width "０"),
// blanks go, "-" becomes "－", the text is cut before the first "－" and then before "番地",
// and trailing numerals, "－" and "ー" are dropped.
std::string NormalizeAddress(std::string_view address);

// Where the pick list stands and how big it is.
struct PickListLayout {
  int left = 600 - 32, top = 80, width = 382, height = 254;
  bool operator==(const PickListLayout&) const = default;
};

// Width in pixels of a text as the pick list draws it (CP932 in).
using TextWidthFn = std::function<int(const std::string&)>;
// The width of the application font (the default when none is given).
int DefaultTextWidth(const std::string& sjisText);

// Empties SGU (2 columns, no fixed cells, 13 rows, row 0, column 1 300 wide), fills it from row
// 0 with the matches (rows added as needed, column 1 widened to the widest address + 10) and
// sizes it: column 0 60, width 60 + column 1 + 22, at least 13 rows; height 254 up to 13 rows,
// 21 × rows + 2 with one more empty row up to 26, 548 above; left 600 or less when wider than
// 350; top 80.
PickListLayout FillPickList(StringGrid& SGU, const std::vector<ZipMatch>& matches,
                            const TextWidthFn& textWidth = {});

// The two header fields the lookup reads and writes.
struct ZipFields {
  std::string YUBIN, ADD1;
};

enum class ZipAction {
  None,        // nothing more to do (a message may have been shown)
  Filled,      // ADD1 was filled from the single match
  ShowList,    // bring SGU to the front, show and focus it
  FocusYubin,  // a too-short code: focus YUBIN
  FocusAdd1,   // a too-short address: focus ADD1
};
struct ZipResult {
  ZipAction action = ZipAction::None;
  PickListLayout layout;
};

// Enter in YUBIN (the window first hides SGU and repaints SG1).
ZipResult YUBINKeyDown(ZipFields& f, StringGrid& SGU, const TextWidthFn& textWidth = {});
// YUBIN_IN: the code lookup in fileName with key (YUBIN without hyphens).
ZipResult YUBIN_IN(std::string_view fileName, std::string_view key, ZipFields& f, StringGrid& SGU,
                   const TextWidthFn& textWidth = {});
// Enter in ADD1 (the window shows the hourglass meanwhile). hitFlag is the window's byte.
ZipResult ADD1KeyDown(ZipFields& f, StringGrid& SGU, uint8_t& hitFlag,
                      const TextWidthFn& textWidth = {});
// Double click or Enter on a row of SGU: takes its code (unless YUBIN holds a whole hyphenated
// code) and its address (when ADD1 is empty). False for a row without code (nothing to do);
// true: the window focuses YUBIN and hides the list.
bool SGUDblClick(ZipFields& f, const StringGrid& SGU, int row);

}  // namespace vm
