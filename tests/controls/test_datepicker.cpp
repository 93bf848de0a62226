// The date picker of every window: dates typed the ways people type them, in each display form
// the windows use, and dates that cannot be taken.
#include "controls/datepicker.h"

#include <QApplication>
#include <QAction>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

#include "platform/scripted_dialogs.h"
#include "support/date_typing.h"

namespace vm {
namespace {

using test::DateTypingCase;

struct Form {
  const char* name;
  const char* format;
};
// The slip date, the payment and billing periods, the lists and the settings.
const Form kForms[] = {{"LongDate", "yyyy年MM月dd日"}, {"ShortMonthDay", "yyyy'年'M'月'd'日'"},
                       {"Slashed", "yyyy/MM/dd"}};
void PrintTo(const Form& f, std::ostream* os) { *os << f.name; }

// A picker on its own, focused as by Tab, in the form "yyyy/MM/dd".
class DatePickerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    picker = new DatePicker(&form);
    picker->setDisplayFormat("yyyy/MM/dd");
    picker->resize(160, 24);
    next = new QLineEdit(&form);
    next->move(0, 40);
    form.show();
    QApplication::setActiveWindow(&form);
  }
  void focus(QDate d) {
    picker->setDate(d);
    picker->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(picker->hasFocus());
  }
  QString selected() const { return picker->findChild<QLineEdit*>()->selectedText(); }

  ScriptedDialogs dialogs;
  QWidget form;
  DatePicker* picker = nullptr;
  QLineEdit* next = nullptr;
};

class DatePickerTyping : public DatePickerTest,
                         public ::testing::WithParamInterface<std::tuple<DateTypingCase, Form>> {
 protected:
  void SetUp() override {
    DatePickerTest::SetUp();
    picker->setDisplayFormat(QString::fromUtf8(std::get<1>(GetParam()).format));
    picker->setCalendarPopup(true);
  }
};

TEST_P(DatePickerTyping, TakesTheDateTypedOrKeepsTheOneItHeld) {
  const DateTypingCase& c = std::get<0>(GetParam());
  test::ExpectTypedDate(picker, next, dialogs, c);
  // What is shown is the date held, in the picker's own form.
  EXPECT_EQ(picker->text(), c.taken.toString(picker->displayFormat()));
}

