/*
 * Runs the statement window TSEQ. Build makes and wires the widgets; FormCreate fills the
 * statement grid's headings, copies the main window's customer list and reads the fiscal year
 * start from set.db. Picking a customer (from the list, the kana panel or the code search) ends in
 * SEQ_KEISAN, which looks the customer up, derives the period with KIKAN_MONTH and lets
 * ComputeStatement fill SG0 and the six KIN figures. The year buttons switch the store's customer
 * index to the dated prefix of a past year's files. Window state goes to SEQ.SET, SEQ2.SET and
 * seq_cell.ini on close, and printing works from a View snapshot.
 */
#include "billing/billingwindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstring>

#include "controls/alignededits.h"
#include "controls/sanumedit.h"
#include "controls/tohalfwidth.h"
#include "platform/dialogs.h"
#include "platform/errorguard.h"
#include "platform/fontmap.h"
#include "settings/cellpaint.h"
#include "settings/gridhelpers.h"
#include "platform/gridview.h"
#include "platform/numfmt.h"
#include "platform/paths.h"
#include "platform/sjis.h"
#include "platform/waitcursor.h"
#include "preview/previewwindow.h"
#include "preview/printentry.h"
#include "settings/inifile.h"
#include "settings/textfile.h"
#include "customers/customermaster.h"
#include "customers/customersearch.h"
#include "slipentry/mainwindow.h"
#include "store/customers.h"
#include "store/datastore.h"
#include "store/recordio.h"

namespace vm {

using namespace billing;

namespace {

// SEQ.SET holds the last customer, month, dates and flags (SET_HOZON writes it, SET_READ reads
// it). SEQ2.SET holds only the two check boxes and is written on every close. seq_cell.ini holds
// SG0's column widths.
constexpr const char* kSeqSet = "SEQ.SET";
constexpr const char* kSeq2Set = "SEQ2.SET";
constexpr const char* kSeqCellIni = "seq_cell.ini";
// A width of -1 means the column is hidden: ApplyWidths hides it in the view and leaves the grid's
// stored width as it was.
constexpr std::array<int, kSg0Cols> kDefaultWidths = {25, 70, 60, -1, 286, 118, 50,
                                                     40, 60, 60, 70, 70, 39, -1};
// Colours are written as 0x00BBGGRR and go through Bgr. kYearColour marks the current fiscal
// year's fields, and kPastYearColour marks them while YearOffset is not zero.
constexpr uint32_t kYearColour = 0x00DDEEFF, kPastYearColour = 0x0040FF00;
constexpr uint32_t kCustomerFixedColour = 0x0080FF80;

// Takes red from the low byte and blue from the third byte. For example, 0x00DDEEFF gives red
// 0xFF, green 0xEE and blue 0xDD.
QColor Bgr(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// Sets the Base role, which is the background of an edit field or date picker, not of a label.
void Paint(QWidget* w, uint32_t colour) {
  QPalette p = w->palette();
  p.setColor(QPalette::Base, Bgr(colour));
  w->setPalette(p);
}

// The customer of the statement shown; kept from one opening of the window to the next.
KyakuRec& BilledCustomerRecord() {
  // A function-local static: made on the first call and living until the program ends.
  static KyakuRec rec;
  return rec;
}

// The same format fills BEGIN_TXT, which SET_HOZON saves as [年度], and NENDO_HENKOU compares that
// saved text with Ymd of each past year. Changing the format here breaks the year restore of older
// SEQ.SET files.
std::string Ymd(DateTime d) { return FormatDateTime("yyyy/MM/dd", d); }

}  // namespace

// Plain values are copied now. Sunpou, A5 and tickA5 capture a raw pointer to the main window and
// read its check boxes at call time, so the context must not outlive the main window.
BillingContext BillingContextOf(TVELMORAN& main) {
  BillingContext c;
  c.store = &main.Store;
  c.customerList = &main.SG_K;
  c.FocusColor = main.FocusColor;
  c.GridFixedFontColor = main.GridFixedFontColor;
  for (int i = 0; i < 12; ++i) c.ColumnFontColor[static_cast<size_t>(i)] = main.ColumnFontColor[i];
  TVELMORAN* m = &main;
  c.Sunpou = [m] { return m->Sunpou && m->Sunpou->isChecked(); };
  c.LogoBitmap = main.LogoBitmap;
  // Two decimals when the main window has no NumEdit1.
  c.numberDecimals = main.NumEdit1 ? main.NumEdit1->DecimalLength() : 2;
  c.ReceiptPreviewMode = &main.ReceiptPreviewMode;
  c.A5 = [m] { return m->A5 && m->A5->isChecked(); };
  c.tickA5 = [m] {
    if (m->A5) m->A5->setChecked(true);
  };
  c.processEvents = [] { QApplication::processEvents(); };
  return c;
}

// Modal, at the top-left corner; the window saves its own state when it closes.
void ShowBillingWindow(TVELMORAN& main) {
  TSEQ w(BillingContextOf(main));
  w.move(0, 0);
  w.exec();
}

// Build must run before FormCreate, because FormCreate writes into the widgets that Build creates.
TSEQ::TSEQ(BillingContext ctx, QWidget* parent)
    : QDialog(parent),
      BilledCustomer(BilledCustomerRecord()),
      ctx_(std::move(ctx)),
      registration_(PreviewSenderCode::SEQ, this) {
  setObjectName("SEQ");
  setWindowTitle(fromSjis(sj("請求明細書")));
  resize(1024, 740);
  Build();
  FormCreate();
}

// FormClose runs here only when no close event ran it, so the state files are written once.
TSEQ::~TSEQ() {
  if (!closed_) FormClose();
  DeleteChildWidgets(this);
}

// Most handlers are wrapped in RunGuarded, so an exception in one click does not leave the
// dialog's event handling. The customer list and the kana panel start hidden.
void TSEQ::Build() {
  setFont(WindowFont());
  auto* top = new QVBoxLayout(this);
  top->setContentsMargins(0, 0, 0, 0);
  ToolBar1 = new QToolBar(this);
  ToolBar1->setObjectName("ToolBar1");
  ToolBar1->setFixedHeight(59);
  top->addWidget(ToolBar1);
  // An empty hint string leaves the button without a tooltip; only the first character is tested.
  auto button = [&](QToolButton*& b, const char* name, const char* caption, const char* hint) {
    b = new QToolButton(this);
    b->setObjectName(name);
    b->setText(fromSjis(sj(caption)));
    if (*hint) b->setToolTip(fromSjis(sj(hint)));
    b->setAutoRaise(true);
    return b;
  };
  ToolBar1->addWidget(button(SpeedButton4, "SpeedButton4", "終了", ""));
  ToolBar1->addSeparator();
  ToolBar1->addWidget(button(SpeedButton6, "SpeedButton6", "印刷", "伝票を印刷します。右クリックでサブメニュー"));
  ToolBar1->addWidget(button(SpeedButton11, "SpeedButton11", "領収", ""));
  ToolBar1->addWidget(button(SpeedButton111, "SpeedButton111", "顧客", ""));
  // addWidget returns the toolbar's action for the button; hiding that action keeps 一覧 out of the
  // toolbar.
  ToolBar1->addWidget(button(SpeedButton45, "SpeedButton45", "一覧", "一覧表のON/OFF"))->setVisible(false);
  ToolBar1->addWidget(button(SpeedButton30, "SpeedButton30", "ﾌﾟﾚﾋﾞｭｰ", "印刷のプレビュー"));
  ToolBar1->addWidget(button(SpeedButton38, "SpeedButton38", "50音", "50音ボタンのON/OFF"));

  auto* body = new QWidget(this);
  auto* g = new QGridLayout(body);
  top->addWidget(body, 1);
  // The default 0x800000 is blue 0x80 with no red or green; Bgr reads it the same way as the
  // background colours.
  auto label = [&](const char* text, uint32_t colour = 0x800000) {
    auto* l = new QLabel(fromSjis(sj(text)), body);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, Bgr(colour));
    l->setPalette(p);
    return l;
  };
  auto centre = [&](TCenterEdit*& e, const char* name, bool readOnly = true) {
    e = new TCenterEdit(body);
    e->setObjectName(name);
    e->setReadOnly(readOnly);
    return e;
  };
  auto left = [&](TLeftEdit*& e, const char* name, QWidget* parent) {
    e = new TLeftEdit(parent);
    e->setObjectName(name);
    return e;
  };
  auto date = [&](DatePicker*& e, const char* name, const char* hint = "") {
    e = new DatePicker(body);
    e->setObjectName(name);
    e->setDisplayFormat("yyyy/MM/dd");
    e->setCalendarPopup(true);
    if (*hint) e->setToolTip(fromSjis(sj(hint)));
    return e;
  };
  auto check = [&](QCheckBox*& c, const char* name, const char* caption, const char* hint) {
    c = new QCheckBox(fromSjis(sj(caption)), body);
    c->setObjectName(name);
    if (*hint) c->setToolTip(fromSjis(sj(hint)));
    return c;
  };
  // Figure fields are read-only and show 12 integer digits and four decimals, with negatives
  // allowed; SZAN is widened to 15 digits after it is made.
  auto num = [&](TSaNumEdit*& e, const char* name) {
    e = new TSaNumEdit(body);
    e->setObjectName(name);
    e->setReadOnly(true);
    e->setIntegerLength(12);
    e->setMinus(true);
    e->setDecimalLength(4);
    e->setAlignment(Qt::AlignRight);
    return e;
  };

