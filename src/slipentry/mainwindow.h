// The slip entry window TVELMORAN: the hub of the program. It holds the three data streams that
// every other window works through (reached by the global VELMORAN), the slip header, the slip
// grid SG1 and the hidden overlays, and keeps its state in the files of the program folder.
#pragma once
#include <QImage>
#include <QMainWindow>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "controls/datepicker.h"
#include "controls/sanumedit.h"  // KAKERITU and MARUME are used through their own type
#include "platform/currency.h"
#include "platform/stringgrid.h"
#include "slip/calc.h"
#include "store/counters.h"
#include "slip/slipio.h"
#include "store/datastore.h"
// The catalogue, the customer master and the print entry the window is wired to.
#include "preview/printentry.h"
#include "preview/printpreview.h"
#include "customers/customermaster.h"
#include "parts/partspanel.h"
#include "slipprint/smallslip.h"

class QAction;
class QCheckBox;
class QDialog;
class QComboBox;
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

class CustomerSearchPanel;
class FilePanel;
class IniKey;
class TCompoString;
class FileStream;
class GridView;
class TLeftEdit;
class TSaNumEdit;
struct SlipMove;
struct TaxSettings;

class TVELMORAN : public QMainWindow {
  Q_OBJECT

 public:
  // Runs the start-up sequence (FormCreate).
  explicit TVELMORAN(QWidget* parent = nullptr);
  // FormDestroy: releases the held streams and removes the session copies.
  ~TVELMORAN() override;

  // --- state shared with the other windows ---
  // The held streams SlipIndexStream (main.idx), CustomerIndexStream (kokyaku.idx) and
  // SetDbStream (set.db).
  DataStore Store;
  uint8_t DatabaseAbnormal = 0;
  uint8_t RepairLackedRoom = 0;  // the start's repair failed for want of disk room
  uint8_t ConversionMode = 0;
  uint8_t NewNumberPending = 0;
  uint8_t ContinuousPrintRunning = 0;
  uint8_t ContinuousPrintSkipSetup = 0;
  uint8_t ProfitRateMode = 0;
  uint8_t ZeroPrint = 0;
  uint8_t CurrentRoundingMode = 0;
  int CurrentMajorCategory = 0;
  int CurrentMinorCategory = 0;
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

  // Counters of set.db through the held SetDbStream (see store/counters.h).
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
  DatePicker *DTP1, *DTP5;
  QComboBox *KEISYOU, *Tanto, *NameX, *Basyo, *Kigen;
  QFrame* Panel9;
  QLineEdit *SIMEBI, *KAISIBI;
  TSaNumEdit *KZAN, *SZAN;  // opening and billing balances: 12 whole digits, a minus allowed
  QComboBox *ComboBox1, *IKKATU;
  QRadioButton *SOTOZEI, *UTIZEI, *HIKAZEI;
  QToolButton *SpeedButton50, *SpeedButton12, *SpeedButton31, *SpeedButton34;
  QFrame *Shape1, *Shape2, *Shape5, *Shape6, *Shape4;
  QLabel* Label7;
  QLineEdit* TOTALKIN;
  TSaNumEdit *KAKERITU, *MARUME;  // rate (3 + 3 digits) and rounding digits (one digit)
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

  // --- slip grid and calculation ---
  // Totals of the last `Keisan`; the record writer and the printouts read them.
  Currency SlipAmountTotal, SlipTaxableTotal, SlipNetTotal, SlipTaxTotal, SlipCostTotal;
  // Colours (0x00BBGGRR) of the slip grid and the focused field.
  uint32_t FocusColor = 65535;
  uint32_t GridFixedColor = 16744576;
  uint32_t GridStripeColor = 16700369;
  uint32_t GridFixedFontColor = 16777215;
  uint32_t ColumnFontColor[12] = {};  // index 1 .. 11 = column
  uint8_t PartsPanelOpen = 0;
  bool SG1EditorMode = true;
  // The floating editors over the slip grid.
  QFrame *EditP = nullptr, *NumP = nullptr;
  TLeftEdit* Edit1 = nullptr;
  TSaNumEdit* NumEdit1 = nullptr;
  QMenu *PopupMenu1 = nullptr, *PopupMenu5 = nullptr;
  // Called after the parts catalogue took the keyboard after the unit-cost column (set by it).
  std::function<void()> ShowPartsAfterUnitCost;

