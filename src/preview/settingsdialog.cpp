/*
 * Runs the modal settings dialog: it builds six tabs of edits, spin boxes, check boxes and colour
 * swatches, and moves their values to and from a PrintSettings record through fields() and
 * showFields(). Loading (YOMIKOMI, LoadAlternative) fills the widgets and pushes the titles,
 * zero-print and profit-rate flags to the host. Registering (SET_TOUROKU) writes them back through
 * hooks. The constructor must run in order: load PRINT.INI, read the fiscal-year start from the
 * host's set.db stream, then open the department list. The category editor keeps which list is
 * open in host_.currentMajorCategory(), and each switch first writes the open list back before
 * reading the next. One event filter gives Enter-to-next-field, a yellow focus highlight on 34
 * named edits, and click actions on registered targets.
 */
#include "preview/settingsdialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QStyle>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <filesystem>

#include "controls/alignededits.h"
#include "controls/sanumedit.h"
#include "platform/datetime.h"
#include "platform/dialogs.h"
#include "platform/errorguard.h"
#include "platform/filestream.h"
#include "platform/launcher.h"
#include "platform/paths.h"
#include "platform/sjis.h"
#include "preview/categorynames.h"
#include "preview/savedsettings.h"
#include "settings/inifile.h"
#include "settings/textfile.h"
#include "store/records.h"