  int row = 0;
  g->addWidget(label("顧客名"), row, 0);
  g->addWidget(centre(KCODE, "KCODE"), row, 1);
  g->addWidget(left(KNAME, "KNAME", body), row, 2, 1, 3);
  KNAME->setReadOnly(true);
  g->addWidget(check(CUSTOM_DATE, "CUSTOM_DATE", "任意の日付を使う→", "繰越などの計算は行いません。"),
               row, 5);
  g->addWidget(date(DTP1, "DTP1"), row, 6);
  g->addWidget(label("から"), row, 7);
  g->addWidget(date(DTP2, "DTP2"), row, 8);
  ++row;
  g->addWidget(label("会計年度"), row, 0);
  g->addWidget(centre(BEGIN_TXT, "BEGIN_TXT"), row, 1);
  g->addWidget(label("から"), row, 2);
  g->addWidget(centre(END_TXT, "END_TXT"), row, 3);
  g->addWidget(button(SpeedButton5, "SpeedButton5", "－", "年度を－１します。"), row, 4);
  g->addWidget(button(SpeedButton2, "SpeedButton2", "＋", "年度を＋１します。"), row, 5);
  // Hidden pickers kept out of the layout. They hold the current fiscal year, which
  // FiscalYearStart reads, whatever year the text fields show.
  date(DTP_BEGIN, "DTP_BEGIN")->setVisible(false);
  date(DTP_END, "DTP_END")->setVisible(false);
  g->addWidget(label("開始請求残高"), row, 6);
  g->addWidget(num(SZAN, "SZAN"), row, 7);
  SZAN->setIntegerLength(15);
  ++row;
  g->addWidget(label("締日"), row, 0);
  g->addWidget(centre(SIME, "SIME"), row, 1);
  g->addWidget(label("課税処理"), row, 2);
  g->addWidget(centre(ZEISYORI, "ZEISYORI"), row, 3);
  g->addWidget(centre(CenterEdit2, "CenterEdit2"), row, 4);
  g->addWidget(button(SpeedButton1, "SpeedButton1", "前回データ", "前回終了時のデータを呼び出します。"),
               row, 5);
  g->addWidget(check(CheckBox1, "CheckBox1", "支払日なし", "チェックすると支払日を印刷しません。"), row,
               6);
  g->addWidget(date(DTP5, "DTP5", "お支払い予定日"), row, 7);
  ++row;
  // KIN[0] to KIN[5] become KIN_1 to KIN_6. KinText and ReceiptEnv index them from zero, so
  // KinText(5) is 今回ご請求額.
  const char* kinLabels[6] = {"前月請求額", "入金額", "繰越額", "今回購入額", "消費税額", "今回ご請求額"};
  for (int i = 0; i < 6; ++i) {
    const std::string name = "KIN_" + std::to_string(i + 1);
    g->addWidget(label(kinLabels[i], i == 5 ? 0xFF0000 : 0x800000), row, i);
    g->addWidget(num(KIN[static_cast<size_t>(i)], name.c_str()), row + 1, i);
  }
  KIN[3]->setToolTip(fromSjis(sj("税抜き金額")));
  KIN[5]->setLeftMark("\\");
  Paint(KIN[5], 0x00D8FEE0);
  g->addWidget(check(KURI_CHK, "KURI_CHK", "繰越OFF", "繰越の計算をしません。"), row + 1, 6);
  row += 2;
  g->addWidget(label("対象月"), row, 0);
  auto* months = new QWidget(body);
  auto* ml = new QHBoxLayout(months);
  ml->setContentsMargins(0, 0, 0, 0);
  // The twelve month buttons are auto-exclusive, so checking one unchecks the rest. Each click
  // passes its own month m, captured by value.
  for (int m = 1; m <= 12; ++m) {
    QToolButton*& b = SP[static_cast<size_t>(m - 1)];
    const std::string name = "SP" + std::to_string(m), caption = std::to_string(m) + "月";
    button(b, name.c_str(), caption.c_str(), "");
    b->setCheckable(true);
    b->setAutoExclusive(true);
    ml->addWidget(b);
    connect(b, &QToolButton::clicked, this, [this, m] { RunGuarded([&] { SP1Click(m); }); });
  }
  g->addWidget(months, row, 1, 1, 5);
  ++row;
  g->addWidget(centre(DATE1, "DATE1"), row, 0);
  g->addWidget(label("から"), row, 1);
  g->addWidget(centre(DATE2, "DATE2"), row, 2);
  g->addWidget(check(DATE_CHECK, "DATE_CHECK", "発行日なし", "チェックすると日付なし印字となります。"),
               row, 3);
  g->addWidget(date(DTP6, "DTP6", "請求明細書の日付"), row, 4);
  for (QWidget* w : {static_cast<QWidget*>(DATE1), static_cast<QWidget*>(DATE2)}) Paint(w, 0x0080FFFF);
  for (QWidget* w : {static_cast<QWidget*>(SZAN), static_cast<QWidget*>(SIME)}) Paint(w, 0x00DDEEFF);
  ++row;

