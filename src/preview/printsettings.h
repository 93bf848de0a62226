// PRINT.INI as data: every value the settings dialog keeps, the fixed line order in which the
// file is written, the defaults a load gives to a missing or unusable key, the older keys and
// files a load still takes values from, and the crash marker PRINT.BAK around a registration.
//
// The same format serves the five saved alternatives n_PRINT2.INI. Printouts never use this
// class: they read single keys with INI_IN whenever they need them.
//
// Member names are the dialog fields' names, so the dialog maps one to one.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vm {

inline constexpr std::string_view kPrintIni = "PRINT.INI";
inline constexpr std::string_view kPrintBak = "PRINT.BAK";

// One line of the sender block: its text, its offset in whole millimetres and its size in points.
struct SenderLine {
  std::string text;
  int left = 0;
  int top = 0;
  int size = 9;
  bool operator==(const SenderLine&) const = default;
};

// Ranges of the up-down fields; a value outside its range is brought inside on load and on write.
inline constexpr int kPosMin = -5000, kPosMax = 5000;     // sender, logo, layout offsets
inline constexpr int kSizeMin = 1, kSizeMax = 100;        // font sizes in points
inline constexpr int kTenthsMin = -300, kTenthsMax = 300; // cutting and punch lines, 0.1 mm
inline constexpr int kFrameMin = -300, kFrameMax = 300;   // address frame and envelope
inline constexpr int kFrameWidthMax = 20;
inline constexpr int kCornerMax = 300;
inline constexpr int kSmallReceiptMax = 300;
// The frame width shown and stored when the key is missing: the 8 every layout draws with when
// the key is absent, so a first registration changes no printout. The older loader's 30 lies
// outside the field's range.
inline constexpr int kDefaultFrameWidth = 8;

// Colours are 0x00BBGGRR as decimal whole numbers.
inline constexpr int kNavy = 8388608, kGreen = 32768, kOrange = 4227327, kBlue = 16711680,
                     kBlack = 0, kWhite = 16777215, kPatternColor = 16777196;

struct PrintSettings {
  // Top.
  std::string SET_NAME;

  // Sender block: nine lines, four faces.
  SenderLine TEXT1{{}, 0, 0, 6}, TEXT2{{}, 0, 0, 6}, K_NAME{{}, 0, 0, 15}, siten, ubin, add1,
      add2, tel, fax;
  std::string TXT1_FONT, K_NAME_FONT, SITEN_FONT, UBIN_FONT;

  int cutLineTenths = 0;  // CenterEdit14 / UpDown31 "[切取位置]="

  // The ten document colours.
  int SEQ_IRO = kNavy, NOHIN_IRO = kGreen, JURYO_IRO = kOrange, HIKAE_IRO = kBlack,
      CYUMON_IRO = kNavy, IRAI_IRO = kGreen, RYOSYUU_IRO = kBlue, RYOSYUU_H_IRO = kGreen,
      MEISAI_IRO = kNavy, MEISAI_H_IRO = kBlack;

  // Logo.
  std::string LOGO_NAME;
  int LOGO_LEFT = 0, LOGO_UP = 0;

  // Column titles and shape widths.
  std::string HINMEI, SUNPOU;
  int shapeWidth = 0;   // CenterEdit10 "[形状幅]="
  int shapeWidth2 = 0;  // CenterEdit11 "[形状幅2]="

  // Layout offsets.
  int MIGI = 0;          // "[5/7xBase]="
  int slip57Y1 = 0;      // CenterEdit24 "[5/7yBase1]="
  int slip57Y2 = 0;      // CenterEdit35 "[5/7yBase2]="
  int slip2436X = 0;     // CenterEdit22 "[24/36xBase]="
  int slip2436Y = 0;     // CenterEdit25 "[24/36yBase]="
  int statementX = 0;    // CenterEdit23 "[明細xBase]="
  int statementY = 0;    // CenterEdit26 "[明細yBase]="
  int receiptX = 0;      // CenterEdit17 "[領収証xBase]="
  int receiptY1 = 0;     // CenterEdit18 "[領収証yBase1]="
  int receiptY2 = 0;     // CenterEdit12 "[領収証yBase2]="

  // Frames, address frame.
  int KIN_WAKU = kDefaultFrameWidth;
  int MARU = 30;
  bool JUSYO_WAKU_CHK = true;
  bool MADO_CHK = false;     // one-way
  int frameX = 4;            // CenterEdit27 "[住所枠x位置]="
  int statementFrameX = 6;   // CenterEdit31 "[明細請求書住所枠x位置]="
  int frameY = -5;           // CenterEdit28 "[住所枠y位置]="
  int addressTextY = -3;     // CenterEdit29 "[住所文字y位置]="

  bool ZERO_CHK = false;
  bool HEISEI = true;        // ticked: Western years

  // Envelope.
  bool JISYA_CHK = true;
  int envToX = 0, envToY = 0;      // CenterEdit19, CenterEdit32
  int envFromX = 0, envFromY = 0;  // CenterEdit33, CenterEdit34
  int JISYA_COLOR = kBlue;

