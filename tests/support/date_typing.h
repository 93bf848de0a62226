// Dates typed into a date picker as a user types them, for the tests of every window that has
// one: the keys and clicks of a script, and the cases every picker must pass.
#pragma once
#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QDate>
#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QWindow>
#include <QSignalBlocker>
#include <QTest>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

#include "platform/scripted_dialogs.h"

namespace vm::test {

// The point of the picker's text inside its part number `part` (0 the first digits shown).
inline QPoint DatePartPoint(QDateEdit* picker, int part) {
  QLineEdit* e = picker->findChild<QLineEdit*>();
  const QString t = e->text();
  int run = -1, start = -1, end = -1;
  for (int i = 0; i < t.size(); ++i) {
    const bool digit = t[i].isDigit();
    if (digit && (i == 0 || !t[i - 1].isDigit()) && ++run == part) start = i;
    if (digit && run == part) end = i + 1;
  }
  if (start < 0) return e->rect().center();
  // The caret's place in the middle of the part, found without moving the caret for good.
  const QSignalBlocker quiet(e);
  const int cursor = e->cursorPosition(), selStart = e->selectionStart();
  const int selLength = int(e->selectedText().size());
  e->setCursorPosition((start + end) / 2);
  const QPoint p(e->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x(), e->height() / 2);
  if (selStart >= 0)
    e->setSelection(selStart, selLength);
  else
    e->setCursorPosition(cursor);
  return p;
}

inline QStyle::SubControl DatePickerControlAt(QDateEdit* picker, QPoint p) {
  QStyleOptionComboBox opt;
  opt.initFrom(picker);
  opt.editable = true;
  opt.subControls = QStyle::SC_All;
  return picker->style()->hitTestComplexControl(QStyle::CC_ComboBox, &opt, p, picker);
}

// The centre of the picker's calendar button.
inline QPoint CalendarButtonPoint(QDateEdit* picker) {
  QStyleOptionComboBox opt;
  opt.initFrom(picker);
  opt.editable = true;
  return picker->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, picker).center();
}

// A point of the picker beside its text and its calendar button, the one furthest right (just
// right of the button where there is room).
inline QPoint BesideTheButtonPoint(QDateEdit* picker) {
  const QRect text = picker->findChild<QLineEdit*>()->geometry();
  for (int x = picker->width() - 1; x >= 0; --x)
    for (int y : {picker->height() / 2, 1, picker->height() - 2}) {
      const QPoint p(x, y);
      if (!text.contains(p) && DatePickerControlAt(picker, p) != QStyle::SC_ComboBoxArrow) return p;
    }
  ADD_FAILURE() << "no room beside the text and the calendar button";
  return {};
}

// Where the keys go: the calendar when it is dropped down, as the window system sends them.
inline QWidget* KeyTarget(QDateEdit* picker) {
  if (QWidget* popup = QApplication::activePopupWidget()) return popup->focusWidget() ? popup->focusWidget() : popup;
  return picker;
}

// A click of the pointer on `w` given to its window, as the window system gives it: with a
// calendar dropped down, the calendar holds the pointer, so the press and the release both go to
// the calendar's window. The release comes when the program has already answered the press (a
// busy machine, a quick hand): once the calendar's window is gone it is lost, as X loses it.
inline void ClickAsTheUserDoes(QWidget* w, QPoint at = {}) {
  if (at.isNull()) at = w->rect().center();
  QPointer<QWidget> popup = QApplication::activePopupWidget();
  if (!popup) {
    QTest::mouseMove(w, at);  // the pointer moves there first, as a hand does
    QTest::mouseClick(w, Qt::LeftButton, {}, at);
    return;
  }
  const QPoint global = w->mapToGlobal(at);
  QPointer<QWindow> grab = popup->windowHandle();
  QTest::mousePress(grab, Qt::LeftButton, {}, grab->mapFromGlobal(global));
  if (popup && popup->isVisible() && grab) QTest::mouseRelease(grab, Qt::LeftButton, {}, grab->mapFromGlobal(global));
}

