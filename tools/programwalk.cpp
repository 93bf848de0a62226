// The program walked as a user would, for scripts/sanitize: the program's own start (RunProgram:
// the folder lock, the main window, the hidden preview, the message loop) in the folder given,
// then every window the main window opens is opened from its button and closed, the panels
// shown and hidden, and the program ended by 終了 with the panels open. Modal windows are closed
// as they come; message boxes are answered with their default button (a slip is saved when the
// program asks), print and input dialogs with OK (a printer-less machine prints to PDF files in
// the folder). Prints each window met; the exit status is the program's own.
//   velmoran_walk <program-folder> [--slips=N]    (N > 0: a generated database of N slips first)
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QPrintDialog>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/entry.h"
#include "dbgen.h"
#include "platform/errorguard.h"
#include "platform/paths.h"
#include "slipentry/mainwindow.h"

namespace {

using namespace vm;

constexpr int kTick = 100;  // ms between looks at the modal window
constexpr int kSettle = 3;  // ticks a window stays before it is closed (it paints meanwhile)

std::string Title(const QWidget* w) {
  const QString t = w->windowTitle().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->windowTitle();
  return t.toStdString();
}

// Closes the modal window on top once it has settled: a message box by its default button, a
// window as its close box would.
void CloseModal() {
  static QPointer<QWidget> seen;
  static int ticks = 0;
  QWidget* m = QApplication::activeModalWidget();
  if (m != seen) {
    seen = m;
    ticks = 0;
    if (auto* box = qobject_cast<QMessageBox*>(m))
      std::printf("  message: %s\n", box->text().simplified().toStdString().c_str());
    else if (m)
      std::printf("  modal: %s (%s)\n", Title(m).c_str(), m->metaObject()->className());
    return;
  }
  if (!m || ++ticks < kSettle) return;
  if (auto* box = qobject_cast<QMessageBox*>(m)) {
    QAbstractButton* b = box->defaultButton();
    if (!b) b = box->buttons().value(0);
    if (b) b->click();
  } else if (qobject_cast<QPrintDialog*>(m) || qobject_cast<QInputDialog*>(m)) {
    if (ticks == kSettle) static_cast<QDialog*>(m)->accept();  // printed (to a PDF file) or previewed
  } else if (ticks == kSettle) {
    m->close();
  } else if (auto* d = qobject_cast<QDialog*>(m); d && ticks > 4 * kSettle) {
    d->reject();  // a window that kept itself open
  }
}

void RightClick(QWidget* w) {
  const QPointF at(w->width() / 2.0, w->height() / 2.0);
  QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::RightButton, Qt::RightButton, {});
  QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::RightButton, Qt::NoButton, {});
  QApplication::sendEvent(w, &press);
  QApplication::sendEvent(w, &release);
}

struct Step {
  const char* what;
  std::function<void(TVELMORAN&)> act;
};

QToolButton& Button(TVELMORAN& w, const char* name) {
  auto* b = w.findChild<QToolButton*>(name);
  if (!b) {
    std::fprintf(stderr, "velmoran_walk: no button %s\n", name);
    std::exit(4);
  }
  return *b;
}

std::function<void(TVELMORAN&)> Click(const char* name) {
  return [name](TVELMORAN& w) { Button(w, name).click(); };
}
std::function<void(TVELMORAN&)> ClickTwice(const char* name) {
  return [name](TVELMORAN& w) {
    Button(w, name).click();
    QApplication::processEvents();
    Button(w, name).click();
  };
}
std::function<void(TVELMORAN&)> RightClickOn(const char* name) {
  return [name](TVELMORAN& w) { RightClick(&Button(w, name)); };
}

