// The slip grid SG1 of the main window: its two floating editors, their keys, the mouse wheel,
// painting, the line operations and menus, and the calculation wired to every control that
// changes a figure (the tax settings and the rate conversion included).
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QToolButton>
#include <QWheelEvent>

#include "controls/alignededits.h"
#include "controls/sanumedit.h"
#include "platform/dialogs.h"
#include "platform/errorguard.h"
#include "platform/gridview.h"
#include "platform/paths.h"
#include "platform/sjis.h"
#include "platform/textentry.h"
#include "platform/waitcursor.h"
#include "slip/calc.h"
#include "slipentry/mainwindow.h"
#include "slip/ratecalc.h"
#include "slip/slipgrid.h"
#include "slip/taxsettings.h"
#include "store/records.h"

namespace vm {

namespace {

// Adapts a callable to Qt's event-filter hook, so a lambda can watch other objects' events;
// returning true from the callable stops the event from reaching its target.
class FilterObject : public QObject {
 public:
  FilterObject(QObject* parent, std::function<bool(QObject*, QEvent*)> f) : QObject(parent), f_(std::move(f)) {}
  bool eventFilter(QObject* o, QEvent* e) override { return f_(o, e); }

 private:
  std::function<bool(QObject*, QEvent*)> f_;
};

// Colours are held as 0x00BBGGRR, with red in the low byte: 0x00123456 gives red 0x56, green 0x34
// and blue 0x12.
QColor Bgr(uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

// The length is taken from the view, so the text needs no terminator and may be a slice.
QString Q(std::string_view utf8Literal) { return QString::fromUtf8(utf8Literal.data(), int(utf8Literal.size())); }

void SetBase(QWidget* w, uint32_t bgr) {
  QPalette p = w->palette();
  p.setColor(QPalette::Base, Bgr(bgr));
  w->setPalette(p);
}

// Maps the keys that steer the slip editors; every other key becomes Other, which the editor key
// handlers pass straight on to the editor.
SlipKey KeyOf(const QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return SlipKey::Enter;
    case Qt::Key_Left:
      return SlipKey::Left;
    case Qt::Key_Right:
      return SlipKey::Right;
    case Qt::Key_Up:
      return SlipKey::Up;
    case Qt::Key_Down:
      return SlipKey::Down;
    case Qt::Key_PageUp:
      return SlipKey::PageUp;
    case Qt::Key_PageDown:
      return SlipKey::PageDown;
    case Qt::Key_Alt:
      return SlipKey::Alt;
    case Qt::Key_Delete:
      return SlipKey::Delete;
    case Qt::Key_Backspace:
      return SlipKey::Backspace;
    default:
      return SlipKey::Other;
  }
}

// True when w is the area itself or lies anywhere inside it; a null on either side gives false.
bool Within(const QWidget* w, const QWidget* area) { return w && area && (w == area || area->isAncestorOf(w)); }

// Grid text is held in Shift-JIS, so it is converted before it goes to the clipboard.
void SetClipboardText(const std::string& sjis) { QGuiApplication::clipboard()->setText(fromSjis(sjis)); }

constexpr uint32_t kWhite = 0x00FFFFFF;

}  // namespace

// ---------------------------------------------------------------- construction

void TVELMORAN::BuildSlipGrid() {
  // A line dragged to a new place changes the order, so the lines are numbered again after every
  // move.
  SG1View->setRowMoving([this](int, int) { SG1RowMoved(); });
  // Both editor panels are framed white boxes parented to the central widget, so they can float
  // over any cell; they stay hidden until an editor is laid on a cell.
  auto makePanel = [this](const char* name) {
    auto* panel = new QFrame(central_);
    panel->setObjectName(name);
    panel->setFrameShape(QFrame::Box);
    panel->setLineWidth(1);
    panel->setAutoFillBackground(true);
    QPalette p = panel->palette();
    p.setColor(QPalette::Window, Qt::white);
    panel->setPalette(p);
    panel->hide();
    return panel;
  };
  EditP = makePanel("EditP");
  Edit1 = new TLeftEdit(EditP);
  Edit1->setObjectName("Edit1");
  Edit1->setFrame(false);
  SetBase(Edit1, FocusColor);
  NumP = makePanel("NumP");
  NumEdit1 = new TSaNumEdit(NumP);
  NumEdit1->setObjectName("NumEdit1");
  NumEdit1->setBorderStyleSingle(false);
  NumEdit1->setColor(Bgr(FocusColor));
  // The numeric editor takes no input-method composition, so each keystroke reaches it directly.
  NumEdit1->setAttribute(Qt::WA_InputMethodEnabled, false);
  NumEdit1->setErrorBeep(false);
  // A starting value only: INP_NUMERIC sets the decimal length for each column before it shows the
  // editor, and the cell styler reads it back when it paints.
  NumEdit1->setDecimalLength(2);

  // Edit1Change writes text back without recalculating; NumEdit1Change writes the number and
  // recalculates at once.
  connect(Edit1, &QLineEdit::textChanged, this, [this] { RunGuarded([this] { Edit1Change(); }); });
  connect(NumEdit1, &TSaNumEdit::changed, this, [this] { RunGuarded([this] { NumEdit1Change(); }); });

  // The colour set is rebuilt from the window's fields for each painted cell, so a colour changed
  // at run time shows at the next repaint; a selected cell is always painted aqua.
  SG1View->setCellStyler([this](int col, int row, CellStyle& s) {
    SlipGridColors colors;
    colors.fixed = GridFixedColor;
    colors.stripe = GridStripeColor;
    colors.fixedFont = GridFixedFontColor;
    for (int c = 0; c < kSlipColumns; ++c) colors.columnFont[c] = ColumnFontColor[c];
    const SlipCellLook look = LookOfSlipCell(SG1, col, row, colors, NumEdit1->DecimalLength());
    s.text = fromSjis(look.text);
    s.textColor = Bgr(look.textColor);
    s.background = look.selected ? Bgr(kColorAqua) : Bgr(look.background);
    const Qt::Alignment h = look.align == CellAlign::Right    ? Qt::AlignRight
                            : look.align == CellAlign::Centre ? Qt::AlignHCenter
                                                              : Qt::AlignLeft;
    s.align = h | Qt::AlignVCenter;
  });
  // Outputs cannot be selected: the cursor stays where it was.
  connect(SG1View->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current, const QModelIndex& previous) {
            // Model columns start after the header columns: with one header column, model column 3
            // is grid column 4. An output column sends the cursor back to the previous column if
            // that one is selectable, and otherwise to the unit-cost column.
            if (!current.isValid()) return;
            const int hc = SG1View->gridModel()->headerCols();
            if (!SelectableColumn(current.column() + hc)) {
              SG1.setCol(previous.isValid() && SelectableColumn(previous.column() + hc) ? previous.column() + hc
                                                                                          : kSlipColUnitCost);
              SG1View->refresh();
              return;
            }
            // An editor follows the cursor only while the grid has the focus or an editor is
            // already open, so moving the cursor from elsewhere opens none.
            if (SG1View->hasFocus() || EditorOpen()) LayEditorForCell();
          });
  connect(Sunpou, &QCheckBox::toggled, this, [this] { RunGuarded([this] { SunpouClick(); }); });
  // When the view's cells move, the open editor is carried along, or hidden if its cell has left
  // the view.
  OnCellsMoved(SG1View, this, [this] { FollowEditorCell(); });