// Clicks day `day` of the month the dropped down calendar shows.
inline void ClickCalendarDay(int day) {
  QWidget* popup = QApplication::activePopupWidget();
  ASSERT_TRUE(popup) << "no calendar dropped down";
  auto* calendar = popup->findChild<QCalendarWidget*>();
  auto* view = calendar->findChild<QAbstractItemView*>();
  const QAbstractItemModel* model = view->model();
  for (int r = 1; r < model->rowCount(); ++r)
    for (int c = 0; c < model->columnCount(); ++c) {
      const QModelIndex i = model->index(r, c);
      if (model->data(i).toInt() != day) continue;
      QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(i).center());
      return;
    }
  ADD_FAILURE() << "day " << day << " not shown";
}

// Types a script into the picker: its characters as keys; "<Right>", "<Left>", "<Up>",
// "<Down>", "<Enter>", "<Tab>", "<Backspace>", "<Escape>", "<PageUp>", "<Alt+Down>" and
// "<Alt+Up>" as those keys; "<click:N>" as a
// click of the pointer into part N of the date shown; "<calendar>" as a click on the calendar
// button (it drops the calendar down or closes it); "<day:N>" as a click on day N of the calendar dropped down; "<beside>" as a click beside
// the text and the calendar button. Keys go to the calendar while it is dropped down.
inline void TypeIntoDate(QDateEdit* picker, const std::string& script) {
  for (size_t i = 0; i < script.size();) {
    if (script[i] != '<') {
      QTest::keyClick(KeyTarget(picker), script[i]);
      ++i;
      continue;
    }
    const size_t close = script.find('>', i);
    const std::string name = script.substr(i + 1, close - i - 1);
    i = close + 1;
    if (name.rfind("click:", 0) == 0) {
      QLineEdit* e = picker->findChild<QLineEdit*>();
      QTest::mouseClick(e, Qt::LeftButton, {}, DatePartPoint(picker, std::stoi(name.substr(6))));
      continue;
    }
    if (name == "calendar") {  // drops the calendar down, or closes it
      const bool open = QApplication::activePopupWidget();
      ClickAsTheUserDoes(picker, CalendarButtonPoint(picker));
      EXPECT_NE(bool(QApplication::activePopupWidget()), open);
      continue;
    }
    if (name.rfind("day:", 0) == 0) {
      ClickCalendarDay(std::stoi(name.substr(4)));
      continue;
    }
    if (name == "beside") {
      // The pointer moves there first, as a hand does: the picker reads what lies under the
      // pointer from the move, not from the press.
      const QPoint at = BesideTheButtonPoint(picker);
      QTest::mouseMove(picker, at);
      QTest::mouseClick(picker, Qt::LeftButton, {}, at);
      continue;
    }
    static const struct {
      const char* name;
      Qt::Key key;
      Qt::KeyboardModifiers modifiers;
    } kKeys[] = {{"Right", Qt::Key_Right, {}},        {"Left", Qt::Key_Left, {}},
                 {"Up", Qt::Key_Up, {}},              {"Down", Qt::Key_Down, {}},
                 {"Enter", Qt::Key_Return, {}},       {"Backspace", Qt::Key_Backspace, {}},
                 {"Escape", Qt::Key_Escape, {}},      {"Tab", Qt::Key_Tab, {}},
                 {"PageUp", Qt::Key_PageUp, {}},      {"Alt+Down", Qt::Key_Down, Qt::AltModifier},
                 {"Alt+Up", Qt::Key_Up, Qt::AltModifier}};
    bool known = false;
    for (const auto& k : kKeys)
      if (name == k.name) {
        QTest::keyClick(KeyTarget(picker), k.key, k.modifiers);
        known = true;
      }
    if (!known) ADD_FAILURE() << "no such key in a date script: " << name;
  }
}

