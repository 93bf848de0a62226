// TVELMORAN: the customer master in the slip header, the customer list SG_K with its search
// panel, and the postal-code lookup with its pick list SGU. The rules are the plain functions of
// customermaster.h, customersearch.h and customerzip.h; here the controls are copied into a
// CustomerHeader and back, and the list and panels are shown, placed and focused.
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QToolButton>

#include "controls/compostring.h"
#include "platform/dialogs.h"
#include "platform/errorguard.h"
#include "platform/gridview.h"
#include "platform/sjis.h"
#include "platform/waitcursor.h"
#include "settings/gridhelpers.h"
#include "customers/customersearch.h"
#include "customers/customerzip.h"
#include "slipentry/mainwindow.h"
#include "store/sessioncopies.h"

namespace vm {

namespace {

// Unpacks a colour kept with red in the low byte and blue in the third, e.g. 0xFEFEE9 gives red
// 0xE9, green 0xFE and blue 0xFE, which is the colour of kLightCyanSheet; FocusColor is read this
// way for the header fields and the search panel.
QColor Bgr(uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

// Header fields are compared and stored in the encoding toSjis gives, so all reads of line edits
// go through here.
std::string Text(const QLineEdit* e) { return toSjis(e->text()); }
// Writes only when the text differs, so a field that already shows the value keeps its cursor
// position and undo history, which QLineEdit::setText would reset.
void SetText(QLineEdit* e, const std::string& sjis) {
  if (Text(e) != sjis) e->setText(fromSjis(sjis));
}

// The resting background of KAISIBI, restored on focus-out in place of the focus colour.
const char* const kLightCyanSheet = "background: #E9FEFE;";  // $FEFEE9

// Lets a lambda act as an event filter; whatever the function returns is the filter's answer, so
// true swallows the event.
class CustomerFilter : public QObject {
 public:
  CustomerFilter(QObject* parent, std::function<bool(QObject*, QEvent*)> f) : QObject(parent), f_(std::move(f)) {}
  bool eventFilter(QObject* o, QEvent* e) override { return f_(o, e); }

 private:
  std::function<bool(QObject*, QEvent*)> f_;
};

}  // namespace

// ---------------------------------------------------------------- header as data

CustomerHeader TVELMORAN::ReadHeader() const {
  // Each call builds a fresh copy of the controls; the customer rules edit the copy, and only
  // WriteHeader puts results back on screen.
  CustomerHeader h;
  h.KCODE = Text(KCODE);
  h.FURI = Text(FURI);
  h.NAME1 = Text(NAME1);
  h.NAME2 = Text(NAME2);
  h.YUBIN = Text(YUBIN);
  h.ADD1 = Text(ADD1);
  h.ADD2 = Text(ADD2);
  h.KEISYOU = toSjis(KEISYOU->currentText());
  h.KTANTO = Text(KTANTO);
  h.Tel = Text(Tel);
  h.FAX = Text(FAX);
  // currentIndex is -1 when a combo box has no current item; clamping turns that into 0, so the
  // header always holds a usable index.
  h.RoundingItem = std::max(ComboBox1->currentIndex(), 0);
  h.SOTOZEI = SOTOZEI->isChecked();
  h.UTIZEI = UTIZEI->isChecked();
  h.HIKAZEI = HIKAZEI->isChecked();
  h.IKKATU = std::max(IKKATU->currentIndex(), 0);
  h.SIMEBI = Text(SIMEBI);
  h.KZAN = KZAN->Text();
  h.SZAN = SZAN->Text();
  h.KAISIBI = Text(KAISIBI);
  h.DTP5 = fromQDate(DTP5->date());
  return h;
}

// Each field is written only when it differs from the control, so values the rule left alone are
// not set again.
void TVELMORAN::WriteHeader(const CustomerHeader& h) {
  SetText(KCODE, h.KCODE);
  SetText(FURI, h.FURI);
  SetText(NAME1, h.NAME1);
  SetText(NAME2, h.NAME2);
  SetText(YUBIN, h.YUBIN);
  SetText(ADD1, h.ADD1);
  SetText(ADD2, h.ADD2);
  // KEISYOU is edited as text, so a title that is not among its listed items still shows.
  if (toSjis(KEISYOU->currentText()) != h.KEISYOU) KEISYOU->setEditText(fromSjis(h.KEISYOU));
  SetText(KTANTO, h.KTANTO);
  SetText(Tel, h.Tel);
  SetText(FAX, h.FAX);
  SetText(SIMEBI, h.SIMEBI);
  if (KZAN->Text() != h.KZAN) KZAN->setText(std::string_view(h.KZAN));
  if (SZAN->Text() != h.SZAN) SZAN->setText(std::string_view(h.SZAN));
  SetText(KAISIBI, h.KAISIBI);
  // Set from here, not chosen by the user: the tax-setting rules do not run.
  const QSignalBlocker b1(IKKATU), b2(SOTOZEI), b3(UTIZEI), b4(HIKAZEI), b5(ComboBox1), b6(DTP5);
  ComboBox1->setCurrentIndex(h.RoundingItem);
  IKKATU->setCurrentIndex(h.IKKATU);
  // Exactly one tax button is chosen: UTIZEI wins if both UTIZEI and HIKAZEI are set, and with
  // neither set SOTOZEI is checked.
  if (h.UTIZEI)
    UTIZEI->setChecked(true);
  else if (h.HIKAZEI)
    HIKAZEI->setChecked(true);
  else
    SOTOZEI->setChecked(true);
  // A zero date stands for no date here and leaves DTP5 unchanged.
  if (h.DTP5 != 0) DTP5->setDate(toQDate(h.DTP5));
}

// Gathers the header copy, the list SG_K, Store, the error flags, the rounding and conversion
// modes and a number-fetching callback for the rule functions; callers write h back after the rule
// has run.
CustomerMaster TVELMORAN::MasterOver(CustomerHeader& h) {
  return CustomerMaster{h,
                        SG_K,
                        Store,
                        DatabaseAbnormal,
                        RecordWriteError,
                        CurrentRoundingMode,
                        ConversionMode,
                        [this](std::string_view op) {
                          // Whatever BANGOU_DB_CALL leaves in result under the key "KOKYAKU" is
                          // returned, empty if it sets nothing.
                          std::string result;
                          BANGOU_DB_CALL("KOKYAKU", op, result);
                          return result;
                        }};
}

// ---------------------------------------------------------------- wiring

void TVELMORAN::WireCustomers() {
  // One filter serves the list, the pick list, its viewport and the header fields; CustomerEvent
  // tells them apart by the watched object.
  customerFilter_ = new CustomerFilter(this, [this](QObject* o, QEvent* e) { return CustomerEvent(o, e); });

  // The customer list.
  SG_KView->setSelectionBehavior(QAbstractItemView::SelectRows);
  SG_KView->setCellStyler([this](int c, int r, CellStyle& s) { StyleCustomerListCell(SG_K, c, r, s); });
  SG_KView->installEventFilter(customerFilter_);
  // Double-click here and Enter in CustomerEvent both load the current row through SG_KDblClick.
  connect(SG_KView, &QAbstractItemView::doubleClicked, this, [this] { RunGuarded([this] { SG_KDblClick(); }); });
  // Every menu handler runs under RunGuarded, so an exception ends in the standard error box
  // rather than leaving the slot.
  auto item = [this](QMenu* menu, const char* name, const char* caption, void (TVELMORAN::*handler)()) {
    QAction* a = menu->addAction(QString::fromUtf8(caption));
    a->setObjectName(name);
    connect(a, &QAction::triggered, this, [this, handler] { RunGuarded([this, handler] { (this->*handler)(); }); });
    return a;
  };
  PopupMenu3 = new QMenu(this);
  PopupMenu3->setObjectName("PopupMenu3");
  item(PopupMenu3, "MenuItem3", "閉じる", &TVELMORAN::MenuItem3Click);
  item(PopupMenu3, "N71", "顧客名で並べ替え", &TVELMORAN::N71Click);
  item(PopupMenu3, "N94", "顧客コードで並べ替え", &TVELMORAN::N94Click);
  PopupMenu3->addSeparator();
  item(PopupMenu3, "MenuItem6", "顧客削除", &TVELMORAN::MenuItem6Click);
  // The list's own items come first; continuous printing adds its items after them.
  const QList<QAction*> existing = SG_KView->actions();
  // Inserting before the first existing action puts these items first; with no actions yet,
  // nullptr appends them. Either order of wiring against WireContinuousPrint therefore gives these
  // items, then its separator and print items.
  SG_KView->insertActions(existing.isEmpty() ? nullptr : existing.first(), PopupMenu3->actions());
  SG_KView->setContextMenuPolicy(Qt::ActionsContextMenu);

  // KCODE: read-only, its menu converts the header.
  PopupMenu4 = new QMenu(this);
  PopupMenu4->setObjectName("PopupMenu4");
  item(PopupMenu4, "N96", "「諸口」を作成する", &TVELMORAN::N96Click);
  item(PopupMenu4, "N93", "顧客新規登録に変換する", &TVELMORAN::N93Click);
  KCODE->setContextMenuPolicy(Qt::CustomContextMenu);
  // The menu opens where the user clicked, mapped from KCODE's coordinates to the screen.
  connect(KCODE, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { PopupMenu4->popup(KCODE->mapToGlobal(p)); });
  KCODE->setAttribute(Qt::WA_InputMethodEnabled, false);

  connect(SpeedButton50, &QToolButton::clicked, this, [this] { RunGuarded([this] { SpeedButton50Click(); }); });
  // The bulk conversion calls this: it counts as registered only when KCODE afterwards holds a
  // code FindCode finds in SG_K. With NAME1 empty, SpeedButton50Click does nothing, so the answer
  // depends on whatever KCODE held before.
  RegisterHeaderCustomer = [this] {
    SpeedButton50Click();
    const std::string code = Text(KCODE);
    return !code.empty() && FindCode(SG_K, code) >= 0;
  };

  // Reading capture of NAME1 into FURI.
  CompoString1 = new TCompoString(this);
  CompoString1->setObjectName("CompoString1");
  CompoString1->setControl(NAME1);
  // The reading goes in with a fresh header copy, and only FURI is written back, so no other field
  // is rewritten.
  connect(CompoString1, &TCompoString::compositionStr, this, [this](const std::string& reading) {
    RunGuarded([this, reading] {
      CustomerHeader h = ReadHeader();
      CompoString1CompositionStr(h, reading);
      SetText(FURI, h.FURI);
    });
  });

  // Field rules.
  for (QWidget* w : {static_cast<QWidget*>(NAME1), static_cast<QWidget*>(YUBIN), static_cast<QWidget*>(ADD1),
                     static_cast<QWidget*>(ADD2), static_cast<QWidget*>(Tel), static_cast<QWidget*>(FAX),
                     static_cast<QWidget*>(KTANTO), static_cast<QWidget*>(KAISIBI),
                     static_cast<QWidget*>(ComboBox1), static_cast<QWidget*>(KEISYOU),
                     static_cast<QWidget*>(Tanto), static_cast<QWidget*>(Basyo), static_cast<QWidget*>(Kigen)})
    w->installEventFilter(customerFilter_);
  for (QLineEdit* e : {YUBIN, Tel, FAX}) e->setAttribute(Qt::WA_InputMethodEnabled, false);
  // 追加 and 削除 of the list combo boxes act on the box entered last; opening their menu (or
  // the box's own list) does not leave it.
  auto entered = std::make_shared<QPointer<QComboBox>>();
  // Remembers the combo box entered last; a focus-out to a popup, such as the box's own list or
  // comboMenu, keeps it, any other focus-out clears it, so 追加 and 削除 then receive a null pointer.
  auto* comboFocus = new CustomerFilter(this, [entered](QObject* o, QEvent* e) {
    if (e->type() == QEvent::FocusIn) {
      *entered = qobject_cast<QComboBox*>(o);
    } else if (e->type() == QEvent::FocusOut && *entered == o &&
               static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason) {
      *entered = nullptr;
    }
    // Returning false lets the boxes still handle their focus events.
    return false;
  });
  auto* comboMenu = new QMenu(this);
  comboMenu->setObjectName("ComboMenu");
  // The shared QPointer is the one the focus filter updates, and it becomes null by itself if the
  // box is destroyed.
  auto comboItem = [this, comboMenu, entered](const char* name, const char* caption, void (*handler)(QComboBox*)) {
    QAction* a = comboMenu->addAction(QString::fromUtf8(caption));
    a->setObjectName(name);
    connect(a, &QAction::triggered, this, [entered, handler] { RunGuarded([entered, handler] { handler(entered->data()); }); });
  };
  comboItem("N23", "追加", &vm::N23Click);
  comboItem("Delete1", "削除", &vm::Delete1Click);
  for (QComboBox* c : {KEISYOU, Tanto, Basyo, Kigen}) {
    c->installEventFilter(comboFocus);
    // An editable box receives right clicks on its line edit, so the menu is attached there;
    // otherwise on the box itself.
    QWidget* target = c->lineEdit() ? static_cast<QWidget*>(c->lineEdit()) : static_cast<QWidget*>(c);
    target->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(target, &QWidget::customContextMenuRequested, this,
            [comboMenu, target](const QPoint& p) { comboMenu->popup(target->mapToGlobal(p)); });
  }
  // At most two characters, each a digit or '.': "25" and "" pass, "255" does not.
  SIMEBI->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9.]{0,2}"), SIMEBI));
  // The balances: no beep for a refused key, no input method, passed over by Tab and Enter.
  for (TSaNumEdit* e : {KZAN, SZAN}) {
    e->setErrorBeep(false);
    e->setAttribute(Qt::WA_InputMethodEnabled, false);
    e->setFocusPolicy(Qt::ClickFocus);
  }
  if (QCalendarWidget* cal = DTP5->calendarWidget()) {
    // A single click and activation (double click or Enter) both write the date into KAISIBI as
    // yyyy/MM/dd.
    auto pick = [this](const QDate& d) { KAISIBI->setText(fromSjis(FormatDateTime("yyyy/MM/dd", fromQDate(d)))); };
    connect(cal, &QCalendarWidget::clicked, this, pick);
    connect(cal, &QCalendarWidget::activated, this, pick);
    // The picker is only its calendar button: a date typed into it shows, and is kept, in KAISIBI.
    connect(DTP5, &DatePicker::dateTyped, this, pick);
  }