  // Tax settings of the header.
  const std::pair<QRadioButton*, TaxKind> kinds[] = {{SOTOZEI, kTaxAdded}, {UTIZEI, kTaxIncluded}, {HIKAZEI, kTaxExempt}};
  // Each tax button reads the current settings, lets TaxKindClick change them, puts them back on
  // the controls and recalculates; the kind is copied into the lambda because a structured binding
  // cannot be captured by name.
  for (const auto& [button, kind] : kinds) {
    connect(button, &QRadioButton::clicked, this, [this, kind = kind] {
      RunGuarded([this, kind] {
        TaxSettings s = CurrentTaxSettings();
        TaxKindClick(kind, s);
        ApplyTaxSettings(s);
        Keisan();
      });
    });
  }
  // setChecked emits no clicked signal, so this default starts no calculation.
  SOTOZEI->setChecked(true);
  connect(IKKATU, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
    RunGuarded([this, index] {
      // Pending events are run first; the totals are recalculated only when IKKATUCloseUp asks for
      // it.
      QApplication::processEvents();
      TaxSettings s = CurrentTaxSettings();
      const bool recalc = IKKATUCloseUp(index, s);
      ApplyTaxSettings(s);
      if (recalc) Keisan();
    });
  });
  connect(ComboBox1, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
    RunGuarded([this, index] {
      TaxSettings s = CurrentTaxSettings();
      ComboBox1CloseUp(index, toSjis(KCODE->text()), s);
      // Only the rounding mode is taken back from the settings; the tax kind and bulk setting on
      // the controls stay as they are.
      CurrentRoundingMode = s.CurrentRoundingMode;
      Keisan();
    });
  });

  // Rate conversion fields (numeric entry: up to 3 + 3 digits, and one digit).
  KAKERITU->setToolTip(Q("例　1.25"));
  MARUME->setToolTip(Q("未入力は小数点以下2桁、０は整数そのまま、以外はその桁まで０にします。"));
  KAKERITU_IKATU->setToolTip(Q("掛率で単価を一括変換します。"));
  connect(KAKERITU_IKATU, &QToolButton::clicked, this, [this] { RunGuarded([this] { KAKERITU_ALL(); }); });

  SpeedButton62->setToolTip(Q("品名文字列の頭にスペースを挿入します。"));
  SpeedButton63->setToolTip(Q("品名文字列の頭にあるスペースを削除します。"));
  SpeedButton61->setToolTip(Q("番号を自動で付加します。"));
  connect(SpeedButton62, &QToolButton::clicked, this, [this] { RunGuarded([this] { SpeedButton62Click(); }); });
  connect(SpeedButton63, &QToolButton::clicked, this, [this] { RunGuarded([this] { SpeedButton63Click(); }); });
  connect(SpeedButton61, &QToolButton::clicked, this, [this] { RunGuarded([this] { SpeedButton61Click(); }); });

  // Menus.
  auto item = [this](QMenu* menu, const char* name, std::string_view caption, void (TVELMORAN::*handler)()) {
    QAction* a = menu->addAction(Q(caption));
    a->setObjectName(name);
    // An action built without a handler is only placed in the menu; the caller may wire it later
    // through the returned pointer.
    if (handler) connect(a, &QAction::triggered, this, [this, handler] { RunGuarded([this, handler] { (this->*handler)(); }); });
    return a;
  };
  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName("PopupMenu1");
  item(PopupMenu1, "DragMode1", "ドラッグモード", nullptr);
  QAction* undo1 = item(PopupMenu1, "Undo1", "元に戻す", nullptr);
  item(PopupMenu1, "N5", "行複写", &TVELMORAN::N5Click);
  item(PopupMenu1, "N6", "行貼り付け", &TVELMORAN::N6Click);
  item(PopupMenu1, "N2", "行挿入", &TVELMORAN::N2Click);
  item(PopupMenu1, "N1", "行削除", &TVELMORAN::N1Click);
  PopupMenu1->addSeparator();
  item(PopupMenu1, "N25", "セル幅設定１保存", nullptr);
  item(PopupMenu1, "N26", "セル幅設定２保存(起動時用)", nullptr);
  item(PopupMenu1, "N27", "セル幅設定１呼び出し", nullptr);
  item(PopupMenu1, "N28", "セル幅設定２呼び出し(起動時用)", nullptr);
  item(PopupMenu1, "N33", "セル幅設定既定値呼び出し", nullptr);
  PopupMenu1->addSeparator();
  item(PopupMenu1, "XT1", "TXT出力", nullptr);
  // For a scroll area the requested point is in viewport coordinates, so it is mapped from the
  // viewport, not from the view.
  SG1View->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(SG1View, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { PopupMenu1->popup(SG1View->viewport()->mapToGlobal(p)); });

  PopupMenu5 = new QMenu(this);
  PopupMenu5->setObjectName("PopupMenu5");
  item(PopupMenu5, "DragMode5", "ドラッグモード", nullptr);
  QAction* undo = item(PopupMenu5, "Undo5", "元に戻す", nullptr);
  item(PopupMenu5, "N16", "行複写", &TVELMORAN::N16Click);
  item(PopupMenu5, "N13", "行挿入", &TVELMORAN::N13Click);
  item(PopupMenu5, "N14", "行削除", &TVELMORAN::N14Click);
  item(PopupMenu5, "N15", "行貼り付け", &TVELMORAN::N15Click);
  PopupMenu5->addSeparator();
  item(PopupMenu5, "N7", "セルコピー", &TVELMORAN::N7Click);
  item(PopupMenu5, "N9", "セル貼り付け", &TVELMORAN::N9Click);
  item(PopupMenu5, "N12", "セル削除", &TVELMORAN::N12Click);
  PopupMenu5->addSeparator();
  QAction* copy = item(PopupMenu5, "Copy5", "コピー", nullptr);
  QAction* paste = item(PopupMenu5, "Paste5", "貼り付け", nullptr);
  PopupMenu5->addSeparator();
  item(PopupMenu5, "N29", "セル幅設定１保存", nullptr);
  item(PopupMenu5, "N30", "セル幅設定２保存(起動時用)", nullptr);
  item(PopupMenu5, "N31", "セル幅設定１呼び出し", nullptr);
  item(PopupMenu5, "N32", "セル幅設定２呼び出し(起動時用)", nullptr);
  item(PopupMenu5, "N34", "セル幅設定既定値呼び出し", nullptr);
  PopupMenu5->addSeparator();
  item(PopupMenu5, "EXT1", "TEXTデータ書き出し", nullptr);
  item(PopupMenu5, "N59", "非課税マークの ON / OFF", &TVELMORAN::N59Click);
  // Undo acts on the open editor, from either menu; without one there is nothing to undo.
  for (QAction* u : {undo, undo1})
    connect(u, &QAction::triggered, this, [this] {
      // The numeric editor is checked first; with neither panel shown nothing is undone.
      if (!NumP->isHidden()) NumEdit1->UndoEdit(); else if (!EditP->isHidden()) Edit1->undo();
    });
  // The grid menu's Undo is enabled afresh each time that menu opens, and only while an editor is
  // open.
  connect(PopupMenu1, &QMenu::aboutToShow, this, [this, undo1] { undo1->setEnabled(EditorOpen()); });
  connect(copy, &QAction::triggered, this, [this] {
    // Copy and paste go to the numeric editor while its panel is shown, and otherwise to Edit1.
    if (!NumP->isHidden()) NumEdit1->CopyToClipboard(); else Edit1->copy();
  });
  connect(paste, &QAction::triggered, this, [this] {
    if (!NumP->isHidden()) NumEdit1->PasteFromClipboard(); else PasteTaken(Edit1);
  });
  // The numeric editor shows the menu through its own setter; Edit1 asks for it through a request
  // in its own coordinates.
  NumEdit1->setPopupMenu(PopupMenu5);
  Edit1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(Edit1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { PopupMenu5->popup(Edit1->mapToGlobal(p)); });

  auto* filter = new FilterObject(this, [this](QObject* o, QEvent* e) {
    bool handled = false;
    // A failure inside the guard leaves handled false, so the event goes on to its target.
    RunGuarded([&] { handled = SlipGridFilter(o, e); });
    return handled;
  });
  slipGridFilter_ = filter;
  QWidget* watched[] = {Edit1, NumEdit1, SG1View, SG1View->viewport(), SOTOZEI, UTIZEI, HIKAZEI, IKKATU,
                        ComboBox1, KAKERITU, MARUME, TITLE, NAME2, Bangou, DTP1, Tanto, KEISYOU, Basyo,
                        Kigen, NameX};
  // One filter serves the editors, the grid, its viewport, the tax controls and the header and
  // rate fields; SlipGridFilter tells them apart by object.
  for (QWidget* w : watched) w->installEventFilter(filter);
  // The wheel is the window's, wherever the pointer is; this filter sees nothing else.
  auto* wheel = new FilterObject(this, [this](QObject* o, QEvent* e) {
    // The filter sits on the application, so it sees every wheel event in the program; it acts
    // only while VELMORAN points at this window, and FormMouseWheel then drops those of other
    // windows.
    if (e->type() != QEvent::Wheel || VELMORAN != this) return false;
    bool handled = false;
    RunGuarded([&] { handled = FormMouseWheel(o, e); });
    return handled;
  });
  qApp->installEventFilter(wheel);
}

