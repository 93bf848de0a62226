/*
 * The payment window: a grid of payments (SG1) with one floating editor at a time laid over its
 * current cell, a copied customer list (SG_K) with a search panel, a function-key bar with menus,
 * and commands that hand the grid to the payments functions to register, delete, list, sort and
 * print. Focus or current-cell changes reach OpenEditor, which picks a text, numeric,
 * classification or date editor by column; INP_* places it through LayPanel, and each editor
 * writes every change straight into its cell. Keys from every editor pass through eventFilter to a
 * *KeyDown handler, which turns navigation keys into a GridMove and calls MoveTo to reopen the
 * editor on the new cell. The flags layingEditor_, followingCell_ and leavingEditor_ keep change
 * and focus handlers from firing while code itself sets an editor's text, follows a scroll or
 * leaves the grid. dateCell_, takenDate_ and cellBeforeCalendar_ carry the date picker's cell, the
 * last date taken and what Escape gives back.
 */
#include "payments/paymentwindow.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCalendarWidget>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFrame>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>
#include <optional>

#include "controls/alignededits.h"
#include "controls/sanumedit.h"
#include "payments/datawindow_shared.h"
#include "payments/paymentgrid.h"
#include "payments/paymentlist.h"
#include "payments/paymentprint.h"
#include "payments/paymentstore.h"
#include "platform/dialogs.h"
#include "platform/errorguard.h"
#include "platform/gridview.h"
#include "platform/numfmt.h"
#include "platform/printer.h"
#include "platform/sjis.h"
#include "platform/waitcursor.h"
#include "preview/previewwindow.h"
#include "customers/customersearch.h"
#include "settings/cellpaint.h"
#include "settings/gridhelpers.h"
#include "settings/textfile.h"

