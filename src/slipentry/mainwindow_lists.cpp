// The main window's lists of stored slips: the sales list SGG, the customer history SGR, the
// item search results SGS as a source of lines and slips, and the slip searches of the search
// panel. The lists themselves are built in sliplists.{h,cpp}; here they are shown, painted
// and wired to the slip.
#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>

#include "platform/dialogs.h"
#include "platform/errorguard.h"
#include "platform/gridview.h"
#include "platform/numfmt.h"
#include "platform/sjis.h"
#include "platform/waitcursor.h"
#include "controls/sanumedit.h"
#include "slipentry/mainwindow.h"
#include "sliplists/sliplists.h"
#include "store/records.h"

namespace vm {

namespace {

// Unpacks a colour stored with red in the low byte, green in the next and blue in the third; the
// top byte is ignored. For example, 0x00FF8000 gives red 0x00, green 0x80 and blue 0xFF.
QColor Bgr(uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

// Edit text goes through toSjis because the list builders and the store take byte strings.
std::string Text(const QLineEdit* e) { return toSjis(e->text()); }

// Sends every event of the watched objects to one callback; a true return from the callback
// swallows the event.
class ListsFilter : public QObject {
 public:
  ListsFilter(QObject* parent, std::function<bool(QObject*, QEvent*)> f) : QObject(parent), f_(std::move(f)) {}
  bool eventFilter(QObject* o, QEvent* e) override { return f_(o, e); }

 private:
  std::function<bool(QObject*, QEvent*)> f_;
};

// The not-found message is shared by the number search, the item search menu and the name search,
// so all three read alike.
std::string NotFoundText(const std::string& number) {
  return sj("請求№ [ ") + number + sj(" ] は見つかりませんでした。");
}

}  // namespace

void TVELMORAN::WireLists() {
  SpeedButton45->setToolTip(QString::fromUtf8("売上データ一覧表のON/OFF"));
  SpeedButton31->setToolTip(QString::fromUtf8("顧客の販売履歴を表示します。"));
  auto on = [this](QToolButton* b, std::function<void()> f) {
    connect(b, &QToolButton::clicked, this, [f = std::move(f)] { RunGuarded(f); });
  };
  on(SpeedButton45, [this] { SpeedButton45Click(); });
  on(SpeedButton31, [this] { SpeedButton31Click(); });

  // The three lists select whole rows and paint by one scheme.
  const std::pair<GridView*, ListGrid> lists[] = {
      {SGGView, ListGrid::Sales}, {SGRView, ListGrid::History}, {SGSView, ListGrid::ItemSearch}};
  // One filter object serves the three views, their viewports and the two search edits. ListsEvent
  // tells them apart only by pointer, so any new widget given this filter needs its own case
  // there.
  listsFilter_ = new ListsFilter(this, [this](QObject* o, QEvent* e) { return ListsEvent(o, e); });
  for (const auto& [view, kind] : lists) {
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->installEventFilter(listsFilter_);
    // Mouse events arrive at the viewport, not at the view, so the right-button close of the sales
    // list needs the filter on the viewport as well.
    view->viewport()->installEventFilter(listsFilter_);
    StringGrid* grid = view->grid();
    view->setCellStyler([this, grid, kind = kind](int col, int row, CellStyle& s) {
      // When NumEdit1 does not exist yet, the looks are computed with 2 decimals.
      const ListCellLook look = LookOfListCell(kind, *grid, col, row, NumEdit1 ? NumEdit1->DecimalLength() : 2);
      s.text = fromSjis(look.text);
      s.textColor = Bgr(look.textColor);
      s.background = Bgr(look.background);
      // Any alignment other than Right or Centre falls back to left.
      const Qt::Alignment h = look.align == CellAlign::Right    ? Qt::AlignRight
                              : look.align == CellAlign::Centre ? Qt::AlignHCenter
                                                                : Qt::AlignLeft;
      // Vertical centring is added to every cell, whatever its horizontal alignment.
      s.align = h | Qt::AlignVCenter;
    });
  }
  connect(SGGView, &QAbstractItemView::doubleClicked, this, [this] { RunGuarded([this] { SGGDblClick(); }); });
  connect(SGRView, &QAbstractItemView::doubleClicked, this, [this] { RunGuarded([this] { SGRDblClick(); }); });
  connect(SGSView, &QAbstractItemView::doubleClicked, this, [this] { RunGuarded([this] { SGSDblClick(); }); });

  // The object name is set so that other code can find the action by name.
  auto menuItem = [this](QMenu* m, const char* name, const char* caption, std::function<void()> f) {
    QAction* a = m->addAction(QString::fromUtf8(caption));
    a->setObjectName(name);
    connect(a, &QAction::triggered, this, [f = std::move(f)] { RunGuarded(f); });
  };
  PopupMenu10 = new QMenu(this);
  PopupMenu10->setObjectName("PopupMenu10");
  menuItem(PopupMenu10, "N10", "閉じる", [this] { N10Click(); });
  menuItem(PopupMenu10, "N55", "伝票に一行読込み", [this] { N55Click(); });
  PopupMenu11 = new QMenu(this);
  PopupMenu11->setObjectName("PopupMenu11");
  menuItem(PopupMenu11, "MenuItem7", "閉じる", [this] { MenuItem7Click(); });
  menuItem(PopupMenu11, "MenuItem8", "請求№呼び出し", [this] { MenuItem8Click(); });
  // Only the history and item search lists get a context menu. The sales list instead closes on a
  // right-button release in ListsEvent.
  for (auto [view, menu] : {std::pair{SGRView, PopupMenu10}, std::pair{SGSView, PopupMenu11}}) {
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this,
            [view = view, menu = menu](const QPoint& at) { menu->popup(view->viewport()->mapToGlobal(at)); });
  }

