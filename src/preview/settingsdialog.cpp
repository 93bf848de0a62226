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

QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

std::string Or(const std::string& v, const char* standard) { return v.empty() ? sj(standard) : v; }

// The sender lines in file order, with the names of their fields.
struct SenderNames {
  const char* label;
  const char* left;
  const char* up;
  const char* size;
};
const SenderNames kSender[9] = {
    {"テキスト①", "TEXT1_LEFT", "TEXT1_UP", "TEXT1_SIZE"},
    {"テキスト②", "TEXT2_LEFT", "TEXT2_UP", "TEXT2_SIZE"},
    {"社  名", "nameLeft", "nameUp", "nameSize"},
    {"支店等", "sitenLeft", "sitenUp", "sitenSize"},
    {"〒", "ubinLeft", "ubinUp", "ubinSize"},
    {"住所", "addLeft", "addUp", "addSize"},
    {"住所２", "add2Left", "add2Up", "add2Size"},
    {"ＴＥＬ/FAX", "telLeft", "telUp", "telSize"},
    {"メール", "faxLeft", "faxUp", "faxSize"},
};

SenderLine* SenderOf(PrintSettings& s, int i) {
  SenderLine* lines[9] = {&s.TEXT1, &s.TEXT2, &s.K_NAME, &s.siten, &s.ubin,
                          &s.add1,  &s.add2,  &s.tel,    &s.fax};
  return lines[i];
}

}  // namespace

MainTitles StandardTitles() { return TitlesOf(PrintSettings{}); }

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
  setFrameShape(QFrame::Box);
  setFixedSize(40, 20);
  setAutoFillBackground(true);
  setColor(0);
}

void ColorSwatch::setColor(int c) {
  color_ = c;
  QPalette p = palette();
  p.setColor(QPalette::Window, QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
  setPalette(p);
}

void ColorSwatch::mousePressEvent(QMouseEvent* e) {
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

  if (QWidget* w = host_.hostWindow()) move(w->pos());
  host_.currentMajorCategory() = kNoCategoryList;
  YOMIKOMI(std::string(kPrintIni));

  DTP_BEGIN->setDate(QDate::currentDate());
  updateFiscalEnd();

  // The fiscal-year start lives in set.db at offset 8.
  FileStream* db = host_.setDbStream();
  char raw[8];
  DateTime start = 0;
  bool read = db && db->seek(kSetFiscalYearStartOffset) && db->readExact(raw, sizeof raw);
  if (read) {
    SpanReader r(std::string_view(raw, sizeof raw));
    read = ReadDateTime(r, start) && IsValidDateTime(start);
  }
  if (!read) {
    ShowWarning(sj("会計年度の読み込みに失敗しました。Error(228)"));
    return;
  }
  DTP_BEGIN->setDate(toQDate(start));
  updateFiscalEnd();
  host_.currentMajorCategory() = kDepartmentList;
  BUMON_YOMIKOMI(false);
  BUMON_MEMO->hide();
  PageControl1->setCurrentIndex(0);
  writeStatusDate();
}

TSetHanyou::~TSetHanyou() = default;

SjisLineEdit* TSetHanyou::text(const char* name, int maxLength) {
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
  const std::string q = sj(question);
  connect(b, &QToolButton::clicked, this, [this, sw, q] { ColourClick(sw, q); });
  return b;
}

void TSetHanyou::build() {
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);

  ToolBar1 = new QToolBar(this);
  ToolBar1->setObjectName("ToolBar1");
  ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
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
  const char* const fullDigit[5] = {"１", "２", "３", "４", "５"};
  for (int i = 0; i < 5; ++i) {
    QToolButton* b = *alts[i].button = tool(alts[i].name, alts[i].caption, "");
    auto* menu = new QMenu(this);
    menu->setObjectName(QString("PopupMenu%1").arg(i + 1));
    QAction* load = menu->addAction(Q("設定") + Q(fullDigit[i]) + Q("読込み"));
    load->setObjectName(alts[i].load);
    QAction* save = menu->addAction(Q("設定") + Q(fullDigit[i]) + Q("保存"));
    save->setObjectName(alts[i].save);
    const int n = i + 1;
    connect(load, &QAction::triggered, this, [this, n] { LoadAlternative(n); });
    connect(save, &QAction::triggered, this, [this, n] { SaveAlternative(n); });
    PopupMenus[i] = menu;
    connect(b, &QToolButton::clicked, this, [this, b, menu] {
      menu->popup(ToolBar1->mapToGlobal(b->geometry().topLeft() + QPoint(40, 45)));
    });
  }
  ToolBar1->addSeparator();
  SpeedButton22 = tool("SpeedButton22", "", "データベースの削除");
  SpeedButton25 = tool("SpeedButton25", "WebSite", "TARVEKO㈱ホームページへ");
  SpeedButton31 = tool("SpeedButton31", "部品変換", "");
  SpeedButton18 = tool("SpeedButton18", "", "");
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
  DTP_BEGIN->installEventFilter(this);
  for (auto& [target, kind] : clickTargets_) target->installEventFilter(this);
}