  // Both grids share one layout cell. The customer list starts hidden and is raised over the
  // statement when shown. Filters go on the view and on its viewport because mouse events arrive
  // at the viewport.
  SG0View = new GridView(&SG0, body);
  SG0View->setObjectName("SG0");
  SG0View->setToolTip(fromSjis(sj("右クリックでサブメニュー、セルサイズ変更可")));
  SG0View->setCellStyler([this](int c, int r, CellStyle& s) { StyleSG0(c, r, s); });
  g->addWidget(SG0View, row, 0, 1, 9);
  SG_KView = new GridView(&SG_K, body);
  SG_KView->setObjectName("SG_K");
  SG_KView->setToolTip(fromSjis(sj("Enterキーで読込み。右クリックでサブメニュー")));
  SG_KView->setCellStyler([this](int c, int r, CellStyle& s) {
    StyleCustomerListCell(SG_K, c, r, s);
    // This window's list has its own fixed colour.
    if (r < SG_K.fixedRows() || c < SG_K.fixedCols()) s.background = Bgr(kCustomerFixedColour);
  });
  SG_KView->setVisible(false);
  g->addWidget(SG_KView, row, 0, 1, 9);
  SG_KView->installEventFilter(this);
  SG_KView->viewport()->installEventFilter(this);
  g->setRowStretch(row, 1);

  // The panel's parent is the dialog, not the body layout, so its fixed geometry places it above
  // the widgets it covers.
  Panel11 = new QFrame(this);
  Panel11->setObjectName("Panel11");
  Panel11->setVisible(false);
  // The same panel as in the other windows: light yellow over what it covers, at its place, at
  // its size, single border.
  QPalette panelColour = Panel11->palette();
  panelColour.setColor(QPalette::Window, Bgr(0x00D7FFFF));
  Panel11->setPalette(panelColour);
  Panel11->setAutoFillBackground(true);
  Panel11->setFrameShape(QFrame::Box);
  Panel11->setGeometry(kSearchPanelLeft, kSearchPanelTop, kSearchPanelWidth, kSearchPanelHeight);
  auto* kp = new QGridLayout(Panel11);
  kp->setContentsMargins(4, 4, 4, 4);
  kp->setSpacing(2);
  // Ten rows of five kana. Empty entries still get a blank button but no handler, and row 9,
  // column 4 is skipped because SpeedButton99 takes that cell.
  const char* kana[10][5] = {{"ア", "イ", "ウ", "エ", "オ"}, {"カ", "キ", "ク", "ケ", "コ"},
                             {"サ", "シ", "ス", "セ", "ソ"}, {"タ", "チ", "ツ", "テ", "ト"},
                             {"ナ", "ニ", "ヌ", "ネ", "ノ"}, {"ハ", "ヒ", "フ", "ヘ", "ホ"},
                             {"マ", "ミ", "ム", "メ", "モ"}, {"ヤ", "", "ユ", "", "ヨ"},
                             {"ラ", "リ", "ル", "レ", "ロ"}, {"ワ", "", "", "", ""}};
  for (int r = 0; r < 10; ++r)
    for (int c = 0; c < 5; ++c) {
      if (r == 9 && c == 4) continue;
      auto* b = new QToolButton(Panel11);
      b->setFixedSize(30, 30);
      b->setText(fromSjis(sj(kana[r][c])));
      kp->addWidget(b, r, c);
      if (!*kana[r][c]) continue;
      const std::string k = sj(kana[r][c]);
      // The kana is made half-width here because AIUEO compares it with the half-width form of the
      // list's column 1.
      connect(b, &QToolButton::clicked, this,
              [this, k] { RunGuarded([&] { AIUEO(ToHalfWidth(k)); }); });
    }
  SpeedButton99 = new QToolButton(Panel11);
  SpeedButton99->setObjectName("SpeedButton99");
  SpeedButton99->setToolTip(fromSjis(sj("50音表を閉じます。")));
  SpeedButton99->setText(QStringLiteral("×"));
  kp->addWidget(SpeedButton99, 9, 4);
  int prow = 10;
  // Each search field takes two layout rows: its caption, then the edit itself.
  for (auto [e, name, caption] : {std::tuple{&Edit4, "Edit4", "フリガナ検索(部分検索可)"},
                                  std::tuple{&Edit5, "Edit5", "名前検索(漢字等部分検索可)"},
                                  std::tuple{&Edit6, "Edit6", "住所検索(部分検索可)"},
                                  std::tuple{&Edit7, "Edit7", "電話番号検索(部分検索可)"}}) {
    kp->addWidget(new QLabel(fromSjis(sj(caption)), Panel11), prow++, 0, 1, 5);
    kp->addWidget(left(*e, name, Panel11), prow++, 0, 1, 5);
  }
  Edit4->setToolTip(fromSjis(sj("全角でも可")));
  Edit7->setToolTip(fromSjis(sj("途中からでも可")));
  kp->addWidget(new QLabel(fromSjis(sj("顧客コード検索")), Panel11), prow++, 0, 1, 5);
  CenterEdit1 = new TCenterEdit(Panel11);
  CenterEdit1->setObjectName("CenterEdit1");
  CenterEdit1->setMaxLength(6);
  kp->addWidget(CenterEdit1, prow++, 0, 1, 5);
  kp->addWidget(new QLabel(fromSjis(sj("受付№検索")), Panel11), prow++, 0, 1, 5);
  S_BAN = new TCenterEdit(Panel11);
  S_BAN->setObjectName("S_BAN");
  S_BAN->setMaxLength(6);
  kp->addWidget(S_BAN, prow++, 0, 1, 5);
  // Only CenterEdit1 is filtered here: Enter in it runs CenterEdit1KeyDown.
  CenterEdit1->installEventFilter(this);

  StatusBar1 = new QStatusBar(this);
  // Panels past the right edge are cut off rather than widening the window beyond the screen.
  StatusBar1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  StatusBar1->setObjectName("StatusBar1");
  // Panel 1 gets today's date in FormCreate.
  const int widths[7] = {50, 160, 160, 160, 160, 160, 160};
  for (int i = 0; i < 7; ++i) {
    StatusPanels[static_cast<size_t>(i)] = new QLabel(StatusBar1);
    StatusPanels[static_cast<size_t>(i)]->setFixedWidth(widths[i]);
    StatusPanels[static_cast<size_t>(i)]->setAlignment(Qt::AlignCenter);
    StatusBar1->addWidget(StatusPanels[static_cast<size_t>(i)]);
  }
  top->addWidget(StatusBar1);