namespace vm {

using namespace payments;
using datawindow::Bgr;

namespace {

// Each date picker takes the long Japanese form with a calendar popup; SG_DTP replaces the form
// afterwards with the cell form so that it fits over its cell.
DatePicker* NewDatePicker(QWidget* parent, const char* name) {
  auto* d = new DatePicker(parent);
  d->setObjectName(name);
  d->setDisplayFormat(QStringLiteral("yyyy'年'M'月'd'日'"));
  d->setCalendarPopup(true);
  return d;
}

// The classification box: its list drops right below the box, the first item first, for every
// row alike, whatever item is current and whatever the style would do (some lay the current
// item over the box). Where the screen ends before the list does, the list is shortened rather
// than turned above the box.
class ClassificationBox : public QComboBox {
 public:
  using QComboBox::QComboBox;
  // Lets the base class show the list first, then moves the list's own window so that its top-left
  // corner sits at the box's bottom-left corner.
  void showPopup() override {
    QComboBox::showPopup();
    QWidget* list = view()->window();
    // When the view's window is the dialog itself there is no separate popup window to move.
    if (list == window()) return;
    QRect g = list->geometry();
    g.moveTopLeft(mapToGlobal(QPoint(0, height())));
    // Only the bottom is clamped: a list placed at y 900 with a height of 300, on a screen whose
    // available area ends at 1040, keeps its top and ends at 1040, 141 pixels tall.
    if (const QScreen* s = screen(); s && g.bottom() > s->availableGeometry().bottom())
      g.setBottom(s->availableGeometry().bottom());
    list->setGeometry(g);
    view()->scrollToTop();
  }
};

// INP_DATE parses cell dates in this form and TakePickerDate writes them back in it, so every date
// cell holds this form or nothing.
const QString kCellDateFormat = QStringLiteral("yyyy/MM/dd");
// The picker of the date cells shows an empty cell blank: its one date below every real one
// (day 0 of the stored dates, "no due date").
const QDate kNoDate(1899, 12, 30);

}  // namespace

// The shared frame helper runs first, then the window is placed at the screen origin and its
// controls are built.
TNYUKIN::TNYUKIN(WindowHost host, QWidget* parent) : QDialog(parent), host_(host) {
  datawindow::FrameDataWindow(this, "NYUKIN", "入金");
  move(0, 0);
  Build();
}

// Child widgets go through the shared helper in the body, which runs before the QDialog base is
// destroyed.
TNYUKIN::~TNYUKIN() { DeleteChildWidgets(this); }

// The grid view is made before BuildEditors, which connects to it and to its selection model.
// BuildEditors comes before BuildCommands, which hooks context menus onto the editors it creates.
void TNYUKIN::Build() {
  // SG1: the payment grid.
  static const struct {
    const char* head;
    int width;
  } kCols[] = {{"入金№", 51}, {"コード", 60}, {"顧　　客　　名", 240}, {"入金日", 82}, {"金　額", 90},
               {"コード", -1}, {"入金分類名", 180}, {"手形期日", 82}, {"備　　考", 150}};
  // Column 0 (the payment number) and rows 0 and 1 (headings and the total row) are fixed, so
  // payment rows begin at 2.
  SG1.setFixedCols(1);
  SG1.setFixedRows(2);
  SG1.setDefaultRowHeight(20);
  // Nine headings and widths, one for each column up to kColCount.
  for (int c = 0; c < 9; ++c) {
    SG1.setCell(c, 0, sj(kCols[c].head));
    SG1.setColWidth(c, kCols[c].width);
  }
  // Starts on the first payment row, in the code column, the first column that OpenEditor edits.
  SG1.setRow(2);
  SG1.setCol(kCode);
  SG1View = new GridView(&SG1, this);
  SG1View->setObjectName("SG1");
  SG1View->setGeometry(30, 104, 963, 560);

  // SG_K: a copy of the main window's customer list, at least 29 rows.
  payments::CopyCustomerList(SG_K, host_.customerList);
  SG_KView = datawindow::MakeCustomerListView(SG_K, this, QRect(20, 170, 979, 485));
  // A double click picks the customer on the list's current row into the current payment row.
  connect(SG_KView, &QTableView::doubleClicked, this,
          [this] { RunGuarded([this] { PickCustomer(SG_K.row()); }); });

  ToolBar1 = datawindow::MakeToolBar(this);
  // Each bar button calls the member function it is given, run under RunGuarded so that an
  // exception from a command is reported rather than escaping the click.
  auto button = [this](QToolButton*& b, const char* name, const char* caption, auto slot) {
    b = datawindow::AddBarButton(ToolBar1, this, name, caption);
    connect(b, &QToolButton::clicked, this, [this, slot] { RunGuarded([&] { (this->*slot)(); }); });
  };
  // Closing goes through closeEvent, which saves the classifications and the period.
  button(SpeedButton4, "SpeedButton4", "閉じる", &TNYUKIN::close);
  button(SpeedButton6, "SpeedButton6", "印刷", &TNYUKIN::INSATU);
  SpeedButton6->setToolTip(fromSjis(sj("データを印刷します。")));
  button(SpeedButton1, "SpeedButton1", "白紙", &TNYUKIN::SpeedButton1Click);
  button(SpeedButton8, "SpeedButton8", "ﾌﾟﾚﾋﾞｭｰ", &TNYUKIN::SpeedButton8Click);
  // Added to the toolbar as plain tool buttons, without the shared bar-button helper.
  SpeedButton19 = new QToolButton(this);
  SpeedButton19->setObjectName("SpeedButton19");
  SpeedButton19->setText(fromSjis(sj("顧客")));
  ToolBar1->addWidget(SpeedButton19);
  connect(SpeedButton19, &QToolButton::clicked, this, [this] { RunGuarded([this] { SpeedButton19Click(); }); });
  SpeedButton28 = new QToolButton(this);
  SpeedButton28->setObjectName("SpeedButton28");
  SpeedButton28->setText(fromSjis(sj("50音")));
  ToolBar1->addWidget(SpeedButton28);
  connect(SpeedButton28, &QToolButton::clicked, this, [this] { RunGuarded([this] { SpeedButton28Click(); }); });

  DTP1 = NewDatePicker(this, "DTP1");
  DTP1->setGeometry(30, 66, 150, 24);
  auto* kara = new QLabel(fromSjis(sj("から")), this);
  kara->setGeometry(185, 70, 30, 20);
  DTP2 = NewDatePicker(this, "DTP2");
  DTP2->setGeometry(215, 66, 150, 24);
  SG_DTP = NewDatePicker(this, "SG_DTP");
  // The cell's own form, so that the picker fits over its cell.
  SG_DTP->setDisplayFormat(kCellDateFormat);
  SG_DTP->setFrame(false);
  SG_DTP->setAutoFillBackground(true);  // the cell's own text stays under it
  QPalette yellow = SG_DTP->palette();   // as the grid's other editors
  yellow.setColor(QPalette::Base, Qt::yellow);
  yellow.setColor(QPalette::Window, Qt::yellow);
  SG_DTP->setPalette(yellow);
  // With the minimum date set to kNoDate and a special value text, Qt shows the minimum as the
  // single space, so a picker at kNoDate looks blank.
  SG_DTP->setMinimumDate(kNoDate);
  SG_DTP->setSpecialValueText(QStringLiteral(" "));
  SG_DTP->hide();
  // All three pickers start on today, and so does the date offered to an empty payment date, until
  // a stored period replaces the range.
  const QDate today = QDate::currentDate();
  DTP1->setDate(today);
  DTP2->setDate(today);
  SG_DTP->setDate(today);
  takenDate_ = today;
  SG_DTP->setBlankStart(today);
  // A stored period, when one can be read, replaces today in both range pickers.
  if (auto p = ReadPeriod()) {
    DTP1->setDate(toQDate(p->first));
    DTP2->setDate(toQDate(p->second));
  }

  SpeedButton16 = new QToolButton(this);
  SpeedButton16->setObjectName("SpeedButton16");
  SpeedButton16->setText(fromSjis(sj("集　計")));
  SpeedButton16->setToolTip(fromSjis(sj("左記の期間で分類集計とデータの読込み")));
  SpeedButton16->setGeometry(360, 64, 90, 30);
  connect(SpeedButton16, &QToolButton::clicked, this,
          [this] { RunGuarded([this] { SpeedButton16Click(); }); });
  Shape5 = new QFrame(this);
  Shape5->setObjectName("Shape5");
  // One pixel larger on every side than the button it surrounds; lower() keeps the frame behind
  // the button.
  Shape5->setGeometry(359, 63, 92, 32);
  Shape5->setStyleSheet("border: 1px solid navy;");
  Shape5->lower();

  auto* searchLabel = new QLabel(fromSjis(sj("グリッド内検索")), this);
  searchLabel->setGeometry(600, 55, 150, 14);
  G_SERCH = new QLineEdit(this);
  G_SERCH->setObjectName("G_SERCH");
  G_SERCH->setGeometry(600, 70, 150, 22);
  // Enter searches from the start of the grid; the 次 button continues from the current cell.
  connect(G_SERCH, &QLineEdit::returnPressed, this, [this] { GridSearch(false); });
  SpeedButton22 = new QToolButton(this);
  SpeedButton22->setObjectName("SpeedButton22");
  SpeedButton22->setText(fromSjis(sj("次")));
  SpeedButton22->setToolTip(fromSjis(sj("次を検索します。")));
  SpeedButton22->setGeometry(755, 68, 40, 26);
  connect(SpeedButton22, &QToolButton::clicked, this, [this] { GridSearch(true); });

  BuildEditors();

  BuildCommands();

  StatusBar1 = datawindow::MakeStatusBar(this);
  const DateTime now = Today();
  StatusBar1->showMessage(fromSjis(FormatDateTime("yyyy/MM/dd", now) + " (" +
                                   WeekdayLong(toQDate(now)) + ")"));
}


// ---------------------------------------------------------------- editors

void TNYUKIN::BuildEditors() {
  // The text editor sits inside a yellow panel; LayPanel sizes the panel to the cell and insets
  // the editor one pixel on each side.
  EditP = new QFrame(this);
  EditP->setObjectName("EditP");
  EditP->setAutoFillBackground(true);
  EditP->setPalette(QPalette(QColor(Qt::yellow)));
  Edit1 = new TLeftEdit(EditP);
  Edit1->setObjectName("Edit1");
  Edit1->setFrame(false);
  Edit1->setPalette(QPalette(QColor(Qt::yellow)));
  Edit1->setToolTip(fromSjis(sj("右クリックでサブメニュー")));
  EditP->hide();
  NumP = new QFrame(this);
  NumP->setObjectName("NumP");
  NumP->setAutoFillBackground(true);
  NumP->setPalette(QPalette(QColor(Qt::yellow)));
  NumEdit1 = new TSaNumEdit(NumP);
  NumEdit1->setObjectName("NumEdit1");
  NumEdit1->setBorderStyleSingle(false);
  NumEdit1->setColor(QColor(Qt::yellow));
  NumEdit1->setErrorBeep(false);
  NumEdit1->setAttribute(Qt::WA_InputMethodEnabled, false);
  // Ten integer digits with no decimals is the amount column's setting; INP_NUMERIC sets it again
  // for each column it opens on.
  NumEdit1->setIntegerLength(10);
  NumEdit1->setDecimalLength(0);
  NumEdit1->setToolTip(fromSjis(sj("右クリックでサブメニュー")));
  NumP->hide();
  BUNRUI_BOX = new ClassificationBox(this);
  BUNRUI_BOX->setObjectName("BUNRUI_BOX");
  // NoInsert: text typed into the box never becomes a list item; items are added only through
  // AddClassification.
  BUNRUI_BOX->setEditable(true);
  BUNRUI_BOX->setInsertPolicy(QComboBox::NoInsert);
  BUNRUI_BOX->lineEdit()->setMaxLength(32);
  BUNRUI_BOX->setToolTip(fromSjis(sj("右クリックでサブメニュー表示")));
  BUNRUI_BOX->hide();
  // The classifications come from the settings file, or the default list when it yields none.
  BunruiItems = ReadClassifications().value_or(DefaultClassifications());
  for (const std::string& t : BunruiItems) BUNRUI_BOX->addItem(fromSjis(t));

  // textEdited fires only on the user's edits, not on setText, and Edit1Change also returns while
  // layingEditor_ is set.
  connect(Edit1, &QLineEdit::textEdited, this, [this] { RunGuarded([this] { Edit1Change(); }); });
  // Only the amount column is written on each change; for the other numeric column the value
  // reaches its cell through NumEdit1KeyDown on Enter, Right or Left.
  connect(NumEdit1, &TSaNumEdit::changed, this, [this] {
    if (SG1.col() == kAmount) SG1.setCell(kAmount, SG1.row(), NumEdit1->Text());
  });
  // editTextChanged also fires when code sets or clears the box's text, so writes are skipped
  // while an editor is being laid and while the box is hidden.
  connect(BUNRUI_BOX, &QComboBox::editTextChanged, this, [this](const QString& t) {
    if (!layingEditor_ && !BUNRUI_BOX->isHidden()) SG1.setCell(kClass, SG1.row(), toSjis(t));
  });
  // A double click in the code or name column opens the customer list.
  connect(SG1View, &QAbstractItemView::clicked, this, [this] { RunGuarded([this] { OpenEditor(); }); });
  // Opens an editor only when the grid itself has focus, so that a change of the current cell made
  // by code while an editor holds focus does not lay it again.
  connect(SG1View->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
    if (SG1View->hasFocus()) RunGuarded([this] { OpenEditor(); });
  });
  // Keeps the open editor on its cell as the grid scrolls, or hides it once the cell leaves the
  // view.
  OnCellsMoved(SG1View, this, [this] { RunGuarded([this] { FollowEditorCell(); }); });
  // What the user types or picks is the cell's date at once, as the other editors write theirs.
  connect(SG_DTP, &QDateEdit::dateChanged, this, [this] {
    if (!layingEditor_ && !SG_DTP->isHidden()) TakePickerDate();
  });
  if (QCalendarWidget* cal = SG_DTP->calendarWidget()) {
    // A date picked in the calendar is taken, and the cursor moves on, as SG_DTPCloseUp does.
    connect(cal, &QCalendarWidget::clicked, this, [this] { RunGuarded([this] { SG_DTPCloseUp(); }); });
    connect(cal, &QCalendarWidget::activated, this, [this] { RunGuarded([this] { SG_DTPCloseUp(); }); });
    // What the cell held when the calendar opened, for Escape to give back (a date browsed is
    // the cell's at once, and so is the date offered that Escape gives back to the picker of an
    // empty payment date).
    datePopup_ = cal->window();
    // eventFilter stores cellBeforeCalendar_ when this popup window is shown.
    datePopup_->installEventFilter(this);
  }
  // The snapshot is used at most once and is restored only when the current cell is still the date
  // cell it was taken from; the date offered to blank cells goes back with it.
  connect(SG_DTP, &DatePicker::calendarCancelled, this, [this] {
    if (!cellBeforeCalendar_) return;
    const auto [cell, taken] = *cellBeforeCalendar_;
    cellBeforeCalendar_.reset();
    if (SG1.col() != dateCell_.x() || SG1.row() != dateCell_.y()) return;
    SG1.setCell(dateCell_.x(), dateCell_.y(), cell);
    takenDate_ = taken;
    SG_DTP->setBlankStart(takenDate_);
  });

