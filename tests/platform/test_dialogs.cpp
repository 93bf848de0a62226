/*
 * Exercises the program's dialog layer through ScriptedDialogs, a seam that records each box shown
 * and answers questions from queues filled in advance. While a ScriptedDialogs object lives,
 * dialogs() returns it. The message helpers, the common dialogs and the error guard all report
 * into it, so each test creates one first and then reads its boxes, texts() and beeps. Conversions
 * for Qt file filters and on-screen text are checked by value. One test shows a real Qt message
 * box and measures its layout.
 */
#include "platform/dialogs.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QObject>
#include <QScreen>
#include <QToolButton>
#include <QWidget>
#include <stdexcept>

#include "platform/errorguard.h"
#include "platform/scripted_dialogs.h"
#include "platform/sjis.h"
#include "support/modal_dialogs.h"

namespace vm {
namespace {

TEST(ScriptedDialogs, RecordsAndAnswersInOrder) {
  ScriptedDialogs d;
  // Answers come off the front of the queue: the first question gets No, the second Cancel, and
  // later questions find the queue empty.
  d.answers = {MsgResult::No, MsgResult::Cancel};
  EXPECT_FALSE(AskYesNo(sj("保存しますか？")));
  EXPECT_EQ(AskYesNoCancel(sj("終了します。")), MsgResult::Cancel);
  // Queue empty: the defaults that go on.
  EXPECT_TRUE(AskYesNo(sj("削除しますか？")));
  ShowInfo(sj("保存しました。\r\n"));
  ShowWarning("Error(202)");
  // Beeps are counted in beeps and are not recorded as boxes, so seven calls leave five boxes.
  Beep();
  Beep();

  ASSERT_EQ(d.boxes.size(), 5u);
  // texts() lists each message box's text in call order, with the trailing CR LF of the info text
  // kept as given.
  EXPECT_EQ(d.texts(), (std::vector<std::string>{"保存しますか？", "終了します。", "削除しますか？",
                                                 "保存しました。\r\n", "Error(202)"}));
  struct Expect { MsgIcon icon; MsgButtons buttons; };
  // Both questions show the Information icon with their own button set; ShowInfo gives Ok with
  // Information, and ShowWarning gives Ok with Warning.
  const Expect expect[] = {{MsgIcon::Information, MsgButtons::YesNo},
                           {MsgIcon::Information, MsgButtons::YesNoCancel},
                           {MsgIcon::Information, MsgButtons::YesNo},
                           {MsgIcon::Information, MsgButtons::Ok},
                           {MsgIcon::Warning, MsgButtons::Ok}};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(d.boxes[i].icon, expect[i].icon) << i;
    EXPECT_EQ(d.boxes[i].buttons, expect[i].buttons) << i;
    // Every helper called in this test makes a box of kind message.
    EXPECT_EQ(d.boxes[i].kind, "message");
  }
  EXPECT_EQ(d.beeps, 2);
}

TEST(ScriptedDialogs, CommonDialogsAnswerFromTheirQueues) {
  ScriptedDialogs d;
  // Each common dialog has its own queue: a string answers input and nullopt cancels it, while a
  // path or colour answers its dialog from the front.
  d.inputs = {std::string("42"), std::nullopt};
  d.files = {std::filesystem::path("/tmp/a.txt")};
  d.colors = {0x0000FFu};
  d.printerSetups = {false};

  std::string v = "7";
  // A queued answer replaces the value passed in and makes input() return true.
  EXPECT_TRUE(dialogs().input("cap", "prompt", v));
  EXPECT_EQ(v, "42");
  v = "7";
  EXPECT_FALSE(dialogs().input("cap", "prompt", v));
  EXPECT_EQ(v, "7");  // a cancelled input leaves the value
  FileDialogRequest req;
  req.title = "Open";
  req.filter = "Text|*.txt";
  // The open-file box records the request's title as caption and its filter as text; both are
  // checked below on boxes[2].
  EXPECT_EQ(dialogs().openFile(req), std::filesystem::path("/tmp/a.txt"));
  EXPECT_EQ(dialogs().saveFile(req), std::nullopt);  // empty queue: cancelled
  EXPECT_EQ(dialogs().chooseColor(0), 0x0000FFu);
  EXPECT_EQ(dialogs().chooseColor(0), std::nullopt);
  // The font queue is never filled, so chooseFont cancels.
  EXPECT_EQ(dialogs().chooseFont(FontChoice{}), std::nullopt);

  std::vector<std::string> kinds;
  for (const auto& b : d.boxes) kinds.push_back(b.kind);
  // Every common-dialog call is recorded under its own kind, in order, whether it was answered or
  // cancelled.
  EXPECT_EQ(kinds, (std::vector<std::string>{"input", "input", "open", "save", "color", "color", "font"}));
  EXPECT_EQ(d.boxes[2].caption, "Open");
  EXPECT_EQ(d.boxes[2].text, "Text|*.txt");
  EXPECT_TRUE(d.texts().empty());  // no message box among them
}

TEST(ScriptedDialogs, NestedSeamsRestoreInOrder) {
  ScriptedDialogs outer;
  {
    // Constructing inner makes it the current seam, and destroying it hands dialogs() back to
    // outer. So outer records only the box shown after the block.
    ScriptedDialogs inner;
    ShowInfo("inner");
    EXPECT_EQ(&dialogs(), &inner);
  }
  EXPECT_EQ(&dialogs(), &outer);
  ShowInfo("outer");
  ASSERT_EQ(outer.boxes.size(), 1u);
  EXPECT_EQ(outer.boxes[0].text, "outer");
}

struct FilterCase {
  const char* system;
  const char* qt;
};

class FileFilter : public ::testing::TestWithParam<FilterCase> {};

TEST_P(FileFilter, ConvertedToQtSyntax) {
  // The system filter alternates a description and a pattern list separated by '|'. Each pair
  // becomes "description (patterns)" with ';' turned into spaces, and pairs are joined by ";;".
  EXPECT_EQ(QtFileFilter(sj(GetParam().system)).toStdString(), GetParam().qt);
}

// Spaces around patterns are trimmed, and an empty pattern and a trailing empty pair are dropped.
// A description with no patterns gives nothing, and an empty description leaves only the
// parenthesised patterns.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileFilter,
    ::testing::Values(
        FilterCase{"テキスト|*.txt", "テキスト (*.txt)"},
        FilterCase{"画像|*.jpg;*.bmp|すべて|*.*", "画像 (*.jpg *.bmp);;すべて (*.*)"},
        FilterCase{"見積書|*.QAX; *.QBX ;|", "見積書 (*.QAX *.QBX)"},
        FilterCase{"説明だけ", ""},
        FilterCase{"", ""},
        FilterCase{"|*.db", "(*.db)"}));

