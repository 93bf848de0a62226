/*
 * Shows a floating parts catalogue: a grid (sg2_, drawn by view_) of part rows, two bars of
 * category buttons that choose which major/minor list file is loaded into it, and a host slip grid
 * (host_.SG1) that parts are copied or dropped into. The constructor builds the bars, inline
 * editors and menus, then installs this object as event filter on the grid, its viewport, both
 * bars, both editors and the slip viewport, so eventFilter routes keys to GridKey/EditorKey and
 * mouse and drop events to the drag and drop handlers. Switching category remembers the row for
 * the old category pair and saves the shown list, then loads the new list and restores its
 * remembered row. In edit mode (PartsEditMode 1) a text or number editor opens over the current
 * cell each time it changes. Dragging uses two flags, partsDragAuto_ and slipDragAuto_, and each
 * drop that consumes one clears it.
 */
#include "parts/partspanel.h"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDrag>
#include <QFocusEvent>
#include <QFrame>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QToolButton>
#include <algorithm>

#include "controls/alignededits.h"
#include "controls/sanumedit.h"
#include "platform/dialogs.h"
#include "platform/errorguard.h"
#include "platform/gridview.h"
#include "platform/paths.h"
#include "platform/sjis.h"
#include "platform/textentry.h"
#include "settings/cellpaint.h"
#include "settings/commatext.h"
#include "settings/gridhelpers.h"
#include "settings/textfile.h"

namespace vm {

namespace {

// Drag formats that tell which grid a drag came from; the payload is the source row number as
// text, but the drop handlers read the grids' current rows instead.
const char kPartMime[] = "application/x-velmoran-part";
const char kSlipLineMime[] = "application/x-velmoran-slipline";
constexpr uint32_t kBarColorUnfocused = 16645313;  // RGB 193, 252, 253
constexpr uint32_t kDefaultStripe = 15921906;      // RGB 242, 242, 242
constexpr uint32_t kLime = 65280;
// Rows skipped by PageUp and PageDown while an editor is open.
constexpr int kPageRows = 23;

// Colours are packed with red in the low byte, green next and blue third, and a top byte of all
// ones means the system face colour. Example: kLime 65280 is 0x00FF00, which gives red 0, green
// 255, blue 0.
QColor ToQColor(uint32_t v) {
  if ((v & 0xFF000000u) == 0xFF000000u) return QColor(0xF0, 0xF0, 0xF0);  // system button face
  return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

QString Caption(const std::string& sjis) {
  QString s = fromSjis(sjis);
  s.replace('&', "&&");  // a name is shown as written, never as a shortcut mark
  return s;
}

// Wraps the message in SettingsIoError so it shows in the same box as the I/O errors that are
// thrown.
void ShowIoError(const std::string& what) {
  ShowExceptionBox(std::make_exception_ptr(SettingsIoError(what)));
}

// Columns 1, 2, 3, 4 and 6 open the text editor and 5, 7 and 8 open the number editor; any other
// column opens neither.
bool IsTextColumn(int c) { return c == 1 || c == 2 || c == 3 || c == 4 || c == 6; }
bool IsNumberColumn(int c) { return c == 5 || c == 7 || c == 8; }

}  // namespace

PartsCatalogue::PartsCatalogue(const PartsWidgets& w, PartsHost host, QObject* parent)
    : QObject(parent),
      sg2_(*w.SG2),
      view_(w.SG2View),
      parent_(w.parent),
      bumonBar_(w.BUMON_Bar),
      buhinBar_(w.BUHIN_Bar),
      host_(std::move(host)),
      viewGuard_(w.SG2View),
      slipGuard_(host_.SG1View) {
  // Every category pair starts with row 1 remembered, the first row under header row 0.
  for (auto& row : PartsRowMemory) row.fill(1);
  view_->setToolTip(QString::fromUtf8("Ｗクリック or スペースキーでデータグリッドへコピー"));
  // The view's built-in drag and drop is off; drops are handled in eventFilter on the viewport, so
  // the viewport itself must accept them.
  view_->setDragDropMode(QAbstractItemView::NoDragDrop);
  view_->setAcceptDrops(true);
  view_->viewport()->setAcceptDrops(true);
  // The filter on the view receives keys and focus changes, and the filter on its viewport
  // receives mouse and drag events.
  view_->installEventFilter(this);
  view_->viewport()->installEventFilter(this);
  view_->setCellStyler([this](int c, int r, CellStyle& s) { StyleCell(c, r, s); });
  // A row dragged by its number cell to another place: all rows renumbered.
  view_->setRowMoving([this](int, int) { SG_NUM(sg2_); });
  view_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(view_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { PopupMenu6->popup(view_->mapToGlobal(p)); });
  connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
    // Amount, cost amount and rate are computed: never current.
    if (sg2_.col() > kPartUnitCost) {
      sg2_.setCol(kPartUnitCost);
      view_->refresh();
    }
    // MoveTo sets openingEditor_ while it changes the row and column, so the editor opens once,
    // after both are set, and not on the intermediate change.
    if (PartsEditMode == 1 && !openingEditor_) OpenEditorForCurrentCell();
  });
  // The slip view is optional; without it parts can still be copied by key or double click, but
  // nothing can be dropped on the slip.
  if (host_.SG1View) {
    host_.SG1View->setAcceptDrops(true);
    host_.SG1View->viewport()->setAcceptDrops(true);
    host_.SG1View->viewport()->installEventFilter(this);
  }
  // Order matters: BuildMenus hands PopupMenu7 to NumEdit2, so the editors must exist first;
  // UpdateModeCaptions and BUNRUI_LAY0 move and label buttons that BuildBars creates, and
  // BUNRUI_LAY0 places the bars above the view.
  BuildBars();
  BuildEditors();
  BuildMenus();
  bumonBar_->hide();
  buhinBar_->hide();
  view_->hide();
  UpdateModeCaptions();
  ApplyColors();
  BUNRUI_LAY0();
}

PartsCatalogue::~PartsCatalogue() {
  // The window may have destroyed the view already (its widgets go before this object).
  if (viewGuard_) {
    // Clears the styler lambda, which captures this, so the view can no longer paint through a
    // destroyed object.
    viewGuard_->setCellStyler({});
    viewGuard_->removeEventFilter(this);
    viewGuard_->viewport()->removeEventFilter(this);
  }
  // The slip view is checked the same way before its viewport's filter is removed.
  if (slipGuard_) slipGuard_->viewport()->removeEventFilter(this);
}