  // Recomputes the slip from SG1 and shows the totals (TOTALKIN, status panels 2 to 6).
  void Keisan();
  void INP_EDIT(int col = 0, int row = 0);
  void INP_NUMERIC(int col = 0, int row = 0);
  void ReLayEditor();       // re-lays the open editor, if any
  void LayEditorForCell();  // the current cell's editor (as painting the focused cell does)
  bool EditorOpen() const;  // one of the two editor panels is shown
  void INS_SG1();
  void DEL_SG1();
  void SG11Click();
  void SG1MouseUp();
  void SG1RowMoved();
  void SunpouClick();
  void N24Click();
  void KAKERITU_ALL();
  void HINMEI_KENSAKU();
  void N2Click();   // 行挿入 (grid menu)
  void N13Click();  // 行挿入 (editor menu)
  void N1Click();   // 行削除 (grid menu)
  void N14Click();  // 行削除 (editor menu)
  void N5Click();   // 行複写 (grid menu)
  void N16Click();  // 行複写 (editor menu)
  void N6Click();   // 行貼り付け (grid menu)
  void N15Click();  // 行貼り付け (editor menu)
  void N7Click();   // セルコピー
  void N9Click();   // セル貼り付け
  void N12Click();  // セル削除
  void N59Click();  // 非課税マークの ON / OFF
  void SpeedButton62Click();  // ｲﾝﾃﾞﾝﾄ
  void SpeedButton63Click();  // ｲﾝﾃﾞﾝﾄ削除
  void SpeedButton61Click();  // 番号付け
  // --- end slip grid and calculation ---

  // --- slip saving and loading ---
  uint8_t RecordWriteError = 0;
  // The window's part in the slip routines of slip/slipio.h.
  SlipSession SlipFiles();
  SaveResult SpeedButton5Click();                 // 登録; callers may ignore the outcome
  void SpeedButton44Click();                      // 削除
  void SpeedButton11Click(bool ownButton = true);  // 白紙; asks only when started by its button
  void SpeedButton4Click();                       // 終了
  void SpeedButton40Click();                      // 先頭
  void SpeedButton41Click();                      // 前
  void SpeedButton42Click();                      // 次
  void SpeedButton43Click();                      // 最後
  void SpeedButton33Click();                      // 旧 (former number typed into S_BAN)
  void DB_YOMIKOMI(std::string_view direction);   // "FIRST", "PRIOR", "NEXT", "LAST"
  // Loads the live slip of the number; false when none (the window is untouched). A slip that
  // cannot be read raises SlipLoadError after its coded message.
  bool DB_KENSAKU(int32_t number);
  bool DB_OLD_KENSAKU(const std::string& text);
  void SEQ1_READ(const DataRec& rec);
  void REC_TO_SG1(const std::vector<SeqRec>& lines);
  // Refreshes the sales list after a save.
  virtual void DATA_ITIRAN();
  // --- end slip saving and loading ---

  // --- sales list, customer history and slip searches ---
  // Position in seikyuu1.db just after the header of the last name-search match; 0 before the
  // first search. Only Enter in Edit4 resets it.
  int64_t SlipNameSearchPos = 0;
  QLineEdit *S_BAN = nullptr, *Edit4 = nullptr;
  QToolButton *SpeedButton104 = nullptr, *SpeedButton33 = nullptr;
  QMenu *PopupMenu10 = nullptr, *PopupMenu11 = nullptr;
  void SpeedButton45Click();  // 一覧
  void SpeedButton31Click();  // 顧客履歴
  void SGGDblClick();
  void SGRDblClick();
  void SGSDblClick();
  void N10Click();       // 閉じる (SGR)
  void N55Click();       // 伝票に一行読込み
  void MenuItem7Click();  // 閉じる (SGS)
  void MenuItem8Click();  // 請求№呼び出し
  void S_BANKeyDown();    // Enter in S_BAN
  void Edit4KeyDown();    // Enter in Edit4
  void SpeedButton104Click();  // 次 of the name search
  // --- end sales list, customer history and slip searches ---

