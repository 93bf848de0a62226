/*
 * Converts the main window's settings between plain structures and "[key]=value" lines for
 * SET2.INI, SEIKYUU.INI and the column-width files, in both directions. Each writer turns a state
 * structure into lines whose keys pass through sj. Each reader tests lines with SettingValue and
 * converts numbers with StrictInt or IntOrDefault. ParseSet2 also collects the lines whose values
 * cannot be used, and Set2MalformedNotice turns that list into a bounded message. No file or
 * widget is touched here; callers supply and store the lines.
 */
#include "slipentry/windowstate.h"

#include <charconv>
#include <cstdlib>

#include "platform/sjis.h"
#include "settings/inifile.h"

namespace vm {

// A line that holds the key but has no "=" gives an empty value rather than nullopt, so callers
// can tell a present but empty key from an absent one.
std::optional<std::string> SettingValue(std::string_view line, const IniKey& key, size_t cap) {
  if (FindKey(line, key) == std::string_view::npos) return std::nullopt;
  const size_t eq = line.find('=');
  if (eq == std::string_view::npos) return std::string();
  return std::string(cutBytes(line.substr(eq + 1), cap));
}

// Digits build up in 64 bits and stop once past 2^31, so a long run of digits cannot overflow. The
// final range check admits "-2147483648" (2^31 negated is INT32_MIN) but rejects "2147483648". A
// lone sign or any other character gives nullopt.
std::optional<int32_t> StrictInt(std::string_view text) {
  if (text.empty()) return std::nullopt;
  size_t i = 0;
  bool negative = false;
  if (text[0] == '+' || text[0] == '-') {
    negative = text[0] == '-';
    i = 1;
  }
  if (i == text.size()) return std::nullopt;
  int64_t v = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
    if (v > int64_t(1) << 31) return std::nullopt;
  }
  if (negative) v = -v;
  if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(v);
}

int32_t IntOrDefault(std::string_view text, int32_t def) { return StrictInt(text).value_or(def); }

// Colours above INT32_MAX come out negative: kButtonFaceColour 0xFF00000F is written as -16777201.
// ParseSet2 casts the parsed int32 back to the same uint32.
std::string ColourText(uint32_t colour) { return std::to_string(static_cast<int32_t>(colour)); }

// ---------------------------------------------------------------- SET2.INI

namespace {

std::string Line(std::string_view utf8Key, std::string_view value) { return sj(utf8Key) + std::string(value); }

std::string FunctionKeyName(int k) { return "[F" + std::to_string(k) + "]="; }
// Labels 0..11 are keyed ST7..ST18; for example, label 0 gives "[ST7_HINT]=".
std::string HintKey(int label) { return "[ST" + std::to_string(label + 7) + "_HINT]="; }

}  // namespace