TEST(ScreenText, LineEndsBecomeBreaks) {
  // Each CR LF pair becomes one line break, so two pairs give two breaks; a lone CR or LF also
  // becomes one break.
  EXPECT_EQ(ScreenText(sj("保存しました。\r\n\r\n次へ")).toStdString(), "保存しました。\n\n次へ");
  EXPECT_EQ(ScreenText("a\rb\nc").toStdString(), "a\nb\nc");
  // Byte 0x5C is the yen sign on screen.
  EXPECT_EQ(ScreenText("\\100").toStdString(), "¥100");
}

// The converted title is compared as UTF-8.
TEST(Dialogs, TitleIsTheProductTitle) { EXPECT_EQ(utf8(ProductTitle()), "VELMORAN販売管理2007"); }

// ---- the standard error box

class Thrower : public QObject {
 public:
  int handled = 0;
  // User events drive the guard. User throws a std::runtime_error, User+1 throws a bare int that
  // is not a std::exception, and User+2 is handled and counted. All other events go to QObject.
  bool event(QEvent* e) override {
    if (e->type() == QEvent::User) throw std::runtime_error(sj("読み込みエラー"));
    if (e->type() == QEvent::User + 1) throw 42;
    if (e->type() == QEvent::User + 2) {
      ++handled;
      return true;
    }
    return QObject::event(e);
  }
};

TEST(ErrorGuard, ExceptionFromEventShowsBoxAndGoesOn) {
  ScriptedDialogs d;
  Thrower t;
  QEvent bad(QEvent::User), odd(static_cast<QEvent::Type>(QEvent::User + 1)),
      good(static_cast<QEvent::Type>(QEvent::User + 2));
  // GuardedNotify returns false when the handler threw, after showing a warning box; otherwise it
  // returns the handler's own result.
  EXPECT_FALSE(GuardedNotify(&t, &bad));
  EXPECT_FALSE(GuardedNotify(&t, &odd));
  EXPECT_TRUE(GuardedNotify(&t, &good));
  EXPECT_EQ(t.handled, 1);
  ASSERT_EQ(d.boxes.size(), 2u);
  EXPECT_EQ(d.texts()[0], "読み込みエラー");
  EXPECT_EQ(d.boxes[0].icon, MsgIcon::Warning);
  EXPECT_EQ(d.boxes[0].buttons, MsgButtons::Ok);
  // An exception that is not a std::exception still produces a box with some text, though that
  // text is not fixed here.
  EXPECT_FALSE(d.texts()[1].empty());
}

