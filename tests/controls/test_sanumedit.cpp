/*
 * Drives a TSaNumEdit through real key, mouse, input-method, context-menu and clipboard events in
 * a shown form. Each test checks the stored value (Text), the text displayed, the beeps counted by
 * ScriptedDialogs and the emissions of the changed signal. Every key the field accepts emits
 * changed once and can be undone. A value written through setText or the text property is
 * sanitized the same way but emits nothing and leaves no undo. An ordinary QLineEdit follows the
 * field, so the tests can see when focus moves on.
 */
#include "controls/sanumedit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "platform/scripted_dialogs.h"
#include "platform/sjis.h"

namespace vm {
namespace {

// A form with the number field followed by an ordinary edit, the field focused.
class NumEditForm : public ::testing::Test {
 protected:
  // The form is shown and made active so key and focus events reach the field. The ASSERT ends a
  // test whose keys would otherwise land elsewhere.
  void SetUp() override {
    edit = new TSaNumEdit(&form);
    next = new QLineEdit(&form);
    next->move(0, 40);
    // Counts every changed emission, including accepted keys that leave the value as it was.
    QObject::connect(edit, &TSaNumEdit::changed, [this] { ++changes; });
    form.show();
    QApplication::setActiveWindow(&form);
    edit->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(edit->hasFocus());
  }

  // Each character is a separate key event, so refusals, beeps and changes are counted per key.
  void type(const char* keys) { QTest::keyClicks(edit, QString::fromLatin1(keys)); }
  void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(edit, k, m); }
  // displayText carries the grouping and marks, while Text holds the bare value.
  std::string shown() const { return edit->displayText().toStdString(); }