QWidget* TSetHanyou::buildSenderTab() {
  auto* page = new QWidget(this);
  page->setObjectName("TabSheet1");
  auto* g = new QGridLayout(page);
  const char* heads[] = {"", "", "右へ(mm)", "下へ(mm)", "サイズ", "フォント"};
  for (int c = 0; c < 6; ++c) g->addWidget(new QLabel(Q(heads[c]), page), 0, c);
  SjisLineEdit** texts[9] = {&TEXT1, &TEXT2, &K_NAME, &siten, &ubin, &add1, &add2, &tel, &fax};
  const char* names[9] = {"TEXT1", "TEXT2", "K_NAME", "siten", "ubin", "add1", "add2", "tel", "fax"};
  for (int i = 0; i < 9; ++i) {
    g->addWidget(new QLabel(Q(kSender[i].label), page), i + 1, 0);
    *texts[i] = text(names[i], 100);
    g->addWidget(*texts[i], i + 1, 1);
    senderLeft[i] = number(kSender[i].left, kPosMin, kPosMax);
    senderUp[i] = number(kSender[i].up, kPosMin, kPosMax);
    senderSize[i] = number(kSender[i].size, kSizeMin, kSizeMax);
    g->addWidget(senderLeft[i], i + 1, 2);
    g->addWidget(senderUp[i], i + 1, 3);
    g->addWidget(senderSize[i], i + 1, 4);
  }
  senderSize[1]->hide();  // the second text line's size is kept, not shown
  auto font = [&](const char* name, int row) {
    SjisLineEdit* f = text(name, 255);
    f->setReadOnly(true);
    clickTargets_.push_back({f, "font"});
    g->addWidget(f, row, 5);
    return f;
  };
  TXT1_FONT = font("TXT1_FONT", 1);
  K_NAME_FONT = font("K_NAME_FONT", 3);
  SITEN_FONT = font("SITEN_FONT", 4);
  UBIN_FONT = font("UBIN_FONT", 5);

  int row = 11;
  Label91 = new QLabel(Q("ロゴマークファイル"), page);
  Label91->setObjectName("Label91");
  clickTargets_.push_back({Label91, "clearLogo"});
  g->addWidget(Label91, row, 0);
  LOGO_NAME = text("LOGO_NAME", 255);
  LOGO_NAME->setReadOnly(true);
  clickTargets_.push_back({LOGO_NAME, "picture"});
  g->addWidget(LOGO_NAME, row, 1);
  Shape15 = new QFrame(page);
  Shape15->setObjectName("Shape15");
  Shape15->setFrameShape(QFrame::Box);
  Shape15->setFixedSize(60, 24);
  Shape15->setToolTip(Q("ロゴマーク印字を解除します。"));
  clickTargets_.push_back({Shape15, "clearLogoRight"});
  g->addWidget(Shape15, row, 5);
  g->addWidget(new QLabel(Q("ロゴマーク印字位置"), page), ++row, 0);
  LOGO_LEFT = number("LOGO_LEFT", kPosMin, kPosMax);
  LOGO_UP = number("LOGO_UP", kPosMin, kPosMax);
  g->addWidget(LOGO_LEFT, row, 2);
  g->addWidget(LOGO_UP, row, 3);

  struct Offset {
    QSpinBox** field;
    const char* name;
    const char* caption;
    int col;
  } offsets[] = {
      {&MIGI, "MIGI", "5・7行伝票 右へ", 2},          {&CenterEdit24, "CenterEdit24", "上段 下へ", 3},
      {&CenterEdit35, "CenterEdit35", "下段 下へ", 4}, {&CenterEdit22, "CenterEdit22", "24・36行伝票 右へ", 2},
      {&CenterEdit25, "CenterEdit25", "下へ", 3},      {&CenterEdit23, "CenterEdit23", "明細請求書 右へ", 2},
      {&CenterEdit26, "CenterEdit26", "下へ", 3},      {&CenterEdit17, "CenterEdit17", "領収証 右へ", 2},
      {&CenterEdit18, "CenterEdit18", "上段 下へ", 3}, {&CenterEdit12, "CenterEdit12", "下段 下へ", 4}};
  const char* rowCaptions[] = {"5・7行伝票", "24・36行伝票", "明細請求書", "領収証"};
  int r = row;
  int group = -1;
  for (const Offset& o : offsets) {
    if (o.col == 2) {
      ++r;
      ++group;
      g->addWidget(new QLabel(Q(rowCaptions[group]), page), r, 0);
    }
    *o.field = number(o.name, kPosMin, kPosMax);
    (*o.field)->setToolTip(Q(o.caption));
    g->addWidget(*o.field, r, o.col);
  }
  g->addWidget(new QLabel(Q("位置の数値は「正」の数値は右か下に「負」の数値は左か上へ移動します。"), page),
               r + 1, 0, 1, 6);
  g->setRowStretch(r + 2, 1);
  return page;
}

