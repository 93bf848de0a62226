/*
 * Builds one customer's receivables ledger for a chosen fiscal year into the grid SG1 and prints
 * or previews it, either for the shown customer or for every customer marked in the list SG_K. The
 * constructor reads the fiscal start from the set database, derives the month bounds and deletes
 * leftover extracts. The year buttons move YearOffset (0 is the current year, with an empty
 * ArchivePrefix) and switch the customer index to the archive files named by that year's start
 * date, then reload the list. DATA_YOMIKOMI makes the extracts with TEMP_DB and then calls
 * BuildLedger. Closing saves the code and year that "前回データ" reloads.
 */
#include "payments/ledgerwindow.h"

#include <QAction>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <filesystem>

#include "payments/datawindow_shared.h"
#include "payments/ledgerprint.h"
#include "payments/paymentgrid.h"
#include "platform/dialogs.h"
#include "platform/errorguard.h"
#include "platform/gridview.h"
#include "platform/numfmt.h"
#include "platform/paths.h"
#include "platform/printer.h"
#include "platform/sjis.h"
#include "platform/waitcursor.h"
#include "preview/previewwindow.h"
#include "settings/cellpaint.h"
#include "customers/customersearch.h"
#include "store/customers.h"
#include "store/recordio.h"

namespace vm {

using namespace ledger;
using datawindow::Bgr;

namespace {

// The same text is saved to MOTO.SET, compared by NENDO_HENKOU and shown in BEGIN_TXT.
std::string YearText(DateTime d) { return FormatDateTime(sj("yyyy年MM月dd日"), d); }

// A row of the customer list marked for continuous printing that holds a customer.
bool MarkedCustomer(const StringGrid& list, int row) {
  // Column 9 holds the continuous-print mark "1"; column 0 holds the customer code.
  return list.cell(9, row) == "1" && !list.cell(0, row).empty();
}

// A year's customer files: false, with the message, when one is missing.
bool CustomerFilesThere(const std::string& prefix) {
  // The db file is checked first, so only the first missing file is reported.
  if (!std::filesystem::exists(ProgramFile(prefix + "kokyaku.db"))) {
    ShowInfo(sj("dbデータがありません。"));
    return false;
  }
  if (!std::filesystem::exists(ProgramFile(prefix + "kokyaku.idx"))) {
    ShowInfo(sj("idxデータがありません。"));
    return false;
  }
  return true;
}

}  // namespace

// FiscalStart stays Today when the set database cannot be read; the year fields then stay empty,
// but the month bounds are still derived from it.
TMOTO::TMOTO(WindowHost host, QWidget* parent) : QDialog(parent), host_(host) {
  datawindow::FrameDataWindow(this, "MOTO", "売掛元帳");
  move(0, 0);
  Build();
  FiscalStart = Today();
  FileStream* set = host_.store.setDb();
  bool read = false;
  if (set && set->seek(kSetFiscalYearStartOffset)) {
    DateTime d = 0;
    // Reads 8 raw bytes as a DateTime and accepts only a valid one, reduced to whole days.
    read = set->readExact(&d, 8) && IsValidDateTime(d);
    if (read) FiscalStart = static_cast<DateTime>(WholeDays(d));
  }
  if (read) {
    ShowYear();
  } else {
    ShowWarning(sj("会計年度の読み込みに失敗しました。Error(228)"));
  }
  KIKAN();
  // TEMP_DB builds only the extract files that are missing, so leftovers from earlier use would
  // otherwise be reused.
  DeleteExtracts();
  SelectMonthItem(0);
}

TMOTO::~TMOTO() {
  DeleteExtracts();
  // The next user of the customer index opens the current kokyaku.idx again.
  if (YearOffset != 0) host_.store.releaseCustomerIndex();
  DeleteChildWidgets(this);
}

void TMOTO::Build() {
  // The '\r' in the first heading splits it over two lines, which SG1DrawCell allows for column 0.
  static const char* kHeads[] = {"  日　付\r 伝票№", "　摘　 　　　　要", "数量", "単位", "単価",
                                 "金額 (借方)", "入金 (貸方)", "残　高", "sort", "非課税"};
  static const int kWidths[] = {50, 330, 60, 50, 80, 80, 80, 90, -1, -1};
  SG1.setFixedCols(0);
  SG1.setFixedRows(1);
  SG1.setDefaultRowHeight(29);
  for (int c = 0; c < kColCount; ++c) {
    SG1.setCell(c, 0, sj(kHeads[c]));
    SG1.setColWidth(c, kWidths[c]);
  }
  SG1View = new GridView(&SG1, this);
  SG1View->setObjectName("SG1");
  SG1View->setGeometry(30, 103, 847, 572);
  SG1View->setSelectionBehavior(QAbstractItemView::SelectRows);

  payments::CopyCustomerList(SG_K, host_.customerList);
  SG_KView = datawindow::MakeCustomerListView(SG_K, this, QRect(20, 85, 979, 590));
  SG_KView->setToolTip(fromSjis(sj("Enterキーで読込み。右クリックでサブメニュー")));
  // A double-click loads the highlighted customer's ledger.
  connect(SG_KView, &QTableView::doubleClicked, this, [this] { RunGuarded([this] { SG_KDblClick(); }); });

  KCODE = new QLineEdit(this);
  KCODE->setObjectName("KCODE");
  KCODE->setAlignment(Qt::AlignHCenter);
  KCODE->setGeometry(30, 66, 60, 24);
  KNAME = new QLineEdit(this);
  KNAME->setObjectName("KNAME");
  KNAME->setReadOnly(true);
  KNAME->setGeometry(95, 66, 250, 24);

  ToolBar1 = datawindow::MakeToolBar(this);
  auto button = [this](QToolButton*& b, const char* name, const char* caption) {
    b = datawindow::AddBarButton(ToolBar1, this, name, caption);
  };
  button(SpeedButton4, "SpeedButton4", "閉じる");
  button(SpeedButton6, "SpeedButton6", "印刷");
  SpeedButton6->setToolTip(fromSjis(sj("データを印刷します。")));
  button(SpeedButton8, "SpeedButton8", "ﾌﾟﾚﾋﾞｭｰ");
  button(SpeedButton19, "SpeedButton19", "顧客");
  button(SpeedButton28, "SpeedButton28", "50音");
  connect(SpeedButton4, &QToolButton::clicked, this, &QDialog::close);
  connect(SpeedButton6, &QToolButton::clicked, this, [this] { RunGuarded([this] { SpeedButton6Click(); }); });
  connect(SpeedButton8, &QToolButton::clicked, this, [this] { RunGuarded([this] { SpeedButton8Click(); }); });
  connect(SpeedButton19, &QToolButton::clicked, this, [this] { RunGuarded([this] { SpeedButton19Click(); }); });
  connect(SpeedButton28, &QToolButton::clicked, this, [this] { RunGuarded([this] { SpeedButton28Click(); }); });

  SpeedButton1 = new QToolButton(this);
  SpeedButton1->setObjectName("SpeedButton1");
  SpeedButton1->setText(fromSjis(sj("前回データ")));
  SpeedButton1->setToolTip(fromSjis(sj("前回終了時のデータを呼び出します。")));
  SpeedButton1->setGeometry(360, 64, 90, 28);
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { RunGuarded([this] { SpeedButton1Click(); }); });
  SpeedButton5 = new QToolButton(this);
  SpeedButton5->setObjectName("SpeedButton5");
  SpeedButton5->setToolTip(fromSjis(sj("年度を－１します。")));
  SpeedButton5->setText("<");
  SpeedButton5->setGeometry(470, 64, 24, 28);
  connect(SpeedButton5, &QToolButton::clicked, this, [this] { RunGuarded([this] { SpeedButton5Click(); }); });
  BEGIN_TXT = new QLineEdit(this);
  BEGIN_TXT->setObjectName("BEGIN_TXT");
  BEGIN_TXT->setReadOnly(true);
  BEGIN_TXT->setAlignment(Qt::AlignHCenter);
  BEGIN_TXT->setGeometry(498, 66, 120, 24);
  END_TXT = new QLineEdit(this);
  END_TXT->setObjectName("END_TXT");
  END_TXT->setReadOnly(true);
  END_TXT->setAlignment(Qt::AlignHCenter);
  END_TXT->setGeometry(650, 66, 120, 24);
  SpeedButton2 = new QToolButton(this);
  SpeedButton2->setObjectName("SpeedButton2");
  SpeedButton2->setToolTip(fromSjis(sj("年度を＋１します。")));
  SpeedButton2->setText(">");
  SpeedButton2->setGeometry(774, 64, 24, 28);
  connect(SpeedButton2, &QToolButton::clicked, this, [this] { RunGuarded([this] { SpeedButton2Click(); }); });

