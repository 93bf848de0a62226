/*
 * Builds and runs the slip-entry main window. The constructor lays out the toolbar, header,
 * right-hand panel, grids and bottom strip in fixed design coordinates and wires the commands.
 * FormCreate then loads the PRINT.INI settings, recovers interrupted store changes, checks the
 * slip counter and lays out the grids. Keys reach the window through an application-wide event
 * filter that applies Home/End, the customer-field keys and Enter as field navigation. Closing
 * writes each state file in turn, and destruction closes the store and removes this session's
 * copies when nothing went wrong.
 */
#include "slipentry/mainwindow.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/datetime.h"
#include "platform/dialogs.h"
#include "platform/errorguard.h"
#include "platform/fileopen.h"
#include "platform/filestream.h"
#include "platform/fontmap.h"
#include "platform/numfmt.h"
#include "platform/paths.h"
#include "platform/sjis.h"
#include "platform/waitcursor.h"
#include "settings/commatext.h"
#include "settings/inifile.h"
#include "settings/textfile.h"
#include "platform/gridview.h"
#include "controls/sanumedit.h"
#include "customers/customersearch.h"
#include "store/sessioncopies.h"
#include "store/records.h"
#include "store/recovery.h"

namespace vm {

// Set by the constructor; the destructor clears it only while it still points at that instance.
TVELMORAN* VELMORAN = nullptr;

namespace {

// Pixel size the fixed design geometry assumes; FormActivate compares the window font with it.
constexpr int kDesignFontHeight = 12;
const char* const kPrintIni = "PRINT.INI";

QString Q(std::string_view utf8Literal) { return QString::fromUtf8(utf8Literal.data(), int(utf8Literal.size())); }

// Reads one key of PRINT.INI; each settings lookup in this window goes through it.
std::string Ini(const IniKey& key) { return INI_IN(kPrintIni, key); }

}  // namespace

// ---------------------------------------------------------------- construction

TVELMORAN::TVELMORAN(QWidget* parent) : QMainWindow(parent) {
  // Published before every build, wire and FormCreate step below, so it is already set while they
  // run.
  VELMORAN = this;
  setObjectName("VELMORAN");
  setWindowTitle(Q("VELMORAN販売管理2007"));
  setFont(WindowFont());
  central_ = new QWidget(this);
  central_->setObjectName("VELMORANClient");
  setCentralWidget(central_);
  // The build steps create the widgets that the wire steps connect, so the two groups run in this
  // order, and FormCreate runs last, once every widget exists.
  BuildToolbar();
  BuildHeader();
  BuildRightSide();
  BuildGrids();
  BuildBottom();
  WireSlipIo();
  WireLists();
  WireContinuousPrint();
  WireParts();
  WireCustomers();
  WirePrint();
  WireCommands();
  // The session's copies of the database, made before its first change in any window, take a
  // while on a large database: the hourglass shows meanwhile.
  SetUnderscoreCopyingWatch([] { return std::make_shared<WaitCursor>(); });
  resize(1024, 740);
  // Every key press in the application passes eventFilter, which acts only on widgets of this
  // window.
  qApp->installEventFilter(this);
  connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* w) {
    // A menu or a calendar dropped down takes the keyboard only while it is open: the window it
    // drops from stays the active one, and its field keeps the focus when it closes.
    if (w && w->type() == Qt::Popup) return;
    // Activation runs when this window becomes active after one of the program's own windows
    // (or for the first time), not when the user comes back from another program.
    const bool fromOwnWindow = lastFocusWindow_ != nullptr && lastFocusWindow_ != windowHandle();
    // Example: when the about box closes, the focus window before was that dialog, so FormActivate
    // runs. Leaving the program sets the last focus window to null, so coming back does not run
    // it.
    if (w && w == windowHandle() && (fromOwnWindow || !activatedOnce_)) RunGuarded([this] { FormActivate(); });
    // Recorded after the check, so the next change compares against the previous focus window.
    // Popups return before this line and are never recorded.
    lastFocusWindow_ = w;
  });
  FormCreate();
}

TVELMORAN::~TVELMORAN() {
  qApp->removeEventFilter(this);
  SetUnderscoreCopyingWatch({});
  // FormDestroy
  LogoBitmap = QImage();
  // The stores are closed before their session copies are deleted.
  Store.closeAll();
  // Only the copies this session made, and only when nothing went wrong that they could undo.
  if (DatabaseAbnormal == 0 && UnderscoreCopiesMade()) RemoveUnderscoreCopies();
  if (VELMORAN == this) VELMORAN = nullptr;
  // The views and editors point into the grids and the state of this object; the parts
  // catalogue watches the slip and parts grids.
  DeleteChildWidgets(this, {Parts.get()});
}

void TVELMORAN::BuildToolbar() {
  ToolBar1 = new QToolBar(central_);
  ToolBar1->setObjectName("ToolBar1");
  // As wide as the window, which is narrower than the design: the buttons and separators are kept
  // tight so the last one (the about box) is not cut off at the right edge.
  ToolBar1->setGeometry(0, 0, 1024, 42);
  ToolBar1->setMovable(false);
  ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
  ToolBar1->setStyleSheet(
      "QToolBar { spacing: 0px; padding: 0px; } QToolBar::separator { width: 4px; } "
      "QToolButton { padding: 1px 1px; }");
  ToolBar1->setIconSize(QSize(20, 20));
  // Creates one text-only toolbar button, stores it in the member passed by reference and appends
  // it, so the order of the calls below is the toolbar's left-to-right order.
  auto add = [this](QToolButton*& b, const char* name, std::string_view caption) {
    b = new QToolButton(ToolBar1);
    b->setObjectName(name);
    b->setText(Q(caption));
    b->setAutoRaise(true);
    b->setMinimumSize(30, 36);
    b->setCursor(Qt::PointingHandCursor);
    ToolBar1->addWidget(b);
  };
  add(SpeedButton4, "SpeedButton4", "終了");
  add(SpeedButton3, "SpeedButton3", "ﾌｧｲﾙ");
  add(SpeedButton5, "SpeedButton5", "登録");
  add(SpeedButton6, "SpeedButton6", "印刷");
  add(SpeedButton11, "SpeedButton11", "白紙");
  ToolBar1->addSeparator();
  add(SpeedButton40, "SpeedButton40", "先頭");
  add(SpeedButton41, "SpeedButton41", "前");
  add(SpeedButton42, "SpeedButton42", "次");
  add(SpeedButton43, "SpeedButton43", "最後");
  add(SpeedButton44, "SpeedButton44", "削除");
  ToolBar1->addSeparator();
  add(SpeedButton1, "SpeedButton1", "設定");
  add(SpeedButton16, "SpeedButton16", "領収証");
  add(SpeedButton18, "SpeedButton18", "封筒");
  ToolBar1->addSeparator();
  add(SpeedButton14, "SpeedButton14", "元帳");
  add(SpeedButton111, "SpeedButton111", "請求");
  add(SpeedButton13, "SpeedButton13", "年間");
  add(SpeedButton45, "SpeedButton45", "一覧");
  add(SpeedButton29, "SpeedButton29", "入金");
  add(SpeedButton19, "SpeedButton19", "集計");
  ToolBar1->addSeparator();
  add(SpeedButton30, "SpeedButton30", "ﾌﾟﾚﾋﾞｭｰ");
  add(SpeedButton23, "SpeedButton23", "部品");
  add(SpeedButton38, "SpeedButton38", "50音");
  ToolBar1->addSeparator();
  add(SpeedButton26, "SpeedButton26", "説明");
  add(SpeedButton28, "SpeedButton28", "WWW");
  SpeedButton28->setToolTip(Q("TARVEKO㈱ホームページへ"));
  // Created with an empty caption, then turned into an icon-only button showing the style's
  // information icon.
  add(SpeedButton25, "SpeedButton25", "");
  SpeedButton25->setText(QString());
  SpeedButton25->setToolButtonStyle(Qt::ToolButtonIconOnly);
  SpeedButton25->setIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));
}