  // The handler's member pointer is captured by value, so each connection calls its own method.
  auto on = [this](QToolButton* b, void (TSEQ::*h)()) {
    connect(b, &QToolButton::clicked, this, [this, h] { RunGuarded([&] { (this->*h)(); }); });
  };
  // Closing goes through closeEvent, which runs FormClose once.
  connect(SpeedButton4, &QToolButton::clicked, this, &QDialog::close);
  on(SpeedButton6, &TSEQ::SpeedButton6Click);
  on(SpeedButton11, &TSEQ::SpeedButton11Click);
  on(SpeedButton111, &TSEQ::SpeedButton111Click);
  on(SpeedButton30, &TSEQ::SpeedButton30Click);
  on(SpeedButton38, &TSEQ::SpeedButton38Click);
  on(SpeedButton5, &TSEQ::SpeedButton5Click);
  on(SpeedButton2, &TSEQ::SpeedButton2Click);
  on(SpeedButton1, &TSEQ::SpeedButton1Click);
  connect(SpeedButton99, &QToolButton::clicked, this, [this] {
    KNAME->setFocus();
    Panel11->setVisible(false);
  });
  // toggled also fires when SET_READ2 or SET_READ set the box from a file, and each change empties
  // the figures and the grid. CUSTOM_DATE uses clicked instead, so a restore through setChecked
  // does not run its handler.
  connect(KURI_CHK, &QCheckBox::toggled, this, [this] { RunGuarded([&] { KURI_CHKClick(); }); });
  connect(CUSTOM_DATE, &QCheckBox::clicked, this,
          [this] { RunGuarded([&] { CUSTOM_DATEMouseUp(); }); });
  // The right-button release is caught in eventFilter to preview the receipt; a left click prints
  // it.
  SpeedButton11->installEventFilter(this);
  for (QWidget* w : {static_cast<QWidget*>(SIME), static_cast<QWidget*>(BEGIN_TXT),
                     static_cast<QWidget*>(END_TXT)})
    w->installEventFilter(this);
}

void TSEQ::SetDate(QDateEdit* e, DateTime d) { e->setDate(toQDate(d)); }
DateTime TSEQ::DateOf(const QDateEdit* e) const { return fromQDate(e->date()); }
// Always the current year's start from the hidden picker; the shown past year is derived from it
// with YearOffset.
DateTime TSEQ::FiscalYearStart() const { return DateOf(DTP_BEGIN); }

// On an unreadable fiscal year it warns and returns early, before the month button, the period and
// the DTP1, DTP2, DTP5 and DTP6 dates are set.
void TSEQ::FormCreate() {
  YearOffset = 0;
  ArchivePrefix.clear();
  // SG0: captions, numbering, widths.
  SG0.setColCount(kSg0Cols);
  SG0.setRowCount(kSg0Rows);
  const char* captions[kSg0Cols] = {"№", "日付", "伝票№", "", "品名", "形状・寸法", "数量",
                                    "単位", "単価", "原単価", "金額", "原価計", "率", ""};
  for (int c = 0; c < kSg0Cols; ++c) SG0.setCell(c, 0, sj(captions[c]));
  // PRINT.INI may rename the item and shape headings; the given texts are the defaults.
  SG0.setCell(kColItem, 0, IniText("PRINT.INI", "[品名の変更]=", sj("品名")));
  SG0.setCell(kColShape, 0, IniText("PRINT.INI", "[形状]=", sj("形状・寸法")));
  for (int r = 1; r < kSg0Rows; ++r) SG0.setCell(kColNo, r, std::to_string(r));
  SG0.setDefaultRowHeight(20);
  CELL_WIDTH_SET();

  // SG_K: a copy of the main window's list.
  const StringGrid* list = ctx_.customerList;
  // At least 10 columns and 25 rows. Rows from 1 on are copied from the main window's list, and
  // row 0 keeps the headings set by SetCustomerListColumns.
  SG_K.setColCount(list ? std::max(list->colCount(), 10) : 10);
  SG_K.setRowCount(std::max(list ? list->rowCount() : 0, 25));
  SetCustomerListColumns(SG_K);
  SG_K.setDefaultRowHeight(20);
  if (list)
    for (int r = 1; r < list->rowCount(); ++r) SG_K.setRowCells(r, list->rowCells(r));

  // Defaults until set.db is read. IncMonth by 12 minus one day gives the last day of the year: a
  // start of 2024/04/01 ends on 2025/03/31.
  SetDate(DTP_BEGIN, Now());
  SetDate(DTP_END, IncMonth(Now(), 12) - 1);
  bool yearRead = false;
  if (ctx_.store) {
    // Uses the store's open set.db stream, or opens it when none is held.
    FileStream* s = ctx_.store->setDb() ? ctx_.store->setDb() : ctx_.store->openSetDb();
    double start = 0;
    // The stored start is a double read raw at a fixed offset, and it is accepted only when it is
    // a valid date.
    if (s && s->seek(kSetFiscalYearStartOffset) && s->readExact(&start, sizeof start) &&
        IsValidDateTime(start)) {
      SetDate(DTP_BEGIN, start);
      SetDate(DTP_END, IncMonth(start, 12) - 1);
      BEGIN_TXT->setTextSjis(Ymd(start));
      END_TXT->setTextSjis(Ymd(IncMonth(start, 12) - 1));
      yearRead = true;
    }
  }
  if (!yearRead) {
    ShowWarning(sj("会計年度の読み込みに失敗しました。Error(228)"));
    return;
  }
  YearColours();
  // The current month is selected, and its button is checked so it matches SelectedMonth.
  int y = 0, m = 0, d = 0;
  DecodeDate(Now(), y, m, d);
  SelectedMonth = static_cast<uint8_t>(m);
  SP[static_cast<size_t>(m - 1)]->setChecked(true);
  KIKAN_MONTH();
  SetDate(DTP1, periods.PeriodStart);
  SetDate(DTP2, periods.PeriodEnd);
  SetDate(DTP5, Now());
  SetDate(DTP6, Now());
  StatusPanels[1]->setText(fromSjis(FormatDateTime("yyyy\"/\"mm\"/\"dd \" (\"aaaa\")\"", Now())));
}

void TSEQ::YearColours() {
  const uint32_t c = YearOffset == 0 ? kYearColour : kPastYearColour;
  Paint(BEGIN_TXT, c);
  Paint(END_TXT, c);
}

void TSEQ::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormActivate();
}

void TSEQ::changeEvent(QEvent* e) {
  QDialog::changeEvent(e);
  if (e->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

void TSEQ::FormActivate() {
  // The move to the top-left happens on every activation; only SET_READ2 is limited to the first.
  move(0, 0);
  // Only the first activation: applied again when the preview window closes, a changed 繰越OFF
  // would empty the statement just previewed, and 印刷 would print it empty.
  if (seq2Applied_) return;
  seq2Applied_ = true;
  SET_READ2();
}

void TSEQ::closeEvent(QCloseEvent* e) {
  if (!closed_) FormClose();
  QDialog::closeEvent(e);
}

void TSEQ::FormClose() {
  // Set first, so that the destructor does not repeat the close.
  closed_ = true;
  // Each state file on its own, so one failure does not lose the others.
  RunGuarded([&] {
    // SEQ.SET is written only while a customer is shown; otherwise the previous file stays.
    if (!KCODE->textSjis().empty()) SET_HOZON();
  });
  RunGuarded([&] { CELL_WIDTH(); });
  // A past year's index was opened on the shared store by SwitchYear, and it is released before
  // the window goes.
  if (YearOffset != 0 && ctx_.store) ctx_.store->releaseCustomerIndex();
  RunGuarded([&] { SET_HOZON2(); });
}

// In the customer list, a double-click or Enter loads the row's customer and Escape hides the
// list; these events are consumed. A right-button release hides the list and then passes on.
bool TSEQ::eventFilter(QObject* o, QEvent* e) {
  if (o == SG_KView || (SG_KView && o == SG_KView->viewport())) {
    if (e->type() == QEvent::MouseButtonDblClick) {
      RunGuarded([&] { SG_KDblClick(); });
      return true;
    }
    if (e->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(e)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        RunGuarded([&] { SG_KDblClick(); });
        return true;
      }
      if (key == Qt::Key_Escape) {
        KCODE->setFocus();
        SG_KView->setVisible(false);
        return true;
      }
    }
    if (e->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(e)->button() == Qt::RightButton) {
      SG0View->setFocus();
      SG_KView->setVisible(false);
    }
  } else if (o == CenterEdit1 && e->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      RunGuarded([&] { CenterEdit1KeyDown(); });
      return true;
    }
  } else if (o == SpeedButton11 && e->type() == QEvent::MouseButtonRelease &&
             static_cast<QMouseEvent*>(e)->button() == Qt::RightButton) {
    RunGuarded([&] { SpeedButton11MouseUp(); });
  } else if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) {
    // Focus-in paints the context's focus colour and focus-out paints white (0xFFFFFF).
    if (o == SIME || o == BEGIN_TXT || o == END_TXT)
      Paint(static_cast<QWidget*>(o), e->type() == QEvent::FocusIn ? ctx_.FocusColor : 0xFFFFFF);
  }
  return QDialog::eventFilter(o, e);
}