// ---------------------------------------------------------------- events

bool TVELMORAN::SlipGridFilter(QObject* o, QEvent* e) {
  // While the window is being taken apart its controls go one by one: nothing to do then.
  if (VELMORAN != this) return false;
  // Only widgets are filtered; any other object's events pass untouched.
  auto* w = qobject_cast<QWidget*>(o);
  if (!w) return false;
  if (o == Edit1 || o == NumEdit1) {
    if (e->type() == QEvent::KeyPress) {
      auto* k = static_cast<QKeyEvent*>(e);
      // The key handlers decide what the editor itself still sees: true swallows the key.
      return o == Edit1 ? Edit1KeyDown(k) : NumEdit1KeyDown(k);
    }
    if (e->type() == QEvent::FocusOut) {
      // A pop-up menu or another window taking the keyboard is no exit from the editor.
      const auto reason = static_cast<QFocusEvent*>(e)->reason();
      // Any other loss of focus closes the panel; the cell already holds the text, since the
      // change handlers wrote it on each edit.
      if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
        (o == Edit1 ? EditP : NumP)->hide();
    }
    return false;
  }
  if (o == SG1View) {
    if (e->type() == QEvent::KeyPress) return SG1KeyDown(static_cast<QKeyEvent*>(e));
    // leavingEditor_ is set while FollowEditorCell hands the focus back to the grid, so that focus
    // does not lay again the editor it is closing.
    if (e->type() == QEvent::FocusIn && !leavingEditor_) LayEditorForCell();
    return false;
  }
  if (o == SG1View->viewport()) {
    // A click in the grid lays the editor for the cell the click made current.
    if (e->type() == QEvent::MouseButtonRelease) SG1MouseUp();
    return false;
  }
  // The tax controls have their own handling, which can refuse a click or a focus while they are
  // locked.
  if (o == SOTOZEI || o == UTIZEI || o == HIKAZEI || o == IKKATU || o == ComboBox1) return TaxControlEvent(o, e);

  // Focus colours of the header fields and the rate fields.
  if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) {
    const bool in = e->type() == QEvent::FocusIn;
    // NameX colours NAME1 rather than itself, and leaving NameX sets NAME1 back to a width of 300.
    QWidget* coloured = o == NameX ? static_cast<QWidget*>(NAME1) : w;
    SetBase(coloured, in ? FocusColor : kWhite);
    if (o == NameX && !in) NAME1->resize(300, NAME1->height());
    // An empty title is filled from the name as the title field is entered: a name "A" gives "A＞".
    if (o == TITLE && in && !NAME1->text().isEmpty() && TITLE->text().isEmpty())
      TITLE->setText(NAME1->text() + Q("＞"));
    return false;
  }
  if (o == NameX && e->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(e)->key();
    // Up and Down are swallowed in NameX; other keys go through.
    return key == Qt::Key_Up || key == Qt::Key_Down;
  }
  if ((o == KAKERITU || o == MARUME) && e->type() == QEvent::MouseButtonRelease) {
    // A click into either rate field selects its whole content, so typing replaces it.
    static_cast<TSaNumEdit*>(w)->SelectAll();
    return false;
  }
  return false;
}