QWidget* TSetHanyou::buildTitlesTab() {
  auto* page = new QWidget(this);
  page->setObjectName("TabSheet2");
  auto* g = new QGridLayout(page);
  int row = 0;
  auto add = [&](SjisLineEdit** field, const char* name, const char* caption, int len, int col) {
    *field = text(name, len);
    g->addWidget(new QLabel(Q(caption), page), row, col);
    g->addWidget(*field, row, col + 1);
  };
  add(&HINMEI, "HINMEI", "品　　　名＝", 100, 0);
  add(&SUNPOU, "SUNPOU", "形状・寸法＝", 50, 2);
  ++row;
  CenterEdit10 = number("CenterEdit10", kPosMin, kPosMax);
  CenterEdit11 = number("CenterEdit11", kPosMin, kPosMax);
  g->addWidget(new QLabel(Q("印刷幅"), page), row, 0);
  g->addWidget(CenterEdit10, row, 1);
  g->addWidget(new QLabel(Q("請求明細書印刷幅"), page), row, 2);
  g->addWidget(CenterEdit11, row, 3);
  ++row;
  add(&KAZU_TXT, "KAZU_TXT", "数　量 ＝", 20, 0);
  add(&TANI_TXT, "TANI_TXT", "単　位 ＝", 20, 2);
  ++row;
  add(&TANKA_TXT, "TANKA_TXT", "単　価 ＝", 20, 0);
  add(&KIN_TXT, "KIN_TXT", "金　額 ＝", 20, 2);
  ++row;
  add(&NOHIN_TXT, "NOHIN_TXT", "納品書 ＝", 20, 0);
  add(&SEQ_TXT, "SEQ_TXT", "請求書 ＝", 20, 2);
  ++row;
  add(&JURYO_TXT, "JURYO_TXT", "受領書 ＝", 20, 0);
  add(&HIKAE_TXT, "HIKAE_TXT", "伝票控 ＝", 20, 2);
  ++row;
  add(&CYUMON_TXT, "CYUMON_TXT", "発注書 ＝", 20, 0);
  add(&IRAI_TXT, "IRAI_TXT", "見積依頼書 ＝", 36, 2);
  ++row;
  add(&MEISAI_TXT, "MEISAI_TXT", "合計明細請求書 ＝", 36, 0);
  add(&MEISAI_H_TXT, "MEISAI_H_TXT", "合計明細請求書(控) ＝", 36, 2);
  ++row;
  add(&KINYUU, "KINYUU", "金融機関名 ＝", 100, 0);
  add(&KINYUU2, "KINYUU2", "金融機関名2 ＝", 100, 2);
  ++row;
  add(&KOUZA, "KOUZA", "口座番号　＝", 100, 0);
  add(&KOUZA2, "KOUZA2", "口座番号　＝", 100, 2);
  ++row;
  add(&MEIGI, "MEIGI", "口座名義　＝", 100, 0);
  add(&MEIGI2, "MEIGI2", "口座名義　＝", 100, 2);
  g->setRowStretch(row + 1, 1);
  return page;
}

QWidget* TSetHanyou::buildCategoryTab() {
  auto* page = new QWidget(this);
  page->setObjectName("TabSheet3");
  auto* g = new QGridLayout(page);
  SpeedButton2 = new QToolButton(page);
  SpeedButton2->setObjectName("SpeedButton2");
  SpeedButton2->setText(Q("大分類"));
  SpeedButton2->setCheckable(true);
  g->addWidget(SpeedButton2, 0, 0);
  for (int i = 0; i < 20; ++i) {
    BUMON[i] = new QToolButton(page);
    BUMON[i]->setObjectName(QString("BUMON%1").arg(i + 1));
    QString digits = QString::number(i + 1);
    for (QChar& c : digits) c = QChar(c.unicode() + 0xFEE0);  // full-width digits
    BUMON[i]->setText(Q("小分類") + digits);
    BUMON[i]->setMinimumWidth(90);
    g->addWidget(BUMON[i], 1 + i / 5, i % 5);
    const int n = i + 1;
    connect(BUMON[i], &QToolButton::clicked, this, [this, n] { BUMONClick(n); });
  }
  SpeedButton3 = new QToolButton(page);
  SpeedButton3->setObjectName("SpeedButton3");
  SpeedButton3->setText(Q("閉じる"));
  g->addWidget(SpeedButton3, 0, 1);
  g->addWidget(new QLabel(Q("[ 分類名は２０行まで有効↓ ]"), page), 5, 0, 1, 2);
  BUMON_MEMO = new QPlainTextEdit(page);
  BUMON_MEMO->setObjectName("BUMON_MEMO");
  BUMON_MEMO->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  BUMON_MEMO->setLineWrapMode(QPlainTextEdit::NoWrap);
  BUMON_MEMO->hide();
  g->addWidget(BUMON_MEMO, 6, 0, 1, 2);
  auto* notes = new QLabel(Q("大分類名ボタンをクリックして20個の大分類名を入力してください。\n"
                             "次に小分類1から小分類20までのボタンをクリックしてそれぞれの小分類名を20個づつ入力してください。\n"
                             "入力は大分類名20個＋小分類名20×20個の計420個となります。"),
                           page);
  notes->setWordWrap(true);
  g->addWidget(notes, 6, 2, 1, 3, Qt::AlignTop);
  g->setRowStretch(6, 1);
  connect(SpeedButton2, &QToolButton::clicked, this, [this] {
    SpeedButton2Click();
    SpeedButton2->setChecked(true);
  });
  connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
  return page;
}