  SG1View->setCellStyler([this](int c, int r, CellStyle& s) { SG1DrawCell(c, r, s); });
  SG_KView->setCellStyler([this](int c, int r, CellStyle& s) { SG_KDrawCell(c, r, s); });
  SG_KView->setSelectionBehavior(QAbstractItemView::SelectItems);

  // One filter serves every editor, both views and their viewports: keys, the wheel, focus
  // changes, double clicks and mouse releases are all handled in eventFilter.
  for (QObject* o : std::initializer_list<QObject*>{
           Edit1, NumEdit1, BUNRUI_BOX, BUNRUI_BOX->lineEdit(), SG_DTP, SG1View, SG1View->viewport(),
           EditP, NumP, SG_KView, SG_KView->viewport()})
    o->installEventFilter(this);

  // The customer search panel over the copied list.
  Panel11 = new CustomerSearchPanel(SG_K, this);
  // The search panel highlights in the main window's focus colour.
  Panel11->focusColor = Bgr(host_.FocusColor);
  Panel11->installEventFilter(this);
  auto label = [this](const char* text, int y) {
    auto* l = new QLabel(QString::fromUtf8(text), Panel11);
    l->setGeometry(6, y, 162, 16);
  };
  label("伝票名前検索(部分検索可)", 484);
  Edit4 = new QLineEdit(Panel11);
  Edit4->setObjectName("Edit4");
  Edit4->setGeometry(6, 502, 128, 22);
  SpeedButton104 = new QToolButton(Panel11);
  SpeedButton104->setObjectName("SpeedButton104");
  SpeedButton104->setText(QString::fromUtf8("次"));
  SpeedButton104->setGeometry(138, 502, 30, 22);
  label("請求№検索", 530);
  S_BAN = new QLineEdit(Panel11);
  S_BAN->setObjectName("S_BAN");
  S_BAN->setAlignment(Qt::AlignCenter);
  S_BAN->setGeometry(6, 548, 128, 22);
  // The list is brought up after a search that found something; hidePanel decides whether the
  // panel goes away.
  Panel11->onSearched = [this](SearchOutcome outcome, bool hidePanel) {
    if (outcome != SearchOutcome::Nothing) datawindow::ShowListAfterSearch(SG_KView, Panel11, hidePanel);
  };
}

bool TNYUKIN::EditorOpen() const {
  // An editor is open when any of the four editors is visible; only one is shown at a time.
  return !EditP->isHidden() || !NumP->isHidden() || !BUNRUI_BOX->isHidden() || !SG_DTP->isHidden();
}

QRect TNYUKIN::EditorRect(int col, int row) const {
  const QRect r = SG1View->cellRect(col, row);
  // The cell rectangle in the view's coordinates, mapped into the dialog's and moved one pixel
  // right and down past the grid line.
  const QPoint at = SG1View->mapTo(this, r.topLeft()) + QPoint(1, 1);
  return QRect(at, r.size());
}

void TNYUKIN::LayPanel(QWidget* panel, QWidget* editor, int col, int row) {
  // The grid is refreshed first so that the rectangle and the scroll position match its present
  // contents.
  SG1View->refresh();
  const StringGridModel* m = SG1View->gridModel();
  // Grid coordinates become model indices by taking off the header rows and columns: with two
  // fixed rows and one fixed column, grid cell (3, 2) is model row 0, column 2.
  SG1View->scrollTo(m->index(row - m->headerRows(), col - m->headerCols()));
  const QRect r = EditorRect(col, row);
  panel->setGeometry(r);
  // The editor fills the panel less a one-pixel border, never below zero in width or height.
  if (editor) editor->setGeometry(1, 1, std::max(r.width() - 2, 0), std::max(r.height() - 2, 0));
}

void TNYUKIN::OpenEditor() {
  const int c = SG1.col(), r = SG1.row();
  // The fixed rows and the number column (column 0, below kCode) never get an editor.
  if (r < SG1.fixedRows() || c < kCode) return;
  switch (EditorForColumn(c)) {
    case Editor::Text: INP_EDIT(); break;
    case Editor::Numeric: INP_NUMERIC(); break;
    case Editor::Classification: INP_BUNRUI(); break;
  }
}

void TNYUKIN::FollowEditorCell() {
  // followingCell_ stops a re-entry while OpenEditor scrolls the grid, which can report moved
  // cells again.
  if (!EditorOpen() || followingCell_) return;
  const QScopedValueRollback<bool> following(followingCell_, true);
  if (CellShown(SG1View, SG1.col(), SG1.row())) {
    OpenEditor();
    return;
  }
  // What was typed is in the cell already; a click on the cell brings the editor back.
  const QScopedValueRollback<bool> leaving(leavingEditor_, true);
  SG1View->setFocus();
  EditP->hide();
  NumP->hide();
  BUNRUI_BOX->hide();
  SG_DTP->hide();
}

// Every editor is hidden before the grid takes focus, then OpenEditor lays the editor for the new
// cell.
void TNYUKIN::MoveTo(int col, int row) {
  SG1.setCol(col);
  SG1.setRow(row);
  EditP->hide();
  NumP->hide();
  BUNRUI_BOX->hide();
  SG_DTP->hide();
  SG1View->refresh();
  SG1View->setFocus();
  OpenEditor();
}

