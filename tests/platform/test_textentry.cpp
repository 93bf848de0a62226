// Text fields take in only what CP932 holds, by every way a text comes in, and a one-line field no
// line break or tab; text the program writes stays as written.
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
#include <QTimer>
#include <gtest/gtest.h>

#include "platform/scripted_dialogs.h"
#include "support/context_menu.h"

namespace vm {
namespace {

enum class Way { CtrlV, ShiftInsert, Menu, Drop, InputMethod };
enum class Field { Line, Combo, Memo };

const char* Name(Way w) {
  switch (w) {
    case Way::CtrlV: return "CtrlV";
    case Way::ShiftInsert: return "ShiftInsert";
    case Way::Menu: return "Menu";
    case Way::Drop: return "Drop";
    case Way::InputMethod: return "InputMethod";
  }
  return "?";
}
const char* Name(Field f) { return f == Field::Line ? "Line" : f == Field::Combo ? "Combo" : "Memo"; }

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
    form.resize(400, 300);
    line = new QLineEdit(&form);
    line->setGeometry(10, 10, 300, 24);
    combo = new QComboBox(&form);
    combo->setEditable(true);
    combo->setGeometry(10, 50, 300, 24);
    memo = new QPlainTextEdit(&form);
    memo->setGeometry(10, 90, 300, 150);
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  }

  QWidget* Focused(Field f) const {
    if (f == Field::Line) return line;
    if (f == Field::Combo) return combo->lineEdit();
    return memo;
  }
  QString Text(Field f) const {
    return f == Field::Line ? line->text() : f == Field::Combo ? combo->currentText() : memo->toPlainText();
  }

  // Clicks into the field behind its text, as a hand does, unless it holds the focus already.
  void ClickIn(Field f) {
    QWidget* at = f == Field::Memo ? memo->viewport() : Focused(f);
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
        EXPECT_TRUE(test::PickFromContextMenu(f == Field::Memo ? memo->viewport() : w));
        break;
      case Way::Drop:
        Drop(f == Field::Memo ? memo->viewport() : w, text);
        break;
      case Way::InputMethod: {
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(w, &commit);
        break;
      }
    }
  }

  ScriptedDialogs dialogs;
  QWidget form;
  QLineEdit* line = nullptr;
  QComboBox* combo = nullptr;
  QPlainTextEdit* memo = nullptr;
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

}  // namespace
}  // namespace vm