  // --- file panel, sibling import and text export ---
  FilePanel* FilePanel1 = nullptr;
  // Registers the header as a new customer, as 顧客登録 does without questions while
  // ConversionMode is 1; true when KCODE then holds the new code. Set by the customer master.
  std::function<bool()> RegisterHeaderCustomer;
  void SpeedButton3Click();     // ﾌｧｲﾙ: shows or hides the file panel
  void N4Click();               // 閉じる of the file list
  void FileListBox1DblClick();  // reads the selected file into the slip
  void SpeedButton7Click();     // reads the first file of the list
  // Panel10 over the file list: 先頭 (SpeedButton7), 前, 次, 最後 step through the listed files
  // from FileCursor and read the one reached; コンバート開始 runs SpeedButton32Click.
  void ReadListedFile(int index);  // selects and reads file index; nothing outside the list
  void SpeedButton34Click();    // コンバート
  void SpeedButton32Click();    // converts every .QDX file of the browse folder
  void TXTOUT();                // the slip, or the customer list when showing, as text
  // Reads a sibling file into the slip. False when it could not be read (a coded message has
  // been shown and the slip is unchanged) or, while converting, when its date did not convert.
  bool ReadSiblingIntoSlip(const std::filesystem::path& file);
  // --- end file panel, sibling import and text export ---

  // --- continuous printing and database deletion ---
  // The five commands of continuous printing, offered on the customer list SG_K.
  QMenu* PopupMenu9 = nullptr;
  void N88Click();                  // 全選択
  void N89Click();                  // 全選択解除
  void N74Click();                  // 連続伝票印刷 （伝票・領収証）
  void objectN74TMenuItem1Click();  // 連続伝票印刷 （伝票のみ）
  void N90Click();                  // 連続伝票印刷 （領収証のみ）
  void RENZOKU_PRN(std::string_view mode);
  // The settings dialog's SpeedButton22: empties the database after a backup.
  void DeleteDatabaseWithBackup();
  // --- end continuous printing and database deletion ---

  // --- parts catalogue wiring ---
  // The catalogue over SG2 and the two bars (created with the window; its SET2.INI flags and
  // colours are its public members).
  std::unique_ptr<PartsCatalogue> Parts;
  void SpeedButton23Click();  // 部品 (also Ctrl+5, "5 部品")
  void SpeedButton24Click();  // parts grid widths back to the defaults
  void N40Click();            // ドラッグモード of the grid menu
  void N41Click();            // ドラッグモード of the editor menu
  // --- end parts catalogue wiring ---

  // --- customer master wiring ---
  // The customer fields of the header as plain data, and back (no tax rule runs on writing).
  CustomerHeader ReadHeader() const;
  void WriteHeader(const CustomerHeader& h);
  CustomerSearchPanel* SearchPanel = nullptr;  // = Panel11
  TCompoString* CompoString1 = nullptr;
  QMenu *PopupMenu3 = nullptr, *PopupMenu4 = nullptr;  // SG_K, KCODE
  uint8_t ZipHitFlag = 0;
  void SG_KDblClick();        // loads the customer of the list's current row
  void SpeedButton50Click();  // 顧客登録
  void MenuItem6Click();      // 顧客削除
  void MenuItem3Click();      // 閉じる (list)
  void N71Click();            // 顧客名で並べ替え
  void N94Click();            // 顧客コードで並べ替え
  void N96Click();            // 「諸口」を作成する
  void N93Click();            // 顧客新規登録に変換する
  void NAME1DblClick();       // shows the customer list
  void N19Click();            // 顧客: the customer list on or off
  void SpeedButton38Click();  // 50音
  void YUBINKeyDown();        // Enter in YUBIN
  void ADD1KeyDown();         // Enter in ADD1
  void SGUDblClick();
  // --- end customer master wiring ---