  // The search panel (Panel11) over the list.
  SpeedButton38->setToolTip(QString::fromUtf8("50音ボタンのON/OFF"));
  connect(SpeedButton38, &QToolButton::clicked, this, [this] { RunGuarded([this] { SpeedButton38Click(); }); });
  // Nothing leaves the list as it is; otherwise the list moves beside a panel that stays open,
  // then is shown, refreshed and focused.
  SearchPanel->onSearched = [this](SearchOutcome outcome, bool hidePanel) {
    if (outcome == SearchOutcome::Nothing) return;
    if (!hidePanel && SearchPanel->isVisible())
      SG_KView->move(ListLeftBesidePanel(SearchPanel->x(), SG_KView->width()), SG_KView->y());
    // Raising the list first and the panel after keeps the panel on top where they overlap.
    SG_KView->raise();
    if (SearchPanel->isVisible()) SearchPanel->raise();
    SG_KView->show();
    SG_KView->refresh();
    SG_KView->setFocus();
  };

  // The postal-code pick list.
  SGUView->setToolTip(QString::fromUtf8("マウス右クリックかESCで閉じる"));
  SGUView->setSelectionBehavior(QAbstractItemView::SelectRows);
  SGUView->setCellStyler([this](int c, int r, CellStyle& s) {
    s.textColor = Qt::black;
    // The first column is light cyan, the rest white; the current row turns yellow, overriding
    // both.
    s.background = c == 0 ? QColor(0xD7, 0xFF, 0xFF) : QColor(Qt::white);
    if (r == SGU.row()) s.background = QColor(Qt::yellow);
    s.align = (c == 0 ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter;
  });
  // Keys arrive at the view, while mouse releases arrive at its viewport, so both are watched.
  SGUView->installEventFilter(customerFilter_);
  SGUView->viewport()->installEventFilter(customerFilter_);
  connect(SGUView, &QAbstractItemView::doubleClicked, this, [this] { RunGuarded([this] { SGUDblClick(); }); });
}

// ---------------------------------------------------------------- events

int TVELMORAN::CustomerKeyDown(QKeyEvent* e, QWidget* focus) {
  // Returns 0 for Enter in a search-panel field other than Edit4 and S_BAN, 1 when the lookup took
  // the focus away, and -1 otherwise.
  const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
  // The search fields act on Enter themselves.
  if (enter && SearchPanel && SearchPanel->isAncestorOf(focus) && focus != Edit4 && focus != S_BAN) return 0;
  // Only Enter in YUBIN or ADD1 starts a postal-code lookup.
  if (!enter || (focus != YUBIN && focus != ADD1)) return -1;
  RunGuarded([this, focus] {
    if (focus == YUBIN)
      YUBINKeyDown();
    else
      ADD1KeyDown();
  });
  // The lookup may have taken the focus to the pick list: Enter then moves nothing more.
  return QApplication::focusWidget() == focus ? -1 : 1;
}

bool TVELMORAN::CustomerEvent(QObject* o, QEvent* e) {
  const QEvent::Type t = e->type();
  // Events returning true here are consumed and never reach the list itself.
  if (o == SG_KView && t == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      RunGuarded([this] { SG_KDblClick(); });
      return true;
    }
    if (k->key() == Qt::Key_Escape) {
      SG1View->setFocus();
      SG_KView->hide();
      return true;
    }
    // Space toggles the mark on the current row, the marks the continuous-print commands work on.
    if (k->key() == Qt::Key_Space || k->nativeVirtualKey() == 229) {
      ToggleCustomerMark(SG_K);
      SG_KView->refresh();
      SG_KView->viewport()->update();
      return true;
    }
    return false;
  }
  // Enter takes the picked row; Escape or a right-button release closes the list, giving focus to
  // YUBIN before hiding so it does not pass elsewhere.
  if ((o == SGUView || o == SGUView->viewport())) {
    if (t == QEvent::KeyPress) {
      auto* k = static_cast<QKeyEvent*>(e);
      if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
        RunGuarded([this] { SGUDblClick(); });
        return true;
      }
      if (k->key() == Qt::Key_Escape) {
        YUBIN->setFocus();
        SGUView->hide();
        return true;
      }
    } else if (t == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::RightButton) {
      YUBIN->setFocus();
      SGUView->hide();
      return true;
    }
    return false;
  }
  if (o == NAME1 && t == QEvent::MouseButtonDblClick) {
    RunGuarded([this] { NAME1DblClick(); });
    return true;
  }
  // On focus-in the box keeps its focus event, but ComboBox1Enter may send the focus on to NAME1;
  // clicks and keys are swallowed while RoundingRuleLocked holds.
  if (o == ComboBox1) {
    if (t == QEvent::FocusIn) {
      // A registered customer keeps its rounding rule.
      const CustomerHeader h = ReadHeader();
      if (ComboBox1Enter(h, SG_K)) NAME1->setFocus();
      return false;
    }
    if ((t == QEvent::MouseButtonPress || t == QEvent::KeyPress) && RoundingRuleLocked(ReadHeader(), SG_K)) return true;
    return false;
  }
  if (t == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    // The list combo boxes do not move their selection by keyboard.
    if ((o == KEISYOU || o == Tanto || o == Basyo || o == Kigen) && (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down))
      return true;
    if (o == KAISIBI) {
      // The date is picked with DTP5; Delete and Backspace empty the whole field.
      if (k->key() == Qt::Key_Delete || k->key() == Qt::Key_Backspace) {
        KAISIBI->clear();
        return true;
      }
      // Enter and '.' reach KAISIBI untouched.
      if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter || k->text() == ".") return false;
      // Typed characters are refused; keys that type nothing (Tab, Shift+Tab) act as anywhere.
      const QString typed = k->text();
      // Swallows any key whose text starts with a printable character, e.g. "5" or "a"; Tab and
      // arrows type nothing and pass.
      return !typed.isEmpty() && typed.front().isPrint();
    }
    return false;
  }
  if (t == QEvent::FocusIn || t == QEvent::FocusOut) {
    const bool in = t == QEvent::FocusIn;
    if (o == KAISIBI) {
      // KAISIBI's resting colour is a stylesheet, so its focus colour must be one too; a palette
      // would not override it.
      KAISIBI->setStyleSheet(in ? QString("background: %1;").arg(Bgr(FocusColor).name()) : QString(kLightCyanSheet));
    } else if (auto* edit = qobject_cast<QLineEdit*>(o)) {
      QPalette pal = edit->palette();
      // Other watched line edits switch the palette's Base between the focus colour and white;
      // combo boxes are not QLineEdit and keep theirs.
      pal.setColor(QPalette::Base, in ? Bgr(FocusColor) : QColor(Qt::white));
      edit->setPalette(pal);
    }
  }
  return false;
}