bool TVELMORAN::TaxControlEvent(QObject* o, QEvent* e) {
  // The tax kind buttons are locked as TaxKindLocked says, the bulk combo box whenever a customer
  // code is set, and ComboBox1 never.
  const bool kind = o == SOTOZEI || o == UTIZEI || o == HIKAZEI;
  const bool bulk = o == IKKATU;
  auto locked = [&] { return kind ? TaxKindLocked() : bulk ? !KCODE->text().isEmpty() : false; };
  auto refuse = [&] {
    // Refusal reports through TaxKindEnter or IKKATUEnter and moves the focus to NAME1.
    QApplication::processEvents();
    if (kind)
      TaxKindEnter(toSjis(KCODE->text()), SG_K);
    else
      IKKATUEnter(toSjis(KCODE->text()));
    NAME1->setFocus();
  };
  switch (e->type()) {
    case QEvent::KeyPress:
      // Keys are judged by TaxSettingSwallowsKey alone, locked or not.
      return TaxSettingSwallowsKey(static_cast<QKeyEvent*>(e)->key());
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      if (!locked()) return false;
      refuse();
      return true;
    case QEvent::MouseButtonRelease:
      // The release is swallowed as well, because a button completes its click on release; without
      // this a refused press could still change the setting.
      return locked();
    case QEvent::FocusIn:
      // A mouse press is refused when it arrives; the keyboard's way in is refused here.
      if (static_cast<QFocusEvent*>(e)->reason() != Qt::MouseFocusReason && locked()) refuse();
      return false;
    default:
      return false;
  }
}

bool TVELMORAN::TaxKindLocked() const {
  const std::string code = toSjis(KCODE->text());
  // Unlocked only with no customer code, or with the one-off code while SYOKUTI_CHK(SG_K) is
  // false; any other code locks the tax kind.
  return !(code.empty() || (code == kOneOffCustomer && !SYOKUTI_CHK(SG_K)));
}

TaxSettings TVELMORAN::CurrentTaxSettings() const {
  TaxSettings s;
  // Added tax is the fallback when neither of the other two buttons is checked.
  s.taxKind = UTIZEI->isChecked() ? kTaxIncluded : HIKAZEI->isChecked() ? kTaxExempt : kTaxAdded;
  // Index 1 maps to 1; any other index, -1 included, maps to 0.
  s.IKKATU = IKKATU->currentIndex() == 1 ? 1 : 0;
  s.CurrentRoundingMode = CurrentRoundingMode;
  return s;
}

void TVELMORAN::ApplyTaxSettings(const TaxSettings& s) {
  QRadioButton* b = s.taxKind == kTaxIncluded ? UTIZEI : s.taxKind == kTaxExempt ? HIKAZEI : SOTOZEI;
  b->setChecked(true);
  // The blocker keeps IKKATU's index-change signals quiet while the index is set.
  QSignalBlocker block(IKKATU);
  IKKATU->setCurrentIndex(s.IKKATU);
  CurrentRoundingMode = s.CurrentRoundingMode;
}

