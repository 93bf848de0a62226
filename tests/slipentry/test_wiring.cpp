// The main window with its parts catalogue, customer master and print entry wired in, on a
// temporary program folder, the virtual printer and scripted dialogs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "controls/sanumedit.h"
#include "platform/gridview.h"
#include "platform/paths.h"
#include "platform/printer.h"
#include "platform/scripted_dialogs.h"
#include "platform/sjis.h"
#include "preview/handover.h"
#include "preview/previewwindow.h"
#include "program_folder_shared.h"
#include "customers/customersearch.h"
#include "slipentry/mainwindow.h"
#include "slipentry/receipthooks.h"
#include "store/sessioncopies.h"
#include "store/customers.h"

namespace vm {
namespace {

namespace fs = std::filesystem;

using slipentry_test::ReadAll;
using slipentry_test::WriteAll;

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

class WiringTest : public slipentry_test::PrintingWindowTest {
 protected:
  void SetUp() override {
    PrintingWindowTest::SetUp();
    if (HasFatalFailure()) return;
    Printer::instance().SetOutputFile(folder_ / "out.pdf");
    SetPreviewRunnerForTest([this] {
      ++previews_;
      // What the preview window would show: the pages of the sender the file names.
      ResolvedSender s = ResolvePreviewSender();
      pagesShown_ = s.sender ? s.sender->PageCount() : -1;
      senderCode_ = ReadPreviewSenderKey();
    });
    w_ = std::make_unique<TVELMORAN>();
    dialogs_.clear();
  }

  // A customer typed into the header as the user would.
  void TypeCustomer() {
    w_->NAME1->setText(U("山田商店"));
    w_->FURI->setText(U("ﾔﾏﾀﾞ"));
    w_->ADD1->setText(U("東京都千代田区"));
    w_->KEISYOU->setEditText(U("御中"));
    w_->UTIZEI->setChecked(true);
    w_->ComboBox1->setCurrentIndex(2);
    emit w_->ComboBox1->activated(2);  // as the user picks it
    w_->SIMEBI->setText("20");
  }
  // One slip line: quantity × unit price.
  void Line(int row, const char* name, const char* qty, const char* price) {
    w_->SG1.setCell(2, row, sj(name));
    w_->SG1.setCell(5, row, qty);
    w_->SG1.setCell(7, row, price);
  }