std::vector<std::string> Set2Lines(const Set2State& s) {
  std::vector<std::string> out;
  // Any prnS other than 0, 1 or 2, including -1 for none, is written as 3.
  out.push_back(Line("[種別]=", s.prnS == 0 ? "0" : s.prnS == 1 ? "1" : s.prnS == 2 ? "2" : "3"));
  out.push_back(Line("[寸法]=", s.sunpou ? "1" : "0"));
  out.push_back(Line("[色]=", ColourText(s.FocusColor)));
  out.push_back(Line("[固定]=", ColourText(s.GridFixedColor)));
  out.push_back(Line("[縞]=", ColourText(s.GridStripeColor)));
  out.push_back(Line("[固定Font]=", ColourText(s.GridFixedFontColor)));
  // Only colours 1..11 are written; index 0 of ColumnFontColor never is.
  for (int c = 1; c <= 11; ++c)
    out.push_back(sj("[文字") + std::to_string(c) + "]=" + ColourText(s.ColumnFontColor[size_t(c)]));
  out.push_back(Line("[キー]=", s.keyLabelVisible ? "1" : "0"));
  out.push_back(Line("[DATA_PATH]=", s.dataPath));
  out.push_back(Line("[掛率]=", s.kakeritu));
  out.push_back(Line("[丸め]=", s.marume));
  out.push_back(Line("[Top]=", std::to_string(s.top)));
  out.push_back(Line("[Left]=", std::to_string(s.left)));
  out.push_back(Line("[固定2]=", ColourText(s.PartsFixedColor)));
  out.push_back(Line("[縞2]=", ColourText(s.PartsStripeColor)));
  out.push_back(Line("[固定Font2]=", ColourText(s.PartsFixedFontColor)));
  out.push_back(Line("[color_bar]=", ColourText(s.CategoryBarColor)));
  out.push_back(Line("[NetPath]=", s.netPath));
  out.push_back(Line("[Pin]=", s.PartsAutoOpenClose ? "1" : "0"));
  out.push_back(Line("[INS_MODE]=", s.SlipInsertMode ? "1" : "0"));
  // Only menu items holding a key 1..12 get a line, keyed by the key and valued by the item's
  // position; for example, itemKeys[13] == 1 writes "[F1]=13".
  for (int pos = 0; pos < kMainMenuItems; ++pos) {
    const int k = s.itemKeys[size_t(pos)];
    if (k >= 1 && k <= 12) out.push_back(FunctionKeyName(k) + std::to_string(pos));
  }
  for (int l = 0; l < kFunctionKeyLabels; ++l) out.push_back(HintKey(l) + s.hints[size_t(l)]);
  // A barWidth of 997 is stored as 0, 632 as 1, and any other width as 2.
  out.push_back(Line("[分類幅]=", s.barWidth == 997 ? "0" : s.barWidth == 632 ? "1" : "2"));
  return out;
}

Set2Read ParseSet2(const std::vector<std::string>& lines) {
  Set2Read r;
  // The keys are converted once per read; the table order is the order in which a line is tested.
  const IniKey kKind = "[種別]=", kSize = "[寸法]=", kFocus = "[色]=", kFixed = "[固定]=",
               kStripe = "[縞]=", kFixedFont = "[固定Font]=", kPath = "[DATA_PATH]=",
               kRate = "[掛率]=", kRound = "[丸め]=", kTop = "[Top]=", kLeft = "[Left]=",
               kFixed2 = "[固定2]=", kStripe2 = "[縞2]=", kFixedFont2 = "[固定Font2]=",
               kBar = "[color_bar]=", kNet = "[NetPath]=", kPin = "[Pin]=", kIns = "[INS_MODE]=";
  std::vector<IniKey> columnKeys;
  // Index 0 is built but never tested, so each index equals the column or key number it names.
  for (int c = 0; c <= 11; ++c) columnKeys.push_back(IniKey::FromUtf8("[文字" + std::to_string(c) + "]="));
  std::vector<IniKey> functionKeys, hintKeys;
  for (int k = 0; k <= 12; ++k) functionKeys.push_back(IniKey::FromUtf8(FunctionKeyName(k)));
  for (int l = 0; l < kFunctionKeyLabels; ++l) hintKeys.push_back(IniKey::FromUtf8(HintKey(l)));

  // A line whose value cannot be used is listed once, as it stands, however many keys it holds.
  const std::string* listed = nullptr;
  // listed holds the address of the line last listed. Every key of one line is tested before the
  // next line, so this keeps a line from being listed twice.
  auto unusable = [&r, &listed](const std::string& line) {
    if (listed == &line) return;
    listed = &line;
    r.malformed.push_back(line);
  };
  // A value that is not a whole 32-bit number lists the line and leaves the field as it was, so an
  // earlier usable line for the key still stands.
  auto colour = [&unusable](const std::string& line, const IniKey& key, std::optional<uint32_t>& out) {
    const auto v = SettingValue(line, key, 20);
    if (!v) return;
    if (const auto n = StrictInt(*v))
      out = static_cast<uint32_t>(*n);
    else
      unusable(line);
  };
  for (const std::string& line : lines) {
    if (const auto v = SettingValue(line, kKind, 1)) r.prnS = *v == "1" ? 1 : *v == "2" ? 2 : *v == "3" ? 3 : 0;
    if (const auto v = SettingValue(line, kSize, 1); v && *v == "0") r.sunpouOff = true;
    colour(line, kFocus, r.FocusColor);
    colour(line, kFixed, r.GridFixedColor);
    colour(line, kStripe, r.GridStripeColor);
    colour(line, kFixedFont, r.GridFixedFontColor);
    for (int c = 1; c <= 11; ++c) colour(line, columnKeys[size_t(c)], r.ColumnFontColor[size_t(c)]);
    if (auto v = SettingValue(line, kPath, 500)) r.dataPath = std::move(v);
    if (auto v = SettingValue(line, kRate, 5)) r.kakeritu = std::move(v);
    if (auto v = SettingValue(line, kRound, 5)) r.marume = std::move(v);
    if (auto v = SettingValue(line, kTop, 4)) r.top = std::move(v);
    if (auto v = SettingValue(line, kLeft, 4)) r.left = std::move(v);
    colour(line, kFixed2, r.PartsFixedColor);
    // This runs after every line, so a silver value from any line is replaced by the button face.
    if (r.PartsFixedColor == kSilverColour) r.PartsFixedColor = kButtonFaceColour;
    colour(line, kStripe2, r.PartsStripeColor);
    colour(line, kFixedFont2, r.PartsFixedFontColor);
    colour(line, kBar, r.CategoryBarColor);
    if (auto v = SettingValue(line, kNet, 200)) r.netPath = std::move(v);
    if (const auto v = SettingValue(line, kPin, 10); v && *v == "0") r.pinOff = true;
    if (const auto v = SettingValue(line, kIns, 10); v && *v == "0") r.insModeOff = true;
    for (int k = 1; k <= 12; ++k) {
      const IniKey& key = functionKeys[size_t(k)];
      const auto v = SettingValue(line, key, 5);
      if (!v) continue;
      // A position that names no item of the menu is ignored: the key stays unassigned.
      const int pos = IntOrDefault(*v, 0);
      if (pos < 0 || pos >= kMainMenuItems)
        unusable(line);
      else
        r.functionKeys.emplace_back(k, pos);
    }
    for (int l = 0; l < kFunctionKeyLabels; ++l)
      if (auto v = SettingValue(line, hintKeys[size_t(l)], 5)) r.hints[size_t(l)] = std::move(v);
  }
  return r;
}

