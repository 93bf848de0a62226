/*
 * Turns PrintSettings into the ordered key=value lines of PRINT.INI and reads such a file back,
 * applying defaults, ranges and older keys or files. Writer collects the lines for
 * PrintSettingsLines, clamping numbers and leaving out flags that are off. Reader reads single
 * keys through INI_IN for LoadPrintSettings. A load can only switch one-way flags on, so any flag
 * already on stays on unless ResetOneWayFlags runs first. MakeCrashMarker copies PRINT.INI to
 * PRINT.BAK; SET_TOUROKU writes a file, removes PRINT.BAK, and offers to restore PRINT.INI from a
 * PRINT.BAK that is still there.
 */
#include "preview/printsettings.h"

#include <algorithm>
#include <cmath>
#include <system_error>

#include "platform/dialogs.h"
#include "platform/errorguard.h"
#include "platform/paths.h"
#include "platform/sjis.h"
#include "settings/inifile.h"
#include "settings/textfile.h"

namespace vm {
namespace {

namespace fs = std::filesystem;

// Removes every CR and LF, so a text value can never split into a second line that a later load
// would read as another key.
std::string Clean(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != '\r' && c != '\n') out.push_back(c);
  return out;
}

// Builds the file line by line. Each key passes through sj, while a text value is appended as
// held, with only CR and LF removed.
class Writer {
 public:
  void text(std::string_view key, std::string_view value) {
    lines.push_back(sj(key) + Clean(value));
  }
  // Clamps before writing, so an out-of-range field is written at the range's end, for example
  // 7000 with kPosMax 5000 becomes 5000.
  void whole(std::string_view key, int value, int lo, int hi) {
    lines.push_back(sj(key) + std::to_string(std::clamp(value, lo, hi)));
  }
  // Colours are written unclamped; on load, ColourOr replaces a value outside 0..kWhite with the
  // key's default.
  void colour(std::string_view key, int value) { lines.push_back(sj(key) + std::to_string(value)); }
  void tenths(std::string_view key, int value) {
    lines.push_back(sj(key) + TenthsText(std::clamp(value, kTenthsMin, kTenthsMax)));
  }
  // A flag that is off writes no line at all, so on load it reads as missing, and isOne gives
  // false.
  void flag(std::string_view key, bool on) {
    if (on) lines.push_back(sj(key) + "1");
  }
  // The stored text depends on the key: "1"/"0", a pair of words, or an inverted pair, as for
  // HEISEI.
  void choice(std::string_view key, bool on, std::string_view onText, std::string_view offText) {
    lines.push_back(sj(key) + sj(on ? onText : offText));
  }
  // Writes five keys per sender line. For example, name "fax" gives "[fax]=", "[faxLEFT]=",
  // "[faxTOP]=", "[faxSIZE]=" and "[faxFONT]=".
  void sender(std::string_view name, const SenderLine& l, std::string_view font) {
    const std::string n(name);
    text("[" + n + "]=", l.text);
    whole("[" + n + "LEFT]=", l.left, kPosMin, kPosMax);
    whole("[" + n + "TOP]=", l.top, kPosMin, kPosMax);
    whole("[" + n + "SIZE]=", l.size, kSizeMin, kSizeMax);
    text("[" + n + "FONT]=", font);
  }
  std::vector<std::string> lines;
};

// Reads each key with its own INI_IN call on the named file; nothing is cached between calls.
class Reader {
 public:
  explicit Reader(std::string_view file) : file_(file) {}
  std::string raw(const IniKey& key) const { return INI_IN(file_, key); }
  std::string text(const IniKey& key) const { return raw(key); }
  // The key's text is read as a whole number with def as the fallback, and the result is then
  // clamped into lo..hi.
  int whole(const IniKey& key, int def, int lo, int hi) const {
    return std::clamp(WholeNumberOr(raw(key), def), lo, hi);
  }
  int colour(const IniKey& key, int def) const { return ColourOr(raw(key), def); }
  int tenths(const IniKey& key) const {
    return std::clamp(TenthsFromText(raw(key)), kTenthsMin, kTenthsMax);
  }
  bool isOne(const IniKey& key) const { return raw(key) == "1"; }
  // Only ever sets the flag to true; a key that is missing or not "1" leaves the flag as it was.
  void oneWay(const IniKey& key, bool& flag) const {
    if (isOne(key)) flag = true;
  }
  // Reads the same keys Writer::sender writes, except the FONT key, which LoadPrintSettings reads
  // separately. sizeDefault is the size a missing key gives, for example 15 for the company line.
  void sender(std::string_view name, SenderLine& l, int sizeDefault) const {
    const std::string n(name);
    l.text = text(IniKey::FromUtf8("[" + n + "]="));
    l.left = whole(IniKey::FromUtf8("[" + n + "LEFT]="), 0, kPosMin, kPosMax);
    l.top = whole(IniKey::FromUtf8("[" + n + "TOP]="), 0, kPosMin, kPosMax);
    l.size = whole(IniKey::FromUtf8("[" + n + "SIZE]="), sizeDefault, kSizeMin, kSizeMax);
  }
  // The -1 fallback lies below 0, so a value that gives the fallback falls back to def, and so
  // does any value above kWhite.
  static int ColourOr(std::string_view v, int def) {
    const int c = WholeNumberOr(v, -1);
    return c >= 0 && c <= kWhite ? c : def;
  }