namespace {

// Labels sit 4 pixels below the given y so their text lines up with the 22-pixel fields placed at
// the same y. A positive w fixes the width after adjustSize.
QLabel* MakeLabel(QWidget* parent, std::string_view text, int x, int y, int w = -1) {
  auto* l = new QLabel(Q(text), parent);
  l->adjustSize();
  l->move(x, y + 4);
  if (w > 0) l->resize(w, l->height());
  return l;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, int x, int y, int w, std::string_view hint = {},
                    Qt::Alignment align = Qt::AlignLeft) {
  // The hint becomes both tooltip and placeholder. Callers that want only the tooltip clear the
  // placeholder afterwards, as TITLE, NAME1 and YUBIN do.
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  e->setGeometry(x, y, w, 22);
  e->setAlignment(align | Qt::AlignVCenter);
  if (!hint.empty()) {
    e->setToolTip(Q(hint));
    e->setPlaceholderText(Q(hint));
  }
  return e;
}

QComboBox* MakeCombo(QWidget* parent, const char* name, int x, int y, int w, bool editable,
                     std::initializer_list<std::string_view> items) {
  auto* c = new QComboBox(parent);
  c->setObjectName(name);
  c->setGeometry(x, y, w, 22);
  c->setEditable(editable);
  for (auto i : items) c->addItem(Q(i));
  // An editable box starts with no current item, so its edit text is empty rather than showing the
  // first entry.
  if (editable) c->setCurrentIndex(-1);
  return c;
}

QToolButton* MakeButton(QWidget* parent, const char* name, std::string_view caption, int x, int y, int w,
                        int h = 24) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setText(Q(caption));
  b->setGeometry(x, y, w, h);
  b->setCursor(Qt::PointingHandCursor);
  return b;
}

QFrame* MakeShape(QWidget* parent, const char* name) {
  auto* s = new QFrame(parent);
  s->setObjectName(name);
  s->setFrameShape(QFrame::Box);
  s->setStyleSheet("QFrame { border: 1px solid #000080; }");
  return s;
}

// A numeric entry control. Much of the window reads and writes its fields through QLineEdit, so
// the control shows exactly its value text (no grouping, no marks), and a text written through
// the QLineEdit face is taken in as the value, cleaned as typing would clean it.
TSaNumEdit* MakeNumEdit(QWidget* parent, const char* name, int x, int y, int w, int integers, int decimals,
                        bool minus, Qt::Alignment align) {
  auto* e = new TSaNumEdit(parent);
  e->setObjectName(name);
  e->setComma(false);
  e->setIntegerLength(integers);
  e->setDecimalLength(decimals);
  e->setMinus(minus);
  e->setAlignment(align);
  e->setAutoSize(false);
  e->setGeometry(x, y, w, 22);
  QObject::connect(e, &QLineEdit::textChanged, e, [e](const QString& shown) {
    // The control's own display of its value ends the handler here, which stops the setText calls
    // below from starting the handler again and again.
    if (shown == e->text()) return;  // the control's own display of its value
    e->setText(shown);
    // If the value taken in reads differently from what was written, the face is rewritten with
    // the value text, so the two faces show the same text.
    if (e->QLineEdit::text() != e->text()) e->QLineEdit::setText(e->text());
  });
  return e;
}

GridView* MakeGridView(StringGrid& grid, QWidget* parent, const char* name) {
  auto* v = new GridView(&grid, parent);
  v->setObjectName(name);
  return v;
}

const char* kLightCyan = "background: #E9FEFE;";  // $FEFEE9

}  // namespace