  SENTAKU = new QGroupBox(fromSjis(sj("印刷月")), this);
  SENTAKU->setObjectName("SENTAKU");
  SENTAKU->setGeometry(890, 103, 110, 420);
  SENTAKU_Items = new QButtonGroup(this);
  // Button ids 0 to 12 match the print-month items of HANI: 0 is the whole year, and KIKAN gives 1
  // to 12 their captions.
  for (int i = 0; i < 13; ++i) {
    auto* b = new QRadioButton(SENTAKU);
    b->setGeometry(8, 20 + i * 30, 95, 24);
    SENTAKU_Items->addButton(b, i);
  }
  SENTAKU_Items->button(0)->setText(fromSjis(sj("年間")));

  BuildPicker();

  StatusBar1 = datawindow::MakeStatusBar(this);
  StatusBar1->showMessage(fromSjis(FormatDateTime("yyyy\"/\"mm\"/\"dd \"(\"aaaa\")\"", Today())));
}

void TMOTO::ShowYear() {
  // The start moves by YearOffset years, and the end is the day before the next year's start.
  const DateTime s = YearOffset == 0 ? FiscalStart : IncYear(FiscalStart, YearOffset);
  BEGIN_TXT->setText(fromSjis(YearText(s)));
  END_TXT->setText(fromSjis(YearText(IncYear(FiscalStart, YearOffset + 1) - 1)));
  // Past years are shown on green.
  const char* colour = YearOffset < 0 ? "background: rgb(0,255,64);" : "background: white;";
  BEGIN_TXT->setStyleSheet(colour);
  END_TXT->setStyleSheet(colour);
}