// Returns a reference into the host's storage when the host supplies one, otherwise into this
// object's own field, so assigning through it changes whichever value is in use.
int& PartsCatalogue::CurrentMajorCategory() {
  return host_.CurrentMajorCategory ? *host_.CurrentMajorCategory : ownMajor_;
}
int& PartsCatalogue::CurrentMinorCategory() {
  return host_.CurrentMinorCategory ? *host_.CurrentMinorCategory : ownMinor_;
}

// Without a host callback the shape column is treated as shown.
bool PartsCatalogue::ShapeShown() const { return host_.ShapeShown ? host_.ShapeShown() : true; }

// ---------------------------------------------------------------- widgets

void PartsCatalogue::BuildBars() {
  // Used only for the major buttons' default captions, indexed by (n - 1) % 10.
  static const char* kRoman[] = {"Ⅰ", "Ⅱ", "Ⅲ", "Ⅳ", "Ⅴ", "Ⅵ", "Ⅶ", "Ⅴ", "Ⅵ", "Ⅶ"};
  // Builds one floating bar: a label at the left and kCategoryCount checkable buttons in an
  // exclusive group, ids 1 to kCategoryCount; buttons[0] is never set.
  auto makeBar = [this](QFrame* bar, const char* labelName, const char* label, const char* prefix,
                        std::array<QToolButton*, kCategoryCount + 1>& buttons, bool bumon) {
    bar->setFrameShape(QFrame::Panel);
    bar->setFrameShadow(QFrame::Raised);
    bar->setAutoFillBackground(true);
    bar->setToolTip(QString::fromUtf8("フローティングです。"));
    bar->installEventFilter(this);
    QLabel* l = new QLabel(QString::fromUtf8(label), bar);
    l->setObjectName(labelName);
    l->setWordWrap(true);
    l->setGeometry(0, 2, 11, 48);
    // The label lets mouse events pass to the bar, so a press on the label still drags the bar
    // through eventFilter.
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    (bumon ? Label4 : Label20) = l;
    auto* group = new QButtonGroup(bar);
    group->setExclusive(true);
    for (int n = 1; n <= kCategoryCount; ++n) {
      auto* b = new QToolButton(bar);
      b->setObjectName(QString::fromLatin1(prefix) + QString::number(n));
      b->setCheckable(true);
      b->resize(kBarButtonStep, 24);
      group->addButton(b, n);
      buttons[n] = b;
      connect(b, &QToolButton::clicked, this, [this, n, bumon] {
        // The click handlers load and save files, so they run under RunGuarded.
        RunGuarded([&] { bumon ? BUMON_BTNClick(n) : BUHIN_BTNClick(n); });
      });
    }
    // Button 1 starts checked, matching the 1/1 categories that the first opening selects.
    buttons[1]->setChecked(true);
  };
  makeBar(bumonBar_, "Label4", "大分類", "BUMON_BTN", BUMON_BTN, true);
  makeBar(buhinBar_, "Label20", "小分類", "BUHIN_BTN", BUHIN_BTN, false);
  // Default captions only; BUMON_YOMIKOMI(0) replaces them with the names it reads.
  for (int n = 1; n <= kCategoryCount; ++n)
    BUMON_BTN[n]->setText(QString::fromUtf8("部門－") + QString::fromUtf8(kRoman[(n - 1) % 10]));

  // Makes a 22 by 22 mode button at the given top; ApplyLayout sets its left edge later.
  auto mode = [](QFrame* bar, QToolButton*& b, const char* name, const char* hint, int top) {
    b = new QToolButton(bar);
    b->setObjectName(name);
    b->setToolTip(QString::fromUtf8(hint));
    b->setGeometry(0, top, 22, 22);
  };
  mode(bumonBar_, AUTOBTN, "AUTOBTN", "部品表の自動開閉の入/切", kBarRow1Top);
  mode(bumonBar_, KIRIKAE_BTN, "KIRIKAE_BTN", "分類パネルの幅切替え", kBarRow2Top);
  mode(buhinBar_, INSBTN, "INSBTN", "挿入 or 次行モードの選択", kBarRow1Top);
  KIRIKAE_BTN->setText(QString::fromUtf8("■"));
  connect(AUTOBTN, &QToolButton::clicked, this, [this] { AUTOBTNClick(); });
  connect(INSBTN, &QToolButton::clicked, this, [this] { INSBTNClick(); });
  connect(KIRIKAE_BTN, &QToolButton::clicked, this, [this] { KIRIKAE_BTNClick(); });
}

void PartsCatalogue::BuildEditors() {
  // Editor panels are children of parent_, not of the view, so they can be placed over any cell
  // through mapTo and reach past the grid's edge; they stay hidden until opened.
  auto panel = [this](const char* name) {
    auto* p = new QFrame(parent_);
    p->setObjectName(name);
    p->setFrameShape(QFrame::Box);
    p->setAutoFillBackground(true);
    p->hide();
    return p;
  };
  EditP2 = panel("EditP2");
  NumP2 = panel("NumP2");
  Edit2 = new TLeftEdit(EditP2);
  Edit2->setObjectName("Edit2");
  Edit2->setFrame(false);
  Edit2->setToolTip(QString::fromUtf8("右クリックでサブメニュー"));
  Edit2->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(Edit2, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { PopupMenu7->popup(Edit2->mapToGlobal(p)); });
  NumEdit2 = new TSaNumEdit(NumP2);
  NumEdit2->setObjectName("NumEdit2");
  NumEdit2->setBorderStyleSingle(false);
  NumEdit2->setErrorBeep(false);
  NumEdit2->setAttribute(Qt::WA_InputMethodEnabled, false);
  NumEdit2->setToolTip(QString::fromUtf8("右クリックでサブメニュー"));
  Edit2->installEventFilter(this);
  NumEdit2->installEventFilter(this);

  // textEdited fires only on typing, not on setText, so only user input is written back at once.
  // The panel then grows to fit the text: a cell 80 wide with text 120 wide gives a panel of 142
  // and an edit of 140, while text 60 wide keeps both at the cell width.
  connect(Edit2, &QLineEdit::textEdited, this, [this] {
    const int c = sg2_.col();
    if (c == 1 || c == 2 || c == 4 || c == 6) sg2_.setCell(c, sg2_.row(), Edit2->textSjis());
    const QRect cell = view_->cellRect(c, sg2_.row());
    const int textWidth = Edit2->fontMetrics().horizontalAdvance(Edit2->text());
    const int w = textWidth > cell.width() ? textWidth + 22 : cell.width();
    EditP2->resize(w, EditP2->height());
    Edit2->resize(w - 2, Edit2->height());
  });
  connect(NumEdit2, &TSaNumEdit::changed, this, [this] {
    const int c = sg2_.col();
    // The number editor can show while the column moves elsewhere, so only number columns take its
    // value.
    if (!IsNumberColumn(c)) return;
    sg2_.setCell(c, sg2_.row(), NumEdit2->Text());
    SG2_GENKARITU(sg2_, sg2_.row());
  });
}

