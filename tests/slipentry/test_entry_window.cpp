// What the user gives the slip window is what it stores: a number pasted into a grid cell's
// editor is taken whole or refused with the value kept, and characters the files cannot hold
// never get into a header field, the customer's name or an item name, however they come in.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFrame>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <fstream>
#include <functional>
#include <iterator>

#include "controls/alignededits.h"
#include "controls/sanumedit.h"
#include "platform/gridview.h"
#include "platform/paths.h"
#include "platform/scripted_dialogs.h"
#include "platform/sjis.h"
#include "slip/slipio.h"
#include "slipentry/mainwindow.h"
#include "store/records.h"
#include "support/context_menu.h"
#include "store/sessioncopies.h"

namespace vm {
namespace {

constexpr int kQty = 5, kPrice = 7, kItem = 2;

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

enum class Way { CtrlV, Menu, InputMethod };
const char* Name(Way w) { return w == Way::CtrlV ? "CtrlV" : w == Way::Menu ? "Menu" : "InputMethod"; }

// A left click where a hand puts it.
void Click(QWidget* w, QPoint at) {
  QTest::mouseMove(w, at);
  QTest::mouseClick(w, Qt::LeftButton, {}, at);
}

void EnterBy(QWidget* field, Way way, const QString& text) {
  switch (way) {
    case Way::CtrlV:
      QGuiApplication::clipboard()->setText(text);
      QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
      break;
    case Way::Menu:
      QGuiApplication::clipboard()->setText(text);
      EXPECT_TRUE(test::PickFromContextMenu(field));
      break;
    case Way::InputMethod: {
      // The kana typed show as the pre-edit, then the input method commits its conversion.
      QInputMethodEvent preedit(U("よしだ"), {});
      QApplication::sendEvent(field, &preedit);
      QInputMethodEvent commit;
      commit.setCommitString(text);
      QApplication::sendEvent(field, &commit);
      break;
    }
  }
}

class EntryWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    SetProgramFolder(dir_.path().toStdString());
    ResetUnderscoreCopies();
    w_ = std::make_unique<TVELMORAN>();
    w_->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w_.get()));
    w_->NAME1->setText(U("山田商店"));
    w_->KCODE->setText("1200");
    w_->SG1.setCell(kItem, 1, sj("ボルト"));
    w_->SG1.setCell(kQty, 1, "3");
    w_->SG1.setCell(kPrice, 1, "20800");
    w_->SG1View->refresh();
    dialogs_.clear();
  }
  void TearDown() override {
    w_.reset();
    ResetUnderscoreCopies();
    SetProgramFolder({});
  }

  // Clicks the cell of line 1; its floating editor opens over it.
  void OpenCell(int col) {
    QWidget* vp = w_->SG1View->viewport();
    Click(vp, vp->mapFrom(w_->SG1View, w_->SG1View->cellRect(col, 1).center()));
    ASSERT_EQ(w_->SG1.col(), col);
    ASSERT_EQ(w_->SG1.row(), 1);
  }

  // 登録 clicked; the slip stored as the window's number, read back from the files.
  void Save(DataRec& header, std::vector<SeqRec>& lines) {
    const int32_t number = w_->Bangou->text().toInt();
    Click(w_->SpeedButton5, w_->SpeedButton5->rect().center());
    ASSERT_EQ(dialogs_.texts().back(), "登録しました。");
    SlipIndexEntry e;
    ASSERT_EQ(FindSlipEntry(w_->Store, number, e), FindKind::Found);
    ASSERT_TRUE(ReadSlipAt(e, header, lines));
    ASSERT_FALSE(lines.empty());
  }

  QTemporaryDir dir_;
  ScriptedDialogs dialogs_;
  std::unique_ptr<TVELMORAN> w_;
};

// ---------------------------------------------------------------- numbers

struct NumberPaste {
  int col;
  Way way;
  const char* pasted;
};

std::ostream& operator<<(std::ostream& os, const NumberPaste& c) {
  return os << c.col << "_" << Name(c.way) << "_" << std::strlen(c.pasted);
}

class NumberPasteTest : public EntryWindowTest, public ::testing::WithParamInterface<NumberPaste> {};

// More digits than the cell takes, pasted into the open editor of a line holding a value: the
// editor keeps the value, one beep says so, and 登録 stores the line as it was.
TEST_P(NumberPasteTest, NumberTooLongForTheCellIsRefusedAndTheValueKept) {
  const NumberPaste& c = GetParam();
  OpenCell(c.col);
  ASSERT_FALSE(w_->NumP->isHidden());
  const std::string before = w_->SG1.cell(c.col, 1);
  EnterBy(w_->NumEdit1, c.way, QString::fromLatin1(c.pasted));
  EXPECT_EQ(w_->NumEdit1->Text(), before);
  EXPECT_EQ(w_->SG1.cell(c.col, 1), before);
  EXPECT_EQ(dialogs_.beeps, 1);
  EXPECT_FALSE(w_->NumEdit1->undoAvailable());  // nothing was taken, so nothing to take back

  DataRec header;
  std::vector<SeqRec> lines;
  Save(header, lines);
  EXPECT_EQ(lines[0].Quantity, Currency::fromYen(3));
  EXPECT_EQ(lines[0].UnitPrice, Currency::fromYen(20800));
  EXPECT_EQ(lines[0].Amount, Currency::fromYen(62400));
}