void TNYUKIN::INP_EDIT() {
  const int c = SG1.col(), r = SG1.row();
  // The payment date and due date columns are edited with the date picker instead.
  if (c == kDate || c == kDue) {
    INP_DATE();
    return;
  }
  NumP->hide();
  BUNRUI_BOX->hide();
  SG_DTP->hide();
  // The note column lies under the search panel, so the panel is hidden.
  if (c == kNote) Panel11->hide();
  // A name comes from the customer list and is read-only, except for customer code 999, whose name
  // is typed in.
  Edit1->setReadOnly(c == kName && SG1.cell(kCode, r) != "999");
  // A code holds at most 6 characters and the column after the amount (kHiddenCode) holds one.
  Edit1->setMaxLength(c == kCode ? 6 : c == kHiddenCode ? 1 : 32767);
  LayPanel(EditP, Edit1, c, r);
  layingEditor_ = true;
  Edit1->setTextSjis(SG1.cell(c, r));
  layingEditor_ = false;
  // A text wider than the cell widens the editor.
  const int textWidth = Edit1->fontMetrics().horizontalAdvance(Edit1->text());
  if (textWidth > Edit1->width()) {
    // The panel is kept 2 pixels wider than the editor, keeping its one-pixel border on each side.
    EditP->resize(textWidth + 22, EditP->height());
    Edit1->resize(textWidth + 20, Edit1->height());
  }
  // A name shows its start; other columns put the cursor at the end, ready to append.
  if (c == kName)
    Edit1->setCursorPosition(0);
  else
    Edit1->end(false);
  // The input method is enabled only for the name and note columns; the other text columns hold
  // codes.
  Edit1->setAttribute(Qt::WA_InputMethodEnabled, c == kName || c == kNote);
  StackOverView(EditP, SG1View);
  EditP->show();
  Edit1->setFocus();
}

void TNYUKIN::INP_DATE() {
  EditP->hide();
  NumP->hide();
  BUNRUI_BOX->hide();
  const int c = SG1.col(), r = SG1.row();
  // The picker's cell is kept for TakeDateOffered, the calendar snapshot and the restore after a
  // cancelled calendar.
  dateCell_ = QPoint(c, r);
  LayPanel(SG_DTP, nullptr, c, r);
  // An empty cell or one not in the cell form gives an invalid date, and the fallback below
  // applies.
  const QDate d = QDate::fromString(fromSjis(SG1.cell(c, r)), kCellDateFormat);
  layingEditor_ = true;
  // An empty payment date shows the last date taken, which Enter takes; an empty due date stays
  // blank, as most payments are no bills.
  SG_DTP->setDate(d.isValid() ? d : c == kDate ? takenDate_ : kNoDate);
  layingEditor_ = false;
  StackOverView(SG_DTP, SG1View);
  SG_DTP->show();
  // A date wider than its field beside the calendar button takes the room it lacks from the
  // left, over the end of the left-aligned name, never over the amount.
  const QLineEdit* line = SG_DTP->findChild<QLineEdit*>();
  // Example: with "0000/00/00" 70 pixels wide and a 60-pixel field, lack is 70 + 6 − 60 = 16, and
  // the picker grows 16 pixels to the left.
  const int lack = line->fontMetrics().horizontalAdvance(QStringLiteral("0000/00/00")) + 6 - line->width();
  if (lack > 0) SG_DTP->setGeometry(SG_DTP->geometry().adjusted(-lack, 0, 0, 0));
  SG_DTP->setFocus();
  // Starts on the year, the first part of the cell form.
  SG_DTP->setSelectedSection(QDateTimeEdit::YearSection);
}

// kNoDate is the picker's minimum and stands for an empty cell.
bool TNYUKIN::DatePickerBlank() const { return SG_DTP->date() == kNoDate; }

void TNYUKIN::TakeDateOffered() {
  const int c = dateCell_.x(), r = dateCell_.y();
  // Only for the payment date column on a payment row whose cell is still empty, so a date already
  // typed or picked is never replaced.
  if (c == kDate && r >= SG1.fixedRows() && r < SG1.rowCount() && SG1.cell(c, r).empty())
    TakePickerDate(c, r);
}

void TNYUKIN::TakePickerDate() { TakePickerDate(SG1.col(), SG1.row()); }

void TNYUKIN::TakePickerDate(int c, int r) {
  // The picker only ever writes date columns, whatever cell is current.
  if (c != kDate && c != kDue) return;
  if (DatePickerBlank()) {  // a date typed into a blank cell and refused
    SG1.setCell(c, r, "");
    return;
  }
  // The picked date becomes the date offered to the next empty payment date.
  SG1.setCell(c, r, SG_DTP->date().toString(kCellDateFormat).toStdString());
  takenDate_ = SG_DTP->date();
  SG_DTP->setBlankStart(takenDate_);  // digits typed into a blank cell, or its calendar, start here
}

void TNYUKIN::INP_NUMERIC() {
  EditP->hide();
  BUNRUI_BOX->hide();
  SG_DTP->hide();
  const int c = SG1.col(), r = SG1.row();
  // One digit for the column after the amount, ten for the amount.
  NumEdit1->setIntegerLength(c == kHiddenCode ? 1 : 10);
  NumEdit1->setDecimalLength(0);
  LayPanel(NumP, NumEdit1, c, r);
  NumEdit1->setText(std::string_view(SG1.cell(c, r)));
  StackOverView(NumP, SG1View);
  NumP->show();
  // Following its cell as the list scrolls, the editor keeps what the user is typing.
  if (followingCell_)
    NumEdit1->setFocus();
  else
    NumEdit1->TakeFocusAnew();
}

void TNYUKIN::INP_BUNRUI() {
  EditP->hide();
  NumP->hide();
  SG_DTP->hide();
  const int c = SG1.col(), r = SG1.row();
  LayPanel(BUNRUI_BOX, nullptr, c, r);
  // 22 pixels wider than the cell, leaving room for the drop-down button.
  BUNRUI_BOX->resize(BUNRUI_BOX->width() + 22, BUNRUI_BOX->height());
  layingEditor_ = true;
  BUNRUI_BOX->setEditText(fromSjis(SG1.cell(c, r)));
  layingEditor_ = false;
  QPalette pal = BUNRUI_BOX->palette();
  // Shown in the focus colour while open; eventFilter sets it back to white when the box hides.
  pal.setColor(QPalette::Base, Bgr(host_.FocusColor));
  BUNRUI_BOX->setPalette(pal);
  StackOverView(BUNRUI_BOX, SG1View);
  BUNRUI_BOX->show();
  BUNRUI_BOX->setFocus();
}

void TNYUKIN::Edit1Change() {
  // Ignores changes that code makes while laying the editor.
  if (layingEditor_) return;
  const int c = SG1.col(), r = SG1.row();
  std::string t = Edit1->textSjis();
  if (c == kCode) {
    // A code is digits only: whatever else was typed or pasted is taken out again.
    const std::string digits = DigitsOnly(t);
    if (digits != t) {
      layingEditor_ = true;
      Edit1->setTextSjis(digits);
      layingEditor_ = false;
    }
    SG1.setCell(c, r, digits);
    Edit1->end(false);
    return;
  }
  // For code 999 every column, the name included, takes what is typed.
  if (SG1.cell(kCode, r) == "999") {
    SG1.setCell(c, r, t);
    return;
  }
  // For other customers the name is read-only, and date columns are written by the picker, so only
  // the remaining columns are written here.
  if (c == kName || c == kDate || c == kDue) return;
  SG1.setCell(c, r, t);
}

