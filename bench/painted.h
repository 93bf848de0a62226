// What the user sees of a click: the events it leaves let through until the grid on the screen
// has been painted.
#pragma once
#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QTest>
#include <QThread>
#include <QWidget>
#include <chrono>
#include <functional>

namespace vm::bench {

// Counts the paint events one widget receives.
class PaintCount : public QObject {
 public:
  explicit PaintCount(QWidget* w) : w_(w) { w_->installEventFilter(this); }
  ~PaintCount() override { w_->removeEventFilter(this); }
  int paints() const { return paints_; }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o == w_ && e->type() == QEvent::Paint) ++paints_;
    return false;
  }

 private:
  QWidget* w_;
  int paints_ = 0;
};

// Runs act (a click and its handler, or a show), then lets events through until w has been
// painted after it and the event that painted it has returned (the window's contents flushed),
// and until a pass over the events then waiting paints w no more (a layout the view put off
// to a zero timer repaints it). The update asked for after act joins the one act left pending;
// where act left none, it costs one paint of w. False when w is not visible afterwards or no
// paint came within a minute.
inline bool UntilPainted(QWidget* w, const std::function<void()>& act) {
  PaintCount count(w);
  act();
  if (!w->isVisible()) return false;
  const int seen = count.paints();
  w->update();
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (count.paints() == seen) {
    QCoreApplication::processEvents();
    if (std::chrono::steady_clock::now() > giveUp) return false;
  }
  for (int last = -1; last != count.paints();) {
    last = count.paints();
    QCoreApplication::processEvents();
  }
  return true;
}

// Lets through every event that waits (posted events, timers due), until none is left.
inline void UntilNothingWaits() {
  QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance();
  for (int i = 0; d && i < 1000 && d->processEvents(QEventLoop::AllEvents); ++i) {
  }
}

// A click on b as its user makes it: the mouse pressed and released on the button, each through
// the application (the press repaints the button, the release clicks it), then UntilPainted on w
// and the events the click left waiting let through. False as UntilPainted.
inline bool UserClick(QAbstractButton* b, QWidget* w) {
  const bool painted = UntilPainted(w, [&] { QTest::mouseClick(b, Qt::LeftButton); });
  UntilNothingWaits();
  return painted;
}

// Lets events through for a while, as the program idles between the user's clicks (timers
// started by showing a window run).
inline void Idle(std::chrono::milliseconds span = std::chrono::milliseconds(100)) {
  const auto until = std::chrono::steady_clock::now() + span;
  while (std::chrono::steady_clock::now() < until) {
    QCoreApplication::processEvents();
    QThread::msleep(5);
  }
}

}  // namespace vm::bench