 private:
  std::string file_;
};

// Font sizes are whole points kept as text; anything else loads as "no size".
std::string SizeText(const std::string& v) {
  // Zero, negative values and the -1 fallback all give an empty string, for example "0" gives ""
  // and "12" gives "12".
  const int n = WholeNumberOr(v, -1);
  return n > 0 ? std::to_string(n) : std::string();
}

bool Exists(std::string_view sjisName) {
  std::error_code ec;
  // The error_code form turns a failing check into false instead of throwing.
  return fs::is_regular_file(ProgramFile(sjisName), ec);
}

// A file that is not there counts as removed; otherwise the result is the outcome of remove with
// no error set.
bool RemoveIfThere(const fs::path& p) {
  std::error_code ec;
  if (!fs::exists(p, ec)) return true;
  return fs::remove(p, ec) && !ec;
}

}  // namespace

std::string TenthsText(int tenths) {
  // The sign is kept apart because integer division would lose it for values under one millimetre.
  // For example, -3 gives "-" + "0" + ".3" = "-0.3", 25 gives "2.5" and 20 gives "2".
  const int a = tenths < 0 ? -tenths : tenths;
  std::string s = tenths < 0 ? "-" : "";
  s += std::to_string(a / 10);
  if (a % 10) s += "." + std::to_string(a % 10);
  return s;
}

int TenthsFromText(std::string_view text) {
  // Non-numbers become 0 through the fallback. Values that are not finite, or beyond 1e9 tenths,
  // also give 0 so the int cast cannot overflow.
  const double v = FloatOrDefault(text, 0) * 10;
  if (!std::isfinite(v) || std::fabs(v) > 1e9) return 0;
  // A decimal such as -0.3 is not exact in binary: take the whole number it lies next to.
  const double r = std::round(v);
  // Rounds only when the value is within 1e-6 of a whole number and otherwise truncates toward
  // zero. For example, "1.25" gives 12.5, which is 0.5 from 13, so the result is 12.
  return static_cast<int>(std::fabs(v - r) < 1e-6 ? r : std::trunc(v));
}

