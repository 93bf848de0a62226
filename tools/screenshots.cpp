// Screenshots of the windows that show totals and lists, each as a user leaves it: the program's
// own windows on a generated database in a temporary program folder, message boxes answered by
// the scripted dialogs. Run under a display (scripts/screenshots uses xvfb-run).
//   velmoran_screenshots <out-dir> [--slips=N]
#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>
#include <QToolButton>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "app/datawindows_app.h"
#include "billing/billingwindow.h"
#include "controls/alignededits.h"
#include "dbgen.h"
#include "payments/paymentwindow.h"
#include "platform/datetime.h"
#include "platform/gridview.h"
#include "platform/paths.h"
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

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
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
  for (int i = 2; i < argc; ++i)
    if (std::strncmp(argv[i], "--slips=", 8) == 0) gen.slips = std::atoi(argv[i] + 8);

  QTemporaryDir folder;
  if (!folder.isValid()) return 1;
  bench::GenerateDatabase(folder.path().toStdString(), gen);
  SetProgramFolder(folder.path().toStdString());
  ScriptedDialogs dialogs;  // every box answered with OK / Yes, and recorded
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
  {  // 集計: 売上一覧, 担当者集計 (also scrolled), 商品集計
    auto w = Open<reports::TSYUUKEI2>(DataWindow::TSYUUKEI2, main);
    w->SetPeriod(fromQDate(from), fromQDate(to));
    w->URI_BTN->setChecked(true);
    w->URI_BTNClick();
    shots.take(w.get(), "lists-sales");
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
  {  // 請求: the 50音 panel
    auto w = Open<TSEQ>(DataWindow::TSEQ, main);
    w->SpeedButton38Click();
    shots.take(w.get(), "billing-kana-panel");
    w->close();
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
    main.N19Click();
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
  }
  return 0;
}
