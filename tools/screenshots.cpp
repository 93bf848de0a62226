// Screenshots of the windows that show totals and lists, each as a user leaves it: the program's
// own windows on a generated database (customer codes up to 99999) in a temporary program
// folder, message boxes answered by the scripted dialogs; then the standard dialogs the program opens (message, input, file,
// colour, font and printer set-up boxes) as Qt shows them. Run under a display
// (scripts/screenshots uses xvfb-run).
//   velmoran_screenshots <out-dir> [--slips=N]
#include <QApplication>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "app/datawindows_app.h"
#include "app/entry.h"
#include "billing/billingwindow.h"
#include "controls/alignededits.h"
#include "dbgen.h"
#include "payments/ledgerwindow.h"
#include "payments/paymentwindow.h"
#include "platform/datetime.h"
#include "platform/gridview.h"
#include "platform/paths.h"
#include "platform/printer.h"
#include "platform/scripted_dialogs.h"
#include "platform/sjis.h"
#include "reports/yearlywindow.h"
#include "reports/listswindow.h"
#include "slipentry/datawindows.h"
#include "slipentry/mainwindow.h"

namespace {

using namespace vm;

void Settle() {
  for (int i = 0; i < 10; ++i) {
    QApplication::processEvents();
    QThread::msleep(20);
  }
}

class Shots {
 public:
  explicit Shots(QString dir) : dir_(std::move(dir)) {}
  void take(QWidget* w, const char* name) {
    Settle();
    const QString file = dir_ + "/" + name + ".png";
    if (!w->grab().save(file)) std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
    else std::printf("%s\n", qPrintable(file));
  }

 private:
  QString dir_;
};

template <class Window>
std::unique_ptr<Window> Open(DataWindow which, TVELMORAN& main) {
  std::unique_ptr<Window> w(static_cast<Window*>((*DataWindowFactoryOf(which))(&main)));
  w->show();
  w->activateWindow();
  Settle();
  return w;
}

void Key(QWidget* to, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QApplication::sendEvent(to, &press);
  QApplication::sendEvent(to, &release);
}

// Both ways, so that the right-hand columns (the yearly months, the lists' staff) show too.
void ScrollToTheEnd(GridView* v) {
  v->verticalScrollBar()->setValue(v->verticalScrollBar()->maximum());
  v->horizontalScrollBar()->setValue(v->horizontalScrollBar()->maximum());
}

// Takes the first modal dialog that open() shows, then closes it. arrange() may first bring the
// dialog into the state to look at.
void TakeModal(Shots& shots, const char* name, const std::function<void()>& open,
               const std::function<void(QWidget*)>& arrange = {}) {
  QTimer timer;
  timer.setInterval(100);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    QWidget* w = QApplication::activeModalWidget();
    if (!w) return;
    timer.stop();
    if (arrange) arrange(w);
    shots.take(w, name);
    if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
    else w->close();
  });
  timer.start();
  open();
}