// ---------------------------------------------------------------- calculation

void TVELMORAN::Keisan() {
  // The tax kind is read from the buttons at each call, so the totals always follow what the
  // buttons show.
  SlipCalcState st;
  st.CurrentRoundingMode = CurrentRoundingMode;
  st.ZeroPrint = ZeroPrint;
  st.ProfitRateMode = ProfitRateMode;
  st.taxKind = CurrentTaxSettings().taxKind;
  // Qualified to reach the namespace calculation; unqualified inside a member, the name would find
  // this method itself.
  const KeisanResult r = vm::Keisan(SG1, st);
  SlipAmountTotal = r.SlipAmountTotal;
  SlipTaxableTotal = r.SlipTaxableTotal;
  SlipNetTotal = r.SlipNetTotal;
  SlipTaxTotal = r.SlipTaxTotal;
  SlipCostTotal = r.SlipCostTotal;
  TOTALKIN->setText(fromSjis(r.TOTALKIN));
  for (int p = KeisanResult::kFirstPanel; p <= KeisanResult::kLastPanel; ++p)
    if (StatusPanels[p]) StatusPanels[p]->setText(fromSjis(r.panels[p]));
  // The rounding combo box is kept in step with the mode, with its signals blocked so setting it
  // starts no second calculation.
  if (ComboBox1->currentIndex() != CurrentRoundingMode) {
    QSignalBlocker block(ComboBox1);
    ComboBox1->setCurrentIndex(CurrentRoundingMode);
  }
  SG1View->viewport()->update();
  // Typing and pasting refuse what is no number; what came in by a load or an import is shown to
  // the user once and left in its cell to be mended.
  const auto noNumbers = slipWarnings_.NewNoNumbers(SG1, r.noNumberCells);
  // slipWarnings_ reports only cells and rows not reported before; editedRow_ ties an overflow to
  // the row being typed in, and it is -1 outside NumEdit1Change.
  if (!noNumbers.empty()) ShowWarning(NoNumberReport(SG1, noNumbers));
  if (slipWarnings_.NewOverflow(SG1, r.overflowRows, editedRow_)) ShowDigitOverflow();
}

// ---------------------------------------------------------------- editors

bool TVELMORAN::EditorOpen() const { return !EditP->isHidden() || !NumP->isHidden(); }

void TVELMORAN::FollowEditorCell() {
  // At most one panel is shown, since each INP_ method hides the other before it shows its own.
  QWidget* panel = !EditP->isHidden() ? static_cast<QWidget*>(EditP) : !NumP->isHidden() ? NumP : nullptr;
  // placingEditor_ is set while INP_EDIT or INP_NUMERIC refreshes and scrolls the grid, so this
  // handler does not fight their own positioning.
  if (!panel || placingEditor_) return;
  if (!CellShown(SG1View, SG1.col(), SG1.row())) {
    // The cell keeps what was typed; the editor comes back with the cell's next click.
    leavingEditor_ = true;
    SG1View->setFocus();
    panel->hide();
    leavingEditor_ = false;
    return;
  }
  const QRect r = SG1View->cellRect(SG1.col(), SG1.row());
  panel->move(SG1View->mapTo(central_, r.topLeft()));
  if (panel == EditP) {
    FitEdit1Width();
  } else {
    // The numeric panel keeps its height and takes the cell's width; the editor sits 1 pixel
    // inside the frame on each side, and its width does not go below 0.
    NumP->resize(r.width(), NumP->height());
    NumEdit1->resize(std::max(r.width() - 2, 0), NumEdit1->height());
  }
}

void TVELMORAN::INP_EDIT(int, int) {
  // The numeric panel is hidden first, so only one editor is ever shown.
  NumP->hide();
  const int col = SG1.col(), row = SG1.row();
  const QScopedValueRollback<bool> placing(placingEditor_, true);
  SG1View->refresh();
  // The model index leaves out header rows and header columns, so grid row and column are shifted
  // back by their counts.
  SG1View->scrollTo(SG1View->gridModel()->index(row - SG1View->gridModel()->headerRows(),
                                                 col - SG1View->gridModel()->headerCols()));
  const QRect r = SG1View->cellRect(col, row);
  const QPoint at = SG1View->mapTo(central_, r.topLeft());
  EditP->setGeometry(at.x(), at.y(), r.width(), r.height());
  // The editor sits 1 pixel inside the panel's frame: an 80 by 20 cell gives a 78 by 18 editor at
  // (1, 1).
  Edit1->setGeometry(1, 1, std::max(r.width() - 2, 0), std::max(r.height() - 2, 0));
  // layingEditor_ makes Edit1Change ignore the text change that loading the cell's text causes, so
  // loading writes nothing back.
  layingEditor_ = true;
  Edit1->setTextSjis(SG1.cell(col, row));
  layingEditor_ = false;
  FitEdit1Width();
  Edit1->end(false);
  // The category-mark column takes no input-method composition, and its text is selected so a
  // keystroke replaces it.
  if (col == kSlipColCategoryMark) {
    Edit1->setAttribute(Qt::WA_InputMethodEnabled, false);
    Edit1->selectAll();
  } else {
    Edit1->setAttribute(Qt::WA_InputMethodEnabled, true);
  }
  StackOverView(EditP, SG1View);
  EditP->show();
  Edit1->setFocus();
}

