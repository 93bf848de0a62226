/*
 * Runs the yearly receivables window: Build creates the widgets and binds buttons, menu items and
 * keys to the handlers, then FormCreate reads the fiscal year start and lays the grid out.
 * YearOffset counts years from the current fiscal year, 0 now and negative in the past. The year
 * arrows change it only when the target year's customers' file exists, and F5 builds the table for
 * that year. Printing goes through Panel1: the print or preview button sets YearPreviewMode, the
 * start button prints, and PrintNotDone tells whether the preview may open.
 */
#include "reports/yearlywindow.h"

#include <QAction>
#include <QCoreApplication>
#include <QGridLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QScrollBar>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <filesystem>

#include "controls/tohalfwidth.h"
#include "payments/datawindow_shared.h"
#include "platform/dialogs.h"
#include "platform/fontmap.h"
#include "platform/gridview.h"
#include "platform/paths.h"
#include "platform/sjis.h"
#include "platform/waitcursor.h"
#include "preview/previewwindow.h"
#include "reports/cellstyles.h"
#include "reports/gridkeys.h"
#include "reports/gridwidgets.h"
#include "reports/listprint.h"
#include "reports/yearly.h"
#include "settings/cellpaint.h"
#include "store/datastore.h"
#include "store/recordio.h"