namespace {

// Only navigation keys map to an EditorKey; any other key returns nullopt and is left to the
// control.
std::optional<EditorKey> KeyOf(const QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return EditorKey::Enter;
    case Qt::Key_Right: return EditorKey::Right;
    case Qt::Key_Left: return EditorKey::Left;
    case Qt::Key_Up: return EditorKey::Up;
    case Qt::Key_Down: return EditorKey::Down;
    case Qt::Key_PageUp: return EditorKey::PageUp;
    case Qt::Key_PageDown: return EditorKey::PageDown;
    default: return std::nullopt;
  }
}

}  // namespace

// Returns true when the key was used here, so the editor does not see it.
bool TNYUKIN::Edit1KeyDown(QKeyEvent* e) {
  const int c = SG1.col(), r = SG1.row();
  if (e->key() == Qt::Key_F2 && c == kCode) {
    ShowCustomerList();
    return true;
  }
  const auto key = KeyOf(e);
  if (!key) return false;
  // Enter on a code looks it up in the copied customer list through EnterCode: an unknown code
  // beeps and stays, a known one moves on to the payment date.
  if (*key == EditorKey::Enter && c == kCode) {
    const CodeEntry entry = EnterCode(SG1, r, Edit1->textSjis(), SG_K);
    if (entry == CodeEntry::NotFound) {
      Beep();
      ShowInfo(sj("そのコードでは見つかりません。"));
      return true;
    }
    MoveTo(kDate, r);
    return true;
  }
  // Any other navigation key except Left leaves the code cell through K_CHECK, and the editor
  // shows the cell again when K_CHECK changed it.
  if (*key != EditorKey::Enter && *key != EditorKey::Left && c == kCode) {
    const std::string before = SG1.cell(kCode, r);
    K_CHECK(SG1, r, SG_K);
    if (SG1.cell(kCode, r) != before) {
      layingEditor_ = true;
      Edit1->setTextSjis(SG1.cell(kCode, r));
      layingEditor_ = false;
    }
  }
  const int pos = Edit1->cursorPosition();
  // Left and Right leave the cell only from the text's start or end (with nothing selected);
  // elsewhere they move the cursor.
  const GridMove m = TextEditorMove(*key, c, r, SG1.rowCount(), SG1.fixedRows(),
                                    pos >= Edit1->text().size() && !Edit1->hasSelectedText(), pos == 0);
  // An unmoved Enter or vertical key is still used up, while Left and Right go back to the editor
  // to move its cursor.
  if (!m.moved) return *key == EditorKey::Enter || *key == EditorKey::Up || *key == EditorKey::Down ||
                       *key == EditorKey::PageUp || *key == EditorKey::PageDown;
  // A move past the last row adds a row first.
  if (m.appendRow) SG1.setRowCount(SG1.rowCount() + 1);
  MoveTo(m.col, m.row);
  return true;
}

bool TNYUKIN::NumEdit1KeyDown(QKeyEvent* e) {
  const int c = SG1.col(), r = SG1.row();
  if (e->key() == Qt::Key_Delete) {
    // Delete empties the editor and the cell together.
    NumEdit1->setText(std::string_view());
    SG1.setCell(c, r, "");
    return true;
  }
  if (e->key() == Qt::Key_Backspace) {
    // The editor takes the character off and writes what is left back through its change.
    SG1.setCell(c, r, "");
    return false;
  }
  const auto key = KeyOf(e);
  if (!key) return false;
  // Enter, Right and Left write the editor's text into the cell, the only write for the column
  // that changed does not reach.
  if (*key == EditorKey::Enter || *key == EditorKey::Right || *key == EditorKey::Left)
    SG1.setCell(c, r, NumEdit1->Text());
  const GridMove m = NumericEditorMove(*key, c, r, SG1.rowCount(), SG1.fixedRows());
  if (m.moved) MoveTo(m.col, m.row);
  // Every navigation key is used up here, moved or not.
  return true;
}

bool TNYUKIN::BUNRUI_BOXKeyDown(QKeyEvent* e) {
  const int c = SG1.col(), r = SG1.row();
  if (e->key() == Qt::Key_Backspace) {
    // Clears the whole text; the box's editTextChanged then empties the cell.
    BUNRUI_BOX->setEditText(QString());
    return true;
  }
  const auto key = KeyOf(e);
  if (!key) return false;
  const GridMove m = BoxMove(*key, c, r, SG1.rowCount(), SG1.fixedRows(),
                             BUNRUI_BOX->lineEdit()->cursorPosition() == 0);
  // An unmoved Left goes on to the line edit to move its cursor; other unmoved keys are used up.
  if (!m.moved) return *key != EditorKey::Left;
  MoveTo(m.col, m.row);
  return true;
}

bool TNYUKIN::SG_DTPKeyDown(QKeyEvent* e) {
  const int c = SG1.col(), r = SG1.row();
  // While a date is typed Backspace takes back the digit typed last; otherwise it empties the cell.
  if (e->key() == Qt::Key_Backspace && SG_DTP->typingDate()) return false;
  // Empties the cell and shows the picker blank; layingEditor_ keeps dateChanged from writing the
  // cell again.
  if (e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete) {
    SG1.setCell(c, r, "");
    layingEditor_ = true;
    SG_DTP->setDate(kNoDate);
    layingEditor_ = false;
    return true;
  }
  // Alt+Down and Alt+Up are the picker's: they drop its calendar down, never move a row.
  if ((e->key() == Qt::Key_Down || e->key() == Qt::Key_Up) && (e->modifiers() & Qt::AltModifier)) return false;
  const auto key = KeyOf(e);
  if (!key) return false;
  // Left and Right move between the parts of the date until they go past its ends; the other
  // keys never step the date.
  const bool sideways = *key == EditorKey::Left || *key == EditorKey::Right;
  // Left or Right that stays inside the date goes to the picker to change the part it is on.
  if (sideways && !SG_DTP->leavesBy(e->key())) return false;
  // What was typed is the cell's date before the cursor leaves the cell; Enter also takes the
  // date shown when nothing was typed.
  SG_DTP->finishTyping();
  if (*key == EditorKey::Enter) TakePickerDate();
  // Both edges are passed as reached, since sideways keys get here only once they leave the date.
  const GridMove m = TextEditorMove(*key, c, r, SG1.rowCount(), SG1.fixedRows(), true, true);
  if (!m.moved) return true;
  if (m.appendRow) SG1.setRowCount(SG1.rowCount() + 1);
  MoveTo(m.col, m.row);
  return true;
}

void TNYUKIN::SG_DTPCloseUp() {
  // A picked payment date moves on to the amount and a picked due date to the note.
  const int c = SG1.col(), r = SG1.row();
  TakePickerDate();
  MoveTo(c == kDate ? kAmount : kNote, r);
  QCoreApplication::processEvents();
  // The picker is hidden only after pending events have run.
  SG_DTP->hide();
}

void TNYUKIN::FormMouseWheel(int delta, bool overBox) {
  // A negative delta (wheel turned towards the user) goes one row down, a positive one goes up;
  // the row stays between the first payment row and the last row.
  if (delta == 0) return;
  if (!SG_DTP->isHidden()) SG_DTP->finishTyping();
  const int r = SG1.row();
  if (delta < 0 && r + 1 < SG1.rowCount()) SG1.setRow(r + 1);
  if (delta > 0 && r - 1 >= SG1.fixedRows()) SG1.setRow(r - 1);
  SG1View->refresh();
  const int c = SG1.col();
  // The column stays as it is; the box reopens when the wheel turned over it or the column is the
  // classification, and INP_EDIT itself passes the date columns to the picker.
  if (overBox || c == kClass)
    INP_BUNRUI();
  else if (c == kAmount)
    INP_NUMERIC();
  else
    INP_EDIT();
}