INSTANTIATE_TEST_SUITE_P(
    DatePicker, DatePickerTyping,
    ::testing::Combine(::testing::ValuesIn(test::DateTypingCases()), ::testing::ValuesIn(kForms)),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

// A button takes no focus: its click, while a date is being typed, first ends the typing, and
// what the button reads is the date shown.
class DatePickerAction : public DatePickerTest, public ::testing::WithParamInterface<test::DateUseCase> {
 protected:
  void SetUp() override {
    DatePickerTest::SetUp();
    picker->setCalendarPopup(true);
  }
};

TEST_P(DatePickerAction, AButtonClickedUsesTheDateShown) {
  // Beside the picker, clear of its calendar dropped down.
  form.resize(480, 300);
  auto* button = new QToolButton(&form);
  button->move(400, 0);
  button->show();
  QDate read;
  QObject::connect(button, &QToolButton::clicked, [&] { read = picker->date(); });
  test::TypeThenClick(picker, GetParam(), button, dialogs);
  EXPECT_EQ(read, GetParam().used);
}

INSTANTIATE_TEST_SUITE_P(DatePicker, DatePickerAction, ::testing::ValuesIn(test::DateUseCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Escape from the calendar gives back the date held before it opened and the part selected then:
// digits typed next go into that part.
TEST_F(DatePickerTest, EscapeFromTheCalendarGivesBackThePartSelected) {
  picker->setCalendarPopup(true);
  for (const char* opening : {"<calendar>", "<Alt+Down>", "<Alt+Up>"}) {
    SCOPED_TRACE(opening);
    focus(QDate(2026, 12, 15));
    test::TypeIntoDate(picker, std::string("<click:1>") + opening + "<PageUp>2027<Escape>");
    ASSERT_FALSE(QApplication::activePopupWidget());
    EXPECT_EQ(picker->date(), QDate(2026, 12, 15));
    EXPECT_EQ(selected(), "12");
    test::TypeIntoDate(picker, "03");
    EXPECT_EQ(picker->date(), QDate(2026, 3, 15));
  }
  EXPECT_EQ(dialogs.beeps, 0);
}

// Whatever else starts while a date is typed, the picker keeping the focus, first ends the typing:
// a shortcut, a click on the menu bar, the window closing. What it reads is the date shown.
struct Interruption {
  const char* name;
  std::function<void(QWidget& form, QMenuBar* bar)> start;
};
void PrintTo(const Interruption& i, std::ostream* os) { *os << i.name; }

const Interruption kInterruptions[] = {
    {"Shortcut", [](QWidget& form, QMenuBar*) { QTest::keyClick(&form, Qt::Key_3, Qt::ControlModifier); }},
    {"FunctionKey", [](QWidget& form, QMenuBar*) { QTest::keyClick(&form, Qt::Key_F12); }},
    {"MenuBarClicked",
     [](QWidget&, QMenuBar* bar) {
       QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(bar->actions().front()).center());
     }},
    {"WindowClosing", [](QWidget& form, QMenuBar*) { form.close(); }},
};

struct Typed {
  const char* name;
  const char* script;
  QDate shown;
  int beeps;
};
void PrintTo(const Typed& t, std::ostream* os) { *os << t.name; }
const Typed kTyped[] = {{"DayTypedHalfway", "2027/01/2", {2027, 1, 2}, 0},
                        {"MonthNotPossible", "2027/13", {2026, 12, 15}, 1}};

class DatePickerInterrupted : public DatePickerTest,
                              public ::testing::WithParamInterface<std::tuple<Interruption, Typed>> {};

TEST_P(DatePickerInterrupted, EndsTheTypingFirst) {
  const auto& [way, typed] = GetParam();
  auto* bar = new QMenuBar(&form);
  QMenu* menu = bar->addMenu("File");
  bar->move(200, 0);
  bar->show();
  QDate read;
  auto* shortcut = new QAction(&form);
  shortcut->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_3), QKeySequence(Qt::Key_F12)});
  form.addAction(shortcut);
  QObject::connect(shortcut, &QAction::triggered, [&] { read = test::ShownDate(picker); });
  QObject::connect(menu, &QMenu::aboutToShow, [&] { read = test::ShownDate(picker); });
  focus(QDate(2026, 12, 15));
  test::TypeIntoDate(picker, typed.script);
  way.start(form, bar);
  menu->close();
  if (std::string(way.name) != "WindowClosing") {
    EXPECT_EQ(read, typed.shown);
  }
  EXPECT_EQ(picker->date(), typed.shown);
  EXPECT_EQ(test::ShownDate(picker), typed.shown);
  EXPECT_EQ(dialogs.beeps, typed.beeps);
}