void TMOTO::KIKAN() {
  // Must run after any change of YearOffset, since both Bounds and the month captions depend on
  // it.
  Bounds = ledger::KIKAN(FiscalStart, YearOffset);
  const auto caps = MonthCaptions(Bounds);
  for (int i = 0; i < 12; ++i) SENTAKU_Items->button(i + 1)->setText(fromSjis(caps[i]));
}

// checkedId is -1 when no button is checked, which counts as the whole year.
int TMOTO::SelectedMonthItem() const { return std::max(0, SENTAKU_Items->checkedId()); }
void TMOTO::SelectMonthItem(int item) { SENTAKU_Items->button(item)->setChecked(true); }

// The steps run in this order: clear the grid, make the extracts, find the customer in the shown
// year's files, fill in the code and name, then build. Returns false both when the extracts fail
// (extractsFailed_ set) and when the customer is missing (extractsFailed_ clear), so a continuous
// run can tell the two cases apart.
bool TMOTO::DATA_YOMIKOMI(int32_t code) {
  ClearLedger(SG1);
  // No ledger from extracts that could not be made whole (TEMP_DB has said why).
  extractsFailed_ = ![this] {
    const WaitCursor busy;  // the year's records taken out once
    return TEMP_DB(Bounds);
  }();
  if (extractsFailed_) return false;
  KyakuRec k;
  if (!KOKYAKU_DB_KENSAKU(host_.store, code, ArchivePrefix, k)) {
    if (!ContinuousMode)
      ShowWarning(sj("顧客コード[ ") + std::to_string(code) + sj(" ]の顧客が見つかりませんでした。"));
    return false;
  }
  if (!ContinuousMode) SG_KView->hide();
  KCODE->setText(QString::number(k.K_CODE));
  KNAME->setText(fromSjis(k.NAME1));
  {
    const WaitCursor busy;
    BuildLedger(SG1, FromKyakuRec(k), Bounds);
  }
  SG1.setRow(1);
  SG1View->setFocus();
  return true;
}