  // --- print and preview entry ---
  // The page recorder of the window's previews, on the program's printer.
  TPrintPreview PP1;
  uint8_t ReceiptPreviewMode = 0;
  uint8_t EnvelopePreviewMode = 0;
  void INSATU();     // 印刷
  void INSATU_PV();  // ﾌﾟﾚﾋﾞｭｰ
  void RYOSYUU();    // 領収証
  // The slip as the layouts read it (after Keisan and ENDHANTEI).
  SmallSlipView SlipView() const;
  SlipPrintHost& PrintHost() { return *printHost_; }
  // --- end print and preview entry ---

  // --- window state, commands, menus and function keys ---
  // The hidden main menu: never shown, its items serve only for their keys. Positions 0..24 are
  // what SET2.INI stores for the function keys.
  struct MenuKey {
    int key = 0;        // Qt::Key, 0 none
    bool ctrl = false;  // with Ctrl alone
    bool operator==(const MenuKey&) const = default;
  };
  struct MenuEntry {
    QAction* action = nullptr;  // objectName = the item's name
    MenuKey shortcut;
    int tag = 0;                // 1..12: the function-key item of shortcut label n
    std::function<void()> run;
  };
  QMenu* MainMenu1 = nullptr;
  std::vector<MenuEntry> MainMenuItems;
  QMenu* PopupMenu13 = nullptr;   // F1 .. F12, 設定しない of the shortcut labels
  uint8_t FunctionKeyLabel = 0;   // label (1..12) of the last right-button release
  // Runs the item that carries the key (the first in menu order); false when none does or the
  // window is not visible.
  bool MainMenuKey(const MenuKey& key);
  void RunMenuItem(int position);
  // Function key k (1..12, 0 none) onto the item of label n (1..12).
  void MENU_ITEM(int label, int key);
  void StaticTextClick(int label);    // left click on StaticText7 .. StaticText18 (1..12)
  void StaticTextMouseUp(int label);  // right button released: the key menu
  void ClearSlipAsked();              // 白紙 by label, Ctrl+6 or a function key

  // Commands of the window itself.
  void SpeedButton1Click();    // 設定
  void SpeedButton26Click();   // 説明
  void SpeedButton28Click();   // WWW
  void SpeedButton25Click();   // about box
  void SpeedButton25MouseUp(); // right button: the postal shipping label
  void SpeedButton16MouseUp(); // right button on 領収証: the receipt preview
  void SpeedButton18Click();   // 封筒
  void SpeedButton18MouseUp(); // right button on 封筒: the envelope preview
  void SpeedButton13Click();   // 年間
  void SpeedButton14Click();   // 元帳
  void SpeedButton111Click();  // 請求
  void SpeedButton19Click();   // 集計
  void SpeedButton29Click();   // 入金
  // Colours and column widths of the slip grid.
  void SpeedButton2Click();    // ﾌｫｰｶｽ色
  void SpeedButton15Click();   // ｸﾞﾘｯﾄﾞ色
  void SpeedButton17Click();   // 文字色
  void N25Click();             // セル幅設定１保存 (also N29)
  void N26Click();             // セル幅設定２保存 (also N30)
  void N27Click();             // セル幅設定１呼び出し (also N31)
  void N28Click();             // セル幅設定２呼び出し (also N32)
  void SpeedButton22Click();   // セル幅の既定値 (also N33, N34)
  bool WidthSet2Quiet = false;  // set 2 loads without its question
  // Opens an address in the browser (tests replace it).
  std::function<bool(const std::string& address)> Navigate;
  // Shows a modal window and waits for it (tests replace it so nothing waits for a user).
  std::function<void(QDialog& dialog)> RunModal;
  // The notice of a command whose window or routine is not part of this build (UTF-8 name).
  void NotReady(std::string_view utf8Name);
  // --- end window state, commands, menus and function keys ---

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