struct DateTypingCase {
  const char* name;
  QDate start;         // the picker's date before
  const char* script;  // typed after the picker took the focus as by Tab (its year selected)
  QDate taken;         // the picker's date once it lost the focus again
  int beeps;
};
inline void PrintTo(const DateTypingCase& c, std::ostream* os) { *os << c.name; }

// The ways people type a date, and dates that cannot be taken, for a picker that takes any date
// from 1752/09/14 (QDateEdit's range).
inline const std::vector<DateTypingCase>& DateTypingCases() {
  static const QDate kStart(2026, 2, 15);
  static const std::vector<DateTypingCase> kCases = {
      {"Digits", kStart, "20250405", QDate(2025, 4, 5), 0},
      {"RightBetweenParts", kStart, "2025<Right>04<Right>05", QDate(2025, 4, 5), 0},
      {"Slashes", kStart, "2025/04/05", QDate(2025, 4, 5), 0},
      {"Dots", kStart, "2025.04.05", QDate(2025, 4, 5), 0},
      {"SingleDigitParts", kStart, "2025/4/5", QDate(2025, 4, 5), 0},
      {"OneDigitMonthEndedByRight", kStart, "2025<Right>1<Right>5", QDate(2025, 1, 5), 0},
      {"ClickIntoTheYear", kStart, "<click:2><click:0>2020", QDate(2020, 2, 15), 0},
      {"ClickIntoTheDay", kStart, "<click:2>28", QDate(2026, 2, 28), 0},
      {"LeftBackToTheYear", kStart, "2025<Left>2024", QDate(2024, 2, 15), 0},
      {"BackspaceMendsADigit", kStart, "202<Backspace>45/3/1", QDate(2045, 3, 1), 0},
      {"YearOutOfRange", kStart, "0000", kStart, 1},
      {"BeforeTheFirstDate", kStart, "1752/01/01", kStart, 1},
      {"MonthThirteen", kStart, "2025/13", kStart, 1},
      {"DayNotInTheMonth", kStart, "2025/04/31", kStart, 1},
      {"HalfTypedYearLeft", kStart, "20", kStart, 1},
      {"MonthAloneOverADayItLacks", QDate(2025, 1, 31), "<click:1>02", QDate(2025, 2, 28), 0},
      {"DayAloneNotInTheMonth", kStart, "<click:2>30", kStart, 1},
      {"LeapDay", kStart, "2028/02/29", QDate(2028, 2, 29), 0},
      {"YearTypedOverALeapDay", QDate(2028, 2, 29), "2027/02/28", QDate(2027, 2, 28), 0},
      {"YearAloneOverALeapDay", QDate(2028, 2, 29), "2027", QDate(2027, 2, 28), 0},
      {"MonthAndDayTypedOverTheLastDay", QDate(2025, 1, 31), "<click:1>02/31", QDate(2025, 1, 31), 1},
      {"BackspaceAfterAPartMovedOn", kStart, "2026<Backspace>5/4/5", QDate(2025, 4, 5), 0},
      {"BackspaceBackIntoTheYear", kStart, "2026<Backspace><Backspace><Backspace>", kStart, 1},
  };
  return kCases;
}

// The picker set to `start` takes the focus as by Tab, the script is typed, and the focus goes on
// to `next`.
inline void TypeAfterTab(QDateEdit* picker, QDate start, const char* script, QWidget* next) {
  picker->setDate(start);
  picker->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(picker->hasFocus());
  TypeIntoDate(picker, script);
  next->setFocus(Qt::TabFocusReason);
}

// One case typed into a picker: the date it takes and the beeps it gives.
inline void ExpectTypedDate(QDateEdit* picker, QWidget* next, ScriptedDialogs& dialogs, const DateTypingCase& c) {
  dialogs.beeps = 0;
  TypeAfterTab(picker, c.start, c.script, next);
  EXPECT_EQ(picker->date(), c.taken) << picker->text().toStdString();
  EXPECT_EQ(dialogs.beeps, c.beeps);
}

