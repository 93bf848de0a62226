// `TSetHanyou` "各種設定": the modal settings dialog. It edits PRINT.INI (through PrintSettings),
// the five saved alternatives, the department and category name lists and the fiscal-year
// start in set.db, and starts the parts conversion tool.
//
// The dialog reaches the main window only through SetHanyouHost, so it can be opened in a test
// without one.
#pragma once
#include <QDialog>
#include <QFrame>
#include <cstdint>
#include <string>
#include <vector>

#include "controls/datepicker.h"
#include "platform/launcher.h"  // kVendorWebPage, opened by SpeedButton25
#include "preview/printsettings.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QSpinBox;
class QStatusBar;
class QTabWidget;
class QToolBar;
class QToolButton;

namespace vm {

class FileStream;
class SjisLineEdit;
class TCenterEdit;
class TSaNumEdit;

// The main window's column titles (SG1 row 0: columns 5, 6, 7, 9) and document captions, CP932.
struct MainTitles {
  std::string quantity, unit, price, amount;
  std::string nouhin, seikyuu, juryou, hikae, hatyuu, irai;
  bool operator==(const MainTitles&) const = default;
};
// The standard words.
MainTitles StandardTitles();
// The titles of the settings, an empty field giving the standard word.
MainTitles TitlesOf(const PrintSettings& s);

// What the dialog uses of the main window. The defaults do nothing.
class SetHanyouHost {
 public:
  virtual ~SetHanyouHost() = default;
  // Where the dialog is placed; hidden while the dialog is active, shown when it closes.
  virtual QWidget* hostWindow() { return nullptr; }
  // The held set.db stream (nullptr when it cannot be had).
  virtual FileStream* setDbStream() { return nullptr; }
  // `CurrentMajorCategory`, shared with the parts catalogue.
  virtual int& currentMajorCategory() = 0;
  virtual void setMainTitles(const MainTitles&) {}
  virtual void setZeroPrint(uint8_t) {}
  // `ProfitRateMode` and the title of column 11 ("利益率" for 1, "原価率" for 0).
  virtual void setProfitRateMode(uint8_t) {}
  // The convert button SpeedButton34 and its frame Shape6.
  virtual void setConvertButtonVisible(bool) {}
  // SpeedButton22: the database deletion with backup.
  virtual void deleteDatabase() {}
  // SpeedButton18: the about box.
  virtual void showAbout() {}
};

// A filled rectangle whose colour is a setting (0x00BBGGRR).
class ColorSwatch : public QFrame {
  Q_OBJECT
 public:
  explicit ColorSwatch(QWidget* parent = nullptr);
  int color() const { return color_; }
  void setColor(int c);
 signals:
  void pressed(Qt::MouseButton button);

 protected:
  void mousePressEvent(QMouseEvent* e) override;

 private:
  int color_ = 0;
};

class TSetHanyou : public QDialog {
  Q_OBJECT

 public:
  // FormCreate: loads PRINT.INI, reads the fiscal-year start and the department list.
  explicit TSetHanyou(SetHanyouHost& host, QWidget* parent = nullptr);
  ~TSetHanyou() override;

  // The settings file routines on the fields.
  void YOMIKOMI(const std::string& fileName);
  RegistrationOutcome SET_TOUROKU(const std::filesystem::path& path);
  void ALL_CLEAR();
  PrintSettings fields() const;
  void showFields(const PrintSettings& s);

  // Handlers.
  void FormActivate();
  void SpeedButton16Click();  // 登録
  void SpeedButton4Click();   // 閉じる
  void SpeedButton20Click();  // fiscal year
  void SpeedButton31Click();  // B_SORVIL.exe
  void SpeedButton25Click();  // web page
  void SpeedButton2Click();   // 大分類
  void BUMONClick(int n);     // BUMON1 .. BUMON20
  void SpeedButton3Click();   // 閉じる of the category editor
  void LoadAlternative(int n);  // N1, N3, N5, N7, N8
  void SaveAlternative(int n);  // N2, N4, N6, N9, N10
  void ColourClick(ColorSwatch* swatch, const std::string& question);
  void PickFont(QLineEdit* face, TSaNumEdit* size);
  void PickPicture(SjisLineEdit* field);

