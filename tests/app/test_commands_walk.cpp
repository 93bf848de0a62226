// Every window's menus, context menus, key items and buttons, walked as a new user would try
// them: no command appears twice in one menu or bar, nothing offered does nothing, every button
// shows what it does and a disabled one looks disabled.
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
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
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

// The most coloured pixel of the button as drawn: a grey caption on a grey face has none.
int MostColour(QWidget* b) {
  const QImage shot = b->grab().toImage();
  int most = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) {
      const QColor c = shot.pixelColor(x, y);
      most = std::max(most, std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}));
    }
  return most;
}

// A blank place holder: no hint, and nothing listening to it but what listens to a bare
// button of its kind (a tool button to its own presses).
bool PlaceHolder(const QAbstractButton* b) {
  QToolButton tool;
  QPushButton push;
  const QAbstractButton* bare = qobject_cast<const QToolButton*>(b) ? static_cast<QAbstractButton*>(&tool) : &push;
  return b->toolTip().isEmpty() && ButtonReceivers(b) <= ButtonReceivers(bare);
}

// How the buttons of the window as it opens look: each shows a caption or a picture that says
// what it does, and a disabled one is grey like every other disabled control, whatever colour
// it has when live.
std::vector<std::string> LookFaults(QWidget* window) {
  window->show();
  QCoreApplication::processEvents();
  std::vector<std::string> out;
  for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
    if (!b->isVisibleTo(window) || InsideQtWidget(b)) continue;
    if (b->text().isEmpty() && b->icon().isNull() && !PlaceHolder(b))
      out.push_back(Name(b) + " shows neither caption nor picture");
    if (!b->isEnabled() && MostColour(b) > 24)
      out.push_back(Name(b) + " \"" + Caption(b->text()) + "\" is disabled but not grey");
  }
  return out;
}

class CommandsWalk : public testing::WithDataWindows<> {
 protected:
  // What `check` finds in every window the program opens, by the window's class name.
  std::map<std::string, std::vector<std::string>> walk(std::vector<std::string> (*check)(QWidget*)) {
    std::map<std::string, std::vector<std::string>> faults;
    TVELMORAN main;
    faults["TVELMORAN"] = check(&main);
    for (int i = 0; i < kDataWindowCount; ++i) {
      const auto w = static_cast<DataWindow>(i);
      std::unique_ptr<QDialog> d((*DataWindowFactoryOf(w))(&main));
      if (!d) ADD_FAILURE() << DataWindowName(w);
      else faults[DataWindowName(w)] = check(d.get());
    }
    // The settings dialog and the about box as their buttons open them.
    main.RunModal = [&](QDialog& d) { faults[d.metaObject()->className()] = check(&d); };
    main.SpeedButton1Click();
    main.SpeedButton25Click();
    TPREV preview;
    faults["TPREV"] = check(&preview);
    EXPECT_GE(faults.size(), 9u);
    return faults;
  }
};

TEST_F(CommandsWalk, NoWindowOffersACommandTwiceOrOneThatDoesNothing) {
  for (const auto& [window, found] : walk(&Faults)) EXPECT_EQ(found, std::vector<std::string>{}) << window;
}

TEST_F(CommandsWalk, EveryButtonShowsWhatItDoesAndADisabledOneIsGrey) {
  for (const auto& [window, found] : walk(&LookFaults)) EXPECT_EQ(found, std::vector<std::string>{}) << window;
}

}  // namespace
}  // namespace vm