QWidget* TSetHanyou::buildColoursTab() {
  auto* page = new QWidget(this);
  page->setObjectName("TabSheet5");
  auto* g = new QGridLayout(page);
  struct Colour {
    ColorSwatch** sw;
    const char* swName;
    QToolButton** button;
    const char* buttonName;
    const char* caption;
    const char* question;
  } colours[] = {
      {&SEQ_IRO, "SEQ_IRO", &SpeedButton6, "SpeedButton6", "請求書色", "印刷時の請求書の色を設定します。\r\n\r\n"},
      {&NOHIN_IRO, "NOHIN_IRO", &SpeedButton7, "SpeedButton7", "納品書色", "印刷時の納品書の色を設定します。\r\n\r\n"},
      {&JURYO_IRO, "JURYO_IRO", &SpeedButton8, "SpeedButton8", "受領書色", "印刷時の受領書色を設定します。\r\n\r\n"},
      {&HIKAE_IRO, "HIKAE_IRO", &SpeedButton9, "SpeedButton9", "伝票控色", "印刷時の伝票(控)の色を設定します。\r\n\r\n"},
      {&CYUMON_IRO, "CYUMON_IRO", &SpeedButton14, "SpeedButton14", "発注書色", "印刷時の発注書色を設定します。\r\n\r\n"},
      {&IRAI_IRO, "IRAI_IRO", &SpeedButton15, "SpeedButton15", "見積依頼書色", "印刷時の見積依頼書色を設定します。\r\n\r\n"},
      {&RYOSYUU_IRO, "RYOSYUU_IRO", &SpeedButton17, "SpeedButton17", "領収証色", "印刷時の領収証色を設定します。\r\n\r\n"},
      {&RYOSYUU_H_IRO, "RYOSYUU_H_IRO", &SpeedButton1, "SpeedButton1", "領収証控え色", "印刷時の領収証(控)色を設定します。\r\n\r\n"},
      {&MEISAI_IRO, "MEISAI_IRO", &SpeedButton12, "SpeedButton12", "明細請求書色", "印刷時の請求明細書色を設定します。\r\n\r\n"},
      {&MEISAI_H_IRO, "MEISAI_H_IRO", &SpeedButton19, "SpeedButton19", "明細請求控え", "印刷時の請求明細書(控)色を設定します。\r\n\r\n"},
      {&DATA_IRO, "DATA_IRO", &SpeedButton5, "SpeedButton5", "データ文字色", "印刷時の品名・金額などの色を設定します。\r\n\r\n"},
      {&SYOKEI_IRO, "SYOKEI_IRO", &SpeedButton21, "SpeedButton21", "明細請求書の「伝票小計」色", "印刷時の請求明細書「伝票小計」色を設定します。\r\n\r\n"},
  };
  int i = 0;
  for (const Colour& c : colours) {
    *c.sw = swatch(c.swName);
    *c.button = colourButton(c.buttonName, c.caption, *c.sw, c.question);
    g->addWidget(*c.button, i / 2, (i % 2) * 2);
    g->addWidget(*c.sw, i / 2, (i % 2) * 2 + 1);
    ++i;
  }
  int row = 6;
  auto fontRow = [&](QToolButton** button, const char* bName, const char* caption,
                     SjisLineEdit** face, const char* faceName, TSaNumEdit** size, const char* sizeName) {
    *button = new QToolButton(page);
    (*button)->setObjectName(bName);
    (*button)->setText(Q(caption));
    *face = text(faceName, 255);
    (*face)->setReadOnly(true);
    *size = new TSaNumEdit(page);
    (*size)->setObjectName(sizeName);
    (*size)->setIntegerLength(3);
    (*size)->setDecimalLength(0);
    (*size)->setReadOnly(true);
    g->addWidget(*button, row, 0);
    g->addWidget(*face, row, 1, 1, 2);
    g->addWidget(*size, row, 3);
    SjisLineEdit* f = *face;
    TSaNumEdit* s = *size;
    connect(*button, &QToolButton::clicked, this, [this, f, s] { PickFont(f, s); });
    ++row;
  };
  fontRow(&SpeedButton10, "SpeedButton10", "固定文字フォント", &KOTEI_FONT, "KOTEI_FONT", &KOTEI_SIZE, "KOTEI_SIZE");
  KOTEI_SIZE->hide();
  fontRow(&SpeedButton11, "SpeedButton11", "データ文字フォント", &DATA_FONT, "DATA_FONT", &DATA_SIZE, "DATA_SIZE");
  fontRow(&SpeedButton13, "SpeedButton13", "数値フォント", &SUUTI_FONT, "SUUTI_FONT", &SUUTI_SIZE, "SUUTI_SIZE");
  g->addWidget(new QLabel(Q("顧客名・宛先などのフォントサイズ→"), page), row, 0, 1, 2);
  CenterEdit30 = number("CenterEdit30", kSizeMin, kSizeMax);
  g->addWidget(CenterEdit30, row, 2);
  g->setRowStretch(row + 1, 1);
  return page;
}