void PartsCatalogue::BuildMenus() {
  // PopupMenu6 belongs to the grid, and PopupMenu7 is shared by the text editor and the number
  // editor.
  PopupMenu6 = new QMenu(view_);
  PopupMenu6->setObjectName("PopupMenu6");
  PopupMenu7 = new QMenu(parent_);
  PopupMenu7->setObjectName("PopupMenu7");
  NumEdit2->setPopupMenu(PopupMenu7);

  // Editor items: the grid item's work, then one row down and the editor reopened.
  auto editorAfter = [this](bool down, bool reopen) {
    // Read after the work has run; an editor keeps its panel when focus goes to the popup (see
    // eventFilter), so this still tells which editor was open.
    const bool numeric = NumP2->isVisible();
    // The row never moves past the last row.
    if (down && sg2_.row() < sg2_.rowCount() - 1) sg2_.setRow(sg2_.row() + 1);
    view_->refresh();
    if (reopen) numeric ? INP_NUMERIC2() : INP_EDIT2();
  };
  struct Item {
    const char* grid;
    const char* editor;
    const char* caption6;
    const char* caption7;
    std::function<void()> work;
    bool down, reopen;
  };
  // Each entry holds the grid action name, the editor action name (nullptr means grid menu only),
  // both captions, the work, and what follows in the editor. For row insert, down and reopen are
  // true, so after inserting, the cursor moves down a row and the editor opens again there.
  const Item items[] = {
      {"N39", "N52", "部品ｸﾞﾘｯﾄﾞ閉じる", "部品グリッド閉じる", [this] { SpeedButton23Click(); }, false, false},
      {"N35", "N42", "行挿入", "行挿入", [this] { N35Click(); }, true, true},
      {"N36", "N43", "行削除", "行削除", [this] { N36Click(); }, false, true},
      {"N37", "N44", "行複写", "行複写", [this] { N37Click(); }, true, true},
      {"N38", "N45", "行貼り付け", "行貼り付け", [this] { N38Click(); }, true, true},
      {"N82", "N86", "部品ソート", "部品ソート", [this] { N82Click(); }, false, false},
      {"ON1", "ON2", "編集モードON", "編集モードON", [this] { ON1Click(); }, true, true},
      {"OFF1", "OFF2", "編集モードOFF", "編集モードOFF", [this] { OFF1Click(); }, false, false},
      {"N46", "N47", "セル幅設定保存（起動用）", "セル幅設定保存（起動用）", [this] { N46Click(); }, false, false},
      {"N48", "N50", "セル幅設定呼出（起動用）", "セル幅設定呼出（起動用）", [this] { N48Click(); }, false, false},
      {"N49", "N51", "グリッド色設定", "グリッド色設定", [this] { N49Click(); }, false, false},
      {"N65", nullptr, "全行一括削除", nullptr, [this] { N65Click(); }, false, false},
  };
  for (const Item& it : items) {
    QAction* a = PopupMenu6->addAction(QString::fromUtf8(it.caption6));
    a->setObjectName(it.grid);
    // The work is copied into each lambda, so the connections outlive the local array.
    auto work = it.work;
    connect(a, &QAction::triggered, this, [work] { RunGuarded(work); });
    if (!it.editor) continue;
    QAction* e = PopupMenu7->addAction(QString::fromUtf8(it.caption7));
    e->setObjectName(it.editor);
    const bool down = it.down, reopen = it.reopen;
    // editorAfter is captured by value as well, because the lambdas run long after BuildMenus
    // returns.
    connect(e, &QAction::triggered, this, [work, editorAfter, down, reopen] {
      RunGuarded([&] {
        work();
        editorAfter(down, reopen);
      });
    });
  }
}

// ---------------------------------------------------------------- painting

void PartsCatalogue::StyleCell(int col, int row, CellStyle& s) const {
  // Header row 0 and column 0 are the fixed cells.
  if (col == 0 || row == 0) {
    s.background = ToQColor(PartsFixedColor);
    s.textColor = ToQColor(PartsFixedFontColor);
    s.align = Qt::AlignCenter;
    return;
  }
  // Even rows get the stripe colour and odd rows stay white.
  s.background = row % 2 == 0 ? ToQColor(PartsStripeColor) : QColor(Qt::white);
  // With edit mode off the whole current row is highlighted; with it on, only the current cell.
  const bool selected = PartsEditMode == 0 ? row == sg2_.row() : (row == sg2_.row() && col == sg2_.col());
  if (selected) s.background = ToQColor(CategoryBarInUse);
  // In edit mode the yellow of the view's current cell wins over the bar colour.
  if (PartsEditMode == 1 && s.current) s.background = QColor(Qt::yellow);
  s.textColor = host_.ColumnFontColor ? ToQColor(host_.ColumnFontColor(col)) : QColor(Qt::black);
  const std::string& text = sg2_.cell(col, row);
  // Columns 5 and 7 to 10 are shown with commas at the number editor's decimal length. The styler
  // is installed before BuildEditors runs, so a paint in between falls back to 2. A shown value
  // starting with '-' is painted red.
  if (col == 5 || (col >= 7 && col <= 10)) {
    const auto shown = STR_COMMA(text, NumEdit2 ? NumEdit2->DecimalLength() : 2);
    s.text = shown ? fromSjis(*shown) : QString();
    s.align = Qt::AlignRight | Qt::AlignVCenter;
    if (shown && !shown->empty() && (*shown)[0] == '-') s.textColor = ToQColor(kPaintRed);
  } else if (col == 11) {
    // When CENTERPAR_TEXT gives no value the cell is shown empty.
    const auto shown = CENTERPAR_TEXT(text);
    s.text = shown ? fromSjis(*shown) : QString();
    s.align = Qt::AlignCenter;
  } else if (col == 1 || col == 6) {
    s.align = Qt::AlignCenter;
  } else {
    s.align = Qt::AlignLeft | Qt::AlignVCenter;
  }
}