// ---------------------------------------------------------------- the list

void TVELMORAN::ShowCustomerList() {
  // Raising the panel after the list keeps the panel in front where they overlap.
  SG_KView->raise();
  if (SearchPanel->isVisible()) SearchPanel->raise();
  SG_KView->show();
  SG_KView->refresh();
  SG_KView->setFocus();
}

void TVELMORAN::NAME1DblClick() { ShowCustomerList(); }

void TVELMORAN::N19Click() {
  // Toggles the list; hiding returns focus to the slip grid first.
  if (SG_KView->isVisible()) {
    SG1View->setFocus();
    SG_KView->hide();
  } else {
    NAME1DblClick();
  }
}

void TVELMORAN::SG_KDblClick() {
  // A row with an empty code cell, such as an empty row, loads nothing.
  if (SG_K.cell(kKCode, SG_K.row()).empty()) return;
  NAME1->setFocus();
  CustomerHeader h = ReadHeader();
  CustomerMaster m = MasterOver(h);
  const LoadOutcome out = vm::SG_KDblClick(m, SG_K.row());
  // Nothing writes nothing; Failed still writes the header but keeps the list open and skips
  // Keisan; Loaded also closes the list and the search panel.
  if (out == LoadOutcome::Nothing) return;
  WriteHeader(h);
  if (out == LoadOutcome::Loaded) {
    SG_KView->hide();
    SearchPanel->hide();
  }
  if (out != LoadOutcome::Failed) Keisan();
}