  // Declared before the form, so it is destroyed after the form and its child widgets.
  ScriptedDialogs dialogs;
  QWidget form;
  TSaNumEdit* edit = nullptr;
  QLineEdit* next = nullptr;
  int changes = 0;
};

// The limits set before typing, then the expected stored value, text displayed, beeps and changed
// emissions.
struct TypingCase {
  const char* name;
  int integerLength;
  int decimalLength;
  bool minus;
  const char* keys;
  const char* text;
  const char* shown;
  int beeps;
  int changes;
};

std::ostream& operator<<(std::ostream& os, const TypingCase& c) { return os << c.name; }

class Typing : public NumEditForm, public ::testing::WithParamInterface<TypingCase> {};

TEST_P(Typing, BuildsValueAtTheEnd) {
  const TypingCase& c = GetParam();
  edit->setIntegerLength(c.integerLength);
  edit->setDecimalLength(c.decimalLength);
  edit->setMinus(c.minus);
  type(c.keys);
  EXPECT_EQ(edit->Text(), c.text);
  EXPECT_EQ(shown(), c.shown);
  EXPECT_EQ(dialogs.beeps, c.beeps);
  EXPECT_EQ(changes, c.changes);
}

// A refused key beeps once and emits nothing. Minus toggles the sign from any position, so "25--"
// ends at "25" after four changes. "." on an empty value gives "0.". Every accepted key counts, so
// "007" gives three changes with Text "7".
INSTANTIATE_TEST_SUITE_P(
    Keys, Typing,
    ::testing::Values(
        TypingCase{"GroupsThousands", 9, 3, true, "1234", "1234", "1,234", 0, 4},
        TypingCase{"ThirdDecimalRefused", 9, 2, true, "5.123", "5.12", "5.12", 1, 4},
        TypingCase{"PointRefusedWithoutDecimals", 9, 0, true, "1.5", "15", "15", 1, 2},
        TypingCase{"TenthDigitRefused", 9, 3, true, "1234567890", "123456789", "123,456,789",
                   1, 9},
        TypingCase{"SignNotAnIntegerDigit", 3, 0, true, "-1234", "-123", "-123", 1, 4},
        TypingCase{"MinusFirst", 9, 3, true, "-25", "-25", "-25", 0, 3},
        TypingCase{"MinusToggles", 9, 3, true, "25-", "-25", "-25", 0, 3},
        TypingCase{"MinusTogglesBack", 9, 3, true, "25--", "25", "25", 0, 4},
        TypingCase{"LoneMinus", 9, 3, true, "-", "-", "-", 0, 1},
        TypingCase{"MinusRefused", 9, 3, false, "-5", "5", "5", 1, 1},
        TypingCase{"PointOnEmpty", 9, 3, true, ".", "0.", "0.", 0, 1},
        TypingCase{"PointOnLoneMinus", 9, 3, true, "-.5", "-0.5", "-0.5", 0, 3},
        TypingCase{"SecondPointRefused", 9, 3, true, "12.3.4", "12.34", "12.34", 1, 5},
        TypingCase{"LeadingZerosDropped", 9, 3, true, "007", "7", "7", 0, 3},
        TypingCase{"ZeroBeforePoint", 9, 3, true, "0.50", "0.50", "0.50", 0, 4},
        TypingCase{"CommaRefused", 9, 3, true, "1,2", "12", "12", 1, 2},
        TypingCase{"LetterRefused", 9, 3, true, "a1b", "1", "1", 2, 1},
        TypingCase{"BlankRefused", 9, 3, true, " ", "", "", 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A field built without a parent must start with these values. Its options hold the two arrow
// flags only.
TEST(TSaNumEditDefaults, AsPublished) {
  TSaNumEdit e;
  EXPECT_EQ(e.IntegerLength(), 9);
  EXPECT_EQ(e.DecimalLength(), 3);
  EXPECT_TRUE(e.Minus());
  EXPECT_TRUE(e.Comma());
  EXPECT_FALSE(e.DecimalFixed());
  EXPECT_FALSE(e.IntegerFixed());
  EXPECT_TRUE(e.ErrorBeep());
  EXPECT_FALSE(e.EnterFocusMove());
  EXPECT_FALSE(e.ArrowFocusMove());
  EXPECT_TRUE(e.AutoSelect());
  EXPECT_TRUE(e.HideSelection());
  EXPECT_FALSE(e.ImageCopy());
  EXPECT_FALSE(e.ReadOnly());
  EXPECT_TRUE(e.TabStop());
  EXPECT_EQ(e.Options(), TSaNumEditOptions(eoArrowUp) | eoArrowDown);
  EXPECT_EQ(e.Alignment(), Qt::AlignRight);
  EXPECT_EQ(e.VertAlignment(), taVCenter);
  EXPECT_EQ(e.width(), 121);
  EXPECT_EQ(e.Text(), "");
}

// With ErrorBeep off, the refused ".", "a" and "," and the Return that moves no focus are all
// silent. With ErrorBeep on, that Return beeps.
TEST_F(NumEditForm, RefusedKeysAreSilentWithoutErrorBeep) {
  edit->setErrorBeep(false);
  edit->setDecimalLength(0);
  type("1.a,");
  key(Qt::Key_Return);
  EXPECT_EQ(edit->Text(), "1");
  EXPECT_EQ(dialogs.beeps, 0);
}

// Read-only refuses even the keys it would refuse anyway without beeping, and emits no change.
TEST_F(NumEditForm, ReadOnlySwallowsEverything) {
  edit->setText("12");
  edit->setReadOnly(true);
  type("34-.a");
  key(Qt::Key_Backspace);
  key(Qt::Key_Return);
  EXPECT_EQ(edit->Text(), "12");
  EXPECT_EQ(dialogs.beeps, 0);
  EXPECT_EQ(changes, 0);
}

struct BackCase {
  const char* before;
  const char* after;
  int changes;
};

// A point left dangling goes with the digit after it, so "12.5" becomes "12" rather than "12.".
// Backspace on an empty value emits nothing. Delete on "77" also takes one digit.
TEST_F(NumEditForm, BackspaceRemovesLastCharacterAndDanglingPoint) {
  const BackCase cases[] = {
      {"12.5", "12", 1}, {"0.5", "0", 1}, {"-5", "-", 1}, {"123", "12", 1}, {"", "", 0},
  };
  for (const BackCase& c : cases) {
    edit->setText(c.before);
    changes = 0;
    key(Qt::Key_Backspace);
    EXPECT_EQ(edit->Text(), c.after) << c.before;
    EXPECT_EQ(changes, c.changes) << c.before;
  }
  edit->setText("77");
  key(Qt::Key_Delete);
  EXPECT_EQ(edit->Text(), "7");
}

// Ctrl+A selects the displayed text with its grouping. Left clears the selection. Shift+Right
// selects the whole value rather than one character, as the Backspace that follows empties it.
TEST_F(NumEditForm, SelectionIsAllOrNothing) {
  edit->setText("1234");
  EXPECT_FALSE(edit->hasSelection());
  key(Qt::Key_A, Qt::ControlModifier);
  EXPECT_TRUE(edit->hasSelection());
  EXPECT_EQ(edit->selectedText().toStdString(), "1,234");
  key(Qt::Key_Left);
  EXPECT_FALSE(edit->hasSelection());
  key(Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_TRUE(edit->hasSelection());
  key(Qt::Key_Backspace);
  EXPECT_EQ(edit->Text(), "");
  EXPECT_FALSE(edit->hasSelection());
}

// Undo gives "" rather than "123", because the value written by setText left no undo state.
TEST_F(NumEditForm, TypingOverSelectionReplacesAndUndoesToEmpty) {
  edit->setText("123");
  edit->SelectAll();
  type("4");
  EXPECT_EQ(edit->Text(), "4");
  edit->UndoEdit();
  EXPECT_EQ(edit->Text(), "");
}

// Undo is a single swap. The first undo returns "1" selected, and the second restores "12". That
// makes four changes: two keys and two undos.
TEST_F(NumEditForm, UndoSwapsAndSecondUndoRedoes) {
  EXPECT_FALSE(edit->undoAvailable());
  type("12");
  edit->UndoEdit();
  EXPECT_EQ(edit->Text(), "1");
  EXPECT_TRUE(edit->hasSelection());
  edit->UndoEdit();
  EXPECT_EQ(edit->Text(), "12");
  EXPECT_EQ(changes, 4);
}

// A std::string_view write takes CP932 bytes, and the QString and property writes take Unicode.
// All are cut to 2 decimals, emit no change and leave undo unavailable.
TEST_F(NumEditForm, WritingTextFiresNoChangeAndKeepsUndo) {
  edit->setDecimalLength(2);
  const struct {
    std::string written;
    const char* text;
  } cases[] = {
      {"1,234", "1234"}, {sj("１２"), "12"}, {"5.129", "5.12"}, {"0012", "12"},
      {"1234567890", ""}, {"-", "-"},        {"x", ""},
  };
  for (const auto& c : cases) {
    edit->setText(std::string_view(c.written));
    EXPECT_EQ(edit->Text(), c.text) << utf8(c.written);
    EXPECT_EQ(edit->text().toStdString(), c.text);
  }
  edit->setText(QString::fromUtf8("３．５"));
  EXPECT_EQ(edit->Text(), "3.5");
  edit->setProperty("text", QString("77.777"));
  EXPECT_EQ(edit->Text(), "77.77");
  EXPECT_EQ(changes, 0);
  EXPECT_FALSE(edit->undoAvailable());
}

// A limit change resanitizes the stored value at once. One decimal cuts "12345.678" to "12345.6".
// Four integer digits empty it, since five are held. Turning minus off empties "-5".
TEST_F(NumEditForm, LimitChangesResanitiseTheValue) {
  edit->setText("12345.678");
  edit->setDecimalLength(1);
  EXPECT_EQ(edit->Text(), "12345.6");
  edit->setIntegerLength(4);
  EXPECT_EQ(edit->Text(), "");
  edit->setText("-5");
  edit->setMinus(false);
  EXPECT_EQ(edit->Text(), "");
  edit->setDecimalLength(-1);  // ignored
  EXPECT_EQ(edit->DecimalLength(), 1);
}

// A mark shows only around a value, so an empty value shows nothing. Fixed decimals change only
// the display, and Text stays "1500".
TEST_F(NumEditForm, MarksAndFixedFormats) {
  edit->setLeftMark("\\");  // the yen mark
  EXPECT_EQ(edit->displayText(), QString());
  edit->setText("1500");
  EXPECT_EQ(edit->displayText(), QString::fromUtf8("¥1,500"));
  edit->setRightMark(")");
  edit->setLeftMark("(");
  EXPECT_EQ(shown(), "(1,500)");
  EXPECT_EQ(edit->cursorPosition(), 6);  // the caret stands after the value, before the mark
  edit->setComma(false);
  EXPECT_EQ(shown(), "(1500)");
  edit->setLeftMark("");
  edit->setRightMark("");
  edit->setDecimalLength(2);
  edit->setDecimalFixed(true);
  EXPECT_EQ(shown(), "1500.00");
  EXPECT_EQ(edit->Text(), "1500");
}

// A commit string is taken character by character like keys: five characters, five changes, and
// the trailing minus toggles the sign. A commit that is no part of a number beeps once.
TEST_F(NumEditForm, FullWidthInputMethodCommitArrivesAsDigits) {
  QInputMethodEvent commit;
  commit.setCommitString(QString::fromUtf8("１２．５－"));
  QApplication::sendEvent(edit, &commit);
  EXPECT_EQ(edit->Text(), "-12.5");
  EXPECT_EQ(changes, 5);
  QInputMethodEvent other;
  other.setCommitString(QString::fromUtf8("あ"));
  QApplication::sendEvent(edit, &other);
  EXPECT_EQ(edit->Text(), "-12.5");
  EXPECT_EQ(dialogs.beeps, 1);
}

// The key code is 0, so the event's text alone carries the digit.
TEST_F(NumEditForm, FullWidthKeyTextArrivesAsDigit) {
  QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf8("７"));
  QApplication::sendEvent(edit, &press);
  EXPECT_EQ(edit->Text(), "7");
}

// The same field is refocused for each case. Return without EnterFocusMove beeps only when
// ErrorBeep is on.
TEST_F(NumEditForm, EnterMovesFocusOnlyWhenAsked) {
  struct {
    bool enterFocusMove;
    bool errorBeep;
    bool moved;
    int beeps;
  } const cases[] = {{true, true, true, 0}, {false, true, false, 1}, {false, false, false, 0}};
  for (const auto& c : cases) {
    edit->setFocus(Qt::OtherFocusReason);
    dialogs.beeps = 0;
    edit->setEnterFocusMove(c.enterFocusMove);
    edit->setErrorBeep(c.errorBeep);
    key(Qt::Key_Return);
    EXPECT_EQ(next->hasFocus(), c.moved);
    EXPECT_EQ(dialogs.beeps, c.beeps);
  }
}

// The default options include eoArrowDown, yet Down moves focus only once ArrowFocusMove is set.
TEST_F(NumEditForm, DownMovesFocusOnlyWithArrowFocusMove) {
  key(Qt::Key_Down);
  EXPECT_TRUE(edit->hasFocus());
  edit->setArrowFocusMove(true);
  key(Qt::Key_Down);
  EXPECT_TRUE(next->hasFocus());
}

// A lone minus is dropped when focus leaves, unless eoMinusOnly is set.
TEST_F(NumEditForm, LoneMinusGoesWhenFocusLeaves) {
  type("-");
  next->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(edit->Text(), "");
  edit->setFocus(Qt::TabFocusReason);
  edit->setOptions(edit->Options() | eoMinusOnly);
  type("-");
  next->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(edit->Text(), "-");
}

// Tab focus selects the whole value only while AutoSelect is on, and leaving clears the selection.
TEST_F(NumEditForm, FocusSelectsAllAndLeavingDropsSelection) {
  edit->setText("42");
  next->setFocus(Qt::TabFocusReason);
  edit->setFocus(Qt::TabFocusReason);
  EXPECT_TRUE(edit->hasSelection());
  next->setFocus(Qt::TabFocusReason);
  EXPECT_FALSE(edit->hasSelection());
  edit->setAutoSelect(false);
  edit->setFocus(Qt::TabFocusReason);
  EXPECT_FALSE(edit->hasSelection());
}

// Focus taken by a single click selects nothing, even with AutoSelect on. A double click selects
// all.
TEST_F(NumEditForm, ClickDropsSelectionDoubleClickSelectsAll) {
  edit->setText("42");
  next->setFocus(Qt::TabFocusReason);
  QTest::mouseClick(edit, Qt::LeftButton);
  EXPECT_TRUE(edit->hasFocus());
  EXPECT_FALSE(edit->hasSelection());
  QTest::mouseDClick(edit, Qt::LeftButton);
  EXPECT_TRUE(edit->hasSelection());
}

// Texts are compared in CP932 and separators are written as "-", so both the order and the wording
// are checked.
TEST_F(NumEditForm, ContextMenuHasTheSixTexts) {
  std::vector<std::string> texts;
  for (QAction* a : edit->ownMenu()->actions()) {
    texts.push_back(a->isSeparator() ? "-" : toSjis(a->text()));
  }
  const std::vector<std::string> expected = {
      sj("元に戻す(&U)"), "-", sj("切り取り(&T)"), sj("コピー(&C)"), sj("貼り付け(&P)"),
      sj("削除(&D)"),     "-", sj("すべて選択(&A)")};
  EXPECT_EQ(texts, expected);
}

// Finds a menu action by its text compared in CP932, or returns nullptr when none matches.
QAction* item(TSaNumEdit* e, const char* utf8Text) {
  for (QAction* a : e->ownMenu()->actions()) {
    if (toSjis(a->text()) == sj(utf8Text)) return a;
  }
  return nullptr;
}

// PopupOpening sets the enabled states. With no selection, Cut and Delete are off, and Undo is off
// because setText left no undo. Paste is on because the clipboard holds text. Once all is
// selected, Copy turns on and Select all turns off. Read-only turns Undo and Paste off.
TEST_F(NumEditForm, ContextMenuItemsFollowTheState) {
  QGuiApplication::clipboard()->setText("9");
  edit->setText("1234");
  edit->PopupOpening();
  EXPECT_FALSE(item(edit, "元に戻す(&U)")->isEnabled());
  EXPECT_FALSE(item(edit, "切り取り(&T)")->isEnabled());
  EXPECT_FALSE(item(edit, "削除(&D)")->isEnabled());
  EXPECT_TRUE(item(edit, "貼り付け(&P)")->isEnabled());
  EXPECT_TRUE(item(edit, "すべて選択(&A)")->isEnabled());

  edit->SelectAll();
  edit->PopupOpening();
  EXPECT_TRUE(item(edit, "コピー(&C)")->isEnabled());
  EXPECT_FALSE(item(edit, "すべて選択(&A)")->isEnabled());
  item(edit, "削除(&D)")->trigger();
  EXPECT_EQ(edit->Text(), "");
  EXPECT_EQ(changes, 1);

  edit->setReadOnly(true);
  edit->PopupOpening();
  EXPECT_FALSE(item(edit, "元に戻す(&U)")->isEnabled());
  EXPECT_FALSE(item(edit, "貼り付け(&P)")->isEnabled());
}

// Copy with nothing selected leaves the clipboard alone. A plain copy gives Text without grouping,
// while ImageCopy gives the displayed text with mark and commas. Ctrl+X cuts the selection still
// standing and emits one change.
TEST_F(NumEditForm, CopyGivesValueOrImage) {
  QClipboard* clip = QGuiApplication::clipboard();
  edit->setText("1234.5");
  clip->setText("unchanged");
  key(Qt::Key_C, Qt::ControlModifier);  // nothing selected
  EXPECT_EQ(clip->text(), "unchanged");
  edit->SelectAll();
  key(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(clip->text(), "1234.5");
  edit->setImageCopy(true);
  edit->setLeftMark("\\");
  edit->SelectAll();
  edit->CopyToClipboard();
  EXPECT_EQ(clip->text(), QString::fromUtf8("¥1,234.5"));
  key(Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(edit->Text(), "");
  EXPECT_EQ(changes, 1);
}

// A paste is taken whole or not at all: what cannot be taken whole (a character that is no part
// of a number, more digits than the field takes) beeps and leaves the value as it was.
TEST_F(NumEditForm, PasteTakesTheNumberWholeOrNothing) {
  // Without a selection the paste is appended. So "12" plus "-5" is no number and is refused, and
  // "0" plus "07" gives "007", stored as "7". Blanks and the line end around a copied cell are
  // trimmed.
  QClipboard* clip = QGuiApplication::clipboard();
  const struct {
    const char* before;
    bool selected;
    const char* pasted;  // UTF-8
    const char* after;
    bool taken;
  } cases[] = {
      {"", false, "1,234", "1234", true},
      {"12", false, "３４", "1234", true},
      {"12", true, "５.５", "5.5", true},
      {"12", true, " 20800\r\n", "20800", true},  // a cell copied from a sheet
      {"12", false, "abc", "12", false},
      {"12", false, "3abc", "12", false},
      {"12", false, "-5", "12", false},
      {"5", false, ".1234", "5", false},  // a fourth decimal
      {"", false, "¥1,234", "", false},
      {"20800", false, "1234567890", "20800", false},
      {"20800", true, "123456789012345678901234567890", "20800", false},
      {"0", false, "07", "7", true},
  };
  for (const auto& c : cases) {
    edit->setText(c.before);
    if (c.selected) edit->SelectAll();
    clip->setText(QString::fromUtf8(c.pasted));
    changes = 0;
    dialogs.beeps = 0;
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->Text(), c.after) << c.pasted;
    // The selection survives only a refused paste.
    EXPECT_EQ(edit->hasSelection(), c.selected && !c.taken) << c.pasted;
    EXPECT_EQ(changes, c.taken ? 1 : 0) << c.pasted;
    EXPECT_EQ(dialogs.beeps, c.taken ? 0 : 1) << c.pasted;
  }
  // The last taken paste replaced "0", so undo returns to "0".
  edit->UndoEdit();
  EXPECT_EQ(edit->Text(), "0");
}

// Where refused keys are silent (the grid's editors), a refused paste is still heard; undo still
// takes back the last change that was taken.
TEST_F(NumEditForm, RefusedPasteFromTheMenuBeepsAndKeepsUndo) {
  // Even with ErrorBeep off, the refused paste beeps, and undo still goes back to before the typed
  // 0.
  edit->setErrorBeep(false);
  edit->setText("2080");
  type("0");
  ASSERT_EQ(edit->Text(), "20800");
  QGuiApplication::clipboard()->setText("123456789012345678901234567890");
  bool picked = false;
  // The menu blocks in its own event loop, so the timer fires inside that loop. picked makes it
  // click Paste only once.
  QTimer whileOpen;  // the menu runs its own loop
  QObject::connect(&whileOpen, &QTimer::timeout, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu || picked) return;
    picked = true;
    const QPoint at = menu->actionGeometry(item(edit, "貼り付け(&P)")).center();
    QTest::mouseMove(menu, at);
    QTest::mouseClick(menu, Qt::LeftButton, {}, at);
  });
  whileOpen.start(5);
  const QPoint at = edit->rect().center();
  QTest::mouseMove(edit, at);
  QTest::mouseClick(edit, Qt::RightButton, {}, at);
  // The context menu event opens the menu, and the test continues only after the timer's click
  // closes it.
  QContextMenuEvent menu(QContextMenuEvent::Mouse, at, edit->mapToGlobal(at));
  QApplication::sendEvent(edit, &menu);
  ASSERT_TRUE(picked);
  EXPECT_EQ(edit->Text(), "20800");
  EXPECT_EQ(dialogs.beeps, 1);
  EXPECT_EQ(changes, 1);  // the typed 0 only
  edit->UndoEdit();
  EXPECT_EQ(edit->Text(), "2080");
}

// With auto size off and room for about "0,000", digits that would overflow the visible width are
// refused with a beep, so fewer than nine are stored and the display fits.
TEST_F(NumEditForm, InputStopRefusesWhatDoesNotFit) {
  edit->setOptions(edit->Options() | eoORInputStop);
  edit->setAutoSize(false);
  edit->resize(edit->fontMetrics().horizontalAdvance("0,000") + 16, 24);
  type("123456789");
  EXPECT_LT(edit->Text().size(), 9u);
  EXPECT_GT(dialogs.beeps, 0);
  EXPECT_LT(edit->fontMetrics().horizontalAdvance(edit->displayText()), edit->width());
}

}  // namespace
}  // namespace vm