QWidget* TSetHanyou::buildFramesTab() {
  auto* page = new QWidget(this);
  page->setObjectName("TabSheet6");
  auto* g = new QGridLayout(page);
  int row = 0;
  auto labelled = [&](const char* caption, QWidget* w, int col = 0) {
    g->addWidget(new QLabel(Q(caption), page), row, col);
    g->addWidget(w, row, col + 1);
  };
  KIN_WAKU = number("KIN_WAKU", 0, kFrameWidthMax);
  labelled("枠太さ", KIN_WAKU);
  g->addWidget(new QLabel(Q("ﾃﾞﾌｫﾙﾄは7ﾎﾟｲﾝﾄ"), page), row, 2);
  ++row;
  MARU = number("MARU", 0, kCornerMax);
  labelled("角の丸み", MARU);
  g->addWidget(new QLabel(Q("ﾃﾞﾌｫﾙﾄは30ﾎﾟｲﾝﾄ"), page), row, 2);
  ++row;
  UpDown31 = tenths("UpDown31", "CenterEdit14", &CenterEdit14);
  labelled("切り取り線位置", CenterEdit14);
  g->addWidget(UpDown31, row, 2);
  ++row;
  JUSYO_WAKU_CHK = check("JUSYO_WAKU_CHK", "住所枠印刷する");
  MADO_CHK = check("MADO_CHK", "住所枠を窓付き封筒用にする");
  g->addWidget(JUSYO_WAKU_CHK, row, 0, 1, 2);
  g->addWidget(MADO_CHK, row, 2, 1, 2);
  ++row;
  CenterEdit27 = number("CenterEdit27", kFrameMin, kFrameMax);
  CenterEdit31 = number("CenterEdit31", kFrameMin, kFrameMax);
  labelled("住所枠印刷位置", CenterEdit27);
  labelled("明細請求書住所枠印刷位置", CenterEdit31, 2);
  ++row;
  CenterEdit28 = number("CenterEdit28", kFrameMin, kFrameMax);
  CenterEdit29 = number("CenterEdit29", kFrameMin, kFrameMax);
  labelled("住所枠印刷高さ", CenterEdit28);
  labelled("住所文字印刷位置", CenterEdit29, 2);
  ++row;
  auto* note = new QLabel(Q("住所枠位置・住所枠高さ・住所文字位置などは「住所枠を窓付き封筒用にする」をチェックすると有効になります。"), page);
  note->setWordWrap(true);
  g->addWidget(note, row, 0, 1, 4);
  ++row;
  JISYA_CHK = check("JISYA_CHK", "封筒自社名印刷する。");
  g->addWidget(JISYA_CHK, row, 0, 1, 2);
  JISYA_COLOR = swatch("JISYA_COLOR");
  Label100 = new QLabel(Q("自社名フォント色"), page);
  Label100->setObjectName("Label100");
  clickTargets_.push_back({Label100, "jisyaColour"});
  g->addWidget(Label100, row, 2);
  g->addWidget(JISYA_COLOR, row, 3);
  connect(JISYA_COLOR, &ColorSwatch::pressed, this, [this](Qt::MouseButton) {
    ColourClick(JISYA_COLOR, sj("封筒自社名の色を設定します。\r\n\r\n"));
  });
  ++row;
  CenterEdit19 = number("CenterEdit19", kFrameMin, kFrameMax);
  CenterEdit32 = number("CenterEdit32", kFrameMin, kFrameMax);
  labelled("宛先位置", CenterEdit19);
  g->addWidget(CenterEdit32, row, 2);
  ++row;
  CenterEdit33 = number("CenterEdit33", kFrameMin, kFrameMax);
  CenterEdit34 = number("CenterEdit34", kFrameMin, kFrameMax);
  labelled("自社名位置", CenterEdit33);
  g->addWidget(CenterEdit34, row, 2);
  ++row;
  SANGOU = check("SANGOU", "プリンタの用紙設定を封筒長形３号で印刷する。");
  g->addWidget(SANGOU, row, 0, 1, 4);
  ++row;
  PANCH_CHK = check("PANCH_CHK", "パンチ穴用中心補助線印刷する");
  g->addWidget(PANCH_CHK, row, 0, 1, 2);
  ++row;
  UpDown32 = tenths("UpDown32", "CenterEdit15", &CenterEdit15);
  labelled("パンチ穴用中央線位置", CenterEdit15);
  g->addWidget(UpDown32, row, 2);
  ++row;
  UpDown52 = tenths("UpDown52", "CenterEdit20", &CenterEdit20);
  labelled("パンチ穴用中央線位置２", CenterEdit20);
  g->addWidget(UpDown52, row, 2);
  ++row;
  UpDown56 = tenths("UpDown56", "CenterEdit21", &CenterEdit21);
  labelled("パンチ穴用中央線位置３", CenterEdit21);
  g->addWidget(UpDown56, row, 2);
  g->setRowStretch(row + 1, 1);
  return page;
}

