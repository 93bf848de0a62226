/*
 * Registers five data-window factories with the main window's launchers. Each one builds its
 * dialog over a host or billing context taken from the main window that exists when it is called,
 * and gives null while none exists.
 */
#include "app/datawindows_app.h"

#include "billing/billingwindow.h"
#include "payments/ledgerwindow.h"
#include "payments/paymentwindow.h"
#include "payments/windowhost.h"
#include "reports/host.h"
#include "reports/yearlywindow.h"
#include "reports/listswindow.h"
#include "slipentry/datawindows.h"
#include "slipentry/mainwindow.h"

namespace vm {

void RegisterDataWindows() {
  RegisterDataWindow(DataWindow::TSYUUKEI, [](QWidget* owner) -> QDialog* {
    // VELMORAN is read at each launch, not at registration, so registering before the main window
    // is made still works.
    return VELMORAN ? new reports::TSYUUKEI(reports::HostFromMainWindow(*VELMORAN), owner) : nullptr;
  });
  RegisterDataWindow(DataWindow::TMOTO, [](QWidget* owner) -> QDialog* {
    return VELMORAN ? new TMOTO(HostOf(*VELMORAN), owner) : nullptr;
  });
  RegisterDataWindow(DataWindow::TSEQ, [](QWidget* owner) -> QDialog* {
    return VELMORAN ? new TSEQ(BillingContextOf(*VELMORAN), owner) : nullptr;
  });
  RegisterDataWindow(DataWindow::TSYUUKEI2, [](QWidget* owner) -> QDialog* {
    return VELMORAN ? new reports::TSYUUKEI2(reports::HostFromMainWindow(*VELMORAN), owner) : nullptr;
  });
  RegisterDataWindow(DataWindow::TNYUKIN, [](QWidget* owner) -> QDialog* {
    return VELMORAN ? new TNYUKIN(HostOf(*VELMORAN), owner) : nullptr;
  });
}

}  // namespace vm