void PartsCatalogue::ApplyColors() {
  // Both bars take a fixed face colour, whatever the settings hold.
  const QColor face(0xF0, 0xF0, 0xF0);
  for (QFrame* bar : {bumonBar_, buhinBar_}) {
    QPalette p = bar->palette();
    p.setColor(QPalette::Window, face);
    bar->setPalette(p);
  }
  // Without a host callback the focus colour is 65535, that is 0x00FFFF, which gives red 255,
  // green 255, blue 0.
  const QColor focus = ToQColor(host_.FocusColor ? host_.FocusColor() : 65535u);
  for (QWidget* w : {static_cast<QWidget*>(EditP2), static_cast<QWidget*>(NumP2),
                     static_cast<QWidget*>(Edit2), static_cast<QWidget*>(NumEdit2)}) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, focus);
    p.setColor(QPalette::Base, focus);
    w->setPalette(p);
  }
  // StyleCell reads the colour settings at paint time, so a repaint of the cells and both headers
  // is enough to show new colours.
  view_->viewport()->update();
  view_->horizontalHeader()->viewport()->update();
  view_->verticalHeader()->viewport()->update();
}

// ---------------------------------------------------------------- opening and switching

bool PartsCatalogue::IsShown() const { return view_->isVisible() || !view_->isHidden(); }

// Toggles the catalogue. When open, focus goes back to the slip, the catalogue hides and is marked
// closed. When closed it opens, and the first opening (either category 0) selects 1/1, loads that
// list, fills the major captions (n 0) and then the minor captions of major 1.
void PartsCatalogue::SpeedButton23Click() {
  if (!view_->isHidden()) {
    if (host_.SG1View) host_.SG1View->setFocus();
    HideForNow();
    PartsPanelOpen = 0;
    return;
  }
  ShowCatalogue();
  if (CurrentMajorCategory() == 0 || CurrentMinorCategory() == 0) {
    CurrentMajorCategory() = 1;
    CurrentMinorCategory() = 1;
    LoadCurrentList();
    RunGuarded([this] { BUMON_YOMIKOMI(0); });
    RunGuarded([this] { BUMON_YOMIKOMI(1); });
    BUMON_BTN[1]->setChecked(true);
    BUHIN_BTN[1]->setChecked(true);
  }
  view_->setFocus();
}

void PartsCatalogue::ShowCatalogue() {
  // The file panel is hidden first so the two panels are never shown together.
  if (host_.HideFilePanel) host_.HideFilePanel();
  view_->show();
  PartsPanelOpen = 1;
  buhinBar_->show();
  bumonBar_->show();
  // Raise order puts the bars, then the grid, then the editor panels on top.
  buhinBar_->raise();
  bumonBar_->raise();
  view_->raise();
  EditP2->raise();
  NumP2->raise();
}

void PartsCatalogue::ShowAgain() {
  // Reopens only a catalogue still marked open, as after HideForNow from Escape or an automatic
  // close after a copy, which leave PartsPanelOpen at 1.
  if (PartsPanelOpen != 1) return;
  bumonBar_->show();
  buhinBar_->show();
  view_->show();
  bumonBar_->raise();
  buhinBar_->raise();
  view_->raise();
  view_->setFocus();
}

void PartsCatalogue::HideForNow() {
  HideEditors();
  view_->hide();
  buhinBar_->hide();
  bumonBar_->hide();
}

void PartsCatalogue::ResetAfterSettings() {
  HideForNow();
  PartsPanelOpen = 0;
  // Zeroed categories make the next SpeedButton23Click reload 1/1 and both sets of captions.
  CurrentMinorCategory() = 0;
  CurrentMajorCategory() = 0;
  BUMON_BTN[1]->setChecked(true);
  BUHIN_BTN[1]->setChecked(true);
}

void PartsCatalogue::RememberRow() {
  // The row is stored only for a valid pair; major 2 and minor 3 store it at [1][2].
  const int d = CurrentMajorCategory(), c = CurrentMinorCategory();
  if (d >= 1 && d <= kCategoryCount && c >= 1 && c <= kCategoryCount)
    PartsRowMemory[d - 1][c - 1] = sg2_.row();
}

bool PartsCatalogue::BUHIN_KAKIDASI(std::string* error) {
  // A list that could not be read is never written over: its file keeps what it holds.
  if (listUnreadable_) return true;
  // A true return counts as saved, so a category switch goes on past an unreadable list.
  return vm::BUHIN_KAKIDASI(sg2_, CurrentMajorCategory(), CurrentMinorCategory(), error);
}

bool PartsCatalogue::SaveShownList() {
  std::string error;
  // A false return stops the category switch in the callers.
  if (BUHIN_KAKIDASI(&error)) return true;
  ShowIoError(PartsListFileName(CurrentMajorCategory(), CurrentMinorCategory()) + ": " + error);
  return false;
}

void PartsCatalogue::LoadCurrentList() {
  // Reset before each load: a failed read sets it, and saving stays blocked until a later load
  // succeeds.
  listUnreadable_ = false;
  const auto path = ProgramFileAnyCase(PartsListFileName(CurrentMajorCategory(), CurrentMinorCategory()));
  try {
    SG_YOMIKOMI(sg2_, path);
  } catch (const SettingsIoError&) {
    listUnreadable_ = true;
    ShowExceptionBox(std::current_exception());
  }
  view_->refresh();
  // Such a list is never written back (BUHIN_KAKIDASI); say so before any edit is made.
  if (PartsListOverflows(sg2_)) ShowInfo(PartsListOverflowNotice());
}

// The row is remembered and the list saved before the minor index changes, because both use the
// current category pair.
void PartsCatalogue::BUHIN_BTNClick(int n) {
  if (n < 1 || n > kCategoryCount) return;
  RememberRow();
  if (!SaveShownList()) {
    // The exclusive group has already checked the clicked button, so the old one is checked again
    // when saving fails.
    BUHIN_BTN[CurrentMinorCategory()]->setChecked(true);
    return;
  }
  CurrentMinorCategory() = n;
  LoadCurrentList();
  BUHIN_BTN[n]->setChecked(true);
  SG2Row_FUKYU();
}

void PartsCatalogue::BUMON_BTNClick(int n) {
  if (n < 1 || n > kCategoryCount) return;
  BUMON_YOMIKOMI(n);
  RememberRow();
  if (CurrentMinorCategory() == 0) CurrentMinorCategory() = 1;  // never one number alone
  if (!SaveShownList()) {
    // Index 0 holds no button, so an unset major checks nothing.
    if (CurrentMajorCategory() >= 1) BUMON_BTN[CurrentMajorCategory()]->setChecked(true);
    return;
  }
  CurrentMajorCategory() = n;
  LoadCurrentList();
  BUMON_BTN[n]->setChecked(true);
  SG2Row_FUKYU();
}

