// TSYUUKEI: the yearly receivables window. The fiscal year shown and its buttons, the yearly
// run, the sorts, the kana and month jumps, and the print-month panel; the table is computed by
// yearly.h and printed by listprint.h.
#pragma once
#include <QDialog>
#include <memory>
#include <string>

#include "platform/datetime.h"
#include "platform/stringgrid.h"
#include "preview/handover.h"
#include "preview/printpreview.h"
#include "reports/host.h"

class QButtonGroup;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QRadioButton;
class QStatusBar;
class QToolBar;
class QToolButton;

namespace vm {
class GridView;
}

namespace vm::reports {

class TSYUUKEI : public QDialog, public PreviewSender {
  Q_OBJECT

 public:
  explicit TSYUUKEI(const ReportsHost& host, QWidget* parent = nullptr);
  // FormDestroy: the two extract files go.
  ~TSYUUKEI() override;

  int YearOffset = 0;
  DateTime DTP_BEGIN = 0, DTP_END = 0;
  uint8_t YearPreviewMode = 0;
  int PrintFirstColumn = 1;
  uint8_t PrintNotDone = 0;

  StringGrid SG1{57, 28};

  QToolBar* ToolBar1 = nullptr;
  QToolButton *SpeedButton4 = nullptr, *SpeedButton19 = nullptr, *SpeedButton13 = nullptr,
              *SpeedButton16 = nullptr, *SpeedButton17 = nullptr, *SpeedButton2 = nullptr;
  QToolButton *SpeedButton8 = nullptr, *SpeedButton9 = nullptr, *SpeedButton11 = nullptr;
  QToolButton* MonthButtons[12] = {};
  QFrame* MonthShapes[12] = {};  // Shape3 .. Shape14, one around each month button
  QFrame *Shape1 = nullptr, *Shape2 = nullptr;  // under BEGIN_TXT and END_TXT
  QToolButton *SpeedButton5 = nullptr, *SpeedButton6 = nullptr;
  QLineEdit *BEGIN_TXT = nullptr, *END_TXT = nullptr;
  GridView* SG1View = nullptr;
  QFrame* YAJIP = nullptr;  // the arrow beside the focused row
  QFrame* Panel2 = nullptr;
  QFrame* Panel1 = nullptr;
  QGroupBox* RadioGroup1 = nullptr;
  QRadioButton* RadioItems[12] = {};
  QToolButton *SpeedButton14 = nullptr, *SpeedButton15 = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QStatusBar* StatusBar1 = nullptr;
  QLabel* StatusPanels[8] = {};

  // RadioGroup1's ItemIndex (-1: none chosen).
  int ItemIndex() const;
  void SetItemIndex(int k);

  void SpeedButton2Click();   // F5集計
  void SpeedButton8Click();   // F1 金額順
  void SpeedButton9Click();   // F2 あいう順
  void SpeedButton11Click();  // F3 コード順
  void SpeedButton5Click();   // year -1
  void SpeedButton6Click();   // year +1
  void TUKI_SERC(const std::string& caption);
  void AIUEO(const std::string& halfWidthKana);
  bool SG1KeyDown(int qtKey);
  void SpeedButton13Click();  // 印刷: the panel for printing
  void SpeedButton16Click();  // ﾌﾟﾚﾋﾞｭｰ: the panel for preview
  void SpeedButton14Click();  // start
  void SpeedButton15Click();  // 中止
  void INSATU();
  void INSATU_PV();

  TPrintPreview& PP1() override { return pp_; }
  void Print() override { INSATU(); }

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void Build();
  void FormCreate();
  void ShowYear();
  void MarkPastYear(bool past);
  void FrameMonthButtons();
  void TrackArrow();
  ReportsHost host_;
  TPrintPreview pp_;
  std::unique_ptr<PreviewSenderRegistration> registration_;
};

}  // namespace vm::reports