  // The slip searches on the search panel, below its customer searches.
  QWidget* panel = Panel11;
  auto label = [panel](const char* text, int y) {
    auto* l = new QLabel(QString::fromUtf8(text), panel);
    // The labels are 162 wide at x 6, and each stands 18 pixels above its edit (484 above 502, 530
    // above 548).
    l->setGeometry(6, y, 162, 16);
  };
  label("伝票名前検索(部分検索可)", 484);
  Edit4 = new QLineEdit(panel);
  Edit4->setObjectName("Edit4");
  Edit4->setGeometry(6, 502, 128, 22);
  SpeedButton104 = new QToolButton(panel);
  SpeedButton104->setObjectName("SpeedButton104");
  SpeedButton104->setText(QString::fromUtf8("次"));
  SpeedButton104->setGeometry(138, 502, 30, 22);
  label("請求№検索", 530);
  S_BAN = new QLineEdit(panel);
  S_BAN->setObjectName("S_BAN");
  S_BAN->setAlignment(Qt::AlignCenter);
  S_BAN->setGeometry(6, 548, 128, 22);
  SpeedButton33 = new QToolButton(panel);
  SpeedButton33->setObjectName("SpeedButton33");
  SpeedButton33->setText(QString::fromUtf8("旧"));
  SpeedButton33->setGeometry(138, 548, 30, 22);
  // On the edits the filter only colours the background on focus; Enter is handled through
  // returnPressed below.
  for (QLineEdit* e : {Edit4, S_BAN}) e->installEventFilter(listsFilter_);
  connect(S_BAN, &QLineEdit::returnPressed, this, [this] { RunGuarded([this] { S_BANKeyDown(); }); });
  connect(Edit4, &QLineEdit::returnPressed, this, [this] { RunGuarded([this] { Edit4KeyDown(); }); });
  on(SpeedButton104, [this] { SpeedButton104Click(); });
  on(SpeedButton33, [this] { SpeedButton33Click(); });
}

bool TVELMORAN::ListsEvent(QObject* o, QEvent* e) {
  // For the search edits the filter only swaps the Base colour between FocusColor and white. It
  // returns false, so the edit still receives its focus event.
  if (o == Edit4 || o == S_BAN) {
    if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) {
      auto* edit = static_cast<QLineEdit*>(o);
      QPalette pal = edit->palette();
      pal.setColor(QPalette::Base, e->type() == QEvent::FocusIn ? Bgr(FocusColor) : QColor(Qt::white));
      edit->setPalette(pal);
    }
    return false;
  }
  if (e->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(e)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // Only Return, keypad Enter and Escape are taken. Every other key reaches the view for its
    // normal navigation.
    if (!enter && key != Qt::Key_Escape) return false;
    // In the sales list Enter opens the row's slip. Escape moves focus to NAME1 and then hides the
    // list.
    if (o == SGGView) {
      RunGuarded([this, enter] {
        if (enter) SGGDblClick();
        else {
          NAME1->setFocus();
          SGGView->hide();
        }
      });
      // Returning true keeps the view from also acting on the key.
      return true;
    }
    if (o == SGRView) {
      RunGuarded([this, enter] { enter ? SGRDblClick() : N10Click(); });
      return true;
    }
    if (o == SGSView) {
      RunGuarded([this, enter] { enter ? SGSDblClick() : MenuItem7Click(); });
      return true;
    }
    return false;
  }
  // A right-button release anywhere in the sales list closes it and returns focus to NAME1.
  if (e->type() == QEvent::MouseButtonRelease && o == SGGView->viewport() &&
      static_cast<QMouseEvent*>(e)->button() == Qt::RightButton) {
    NAME1->setFocus();
    SGGView->hide();
    return true;
  }
  return false;
}