// Every case typed into a picker of a window.
inline void ExpectEveryTypedDate(QDateEdit* picker, QWidget* next, ScriptedDialogs& dialogs) {
  SCOPED_TRACE(picker->objectName().toStdString());
  for (const DateTypingCase& c : DateTypingCases()) {
    SCOPED_TRACE(c.name);
    ExpectTypedDate(picker, next, dialogs, c);
  }
}

// A date typed, then the field's main action clicked with the pointer before anything else: the
// date the action uses is the date the field shows. A part typed halfway counts as typed; a date
// that cannot be is refused whole, back to the date held before; a whole date is that date
// wherever the click put the cursor.
struct DateUseCase {
  const char* name;
  QDate start;         // the field's date before
  const char* script;  // typed after the field took the focus as by Tab (its year selected)
  QDate used;          // the date shown, and used, once the action was clicked
  int beeps;
};
inline void PrintTo(const DateUseCase& c, std::ostream* os) { *os << c.name; }

inline const std::vector<DateUseCase>& DateUseCases() {
  static const std::vector<DateUseCase> kCases = {
      {"DayTypedHalfway", {2026, 11, 29}, "2027/01/2", {2027, 1, 2}, 0},
      {"MonthTypedHalfway", {2026, 11, 29}, "2027/1", {2027, 1, 29}, 0},
      {"DayAloneAfterAClickIntoIt", {2026, 12, 15}, "<click:2>2", {2026, 12, 2}, 0},
      {"LeapDayOfAYearWithout", {2026, 11, 29}, "20270229", {2026, 11, 29}, 1},
      {"DayNotInTheMonth", {2026, 12, 15}, "2027/04/31", {2026, 12, 15}, 1},
      {"MonthThirteen", {2026, 12, 15}, "2027/13/01", {2026, 12, 15}, 1},
      {"MonthZero", {2026, 12, 15}, "2027/00/10", {2026, 12, 15}, 1},
      {"MonthThirteenBeforeTheDay", {2026, 12, 15}, "2027/13", {2026, 12, 15}, 1},
      {"HalfTypedYear", {2026, 12, 15}, "202", {2026, 12, 15}, 1},
      {"WholeDateAfterAClickIntoTheMonth", {2026, 12, 15}, "<click:1>20261210", {2026, 12, 10}, 0},
      {"SlashedDateAfterAClickIntoTheMonth", {2026, 12, 15}, "<click:1>2026/12/10", {2026, 12, 10}, 0},
      {"DottedDateAfterAClickIntoTheDay", {2026, 12, 15}, "<click:2>2027.1.5", {2027, 1, 5}, 0},
      {"DateThenTab", {2026, 12, 15}, "2027/1/1<Tab>", {2027, 1, 1}, 0},
      {"HalfTypedYearThenTab", {2026, 12, 15}, "202<Tab>", {2026, 12, 15}, 1},
      // A month typed alone over a day it lacks: the day not typed is that month's last.
      {"MonthAloneOverTheLastDay", {2026, 12, 31}, "<click:1>11", {2026, 11, 30}, 0},
      // Backspace takes back the digit typed last, also after the year moved on by itself.
      {"BackspaceAfterAPartMovedOn", {2026, 12, 15}, "2026<Backspace>7/1/5", {2027, 1, 5}, 0},
      // With the calendar dropped down the keys type as into the field, from its year; the click
      // on the action closes the calendar and acts.
      {"CalendarOpenThenTheAction", {2026, 12, 9}, "<calendar>", {2026, 12, 9}, 0},
      {"DigitWithTheCalendarOpen", {2026, 12, 9}, "<calendar>7", {2026, 12, 9}, 1},
      {"DateTypedWithTheCalendarOpen", {2026, 12, 9}, "<calendar>20270105", {2027, 1, 5}, 0},
      {"DayTypedHalfwayWithTheCalendarOpen", {2026, 12, 9}, "<calendar>2027/01/2", {2027, 1, 2}, 0},
      {"DateTypedWithTheCalendarOpenThenReturn", {2026, 12, 9}, "<calendar>2027.1.5<Enter>", {2027, 1, 5}, 0},
      {"MonthTypedWithTheCalendarOpenThenADayClicked", {2026, 12, 9}, "<calendar>2027/1<day:20>", {2027, 1, 20}, 0},
      // Alt+Down and Alt+Up drop the calendar down and never step the date (the month part
      // selected neither); with the calendar open they close it on the date it shows.
      {"AltDownThenEscape", {2026, 12, 15}, "<Alt+Down><Escape>", {2026, 12, 15}, 0},
      {"AltDownOnTheMonthThenEscape", {2026, 12, 15}, "<click:1><Alt+Down><Escape>", {2026, 12, 15}, 0},
      {"AltUpThenTheAction", {2026, 12, 15}, "<Alt+Up>", {2026, 12, 15}, 0},
      {"AltDownThenADayClicked", {2026, 12, 15}, "<Alt+Down><day:20>", {2026, 12, 20}, 0},
      {"AltUpClosesTheCalendarOnTheMonthBrowsed", {2026, 12, 20}, "<Alt+Down><PageUp><Alt+Up>", {2026, 11, 20}, 0},
      // Escape closes the calendar and gives back the date held before it opened, whatever was
      // browsed or typed with it open.
      {"MonthBrowsedThenEscape", {2026, 12, 15}, "<calendar><PageUp><Escape>", {2026, 12, 15}, 0},
      {"DateTypedWithTheCalendarOpenThenEscape", {2026, 12, 9}, "<calendar>20270105<Escape>", {2026, 12, 9}, 0},
      {"MonthBrowsedAndDayTypedHalfwayThenEscape", {2026, 12, 15}, "<calendar><PageUp>2027/01/2<Escape>",
       {2026, 12, 15}, 0},
      // A click beside the calendar button is a click into the field: it never steps a part.
      {"ClickBesideTheCalendarButton", {2026, 12, 15}, "<click:1><beside>", {2026, 12, 15}, 0},
      {"ClickBesideTheCalendarButtonOnceClosed", {2026, 12, 15}, "<click:1><calendar><calendar><beside><beside>",
       {2026, 12, 15}, 0},
  };
  return kCases;
}

