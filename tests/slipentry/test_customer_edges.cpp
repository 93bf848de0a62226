// 追加 and 削除 of the header's list combo boxes: they act on the box entered last; adding puts
// the text first, deleting takes the selected item only when it is the text, else the message.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

#include "platform/paths.h"
#include "platform/scripted_dialogs.h"
#include "customers/customermaster.h"
#include "slipentry/mainwindow.h"
#include "store/sessioncopies.h"

namespace vm {
namespace {

QStringList Items(const QComboBox& c) {
  QStringList out;
  for (int i = 0; i < c.count(); ++i) out << c.itemText(i);
  return out;
}

TEST(ComboItems, AddPutsTheTextFirstAndDeleteNeedsTheSelectedItem) {
  ScriptedDialogs dialogs;
  QComboBox c;
  c.setEditable(true);
  c.addItems({QString::fromUtf8("様"), QString::fromUtf8("御中")});
  c.setCurrentIndex(-1);

  c.setEditText(QString::fromUtf8("殿"));
  N23Click(&c);
  c.setEditText(QString::fromUtf8("様"));
  N23Click(&c);  // no duplicate check
  EXPECT_EQ(Items(c), (QStringList{"様", "殿", "様", "御中"}));
  c.setEditText(QString());
  N23Click(&c);  // an empty text adds nothing
  EXPECT_EQ(c.count(), 4);
  EXPECT_TRUE(dialogs.boxes.empty());

  struct Case {
    int selected;
    const char* text;
    int countAfter;
    const char* message;  // "" = none
  } cases[] = {
      {3, "御中", 3, ""},                            // the selected item equals the text
      {0, "手入力", 3, "手入力は登録がありません。"},  // text typed over the selection
      {-1, "殿", 3, "殿は登録がありません。"},         // nothing selected
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    dialogs.clear();
    c.setCurrentIndex(k.selected);
    c.setEditText(QString::fromUtf8(k.text));
    Delete1Click(&c);
    EXPECT_EQ(c.count(), k.countAfter);
    if (*k.message) {
      ASSERT_EQ(dialogs.texts().size(), 1u);
      EXPECT_EQ(dialogs.texts()[0], k.message);
    } else {
      EXPECT_TRUE(dialogs.boxes.empty());
    }
  }
  EXPECT_EQ(Items(c), (QStringList{"様", "殿", "様"}));
  N23Click(nullptr);  // no focused box: nothing happens
  Delete1Click(nullptr);
}

// In the window the items act on the box entered last, also while their menu is open; once the
// box is left they act on nothing.
TEST(ComboItems, WindowMenuActsOnTheEnteredBox) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  SetProgramFolder(dir.path().toStdString());
  ResetUnderscoreCopies();
  ScriptedDialogs dialogs;
  {
    auto w = std::make_unique<TVELMORAN>();
    auto action = [&w](const char* name) {
      for (QAction* a : w->findChildren<QAction*>())
        if (a->objectName() == QLatin1String(name)) return a;
      return static_cast<QAction*>(nullptr);
    };
    auto focus = [](QWidget* box, QEvent::Type t, Qt::FocusReason reason) {
      QFocusEvent e(t, reason);
      QApplication::sendEvent(box, &e);
    };
    ASSERT_NE(action("N23"), nullptr);
    ASSERT_NE(action("Delete1"), nullptr);
    const int before = w->Tanto->count();
    focus(w->Tanto, QEvent::FocusIn, Qt::OtherFocusReason);
    focus(w->Tanto, QEvent::FocusOut, Qt::PopupFocusReason);  // the menu opens
    w->Tanto->setEditText(QString::fromUtf8("山田"));
    action("N23")->trigger();
    ASSERT_EQ(w->Tanto->count(), before + 1);
    EXPECT_EQ(w->Tanto->itemText(0), QString::fromUtf8("山田"));

    focus(w->Tanto, QEvent::FocusOut, Qt::TabFocusReason);
    const int keisyou = w->KEISYOU->count();
    action("N23")->trigger();  // no box is entered now
    EXPECT_EQ(w->Tanto->count(), before + 1);
    EXPECT_EQ(w->KEISYOU->count(), keisyou);
    EXPECT_TRUE(dialogs.boxes.empty());
  }
  SetProgramFolder({});
}

}  // namespace
}  // namespace vm