void TVELMORAN::BuildHeader() {
  QWidget* p = central_;
  MakeLabel(p, "伝票№", 8, 48);
  Bangou = MakeEdit(p, "Bangou", 52, 48, 70, {}, Qt::AlignHCenter);
  OLD_NUM = MakeEdit(p, "OLD_NUM", 126, 48, 60, "旧№", Qt::AlignHCenter);
  DTP1 = new DatePicker(p);
  DTP1->setObjectName("DTP1");
  DTP1->setDisplayFormat(Q("yyyy年MM月dd日"));
  DTP1->setCalendarPopup(true);
  DTP1->setGeometry(190, 48, 130, 22);
  // The hint stays only as a tooltip once the placeholder is cleared below.
  TITLE = MakeEdit(p, "TITLE", 324, 48, 230, "ファイル名となります、半角の記号は避けてください。");
  TITLE->setPlaceholderText(QString());
  TITLE->setMaxLength(230);

  MakeLabel(p, "顧客名", 8, 76);
  NAME1 = MakeEdit(p, "NAME1", 52, 76, 300, "Ｗクリックで顧客リスト");
  NAME1->setPlaceholderText(QString());
  NameX = MakeCombo(p, "NameX", 354, 76, 20, false, {});
  KEISYOU = MakeCombo(p, "KEISYOU", 378, 76, 66, true, {"様", "御中", "殿"});
  KCODE = MakeEdit(p, "KCODE", 448, 76, 60, {}, Qt::AlignHCenter);
  // Display only: KCODE takes focus by click alone and is outside the Enter order set at the end.
  KCODE->setReadOnly(true);
  KCODE->setMaxLength(12);
  KCODE->setStyleSheet(kLightCyan);
  KCODE->setFocusPolicy(Qt::ClickFocus);
  KCODE->setToolTip(Q("顧客コード"));

  NAME2 = MakeEdit(p, "NAME2", 52, 104, 300, "顧客名２");
  FURI = MakeEdit(p, "FURI", 356, 104, 152, "ﾌﾘｶﾞﾅ");
  FURI->setMaxLength(50);
  MakeLabel(p, "〒", 36, 132);
  YUBIN = MakeEdit(p, "YUBIN", 52, 132, 80, "〒");
  YUBIN->setPlaceholderText(QString());
  ADD1 = MakeEdit(p, "ADD1", 136, 132, 372, "住所１");
  ADD2 = MakeEdit(p, "ADD2", 136, 160, 372, "住所２");
  MakeLabel(p, "TEL", 20, 188);
  Tel = MakeEdit(p, "Tel", 52, 188, 130, "TEL");
  Tel->setMaxLength(50);
  MakeLabel(p, "FAX", 188, 188);
  FAX = MakeEdit(p, "FAX", 214, 188, 130, "FAX");
  FAX->setMaxLength(50);
  KTANTO = MakeEdit(p, "KTANTO", 348, 188, 160, "担当者");
  KTANTO->setMaxLength(100);

  // Header buttons, each in a frame one pixel outside it.
  SpeedButton50 = MakeButton(p, "SpeedButton50", "顧客登録", 520, 76, 84);
  SpeedButton50->setToolTip(Q("顧客コードが無い場合には新規登録"));
  SpeedButton12 = MakeButton(p, "SpeedButton12", "新№", 520, 104, 84);
  SpeedButton31 = MakeButton(p, "SpeedButton31", "顧客履歴", 520, 132, 84);
  SpeedButton34 = MakeButton(p, "SpeedButton34", "コンバート", 520, 160, 84);
  SpeedButton34->setToolTip(Q("「VELMORAN請求書」のデータを読込み変換します。"));
  // The four frames get their size in FormCreate, around their buttons' final geometry.
  Shape1 = MakeShape(p, "Shape1");
  Shape2 = MakeShape(p, "Shape2");
  Shape5 = MakeShape(p, "Shape5");
  Shape6 = MakeShape(p, "Shape6");
  connect(SpeedButton12, &QToolButton::clicked, this, [this] { RunGuarded([this] { SpeedButton12Click(); }); });

  MakeLabel(p, "入力者名", 520, 188);
  Tanto = MakeCombo(p, "Tanto", 570, 188, 70, true, {});
  // Basyo and Kigen are never shown; FormClose still writes their items to Basyo.LST and
  // Kigen.LST.
  Basyo = MakeCombo(p, "Basyo", 0, 0, 10, true, {});
  Basyo->hide();
  Kigen = MakeCombo(p, "Kigen", 0, 0, 10, true, {});
  Kigen->hide();

  // Customer master strip.
  Panel9 = new QFrame(p);
  Panel9->setObjectName("Panel9");
  Panel9->setFrameShape(QFrame::StyledPanel);
  Panel9->setGeometry(4, 214, 640, 48);
  MakeLabel(Panel9, "締日", 4, 1);
  SIMEBI = MakeEdit(Panel9, "SIMEBI", 30, 1, 28, {}, Qt::AlignHCenter);
  SIMEBI->setMaxLength(2);
  SIMEBI->setStyleSheet(kLightCyan);
  MakeLabel(Panel9, "開始残高", 64, 1);
  KZAN = MakeNumEdit(Panel9, "KZAN", 114, 1, 96, 12, 0, true, Qt::AlignRight);
  MakeLabel(Panel9, "請求残高", 216, 1);
  SZAN = MakeNumEdit(Panel9, "SZAN", 266, 1, 96, 12, 0, true, Qt::AlignRight);
  MakeLabel(Panel9, "開始日", 368, 1);
  KAISIBI = MakeEdit(Panel9, "KAISIBI", 408, 1, 84, {}, Qt::AlignHCenter);
  KAISIBI->setStyleSheet(kLightCyan);
  DTP5 = new DatePicker(Panel9);
  DTP5->setObjectName("DTP5");
  DTP5->setCalendarPopup(true);
  DTP5->setDisplayFormat("yyyy/MM/dd");
  DTP5->setGeometry(494, 1, 20, 22);
  MakeLabel(Panel9, "端数処理", 4, 24);
  ComboBox1 = MakeCombo(Panel9, "ComboBox1", 54, 24, 82, false, {"切り捨て", "切り上げ", "四捨五入"});
  IKKATU = MakeCombo(Panel9, "IKKATU", 140, 24, 92, false, {"伝票毎課税", "一括課税"});
  IKKATU->setToolTip(Q("明細請求書に一括して課税します。"));
  MakeLabel(Panel9, "課税方法", 240, 24);
  SOTOZEI = new QRadioButton(Q("外税伝票"), Panel9);
  SOTOZEI->setObjectName("SOTOZEI");
  SOTOZEI->setGeometry(292, 24, 80, 22);
  UTIZEI = new QRadioButton(Q("内税伝票"), Panel9);
  UTIZEI->setObjectName("UTIZEI");
  UTIZEI->setGeometry(374, 24, 80, 22);
  HIKAZEI = new QRadioButton(Q("非課税伝票"), Panel9);
  HIKAZEI->setObjectName("HIKAZEI");
  HIKAZEI->setGeometry(456, 24, 92, 22);

  // Enter walks the header in reading order.
  NameX->setFocusPolicy(Qt::ClickFocus);
  QWidget* order[] = {Bangou, OLD_NUM, DTP1, TITLE, NAME1, NAME2, FURI, KEISYOU, YUBIN, ADD1, ADD2,
                      Tel, FAX, KTANTO, Tanto, SIMEBI, KZAN, SZAN, KAISIBI, ComboBox1, IKKATU};
  // Links each control to the next; the i + 1 bound stops one short, so IKKATU ends the chain.
  for (size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
}

void TVELMORAN::BuildRightSide() {
  QWidget* p = central_;
  MakeLabel(p, "掛率", 652, 48);
  // Three integer and three decimal digits without a minus sign, e.g. 1.25.
  KAKERITU = MakeNumEdit(p, "KAKERITU", 680, 48, 50, 3, 3, false, Qt::AlignRight);
  KAKERITU->setToolTip(Q("例　1.25"));
  MakeLabel(p, "丸め桁", 734, 48);
  MARUME = MakeNumEdit(p, "MARUME", 772, 48, 24, 1, 0, false, Qt::AlignHCenter);
  Panel8 = new QFrame(p);
  Panel8->setObjectName("Panel8");
  Panel8->setFrameShape(QFrame::StyledPanel);
  Panel8->setGeometry(800, 46, 80, 26);
  KAKERITU_IKATU = MakeButton(Panel8, "KAKERITU_IKATU", "掛率一括", 2, 2, 76, 22);

  Label7 = new QLabel(Q("合計金額"), p);
  Label7->setObjectName("Label7");
  Label7->move(660, 80);
  Label7->adjustSize();
  Shape4 = MakeShape(p, "Shape4");
  // Created at x 0; FormCreate moves it to just right of Label7 once the label's width is known.
  TOTALKIN = MakeEdit(p, "TOTALKIN", 0, 76, 200, "税抜合計額", Qt::AlignRight);
  TOTALKIN->setPlaceholderText(QString());
  TOTALKIN->setReadOnly(true);
  TOTALKIN->setFocusPolicy(Qt::NoFocus);

  auto check = [p](QCheckBox*& c, const char* name, std::string_view caption, int x, int y, int w) {
    c = new QCheckBox(Q(caption), p);
    c->setObjectName(name);
    c->setGeometry(x, y, w, 22);
  };
  check(NOUHIN, "NOUHIN", "納品書", 652, 108, 58);
  check(SEIKYUU, "SEIKYUU", "請求書", 710, 108, 58);
  check(JURYOU, "JURYOU", "受領書", 768, 108, 58);
  check(HIKAE, "HIKAE", "伝票控", 826, 108, 58);
  check(HATYUU, "HATYUU", "発注書", 884, 108, 58);
  check(IRAI, "IRAI", "見積依頼書", 942, 108, 80);
  check(NIGOU, "NIGOU", "様式２号", 652, 132, 80);
  check(A5, "A5", "Ａ5用紙", 734, 132, 74);
  check(DATE_CHECK, "DATE_CHECK", "日付なし", 810, 132, 74);
  check(Sunpou, "Sunpou", "形状・寸法", 886, 132, 92);
  // Checked at start. LayoutSG1 and LayoutSG2 read it to decide the widths of the 品名 and 形状・寸法
  // columns.
  Sunpou->setChecked(true);
  Sunpou->setToolTip(Q("枠表示のON/OFF"));

  PRN_S = new QGroupBox(Q("印刷種類"), p);
  PRN_S->setObjectName("PRN_S");
  PRN_S->setGeometry(652, 156, 304, 44);
  const char* items[4] = {"５行", "７行", "24行", "36行"};
  for (int i = 0; i < 4; ++i) {
    PRN_S_Items[i] = new QRadioButton(Q(items[i]), PRN_S);
    PRN_S_Items[i]->setObjectName(QString("PRN_S_%1").arg(i));
    PRN_S_Items[i]->setGeometry(10 + i * 72, 18, 68, 22);
  }
  // The ５行 kind starts checked, so PrnSIndex gives 0 until the user picks another.
  PRN_S_Items[0]->setChecked(true);

  // Line tools: each command button on its own panel.
  struct Tool {
    const char* panel;
    const char* name;
    const char* caption;
    QToolButton** out;
  } tools[] = {
      {"Panel5", "SpeedButton2", "ﾌｫｰｶｽ色", &SpeedButton2},  {"Panel2", "SpeedButton62", "ｲﾝﾃﾞﾝﾄ", &SpeedButton62},
      {"Panel3", "SpeedButton63", "ｲﾝﾃﾞﾝﾄ削除", &SpeedButton63}, {"Panel4", "SpeedButton61", "番号付け", &SpeedButton61},
      {"Panel6", "SpeedButton15", "ｸﾞﾘｯﾄﾞ色", &SpeedButton15}, {"Panel7", "SpeedButton17", "文字色", &SpeedButton17},
  };
  int x = 652;
  for (const Tool& t : tools) {
    auto* panel = new QFrame(p);
    panel->setObjectName(t.panel);
    panel->setFrameShape(QFrame::StyledPanel);
    // Only the ｲﾝﾃﾞﾝﾄ削除 panel is 68 wide and the rest are 56, each starting 2 pixels after the
    // last. Example: the panels start at 652, 710, 768, 838, 896 and 954, and the last ends at
    // 1010.
    const int w = t.out == &SpeedButton63 ? 68 : 56;
    panel->setGeometry(x, 208, w, 26);
    *t.out = MakeButton(panel, t.name, t.caption, 1, 1, w - 2, 24);
    x += w + 2;
  }
  SpeedButton22 = MakeButton(p, "SpeedButton22", "既", 962, 172, 24);
  SpeedButton22->setToolTip(Q("データグリッドセルサイズを既定値に戻します。"));
  SpeedButton24 = MakeButton(p, "SpeedButton24", "幅", 988, 172, 24);
  SpeedButton24->setToolTip(Q("データグリッドセルサイズを既定値に戻します。"));
}

void TVELMORAN::BuildGrids() {
  QWidget* p = central_;
  SG1View = MakeGridView(SG1, p, "SG1");
  SG2View = MakeGridView(SG2, p, "SG2");
  SG2View->hide();
  BUMON_Bar = new QFrame(p);
  BUMON_Bar->setObjectName("BUMON_Bar");
  BUMON_Bar->hide();
  BUHIN_Bar = new QFrame(p);
  BUHIN_Bar->setObjectName("BUHIN_Bar");
  BUHIN_Bar->hide();
  SG_KView = MakeGridView(SG_K, p, "SG_K");
  SG_KView->hide();
  SGRView = MakeGridView(SGR, p, "SGR");
  SGRView->hide();
  SGGView = MakeGridView(SGG, p, "SGG");
  SGGView->hide();
  SGSView = MakeGridView(SGS, p, "SGS");
  SGSView->hide();
  SGUView = MakeGridView(SGU, p, "SGU");
  SGUView->hide();
  // Panel11 and SearchPanel are one object under two names.
  SearchPanel = new CustomerSearchPanel(SG_K, p);
  Panel11 = SearchPanel;
  Panel1 = new QFrame(p);
  Panel1->setObjectName("Panel1");
  Panel1->setFrameShape(QFrame::StyledPanel);
  Panel1->setAutoFillBackground(true);
  // To the window's right edge: the check box 見積依頼書 above the grid reaches it.
  Panel1->setGeometry(5, 92, 1019, 560);
  Panel1->hide();
  // The DG1 view is a child of Panel1, so it shows and hides with that panel.
  DG1View = MakeGridView(DG1, Panel1, "DG1");
  Panel10 = new QFrame(p);
  Panel10->setObjectName("Panel10");
  Panel10->hide();
  BuildSlipGrid();
}

void TVELMORAN::BuildBottom() {
  QWidget* p = central_;
  StaticText1 = new QLabel(QStringLiteral("Ctrl+"), p);
  StaticText1->setObjectName("StaticText1");
  StaticText1->setToolTip(Q("ｼｮｰﾄｶｯﾄｷｰCtrl＋テンキーでない数字を押して下さい。"));
  StaticText1->setGeometry(8, 648, 40, 20);
  const char* captions[12] = {"1 終了", "2 ﾌｧｲﾙ", "3 登録", "4 印刷", "5 部品", "6 白紙",
                              "7 顧客", "8 行挿入", "9 行削除", "0 ﾌｫｰｶｽ", "- 設定", "￥ 掛率"};
  for (int i = 0; i < 12; ++i) {
    auto* l = new QLabel(Q(captions[i]), p);
    // Named StaticText7 to StaticText18, following StaticText1 above.
    l->setObjectName(QString("StaticText%1").arg(i + 7));
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Raised);
    l->setAlignment(Qt::AlignCenter);
    // Each label is 78 wide on an 80-pixel pitch from x 50: the twelfth spans 930 to 1008.
    l->setGeometry(50 + i * 80, 648, 78, 20);
    l->setCursor(Qt::PointingHandCursor);
    StaticTexts[i] = l;
  }
  Path = new QLabel(p);
  Path->setObjectName("Path");
  Path->setGeometry(8, 670, 1000, 16);
  // It carries the browse folder for whoever reads it, but is never shown: in a copied program
  // folder it would name the original's folder as if the data lived there.
  Path->hide();

  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName("StatusBar1");
  StatusBar1->setSizeGripEnabled(false);
  // The eight panels are wider together than the window, as designed: the last ones are cut
  // off by the window edge rather than widening the window.
  auto* panels = new QWidget(StatusBar1);
  // An ignored width keeps the strip from setting the status bar's minimum width, so the window
  // clips it.
  panels->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  panels->setFixedHeight(20);
  // The widths total 1080, more than the 1024-pixel window.
  const int widths[8] = {30, 150, 170, 170, 170, 170, 170, 50};
  int x = 0;
  for (int i = 0; i < 8; ++i) {
    auto* l = new QLabel(panels);
    l->setObjectName(QString("StatusBar1Panel%1").arg(i));
    // Each panel is 2 pixels narrower than its slot, leaving a gap between frames.
    l->setGeometry(x, 0, widths[i] - 2, 20);
    l->setAlignment(Qt::AlignCenter);
    l->setFrameShape(QFrame::StyledPanel);
    StatusPanels[i] = l;
    x += widths[i];
  }
  StatusBar1->addWidget(panels, 1);
  setStatusBar(StatusBar1);
}