// Checks the files before releasing the open index, so a missing year leaves the current index in
// place.
bool TMOTO::SwitchIndex(const std::string& prefix) {
  if (!CustomerFilesThere(prefix)) return false;
  host_.store.releaseCustomerIndex();
  if (!host_.store.openCustomerIndex(prefix)) {
    ShowInfo(sj("dbデータがありません。"));
    return false;
  }
  return true;
}

void TMOTO::TakeYear(int offset, const std::string& prefix) {
  // YearOffset and ArchivePrefix are set first because ShowYear, KIKAN and KYAKU_ITIRAN all read
  // them.
  YearOffset = offset;
  ArchivePrefix = prefix;
  ShowYear();
  KIKAN();
  KYAKU_ITIRAN();
}

void TMOTO::SpeedButton5Click() {
  ClearLedger(SG1);
  // The archive prefix is the start date of the year before the shown one in yyyyMMdd_ form; there
  // is no lower limit apart from files that are missing.
  const std::string p = FormatDateTime("yyyyMMdd_", IncYear(FiscalStart, YearOffset - 1));
  if (!SwitchIndex(p)) return;
  // The extracts belong to the year being left, so they are deleted before the switch.
  DeleteExtracts();
  TakeYear(YearOffset - 1, p);
  Beep();
}

void TMOTO::SpeedButton2Click() {
  ClearLedger(SG1);
  if (YearOffset >= 0) {
    ShowInfo(sj("今年度です。"));
    return;
  }
  const std::string p =
      YearOffset < -1 ? FormatDateTime("yyyyMMdd_", IncYear(FiscalStart, YearOffset + 1)) : "";
  if (!SwitchIndex(p)) return;
  DeleteExtracts();
  TakeYear(YearOffset + 1, p);
  Beep();
}

bool TMOTO::NENDO_HENKOU(const std::string& yearText) {
  ClearLedger(SG1);
  int y, m, d;
  DecodeDate(FiscalStart, y, m, d);
  // A year that is no number names no year: not found, without walking the archives.
  const std::string number = yearText.substr(0, yearText.find(sj("年")));
  // The two defaults differ only when the text is not a number: for a non-number, 0 and 1 come
  // back and the function returns false.
  const int wanted = StrToIntDef(number, 0);
  if (wanted != StrToIntDef(number, 1)) return false;
  // A saved year later than the fiscal start's year cannot be loaded.
  if (y < wanted) {
    ShowInfo(sj("前回のデータは読込めません。"));
    return false;
  }
  int a = YearOffset;
  // Walks back one year per pass from the year before the shown one. For example, from offset 0, a
  // saved year two back fails to match at -1 and matches at -2. The first year whose files are
  // missing ends the search.
  for (;;) {
    const DateTime start = IncYear(FiscalStart, a - 1);
    const std::string p = FormatDateTime("yyyyMMdd_", start);
    if (!CustomerFilesThere(p)) return false;
    --a;
    if (YearText(start) != yearText) continue;
    if (!SwitchIndex(p)) return false;
    TakeYear(a, p);
    return true;
  }
}

