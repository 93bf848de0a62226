// TMOTO: the receivables-ledger window. For one customer and one fiscal year it shows the
// ledger built from the year's extract files and prints it, for the year or one month.
#pragma once
#include <QDialog>
#include <string>

#include "payments/ledger.h"
#include "payments/windowhost.h"
#include "platform/stringgrid.h"
#include "preview/handover.h"
#include "preview/printpreview.h"

class QButtonGroup;
class QFrame;
class QGroupBox;
class QLineEdit;
class QMenu;
class QStatusBar;
class QToolBar;
class QToolButton;

namespace vm {

struct CellStyle;
class CustomerSearchPanel;
class GridView;

class TMOTO : public QDialog, public PreviewSender {
  Q_OBJECT

 public:
  explicit TMOTO(WindowHost host, QWidget* parent = nullptr);
  ~TMOTO() override;  // FormDestroy

  StringGrid SG1{ledger::kColCount, ledger::kStartRows};
  StringGrid SG_K{10, 29};
  int YearOffset = 0;
  std::string ArchivePrefix;
  DateTime FiscalStart = 0;  // DTP_BEGIN
  ledger::YearBounds Bounds;
  uint8_t ShowPrinterSetup = 0, ContinuousMode = 0, PrintCancelled = 0;
  int PrintFirstRow = 0, PrintLastRow = 0;

  void KIKAN();
  // Loads the ledger of the code; false (the grid empty) when the customer was not found or
  // the year's extracts could not be made.
  bool DATA_YOMIKOMI(int32_t code);
  void SpeedButton5Click();  // year -1
  void SpeedButton2Click();  // year +1
  void SpeedButton1Click();  // 前回データ
  void SpeedButton6Click();  // 印刷
  void SpeedButton8Click();  // ﾌﾟﾚﾋﾞｭｰ
  bool NENDO_HENKOU(const std::string& yearText);
  void KYAKU_ITIRAN();
  void INSATU(bool preview);
  int SelectedMonthItem() const;
  void SelectMonthItem(int item);
  void SpeedButton19Click();  // 顧客
  void SpeedButton28Click();  // 50音
  void SG_KDblClick();        // load the ledger of the list's current row
  void ToggleMark();          // Space in the customer list
  void N2Click();             // 全選択
  void N3Click();             // 全選択解除
  void N4Click();             // 閉じる

  TPrintPreview& PP1() override { return pp_; }
  void Print() override { INSATU(false); }

  GridView *SG1View = nullptr, *SG_KView = nullptr;
  QLineEdit *KCODE = nullptr, *KNAME = nullptr, *BEGIN_TXT = nullptr, *END_TXT = nullptr;
  QToolBar* ToolBar1 = nullptr;
  QToolButton *SpeedButton4 = nullptr, *SpeedButton6 = nullptr, *SpeedButton8 = nullptr,
              *SpeedButton19 = nullptr, *SpeedButton28 = nullptr, *SpeedButton1 = nullptr,
              *SpeedButton5 = nullptr, *SpeedButton2 = nullptr;
  QGroupBox* SENTAKU = nullptr;
  QButtonGroup* SENTAKU_Items = nullptr;
  CustomerSearchPanel* Panel1 = nullptr;
  QLineEdit* Edit4 = nullptr;  // フリガナ検索
  QToolButton *SpeedButton83 = nullptr, *SpeedButton78 = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QStatusBar* StatusBar1 = nullptr;

 protected:
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;  // FormKeyDown
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void Build();
  void BuildPicker();
  void SG1DrawCell(int col, int row, CellStyle& s) const;
  void SG_KDrawCell(int col, int row, CellStyle& s) const;
  void ShowYear();
  bool SwitchIndex(const std::string& prefix);
  // Shows the year `offset` whose customer files carry `prefix`: its dates, months and customers.
  void TakeYear(int offset, const std::string& prefix);
  WindowHost host_;
  bool extractsFailed_ = false;  // the last load found the year's extracts unmakeable
  TPrintPreview pp_;
  PreviewSenderRegistration registration_{PreviewSenderCode::MOTO, this};
};

}  // namespace vm
