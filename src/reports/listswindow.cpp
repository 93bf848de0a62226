/*
 * Runs the lists window: a period picked with two date fields, exclusive mode buttons for the
 * sales list, staff totals, product totals and payment list, the list grid SG1, the product grid
 * SGH, and the customer picker SG_K with a kana index panel. The period is read from a program
 * file when the window is created and written back when it closes. URI_ITIRAN and NEW_ITIRAN set
 * ListMode, fill SG1 and then blank its non-number cells. ListMode then decides the cell looks,
 * the sort menu and the arrow panel. Product totals are built from the sales list in SG1 into SGH.
 * Printing and preview choose the layout from the checked mode button and report a cancelled
 * dialog through PrintCancelled.
 */
#include "reports/listswindow.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QScrollBar>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <cstring>
#include <optional>

#include "controls/tohalfwidth.h"
#include "customers/customermaster.h"
#include "payments/datawindow_shared.h"
#include "platform/dialogs.h"
#include "platform/gridview.h"
#include "platform/numfmt.h"
#include "platform/paths.h"
#include "platform/sjis.h"
#include "platform/waitcursor.h"
#include "preview/previewwindow.h"
#include "reports/gridkeys.h"
#include "reports/gridwidgets.h"
#include "reports/listprint.h"
#include "reports/paylist.h"
#include "settings/cellpaint.h"
#include "settings/gridhelpers.h"
#include "settings/textfile.h"
#include "store/datastore.h"

namespace vm::reports {

namespace {
QString Q(const char* utf8Text) { return QString::fromUtf8(utf8Text); }

// Holds a grid's change notices back while a list fills it. Letting events through for the
// progress would otherwise make the view follow every added row; it follows once at the end.
class HeldNotices {
 public:
  // Takes the grid's callback out and leaves nullptr, so changes made during a fill call nothing;
  // the destructor puts the callback back, even when the fill throws.
  explicit HeldNotices(StringGrid& g) : g_(g), held_(std::exchange(g.onChanged, nullptr)) {}
  ~HeldNotices() { g_.onChanged = std::move(held_); }
  // Copying is deleted so the held callback is restored exactly once.
  HeldNotices(const HeldNotices&) = delete;
  HeldNotices& operator=(const HeldNotices&) = delete;