void TVELMORAN::SpeedButton50Click() {
  // An empty name registers nothing, and no copies are made.
  if (NAME1->text().isEmpty()) return;
  // The data files as they were at the start of the session, before the first registration.
  std::string copyError;
  // If the copies cannot be made, the warning shows and no registration happens.
  if (!MakeUnderscoreCopies(&copyError)) {
    ShowWarning(copyError);
    return;
  }
  CustomerHeader h = ReadHeader();
  CustomerMaster m = MasterOver(h);
  const RegisterResult r = vm::SpeedButton50Click(m);
  if (r == RegisterResult::Nothing) return;
  WriteHeader(h);
  SG_KView->refresh();
}

void TVELMORAN::MenuItem6Click() {
  CustomerHeader h = ReadHeader();
  CustomerMaster m = MasterOver(h);
  // Only after a deletion is KCODE cleared and the list shown and focused again.
  if (!vm::MenuItem6Click(m, SG_K.row())) return;
  KCODE->clear();
  ShowCustomerList();
}

void TVELMORAN::MenuItem3Click() {
  NAME1->setFocus();
  SG_KView->hide();
}

void TVELMORAN::N71Click() {
  SORT3(SG_K, kKName);
  SG_KView->refresh();
}

void TVELMORAN::N94Click() {
  SORT_NUMERIC(SG_K, kKCode);
  SG_KView->refresh();
}