void TVELMORAN::INP_NUMERIC(int, int) {
  EditP->hide();
  const int col = SG1.col(), row = SG1.row();
  // The decimal length is set before the text, so the cell's value is shown with this column's
  // places.
  NumEdit1->setDecimalLength(NumericDecimalLength(col));
  const QScopedValueRollback<bool> placing(placingEditor_, true);
  SG1View->refresh();
  SG1View->scrollTo(SG1View->gridModel()->index(row - SG1View->gridModel()->headerRows(),
                                                 col - SG1View->gridModel()->headerCols()));
  const QRect r = SG1View->cellRect(col, row);
  const QPoint at = SG1View->mapTo(central_, r.topLeft());
  NumP->setGeometry(at.x(), at.y(), r.width(), r.height());
  NumEdit1->setGeometry(1, 1, std::max(r.width() - 2, 0), std::max(r.height() - 2, 0));
  NumEdit1->setText(std::string_view(SG1.cell(col, row)));
  StackOverView(NumP, SG1View);
  NumP->show();
  NumEdit1->TakeFocusAnew();
}

void TVELMORAN::ReLayEditor() {
  // Lays the open editor again on the current cell, for instance after a line operation or a width
  // change; with no editor open nothing is laid.
  if (!EditP->isHidden())
    INP_EDIT();
  else if (!NumP->isHidden())
    INP_NUMERIC();
}

void TVELMORAN::LayEditorForCell() {
  // A column with no editor leaves both panels as they are.
  switch (EditorForColumn(SG1.col())) {
    case SlipEditor::Text:
      INP_EDIT();
      break;
    case SlipEditor::Numeric:
      INP_NUMERIC();
      break;
    case SlipEditor::None:
      break;
  }
}

void TVELMORAN::FitEdit1Width() {
  const QRect r = SG1View->cellRect(SG1.col(), SG1.row());
  const int textWidth = Edit1->fontMetrics().horizontalAdvance(Edit1->text());
  // Text wider than the cell's inner width widens the box past the cell: a 100-wide cell with 120
  // of text gives a panel of 142 and an editor of 140, while 90 of text keeps the panel at 100 and
  // the editor at 98. The height is never changed.
  if (textWidth > r.width() - 2) {
    EditP->resize(textWidth + 22, EditP->height());
    Edit1->resize(textWidth + 20, Edit1->height());
  } else {
    EditP->resize(r.width(), EditP->height());
    Edit1->resize(std::max(r.width() - 2, 0), Edit1->height());
  }
}

void TVELMORAN::Edit1Change() {
  if (layingEditor_) return;
  const int col = SG1.col();
  // Text goes back only to columns TextWritableColumn accepts, with no recalculation here; the
  // width is fitted again in every case.
  if (TextWritableColumn(col)) SG1.setCell(col, SG1.row(), Edit1->textSjis());
  FitEdit1Width();
}

void TVELMORAN::NumEdit1Change() {
  const int col = SG1.col();
  // A change that reaches a non-numeric column is ignored.
  if (EditorForColumn(col) != SlipEditor::Numeric) return;
  SG1.setCell(col, SG1.row(), NumEdit1->Text());
  // The edited row is known only for this calculation, so an overflow warning can name it; it is
  // set back to -1 at once.
  editedRow_ = SG1.row();
  Keisan();
  editedRow_ = -1;
}

void TVELMORAN::MoveSlipCursor(int col, int row) {
  SG1.setCol(col);
  SG1.setRow(row);
  // Both panels are hidden before the move, so no editor stays on the old cell before the new one
  // is laid.
  EditP->hide();
  NumP->hide();
  SG1View->refresh();
  SG1View->setFocus();
  LayEditorForCell();
}

void TVELMORAN::ApplySlipMove(const SlipMove& m, bool numeric) {
  switch (m.kind) {
    // ClearCellThenType has already been handled by NumEdit1KeyDown, and Swallow only stops the
    // key.
    case SlipMove::None:
    case SlipMove::Swallow:
    case SlipMove::ClearCellThenType:
      return;
    case SlipMove::Search:
      HINMEI_KENSAKU();
      return;
    case SlipMove::Clear:
      // The editor is emptied as well as the cell, so its text cannot write the old value back.
      NumEdit1->setText(std::string_view());
      SG1.setCell(SG1.col(), SG1.row(), std::string());
      Keisan();
      return;
    case SlipMove::Row:
      // A row move keeps the column and lays the same kind of editor the key came from.
      SG1.setRow(m.row);
      SG1View->refresh();
      if (numeric) INP_NUMERIC(); else INP_EDIT();
      return;
    case SlipMove::Cell:
      break;
  }
  // Before the cursor leaves a numeric cell, the editor's text is stored in it.
  if (m.writeBack && EditorForColumn(SG1.col()) == SlipEditor::Numeric)
    SG1.setCell(SG1.col(), SG1.row(), NumEdit1->Text());
  if (m.appendRow) AppendNumberedRow(SG1);
  // With the parts panel open and the hook set, leaving the unit cost moves the cursor without
  // laying an editor and shows the parts instead.
  if (m.afterUnitCost && PartsPanelOpen == 1 && ShowPartsAfterUnitCost) {
    SG1.setCol(m.col);
    SG1.setRow(m.row);
    SG1View->refresh();
    NumP->hide();
    ShowPartsAfterUnitCost();
    return;
  }
  MoveSlipCursor(m.col, m.row);
}

bool TVELMORAN::Edit1KeyDown(QKeyEvent* e) {
  const SlipKey key = KeyOf(e);
  if (key == SlipKey::Other) return false;
  const int pos = Edit1->cursorPosition();
  // The last two values tell the key logic whether the caret is at the end with nothing selected,
  // and whether it is at the start.
  const SlipMove m = TextEditorKey(key, SG1.col(), SG1.row(), SG1.rowCount(), Sunpou->isChecked(),
                                   pos >= Edit1->text().size() && !Edit1->hasSelectedText(), pos == 0);
  ApplySlipMove(m, false);
  if (m.kind == SlipMove::Row && key == SlipKey::Up) Edit1->end(false);
  // Enter is never typed into the editor.
  return m.kind != SlipMove::None || key == SlipKey::Enter;
}

