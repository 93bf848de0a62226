/*
 * Looks up postal codes and addresses in a fixed-width text dictionary and fills the pick-list
 * grid SGU with the matches. ZipDictionary loads the file once and keeps it, keyed by path and
 * checked by size and time. MatchZipCode and MatchZipAddress scan it line by line through
 * ForEachLine and turn hits into ZipMatch with MatchOf. FillPickList lays the matches into SGU and
 * works out where the list stands. YUBINKeyDown and YUBIN_IN, and ADD1KeyDown, are the two entry
 * points that join these steps and tell the window what to do next. SGUDblClick copies a chosen
 * row back into the fields.
 */
#include "customers/customerzip.h"

#include <QApplication>
#include <QFontMetrics>
#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>

#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/sjis.h"
#include "settings/textfile.h"

namespace vm {

namespace {

// A single match has this phrase and everything after it removed before it fills ADD1.
constexpr std::string_view kWholeCityPhrase = "以下に掲載がない場合";

// Only ASCII spaces and tabs are removed; a full-width blank stays.
std::string_view TrimBlanks(std::string_view t) {
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
  return t;
}

// Calls visit(line) for each line (CR LF, LF or CR ended); visit returns false to stop.
template <class Visit>
void ForEachLine(std::string_view text, Visit&& visit) {
  // Empty text calls visit not at all. A line ending at the very end gives no extra empty line,
  // but an empty line between two endings is passed as empty.
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    if (!visit(text.substr(pos, end - pos))) return;
    pos = end;
    if (pos < text.size() && text[pos] == '\r') ++pos;
    if (pos < text.size() && text[pos] == '\n') ++pos;
  }
}

// Bytes 1 to 7, trimmed; a shorter line gives a shorter code.
std::string_view LineCode(std::string_view line) { return TrimBlanks(line.substr(0, 7)); }

ZipMatch MatchOf(std::string_view line) {
  const std::string_view code = LineCode(line);
  ZipMatch m;
  // E.g. "1234567" becomes "123-4567", "12" stays "12", and a code of exactly three bytes becomes
  // "123-".
  m.code = code.size() >= 3 ? std::string(code.substr(0, 3)) + "-" + std::string(code.substr(3, 4))
                            : std::string(code);
  if (line.size() > 7) m.address = std::string(TrimBlanks(cutBytes(line.substr(7), 200)));
  return m;
}

size_t CharCount(std::string_view s) { return Chars(s).size(); }

// Drops the last character.
void DropLastChar(std::string& s) {
  // Chars splits the text into whole characters, so a double-byte character is dropped as a whole.
  auto chars = Chars(s);
  if (chars.empty()) return;
  s.resize(s.size() - chars.back().size());
}

// True when s ends in a numeral, "－" or "ー" (what a house number leaves behind).
bool EndsInNumberMark(std::string_view s) {
  // Built once, converted by sj, and compared with the whole last character, so a trail byte alone
  // never matches.
  static const std::vector<std::string> marks = [] {
    std::vector<std::string> v;
    for (const char* m : {"０", "一", "二", "三", "四", "五", "六", "七", "八", "九", "－", "ー"})
      v.push_back(sj(m));
    return v;
  }();
  auto chars = Chars(s);
  if (chars.empty()) return false;
  return std::find(marks.begin(), marks.end(), chars.back()) != marks.end();
}

// E.g. an address ending in "三－" loses both characters.
void DropNumberMarks(std::string& s) {
  while (EndsInNumberMark(s)) DropLastChar(s);
}

// Looks each character up in map in turn. A character with no entry is copied unchanged, and an
// entry that maps to an empty string deletes it.
std::string ReplaceChars(std::string_view s, const std::vector<std::pair<std::string, std::string>>& map) {
  std::string out;
  for (std::string_view c : Chars(s)) {
    auto it = std::find_if(map.begin(), map.end(), [&](const auto& p) { return p.first == c; });
    out += it == map.end() ? std::string(c) : it->second;
  }
  return out;
}

}  // namespace

std::shared_ptr<const std::string> ZipDictionary(std::string_view fileName) {
  // ZIP.DIC runs to megabytes: it is read on the first lookup and kept. A file replaced on disk
  // (other size or time) is read again; a missing one is looked for again next time.
  struct Cached {
    std::uintmax_t size = 0;
    std::filesystem::file_time_type time;
    std::shared_ptr<const std::string> text;
  };
  // Keyed by the full program-folder path. The map is static, so every caller shares it and it is
  // never emptied.
  static std::map<std::string, Cached> cache;
  const std::string path = ProgramFile(fileName);
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  // The write time is read only when the size was read. A failure of either drops any cached copy.
  const auto time = ec ? std::filesystem::file_time_type{} : std::filesystem::last_write_time(path, ec);
  if (ec) {
    cache.erase(path);
    return nullptr;
  }
  auto it = cache.find(path);
  // Same size and time returns the same shared text without reading. A caller still holding an
  // older pointer keeps that text valid.
  if (it != cache.end() && it->second.size == size && it->second.time == time) return it->second.text;
  std::optional<std::string> text;
  try {
    text = ReadWholeFile(path, kZipDictionaryLimit);
  } catch (const std::exception&) {
    text.reset();  // unreadable: the lookup finds nothing
  }
  // An empty result and a thrown exception are both treated as unreadable and drop the cache
  // entry.
  if (!text) {
    cache.erase(path);
    return nullptr;
  }
  auto shared = std::make_shared<const std::string>(std::move(*text));
  cache[path] = Cached{size, time, shared};
  return shared;
}

