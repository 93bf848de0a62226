// TSYUUKEI2: the lists window. The period, the customer picker, the four list modes, the menu
// sorts and the print and preview buttons; the lists themselves are the functions of
// saleslist.h and paylist.h, the printouts those of listprint.h.
#pragma once
#include <QDialog>
#include <memory>
#include <optional>
#include <utility>
#include <string>

#include "controls/datepicker.h"
#include "platform/datetime.h"
#include "platform/stringgrid.h"
#include "preview/handover.h"
#include "preview/printpreview.h"
#include "reports/cellstyles.h"
#include "reports/host.h"
#include "reports/progress.h"

class QButtonGroup;
class QFrame;
class QLabel;
class QMenu;
class QStatusBar;
class QToolBar;
class QToolButton;

namespace vm {
class GridView;
}

namespace vm::reports {

inline constexpr const char* kDate2Ini = "DATE2.INI";

// DATE2.INI: the last complete pair of dates; one date alone sets both. nullopt when missing.
std::optional<std::pair<DateTime, DateTime>> ReadListPeriod();
// Writes both dates (16 bytes); false when the file could not be written.
bool WriteListPeriod(DateTime from, DateTime to);

class TSYUUKEI2 : public QDialog, public PreviewSender {
  Q_OBJECT

 public:
  explicit TSYUUKEI2(const ReportsHost& host, QWidget* parent = nullptr);
  ~TSYUUKEI2() override;

  // Window state.
  std::string ListMode;  // "入金", "売上" or "商品" (CP932)
  bool TaxIncludedInList = false;
  uint8_t PrintCancelled = 0;

  StringGrid SG1{11, 27};
  StringGrid SGH{19, 27};
  StringGrid SG_K{8, 29};

  QToolBar* ToolBar1 = nullptr;
  QToolButton *SpeedButton4 = nullptr, *SpeedButton6 = nullptr, *SpeedButton15 = nullptr,
              *SpeedButton1 = nullptr, *SpeedButton12 = nullptr;
  DatePicker *DTP1 = nullptr, *DTP2 = nullptr;
  QToolButton *URI_BTN = nullptr, *TAN_BTN = nullptr, *HIN_BTN = nullptr, *NEW_BTN = nullptr;
  QLabel* Label2 = nullptr;
  GridView *SG1View = nullptr, *SGHView = nullptr, *SG_KView = nullptr;
  QFrame* YAJIP = nullptr;  // the arrow beside the focused row of the sales list
  QFrame* Panel1 = nullptr;
  QMenu *PopupMenu1 = nullptr, *PopupMenu2 = nullptr;
  QStatusBar* StatusBar1 = nullptr;
  QLabel* StatusPanels[8] = {};

  // Handlers.
  void FormClose();
  void URI_BTNClick() { URI_ITIRAN(std::string()); }
  void TAN_BTNClick() { URI_ITIRAN(kTantou); }
  void HIN_BTNClick();
  void NEW_BTNClick() { NEW_ITIRAN(0); }
  void DatesChanged();  // DTP1Change, DTP2Change
  void SpeedButton1Click();
  void SpeedButton12Click();
  void SpeedButton6Click();   // 印刷
  void SpeedButton15Click();  // ﾌﾟﾚﾋﾞｭｰ
  void SG_KDblClick();
  void N4Click();
  void N5Click();
  void N6Click();
  void N1Click();
  void N2Click();
  void N3Click();
  void AIUEO(const std::string& halfWidthKana);
  bool SG1KeyDown(int qtKey);
  bool SGHKeyDown(int qtKey);
  bool SG_KKeyDown(int qtKey);

  // The lists.
  void URI_ITIRAN(const std::string& customer);
  void NEW_ITIRAN(int32_t customer);

  DateTime From() const;
  DateTime To() const;
  void SetPeriod(DateTime from, DateTime to);

  // PreviewSender.
  TPrintPreview& PP1() override { return pp_; }
  void Print() override;

 protected:
  void closeEvent(QCloseEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  void Build();
  void FormCreate();
  std::string PickedCustomer() const;
  void PutDown(QToolButton* b);
  void PrintMode(bool preview);
  void TrackArrow();
  void Progress(int percent);
  void ShowProgress(int percent);
  ReportsHost host_;
  ProgressThrottle progress_;
  int lastPercent_ = -1;  // the last percentage of the fill, shown or not
  ListPaintSettings paint_;
  TPrintPreview pp_;
  std::unique_ptr<PreviewSenderRegistration> registration_;
  bool closed_ = false;
};

}  // namespace vm::reports
