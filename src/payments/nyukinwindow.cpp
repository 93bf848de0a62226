/*
 * A payment-entry dialog: SG1 holds one payment per row from row 2 down, and the hidden list SG_K
 * holds the customers copied from the host's list, from which a customer is picked into the
 * current row. Build creates every widget. Each move of SG1's current cell shows one floating
 * editor over the cell, chosen by its column, and that editor's edits are written back into SG1.
 * Toolbar buttons and function keys pass SG1 to payments functions that clear, list, classify,
 * register, delete and print it. On close, the classification names and the DTP1–DTP2 period are
 * written back to their settings files.
 */
#include "payments/nyukinwindow.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include "controls/alignededits.h"
#include "controls/sanumedit.h"
#include "payments/paymentlist.h"
#include "payments/paymentprint.h"
#include "payments/paymentstore.h"
#include "platform/dialogs.h"
#include "platform/errorguard.h"
#include "platform/gridview.h"
#include "platform/numfmt.h"
#include "platform/printer.h"
#include "platform/sjis.h"
#include "preview/prevwindow.h"
#include "settings/gridhelpers.h"
#include "settings/textfile.h"

namespace vm {

using namespace payments;

namespace {

// Both range pickers and SG_DTP come from here, so each shows its date with year, month and day
// marks and opens a calendar.
QDateEdit* DatePicker(QWidget* parent, const char* name) {
  auto* d = new QDateEdit(parent);
  d->setObjectName(name);
  d->setDisplayFormat(QStringLiteral("yyyy'年'M'月'd'日'"));
  d->setCalendarPopup(true);
  return d;
}

}  // namespace

// host_ is set in the initializer list before Build runs, and Build needs it because it copies
// host_.customerList into SG_K.
TNYUKIN::TNYUKIN(WindowHost host, QWidget* parent) : QDialog(parent), host_(host) {
  setObjectName("NYUKIN");
  setWindowTitle(fromSjis(sj("入金")));
  resize(1024, 740);
  move(0, 0);
  Build();
}

TNYUKIN::~TNYUKIN() = default;

// Builds every child widget and its connections in one pass; nothing here loads payments.
void TNYUKIN::Build() {
  // SG1: the payment grid.
  static const struct {
    const char* head;
    int width;
  } kCols[] = {{"入金№", 51}, {"コード", 60}, {"顧　　客　　名", 240}, {"入金日", 82}, {"金　額", 90},
               {"コード", -1}, {"入金分類名", 180}, {"手形期日", 82}, {"備　　考", 150}};
  SG1.setFixedCols(1);
  SG1.setFixedRows(2);
  SG1.setDefaultRowHeight(20);
  // Row 0 takes the headings. With two fixed rows, data starts at row 2, which is where the cursor
  // is put, in the code column.
  for (int c = 0; c < 9; ++c) {
    SG1.setCell(c, 0, sj(kCols[c].head));
    SG1.setColWidth(c, kCols[c].width);
  }
  SG1.setRow(2);
  SG1.setCol(kCode);
  SG1View = new GridView(&SG1, this);
  SG1View->setObjectName("SG1");
  SG1View->setGeometry(30, 104, 963, 560);

  // SG_K: a copy of the main window's customer list, at least 29 rows.
  const StringGrid& main = host_.customerList;
  // Rows from 1 down are copied from the main list; its row 0 is skipped because the headings
  // below replace it. Only 8 columns get a heading, while up to 10 get a width, and no more than
  // SG_K actually has.
  SG_K.setColCount(main.colCount());
  SG_K.setRowCount(std::max(29, main.rowCount()));
  static const char* kHeads[] = {"code", "IDX", "顧客名", "顧客名２", "〒", "住所", "住所２", "tel"};
  static const int kWidths[] = {30, 27, 245, 120, 60, 260, 125, 85, -1, -1};
  for (int c = 0; c < 8; ++c) SG_K.setCell(c, 0, sj(kHeads[c]));
  for (int c = 0; c < SG_K.colCount() && c < 10; ++c) SG_K.setColWidth(c, kWidths[c]);
  for (int r = 1; r < main.rowCount(); ++r) SG_K.setRowCells(r, main.rowCells(r));
  SG_KView = new GridView(&SG_K, this);
  SG_KView->setObjectName("SG_K");
  SG_KView->setGeometry(20, 170, 979, 485);
  SG_KView->hide();
  // The row picked is SG_K's current row, not the index the signal carries.
  connect(SG_KView, &QTableView::doubleClicked, this, [this] { PickCustomer(SG_K.row()); });

  ToolBar1 = new QToolBar(this);
  ToolBar1->setObjectName("ToolBar1");
  ToolBar1->setGeometry(0, 0, 1024, 56);
  // Every button made here runs its member slot inside RunGuarded. The slot is a member-function
  // pointer captured by value, so close(), which returns bool, fits as well; its result is
  // dropped.
  auto button = [this](QToolButton*& b, const char* name, const char* caption, auto slot) {
    b = new QToolButton(this);
    b->setObjectName(name);
    b->setText(fromSjis(sj(caption)));
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    ToolBar1->addWidget(b);
    connect(b, &QToolButton::clicked, this, [this, slot] { RunGuarded([&] { (this->*slot)(); }); });
  };
  button(SpeedButton4, "SpeedButton4", "閉じる", &TNYUKIN::close);
  button(SpeedButton6, "SpeedButton6", "印刷", &TNYUKIN::INSATU);
  SpeedButton6->setToolTip(fromSjis(sj("データを印刷します。")));
  button(SpeedButton1, "SpeedButton1", "白紙", &TNYUKIN::SpeedButton1Click);
  button(SpeedButton8, "SpeedButton8", "ﾌﾟﾚﾋﾞｭｰ", &TNYUKIN::SpeedButton8Click);
  // Built by hand because it toggles SG_KView and does not go through RunGuarded. Hiding the list
  // hands focus back to SG1.
  SpeedButton19 = new QToolButton(this);
  SpeedButton19->setObjectName("SpeedButton19");
  SpeedButton19->setText(fromSjis(sj("顧客")));
  ToolBar1->addWidget(SpeedButton19);
  connect(SpeedButton19, &QToolButton::clicked, this, [this] {
    if (SG_KView->isVisible()) {
      SG_KView->hide();
      SG1View->setFocus();
    } else {
      SG_KView->show();
      SG_KView->raise();
      SG_KView->setFocus();
    }
  });
  SpeedButton28 = new QToolButton(this);
  SpeedButton28->setObjectName("SpeedButton28");
  SpeedButton28->setText(fromSjis(sj("50音")));
  ToolBar1->addWidget(SpeedButton28);
  Panel11 = new QFrame(this);
  Panel11->setObjectName("Panel11");
  Panel11->hide();
  // Each time it opens, the panel is moved back to the same spot under the toolbar and raised
  // above the grid.
  connect(SpeedButton28, &QToolButton::clicked, this, [this] {
    if (Panel11->isVisible()) {
      Panel11->hide();
    } else {
      Panel11->move(834, 62);
      Panel11->raise();
      Panel11->show();
    }
  });

  DTP1 = DatePicker(this, "DTP1");
  DTP1->setGeometry(30, 66, 150, 24);
  auto* kara = new QLabel(fromSjis(sj("から")), this);
  kara->setGeometry(185, 70, 30, 20);
  DTP2 = DatePicker(this, "DTP2");
  DTP2->setGeometry(215, 66, 150, 24);
  SG_DTP = DatePicker(this, "SG_DTP");
  SG_DTP->hide();
  // All three pickers start at today. When ReadPeriod gives a saved period, the range pickers take
  // that instead.
  const QDate today = QDate::currentDate();
  DTP1->setDate(today);
  DTP2->setDate(today);
  SG_DTP->setDate(today);
  if (auto p = ReadPeriod()) {
    DTP1->setDate(toQDate(p->first));
    DTP2->setDate(toQDate(p->second));
  }

  SpeedButton16 = new QToolButton(this);
  SpeedButton16->setObjectName("SpeedButton16");
  SpeedButton16->setText(fromSjis(sj("集　計")));
  SpeedButton16->setToolTip(fromSjis(sj("左記の期間で分類集計とデータの読込み")));
  SpeedButton16->setGeometry(360, 64, 90, 30);
  connect(SpeedButton16, &QToolButton::clicked, this,
          [this] { RunGuarded([this] { SpeedButton16Click(); }); });
  // A one-pixel navy frame sits just around SpeedButton16 and is lowered so the button stays on
  // top.
  Shape5 = new QFrame(this);
  Shape5->setObjectName("Shape5");
  Shape5->setGeometry(359, 63, 92, 32);
  Shape5->setStyleSheet("border: 1px solid navy;");
  Shape5->lower();

  G_SERCH = new QLineEdit(this);
  G_SERCH->setObjectName("G_SERCH");
  G_SERCH->setGeometry(600, 70, 150, 22);
  // Return searches the whole grid; SpeedButton22 continues from the current cell.
  connect(G_SERCH, &QLineEdit::returnPressed, this, [this] { GridSearch(false); });
  SpeedButton22 = new QToolButton(this);
  SpeedButton22->setObjectName("SpeedButton22");
  SpeedButton22->setToolTip(fromSjis(sj("次を検索します。")));
  SpeedButton22->setGeometry(755, 68, 40, 26);
  connect(SpeedButton22, &QToolButton::clicked, this, [this] { GridSearch(true); });

  // The floating editors.
  EditP = new QFrame(SG1View->viewport());
  EditP->setObjectName("EditP");
  EditP->setStyleSheet("background: yellow;");
  Edit1 = new TLeftEdit(EditP);
  Edit1->setObjectName("Edit1");
  Edit1->setFrame(false);
  EditP->hide();
  NumP = new QFrame(SG1View->viewport());
  NumP->setObjectName("NumP");
  NumEdit1 = new TSaNumEdit(NumP);
  NumEdit1->setObjectName("NumEdit1");
  NumEdit1->setErrorBeep(false);
  NumEdit1->setIntegerLength(10);
  NumEdit1->setDecimalLength(0);
  NumP->hide();
  BUNRUI_BOX = new QComboBox(SG1View->viewport());
  BUNRUI_BOX->setObjectName("BUNRUI_BOX");
  BUNRUI_BOX->setEditable(true);
  BUNRUI_BOX->hide();
  // If ReadClassifications gives nothing, the default names are used; the list is written back in
  // FormClose.
  BunruiItems = ReadClassifications().value_or(DefaultClassifications());
  for (const std::string& t : BunruiItems) BUNRUI_BOX->addItem(fromSjis(t));

  // A row whose code is "999" takes typed text in any column. In the code column only the last
  // character is checked, so typing "12a" leaves "12". The name, date and due columns are never
  // written from here.
  connect(Edit1, &QLineEdit::textEdited, this, [this] {
    const int c = SG1.col(), r = SG1.row();
    std::string t = Edit1->textSjis();
    if (SG1.cell(kCode, r) == "999") {
      SG1.setCell(c, r, t);
    } else if (c == kCode) {
      // Codes are digits only: a typed non-digit is taken back.
      if (!t.empty() && (t.back() < '0' || t.back() > '9')) {
        t.pop_back();
        Edit1->setTextSjis(t);
      }
      SG1.setCell(c, r, t);
    } else if (c != kName && c != kDate && c != kDue) {
      SG1.setCell(c, r, t);
    }
  });
  // Only the amount column stores what NumEdit1 holds.
  connect(NumEdit1, &TSaNumEdit::changed, this, [this] {
    if (SG1.col() == kAmount) SG1.setCell(kAmount, SG1.row(), NumEdit1->Text());
  });
  connect(BUNRUI_BOX, &QComboBox::editTextChanged, this, [this](const QString& t) {
    if (BUNRUI_BOX->isVisible()) SG1.setCell(kClass, SG1.row(), toSjis(t));
  });
  // On each move all three editors are hidden first. Fixed rows and column 0 get no editor at all.
  // The combo box is 22 px wider than the cell, which leaves room for its arrow.
  connect(SG1View->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
    EditP->hide();
    NumP->hide();
    BUNRUI_BOX->hide();
    const int c = SG1.col(), r = SG1.row();
    if (r < SG1.fixedRows() || c < 1) return;
    const QRect rect = SG1View->cellRect(c, r);
    if (c == kAmount || c == kHiddenCode) {
      NumP->setGeometry(rect);
      NumEdit1->setGeometry(0, 0, rect.width() - 2, rect.height());
      NumEdit1->setText(SG1.cell(c, r));
      NumP->show();
    } else if (c == kClass) {
      BUNRUI_BOX->setGeometry(rect.x(), rect.y(), rect.width() + 22, rect.height());
      BUNRUI_BOX->setEditText(fromSjis(SG1.cell(c, r)));
      BUNRUI_BOX->show();
    } else {
      EditP->setGeometry(rect);
      Edit1->setGeometry(0, 0, rect.width() - 2, rect.height());
      Edit1->setTextSjis(SG1.cell(c, r));
      // The name can be edited only in a "999" row; dates are read-only here.
      Edit1->setReadOnly((c == kName && SG1.cell(kCode, r) != "999") || c == kDate || c == kDue);
      Edit1->setMaxLength(c == kCode ? 6 : (c == kDate || c == kDue) ? 10 : 32767);
      EditP->show();
    }
  });