 private:
  StringGrid& g_;
  std::function<void()> held_;
};
}  // namespace

// The file holds 16-byte records of two raw doubles (from, to), and the last complete record wins.
// With fewer than 8 bytes, or no file, there is no period.
std::optional<std::pair<DateTime, DateTime>> ReadListPeriod() {
  auto bytes = ReadWholeFile(ProgramFile(kDate2Ini));
  if (!bytes || bytes->size() < 8) return std::nullopt;
  auto at = [&](size_t off) {
    double d;
    std::memcpy(&d, bytes->data() + off, 8);
    return d;
  };
  // With 8 to 15 bytes only one date can be read, and it is used for both ends.
  if (bytes->size() < 16) return std::make_pair(at(0), at(0));
  // Example: 40 bytes gives 40 / 16 = 2 records, so last = 16 and bytes 16..31 are read; the
  // trailing 8 bytes are ignored.
  const size_t last = (bytes->size() / 16 - 1) * 16;
  return std::make_pair(at(last), at(last + 8));
}

// Replaces the file with one 16-byte record holding the doubles' in-memory bytes, so the next read
// finds the period at offset 0.
bool WriteListPeriod(DateTime from, DateTime to) {
  char b[16];
  std::memcpy(b, &from, 8);
  std::memcpy(b + 8, &to, 8);
  return WriteFileReplacing(ProgramFile(kDate2Ini), std::string_view(b, 16));
}

// Build must come before FormCreate, which fills the date fields, grids and status panels that
// Build creates.
TSYUUKEI2::TSYUUKEI2(const ReportsHost& host, QWidget* parent) : QDialog(parent), host_(host) {
  datawindow::FrameDataWindow(this, "SYUUKEI2", "集計");
  Build();
  FormCreate();
  registration_ = std::make_unique<PreviewSenderRegistration>(PreviewSenderCode::SYUUKEI2, this);
}

TSYUUKEI2::~TSYUUKEI2() {
  // Closing by destruction still keeps the period.
  if (!closed_) FormClose();
  DeleteChildWidgets(this);
}

void TSYUUKEI2::Build() {
  ToolBar1 = datawindow::MakeToolBar(this);
  // A button made with shown false is created and connected but never added to the toolbar.
  auto tool = [&](QToolButton*& b, const char* name, const char* caption, bool shown = true) {
    b = new QToolButton(ToolBar1);
    b->setObjectName(name);
    b->setText(Q(caption));
    if (shown) ToolBar1->addWidget(b);
    else b->hide();
  };
  tool(SpeedButton4, "SpeedButton4", "閉じる");
  tool(SpeedButton6, "SpeedButton6", "印刷");
  SpeedButton6->setToolTip(Q("データを印刷します。"));
  tool(SpeedButton15, "SpeedButton15", "ﾌﾟﾚﾋﾞｭｰ");
  tool(SpeedButton1, "SpeedButton1", "顧客");
  tool(SpeedButton12, "SpeedButton12", "50音");
  connect(SpeedButton4, &QToolButton::clicked, this, [this] { close(); });
  connect(SpeedButton6, &QToolButton::clicked, this, [this] { SpeedButton6Click(); });
  connect(SpeedButton15, &QToolButton::clicked, this, [this] { SpeedButton15Click(); });
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
  connect(SpeedButton12, &QToolButton::clicked, this, [this] { SpeedButton12Click(); });

  DTP1 = new DatePicker(this);
  DTP1->setObjectName("DTP1");
  DTP1->setGeometry(32, 69, 140, 24);
  DTP1->setDisplayFormat("yyyy/MM/dd");
  DTP1->setCalendarPopup(true);
  auto* kara = new QLabel(Q("から"), this);
  kara->setGeometry(174, 72, 24, 20);
  DTP2 = new DatePicker(this);
  DTP2->setObjectName("DTP2");
  DTP2->setGeometry(198, 69, 100, 24);
  DTP2->setDisplayFormat("yyyy/MM/dd");
  DTP2->setCalendarPopup(true);
  DTP2->setGeometry(178 + 24, 69, 100, 24);
  connect(DTP1, &QDateEdit::dateChanged, this, [this] { DatesChanged(); });
  connect(DTP2, &QDateEdit::dateChanged, this, [this] { DatesChanged(); });

  // The group is exclusive, so at most one mode button is checked at a time; PrintMode and
  // SG_KDblClick depend on that.
  auto* group = new QButtonGroup(this);
  auto mode = [&](QToolButton*& b, const char* name, const char* caption, int x) {
    b = new QToolButton(this);
    b->setObjectName(name);
    b->setText(Q(caption));
    b->setCheckable(true);
    b->setGeometry(x, 66, 94, 28);
    group->addButton(b);
  };
  mode(URI_BTN, "URI_BTN", "売上一覧", 304);
  mode(TAN_BTN, "TAN_BTN", "担当者集計", 400);
  mode(HIN_BTN, "HIN_BTN", "商品集計", 496);
  mode(NEW_BTN, "NEW_BTN", "入金一覧", 688);
  HIN_BTN->hide();
  NEW_BTN->hide();
  connect(URI_BTN, &QToolButton::clicked, this, [this] { URI_BTNClick(); });
  connect(TAN_BTN, &QToolButton::clicked, this, [this] { TAN_BTNClick(); });
  connect(HIN_BTN, &QToolButton::clicked, this, [this] { HIN_BTNClick(); });
  connect(NEW_BTN, &QToolButton::clicked, this, [this] { NEW_BTNClick(); });

  Label2 = new QLabel(this);
  Label2->setObjectName("Label2");
  Label2->setGeometry(32, 104, 960, 18);
  Label2->setStyleSheet("color: navy");
  Label2->setText(Q("※内税の場合には明細の金額は税込み表示です。合計金額は税抜き表示です。 "
                    "(受付№が青色は内税・赤色は一括課税か非課税)"));
  Label2->hide();

  SG1View = new GridView(&SG1, this);
  SG1View->setObjectName("SG1");
  SG1View->setGeometry(30, 125, 966, 560);
  SGHView = new GridView(&SGH, this);
  SGHView->setObjectName("SGH");
  SGHView->setGeometry(30, 125, 966, 560);
  SGHView->hide();
  SG_KView = datawindow::MakeCustomerListView(SG_K, this, QRect(20, 107, 979, 569));
  SG_KView->setToolTip(Q("Enterキーで読込み。右クリックでサブメニュー"));

  paint_.decimalLength = host_.decimalLength;
  paint_.fixedFont = FromBgr(host_.gridFixedFontColor);
  for (size_t c = 0; c < paint_.columnFont.size(); ++c) paint_.columnFont[c] = FromBgr(host_.columnFontColor[c]);
  // The looks read ListMode at paint time, so the same grid paints differently after each mode
  // change.
  AttachLooks(SG1View, [this](int col, int row) {
    return LookOfListCell(SG1, ListGrid::SG1, ListMode, col, row, paint_);
  });
  AttachLooks(SGHView, [this](int col, int row) {
    return LookOfListCell(SGH, ListGrid::SGH, ListMode, col, row, paint_);
  });
  AttachLooks(SG_KView, [this](int col, int row) { return LookOfCustomerCell(SG_K, col, row); });
  for (GridView* v : {SG1View, SGHView, SG_KView}) KeepCursorOffFixedCells(v);
  InstallKeyHandler(SG1View, [this](QKeyEvent* e) { return SG1KeyDown(e->key()); });
  InstallKeyHandler(SGHView, [this](QKeyEvent* e) { return SGHKeyDown(e->key()); });
  InstallKeyHandler(SG_KView, [this](QKeyEvent* e) { return SG_KKeyDown(e->key()); });

  YAJIP = MakeArrowPanel(this);
  // The arrow follows both the current cell and vertical scrolling.
  connect(SG1View->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { TrackArrow(); });
  connect(SG1View->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { TrackArrow(); });

  // Pressed kana are made half-width here because AIUEO compares them with half-width index cells.
  Panel1 = MakeKanaPanel(this, "Panel1", false,
                         [this](const std::string& kana) { AIUEO(ToHalfWidth(kana)); });
  Panel1->setGeometry(834, 62, 174, 337);

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName("PopupMenu1");
  auto item = [&](QMenu* m, const char* name, const char* caption, void (TSYUUKEI2::*h)()) {
    QAction* a = m->addAction(Q(caption));
    a->setObjectName(name);
    connect(a, &QAction::triggered, this, [this, h] { (this->*h)(); });
  };
  item(PopupMenu1, "N1", "商品名順並び替え", &TSYUUKEI2::N1Click);
  item(PopupMenu1, "N3", "顧客コード順並び替え", &TSYUUKEI2::N3Click);
  item(PopupMenu1, "N2", "日付順並び替え", &TSYUUKEI2::N2Click);
  PopupMenu2 = new QMenu(this);
  PopupMenu2->setObjectName("PopupMenu2");
  item(PopupMenu2, "N6", "閉じる", &TSYUUKEI2::N6Click);
  item(PopupMenu2, "N4", "入金一覧（顧客）", &TSYUUKEI2::N4Click);
  item(PopupMenu2, "N5", "売上一覧顧客", &TSYUUKEI2::N5Click);
  SG_KView->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(SG_KView, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { PopupMenu2->popup(SG_KView->mapToGlobal(p)); });
  SG1View->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(SG1View, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    // The sort menu only works on a sales list; in other modes the right click does nothing.
    if (ListMode == sj("売上")) PopupMenu1->popup(SG1View->mapToGlobal(p));
  });
  connect(SG_KView, &QAbstractItemView::doubleClicked, this, [this] { SG_KDblClick(); });