// The order of these calls is the line order of the file. Changing it changes every file written
// afterwards, though the load reads keys by name.
std::vector<std::string> PrintSettingsLines(const PrintSettings& s) {
  Writer w;
  w.text("[設定名]=", s.SET_NAME);
  w.sender("TEXT1", s.TEXT1, s.TXT1_FONT);
  // TEXT2 is written with TXT1_FONT, so "[TEXT2FONT]=" always repeats the first line's face.
  w.sender("TEXT2", s.TEXT2, s.TXT1_FONT);
  w.sender("社名", s.K_NAME, s.K_NAME_FONT);
  w.sender("支店", s.siten, s.SITEN_FONT);
  w.sender("〒", s.ubin, s.UBIN_FONT);
  // The address, tel and fax lines share UBIN_FONT, and the load reads only "[〒FONT]=" for them.
  w.sender("住所", s.add1, s.UBIN_FONT);
  w.sender("住所2", s.add2, s.UBIN_FONT);
  w.sender("tel", s.tel, s.UBIN_FONT);
  w.sender("fax", s.fax, s.UBIN_FONT);
  w.tenths("[切取位置]=", s.cutLineTenths);
  w.colour("[請求書色]=", s.SEQ_IRO);
  w.colour("[納品書色]=", s.NOHIN_IRO);
  w.colour("[受領書色]=", s.JURYO_IRO);
  w.colour("[伝票控色]=", s.HIKAE_IRO);
  w.colour("[発注書色]=", s.CYUMON_IRO);
  w.colour("[見積依頼書色]=", s.IRAI_IRO);
  w.colour("[領収証色]=", s.RYOSYUU_IRO);
  w.colour("[領収証控色]=", s.RYOSYUU_H_IRO);
  w.colour("[請求明細書色]=", s.MEISAI_IRO);
  w.colour("[請求明細控色]=", s.MEISAI_H_IRO);
  w.text("[ロゴ]=", s.LOGO_NAME);
  w.whole("[ロゴLEFT]=", s.LOGO_LEFT, kPosMin, kPosMax);
  w.whole("[ロゴTOP]=", s.LOGO_UP, kPosMin, kPosMax);
  w.text("[品名の変更]=", s.HINMEI);
  w.text("[形状]=", s.SUNPOU);
  w.whole("[形状幅]=", s.shapeWidth, kPosMin, kPosMax);
  w.whole("[形状幅2]=", s.shapeWidth2, kPosMin, kPosMax);
  w.whole("[5/7xBase]=", s.MIGI, kPosMin, kPosMax);
  w.whole("[5/7yBase1]=", s.slip57Y1, kPosMin, kPosMax);
  w.whole("[5/7yBase2]=", s.slip57Y2, kPosMin, kPosMax);
  w.whole("[24/36xBase]=", s.slip2436X, kPosMin, kPosMax);
  w.whole("[24/36yBase]=", s.slip2436Y, kPosMin, kPosMax);
  w.whole("[明細xBase]=", s.statementX, kPosMin, kPosMax);
  w.whole("[明細yBase]=", s.statementY, kPosMin, kPosMax);
  w.whole("[領収証xBase]=", s.receiptX, kPosMin, kPosMax);
  w.whole("[領収証yBase1]=", s.receiptY1, kPosMin, kPosMax);
  w.whole("[領収証yBase2]=", s.receiptY2, kPosMin, kPosMax);
  w.whole("[枠太さ]=", s.KIN_WAKU, 0, kFrameWidthMax);
  w.whole("[角丸]=", s.MARU, 0, kCornerMax);
  w.choice("[住所枠印刷]=", s.JUSYO_WAKU_CHK, "有り", "無し");
  w.choice("[住所枠窓付き封筒用]=", s.MADO_CHK, "1", "0");
  w.whole("[住所枠x位置]=", s.frameX, kFrameMin, kFrameMax);
  w.whole("[明細請求書住所枠x位置]=", s.statementFrameX, kFrameMin, kFrameMax);
  w.whole("[住所枠y位置]=", s.frameY, kFrameMin, kFrameMax);
  w.whole("[住所文字y位置]=", s.addressTextY, kFrameMin, kFrameMax);
  w.choice("[ゼロ印字]=", s.ZERO_CHK, "1", "0");
  // Inverted pair: HEISEI true writes "0", and the load sets HEISEI = !isOne, so true survives a
  // round trip and a missing key also gives true.
  w.choice("[年号印刷]=", s.HEISEI, "0", "1");
  w.choice("[封筒自社名]=", s.JISYA_CHK, "印刷する", "印刷しない");
  w.whole("[封筒宛先x位置]=", s.envToX, kFrameMin, kFrameMax);
  w.whole("[封筒宛先y位置]=", s.envToY, kFrameMin, kFrameMax);
  w.whole("[封筒自社名x位置]=", s.envFromX, kFrameMin, kFrameMax);
  w.whole("[封筒自社名y位置]=", s.envFromY, kFrameMin, kFrameMax);
  w.colour("[封筒自社名色]=", s.JISYA_COLOR);
  w.flag("[パンチ穴線]=", s.PANCH_CHK);
  w.tenths("[パンチ穴位置]=", s.punchTenths);
  w.tenths("[パンチ穴位置2]=", s.punch2Tenths);
  w.tenths("[パンチ穴位置3]=", s.punch3Tenths);
  w.colour("[DATA色]=", s.DATA_IRO);
  w.text("[固定文字ﾌｫﾝﾄFONT]=", s.KOTEI_FONT);
  w.text("[固定fontSize]=", s.KOTEI_SIZE);
  w.text("[ﾃﾞｰﾀ文字ﾌｫﾝﾄFONT]=", s.DATA_FONT);
  w.text("[ﾃﾞｰﾀ文字ﾌｫﾝﾄSIZE]=", s.DATA_SIZE);
  w.text("[ﾃﾞｰﾀ数値ﾌｫﾝﾄFONT]=", s.SUUTI_FONT);
  w.text("[ﾃﾞｰﾀ数値ﾌｫﾝﾄSIZE]=", s.SUUTI_SIZE);
  w.colour("[伝票小計色]=", s.SYOKEI_IRO);
  w.whole("[顧客名SIZE]=", s.customerNameSize, kSizeMin, kSizeMax);
  w.text("[振込先]=", s.KINYUU);
  w.text("[口座番号]=", s.KOUZA);
  w.text("[名義]=", s.MEIGI);
  w.text("[振込先2]=", s.KINYUU2);
  w.text("[口座番号2]=", s.KOUZA2);
  w.text("[名義2]=", s.MEIGI2);
  w.whole("[s領収証y位置]=", s.smallReceiptY, 0, kSmallReceiptMax);
  w.flag("[領収証小]=", s.SMALL_RYO_CHK);
  w.flag("[クロス模様]=", s.CROSS_CHK);
  w.flag("[領収証控え模様なし]=", s.RYO_HIKAE_CHK);
  w.colour("[模様色]=", s.RYO_COLOR);
  // This key was already written above from the same member, so both lines carry one value.
  w.colour("[領収証色]=", s.RYOSYUU_IRO);
  w.text("[領収証BMP]=", s.MOYOU_FILE);
  w.text("[数量]=", s.KAZU_TXT);
  w.text("[単位]=", s.TANI_TXT);
  w.text("[単価]=", s.TANKA_TXT);
  w.text("[金額]=", s.KIN_TXT);
  w.text("[納品書]=", s.NOHIN_TXT);
  w.text("[請求書]=", s.SEQ_TXT);
  w.text("[受領書]=", s.JURYO_TXT);
  w.text("[伝票控]=", s.HIKAE_TXT);
  w.text("[注文書]=", s.CYUMON_TXT);
  w.text("[見積依頼書]=", s.IRAI_TXT);
  w.text("[合計明細請求書]=", s.MEISAI_TXT);
  w.text("[合計明細請求書控え]=", s.MEISAI_H_TXT);
  w.flag("[内税表示]=", s.UTI_HYOUJI_CHK);
  w.flag("[かっこ]=", s.KATKO_CHK);
  w.flag("[下記]=", s.KAKI_CHK);
  w.flag("[下記明細]=", s.KAKI_MEI_CHK);
  w.flag("[A5縦]=", s.A5_TATE_CHK);
  w.flag("[A5横]=", s.A5_YOKO_CHK);
  w.flag("[利益率]=", s.RIEKI_CHK);
  w.flag("[書式２号]=", s.SYOSIKI2);
  w.flag("[自動フォルダチェンジ]=", s.FORDA_CHG);
  w.flag("[封筒長形３号]=", s.SANGOU);
  w.flag("[合計印刷]=", s.GOKEI_PRN_CHK);
  w.text("[番号付加]=", s.FUKA);
  w.choice("[コンバートボタン表示]=", s.CONV_CHK, "1", "0");
  w.flag("[お買い上げ]=", s.OKAIAGE);
  return std::move(w.lines);
}