// Columns from kColSortKey on show no text. Row 0 and column 0 get the heading colours. The kind
// column's marks colour subtotal and total rows. Numbers go through STR_COMMA with the context's
// decimals, and a value that fails to format shows empty.
void TSEQ::StyleSG0(int col, int row, CellStyle& s) const {
  if (col >= kColSortKey) {
    s.text.clear();
    return;
  }
  if (row == 0 || col == 0) {
    s.background = Bgr(0x00FF8080);
    s.textColor = Qt::white;
    s.align = Qt::AlignCenter;
    return;
  }
  if (row % 2 == 0) s.background = Bgr(0x00FFDFDF);
  const std::string& kind = SG0.cell(kColKind, row);
  const bool subtotal = kind == kSubtotalRowMark;
  if (subtotal) s.background = Bgr(0x00DDEEFF);
  if (kind == kTotalRowMark) s.background = Bgr(0x00D8FEE0);
  // ColumnFontColor has 12 entries (BillingContextOf copies indexes 0 to 11), hence the col <= 11
  // bound.
  if (col <= 11) s.textColor = Bgr(ctx_.ColumnFontColor[static_cast<size_t>(col)]);
  if (subtotal) s.textColor = Bgr(0x00FF0000);
  const std::string& text = SG0.cell(col, row);
  switch (col) {
    case kColQty: case kColPrice: case kColCost: case kColAmount: case kColCostAmount: {
      const auto shown = STR_COMMA(text, ctx_.numberDecimals);
      s.text = shown ? fromSjis(*shown) : QString();
      s.align = Qt::AlignRight | Qt::AlignVCenter;
      // Negative values are red; values with a decimal point are magenta.
      if (!text.empty() && text[0] == '-') s.textColor = Qt::red;
      else if (text.find('.') != std::string::npos) s.textColor = Qt::magenta;
      break;
    }
    case kColDate: case kColSlipNo: case kColUnit:
      s.align = Qt::AlignCenter;
      break;
    case kColRate: {
      const auto pct = CENTERPAR_TEXT(text);
      s.text = pct ? fromSjis(*pct) : QString();
      s.align = Qt::AlignCenter;
      break;
    }
    default:
      break;
  }
}

// --- customer list ------------------------------------------------------------------------

void TSEQ::SpeedButton111Click() {
  // The second press hides the list. Opening it remembers the row r, shows the list from row 1,
  // then moves the selection to r+11 (only when that row lies before the last) and back to r.
  if (SG_KView->isVisible()) {
    KNAME->setFocus();
    SG_KView->setVisible(false);
    return;
  }
  const int r = SG_K.row();
  SG_K.setRow(1);
  SG_KView->raise();
  if (Panel11->isVisible()) Panel11->raise();
  SG_KView->setVisible(true);
  if (r + 11 < SG_K.rowCount() - 1) SG_K.setRow(r + 11);
  SG_K.setRow(r);
  SG_KView->setFocus();
}

void TSEQ::SpeedButton38Click() {
  if (Panel11->isVisible()) {
    Panel11->setVisible(false);
    return;
  }
  // The panel has a fixed place, and the list moves to its left with a 10-pixel gap and x at least
  // 20. With the panel at 834 and a list 600 wide, the list's x is 224.
  Panel11->move(834, 62);
  Panel11->raise();
  Panel11->setVisible(true);
  SG_KView->move(std::max(20, Panel11->x() - SG_KView->width() - 10), SG_KView->y());
  Edit4->setFocus();
}

// Selects column 2 and does the same r+11 detour as SpeedButton111Click. Only the kana search asks
// for a repaint.
void TSEQ::FoundInList(int found, bool repaint) {
  SG_K.setCol(2);
  SG_KView->raise();
  SG_KView->setVisible(true);
  if (found + 11 < SG_K.rowCount() - 1) SG_K.setRow(found + 11);
  SG_K.setRow(found);
  if (repaint) SG_KView->refresh();
  SG_KView->setFocus();
}

// No match: the list at its first row with the focus (the kana search keeps its panel on top),
// then the notice.
void TSEQ::NotFoundInList(bool panelOnTop) {
  SG_K.setCol(2);
  SG_K.setRow(1);
  SG_KView->raise();
  SG_KView->setVisible(true);
  SG_KView->setFocus();
  if (panelOnTop) Panel11->raise();
  ShowInfo(sj("見つかりませんでした。"));
}

// Finds the first row whose half-width column 1 starts with kana. An empty kana never matches. On
// a hit the panel closes; on a miss it stays above the list.
void TSEQ::AIUEO(const std::string& kana) {
  SG_K.setRow(1);
  for (int r = 1; r < SG_K.rowCount(); ++r) {
    if (ToHalfWidth(SG_K.cell(1, r)).compare(0, kana.size(), kana) == 0 && !kana.empty()) {
      FoundInList(r, true);
      Panel11->setVisible(false);
      return;
    }
  }
  NotFoundInList(true);
}

// Exact text equality on column 0, so "12" does not find "012".
void TSEQ::CenterEdit1KeyDown() {
  const std::string code = CenterEdit1->textSjis();
  for (int r = 1; r < SG_K.rowCount(); ++r)
    if (SG_K.cell(0, r) == code) {
      FoundInList(r, false);
      return;
    }
  NotFoundInList(false);
}

// Empty codes and "999" are ignored, and the list stays open.
void TSEQ::SG_KDblClick() {
  const std::string code = SG_K.cell(0, SG_K.row());
  if (code.empty() || code == "999") return;
  SG_KView->setVisible(false);
  SEQ_KEISAN(code);
}

// Reads the customers under ArchivePrefix. When the file is missing, it gives a notice and leaves
// the list untouched. Otherwise it rebuilds the list from row 1, growing past 25 rows one row at a
// time, and sorts it with Sort5 on column 2. A failed or torn read still shows what was read,
// followed by the notice.
void TSEQ::KYAKU_ITIRAN() {
  std::vector<KyakuRec> recs;
  const CustomerListRead read = ReadLiveCustomers(ArchivePrefix, recs, ctx_.store);
  if (read == CustomerListRead::Missing) {
    ShowInfo(ArchivePrefix + sj("kokyaku.dbが見つかりません。"));
    return;
  }
  const int remembered = SG_K.row();
  for (int r = 1; r < SG_K.rowCount(); ++r) SG_K.clearRow(r);
  SG_K.setRowCount(25);
  int r = 1;
  for (const KyakuRec& k : recs) {
    if (r >= SG_K.rowCount()) SG_K.setRowCount(r + 1);
    SG_K.setRowCells(r, {std::to_string(k.K_CODE), std::string(cutBytes(k.FURI, 2)), k.NAME1,
                         k.NAME2, k.YUBIN, k.ADD1, k.ADD2, k.Tel});
    ++r;
  }
  // The remembered row is clamped to the new last row.
  SG_K.setRow(std::min(remembered, SG_K.rowCount() - 1));
  Sort5(2, SG_K);
  if (read == CustomerListRead::Failed || read == CustomerListRead::TornTail)
    ShowInfo(sj("読み込みができませんでした。(Error=67)"));
}

// --- periods and statement ---------------------------------------------------------------

void TSEQ::EmptyFigures() {
  for (TSaNumEdit* k : KIN) k->setText(std::string_view());
}