std::vector<ZipMatch> MatchZipCode(std::string_view dictionary, std::string_view key) {
  std::vector<ZipMatch> out;
  if (key.empty()) return out;
  std::string lastCode;
  ForEachLine(dictionary, [&](std::string_view line) {
    // With a 7-digit key the scan stops at the first non-empty line whose code differs from the
    // last match, because lines of one code stand together. Blank lines inside the block do not
    // end it, and shorter keys read the whole file.
    if (key.size() == 7 && !out.empty() && !line.empty() && LineCode(line) != lastCode)
      return false;  // the block of this code has ended
    // The key is compared with the raw start of the line, before trimming.
    if (line.starts_with(key)) {
      out.push_back(MatchOf(line));
      lastCode = std::string(LineCode(line));
    }
    return true;
  });
  return out;
}

std::vector<ZipMatch> MatchZipAddress(std::string_view dictionary, std::string_view key) {
  std::vector<ZipMatch> out;
  if (key.empty()) return out;
  ForEachLine(dictionary, [&](std::string_view line) {
    // The whole line is searched, including its code bytes.
    if (findOnBoundary(line, key) != std::string_view::npos) out.push_back(MatchOf(line));
    return true;
  });
  return out;
}

// E.g. "本町1-2": the digits become "本町一-二", the hyphen becomes "－", the cut gives "本町一", and
// dropping the trailing numeral leaves "本町".
std::string NormalizeAddress(std::string_view address) {
  static const std::vector<std::pair<std::string, std::string>> digits = [] {
    const char* kanji[] = {"一", "二", "三", "四", "五", "六", "七", "八", "九"};
    const char* wide[] = {"１", "２", "３", "４", "５", "６", "７", "８", "９"};
    std::vector<std::pair<std::string, std::string>> v;
    // ASCII 1 to 9 become kanji numerals and ASCII 0 becomes the full-width 0. Full-width 1 to 9
    // also become kanji, while a full-width 0 is left as it is.
    for (int i = 0; i < 9; ++i) v.push_back({std::string(1, static_cast<char>('1' + i)), sj(kanji[i])});
    v.push_back({"0", sj("０")});
    for (int i = 0; i < 9; ++i) v.push_back({sj(wide[i]), sj(kanji[i])});
    return v;
  }();
  std::string s = ReplaceChars(address, digits);
  // This second pass removes ASCII and full-width blanks and turns the ASCII hyphen into the
  // full-width one, so the cut below sees only one dash form.
  s = ReplaceChars(s, {{" ", ""}, {sj("　"), ""}, {"-", sj("－")}});
  const size_t dash = findOnBoundary(s, sj("－"));
  if (dash != std::string::npos) s.resize(dash);
  const size_t banchi = findOnBoundary(s, sj("番地"));
  if (banchi != std::string::npos) s.resize(banchi);
  DropNumberMarks(s);
  return s;
}

int DefaultTextWidth(const std::string& sjisText) {
  return QFontMetrics(QApplication::font()).horizontalAdvance(fromSjis(sjisText));
}

PickListLayout FillPickList(StringGrid& SGU, const std::vector<ZipMatch>& matches,
                            const TextWidthFn& textWidth) {
  SGU.setColCount(2);
  SGU.setFixedRows(0);
  SGU.setFixedCols(0);
  // Every existing row is cleared before the count drops to 13, so no old match stays in the rows
  // that remain.
  for (int r = 0; r < SGU.rowCount(); ++r) SGU.clearRow(r);
  SGU.setRowCount(13);
  SGU.setRow(0);
  // Column 1 is at least 300 wide. Each address widens it to its measured width plus 10.
  int col1 = 300;
  for (size_t i = 0; i < matches.size(); ++i) {
    const int row = static_cast<int>(i);
    if (row >= SGU.rowCount()) SGU.setRowCount(row + 1);
    SGU.setCell(0, row, matches[i].code);
    SGU.setCell(1, row, matches[i].address);
    const int w = (textWidth ? textWidth(matches[i].address) : DefaultTextWidth(matches[i].address)) + 10;
    col1 = std::max(col1, w);
  }
  SGU.setColWidth(0, 60);
  SGU.setColWidth(1, col1);
  PickListLayout l;
  l.width = 60 + col1 + 22;
  // E.g. 20 matches give height 21 × 20 + 2 = 422 plus a 21st empty row. 13 or fewer give 254, and
  // 30 give 548.
  const int rows = std::max(SGU.rowCount(), 13);
  SGU.setRowCount(rows);
  if (rows <= 13) {
    l.height = 254;
  } else if (rows <= 26) {
    l.height = 21 * rows + 2;
    SGU.setRowCount(rows + 1);
  } else {
    l.height = 548;
  }
  // A list wider than 350 moves left by the excess; e.g. width 500 gives left 450.
  l.left = l.width <= 350 ? 600 : 600 - (l.width - 350);
  l.top = 80;
  return l;
}