  // Function-key bar.
  static const struct {
    const char* text;
    uint32_t colour;
  } kBar[] = {{"1 閉じる", 14024188}, {"2 顧客", 8454016}, {"3 ", 0x800000}, {"4 読込み", 14024188},
              {"5上段ｺﾋﾟｰ", 8454016}, {"6 ", 0x800000}, {"7 ", 0x800000}, {"8 行挿入", 8454016},
              {"9 行削除", 0x0000FF}, {"10 ", 0x800000}, {"11 ", 0x800000}, {"12 登録", 16744576}};
  for (int i = 0; i < 12; ++i) {
    auto* l = new QLabel(fromSjis(sj(kBar[i].text)), this);
    l->setObjectName(QString("StaticText%1").arg(7 + i));
    l->setAlignment(Qt::AlignCenter);
    l->setFrameShape(QFrame::Box);
    l->setCursor(Qt::PointingHandCursor);
    l->setGeometry(30 + i * 80, 672, 78, 24);
    StaticTexts[i] = l;
  }
  StaticTexts[11]->setToolTip(fromSjis(sj("１行づつ登録してください。")));

  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName("StatusBar1");
  StatusBar1->setGeometry(0, 716, 1024, 24);
  const DateTime now = Today();
  StatusBar1->showMessage(fromSjis(FormatDateTime("yyyy/MM/dd", now) + " (" +
                                   WeekdayLong(toQDate(now)) + ")"));
}