QWidget* TSetHanyou::buildOptionsTab() {
  auto* page = new QWidget(this);
  page->setObjectName("TabSheet7");
  auto* g = new QGridLayout(page);
  int row = 0;
  g->addWidget(new QLabel(Q("会計年度を設定"), page), row, 0);
  DTP_BEGIN = new QDateEdit(page);
  DTP_BEGIN->setObjectName("DTP_BEGIN");
  DTP_BEGIN->setCalendarPopup(true);
  DTP_BEGIN->setDisplayFormat("yyyy/MM/dd");
  g->addWidget(DTP_BEGIN, row, 1);
  g->addWidget(new QLabel(Q("から"), page), row, 2);
  DTP_END = new QLineEdit(page);
  DTP_END->setObjectName("DTP_END");
  DTP_END->setReadOnly(true);
  g->addWidget(DTP_END, row, 3);
  g->addWidget(new QLabel(Q("まで"), page), row, 4);
  ++row;
  SpeedButton20 = new QToolButton(page);
  SpeedButton20->setObjectName("SpeedButton20");
  SpeedButton20->setText(Q("会計年度設定登録ボタン"));
  g->addWidget(SpeedButton20, row, 1);
  g->addWidget(new QLabel(Q("↑会計年度の設定を変更したらクリックする。"), page), row, 2, 1, 3);
  connect(DTP_BEGIN, &QDateEdit::dateChanged, this, [this] { updateFiscalEnd(); });
  connect(SpeedButton20, &QToolButton::clicked, this, [this] { SpeedButton20Click(); });
  ++row;
  HEISEI = check("HEISEI", "西暦印字する");
  ZERO_CHK = check("ZERO_CHK", "ゼロ（0）の印字する");
  g->addWidget(HEISEI, row, 0, 1, 2);
  g->addWidget(ZERO_CHK, row, 2, 1, 3);
  ++row;
  g->addWidget(new QLabel(Q("小さい領収証印刷位置上端位置"), page), row, 0);
  CenterEdit16 = number("CenterEdit16", 0, kSmallReceiptMax);
  g->addWidget(CenterEdit16, row, 1);
  SMALL_RYO_CHK = check("SMALL_RYO_CHK", "領収証小さいサイズにする");
  g->addWidget(SMALL_RYO_CHK, row, 2, 1, 3);
  ++row;
  CROSS_CHK = check("CROSS_CHK", "小さい領収証模様をクロスにする");
  RYO_HIKAE_CHK = check("RYO_HIKAE_CHK", "領収証模様控えは印刷しない");
  g->addWidget(CROSS_CHK, row, 0, 1, 2);
  g->addWidget(RYO_HIKAE_CHK, row, 2, 1, 3);
  ++row;
  Label27 = new QLabel(Q("小さい領収証の模様の色"), page);
  Label27->setObjectName("Label27");
  clickTargets_.push_back({Label27, "patternColour"});
  RYO_COLOR = swatch("RYO_COLOR");
  connect(RYO_COLOR, &ColorSwatch::pressed, this, [this](Qt::MouseButton) {
    ColourClick(RYO_COLOR, sj("領収証の色を設定します。\r\n\r\n"));
  });
  g->addWidget(Label27, row, 0);
  g->addWidget(RYO_COLOR, row, 1);
  ++row;
  Label46 = new QLabel(Q("領収証内模様ファイル↓"), page);
  Label46->setObjectName("Label46");
  clickTargets_.push_back({Label46, "clearPattern"});
  g->addWidget(Label46, row, 0);
  ++row;
  MOYOU_FILE = text("MOYOU_FILE", 255);
  MOYOU_FILE->setReadOnly(true);
  clickTargets_.push_back({MOYOU_FILE, "picture"});
  g->addWidget(MOYOU_FILE, row, 0, 1, 5);
  ++row;
  struct Box {
    QCheckBox** box;
    const char* name;
    const char* caption;
  } boxes[] = {
      {&UTI_HYOUJI_CHK, "UTI_HYOUJI_CHK", "内税時に「税額」表示を「内税」表示にする"},
      {&KATKO_CHK, "KATKO_CHK", "内税時に消費税額を（）で囲む"},
      {&KAKI_CHK, "KAKI_CHK", "「下記の通り・・・・」を印字しない"},
      {&KAKI_MEI_CHK, "KAKI_MEI_CHK", "明細請求書の「・・・下記の通り・・・・」を印字しない"},
      {&A5_TATE_CHK, "A5_TATE_CHK", "５・７行伝票印刷・領収証印刷でプリンタの用紙設定を「Ａ５」・ 「印刷の向き横」・「用紙タテ挿入」で使用する"},
      {&A5_YOKO_CHK, "A5_YOKO_CHK", "プリンタの用紙設定を「Ａ５」 「印刷の向き縦」「用紙ヨコ挿入」で使用する"},
      {&RIEKI_CHK, "RIEKI_CHK", "原価率を利益率表示にする。"},
      {&SYOSIKI2, "SYOSIKI2", "明細請求書印刷で「書式２号」を使用する。"},
      {&FORDA_CHG, "FORDA_CHG", "伝票登録時に「自動フォルダ切替機能」を使う。"},
      {&GOKEI_PRN_CHK, "GOKEI_PRN_CHK", "「税込」の印刷を「合計」にする。"},
      {&CONV_CHK, "CONV_CHK", "「コンバート」ボタンを表示しない。"},
      {&OKAIAGE, "OKAIAGE", "様式２号の「この度はお買い上げ・・・・」を印字しない"},
  };
  for (const Box& b : boxes) {
    *b.box = check(b.name, b.caption);
    g->addWidget(*b.box, row++, 0, 1, 5);
  }
  FUKA = text("FUKA", 20);
  g->addWidget(FUKA, row, 0);
  g->addWidget(new QLabel(Q("伝票№の前に左記の文字列を付加します。"), page), row, 1, 1, 4);
  g->setRowStretch(row + 1, 1);
  // Never both A5 options.
  connect(A5_TATE_CHK, &QCheckBox::clicked, this, [this] {
    if (A5_TATE_CHK->isChecked()) A5_YOKO_CHK->setChecked(false);
  });
  connect(A5_YOKO_CHK, &QCheckBox::clicked, this, [this] {
    if (A5_YOKO_CHK->isChecked()) A5_TATE_CHK->setChecked(false);
  });
  return page;
}