void PartsCatalogue::BUMON_YOMIKOMI(int n) {
  // Minor captions are always cleared first; n 0 reads the major names into the major buttons, any
  // other n reads minor names for that major into the minor buttons. When no names come back, the
  // minor captions stay blank and the major captions are left alone.
  for (int i = 1; i <= kCategoryCount; ++i) BUHIN_BTN[i]->setText(QString());
  const auto names = ReadCategoryNames(n);
  if (!names) return;
  if (n == 0)
    for (int i = 1; i <= kCategoryCount; ++i) BUMON_BTN[i]->setText(QString());
  auto& buttons = n == 0 ? BUMON_BTN : BUHIN_BTN;
  for (size_t i = 0; i < names->size(); ++i) buttons[i + 1]->setText(Caption((*names)[i]));
}

void PartsCatalogue::SG2Row_FUKYU() {
  // Leaves edit mode and brings back the row remembered for the new pair.
  PartsEditMode = 0;
  HideEditors();
  view_->setFocus();
  int r = 1;
  const int d = CurrentMajorCategory(), c = CurrentMinorCategory();
  if (d >= 1 && d <= kCategoryCount && c >= 1 && c <= kCategoryCount) r = PartsRowMemory[d - 1][c - 1];
  // Clamped into the list: a remembered 40 with rows 0 to 25 gives 25, and a value of 0 or less
  // gives 1.
  sg2_.setRow(r <= 0 ? 1 : std::min(r, sg2_.rowCount() - 1));
  view_->refresh();
}

// ---------------------------------------------------------------- bars and mode buttons

void PartsCatalogue::ApplyLayout(BarLayout layout, bool setTops) {
  // Both bars take the layout's width and align their right edges with the view's right edge.
  const BarGeometry g = GeometryOf(layout);
  for (QFrame* bar : {bumonBar_, buhinBar_}) {
    bar->resize(g.width, 52);
    bar->move(view_->x() + view_->width() - g.width, bar->y());
  }
  if (setTops) {
    // The bars are 52 high, so the minor bar sits 54 above the view and the major bar 54 above
    // that, each with a 2 pixel gap.
    bumonBar_->move(bumonBar_->x(), view_->y() - 108);
    buhinBar_->move(buhinBar_->x(), view_->y() - 54);
  }
  for (int n = 1; n <= kCategoryCount; ++n) {
    const auto place = ButtonPlaceOf(layout, n);
    for (QToolButton* b : {BUMON_BTN[n], BUHIN_BTN[n]}) {
      // Buttons that have no place in this layout are hidden rather than moved.
      b->setVisible(place.has_value());
      if (place) b->move(place->left, place->top);
    }
  }
  AUTOBTN->move(g.modeLeft, AUTOBTN->y());
  KIRIKAE_BTN->move(g.modeLeft, KIRIKAE_BTN->y());
  INSBTN->move(g.modeLeft, INSBTN->y());
  Label4->move(g.labelLeft, Label4->y());
  Label20->move(g.labelLeft, Label20->y());
}

void PartsCatalogue::BUNRUI_LAY0() { ApplyLayout(BarLayout::Wide, true); }
void PartsCatalogue::BUNRUI_LAY1() { ApplyLayout(BarLayout::Narrow, false); }
void PartsCatalogue::BUNRUI_LAY2() { ApplyLayout(BarLayout::Middle, false); }

void PartsCatalogue::KIRIKAE_BTNClick() {
  // The layout in use is judged from the minor bar's current width, and the next one in the cycle
  // is applied.
  switch (NextLayout(LayoutOfWidth(buhinBar_->width()))) {
    case BarLayout::Wide: BUNRUI_LAY0(); break;
    case BarLayout::Middle: BUNRUI_LAY2(); break;
    case BarLayout::Narrow: BUNRUI_LAY1(); break;
  }
}

std::string PartsCatalogue::LayoutSetting() const {
  // The saved setting comes from the bar's width, not from a stored field.
  return LayoutSettingValue(LayoutOfWidth(buhinBar_->width()));
}

void PartsCatalogue::AUTOBTNClick() {
  // Toggles between 0 and 1, then relabels both mode buttons.
  PartsAutoOpenClose = PartsAutoOpenClose == 1 ? 0 : 1;
  UpdateModeCaptions();
}

void PartsCatalogue::INSBTNClick() {
  SlipInsertMode = SlipInsertMode == 1 ? 0 : 1;
  UpdateModeCaptions();
}

void PartsCatalogue::UpdateModeCaptions() {
  AUTOBTN->setText(QString::fromUtf8(PartsAutoOpenClose == 1 ? "入" : "切"));
  INSBTN->setText(QString::fromUtf8(SlipInsertMode == 1 ? "挿" : "次"));
}

// ---------------------------------------------------------------- grid commands

void PartsCatalogue::N35Click() {
  // A false return means the list is full; only the notice is shown.
  if (!SG2_INSERT(sg2_, sg2_.row())) {
    ShowInfo(PartsListFullNotice());
    return;
  }
  view_->refresh();
}

void PartsCatalogue::N36Click() {
  PartsDeleteRow(sg2_, sg2_.row());
  view_->refresh();
}

void PartsCatalogue::N37Click() {
  // Copies the row as one comma text line converted from Shift-JIS; N38Click pastes from the
  // clipboard entry in the same way.
  QApplication::clipboard()->setText(fromSjis(CommaTextLine(sg2_.rowCells(sg2_.row()))));
}

void PartsCatalogue::N38Click() {
  PartsPasteRow(sg2_, sg2_.row(), ClipboardEntry(false));
  view_->refresh();
}

void PartsCatalogue::N65Click() {
  // Nothing is deleted unless the user confirms.
  if (!ConfirmDeleteAllParts()) return;
  PartsDeleteAll(sg2_);
  view_->refresh();
  view_->setFocus();
}

void PartsCatalogue::N82Click() {
  PartsSort(sg2_);
  view_->refresh();
}

void PartsCatalogue::ON1Click() {
  // Cell selection lets single cells be current while editing.
  view_->setSelectionBehavior(QAbstractItemView::SelectItems);
  PartsEditMode = 1;
  // A column left of the item name is moved there, so the editor opens on an editable cell.
  if (sg2_.col() < kPartItemName) sg2_.setCol(kPartItemName);
  view_->refresh();
  OpenEditorForCurrentCell();
}

void PartsCatalogue::OFF1Click() {
  PartsEditMode = 0;
  HideEditors();
  view_->setFocus();
  view_->viewport()->update();
}

void PartsCatalogue::N46Click() {
  if (!AskYesNo(sj("現在表示の部品セル幅設定を保存します。\r\nよろしいですか？"))) return;
  std::string error;
  if (!SavePartsWidths(sg2_, &error)) {
    ShowIoError("SEL_WIDTH3.INI: " + error);
    return;
  }
  ShowInfo(sj("登録しました。"));
}

