// Every window's menus, context menus, key items and buttons, walked as a new user would try
// them: no command appears twice in one menu or bar, and nothing offered does nothing.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QMenu>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/datawindows_fixture.h"
#include "app/datawindows_app.h"
#include "platform/paths.h"
#include "platform/scripted_dialogs.h"
#include "preview/previewwindow.h"
#include "slipentry/datawindows.h"
#include "slipentry/mainwindow.h"
#include "store/sessioncopies.h"

namespace vm {
namespace {

// QObject::receivers is protected; a member pointer named through a derived class reaches it
// on any object.
struct SignalPeek : QObject {
  static int Receivers(const QObject* o, const char* signal) { return (o->*(&SignalPeek::receivers))(signal); }
};

int Receivers(const QObject* o, std::initializer_list<const char*> names) {
  int n = 0;
  for (const char* s : names)
    if (o->metaObject()->indexOfSignal(QMetaObject::normalizedSignature(s + 1)) >= 0) n += SignalPeek::Receivers(o, s);
  return n;
}

std::string Name(const QObject* o) {
  std::string path;
  for (; o; o = o->parent()) {
    const std::string n = o->objectName().isEmpty() ? o->metaObject()->className() : o->objectName().toStdString();
    path = path.empty() ? n : n + "/" + path;
    if (o->isWidgetType() && static_cast<const QWidget*>(o)->isWindow()) break;
  }
  return path;
}

std::string Caption(QString text) { return text.remove('&').toStdString(); }

int ActionReceivers(const QAction* a) { return Receivers(a, {SIGNAL(triggered(bool)), SIGNAL(toggled(bool))}); }
int ButtonReceivers(const QAbstractButton* b) {
  return Receivers(b, {SIGNAL(clicked(bool)), SIGNAL(pressed()), SIGNAL(released()), SIGNAL(toggled(bool))});
}

// A menu listens to each of its actions itself, and a button group and a tool bar to their
// buttons: those connections do nothing for the user.
int MenuOwnConnections() {
  QMenu menu;
  return ActionReceivers(menu.addAction("x"));
}
int GroupOwnConnections() {
  QButtonGroup group;
  QToolButton b;
  group.addButton(&b);
  return ButtonReceivers(&b);
}

// An action acts through its own signals, or through a menu that handles its choice.
bool ActionDoesSomething(const QAction* a) {
  int menus = 0;
  for (const QObject* o : a->associatedObjects()) {
    const auto* menu = qobject_cast<const QMenu*>(o);
    if (!menu) continue;
    if (Receivers(menu, {SIGNAL(triggered(QAction*))}) > 0) return true;
    ++menus;
  }
  return a->menu() || ActionReceivers(a) > menus * MenuOwnConnections();
}

int BarOwnConnections() {
  QToolBar bar;
  auto* b = new QToolButton;
  bar.addWidget(b);
  return ButtonReceivers(b);
}

bool ButtonDoesSomething(const QAbstractButton* b) {
  int own = b->group() ? GroupOwnConnections() : 0;
  if (qobject_cast<const QToolBar*>(b->parentWidget())) own += BarOwnConnections();
  return ButtonReceivers(b) > own;
}

// A control that belongs to one of Qt's own compound widgets (a table's corner, a calendar's
// arrows, a tool bar's extension) is that widget's business.
bool InsideQtWidget(const QWidget* w) {
  if (w->objectName().startsWith("qt_")) return true;
  for (const QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
    if (qobject_cast<const QAbstractItemView*>(p) || qobject_cast<const QCalendarWidget*>(p) ||
        qobject_cast<const QAbstractSpinBox*>(p) || qobject_cast<const QComboBox*>(p))
      return true;
  return false;
}

// The faults of one window: a caption twice in a menu or a tool bar, a command with nothing
// behind it.
std::vector<std::string> Faults(QWidget* window) {
  // Shown, as the user sees it: a tool bar lays its buttons out only then.
  window->show();
  QCoreApplication::processEvents();
  std::vector<std::string> out;
  for (const QMenu* menu : window->findChildren<QMenu*>()) {
    std::map<std::string, int> seen;
    for (const QAction* a : menu->actions()) {
      if (a->isSeparator() || !a->isVisible()) continue;
      if (++seen[Caption(a->text())] == 2) out.push_back(Name(menu) + ": \"" + Caption(a->text()) + "\" twice");
      if (!ActionDoesSomething(a)) out.push_back(Name(menu) + ": \"" + Caption(a->text()) + "\" does nothing");
    }
  }
  // Items that only carry a key (the invisible main menus).
  for (const QAction* a : window->findChildren<QAction*>())
    if (!a->shortcut().isEmpty() && !ActionDoesSomething(a))
      out.push_back(Name(a) + " (" + a->shortcut().toString().toStdString() + ") does nothing");
  for (const QToolBar* bar : window->findChildren<QToolBar*>()) {
    std::map<std::string, int> seen;
    for (const QAbstractButton* b : bar->findChildren<QAbstractButton*>())
      if (!b->isHidden() && !b->text().isEmpty() && !InsideQtWidget(b) && ++seen[Caption(b->text())] == 2)
        out.push_back(Name(bar) + ": \"" + Caption(b->text()) + "\" twice");
  }
  for (const QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
    // Hidden buttons, boxes that only hold a choice, and blank place holders offer nothing.
    if (b->isHidden() || !b->isEnabled() || InsideQtWidget(b) || qobject_cast<const QCheckBox*>(b) ||
        qobject_cast<const QRadioButton*>(b) || (b->text().isEmpty() && b->icon().isNull()))
      continue;
    const auto* tool = qobject_cast<const QToolButton*>(b);
    if (tool && (tool->menu() || (tool->defaultAction() && ActionDoesSomething(tool->defaultAction())))) continue;
    if (!ButtonDoesSomething(b)) out.push_back(Name(b) + " \"" + Caption(b->text()) + "\" does nothing");
  }
  return out;
}

class CommandsWalk : public testing::WithDataWindows<> {};

TEST_F(CommandsWalk, NoWindowOffersACommandTwiceOrOneThatDoesNothing) {
  std::map<std::string, std::vector<std::string>> faults;
  TVELMORAN main;
  faults["TVELMORAN"] = Faults(&main);
  for (int i = 0; i < kDataWindowCount; ++i) {
    const auto w = static_cast<DataWindow>(i);
    std::unique_ptr<QDialog> d((*DataWindowFactoryOf(w))(&main));
    ASSERT_NE(d, nullptr) << DataWindowName(w);
    faults[DataWindowName(w)] = Faults(d.get());
  }
  // The settings dialog and the about box as their buttons open them.
  main.RunModal = [&](QDialog& d) { faults[d.metaObject()->className()] = Faults(&d); };
  main.SpeedButton1Click();
  main.SpeedButton25Click();
  TPREV preview;
  faults["TPREV"] = Faults(&preview);

  EXPECT_GE(faults.size(), 9u);
  for (const auto& [window, found] : faults) EXPECT_EQ(found, std::vector<std::string>{}) << window;
}

}  // namespace
}  // namespace vm
