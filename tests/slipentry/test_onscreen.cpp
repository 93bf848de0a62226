// What the slip window shows as a user moves through it: the focus colour goes with the focus,
// and the file panel covers what it opens over.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

#include "customers/customersearch.h"
#include "platform/datetime.h"
#include "platform/sjis.h"
#include "program_folder_shared.h"
#include "store/customers.h"
#include "store/datastore.h"
#include "store/records.h"
#include "support/context_menu.h"
#include "support/date_typing.h"

namespace vm {
namespace {

class SlipWindowOnScreen : public slipentry_test::ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    if (HasFatalFailure()) return;
    w_ = std::make_unique<TVELMORAN>();
    w_->show();
    QApplication::setActiveWindow(w_.get());
    QApplication::processEvents();
  }
  // The colour the field is painted with, beside its text.
  static QColor Painted(QWidget* w) {
    const QImage img = w->grab().toImage();
    return img.pixelColor(4, img.height() / 2);
  }
  std::unique_ptr<TVELMORAN> w_;
};

TEST_F(SlipWindowOnScreen, TabLeavesTheOpeningDateAndItsFocusColourGoesWithTheFocus) {
  QLineEdit* date = w_->KAISIBI;
  const QColor own = Painted(date);
  date->setFocus();
  QApplication::processEvents();
  const QColor focused = Painted(date);
  ASSERT_NE(focused, own);
  for (int press = 1; press <= 16; ++press) {
    SCOPED_TRACE(press);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QApplication::processEvents();
    if (press == 1) {
      EXPECT_NE(QApplication::focusWidget(), date);
    }
    EXPECT_EQ(Painted(date), date->hasFocus() ? focused : own);
  }
  // Keys that type a character still type nothing.
  date->setFocus();
  QTest::keyClicks(date, "2024");
  EXPECT_TRUE(date->text().isEmpty());
}

// The slip date takes a date typed the ways people type one, or keeps the one it held.
class SlipDateTyping : public SlipWindowOnScreen, public ::testing::WithParamInterface<test::DateTypingCase> {};

TEST_P(SlipDateTyping, TakesTheDateTypedOrKeepsTheOneItHeld) {
  const test::DateTypingCase& c = GetParam();
  w_->DTP1->setDate(c.start);
  w_->DTP1->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(w_->DTP1->hasFocus());
  test::TypeIntoDate(w_->DTP1, c.script);
  w_->TITLE->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(w_->DTP1->date(), c.taken);
  EXPECT_EQ(dialogs_.beeps, c.beeps);
  EXPECT_EQ(w_->DTP1->text(), c.taken.toString(QString::fromUtf8("yyyy年MM月dd日")));
}

