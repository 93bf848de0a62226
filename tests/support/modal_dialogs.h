// Looking at Qt's own modal dialogs from a test: they run their own event loop, so the test
// inspects them from a timer while they are open.
#pragma once
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QString>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace vm::test {

// Runs open(); the first modal window it shows (one not open before) is handed to inspect,
// then rejected unless inspect closed it. Returns whether one was shown.
inline bool WhenModal(const std::function<void(QWidget*)>& inspect, const std::function<void()>& open) {
  QWidget* const before = QApplication::activeModalWidget();
  bool seen = false;
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* w = QApplication::activeModalWidget();
    if (!w || w == before || seen) return;
    seen = true;
    poll.stop();
    inspect(w);
    if (w->isVisible()) {
      if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
      else w->close();
    }
  });
  poll.start();
  open();
  return seen;
}

// Processes events until done() holds (a folder read on another thread); the bound only stops
// a run that would never end, so it is generous for a machine under load.
inline bool WaitFor(const std::function<bool()>& done) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < 30000) {
    QApplication::processEvents();
    QThread::msleep(5);
  }
  return done();
}

// A button's caption without its mnemonic: "印刷(&P)" is "印刷".
inline QString Caption(QString text) {
  static const QRegularExpression mnemonic(QStringLiteral("\\(&.\\)"));
  text.remove(mnemonic);
  text.remove(QLatin1Char('&'));
  return text;
}

}  // namespace vm::test
