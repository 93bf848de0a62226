// A field's context menu opened by a right click, as the user opens it: the menu runs its own
// event loop, so it is closed from a timer once it shows.
#pragma once
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace vm::test {

// A menu or a calendar dropped down has closed: the window system gives the keyboard back to the
// window it was over, as X does (the offscreen platform leaves it with the closed popup).
inline void ActivationBack(QWidget* window) {
  if (QGuiApplication::focusWindow() == window->windowHandle()) return;
  window->activateWindow();
  QCoreApplication::processEvents();
}

enum class MenuClosing {
  Escape,
  ClickAway,  // a click on `away`, which takes no focus
};

// Right-clicks `target` at `at` and closes the menu that shows by `closing`. Returns whether a
// menu showed.
inline bool RightClickThenCloseMenu(QWidget* target, QPoint at, MenuClosing closing, QWidget* away) {
  bool shown = false;
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QPointer<QMenu> menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu || shown) return;
    shown = true;
    poll.stop();
    if (closing == MenuClosing::Escape) {
      QTest::keyClick(menu, Qt::Key_Escape);
      return;
    }
    // The menu holds the pointer: the window system gives it the click, and it closes.
    QPointer<QWindow> grab = menu->windowHandle();
    const QPoint global = away->mapToGlobal(away->rect().center());
    QTest::mousePress(grab, Qt::LeftButton, {}, grab->mapFromGlobal(global));
    if (menu && menu->isVisible() && grab) QTest::mouseRelease(grab, Qt::LeftButton, {}, grab->mapFromGlobal(global));
  });
  poll.start();
  // Through the window, as the window system gives it: the window makes the context menu event.
  QWindow* window = target->window()->windowHandle();
  const QPoint inWindow = target->mapTo(target->window(), at);
  QTest::mouseMove(window, inWindow);
  QTest::mouseClick(window, Qt::RightButton, {}, inWindow);
  // A menu shown by popup() rather than exec() is still open here.
  for (int i = 0; i < 200 && !shown && QApplication::activePopupWidget(); ++i) QTest::qWait(5);
  // A menu left open by a failure does not hang the test.
  if (QWidget* left = QApplication::activePopupWidget()) left->close();
  ActivationBack(target->window());
  return shown;
}

// Right-clicks the field where a hand would and picks an item of the menu that opens: its paste
// item ("貼り付け", Qt's own "貼り付け(&P)", or "&Paste" where its texts are not translated) unless
// `caption` names another. Offscreen the test gives the menu's event that the window system makes of the right
// button. Returns whether the item was picked.
inline bool PickFromContextMenu(QWidget* field, const QString& caption = {}) {
  const QPoint at = field->rect().center();
  bool shown = false, picked = false;
  auto pick = [&shown, &picked, &caption] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu || shown) return;
    shown = true;
    QAction* item = nullptr;
    for (QAction* a : menu->actions()) {
      const QString t = a->text();
      const QString paste = QString::fromUtf8("貼り付け");
      if (caption.isEmpty() ? t == paste || t.startsWith(paste + QLatin1String("(&P)")) ||
                                  t.startsWith(QLatin1String("&Paste")) || t.startsWith(QLatin1String("Paste"))
                            : t == caption)
        item = a;
    }
    if (!item || !item->isEnabled()) {
      menu->close();
      return;
    }
    picked = true;
    const QPoint center = menu->actionGeometry(item).center();
    QTest::mouseMove(menu, center);
    QTest::mouseClick(menu, Qt::LeftButton, {}, center);
  };
  QTimer whileOpen;  // a menu that runs its own loop is picked from there
  QObject::connect(&whileOpen, &QTimer::timeout, pick);
  whileOpen.start(5);
  QTest::mouseMove(field, at);
  QTest::mouseClick(field, Qt::RightButton, {}, at);
  QContextMenuEvent menu(QContextMenuEvent::Mouse, at, field->mapToGlobal(at));
  QApplication::sendEvent(field, &menu);
  pick();
  // A menu left open by a failure does not hang the test.
  if (QWidget* left = QApplication::activePopupWidget()) left->close();
  return picked;
}

}  // namespace vm::test