void TVELMORAN::N96Click() {
  CustomerHeader h = ReadHeader();
  CustomerMaster m = MasterOver(h);
  // The header is written only when the rule reports success.
  if (vm::N96Click(m)) WriteHeader(h);
}

void TVELMORAN::N93Click() {
  CustomerHeader h = ReadHeader();
  // The header copy is never written back; only KCODE is cleared on success.
  if (vm::N93Click(h)) KCODE->clear();
}

void TVELMORAN::SpeedButton38Click() {
  // The focus colour is handed over on every toggle, so a changed FocusColor takes effect.
  SearchPanel->focusColor = Bgr(FocusColor);
  SearchPanel->toggle();
  if (!SearchPanel->isVisible()) return;
  // When the panel opens, the list moves beside it and Edit4, if present, takes the focus.
  SG_KView->move(ListLeftBesidePanel(SearchPanel->x(), SG_KView->width()), SG_KView->y());
  if (Edit4) Edit4->setFocus();
}

// ---------------------------------------------------------------- postal codes

namespace {

void ApplyZipResult(TVELMORAN& w, const ZipResult& r) {
  switch (r.action) {
    case ZipAction::ShowList:
      // The rule supplies the pick list's position and size; Filled and None leave focus where it
      // is.
      w.SGUView->setGeometry(r.layout.left, r.layout.top, r.layout.width, r.layout.height);
      w.SGUView->refresh();
      w.SGUView->raise();
      w.SGUView->show();
      w.SGUView->setFocus();
      break;
    case ZipAction::FocusYubin: w.YUBIN->setFocus(); break;
    case ZipAction::FocusAdd1: w.ADD1->setFocus(); break;
    case ZipAction::Filled:
    case ZipAction::None: break;
  }
}

}  // namespace