// ---------------------------------------------------------------- start-up

void TVELMORAN::FormCreate() {
  // Each step runs on its own: a failure is shown in the standard error box and the remaining
  // steps still prepare their grids and fields, which the other windows rely on.
  RunGuarded([this] {
    // Run first so that every later step, including the counter check that may set
    // DatabaseAbnormal, starts from 0.
    ConversionMode = 0;
    DatabaseAbnormal = 0;
    ContinuousPrintRunning = 0;
    ContinuousPrintSkipSetup = 0;
  });
  // Before anything reads the stores: a change a crash cut off is finished or taken back. The
  // session copies of a run that ended abnormally are what a restore needs: the repair keeps
  // them under their dated names once it is through (after it has told what it did, so a start
  // cut off in between has told it), and this session's own copies will not replace them.
  RunGuarded([this] {
    const RecoveryResult r = RecoverInterruptedChanges(Store, [](const RecoveryResult& told) { ShowInfo(told.message); });
    // Any result other than Failed ends the step here; a completed repair has already been told
    // through the callback.
    if (r.kind != RecoveryResult::Failed) return;
    DatabaseAbnormal = 1;  // the copies taken before the repair stay for a restore
    // Stored as 1 or 0, depending on whether the failed repair lacked room.
    RepairLackedRoom = r.noRoom ? 1 : 0;
    ShowWarning(r.message);
  });
  // Only the latest few kept sets stay, the one just kept among them.
  RunGuarded([] { RemoveOldSessionSets(); });
  RunGuarded([this] {
    // Only the exact text "1" turns a mode on; an absent or other value leaves it 0.
    ProfitRateMode = Ini("[利益率]=") == "1" ? 1 : 0;
    ZeroPrint = Ini("[ゼロ印字]=") == "1" ? 1 : 0;
  });
  RunGuarded([this] {
    const std::pair<IniKey, QCheckBox*> kinds[] = {{"[納品書]=", NOUHIN}, {"[請求書]=", SEIKYUU},
                                                        {"[受領書]=", JURYOU}, {"[伝票控]=", HIKAE},
                                                        {"[注文書]=", HATYUU}, {"[見積依頼書]=", IRAI}};
    for (const auto& [key, box] : kinds) {
      const std::string v = Ini(key);
      // An empty value keeps the built-in caption. HATYUU's caption comes from the [注文書]= key.
      if (!v.empty()) box->setText(fromSjis(v));
    }
  });
  RunGuarded([this] {
    std::error_code ec;
    // The error_code overload makes a path that cannot be checked count as absent, so Joken.LST is
    // read instead of an exception being thrown.
    if (std::filesystem::exists(ProgramFile("KEISYOU.LST"), ec))
      COMBO_YOMIKOMI(KEISYOU, "KEISYOU.LST");
    else
      COMBO_YOMIKOMI(KEISYOU, "Joken.LST");
  });
  RunGuarded([this] {
    const std::string v = Ini("[端数処理]=");
    // Example: "2" gives 2 and "1" gives 1. Anything else, empty included, gives 0, so the mode
    // stays within 0 to 2.
    CurrentRoundingMode = v == "1" ? 1 : v == "2" ? 2 : 0;
  });
  RunGuarded([this] { SET2_YOMIKOMI(); });
  RunGuarded([this] { SEIKYUU_YOMIKOMI(); });

  // Slip number check. A counter that could not be checked refuses every save of this run.
  const bool counted = RunGuarded([this] {
    // The file built by Counters carries a callback that clears Bangou.
    CounterFile file = Counters();
    std::string bangou = BangouText();
    // Bangou is read out, handed to the check, and written back whether or not the check
    // succeeded.
    const bool ok = RaiseSlipCounterAtStartup(file, bangou);
    SetBangouText(bangou);
    if (!ok) DatabaseAbnormal = 1;
  });
  // A step that RunGuarded reports as failed refuses saves, just as a failed check does.
  if (!counted) DatabaseAbnormal = 1;

  RunGuarded([this] {
    // Rows 1 to 30 are the data rows; row 0 is the title row that the layouts fill.
    for (int r = 1; r <= 30; ++r) {
      SG1.setCell(0, r, std::to_string(r));
      SG2.setCell(0, r, std::to_string(r));
    }
  });
  // Scaling: the window font is fixed at the design height of 12 pixels, so the design
  // geometry holds as it stands.
  RunGuarded([this] { LayoutSG1(); });
  RunGuarded([this] {
    CurrentMajorCategory = 0;
    CurrentMinorCategory = 0;
    // Without a parts catalogue, the remembered rows are left alone; otherwise every one is filled
    // with 1.
    if (Parts)
      for (auto& row : Parts->PartsRowMemory) row.fill(1);
  });
  RunGuarded([this] { LayoutSG2(); });
  RunGuarded([this] { StartParts(); });
  RunGuarded([this] {
    Path->setText(QStringLiteral("DataPath = ") + fromSjis(PathToSjis(ProgramFolder())));
    FileListRead();  // shows the browse folder in Path
    // Panel1 goes back to its design position.
    Panel1->move(5, 92);
  });
  RunGuarded([this] { LayoutCustomerList(); });
  RunGuarded([this] { KYAKU_ITIRAN(); });
  RunGuarded([this] { KCODE_CHK(); });
  RunGuarded([this] { LayoutSideGrids(); });
  RunGuarded([this] { DIR_READ(); });
  RunGuarded([this] { COMBO_YOMIKOMI(Tanto, "Tanto.LST"); });
  RunGuarded([this] {
    LogoBitmap = QImage();
    const std::string logo = Ini("[ロゴ]=");
    if (!logo.empty()) {
      const auto path = PathFromSjis(logo);
      std::error_code ec;
      if (std::filesystem::is_regular_file(path, ec)) {
        // A missing or unloadable logo file leaves LogoBitmap empty without any message.
        if (QImage img = LoadImageFile(path); !img.isNull()) LogoBitmap = img;
      }
    }
  });
  RunGuarded([this] {
    const DateTime today = Today();
    // The date in yyyy/MM/dd, then the long weekday name in parentheses.
    const std::string date = FormatDateTime("yyyy/MM/dd", today) + " (" + WeekdayLong(toQDate(today)) + ")";
    StatusPanels[1]->setText(fromSjis(date));
    StatusPanels[2]->setText(QStringLiteral("Rev.1.2.6"));
    StatusPanels[5]->setText(Q("VELMORAN販売管理2007"));
  });
  RunGuarded([this] {
    DTP1->setDate(QDate::currentDate());
    DTP5->setDate(QDate::currentDate());
  });
  RunGuarded([this] {
    const std::pair<QFrame*, QToolButton*> frames[] = {
        {Shape1, SpeedButton50}, {Shape2, SpeedButton12}, {Shape5, SpeedButton31}, {Shape6, SpeedButton34}};
    for (const auto& [shape, button] : frames) {
      // Each frame is its button's rectangle grown by 1 pixel on every side and lowered behind the
      // button, so it reads as a border.
      shape->setGeometry(button->geometry().adjusted(-1, -1, 1, 1));
      shape->lower();
    }
    // The value "1" hides the コンバート button together with its frame.
    if (Ini("[コンバートボタン表示]=") == "1") {
      SpeedButton34->hide();
      Shape6->hide();
    }
  });
  RunGuarded([this] {
    Label7->move(Label7->x(), 79);
    // Example: with Label7 at (660, 79) and 48×14 in size, Shape4 spans 62×24 from (653, 74).
    Shape4->setGeometry(Label7->x() - 7, Label7->y() - 5, Label7->width() + 14, Label7->height() + 10);
    Shape4->lower();
    // TOTALKIN starts 6 pixels right of the label and keeps its own y of 76.
    TOTALKIN->move(Label7->x() + Label7->width() + 6, TOTALKIN->y());
  });
}

