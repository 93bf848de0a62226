/*
 * Shows an exception that escapes a guarded call or an event delivery as a warning box through the
 * dialog seam. RunGuarded and GuardedNotify catch everything, hand the exception to
 * ShowExceptionBox and return false.
 */
#include "platform/errorguard.h"

#include <string>

#include "platform/dialogs.h"

namespace vm {

void ShowExceptionBox(std::exception_ptr e) {
  std::string text;
  try {
    // Rethrowing is the only way to get the message back out of an exception_ptr.
    std::rethrow_exception(e);
  } catch (const std::exception& ex) {
    text = ex.what();
  } catch (...) {
    text = "Unknown exception";
  }
  try {
    dialogs().message(text, MsgIcon::Warning, MsgButtons::Ok);
  } catch (...) {
    // Nothing is left to report a failing report with; the program goes on.
  }
}

bool RunGuarded(const std::function<void()>& f) {
  try {
    f();
    return true;
  } catch (...) {
    ShowExceptionBox(std::current_exception());
    return false;
  }
}

bool GuardedNotify(QObject* receiver, QEvent* event) {
  QCoreApplication* core = QCoreApplication::instance();
  if (!core) return false;
  auto* app = qobject_cast<QApplication*>(core);
  try {
    // The qualified call runs the base class notify; an unqualified virtual call would reach
    // GuardedApplication::notify again and recurse.
    return app ? app->QApplication::notify(receiver, event)
               : core->QCoreApplication::notify(receiver, event);
  } catch (...) {
    ShowExceptionBox(std::current_exception());
    return false;
  }
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
  return GuardedNotify(receiver, event);
}

}  // namespace vm