namespace vm {

namespace {

// Captions in this file are UTF-8 literals; Q turns them into QString for the widgets, while
// values kept in settings stay as std::string.
QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

// An empty setting gives the standard word, passed through sj; any non-empty value, even a single
// space, is kept as it is.
std::string Or(const std::string& v, const char* standard) { return v.empty() ? sj(standard) : v; }

// Index 0..8 picks the sender lines in the same order as the texts arrays in fields() and
// showFields(), so those arrays and this table must stay in step. i must lie in 0..8.
SenderLine* SenderOf(PrintSettings& s, int i) {
  SenderLine* lines[9] = {&s.TEXT1, &s.TEXT2, &s.K_NAME, &s.siten, &s.ubin,
                          &s.add1,  &s.add2,  &s.tel,    &s.fax};
  return lines[i];
}

}  // namespace

// Uses default-constructed settings, so each title whose default field is empty takes its standard
// word from TitlesOf.
MainTitles StandardTitles() { return TitlesOf(PrintSettings{}); }

// Each of the ten titles falls back on its own: KAZU_TXT "" gives the standard quantity word,
// while KAZU_TXT "個数" is kept. The amount title is taken from KIN_TXT.
MainTitles TitlesOf(const PrintSettings& s) {
  MainTitles t;
  t.quantity = Or(s.KAZU_TXT, "数量");
  t.unit = Or(s.TANI_TXT, "単位");
  t.price = Or(s.TANKA_TXT, "単価");
  t.amount = Or(s.KIN_TXT, "金額");
  t.nouhin = Or(s.NOHIN_TXT, "納品書");
  t.seikyuu = Or(s.SEQ_TXT, "請求書");
  t.juryou = Or(s.JURYO_TXT, "受領書");
  t.hikae = Or(s.HIKAE_TXT, "伝票控");
  t.hatyuu = Or(s.CYUMON_TXT, "発注書");
  t.irai = Or(s.IRAI_TXT, "見積依頼書");
  return t;
}

// ---- ColorSwatch ----

ColorSwatch::ColorSwatch(QWidget* parent) : QFrame(parent) {
  // A fixed 40x20 boxed frame. Auto-fill is needed so that the palette's Window colour set in
  // setColor is actually painted. It starts at colour 0.
  setFrameShape(QFrame::Box);
  setFixedSize(40, 20);
  setAutoFillBackground(true);
  setColor(0);
}

// The int is read as 0x00BBGGRR, with red in the low byte: 0x0000FF paints pure red and 0xFF0000
// pure blue. The top byte is ignored.
void ColorSwatch::setColor(int c) {
  color_ = c;
  QPalette p = palette();
  p.setColor(QPalette::Window, QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
  setPalette(p);
}

void ColorSwatch::mousePressEvent(QMouseEvent* e) {
  // The button is reported before the base class handles the press, so listeners see every press.
  emit pressed(e->button());
  QFrame::mousePressEvent(e);
}

// ---- construction ----

TSetHanyou::TSetHanyou(SetHanyouHost& host, QWidget* parent) : QDialog(parent), host_(host) {
  setObjectName("SetHanyou");
  setWindowTitle(Q("各種設定"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setModal(true);
  resize(1024, 740);
  build();

  // The dialog opens over the host window when there is one.
  if (QWidget* w = host_.hostWindow()) move(w->pos());
  // With no list open, BUMON_KAKIDASI and BUMON_YOMIKOMI do nothing, so nothing can be written to
  // a category file before the department list is chosen below.
  host_.currentMajorCategory() = kNoCategoryList;
  // Fills the fields from PRINT.INI and applies its titles and flags to the host.
  YOMIKOMI(std::string(kPrintIni));

  // Today is shown as a provisional start, so DTP_END has a value even when the set.db read below
  // fails and the constructor returns early.
  DTP_BEGIN->setDate(QDate::currentDate());
  updateFiscalEnd();

  // The fiscal-year start lives in set.db at offset 8.
  FileStream* db = host_.setDbStream();
  char raw[8];
  DateTime start = 0;
  // read stays true only if the stream exists, the seek and the full 8-byte read succeed, and the
  // bytes parse to a valid DateTime.
  bool read = db && db->seek(kSetFiscalYearStartOffset) && db->readExact(raw, sizeof raw);
  if (read) {
    SpanReader r(std::string_view(raw, sizeof raw));
    read = ReadDateTime(r, start) && IsValidDateTime(start);
  }
  // On failure the constructor stops here. The category stays at kNoCategoryList, the memo is not
  // hidden and the status date is not written; FormActivate writes the date later.
  if (!read) {
    ShowWarning(sj("会計年度の読み込みに失敗しました。Error(228)"));
    return;
  }
  DTP_BEGIN->setDate(toQDate(start));
  updateFiscalEnd();
  host_.currentMajorCategory() = kDepartmentList;
  // The department list is loaded but not shown: false keeps the memo hidden.
  BUMON_YOMIKOMI(false);
  BUMON_MEMO->hide();
  PageControl1->setCurrentIndex(0);
  writeStatusDate();
}

TSetHanyou::~TSetHanyou() = default;

SjisLineEdit* TSetHanyou::text(const char* name, int maxLength) {
  // A left-aligned edit limited to maxLength characters, named so that eventFilter can match it by
  // objectName.
  auto* e = new TLeftEdit(this);
  e->setObjectName(name);
  e->setMaxLength(maxLength);
  return e;
}

QSpinBox* TSetHanyou::number(const char* name, int lo, int hi) {
  auto* s = new QSpinBox(this);
  s->setObjectName(name);
  s->setRange(lo, hi);
  s->setAlignment(Qt::AlignHCenter);
  // The value changes only through the arrows.
  if (auto* le = s->findChild<QLineEdit*>()) le->setReadOnly(true);
  return s;
}

// Pairs a spin box holding tenths with a read-only display. The display is redrawn only when
// valueChanged fires, so setting an unchanged value leaves it alone; showFields therefore writes
// the displays again itself.
QSpinBox* TSetHanyou::tenths(const char* upDown, const char* display, TCenterEdit** shown) {
  QSpinBox* s = number(upDown, kTenthsMin, kTenthsMax);
  auto* d = new TCenterEdit(this);
  d->setObjectName(display);
  d->setReadOnly(true);
  d->setTextSjis("0");
  *shown = d;
  connect(s, &QSpinBox::valueChanged, d, [d](int v) { d->setTextSjis(TenthsText(v)); });
  return s;
}

QCheckBox* TSetHanyou::check(const char* name, const char* caption) {
  auto* c = new QCheckBox(Q(caption), this);
  c->setObjectName(name);
  return c;
}

ColorSwatch* TSetHanyou::swatch(const char* name) {
  auto* s = new ColorSwatch(this);
  s->setObjectName(name);
  return s;
}

QToolButton* TSetHanyou::colourButton(const char* name, const char* caption, ColorSwatch* sw,
                                      const char* question) {
  auto* b = new QToolButton(this);
  b->setObjectName(name);
  b->setText(Q(caption));
  // The question is converted once and captured by value, so the lambda does not depend on the
  // caller's pointer.
  const std::string q = sj(question);
  // Clicking asks the question and then opens the colour chooser for sw.
  connect(b, &QToolButton::clicked, this, [this, sw, q] { ColourClick(sw, q); });
  return b;
}

void TSetHanyou::build() {
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);

  ToolBar1 = new QToolBar(this);
  ToolBar1->setObjectName("ToolBar1");
  ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  // Each toolbar button is created with its objectName, caption and tooltip, and added to ToolBar1
  // in call order.
  auto tool = [&](const char* name, const char* caption, const char* hint) {
    auto* b = new QToolButton(ToolBar1);
    b->setObjectName(name);
    b->setText(Q(caption));
    b->setToolTip(Q(hint));
    b->setAutoRaise(true);
    ToolBar1->addWidget(b);
    return b;
  };
  SpeedButton4 = tool("SpeedButton4", "閉じる", "設定プログラムを終了します。");
  SpeedButton16 = tool("SpeedButton16", "登録", "各設定を登録します。");
  ToolBar1->addSeparator();
  // Each alternative has a button, a popup menu and the object names of its load and save actions.
  // The pairs are not consecutive: the fourth uses N7/N9 and the fifth N8/N10.
  struct Alt {
    QToolButton** button;
    const char* name;
    const char* caption;
    const char* load;
    const char* save;
  } alts[5] = {{&SpeedButton28, "SpeedButton28", "設定１", "N1", "N2"},
               {&SpeedButton27, "SpeedButton27", "設定２", "N3", "N4"},
               {&SpeedButton26, "SpeedButton26", "設定３", "N5", "N6"},
               {&SpeedButton29, "SpeedButton29", "設定４", "N7", "N9"},
               {&SpeedButton30, "SpeedButton30", "設定５", "N8", "N10"}};
  // Full-width digits, so the menu texts match the full-width numbers in the button captions.
  const char* const fullDigit[5] = {"１", "２", "３", "４", "５"};
  for (int i = 0; i < 5; ++i) {
    QToolButton* b = *alts[i].button = tool(alts[i].name, alts[i].caption, "");
    auto* menu = new QMenu(this);
    menu->setObjectName(QString("PopupMenu%1").arg(i + 1));
    QAction* load = menu->addAction(Q("設定") + Q(fullDigit[i]) + Q("読込み"));
    load->setObjectName(alts[i].load);
    QAction* save = menu->addAction(Q("設定") + Q(fullDigit[i]) + Q("保存"));
    save->setObjectName(alts[i].save);
    // n is captured by value, so each menu passes its own 1-based number (1..5) to LoadAlternative
    // and SaveAlternative.
    const int n = i + 1;
    connect(load, &QAction::triggered, this, [this, n] { LoadAlternative(n); });
    connect(save, &QAction::triggered, this, [this, n] { SaveAlternative(n); });
    PopupMenus[i] = menu;
    connect(b, &QToolButton::clicked, this, [this, b, menu] {
      // b's geometry is in toolbar coordinates, so it is mapped through ToolBar1 to place the menu
      // 40 px right of and 45 px below the button's top-left corner.
      menu->popup(ToolBar1->mapToGlobal(b->geometry().topLeft() + QPoint(40, 45)));
    });
  }
  ToolBar1->addSeparator();
  SpeedButton22 = tool("SpeedButton22", "データベース削除", "データベースの削除");
  SpeedButton25 = tool("SpeedButton25", "WebSite", "TARVEKO㈱ホームページへ");
  SpeedButton31 = tool("SpeedButton31", "部品変換", "");
  // The about box: a picture only, the one the main window's about button shows.
  SpeedButton18 = tool("SpeedButton18", "", "");
  SpeedButton18->setToolButtonStyle(Qt::ToolButtonIconOnly);
  SpeedButton18->setIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));
  root->addWidget(ToolBar1);

  auto* nameRow = new QHBoxLayout;
  nameRow->setContentsMargins(8, 4, 8, 4);
  nameRow->addWidget(new QLabel(Q("[ 設定名 ]"), this));
  SET_NAME = text("SET_NAME", 100);
  SET_NAME->setToolTip(Q("プリンタ名等を適当に入力してください。"));
  nameRow->addWidget(SET_NAME, 1);
  root->addLayout(nameRow);

  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName("PageControl1");
  // Tab index 0 must stay the sender tab: the constructor opens it and the currentChanged handler
  // focuses TEXT1 only for index 0.
  const std::pair<QWidget*, const char*> tabs[] = {
      {buildSenderTab(), "自社名印刷項目"},     {buildTitlesTab(), "項目名・振込先"},
      {buildCategoryTab(), "部品分類名編集"},   {buildColoursTab(), "フォント＆色設定"},
      {buildFramesTab(), "太さ・位置・住所枠他"}, {buildOptionsTab(), "消費税・領収証他"}};
  for (auto [page, caption] : tabs) PageControl1->addTab(page, Q(caption));
  root->addWidget(PageControl1, 1);

  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName("StatusBar1");
  StatusBar1->setSizeGripEnabled(false);
  // The panels keep their widths; those past the right edge are cut off rather than widening
  // the window beyond the screen.
  StatusBar1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  // Panel 1 receives the date and panel 4 is cleared by writeStatusDate; all five keep fixed
  // widths.
  const int widths[5] = {50, 200, 250, 250, 250};
  for (int i = 0; i < 5; ++i) {
    StatusPanels[i] = new QLabel(StatusBar1);
    StatusPanels[i]->setAlignment(Qt::AlignCenter);
    StatusPanels[i]->setFixedWidth(widths[i]);
    StatusBar1->addWidget(StatusPanels[i]);
  }
  root->addWidget(StatusBar1);

  connect(SpeedButton16, &QToolButton::clicked, this, [this] { SpeedButton16Click(); });
  connect(SpeedButton4, &QToolButton::clicked, this, [this] { SpeedButton4Click(); });
  // Database deletion and the about box are left entirely to the host.
  connect(SpeedButton22, &QToolButton::clicked, this, [this] { host_.deleteDatabase(); });
  connect(SpeedButton25, &QToolButton::clicked, this, [this] { SpeedButton25Click(); });
  connect(SpeedButton31, &QToolButton::clicked, this, [this] { SpeedButton31Click(); });
  connect(SpeedButton18, &QToolButton::clicked, this, [this] { host_.showAbout(); });
  connect(PageControl1, &QTabWidget::currentChanged, this, [this](int i) {
    if (i == 0) TEXT1->setFocus();  // TabSheet1Show
  });

  // Enter moves on from single-line edits; 34 edits light up while focused.
  for (QLineEdit* e : findChildren<QLineEdit*>()) e->installEventFilter(this);
  for (QSpinBox* s : findChildren<QSpinBox*>()) s->installEventFilter(this);
  for (auto& [target, kind] : clickTargets_) target->installEventFilter(this);
}

// ---- fields <-> settings ----

PrintSettings TSetHanyou::fields() const {
  // Starts from a default record, so any member not copied below keeps its default value.
  PrintSettings s;
  s.SET_NAME = SET_NAME->textSjis();
  // The same order as SenderOf: texts[i] and senderLeft/Up/Size[i] all belong to sender line i.
  SjisLineEdit* texts[9] = {TEXT1, TEXT2, K_NAME, siten, ubin, add1, add2, tel, fax};
  for (int i = 0; i < 9; ++i) {
    SenderLine* l = SenderOf(s, i);
    l->text = texts[i]->textSjis();
    l->left = senderLeft[i]->value();
    l->top = senderUp[i]->value();
    l->size = senderSize[i]->value();
  }
  s.TXT1_FONT = TXT1_FONT->textSjis();
  s.K_NAME_FONT = K_NAME_FONT->textSjis();
  s.SITEN_FONT = SITEN_FONT->textSjis();
  s.UBIN_FONT = UBIN_FONT->textSjis();
  // Tenths are stored as the raw spin value, not as the text shown beside it.
  s.cutLineTenths = UpDown31->value();
  s.SEQ_IRO = SEQ_IRO->color();
  s.NOHIN_IRO = NOHIN_IRO->color();
  s.JURYO_IRO = JURYO_IRO->color();
  s.HIKAE_IRO = HIKAE_IRO->color();
  s.CYUMON_IRO = CYUMON_IRO->color();
  s.IRAI_IRO = IRAI_IRO->color();
  s.RYOSYUU_IRO = RYOSYUU_IRO->color();
  s.RYOSYUU_H_IRO = RYOSYUU_H_IRO->color();
  s.MEISAI_IRO = MEISAI_IRO->color();
  s.MEISAI_H_IRO = MEISAI_H_IRO->color();
  s.LOGO_NAME = LOGO_NAME->textSjis();
  s.LOGO_LEFT = LOGO_LEFT->value();
  s.LOGO_UP = LOGO_UP->value();
  s.HINMEI = HINMEI->textSjis();
  s.SUNPOU = SUNPOU->textSjis();
  s.shapeWidth = CenterEdit10->value();
  s.shapeWidth2 = CenterEdit11->value();
  s.MIGI = MIGI->value();
  s.slip57Y1 = CenterEdit24->value();
  s.slip57Y2 = CenterEdit35->value();
  s.slip2436X = CenterEdit22->value();
  s.slip2436Y = CenterEdit25->value();
  s.statementX = CenterEdit23->value();
  s.statementY = CenterEdit26->value();
  s.receiptX = CenterEdit17->value();
  s.receiptY1 = CenterEdit18->value();
  s.receiptY2 = CenterEdit12->value();
  s.KIN_WAKU = KIN_WAKU->value();
  s.MARU = MARU->value();
  s.JUSYO_WAKU_CHK = JUSYO_WAKU_CHK->isChecked();
  s.MADO_CHK = MADO_CHK->isChecked();
  s.frameX = CenterEdit27->value();
  s.statementFrameX = CenterEdit31->value();
  s.frameY = CenterEdit28->value();
  s.addressTextY = CenterEdit29->value();
  s.ZERO_CHK = ZERO_CHK->isChecked();
  s.HEISEI = HEISEI->isChecked();
  s.JISYA_CHK = JISYA_CHK->isChecked();
  s.envToX = CenterEdit19->value();
  s.envToY = CenterEdit32->value();
  s.envFromX = CenterEdit33->value();
  s.envFromY = CenterEdit34->value();
  s.JISYA_COLOR = JISYA_COLOR->color();
  s.PANCH_CHK = PANCH_CHK->isChecked();
  s.punchTenths = UpDown32->value();
  s.punch2Tenths = UpDown52->value();
  s.punch3Tenths = UpDown56->value();
  s.DATA_IRO = DATA_IRO->color();
  s.KOTEI_FONT = KOTEI_FONT->textSjis();
  // The size edits are copied as their text, not converted to numbers.
  s.KOTEI_SIZE = KOTEI_SIZE->Text();
  s.DATA_FONT = DATA_FONT->textSjis();
  s.DATA_SIZE = DATA_SIZE->Text();
  s.SUUTI_FONT = SUUTI_FONT->textSjis();
  s.SUUTI_SIZE = SUUTI_SIZE->Text();
  s.SYOKEI_IRO = SYOKEI_IRO->color();
  s.customerNameSize = CenterEdit30->value();
  s.KINYUU = KINYUU->textSjis();
  s.KOUZA = KOUZA->textSjis();
  s.MEIGI = MEIGI->textSjis();
  s.KINYUU2 = KINYUU2->textSjis();
  s.KOUZA2 = KOUZA2->textSjis();
  s.MEIGI2 = MEIGI2->textSjis();
  s.smallReceiptY = CenterEdit16->value();
  s.SMALL_RYO_CHK = SMALL_RYO_CHK->isChecked();
  s.CROSS_CHK = CROSS_CHK->isChecked();
  s.RYO_HIKAE_CHK = RYO_HIKAE_CHK->isChecked();
  s.RYO_COLOR = RYO_COLOR->color();
  s.MOYOU_FILE = MOYOU_FILE->textSjis();
  s.KAZU_TXT = KAZU_TXT->textSjis();
  s.TANI_TXT = TANI_TXT->textSjis();
  s.TANKA_TXT = TANKA_TXT->textSjis();
  s.KIN_TXT = KIN_TXT->textSjis();
  s.NOHIN_TXT = NOHIN_TXT->textSjis();
  s.SEQ_TXT = SEQ_TXT->textSjis();
  s.JURYO_TXT = JURYO_TXT->textSjis();
  s.HIKAE_TXT = HIKAE_TXT->textSjis();
  s.CYUMON_TXT = CYUMON_TXT->textSjis();
  s.IRAI_TXT = IRAI_TXT->textSjis();
  s.MEISAI_TXT = MEISAI_TXT->textSjis();
  s.MEISAI_H_TXT = MEISAI_H_TXT->textSjis();
  s.UTI_HYOUJI_CHK = UTI_HYOUJI_CHK->isChecked();
  s.KATKO_CHK = KATKO_CHK->isChecked();
  s.KAKI_CHK = KAKI_CHK->isChecked();
  s.KAKI_MEI_CHK = KAKI_MEI_CHK->isChecked();
  s.A5_TATE_CHK = A5_TATE_CHK->isChecked();
  s.A5_YOKO_CHK = A5_YOKO_CHK->isChecked();
  s.RIEKI_CHK = RIEKI_CHK->isChecked();
  s.SYOSIKI2 = SYOSIKI2->isChecked();
  s.FORDA_CHG = FORDA_CHG->isChecked();
  s.SANGOU = SANGOU->isChecked();
  s.GOKEI_PRN_CHK = GOKEI_PRN_CHK->isChecked();
  s.FUKA = FUKA->textSjis();
  s.CONV_CHK = CONV_CHK->isChecked();
  s.OKAIAGE = OKAIAGE->isChecked();
  return s;
}

void TSetHanyou::showFields(const PrintSettings& s0) {
  // A copy is needed because SenderOf takes a non-const record.
  PrintSettings s = s0;
  SET_NAME->setTextSjis(s.SET_NAME);
  SjisLineEdit* texts[9] = {TEXT1, TEXT2, K_NAME, siten, ubin, add1, add2, tel, fax};
  for (int i = 0; i < 9; ++i) {
    const SenderLine* l = SenderOf(s, i);
    texts[i]->setTextSjis(l->text);
    senderLeft[i]->setValue(l->left);
    senderUp[i]->setValue(l->top);
    senderSize[i]->setValue(l->size);
  }
  TXT1_FONT->setTextSjis(s.TXT1_FONT);
  K_NAME_FONT->setTextSjis(s.K_NAME_FONT);
  SITEN_FONT->setTextSjis(s.SITEN_FONT);
  UBIN_FONT->setTextSjis(s.UBIN_FONT);
  UpDown31->setValue(s.cutLineTenths);
  // The display is written again, since setValue emits no valueChanged when the value is already
  // the same.
  CenterEdit14->setTextSjis(TenthsText(UpDown31->value()));
  SEQ_IRO->setColor(s.SEQ_IRO);
  NOHIN_IRO->setColor(s.NOHIN_IRO);
  JURYO_IRO->setColor(s.JURYO_IRO);
  HIKAE_IRO->setColor(s.HIKAE_IRO);
  CYUMON_IRO->setColor(s.CYUMON_IRO);
  IRAI_IRO->setColor(s.IRAI_IRO);
  RYOSYUU_IRO->setColor(s.RYOSYUU_IRO);
  RYOSYUU_H_IRO->setColor(s.RYOSYUU_H_IRO);
  MEISAI_IRO->setColor(s.MEISAI_IRO);
  MEISAI_H_IRO->setColor(s.MEISAI_H_IRO);
  LOGO_NAME->setTextSjis(s.LOGO_NAME);
  LOGO_LEFT->setValue(s.LOGO_LEFT);
  LOGO_UP->setValue(s.LOGO_UP);
  HINMEI->setTextSjis(s.HINMEI);
  SUNPOU->setTextSjis(s.SUNPOU);
  CenterEdit10->setValue(s.shapeWidth);
  CenterEdit11->setValue(s.shapeWidth2);
  MIGI->setValue(s.MIGI);
  CenterEdit24->setValue(s.slip57Y1);
  CenterEdit35->setValue(s.slip57Y2);
  CenterEdit22->setValue(s.slip2436X);
  CenterEdit25->setValue(s.slip2436Y);
  CenterEdit23->setValue(s.statementX);
  CenterEdit26->setValue(s.statementY);
  CenterEdit17->setValue(s.receiptX);
  CenterEdit18->setValue(s.receiptY1);
  CenterEdit12->setValue(s.receiptY2);
  KIN_WAKU->setValue(s.KIN_WAKU);
  MARU->setValue(s.MARU);
  JUSYO_WAKU_CHK->setChecked(s.JUSYO_WAKU_CHK);
  MADO_CHK->setChecked(s.MADO_CHK);
  CenterEdit27->setValue(s.frameX);
  CenterEdit31->setValue(s.statementFrameX);
  CenterEdit28->setValue(s.frameY);
  CenterEdit29->setValue(s.addressTextY);
  ZERO_CHK->setChecked(s.ZERO_CHK);
  HEISEI->setChecked(s.HEISEI);
  JISYA_CHK->setChecked(s.JISYA_CHK);
  CenterEdit19->setValue(s.envToX);
  CenterEdit32->setValue(s.envToY);
  CenterEdit33->setValue(s.envFromX);
  CenterEdit34->setValue(s.envFromY);
  JISYA_COLOR->setColor(s.JISYA_COLOR);
  PANCH_CHK->setChecked(s.PANCH_CHK);
  UpDown32->setValue(s.punchTenths);
  UpDown52->setValue(s.punch2Tenths);
  UpDown56->setValue(s.punch3Tenths);
  // The three punch-line displays are refreshed for the same reason as CenterEdit14.
  CenterEdit15->setTextSjis(TenthsText(UpDown32->value()));
  CenterEdit20->setTextSjis(TenthsText(UpDown52->value()));
  CenterEdit21->setTextSjis(TenthsText(UpDown56->value()));
  DATA_IRO->setColor(s.DATA_IRO);
  KOTEI_FONT->setTextSjis(s.KOTEI_FONT);
  KOTEI_SIZE->setText(std::string_view(s.KOTEI_SIZE));
  DATA_FONT->setTextSjis(s.DATA_FONT);
  DATA_SIZE->setText(std::string_view(s.DATA_SIZE));
  SUUTI_FONT->setTextSjis(s.SUUTI_FONT);
  SUUTI_SIZE->setText(std::string_view(s.SUUTI_SIZE));
  SYOKEI_IRO->setColor(s.SYOKEI_IRO);
  CenterEdit30->setValue(s.customerNameSize);
  KINYUU->setTextSjis(s.KINYUU);
  KOUZA->setTextSjis(s.KOUZA);
  MEIGI->setTextSjis(s.MEIGI);
  KINYUU2->setTextSjis(s.KINYUU2);
  KOUZA2->setTextSjis(s.KOUZA2);
  MEIGI2->setTextSjis(s.MEIGI2);
  CenterEdit16->setValue(s.smallReceiptY);
  SMALL_RYO_CHK->setChecked(s.SMALL_RYO_CHK);
  CROSS_CHK->setChecked(s.CROSS_CHK);
  RYO_HIKAE_CHK->setChecked(s.RYO_HIKAE_CHK);
  RYO_COLOR->setColor(s.RYO_COLOR);
  MOYOU_FILE->setTextSjis(s.MOYOU_FILE);
  KAZU_TXT->setTextSjis(s.KAZU_TXT);
  TANI_TXT->setTextSjis(s.TANI_TXT);
  TANKA_TXT->setTextSjis(s.TANKA_TXT);
  KIN_TXT->setTextSjis(s.KIN_TXT);
  NOHIN_TXT->setTextSjis(s.NOHIN_TXT);
  SEQ_TXT->setTextSjis(s.SEQ_TXT);
  JURYO_TXT->setTextSjis(s.JURYO_TXT);
  HIKAE_TXT->setTextSjis(s.HIKAE_TXT);
  CYUMON_TXT->setTextSjis(s.CYUMON_TXT);
  IRAI_TXT->setTextSjis(s.IRAI_TXT);
  MEISAI_TXT->setTextSjis(s.MEISAI_TXT);
  MEISAI_H_TXT->setTextSjis(s.MEISAI_H_TXT);
  UTI_HYOUJI_CHK->setChecked(s.UTI_HYOUJI_CHK);
  KATKO_CHK->setChecked(s.KATKO_CHK);
  KAKI_CHK->setChecked(s.KAKI_CHK);
  KAKI_MEI_CHK->setChecked(s.KAKI_MEI_CHK);
  A5_TATE_CHK->setChecked(s.A5_TATE_CHK);
  A5_YOKO_CHK->setChecked(s.A5_YOKO_CHK);
  RIEKI_CHK->setChecked(s.RIEKI_CHK);
  SYOSIKI2->setChecked(s.SYOSIKI2);
  FORDA_CHG->setChecked(s.FORDA_CHG);
  SANGOU->setChecked(s.SANGOU);
  GOKEI_PRN_CHK->setChecked(s.GOKEI_PRN_CHK);
  FUKA->setTextSjis(s.FUKA);
  CONV_CHK->setChecked(s.CONV_CHK);
  OKAIAGE->setChecked(s.OKAIAGE);
}

// ---- the settings file ----

void TSetHanyou::applyLoadedToHost(const PrintSettings& s) {
  // The host receives the titles with standard words in place of empty fields, and each flag as 0
  // or 1.
  host_.setMainTitles(TitlesOf(s));
  host_.setZeroPrint(s.ZERO_CHK ? 1 : 0);
  host_.setProfitRateMode(s.RIEKI_CHK ? 1 : 0);
}

void TSetHanyou::YOMIKOMI(const std::string& fileName) {
  // Starts from the current fields, so whatever LoadPrintSettings does not set keeps the value the
  // dialog showed.
  PrintSettings s = fields();
  LoadPrintSettings(fileName, s);
  showFields(s);
  applyLoadedToHost(s);
}

void TSetHanyou::ALL_CLEAR() {
  PrintSettings s = fields();
  // The one-way flags are reset on the current fields. The host then gets the standard titles and
  // both flags at 0, whatever the fields hold.
  ResetOneWayFlags(s);
  showFields(s);
  host_.setMainTitles(StandardTitles());
  host_.setZeroPrint(0);
  host_.setProfitRateMode(0);
}

RegistrationOutcome TSetHanyou::SET_TOUROKU(const std::filesystem::path& path) {
  // The hooks capture s and this by reference. They are valid only during the vm::SET_TOUROKU
  // call, because s is local to this method.
  const PrintSettings s = fields();
  RegistrationHooks hooks;
  hooks.titlesRegistered = [this, &s] { host_.setMainTitles(TitlesOf(s)); };
  hooks.convertButtonRegistered = [this, &s] { host_.setConvertButtonVisible(!s.CONV_CHK); };
  // Runs only while the category editor is open. It writes the open list and then reopens the
  // department list, as SpeedButton2Click does.
  hooks.saveCategoryList = [this] {
    if (!BUMON_MEMO->isHidden()) {
      SpeedButton2Click();
      SpeedButton2->setChecked(true);
    }
  };
  // A restored file is applied by clearing and then loading it by name, so the host also receives
  // its titles and flags.
  hooks.reloadRestored = [this](const std::string& name) {
    ALL_CLEAR();
    YOMIKOMI(name);
  };
  return vm::SET_TOUROKU(path, s, hooks);
}

void TSetHanyou::SpeedButton16Click() {
  // The question includes the current setting name; No leaves everything unchanged.
  if (!AskYesNo(sj("設定を登録します。\r\n\r\n設定名「 ") + SET_NAME->textSjis() + sj(" 」") +
                "\r\n\r\n"))
    return;
  // The crash marker is made before PRINT.INI is written.
  MakeCrashMarker();
  SET_TOUROKU(ProgramFile(kPrintIni));
}

void TSetHanyou::SpeedButton4Click() {
  // Closing always offers registration first. The dialog closes whether the answer is yes or no.
  SpeedButton16Click();
  close();
}

void TSetHanyou::closeEvent(QCloseEvent* e) {
  // Shows the host window again, which FormActivate hid.
  if (QWidget* w = host_.hostWindow()) w->show();
  QDialog::closeEvent(e);
}

void TSetHanyou::showEvent(QShowEvent* e) {
  // Each show arms one FormActivate, which the next activation of this window uses up.
  activatePending_ = true;
  QDialog::showEvent(e);
}

void TSetHanyou::changeEvent(QEvent* e) {
  // Activation by its showing, not each return from a message box or another program: that
  // would switch the category editor back to the departments under the user's hands.
  if (e->type() == QEvent::ActivationChange && isActiveWindow() && activatePending_) {
    activatePending_ = false;
    FormActivate();
  }
  QDialog::changeEvent(e);
}

// Hides the host, places the dialog over it (or at 0,0 without one) and restores the standard
// size. It then writes the open category list and reopens the departments.
void TSetHanyou::FormActivate() {
  if (QWidget* w = host_.hostWindow()) {
    w->hide();
    move(w->pos());
  } else {
    move(0, 0);
  }
  resize(1024, 740);
  writeStatusDate();
  SpeedButton2Click();
  SpeedButton2->setChecked(true);
}

void TSetHanyou::writeStatusDate() {
  const QDate today = QDate::currentDate();
  // Panel 1 shows today's date with its full weekday name; panel 4 is emptied.
  StatusPanels[1]->setText(
      fromSjis(FormatDateTime("yyyy/mm/dd", Today()) + " (" + WeekdayLong(today) + ")"));
  StatusPanels[4]->clear();
}

// ---- saved alternatives ----

void TSetHanyou::LoadAlternative(int n) {
  PrintSettings s = fields();
  // A failed load returns before any change, so the fields and host keep their current state.
  if (!LoadSavedSetting(n, s)) return;
  // The reset clears the main window's titles and options before the load sets them.
  ALL_CLEAR();
  // s was read before ALL_CLEAR, so the reset does not touch it; showing s then replaces whatever
  // the reset put in the fields.
  showFields(s);
  applyLoadedToHost(s);
}

void TSetHanyou::SaveAlternative(int n) {
  const PrintSettings s = fields();
  // Only alternative 1 requires a setting name; alternatives 2..5 may be saved without one.
  if (n == 1 && s.SET_NAME.empty()) {
    ShowInfo(sj("設定名を入力してください。\r\n\r\n"));
    SET_NAME->setFocus();
    return;
  }
  if (!AskYesNo(SavedSettingSaveQuestion(n, s.SET_NAME))) return;
  // The alternative is written with the same registration as PRINT.INI, so its hooks update the
  // host's titles and convert button too.
  SET_TOUROKU(ProgramFile(SavedSettingFileName(n)));
}

// ---- colours, fonts, pictures ----

void TSetHanyou::ColourClick(ColorSwatch* swatch, const std::string& question) {
  if (!AskYesNo(question)) return;
  // A white swatch turns black before the chooser opens, and stays black if the chooser is
  // cancelled.
  if (swatch->color() == kWhite) swatch->setColor(kBlack);
  // Only the low three bytes of the chosen value are kept, in the 0x00BBGGRR layout setColor
  // reads.
  if (auto c = dialogs().chooseColor(static_cast<uint32_t>(swatch->color())))
    swatch->setColor(static_cast<int>(*c & 0xFFFFFF));
}

void TSetHanyou::PickFont(QLineEdit* face, TSaNumEdit* size) {
  // face must really be a SjisLineEdit, because the cast is unchecked.
  auto* edit = static_cast<SjisLineEdit*>(face);
  FontChoice initial;
  initial.name = edit->textSjis();
  // A size text that is not a whole number starts the font dialog at 12.
  if (size) initial.size = WholeNumberOr(size->Text(), 12);
  if (auto f = dialogs().chooseFont(initial)) {
    edit->setTextSjis(f->name);
    if (size) size->setText(std::string_view(std::to_string(f->size)));
  }
  // Focus goes back to the face edit whether the dialog was accepted or cancelled.
  face->setFocus();
}

void TSetHanyou::PickPicture(SjisLineEdit* field) {
  FileDialogRequest req;
  // The filter is written as "description|pattern"; cancelling leaves the field unchanged.
  req.filter = sj("ビットマップ (*.bmp)|*.bmp");
  req.defaultExt = "bmp";
  req.initialName = field->textSjis();
  if (auto p = dialogs().openPicture(req)) field->setTextSjis(PathToSjis(*p));
}

// ---- fiscal year ----

void TSetHanyou::updateFiscalEnd() {
  const DateTime start = fromQDate(DTP_BEGIN->date());
  // The end shown is one DateTime unit before the date twelve months after the start, read from
  // the current DTP_BEGIN value.
  DTP_END->setText(fromSjis(FormatDateTime("yyyy/MM/dd", IncMonth(start, 12) - 1)));
}

void TSetHanyou::SpeedButton20Click() {
  const QDate picked = DTP_BEGIN->date();
  // The stored start is always the first of the picked month: 17 April adds 1-17 = -16 days and
  // gives 1 April.
  const DateTime first = fromQDate(picked.addDays(1 - picked.day()));
  FieldWriter w;
  w.dateTime(first);
  FileStream* db = host_.setDbStream();
  // A write that fails may leave part of the new date behind: put the old bytes back.
  char old[8];
  // The old 8 bytes are read first, so they can be written back if the new write fails.
  const bool haveOld = db && db->seek(kSetFiscalYearStartOffset) && db->readExact(old, sizeof old);
  const bool ok = db && db->seek(kSetFiscalYearStartOffset) &&
                  db->write(w.bytes().data(), w.bytes().size());
  // Restores only when the old bytes were read and a fresh seek succeeds; the result of this write
  // is not checked.
  if (!ok && haveOld && db->seek(kSetFiscalYearStartOffset)) db->write(old, sizeof old);
  if (ok)
    ShowInfo(sj("設定しました。"));
  else
    ShowWarning(sj("書き込みに失敗しました。Error(992)"));
}

// ---- tools ----

void TSetHanyou::SpeedButton31Click() {
  const std::filesystem::path tool = ProgramFile("B_SORVIL.exe");
  std::error_code ec;
  // The error_code overload means a failed existence check reports "not installed" rather than
  // throwing.
  if (!std::filesystem::exists(tool, ec)) {
    ShowInfo(sj("B_SORVIL.exeがインストールされていません。"));
    return;
  }
  if (!StartProgram(tool)) ShowInfo(sj("B_SORVIL.exeが実行できませんでした。"));
}

void TSetHanyou::SpeedButton25Click() {
  // The web page opens only after the user confirms.
  if (AskYesNo(sj("TARVEKO株式会社のホームページを開きますか？"))) OpenUrl(kVendorWebPage);
}

// ---- category lists ----

std::vector<std::string> TSetHanyou::memoLines() const {
  QString all = BUMON_MEMO->toPlainText();
  // An empty memo gives no lines, not one empty line.
  if (all.isEmpty()) return {};
  // One trailing newline is dropped, so "a\nb\n" gives {"a","b"} and not a third empty line. Empty
  // lines in the middle are kept.
  if (all.endsWith('\n')) all.chop(1);
  std::vector<std::string> lines;
  for (const QString& l : all.split('\n')) lines.push_back(toSjis(l));
  return lines;
}

bool TSetHanyou::BUMON_KAKIDASI() {
  const int cat = host_.currentMajorCategory();
  // With no list open or a category outside 0..20 there is nothing to write, and true lets the
  // caller go on.
  if (cat == kNoCategoryList) return true;
  if (cat < 0 || cat > 20) return true;
  const std::vector<std::string> lines = memoLines();
  std::string error;
  if (!WriteCategoryList(cat, lines, &error)) {
    // The write's own error names the file and the reason.
    ShowExceptionBox(std::make_exception_ptr(SettingsIoError(error)));
    return false;
  }
  if (cat == kDepartmentList)
    for (int i = 0; i < 20; ++i)
      BUMON[i]->setText(i < int(lines.size()) ? fromSjis(lines[i]) : QString());
  return true;
}

bool TSetHanyou::BUMON_YOMIKOMI(bool show) {
  const int cat = host_.currentMajorCategory();
  if (cat == kNoCategoryList || cat < 0 || cat > 20) return true;
  // The memo is cleared before reading, so a failed read leaves it empty and returns false.
  BUMON_MEMO->clear();
  std::vector<std::string> names;
  try {
    names = ReadCategoryList(cat);
  } catch (...) {
    ShowExceptionBox(std::current_exception());
    return false;
  }
  QStringList lines;
  for (const auto& n : names) lines << fromSjis(n);
  BUMON_MEMO->setPlainText(lines.join('\n'));
  // With show false the list is loaded but the memo's visibility is left as it is.
  if (show) BUMON_MEMO->show();
  return true;
}

void TSetHanyou::SpeedButton2Click() { BUMONClick(kDepartmentList); }

void TSetHanyou::BUMONClick(int n) {
  // The open list is written before the category changes, so the memo's lines go back to the list
  // they were read from. A failed write keeps the current list open.
  if (!BUMON_KAKIDASI()) return;
  host_.currentMajorCategory() = n;
  BUMON_YOMIKOMI(true);
}

void TSetHanyou::SpeedButton3Click() {
  // Writes the open list, then closes the editor. A failed write leaves it open with its text.
  if (!BUMON_KAKIDASI()) return;
  host_.currentMajorCategory() = kNoCategoryList;
  BUMON_MEMO->hide();
}

// ---- keys, focus and clicks ----

bool TSetHanyou::eventFilter(QObject* o, QEvent* e) {
  // Exactly these 34 objectNames get the yellow focus highlight; a renamed edit loses it.
  static const char* const kHighlighted[] = {
      "SET_NAME", "TEXT1",      "TEXT2",     "K_NAME",    "siten",      "ubin",      "add1",
      "add2",     "tel",        "fax",       "HINMEI",    "SUNPOU",     "KINYUU",    "KOUZA",
      "MEIGI",    "KINYUU2",    "KOUZA2",    "MEIGI2",    "KAZU_TXT",   "TANI_TXT",  "TANKA_TXT",
      "KIN_TXT",  "NOHIN_TXT",  "SEQ_TXT",   "JURYO_TXT", "HIKAE_TXT",  "CYUMON_TXT", "IRAI_TXT",
      "MEISAI_TXT", "MEISAI_H_TXT", "KOTEI_FONT", "DATA_FONT", "SUUTI_FONT", "FUKA"};
  const QEvent::Type t = e->type();
  if (t == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(e)->key();
    // Enter moves on from line edits other than TSaNumEdit and the date picker's own edit (the
    // picker or its child), and from spin boxes. Returning true hides the Enter key from the
    // widget.
    const bool edit = (qobject_cast<QLineEdit*>(o) && !qobject_cast<TSaNumEdit*>(o) &&
                       o != DTP_BEGIN && o->parent() != DTP_BEGIN) ||
                      qobject_cast<QSpinBox*>(o);
    if (edit && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
      focusNextChild();
      return true;
    }
  }
  // Focus in paints the base yellow and focus out paints it white, only for the listed names.
  if (t == QEvent::FocusIn || t == QEvent::FocusOut) {
    const QString name = o->objectName();
    for (const char* h : kHighlighted) {
      if (name == QLatin1String(h)) {
        auto* w = static_cast<QWidget*>(o);
        QPalette p = w->palette();
        p.setColor(QPalette::Base, t == QEvent::FocusIn ? QColor(Qt::yellow) : QColor(Qt::white));
        w->setPalette(p);
        break;
      }
    }
  }
  if (t == QEvent::MouseButtonRelease || t == QEvent::MouseButtonPress) {
    const auto* me = static_cast<QMouseEvent*>(e);
    for (auto& [target, kind] : clickTargets_) {
      if (target != o) continue;
      // The two colour targets act on press. Returning false still lets the widget handle the
      // press itself.
      if (t == QEvent::MouseButtonPress) {
        if (kind == "jisyaColour")
          ColourClick(JISYA_COLOR, sj("封筒自社名の色を設定します。\r\n\r\n"));
        else if (kind == "patternColour")
          ColourClick(RYO_COLOR, sj("領収証の色を設定します。\r\n\r\n"));
        return false;
      }
      // The other targets act on release. clearLogoRight acts only on a right-button release,
      // while clearLogo acts on any button.
      if (kind == "font") {
        auto* f = static_cast<QLineEdit*>(o);
        PickFont(f, nullptr);
      } else if (kind == "picture") {
        PickPicture(static_cast<SjisLineEdit*>(o));
      } else if (kind == "clearLogo" || (kind == "clearLogoRight" && me->button() == Qt::RightButton)) {
        if (AskYesNo(sj("ロゴマークを印刷しないようにします。"))) LOGO_NAME->setTextSjis("");
      } else if (kind == "clearPattern") {
        if (AskYesNo(sj("領収証内の模様を印刷しないようにします。"))) MOYOU_FILE->setTextSjis("");
      }
      // The first matching target ends the search, and false passes the event on to the widget.
      return false;
    }
  }
  return QDialog::eventFilter(o, e);
}

}  // namespace vm