// Reads the customers of the shown year's files into SG_K, which has at least 24 rows; when the
// file is missing the list is left unchanged.
void TMOTO::KYAKU_ITIRAN() {
  std::vector<KyakuRec> list;
  const CustomerListRead res = ReadLiveCustomers(ArchivePrefix, list, &host_.store);
  if (res == CustomerListRead::Missing) {
    ShowInfo(ArchivePrefix + sj("kokyaku.dbが見つかりません。"));
    return;
  }
  const int keep = SG_K.row();
  for (int r = 1; r < SG_K.rowCount(); ++r) SG_K.clearRow(r);
  SG_K.setRowCount(24);
  int r = 1;
  for (const KyakuRec& k : list) {
    // Rows are added one at a time as the list grows past the 24.
    if (r > SG_K.rowCount() - 1) SG_K.setRowCount(r + 1);
    SG_K.setRowCells(r, {std::to_string(k.K_CODE), std::string(cutBytes(k.FURI, 2)), k.NAME1, k.NAME2,
                         k.YUBIN, k.ADD1, k.ADD2, k.Tel});
    ++r;
  }
  // The customers read before a failure or a torn tail stay in the list, and the message follows.
  if (res == CustomerListRead::Failed || res == CustomerListRead::TornTail)
    ShowInfo(sj("読み込みができませんでした。(Error=67)"));
  // Keeps the highlighted row where it was, limited to the new last row.
  SG_K.setRow(std::min(keep, SG_K.rowCount() - 1));
  ledger::Sort5(2, SG_K);
}

void TMOTO::SpeedButton1Click() {
  auto s = ReadState();
  if (!s) return;
  // When the saved year is already shown, no switch is needed; otherwise NENDO_HENKOU looks for it
  // in the archives.
  if (s->yearText == toSjis(BEGIN_TXT->text()) || NENDO_HENKOU(s->yearText)) {
    DeleteExtracts();
    DATA_YOMIKOMI(s->code);
  } else {
    ShowInfo(sj("データがありません。"));
  }
}

void TMOTO::INSATU(bool preview) {
  // The grid is passed by reference and the flags refer to these members, so PrintLedger's writes
  // reach this window.
  LedgerPrintInput in{SG1, toSjis(KCODE->text()), toSjis(KNAME->text()), PrintFirstRow, PrintLastRow};
  PrintLedger(Printer::instance(), preview ? &pp_ : nullptr, in,
              {ShowPrinterSetup, host_.ContinuousPrintSkipSetup, PrintCancelled});
}

void TMOTO::SpeedButton6Click() {
  // The flags are reset for each press; with ShowPrinterSetup at 0, the dialog depends on the
  // host's ContinuousPrintSkipSetup, which PrintLedger clears after its first use.
  ContinuousMode = 0;
  PrintCancelled = 0;
  ShowPrinterSetup = 0;
  const std::string item = toSjis(SENTAKU_Items->checkedButton()->text());
  int marked = 0;
  // Each marked row that holds a customer adds 1 through the bool.
  for (int r = 1; r < SG_K.rowCount(); ++r) marked += MarkedCustomer(SG_K, r);
  if (marked == 0) {
    // What prints is the ledger on screen, whatever row of the list is highlighted: the
    // question names its customer, as the printout's heading does.
    if (KCODE->text().isEmpty()) return;
    if (!AskYesNo("[ " + toSjis(KNAME->text()) + sj(" ]を印刷します。") + "\r\n\r\n" + item + sj("分")))
      return;
    // The print range comes from the grid on screen and the selected print-month item.
    const PrintRange p = HANI(SG1, SelectedMonthItem(), item);
    if (!p.printable) {
      ShowInfo(sj("データがありません。"));
      return;
    }
    PrintFirstRow = p.firstRow;
    PrintLastRow = p.lastRow;
    INSATU(false);
    return;
  }
  if (!AskYesNo(sj("選択数[ ") + std::to_string(marked) + sj(" ]を連続印刷します。") + "\r\n\r\n" + item +
                sj("分")))
    return;
  // On for the run only: however it ends, prints and loads from the list act as usual after it
  // (the button cleared the mode above).
  const QScopedValueRollback<uint8_t> run(ContinuousMode, 1);
  for (int r = 1; r < SG_K.rowCount(); ++r) {
    if (SG_K.cell(9, r) != "1") continue;
    if (SG_K.cell(0, r).empty()) {
      // A mark left on a row without a customer prints nothing and would start every later
      // print as a run of its own.
      SG_K.setCell(9, r, "");
      continue;
    }
    SG_K.setRow(r);
    // Extracts that cannot be made fail every customer alike: the run ends (no closing notice).
    if (!DATA_YOMIKOMI(StrToIntDef(SG_K.cell(0, r), 0)) && extractsFailed_) return;
    const PrintRange p = HANI(SG1, SelectedMonthItem(), item);
    if (p.printable) {
      PrintFirstRow = p.firstRow;
      PrintLastRow = p.lastRow;
      INSATU(false);
    }
    // The mark is cleared once the customer is done, so a run stopped by Esc leaves only the
    // unprinted customers marked, and another run goes on from there.
    SG_K.setCell(9, r, "");
    // Esc pressed meanwhile stops the run.
    QCoreApplication::processEvents();
    // Repaints the list so that the cleared mark shows while the run is going.
    SG_KView->viewport()->update();
    if (PrintCancelled == 1) return;
  }
  QCoreApplication::processEvents();
  ShowInfo(sj("終了しました。\r\n\r\n"));
}

