// The standard error box: an exception that escapes an event handler (or a guarded step of
// start-up) is shown with a warning icon and its message, and the program goes on.
// Exception messages are CP932 text like every other text of the program.
#pragma once
#include <QApplication>
#include <exception>
#include <functional>

namespace vm {

// Shows the standard error box for the exception through the dialog seam.
void ShowExceptionBox(std::exception_ptr e);

// Runs f; an exception leaving it is shown in the standard error box. false when one was.
bool RunGuarded(const std::function<void()>& f);

// Delivers an event through QApplication::notify and reports an exception escaping the
// receiver's handler; the event then counts as not handled.
bool GuardedNotify(QObject* receiver, QEvent* event);

// The program's application object: every event goes through GuardedNotify.
class GuardedApplication : public QApplication {
 public:
  GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace vm