// ---- fields <-> settings ----

PrintSettings TSetHanyou::fields() const {
  PrintSettings s;
  s.SET_NAME = SET_NAME->textSjis();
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
  host_.setMainTitles(TitlesOf(s));
  host_.setZeroPrint(s.ZERO_CHK ? 1 : 0);
  host_.setProfitRateMode(s.RIEKI_CHK ? 1 : 0);
}

void TSetHanyou::YOMIKOMI(const std::string& fileName) {
  PrintSettings s = fields();
  LoadPrintSettings(fileName, s);
  showFields(s);
  applyLoadedToHost(s);
}

void TSetHanyou::ALL_CLEAR() {
  PrintSettings s = fields();
  ResetOneWayFlags(s);
  showFields(s);
  host_.setMainTitles(StandardTitles());
  host_.setZeroPrint(0);
  host_.setProfitRateMode(0);
}

RegistrationOutcome TSetHanyou::SET_TOUROKU(const std::filesystem::path& path) {
  const PrintSettings s = fields();
  RegistrationHooks hooks;
  hooks.titlesRegistered = [this, &s] { host_.setMainTitles(TitlesOf(s)); };
  hooks.convertButtonRegistered = [this, &s] { host_.setConvertButtonVisible(!s.CONV_CHK); };
  hooks.saveCategoryList = [this] {
    if (!BUMON_MEMO->isHidden()) {
      SpeedButton2Click();
      SpeedButton2->setChecked(true);
    }
  };
  hooks.reloadRestored = [this](const std::string& name) {
    ALL_CLEAR();
    YOMIKOMI(name);
  };
  return vm::SET_TOUROKU(path, s, hooks);
}

void TSetHanyou::SpeedButton16Click() {
  if (!AskYesNo(sj("設定を登録します。\r\n\r\n設定名「 ") + SET_NAME->textSjis() + sj(" 」") +
                "\r\n\r\n"))
    return;
  MakeCrashMarker();
  SET_TOUROKU(ProgramFile(kPrintIni));
}

void TSetHanyou::SpeedButton4Click() {
  SpeedButton16Click();
  close();
}

void TSetHanyou::closeEvent(QCloseEvent* e) {
  if (QWidget* w = host_.hostWindow()) w->show();
  QDialog::closeEvent(e);
}

void TSetHanyou::showEvent(QShowEvent* e) {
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
  StatusPanels[1]->setText(
      fromSjis(FormatDateTime("yyyy/mm/dd", Today()) + " (" + WeekdayLong(today) + ")"));
  StatusPanels[4]->clear();
}

// ---- saved alternatives ----

void TSetHanyou::LoadAlternative(int n) {
  PrintSettings s = fields();
  if (!LoadSavedSetting(n, s)) return;
  // The reset clears the main window's titles and options before the load sets them.
  ALL_CLEAR();
  showFields(s);
  applyLoadedToHost(s);
}

void TSetHanyou::SaveAlternative(int n) {
  const PrintSettings s = fields();
  if (n == 1 && s.SET_NAME.empty()) {
    ShowInfo(sj("設定名を入力してください。\r\n\r\n"));
    SET_NAME->setFocus();
    return;
  }
  if (!AskYesNo(SavedSettingSaveQuestion(n, s.SET_NAME))) return;
  SET_TOUROKU(ProgramFile(SavedSettingFileName(n)));
}

// ---- colours, fonts, pictures ----

void TSetHanyou::ColourClick(ColorSwatch* swatch, const std::string& question) {
  if (!AskYesNo(question)) return;
  if (swatch->color() == kWhite) swatch->setColor(kBlack);
  if (auto c = dialogs().chooseColor(static_cast<uint32_t>(swatch->color())))
    swatch->setColor(static_cast<int>(*c & 0xFFFFFF));
}

void TSetHanyou::PickFont(QLineEdit* face, TSaNumEdit* size) {
  auto* edit = static_cast<SjisLineEdit*>(face);
  FontChoice initial;
  initial.name = edit->textSjis();
  if (size) initial.size = WholeNumberOr(size->Text(), 12);
  if (auto f = dialogs().chooseFont(initial)) {
    edit->setTextSjis(f->name);
    if (size) size->setText(std::string_view(std::to_string(f->size)));
  }
  face->setFocus();
}