// Keys not in the list fall through to QDialog's own handling. F2 clicks SpeedButton19, so it
// toggles the customer list the same way the button does.
void TNYUKIN::keyPressEvent(QKeyEvent* e) {
  RunGuarded([&] {
    switch (e->key()) {
      case Qt::Key_F1: close(); break;
      case Qt::Key_F2: SpeedButton19->click(); break;
      case Qt::Key_F4: ReadList(); break;
      case Qt::Key_F5: CopyFromAbove(); break;
      case Qt::Key_F8: SG_INS(); break;
      case Qt::Key_F9: StaticText15Click(); break;
      case Qt::Key_F12: TOUROKU(); break;
      default: QDialog::keyPressEvent(e); return;
    }
  });
}

void TNYUKIN::HAKUSI() { payments::HAKUSI(SG1); }

void TNYUKIN::SpeedButton1Click() {
  if (AskYesNo(sj("データをクリアします。\r\n\r\n"))) HAKUSI();
}

// Registers only the current row, and does nothing on the fixed rows.
void TNYUKIN::TOUROKU() {
  if (SG1.row() < SG1.fixedRows()) return;
  payments::TOUROKU(host_.store, SG1, SG1.row(), Declined);
  SG1View->setFocus();
}

// Declined is reset before the call and again after a refusal. Every other result clears the row.
void TNYUKIN::StaticText15Click() {
  Declined = 0;
  const DeleteResult r = DELETE_NKN(SG1, SG1.row());
  if (r == DeleteResult::Declined) {
    Declined = 0;
    return;
  }
  SG1.clearRow(SG1.row());
  SG1View->setFocus();
}