void TVELMORAN::LayoutSG1() {
  SG1.setColCount(12);
  SG1.setRowCount(31);
  SG1.setFixedRows(1);
  SG1.setFixedCols(1);
  SG1.setDefaultRowHeight(20);
  SG1View->setGeometry(4, 264, 1008, 380);
  const bool shape = Sunpou->isChecked();
  const std::string name = Ini("[品名の変更]=");
  const std::string form = Ini("[形状]=");
  // 品名 and 形状・寸法 can be renamed through PRINT.INI; column 3 has no title.
  const std::string titles[12] = {sj("№"), sj("類"), name.empty() ? sj("品名") : name, "",
                                  form.empty() ? sj("形状・寸法") : form, sj("数量"), sj("単位"),
                                  sj("単価"), sj("原単価"), sj("金額"), sj("原価計"),
                                  ProfitRateMode == 1 ? sj("利益率") : sj("原価率")};
  // With 形状・寸法 checked, 品名 is 305 wide and the shape column 210. Unchecked, 品名 widens to 516 and
  // the shape column gets -1, like column 3.
  const int widths[12] = {25, 20, shape ? 305 : 516, -1, shape ? 210 : -1, 50, 40, 60, 60, 70, 70, 39};
  for (int c = 0; c < 12; ++c) {
    SG1.setCell(c, 0, titles[c]);
    SG1.setColWidth(c, widths[c]);
  }
  // Only columns 5, 6, 7 and 9 take replacement titles; an empty value keeps the default.
  const std::pair<int, IniKey> replaced[] = {{5, "[数量]="}, {6, "[単位]="}, {7, "[単価]="}, {9, "[金額]="}};
  for (const auto& [col, key] : replaced) {
    const std::string v = Ini(key);
    if (!v.empty()) SG1.setCell(col, 0, v);
  }
}