// ---------------------------------------------------------------- painting

void TNYUKIN::SG1DrawCell(int col, int row, CellStyle& s) const {
  const std::string& text = SG1.cell(col, row);
  auto number = [&] { datawindow::StyleNumberCell(text, NumEdit1->DecimalLength(), s); };
  // Headings and the number column take one colour with white text; in the total row (row 1), the
  // cells right of the number column take another colour with black text.
  if (col < SG1.fixedCols() || row < SG1.fixedRows()) {
    s.background = Bgr(16744576);
    s.textColor = Qt::white;
    if (row > 0 && col != 0) {
      s.background = Bgr(16777170);
      s.textColor = Qt::black;
    }
    s.align = Qt::AlignCenter;
    if (col == kAmount && row > 0) number();
    return;
  }
  // Payment rows alternate between a tint on even rows and white; the current cell is cyan.
  s.background = row % 2 == 0 ? Bgr(16773360) : QColor(Qt::white);
  s.textColor = Qt::black;
  if (s.current) s.background = QColor(Qt::cyan);
  if (col == kName || col == kNote)
    s.align = Qt::AlignLeft | Qt::AlignVCenter;
  else if (col == kAmount)
    number();
  else
    s.align = Qt::AlignCenter;
}

void TNYUKIN::SG_KDrawCell(int col, int row, CellStyle& s) const {
  s.textColor = Qt::black;
  if (col < SG_K.fixedCols() || row < SG_K.fixedRows()) {
    s.align = (col <= 1 ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter;
    return;
  }
  s.background = row % 2 == 0 ? Bgr(15663086) : QColor(Qt::white);
  // A list row whose column 8 holds "1" is green; the current cell is yellow above both.
  if (SG_K.cell(8, row) == "1") s.background = QColor(Qt::green);
  if (s.current) s.background = QColor(Qt::yellow);
  s.align = (col == 1 || col == 4 ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter;
}

// ---------------------------------------------------------------- commands

void TNYUKIN::BuildCommands() {
  // The function-key bar: the background colours of the named keys, navy text but on 9 and 12.
  static const struct {
    const char* text;
    int64_t colour;  // -1: the window's colour
  } kBar[] = {{"1 閉じる", 14024188}, {"2 顧客", 8454016}, {"3 ", -1},       {"4 読込み", 14024188},
              {"5上段ｺﾋﾟｰ", 8454016},  {"6 ", -1},         {"7 ", -1},       {"8 行挿入", 8454016},
              {"9 行削除", 0x0000FF},  {"10 ", -1},        {"11 ", -1},      {"12 登録", 16744576}};
  // Twelve labels named StaticText7 to StaticText18 for F1 to F12, 80 pixels apart along the
  // bottom.
  for (int i = 0; i < 12; ++i) {
    auto* l = new QLabel(fromSjis(sj(kBar[i].text)), this);
    l->setObjectName(QString("StaticText%1").arg(7 + i));
    l->setAlignment(Qt::AlignCenter);
    l->setFrameShape(QFrame::Box);
    l->setCursor(Qt::PointingHandCursor);
    l->setGeometry(30 + i * 80, 672, 78, 24);
    QFont f = l->font();
    f.setPixelSize(15);
    l->setFont(f);
    QPalette pal = l->palette();
    // The 9 and 12 keys (indices 8 and 11) have white text on their darker backgrounds.
    pal.setColor(QPalette::WindowText, i == 8 || i == 11 ? QColor(Qt::white) : Bgr(0x800000));
    // A colour of -1 leaves the label unfilled, in the window's colour.
    if (kBar[i].colour >= 0) {
      l->setAutoFillBackground(true);
      pal.setColor(QPalette::Window, Bgr(static_cast<uint32_t>(kBar[i].colour)));
    }
    l->setPalette(pal);
    l->installEventFilter(this);
    StaticTexts[i] = l;
  }
  StaticTexts[11]->setToolTip(fromSjis(sj("１行づつ登録してください。")));

  // The invisible main menu: its items carry the function keys.
  MainMenu1 = new QMenu(this);
  MainMenu1->setObjectName("MainMenu1");
  auto item = [this](QMenu* menu, const char* text, const QKeySequence& key, auto run) {
    QAction* a = menu->addAction(fromSjis(sj(text)));
    // An item with a key is also added to the dialog with a window context, so its key works while
    // the menu is never shown.
    if (!key.isEmpty()) {
      a->setShortcut(key);
      a->setShortcutContext(Qt::WindowShortcut);
      addAction(a);
    }
    connect(a, &QAction::triggered, this, [run] { RunGuarded(run); });
    return a;
  };
  // The order of these seven items matters: keyPressEvent and the bar labels trigger them by
  // index, 0 for F1 up to 6 for F12.
  item(MainMenu1, "F1閉じる", Qt::Key_F1, [this] { close(); });
  item(MainMenu1, "F2顧客", Qt::Key_F2, [this] { SpeedButton19Click(); });
  item(MainMenu1, "F4読込み", Qt::Key_F4, [this] { ReadList(); });
  item(MainMenu1, "F5上段ｺﾋﾟｰ", Qt::Key_F5, [this] { CopyFromAbove(); });
  item(MainMenu1, "F8挿入", Qt::Key_F8, [this] { SG_INS(); });
  item(MainMenu1, "F9行削除", Qt::Key_F9, [this] { StaticText15Click(); });
  item(MainMenu1, "F12登録", Qt::Key_F12, [this] { TOUROKU(); });

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName("PopupMenu1");
  // The context-menu items carry no key; they repeat bar commands and add two list commands.
  item(PopupMenu1, "一行登録", {}, [this] { TOUROKU(); });
  item(PopupMenu1, "一行削除", {}, [this] { StaticText15Click(); });
  item(PopupMenu1, "行挿入", {}, [this] { SG_INS(); });
  item(PopupMenu1, "データ抽出　（単一顧客）", {}, [this] { SingleCustomerList(); });
  item(PopupMenu1, "入金分類別ソート", {}, [this] { SortByClassification(); });
  PopupMenu10 = new QMenu(this);
  PopupMenu10->setObjectName("PopupMenu10");
  item(PopupMenu10, "入金分類の登録", {}, [this] { AddClassification(); });
  item(PopupMenu10, "入金分類の削除", {}, [this] { RemoveClassification(); });
  Edit1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(Edit1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupMenu1->popup(Edit1->mapToGlobal(at)); });
  // The text, numeric and date editors share PopupMenu1; the classification box's line edit gets
  // PopupMenu10 for adding and removing classifications.
  NumEdit1->setPopupMenu(PopupMenu1);
  SG_DTP->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(SG_DTP, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupMenu1->popup(SG_DTP->mapToGlobal(at)); });
  QLineEdit* boxEdit = BUNRUI_BOX->lineEdit();
  boxEdit->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(boxEdit, &QWidget::customContextMenuRequested, this,
          [this, boxEdit](const QPoint& at) { PopupMenu10->popup(boxEdit->mapToGlobal(at)); });
}

