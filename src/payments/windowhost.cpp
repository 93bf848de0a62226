/*
 * Fills a WindowHost from the main window's members; the decimal-length lambda reads NumEdit1
 * through a kept pointer at each call, giving 3 when there is none.
 */
#include "payments/windowhost.h"

#include "controls/sanumedit.h"
#include "slipentry/mainwindow.h"

namespace vm {

WindowHost HostOf(TVELMORAN& main) {
  TVELMORAN* m = &main;
  return WindowHost{main.Store, main.SG_K, main.ContinuousPrintSkipSetup, main.FocusColor,
                    [m] { return m->NumEdit1 ? m->NumEdit1->DecimalLength() : 3; }, &main.DatabaseAbnormal};
}

}  // namespace vm