const std::vector<Step>& Steps() {
  static const std::vector<Step> steps = {
      {"最後 (the last slip), 納品書 ticked",
       [](TVELMORAN& w) {
         Button(w, "SpeedButton43").click();
         if (!w.NOUHIN->isChecked()) w.NOUHIN->click();
       }},
      {"請求", Click("SpeedButton111")},
      {"入金", Click("SpeedButton29")},
      {"元帳", Click("SpeedButton14")},
      {"集計", Click("SpeedButton19")},
      {"年間", Click("SpeedButton13")},
      {"設定", Click("SpeedButton1")},
      {"about box", Click("SpeedButton25")},
      {"説明", Click("SpeedButton26")},
      {"ﾌﾟﾚﾋﾞｭｰ", Click("SpeedButton30")},
      {"印刷", Click("SpeedButton6")},
      {"領収証", Click("SpeedButton16")},
      {"領収証 preview", RightClickOn("SpeedButton16")},
      {"封筒", Click("SpeedButton18")},
      {"封筒 preview", RightClickOn("SpeedButton18")},
      {"一覧 on and off", ClickTwice("SpeedButton45")},
      {"部品 on and off", ClickTwice("SpeedButton23")},
      {"50音 on and off", ClickTwice("SpeedButton38")},
      {"ﾌｧｲﾙ on and off", ClickTwice("SpeedButton3")},
      {"顧客 on and off",
       [](TVELMORAN& w) {
         w.N19Click();
         QApplication::processEvents();
         w.N19Click();
       }},
      {"部品, ﾌｧｲﾙ and 顧客 left open",
       [](TVELMORAN& w) {
         Button(w, "SpeedButton23").click();
         Button(w, "SpeedButton3").click();
         w.N19Click();
       }},
      {"終了", Click("SpeedButton4")},
  };
  return steps;
}

// Each step runs from the message loop (a modal window it opens runs its own loop, closed by
// CloseModal); after it, every other top-level window it left open is closed.
void RunStep(size_t i) {
  if (!VELMORAN) return;  // the program has ended
  if (i >= Steps().size()) {
    // 終了 was answered and the window still stands: end the loop, so the ending still runs.
    QTimer::singleShot(20000, qApp, [] {
      std::fprintf(stderr, "velmoran_walk: the program did not end after 終了\n");
      QCoreApplication::exit(5);
    });
    return;
  }
  const Step& s = Steps()[i];
  std::printf("%s\n", s.what);
  std::fflush(stdout);
  RunGuarded([&] { s.act(*VELMORAN); });
  QTimer::singleShot(kSettle * kTick, qApp, [i] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w != VELMORAN && w->isVisible() && !w->isModal() && w->windowType() != Qt::Popup &&
          w->windowType() != Qt::ToolTip) {
        std::printf("  window: %s\n", Title(w).c_str());
        w->close();
      }
    QTimer::singleShot(kTick, qApp, [i] { RunStep(i + 1); });
  });
}

void StartWalk() {
  auto* closer = new QTimer(qApp);
  QObject::connect(closer, &QTimer::timeout, [] { CloseModal(); });
  closer->start(kTick);
  // The walk begins once the main window is shown.
  auto* start = new QTimer(qApp);
  QObject::connect(start, &QTimer::timeout, [start] {
    if (!VELMORAN || !VELMORAN->isVisible()) return;
    start->deleteLater();
    start->stop();
    RunStep(0);
  });
  start->start(5 * kTick);
}
Q_COREAPP_STARTUP_FUNCTION(StartWalk)

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <program-folder> [--slips=N]\n", argv[0]);
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  int slips = 0;
  for (int i = 2; i < argc; ++i)
    if (std::strncmp(argv[i], "--slips=", 8) == 0) slips = std::atoi(argv[i] + 8);
  if (slips > 0) {
    bench::GenOptions gen;
    gen.slips = slips;
    gen.customers = std::max(10, slips / 20);
    gen.payments = slips / 2;
    bench::GenerateDatabase(folder, gen);
  }
  SetProgramFolder(folder);
  const int rc = RunProgram(argc, argv);
  std::printf("exit status %d\n", rc);
  std::fflush(stdout);  // a finding at exit ends the process without flushing
  return rc;
}