int TVELMORAN::ListTextWidth(const std::string& text) const {
  // Measures text in the window's font, so the list builders can size their texts as they will
  // appear on screen.
  return QFontMetrics(font()).horizontalAdvance(fromSjis(text));
}

// ---------------------------------------------------------------- the sales list

void TVELMORAN::DATA_ITIRAN() {
  // Acts as a toggle: a visible list is hidden and is not rebuilt.
  if (!SGGView->isHidden()) {
    NAME1->setFocus();
    SGGView->hide();
    return;
  }
  // If the builder throws, built stays Failed, so an exception ends in the same Error(301) warning
  // as a reported failure.
  ListBuild built = ListBuild::Failed;
  try {
    const WaitCursor busy;
    built = BuildSalesList(Store, SGG, [this](const std::string& t) { return ListTextWidth(t); });
  } catch (const std::exception&) {
  }
  // The view is refreshed before the outcome is checked, so it shows whatever the grid now holds,
  // even after a failure.
  SGGView->refresh();
  if (built == ListBuild::Failed) {
    ShowWarning(sj("Error(301)"));
    return;
  }
  // NoFiles returns without any message and without moving the list.
  if (built == ListBuild::NoFiles) return;
  // Keeps x and width, and places the list at top 187 with height 464.
  SGGView->setGeometry(SGGView->x(), 187, SGGView->width(), 464);
}

void TVELMORAN::SpeedButton45Click() {
  if (!SGGView->isHidden()) {
    SGGView->hide();
    return;
  }
  // Opening the sales list hides the customer history, so only one of the two lists is shown.
  SGRView->hide();
  // Built at its first showing; afterwards each save rebuilds it.
  if (SGG.cell(kSggDate, 1).empty() && SGG.cell(kSggNumber, 1).empty()) DATA_ITIRAN();
  SGGView->raise();
  SGGView->show();
  SGGView->setFocus();
}

void TVELMORAN::SGGDblClick() {
  // A row whose number cell does not yield a number does nothing.
  const std::optional<int32_t> number = ListSlipNumber(SGG.cell(kSggNumber, SGG.row()));
  if (!number) return;
  // Passing false clears without the white-sheet question. A slip that is not found leaves a blank
  // slip, and the list is hidden all the same.
  SpeedButton11Click(false);
  DB_KENSAKU(*number);
  KCODE->setFocus();
  SGGView->hide();
}

// ---------------------------------------------------------------- the customer history

void TVELMORAN::SpeedButton31Click() {
  // The sales list is hidden even when this click only closes the history.
  SGGView->hide();
  if (!SGRView->isHidden()) {
    NAME1->setFocus();
    SGRView->hide();
    return;
  }
  if (KCODE->text().isEmpty()) {
    ShowInfo(sj("顧客コードがありません。"));
    return;
  }
  ListBuild built = ListBuild::Failed;
  try {
    const WaitCursor busy;
    // The builder gets the customer code, header cell (4,0) of the slip grid and SGR to fill.
    built = BuildCustomerHistory(Store, Text(KCODE), SG1.cell(4, 0), SGR,
                                 [this](const std::string& t) { return ListTextWidth(t); });
  } catch (const std::exception&) {
  }
  SGRView->refresh();
  if (built == ListBuild::Failed) {
    ShowWarning(sj("Error(401)"));
    return;
  }
  if (built == ListBuild::NoFiles) return;
  // Keeps x and width, and places the history at top 459 with height 191.
  SGRView->setGeometry(SGRView->x(), 459, SGRView->width(), 191);
  // Row 1 is selected, so Enter at once loads the first listed slip.
  SGR.setRow(1);
  SGRView->show();
  SGRView->raise();
  SGRView->setFocus();
}