TEST(ErrorGuard, ExceptionFromSlotShowsBox) {
  ScriptedDialogs d;
  // A command whose slot fails, triggered from an event handler as a click would.
  QAction command;
  QObject::connect(&command, &QAction::triggered, [] { throw std::runtime_error("Error(7073)"); });
  // Clicker's User event calls trigger(), so the slot's exception unwinds through trigger() and
  // event() before it reaches GuardedNotify.
  struct Clicker : QObject {
    QAction* target = nullptr;
    bool event(QEvent* e) override {
      if (e->type() != QEvent::User) return QObject::event(e);
      target->trigger();
      return true;
    }
  } button;
  button.target = &command;
  QEvent ev(QEvent::User);
  EXPECT_FALSE(GuardedNotify(&button, &ev));
  EXPECT_EQ(d.texts(), std::vector<std::string>{"Error(7073)"});
  // The command still works afterwards.
  int ok = 0;
  // Dropping every connection removes the throwing lambda, so the next trigger runs only the
  // counting slot.
  QObject::disconnect(&command, nullptr, nullptr, nullptr);
  QObject::connect(&command, &QAction::triggered, [&] { ++ok; });
  EXPECT_TRUE(GuardedNotify(&button, &ev));
  EXPECT_EQ(ok, 1);
}

// The windows' buttons and edits: a slot that throws from a mouse click or from Return leaves
// through the widgets' own handlers to the guard, and the widget works again afterwards.
TEST(ErrorGuard, ExceptionFromAWidgetSlotShowsBoxAndTheWidgetGoesOn) {
  ScriptedDialogs d;
  QWidget window;
  auto* button = new QToolButton(&window);
  button->setGeometry(0, 0, 40, 20);
  auto* edit = new QLineEdit(&window);
  edit->setGeometry(0, 30, 80, 20);
  window.show();
  int clicks = 0, returns = 0;
  bool fail = true;
  QObject::connect(button, &QToolButton::clicked, [&] {
    ++clicks;
    if (fail) throw std::runtime_error("Error(7073)");
  });
  QObject::connect(edit, &QLineEdit::returnPressed, [&] {
    ++returns;
    if (fail) throw std::runtime_error("Read Error(112)");
  });
  auto click = [&] {
    // The press and the release both fall inside the 40x20 button. The button clicks, and so runs
    // the slot, on the release, and the lambda returns the release's result.
    const QPointF at(5, 5), global = button->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    GuardedNotify(button, &press);
    return GuardedNotify(button, &release);
  };
  auto enter = [&] {
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    return GuardedNotify(edit, &key);
  };

  EXPECT_FALSE(click());
  EXPECT_FALSE(enter());
  EXPECT_EQ(d.texts(), (std::vector<std::string>{"Error(7073)", "Read Error(112)"}));
  // The exception left during the release handling, yet the button is not left pressed.
  EXPECT_FALSE(button->isDown());

  fail = false;
  EXPECT_TRUE(click());
  EXPECT_TRUE(enter());
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(returns, 2);
  // Successful slots add no boxes; the two boxes are still those from the failing round.
  EXPECT_EQ(d.boxes.size(), 2u);
}

// Qt wraps a message wider than a share of the screen at any character, also inside a Japanese
// word: each line of the file panel's notice shows whole, and the box stays on the screen.
TEST(QtMessageBox, EachLineShowsWhole) {
  const std::string notice =
      sj("これは「VELMORAN見積書」・「VELMORAN請求書」のデータを表示します。\r\n"
         "「VELMORAN販売管理2007」のデータは「一覧」ボタンで表示して下さい。");
  // WhenModal runs the first lambda on the box that ShowInfo, called in the second lambda, puts
  // up, and reports whether it saw one.
  bool shown = test::WhenModal(
      [](QWidget* box) {
        // The label is found by the object name QMessageBox gives its text label.
        const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(label, nullptr);
        const QFontMetrics fm(label->font());
        for (const QString& line : label->text().split(QLatin1Char('\n')))
          EXPECT_LE(fm.horizontalAdvance(line), label->contentsRect().width()) << line.toStdString();
        EXPECT_LE(box->frameGeometry().width(), box->screen()->availableGeometry().width());
      },
      [&] { ShowInfo(notice); });
  EXPECT_TRUE(shown);
}

TEST(ErrorGuard, RunGuardedReportsOnlyFailures) {
  ScriptedDialogs d;
  int steps = 0;
  // RunGuarded returns true when the callable completes, and false after showing a box when it
  // throws. Each call runs its callable once, which gives three steps.
  EXPECT_TRUE(RunGuarded([&] { ++steps; }));
  EXPECT_FALSE(RunGuarded([&] { ++steps; throw std::runtime_error("Read Error(112)"); }));
  EXPECT_TRUE(RunGuarded([&] { ++steps; }));
  EXPECT_EQ(steps, 3);
  EXPECT_EQ(d.texts(), std::vector<std::string>{"Read Error(112)"});
}

}  // namespace
}  // namespace vm