INSTANTIATE_TEST_SUITE_P(DatePicker, DatePickerInterrupted,
                         ::testing::Combine(::testing::ValuesIn(kInterruptions), ::testing::ValuesIn(kTyped)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// The part being typed shows its digits as typed and stays selected; a finished part hands the
// selection on, and Up then steps the part selected.
TEST_F(DatePickerTest, ShowsThePartBeingTypedAndStepsThePartSelected) {
  focus(QDate(2026, 2, 15));
  test::TypeIntoDate(picker, "20");
  EXPECT_EQ(picker->text(), "20/02/15");
  EXPECT_EQ(selected(), "20");
  EXPECT_EQ(picker->date(), QDate(2026, 2, 15));  // nothing taken yet
  test::TypeIntoDate(picker, "25");
  EXPECT_EQ(picker->text(), "2025/02/15");
  EXPECT_EQ(selected(), "02");
  EXPECT_EQ(picker->date(), QDate(2025, 2, 15));
  test::TypeIntoDate(picker, "1");
  EXPECT_EQ(picker->text(), "2025/1/15");
  EXPECT_EQ(selected(), "1");
  test::TypeIntoDate(picker, "<Up>");  // the month typed is taken first
  EXPECT_EQ(picker->date(), QDate(2025, 2, 15));
  EXPECT_EQ(selected(), "02");
  test::TypeIntoDate(picker, "<Right><Down>");
  EXPECT_EQ(picker->date(), QDate(2025, 2, 14));
  EXPECT_EQ(dialogs.beeps, 0);
}

// Tab leaves the picker from whichever part is selected, for the next control.
TEST_F(DatePickerTest, TabLeavesFromEveryPart) {
  for (const char* script : {"", "<click:1>", "<click:2>", "2027", "2027/1"}) {
    SCOPED_TRACE(script);
    focus(QDate(2026, 2, 15));
    test::TypeIntoDate(picker, script);
    QTest::keyClick(picker, Qt::Key_Tab);
    EXPECT_TRUE(next->hasFocus());
  }
  EXPECT_EQ(picker->date(), QDate(2027, 1, 15));
  EXPECT_EQ(dialogs.beeps, 0);
}

// A picker that shows its minimum blank (a payment grid's due date) starts a typed date from
// today's; its blank is never typed, and one left half typed stays blank.
TEST_F(DatePickerTest, BlankPickerTakesATypedDateButNeverItsBlank) {
  const QDate blankDate(1899, 12, 30);
  picker->setMinimumDate(blankDate);
  picker->setSpecialValueText(" ");
  focus(blankDate);
  EXPECT_EQ(picker->text(), " ");
  test::TypeIntoDate(picker, "2025/4/5");
  EXPECT_EQ(picker->date(), QDate(2025, 4, 5));

  focus(blankDate);
  test::TypeIntoDate(picker, "2025");
  EXPECT_EQ(picker->date(), QDate(2025, QDate::currentDate().month(), QDate::currentDate().day()));

  for (const char* script : {"18991230", "20"}) {
    SCOPED_TRACE(script);
    dialogs.beeps = 0;
    focus(blankDate);
    test::TypeIntoDate(picker, script);
    next->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(picker->date(), blankDate);
    EXPECT_EQ(picker->text(), " ");
    EXPECT_EQ(dialogs.beeps, 1);
  }
}

// A blank picker's calendar opens on the day typing would start from, and the picker stays blank
// until a day is picked there: Escape, whatever was browsed or typed, or a click elsewhere leaves
// it blank.
struct BlankCalendarCase {
  const char* name;
  const char* script;  // after the calendar was dropped down
  bool clickAway;      // then a click on another field
  QDate taken;         // invalid: blank
};
void PrintTo(const BlankCalendarCase& c, std::ostream* os) { *os << c.name; }

const BlankCalendarCase kBlankCalendar[] = {
    {"Escape", "<Escape>", false, {}},
    {"MonthBrowsedThenEscape", "<PageUp><Escape>", false, {}},
    {"DateTypedThenEscape", "2027/1/5<Escape>", false, {}},
    {"ClickAway", "", true, {}},
    {"Return", "<Enter>", false, {2026, 12, 15}},
    {"MonthBrowsedThenReturn", "<PageUp><Enter>", false, {2026, 11, 15}},
    {"DayClicked", "<day:20>", false, {2026, 12, 20}},
};

class BlankPickerCalendar : public DatePickerTest,
                            public ::testing::WithParamInterface<std::tuple<const char*, BlankCalendarCase>> {};

TEST_P(BlankPickerCalendar, TakesOnlyADayPicked) {
  const auto& [opening, c] = GetParam();
  const QDate blankDate(1899, 12, 30);
  form.resize(480, 300);
  auto* away = new QLineEdit(&form);  // clear of the calendar dropped down
  away->move(400, 0);
  away->show();
  picker->setCalendarPopup(true);
  picker->setMinimumDate(blankDate);
  picker->setSpecialValueText(" ");
  picker->setBlankStart(QDate(2026, 12, 15));
  focus(blankDate);
  test::TypeIntoDate(picker, opening);
  ASSERT_TRUE(QApplication::activePopupWidget());
  EXPECT_EQ(picker->calendarWidget()->selectedDate(), QDate(2026, 12, 15));
  EXPECT_EQ(picker->text().toStdString(), " ");
  test::TypeIntoDate(picker, c.script);
  if (c.clickAway) test::ClickAsTheUserDoes(away);
  EXPECT_FALSE(QApplication::activePopupWidget());
  EXPECT_EQ(picker->date(), c.taken.isValid() ? c.taken : blankDate);
  EXPECT_EQ(picker->text().toStdString(), c.taken.isValid() ? c.taken.toString("yyyy/MM/dd").toStdString() : " ");
  EXPECT_EQ(dialogs.beeps, 0);
}

INSTANTIATE_TEST_SUITE_P(DatePicker, BlankPickerCalendar,
                         ::testing::Combine(::testing::Values("<calendar>", "<Alt+Down>"),
                                            ::testing::ValuesIn(kBlankCalendar)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param)[1] == 'c' ? "Button_" : "AltDown_") +
                                  std::get<1>(info.param).name;
                         });

}  // namespace
}  // namespace vm