void TVELMORAN::LayoutSG2() {
  SG2.setColCount(12);
  SG2.setRowCount(31);
  SG2View->setGeometry(364, 185, 650, 458);
  const bool shape = Sunpou->isChecked();
  // The 品名 title is copied from SG1, so LayoutSG1 must run first, as it does in FormCreate.
  const std::string titles[12] = {sj("№"), sj("類"), SG1.cell(2, 0), "", sj("形状・寸法"), sj("数量"),
                                  sj("単位"), sj("単価"), sj("原単価"), sj("金額"), sj("原価計"), sj("率")};
  const int widths[12] = {25, -1, shape ? 225 : 466, -1, shape ? 180 : -1, -1, 35, 60, 60, -1, -1, 39};
  for (int c = 0; c < 12; ++c) {
    SG2.setCell(c, 0, titles[c]);
    SG2.setColWidth(c, widths[c]);
  }
  const std::pair<int, IniKey> replaced[] = {{5, "[数量]="}, {6, "[単位]="}, {7, "[単価]="}};
  for (const auto& [col, key] : replaced) {
    const std::string v = Ini(key);
    if (!v.empty()) SG2.setCell(col, 0, v);
  }
  // Laying out the parts grid again puts the parts catalogue back to edit mode 0.
  if (Parts) Parts->PartsEditMode = 0;
}