void TNYUKIN::keyPressEvent(QKeyEvent* e) {
  // Keys no control took: the function keys (when their menu items did not), and Esc, which does
  // not close this window.
  static const std::pair<int, int> kKeys[] = {{Qt::Key_F1, 0}, {Qt::Key_F2, 1}, {Qt::Key_F4, 2},
                                              {Qt::Key_F5, 3}, {Qt::Key_F8, 4}, {Qt::Key_F9, 5},
                                              {Qt::Key_F12, 6}};
  // A function key pressed without modifiers triggers its item by index, as the menu's own
  // shortcut would.
  for (auto [key, index] : kKeys) {
    if (e->key() == key && e->modifiers() == Qt::NoModifier) {
      MainMenu1->actions().at(index)->trigger();
      return;
    }
  }
  // QDialog would close the window on Esc; it is used up here instead.
  if (e->key() == Qt::Key_Escape) return;
  QDialog::keyPressEvent(e);
}

bool TNYUKIN::eventFilter(QObject* o, QEvent* e) {
  const QEvent::Type t = e->type();
  // When the calendar popup shows, the cell and the offered date are saved for a cancel; the event
  // always goes on.
  if (o == datePopup_) {
    if (t == QEvent::Show) cellBeforeCalendar_.emplace(SG1.cell(dateCell_.x(), dateCell_.y()), takenDate_);
    return false;
  }
  // Every wheel event on a filtered object is used up, so the grid never scrolls by itself; the
  // wheel moves the current row instead.
  if (t == QEvent::Wheel) {
    const bool overBox = o == BUNRUI_BOX || o == BUNRUI_BOX->lineEdit();
    const int delta = static_cast<QWheelEvent*>(e)->angleDelta().y();
    RunGuarded([&] { FormMouseWheel(delta, overBox); });
    return true;
  }
  if (t == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    // A key no handler used, or one the handler returned false for, goes on to its control.
    bool handled = false;
    if (o == Edit1)
      RunGuarded([&] { handled = Edit1KeyDown(k); });
    else if (o == NumEdit1)
      RunGuarded([&] { handled = NumEdit1KeyDown(k); });
    else if (o == BUNRUI_BOX || o == BUNRUI_BOX->lineEdit())
      RunGuarded([&] { handled = BUNRUI_BOXKeyDown(k); });
    else if (o == SG_DTP)
      RunGuarded([&] { handled = SG_DTPKeyDown(k); });
    else if (o == SG_KView)
      RunGuarded([&] { handled = SG_KKeyDown(k); });
    return handled;
  }
  if (t == QEvent::FocusOut) {
    // An editor hides when it loses the focus to another control (not to a menu or a box).
    const auto reason = static_cast<QFocusEvent*>(e)->reason();
    // Focus lost to a popup or to another window keeps the editor open.
    if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
      if (o == Edit1) EditP->hide();
      if (o == NumEdit1) NumP->hide();
      if (o == SG_DTP) {
        SG_DTP->finishTyping();  // what was typed is the cell's before the picker hides
        // Left by a click or Tab, an empty payment date takes the date it showed, as Enter
        // does: the user has seen it as the row's date.
        if (reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
          TakeDateOffered();
        SG_DTP->hide();
      }
      // The box hides only once neither it nor its line edit has focus and its list is closed, so
      // moving between the box, its line edit and its drop-down keeps it open.
      if ((o == BUNRUI_BOX || o == BUNRUI_BOX->lineEdit()) && !BUNRUI_BOX->hasFocus() &&
          !BUNRUI_BOX->lineEdit()->hasFocus() && !(BUNRUI_BOX->view() && BUNRUI_BOX->view()->isVisible())) {
        QPalette pal = BUNRUI_BOX->palette();
        pal.setColor(QPalette::Base, Qt::white);
        BUNRUI_BOX->setPalette(pal);
        BUNRUI_BOX->hide();
      }
    }
    return false;
  }
  // The grid's FocusIn opens the editor unless FollowEditorCell is leaving it or focus came back
  // from a popup or another window.
  if (t == QEvent::FocusIn && o == SG1View && !leavingEditor_) {
    const auto reason = static_cast<QFocusEvent*>(e)->reason();
    if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) RunGuarded([this] { OpenEditor(); });
    return false;
  }
  if (t == QEvent::MouseButtonDblClick && o == Edit1 && (SG1.col() == kCode || SG1.col() == kName)) {
    ShowCustomerList();
    return true;
  }
  if (t == QEvent::MouseButtonRelease) {
    auto* m = static_cast<QMouseEvent*>(e);
    // A right click on the customer list hides it and gives focus back to the grid.
    if (o == SG_KView->viewport() && m->button() == Qt::RightButton) {
      SG_KView->hide();
      SG1View->setFocus();
      return true;
    }
    for (int i = 0; i < 12; ++i) {
      if (o != StaticTexts[i] || m->button() != Qt::LeftButton) continue;
      // Label index to menu item: label 8 (9 行削除) triggers item 5 (F9); labels with -1 have no
      // command, but their clicks are still used up.
      static const int kAction[12] = {0, 1, -1, 2, 3, -1, -1, 4, 5, -1, -1, 6};
      if (kAction[i] >= 0) MainMenu1->actions().at(kAction[i])->trigger();
      return true;
    }
  }
  return QDialog::eventFilter(o, e);
}

bool TNYUKIN::SG_KKeyDown(QKeyEvent* e) {
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    // Enter picks the customer on the list's current row.
    PickCustomer(SG_K.row());
    return true;
  }
  if (e->key() == Qt::Key_Escape) {
    SG_KView->hide();
    MoveTo(SG1.col(), SG1.row());
    return true;
  }
  return false;
}

void TNYUKIN::ShowCustomerList() { datawindow::BringUpList(SG_KView); }

void TNYUKIN::SpeedButton19Click() {
  // Hides a visible list and reopens the editor on the current cell; otherwise brings the list up.
  if (SG_KView->isVisible()) {
    SG_KView->hide();
    MoveTo(SG1.col(), SG1.row());
  } else {
    ShowCustomerList();
  }
}

void TNYUKIN::SpeedButton28Click() {
  // Focus goes to the name search field when the toggle leaves the panel shown.
  if (datawindow::TogglePanelBesideList(Panel11, SG_KView)) Edit4->setFocus();
}

// ---------------------------------------------------------------- operations

void TNYUKIN::HAKUSI() {
  // After the grid is cleared, the editor opens on the code of the first payment row.
  payments::HAKUSI(SG1);
  MoveTo(kCode, SG1.fixedRows());
}

void TNYUKIN::SpeedButton1Click() {
  if (AskYesNo(sj("データをクリアします。\r\n\r\n"))) HAKUSI();
}

void TNYUKIN::TOUROKU() {
  // Nothing is registered from the heading or total rows.
  if (SG1.row() < SG1.fixedRows()) return;
  // 12 登録 clicked or pressed with the picker open on an empty payment date registers the
  // date it shows.
  if (!SG_DTP->isHidden()) {
    SG_DTP->finishTyping();
    TakeDateOffered();
  }
  // The result is not looked at: MoveTo reopens the editor on the same cell in every case, showing
  // any number put into column 0.
  payments::TOUROKU(host_.store, SG1, SG1.row(), Declined, host_.DatabaseAbnormal);
  MoveTo(SG1.col(), SG1.row());
}

void TNYUKIN::StaticText15Click() {
  Declined = 0;
  // Declined leaves the row as it is; Failed keeps it to show the payment still stored;
  // NotRegistered and Deleted clear it.
  const DeleteResult r = DELETE_NKN(SG1, SG1.row(), host_.DatabaseAbnormal);
  if (r == DeleteResult::Declined) {
    Declined = 0;
    return;
  }
  // The payment is still stored (its message has said so): the row stays to show it.
  if (r == DeleteResult::Failed) return;
  SG1.clearRow(SG1.row());
  MoveTo(SG1.col(), SG1.row());
  QCoreApplication::processEvents();
}