void LoadPrintSettings(std::string_view fileName, PrintSettings& s) {
  // Every read below falls back to the stated default when its key is missing.
  const Reader r(fileName);

  // Top, sender block, cutting line, document colours, logo, two titles.
  s.SET_NAME = r.text("[設定名]=");
  r.sender("TEXT1", s.TEXT1, 6);
  r.sender("TEXT2", s.TEXT2, 6);
  r.sender("社名", s.K_NAME, 15);
  r.sender("支店", s.siten, 9);
  r.sender("〒", s.ubin, 9);
  r.sender("住所", s.add1, 9);
  r.sender("住所2", s.add2, 9);
  r.sender("tel", s.tel, 9);
  r.sender("fax", s.fax, 9);
  // One face serves both text lines; "[TEXT2FONT]=" is never read back.
  s.TXT1_FONT = r.text("[TEXT1FONT]=");
  s.K_NAME_FONT = r.text("[社名FONT]=");
  s.SITEN_FONT = r.text("[支店FONT]=");
  s.UBIN_FONT = r.text("[〒FONT]=");
  s.cutLineTenths = r.tenths("[切取位置]=");
  s.SEQ_IRO = r.colour("[請求書色]=", kNavy);
  s.NOHIN_IRO = r.colour("[納品書色]=", kGreen);
  s.JURYO_IRO = r.colour("[受領書色]=", kOrange);
  s.HIKAE_IRO = r.colour("[伝票控色]=", kBlack);
  s.CYUMON_IRO = r.colour("[発注書色]=", kNavy);
  s.IRAI_IRO = r.colour("[見積依頼書色]=", kGreen);
  s.RYOSYUU_IRO = r.colour("[領収証色]=", kBlue);
  s.RYOSYUU_H_IRO = r.colour("[領収証控色]=", kGreen);
  s.MEISAI_IRO = r.colour("[請求明細書色]=", kNavy);
  s.MEISAI_H_IRO = r.colour("[請求明細控色]=", kBlack);
  s.LOGO_LEFT = r.whole("[ロゴLEFT]=", 0, kPosMin, kPosMax);
  s.LOGO_UP = r.whole("[ロゴTOP]=", 0, kPosMin, kPosMax);
  s.LOGO_NAME = r.text("[ロゴ]=");
  s.HINMEI = r.text("[品名の変更]=");
  s.SUNPOU = r.text("[形状]=");

  // Shape widths: an older KEIJO.PRN wins while it exists.
  const Reader& widths = Exists("KEIJO.PRN") ? Reader("KEIJO.PRN") : r;
  s.shapeWidth = widths.whole("[形状幅]=", 0, kPosMin, kPosMax);
  s.shapeWidth2 = widths.whole("[形状幅2]=", 0, kPosMin, kPosMax);

  // Layout offsets with the older keys and files.
  const std::string first = r.raw("[1枚目位置]=");
  const std::string second = r.raw("[2枚目位置]=");
  auto ownOrFirst = [&](const IniKey& key) {
    const std::string own = r.raw(key);
    const std::string& v = own.empty() ? first : own;
    return std::clamp(WholeNumberOr(v, 0), kPosMin, kPosMax);
  };
  // While MADO.INI exists, the x offset is fixed at 2 whatever the key holds; 24GYO_YOHAKU.INI
  // does the same for the 24/36 x offset below.
  s.MIGI = Exists("MADO.INI") ? 2 : r.whole("[5/7xBase]=", 0, kPosMin, kPosMax);
  s.slip57Y1 = !first.empty() ? std::clamp(WholeNumberOr(first, 0), kPosMin, kPosMax)
                              : r.whole("[5/7yBase1]=", 0, kPosMin, kPosMax);
  s.slip57Y2 = !second.empty() ? std::clamp(WholeNumberOr(second, 0), kPosMin, kPosMax)
                               : r.whole("[5/7yBase2]=", 0, kPosMin, kPosMax);
  s.slip2436X = Exists("24GYO_YOHAKU.INI") ? 2 : r.whole("[24/36xBase]=", 0, kPosMin, kPosMax);
  s.slip2436Y = ownOrFirst("[24/36yBase]=");
  // MEISAI_YOHAKU.INI supplies the statement x offset under its own key name, "[明細余白調整値]=".
  s.statementX = Exists("MEISAI_YOHAKU.INI")
                     ? Reader("MEISAI_YOHAKU.INI").whole("[明細余白調整値]=", 0, kPosMin, kPosMax)
                     : r.whole("[明細xBase]=", 0, kPosMin, kPosMax);
  s.statementY = ownOrFirst("[明細yBase]=");
  s.receiptX = r.whole("[領収証xBase]=", 0, kPosMin, kPosMax);
  s.receiptY1 = r.whole("[領収証yBase1]=", 0, kPosMin, kPosMax);
  s.receiptY2 = r.whole("[領収証yBase2]=", 0, kPosMin, kPosMax);

  // Frames, address frame, zero print, era, envelope, punch-hole line.
  s.KIN_WAKU = r.whole("[枠太さ]=", kDefaultFrameWidth, 0, kFrameWidthMax);
  s.MARU = r.whole("[角丸]=", 30, 0, kCornerMax);
  // Only the exact "無し" turns the frame off; a missing key or any other text leaves it on.
  s.JUSYO_WAKU_CHK = r.raw("[住所枠印刷]=") != sj("無し");
  // The older file can only switch the flag on, and the key after it can too; nothing here
  // switches it off.
  if (Exists("MADO.INI")) s.MADO_CHK = true;
  r.oneWay("[住所枠窓付き封筒用]=", s.MADO_CHK);
  s.frameX = r.whole("[住所枠x位置]=", 4, kFrameMin, kFrameMax);
  s.statementFrameX = r.whole("[明細請求書住所枠x位置]=", 6, kFrameMin, kFrameMax);
  s.frameY = r.whole("[住所枠y位置]=", -5, kFrameMin, kFrameMax);
  s.addressTextY = r.whole("[住所文字y位置]=", -3, kFrameMin, kFrameMax);
  s.ZERO_CHK = r.isOne("[ゼロ印字]=");
  s.HEISEI = !r.isOne("[年号印刷]=");
  // Only the exact "印刷しない" turns it off, so a missing key prints the company name.
  s.JISYA_CHK = r.raw("[封筒自社名]=") != sj("印刷しない");
  s.envToX = r.whole("[封筒宛先x位置]=", 0, kFrameMin, kFrameMax);
  s.envToY = r.whole("[封筒宛先y位置]=", 0, kFrameMin, kFrameMax);
  s.envFromX = r.whole("[封筒自社名x位置]=", 0, kFrameMin, kFrameMax);
  s.envFromY = r.whole("[封筒自社名y位置]=", 0, kFrameMin, kFrameMax);
  s.JISYA_COLOR = r.colour("[封筒自社名色]=", kBlue);
  s.PANCH_CHK = r.isOne("[パンチ穴線]=");
  s.punchTenths = r.tenths("[パンチ穴位置]=");
  s.punch2Tenths = r.tenths("[パンチ穴位置2]=");
  s.punch3Tenths = r.tenths("[パンチ穴位置3]=");

  // Data colour, print fonts, subtotal colour, customer-name size.
  s.DATA_IRO = r.colour("[DATA色]=", kBlack);
  s.KOTEI_FONT = r.text("[固定文字ﾌｫﾝﾄFONT]=");
  s.KOTEI_SIZE = SizeText(r.raw("[固定fontSize]="));
  s.DATA_FONT = r.text("[ﾃﾞｰﾀ文字ﾌｫﾝﾄFONT]=");
  s.DATA_SIZE = SizeText(r.raw("[ﾃﾞｰﾀ文字ﾌｫﾝﾄSIZE]="));
  s.SUUTI_FONT = r.text("[ﾃﾞｰﾀ数値ﾌｫﾝﾄFONT]=");
  s.SUUTI_SIZE = SizeText(r.raw("[ﾃﾞｰﾀ数値ﾌｫﾝﾄSIZE]="));
  {
    // Missing or empty: blue; present but no number: black.
    const std::string v = r.raw("[伝票小計色]=");
    s.SYOKEI_IRO = v.empty() ? kBlue : Reader::ColourOr(v, kBlack);
  }
  s.customerNameSize = r.whole("[顧客名SIZE]=", 9, kSizeMin, kSizeMax);

  // Bank accounts: the second one's older keys first, replaced by the current ones when set.
  s.KINYUU = r.text("[振込先]=");
  s.KOUZA = r.text("[口座番号]=");
  s.MEIGI = r.text("[名義]=");
  s.KINYUU2 = r.text("[振込先TOP]=");
  s.KOUZA2 = r.text("[口座番号TOP]=");
  s.MEIGI2 = r.text("[名義TOP]=");
  if (auto v = r.text("[振込先2]="); !v.empty()) s.KINYUU2 = v;
  if (auto v = r.text("[口座番号2]="); !v.empty()) s.KOUZA2 = v;
  if (auto v = r.text("[名義2]="); !v.empty()) s.MEIGI2 = v;

  // Receipts.
  const bool rsmall = Exists("RSMALL.PRN");
  s.smallReceiptY = rsmall ? Reader("RSMALL.PRN").whole("[垂直位置]=", 0, 0, kSmallReceiptMax)
                           : r.whole("[s領収証y位置]=", 0, 0, kSmallReceiptMax);
  s.SMALL_RYO_CHK = r.isOne("[領収証小]=");
  // Like MADO.INI, MOYOU.PRN and RHIKAE.PRN only switch their flags on, and the keys can only
  // switch them on further.
  if (Exists("MOYOU.PRN")) s.CROSS_CHK = true;
  r.oneWay("[クロス模様]=", s.CROSS_CHK);
  if (Exists("RHIKAE.PRN")) s.RYO_HIKAE_CHK = true;
  r.oneWay("[領収証控え模様なし]=", s.RYO_HIKAE_CHK);
  s.RYO_COLOR = rsmall ? Reader("RSMALL.PRN").colour("[模様色]=", kPatternColor)
                       : r.colour("[模様色]=", kPatternColor);
  // Reads the key already read above, with the same default, so RYOSYUU_IRO ends with the same
  // value.
  s.RYOSYUU_IRO = r.colour("[領収証色]=", kBlue);
  s.MOYOU_FILE = r.text("[領収証BMP]=");

  // Titles.
  s.KAZU_TXT = r.text("[数量]=");
  s.TANI_TXT = r.text("[単位]=");
  s.TANKA_TXT = r.text("[単価]=");
  s.KIN_TXT = r.text("[金額]=");
  s.NOHIN_TXT = r.text("[納品書]=");
  s.SEQ_TXT = r.text("[請求書]=");
  s.JURYO_TXT = r.text("[受領書]=");
  s.HIKAE_TXT = r.text("[伝票控]=");
  s.CYUMON_TXT = r.text("[注文書]=");
  s.IRAI_TXT = r.text("[見積依頼書]=");
  s.MEISAI_TXT = r.text("[合計明細請求書]=");
  s.MEISAI_H_TXT = r.text("[合計明細請求書控え]=");

  // Print options.
  r.oneWay("[内税表示]=", s.UTI_HYOUJI_CHK);
  r.oneWay("[かっこ]=", s.KATKO_CHK);
  r.oneWay("[下記]=", s.KAKI_CHK);
  r.oneWay("[下記明細]=", s.KAKI_MEI_CHK);
  r.oneWay("[A5縦]=", s.A5_TATE_CHK);
  r.oneWay("[A5横]=", s.A5_YOKO_CHK);
  // RIEKI_CHK, GOKEI_PRN_CHK and OKAIAGE are assigned outright, so the file decides them both
  // ways; the others here are one-way.
  s.RIEKI_CHK = r.isOne("[利益率]=");
  r.oneWay("[書式２号]=", s.SYOSIKI2);
  r.oneWay("[自動フォルダチェンジ]=", s.FORDA_CHG);
  r.oneWay("[封筒長形３号]=", s.SANGOU);
  s.GOKEI_PRN_CHK = r.isOne("[合計印刷]=");
  s.FUKA = r.text("[番号付加]=");
  r.oneWay("[コンバートボタン表示]=", s.CONV_CHK);
  s.OKAIAGE = r.isOne("[お買い上げ]=");
}