constexpr char kThirty[] = "123456789012345678901234567890";
constexpr char kTen[] = "1234567890";

INSTANTIATE_TEST_SUITE_P(
    Cells, NumberPasteTest,
    ::testing::Values(NumberPaste{kPrice, Way::CtrlV, kThirty}, NumberPaste{kPrice, Way::CtrlV, kTen},
                      NumberPaste{kPrice, Way::Menu, kThirty}, NumberPaste{kQty, Way::CtrlV, kThirty},
                      NumberPaste{kQty, Way::CtrlV, kTen}, NumberPaste{kQty, Way::Menu, kTen}),
    [](const auto& info) {
      const NumberPaste& c = info.param;
      return std::string(c.col == kPrice ? "Price" : "Qty") + Name(c.way) + std::to_string(std::strlen(c.pasted));
    });

// Digits typed into a number cell replace the figure its editor shows, however the editor came
// to the cell: typed into the quantity of line 1, the user goes on to line 2's (a key, the wheel,
// a click) or deletes line 1 from the editor's menu so that line 2 comes under the editor, then
// types 7: the quantity is 7, never 7 put after the 4 shown.
struct QuantityReached {
  const char* name;
  std::function<void(TVELMORAN&)> reach;
};

void PrintTo(const QuantityReached& c, std::ostream* os) { *os << c.name; }

class NumberEditorOpensSelected : public EntryWindowTest, public ::testing::WithParamInterface<QuantityReached> {};

TEST_P(NumberEditorOpensSelected, DigitsReplaceTheFigureShown) {
  w_->SG1.setCell(kItem, 2, sj("ナット"));
  w_->SG1.setCell(kQty, 2, "4");
  w_->SG1.setCell(kPrice, 2, "100");
  w_->SG1View->refresh();
  OpenCell(kQty);
  QTest::keyClicks(w_->NumEdit1, "5");
  ASSERT_EQ(w_->SG1.cell(kQty, 1), "5");
  GetParam().reach(*w_);
  const int row = w_->SG1.row();
  ASSERT_EQ(w_->SG1.col(), kQty);
  ASSERT_EQ(w_->SG1.cell(kItem, row), sj("ナット"));
  ASSERT_EQ(QApplication::focusWidget(), w_->NumEdit1);
  QTest::keyClicks(w_->NumEdit1, "7");
  EXPECT_EQ(w_->SG1.cell(kQty, row), "7");
  EXPECT_EQ(w_->SG1.cell(9, row), "700");
}