  // Category list editor.
  bool BUMON_KAKIDASI();
  bool BUMON_YOMIKOMI(bool show = true);
  std::vector<std::string> memoLines() const;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;
  void changeEvent(QEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void build();
  QWidget* buildSenderTab();
  QWidget* buildTitlesTab();
  QWidget* buildCategoryTab();
  QWidget* buildColoursTab();
  QWidget* buildFramesTab();
  QWidget* buildOptionsTab();
  SjisLineEdit* text(const char* name, int maxLength);
  QSpinBox* number(const char* name, int lo, int hi);
  QSpinBox* tenths(const char* upDown, const char* display, TCenterEdit** shown);
  QCheckBox* check(const char* name, const char* caption);
  ColorSwatch* swatch(const char* name);
  QToolButton* colourButton(const char* name, const char* caption, ColorSwatch* sw,
                            const char* question);
  void updateFiscalEnd();
  void writeStatusDate();
  void applyLoadedToHost(const PrintSettings& s);

  SetHanyouHost& host_;
  bool activatePending_ = false;
  std::vector<std::pair<QObject*, QString>> clickTargets_;

 public:
  // Controls (objectName = the name).
  QToolBar* ToolBar1 = nullptr;
  QToolButton *SpeedButton4 = nullptr, *SpeedButton16 = nullptr, *SpeedButton28 = nullptr,
              *SpeedButton27 = nullptr, *SpeedButton26 = nullptr, *SpeedButton29 = nullptr,
              *SpeedButton30 = nullptr, *SpeedButton22 = nullptr, *SpeedButton25 = nullptr,
              *SpeedButton31 = nullptr, *SpeedButton18 = nullptr;
  QMenu* PopupMenus[5] = {};
  SjisLineEdit* SET_NAME = nullptr;
  QTabWidget* PageControl1 = nullptr;
  QStatusBar* StatusBar1 = nullptr;
  QLabel* StatusPanels[5] = {};

  // Sender block.
  SjisLineEdit *TEXT1 = nullptr, *TEXT2 = nullptr, *K_NAME = nullptr, *siten = nullptr,
               *ubin = nullptr, *add1 = nullptr, *add2 = nullptr, *tel = nullptr, *fax = nullptr;
  QSpinBox* senderLeft[9] = {};
  QSpinBox* senderUp[9] = {};
  QSpinBox* senderSize[9] = {};
  SjisLineEdit *TXT1_FONT = nullptr, *K_NAME_FONT = nullptr, *SITEN_FONT = nullptr,
               *UBIN_FONT = nullptr;
  SjisLineEdit* LOGO_NAME = nullptr;
  QSpinBox *LOGO_LEFT = nullptr, *LOGO_UP = nullptr;
  QLabel* Label91 = nullptr;
  QFrame* Shape15 = nullptr;
  QSpinBox *MIGI = nullptr, *CenterEdit24 = nullptr, *CenterEdit35 = nullptr,
           *CenterEdit22 = nullptr, *CenterEdit25 = nullptr, *CenterEdit23 = nullptr,
           *CenterEdit26 = nullptr, *CenterEdit17 = nullptr, *CenterEdit18 = nullptr,
           *CenterEdit12 = nullptr;

  // Titles and bank accounts.
  SjisLineEdit *HINMEI = nullptr, *SUNPOU = nullptr, *KAZU_TXT = nullptr, *TANI_TXT = nullptr,
               *TANKA_TXT = nullptr, *KIN_TXT = nullptr, *NOHIN_TXT = nullptr, *SEQ_TXT = nullptr,
               *JURYO_TXT = nullptr, *HIKAE_TXT = nullptr, *CYUMON_TXT = nullptr,
               *IRAI_TXT = nullptr, *MEISAI_TXT = nullptr, *MEISAI_H_TXT = nullptr,
               *KINYUU = nullptr, *KOUZA = nullptr, *MEIGI = nullptr, *KINYUU2 = nullptr,
               *KOUZA2 = nullptr, *MEIGI2 = nullptr;
  QSpinBox *CenterEdit10 = nullptr, *CenterEdit11 = nullptr;

  // Category editor.
  QPlainTextEdit* BUMON_MEMO = nullptr;
  QToolButton* SpeedButton2 = nullptr;
  QToolButton* SpeedButton3 = nullptr;
  QToolButton* BUMON[20] = {};

  // Colours and fonts.
  ColorSwatch *SEQ_IRO = nullptr, *NOHIN_IRO = nullptr, *JURYO_IRO = nullptr,
              *HIKAE_IRO = nullptr, *CYUMON_IRO = nullptr, *IRAI_IRO = nullptr,
              *RYOSYUU_IRO = nullptr, *RYOSYUU_H_IRO = nullptr, *MEISAI_IRO = nullptr,
              *MEISAI_H_IRO = nullptr, *DATA_IRO = nullptr, *SYOKEI_IRO = nullptr,
              *RYO_COLOR = nullptr, *JISYA_COLOR = nullptr;
  QToolButton *SpeedButton5 = nullptr, *SpeedButton6 = nullptr, *SpeedButton7 = nullptr,
              *SpeedButton8 = nullptr, *SpeedButton9 = nullptr, *SpeedButton14 = nullptr,
              *SpeedButton15 = nullptr, *SpeedButton17 = nullptr, *SpeedButton1 = nullptr,
              *SpeedButton12 = nullptr, *SpeedButton19 = nullptr, *SpeedButton21 = nullptr,
              *SpeedButton10 = nullptr, *SpeedButton11 = nullptr, *SpeedButton13 = nullptr;
  SjisLineEdit *KOTEI_FONT = nullptr, *DATA_FONT = nullptr, *SUUTI_FONT = nullptr;
  TSaNumEdit *KOTEI_SIZE = nullptr, *DATA_SIZE = nullptr, *SUUTI_SIZE = nullptr;
  QSpinBox* CenterEdit30 = nullptr;

  // Frames, cutting line, address frame, envelope, punch-hole lines.
  QSpinBox *KIN_WAKU = nullptr, *MARU = nullptr;
  QSpinBox *UpDown31 = nullptr, *UpDown32 = nullptr, *UpDown52 = nullptr, *UpDown56 = nullptr;
  TCenterEdit *CenterEdit14 = nullptr, *CenterEdit15 = nullptr, *CenterEdit20 = nullptr,
              *CenterEdit21 = nullptr;
  QCheckBox *JUSYO_WAKU_CHK = nullptr, *MADO_CHK = nullptr, *JISYA_CHK = nullptr,
            *PANCH_CHK = nullptr, *SANGOU = nullptr;
  QSpinBox *CenterEdit27 = nullptr, *CenterEdit31 = nullptr, *CenterEdit28 = nullptr,
           *CenterEdit29 = nullptr, *CenterEdit19 = nullptr, *CenterEdit32 = nullptr,
           *CenterEdit33 = nullptr, *CenterEdit34 = nullptr;
  QLabel *Label100 = nullptr, *Label27 = nullptr, *Label46 = nullptr;

  // Tax display, receipts, options, fiscal year.
  DatePicker* DTP_BEGIN = nullptr;
  QLineEdit* DTP_END = nullptr;
  QToolButton* SpeedButton20 = nullptr;
  QCheckBox *HEISEI = nullptr, *ZERO_CHK = nullptr, *SMALL_RYO_CHK = nullptr,
            *CROSS_CHK = nullptr, *RYO_HIKAE_CHK = nullptr, *UTI_HYOUJI_CHK = nullptr,
            *KATKO_CHK = nullptr, *KAKI_CHK = nullptr, *KAKI_MEI_CHK = nullptr,
            *A5_TATE_CHK = nullptr, *A5_YOKO_CHK = nullptr, *RIEKI_CHK = nullptr,
            *SYOSIKI2 = nullptr, *FORDA_CHG = nullptr, *GOKEI_PRN_CHK = nullptr,
            *CONV_CHK = nullptr, *OKAIAGE = nullptr;
  QSpinBox* CenterEdit16 = nullptr;
  SjisLineEdit *MOYOU_FILE = nullptr, *FUKA = nullptr;
};


}  // namespace vm