void TVELMORAN::SGRDblClick() {
  const std::string& cell = SGR.cell(kSgrNumber, SGR.row());
  const std::optional<int32_t> number = ListSlipNumber(cell);
  if (!number) return;
  // The question names the slip number because loading clears the slip now shown.
  if (!AskYesNo(sj("請求№[ ") + cell + sj(" ]を読込みます。") + "\r\n" + sj("表示中のデータはクリアされます。")))
    return;
  SpeedButton11Click(false);
  DB_KENSAKU(*number);
  KCODE->setFocus();
  SGRView->hide();
}

void TVELMORAN::N10Click() {
  NAME1->setFocus();
  SGRView->hide();
}

void TVELMORAN::N55Click() {
  const int row = SGR.row();
  // A row without a date is not copied.
  if (SGR.cell(kSgrDate, row).empty()) return;
  INS_SG1();
  NAME1->setFocus();
  // Lets the focus change be handled before the copy writes into the slip.
  QApplication::processEvents();
  // The copy goes into whatever row of SG1 is current after INS_SG1 has run.
  CopyHistoryRowToSlip(SGR, row, SG1, SG1.row());
  // Keisan recomputes the totals with the new line, and then the slip grid takes focus on column
  // 5.
  Keisan();
  SG1.setCol(5);
  SG1View->setFocus();
}

// ---------------------------------------------------------------- the item search results

void TVELMORAN::SGSDblClick() {
  INS_SG1();
  // Unlike N55Click, there is no check on the row's contents before the line is inserted.
  CopySearchRowToSlip(SGS, SGS.row(), SG1, SG1.row());
  SG1.setCol(5);
  QApplication::processEvents();
  SG1View->setFocus();
  QApplication::processEvents();
}

void TVELMORAN::MenuItem7Click() {
  SG1View->setFocus();
  SGSView->hide();
}

void TVELMORAN::MenuItem8Click() {
  const std::string cell = SGS.cell(kSgsNumber, SGS.row());
  // A row with an empty number cell does nothing. A cell that is not a number is looked up as 0.
  if (cell.empty()) return;
  if (!AskYesNo(sj("現在のデータはクリアされます。\r\r読込みますか？"))) return;
  SpeedButton11Click(false);
  if (DB_KENSAKU(StrToIntDef(cell, 0))) {
    NAME1->setFocus();
    SGSView->hide();
  } else {
    ShowInfo(NotFoundText(cell));
  }
}

// ---------------------------------------------------------------- the slip searches

void TVELMORAN::S_BANKeyDown() {
  const std::string text = Text(S_BAN);
  int32_t number = 0;
  // An empty entry moves focus to the widget named CenterEdit1, if it exists. A non-number beeps
  // and warns, and only a number goes on to load.
  switch (ParseNumberSearch(text, number)) {
    case NumberInput::Empty:
      if (auto* code = findChild<QWidget*>("CenterEdit1")) code->setFocus();
      return;
    case NumberInput::NotNumber:
      Beep();
      ShowInfo(sj("数字以外の文字が含まれています。"));
      return;
    case NumberInput::Number:
      break;
  }
  // The slip is cleared before the lookup, so a miss leaves a blank slip as well as the message.
  SpeedButton11Click(false);
  if (!DB_KENSAKU(number)) ShowInfo(NotFoundText(text));
}

void TVELMORAN::Edit4KeyDown() {
  if (Edit4->text().isEmpty()) return;
  SlipNameSearch(false);
}

void TVELMORAN::SpeedButton104Click() { SlipNameSearch(true); }

void TVELMORAN::SlipNameSearch(bool next) {
  // Without the slip data file the search ends silently.
  if (!DataFileExists(kSeikyuu1Db)) return;
  // Enter starts again from position 0, while 次 continues from the stored position.
  if (!next) SlipNameSearchPos = 0;
  const std::string text = Text(Edit4);
  const NameSearchHit hit = FindSlipByName(text, SlipNameSearchPos);
  switch (hit.kind) {
    case NameSearchHit::NoFile:
      return;
    case NameSearchHit::NotFound:
      // After 次 the message says no more were found, and otherwise that none was found.
      ShowInfo(sj("顧客名 [ ") + text +
               (next ? sj(" ] はこれ以上見つかりませんでした。") : sj(" ] は見つかりませんでした。")));
      return;
    case NameSearchHit::Found:
      break;
  }
  // The file is released before the slip is loaded.
  SlipNameSearchPos = hit.nextPos;
  SpeedButton11Click(false);
  if (DB_KENSAKU(hit.number))
    NAME1->setFocus();
  else
    ShowInfo(NotFoundText(std::to_string(hit.number)));
}

}  // namespace vm