void TVELMORAN::LayoutCustomerList() {
  SG_KView->setGeometry(20, 170, 979, 485);
  SG_K.setRowCount(24);
  SG_K.setColCount(10);
  SG_K.setDefaultRowHeight(20);
  SetCustomerListColumns(SG_K);
}

void TVELMORAN::LayoutSideGrids() {
  SGRView->setGeometry(20, 459, 979, 191);
  SGR.setColCount(12);
  SGR.setRowCount(11);
  SGR.setDefaultRowHeight(18);
  // These titles also come from SG1's row 0, which LayoutSG1 has filled by the time FormCreate
  // calls this.
  const std::string rt[12] = {sj("№"),    sj("請求日"),  sj("請求№"),  SG1.cell(2, 0), SG1.cell(4, 0), SG1.cell(5, 0),
                              SG1.cell(6, 0), SG1.cell(7, 0), SG1.cell(8, 0), SG1.cell(9, 0), SG1.cell(10, 0), ""};
  const int rw[12] = {25, 70, 50, 280, 174, 50, 40, 60, 60, 70, 70, -1};
  for (int c = 0; c < 12; ++c) {
    SGR.setCell(c, 0, rt[c]);
    SGR.setColWidth(c, rw[c]);
  }
  for (int r = 1; r < 11; ++r) SGR.setCell(0, r, std::to_string(r));

  SGGView->setGeometry(20, 459, 979, 191);
  SGG.setColCount(8);
  SGG.setRowCount(11);
  const char* gt[8] = {"№", "請求日", "請求№", "顧　　　客　　　名", "住　　　　　　　所", "金　額", "旧№", ""};
  const int gw[8] = {0, 80, 0, 413, 300, 80, 80, -1};
  for (int c = 0; c < 8; ++c) {
    SGG.setCell(c, 0, sj(gt[c]));
    SGG.setColWidth(c, gw[c]);
  }
  for (int r = 1; r < 11; ++r) SGG.setCell(0, r, std::to_string(r));

  SGSView->setGeometry(50, 70, 862, 338);
  SGS.setColCount(8);
  SGS.setRowCount(17);
  const std::string st[8] = {sj("№"), sj("日付"), SG1.cell(2, 0), SG1.cell(4, 0), sj("単位"), sj("単価"), sj("原単価"), sj("請求№")};
  // The 品名 and shape widths are copied from SG1 as they stand at this point, so they follow the
  // 形状・寸法 setting at layout time.
  const int sw[8] = {30, 80, SG1.colWidth(2), SG1.colWidth(4), 35, 70, 70, 70};
  for (int c = 0; c < 8; ++c) {
    SGS.setCell(c, 0, st[c]);
    SGS.setColWidth(c, sw[c]);
  }
  for (int r = 1; r < 17; ++r) SGS.setCell(0, r, std::to_string(r));

  DG1View->setGeometry(852, 20, 145, 527);
  DG1.setRowCount(30);
  DG1.setColCount(2);
  DG1.setFixedCols(0);  // the labels are the cells the user clicks
  DG1.setCell(0, 0, sj("登録フォルダ名"));
  DG1.setColWidth(0, 145);
  DG1.setColWidth(1, -1);
  // Only SGU's y is set; it keeps its current x.
  SGUView->move(SGUView->x(), 80);
}

// ---------------------------------------------------------------- hooks of later work

void TVELMORAN::KYAKU_ITIRAN() { vm::KYAKU_ITIRAN(SG_K, {}, &Store); }
void TVELMORAN::BUNRUI_LAY1() {
  if (Parts) Parts->BUNRUI_LAY1();
}
void TVELMORAN::BUNRUI_LAY2() {
  if (Parts) Parts->BUNRUI_LAY2();
}
// Without a parts catalogue there is nothing to write, which FormClose counts as success.
bool TVELMORAN::BUHIN_KAKIDASI() { return !Parts || Parts->BUHIN_KAKIDASI(); }

void TVELMORAN::COMBO_YOMIKOMI(QComboBox* box, std::string_view fileName) {
  const auto lines = ReadStateLines(fileName);
  // A list file that cannot be read leaves the box's items as they were.
  if (!lines) return;
  box->clear();
  box->setEditText(QString());
  for (const std::string& l : *lines) box->addItem(fromSjis(l));
  // No item is selected afterwards, so the edit text stays empty.
  box->setCurrentIndex(-1);
}

bool TVELMORAN::COMBO_KAKIDASI(QComboBox* box, std::string_view fileName) {
  // For a file that LeftAsItIs reports, nothing is written and the step counts as done.
  if (LeftAsItIs(fileName)) return true;
  std::vector<std::string> lines;
  // Items are written in list order, one per line, converted with toSjis. Edit text that was never
  // added as an item is not written.
  for (int i = 0; i < box->count(); ++i) lines.push_back(toSjis(box->itemText(i)));
  return WriteLines(fileName, lines);
}

// ---------------------------------------------------------------- counters

CounterFile TVELMORAN::Counters() {
  // Each call builds a fresh CounterFile over the store and NewNumberPending, whose callback
  // clears Bangou.
  return CounterFile{Store, NewNumberPending, [this] { Bangou->clear(); }};
}

void TVELMORAN::BANGOU_DB_CALL(std::string_view kind, std::string_view op, std::string& result,
                               int32_t value) {
  CounterFile file = Counters();
  vm::BANGOU_DB_CALL(file, kind, op, result, value);
}

bool TVELMORAN::KCODE_CHK() {
  CounterFile file = Counters();
  return vm::KCODE_CHK(file, SG_K);
}

void TVELMORAN::SpeedButton12Click() {
  QApplication::processEvents();
  if (!AskYesNo(sj("表示データを新規請求№に変換移行します。"))) return;
  // At the limit no number comes back and Bangou stays empty: the old number must not return
  // as a pending new one.
  std::string result;
  BANGOU_DB_CALL("SEQ", "CALL", result);
  SetBangouText(result);
  OLD_NUM->clear();
  // Set even when no number came back and Bangou is left empty.
  NewNumberPending = 1;
}

