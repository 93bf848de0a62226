#include "platform/waitcursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace vm {

WaitCursor::WaitCursor() {
  if (!qGuiApp) return;  // no screen: a tool or benchmark without an application object
  QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  shown_ = true;
}

WaitCursor::~WaitCursor() {
  if (shown_) QGuiApplication::restoreOverrideCursor();
}

}  // namespace vm