bool TVELMORAN::NumEdit1KeyDown(QKeyEvent* e) {
  const SlipKey key = KeyOf(e);
  if (key == SlipKey::Other) return false;
  const SlipMove m = NumericEditorKey(key, SG1.col(), SG1.row(), SG1.rowCount(), Sunpou->isChecked());
  if (m.kind == SlipMove::ClearCellThenType) {
    SG1.setCell(SG1.col(), SG1.row(), std::string());
    Keisan();
    // The cell is emptied and the totals recalculated first, and then the key still goes to the
    // editor.
    return false;  // the editor removes the character and writes the rest back
  }
  ApplySlipMove(m, true);
  return m.kind != SlipMove::None;
}

bool TVELMORAN::SG1KeyDown(QKeyEvent* e) {
  // Control sets the editor mode and Escape clears it; both keys still go on to the grid.
  if (e->key() == Qt::Key_Control) {
    SG1EditorMode = true;
    return false;
  }
  if (e->key() == Qt::Key_Escape) {
    SG1EditorMode = false;
    return false;
  }
  // Only Enter is handled here; GridEnterKey gives the next cell, and a new numbered line is added
  // when it asks for one.
  if (KeyOf(e) != SlipKey::Enter) return false;
  const SlipMove m = GridEnterKey(SG1.col(), SG1.row(), SG1.rowCount());
  if (m.appendRow) AppendNumberedRow(SG1);
  MoveSlipCursor(m.col, m.row);
  return true;
}

bool TVELMORAN::FormMouseWheel(QObject* o, QEvent* e) {
  auto* w = qobject_cast<QWidget*>(o);
  if (!w || w->window() != this) return false;
  for (QWidget* p = w; p; p = p->parentWidget())
    if (qobject_cast<QComboBox*>(p)) return true;  // over a combo box the wheel does nothing
  // The file panel, the parts grid and the customer list move their own rows.
  if (Within(w, Panel1)) return false;
  QWidget* focus = QApplication::focusWidget();
  // With the focus in the parts grid or the customer list, the wheel goes to them.
  if (Within(focus, SG2View) || Within(focus, SG_KView)) return false;
  bool overRowControl = false;
  for (QWidget* p = w; p && p != this; p = p->parentWidget())
    if (qobject_cast<QAbstractItemView*>(p) || qobject_cast<QLineEdit*>(p) || qobject_cast<QFrame*>(p))
      overRowControl = true;
  // The wheel moves slip lines only over an item view, a line edit or a frame inside this window;
  // anywhere else it is swallowed.
  if (!overRowControl) return true;
  const int delta = static_cast<QWheelEvent*>(e)->angleDelta().y();
  if (delta == 0) return true;
  const int row = SG1.row();
  // Turning the wheel toward the user gives a negative delta and moves one line down, stopping at
  // the last line; turning it away moves up, stopping at row 1: from row 1 a delta of +120 stays
  // at row 1.
  if (delta < 0 && row < SG1.rowCount() - 1) SG1.setRow(row + 1);
  if (delta > 0 && row > 1) SG1.setRow(row - 1);
  SG1View->refresh();
  // The editor is laid again even when the row did not change.
  LayEditorForCell();
  return true;
}

// ---------------------------------------------------------------- grid commands

void TVELMORAN::SG11Click() {
  // Ignored while the window is hidden. Otherwise a click on the grid toggles: an open editor is
  // closed and the focus goes to NAME1, and with none open the grid takes the focus and an editor
  // is laid.
  if (!isVisible()) return;
  if (EditorOpen()) {
    EditP->hide();
    NumP->hide();
    NAME1->setFocus();
  } else {
    SG1View->setFocus();
    LayEditorForCell();
  }
}

void TVELMORAN::SG1MouseUp() { LayEditorForCell(); }

void TVELMORAN::SG1RowMoved() {
  SG1View->setFocus();
  // Dragging changes line order, so the numbers are given again in the new order.
  RenumberLines(SG1);
}

void TVELMORAN::SunpouClick() {
  const bool shown = Sunpou->isChecked();
  // Column 3 of both grids is set to -1 in either state; checking the box narrows column 2 and
  // gives column 4 a width, and the open editor is laid again to fit the new widths.
  SG1.setColWidth(2, shown ? 305 : 516);
  SG1.setColWidth(3, -1);
  SG1.setColWidth(4, shown ? 210 : -1);
  SG2.setColWidth(2, shown ? 225 : 466);
  SG2.setColWidth(3, -1);
  SG2.setColWidth(4, shown ? 180 : -1);
  SG1View->refresh();
  SG2View->refresh();
  ReLayEditor();
}

void TVELMORAN::INS_SG1() {
  // Inserting a line adds no amount, so there is no recalculation here, unlike a deletion.
  InsertLine(SG1);
  ReLayEditor();
}

void TVELMORAN::DEL_SG1() {
  DeleteLine(SG1);
  // A deleted line's amounts leave the totals, so the slip is recalculated before the editor comes
  // back.
  Keisan();
  ReLayEditor();
}

void TVELMORAN::N2Click() { INS_SG1(); }

void TVELMORAN::N13Click() {
  INS_SG1();
  // This menu's insert moves the cursor down one line, onto the line below the new one.
  SG1.setRow(SG1.row() + 1);
  ReLayEditor();
}