// UTI_HYOUJI_CHK, KATKO_CHK and RYO_HIKAE_CHK reset to true, and a load can only switch flags on,
// so after a reset and load these three are always true whatever the file holds.
void ResetOneWayFlags(PrintSettings& s) {
  s.UTI_HYOUJI_CHK = true;
  s.KATKO_CHK = true;
  s.RYO_HIKAE_CHK = true;
  s.KAKI_CHK = false;
  s.A5_TATE_CHK = false;
  s.A5_YOKO_CHK = false;
  s.MADO_CHK = false;
  s.CROSS_CHK = false;
  s.ZERO_CHK = false;
  s.RIEKI_CHK = false;
  // KAKI_MEI_CHK, SYOSIKI2, FORDA_CHG, SANGOU and CONV_CHK keep their state.
}

// Built once on first call. SEIKYUU.INI and ZERO.PRN are only deleted here; LoadPrintSettings
// never reads them.
const std::vector<std::string>& LegacySettingsFiles() {
  static const std::vector<std::string> names = {
      "MADO.INI",  "24GYO_YOHAKU.INI", "MEISAI_YOHAKU.INI", "KEIJO.PRN", "SEIKYUU.INI",
      "ZERO.PRN",  "RSMALL.PRN",       "MOYOU.PRN",         "RHIKAE.PRN"};
  return names;
}