  // Punch-hole line.
  bool PANCH_CHK = false;
  int punchTenths = 0;   // CenterEdit15 / UpDown32
  int punch2Tenths = 0;  // CenterEdit20 / UpDown52
  int punch3Tenths = 0;  // CenterEdit21 / UpDown56

  // Colours and print fonts. Sizes are whole points as text, empty when no font was chosen.
  int DATA_IRO = kBlack;
  std::string KOTEI_FONT, KOTEI_SIZE, DATA_FONT, DATA_SIZE, SUUTI_FONT, SUUTI_SIZE;
  int SYOKEI_IRO = kBlue;
  int customerNameSize = 9;  // CenterEdit30 "[顧客名SIZE]="

  // Bank accounts.
  std::string KINYUU, KOUZA, MEIGI, KINYUU2, KOUZA2, MEIGI2;

  // Receipts.
  int smallReceiptY = 0;  // CenterEdit16 "[s領収証y位置]="
  bool SMALL_RYO_CHK = false;
  bool CROSS_CHK = false;      // one-way
  bool RYO_HIKAE_CHK = false;  // one-way
  int RYO_COLOR = kPatternColor;
  std::string MOYOU_FILE;

  // Column and document titles.
  std::string KAZU_TXT, TANI_TXT, TANKA_TXT, KIN_TXT;
  std::string NOHIN_TXT, SEQ_TXT, JURYO_TXT, HIKAE_TXT, CYUMON_TXT, IRAI_TXT;
  std::string MEISAI_TXT, MEISAI_H_TXT;

  // Print options (one-way unless noted).
  bool UTI_HYOUJI_CHK = false, KATKO_CHK = false, KAKI_CHK = false, KAKI_MEI_CHK = false,
       A5_TATE_CHK = false, A5_YOKO_CHK = false;
  bool RIEKI_CHK = false;  // both ways
  bool SYOSIKI2 = false, FORDA_CHG = false, SANGOU = false;
  bool GOKEI_PRN_CHK = false;  // both ways
  std::string FUKA;
  bool CONV_CHK = false;
  bool OKAIAGE = false;  // both ways

  bool operator==(const PrintSettings&) const = default;
};

// The lines of the file in their fixed order (without line ends): every non-flag key, flag keys
// only when on. Values out of their field's range are written at the range's end; a CR or LF in
// a text (never typed, but a loaded value could carry one) is dropped so one value stays one line.
std::vector<std::string> PrintSettingsLines(const PrintSettings& s);

// `YOMIKOMI` on the data: sets every value from the file of the program folder (CP932 name),
// with the defaults, older keys and older files. One-way flags are only switched on. A missing
// file gives every value its default. Throws SettingsIoError when the file exists but cannot
// be read.
void LoadPrintSettings(std::string_view fileName, PrintSettings& s);

// `ALL_CLEAR` on the data: the one-way flags to their reset values (the others are overwritten
// by the load that always follows).
void ResetOneWayFlags(PrintSettings& s);

// Text of a tenths value in millimetres, the shortest decimal: 0, 2.5, -1.2.
std::string TenthsText(int tenths);
// A decimal text in tenths, truncated toward zero; 0 when it is no number.
int TenthsFromText(std::string_view text);

// What a registration does besides writing the file; every hook is optional.
struct RegistrationHooks {
  // The file name is exactly PRINT.INI: the main window's column titles and captions.
  std::function<void()> titlesRegistered;
  // The path contains PRINT.INI: the main window's convert button.
  std::function<void()> convertButtonRegistered;
  // Saves the category list being edited when the editor is showing.
  std::function<void()> saveCategoryList;
  // A restore copied PRINT.BAK onto the file: reset and load it (file name in CP932).
  std::function<void(const std::string& fileName)> reloadRestored;
};

enum class RegistrationOutcome {
  Registered,       // "登録しました。" and the older files deleted
  WriteFailed,      // the standard error box only; the earlier file and PRINT.BAK are untouched
  RestoreDeclined,  // PRINT.BAK stays until the next registration
  RestoreFailed,    // "復旧できませんでした。"
  Restored,         // "読込みました。"
};

// Registration steps before the write: PRINT.BAK removed, then made again as a copy of
// PRINT.INI (a failed copy, also for a missing PRINT.INI, beeps and goes on).
void MakeCrashMarker();

// `SET_TOUROKU`: writes the file at path whole (temporary file and rename, so a failure leaves
// the earlier file and PRINT.BAK as they were). A write that fails gives the standard error box
// naming the file and the reason, and nothing else. Otherwise the hooks run, PRINT.BAK is
// removed, and for PRINT.INI a PRINT.BAK still there (its removal failed) brings the restore
// question; a saved alternative is never restored from it. Else "登録しました。" and the
// deletion of the older files follow.
RegistrationOutcome SET_TOUROKU(const std::filesystem::path& path, const PrintSettings& s,
                                const RegistrationHooks& hooks = {});

// The older files a successful registration deletes, in their order (CP932 names).
const std::vector<std::string>& LegacySettingsFiles();

}  // namespace vm