void PartsCatalogue::N48Click(bool quiet) {
  // Beeps first in both modes; quiet skips the question.
  Beep();
  if (!quiet && !AskYesNo(sj("部品グリッドセル幅設定を読み込みます。\r\nよろしいですか？"))) return;
  if (!LoadPartsWidths(sg2_)) {
    Beep();
    return;
  }
  // A positive width read for the shape column tells the host the shape column is shown.
  if (host_.SetShapeShown) host_.SetShapeShown(sg2_.colWidth(kPartShape) > 0);
  view_->refresh();
  if (host_.FocusCustomerName) host_.FocusCustomerName();
}

void PartsCatalogue::SpeedButton24Click() {
  if (!AskYesNo(sj("部品セルサイズを既定値に戻します。\r\nよろしいですか？"))) return;
  DefaultPartsWidths(sg2_, ShapeShown());
  view_->refresh();
  if (host_.FocusCustomerName) host_.FocusCustomerName();
}

void PartsCatalogue::ApplyShapeWidths(bool shapeShown) {
  ApplyPartsShapeWidths(sg2_, shapeShown);
  view_->refresh();
}

void PartsCatalogue::N49Click() {
  // Each round applies the chosen colour at once so it shows before the next question; a cancelled
  // dialog keeps the old colour.
  auto round = [this](const char* text, uint32_t& colour) {
    ShowInfo(sj(text));
    if (auto c = dialogs().chooseColor(colour)) colour = *c;
    ApplyColors();
  };
  round("最初に固定セルの色を設定します。", PartsFixedColor);
  round("次に固定セルの文字色を設定します。", PartsFixedFontColor);
  round("次にストライプの色を設定します。", PartsStripeColor);
  round("次にカラーバーの色を設定します。", CategoryBarColor);
  // The grid takes focus at the end, so the colour in use starts as the chosen bar colour.
  CategoryBarInUse = CategoryBarColor;
  // Answering no sets all four colours back to their defaults.
  if (!AskYesNo(sj("設定が完了しました。\r\n初期値に戻す場合は\r\n[いいえ]を選択して下さい。"))) {
    PartsFixedColor = kButtonFaceColor;
    PartsFixedFontColor = 0;
    PartsStripeColor = kDefaultStripe;
    CategoryBarColor = kLime;
    CategoryBarInUse = kLime;
  }
  ApplyColors();
  view_->setFocus();
}

// ---------------------------------------------------------------- transfer

void PartsCatalogue::CopyToSlip() {
  // Without a slip grid there is nothing to copy into.
  if (!host_.SG1) return;
  // With insert mode on the copy is passed true, with next-line mode false.
  CopyPartIntoSlip(sg2_, *host_.SG1, SlipInsertMode == 1);
  if (host_.Keisan) host_.Keisan();
  // With automatic open and close on, the slip moves to its quantity column and takes focus, and
  // the catalogue hides while staying marked open.
  if (PartsAutoOpenClose == 1) {
    host_.SG1->setCol(kPartQuantity);
    if (host_.SG1View) {
      host_.SG1View->refresh();
      host_.SG1View->setFocus();
    }
    HideForNow();
  }
}

void PartsCatalogue::DropOnSlip(int line) {
  if (!host_.SG1) return;
  if (slipDragAuto_) {  // the slip's own line dropped back on it
    slipDragAuto_ = false;
    return;
  }
  if (line < 1 || line >= host_.SG1->rowCount()) return;
  DropPartIntoSlip(sg2_, sg2_.row(), *host_.SG1, line, SlipInsertMode == 1);
  // The part drag is used up by this drop.
  partsDragAuto_ = false;
  // The new line's price and cost join the slip's figures at once, as after a copy.
  if (host_.Keisan) host_.Keisan();
  if (host_.SG1View) host_.SG1View->refresh();
}

void PartsCatalogue::DropSlipLine(int row) {
  // The catalogue's own drag landing on itself only disarms the flag.
  if (partsDragAuto_) {
    partsDragAuto_ = false;
    return;
  }
  // A slip line is taken only when a slip drag is armed and the target is a data row.
  if (row < 1 || row >= sg2_.rowCount() || !host_.SG1 || !slipDragAuto_) return;
  slipDragAuto_ = false;
  // A false return means the list is full.
  if (!DropSlipLineIntoParts(*host_.SG1, host_.SG1->row(), sg2_, row)) {
    ShowInfo(PartsListFullNotice());
    return;
  }
  view_->refresh();
}

void PartsCatalogue::StartPartDrag() {
  // The drag is owned by the view; exec blocks until the drop or cancel is done.
  auto* mime = new QMimeData;
  mime->setData(kPartMime, QByteArray::number(sg2_.row()));
  auto* drag = new QDrag(view_);
  drag->setMimeData(mime);
  drag->exec(Qt::CopyAction);
}

void PartsCatalogue::StartSlipDrag() {
  auto* mime = new QMimeData;
  mime->setData(kSlipLineMime, QByteArray::number(host_.SG1 ? host_.SG1->row() : 0));
  auto* drag = new QDrag(host_.SG1View);
  drag->setMimeData(mime);
  drag->exec(Qt::CopyAction);
}

// ---------------------------------------------------------------- editors

void PartsCatalogue::HideEditors() {
  EditP2->hide();
  NumP2->hide();
}

void PartsCatalogue::OpenEditorForCurrentCell() {
  // No editor opens over a hidden grid; columns in neither set leave the editors as they are.
  if (view_->isHidden()) return;
  const int c = sg2_.col();
  if (IsTextColumn(c))
    INP_EDIT2();
  else if (IsNumberColumn(c))
    INP_NUMERIC2();
}

void PartsCatalogue::INP_EDIT2() {
  NumP2->hide();
  // An empty cell rectangle opens no editor.
  const QRect cell = view_->cellRect(sg2_.col(), sg2_.row());
  if (cell.isEmpty()) return;
  // Cell coordinates are mapped from the view to parent_, where the panel lives, and shifted by 1
  // pixel past the grid line.
  const QPoint at = view_->mapTo(parent_, cell.topLeft()) + QPoint(1, 1);
  Edit2->setTextSjis(sg2_.cell(sg2_.col(), sg2_.row()));
  const int textWidth = Edit2->fontMetrics().horizontalAdvance(Edit2->text());
  int w = cell.width();
  // Text wider than the cell's inner width widens the panel: a cell 80 wide with text 100 wide
  // gives 122.
  if (textWidth > w - 2) w = textWidth + 22;
  EditP2->setGeometry(at.x(), at.y(), w, cell.height());
  Edit2->setGeometry(1, 1, w - 2, cell.height() - 2);
  // In the category mark column the input method is off and all text is selected, so typing
  // replaces the mark.
  Edit2->setAttribute(Qt::WA_InputMethodEnabled, sg2_.col() != kPartCategoryMark);
  if (sg2_.col() == kPartCategoryMark)
    Edit2->selectAll();
  else
    Edit2->setCursorPosition(Edit2->text().size());
  EditP2->show();
  EditP2->raise();
  Edit2->setFocus();
}