// Any failure, whether a read error, no bytes or a failed write, ends in a beep; the function
// never lets SettingsIoError out.
void MakeCrashMarker() {
  const fs::path bak = ProgramFile(kPrintBak);
  RemoveIfThere(bak);
  // A copy that never overwrites: a PRINT.BAK that survived the removal stays as it is.
  std::optional<std::string> bytes;
  try {
    bytes = ReadWholeFile(ProgramFile(kPrintIni));
  } catch (const SettingsIoError&) {
    bytes.reset();
  }
  if (!bytes || !WriteNewFile(bak, *bytes)) Beep();
}

RegistrationOutcome SET_TOUROKU(const fs::path& path, const PrintSettings& s,
                                const RegistrationHooks& hooks) {
  const std::string name = PathToSjis(path.filename());
  // The exact file name decides the titles hook and the restore question. The convert-button hook
  // below matches PRINT.INI anywhere in the full path, so a path like "X_PRINT.INI" matches there
  // but not here.
  const bool printIni = name == kPrintIni;
  // The write's own error names the file and the reason.
  auto errorBox = [&](const std::string& error) { ShowExceptionBox(std::make_exception_ptr(SettingsIoError(error))); };

  // The whole file goes through a temporary file and a rename, so a write that fails at any
  // step (no room, no right to create or replace) leaves the earlier file whole: there is nothing
  // to restore, and asking would only clear the entries being registered. It is reported like a
  // file that cannot be created, naming the file and the reason, and nothing else runs.
  std::string error;
  if (!WriteLinesPath(path, PrintSettingsLines(s), &error)) {
    errorBox(error);
    return RegistrationOutcome::WriteFailed;
  }

  // PRINT.BAK is removed after every successful write, a saved alternative's as well; a failed
  // removal beeps.
  const fs::path bak = ProgramFile(kPrintBak);
  if (printIni && hooks.titlesRegistered) hooks.titlesRegistered();
  if (!RemoveIfThere(bak)) Beep();
  if (PathToSjis(path).find(kPrintIni) != std::string::npos && hooks.convertButtonRegistered)
    hooks.convertButtonRegistered();
  if (hooks.saveCategoryList) hooks.saveCategoryList();

  // PRINT.BAK is a copy of PRINT.INI: only PRINT.INI is ever restored from it, never a saved
  // alternative.
  std::error_code ec;
  // A PRINT.BAK still present here means its removal just failed, since a successful one leaves
  // none.
  if (printIni && fs::exists(bak, ec)) {
    if (!AskYesNo(sj("設定ファイルの登録に失敗した可能性があります。\r\n前回の設定を復旧します。\r\n\r\n"
                     "但し、現在の入力中の設定はクリアされます。\r\n復旧を実行する")))
      return RegistrationOutcome::RestoreDeclined;
    // The earlier settings replace the file in one rename, so a failed restore loses nothing.
    std::optional<std::string> bytes;
    try {
      bytes = ReadWholeFile(bak);
    } catch (const SettingsIoError&) {
      bytes.reset();
    }
    // A failed read or replace leaves the file as the write above left it.
    if (!bytes || !WriteFileReplacing(path, *bytes)) {
      ShowInfo(sj("復旧できませんでした。"));
      return RegistrationOutcome::RestoreFailed;
    }
    if (hooks.reloadRestored) hooks.reloadRestored(name);
    ShowInfo(sj("読込みました。"));
    return RegistrationOutcome::Restored;
  }

  ShowInfo(sj("登録しました。"));
  // Removal results are ignored; a legacy file that stays is tried again at the next registration.
  for (const std::string& legacy : LegacySettingsFiles()) RemoveIfThere(ProgramFile(legacy));
  return RegistrationOutcome::Registered;
}

}  // namespace vm