// Clears SG0, then derives the period from the current year, the month, the SIME text, the
// customer's closing day and the custom dates. DATE1 and DATE2 change only for a month-based
// period; the payment date always changes.
void TSEQ::KIKAN_MONTH() {
  SG_CLEAR(SG0, 1, 1);
  PeriodInputs in;
  in.fiscalYearStart = FiscalYearStart();
  in.yearOffset = YearOffset;
  in.selectedMonth = SelectedMonth;
  in.simeText = SIME->textSjis();
  in.simebi = BilledCustomer.SIMEBI;
  in.custom = CUSTOM_DATE->isChecked();
  in.customStart = DateOf(DTP1);
  in.customEnd = DateOf(DTP2);
  periods = billing::KIKAN_MONTH(in);
  if (periods.fromMonth) {
    DATE1->setTextSjis(Ymd(periods.PeriodStart));
    DATE2->setTextSjis(Ymd(periods.PeriodEnd));
  }
  SetDate(DTP5, periods.PaymentDate);
}

// Every field is emptied before the lookup, so a code that fails to parse or is not found leaves
// an empty window along with the warning.
void TSEQ::SEQ_KEISAN(const std::string& code) {
  if (code.empty() || code == "999") return;
  KCODE->clear();
  KNAME->clear();
  SZAN->setText(std::string_view());
  SIME->clear();
  EmptyFigures();
  CenterEdit2->clear();
  ZEISYORI->clear();
  ResetSg0(SG0);
  const auto number = ParseInt32(code);
  KyakuRec found;
  if (!number || !ctx_.store ||
      !KOKYAKU_DB_KENSAKU(*ctx_.store, *number, ArchivePrefix, found)) {
    ShowWarning(sj("顧客コード[ ") + code + sj(" ]の顧客が見つかりませんでした。"));
    return;
  }
  BilledCustomer = found;
  KCODE->setTextSjis(std::to_string(found.K_CODE));
  KNAME->setTextSjis(found.NAME1);
  SZAN->setText(found.SZAN.toPlainText());
  SIME->setTextSjis(std::to_string(found.SIMEBI));
  BulkTaxCustomer = found.IKKATU;
  // Must come before KIKAN_MONTH, so that a bulk-tax customer's period is taken from the month,
  // not from the custom dates.
  if (found.IKKATU == 1 && CUSTOM_DATE->isChecked()) {
    CUSTOM_DATE->setChecked(false);
    ShowWarning(sj("一括消費税の場合は任意の期間設定はできません。"));
  }
  CenterEdit2->setTextSjis(sj(found.IKKATU == 1 ? "一括課税" : "伝票毎課税"));
  KIKAN_MONTH();
  const char* kinds[3] = {"外税処理", "内税処理", "非課税処理"};
  // TaxKind 0 to 2 picks a wording; any other value leaves the field empty.
  ZEISYORI->setTextSjis(found.TaxKind <= 2 ? sj(kinds[found.TaxKind]) : std::string());
  StatementRequest req;
  req.code = found.K_CODE;
  req.customer = found;
  req.periods = periods;
  req.custom = CUSTOM_DATE->isChecked();
  req.carryOff = KURI_CHK->isChecked();
  req.profitRate = IniFlag("PRINT.INI", "[利益率]=");
  // The wait cursor lives only for the computation.
  const StatementResult r = [&] {
    const WaitCursor busy;
    return ComputeStatement(*ctx_.store, SG0, req);
  }();
  sums = r.sums;
  for (size_t i = 0; i < 6; ++i) KIN[i]->setText(r.KIN[i]);
  // The marks set here are what TaxInBrackets reads later.
  KIN[4]->setLeftMark(r.kin5Brackets ? "(" : "");
  KIN[4]->setRightMark(r.kin5Brackets ? ")" : "");
  SG0.setRow(1);
  SG0View->setFocus();
}

std::string TSEQ::KinText(int i) const { return KIN[static_cast<size_t>(i)]->Text(); }

bool TSEQ::TaxInBrackets() const { return KIN[4]->LeftMark() == "("; }

// With no customer shown, only the month changes and the figures empty. Otherwise the statement is
// recomputed, and SEQ_KEISAN runs KIKAN_MONTH again after clearing.
void TSEQ::SP1Click(int month) {
  SelectedMonth = static_cast<uint8_t>(month);
  SP[static_cast<size_t>(month - 1)]->setChecked(true);
  EmptyFigures();
  SG0.setRow(1);
  SG0View->setFocus();
  if (!KCODE->textSjis().empty()) {
    KIKAN_MONTH();
    SEQ_KEISAN(KCODE->textSjis());
  }
}

// With the box on, DTP1 and DTP2 are highlighted and DATE1 and DATE2 turn white; with it off, the
// reverse. The figures are emptied but not recomputed.
void TSEQ::CUSTOM_DATEMouseUp() {
  Beep();
  const bool on = CUSTOM_DATE->isChecked();
  Paint(DTP1, on ? 0x0080FFFF : 0xFFFFFF);
  Paint(DTP2, on ? 0x0080FFFF : 0xFFFFFF);
  Paint(DATE1, on ? 0xFFFFFF : 0x0080FFFF);
  Paint(DATE2, on ? 0xFFFFFF : 0x0080FFFF);
  KIKAN_MONTH();
  EmptyFigures();
  SG0.setRow(1);
  SG0View->setFocus();
}

// Only empties; the carry-over setting takes effect when a customer or month is next chosen.
void TSEQ::KURI_CHKClick() {
  EmptyFigures();
  SG_CLEAR(SG0, 1, 1);
}

// --- state files ---------------------------------------------------------------------------

void TSEQ::SET_HOZON() {
  // Dates are stored as whole day numbers, which SET_READ reads back through TryStrToFloat and
  // IsValidDateTime. A SelectedMonth of 0 writes an empty month. A write failure throws, which
  // ends only this file's write.
  auto flag = [](bool on) { return std::string(on ? "1" : "0"); };
  auto day = [this](const QDateEdit* e) { return std::to_string(WholeDays(DateOf(e))); };
  const std::vector<std::string> lines = {
      "[code]=" + KCODE->textSjis(),
      sj("[選択月]=") + (SelectedMonth ? std::to_string(SelectedMonth) : std::string()),
      sj("[任意日付]=") + flag(CUSTOM_DATE->isChecked()),
      sj("[任意日付_1]=") + day(DTP1),
      sj("[任意日付_2]=") + day(DTP2),
      sj("[繰越]=") + flag(KURI_CHK->isChecked()),
      sj("[支払日]=") + flag(CheckBox1->isChecked()),
      sj("[支払日_1]=") + day(DTP5),
      sj("[発行日]=") + flag(DATE_CHECK->isChecked()),
      sj("[発行日_1]=") + day(DTP6),
      sj("[年度]=") + BEGIN_TXT->textSjis()};
  std::string error;
  if (!WriteLines(kSeqSet, lines, &error)) throw SettingsIoError(error);
}

void TSEQ::SET_HOZON2() {
  const std::vector<std::string> lines = {sj("[繰越]=") + (KURI_CHK->isChecked() ? "1" : "0"),
                                          sj("[支払日]=") + (CheckBox1->isChecked() ? "1" : "0")};
  std::string error;
  if (!WriteLines(kSeq2Set, lines, &error)) throw SettingsIoError(error);
}

// Each line is matched against both keys. Only the value "1" checks a box and any other value
// unchecks it. A missing file leaves both boxes as they are.
void TSEQ::SET_READ2() {
  try {
    auto lines = ReadLines(kSeq2Set);
    if (!lines) return;
    for (const std::string& l : *lines) {
      for (auto [key, box] : {std::pair{IniKey("[繰越]="), KURI_CHK}, std::pair{IniKey("[支払日]="), CheckBox1}}) {
        const size_t after = FindKey(l, key);
        if (after != std::string::npos) {
          box->setChecked(l.substr(after) == "1");
          break;
        }
      }
    }
  } catch (...) {
    // a damaged SEQ2.SET leaves the boxes as they are
  }
}