void PartsCatalogue::INP_NUMERIC2() {
  EditP2->hide();
  const QRect cell = view_->cellRect(sg2_.col(), sg2_.row());
  if (cell.isEmpty()) return;
  const QPoint at = view_->mapTo(parent_, cell.topLeft()) + QPoint(1, 1);
  // Quantity is edited with 3 decimals, and every other number column with 2.
  NumEdit2->setDecimalLength(sg2_.col() == kPartQuantity ? 3 : 2);
  NumEdit2->setText(std::string_view(sg2_.cell(sg2_.col(), sg2_.row())));
  NumP2->setGeometry(at.x(), at.y(), cell.width(), cell.height());
  NumEdit2->setGeometry(1, 1, cell.width() - 2, cell.height() - 2);
  NumP2->show();
  NumP2->raise();
  NumEdit2->TakeFocusAnew();
}

void PartsCatalogue::MoveTo(int col, int row) {
  openingEditor_ = true;
  // The row is clamped to the data rows, 1 to the last row.
  sg2_.setRow(std::clamp(row, 1, sg2_.rowCount() - 1));
  sg2_.setCol(col);
  view_->refresh();
  openingEditor_ = false;
  if (PartsEditMode == 1)
    OpenEditorForCurrentCell();
  else
    view_->setFocus();
}

void PartsCatalogue::NextRowColumn2(bool addRow) {
  // Only at the last row does a row get added, and only when addRow is set and the list is not
  // full.
  if (sg2_.row() >= sg2_.rowCount() - 1) {
    if (!addRow) return;
    if (PartsListFull(sg2_)) {
      ShowInfo(PartsListFullNotice());
      return;
    }
    sg2_.setRowCount(sg2_.rowCount() + 1);
    // The new row is numbered with its index: with rowCount 21 it becomes 22, and row 21 gets
    // "21".
    sg2_.setCell(kPartNo, sg2_.rowCount() - 1, std::to_string(sg2_.rowCount() - 1));
  }
  MoveTo(kPartItemName, sg2_.row() + 1);
}

// Returns true when the key is used up so the editor does not also act on it. Up, Down, PageUp and
// PageDown move within the column in both editors.
bool PartsCatalogue::EditorKey(QKeyEvent* e, bool numeric) {
  const int c = sg2_.col(), r = sg2_.row();
  const bool shapes = ShapeShown();
  const int key = e->key();
  if (key == Qt::Key_Up) {
    if (r > 1) MoveTo(c, r - 1);
    return true;
  }
  if (key == Qt::Key_Down) {
    if (r < sg2_.rowCount() - 1) MoveTo(c, r + 1);
    return true;
  }
  if (key == Qt::Key_PageDown) {
    MoveTo(c, std::min(r + kPageRows, sg2_.rowCount() - 1));
    return true;
  }
  if (key == Qt::Key_PageUp) {
    MoveTo(c, std::max(r - kPageRows, 1));
    return true;
  }
  if (!numeric) {
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    const bool atEnd = Edit2->cursorPosition() >= Edit2->text().size() && !Edit2->hasSelectedText();
    // Enter, or Right at the end of unselected text, moves to the next cell, going around the
    // shape column when it is hidden.
    if (enter || (key == Qt::Key_Right && atEnd)) {
      if (c == kPartItemName)
        MoveTo(shapes ? kPartShape : kPartUnit, r);
      else if (c == kPartShape)
        MoveTo(kPartUnit, r);
      else
        MoveTo(c + 1, r);
      return true;
    }
    if (key == Qt::Key_Left && Edit2->cursorPosition() == 0 && !Edit2->hasSelectedText()) {
      // Left at the start of the item name (or a column before it) goes back to the unit cost of
      // the row above.
      if (c <= kPartItemName) {
        if (r > 1) MoveTo(kPartUnitCost, r - 1);
      } else if (c == kPartShape) {
        MoveTo(kPartItemName, r);
      } else if (c == kPartUnit) {
        MoveTo(shapes ? kPartShape : kPartItemName, r);
      } else {
        MoveTo(c - 1, r);
      }
      return true;
    }
    return false;
  }
  // The number is stored before leaving the cell, so the grid holds the value that was typed.
  auto store = [this, c, r] {
    if (IsNumberColumn(c)) sg2_.setCell(c, r, NumEdit2->Text());
    SG2_GENKARITU(sg2_, r);
  };
  if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Right) {
    store();
    // From the unit cost, Enter goes to the next row and adds one at the end, but Right does not
    // add one.
    if (c == kPartUnitCost)
      NextRowColumn2(key != Qt::Key_Right);
    else
      MoveTo(c + 1, r);
    return true;
  }
  if (key == Qt::Key_Left) {
    store();
    if (c == kPartQuantity)
      MoveTo(shapes ? kPartShape : kPartItemName, r);
    else
      MoveTo(c - 1, r);
    return true;
  }
  if (key == Qt::Key_Delete) {
    // Delete clears both the editor and the stored value.
    NumEdit2->setText(std::string_view());
    if (IsNumberColumn(c)) sg2_.setCell(c, r, "");
    SG2_GENKARITU(sg2_, r);
    return true;
  }
  return false;
}

// ---------------------------------------------------------------- keys of the grid

bool PartsCatalogue::GridKey(QKeyEvent* e) {
  const int key = e->key();
  const int c = sg2_.col(), r = sg2_.row();
  // Escape hides the catalogue but leaves PartsPanelOpen set, so ShowAgain can bring it back.
  if (key == Qt::Key_Escape) {
    if (host_.SG1View) host_.SG1View->setFocus();
    HideForNow();
    return true;
  }
  if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
    CopyToSlip();
    // Space copies and stays on the cell; a copy that closed the catalogue ends here too.
    if (key == Qt::Key_Space || view_->isHidden()) return true;
    if (c == kPartUnitCost || c == kPartRate) {
      NextRowColumn2(true);
    } else {
      int next = c + 1;
      // The exempt mark and quantity columns are stepped over: when c + 1 is one of them, the
      // cursor goes to c + 2.
      if (next == kPartExemptMark || next == kPartQuantity) ++next;
      MoveTo(next, r);
    }
    return true;
  }
  const bool shapes = ShapeShown();
  if (key == Qt::Key_Right && c == kPartItemName) {
    MoveTo(shapes ? kPartShape : kPartUnit, r);
    return true;
  }
  if (key == Qt::Key_Left && (c == kPartShape || (c == kPartUnit && !shapes))) {
    MoveTo(kPartItemName, r);
    return true;
  }
  if (key == Qt::Key_Left && c == kPartUnit && shapes) {
    MoveTo(kPartShape, r);
    return true;
  }
  return false;
}

