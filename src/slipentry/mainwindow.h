// The slip entry window TVELMORAN: the hub of the program. It holds the three data streams that
// every other window works through (reached by the global VELMORAN), the slip header, the slip
// grid SG1 and the hidden overlays, and keeps its state in the files of the program folder.
#pragma once
#include <QImage>
#include <QMainWindow>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/stringgrid.h"
#include "slipentry/counters.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QToolBar;
class QToolButton;
class QWidget;

namespace vm {

class FileStream;
class GridView;

class TVELMORAN : public QMainWindow {
  Q_OBJECT

 public:
  // Runs the start-up sequence (FormCreate).
  explicit TVELMORAN(QWidget* parent = nullptr);
  // FormDestroy: releases the held streams and removes the session copies.
  ~TVELMORAN() override;

  // --- state shared with the other windows ---
  std::unique_ptr<FileStream> SlipIndexStream;      // main.idx
  std::unique_ptr<FileStream> CustomerIndexStream;  // kokyaku.idx
  std::unique_ptr<FileStream> SetDbStream;          // set.db
  uint8_t DatabaseAbnormal = 0;
  uint8_t ConversionMode = 0;
  uint8_t NewNumberPending = 0;
  uint8_t ContinuousPrintRunning = 0;
  uint8_t ContinuousPrintSkipSetup = 0;
  uint8_t ProfitRateMode = 0;
  uint8_t ZeroPrint = 0;
  uint8_t CurrentRoundingMode = 0;
  int CurrentMajorCategory = 0;
  int CurrentMinorCategory = 0;
  uint8_t PartsRowMemory[20][20] = {};
  uint8_t PartsEditMode = 0;
  uint8_t LastShiftState = 0;  // 1: Shift alone
  QImage LogoBitmap;

  // Grid contents (the views carry the same names as objectName).
  StringGrid SG1{12, 31};
  StringGrid SG2{12, 31};
  StringGrid SG_K{10, 24};
  StringGrid SGR{12, 11};
  StringGrid SGG{8, 11};
  StringGrid SGS{8, 17};
  StringGrid SGU{2, 5};
  StringGrid DG1{2, 30};
  StringGrid SGD{5, 5};
  StringGrid SGM{5, 5};

  // Counters of set.db through the held SetDbStream (see slipentry/counters.h).
  void BANGOU_DB_CALL(std::string_view kind, std::string_view op, std::string& result,
                      int32_t value = 0);
  CounterFile Counters();
  bool KCODE_CHK();
  void SpeedButton12Click();  // 新№

  // Slip number field as CP932.
  std::string BangouText() const;
  void SetBangouText(const std::string& s);

  // What a second copy's raise request does: restore when minimised, bring to the front.
  void RestoreAndRaise();

  // Activation: top-left corner, design height, focus on NAME1.
  void FormActivate();

  // --- controls (objectName = the name) ---
  QToolBar* ToolBar1 = nullptr;
  QToolButton *SpeedButton4, *SpeedButton3, *SpeedButton5, *SpeedButton6, *SpeedButton11,
      *SpeedButton40, *SpeedButton41, *SpeedButton42, *SpeedButton43, *SpeedButton44,
      *SpeedButton1, *SpeedButton16, *SpeedButton18, *SpeedButton14, *SpeedButton111,
      *SpeedButton13, *SpeedButton45, *SpeedButton29, *SpeedButton19, *SpeedButton30,
      *SpeedButton23, *SpeedButton38, *SpeedButton26, *SpeedButton28, *SpeedButton25;
  QLineEdit *Bangou, *OLD_NUM, *TITLE, *KCODE, *NAME1, *NAME2, *FURI, *YUBIN, *ADD1, *ADD2, *Tel,
      *FAX, *KTANTO;
  QDateEdit *DTP1, *DTP5;
  QComboBox *KEISYOU, *Tanto, *NameX, *Basyo, *Kigen;
  QFrame* Panel9;
  QLineEdit *SIMEBI, *KZAN, *SZAN, *KAISIBI;
  QComboBox *ComboBox1, *IKKATU;
  QRadioButton *SOTOZEI, *UTIZEI, *HIKAZEI;
  QToolButton *SpeedButton50, *SpeedButton12, *SpeedButton31, *SpeedButton34;
  QFrame *Shape1, *Shape2, *Shape5, *Shape6, *Shape4;
  QLabel* Label7;
  QLineEdit *TOTALKIN, *KAKERITU, *MARUME;
  QFrame* Panel8;
  QToolButton* KAKERITU_IKATU;
  QCheckBox *NOUHIN, *SEIKYUU, *JURYOU, *HIKAE, *HATYUU, *IRAI, *NIGOU, *A5, *DATE_CHECK, *Sunpou;
  QGroupBox* PRN_S;
  QRadioButton* PRN_S_Items[4];
  QToolButton *SpeedButton2, *SpeedButton62, *SpeedButton63, *SpeedButton61, *SpeedButton15,
      *SpeedButton17, *SpeedButton22, *SpeedButton24;
  GridView *SG1View, *SG2View, *SG_KView, *SGRView, *SGGView, *SGSView, *SGUView, *DG1View;
  QFrame *BUMON_Bar, *BUHIN_Bar, *Panel1, *Panel10, *Panel11;
  QLabel* StaticText1;
  QLabel* StaticTexts[12];  // StaticText7 .. StaticText18
  QLabel* Path;
  QStatusBar* StatusBar1;
  QLabel* StatusPanels[8];

  int PrnSIndex() const;
  void SetPrnSIndex(int i);

 protected:
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

  // FormClose: writes the state files, each on its own, in the specified order; one failure
  // shows "設定ファイルは保存できませんでした。\r\n" once and never keeps the others from being written.
  void FormClose();

  // State-file steps, in the order FormClose runs them. Each returns false (or throws) on failure.
  virtual bool COMBO_KAKIDASI(QComboBox* box, std::string_view fileName);
  virtual bool SET2_KAKIDASI();
  virtual bool BUHIN_KAKIDASI();
  virtual bool SEIKYUU_KAKIDASI();
  virtual bool KOKYAKU_KAKIDASI();
  virtual bool DIR_HOZON();

  // Start-up steps reached by later work.
  virtual void SET2_YOMIKOMI();
  virtual void SEIKYUU_YOMIKOMI();
  virtual void KYAKU_ITIRAN();
  virtual void DIR_READ();
  virtual void BUNRUI_LAY1();
  virtual void BUNRUI_LAY2();
  virtual void FileListRead();
  void COMBO_YOMIKOMI(QComboBox* box, std::string_view fileName);

 private:
  void BuildToolbar();
  void BuildHeader();
  void BuildRightSide();
  void BuildGrids();
  void BuildBottom();
  void FormCreate();
  void LayoutSG1();
  void LayoutSG2();
  void LayoutCustomerList();
  void LayoutSideGrids();
  void FormKeyDown(QKeyEvent* e, QWidget* focus);
  bool FormKeyPress(QKeyEvent* e, QWidget* focus);

  QWidget* central_ = nullptr;
  QWindow* lastFocusWindow_ = nullptr;
  bool activatedOnce_ = false;
};

// The one main window (set while it exists).
extern TVELMORAN* VELMORAN;

}  // namespace vm