// Values are cut to kIniValueLimit bytes. An empty [code] ends the whole restore. Invalid dates
// and months outside 1 to 12 are ignored.
void TSEQ::SET_READ() {
  try {
    auto lines = ReadLines(kSeqSet);
    if (!lines) return;
    std::string code;
    bool custom = false;
    for (const std::string& l : *lines) {
      auto value = [&](const IniKey& key, std::string& out) {
        const size_t after = FindKey(l, key);
        if (after == std::string::npos) return false;
        out = std::string(cutBytes(std::string_view(l).substr(after), kIniValueLimit));
        return true;
      };
      auto dayInto = [&](const std::string& v, QDateEdit* e) {
        if (v.empty()) return;
        double d = 0;
        if (TryStrToFloat(v, d) && IsValidDateTime(d)) SetDate(e, d);
      };
      std::string v;
      if (value("[code]=", v)) {
        if (v.empty()) return;
        code = v;
      } else if (value("[選択月]=", v)) {
        const int m = StrToIntDef(v, 0);
        if (m >= 1 && m <= 12) {
          SP[static_cast<size_t>(m - 1)]->setChecked(true);
          SelectedMonth = static_cast<uint8_t>(m);
        }
      } else if (value("[任意日付_1]=", v)) {
        dayInto(v, DTP1);
      } else if (value("[任意日付_2]=", v)) {
        dayInto(v, DTP2);
      } else if (value("[任意日付]=", v)) {
        if (v == "1") custom = true;
      } else if (value("[支払日_1]=", v)) {
        dayInto(v, DTP5);
      } else if (value("[発行日_1]=", v)) {
        dayInto(v, DTP6);
      } else if (value("[繰越]=", v)) {
        KURI_CHK->setChecked(v == "1");
      } else if (value("[支払日]=", v)) {
        CheckBox1->setChecked(v == "1");
      } else if (value("[発行日]=", v)) {
        DATE_CHECK->setChecked(v == "1");
      } else if (value("[年度]=", v)) {
        // A saved year other than the one shown switches to that past year through NENDO_HENKOU.
        // When it fails, the restore stops and the later lines and the customer are not applied.
        if (!v.empty() && v != BEGIN_TXT->textSjis() && !NENDO_HENKOU(v)) {
          ShowInfo(sj("データがありません。"));
          return;
        }
      }
    }
    // Only a saved "1" checks the box; "0" leaves it as it was. The customer is loaded only after
    // all lines are read, and only when its code is in the list.
    if (custom) CUSTOM_DATE->setChecked(true);
    for (int r = 1; r < SG_K.rowCount(); ++r) {
      if (SG_K.cell(0, r) != code) continue;
      SG_K.setRow(r);
      KIKAN_MONTH();
      EmptyFigures();
      SG0.setRow(1);
      SG0View->setFocus();
      // SG_KDblClick takes the code from the row just selected and runs SEQ_KEISAN.
      SG_KDblClick();
      return;
    }
  } catch (...) {
    // a damaged SEQ.SET ends the restore without a message
  }
}

void TSEQ::SpeedButton1Click() {
  Panel11->setVisible(false);
  SET_READ();
}

// The sort-key column is always hidden, whatever the file says. Grid column c is view column c-1,
// so column 0 is never hidden. A negative width leaves the grid's stored width unchanged.
void TSEQ::ApplyWidths(const std::array<int, kSg0Cols>& w) {
  widths_ = w;
  widths_[kColSortKey] = -1;
  for (int c = 0; c < kSg0Cols; ++c) {
    const int width = widths_[static_cast<size_t>(c)];
    if (c > 0) SG0View->setColumnHidden(c - 1, width < 0);
    if (width >= 0) SG0.setColWidth(c, width);
  }
}

// Each column takes a little-endian-free raw 32-bit value of 4 bytes from the file in order; a
// 20-byte file sets columns 0 to 4. Any exception falls back to all defaults.
void TSEQ::CELL_WIDTH_SET() {
  std::array<int, kSg0Cols> w = kDefaultWidths;
  try {
    if (auto bytes = ReadWholeFile(ProgramFile(kSeqCellIni))) {
      // A short file keeps the default widths of the columns it does not reach.
      for (size_t c = 0; c < w.size() && (c + 1) * 4 <= bytes->size(); ++c)
        w[c] = LoadI32(bytes->data() + c * 4);
    }
  } catch (...) {
    w = kDefaultWidths;
  }
  ApplyWidths(w);
}

// Writes kSg0Cols × 4 bytes, with -1 for each hidden column, so the next CELL_WIDTH_SET hides it
// again. A write failure throws.
void TSEQ::CELL_WIDTH() {
  std::string bytes(kSg0Cols * 4, '\0');
  for (int c = 0; c < kSg0Cols; ++c) {
    const bool hidden = c > 0 && SG0View->isColumnHidden(c - 1);
    StoreI32(bytes.data() + c * 4, hidden ? -1 : SG0.colWidth(c));
  }
  std::string error;
  if (!WriteFileReplacing(ProgramFile(kSeqCellIni), bytes, &error)) throw SettingsIoError(error);
}

// --- fiscal years ----------------------------------------------------------------------------

namespace {

// A year's customer files under prefix p: false, with the notice of the first one missing, unless
// both exist.
bool YearFilesExist(const std::string& p) {
  // The db file is checked before the idx file, and only the first one missing is told.
  if (!DataFileExists(p + std::string(kKokyakuDb))) {
    ShowInfo(sj("dbデータがありません。"));
    return false;
  }
  if (!DataFileExists(p + std::string(kKokyakuIdx))) {
    ShowInfo(sj("idxデータがありません。"));
    return false;
  }
  return true;
}

}  // namespace

// On failure, YearOffset and ArchivePrefix keep their values. On success, the shown year runs from
// ShownYearStart for one year less a day, and the period, colours and customer list follow the new
// prefix.
bool TSEQ::SwitchYear(const std::string& p, int newOffset) {
  if (!YearFilesExist(p)) return false;
  ctx_.store->releaseCustomerIndex();
  if (!ctx_.store->openCustomerIndex(p)) {
    ShowInfo(sj("dbデータがありません。"));
    return false;
  }
  YearOffset = static_cast<int8_t>(newOffset);
  ArchivePrefix = p;
  const DateTime start = ShownYearStart(FiscalYearStart(), YearOffset);
  BEGIN_TXT->setTextSjis(Ymd(start));
  END_TXT->setTextSjis(Ymd(IncYear(start, 1) - 1));
  KIKAN_MONTH();
  EmptyFigures();
  YearColours();
  KYAKU_ITIRAN();
  return true;
}

void TSEQ::SpeedButton5Click() {
  SG_CLEAR(SG0, 0, 1);
  ResetSg0(SG0);
  // The prefix names the start of the year before the shown one. With a start of 2024/04/01 and
  // offset 0, it is "20230401_", which becomes offset -1.
  const std::string p =
      FormatDateTime("yyyyMMdd_", IncYear(FiscalYearStart(), YearOffset - 1));
  if (SwitchYear(p, YearOffset - 1)) Beep();
}

