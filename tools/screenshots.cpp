// Screenshots of the windows that show totals and lists, each as a user leaves it: the program's
// own windows on a generated database (customer codes up to 99999) in a temporary program
// folder, message boxes answered by the scripted dialogs; the dates typed into every window's
// date fields the three ways ("20250405", "2025 → 06 → 07", "2025/08/09"), a part typed
// halfway, an impossible date refused, a whole date typed after a click into the month, a list
// clicked while a day is typed halfway, and the payment classification list open under two rows; then the standard dialogs
// the program opens (message, input, file, colour, font and printer set-up boxes) as Qt shows
// them. Run under a display (scripts/screenshots uses xvfb-run).
//   velmoran_screenshots <out-dir> [--slips=N]
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>
#include <QTabWidget>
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
#include "payments/paymentstore.h"
#include "payments/paymentwindow.h"
#include "platform/datetime.h"
#include "platform/gridview.h"
#include "platform/paths.h"
#include "platform/printer.h"
#include "platform/scripted_dialogs.h"
#include "platform/sjis.h"
#include "preview/settingsdialog.h"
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

void Key(QWidget* to, int key, const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(to, &press);
  QApplication::sendEvent(to, &release);
}

// A click of the pointer on the character `at` of the date shown.
void ClickDateAt(QDateEdit* picker, int at) {
  QLineEdit* e = picker->findChild<QLineEdit*>();
  e->setCursorPosition(at);
  const QPoint p(e->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x(), e->height() / 2);
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent m(type, p, e->mapToGlobal(p), Qt::LeftButton,
                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(e, &m);
  }
}

// A click of the pointer on a button, as the mouse gives it: the button takes no focus.
void ClickButton(QWidget* b) {
  const QPoint p = b->rect().center();
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent m(type, p, b->mapToGlobal(p), Qt::LeftButton,
                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(b, &m);
  }
}

// Types a script into a date picker as the keyboard does: digits, "/" and "."; "<Right>" and
// "<Enter>" as those keys; "<click:N>" as a click on the Nth character shown. A script that
// starts with no click enters the picker as Tab does.
void TypeDate(QDateEdit* picker, const std::string& script) {
  if (script.rfind("<click:", 0) != 0) picker->setFocus(Qt::TabFocusReason);
  for (size_t i = 0; i < script.size();) {
    const char c = script[i];
    if (c == '<') {
      const size_t close = script.find('>', i);
      const std::string name = script.substr(i + 1, close - i - 1);
      i = close + 1;
      if (name.rfind("click:", 0) == 0)
        ClickDateAt(picker, std::stoi(name.substr(6)));
      else
        Key(picker, name == "Right" ? Qt::Key_Right : Qt::Key_Return, name == "Right" ? QString() : "\r");
      continue;
    }
    Key(picker, c == '/' ? Qt::Key_Slash : c == '.' ? Qt::Key_Period : Qt::Key_0 + (c - '0'), QString(QChar(c)));
    ++i;
  }
}