INSTANTIATE_TEST_SUITE_P(SlipWindow, SlipDateTyping, ::testing::ValuesIn(test::DateTypingCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A slip ready to save on a fiscal year from 2026/04/01, so that every date of the cases can be
// saved.
class SlipReadyToSave : public SlipWindowOnScreen {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    if (HasFatalFailure()) return;
    SetRec set = NewSetRec();
    set.FiscalYearStart = fromQDate(QDate(2026, 4, 1));
    slipentry_test::WriteAll(folder_ / std::string(kSetDb), Encode(set));
    w_ = std::make_unique<TVELMORAN>();
    w_->show();
    QApplication::setActiveWindow(w_.get());
    QApplication::processEvents();
    w_->NAME1->setText(QString::fromUtf8("山田商店"));
    w_->KCODE->setText("1200");
    w_->SG1.setCell(2, 1, sj("ボルト"));
    w_->SG1.setCell(5, 1, "1");
    w_->SG1.setCell(7, 1, "100");
  }
  // The date of the one slip stored.
  QDate storedDate() const {
    const std::string idx = slipentry_test::ReadAll(folder_ / "main.idx");
    const std::string heads = slipentry_test::ReadAll(folder_ / "seikyuu1.db");
    SpanReader r(idx);
    SlipIndexEntry e;
    if (!Decode(r, e)) return {};
    SpanReader h(std::string_view(heads).substr(size_t(e.HeaderOffset)));
    DataRec rec;
    return Decode(h, rec) ? toQDate(rec.SlipDate) : QDate();
  }
};

// 登録 clicked with the pointer right after a date was typed stores the date the slip date shows.
class SlipDateSaved : public SlipReadyToSave, public ::testing::WithParamInterface<test::DateUseCase> {};

TEST_P(SlipDateSaved, SavesTheDateShown) {
  test::TypeThenClick(w_->DTP1, GetParam(), w_->SpeedButton5, dialogs_);
  EXPECT_EQ(dialogs_.texts().back(), "登録しました。");
  EXPECT_EQ(storedDate(), GetParam().used);
}

INSTANTIATE_TEST_SUITE_P(SlipWindow, SlipDateSaved, ::testing::ValuesIn(test::DateUseCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Ctrl+3 or a function key given 登録, typed right after the date, the slip date keeping the
// focus, saves the date shown too: the window takes its menu keys before the focused field.
struct MenuKeyCase {
  const char* name;
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
};
void PrintTo(const MenuKeyCase& k, std::ostream* os) { *os << k.name; }
const MenuKeyCase kMenuKeys[] = {{"Ctrl3", Qt::Key_3, Qt::ControlModifier}, {"F3", Qt::Key_F3, Qt::NoModifier}};

class SlipDateSavedByKey : public SlipReadyToSave,
                           public ::testing::WithParamInterface<std::tuple<test::DateUseCase, MenuKeyCase>> {};

TEST_P(SlipDateSavedByKey, SavesTheDateShown) {
  const auto& [c, key] = GetParam();
  w_->MENU_ITEM(3, 3);  // F3 on "3 登録"
  w_->DTP1->setDate(c.start);
  w_->DTP1->setFocus(Qt::TabFocusReason);
  dialogs_.beeps = 0;
  test::TypeIntoDate(w_->DTP1, c.script);
  QTest::keyClick(QApplication::focusWidget(), key.key, key.modifiers);
  EXPECT_EQ(dialogs_.texts().back(), "登録しました。");
  EXPECT_EQ(storedDate(), c.used);
  EXPECT_EQ(test::ShownDate(w_->DTP1), c.used);
  EXPECT_EQ(dialogs_.beeps, c.beeps);
}

// The window's keys reach it with the calendar closed (the calendar dropped down has the keys).
std::vector<test::DateUseCase> CalendarClosedCases() {
  std::vector<test::DateUseCase> cases;
  for (const test::DateUseCase& c : test::DateUseCases()) {
    const std::string script = c.script;
    if (script.find("<calendar>") == std::string::npos && script.find("<Alt+") == std::string::npos)
      cases.push_back(c);
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(SlipWindow, SlipDateSavedByKey,
                         ::testing::Combine(::testing::ValuesIn(CalendarClosedCases()), ::testing::ValuesIn(kMenuKeys)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// A date typed into the opening date's picker shows in KAISIBI, and 顧客登録 clicked with the
// pointer right after stores it.
class OpeningDateRegistered : public SlipDateSaved {};

TEST_P(OpeningDateRegistered, StoresTheDateShown) {
  const test::DateUseCase& c = GetParam();
  w_->KCODE->clear();  // a new customer
  w_->KAISIBI->setText(c.start.toString("yyyy/MM/dd"));
  // Only its calendar button shows beside KAISIBI: widened, so that a click can reach each part.
  w_->DTP5->resize(120, w_->DTP5->height());
  dialogs_.answers.push_back(MsgResult::Yes);
  test::TypeThenClick(w_->DTP5, c, w_->SpeedButton50, dialogs_);
  EXPECT_EQ(w_->KAISIBI->text(), c.used.toString("yyyy/MM/dd"));
  KyakuRec rec;
  ASSERT_TRUE(KOKYAKU_DB_KENSAKU(w_->Store, 1001, rec));
  EXPECT_EQ(toQDate(rec.KAISIBI), c.used);
}

INSTANTIATE_TEST_SUITE_P(SlipWindow, OpeningDateRegistered, ::testing::ValuesIn(test::DateUseCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A field's context menu closed by Escape, or by a click on a spot that takes no focus, leaves
// the focus in the field: what is typed next goes into it, never into 顧客名 (the window's own
// activation, which focuses 顧客名, is no part of a menu's closing).
struct FieldMenuCase {
  const char* name;
  const char* field;
  const char* typed;
};
void PrintTo(const FieldMenuCase& c, std::ostream* os) { *os << c.name; }
const FieldMenuCase kFieldMenus[] = {{"SlipDate", "DTP1", "20270120"},
                                     {"Title", "TITLE", "abc"},
                                     {"Rate", "KAKERITU", "125"},
                                     {"Address", "ADD1", "xyz"}};

class SlipFieldMenu : public SlipWindowOnScreen,
                      public ::testing::WithParamInterface<std::tuple<FieldMenuCase, test::MenuClosing>> {};

TEST_P(SlipFieldMenu, LeavesTheFocusInTheField) {
  const auto& [c, closing] = GetParam();
  QWidget* field = w_->findChild<QWidget*>(c.field);
  ASSERT_TRUE(field);
  w_->DTP1->setDate(QDate(2026, 12, 15));
  w_->NAME1->setFocus();  // where the window's activation puts it
  auto* date = qobject_cast<QDateEdit*>(field);
  QWidget* target = date ? date->findChild<QLineEdit*>() : field;
  const QPoint at = date ? test::DatePartPoint(date, 0) : target->rect().center();
  ASSERT_TRUE(test::RightClickThenCloseMenu(target, at, closing, w_->StatusBar1));
  EXPECT_EQ(QApplication::focusWidget(), field);
  QTest::keyClicks(QApplication::focusWidget(), c.typed);
  EXPECT_TRUE(w_->NAME1->text().isEmpty()) << w_->NAME1->text().toStdString();
  if (date) {
    EXPECT_EQ(date->date(), QDate(2027, 1, 20));
  } else {
    EXPECT_TRUE(static_cast<QLineEdit*>(field)->text().contains(QString::fromLatin1(c.typed)))
        << static_cast<QLineEdit*>(field)->text().toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(SlipWindow, SlipFieldMenu,
                         ::testing::Combine(::testing::ValuesIn(kFieldMenus),
                                            ::testing::Values(test::MenuClosing::Escape, test::MenuClosing::ClickAway)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) == test::MenuClosing::Escape ? "_Escape" : "_ClickAway");
                         });

// The slip date's calendar closed, by a day picked or by Escape, leaves the focus in the slip
// date as well, once the window system has given the keyboard back to the window.
TEST_F(SlipWindowOnScreen, TheSlipDateKeepsTheFocusWhenItsCalendarCloses) {
  for (const char* closing : {"<calendar><day:20>", "<calendar><Escape>", "<Alt+Down><Escape>"}) {
    SCOPED_TRACE(closing);
    w_->NAME1->clear();
    w_->DTP1->setDate(QDate(2026, 12, 15));
    w_->DTP1->setFocus(Qt::TabFocusReason);
    test::TypeIntoDate(w_->DTP1, closing);
    ASSERT_FALSE(QApplication::activePopupWidget());
    test::ActivationBack(w_.get());
    EXPECT_EQ(QApplication::focusWidget(), w_->DTP1);
    QTest::keyClicks(QApplication::focusWidget(), "20270120");
    EXPECT_EQ(w_->DTP1->date(), QDate(2027, 1, 20));
    EXPECT_TRUE(w_->NAME1->text().isEmpty()) << w_->NAME1->text().toStdString();
  }
}

// Enter after a typed date goes on to the next field, the date taken.
TEST_F(SlipWindowOnScreen, EnterAfterATypedSlipDateGoesOn) {
  w_->DTP1->setDate(QDate(2026, 2, 15));
  w_->DTP1->setFocus(Qt::TabFocusReason);
  test::TypeIntoDate(w_->DTP1, "2025/4/1<Enter>");
  EXPECT_FALSE(w_->DTP1->hasFocus());
  EXPECT_EQ(w_->DTP1->date(), QDate(2025, 4, 1));
}

// Opened over the slip with the 50音 panel left open: the 50音 panel, which reaches above the
// file panel, closes, nothing the panel lies over sticks out at its right (the end of the check
// box 見積依頼書 beside the quick-folder caption), and the caption shows whole.
TEST_F(SlipWindowOnScreen, TheFilePanelCoversWhatItOpensOver) {
  w_->SpeedButton38Click();  // 50音
  ASSERT_TRUE(w_->SearchPanel->isVisible());
  w_->SpeedButton3Click();  // ﾌｧｲﾙ: the notice, then the panel
  QApplication::processEvents();
  ASSERT_TRUE(w_->Panel1->isVisible());
  const QRect panel = w_->Panel1->geometry();
  for (QWidget* sibling : w_->Panel1->parentWidget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (sibling == w_->Panel1 || sibling == w_->Panel10 || !sibling->isVisible()) continue;
    const QRect r = sibling->geometry();
    if (!r.intersects(panel)) continue;
    EXPECT_LE(r.right(), panel.right()) << sibling->objectName().toStdString();
  }
  EXPECT_FALSE(w_->SearchPanel->isVisible());
  // The quick-folder caption shows whole: inside the panel, clear of the step buttons above it.
  QLabel* caption = nullptr;
  for (QLabel* l : w_->Panel1->findChildren<QLabel*>())
    if (l->text() == QStringLiteral("[ クイックフォルダチェンジ ]")) caption = l;
  ASSERT_NE(caption, nullptr);
  const QRect shown(caption->mapTo(w_->Panel1->parentWidget(), QPoint()), caption->size());
  EXPECT_TRUE(panel.contains(shown));
  EXPECT_FALSE(w_->Panel10->geometry().intersects(shown));
  EXPECT_GE(caption->width(), caption->fontMetrics().horizontalAdvance(caption->text()));
}

}  // namespace
}  // namespace vm