// The date a picker shows, read back from its text.
inline QDate ShownDate(QDateEdit* picker) { return QDate::fromString(picker->text(), picker->displayFormat()); }

// The case typed into the picker, set to its start and focused as by Tab, and `action` clicked
// with the pointer; the picker then shows the date used, after the beeps the case gives.
inline void TypeThenClick(QDateEdit* picker, const DateUseCase& c, QWidget* action, ScriptedDialogs& dialogs) {
  // No window manager gives the window back its activation after a calendar closed.
  QApplication::setActiveWindow(picker->window());
  picker->setDate(c.start);
  picker->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(picker->hasFocus());
  dialogs.beeps = 0;
  TypeIntoDate(picker, c.script);
  if (QWidget* popup = QApplication::activePopupWidget()) {
    // A calendar dropped down over the action: the user's first click goes into the field's text.
    if (popup->geometry().contains(action->mapToGlobal(action->rect().center())))
      ClickAsTheUserDoes(picker->findChild<QLineEdit*>(), DatePartPoint(picker, 0));
  }
  ClickAsTheUserDoes(action);
  EXPECT_FALSE(QApplication::activePopupWidget());
  EXPECT_EQ(picker->date(), c.used);
  EXPECT_EQ(ShownDate(picker), c.used) << picker->text().toStdString();
  EXPECT_EQ(dialogs.beeps, c.beeps);
}

}  // namespace vm::test