void TNYUKIN::SG_INS() {
  vm::SG_INS(SG1, SG1.row());
  MoveTo(SG1.col(), SG1.row());
  QCoreApplication::processEvents();
}

void TNYUKIN::ITIRAN(int32_t customer, const std::function<void()>& thenShow) {
  std::vector<RepeatedNumber> repeated;
  {
    // The wait cursor covers the reading and thenShow and is gone before any message about
    // repeated numbers.
    const WaitCursor busy;
    payments::ITIRAN(SG1, fromQDate(DTP1->date()), fromQDate(DTP2->date()), customer, &repeated);
    if (thenShow) thenShow();
  }
  // Over the list as it stands, its editor on its cell.
  TellRepeatedNumbers(repeated);
}

void TNYUKIN::SpeedButton16Click() {
  // The grid is cleared, the period's payments of all customers (-1) are read, and the totals are
  // made.
  HAKUSI();
  ITIRAN(-1, [this] {
    BUNRUI(SG1);  // the totals
    MoveTo(kCode, SG1.fixedRows());
  });
}

void TNYUKIN::ReadList() {
  // Reads the period's list without clearing first or making the totals.
  ITIRAN(-1, [this] {
    // An open editor shows the listed cell, not what stood there before.
    if (EditorOpen()) OpenEditor();
  });
}

void TNYUKIN::SingleCustomerList() {
  const std::string code = SG1.cell(kCode, SG1.row());
  if (code.empty()) {
    ShowInfo(sj("顧客コードがありません。"));
    return;
  }
  // A code that is not a number gives 0 through StrToIntDef.
  const int32_t c = StrToIntDef(code, 0);
  HAKUSI();
  ITIRAN(c, [this] {
    BUNRUI(SG1);
    MoveTo(kCode, SG1.fixedRows());
  });
}

void TNYUKIN::SortByClassification() {
  // The classification totals are not made again; the user confirms before the rows are sorted by
  // the classification column.
  if (AskYesNo(sj("この処理では入金分類の再集計は行いません。\r\r再集計を行う場合は「集計」ボタンをクリックしてから\r\rソートを実行して下さい。"))) {
    {
      const WaitCursor busy;
      SortBUNRI(kClass, SG1);
    }
    if (EditorOpen()) OpenEditor();
  }
}

void TNYUKIN::INSATU() {
  // pp is null: the printer build.
  PaymentListInput in{SG1, fromQDate(DTP1->date()), fromQDate(DTP2->date()), Today()};
  PrintPaymentList(Printer::instance(), nullptr, in, PrintCancelled);
}

void TNYUKIN::SpeedButton8Click() {
  // Reset first so that only a set-up dialog cancelled now keeps the preview window from being
  // shown.
  PrintCancelled = 0;
  PaymentListInput in{SG1, fromQDate(DTP1->date()), fromQDate(DTP2->date()), Today()};
  PrintPaymentList(Printer::instance(), &pp_, in, PrintCancelled);
  if (PrintCancelled == 0) HandOverToPreview(PreviewSenderCode::NYUKIN, [] { ShowPreviewWindow(); });
}

void TNYUKIN::CopyFromAbove() {
  const int c = SG1.col(), r = SG1.row();
  // Not on the first payment row (row 2) or above, where there is no payment row to copy from.
  if (r <= 2 || r <= SG1.fixedRows()) return;
  if (SG1.cell(c, r - 1).empty()) return;
  // An empty cell above copies nothing; a filled cell here asks before it is overwritten.
  if (!SG1.cell(c, r).empty() && !AskYesNo(sj("現在の項目を上書きしますか？\r\n"))) return;
  // A code and its name are copied together, so that the name always belongs to the code.
  if (c == kCode || c == kName) {
    SG1.setCell(kCode, r, SG1.cell(kCode, r - 1));
    SG1.setCell(kName, r, SG1.cell(kName, r - 1));
  } else {
    SG1.setCell(c, r, SG1.cell(c, r - 1));
  }
  MoveTo(c, r);
}

void TNYUKIN::GridSearch(bool next) {
  const std::string needle = toSjis(G_SERCH->text());
  if (needle.empty()) return;
  // Enter searches the whole grid; 次 continues from the current cell.
  auto hit = next ? SearchNext(SG1, needle, SG1.col(), SG1.row()) : SearchGrid(SG1, needle);
  if (!hit) {
    ShowInfo(sj(next ? "これ以上ありません。\r\n\r\n" : "見つかりませんでした。\r\n\r\n"));
    return;
  }
  MoveTo(hit->first, hit->second);
  QCoreApplication::processEvents();
}

void TNYUKIN::AddClassification() {
  const std::string t = toSjis(BUNRUI_BOX->currentText());
  if (t.empty()) return;
  // The list stays sorted; the box is rebuilt from it under layingEditor_, so that clear() and
  // addItem do not empty the cell, and the typed text is put back.
  InsertSorted(BunruiItems, t);
  layingEditor_ = true;
  BUNRUI_BOX->clear();
  for (const std::string& s : BunruiItems) BUNRUI_BOX->addItem(fromSjis(s));
  BUNRUI_BOX->setEditText(fromSjis(t));
  layingEditor_ = false;
  QCoreApplication::processEvents();
  ShowInfo(sj("登録しました。\r\n\r\n"));
}

void TNYUKIN::RemoveClassification() {
  const std::string t = toSjis(BUNRUI_BOX->currentText());
  if (t.empty()) return;
  const int i = BUNRUI_BOX->currentIndex();
  // Only the current item is removed, and only when its text equals what the box shows; other text
  // is reported as not registered.
  if (i >= 0 && i < static_cast<int>(BunruiItems.size()) && BunruiItems[i] == t) {
    BunruiItems.erase(BunruiItems.begin() + i);
    layingEditor_ = true;
    BUNRUI_BOX->removeItem(i);
    BUNRUI_BOX->setEditText(fromSjis(t));
    layingEditor_ = false;
    ShowInfo(sj("削除しました。\r\n\r\n"));
  } else {
    dialogs().message(t + sj("は登録がありません。"), MsgIcon::None, MsgButtons::Ok);
  }
}

void TNYUKIN::PickCustomer(int listRow) {
  // The list holds the code in column 0 and the name in column 2; nothing is taken on the heading
  // rows of the grid.
  const std::string code = SG_K.cell(0, listRow);
  if (code.empty() || SG1.row() < SG1.fixedRows()) return;
  SG1.setCell(kCode, SG1.row(), code);
  SG1.setCell(kName, SG1.row(), SG_K.cell(2, listRow));
  // Code 999 goes to the name, to be typed; any other code goes on to the payment date.
  MoveTo(code == "999" ? kName : kDate, SG1.row());
  QCoreApplication::processEvents();
  SG_KView->hide();
}

void TNYUKIN::FormClose() {
  // A failure to save the classifications is reported; the period is written either way.
  if (!WriteClassifications(BunruiItems)) ShowWarning(sj("設定ファイルは保存できませんでした。\r\n"));
  WritePeriod(fromQDate(DTP1->date()), fromQDate(DTP2->date()));
}

void TNYUKIN::closeEvent(QCloseEvent* e) {
  // Saving runs guarded, so an error while saving does not stop the window from closing.
  RunGuarded([this] { FormClose(); });
  QDialog::closeEvent(e);
}

}  // namespace vm
