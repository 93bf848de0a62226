// TSEQ: the billing window. It lists the customers, takes a customer, a month of the fiscal
// year (or custom dates) and shows the statement: the six figures KIN_1 .. KIN_6 and the
// itemised grid SG0; it prints or previews the statement, switches to archived fiscal years
// and keeps its state in SEQ.SET, SEQ2.SET and seq_cell.ini.
//
// What the window needs of the main window comes in a BillingContext, so the window works on
// any DataStore and customer list (the program passes the main window's, tests their own).
#pragma once
#include <QDialog>
#include <QImage>
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "billing/periods.h"
#include "billing/statement.h"
#include "billing/statementprint.h"
#include "controls/datepicker.h"
#include "platform/stringgrid.h"
#include "preview/handover.h"
#include "preview/printpreview.h"
#include "receipts/receiptrun.h"
#include "store/records.h"

class QCheckBox;
class QDateEdit;
class QFrame;
class QLabel;
class QStatusBar;
class QToolBar;
class QToolButton;

namespace vm {

class DataStore;
class GridView;
struct CellStyle;
class TCenterEdit;
class TLeftEdit;
class TSaNumEdit;
class TVELMORAN;

struct BillingContext {
  DataStore* store = nullptr;                 // the held streams
  const StringGrid* customerList = nullptr;   // the main window's SG_K (copied at creation)
  uint32_t FocusColor = 0x00FFFF;
  uint32_t GridFixedFontColor = 0xFFFFFF;
  std::array<uint32_t, 12> ColumnFontColor{};  // index 1 .. 11 = SG0 column
  std::function<bool()> Sunpou;               // the main window's 形状・寸法 box
  QImage LogoBitmap;
  int numberDecimals = 2;                     // decimals of the main window's NumEdit1
  // The main window's ReceiptPreviewMode; null: the window keeps its own.
  uint8_t* ReceiptPreviewMode = nullptr;
  std::function<bool()> A5;                   // the main window's box `A5` as it stands
  std::function<void()> tickA5;               // ticks that box (A5 receipts)
  std::function<void()> processEvents;        // let pending messages through
};

// The context the main window gives.
BillingContext BillingContextOf(TVELMORAN& main);

// The 請求 button of the main window: a new billing window, modal, released when it closes.
void ShowBillingWindow(TVELMORAN& main);

class TSEQ : public QDialog, public PreviewSender {
  Q_OBJECT

 public:
  explicit TSEQ(BillingContext ctx, QWidget* parent = nullptr);
  ~TSEQ() override;

  // --- state (window fields) ---
  uint8_t SelectedMonth = 0;
  int8_t YearOffset = 0;
  std::string ArchivePrefix;
  billing::Periods periods;
  billing::StatementSums sums;
  uint8_t BulkTaxCustomer = 0;
  KyakuRec& BilledCustomer;  // lives for the whole program run
  std::string LastProviso;   // the receipts' proviso; the main window keeps its own
  StringGrid SG0{billing::kSg0Cols, billing::kSg0Rows};
  StringGrid SG_K{10, 25};

  // --- controls (objectName = the name) ---
  QToolBar* ToolBar1 = nullptr;
  QToolButton *SpeedButton4, *SpeedButton6, *SpeedButton11, *SpeedButton111, *SpeedButton45,
      *SpeedButton30, *SpeedButton38, *SpeedButton5, *SpeedButton2, *SpeedButton1,
      *SpeedButton99;
  std::array<QToolButton*, 12> SP{};  // SP1 .. SP12
  TCenterEdit *KCODE, *BEGIN_TXT, *END_TXT, *SIME, *ZEISYORI, *CenterEdit2, *DATE1, *DATE2,
      *CenterEdit1, *S_BAN;
  TLeftEdit *KNAME, *Edit4, *Edit5, *Edit6, *Edit7;
  QCheckBox *CUSTOM_DATE, *KURI_CHK, *CheckBox1, *DATE_CHECK;
  DatePicker *DTP1, *DTP2, *DTP_BEGIN, *DTP_END, *DTP5, *DTP6;
  TSaNumEdit* SZAN;
  std::array<TSaNumEdit*, 6> KIN{};  // KIN_1 .. KIN_6
  GridView *SG0View, *SG_KView;
  QFrame* Panel11;
  QStatusBar* StatusBar1;
  std::array<QLabel*, 7> StatusPanels{};

  // --- handlers ---
  void FormActivate();
  void FormClose();
  void SpeedButton111Click();  // 顧客
  void SpeedButton38Click();   // 50音
  void AIUEO(const std::string& halfWidthKana);
  void CenterEdit1KeyDown();   // Enter in the code search
  void SG_KDblClick();
  void SP1Click(int month);    // month buttons
  void CUSTOM_DATEMouseUp();
  void KURI_CHKClick();
  void SpeedButton1Click();    // 前回データ
  void SpeedButton6Click();    // 印刷
  void SpeedButton30Click();   // ﾌﾟﾚﾋﾞｭｰ
  void SpeedButton5Click();    // year -1
  void SpeedButton2Click();    // year +1
  void SpeedButton11Click();   // 領収: prints the receipt
  void SpeedButton11MouseUp(); // right button on 領収: previews it

  // --- routines ---
  void SEQ_KEISAN(const std::string& code);
  void KIKAN_MONTH();
  bool NENDO_HENKOU(const std::string& startText);
  void KYAKU_ITIRAN();
  void SET_HOZON();
  void SET_HOZON2();
  void SET_READ();
  void SET_READ2();
  void CELL_WIDTH();
  void CELL_WIDTH_SET();
  // Prints the statement shown; refused with a message while no customer is loaded, the figures
  // are empty or the grid has no row.
  void StatementPrint();
  bool StatementShown() const;
  void NUM_KOSIN();
  // The window's statement as the printout reads it.
  StatementView View() const;
  // The window as its receipts read and change it.
  StatementReceiptEnv ReceiptEnv();
  // The preview's const question stays the sender's answer; this one is the window's own flag.
  using PreviewSender::ReceiptPreviewMode;
  uint8_t& ReceiptPreviewMode() {
    return ctx_.ReceiptPreviewMode ? *ctx_.ReceiptPreviewMode : ownReceiptPreviewMode_;
  }
  // The figures as shown (plain texts).
  std::string KinText(int i) const;
  // KIN_5 shows its brackets: KIN_4 holds the gross sum with that tax in it.
  bool TaxInBrackets() const;
  DateTime FiscalYearStart() const;
  const BillingContext& context() const { return ctx_; }

  // PreviewSender
  TPrintPreview& PP1() override { return pp_; }
  void Print() override;

 protected:
  void showEvent(QShowEvent* e) override;
  void changeEvent(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void Build();
  void FormCreate();
  bool SwitchYear(const std::string& prefix, int newOffset);
  void EmptyFigures();
  void FoundInList(int row, bool repaint);
  void NotFoundInList(bool panelOnTop);
  void ApplyWidths(const std::array<int, billing::kSg0Cols>& w);
  void StyleSG0(int col, int row, CellStyle& s) const;
  void YearColours();
  void SetDate(QDateEdit* e, DateTime d);
  DateTime DateOf(const QDateEdit* e) const;

  BillingContext ctx_;
  TPrintPreview pp_;
  PreviewSenderRegistration registration_;
  std::array<int, billing::kSg0Cols> widths_{};
  bool closed_ = false;
  bool seq2Applied_ = false;  // SEQ2.SET is applied at the first activation only
  uint8_t ownReceiptPreviewMode_ = 0;
};

}  // namespace vm
