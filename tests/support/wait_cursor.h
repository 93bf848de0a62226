// Whether the hourglass shows while an operation runs: seen from the grid the operation fills,
// at each change of it, and gone again once the operation is over.
#pragma once
#include <QCursor>
#include <QGuiApplication>
#include <algorithm>
#include <functional>
#include <vector>

#include "platform/stringgrid.h"

namespace vm::test {

inline bool HourglassShown() {
  const QCursor* c = QGuiApplication::overrideCursor();
  return c && c->shape() == Qt::WaitCursor;
}

// Notes, at every change of the grid while it lives, whether the hourglass shows. Live no longer
// than the view of the grid.
class HourglassWatch {
 public:
  explicit HourglassWatch(StringGrid& grid) : grid_(grid), before_(grid.onChanged) {
    grid.onChanged = [this] {
      seen_.push_back(HourglassShown());
      if (before_) before_();
    };
  }
  ~HourglassWatch() { grid_.onChanged = before_; }
  HourglassWatch(const HourglassWatch&) = delete;
  HourglassWatch& operator=(const HourglassWatch&) = delete;

  // The grid changed under the hourglass, and the hourglass is gone now.
  bool shownWhileFilled() const {
    return std::find(seen_.begin(), seen_.end(), true) != seen_.end() && !HourglassShown();
  }

 private:
  StringGrid& grid_;
  std::function<void()> before_;
  std::vector<bool> seen_;
};

}  // namespace vm::test
