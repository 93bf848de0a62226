// Text fields take in only what CP932 holds, by every way a text comes in, and a one-line field no
// line break or tab; a character the files give back as another is taken as that other at once;
// text the program writes stays as written. Ctrl+Z takes back what came in as one step, in a
// one-line field and in a multi-line one alike.
#include "platform/textentry.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <gtest/gtest.h>

#include "platform/scripted_dialogs.h"
#include "platform/sjis.h"
#include "support/context_menu.h"

namespace vm {
namespace {

enum class Way { CtrlV, ShiftInsert, Menu, Drop, InputMethod, Typed };
// ComboBox is the editable combo box as the keyboard reaches it: keys and the input method go to
// the box, which hands them to its line edit; the mouse reaches the line edit, as with Combo.
// Rich is a multi-line field as a QTextEdit.
enum class Field { Line, Combo, Memo, ComboBox, Rich };

const char* Name(Way w) {
  switch (w) {
    case Way::CtrlV: return "CtrlV";
    case Way::ShiftInsert: return "ShiftInsert";
    case Way::Menu: return "Menu";
    case Way::Drop: return "Drop";
    case Way::InputMethod: return "InputMethod";
    case Way::Typed: return "Typed";
  }
  return "?";
}
const char* Name(Field f) {
  switch (f) {
    case Field::Line: return "Line";
    case Field::Combo: return "Combo";
    case Field::Memo: return "Memo";
    case Field::ComboBox: return "ComboBox";
    case Field::Rich: return "Rich";
  }
  return "?";
}
void PrintTo(Field f, std::ostream* os) { *os << Name(f); }
void PrintTo(Way w, std::ostream* os) { *os << Name(w); }

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Drags a text from another program over the field and drops it at the field's end.
void Drop(QWidget* target, const QString& text) {
  QMimeData data;
  data.setText(text);
  const QPointF at(target->width() - 4, target->height() / 2);
  QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &move);
  QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
}

class EntryForm : public ::testing::Test {
 protected:
  void SetUp() override {
    form.resize(400, 400);
    line = new QLineEdit(&form);
    line->setGeometry(10, 10, 300, 24);
    combo = new QComboBox(&form);
    combo->setEditable(true);
    combo->setGeometry(10, 50, 300, 24);
    memo = new QPlainTextEdit(&form);
    memo->setGeometry(10, 90, 300, 150);
    rich = new QTextEdit(&form);
    rich->setGeometry(10, 250, 300, 120);
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  }

  QWidget* Focused(Field f) const {
    if (f == Field::Line) return line;
    if (f == Field::Combo) return combo->lineEdit();
    if (f == Field::ComboBox) return combo;
    return f == Field::Rich ? static_cast<QWidget*>(rich) : memo;
  }
  // Where the mouse reaches the field.
  QWidget* Pointed(Field f) const {
    if (f == Field::Memo) return memo->viewport();
    if (f == Field::Rich) return rich->viewport();
    if (f == Field::ComboBox) return combo->lineEdit();
    return Focused(f);
  }
  QString Text(Field f) const {
    if (f == Field::Line) return line->text();
    if (f == Field::Rich) return rich->toPlainText();
    return f == Field::Memo ? memo->toPlainText() : combo->currentText();
  }

  // Clicks into the field behind its text, as a hand does, unless it holds the focus already.
  void ClickIn(Field f) {
    QWidget* at = Pointed(f);
    const QPoint end(at->width() - 4, at->height() - 4);
    QTest::mouseMove(at, end);
    QTest::mouseClick(at, Qt::LeftButton, {}, end);
  }

  void Enter(Field f, Way way, const QString& text) {
    QWidget* w = Focused(f);
    if (!w->hasFocus()) ClickIn(f);
    switch (way) {
      case Way::CtrlV:
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
        break;
      case Way::ShiftInsert:
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(w, Qt::Key_Insert, Qt::ShiftModifier);
        break;
      case Way::Menu:
        QGuiApplication::clipboard()->setText(text);
        EXPECT_TRUE(test::PickFromContextMenu(Pointed(f)));
        break;
      case Way::Drop:
        Drop(Pointed(f), text);
        break;
      case Way::InputMethod: {
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(w, &commit);
        break;
      }
      case Way::Typed:
        // One key a character, carrying its text (keyClicks takes Latin-1 only).
        for (const QChar c : text) QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
        break;
    }
  }