// The three ways a date is typed, each to its own date.
const struct {
  const char* name;
  const char* script;
} kDateWays[] = {{"digits", "20250405"}, {"arrows", "2025<Right>06<Right>07"}, {"slashes", "2025/08/09"}};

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
  {  // Dates typed the three ways into every window's date fields, each shot after the field
     // was left; the slip date also with a part typed halfway and after a click into its year.
    main.activateWindow();
    Settle();
    for (const auto& way : kDateWays) {
      main.DTP1->setDate(QDate(2026, 2, 15));
      TypeDate(main.DTP1, way.script);
      main.TITLE->setFocus(Qt::TabFocusReason);
      shots.take(&main, (std::string("dates-slip-") + way.name).c_str());
    }
    main.DTP1->setDate(QDate(2026, 2, 15));
    TypeDate(main.DTP1, "<click:9><click:1>2020");  // into the day, then into the year
    shots.take(&main, "dates-slip-click-year-typed-2020");
    main.TITLE->setFocus(Qt::TabFocusReason);
    TypeDate(main.DTP1, "2025/1");
    shots.take(&main, "dates-slip-month-typed-halfway");
    main.TITLE->setFocus(Qt::TabFocusReason);
    // A date that cannot be: one beep, and the date held before shows again, the year selected.
    main.DTP1->setDate(QDate(2026, 11, 29));
    TypeDate(main.DTP1, "20270229");
    shots.take(&main, "dates-slip-impossible-date-refused");
    main.TITLE->setFocus(Qt::TabFocusReason);

    auto b = Open<TSEQ>(DataWindow::TSEQ, main);
    for (const auto& way : kDateWays) {
      for (QDateEdit* picker : {b->DTP1, b->DTP2, b->DTP5, b->DTP6}) TypeDate(picker, way.script);
      b->KCODE->setFocus(Qt::TabFocusReason);
      shots.take(b.get(), (std::string("dates-billing-") + way.name).c_str());
    }
    b->close();

    auto p = Open<TNYUKIN>(DataWindow::TNYUKIN, main);
    int row = p->SG1.fixedRows();
    for (const auto& way : kDateWays) {
      for (QDateEdit* picker : {p->DTP1, p->DTP2}) TypeDate(picker, way.script);
      p->MoveTo(payments::kDate, row++);
      TypeDate(p->SG_DTP, std::string(way.script) + "<Enter>");
      shots.take(p.get(), (std::string("dates-payments-") + way.name).c_str());
    }
    // A whole date typed after a click into the month of an empty payment date: that date.
    p->MoveTo(payments::kDate, row++);
    TypeDate(p->SG_DTP, "<click:6>20261210<Enter>");
    shots.take(p.get(), "dates-payments-whole-date-after-a-click-into-the-month");
    // The classification list opened under two rows whose classes differ: the same place.
    for (int r : {row, row + 1}) {
      p->SG1.setCell(payments::kClass, r, sj(r == row ? "銀行振込み" : "現　　金"));
      p->MoveTo(payments::kClass, r);
      Settle();
      p->BUNRUI_BOX->showPopup();
      Settle();
      const QString file = out + QString("/payments-classification-list-row%1.png").arg(r);
      if (p->screen()->grabWindow(0).save(file)) std::printf("%s\n", qPrintable(file));
      p->BUNRUI_BOX->hidePopup();
    }
    p->close();

    auto s = Open<reports::TSYUUKEI2>(DataWindow::TSYUUKEI2, main);
    for (const auto& way : kDateWays) {
      for (QDateEdit* picker : {s->DTP1, s->DTP2}) TypeDate(picker, way.script);
      s->SG1View->setFocus(Qt::TabFocusReason);
      shots.take(s.get(), (std::string("dates-lists-") + way.name).c_str());
    }
    // 売上一覧 clicked while the start's day is typed halfway: the list from the day shown.
    s->DTP1->setDate(QDate(2025, 3, 15));
    s->DTP2->setDate(QDate(2025, 3, 31));
    TypeDate(s->DTP1, "2025/03/2");
    ClickButton(s->URI_BTN);
    Settle();
    shots.take(s.get(), "dates-lists-day-typed-halfway-then-sales-list");
    s->close();

    for (const auto& way : kDateWays) {
      TakeModal(shots, (std::string("dates-settings-") + way.name).c_str(), [&] { main.SpeedButton1Click(); },
                [&way](QWidget* w) {
                  auto* d = qobject_cast<TSetHanyou*>(w);
                  if (!d) return;
                  d->PageControl1->setCurrentWidget(d->findChild<QWidget*>("TabSheet7"));
                  Settle();
                  TypeDate(d->DTP_BEGIN, way.script);
                  d->SpeedButton20->setFocus(Qt::TabFocusReason);
                });
    }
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