void TSetHanyou::PickPicture(SjisLineEdit* field) {
  FileDialogRequest req;
  req.filter = sj("ビットマップ (*.bmp)|*.bmp");
  req.defaultExt = "bmp";
  req.initialName = field->textSjis();
  if (auto p = dialogs().openPicture(req)) field->setTextSjis(PathToSjis(*p));
}

// ---- fiscal year ----

void TSetHanyou::updateFiscalEnd() {
  const DateTime start = fromQDate(DTP_BEGIN->date());
  DTP_END->setText(fromSjis(FormatDateTime("yyyy/MM/dd", IncMonth(start, 12) - 1)));
}

void TSetHanyou::SpeedButton20Click() {
  const QDate picked = DTP_BEGIN->date();
  const DateTime first = fromQDate(picked.addDays(1 - picked.day()));
  FieldWriter w;
  w.dateTime(first);
  FileStream* db = host_.setDbStream();
  // A write that fails may leave part of the new date behind: put the old bytes back.
  char old[8];
  const bool haveOld = db && db->seek(kSetFiscalYearStartOffset) && db->readExact(old, sizeof old);
  const bool ok = db && db->seek(kSetFiscalYearStartOffset) &&
                  db->write(w.bytes().data(), w.bytes().size());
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
  if (!std::filesystem::exists(tool, ec)) {
    ShowInfo(sj("B_SORVIL.exeがインストールされていません。"));
    return;
  }
  if (!StartProgram(tool)) ShowInfo(sj("B_SORVIL.exeが実行できませんでした。"));
}

void TSetHanyou::SpeedButton25Click() {
  if (AskYesNo(sj("TARVEKO株式会社のホームページを開きますか？"))) OpenUrl(kVendorWebPage);
}

// ---- category lists ----

std::vector<std::string> TSetHanyou::memoLines() const {
  QString all = BUMON_MEMO->toPlainText();
  if (all.isEmpty()) return {};
  if (all.endsWith('\n')) all.chop(1);
  std::vector<std::string> lines;
  for (const QString& l : all.split('\n')) lines.push_back(toSjis(l));
  return lines;
}

bool TSetHanyou::BUMON_KAKIDASI() {
  const int cat = host_.currentMajorCategory();
  if (cat == kNoCategoryList) return true;
  if (cat < 0 || cat > 20) return true;
  const std::vector<std::string> lines = memoLines();
  std::string error;
  if (!WriteCategoryList(cat, lines, &error)) {
    ShowExceptionBox(std::make_exception_ptr(SettingsIoError(
        "Cannot create file \"" + PathToSjis(ProgramFile(CategoryListFileName(cat))) + "\". " +
        error)));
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
  if (show) BUMON_MEMO->show();
  return true;
}

void TSetHanyou::SpeedButton2Click() { BUMONClick(kDepartmentList); }

void TSetHanyou::BUMONClick(int n) {
  if (!BUMON_KAKIDASI()) return;
  host_.currentMajorCategory() = n;
  BUMON_YOMIKOMI(true);
}

void TSetHanyou::SpeedButton3Click() {
  if (!BUMON_KAKIDASI()) return;
  host_.currentMajorCategory() = kNoCategoryList;
  BUMON_MEMO->hide();
}

// ---- keys, focus and clicks ----

bool TSetHanyou::eventFilter(QObject* o, QEvent* e) {
  static const char* const kHighlighted[] = {
      "SET_NAME", "TEXT1",      "TEXT2",     "K_NAME",    "siten",      "ubin",      "add1",
      "add2",     "tel",        "fax",       "HINMEI",    "SUNPOU",     "KINYUU",    "KOUZA",
      "MEIGI",    "KINYUU2",    "KOUZA2",    "MEIGI2",    "KAZU_TXT",   "TANI_TXT",  "TANKA_TXT",
      "KIN_TXT",  "NOHIN_TXT",  "SEQ_TXT",   "JURYO_TXT", "HIKAE_TXT",  "CYUMON_TXT", "IRAI_TXT",
      "MEISAI_TXT", "MEISAI_H_TXT", "KOTEI_FONT", "DATA_FONT", "SUUTI_FONT", "FUKA"};
  const QEvent::Type t = e->type();
  if (o == DTP_BEGIN && t == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(e)->key();
    // Only the drop-down calendar changes the date; Tab still leaves the picker.
    return key != Qt::Key_Tab && key != Qt::Key_Backtab;
  }
  if (t == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(e)->key();
    const bool edit = (qobject_cast<QLineEdit*>(o) && !qobject_cast<TSaNumEdit*>(o) &&
                       o != DTP_BEGIN && o->parent() != DTP_BEGIN) ||
                      qobject_cast<QSpinBox*>(o);
    if (edit && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
      focusNextChild();
      return true;
    }
  }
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
      if (t == QEvent::MouseButtonPress) {
        if (kind == "jisyaColour")
          ColourClick(JISYA_COLOR, sj("封筒自社名の色を設定します。\r\n\r\n"));
        else if (kind == "patternColour")
          ColourClick(RYO_COLOR, sj("領収証の色を設定します。\r\n\r\n"));
        return false;
      }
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
      return false;
    }
  }
  return QDialog::eventFilter(o, e);
}

}  // namespace vm