  ScriptedDialogs dialogs;
  QWidget form;
  QLineEdit* line = nullptr;
  QComboBox* combo = nullptr;
  QPlainTextEdit* memo = nullptr;
  QTextEdit* rich = nullptr;
};

class EveryWayIn : public EntryForm, public ::testing::WithParamInterface<std::tuple<Field, Way>> {};

TEST_P(EveryWayIn, CharactersCp932LacksAreRefusedWithABeepAndTheRestTaken) {
  const auto [field, way] = GetParam();
  Enter(field, way, U("𠮷野家😀ビル"));
  EXPECT_EQ(Text(field), U("野家ビル"));
  EXPECT_EQ(dialogs.beeps, 1);
  // Text CP932 holds, the yen sign among it, comes in whole and silently.
  Enter(field, way, U("¥1,000"));
  EXPECT_EQ(Text(field), U("野家ビル¥1,000"));
  EXPECT_EQ(dialogs.beeps, 1);
}

TEST_P(EveryWayIn, OneLineFieldTakesUpToTheFirstLineBreakAndATabAsASpace) {
  const auto [field, way] = GetParam();
  Enter(field, way, U("港区\t芝"));
  Enter(field, way, U("東京都\r\n港区\t芝"));
  if (field == Field::Memo) {
    EXPECT_EQ(Text(field), U("港区\t芝東京都\n港区\t芝"));  // many lines, tabs as they are
  } else {
    EXPECT_EQ(Text(field), U("港区 芝東京都"));
  }
  EXPECT_EQ(dialogs.beeps, 0);
}

INSTANTIATE_TEST_SUITE_P(
    FieldsAndWays, EveryWayIn,
    ::testing::Combine(::testing::Values(Field::Line, Field::Combo, Field::Memo),
                       ::testing::Values(Way::CtrlV, Way::ShiftInsert, Way::Menu, Way::Drop, Way::InputMethod)),
    [](const auto& info) {
      return std::string(Name(std::get<0>(info.param))) + "_" + Name(std::get<1>(info.param));
    });

TEST_F(EntryForm, PasteOverASelectionReplacesItWithWhatIsTaken) {
  line->setText(U("東京都港区"));
  ClickIn(Field::Line);
  line->setSelection(3, 2);  // 港区, as a drag over it selects it
  Enter(Field::Line, Way::CtrlV, U("港😀区\n芝"));
  EXPECT_EQ(line->text(), U("東京都港区"));
  EXPECT_EQ(line->cursorPosition(), 5);
  EXPECT_EQ(dialogs.beeps, 1);
}

// What the program writes into a field (a record read back, damaged or not) is shown as it is;
// only what the user then adds is looked at.
TEST_F(EntryForm, TextTheProgramWritesStaysAsWritten) {
  const QString read = U("東京都\n港区\t𠮷\uFFFD");
  line->setText(read);
  combo->setEditText(read);
  memo->setPlainText(read);
  EXPECT_EQ(line->text(), read);
  EXPECT_EQ(combo->currentText(), read);
  EXPECT_EQ(memo->toPlainText(), read);
  EXPECT_EQ(dialogs.beeps, 0);
  Enter(Field::Line, Way::CtrlV, U("芝😀"));
  EXPECT_EQ(line->text(), read + U("芝"));
  EXPECT_EQ(dialogs.beeps, 1);
}

TEST_F(EntryForm, UndoTakesBackATakenPasteInTheMemo) {
  Enter(Field::Memo, Way::CtrlV, U("a😀b"));
  ASSERT_EQ(memo->toPlainText(), U("ab"));
  QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(memo->toPlainText(), QString());
}

// ---------------------------------------------------------------- undo

// What comes into a field and what the field takes of it.
struct Incoming {
  const char* name;
  const char* text;
  const char* taken;
  int beeps;
};
const Incoming kTwoLookAlikes = {"LookAlikes", "\\‾", "¥~", 0};
const Incoming kOneRefused = {"Refused", "a한b", "ab", 1};
const Incoming kTwoLines = {"LineBreak", "x\r\ny", "x", 0};
// A multi-line field keeps its line breaks, a next-line mark as one; a character beyond the plane
// or an object mark is refused.
const Incoming kBeyondThePlane = {"BeyondThePlane", "a𠮷\\b", "a¥b", 1};
const Incoming kLineBreaks = {"LineBreaks", "x\r\ny\u0085z", "x\ny\nz", 0};
const Incoming kObjectMark = {"ObjectMark", "x\uFFFCy", "xy", 1};
void PrintTo(const Incoming& in, std::ostream* os) { *os << in.name; }

class FieldUndo : public EntryForm {
 protected:
  void Key(Field f, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(Focused(f), key, mods);
  }
  void Undo(Field f) { Key(f, Qt::Key_Z, Qt::ControlModifier); }
  QLineEdit* Edit(Field f) const { return f == Field::Line ? line : combo->lineEdit(); }
  bool OneLine(Field f) const { return f == Field::Line || f == Field::ComboBox; }
  int Caret(Field f) const {
    if (OneLine(f)) return Edit(f)->cursorPosition();
    return (f == Field::Memo ? memo->textCursor() : rich->textCursor()).position();
  }
  void Select(Field f, int start, int length) {
    if (OneLine(f)) {
      Edit(f)->setSelection(start, length);
      return;
    }
    QTextCursor c = f == Field::Memo ? memo->textCursor() : rich->textCursor();
    c.setPosition(start);
    c.setPosition(start + length, QTextCursor::KeepAnchor);
    if (f == Field::Memo) memo->setTextCursor(c);
    else rich->setTextCursor(c);
  }
  // Typed text, and a step of its own ended by the cursor moving off and back.
  void TypedStep(Field f, const QString& text) {
    Enter(f, Way::Typed, text);
    Key(f, Qt::Key_Left);
    Key(f, Qt::Key_Right);
  }
};

class UndoEveryWayIn : public FieldUndo,
                       public ::testing::WithParamInterface<std::tuple<Field, Way, Incoming>> {};

// The field takes back what came in as one step, what it took of it, and keeps the steps before;
// both redo keys put the taken text back, the caret after it.
TEST_P(UndoEveryWayIn, TakesBackWhatCameInAsOneStep) {
  const auto [field, way, in] = GetParam();
  TypedStep(field, U("ABC"));
  Enter(field, way, U(in.text));
  const QString taken = U("ABC") + U(in.taken);
  ASSERT_EQ(Text(field), taken);
  EXPECT_EQ(dialogs.beeps, in.beeps);
  Undo(field);
  EXPECT_EQ(Text(field), U("ABC"));
  Key(field, Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(Text(field), taken);
  EXPECT_EQ(Caret(field), taken.size());
  Undo(field);
  Key(field, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(Text(field), taken);
  EXPECT_EQ(Caret(field), taken.size());
  Undo(field);
  Undo(field);
  EXPECT_EQ(Text(field), QString());
  EXPECT_EQ(dialogs.beeps, in.beeps);
}

std::string UndoCaseName(const ::testing::TestParamInfo<std::tuple<Field, Way, Incoming>>& info) {
  return std::string(Name(std::get<0>(info.param))) + "_" + Name(std::get<1>(info.param)) + "_" +
         std::get<2>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(PastedDroppedCommitted, UndoEveryWayIn,
                         ::testing::Combine(::testing::Values(Field::Line, Field::ComboBox),
                                            ::testing::Values(Way::CtrlV, Way::ShiftInsert, Way::Menu, Way::Drop,
                                                              Way::InputMethod),
                                            ::testing::Values(kTwoLookAlikes, kOneRefused, kTwoLines)),
                         UndoCaseName);
// Typed into a multi-line field, a text joins the typing before it, as Qt has it: see UndoTyping.
INSTANTIATE_TEST_SUITE_P(MultiLine, UndoEveryWayIn,
                         ::testing::Combine(::testing::Values(Field::Memo, Field::Rich),
                                            ::testing::Values(Way::CtrlV, Way::ShiftInsert, Way::Menu, Way::Drop,
                                                              Way::InputMethod),
                                            ::testing::Values(kTwoLookAlikes, kBeyondThePlane, kLineBreaks,
                                                              kObjectMark)),
                         UndoCaseName);
// A line break typed is no character; the field types nothing for it, with or without the guard.
INSTANTIATE_TEST_SUITE_P(Typed, UndoEveryWayIn,
                         ::testing::Combine(::testing::Values(Field::Line, Field::ComboBox),
                                            ::testing::Values(Way::Typed),
                                            ::testing::Values(kTwoLookAlikes, kOneRefused)),
                         UndoCaseName);

class FieldAndWayUndo : public FieldUndo, public ::testing::WithParamInterface<std::tuple<Field, Way>> {};
std::string FieldAndWayName(const ::testing::TestParamInfo<std::tuple<Field, Way>>& info) {
  return std::string(Name(std::get<0>(info.param))) + "_" + Name(std::get<1>(info.param));
}

class UndoNothingTaken : public FieldAndWayUndo {};

// Nothing taken leaves no step behind: Ctrl+Z takes back the step before.
TEST_P(UndoNothingTaken, LeavesNoStepBehind) {
  const auto [field, way] = GetParam();
  TypedStep(field, U("ABC"));
  Enter(field, way, U("한😀"));
  EXPECT_EQ(Text(field), U("ABC"));
  EXPECT_EQ(dialogs.beeps, 1);
  Undo(field);
  EXPECT_EQ(Text(field), QString());
}

INSTANTIATE_TEST_SUITE_P(FieldsAndWays, UndoNothingTaken,
                         ::testing::Combine(::testing::Values(Field::Line, Field::ComboBox, Field::Memo, Field::Rich),
                                            ::testing::Values(Way::CtrlV, Way::ShiftInsert, Way::Menu, Way::Drop,
                                                              Way::InputMethod, Way::Typed)),
                         FieldAndWayName);

class UndoAfterAPaste : public FieldAndWayUndo {};

// Typing after a paste is a step of its own, as after any paste.
TEST_P(UndoAfterAPaste, TypingAfterItIsAStepOfItsOwn) {
  const auto [field, way] = GetParam();
  Enter(field, Way::Typed, U("ABC"));
  Enter(field, way, U("\\‾"));
  Enter(field, Way::Typed, U("D"));
  ASSERT_EQ(Text(field), U("ABC¥~D"));
  Undo(field);
  EXPECT_EQ(Text(field), U("ABC¥~"));
  Undo(field);
  EXPECT_EQ(Text(field), U("ABC"));
  Undo(field);
  EXPECT_EQ(Text(field), QString());
}

INSTANTIATE_TEST_SUITE_P(FieldsAndWays, UndoAfterAPaste,
                         ::testing::Combine(::testing::Values(Field::Line, Field::ComboBox),
                                            ::testing::Values(Way::CtrlV, Way::ShiftInsert, Way::Menu)),
                         FieldAndWayName);

class UndoTyping : public FieldUndo, public ::testing::WithParamInterface<Field> {};

// "\" typed among other keys is part of the typing, which Ctrl+Z takes back whole; both redo keys
// put it back.
TEST_P(UndoTyping, LookAlikeTypedIsPartOfTheTypingsStep) {
  const Field field = GetParam();
  Enter(field, Way::Typed, U("ABC\\D"));
  ASSERT_EQ(Text(field), U("ABC¥D"));
  Undo(field);
  EXPECT_EQ(Text(field), QString());
  Key(field, Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(Text(field), U("ABC¥D"));
  Undo(field);
  Key(field, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(Text(field), U("ABC¥D"));
  EXPECT_EQ(dialogs.beeps, 0);
}

// A refused character typed over a selection removes it, as typing does, and Ctrl+Z gives it back.
TEST_P(UndoTyping, RefusedKeyOverASelectionRemovesItAsOneStep) {
  const Field field = GetParam();
  TypedStep(field, U("ABCD"));
  Select(field, 1, 2);
  Enter(field, Way::Typed, U("한"));
  EXPECT_EQ(Text(field), U("AD"));
  EXPECT_EQ(dialogs.beeps, 1);
  Undo(field);
  EXPECT_EQ(Text(field), U("ABCD"));
}

INSTANTIATE_TEST_SUITE_P(Fields, UndoTyping, ::testing::Values(Field::Line, Field::ComboBox, Field::Memo, Field::Rich),
                         [](const auto& info) { return std::string(Name(info.param)); });

class UndoInAMultiLineField : public FieldUndo, public ::testing::WithParamInterface<Field> {};

// What the program wrote, a character CP932 lacks among it, comes back whole and silently when
// Ctrl+Z takes back its removal: it is what the field held, not something coming in.
TEST_P(UndoInAMultiLineField, GivesBackWhatTheProgramWrote) {
  const Field field = GetParam();
  const QString read = U("港𠮷区\n芝");
  if (field == Field::Memo) memo->setPlainText(read);
  else rich->setPlainText(read);
  ClickIn(field);
  Select(field, 0, int(read.size()));
  Key(field, Qt::Key_Delete);
  ASSERT_EQ(Text(field), QString());
  Undo(field);
  EXPECT_EQ(Text(field), read);
  Key(field, Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(Text(field), QString());
  EXPECT_EQ(dialogs.beeps, 0);
}

INSTANTIATE_TEST_SUITE_P(Fields, UndoInAMultiLineField, ::testing::Values(Field::Memo, Field::Rich),
                         [](const auto& info) { return std::string(Name(info.param)); });

// Rich text pasted into a field that takes rich text keeps its look, and what it holds is taken
// as any text is, as one step.
TEST_F(FieldUndo, RichTextPastedIsTakenWithItsLookAsOneStep) {
  Enter(Field::Rich, Way::Typed, U("ABC"));
  auto* data = new QMimeData;
  data->setHtml(U("<b>a𠮷\\b</b>"));
  data->setText(U("a𠮷\\b"));
  QGuiApplication::clipboard()->setMimeData(data);
  Key(Field::Rich, Qt::Key_V, Qt::ControlModifier);
  ASSERT_EQ(Text(Field::Rich), U("ABCa¥b"));
  EXPECT_EQ(dialogs.beeps, 1);
  QTextCursor bold = rich->textCursor();
  bold.setPosition(5);
  EXPECT_EQ(bold.charFormat().fontWeight(), QFont::Bold);
  Undo(Field::Rich);
  EXPECT_EQ(Text(Field::Rich), U("ABC"));
  Key(Field::Rich, Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(Text(Field::Rich), U("ABCa¥b"));
  EXPECT_EQ(Caret(Field::Rich), 6);
  EXPECT_EQ(dialogs.beeps, 1);
}

// ---------------------------------------------------------------- characters stored as others

// Characters CP932 stores in the bytes of another: a reload shows the other, so a field takes
// the other at once, silently and in its place.
struct LookAlike {
  const char* name;
  char16_t typed;
  char16_t stored;
};
const LookAlike kLookAlikes[] = {
    {"Backslash", 0x005C, 0x00A5},           // "\" as "¥" (byte 0x5C)
    {"Overline", 0x203E, 0x007E},            // "‾" as "~"
    {"DoubleVerticalLine", 0x2016, 0x2225},  // "‖" as "∥"
    {"MinusSign", 0x2212, 0xFF0D},           // "−" as "－"
    {"WaveDash", 0x301C, 0xFF5E},            // "〜" as "～"
    {"CentSign", 0x00A2, 0xFFE0},            // "¢" as "￠"
    {"PoundSign", 0x00A3, 0xFFE1},           // "£" as "￡"
    {"NotSign", 0x00AC, 0xFFE2},             // "¬" as "￢"
    {"EmDash", 0x2014, 0x2015},              // "—" as "―"
};
void PrintTo(const LookAlike& c, std::ostream* os) { *os << c.name; }

QString AllTyped() {
  QString s;
  for (const LookAlike& c : kLookAlikes) s += QChar(c.typed);
  return s;
}
QString AllStored() {
  QString s;
  for (const LookAlike& c : kLookAlikes) s += QChar(c.stored);
  return s;
}

std::string Units(const QString& s) {
  std::string out;
  for (const QChar c : s) out += QString::asprintf(out.empty() ? "U+%04X" : " U+%04X", c.unicode()).toStdString();
  return out.empty() ? "nothing" : out;
}

// Where two texts first part, so that a failure over a long text stays readable.
std::string Parting(const QString& shown, const QString& expected) {
  qsizetype i = 0;
  while (i < shown.size() && i < expected.size() && shown.at(i) == expected.at(i)) ++i;
  if (i == shown.size() && i == expected.size()) return {};
  const auto at = [i](const QString& s) { return i < s.size() ? Units(s.mid(i, 1)) : std::string("the end"); };
  return "at " + std::to_string(i) + ": " + at(shown) + " instead of " + at(expected);
}

class LookAlikesEveryWayIn : public EntryForm, public ::testing::WithParamInterface<std::tuple<Field, Way>> {};

TEST_P(LookAlikesEveryWayIn, AreTakenAsTheFilesGiveThemBackWithoutABeep) {
  const auto [field, way] = GetParam();
  Enter(field, way, U("a") + AllTyped() + U("b"));
  const QString shown = Text(field);
  EXPECT_EQ(Parting(shown, U("a") + AllStored() + U("b")), "");
  EXPECT_EQ(fromSjis(toSjis(shown)), shown);
  EXPECT_EQ(dialogs.beeps, 0);
  // Beside a character CP932 lacks, which is still refused with one beep.
  Enter(field, way, U("\\한‾"));
  EXPECT_EQ(Parting(Text(field), shown + U("¥~")), "");
  EXPECT_EQ(dialogs.beeps, 1);
}

INSTANTIATE_TEST_SUITE_P(
    FieldsAndWays, LookAlikesEveryWayIn,
    ::testing::Combine(::testing::Values(Field::Line, Field::Combo, Field::Memo),
                       ::testing::Values(Way::Typed, Way::CtrlV, Way::ShiftInsert, Way::Menu, Way::Drop,
                                         Way::InputMethod)),
    [](const auto& info) {
      return std::string(Name(std::get<0>(info.param))) + "_" + Name(std::get<1>(info.param));
    });

class LookAlikeInTheMiddle : public EntryForm, public ::testing::WithParamInterface<std::tuple<Field, Way>> {};

TEST_P(LookAlikeInTheMiddle, CaretStaysRightAfterWhatCameIn) {
  const auto [field, way] = GetParam();
  line->setText(U("AB"));
  combo->setEditText(U("AB"));
  memo->setPlainText(U("AB"));
  ClickIn(field);
  if (field == Field::Memo) {
    QTextCursor at = memo->textCursor();
    at.setPosition(1);
    memo->setTextCursor(at);
  } else {
    static_cast<QLineEdit*>(Focused(field))->setCursorPosition(1);
  }
  Enter(field, way, U("x\\y‾"));
  EXPECT_EQ(Parting(Text(field), U("Ax¥y~B")), "");
  const int caret = field == Field::Memo ? memo->textCursor().position()
                                         : static_cast<QLineEdit*>(Focused(field))->cursorPosition();
  EXPECT_EQ(caret, 5);
  EXPECT_EQ(dialogs.beeps, 0);
}

INSTANTIATE_TEST_SUITE_P(
    FieldsAndWays, LookAlikeInTheMiddle,
    ::testing::Combine(::testing::Values(Field::Line, Field::Combo, Field::Memo),
                       ::testing::Values(Way::Typed, Way::CtrlV, Way::InputMethod)),
    [](const auto& info) {
      return std::string(Name(std::get<0>(info.param))) + "_" + Name(std::get<1>(info.param));
    });

// The same rule for a text taken on its own and for a paste into grid cells past the editors.
class LookAlikeTaken : public ::testing::TestWithParam<LookAlike> {
 protected:
  ScriptedDialogs dialogs;
};

TEST_P(LookAlikeTaken, ByEntryTextAndByAGridPaste) {
  const QString typed(QChar(GetParam().typed)), stored(QChar(GetParam().stored));
  for (const bool oneLine : {true, false}) {
    bool refused = true;
    EXPECT_EQ(EntryText(U("a") + typed, oneLine, &refused), U("a") + stored) << oneLine;
    EXPECT_FALSE(refused);
    QGuiApplication::clipboard()->setText(U("a") + typed);
    EXPECT_EQ(fromSjis(ClipboardEntry(oneLine)), U("a") + stored) << oneLine;
  }
  EXPECT_EQ(dialogs.beeps, 0);
}

INSTANTIATE_TEST_SUITE_P(Characters, LookAlikeTaken, ::testing::ValuesIn(kLookAlikes),
                         [](const auto& info) { return std::string(info.param.name); });

// Whatever a field takes, a save and a reload give back unchanged; and it refuses only what CP932
// lacks. Over every code unit of the plane, so that no look-alike is missed.
TEST(EntryTextOverThePlane, WhatIsTakenComesBackFromTheFilesAsItWasTaken) {
  for (char32_t u = 0; u < 0x10000; ++u) {
    const QString one(QChar(static_cast<char16_t>(u)));
    bool refused = false;
    const QString taken = EntryText(one, true, &refused);
    const std::string what = Units(one) + " taken as " + Units(taken);
    if (refused) {
      EXPECT_TRUE(taken.isEmpty()) << what;
      EXPECT_EQ(toSjis(one), "?") << "refused though CP932 holds it: " << what;
      continue;
    }
    ASSERT_LE(taken.size(), 1) << what;  // one unit in, one out: the caret stays
    EXPECT_EQ(Units(fromSjis(toSjis(taken))), Units(taken)) << what;
  }
}

// The same through the fields themselves, every character of the plane pasted at once: what the
// field shows is each character as the files give it back, or nothing where they have none.
class WholePlanePasted : public EntryForm, public ::testing::WithParamInterface<Field> {};

TEST_P(WholePlanePasted, ShowsWhatTheFilesGiveBack) {
  const Field field = GetParam();
  QString every, expected;
  for (char32_t u = 0x20; u < 0x10000; ++u) {
    const QChar c(static_cast<char16_t>(u));
    const bool lineBreak = u == 0x85 || u == 0x2028 || u == 0x2029;
    if (c.isSurrogate() || (lineBreak && field == Field::Line)) continue;  // a line break ends the line
    every += c;
    // The memo holds a line break as a line break, and takes the frame marks of a document as ones.
    if (lineBreak || (field == Field::Memo && (u == 0xFDD0 || u == 0xFDD1))) {
      expected += u'\n';
      continue;
    }
    const QString back = fromSjis(toSjis(QString(c)));
    if ((back != U("?") || u == '?') && back != QChar(0xFFFD)) expected += back;
  }
  // A line edit holds up to 32767 characters: in halves.
  const qsizetype half = every.size() / 2;
  qsizetype from = 0;
  for (const QString& part : {every.left(half), every.mid(half)}) {
    line->setText({});
    memo->setPlainText({});
    Enter(field, Way::CtrlV, part);
    const QString shown = Text(field);
    EXPECT_EQ(Parting(shown, expected.mid(from, shown.size())), "");
    EXPECT_EQ(Parting(fromSjis(toSjis(shown)), shown), "");
    from += shown.size();
  }
  EXPECT_EQ(from, expected.size());
  EXPECT_EQ(dialogs.beeps, 2);
}

INSTANTIATE_TEST_SUITE_P(Fields, WholePlanePasted, ::testing::Values(Field::Line, Field::Memo),
                         [](const auto& info) { return std::string(Name(info.param)); });

}  // namespace
}  // namespace vm
