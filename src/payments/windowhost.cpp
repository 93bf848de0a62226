#include "payments/windowhost.h"

#include "slipentry/mainwindow.h"

namespace vm {

WindowHost HostOf(TVELMORAN& main) {
  return WindowHost{main.Store, main.SG_K, main.ContinuousPrintSkipSetup, main.FocusColor};
}

}  // namespace vm
