// `TSetHanyou` "各種設定", the settings dialog: its tab pages, built once when the dialog is made.
#include "preview/settingsdialog.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QToolButton>
#include <QWidget>

#include "controls/alignededits.h"
#include "controls/sanumedit.h"
#include "platform/sjis.h"
#include "preview/categorynames.h"
#include "preview/printsettings.h"

namespace vm {

namespace {

// Decodes a UTF-8 literal into a QString; every caption and tooltip in this file goes through it.
QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

// The sender lines in file order, with the names of their fields.
struct SenderNames {
  // Caption shown in column 0 of the line's row; the other three are the object names given to its
  // right, down and size number fields.
  const char* label;
  const char* left;
  const char* up;
  const char* size;
};
// Entry i belongs to grid row i + 1 and to index i of senderLeft, senderUp, senderSize and the
// texts and names arrays in buildSenderTab, so the order here must match those arrays; index 1 is
// the line whose size field is hidden.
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

}  // namespace

// Lays the page out on one grid: row 0 holds the headings, rows 1 to 9 hold the sender lines, row
// 10 stays empty, rows 11 and 12 hold the logo, rows 13 to 16 hold one row per offset group, and
// row 17 holds the note across all six columns.
QWidget* TSetHanyou::buildSenderTab() {
  auto* page = new QWidget(this);
  page->setObjectName("TabSheet1");
  auto* g = new QGridLayout(page);
  // Six headings, one per column; the first two are blank because they sit over the caption and
  // text columns.
  const char* heads[] = {"", "", "右へ(mm)", "下へ(mm)", "サイズ", "フォント"};
  for (int c = 0; c < 6; ++c) g->addWidget(new QLabel(Q(heads[c]), page), 0, c);
  // Addresses of the member pointers, so the loop can store each new edit in its own member;
  // texts, names and kSender must list the lines in the same order.
  SjisLineEdit** texts[9] = {&TEXT1, &TEXT2, &K_NAME, &siten, &ubin, &add1, &add2, &tel, &fax};
  const char* names[9] = {"TEXT1", "TEXT2", "K_NAME", "siten", "ubin", "add1", "add2", "tel", "fax"};
  for (int i = 0; i < 9; ++i) {
    g->addWidget(new QLabel(Q(kSender[i].label), page), i + 1, 0);
    *texts[i] = text(names[i], 100);
    g->addWidget(*texts[i], i + 1, 1);
    // Positions share the kPosMin..kPosMax range and sizes use kSizeMin..kSizeMax; the object
    // names come from kSender, not from the member names.
    senderLeft[i] = number(kSender[i].left, kPosMin, kPosMax);
    senderUp[i] = number(kSender[i].up, kPosMin, kPosMax);
    senderSize[i] = number(kSender[i].size, kSizeMin, kSizeMax);
    g->addWidget(senderLeft[i], i + 1, 2);
    g->addWidget(senderUp[i], i + 1, 3);
    g->addWidget(senderSize[i], i + 1, 4);
  }
  senderSize[1]->hide();  // the second text line's size is kept, not shown
  // Makes a read-only font-name field in column 5 of the given row and records it in clickTargets_
  // with the tag "font", so it changes through that click entry rather than by typing.
  auto font = [&](const char* name, int row) {
    SjisLineEdit* f = text(name, 255);
    f->setReadOnly(true);
    clickTargets_.push_back({f, "font"});
    g->addWidget(f, row, 5);
    return f;
  };
  // Only rows 1, 3, 4 and 5 (TEXT1, K_NAME, siten and ubin) get a font field; the other sender
  // rows leave column 5 empty.
  TXT1_FONT = font("TXT1_FONT", 1);
  K_NAME_FONT = font("K_NAME_FONT", 3);
  SITEN_FONT = font("SITEN_FONT", 4);
  UBIN_FONT = font("UBIN_FONT", 5);

  // Starts at 11 and not at 10, so row 10 stays blank between the sender lines and the logo block.
  int row = 11;
  Label91 = new QLabel(Q("ロゴマークファイル"), page);
  Label91->setObjectName("Label91");
  // The caption, the file field and the frame are each click targets with their own tag
  // (clearLogo, picture, clearLogoRight), so one logo row offers three separate actions.
  clickTargets_.push_back({Label91, "clearLogo"});
  g->addWidget(Label91, row, 0);
  LOGO_NAME = text("LOGO_NAME", 255);
  LOGO_NAME->setReadOnly(true);
  clickTargets_.push_back({LOGO_NAME, "picture"});
  g->addWidget(LOGO_NAME, row, 1);
  // A fixed 60 by 24 box in column 5 with only a tooltip; it reacts through its clearLogoRight
  // entry in clickTargets_.
  Shape15 = new QFrame(page);
  Shape15->setObjectName("Shape15");
  Shape15->setFrameShape(QFrame::Box);
  Shape15->setFixedSize(60, 24);
  Shape15->setToolTip(Q("ロゴマーク印字を解除します。"));
  clickTargets_.push_back({Shape15, "clearLogoRight"});
  g->addWidget(Shape15, row, 5);
  // Pre-increment moves to row 12, so the logo position fields sit under the logo file row.
  g->addWidget(new QLabel(Q("ロゴマーク印字位置"), page), ++row, 0);
  LOGO_LEFT = number("LOGO_LEFT", kPosMin, kPosMax);
  LOGO_UP = number("LOGO_UP", kPosMin, kPosMax);
  g->addWidget(LOGO_LEFT, row, 2);
  g->addWidget(LOGO_UP, row, 3);

  // Each entry makes one spin box; an entry with col 2 opens a new grid row and takes the next
  // caption from rowCaptions, so every group must start with its col-2 field. Example: MIGI starts
  // row 13 with caption 0, CenterEdit24 and CenterEdit35 join it in columns 3 and 4, then
  // CenterEdit22 starts row 14.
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
  // One caption per col-2 entry in offsets, in the same order; the two counts must stay equal.
  const char* rowCaptions[] = {"5・7行伝票", "24・36行伝票", "明細請求書", "領収証"};
  int r = row;
  // Starts at -1 so the first col-2 entry raises it to 0, the index of the first caption.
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
  // Placed one row under the last offset group and spans all six columns.
  g->addWidget(new QLabel(Q("位置の数値は「正」の数値は右か下に「負」の数値は左か上へ移動します。"), page),
               r + 1, 0, 1, 6);
  // The empty row under the note takes the spare height, which keeps the grid packed at the top.
  g->setRowStretch(r + 2, 1);
  return page;
}

// Two caption and field pairs per row, at columns 0 and 2, plus one row of two width numbers; row
// is bumped by hand after each pair of calls.
QWidget* TSetHanyou::buildTitlesTab() {
  auto* page = new QWidget(this);
  page->setObjectName("TabSheet2");
  auto* g = new QGridLayout(page);
  int row = 0;
  // Captures row by reference, so each call uses the row current at that moment; the caption goes
  // in col and the field in col + 1, with len passed on to text.
  auto add = [&](SjisLineEdit** field, const char* name, const char* caption, int len, int col) {
    *field = text(name, len);
    g->addWidget(new QLabel(Q(caption), page), row, col);
    g->addWidget(*field, row, col + 1);
  };
  add(&HINMEI, "HINMEI", "品　　　名＝", 100, 0);
  add(&SUNPOU, "SUNPOU", "形状・寸法＝", 50, 2);
  ++row;
  // Both print widths use the same kPosMin..kPosMax range as the position fields.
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
  // Stretches the row below the last pair so the fields stay at the top.
  g->setRowStretch(row + 1, 1);
  return page;
}

// Row 0 holds the two toggle buttons, rows 1 to 4 the twenty numbered buttons five to a row, row 5
// a caption, and row 6 the hidden name memo with the notes beside it.
QWidget* TSetHanyou::buildCategoryTab() {
  auto* page = new QWidget(this);
  page->setObjectName("TabSheet3");
  auto* g = new QGridLayout(page);
  SpeedButton2 = new QToolButton(page);
  SpeedButton2->setObjectName("SpeedButton2");
  SpeedButton2->setText(Q("大分類"));
  SpeedButton2->setCheckable(true);
  g->addWidget(SpeedButton2, 0, 0);
  // Button i goes to row 1 + i / 5, column i % 5; for example i = 6 (the seventh) lands in row 2,
  // column 1.
  for (int i = 0; i < 20; ++i) {
    BUMON[i] = new QToolButton(page);
    BUMON[i]->setObjectName(QString("BUMON%1").arg(i + 1));
    QString digits = QString::number(i + 1);
    // Adding 0xFEE0 moves an ASCII digit from U+0030..U+0039 to its full-width form
    // U+FF10..U+FF19; for i = 11 the text "12" becomes U+FF11 U+FF12.
    for (QChar& c : digits) c = QChar(c.unicode() + 0xFEE0);  // full-width digits
    BUMON[i]->setText(Q("小分類") + digits);
    BUMON[i]->setMinimumWidth(90);
    g->addWidget(BUMON[i], 1 + i / 5, i % 5);
    // Copied into a const so each lambda captures its own number 1..20 by value for BUMONClick.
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
  // One name a line: Tab moves on as everywhere in the dialog instead of typing into a name.
  BUMON_MEMO->setTabChangesFocus(true);
  // Starts hidden; nothing in this builder makes it visible.
  BUMON_MEMO->hide();
  g->addWidget(BUMON_MEMO, 6, 0, 1, 2);
  auto* notes = new QLabel(Q("大分類名ボタンをクリックして20個の大分類名を入力してください。\n"
                             "次に小分類1から小分類20までのボタンをクリックしてそれぞれの小分類名を20個づつ入力してください。\n"
                             "入力は大分類名20個＋小分類名20×20個の計420個となります。"),
                           page);
  notes->setWordWrap(true);
  g->addWidget(notes, 6, 2, 1, 3, Qt::AlignTop);
  // Row 6 takes all spare height, so the memo grows with the page.
  g->setRowStretch(6, 1);
  // Being checkable, a click on an already checked button would uncheck it; setting it checked
  // after SpeedButton2Click keeps it pressed.
  connect(SpeedButton2, &QToolButton::clicked, this, [this] {
    SpeedButton2Click();
    SpeedButton2->setChecked(true);
  });
  connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
  return page;
}

// Twelve colour button and swatch pairs fill rows 0 to 5, then the font rows follow from row 6 and
// the customer-name size field comes last.
QWidget* TSetHanyou::buildColoursTab() {
  auto* page = new QWidget(this);
  page->setObjectName("TabSheet5");
  auto* g = new QGridLayout(page);
  // One colour setting: the swatch and its member, the button and its member, the button caption
  // and the question text passed to colourButton.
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
  // The swatch is built first because colourButton is handed it.
  for (const Colour& c : colours) {
    *c.sw = swatch(c.swName);
    *c.button = colourButton(c.buttonName, c.caption, *c.sw, c.question);
    // Two pairs per row, button then swatch: entry i goes to row i / 2, columns (i % 2) * 2 and
    // the one after; for example i = 11 lands in row 5, columns 2 and 3.
    g->addWidget(*c.button, i / 2, (i % 2) * 2);
    g->addWidget(*c.sw, i / 2, (i % 2) * 2 + 1);
    ++i;
  }
  // Row 6 is the first free row after the six colour rows.
  int row = 6;
  // Builds a button, a read-only face field over columns 1 and 2 and a read-only three-digit
  // whole-number size field in column 3, and wires the button to PickFont with those two fields.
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
    // Plain widget pointers are copied so the lambda keeps the widgets just made rather than the
    // parameter pointers, which end with this call.
    SjisLineEdit* f = *face;
    TSaNumEdit* s = *size;
    connect(*button, &QToolButton::clicked, this, [this, f, s] { PickFont(f, s); });
    ++row;
  };
  fontRow(&SpeedButton10, "SpeedButton10", "固定文字フォント", &KOTEI_FONT, "KOTEI_FONT", &KOTEI_SIZE, "KOTEI_SIZE");
  // Only the size field is hidden; its row still shows the button and the face field.
  KOTEI_SIZE->hide();
  fontRow(&SpeedButton11, "SpeedButton11", "データ文字フォント", &DATA_FONT, "DATA_FONT", &DATA_SIZE, "DATA_SIZE");
  fontRow(&SpeedButton13, "SpeedButton13", "数値フォント", &SUUTI_FONT, "SUUTI_FONT", &SUUTI_SIZE, "SUUTI_SIZE");
  // After three font rows row is 9, so this caption spans columns 0 and 1 of row 9.
  g->addWidget(new QLabel(Q("顧客名・宛先などのフォントサイズ→"), page), row, 0, 1, 2);
  // Uses the size range, not the position range.
  CenterEdit30 = number("CenterEdit30", kSizeMin, kSizeMax);
  g->addWidget(CenterEdit30, row, 2);
  g->setRowStretch(row + 1, 1);
  return page;
}

// Each row is built by hand; the numbered steps in this file hold the reasons.
QWidget* TSetHanyou::buildFramesTab() {
  auto* page = new QWidget(this);
  page->setObjectName("TabSheet6");
  auto* g = new QGridLayout(page);
  int row = 0;
  // Puts a caption in col and the widget in col + 1 of the current row; col defaults to 0.
  auto labelled = [&](const char* caption, QWidget* w, int col = 0) {
    g->addWidget(new QLabel(Q(caption), page), row, col);
    g->addWidget(w, row, col + 1);
  };
  // Frame width runs from 0 to kFrameWidthMax; the label in column 2 shows the default as text
  // only.
  KIN_WAKU = number("KIN_WAKU", 0, kFrameWidthMax);
  labelled("枠太さ", KIN_WAKU);
  g->addWidget(new QLabel(Q("ﾃﾞﾌｫﾙﾄは7ﾎﾟｲﾝﾄ"), page), row, 2);
  ++row;
  MARU = number("MARU", 0, kCornerMax);
  labelled("角の丸み", MARU);
  g->addWidget(new QLabel(Q("ﾃﾞﾌｫﾙﾄは30ﾎﾟｲﾝﾄ"), page), row, 2);
  ++row;
  // The call is given &CenterEdit14 and the next line places CenterEdit14, so the call must come
  // first; the returned control goes in column 2.
  UpDown31 = tenths("UpDown31", "CenterEdit14", &CenterEdit14);
  labelled("切り取り線位置", CenterEdit14);
  g->addWidget(UpDown31, row, 2);
  ++row;
  JUSYO_WAKU_CHK = check("JUSYO_WAKU_CHK", "住所枠印刷する");
  MADO_CHK = check("MADO_CHK", "住所枠を窓付き封筒用にする");
  g->addWidget(JUSYO_WAKU_CHK, row, 0, 1, 2);
  g->addWidget(MADO_CHK, row, 2, 1, 2);
  ++row;
  // The window-envelope frame fields share kFrameMin..kFrameMax; two captioned pairs share the row
  // at columns 0 and 2.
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
  // The caption is a click target of its own (jisyaColour), while the swatch reacts through its
  // pressed signal below.
  clickTargets_.push_back({Label100, "jisyaColour"});
  g->addWidget(Label100, row, 2);
  g->addWidget(JISYA_COLOR, row, 3);
  // The pressed signal carries the mouse button, but the lambda ignores it, so any button opens
  // ColourClick on this swatch.
  connect(JISYA_COLOR, &ColorSwatch::pressed, this, [this](Qt::MouseButton) {
    ColourClick(JISYA_COLOR, sj("封筒自社名の色を設定します。\r\n\r\n"));
  });
  ++row;
  CenterEdit19 = number("CenterEdit19", kFrameMin, kFrameMax);
  CenterEdit32 = number("CenterEdit32", kFrameMin, kFrameMax);
  // The second field in this row has no caption of its own and sits straight in column 2.
  labelled("宛先位置", CenterEdit19);
  g->addWidget(CenterEdit32, row, 2);
  ++row;
  CenterEdit33 = number("CenterEdit33", kFrameMin, kFrameMax);
  CenterEdit34 = number("CenterEdit34", kFrameMin, kFrameMax);
  labelled("自社名位置", CenterEdit33);
  g->addWidget(CenterEdit34, row, 2);
  ++row;
  // Spans four columns because its caption is long.
  SANGOU = check("SANGOU", "プリンタの用紙設定を封筒長形３号で印刷する。");
  g->addWidget(SANGOU, row, 0, 1, 4);
  ++row;
  PANCH_CHK = check("PANCH_CHK", "パンチ穴用中心補助線印刷する");
  g->addWidget(PANCH_CHK, row, 0, 1, 2);
  ++row;
  // Same pattern as UpDown31: the call fills CenterEdit15 before it is placed.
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
  // The row under the last field takes the spare height.
  g->setRowStretch(row + 1, 1);
  return page;
}

// One settings row after another; the booleans come from a table, each box on its own full-width
// row.
QWidget* TSetHanyou::buildOptionsTab() {
  auto* page = new QWidget(this);
  page->setObjectName("TabSheet7");
  auto* g = new QGridLayout(page);
  int row = 0;
  g->addWidget(new QLabel(Q("会計年度を設定"), page), row, 0);
  // The start date can be picked from a calendar and shows as yyyy/MM/dd; the end field beside it
  // is read-only.
  DTP_BEGIN = new DatePicker(page);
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
  // Every change of the start date calls updateFiscalEnd; the link is made only after both date
  // widgets exist.
  connect(DTP_BEGIN, &QDateEdit::dateChanged, this, [this] { updateFiscalEnd(); });
  connect(SpeedButton20, &QToolButton::clicked, this, [this] { SpeedButton20Click(); });
  ++row;
  HEISEI = check("HEISEI", "西暦印字する");
  ZERO_CHK = check("ZERO_CHK", "ゼロ（0）の印字する");
  g->addWidget(HEISEI, row, 0, 1, 2);
  g->addWidget(ZERO_CHK, row, 2, 1, 3);
  ++row;
  g->addWidget(new QLabel(Q("小さい領収証印刷位置上端位置"), page), row, 0);
  // The small-receipt top offset runs from 0 to kSmallReceiptMax.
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
  // The caption is a click target (patternColour) as well as the swatch's own pressed handler.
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
  // Read-only; the path changes only through its picture click entry.
  clickTargets_.push_back({MOYOU_FILE, "picture"});
  g->addWidget(MOYOU_FILE, row, 0, 1, 5);
  ++row;
  // One check box per entry, created and placed by the loop below in table order.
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
    // Post-increment gives each box its own row spanning five columns, leaving row at the first
    // free row afterwards.
    g->addWidget(*b.box, row++, 0, 1, 5);
  }
  // Goes in the row after the last check box, with its caption across columns 1 to 4.
  FUKA = text("FUKA", 20);
  g->addWidget(FUKA, row, 0);
  g->addWidget(new QLabel(Q("伝票№の前に左記の文字列を付加します。"), page), row, 1, 1, 4);
  g->setRowStretch(row + 1, 1);
  // Never both A5 options.
  connect(A5_TATE_CHK, &QCheckBox::clicked, this, [this] {
    if (A5_TATE_CHK->isChecked()) A5_YOKO_CHK->setChecked(false);
  });
  // clicked is not emitted by setChecked, so unchecking the other box here does not set off its
  // handler in turn.
  connect(A5_YOKO_CHK, &QCheckBox::clicked, this, [this] {
    if (A5_YOKO_CHK->isChecked()) A5_TATE_CHK->setChecked(false);
  });
  return page;
}

}  // namespace vm