void TNYUKIN::SG_INS() { vm::SG_INS(SG1, SG1.row()); }

void TNYUKIN::ITIRAN(int32_t customer) {
  payments::ITIRAN(SG1, fromQDate(DTP1->date()), fromQDate(DTP2->date()), customer);
}

// Clears SG1, lists all customers (-1) for the DTP1–DTP2 range, then runs the classification
// totals.
void TNYUKIN::SpeedButton16Click() {
  HAKUSI();
  ITIRAN(-1);
  BUNRUI(SG1);
}

void TNYUKIN::ReadList() { ITIRAN(-1); }

// A code that is not a number becomes 0 through StrToIntDef and is still listed.
void TNYUKIN::SingleCustomerList() {
  const std::string code = SG1.cell(kCode, SG1.row());
  if (code.empty()) {
    ShowInfo(sj("顧客コードがありません。"));
    return;
  }
  const int32_t c = StrToIntDef(code, 0);
  HAKUSI();
  ITIRAN(c);
  BUNRUI(SG1);
}

// The sort reorders rows by class only; totals stay as they were, hence the question first.
void TNYUKIN::SortByClassification() {
  if (AskYesNo(sj("この処理では入金分類の再集計は行いません。\r\r再集計を行う場合は「集計」ボタンをクリックしてから\r\rソートを実行して下さい。")))
    SortBUNRI(kClass, SG1);
}