void TVELMORAN::YUBINKeyDown() {
  // Any earlier pick list is hidden and the slip grid repainted before a new lookup.
  SGUView->hide();
  SG1View->viewport()->update();
  ZipFields f{Text(YUBIN), Text(ADD1)};
  const QFontMetrics fm(SGUView->font());
  // The callback measures text in pixels in the pick list's font, which the rule uses for the
  // layout.
  const ZipResult r = vm::YUBINKeyDown(f, SGU, [&fm](const std::string& s) { return fm.horizontalAdvance(fromSjis(s)); });
  SetText(YUBIN, f.YUBIN);
  SetText(ADD1, f.ADD1);
  ApplyZipResult(*this, r);
}

void TVELMORAN::ADD1KeyDown() {
  // An empty address starts no lookup.
  if (ADD1->text().isEmpty()) return;
  ZipFields f{Text(YUBIN), Text(ADD1)};
  const QFontMetrics fm(SGUView->font());
  ZipResult r;
  {
    const WaitCursor busy;  // while the dictionary is read
    r = vm::ADD1KeyDown(f, SGU, ZipHitFlag, [&fm](const std::string& s) { return fm.horizontalAdvance(fromSjis(s)); });
  }
  SG1View->viewport()->update();
  // The pick list stays only when this lookup shows it again.
  if (r.action != ZipAction::ShowList) SGUView->hide();
  SetText(YUBIN, f.YUBIN);
  SetText(ADD1, f.ADD1);
  ApplyZipResult(*this, r);
}

void TVELMORAN::SGUDblClick() {
  ZipFields f{Text(YUBIN), Text(ADD1)};
  // If the rule takes nothing from the row, the fields and the list stay as they are.
  if (!vm::SGUDblClick(f, SGU, SGU.row())) return;
  SetText(YUBIN, f.YUBIN);
  SetText(ADD1, f.ADD1);
  // Focus moves to YUBIN before the list hides, so hiding the focused list does not pass focus
  // elsewhere.
  YUBIN->setFocus();
  SGUView->hide();
}

}  // namespace vm