  int previews_ = 0;
  int pagesShown_ = 0;
  std::string senderCode_;
};

// ---------------------------------------------------------------- customers

TEST_F(WiringTest, RegistrationStoresTheHeaderAsACustomer) {
  TypeCustomer();
  dialogs_.answers.push_back(MsgResult::Yes);
  w_->SpeedButton50->click();
  ASSERT_EQ(dialogs_.texts().size(), 1u);
  EXPECT_EQ(dialogs_.texts()[0].rfind("顧客名 [ 山田商店 ] を登録します。", 0), 0u) << dialogs_.texts()[0];
  EXPECT_EQ(w_->KCODE->text(), "1001");
  EXPECT_EQ(w_->SIMEBI->text(), "20");
  EXPECT_FALSE(w_->KAISIBI->text().isEmpty());  // today, filled in by the registration
  // The list was rebuilt from the file.
  EXPECT_EQ(w_->SG_K.cell(kKCode, 1), "1001");
  EXPECT_EQ(utf8(w_->SG_K.cell(kKName, 1)), "山田商店");
  KyakuRec rec;
  ASSERT_TRUE(KOKYAKU_DB_KENSAKU(w_->Store, 1001, rec));
  EXPECT_EQ(utf8(rec.NAME1), "山田商店");
  EXPECT_EQ(utf8(rec.KEISYOU), "御中");
  EXPECT_EQ(rec.TaxKind, kTaxIncluded);
  EXPECT_EQ(rec.RoundingMode, 2);
  // The session copies were made before the first write.
  EXPECT_TRUE(fs::exists(folder_ / "_set.db"));
}

TEST_F(WiringTest, RefusedRegistrationStoresNothing) {
  TypeCustomer();
  dialogs_.answers.push_back(MsgResult::No);
  w_->SpeedButton50Click();
  EXPECT_EQ(w_->KCODE->text(), "");
  EXPECT_FALSE(fs::exists(folder_ / "kokyaku.db"));
  EXPECT_EQ(w_->SG_K.cell(kKCode, 1), "");
}

TEST_F(WiringTest, PickingACustomerFillsTheHeaderAndRecomputes) {
  TypeCustomer();
  dialogs_.answers.push_back(MsgResult::Yes);
  w_->SpeedButton50Click();
  // A blank header with an added-tax slip of 3,000 yen.
  for (QLineEdit* e : {w_->KCODE, w_->NAME1, w_->FURI, w_->ADD1, w_->SIMEBI}) e->clear();
  w_->SOTOZEI->setChecked(true);
  w_->ComboBox1->setCurrentIndex(0);
  w_->CurrentRoundingMode = 0;
  Line(1, "部品", "3", "1000");
  w_->Keisan();
  EXPECT_EQ(w_->SlipTaxTotal, Currency::fromYen(150));
  dialogs_.clear();

  w_->NAME1DblClick();
  EXPECT_TRUE(w_->SG_KView->isVisibleTo(w_.get()));
  w_->SG_K.setRow(1);
  QTest::keyClick(w_->SG_KView, Qt::Key_Return);

  EXPECT_EQ(dialogs_.texts(), std::vector<std::string>{});
  EXPECT_FALSE(w_->SG_KView->isVisibleTo(w_.get()));
  EXPECT_EQ(w_->KCODE->text(), "1001");
  EXPECT_EQ(w_->NAME1->text(), U("山田商店"));
  EXPECT_EQ(w_->ADD1->text(), U("東京都千代田区"));
  EXPECT_EQ(w_->KEISYOU->currentText(), U("御中"));
  EXPECT_EQ(w_->SIMEBI->text(), "20");
  EXPECT_TRUE(w_->UTIZEI->isChecked());
  EXPECT_EQ(w_->ComboBox1->currentIndex(), 2);
  EXPECT_EQ(w_->CurrentRoundingMode, 2);
  // The slip was recomputed as an included-tax slip: 3,000 less 3,000 / 1.05, truncated.
  EXPECT_EQ(w_->SlipTaxTotal, Currency::fromYen(142));
}

TEST_F(WiringTest, ListKeysCloseAndMark) {
  w_->SG_K.setRowCells(1, {"1001", "ﾔﾏ", sj("山田"), "", "", "", "", "", "", ""});
  w_->SG_K.setRowCells(2, {"1002", "", sj("無印"), "", "", "", "", "", "", ""});
  w_->NAME1DblClick();
  w_->SG_K.setRow(1);
  QTest::keyClick(w_->SG_KView, Qt::Key_Space);
  EXPECT_EQ(w_->SG_K.cell(kKMark, 1), "1");
  EXPECT_EQ(w_->SG_K.row(), 2);
  QTest::keyClick(w_->SG_KView, Qt::Key_Space);  // no reading: never marked
  EXPECT_EQ(w_->SG_K.cell(kKMark, 2), "");
  QTest::keyClick(w_->SG_KView, Qt::Key_Escape);
  EXPECT_FALSE(w_->SG_KView->isVisibleTo(w_.get()));
}

TEST_F(WiringTest, SearchPanelTakesThePlaceOfPanel11) {
  auto* panel = w_->findChild<CustomerSearchPanel*>("Panel11");
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(static_cast<QWidget*>(panel), w_->Panel11);
  // The slip searches stand on the same panel.
  EXPECT_TRUE(panel->isAncestorOf(w_->Edit4));
  w_->SG_K.setRowCells(1, {"1001", "ﾔﾏ", sj("山田"), "", "", "", "", "", "", ""});
  w_->SpeedButton38Click();
  EXPECT_TRUE(panel->isVisibleTo(w_.get()));
  EXPECT_EQ(w_->SG_KView->x(), ListLeftBesidePanel(panel->x(), w_->SG_KView->width()));
  panel->CenterEdit1->setText("1001");
  QTest::keyClick(panel->CenterEdit1, Qt::Key_Return);
  EXPECT_TRUE(dialogs_.boxes.empty());
  EXPECT_TRUE(w_->SG_KView->isVisibleTo(w_.get()));
  EXPECT_FALSE(panel->isVisibleTo(w_.get()));  // a found code closes the panel
}

TEST_F(WiringTest, PostalCodeEnterFillsTheAddress) {
  WriteAll(folder_ / "ZIP.DIC", sj("1000001東京都千代田区千代田\r\n1000002東京都千代田区皇居外苑\r\n"));
  w_->show();
  QApplication::setActiveWindow(w_.get());
  w_->YUBIN->setFocus();
  w_->YUBIN->setText("1000001");
  QTest::keyClick(w_->YUBIN, Qt::Key_Return);
  EXPECT_EQ(w_->ADD1->text(), U("東京都千代田区千代田"));
  EXPECT_EQ(w_->YUBIN->text(), "100-0001");
  EXPECT_FALSE(w_->SGUView->isVisibleTo(w_.get()));

  // Several matches go to the pick list, which takes the focus; Enter there takes its row.
  w_->ADD1->clear();
  w_->YUBIN->setFocus();
  w_->YUBIN->setText("100");
  QTest::keyClick(w_->YUBIN, Qt::Key_Return);
  ASSERT_TRUE(w_->SGUView->isVisibleTo(w_.get()));
  EXPECT_EQ(QApplication::focusWidget(), w_->SGUView);
  w_->SGU.setRow(1);
  QTest::keyClick(w_->SGUView, Qt::Key_Return);
  EXPECT_EQ(w_->ADD1->text(), U("東京都千代田区皇居外苑"));
  EXPECT_FALSE(w_->SGUView->isVisibleTo(w_.get()));
}

// ---------------------------------------------------------------- parts catalogue

TEST_F(WiringTest, DoubleClickedPartLandsInTheSlipAndIsComputed) {
  WriteAll(folder_ / "BUHIN1_1.LST", sj("1,,ボルト,,M8,,本,120,80,,,\r\n"));
  Line(1, "既存", "2", "500");
  w_->show();
  w_->SpeedButton23->click();
  ASSERT_TRUE(w_->Parts);
  EXPECT_TRUE(w_->SG2View->isVisible());
  EXPECT_EQ(w_->PartsPanelOpen, 1);
  EXPECT_EQ(w_->CurrentMajorCategory, 1);
  EXPECT_EQ(utf8(w_->SG2.cell(2, 1)), "ボルト");

  w_->SG1.setRow(1);
  w_->SG2View->refresh();
  const QRect r = w_->SG2View->visualRect(w_->SG2View->gridModel()->index(0, 1));
  ASSERT_FALSE(r.isEmpty());
  QTest::mouseDClick(w_->SG2View->viewport(), Qt::LeftButton, {}, r.center());

  int partLine = 0;
  for (int row = 1; row < w_->SG1.rowCount(); ++row)
    if (utf8(w_->SG1.cell(2, row)) == "ボルト") partLine = row;
  ASSERT_NE(partLine, 0);
  EXPECT_EQ(w_->SG1.cell(7, partLine), "120");
  EXPECT_EQ(w_->SG1.cell(8, partLine), "80");
  // Keisan ran: the existing line is in the total.
  EXPECT_EQ(w_->SlipAmountTotal, Currency::fromYen(1000));
  // Copying closes the catalogue for now; it stays open.
  EXPECT_FALSE(w_->SG2View->isVisible());
  EXPECT_EQ(w_->PartsPanelOpen, 1);

  // Completing a line (Enter after the unit cost) brings it back.
  w_->SG1.setCol(8);
  w_->SG1.setRow(1);
  w_->INP_NUMERIC(8, 1);
  QTest::keyClick(w_->NumEdit1, Qt::Key_Return);
  EXPECT_TRUE(w_->SG2View->isVisible());

  // 部品 closes it for good, and the list is written back at close.
  w_->SpeedButton23Click();
  EXPECT_FALSE(w_->SG2View->isVisible());
  EXPECT_EQ(w_->PartsPanelOpen, 0);
  w_->close();
  EXPECT_NE(ReadAll(folder_ / "BUHIN1_1.LST").find(sj("ボルト")), std::string::npos);
}

TEST_F(WiringTest, ShapeSwitchAlsoWidensThePartsGrid) {
  w_->Sunpou->setChecked(false);
  EXPECT_EQ(w_->SG2.colWidth(2), 466);
  EXPECT_EQ(w_->SG2.colWidth(4), -1);
  w_->Sunpou->setChecked(true);
  EXPECT_EQ(w_->SG2.colWidth(2), 225);
  EXPECT_EQ(w_->SG2.colWidth(4), 180);
}

TEST_F(WiringTest, BarsStandAboveThePartsGridAtStartUp) {
  EXPECT_EQ(w_->BUMON_Bar->width(), 997);
  EXPECT_EQ(w_->BUMON_Bar->x() + w_->BUMON_Bar->width(), w_->SG2View->x() + w_->SG2View->width());
  EXPECT_EQ(w_->BUMON_Bar->y(), w_->SG2View->y() - 108);
  EXPECT_EQ(w_->BUHIN_Bar->y(), w_->SG2View->y() - 54);
}

// ---------------------------------------------------------------- print and preview

struct PreviewCase {
  const char* name;
  int prnS;
  int lines;  // 6 on the 5-line layout: form No. 2 by the capacity rule
  std::vector<std::string> boxes;  // what the layout asks on the way
};

class PreviewLayouts : public WiringTest, public ::testing::WithParamInterface<PreviewCase> {};

TEST_P(PreviewLayouts, RecordsOnPP1AndHandsOverToThePreview) {
  const PreviewCase& c = GetParam();
  w_->KEISYOU->setEditText(U("様"));
  w_->NAME1->setText(U("山田商店"));
  w_->NOUHIN->setChecked(true);
  w_->SetPrnSIndex(c.prnS);
  for (int r = 1; r <= c.lines; ++r) Line(r, "品", "1", "100");
  w_->INSATU_PV();
  EXPECT_EQ(dialogs_.texts(), c.boxes);
  EXPECT_EQ(PrintNotDone, 0);
  EXPECT_EQ(previews_, 1);
  EXPECT_GE(w_->PP1.PageCount(), 1);
  EXPECT_EQ(pagesShown_, w_->PP1.PageCount());  // the preview serves the main window's pages
  EXPECT_EQ(senderCode_, "ROOT");
  EXPECT_FALSE(w_->NIGOU->isChecked());  // a tick of the capacity rule is taken back
}

INSTANTIATE_TEST_SUITE_P(Layouts, PreviewLayouts,
                         ::testing::Values(PreviewCase{"FiveLines", 0, 3, {}}, PreviewCase{"SevenLines", 1, 7, {}},
                                           PreviewCase{"TwentyFour", 2, 10, {}},
                                           PreviewCase{"ThirtySix", 3, 30, {"伝票(36行)を印刷します。"}},
                                           PreviewCase{"FormNo2ByCapacity", 0, 6, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct SetupCase {
  const char* name;
  bool preview;
  int lines;  // above 5 on the 5-line layout: form No. 2
  bool accept;
  int printNotDone;
  int previews;
};

class SetupOutcome : public WiringTest, public ::testing::WithParamInterface<SetupCase> {};

TEST_P(SetupOutcome, PrintNotDoneFollowsTheSetupDialog) {
  const SetupCase& c = GetParam();
  w_->KEISYOU->setEditText(U("様"));
  w_->SEIKYUU->setChecked(true);
  for (int r = 1; r <= c.lines; ++r) Line(r, "品", "1", "100");
  PrintNotDone = 0;
  dialogs_.printerSetups.push_back(c.accept);
  if (c.preview)
    w_->INSATU_PV();
  else
    w_->INSATU();
  EXPECT_EQ(PrintNotDone, c.printNotDone);
  EXPECT_EQ(previews_, c.previews);
  // The set-up of a preview names no output file; a print job's names the one it writes.
  int setups = 0;
  for (const RecordedBox& b : dialogs_.boxes) {
    if (b.kind != "printer") continue;
    ++setups;
    EXPECT_EQ(b.text, c.preview ? "preview" : "");
  }
  EXPECT_EQ(setups, 1);
  // Only an accepted printer job reaches the printer.
  EXPECT_EQ(fs::exists(folder_ / "out.pdf"), !c.preview && c.accept);
}

INSTANTIATE_TEST_SUITE_P(
    Setups, SetupOutcome,
    ::testing::Values(SetupCase{"PreviewCancelled", true, 2, false, 1, 0},
                      SetupCase{"PreviewFormNo2Cancelled", true, 8, false, 1, 0},
                      SetupCase{"PrintFormNo2Cancelled", false, 8, false, 1, 0},
                      SetupCase{"PrintSmallAccepted", false, 2, true, 0, 0},
                      SetupCase{"PrintFormNo2Accepted", false, 8, true, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WiringTest, ReceiptGoesThroughItsHookOrGivesANotice) {
  const ReceiptCommands saved = receiptCommands();
  receiptCommands() = ReceiptCommands{};
  w_->KEISYOU->setEditText(U("様"));
  w_->SpeedButton16->click();
  EXPECT_EQ(dialogs_.texts(), std::vector<std::string>{"この印刷はまだ組み込まれていません。"});
  int runs = 0;
  receiptCommands().PRINT_RYOSYUU = [&runs, this](TVELMORAN& w) {
    EXPECT_EQ(&w, w_.get());
    ++runs;
  };
  dialogs_.clear();
  w_->RYOSYUU();
  receiptCommands() = saved;
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(dialogs_.texts(), std::vector<std::string>{});
}

TEST_F(WiringTest, MainWindowIsThePreviewSenderWhileItLives) {
  EXPECT_EQ(RootPreviewSender() ? &RootPreviewSender()->PP1() : nullptr, &w_->PP1);
  w_.reset();
  EXPECT_EQ(RootPreviewSender(), nullptr);
}

}  // namespace
}  // namespace vm