  // --- slip grid and calculation (private) ---
  void BuildSlipGrid();
  bool SlipGridFilter(QObject* o, QEvent* e);
  bool Edit1KeyDown(QKeyEvent* e);
  bool NumEdit1KeyDown(QKeyEvent* e);
  bool SG1KeyDown(QKeyEvent* e);
  bool FormMouseWheel(QObject* o, QEvent* e);
  bool TaxControlEvent(QObject* o, QEvent* e);
  void Edit1Change();
  void NumEdit1Change();
  void MoveSlipCursor(int col, int row);
  void ApplySlipMove(const SlipMove& m, bool numeric);
  void ApplyTaxSettings(const TaxSettings& s);
  TaxSettings CurrentTaxSettings() const;
  bool TaxKindLocked() const;
  void FitEdit1Width();
  // After the grid scrolled or a column changed its width: the open editor moves with its
  // cell, or hides when the cell is out of view.
  void FollowEditorCell();
  QObject* slipGridFilter_ = nullptr;
  bool layingEditor_ = false;
  bool placingEditor_ = false;  // INP_EDIT or INP_NUMERIC at work
  bool leavingEditor_ = false;  // the grid takes the focus from an editor scrolled out of view
  void RefuseNoNumberPaste();
  SlipWarnings slipWarnings_;  // the overflow warning and the no-number report, once per edit
  int editedRow_ = -1;         // the line whose number cell is being typed into
  // --- end slip grid and calculation (private) ---

  // --- slip saving and loading (private) ---
  void WireSlipIo();
  void ClearSlip();  // 白紙 without its question
  bool LoadSlipEntry(const SlipIndexEntry& e);
  void ShowSlipCustomer();
  bool closedAfterCounterFailure_ = false;  // a save closed the window: the counter could not advance
  // --- end slip saving and loading (private) ---

  // --- sales list, customer history and slip searches (private) ---
  void WireLists();
  bool ListsEvent(QObject* o, QEvent* e);
  void SlipNameSearch(bool next);
  int ListTextWidth(const std::string& text) const;
  QObject* listsFilter_ = nullptr;
  // --- end sales list, customer history and slip searches (private) ---

  // --- continuous printing and database deletion (private) ---
  void WireContinuousPrint();
  // --- end continuous printing and database deletion (private) ---

  // --- parts, customers and print wiring (private) ---
  void WireParts();
  void StartParts();  // start-up step 13
  void SyncPartsOpen();
  void WireCustomers();
  bool CustomerEvent(QObject* o, QEvent* e);
  // Keys of the header's customer fields, between FormKeyDown and FormKeyPress: 1 consumed,
  // 0 left to the focused control, -1 on to FormKeyPress.
  int CustomerKeyDown(QKeyEvent* e, QWidget* focus);
  CustomerMaster MasterOver(CustomerHeader& h);
  void ShowCustomerList();
  QObject* customerFilter_ = nullptr;
  void WirePrint();
  std::unique_ptr<SlipPrintHost> printHost_;
  std::unique_ptr<PreviewSender> previewSender_;
  std::unique_ptr<PreviewSenderRegistration> previewRegistration_;
  // --- end parts, customers and print wiring (private) ---

  // --- window state, commands, menus and function keys (private) ---
  void WireCommands();
  void BuildMainMenu();
  bool CommandEvent(QObject* o, QEvent* e);
  void OpenDataWindow(int which);
  void ApplyFocusColor();
  void ApplyPartsState();
  void SaveWidthSet(int set);
  void LoadWidthSet(int set);
  // A key of SET2.INI for the later start-up steps: empty when the file could not be read at
  // start (that was reported once), else as INI_IN reads it.
  std::string Set2Value(const IniKey& key) const;
  // The state files read at start (CP932 names) through ReadAtStart: one that cannot be read is
  // remembered before its error goes on to its box, which says the file is left as it is.
  void ReadAtStart(std::string_view fileName, const std::function<void()>& read);
  std::optional<std::vector<std::string>> ReadStateLines(std::string_view fileName);
  // True for such a file: the close writes nothing over what it holds.
  bool LeftAsItIs(std::string_view fileName) const;
  std::set<std::string, std::less<>> leftAsTheyAre_;
  QObject* commandFilter_ = nullptr;
  // --- end window state, commands, menus and function keys (private) ---
};

// The one main window (set while it exists).
extern TVELMORAN* VELMORAN;

}  // namespace vm