// The row of the customer list that holds the code, or the first data row.
int RowOfCode(const StringGrid& list, const std::string& code) {
  for (int r = 1; r < list.rowCount(); ++r)
    if (list.cell(0, r) == code) return r;
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  UseJapaneseQtTexts();
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <out-dir> [--slips=N]\n", argv[0]);
    return 2;
  }
  const QString out = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
  QDir().mkpath(out);
  bench::GenOptions gen;
  gen.slips = 3000;
  gen.customers = 150;
  gen.payments = 1500;
  gen.firstCustomerCode = 100000 - gen.customers;  // five-digit codes up to 99999
  for (int i = 2; i < argc; ++i)
    if (std::strncmp(argv[i], "--slips=", 8) == 0) gen.slips = std::atoi(argv[i] + 8);

  QTemporaryDir folder;
  if (!folder.isValid()) return 1;
  bench::GenerateDatabase(folder.path().toStdString(), gen);
  SetProgramFolder(folder.path().toStdString());
  ScriptedDialogs scripted;  // every box answered with OK / Yes, and recorded
  RegisterDataWindows();
  Shots shots(out);
  // The generated slips and payments run over two fiscal years from 1 April 2023.
  const QDate from(2023, 4, 1), to(2025, 3, 31);

  TVELMORAN main;
  main.show();
  main.activateWindow();
  Settle();

  {  // 入金: 集計, then scrolled to the last payment
    auto w = Open<TNYUKIN>(DataWindow::TNYUKIN, main);
    w->DTP1->setDate(from);
    w->DTP2->setDate(to);
    w->SpeedButton16Click();
    shots.take(w.get(), "payments-after-totals");
    ScrollToTheEnd(w->SG1View);
    shots.take(w.get(), "payments-after-totals-scrolled");
    w->close();
  }
  {  // 年間: F5集計, scrolled to the last customer; then the print-month panel
    auto w = Open<reports::TSYUUKEI>(DataWindow::TSYUUKEI, main);
    w->SpeedButton2Click();
    shots.take(w.get(), "yearly-after-f5");
    ScrollToTheEnd(w->SG1View);
    shots.take(w.get(), "yearly-after-f5-scrolled");
    w->SpeedButton16Click();
    shots.take(w.get(), "yearly-print-month-panel");
    w->close();
  }
  {  // 集計: 売上一覧 and 担当者集計 (each also scrolled), 商品集計
    auto w = Open<reports::TSYUUKEI2>(DataWindow::TSYUUKEI2, main);
    w->SetPeriod(fromQDate(from), fromQDate(to));
    w->URI_BTN->setChecked(true);
    w->URI_BTNClick();
    shots.take(w.get(), "lists-sales");
    ScrollToTheEnd(w->SG1View);
    shots.take(w.get(), "lists-sales-scrolled");
    w->TAN_BTN->setChecked(true);
    w->TAN_BTNClick();
    shots.take(w.get(), "lists-staff");
    ScrollToTheEnd(w->SG1View);
    shots.take(w.get(), "lists-staff-scrolled");
    w->HIN_BTN->setChecked(true);
    w->HIN_BTNClick();
    shots.take(w.get(), "lists-products");
    w->close();
  }
  {  // 請求: the 50音 panel, then the customer list
    auto w = Open<TSEQ>(DataWindow::TSEQ, main);
    w->SpeedButton38Click();
    shots.take(w.get(), "billing-kana-panel");
    w->SpeedButton38Click();
    w->SpeedButton111Click();
    shots.take(w.get(), "billing-customer-list");
    w->SG_K.setRow(RowOfCode(w->SG_K, "99999"));
    w->SG_KDblClick();
    shots.take(w.get(), "billing-customer-99999");
    w->close();
  }
  {  // The customer lists of the payment, ledger and lists windows
    auto p = Open<TNYUKIN>(DataWindow::TNYUKIN, main);
    p->SpeedButton19Click();
    shots.take(p.get(), "payments-customer-list");
    p->PickCustomer(RowOfCode(p->SG_K, "99999"));
    shots.take(p.get(), "payments-customer-99999");
    p->close();
    auto l = Open<TMOTO>(DataWindow::TMOTO, main);
    l->SpeedButton19Click();
    shots.take(l.get(), "ledger-customer-list");
    l->SG_K.setRow(RowOfCode(l->SG_K, "99999"));
    l->SG_KDblClick();
    shots.take(l.get(), "ledger-customer-99999");
    l->close();
    auto s = Open<reports::TSYUUKEI2>(DataWindow::TSYUUKEI2, main);
    s->SpeedButton1Click();
    shots.take(s.get(), "lists-customer-list");
    s->close();
  }
  {  // The slip: a cell being typed into, then the customer list over it (End brings the editor
     // to the last line under the list).
    const char* lines[][4] = {{"ボルト", "M8×30", "100", "25"}, {"ナット", "M8", "100", "12"},
                              {"", "", "", ""}};
    for (int r = 0; r < 2; ++r) {
      main.SG1.setCell(2, r + 1, sj(lines[r][0]));
      main.SG1.setCell(4, r + 1, sj(lines[r][1]));
      main.SG1.setCell(5, r + 1, lines[r][2]);
      main.SG1.setCell(7, r + 1, lines[r][3]);
    }
    main.Keisan();
    main.SG1.setCol(2);
    main.SG1.setRow(3);
    main.LayEditorForCell();
    main.Edit1->setText(QString::fromUtf8("配管工事一式"));
    shots.take(&main, "slip-editing");
    main.N19Click();
    Key(main.SG_KView, Qt::Key_End);
    shots.take(&main, "slip-customer-list-over-editor");
    main.SG_K.setRow(RowOfCode(main.SG_K, "99999"));
    main.SG_KDblClick();
    shots.take(&main, "slip-customer-99999");
    if (main.SG_KView->isVisible()) main.N19Click();
    // The item search of the edited cell: its results over the editor.
    main.SG1.setCol(2);
    main.SG1.setRow(3);
    main.LayEditorForCell();
    main.Edit1->setText(QString::fromUtf8("ボルト"));
    main.HINMEI_KENSAKU();
    shots.take(&main, "slip-item-search-over-editor");
    main.SGSView->hide();
    main.SpeedButton3Click();
    shots.take(&main, "slip-file-panel");
    main.N4Click();
    // The 50音 panel left open when the file panel opens.
    main.SpeedButton38Click();
    shots.take(&main, "slip-kana-panel");
    main.SpeedButton3Click();
    shots.take(&main, "slip-file-panel-after-kana-panel");
    main.N4Click();
    if (main.Panel11->isVisible()) main.SpeedButton38Click();
  }
  {  // The standard dialogs, as Qt shows them (the scripted seam set aside)
    setDialogs(nullptr);
    TakeModal(shots, "dialog-file-panel-notice", [&] { main.SpeedButton3Click(); });
    TakeModal(shots, "dialog-question", [] { AskYesNo(sj("[ テスト ]を削除します。\r\nよろしいですか？")); });
    TakeModal(shots, "dialog-input", [] {
      std::string item = sj("工事一式");
      dialogs().input(sj("15×4 1/2"), sj("品名を入力してください。"), item);
    });
    FileDialogRequest files;
    files.title = sj("開く");
    files.filter = sj("すべて|*.*|テキスト|*.TXT;*.CSV");
    files.initialDir = ProgramFolder();
    QDir(QString::fromStdString(ProgramFolder().string())).mkdir("PDF");  // a folder to list
    auto detail = [](QWidget* w) {
      if (auto* f = qobject_cast<QFileDialog*>(w)) f->setViewMode(QFileDialog::Detail);
      for (int i = 0; i < 5; ++i) Settle();  // the folder is read on another thread
    };
    TakeModal(shots, "dialog-open-file", [&] { dialogs().openFile(files); }, detail);
    files.title = sj("名前を付けて保存");
    files.initialName = sj("一覧.TXT");
    TakeModal(shots, "dialog-save-file", [&] { dialogs().saveFile(files); }, detail);
    TakeModal(shots, "dialog-open-picture", [&] { dialogs().openPicture({}); }, detail);
    TakeModal(shots, "dialog-colour", [] { dialogs().chooseColor(0x00FFFF); });
    TakeModal(shots, "dialog-font", [] { dialogs().chooseFont(FontChoice{sj("ＭＳ ゴシック"), 10}); });
    TakeModal(shots, "dialog-printer-setup", [] {
      dialogs().printerSetup(Printer::instance(), PrinterSetupFor::Printing);
    });
    TakeModal(shots, "dialog-printer-setup-preview", [] {
      dialogs().printerSetup(Printer::instance(), PrinterSetupFor::Preview);
    });
    setDialogs(&scripted);
  }
  return 0;
}