  StatusBar1 = datawindow::MakeStatusBar(this, StatusPanels);
}

// The window opens in payment mode, with SG1 laid out as a payment grid with two fixed rows.
void TSYUUKEI2::FormCreate() {
  ListMode = sj("入金");
  SG1.setDefaultRowHeight(20);
  SGH.setDefaultRowHeight(20);
  LayoutPaymentGrid(SG1);
  SG1.setFixedRows(2);
  // The copied customer list.
  if (host_.customerList) {
    // Row 0 of the host's list is not copied. SG_K keeps at least 8 columns and 29 rows even when
    // the source is smaller.
    const StringGrid& k = *host_.customerList;
    SG_K.setColCount(std::max(k.colCount(), 8));
    SG_K.setRowCount(std::max(k.rowCount(), 29));
    for (int r = 1; r < k.rowCount(); ++r) SG_K.setRowCells(r, k.rowCells(r));
  }
  SetCustomerListColumns(SG_K);
  const DateTime now = Now();
  // Today is set first; a stored period then replaces it, but SetPeriod skips any end that is not
  // a valid date, so today stays for that end.
  SetPeriod(now, now);
  if (auto p = ReadListPeriod()) SetPeriod(p->first, p->second);
  StatusPanels[1]->setText(fromSjis(FormatDateTime(sj("yyyy\"/\"mm\"/\"dd \" (\"aaaa\")\""), now)));
}