// Bangou holds Qt text; these two convert it to and from the SJIS strings the counter code passes
// around.
std::string TVELMORAN::BangouText() const { return toSjis(Bangou->text()); }
void TVELMORAN::SetBangouText(const std::string& s) { Bangou->setText(fromSjis(s)); }

int TVELMORAN::PrnSIndex() const {
  for (int i = 0; i < 4; ++i)
    if (PRN_S_Items[i]->isChecked()) return i;
  // -1 when no button is checked.
  return -1;
}

void TVELMORAN::SetPrnSIndex(int i) {
  // Indexes outside 0 to 3 are ignored.
  if (i >= 0 && i < 4) PRN_S_Items[i]->setChecked(true);
}

// ---------------------------------------------------------------- activation and keys

void TVELMORAN::FormActivate() {
  activatedOnce_ = true;
  // The title bar and borders, subtracted so that the whole frame, not only the client area, gets
  // the chosen height.
  const int frameExtra = frameGeometry().height() - geometry().height();
  // pixelSize is -1 for a font set in points, which also takes the 736 branch.
  int height = (font().pixelSize() == kDesignFontHeight ? 740 : 736);
  if (QScreen* s = screen()) {
    const int bottom = s->availableGeometry().bottom() + 1;
    // Example: a 768-pixel screen with a 40-pixel task bar has its usable bottom at 727, so the
    // framed window becomes 728 tall. A screen outside 700 to 800 keeps the default height.
    if (bottom > 700 && bottom < 800) height = bottom;
  }
  move(0, 0);
  resize(1024, height - frameExtra);
  NAME1->setFocus();
}

bool TVELMORAN::eventFilter(QObject* o, QEvent* e) {
  if (e->type() != QEvent::KeyPress) return false;
  auto* w = qobject_cast<QWidget*>(o);
  // Only the focused widget's own press is handled. Copies passing through its parents, and
  // presses in other windows, go on unchanged.
  if (!w || w->window() != this || !w->hasFocus()) return false;
  auto* key = static_cast<QKeyEvent*>(e);
  // FormKeyDown always runs and never takes the key. A non-negative CustomerKeyDown result then
  // ends the filter, taking the key when it is 1, while a negative one hands the press to
  // FormKeyPress.
  FormKeyDown(key, w);
  if (const int c = CustomerKeyDown(key, w); c >= 0) return c == 1;
  return FormKeyPress(key, w);
}

void TVELMORAN::FormKeyDown(QKeyEvent* e, QWidget* focus) {
  const Qt::KeyboardModifiers m = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  // 1 for Shift alone, 0 for no modifier, 2 for any other combination; FormKeyPress reads it to
  // walk backwards.
  LastShiftState = m == Qt::ShiftModifier ? 1 : m == Qt::NoModifier ? 0 : 2;
  // Keys pressed in the parts grid leave SG1's cursor alone.
  if (focus == SG2View || SG2View->isAncestorOf(focus)) return;
  // Home puts the cursor on row 1, column 1, and End puts it on the last row, column 8. Both then
  // focus the slip grid.
  if (e->key() == Qt::Key_Home) {
    SG1.setRow(SG1.rowCount() - 1);
    SG1.setRow(1);
    SG1.setCol(1);
    SG1View->setFocus();
  } else if (e->key() == Qt::Key_End) {
    SG1.setRow(1);
    SG1.setRow(SG1.rowCount() - 1);
    SG1.setCol(8);
    SG1View->setFocus();
  }
}

bool TVELMORAN::FormKeyPress(QKeyEvent* e, QWidget* focus) {
  if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter) return false;
  // The numeric entry control handles its own Enter.
  if (focus->inherits("vm::TSaNumEdit")) return false;
  // The slip grid's text editor moves the grid cursor on Enter itself.
  if (focus->objectName() == QLatin1String("Edit1")) return false;
  // The slip searches act on Enter themselves.
  if (focus->objectName() == QLatin1String("S_BAN") || focus->objectName() == QLatin1String("Edit4")) return false;
  QWidget* target = focus;
  // The line edit inside an editable combo box or date picker counts as the box.
  if (auto* parent = focus->parentWidget(); parent && (qobject_cast<QComboBox*>(parent) || qobject_cast<QDateEdit*>(parent)))
    target = parent;
  // Other widgets, such as buttons and check boxes, keep their own handling of Enter.
  const bool handled = qobject_cast<QLineEdit*>(target) || qobject_cast<QComboBox*>(target) ||
                       qobject_cast<QDateEdit*>(target);
  if (!handled) return false;
  // Shift+Enter walks backwards, except in NAME1, where the key is still taken but the focus
  // stays. Any other Enter walks forwards.
  if (LastShiftState == 1) {
    if (target != NAME1) focusNextPrevChild(false);
  } else {
    focusNextPrevChild(true);
  }
  return true;
}

// ---------------------------------------------------------------- closing

void TVELMORAN::closeEvent(QCloseEvent* e) {
  FormClose();
  e->accept();
}

void TVELMORAN::FormClose() {
  // Each state file is written on its own: one that cannot be written does not keep the others
  // from being saved.
  bool failed = false;
  // An exception counts as a failure just as a false result does, and the remaining steps still
  // run.
  auto step = [&failed](const std::function<bool()>& f) {
    try {
      if (!f()) failed = true;
    } catch (...) {
      failed = true;
    }
  };
  step([this] { return COMBO_KAKIDASI(Basyo, "Basyo.LST"); });
  step([this] { return COMBO_KAKIDASI(KEISYOU, "KEISYOU.LST"); });
  step([this] { return COMBO_KAKIDASI(Kigen, "Kigen.LST"); });
  step([this] { return COMBO_KAKIDASI(Tanto, "Tanto.LST"); });
  step([this] { return SET2_KAKIDASI(); });
  step([this] { return BUHIN_KAKIDASI(); });
  step([this] { return SEIKYUU_KAKIDASI(); });
  step([this] { return KOKYAKU_KAKIDASI(); });
  step([this] { return DIR_HOZON(); });
  // One warning covers any number of failed steps.
  if (failed) {
    QApplication::processEvents();
    ShowWarning(sj("設定ファイルは保存できませんでした。\r\n"));
  }
}

void TVELMORAN::RestoreAndRaise() {
  // A minimised window is restored before it is raised and activated.
  if (isMinimized()) showNormal();
  raise();
  activateWindow();
}

}  // namespace vm
