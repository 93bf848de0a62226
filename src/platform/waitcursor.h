// The hourglass over a long operation (a list, a total, a history, a statement, the yearly table,
// the session's copies of the database): shown while a WaitCursor lives, and the cursor shown
// before it back when it ends, also when the operation throws. They nest. A message box the
// operation has to show comes after its WaitCursor ends.
#pragma once

namespace vm {

class WaitCursor {
 public:
  WaitCursor();
  ~WaitCursor();
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  bool shown_ = false;
};

}  // namespace vm