std::string Set2MalformedNotice(const std::vector<std::string>& malformed) {
  if (malformed.empty()) return {};
  std::string text = sj("SET2.INI の次の設定は読み取れないため、既定値を使用します。(Error=5021)\r\n");
  // At most kNoticeLines lines are shown, each cut to kNoticeLineBytes with "…" added when cut.
  // With 25 listed lines, 20 are shown and the closing line counts the other 5.
  for (size_t i = 0; i < malformed.size() && i < kNoticeLines; ++i) {
    const std::string_view shown = cutBytes(malformed[i], kNoticeLineBytes);
    text += std::string(shown) + (shown.size() < malformed[i].size() ? sj("…") : "") + "\r\n";
  }
  if (malformed.size() > kNoticeLines)
    text += sj("…ほか ") + std::to_string(malformed.size() - kNoticeLines) + sj(" 行") + "\r\n";
  return text;
}

int StoredWindowPosition(std::string_view value, int extent) {
  if (value.empty()) return 0;
  const int v = IntOrDefault(value, 0);
  // For example, with an extent of 1024, "-300" gives -300, while "2000" and "abc" give 0.
  return std::abs(v) <= extent ? v : 0;
}

// ---------------------------------------------------------------- SEIKYUU.INI

std::vector<std::string> SeikyuuLines(const SeikyuuState& s) {
  // Each box is written as 1 or 0; KEISYOU is written as its number, -1 when nothing is selected.
  auto flag = [](std::string_view key, bool on) { return sj(key) + (on ? "1" : "0"); };
  return {flag("[納品書]=", s.NOUHIN), flag("[請求書]=", s.SEIKYUU), flag("[受領書]=", s.JURYOU),
          flag("[伝票控]=", s.HIKAE),  flag("[内税]=", s.UTIZEI),    flag("[非課税]=", s.HIKAZEI),
          flag("[外税]=", s.SOTOZEI),  flag("[2号]=", s.NIGOU),      sj("[敬称]=") + std::to_string(s.KEISYOU),
          flag("[A5]=", s.A5)};
}