ZipResult YUBINKeyDown(ZipFields& f, StringGrid& SGU, const TextWidthFn& textWidth) {
  // An empty code does nothing and shows no message.
  if (f.YUBIN.empty()) return {};
  // The length is in bytes, so one double-byte character counts as two.
  if (f.YUBIN.size() <= 2) {
    ShowInfo(sj("３桁以上入力してください。"));
    return {ZipAction::FocusYubin, {}};
  }
  if (!f.ADD1.empty()) return {};  // an address already typed is never overwritten
  std::string key = f.YUBIN;
  // Hyphens are removed so the key lines up with the seven plain digits of the dictionary.
  std::erase(key, '-');
  return YUBIN_IN(kZipDic, key, f, SGU, textWidth);
}

ZipResult YUBIN_IN(std::string_view fileName, std::string_view key, ZipFields& f, StringGrid& SGU,
                   const TextWidthFn& textWidth) {
  ZipResult result;
  // The list is emptied first, so a missing dictionary leaves SGU empty with action None and no
  // message.
  result.layout = FillPickList(SGU, {}, textWidth);
  const auto dictionary = ZipDictionary(fileName);
  if (!dictionary) return result;
  const auto matches = MatchZipCode(*dictionary, key);
  result.layout = FillPickList(SGU, matches, textWidth);
  if (matches.empty()) {
    ShowInfo(sj("該当ありません。"));
  } else if (matches.size() == 1) {
    std::string address = matches[0].address;
    const size_t cut = findOnBoundary(address, sj(kWholeCityPhrase));
    if (cut != std::string::npos) address.resize(cut);
    f.ADD1 = address;
    result.action = ZipAction::Filled;
  } else {
    result.action = ZipAction::ShowList;
  }
  // The typed code takes its hyphen; counted in characters so a double-byte one is not split.
  if (f.YUBIN.find('-') == std::string::npos) {
    // E.g. "1234567" becomes "123-4567", "12345678" is cut to "123-4567", and "1234" becomes
    // "123-4".
    auto chars = Chars(f.YUBIN);
    if (chars.size() > 3) {
      std::string out;
      for (size_t i = 0; i < chars.size() && i < 7; ++i) {
        if (i == 3) out += "-";
        out += chars[i];
      }
      f.YUBIN = out;
    }
  }
  return result;
}

ZipResult ADD1KeyDown(ZipFields& f, StringGrid& SGU, uint8_t& hitFlag, const TextWidthFn& textWidth) {
  if (f.ADD1.empty()) return {};
  if (!f.YUBIN.empty()) return {};  // a code already typed is never overwritten
  std::string key = NormalizeAddress(f.ADD1);
  // Reset after the field checks, so every later return leaves 0 unless a search hit.
  hitFlag = 0;
  // Every shortening step searches the one copy in memory.
  const auto dictionary = ZipDictionary(kZipDic);
  // At most one try per character of the key. Each failed try drops one character and any trailing
  // numerals, and the loop ends once fewer than 3 remain. E.g. "本町" is searched once, becomes "本",
  // and the loop stops with the not-found message.
  const size_t tries = CharCount(key);
  ZipResult result;
  for (size_t i = 0; i < tries; ++i) {
    // This is reached only on the first try, because later tries stop at the check below before
    // the key gets this short.
    if (CharCount(key) < 2) {
      ShowInfo(sj("２文字以上入力してください。"));
      return {ZipAction::FocusAdd1, result.layout};
    }
    // A missing dictionary searches nothing, so the loop ends in the not-found message.
    const auto matches = dictionary ? MatchZipAddress(*dictionary, key) : std::vector<ZipMatch>{};
    // The list is refilled on each try, so after a miss it is empty.
    result.layout = FillPickList(SGU, matches, textWidth);
    if (!matches.empty()) hitFlag = 1;
    DropLastChar(key);
    DropNumberMarks(key);
    if (hitFlag == 1) {
      result.action = ZipAction::ShowList;
      return result;
    }
    if (CharCount(key) < 3) break;
  }
  ShowInfo(sj("該当ありません。"));
  return result;
}

bool SGUDblClick(ZipFields& f, const StringGrid& SGU, int row) {
  const std::string& code = SGU.cell(0, row);
  // An empty code cell marks an empty row.
  if (code.empty()) return false;
  // YUBIN is replaced unless it is 8 bytes long, the length of a full hyphenated code.
  if (f.YUBIN.size() != 8) f.YUBIN = code;
  if (f.ADD1.empty()) f.ADD1 = SGU.cell(1, row);
  return true;
}

}  // namespace vm