namespace vm::reports {

namespace {
QString Q(const char* utf8Text) { return QString::fromUtf8(utf8Text); }
const char* const kMonthButtons[12] = {"SpeedButton3",  "SpeedButton12", "SpeedButton18",
                                       "SpeedButton22", "SpeedButton23", "SpeedButton24",
                                       "SpeedButton25", "SpeedButton26", "SpeedButton28",
                                       "SpeedButton30", "SpeedButton58", "SpeedButton59"};
// The long form of a date for the year text boxes; the pattern is CP932, so the result is CP932
// and goes through fromSjis before it is shown.
std::string LongDate(DateTime d) { return FormatDateTime(sj("yyyy年MM月dd日"), d); }
}  // namespace

// Build must come before FormCreate, which writes into BEGIN_TXT, END_TXT, the radio items and the
// status panels; the preview registration comes last, once the window is complete.
TSYUUKEI::TSYUUKEI(const ReportsHost& host, QWidget* parent) : QDialog(parent), host_(host) {
  datawindow::FrameDataWindow(this, "SYUUKEI", "年間集計");
  Build();
  FormCreate();
  registration_ = std::make_unique<PreviewSenderRegistration>(PreviewSenderCode::SYUUKEI, this);
}

TSYUUKEI::~TSYUUKEI() {
  // The error_code overloads keep a failed removal from throwing out of the destructor; an extract
  // that was never written is simply not there to remove.
  std::error_code ec;
  std::filesystem::remove(ProgramFile(kYearSlipExtract), ec);
  std::filesystem::remove(ProgramFile(kYearPaymentExtract), ec);
  DeleteChildWidgets(this);
}

void TSYUUKEI::showEvent(QShowEvent* e) {
  move(0, 0);
  QDialog::showEvent(e);
}

void TSYUUKEI::Build() {
  ToolBar1 = datawindow::MakeToolBar(this);
  // Adds a toolbar button; a null handler leaves it unconnected, so the caller can connect a
  // lambda of its own, as the close and kana buttons do, or none at all.
  auto tool = [&](QToolButton*& b, const char* name, const char* caption, void (TSYUUKEI::*h)()) {
    b = new QToolButton(ToolBar1);
    b->setObjectName(name);
    b->setText(Q(caption));
    datawindow::CaptionColour(b, Qt::darkBlue);
    ToolBar1->addWidget(b);
    if (h) connect(b, &QToolButton::clicked, this, [this, h] { (this->*h)(); });
  };
  tool(SpeedButton4, "SpeedButton4", "閉じる", nullptr);
  connect(SpeedButton4, &QToolButton::clicked, this, [this] { close(); });
  tool(SpeedButton19, "SpeedButton19", "更新", nullptr);
  SpeedButton19->setToolTip(Q("年度更新"));
  // The fiscal-year update has no work behind it in this program: the button stays in its place,
  // greyed out, rather than doing nothing when pressed.
  SpeedButton19->setEnabled(false);
  tool(SpeedButton13, "SpeedButton13", "印刷", &TSYUUKEI::SpeedButton13Click);
  tool(SpeedButton16, "SpeedButton16", "ﾌﾟﾚﾋﾞｭｰ", &TSYUUKEI::SpeedButton16Click);
  tool(SpeedButton17, "SpeedButton17", "50音", nullptr);
  SpeedButton17->setToolTip(Q("50音ボタンのON/OFF"));
  connect(SpeedButton17, &QToolButton::clicked, this, [this] {
    if (Panel2->isVisible()) Panel2->hide();
    else {
      Panel2->move(834, 114);
      Panel2->raise();
      Panel2->show();
    }
  });
  tool(SpeedButton2, "SpeedButton2", "F5集計", &TSYUUKEI::SpeedButton2Click);

  auto flat = [&](QToolButton*& b, const char* name, const char* caption, int x, int w,
                  void (TSYUUKEI::*h)()) {
    b = new QToolButton(this);
    b->setObjectName(name);
    b->setText(Q(caption));
    b->setAutoRaise(true);
    b->setGeometry(x, 68, w, 22);
    connect(b, &QToolButton::clicked, this, [this, h] { (this->*h)(); });
  };
  flat(SpeedButton8, "SpeedButton8", "F1 金額順", 32, 80, &TSYUUKEI::SpeedButton8Click);
  SpeedButton8->setToolTip(Q("カラム位置で金額順に並び替えます。"));
  flat(SpeedButton9, "SpeedButton9", "F2 あいう順", 128, 80, &TSYUUKEI::SpeedButton9Click);
  flat(SpeedButton11, "SpeedButton11", "F3 コード順", 224, 80, &TSYUUKEI::SpeedButton11Click);
  static constexpr int xs[12] = {334, 362, 389, 416, 443, 470, 497, 524, 551, 578, 605, 632};
  for (int i = 0; i < 12; ++i) {
    auto* b = new QToolButton(this);
    b->setObjectName(kMonthButtons[i]);
    b->setText(QString::number(i + 1));
    b->setToolTip(Q("選択した月のデータに移動します。"));
    b->setAutoRaise(true);
    b->setGeometry(xs[i], 68, 23, 22);
    MonthButtons[i] = b;
    // Each button carries its calendar month as text, captured by value, and TUKI_SERC looks for
    // the grid heading that starts with it.
    const std::string caption = std::to_string(i + 1);
    connect(b, &QToolButton::clicked, this, [this, caption] { TUKI_SERC(caption); });
  }
  flat(SpeedButton5, "SpeedButton5", "<", 689, 22, &TSYUUKEI::SpeedButton5Click);
  SpeedButton5->setToolTip(Q("年度を－１します。"));
  Shape1 = new QFrame(this);
  Shape1->setObjectName("Shape1");
  Shape1->setGeometry(712, 67, 122, 24);
  Shape2 = new QFrame(this);
  Shape2->setObjectName("Shape2");
  Shape2->setGeometry(864, 67, 106, 24);
  BEGIN_TXT = new QLineEdit(this);
  BEGIN_TXT->setObjectName("BEGIN_TXT");
  BEGIN_TXT->setReadOnly(true);
  BEGIN_TXT->setFrame(false);
  BEGIN_TXT->setAlignment(Qt::AlignCenter);
  BEGIN_TXT->setGeometry(713, 68, 120, 22);
  auto* kara = new QLabel(Q("から"), this);
  kara->setObjectName("Label1");
  kara->setStyleSheet("color: blue");
  kara->setGeometry(835, 70, 30, 18);
  END_TXT = new QLineEdit(this);
  END_TXT->setObjectName("END_TXT");
  END_TXT->setReadOnly(true);
  END_TXT->setFrame(false);
  END_TXT->setAlignment(Qt::AlignCenter);
  END_TXT->setGeometry(865, 68, 104, 22);
  flat(SpeedButton6, "SpeedButton6", ">", 971, 22, &TSYUUKEI::SpeedButton6Click);
  SpeedButton6->setToolTip(Q("年度を＋１します。"));

  SG1View = new GridView(&SG1, this);
  SG1View->setObjectName("SG1");
  SG1View->setGeometry(5, 105, 1007, 565);
  SG1View->setToolTip(Q("右クリックでソート"));
  QFont font = MappedFont(sj("ＭＳ Ｐゴシック"));
  font.setPixelSize(12);
  SG1View->setFont(font);
  // The decimal length is read once here; every cell's look is then computed from SG1 at paint
  // time with this value.
  const int decimals = host_.decimalLength;
  AttachLooks(SG1View, [this, decimals](int col, int row) { return LookOfYearCell(SG1, col, row, decimals); });
  KeepCursorOffFixedCells(SG1View);
  InstallKeyHandler(SG1View, [this](QKeyEvent* e) { return SG1KeyDown(e->key()); });
  YAJIP = MakeArrowPanel(this);
  connect(SG1View->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { TrackArrow(); });
  connect(SG1View->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { TrackArrow(); });

  // The kana arrives in full width and is converted before the search, because KanaRow compares
  // against IDs turned to half width.
  Panel2 = MakeKanaPanel(this, "Panel2", true,
                         [this](const std::string& kana) { AIUEO(ToHalfWidth(kana)); });
  Panel2->setGeometry(834, 114, 174, 337);

  Panel1 = new QFrame(this);
  Panel1->setObjectName("Panel1");
  Panel1->setFrameShape(QFrame::Box);
  Panel1->setAutoFillBackground(true);  // it stands over the grid
  Panel1->setGeometry(664, 88, 169, 449);
  auto* pl = new QVBoxLayout(Panel1);
  RadioGroup1 = new QGroupBox(Q("印刷月を選択"), Panel1);
  RadioGroup1->setObjectName("RadioGroup1");
  auto* rl = new QVBoxLayout(RadioGroup1);
  for (int i = 0; i < 12; ++i) {
    RadioItems[i] = new QRadioButton(RadioGroup1);
    rl->addWidget(RadioItems[i]);
  }
  pl->addWidget(RadioGroup1);
  SpeedButton14 = new QToolButton(Panel1);
  SpeedButton14->setObjectName("SpeedButton14");
  SpeedButton14->setText(Q("印刷開始"));
  pl->addWidget(SpeedButton14);
  SpeedButton15 = new QToolButton(Panel1);
  SpeedButton15->setObjectName("SpeedButton15");
  SpeedButton15->setText(Q("中止"));
  pl->addWidget(SpeedButton15);
  connect(SpeedButton14, &QToolButton::clicked, this, [this] { SpeedButton14Click(); });
  connect(SpeedButton15, &QToolButton::clicked, this, [this] { SpeedButton15Click(); });
  Panel1->hide();

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName("PopupMenu1");
  auto item = [&](const char* name, const char* caption, void (TSYUUKEI::*h)()) {
    QAction* a = PopupMenu1->addAction(Q(caption));
    a->setObjectName(name);
    connect(a, &QAction::triggered, this, [this, h] { (this->*h)(); });
  };
  item("N1", "金額降順ソート", &TSYUUKEI::SpeedButton8Click);
  item("N3", "あいうえお順ソート", &TSYUUKEI::SpeedButton9Click);
  item("N2", "顧客コード順ソート", &TSYUUKEI::SpeedButton11Click);
  SG1View->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(SG1View, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { PopupMenu1->popup(SG1View->mapToGlobal(p)); });
  // The invisible main menu only carries the keys.
  auto key = [&](const char* name, Qt::Key k, void (TSYUUKEI::*h)()) {
    auto* a = new QAction(this);
    a->setObjectName(name);
    a->setShortcut(k);
    addAction(a);
    connect(a, &QAction::triggered, this, [this, h] { (this->*h)(); });
  };
  key("F11", Qt::Key_F1, &TSYUUKEI::SpeedButton8Click);
  key("F21", Qt::Key_F2, &TSYUUKEI::SpeedButton9Click);
  key("F31", Qt::Key_F3, &TSYUUKEI::SpeedButton11Click);
  key("F51", Qt::Key_F5, &TSYUUKEI::SpeedButton2Click);

  StatusBar1 = datawindow::MakeStatusBar(this, StatusPanels);
}

void TSYUUKEI::FormCreate() {
  // Until the settings are read, the year runs from today to the day before the same day twelve
  // months on.
  const DateTime today = Today();
  DTP_BEGIN = today;
  DTP_END = IncMonth(today, 12) - 1;
  YearOffset = 0;
  SetRec set;
  FileStream* setDb = host_.store ? host_.store->setDb() : nullptr;
  // When the settings cannot be read or hold no valid fiscal start, the default year stays, the
  // warning is shown, and the two year text boxes are left empty.
  if (Set_READ_Rec(setDb, set) && IsValidDateTime(set.FiscalYearStart)) {
    DTP_BEGIN = set.FiscalYearStart;
    DTP_END = IncMonth(DTP_BEGIN, 12) - 1;
    BEGIN_TXT->setText(fromSjis(LongDate(DTP_BEGIN)));
    END_TXT->setText(fromSjis(LongDate(DTP_END)));
  } else {
    ShowWarning(sj("会計年度の読み込みに失敗しました。Error(228)"));
  }
  // The radio items list the months in fiscal order: a year whose first day falls in April reads
  // 4月 to 12月, then 1月 to 3月.
  const auto months = FiscalMonths(DTP_BEGIN);
  for (int i = 0; i < 12; ++i)
    RadioItems[i]->setText(QString::number(months[static_cast<size_t>(i)]) + Q("月"));
  LayoutYearGrid(SG1, DTP_BEGIN);
  SG1.setDefaultRowHeight(20);
  StatusPanels[1]->setText(fromSjis(FormatDateTime(sj("yyyy\"/\"mm\"/\"dd \" (\"aaaa\")\""), today)));
  SG1.setRow(2);
  MarkPastYear(false);
  FrameMonthButtons();
}

int TSYUUKEI::ItemIndex() const {
  for (int i = 0; i < 12; ++i)
    if (RadioItems[i]->isChecked()) return i;
  return -1;
}

void TSYUUKEI::SetItemIndex(int k) {
  if (k >= 0 && k < 12) RadioItems[k]->setChecked(true);
}

// The result of RunYear is not checked here; EmptyYearNonNumbers runs on whatever the run left in
// the grid.
void TSYUUKEI::SpeedButton2Click() {
  const WaitCursor busy;
  RunYear(SG1, DTP_BEGIN, YearOffset, host_.store);
  EmptyYearNonNumbers(SG1);
}

void TSYUUKEI::SpeedButton8Click() {
  // Amount order only applies from column 4 on; on columns 0 to 3 nothing is sorted, yet the
  // cursor still goes to row 2 and the beep sounds.
  if (SG1.col() >= 4) {
    const WaitCursor busy;
    SORT_NUMERIC2(SG1, SG1.col());
  }
  SG1.setRow(2);
  SG1View->setFocus();
  Beep();
}

void TSYUUKEI::SpeedButton9Click() {
  {
    const WaitCursor busy;
    SortByReading(SG1, 2);
  }
  SG1.setRow(2);
  SG1View->setFocus();
  Beep();
}

void TSYUUKEI::SpeedButton11Click() {
  // A failing code sort is reported and the rest still runs, so the cursor returns to row 2 over
  // whatever order the grid was left in.
  try {
    const WaitCursor busy;
    SORT_NUMERIC(SG1, 1);
  } catch (const std::exception&) {
    ShowInfo(sj("エラーが発生しました。\r\n処理を中止します。"));
  }
  SG1.setRow(2);
  SG1View->setFocus();
  Beep();
}

// Shows the year YearOffset years from the fiscal start, ending the day before the next year's
// start; YearOffset -1 shows the year before DTP_BEGIN's.
void TSYUUKEI::ShowYear() {
  BEGIN_TXT->setText(fromSjis(LongDate(IncYear(DTP_BEGIN, YearOffset))));
  END_TXT->setText(fromSjis(LongDate(IncYear(DTP_BEGIN, YearOffset + 1) - 1)));
}

void TSYUUKEI::MarkPastYear(bool past) {
  const char* colour = past ? "rgb(0,255,64)" : "white";
  for (QWidget* w : {static_cast<QWidget*>(Shape1), static_cast<QWidget*>(Shape2)})
    w->setStyleSheet(QString("QFrame { background-color: %1; border: 1px solid black; }").arg(colour));
  for (QLineEdit* e : {BEGIN_TXT, END_TXT})
    e->setStyleSheet(QString("QLineEdit { background-color: %1; }").arg(colour));
}

// The frames are created on the first call only and reused after; each sits one pixel outside its
// month button and is stacked under it, so the button stays clickable.
void TSYUUKEI::FrameMonthButtons() {
  for (int i = 0; i < 12; ++i) {
    QFrame*& shape = MonthShapes[i];
    if (!shape) {
      shape = new QFrame(this);
      shape->setObjectName(QString("Shape%1").arg(i + 3));
      shape->setStyleSheet("QFrame { border: 1px solid navy; }");
    }
    shape->setGeometry(MonthButtons[i]->geometry().adjusted(-1, -1, 1, 1));
    shape->stackUnder(MonthButtons[i]);
    shape->show();
  }
}

void TSYUUKEI::TrackArrow() { PlaceArrow(YAJIP, SG1View); }

bool TSYUUKEI::SG1KeyDown(int qtKey) {
  if (!YearGridKey(SG1, GridKeyOf(qtKey))) return false;
  SG1View->refresh();
  return true;
}

void TSYUUKEI::SpeedButton5Click() {
  // The table is cleared before the archive test, so it is empty even when the move is refused.
  ClearYearTable(SG1);
  SG1.setCol(4);
  SG1.setRow(2);
  SG1View->setFocus();
  // The target is the year before the one shown, and its customers' file is the archive named
  // after its first day; at YearOffset 0 that is the archive of the year starting one year before
  // DTP_BEGIN.
  const DateTime d = IncYear(DTP_BEGIN, YearOffset - 1);
  if (!std::filesystem::exists(ProgramFile(FormatDateTime("yyyyMMdd_", d) + std::string(kKokyakuDb)))) {
    ShowInfo(sj("データがありません。"));
    return;
  }
  --YearOffset;
  ShowYear();
  MarkPastYear(true);
  Beep();
}

void TSYUUKEI::SpeedButton6Click() {
  if (YearOffset >= 0) {
    ShowInfo(sj("今年度です。"));
    return;
  }
  ClearYearTable(SG1);
  const DateTime d = IncYear(DTP_BEGIN, YearOffset + 1);
  // A target still in the past is read from its dated archive; stepping from -1 to 0 reaches the
  // current year, which uses the live customers' file.
  const std::string file = YearOffset + 1 < 0
                               ? FormatDateTime("yyyyMMdd_", d) + std::string(kKokyakuDb)
                               : std::string(kKokyakuDb);
  if (!std::filesystem::exists(ProgramFile(file))) {
    ShowInfo(sj("データがありません。"));
    return;
  }
  ++YearOffset;
  ShowYear();
  if (YearOffset == 0) MarkPastYear(false);
  Beep();
}

void TSYUUKEI::TUKI_SERC(const std::string& caption) {
  // The cursor goes to column 5 and the view is repainted first, so when no heading matches, the
  // cursor is left there with no beep; events other than user input are handled to let that paint
  // happen before the search.
  SG1.setCol(5);
  SG1View->setFocus();
  SG1View->refresh();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  const int c = MonthJumpColumn(SG1, caption);
  if (c < 0) return;
  SG1.setCol(c);
  SG1View->setFocus();
  SG1View->refresh();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  Beep();
}

void TSYUUKEI::AIUEO(const std::string& kana) {
  const int r = KanaRow(SG1, kana);
  SG1.setCol(5);
  // When no row matches, the grid goes back to row 2 and the kana panel is raised again over the
  // grid, which has just taken the focus, so another kana can be tried.
  if (r < 0) {
    SG1.setRow(2);
    SG1View->setFocus();
    Panel2->raise();
    ShowInfo(sj("見つかりませんでした。"));
    return;
  }
  // Going to row r + 11 first and then back scrolls the view past the found row, so it is shown
  // with the eleven rows after it; near the end of the grid only r is set. E.g. r 20 in 100 rows:
  // row 31, then 20.
  if (r + 11 < SG1.rowCount() - 1) SG1.setRow(r + 11);
  SG1.setRow(r);
  SG1View->setFocus();
  Panel2->hide();
}

void TSYUUKEI::SpeedButton13Click() {
  YearPreviewMode = 0;
  SpeedButton14->setText(Q("印刷開始"));
  Panel1->show();
  Panel1->raise();
}

void TSYUUKEI::SpeedButton16Click() {
  YearPreviewMode = 1;
  SpeedButton14->setText(Q("ﾌﾟﾚﾋﾞｭｰ"));
  Panel1->show();
  Panel1->raise();
}

void TSYUUKEI::SpeedButton15Click() {
  Panel1->hide();
  PrintNotDone = 1;
}

void TSYUUKEI::SpeedButton14Click() {
  if (ItemIndex() == -1) {
    ShowInfo(sj("印刷月を指定して下さい。\r\n"));
    return;
  }
  // The panel keeps its place: the next opening shows it where the first one did.
  Panel1->hide();
  // The first printed column is derived from the chosen month and the value kept from the last
  // print.
  PrintFirstColumn = PrintFirstColumnFor(ItemIndex(), PrintFirstColumn);
  if (YearPreviewMode == 0) {
    INSATU();
    return;
  }
  INSATU_PV();
  // The preview window opens only after the table has been drawn into pp_; a failed drawing sets
  // PrintNotDone to 1 and stops here.
  if (PrintNotDone == 1) return;
  HandOverToPreview(PreviewSenderCode::SYUUKEI, [] { ShowPreviewWindow(); });
}

// PrintYearTable without a preview target prints at once, with the chosen month's caption, back in
// CP932, as its item (empty when none is chosen); the preview's Print override runs this too.
void TSYUUKEI::INSATU() {
  const int k = ItemIndex();
  const std::string item = k >= 0 ? toSjis(RadioItems[k]->text()) : std::string();
  PrintNotDone = PrintYearTable(SG1, item, PrintFirstColumn, nullptr) ? 0 : 1;
}

void TSYUUKEI::INSATU_PV() {
  const int k = ItemIndex();
  const std::string item = k >= 0 ? toSjis(RadioItems[k]->text()) : std::string();
  PrintNotDone = PrintYearTable(SG1, item, PrintFirstColumn, &pp_) ? 0 : 1;
}

}  // namespace vm::reports
