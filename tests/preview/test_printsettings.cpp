/*
 * Tests how print settings are stored, loaded and registered. PrintSettingsLines turns a
 * PrintSettings into "[key]=value" lines, and the file stores them in CP932 with CRLF endings.
 * LoadPrintSettings reads such a file back, applying a rule per row for defaults, ranges, older
 * keys and older side files. SET_TOUROKU writes the file whole; only on success does it remove
 * PRINT.BAK and the older files, and it runs the main-window hooks only for PRINT.INI. When a
 * backup survives the write, it asks whether to restore it. ScriptedDialogs records every box and
 * beep and supplies the answers, so the tests can check exactly what the user saw.
 */
#include "preview/printsettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/scripted_dialogs.h"
#include "platform/sjis.h"
#include "settings/settings_fixture.h"
#include "settings/textfile.h"
#include "support/japanese_text.h"

namespace vm {
namespace {

using test::ProgramFolderTest;

// Every field set to a value other than its default, with a mix of flags on and off.
PrintSettings Filled() {
  PrintSettings s;
  s.SET_NAME = sj("プリンタＡ");
  s.TEXT1 = {sj("毎度ありがとうございます"), 1, 2, 7};
  s.TEXT2 = {"T2", -1, -2, 8};
  s.K_NAME = {sj("タルベコ商会"), 3, 4, 16};
  s.siten = {sj("本店"), 5, 6, 10};
  s.ubin = {"123-4567", 7, 8, 11};
  s.add1 = {sj("東京都"), 9, 10, 12};
  s.add2 = {sj("１－２－３"), 11, 12, 13};
  s.tel = {"03-1111-2222", 13, 14, 14};
  s.fax = {"a@b.jp", 15, 16, 15};
  // TXT1_FONT is written again as the TEXT2 font, and UBIN_FONT serves 〒, both address lines, tel
  // and fax, as FilledLines shows.
  s.TXT1_FONT = sj("ＭＳ 明朝");
  s.K_NAME_FONT = sj("ＭＳ ゴシック");
  s.SITEN_FONT = sj("ＭＳ Ｐゴシック");
  s.UBIN_FONT = sj("ＭＳ Ｐ明朝");
  // Tenths are stored as whole numbers, so 15 is written "1.5".
  s.cutLineTenths = 15;
  s.SEQ_IRO = 1;
  s.NOHIN_IRO = 2;
  s.JURYO_IRO = 3;
  s.HIKAE_IRO = 4;
  s.CYUMON_IRO = 5;
  s.IRAI_IRO = 6;
  s.RYOSYUU_IRO = 7;
  s.RYOSYUU_H_IRO = 8;
  s.MEISAI_IRO = 9;
  s.MEISAI_H_IRO = 10;
  s.LOGO_NAME = "/home/u/logo.bmp";
  s.LOGO_LEFT = -20;
  s.LOGO_UP = 21;
  s.HINMEI = sj("商品名");
  s.SUNPOU = sj("規格");
  s.shapeWidth = 22;
  s.shapeWidth2 = 23;
  s.MIGI = 24;
  s.slip57Y1 = 25;
  s.slip57Y2 = 26;
  s.slip2436X = 27;
  s.slip2436Y = 28;
  s.statementX = 29;
  s.statementY = 30;
  s.receiptX = 31;
  s.receiptY1 = 32;
  s.receiptY2 = 33;
  s.KIN_WAKU = 12;
  s.MARU = 40;
  s.JUSYO_WAKU_CHK = false;
  s.MADO_CHK = true;
  s.frameX = 41;
  s.statementFrameX = 42;
  s.frameY = 43;
  s.addressTextY = 44;
  s.ZERO_CHK = true;
  // HEISEI is inverted on disk: false is written "[年号印刷]=1".
  s.HEISEI = false;
  s.JISYA_CHK = false;
  s.envToX = 45;
  s.envToY = 46;
  s.envFromX = 47;
  s.envFromY = 48;
  s.JISYA_COLOR = 49;
  s.PANCH_CHK = true;
  // -3 is written "-0.3". 300 at punch3Tenths is the highest value a load keeps; a load of 99 also
  // ends at 300.
  s.punchTenths = -3;
  s.punch2Tenths = 25;
  s.punch3Tenths = 300;
  s.DATA_IRO = 50;
  s.KOTEI_FONT = "F1";
  s.KOTEI_SIZE = "11";
  s.DATA_FONT = "F2";
  s.DATA_SIZE = "12";
  s.SUUTI_FONT = "F3";
  s.SUUTI_SIZE = "13";
  s.SYOKEI_IRO = 51;
  s.customerNameSize = 14;
  s.KINYUU = sj("第一銀行");
  s.KOUZA = "1234567";
  s.MEIGI = sj("タルベコ");
  s.KINYUU2 = sj("第二銀行");
  s.KOUZA2 = "7654321";
  s.MEIGI2 = sj("タルベコ２");
  s.smallReceiptY = 52;
  s.SMALL_RYO_CHK = true;
  // Flags that are off write no line. CROSS_CHK, KATKO_CHK, KAKI_MEI_CHK, A5_TATE_CHK, SYOSIKI2
  // and GOKEI_PRN_CHK are the six of the 16 flags absent from FilledLines.
  s.CROSS_CHK = false;
  s.RYO_HIKAE_CHK = true;
  s.RYO_COLOR = 53;
  s.MOYOU_FILE = "/p.bmp";
  s.KAZU_TXT = sj("個数");
  s.TANI_TXT = "U";
  s.TANKA_TXT = "P";
  s.KIN_TXT = "K";
  s.NOHIN_TXT = "N1";
  s.SEQ_TXT = "N2";
  s.JURYO_TXT = "N3";
  s.HIKAE_TXT = "N4";
  s.CYUMON_TXT = "N5";
  s.IRAI_TXT = "N6";
  s.MEISAI_TXT = "M1";
  s.MEISAI_H_TXT = "M2";
  s.UTI_HYOUJI_CHK = true;
  s.KATKO_CHK = false;
  s.KAKI_CHK = true;
  s.KAKI_MEI_CHK = false;
  s.A5_TATE_CHK = false;
  s.A5_YOKO_CHK = true;
  s.RIEKI_CHK = true;
  s.SYOSIKI2 = false;
  s.FORDA_CHG = true;
  s.SANGOU = true;
  s.GOKEI_PRN_CHK = false;
  s.FUKA = "No.";
  s.CONV_CHK = true;
  s.OKAIAGE = true;
  return s;
}

// The lines Filled() must give, written out by hand in the file's order.
std::vector<std::string> FilledLines() {
  // The order is the file's order. "[領収証色]" appears twice because RYOSYUU_IRO is written again
  // next to the receipt bitmap.
  const char* const utf8Lines[] = {
      "[設定名]=プリンタＡ",
      "[TEXT1]=毎度ありがとうございます", "[TEXT1LEFT]=1", "[TEXT1TOP]=2", "[TEXT1SIZE]=7",
      "[TEXT1FONT]=ＭＳ 明朝",
      "[TEXT2]=T2", "[TEXT2LEFT]=-1", "[TEXT2TOP]=-2", "[TEXT2SIZE]=8", "[TEXT2FONT]=ＭＳ 明朝",
      "[社名]=タルベコ商会", "[社名LEFT]=3", "[社名TOP]=4", "[社名SIZE]=16",
      "[社名FONT]=ＭＳ ゴシック",
      "[支店]=本店", "[支店LEFT]=5", "[支店TOP]=6", "[支店SIZE]=10", "[支店FONT]=ＭＳ Ｐゴシック",
      "[〒]=123-4567", "[〒LEFT]=7", "[〒TOP]=8", "[〒SIZE]=11", "[〒FONT]=ＭＳ Ｐ明朝",
      "[住所]=東京都", "[住所LEFT]=9", "[住所TOP]=10", "[住所SIZE]=12", "[住所FONT]=ＭＳ Ｐ明朝",
      "[住所2]=１－２－３", "[住所2LEFT]=11", "[住所2TOP]=12", "[住所2SIZE]=13",
      "[住所2FONT]=ＭＳ Ｐ明朝",
      "[tel]=03-1111-2222", "[telLEFT]=13", "[telTOP]=14", "[telSIZE]=14", "[telFONT]=ＭＳ Ｐ明朝",
      "[fax]=a@b.jp", "[faxLEFT]=15", "[faxTOP]=16", "[faxSIZE]=15", "[faxFONT]=ＭＳ Ｐ明朝",
      "[切取位置]=1.5",
      "[請求書色]=1", "[納品書色]=2", "[受領書色]=3", "[伝票控色]=4", "[発注書色]=5",
      "[見積依頼書色]=6", "[領収証色]=7", "[領収証控色]=8", "[請求明細書色]=9",
      "[請求明細控色]=10",
      "[ロゴ]=/home/u/logo.bmp", "[ロゴLEFT]=-20", "[ロゴTOP]=21",
      "[品名の変更]=商品名", "[形状]=規格", "[形状幅]=22", "[形状幅2]=23",
      "[5/7xBase]=24", "[5/7yBase1]=25", "[5/7yBase2]=26", "[24/36xBase]=27",
      "[24/36yBase]=28", "[明細xBase]=29", "[明細yBase]=30", "[領収証xBase]=31",
      "[領収証yBase1]=32", "[領収証yBase2]=33",
      "[枠太さ]=12", "[角丸]=40",
      "[住所枠印刷]=無し", "[住所枠窓付き封筒用]=1", "[住所枠x位置]=41",
      "[明細請求書住所枠x位置]=42", "[住所枠y位置]=43", "[住所文字y位置]=44",
      "[ゼロ印字]=1", "[年号印刷]=1",
      "[封筒自社名]=印刷しない", "[封筒宛先x位置]=45", "[封筒宛先y位置]=46",
      "[封筒自社名x位置]=47", "[封筒自社名y位置]=48", "[封筒自社名色]=49",
      "[パンチ穴線]=1", "[パンチ穴位置]=-0.3", "[パンチ穴位置2]=2.5", "[パンチ穴位置3]=30",
      "[DATA色]=50",
      "[固定文字ﾌｫﾝﾄFONT]=F1", "[固定fontSize]=11", "[ﾃﾞｰﾀ文字ﾌｫﾝﾄFONT]=F2",
      "[ﾃﾞｰﾀ文字ﾌｫﾝﾄSIZE]=12", "[ﾃﾞｰﾀ数値ﾌｫﾝﾄFONT]=F3", "[ﾃﾞｰﾀ数値ﾌｫﾝﾄSIZE]=13",
      "[伝票小計色]=51", "[顧客名SIZE]=14",
      "[振込先]=第一銀行", "[口座番号]=1234567", "[名義]=タルベコ",
      "[振込先2]=第二銀行", "[口座番号2]=7654321", "[名義2]=タルベコ２",
      "[s領収証y位置]=52", "[領収証小]=1", "[領収証控え模様なし]=1", "[模様色]=53",
      "[領収証色]=7", "[領収証BMP]=/p.bmp",
      "[数量]=個数", "[単位]=U", "[単価]=P", "[金額]=K",
      "[納品書]=N1", "[請求書]=N2", "[受領書]=N3", "[伝票控]=N4", "[注文書]=N5",
      "[見積依頼書]=N6", "[合計明細請求書]=M1", "[合計明細請求書控え]=M2",
      "[内税表示]=1", "[下記]=1", "[A5横]=1", "[利益率]=1",
      "[自動フォルダチェンジ]=1", "[封筒長形３号]=1",
      "[番号付加]=No.", "[コンバートボタン表示]=1", "[お買い上げ]=1",
  };
  std::vector<std::string> out;
  // sj turns each UTF-8 literal into the CP932 bytes the file holds.
  for (const char* l : utf8Lines) out.push_back(sj(l));
  return out;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  // Every line, the last one included, ends in CRLF.
  for (const auto& l : lines) all += l + "\r\n";
  return all;
}

class PrintSettingsTest : public ProgramFolderTest {
 protected:
  // The load goes into a default-constructed PrintSettings, so a flag whose line is missing stays
  // at its default.
  PrintSettings LoadFresh(const std::string& name = "PRINT.INI") {
    PrintSettings s;
    LoadPrintSettings(name, s);
    return s;
  }
  void PutIni(const std::vector<const char*>& utf8Lines, const std::string& name = "PRINT.INI") {
    std::string all;
    for (const char* l : utf8Lines) all += sj(l) + "\r\n";
    Put(name, all);
  }
  bool Has(const std::string& name) { return std::filesystem::exists(dir_ / name); }
  ScriptedDialogs dialogs_;
};

// Registering into a file that did not exist yet shows only the success text, with no restore
// question and no warning.
TEST_F(PrintSettingsTest, RegistrationWritesEveryLineInOrderAsCp932CrLf) {
  EXPECT_EQ(SET_TOUROKU(ProgramFile("PRINT.INI"), Filled()), RegistrationOutcome::Registered);
  EXPECT_EQ(Get("PRINT.INI"), Joined(FilledLines()));
  EXPECT_EQ(dialogs_.texts(), std::vector<std::string>{"登録しました。"});
}

TEST_F(PrintSettingsTest, WrittenFileLoadsBackToTheSameValues) {
  ASSERT_TRUE(WriteLines("PRINT.INI", PrintSettingsLines(Filled())));
  // The round trip only holds if every field in Filled() has a line that the loader reads back
  // into that same field.
  EXPECT_EQ(LoadFresh(), Filled());
}

TEST_F(PrintSettingsTest, MissingFileGivesTheDefaults) {
  // The defaults as the file then stores them; flags are off and so absent.
  const std::vector<std::string> lines = PrintSettingsLines(LoadFresh());
  // Each of these lines must appear somewhere. Empty values such as "[固定fontSize]=" are written
  // with nothing after the "=".
  const char* const expected[] = {
      "[TEXT1SIZE]=6", "[TEXT2SIZE]=6", "[社名SIZE]=15", "[支店SIZE]=9", "[faxSIZE]=9",
      "[切取位置]=0", "[請求書色]=8388608", "[納品書色]=32768", "[受領書色]=4227327",
      "[伝票控色]=0", "[発注書色]=8388608", "[見積依頼書色]=32768", "[領収証色]=16711680",
      "[領収証控色]=32768", "[請求明細書色]=8388608", "[請求明細控色]=0", "[枠太さ]=8",
      "[角丸]=30", "[住所枠印刷]=有り", "[住所枠窓付き封筒用]=0", "[住所枠x位置]=4",
      "[明細請求書住所枠x位置]=6", "[住所枠y位置]=-5", "[住所文字y位置]=-3", "[ゼロ印字]=0",
      "[年号印刷]=0", "[封筒自社名]=印刷する", "[封筒自社名色]=16711680", "[DATA色]=0",
      "[伝票小計色]=16711680", "[顧客名SIZE]=9", "[模様色]=16777196",
      "[コンバートボタン表示]=0", "[固定fontSize]=", "[設定名]="};
  for (const char* e : expected)
    EXPECT_NE(std::find(lines.begin(), lines.end(), sj(e)), lines.end()) << e;
  // rfind(prefix, 0) returns 0 only when the line starts with the prefix. So each flag key must
  // begin no line.
  for (const char* flag : {"[内税表示]=", "[利益率]=", "[パンチ穴線]=", "[お買い上げ]="})
    for (const auto& l : lines) EXPECT_NE(l.rfind(sj(flag), 0), 0u) << flag;
  EXPECT_EQ(lines.size(), 142u - 16u);  // all 16 flag lines absent
}

// One row of the loader's rules: a single line is written as the whole file, get reads the field
// as an int, and name becomes the test's name.
struct ValueCase {
  const char* name;
  const char* line;  // UTF-8, one line of the file
  std::function<int(const PrintSettings&)> get;
  int want;
};

class LoadedValue : public PrintSettingsTest, public ::testing::WithParamInterface<ValueCase> {};

// Every other field keeps its default, so each case checks just the one field its line can change.
TEST_P(LoadedValue, FollowsTheRowsRule) {
  PutIni({GetParam().line});
  EXPECT_EQ(GetParam().get(LoadFresh()), GetParam().want);
}

// Garbage or empty sizes fall back to the default, and 500 clamps to 100. Positions take negative
// integers, but "1.5" gives 0. A bad or negative colour gives the default. The subtotal colour is
// blue when empty but 0 for garbage. Tenths keep one decimal and truncate the rest (1.29 gives
// 12); garbage gives 0, and 99 becomes 990, clamped to 300. A missing frame width gives 8, and 30
// clamps to 20. Era "1" means HEISEI false. Only "無し" turns the frame off. A flag needs exactly
// "1".
INSTANTIATE_TEST_SUITE_P(
    Rows, LoadedValue,
    ::testing::Values(
        ValueCase{"size_garbage_default", "[社名SIZE]=abc", [](auto& s) { return s.K_NAME.size; }, 15},
        ValueCase{"size_empty_default", "[TEXT1SIZE]=", [](auto& s) { return s.TEXT1.size; }, 6},
        ValueCase{"size_above_range", "[支店SIZE]=500", [](auto& s) { return s.siten.size; }, 100},
        ValueCase{"position_negative", "[ロゴLEFT]=-12", [](auto& s) { return s.LOGO_LEFT; }, -12},
        ValueCase{"position_decimal_is_no_number", "[ロゴTOP]=1.5", [](auto& s) { return s.LOGO_UP; }, 0},
        ValueCase{"colour_garbage_default", "[請求書色]=x", [](auto& s) { return s.SEQ_IRO; }, 8388608},
        ValueCase{"colour_negative_default", "[納品書色]=-1", [](auto& s) { return s.NOHIN_IRO; }, 32768},
        ValueCase{"colour_value", "[受領書色]=255", [](auto& s) { return s.JURYO_IRO; }, 255},
        ValueCase{"subtotal_empty_blue", "[伝票小計色]=", [](auto& s) { return s.SYOKEI_IRO; }, 16711680},
        ValueCase{"subtotal_garbage_black", "[伝票小計色]=red", [](auto& s) { return s.SYOKEI_IRO; }, 0},
        ValueCase{"tenths_half", "[切取位置]=1.5", [](auto& s) { return s.cutLineTenths; }, 15},
        ValueCase{"tenths_negative", "[切取位置]=-0.3", [](auto& s) { return s.cutLineTenths; }, -3},
        ValueCase{"tenths_truncates", "[パンチ穴位置]=1.29", [](auto& s) { return s.punchTenths; }, 12},
        ValueCase{"tenths_garbage_zero", "[パンチ穴位置2]=abc", [](auto& s) { return s.punch2Tenths; }, 0},
        ValueCase{"tenths_clamped", "[パンチ穴位置3]=99", [](auto& s) { return s.punch3Tenths; }, 300},
        ValueCase{"frame_width_missing_default", "[角丸]=5", [](auto& s) { return s.KIN_WAKU; }, 8},
        ValueCase{"frame_width_clamped", "[枠太さ]=30", [](auto& s) { return s.KIN_WAKU; }, 20},
        ValueCase{"corner_garbage", "[角丸]=?", [](auto& s) { return s.MARU; }, 30},
        ValueCase{"era_one_means_era", "[年号印刷]=1", [](auto& s) { return int(s.HEISEI); }, 0},
        ValueCase{"era_zero_western", "[年号印刷]=0", [](auto& s) { return int(s.HEISEI); }, 1},
        ValueCase{"frame_print_none", "[住所枠印刷]=無し", [](auto& s) { return int(s.JUSYO_WAKU_CHK); }, 0},
        ValueCase{"frame_print_other", "[住所枠印刷]=x", [](auto& s) { return int(s.JUSYO_WAKU_CHK); }, 1},
        ValueCase{"envelope_sender_off", "[封筒自社名]=印刷しない", [](auto& s) { return int(s.JISYA_CHK); }, 0},
        ValueCase{"flag_needs_exactly_one", "[利益率]=11", [](auto& s) { return int(s.RIEKI_CHK); }, 0},
        ValueCase{"flag_one", "[パンチ穴線]=1", [](auto& s) { return int(s.PANCH_CHK); }, 1},
        ValueCase{"size_text_garbage_empty", "[ﾃﾞｰﾀ文字ﾌｫﾝﾄSIZE]=big",
                  [](auto& s) { return int(s.DATA_SIZE.size()); }, 0},
        ValueCase{"small_receipt_no_negative", "[s領収証y位置]=-4",
                  [](auto& s) { return s.smallReceiptY; }, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrintSettingsTest, OlderPositionKeysTakePrecedenceAndAreDroppedOnWrite) {
  // Each line tests one precedence case. "[1枚目位置]" is the older key for the first two slip rows,
  // and "[2枚目位置]" is empty.
  PutIni({"[5/7yBase1]=2", "[5/7yBase2]=4", "[24/36yBase]=", "[明細yBase]=0", "[1枚目位置]=5",
          "[2枚目位置]=", "[振込先TOP]=旧銀行", "[口座番号TOP]=111", "[振込先2]=新銀行"});
  const PrintSettings s = LoadFresh();
  EXPECT_EQ(s.slip57Y1, 5);   // the older key wins when present and not empty
  EXPECT_EQ(s.slip57Y2, 4);   // an empty older key does not
  // The value comes from "[1枚目位置]", because "[24/36yBase]" is empty.
  EXPECT_EQ(s.slip2436Y, 5);  // own value empty: the older key
  EXPECT_EQ(s.statementY, 0); // own value 0 stays
  EXPECT_EQ(utf8(s.KINYUU2), "新銀行");
  // No "[口座番号2]" line exists, so KOUZA2 takes the older "[口座番号TOP]". KINYUU2 keeps its own
  // "[振込先2]" line over "[振込先TOP]".
  EXPECT_EQ(s.KOUZA2, "111");
  EXPECT_EQ(s.MEIGI2, "");

  // Registration writes the merged value under the current key and writes none of the older keys.
  ASSERT_EQ(SET_TOUROKU(ProgramFile("PRINT.INI"), s), RegistrationOutcome::Registered);
  const std::string file = Get("PRINT.INI");
  EXPECT_NE(file.find(sj("[5/7yBase1]=5\r\n")), std::string::npos);
  EXPECT_EQ(file.find(sj("[1枚目位置]=")), std::string::npos);
  EXPECT_EQ(file.find(sj("[振込先TOP]=")), std::string::npos);
}

TEST_F(PrintSettingsTest, OlderFilesOverrideWhileTheyExistAndRegistrationDeletesThem) {
  PutIni({"[5/7xBase]=9", "[24/36xBase]=9", "[明細xBase]=9", "[形状幅]=9", "[s領収証y位置]=9",
          "[模様色]=9"});
  // The older side files win over PRINT.INI's own "9" values for as long as they exist. For
  // MADO.INI, MOYOU.PRN and RHIKAE.PRN, being present is all the load checks, which the empty
  // contents show.
  Put("KEIJO.PRN", sj("[形状幅]=11\r\n[形状幅2]=12\r\n"));
  Put("MADO.INI", "x");
  Put("24GYO_YOHAKU.INI", sj("[24行伝票余白調整値]=7\r\n"));
  Put("MEISAI_YOHAKU.INI", sj("[明細余白調整値]=-6\r\n"));
  Put("RSMALL.PRN", sj("[垂直位置]=13\r\n[模様色]=255\r\n"));
  Put("MOYOU.PRN", "");
  Put("RHIKAE.PRN", "");
  Put("ZERO.PRN", "");
  Put("SEIKYUU.INI", "");

  const PrintSettings s = LoadFresh();
  EXPECT_EQ(s.shapeWidth, 11);
  EXPECT_EQ(s.shapeWidth2, 12);
  EXPECT_EQ(s.MIGI, 2);
  EXPECT_TRUE(s.MADO_CHK);
  EXPECT_EQ(s.slip2436X, 2);
  EXPECT_EQ(s.statementX, -6);
  EXPECT_EQ(s.smallReceiptY, 13);
  EXPECT_EQ(s.RYO_COLOR, 255);
  EXPECT_TRUE(s.CROSS_CHK);
  EXPECT_TRUE(s.RYO_HIKAE_CHK);

  ASSERT_EQ(SET_TOUROKU(ProgramFile("PRINT.INI"), s), RegistrationOutcome::Registered);
  // After a successful registration, every file that LegacySettingsFiles lists is gone. The reload
  // that follows proves PRINT.INI now holds the values that came from those files.
  for (const auto& name : LegacySettingsFiles()) EXPECT_FALSE(Has(name)) << name;
  // From now on PRINT.INI alone counts, and it holds what was shown.
  const PrintSettings again = LoadFresh();
  EXPECT_EQ(again.MIGI, 2);
  EXPECT_EQ(again.shapeWidth, 11);
  EXPECT_EQ(again.statementX, -6);
  EXPECT_EQ(again.RYO_COLOR, 255);
  EXPECT_TRUE(again.MADO_CHK);
  EXPECT_TRUE(again.CROSS_CHK);
}

TEST_F(PrintSettingsTest, OneWayFlagsKeepTheirStateWhenTheLineIsAbsent) {
  PutIni({"[設定名]=x"});
  PrintSettings fresh = LoadFresh();
  // A plain load into defaults leaves these three flags off when their lines are absent.
  EXPECT_FALSE(fresh.UTI_HYOUJI_CHK);
  EXPECT_FALSE(fresh.KATKO_CHK);
  EXPECT_FALSE(fresh.RYO_HIKAE_CHK);

  // After the reset of a saved-alternative load the same file leaves the three on, the
  // reset-off ones off and the kept ones as they were.
  PrintSettings s;
  s.KAKI_CHK = s.SANGOU = s.CONV_CHK = s.MADO_CHK = true;
  s.RIEKI_CHK = true;
  // The reset turns UTI_HYOUJI_CHK, KATKO_CHK and RYO_HIKAE_CHK on and turns KAKI_CHK and MADO_CHK
  // off. It leaves SANGOU and CONV_CHK as they were, and none of these lines in the file changes
  // them back.
  ResetOneWayFlags(s);
  LoadPrintSettings("PRINT.INI", s);
  EXPECT_TRUE(s.UTI_HYOUJI_CHK);
  EXPECT_TRUE(s.KATKO_CHK);
  EXPECT_TRUE(s.RYO_HIKAE_CHK);
  EXPECT_FALSE(s.KAKI_CHK);
  EXPECT_FALSE(s.MADO_CHK);
  EXPECT_TRUE(s.SANGOU);
  EXPECT_TRUE(s.CONV_CHK);
  EXPECT_FALSE(s.RIEKI_CHK);  // both ways: off without its line
}

TEST(PrintSettingsLines, AllFlagsOnGiveAllLines) {
  PrintSettings s;
  for (bool* f : {&s.PANCH_CHK, &s.SMALL_RYO_CHK, &s.CROSS_CHK, &s.RYO_HIKAE_CHK,
                  &s.UTI_HYOUJI_CHK, &s.KATKO_CHK, &s.KAKI_CHK, &s.KAKI_MEI_CHK, &s.A5_TATE_CHK,
                  &s.A5_YOKO_CHK, &s.RIEKI_CHK, &s.SYOSIKI2, &s.FORDA_CHG, &s.SANGOU,
                  &s.GOKEI_PRN_CHK, &s.OKAIAGE})
    *f = true;
  const auto lines = PrintSettingsLines(s);
  // With all 16 flags on, every one of the 142 lines is written, so the indexes below are fixed.
  ASSERT_EQ(lines.size(), 142u);
  EXPECT_EQ(lines[90], sj("[パンチ穴線]=1"));   // line 91
  EXPECT_EQ(lines[128], sj("[内税表示]=1"));    // line 129
  EXPECT_EQ(lines[141], sj("[お買い上げ]=1"));  // line 142
}

TEST_F(PrintSettingsTest, TextsWithLineBreaksStayOneLine) {
  PrintSettings s;
  s.SET_NAME = sj("a\r\n[ゼロ印字]=1");
  const auto lines = PrintSettingsLines(s);
  // CR and LF are removed from the text. The injected "[ゼロ印字]=1" therefore stays inside the name
  // line instead of becoming a line that a load would read.
  EXPECT_EQ(lines.front(), "[" + sj("設定名") + "]=a[" + sj("ゼロ印字") + "]=1");
}

TEST(TenthsText, ShortestDecimal) {
  const std::pair<int, const char*> cases[] = {{0, "0"}, {25, "2.5"}, {-12, "-1.2"},
                                               {-3, "-0.3"}, {300, "30"}, {-300, "-30"}};
  for (auto [t, text] : cases) {
    // A whole number of units drops the decimal (300 gives "30"). Otherwise exactly one decimal is
    // kept, with a leading zero for values under one (-3 gives "-0.3"). TenthsFromText turns each
    // text back into its tenths.
    EXPECT_EQ(TenthsText(t), text);
    EXPECT_EQ(TenthsFromText(text), t) << text;
  }
}

// ---- registration and the crash marker ----

TEST_F(PrintSettingsTest, FirstRegistrationBeepsForTheMissingBackupAndRegisters) {
  // With no PRINT.INI there is nothing to back up, so the marker step beeps once and makes no
  // PRINT.BAK.
  MakeCrashMarker();
  EXPECT_EQ(dialogs_.beeps, 1);
  EXPECT_EQ(SET_TOUROKU(ProgramFile("PRINT.INI"), Filled()), RegistrationOutcome::Registered);
  EXPECT_FALSE(Has("PRINT.BAK"));
  EXPECT_EQ(dialogs_.texts(), std::vector<std::string>{"登録しました。"});
}

TEST_F(PrintSettingsTest, LeftOverBackupIsReplacedAndRemovedByARegistration) {
  Put("PRINT.INI", sj("[設定名]=old\r\n"));
  Put("PRINT.BAK", "stale");
  // The marker step copies the existing PRINT.INI over the stale backup without a beep. The
  // registration then removes that backup.
  MakeCrashMarker();
  EXPECT_EQ(dialogs_.beeps, 0);
  EXPECT_EQ(Get("PRINT.BAK"), sj("[設定名]=old\r\n"));
  EXPECT_EQ(SET_TOUROKU(ProgramFile("PRINT.INI"), Filled()), RegistrationOutcome::Registered);
  EXPECT_FALSE(Has("PRINT.BAK"));
  EXPECT_EQ(Get("PRINT.INI"), Joined(FilledLines()));
}

// A backup that outlives the write (its removal failed) is recreated from a hook that runs
// after the removal.
class SurvivingBackup : public PrintSettingsTest {
 protected:
  RegistrationHooks Hooks() {
    RegistrationHooks h;
    // saveCategoryList runs after the backup has been removed, so recreating PRINT.BAK here makes
    // the registration see a backup that outlived the write.
    h.saveCategoryList = [this] { Put("PRINT.BAK", sj("[設定名]=old\r\n")); };
    h.reloadRestored = [this](const std::string& name) { reloaded.push_back(name); };
    return h;
  }
  std::vector<std::string> reloaded;
};

TEST_F(SurvivingBackup, DeclinedRestoreKeepsTheNewFileAndTheBackup) {
  dialogs_.answers = {MsgResult::No};
  // Declining the restore keeps both the new file and the backup, and nothing is reloaded.
  EXPECT_EQ(SET_TOUROKU(ProgramFile("PRINT.INI"), Filled(), Hooks()),
            RegistrationOutcome::RestoreDeclined);
  EXPECT_EQ(Get("PRINT.INI"), Joined(FilledLines()));
  EXPECT_TRUE(Has("PRINT.BAK"));
  ASSERT_EQ(dialogs_.boxes.size(), 1u);
  EXPECT_EQ(dialogs_.boxes[0].buttons, MsgButtons::YesNo);
  EXPECT_EQ(dialogs_.boxes[0].icon, MsgIcon::Information);
  EXPECT_EQ(dialogs_.texts()[0],
            "設定ファイルの登録に失敗した可能性があります。\r\n前回の設定を復旧します。\r\n\r\n"
            "但し、現在の入力中の設定はクリアされます。\r\n復旧を実行する");
  EXPECT_TRUE(reloaded.empty());
}

TEST_F(SurvivingBackup, AcceptedRestoreCopiesTheBackupAndReloads) {
  Put("MADO.INI", "x");
  dialogs_.answers = {MsgResult::Yes};
  // On Yes, the backup's content replaces PRINT.INI and the backup stays. reloadRestored receives
  // the file name, and a final box reports the load.
  EXPECT_EQ(SET_TOUROKU(ProgramFile("PRINT.INI"), Filled(), Hooks()), RegistrationOutcome::Restored);
  EXPECT_EQ(Get("PRINT.INI"), sj("[設定名]=old\r\n"));
  EXPECT_TRUE(Has("PRINT.BAK"));
  EXPECT_EQ(reloaded, std::vector<std::string>{"PRINT.INI"});
  EXPECT_EQ(dialogs_.texts().back(), "読込みました。");
  EXPECT_TRUE(Has("MADO.INI"));  // only a successful registration removes the older files
}

// A write that fails never claims success and never loses the earlier file. The file is written
// whole through a temporary file, so whatever step fails (no room, no right to create or to
// replace) PRINT.INI and PRINT.BAK stay as they were: the error box names the file and the reason,
// and there is no restore question, which would only clear the entries being registered.
struct FailedWriteCase {
  const char* name;
  const char* file;
  bool earlierFile;  // the file existed before (so the registration made PRINT.BAK)
  bool leftOverBak;  // a PRINT.BAK from an earlier failure, made after the marker step
  ReplaceFault fault;
  // Whether PRINT.BAK must exist after the failed registration. When it does, it must be
  // byte-for-byte what it was before.
  bool bakAfter;
};

class FailedWrite : public PrintSettingsTest,
                    public ::testing::WithParamInterface<FailedWriteCase> {};

TEST_P(FailedWrite, KeepsTheEarlierFileAndShowsOnlyTheErrorBox) {
  const FailedWriteCase& c = GetParam();
  const std::string old = sj("[設定名]=old\r\n");
  if (c.earlierFile) Put(c.file, old);
  Put("KEIJO.PRN", "");
  // Only PRINT.INI goes through the marker step, so only it can get a backup from an earlier file.
  if (std::string(c.file) == "PRINT.INI") MakeCrashMarker();
  if (c.leftOverBak) Put("PRINT.BAK", sj("[設定名]=bak\r\n"));
  const std::string bak = Has("PRINT.BAK") ? Get("PRINT.BAK") : "";
  // The marker step may already have beeped, so the count is cleared. Two Yes answers are queued
  // so that a restore question, if one were wrongly asked, would show up as an extra box.
  dialogs_.beeps = 0;
  dialogs_.answers = {MsgResult::Yes, MsgResult::Yes};
  bool hooked = false;
  RegistrationHooks h;
  h.titlesRegistered = [&] { hooked = true; };
  h.convertButtonRegistered = [&] { hooked = true; };
  h.saveCategoryList = [&] { hooked = true; };
  h.reloadRestored = [&](const std::string&) { hooked = true; };

  SetReplaceFaultForTest(c.fault);
  std::string reason;  // what the system says for this failure
  // With the fault set, the same write must fail on its own. The reason it gives is the text the
  // error box has to quote.
  EXPECT_FALSE(WriteLinesPath(ProgramFile(c.file), {"x"}, &reason));
  const RegistrationOutcome r = SET_TOUROKU(ProgramFile(c.file), Filled(), h);
  SetReplaceFaultForTest(ReplaceFault::None);

  EXPECT_EQ(r, RegistrationOutcome::WriteFailed);
  EXPECT_EQ(Has(c.file), c.earlierFile);
  if (c.earlierFile) { EXPECT_EQ(Get(c.file), old); }
  EXPECT_EQ(Has("PRINT.BAK"), c.bakAfter);
  if (c.bakAfter) { EXPECT_EQ(Get("PRINT.BAK"), bak); }
  EXPECT_FALSE(hooked);
  EXPECT_TRUE(Has("KEIJO.PRN"));  // only a registration that succeeded deletes the older files
  // The subtraction leaves out KEIJO.PRN and, where they exist, the target file and PRINT.BAK. Any
  // further entry in the folder makes the result nonzero.
  EXPECT_EQ(OtherEntries("") - 1 - int(Has(c.file)) - int(Has("PRINT.BAK")), 0)
      << "no temporary file left behind";
  ASSERT_EQ(dialogs_.boxes.size(), 1u) << ::testing::PrintToString(dialogs_.texts());
  EXPECT_EQ(dialogs_.boxes[0].icon, MsgIcon::Warning);
  EXPECT_EQ(dialogs_.boxes[0].buttons, MsgButtons::Ok);
  const std::string text = dialogs_.texts()[0];
  // The file name is matched in the form PathToSjis gives it, turned back into UTF-8.
  EXPECT_NE(text.find(utf8(PathToSjis(ProgramFile(c.file)))), std::string::npos) << text;
  ASSERT_FALSE(reason.empty());
  EXPECT_NE(text.find(utf8(reason)), std::string::npos) << text;
  // Beside the file's name, the box speaks Japanese.
  EXPECT_TRUE(test::JapaneseBeside(text, {utf8(PathToSjis(ProgramFile(c.file)))})) << text;
}

// A backup is expected after the failure only when the earlier file existed or a leftover
// PRINT.BAK was there. A leftover is kept exactly as it was. The numbered alternatives skip the
// marker step, so none of their failures makes a backup.
INSTANTIATE_TEST_SUITE_P(
    Faults, FailedWrite,
    ::testing::Values(
        FailedWriteCase{"disk_full", "PRINT.INI", true, false, ReplaceFault::Write, true},
        FailedWriteCase{"sync_fails", "PRINT.INI", true, false, ReplaceFault::Sync, true},
        FailedWriteCase{"cannot_replace", "PRINT.INI", true, false, ReplaceFault::Rename, true},
        FailedWriteCase{"cannot_create", "PRINT.INI", true, false, ReplaceFault::CreateTemp, true},
        FailedWriteCase{"left_over_backup_stays", "PRINT.INI", true, true, ReplaceFault::Write, true},
        FailedWriteCase{"first_registration_no_backup", "PRINT.INI", false, false, ReplaceFault::Write, false},
        FailedWriteCase{"alternative_never_restored", "2_PRINT2.INI", true, true, ReplaceFault::Write, true},
        FailedWriteCase{"alternative_without_backup", "3_PRINT2.INI", false, false, ReplaceFault::Sync, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A first registration of the defaults gives exactly these lines (flags off, so absent).
TEST_F(PrintSettingsTest, FreshRegistrationGivesTheDefaultFileLineByLine) {
  const char* const utf8Lines[] = {
      "[設定名]=",
      "[TEXT1]=", "[TEXT1LEFT]=0", "[TEXT1TOP]=0", "[TEXT1SIZE]=6", "[TEXT1FONT]=",
      "[TEXT2]=", "[TEXT2LEFT]=0", "[TEXT2TOP]=0", "[TEXT2SIZE]=6", "[TEXT2FONT]=",
      "[社名]=", "[社名LEFT]=0", "[社名TOP]=0", "[社名SIZE]=15", "[社名FONT]=",
      "[支店]=", "[支店LEFT]=0", "[支店TOP]=0", "[支店SIZE]=9", "[支店FONT]=",
      "[〒]=", "[〒LEFT]=0", "[〒TOP]=0", "[〒SIZE]=9", "[〒FONT]=",
      "[住所]=", "[住所LEFT]=0", "[住所TOP]=0", "[住所SIZE]=9", "[住所FONT]=",
      "[住所2]=", "[住所2LEFT]=0", "[住所2TOP]=0", "[住所2SIZE]=9", "[住所2FONT]=",
      "[tel]=", "[telLEFT]=0", "[telTOP]=0", "[telSIZE]=9", "[telFONT]=",
      "[fax]=", "[faxLEFT]=0", "[faxTOP]=0", "[faxSIZE]=9", "[faxFONT]=",
      "[切取位置]=0",
      "[請求書色]=8388608", "[納品書色]=32768", "[受領書色]=4227327", "[伝票控色]=0",
      "[発注書色]=8388608", "[見積依頼書色]=32768", "[領収証色]=16711680",
      "[領収証控色]=32768", "[請求明細書色]=8388608", "[請求明細控色]=0",
      "[ロゴ]=", "[ロゴLEFT]=0", "[ロゴTOP]=0",
      "[品名の変更]=", "[形状]=", "[形状幅]=0", "[形状幅2]=0",
      "[5/7xBase]=0", "[5/7yBase1]=0", "[5/7yBase2]=0", "[24/36xBase]=0", "[24/36yBase]=0",
      "[明細xBase]=0", "[明細yBase]=0", "[領収証xBase]=0", "[領収証yBase1]=0",
      "[領収証yBase2]=0",
      "[枠太さ]=8", "[角丸]=30",
      "[住所枠印刷]=有り", "[住所枠窓付き封筒用]=0", "[住所枠x位置]=4",
      "[明細請求書住所枠x位置]=6", "[住所枠y位置]=-5", "[住所文字y位置]=-3",
      "[ゼロ印字]=0", "[年号印刷]=0",
      "[封筒自社名]=印刷する", "[封筒宛先x位置]=0", "[封筒宛先y位置]=0",
      "[封筒自社名x位置]=0", "[封筒自社名y位置]=0", "[封筒自社名色]=16711680",
      "[パンチ穴位置]=0", "[パンチ穴位置2]=0", "[パンチ穴位置3]=0",
      "[DATA色]=0",
      "[固定文字ﾌｫﾝﾄFONT]=", "[固定fontSize]=", "[ﾃﾞｰﾀ文字ﾌｫﾝﾄFONT]=",
      "[ﾃﾞｰﾀ文字ﾌｫﾝﾄSIZE]=", "[ﾃﾞｰﾀ数値ﾌｫﾝﾄFONT]=", "[ﾃﾞｰﾀ数値ﾌｫﾝﾄSIZE]=",
      "[伝票小計色]=16711680", "[顧客名SIZE]=9",
      "[振込先]=", "[口座番号]=", "[名義]=", "[振込先2]=", "[口座番号2]=", "[名義2]=",
      "[s領収証y位置]=0", "[模様色]=16777196", "[領収証色]=16711680", "[領収証BMP]=",
      "[数量]=", "[単位]=", "[単価]=", "[金額]=",
      "[納品書]=", "[請求書]=", "[受領書]=", "[伝票控]=", "[注文書]=", "[見積依頼書]=",
      "[合計明細請求書]=", "[合計明細請求書控え]=",
      "[番号付加]=", "[コンバートボタン表示]=0",
  };
  std::vector<std::string> want;
  for (const char* l : utf8Lines) want.push_back(sj(l));
  // The fixed count is checked first, so a missing or extra literal shows up here and not as a
  // shifted line later.
  ASSERT_EQ(want.size(), 126u);  // 142 lines less the 16 flag lines

  MakeCrashMarker();
  // The marker step finds no PRINT.INI, and LoadFresh then gives the defaults. Registering them
  // produces the file checked below, with no backup left afterwards.
  ASSERT_EQ(SET_TOUROKU(ProgramFile("PRINT.INI"), LoadFresh()), RegistrationOutcome::Registered);
  const std::vector<std::string> got = SplitLines(Get("PRINT.INI"));
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i], want[i]) << "line " << i + 1;
  EXPECT_EQ(Get("PRINT.INI"), Joined(want));
  EXPECT_EQ(utf8(got.front()), "[設定名]=");
  EXPECT_EQ(utf8(got.back()), "[コンバートボタン表示]=0");
  EXPECT_FALSE(Has("PRINT.BAK"));
}

TEST_F(PrintSettingsTest, MainWindowHooksRunOnlyForPrintIni) {
  struct Case {
    const char* file;
    bool titles;
  } cases[] = {{"PRINT.INI", true}, {"1_PRINT2.INI", false}};
  for (const Case& c : cases) {
    int titles = 0, convert = 0;
    RegistrationHooks h;
    h.titlesRegistered = [&] { ++titles; };
    h.convertButtonRegistered = [&] { ++convert; };
    // No answers are scripted and the outcome is not checked; only the two hook counts matter.
    // Each runs once for PRINT.INI and never for a numbered alternative.
    SET_TOUROKU(ProgramFile(c.file), Filled(), h);
    EXPECT_EQ(titles, c.titles ? 1 : 0) << c.file;
    EXPECT_EQ(convert, c.titles ? 1 : 0) << c.file;
  }
}

}  // namespace
}  // namespace vm