void TSYUUKEI2::showEvent(QShowEvent* e) {
  move(0, 0);  // FormActivate: the top-left corner
  QDialog::showEvent(e);
}

void TSYUUKEI2::closeEvent(QCloseEvent* e) {
  FormClose();
  QDialog::closeEvent(e);
}

// A failed write only warns; the close goes on.
void TSYUUKEI2::FormClose() {
  closed_ = true;
  if (!WriteListPeriod(From(), To()))
    ShowWarning(sj("設定ファイルは保存できませんでした。\r\n"));
}

DateTime TSYUUKEI2::From() const { return fromQDate(DTP1->date()); }
DateTime TSYUUKEI2::To() const { return fromQDate(DTP2->date()); }
void TSYUUKEI2::SetPeriod(DateTime from, DateTime to) {
  if (IsValidDateTime(from)) DTP1->setDate(toQDate(from));
  if (IsValidDateTime(to)) DTP2->setDate(toQDate(to));
}

// A new date makes the product totals stale, so their button stays hidden until the next sales
// list is filled.
void TSYUUKEI2::DatesChanged() { HIN_BTN->hide(); }

void TSYUUKEI2::PutDown(QToolButton* b) { b->setChecked(true); }

void TSYUUKEI2::ShowProgress(int percent) {
  QLabel* panel = StatusPanels[2];
  // The panel keeps the size the bar gave it: a count of another width would lay the whole bar
  // out again and repaint every panel at each step of a fill.
  if (panel->minimumSize() != panel->maximumSize() && panel->isVisible()) panel->setFixedSize(panel->size());
  panel->setText(QString::number(percent) + "%");
}