void TMOTO::SpeedButton8Click() {
  // Preview needs a customer on the highlighted list row, which printing does not.
  if (SG_K.cell(0, SG_K.row()).empty()) return;
  PrintCancelled = 0;
  // The set-up dialog is always shown for a preview; cancelling it opens no preview window.
  ShowPrinterSetup = 1;
  const PrintRange p = HANI(SG1, SelectedMonthItem(), toSjis(SENTAKU_Items->checkedButton()->text()));
  if (!p.printable) {
    ShowInfo(sj("データがありません。"));
    return;
  }
  PrintFirstRow = p.firstRow;
  PrintLastRow = p.lastRow;
  INSATU(true);
  if (PrintCancelled != 1) HandOverToPreview(PreviewSenderCode::MOTO, [] { ShowPreviewWindow(); });
}

void TMOTO::closeEvent(QCloseEvent* e) {
  RunGuarded([this] {
    // Saves the code and year only when a customer is loaded; "前回データ" reads them back.
    if (!KCODE->text().isEmpty()) WriteState({StrToIntDef(toSjis(KCODE->text()), 0), toSjis(BEGIN_TXT->text())});
  });
  QDialog::closeEvent(e);
}

// ---------------------------------------------------------------- the customer picker

void TMOTO::BuildPicker() {
  // The search panel works on SG_K; its buttons get this window's object names.
  Panel1 = new CustomerSearchPanel(SG_K, this);
  Panel1->setObjectName("Panel1");
  Panel1->focusColor = QColor(Qt::yellow);
  Panel1->SpeedButton99->setObjectName("SpeedButton78");
  SpeedButton78 = Panel1->SpeedButton99;
  Panel1->SpeedButton105->setObjectName("SpeedButton84");
  Panel1->SpeedButton106->setObjectName("SpeedButton85");
  Panel1->SpeedButton107->setObjectName("SpeedButton86");
  Panel1->CenterEdit1->setToolTip(fromSjis(sj("先頭の00は省略可")));
  // The telephone field and its button do nothing in this window.
  disconnect(Panel1->Edit7, &QLineEdit::returnPressed, Panel1, nullptr);
  disconnect(Panel1->SpeedButton107, &QToolButton::clicked, Panel1, nullptr);
  Panel1->onSearched = [this](SearchOutcome outcome, bool hidePanel) {
    // The list is shown only when a search found something.
    if (outcome != SearchOutcome::Nothing) datawindow::ShowListAfterSearch(SG_KView, Panel1, hidePanel);
  };
  // The reading search, below the panel's own fields.
  auto* l = new QLabel(fromSjis(sj("フリガナ検索")), Panel1);
  l->setGeometry(6, 484, 162, 16);
  Edit4 = new QLineEdit(Panel1);
  Edit4->setObjectName("Edit4");
  Edit4->setToolTip(fromSjis(sj("全角でも可")));
  Edit4->setGeometry(6, 502, 128, 22);
  Edit4->installEventFilter(Panel1);  // yellow while focused, as the other fields
  SpeedButton83 = new QToolButton(Panel1);
  SpeedButton83->setObjectName("SpeedButton83");
  SpeedButton83->setText(fromSjis(sj("次")));
  SpeedButton83->setGeometry(138, 502, 30, 22);
  connect(Edit4, &QLineEdit::returnPressed, this, [this] {
    RunGuarded([this] {
      const std::string text = toSjis(Edit4->text());
      if (text.empty()) return;
      // The reading search works on column 1 of the list; the "次" button goes on with the same
      // text.
      if (K_SERCH(SG_K, 1, text, 1) == SearchOutcome::Found) datawindow::ShowListAfterSearch(SG_KView, Panel1, false);
    });
  });
  connect(SpeedButton83, &QToolButton::clicked, this, [this] {
    RunGuarded([this] {
      if (SearchNext(SG_K, 1, toSjis(Edit4->text())) == SearchOutcome::Found)
        datawindow::ShowListAfterSearch(SG_KView, Panel1, false);
    });
  });

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName("PopupMenu1");
  // Each menu entry runs its handler inside RunGuarded, as the buttons do.
  auto item = [this](const char* name, const char* text, auto run) {
    QAction* a = PopupMenu1->addAction(fromSjis(sj(text)));
    a->setObjectName(name);
    connect(a, &QAction::triggered, this, [run] { RunGuarded(run); });
  };
  item("N4", "閉じる", [this] { N4Click(); });
  item("N2", "全選択", [this] { N2Click(); });
  item("N3", "全選択解除", [this] { N3Click(); });
  item("N1", "範囲印刷開始", [this] { SpeedButton6Click(); });
  SG_KView->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(SG_KView, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupMenu1->popup(SG_KView->viewport()->mapToGlobal(at)); });
  // Routes the list's key presses to eventFilter.
  SG_KView->installEventFilter(this);

  SG1View->setCellStyler([this](int c, int r, CellStyle& st) { SG1DrawCell(c, r, st); });
  SG_KView->setCellStyler([this](int c, int r, CellStyle& st) { SG_KDrawCell(c, r, st); });
}