void TVELMORAN::N1Click() { DEL_SG1(); }

void TVELMORAN::N14Click() {
  DEL_SG1();
  ReLayEditor();
}

// Copies the whole current line as text to the clipboard.
void TVELMORAN::N5Click() { SetClipboardText(LineClipboardText(SG1, SG1.row())); }

void TVELMORAN::N16Click() {
  N5Click();
  ReLayEditor();
}

void TVELMORAN::N6Click() {
  // A paste that PasteLine refuses changes no totals and reports the refusal instead.
  if (!PasteLine(SG1, SG1.row(), ClipboardEntry(false))) return RefuseNoNumberPaste();
  Keisan();
}

void TVELMORAN::N15Click() {
  if (!PasteLine(SG1, SG1.row(), ClipboardEntry(false))) return RefuseNoNumberPaste();
  Keisan();
  ReLayEditor();
}

void TVELMORAN::RefuseNoNumberPaste() {
  Beep();
  ShowWarning(sj("数量・単価・原単価に数値でないものがあるため、貼り付けできません。\r\nError(652)"));
}

void TVELMORAN::N7Click() {
  SetClipboardText(SG1.cell(SG1.col(), SG1.row()));
  ReLayEditor();
}

void TVELMORAN::N9Click() {
  const std::string text = ClipboardEntry(true);  // a cell is one line, as its editor
  // Text columns take any pasted text; a numeric column takes only text NumberCellText accepts.
  if (EditorForColumn(SG1.col()) == SlipEditor::Numeric && !NumberCellText(text)) return RefuseNoNumberPaste();
  SG1.setCell(SG1.col(), SG1.row(), text);
  Keisan();
  ReLayEditor();
}

void TVELMORAN::N12Click() {
  // The cell's text goes to the clipboard before the cell is emptied, as a cut.
  SetClipboardText(SG1.cell(SG1.col(), SG1.row()));
  SG1.setCell(SG1.col(), SG1.row(), std::string());
  Keisan();
  ReLayEditor();
}

void TVELMORAN::N59Click() {
  // Toggling the exempt mark changes which amounts are taxed, so the totals are recalculated.
  ToggleExemptMark(SG1, SG1.row());
  Keisan();
  Beep();
}

void TVELMORAN::SpeedButton62Click() {
  // Both editors are closed first, so none shows a name from before the change.
  EditP->hide();
  NumP->hide();
  NAME1->setFocus();
  IndentItemNames(SG1);
  Beep();
}

void TVELMORAN::SpeedButton63Click() {
  EditP->hide();
  NumP->hide();
  NAME1->setFocus();
  UnindentItemNames(SG1);
  Beep();
}

void TVELMORAN::SpeedButton61Click() {
  NumberItemNames(SG1);
  Beep();
}

// ---------------------------------------------------------------- rate conversion

void TVELMORAN::N24Click() {
  RateConversionHooks hooks;
  // The hooks let the conversion recalculate, show a converted price in the numeric editor and
  // close the editors, without knowing this window.
  hooks.keisan = [this] { Keisan(); };
  hooks.showPrice = [this](const std::string& price) { NumEdit1->setText(std::string_view(price)); };
  hooks.focusName1 = [this] {
    EditP->hide();
    NumP->hide();
    NAME1->setFocus();
  };
  // The window's visibility and whether an editor is open are passed in, so the conversion can
  // choose its path.
  vm::N24Click(SG1, toSjis(KAKERITU->text()), toSjis(MARUME->text()), isVisible(), EditorOpen(), hooks);
}

void TVELMORAN::KAKERITU_ALL() {
  RateConversionHooks hooks;
  hooks.keisan = [this] { Keisan(); };
  hooks.focusName1 = [this] {
    EditP->hide();
    NumP->hide();
    NAME1->setFocus();
  };
  // The bulk conversion gets no price hook, so nothing is shown in the numeric editor.
  vm::KAKERITU_ALL(SG1, toSjis(KAKERITU->text()), toSjis(MARUME->text()), hooks);
}

// ---------------------------------------------------------------- item-name search

void TVELMORAN::HINMEI_KENSAKU() {
  // An empty editor starts no search; otherwise the selected text is the key when there is a
  // selection, and the whole text when there is not.
  if (Edit1->text().isEmpty()) return;
  const std::string key = toSjis(Edit1->hasSelectedText() ? Edit1->selectedText() : Edit1->text());
  const ItemSearchOutcome outcome = [&] {
    // The wait cursor lives only for the search, so it is gone before any message box appears.
    const WaitCursor busy;
    return ItemNameSearch(ProgramFile(kSeikyuu2Db), key, Sunpou->isChecked(), SGS, Store.slipIndex());
  }();
  // A missing database ends the search without a message.
  if (outcome == ItemSearchOutcome::NoFile) return;
  if (outcome == ItemSearchOutcome::Failed) {
    QApplication::processEvents();
    dialogs().message("Error(629)", MsgIcon::Question, MsgButtons::Ok);
    QApplication::processEvents();
    return;
  }
  // The result grid takes the item-name width from column 2 and the size width from column 4 of
  // the slip grid.
  SGS.setColWidth(2, SG1.colWidth(2));
  SGS.setColWidth(3, SG1.colWidth(4));
  int width = 27;
  // The view is 27 wider than its columns, and a negative width counts as 0: widths 100, 200 and
  // -1 give 327. The view is then centred across the window at a fixed top and height.
  for (int c = 0; c < SGS.colCount(); ++c) width += std::max(SGS.colWidth(c), 0);
  SGSView->setGeometry((this->width() - width) / 2, 70, width, 338);
  SGSView->refresh();
  SGSView->raise();
  SGSView->show();
  SGSView->setFocus();
}

}  // namespace vm