// Prints straight to the printer with no preview; PrintCancelled is not reset here, unlike in
// SpeedButton8Click.
void TNYUKIN::INSATU() {
  PaymentListInput in{SG1, fromQDate(DTP1->date()), fromQDate(DTP2->date()), Today()};
  PrintPaymentList(Printer::instance(), nullptr, in, PrintCancelled);
}

// Renders into pp_, and hands over to the preview window only when the run was not cancelled.
void TNYUKIN::SpeedButton8Click() {
  PrintCancelled = 0;
  PaymentListInput in{SG1, fromQDate(DTP1->date()), fromQDate(DTP2->date()), Today()};
  PrintPaymentList(Printer::instance(), &pp_, in, PrintCancelled);
  if (PrintCancelled == 0) HandOverToPreview(PreviewSenderCode::NYUKIN, [] { ShowPreviewWindow(); });
}

// Row 2, the first data row, has no row above it to copy. Code and name are always copied
// together, so they stay in agreement.
void TNYUKIN::CopyFromAbove() {
  const int c = SG1.col(), r = SG1.row();
  if (r <= 2 || r <= SG1.fixedRows()) return;
  if (SG1.cell(c, r - 1).empty()) return;
  if (!SG1.cell(c, r).empty() && !AskYesNo(sj("現在の項目を上書きしますか？\r\n"))) return;
  if (c == kCode || c == kName) {
    SG1.setCell(kCode, r, SG1.cell(kCode, r - 1));
    SG1.setCell(kName, r, SG1.cell(kName, r - 1));
  } else {
    SG1.setCell(c, r, SG1.cell(c, r - 1));
  }
}

// The hit is a (column, row) pair.
void TNYUKIN::GridSearch(bool next) {
  const std::string needle = toSjis(G_SERCH->text());
  if (needle.empty()) return;
  auto hit = next ? SearchNext(SG1, needle, SG1.col(), SG1.row()) : SearchGrid(SG1, needle);
  if (!hit) {
    ShowInfo(sj(next ? "これ以上ありません。\r\n\r\n" : "見つかりませんでした。\r\n\r\n"));
    return;
  }
  SG1.setRow(hit->second);
  SG1.setCol(hit->first);
  SG1View->setFocus();
}

// The name is inserted in sorted order, then the box is refilled from BunruiItems.
void TNYUKIN::AddClassification() {
  const std::string t = toSjis(BUNRUI_BOX->currentText());
  if (t.empty()) return;
  InsertSorted(BunruiItems, t);
  BUNRUI_BOX->clear();
  for (const std::string& s : BunruiItems) BUNRUI_BOX->addItem(fromSjis(s));
  ShowInfo(sj("登録しました。\r\n\r\n"));
}

// Removes only when the selected entry equals the text shown; typed text that matches no selection
// just gets a message.
void TNYUKIN::RemoveClassification() {
  const std::string t = toSjis(BUNRUI_BOX->currentText());
  if (t.empty()) return;
  const int i = BUNRUI_BOX->currentIndex();
  if (i >= 0 && i < static_cast<int>(BunruiItems.size()) && BunruiItems[i] == t) {
    BunruiItems.erase(BunruiItems.begin() + i);
    BUNRUI_BOX->removeItem(i);
    ShowInfo(sj("削除しました。\r\n\r\n"));
  } else {
    dialogs().message(t + sj("は登録がありません。"), MsgIcon::None, MsgButtons::Ok);
  }
}

// Column 0 of the list holds the code and column 2 the name. A "999" customer sends the cursor to
// the name, to be typed; any other goes to the date.
void TNYUKIN::PickCustomer(int listRow) {
  const std::string code = SG_K.cell(0, listRow);
  if (code.empty() || SG1.row() < SG1.fixedRows()) return;
  SG1.setCell(kCode, SG1.row(), code);
  SG1.setCell(kName, SG1.row(), SG_K.cell(2, listRow));
  SG1.setCol(code == "999" ? kName : kDate);
  SG_KView->hide();
  SG1View->setFocus();
}

// The period is written even when saving the classifications fails.
void TNYUKIN::FormClose() {
  if (!WriteClassifications(BunruiItems)) ShowWarning(sj("設定ファイルは保存できませんでした。\r\n"));
  WritePeriod(fromQDate(DTP1->date()), fromQDate(DTP2->date()));
}

// FormClose runs before QDialog's own close handling.
void TNYUKIN::closeEvent(QCloseEvent* e) {
  RunGuarded([this] { FormClose(); });
  QDialog::closeEvent(e);
}

}  // namespace vm