INSTANTIATE_TEST_SUITE_P(
    Ways, NumberEditorOpensSelected,
    ::testing::Values(
        QuantityReached{"Down", [](TVELMORAN& w) { QTest::keyClick(w.NumEdit1, Qt::Key_Down); }},
        QuantityReached{"Wheel",
                        [](TVELMORAN& w) {
                          QWheelEvent down(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton,
                                           Qt::NoModifier, Qt::NoScrollPhase, false);
                          QApplication::sendEvent(w.NumEdit1, &down);
                        }},
        QuantityReached{"Click",
                        [](TVELMORAN& w) {
                          QWidget* vp = w.SG1View->viewport();
                          Click(vp, vp->mapFrom(w.SG1View, w.SG1View->cellRect(kQty, 2).center()));
                        }},
        QuantityReached{"LineDeletedFromTheEditorMenu",
                        [](TVELMORAN& w) {
                          for (QAction* a : w.PopupMenu5->actions())
                            if (a->objectName() == "N14") a->trigger();
                        }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- texts

enum class Place { Address, CustomerName, ItemName };
const char* Name(Place p) {
  return p == Place::Address ? "Address" : p == Place::CustomerName ? "CustomerName" : "ItemName";
}

class TextEntryTest : public EntryWindowTest, public ::testing::WithParamInterface<std::tuple<Place, Way>> {
 protected:
  // The field of the place, clicked into and emptied.
  QLineEdit* Field(Place p) {
    QLineEdit* f = nullptr;
    switch (p) {
      case Place::Address: f = w_->ADD1; break;
      case Place::CustomerName: f = w_->NAME1; break;
      case Place::ItemName:
        w_->SG1.setCell(kItem, 1, std::string());
        OpenCell(kItem);
        EXPECT_FALSE(w_->EditP->isHidden());
        return w_->Edit1;
    }
    f->clear();
    Click(f, f->rect().center());
    return f;
  }
  // What the files hold for the place after 登録 (the slip) or 顧客登録 (the customer).
  std::string Stored(Place p) {
    if (p == Place::CustomerName) {
      Click(w_->SpeedButton50, w_->SpeedButton50->rect().center());
      std::ifstream in(ProgramFile("kokyaku.db"), std::ios::binary);
      const std::string b(std::istreambuf_iterator<char>(in), {});
      SpanReader r(b);
      KyakuRec rec;
      EXPECT_TRUE(Decode(r, rec));
      return rec.NAME1;
    }
    DataRec header;
    std::vector<SeqRec> lines;
    Save(header, lines);
    if (HasFatalFailure()) return {};
    return p == Place::Address ? header.ADD1 : lines[0].ItemName;
  }
};

// 𠮷 and an emoji pasted or committed by the input method are refused with one beep; the rest
// comes in, and the files get exactly what the field shows.
TEST_P(TextEntryTest, CharactersTheFilesCannotHoldAreRefusedAndWhatIsShownIsStored) {
  const auto [place, way] = GetParam();
  QLineEdit* field = Field(place);
  ASSERT_TRUE(field->hasFocus());
  EnterBy(field, way, U("𠮷野家😀ビル"));
  EXPECT_EQ(field->text(), U("野家ビル"));
  EXPECT_EQ(dialogs_.beeps, 1);
  const std::string shown = toSjis(field->text());
  EXPECT_EQ(Stored(place), shown);
  EXPECT_EQ(shown, sj("野家ビル"));
}

INSTANTIATE_TEST_SUITE_P(PlacesAndWays, TextEntryTest,
                         ::testing::Combine(::testing::Values(Place::Address, Place::CustomerName, Place::ItemName),
                                            ::testing::Values(Way::CtrlV, Way::Menu, Way::InputMethod)),
                         [](const auto& info) {
                           return std::string(Name(std::get<0>(info.param))) + "_" + Name(std::get<1>(info.param));
                         });

// セル貼り付け of the grid's menu puts the clipboard into the cell past the editor: it takes what
// the editor takes.
TEST_F(EntryWindowTest, CellPasteOfTheGridMenuRefusesWhatTheFilesCannotHold) {
  w_->SG1.setCell(kItem, 1, std::string());
  OpenCell(kItem);
  QGuiApplication::clipboard()->setText(U("𠮷野家😀ビル\r\n"));
  EXPECT_TRUE(test::PickFromContextMenu(w_->Edit1, U("セル貼り付け")));
  EXPECT_EQ(w_->SG1.cell(kItem, 1), sj("野家ビル"));
  EXPECT_EQ(w_->Edit1->text(), U("野家ビル"));
  EXPECT_EQ(dialogs_.beeps, 1);
  DataRec header;
  std::vector<SeqRec> lines;
  Save(header, lines);
  EXPECT_EQ(lines[0].ItemName, sj("野家ビル"));
}

// 貼り付け of the editor's menu pastes what the editor takes as a step of its own: Ctrl+Z takes it
// back and leaves the typing before it.
TEST_F(EntryWindowTest, PasteOfTheEditorMenuIsAStepCtrlZTakesBack) {
  w_->SG1.setCell(kItem, 1, std::string());
  OpenCell(kItem);
  QTest::keyClicks(w_->Edit1, "ABC");
  QGuiApplication::clipboard()->setText(U("\\‾😀"));
  EXPECT_TRUE(test::PickFromContextMenu(w_->Edit1, U("貼り付け")));
  ASSERT_EQ(w_->Edit1->text(), U("ABC¥~"));
  EXPECT_EQ(dialogs_.beeps, 1);
  QTest::keyClick(w_->Edit1, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(w_->Edit1->text(), U("ABC"));
  EXPECT_EQ(w_->SG1.cell(kItem, 1), "ABC");
}

// The reading of the name's composition is still captured when the input method commits a
// character the files cannot hold.
TEST_F(EntryWindowTest, ReadingOfTheNameIsCapturedAroundARefusedCharacter) {
  w_->NAME1->clear();
  w_->FURI->clear();
  Click(w_->NAME1, w_->NAME1->rect().center());
  EnterBy(w_->NAME1, Way::InputMethod, U("𠮷田"));
  EXPECT_EQ(w_->NAME1->text(), U("田"));
  EXPECT_EQ(w_->FURI->text(), U("よしだ"));
  EXPECT_EQ(dialogs_.beeps, 1);
}

// An address copied with its line breaks and a tab: the one-line field takes its first line.
TEST_F(EntryWindowTest, AddressPastedWithLineBreaksKeepsItsFirstLine) {
  w_->ADD1->clear();
  Click(w_->ADD1, w_->ADD1->rect().center());
  EnterBy(w_->ADD1, Way::CtrlV, U("港区\t芝"));
  EnterBy(w_->ADD1, Way::CtrlV, U("一丁目\n東京都"));
  EXPECT_EQ(w_->ADD1->text(), U("港区 芝一丁目"));
  DataRec header;
  std::vector<SeqRec> lines;
  Save(header, lines);
  EXPECT_EQ(header.ADD1, sj("港区 芝一丁目"));
  EXPECT_EQ(dialogs_.beeps, 0);
}

}  // namespace
}  // namespace vm
