// For tests that throw through Qt's own frames on purpose (the last-resort error guard). Qt is
// built without exception cleanups: the frames an exception passes skip their destructors and
// leave their guards' bookkeeping (QPointer counts, event copies) behind. In the sanitized build
// the leak checker ignores what is allocated while an object of this type lives (a QPointer count
// is allocated with the object's first guard, so it lives from the test's start); elsewhere it
// does nothing.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace vm::test {

#if defined(__SANITIZE_ADDRESS__)
using ThrowingThroughQt = __lsan::ScopedDisabler;
#else
struct ThrowingThroughQt {
  ThrowingThroughQt() {}
};
#endif

}  // namespace vm::test