void TSEQ::SpeedButton2Click() {
  if (YearOffset >= 0) {
    ShowInfo(sj("今年度です。"));
    return;
  }
  SG_CLEAR(SG0, 0, 1);
  ResetSg0(SG0);
  // Going from -1 to 0 uses the empty prefix, which means the current files. From -2, the prefix
  // is IncYear(start, -1), which is "20230401_" for a 2024/04/01 start, the same one that
  // SpeedButton5Click used for offset -1.
  const std::string p = YearOffset == -1
                            ? std::string()
                            : FormatDateTime("yyyyMMdd_", IncYear(FiscalYearStart(), YearOffset + 1));
  if (SwitchYear(p, YearOffset + 1)) Beep();
}

bool TSEQ::NENDO_HENKOU(const std::string& text) {
  ResetSg0(SG0);
  int fy = 0, fm = 0, fd = 0;
  DecodeDate(FiscalYearStart(), fy, fm, fd);
  // A saved year whose first four characters come after the current year's start is refused.
  if (StrToIntDef(text.substr(0, 4), 0) > fy) {
    ShowInfo(sj("前回のデータは読込めません。"));
    return false;
  }
  // Searched backwards from the year before the one shown; every year on the way must exist.
  for (int y = YearOffset; y > -128;) {
    const DateTime s = IncYear(FiscalYearStart(), y - 1);
    const std::string p = FormatDateTime("yyyyMMdd_", s);
    if (!YearFilesExist(p)) return false;
    --y;
    if (text == Ymd(s)) return SwitchYear(p, y);
  }
  return false;
}

// --- printing --------------------------------------------------------------------------------

StatementView TSEQ::View() const {
  // A copy of the window's state for the print code, including every SG0 row from heading row 0
  // on. Sunpou counts as on when the context gives no callback.
  StatementView v;
  for (size_t i = 0; i < 6; ++i) v.KIN[i] = KIN[i]->Text();
  v.DTP5 = DateOf(DTP5);
  v.DTP6 = DateOf(DTP6);
  v.PeriodStart = periods.PeriodStart;
  v.PeriodEnd = periods.PeriodEnd;
  v.DATE_CHECK = DATE_CHECK->isChecked();
  v.CheckBox1 = CheckBox1->isChecked();
  v.CUSTOM_DATE = CUSTOM_DATE->isChecked();
  v.KURI_CHK = KURI_CHK->isChecked();
  v.TaxInBrackets = TaxInBrackets();
  // No slip read at all (KIN_4 empty) is none in the period either.
  v.NoSlipsInPeriod = sums.NoSlipsInPeriod == 1 || KinText(3).empty();
  for (int r = 0; r < SG0.rowCount(); ++r) v.grid.push_back(SG0.rowCells(r));
  v.customer = BilledCustomer;
  v.Sunpou = ctx_.Sunpou ? ctx_.Sunpou() : true;
  v.LogoBitmap = ctx_.LogoBitmap;
  return v;
}

// Reads the next statement number from set.db and writes it back plus one, so 41 becomes 42. Any
// failure to open, read or write gives one warning and nothing else.
void TSEQ::NUM_KOSIN() {
  FileStream* s = ctx_.store ? (ctx_.store->setDb() ? ctx_.store->setDb() : ctx_.store->openSetDb())
                             : nullptr;
  int32_t n = 0;
  if (!s || !ReadInt32At(*s, kSetNextStatementNoOffset, n) ||
      !WriteInt32At(*s, kSetNextStatementNoOffset, n + 1))
    ShowWarning(sj("請求№の更新ができませんでした。Error(992)"));
}

// A statement needs a customer and a KIN_6. When the table has no rows, KIN_6 must still parse to
// a non-zero amount after its commas are removed: "1,200" counts, while "0" or unparseable text
// does not.
bool TSEQ::StatementShown() const {
  if (KCODE->textSjis().empty() || KinText(5).empty()) return false;
  if (END_GYO(SG0) > 0) return true;
  // No slip in the period: still a statement when a balance is owed (one sheet, empty table).
  std::string due = KinText(5);
  std::erase(due, ',');
  const auto amount = ParseMoneyCell(due);
  return amount && amount->raw != 0;
}

void TSEQ::StatementPrint() {
  // Cleared only when the print setup passes, so a cancelled setup keeps the number unused.
  PrintNotDone = 1;
  // An empty or half-built statement is never printed and never uses a number.
  if (!StatementShown()) {
    ShowInfo(sj("印刷する請求明細がありません。\r\n顧客と対象月を選んでください。"));
    return;
  }
  StatementPrintHooks hooks;
  hooks.repaintGrid = [this] { SG0View->refresh(); };
  const StatementPrintOutcome out = PRINT36_MEISAI_2(*ctx_.store, View(), hooks);
  if (out.setupPassed) PrintNotDone = 0;
  // A job that failed midway printed no statement: its number is not used up.
  if (PrintNotDone == 0 && !out.failed) NUM_KOSIN();
}

void TSEQ::SpeedButton6Click() { StatementPrint(); }

// The preview opens only when the setup passed and nothing failed; otherwise it returns with
// PrintNotDone still 1. The preview is handed over under the SEQ sender code.
void TSEQ::SpeedButton30Click() {
  StatementPrintHooks hooks;
  hooks.repaintGrid = [this] { SG0View->refresh(); };
  PrintNotDone = 1;
  const StatementPrintOutcome out = PP_PRINT36_MEISAI_2(pp_, *ctx_.store, View(), hooks);
  if (out.setupPassed && !out.failed) PrintNotDone = 0;
  if (PrintNotDone == 1) return;
  HandOverToPreview(PreviewSenderCode::SEQ, [] { ShowPreviewWindow(); });
}

// KIN_3 to KIN_6 come from the zero-based KIN[2] to KIN[5]. LastProviso points at this window's
// own member, so the proviso carries from one receipt to the next while the window is open. A5 is
// read once, now.
StatementReceiptEnv TSEQ::ReceiptEnv() {
  StatementReceiptEnv env;
  env.source.KIN_3 = KinText(2);
  env.source.KIN_4 = KinText(3);
  env.source.KIN_5 = KinText(4);
  env.source.KIN_6 = KinText(5);
  env.source.DTP6 = DateOf(DTP6);
  env.source.DATE_CHECK = DATE_CHECK->isChecked();
  env.source.NAME1 = BilledCustomer.NAME1;
  env.source.KEISYOU = BilledCustomer.KEISYOU;
  env.source.TaxKind = BilledCustomer.TaxKind;
  env.source.TaxInBrackets = TaxInBrackets();
  env.LastProviso = &LastProviso;
  env.store = ctx_.store;
  env.A5 = ctx_.A5 && ctx_.A5();
  env.LogoBitmap = ctx_.LogoBitmap;
  env.repaintGrid = [this] { SG0View->refresh(); };
  env.processEvents = ctx_.processEvents;
  env.tickA5 = ctx_.tickA5;
  return env;
}

void TSEQ::Print() {
  // Mode 1 prints the receipt; any other mode prints the statement.
  if (ReceiptPreviewMode() == 1) {
    StatementReceiptEnv env = ReceiptEnv();
    StatementReceiptPrint(env);
    return;
  }
  StatementPrint();
}

void TSEQ::SpeedButton11Click() {
  StatementReceiptEnv env = ReceiptEnv();
  StatementReceiptPrint(env);
}

void TSEQ::SpeedButton11MouseUp() {
  // Reached through eventFilter on a right-button release, and previews in the current receipt
  // preview mode.
  StatementReceiptEnv env = ReceiptEnv();
  StatementReceiptPreview(pp_, env, ReceiptPreviewMode());
}

}  // namespace vm