SeikyuuRead ParseSeikyuu(const std::vector<std::string>& lines) {
  SeikyuuRead r;
  // The three tax boxes are tracked only to learn which one a "1" line names; only taxKind leaves
  // the function.
  bool taxLine[3] = {};
  struct Flag {
    IniKey key;
    bool* out;
  };
  // The order in which a line is tested; only the first key that matches applies.
  const Flag flags[] = {{"[納品書]=", &r.NOUHIN}, {"[請求書]=", &r.SEIKYUU}, {"[受領書]=", &r.JURYOU},
                        {"[伝票控]=", &r.HIKAE},  {"[内税]=", &taxLine[0]},  {"[非課税]=", &taxLine[1]},
                        {"[外税]=", &taxLine[2]}};
  const IniKey kHonorific = "[敬称]=", kA5 = "[A5]=", kNo2 = "[2号]=";
  for (const std::string& line : lines) {
    bool matched = false;
    // A line that matches a flag key stops its testing there even when its value is not "1", so it
    // is never tested for the keys below.
    for (const Flag& f : flags) {
      const auto v = SettingValue(line, f.key, 1);
      if (!v) continue;
      matched = true;
      if (*v == "1") {
        *f.out = true;
        // The box's index in taxLine is the tax kind, so a later tax line set to "1" replaces an
        // earlier one.
        for (int k = 0; k < 3; ++k)
          if (f.out == &taxLine[k]) r.taxKind = k;
      }
      break;
    }
    if (matched) continue;
    // The value is capped at 3 bytes; a value that is no number gives 0.
    if (const auto v = SettingValue(line, kHonorific, 3)) {
      r.KEISYOU = IntOrDefault(*v, 0);
      continue;
    }
    if (const auto v = SettingValue(line, kA5, 1)) {
      if (*v == "1") r.A5 = true;
      continue;
    }
    // The 2号 key is tested last, only for lines no other key took.
    if (const auto v = SettingValue(line, kNo2, 1); v && *v == "1") r.NIGOU = true;
  }
  return r;
}

// ---------------------------------------------------------------- SEL_WIDTH1/2.INI

const std::array<WidthKey, 10> kWidthKeys = {{{"[分類幅]=", 1, 20},
                                              {"[品名幅]=", 2, 305},
                                              {"[寸法幅]=", 4, 210},
                                              {"[数量幅]=", 5, 50},
                                              {"[単位幅]=", 6, 40},
                                              {"[単価幅]=", 7, 60},
                                              {"[原単価幅]=", 8, 60},
                                              {"[金額幅]=", 9, 70},
                                              {"[原価計幅]=", 10, 70},
                                              {"[原価率幅]=", 11, 39}}};

std::vector<std::string> WidthLines(const std::array<int, 12>& widths) {
  std::vector<std::string> out;
  // Column 3 has no key, so it is neither written nor read.
  for (const WidthKey& k : kWidthKeys) out.push_back(sj(k.key) + std::to_string(widths[size_t(k.column)]));
  return out;
}

void ApplyWidthLines(const std::vector<std::string>& lines, std::array<int, 12>& widths) {
  std::vector<IniKey> keys;
  for (const WidthKey& k : kWidthKeys) keys.push_back(IniKey::FromUtf8(k.key));
  for (const std::string& line : lines) {
    for (size_t i = 0; i < keys.size(); ++i) {
      // Only three bytes are read, so "1000" becomes 100, while "-1" (hidden) fits. An empty value
      // leaves the width as it was, and a non-number gives the key's fallback.
      const auto v = SettingValue(line, keys[i], 3);
      if (v && !v->empty()) widths[size_t(kWidthKeys[i].column)] = IntOrDefault(*v, kWidthKeys[i].fallback);
    }
  }
}

}  // namespace vm
