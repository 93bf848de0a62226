// TNYUKIN: the payment window. One grid of payment rows (SG1) that the user fills, registers
// row by row, lists for a period with classification subtotals, and prints or previews.
#pragma once
#include <QDate>
#include <QDialog>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "controls/datepicker.h"
#include "payments/windowhost.h"
#include "platform/stringgrid.h"
#include "preview/handover.h"
#include "preview/printpreview.h"

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QStatusBar;
class QToolBar;
class QToolButton;

namespace vm {

struct CellStyle;
class CustomerSearchPanel;
class GridView;
class TLeftEdit;
class TSaNumEdit;

class TNYUKIN : public QDialog, public PreviewSender {
  Q_OBJECT

 public:
  explicit TNYUKIN(WindowHost host, QWidget* parent = nullptr);
  ~TNYUKIN() override;

  StringGrid SG1{9, 27};
  StringGrid SG_K{10, 29};
  uint8_t Declined = 0;
  uint8_t PrintCancelled = 0;
  std::vector<std::string> BunruiItems;  // items of BUNRUI_BOX, sorted

  // Operations of the window (the toolbar, function keys and menus call these).
  void HAKUSI();
  void TOUROKU();          // 12 登録
  void StaticText15Click();  // 9 行削除
  void SG_INS();           // 8 行挿入
  // The list of the period; a number live more than once is told once the window shows the list.
  void ITIRAN(int32_t customer, const std::function<void()>& thenShow = {});
  void SpeedButton16Click();  // 集計
  void ReadList();            // 4 読込み
  void SingleCustomerList();  // データ抽出（単一顧客）
  void SortByClassification();  // 入金分類別ソート
  void INSATU();              // 印刷
  void SpeedButton8Click();   // ﾌﾟﾚﾋﾞｭｰ
  void SpeedButton1Click();   // 白紙
  void CopyFromAbove();       // 5上段ｺﾋﾟｰ
  void GridSearch(bool next);
  void AddClassification();    // 入金分類の登録
  void RemoveClassification(); // 入金分類の削除
  void PickCustomer(int listRow);  // SG_KDblClick
  void SpeedButton19Click();       // 顧客: show or hide the customer list
  void SpeedButton28Click();       // 50音: show or hide the kana panel

  // The floating editors over the current cell of SG1.
  void INP_EDIT();
  void INP_NUMERIC();
  void INP_BUNRUI();
  // The date picker SG_DTP over a date cell (columns 3 and 7), taking the typed digits.
  void INP_DATE();
  // Opens the editor of the current cell (what painting the focused grid does).
  void OpenEditor();
  // Gives the grid the focus at (col, row) and opens that cell's editor.
  void MoveTo(int col, int row);
  void SG_DTPCloseUp();  // the date picker's calendar closed on its date
  // Wheel over the grid, an editor or a panel (rows >0 up, <0 down); over the box when overBox.
  void FormMouseWheel(int delta, bool overBox);
  bool EditorOpen() const;

  // PreviewSender
  TPrintPreview& PP1() override { return pp_; }
  void Print() override { INSATU(); }

  GridView* SG1View = nullptr;
  GridView* SG_KView = nullptr;
  DatePicker *DTP1 = nullptr, *DTP2 = nullptr, *SG_DTP = nullptr;
  QToolBar* ToolBar1 = nullptr;
  QToolButton *SpeedButton4 = nullptr, *SpeedButton6 = nullptr, *SpeedButton1 = nullptr,
              *SpeedButton8 = nullptr, *SpeedButton19 = nullptr, *SpeedButton28 = nullptr,
              *SpeedButton16 = nullptr, *SpeedButton22 = nullptr;
  QFrame *Shape5 = nullptr, *EditP = nullptr, *NumP = nullptr;
  CustomerSearchPanel* Panel11 = nullptr;
  QLineEdit *Edit4 = nullptr, *S_BAN = nullptr;  // slip fields of the panel: no action here
  QToolButton* SpeedButton104 = nullptr;
  QLineEdit* G_SERCH = nullptr;
  TLeftEdit* Edit1 = nullptr;
  TSaNumEdit* NumEdit1 = nullptr;
  QComboBox* BUNRUI_BOX = nullptr;
  QStatusBar* StatusBar1 = nullptr;
  QLabel* StaticTexts[12] = {};  // StaticText7 .. StaticText18
  QMenu *PopupMenu1 = nullptr, *PopupMenu10 = nullptr;
  QMenu* MainMenu1 = nullptr;  // invisible: its items only carry the function keys

 protected:
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void Build();
  void BuildEditors();
  void BuildCommands();
  void FormClose();
  void SG1DrawCell(int col, int row, CellStyle& s) const;
  void SG_KDrawCell(int col, int row, CellStyle& s) const;
  QRect EditorRect(int col, int row) const;
  void LayPanel(QWidget* panel, QWidget* editor, int col, int row);
  void Edit1Change();
  bool Edit1KeyDown(QKeyEvent* e);
  bool NumEdit1KeyDown(QKeyEvent* e);
  bool BUNRUI_BOXKeyDown(QKeyEvent* e);
  bool SG_DTPKeyDown(QKeyEvent* e);
  bool DatePickerBlank() const;
  // The picker's date into the current date cell; a blank picker writes nothing.
  void TakePickerDate();
  void TakePickerDate(int col, int row);
  // The date the picker offers into the empty date cell it was laid on.
  void TakeDateOffered();
  bool SG_KKeyDown(QKeyEvent* e);
  void ShowCustomerList();
  bool layingEditor_ = false;
  QDate takenDate_;  // the last date a date cell took; today at first
  QPoint dateCell_;  // the cell (column, row) the picker was laid on
  // The date cell's text and the last date taken when the picker's calendar opened.
  std::optional<std::pair<std::string, QDate>> cellBeforeCalendar_;
  QWidget* datePopup_ = nullptr;  // the picker's calendar
  // After the grid scrolled or a column changed its width: the open editor is laid on its cell
  // again, or hides when the cell is out of view.
  void FollowEditorCell();
  bool followingCell_ = false;  // an editor being laid again
  bool leavingEditor_ = false;  // the grid takes the focus from an editor scrolled out of view
  WindowHost host_;
  TPrintPreview pp_;
  PreviewSenderRegistration registration_{PreviewSenderCode::NYUKIN, this};
};

}  // namespace vm