void TMOTO::SpeedButton19Click() { datawindow::ToggleList(SG_KView, KNAME); }

void TMOTO::SpeedButton28Click() { datawindow::TogglePanelBesideList(Panel1, SG_KView); }

void TMOTO::SG_KDblClick() {
  // An empty row loads nothing; otherwise the panel is hidden and the customer is loaded.
  const std::string code = SG_K.cell(0, SG_K.row());
  if (code.empty()) return;
  Panel1->hide();
  DATA_YOMIKOMI(StrToIntDef(code, 0));
}

void TMOTO::ToggleMark() {
  const int r = SG_K.row();
  if (SG_K.cell(9, r) != "1") {
    if (SG_K.cell(0, r).empty()) return;  // only a customer is printed
    SG_K.setCell(9, r, "1");
    // Marking moves down one row, so repeated Space presses mark the rows that follow; unmarking
    // leaves the row where it is.
    if (r < SG_K.rowCount() - 1) SG_K.setRow(r + 1);
  } else {
    SG_K.setCell(9, r, "");
  }
  SG_KView->viewport()->update();
}

void TMOTO::N2Click() {
  // Marks only rows that hold a customer, so a continuous run never meets an empty marked row from
  // here.
  for (int r = 1; r < SG_K.rowCount(); ++r)
    if (!SG_K.cell(0, r).empty()) SG_K.setCell(9, r, "1");
  SG_KView->viewport()->update();
}

