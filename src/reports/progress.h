// The pace of a progress display during a long fill. Showing the progress lets pending events
// through, which costs far more than a line of the list, so it is shown at most once per
// interval, whatever the number of lines.
#pragma once
#include <chrono>
#include <functional>

namespace vm::reports {

class ProgressThrottle {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kInterval{40};

  explicit ProgressThrottle(std::chrono::milliseconds interval = kInterval,
                            std::function<Clock::time_point()> now = &Clock::now)
      : interval_(interval), now_(std::move(now)) {}

  // A new fill: the next call of due() is true.
  void restart() { started_ = false; }

  // True on the first call after restart() and then whenever the interval has passed since the
  // last true.
  bool due() {
    const Clock::time_point t = now_();
    if (started_ && t - last_ < interval_) return false;
    started_ = true;
    last_ = t;
    return true;
  }

 private:
  std::chrono::milliseconds interval_;
  std::function<Clock::time_point()> now_;
  Clock::time_point last_{};
  bool started_ = false;
};

}  // namespace vm::reports