void TSYUUKEI2::Progress(int percent) {
  // Called for every listed line: the clock is asked only when the count has moved.
  if (percent == lastPercent_) return;
  // lastPercent_ is kept even when the throttle holds the display, so URI_ITIRAN can show the
  // final count afterwards.
  lastPercent_ = percent;
  if (!progress_.due()) return;
  ShowProgress(percent);
  // The panel moves while the list fills; the user's input waits until the list is done.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// A customer equal to kTantou asks for the staff totals instead of one customer's sales.
void TSYUUKEI2::URI_ITIRAN(const std::string& customer) {
  HIN_BTN->hide();
  SGHView->hide();
  SG1View->show();
  ListMode = sj("売上");
  LayoutSalesGrid(SG1, host_.headings);
  // The emptied grid is painted now, whatever the list before it left on screen: a paint still
  // due from the reset would otherwise come with the first progress, or not at all.
  SG1View->refresh();
  SG1View->repaint();
  // Painting stays off for the whole fill, sort and clean-up, and HeldNotices below stops the
  // grid's own notices.
  SG1View->setUpdatesEnabled(false);
  // The cursor is held in an optional so it can be dropped while the warning shows and then set
  // again for the sort.
  std::optional<WaitCursor> busy(std::in_place);
  auto held = std::make_unique<HeldNotices>(SG1);
  SalesRun run;
  progress_.restart();
  // -1 means no count was seen yet, so even a first report of 0 differs from it and is shown.
  lastPercent_ = -1;
  // An exception counts as a failed run. The rows added before it stay in the grid and are still
  // sorted and cleaned.
  try {
    run = URIAGE_DATA(SG1, From(), To(), customer, host_.store ? host_.store->slipIndex() : nullptr,
                      [this](int pct) { Progress(pct); });
  } catch (const std::exception&) {
    run.failed = true;
  }
  if (lastPercent_ >= 0) {
    // The last count, even when the throttle held it back, is seen before the list is done.
    ShowProgress(lastPercent_);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }
  if (run.failed) {
    // Painting and the normal cursor come back while the message box is up, then the busy state
    // resumes for the sort.
    busy.reset();
    SG1View->setUpdatesEnabled(true);
    ShowWarning("Read Error(185)");
    SG1View->setUpdatesEnabled(false);
    busy.emplace();
  }
  TaxIncludedInList = run.taxIncluded;
  // When the run came back in list order the sort is skipped; staff totals are still added by
  // TAN_KEI.
  if (customer == kTantou) {
    if (!run.inListOrder) SortTan(SG1);
    TAN_KEI(SG1);
  } else if (!run.inListOrder) {
    SortSalesByDate(SG1);
  }
  EmptyListNonNumbers(SG1, ListMode, false);
  // The notices come back before painting is enabled, so the final refresh shows the sorted list
  // once.
  held.reset();
  busy.reset();
  SG1View->setUpdatesEnabled(true);
  StatusPanels[2]->clear();  // the list is done: no progress is left standing
  // The cursor starts on the first row below the fixed rows, in the date column.
  SG1.setRow(SG1.fixedRows());
  SG1.setCol(kSDate);
  SG1View->setFocus();
  SG1View->refresh();
  TrackArrow();
  Label2->setVisible(TaxIncludedInList);
  // This is the one place where the product totals button appears, after a sales list is complete.
  HIN_BTN->show();
}

// Payment lists have no progress and no arrow; the wait cursor covers only the fill.
void TSYUUKEI2::NEW_ITIRAN(int32_t customer) {
  HIN_BTN->hide();
  SGHView->hide();
  Label2->hide();
  SG1View->show();
  YAJIP->hide();
  ListMode = sj("入金");
  {
    const WaitCursor busy;
    // Qualified with the namespace, this calls the free fill function, not this member of the same
    // name.
    reports::NEW_ITIRAN(SG1, From(), To(), customer);
  }
  EmptyListNonNumbers(SG1, ListMode, false);
  SG1View->setFocus();
}

// SGH is built from the current SG1, and an exception is handled like a false result.
void TSYUUKEI2::HIN_BTNClick() {
  YAJIP->hide();
  ListMode = sj("商品");
  bool ok = false;
  try {
    const WaitCursor busy;
    ok = BuildProductTotals(SG1, SGH);
  } catch (const std::exception&) {
  }
  // After a failure SGH is still shown and cleaned, holding whatever the build left in it.
  if (!ok) {
    SG1View->hide();
    SGHView->show();
    ShowWarning("Read Error(1455)");
  }
  EmptyListNonNumbers(SGH, ListMode, true);
  SG1View->hide();
  SGHView->show();
  SGHView->raise();
  // Row 2 is the first row the cursor is put on in the product grid.
  SGH.setRow(2);
  SGH.setCol(kSItem);
  SGHView->setFocus();
}

void TSYUUKEI2::TrackArrow() {
  // Only the sales list (and the staff totals) carry the arrow.
  if (ListMode != sj("売上") || SG1View->isHidden()) return;
  PlaceArrow(YAJIP, SG1View);
}

// Returning false lets the view handle the key itself.
bool TSYUUKEI2::SG1KeyDown(int qtKey) {
  if (!ListSG1Key(SG1, GridKeyOf(qtKey))) return false;
  SG1View->refresh();
  return true;
}

bool TSYUUKEI2::SGHKeyDown(int qtKey) {
  if (!ProductGridKey(SGH, GridKeyOf(qtKey))) return false;
  SGHView->refresh();
  return true;
}

// Escape closes the picker, and Enter loads the picked customer like a double click.
bool TSYUUKEI2::SG_KKeyDown(int qtKey) {
  if (qtKey == Qt::Key_Escape) {
    N6Click();
    return true;
  }
  if (GridKeyOf(qtKey) == GridKey::Enter) {
    SG_KDblClick();
    return true;
  }
  return false;
}

// The customer code is column 0 of the current picker row.
std::string TSYUUKEI2::PickedCustomer() const { return SG_K.cell(0, SG_K.row()); }

// Loading needs a checked sales or payment button. A code that is not a number gives customer 0
// for the payment list.
void TSYUUKEI2::SG_KDblClick() {
  const std::string code = PickedCustomer();
  if (code.empty()) return;
  if (URI_BTN->isChecked()) {
    SG_KView->hide();
    URI_ITIRAN(code);
  } else if (NEW_BTN->isChecked()) {
    SG_KView->hide();
    NEW_ITIRAN(StrToIntDef(code, 0));
  } else {
    ShowInfo(sj("「入金」「売上」の選択がありません。"));
  }
}

// NEW_BTN is pressed as well, so a later print picks the payment layout.
void TSYUUKEI2::N4Click() {
  const std::string code = PickedCustomer();
  if (code.empty()) return;
  PutDown(NEW_BTN);
  SG_KView->hide();
  NEW_ITIRAN(StrToIntDef(code, 0));
}

void TSYUUKEI2::N5Click() {
  const std::string code = PickedCustomer();
  if (code.empty()) return;
  // URI_BTN is pressed as well, so a later print picks the sales layout.
  PutDown(URI_BTN);
  SG_KView->hide();
  URI_ITIRAN(code);
}

void TSYUUKEI2::N6Click() {
  SG1View->setFocus();
  SG_KView->hide();
}

void TSYUUKEI2::N1Click() {
  SortSalesByItem(SG1);
  EmptyListNonNumbers(SG1, ListMode, false);
}
void TSYUUKEI2::N2Click() {
  SortSalesByDate(SG1);
  EmptyListNonNumbers(SG1, ListMode, false);
}
void TSYUUKEI2::N3Click() {
  SortSalesByCustomer(SG1);
  EmptyListNonNumbers(SG1, ListMode, false);
}

void TSYUUKEI2::SpeedButton1Click() { datawindow::ToggleList(SG_KView, SG1View); }

void TSYUUKEI2::SpeedButton12Click() {
  if (Panel1->isVisible()) {
    Panel1->hide();
    return;
  }
  Panel1->move(834, 62);
  Panel1->raise();
  Panel1->show();
  datawindow::PlaceListBeside(SG_KView, Panel1);
}

// Finds the first row from 1 whose half-width column 1 starts with the kana; empty kana never
// match and end in the not-found message.
void TSYUUKEI2::AIUEO(const std::string& kana) {
  for (int r = 1; r < SG_K.rowCount(); ++r) {
    const std::string idx = ToHalfWidth(SG_K.cell(1, r));
    if (!kana.empty() && idx.compare(0, kana.size(), kana) == 0) {
      SG_K.setCol(2);
      SG_KView->raise();
      SG_KView->show();
      // The cursor visits r + 11 first, when that row exists, and then settles on r, so the rows
      // after the match are scrolled into view with it.
      if (r + 11 < SG_K.rowCount()) SG_K.setRow(r + 11);
      SG_K.setRow(r);
      SG_KView->setFocus();
      Panel1->hide();
      return;
    }
  }
  SG_K.setCol(2);
  SG_K.setRow(1);
  SG_KView->show();
  SG_KView->setFocus();
  ShowInfo(sj("見つかりませんでした。"));
}

// The checks run in order: payment, then sales or staff, then product. With no mode checked
// nothing is printed and done stays true.
void TSYUUKEI2::PrintMode(bool preview) {
  ListPrintContext ctx;
  ctx.from = From();
  ctx.to = To();
  ctx.main = host_.headings;
  TPrintPreview* pp = preview ? &pp_ : nullptr;
  bool done = true;
  if (NEW_BTN->isChecked()) done = PrintPaymentList(SG1, ctx, pp);
  else if (URI_BTN->isChecked() || TAN_BTN->isChecked()) done = PrintSalesList(SG1, ctx, pp);
  else if (HIN_BTN->isChecked()) done = PrintProductTotals(SGH, ctx, pp);
  // PrintCancelled is set only when a layout reports its set-up dialog was cancelled.
  if (!done) PrintCancelled = 1;
}

void TSYUUKEI2::SpeedButton6Click() {
  PrintCancelled = 0;
  PrintMode(false);
}

void TSYUUKEI2::SpeedButton15Click() {
  PrintCancelled = 0;
  PrintMode(true);
  // A cancelled dialog stops the handover, so the preview window only opens over a recorded
  // document.
  if (PrintCancelled == 1) return;
  HandOverToPreview(PreviewSenderCode::SYUUKEI2, [] { ShowPreviewWindow(); });
}

// Prints straight to the printer, like SpeedButton6Click but without clearing PrintCancelled
// first.
void TSYUUKEI2::Print() { PrintMode(false); }

}  // namespace vm::reports