void TMOTO::N3Click() {
  // Clears every mark, including any left on empty rows.
  for (int r = 1; r < SG_K.rowCount(); ++r) SG_K.setCell(9, r, "");
  SG_KView->viewport()->update();
}

void TMOTO::N4Click() { SG_KView->hide(); }

void TMOTO::keyPressEvent(QKeyEvent* e) {
  // Esc stops a continuous print between two customers; it never closes the window.
  if (e->key() == Qt::Key_Escape) {
    // Only a continuous run takes Esc; PrintCancelled is checked after each customer.
    if (ContinuousMode == 1) PrintCancelled = 1;
    return;
  }
  QDialog::keyPressEvent(e);
}

bool TMOTO::eventFilter(QObject* o, QEvent* e) {
  if (o == SG_KView && e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    switch (k->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
        RunGuarded([this] { SG_KDblClick(); });
        return true;
      case Qt::Key_Escape:
        // Consumed here, so Esc in the list only hides it and never reaches keyPressEvent.
        SG_KView->hide();
        return true;
      default:
        // Space, or the key the input method takes (229), marks the row.
        if (k->key() == Qt::Key_Space || k->nativeVirtualKey() == 229) {
          ToggleMark();
          return true;
        }
        break;
    }
  }
  return QDialog::eventFilter(o, e);
}

// ---------------------------------------------------------------- painting

void TMOTO::SG1DrawCell(int col, int row, CellStyle& s) const {
  // The colours apply in order, and a later one replaces an earlier one: month-total rows, then
  // even rows, then the current row in yellow.
  const std::string& text = SG1.cell(col, row);
  if (row < SG1.fixedRows()) {
    // White titles need the dark face the other data windows give their title row.
    s.background = Bgr(16744576);
    s.textColor = Qt::white;
    s.align = Qt::AlignCenter;
    s.multiLine = col == kDateNo;  // "日　付" over "伝票№"
    return;
  }
  const bool monthRow = SG1.cell(kText, row).find(sj("月計 】")) != std::string::npos;
  // Date over number, and item over shape (or the one-off customer's name), on two lines.
  if (col == kDateNo || col == kText) {
    s.multiLine = true;
    s.top = monthRow && col == kText ? 7 : 3;
  }
  s.textColor = Qt::black;
  s.background = Qt::white;
  if (monthRow) {
    s.background = QColor(255, 255, 202);
    s.textColor = Qt::blue;
  } else if (row % 2 == 0) {
    s.background = QColor(223, 223, 255);
  }
  if (row == SG1.row()) s.background = Qt::yellow;
  s.align = Qt::AlignLeft | Qt::AlignVCenter;
  if (col == kQty || (col >= kPrice && col <= kBalance)) {
    // Numbers show the host's decimal count, or 3 when the host gives none.
    const int decimals = host_.NumEditDecimalLength ? host_.NumEditDecimalLength() : 3;
    if (col == kCredit) s.textColor = monthRow ? QColor(128, 0, 0) : QColor(Qt::magenta);
    datawindow::StyleNumberCell(text, decimals, s);
  } else if (col == kUnit) {
    s.align = Qt::AlignCenter;
  }
}

void TMOTO::SG_KDrawCell(int col, int row, CellStyle& s) const {
  s.textColor = Qt::black;
  if (row < SG_K.fixedRows() || col < SG_K.fixedCols()) {
    s.align = Qt::AlignCenter;
    return;
  }
  // Even rows are tinted; a marked row is cyan and the current row yellow, which replaces both.
  s.background = row % 2 == 0 ? QColor(238, 255, 238) : QColor(Qt::white);
  if (SG_K.cell(9, row) == "1") s.background = QColor(Qt::cyan);
  if (row == SG_K.row()) s.background = Qt::yellow;
  s.align = (col == 1 || col == 4 ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter;
}

}  // namespace vm