// ---------------------------------------------------------------- events

bool PartsCatalogue::eventFilter(QObject* o, QEvent* e) {
  const auto type = e->type();
  // The bars float: a press and a move with the left button drag them.
  if (o == bumonBar_ || o == buhinBar_) {
    auto* bar = static_cast<QFrame*>(o);
    if (type == QEvent::MouseButtonPress) {
      barPressPos_ = static_cast<QMouseEvent*>(e)->position().toPoint();
    } else if (type == QEvent::MouseMove) {
      auto* me = static_cast<QMouseEvent*>(e);
      if (me->buttons() & Qt::LeftButton) bar->move(bar->pos() + me->position().toPoint() - barPressPos_);
    }
    // False is returned so the bars still get their own mouse handling.
    return false;
  }
  if (o == view_) {
    if (type == QEvent::KeyPress) {
      bool handled = false;
      RunGuarded([&] { handled = GridKey(static_cast<QKeyEvent*>(e)); });
      // A handled key is kept from the view's own navigation.
      return handled;
    }
    if (type == QEvent::FocusIn) {
      // The colour in use for the current row follows the grid's focus; StyleCell paints with it.
      CategoryBarInUse = CategoryBarColor;
      view_->viewport()->update();
    } else if (type == QEvent::FocusOut) {
      CategoryBarInUse = kBarColorUnfocused;
      view_->viewport()->update();
    }
    return false;
  }
  if (o == Edit2 || o == NumEdit2) {
    if (type == QEvent::KeyPress) {
      bool handled = false;
      RunGuarded([&] { handled = EditorKey(static_cast<QKeyEvent*>(e), o == NumEdit2); });
      return handled;
    }
    if (type == QEvent::FocusOut) {
      auto* fe = static_cast<QFocusEvent*>(e);
      // A popup focus change, as when PopupMenu7 opens, keeps the panel visible so the menu's
      // follow-up can still see which editor was open.
      if (fe->reason() != Qt::PopupFocusReason) (o == Edit2 ? EditP2 : NumP2)->hide();
    }
    return false;
  }
  if (o == view_->viewport()) {
    switch (type) {
      case QEvent::MouseButtonDblClick: {
        auto* me = static_cast<QMouseEvent*>(e);
        const QModelIndex idx = view_->indexAt(me->position().toPoint());
        // Model rows leave out the header rows, so headerRows is added to reach the grid row.
        if (idx.isValid()) sg2_.setRow(idx.row() + view_->gridModel()->headerRows());
        RunGuarded([this] { CopyToSlip(); });
        // True keeps the view's own double click from acting.
        return true;
      }
      case QEvent::MouseButtonPress: {
        auto* me = static_cast<QMouseEvent*>(e);
        if (me->button() != Qt::LeftButton) return false;
        // A drag armed by an earlier move starts on this press.
        if (partsDragAuto_) {
          StartPartDrag();
          return true;
        }
        pressPos_ = view_->viewport()->mapTo(view_, me->position().toPoint());
        return false;
      }
      case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(e);
        if (!(me->buttons() & Qt::LeftButton)) return false;
        // Presses within 20 pixels of the view's top or left edge never arm a drag.
        if (pressPos_.x() < 20 || pressPos_.y() < 20) return false;
        const QPoint p = view_->viewport()->mapTo(view_, me->position().toPoint());
        // Counts how many of the four 5 pixel bounds the pointer passed: 7 right and 6 down gives
        // 2 beeps. Any count arms partsDragAuto_, and the next press starts the drag.
        const int exceeded = (p.y() < pressPos_.y() - 5) + (p.y() > pressPos_.y() + 5) +
                             (p.x() < pressPos_.x() - 5) + (p.x() > pressPos_.x() + 5);
        for (int i = 0; i < exceeded; ++i) Beep();
        if (exceeded) partsDragAuto_ = true;
        return false;
      }
      case QEvent::DragEnter:
      case QEvent::DragMove:
        // Any drag over the catalogue is accepted.
        static_cast<QDropEvent*>(e)->acceptProposedAction();
        return true;
      case QEvent::Drop: {
        auto* de = static_cast<QDropEvent*>(e);
        const QModelIndex idx = view_->indexAt(de->position().toPoint());
        const int row = idx.isValid() ? idx.row() + view_->gridModel()->headerRows() : 0;
        RunGuarded([&] {
          // A part drop on the catalogue itself, or off the rows, only disarms; anything else goes
          // to DropSlipLine, which needs an armed slip drag.
          if (de->mimeData()->hasFormat(kPartMime) || row == 0)
            partsDragAuto_ = false;
          else
            DropSlipLine(row);
        });
        de->acceptProposedAction();
        return true;
      }
      default:
        return false;
    }
  }
  if (host_.SG1View && o == host_.SG1View->viewport()) {
    switch (type) {
      case QEvent::MouseButtonPress: {
        auto* me = static_cast<QMouseEvent*>(e);
        // An armed slip drag starts on a left press over the slip.
        if (me->button() == Qt::LeftButton && slipDragAuto_) {
          StartSlipDrag();
          return true;
        }
        return false;
      }
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        auto* de = static_cast<QDropEvent*>(e);
        // Only the two catalogue formats are accepted over the slip.
        if (de->mimeData()->hasFormat(kPartMime) || de->mimeData()->hasFormat(kSlipLineMime)) {
          de->acceptProposedAction();
          return true;
        }
        return false;
      }
      case QEvent::Drop: {
        auto* de = static_cast<QDropEvent*>(e);
        const QModelIndex idx = host_.SG1View->indexAt(de->position().toPoint());
        const int line = idx.isValid() ? idx.row() + host_.SG1View->gridModel()->headerRows() : 0;
        RunGuarded([&] { DropOnSlip(de->mimeData()->hasFormat(kPartMime) ? line : 0); });
        de->acceptProposedAction();
        return true;
      }
      default:
        return false;
    }
  }
  // Events of any other object go to the base class.
  return QObject::eventFilter(o, e);
}

}  // namespace vm
