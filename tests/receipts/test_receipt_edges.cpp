// Receipt cases at the edges: the question texts, the layout "[領収証小]=" chooses for each
// entry, free texts of equal width, an undated small receipt, and the billing window's preview.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QRadioButton>
#include <algorithm>
#include <map>

#include "receipt_fixture.h"
#include "receipts/receiptcommands.h"
#include "receipts/receiptlayout.h"
#include "slipentry/mainwindow.h"
#include "store/datastore.h"
#include "store/records.h"

namespace vm::test {
namespace {

TEST(ReceiptQuestion, Texts) {
  const DateTime d = EncodeDate(2024, 3, 7);
  const struct {
    bool small, dated, note;
    const char* utf8;
  } cases[] = {
      {false, true, false, "領収証を印刷します。\r\n2024/03/07日付け"},
      {false, false, false, "領収証を印刷します。\r\n日付なし"},
      {true, false, false, "領収証(スモール)を印刷します。\r\n日付なし"},
      {true, true, true,
       "領収証(スモール)を印刷します。\r\n2024/03/07日付け\r\n\r\n模様は実際の印刷と違う場合があります。"},
      {false, false, true, "領収証を印刷します。\r\n日付なし\r\n\r\n模様は実際の印刷と違う場合があります。"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ReceiptQuestion(c.small, c.dated, d, c.note), sj(c.utf8)) << c.utf8;
}

using ReceiptEdgeTest = StatementReceiptTest;

// The right button records the layout "[領収証小]=" chooses, in both windows.
TEST_F(ReceiptEdgeTest, PreviewRecordsTheChosenLayout) {
  ASSERT_NE(store_.openSetDb(), nullptr);
  const struct {
    const char* name;
    bool small, billing;
  } cases[] = {{"slip, with stub", false, false}, {"slip, small", true, false},
               {"billing, with stub", false, true}, {"billing, small", true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Ini("PRINT.INI", {c.small ? "[領収証小]=1" : "[領収証小]=0"});
    dialogs_.clear();
    previewsShown_ = 0;
    uint8_t mode = 0;
    Answer("");
    if (c.billing) {
      StatementReceiptEnv env = Env();
      StatementReceiptPreview(pp_, env, mode);
    } else {
      SlipReceiptEnv env = SlipEnv();
      SlipReceiptPreview(pp_, env, mode);
    }
    EXPECT_EQ(previewsShown_, 1);
    ASSERT_EQ(pp_.PageCount(), 1);
    // the small receipt has one frame, the receipt with stub two (A4: on one page)
    EXPECT_EQ(OpsOf(pp_.GetPage(0).List(), DrawKind::RoundRect).size(), c.small ? 1u : 2u);
    ASSERT_FALSE(dialogs_.boxes.empty());
    EXPECT_EQ(dialogs_.boxes[0].text.rfind(c.small ? sj("領収証(スモール)") : sj("領収証を"), 0), 0u);
  }
}

// The slip window's receipt reads the header's bulk-tax choice: a bulk-tax slip (exempt, its tax
// charged on the statement) is no exempt sale on its receipt; an exempt slip is.
TEST_F(ReceiptEdgeTest, SlipWindowReceiptReadsTheBulkTaxChoice) {
  TVELMORAN w;
  w.HIKAZEI->setChecked(true);
  for (const int bulk : {1, 0}) {
    SCOPED_TRACE(bulk);
    w.IKKATU->setCurrentIndex(bulk);
    const SlipReceiptEnv env = SlipReceiptEnvOf(w);
    EXPECT_EQ(env.source.IKKATU, bulk == 1);
    EXPECT_EQ(SlipReceiptContent(env.source, {}).TaxTreatment,
              bulk ? ReceiptTaxKind::Exclusive : ReceiptTaxKind::Exempt);
  }
}

// Equal widths: the receipt half draws both lines whole at their own offsets (with the −140
// shift); the stub keeps each line's own characters on its own row.
TEST_F(ReceiptEdgeTest, FreeTextsOfEqualWidth) {
  Ini("PRINT.INI", {"[TEXT1]=営業時間", "[TEXT2]=定休日曜", "[TEXT1LEFT]=1", "[TEXT2LEFT]=2",
                    "[TEXT2TOP]=1"});
  Answer("");
  SlipReceiptEnv env = SlipEnv();
  ASSERT_TRUE(PP_PRINT_RYOSYUU(pp_, env).setupPassed);
  const DisplayList& l = pp_.GetPage(0).List();
  const DrawOp* t1 = FirstTextU(l, "営業時間");
  const DrawOp* t2 = FirstTextU(l, "定休日曜");
  ASSERT_NE(t1, nullptr);
  ASSERT_NE(t2, nullptr);
  ASSERT_EQ(WidthOf(*t1), WidthOf(*t2));
  EXPECT_EQ(t1->x1, 1700 + 14 - 140);
  EXPECT_EQ(t1->y1, 930 + 280);
  EXPECT_EQ(t2->x1, 1700 + 28 - 140);
  EXPECT_EQ(t2->y1, 930 + 320 + 14);
  const auto rowText = [&](int y) {
    auto row = TextsAtY(l, y);
    std::sort(row.begin(), row.end(), [](const DrawOp* a, const DrawOp* b) { return a->x1 < b->x1; });
    std::string s;
    for (const DrawOp* op : row) s += op->text;
    return s;
  };
  EXPECT_EQ(rowText(2010 + 930 + 280), sj("営業時間"));
  EXPECT_EQ(rowText(2010 + 930 + 320 + 14), sj("定休日曜"));
}

// Undated small receipt: no stub date, only the labels (with the era name) on the receipt part;
// the cut marks sit at Y 1355 at both page edges.
TEST_F(ReceiptEdgeTest, UndatedSmallReceipt) {
  Ini("PRINT.INI", {"[年号印刷]=1"});
  TPrintPreview pp;
  pp.BeginDoc();
  ReceiptContent c;
  c.Addressee = sj("山田商店   様");
  c.Dated = false;
  c.IssueDate = EncodeDate(2024, 9, 5);
  DrawSmallReceipt(pp.GetCanvas(), ReceiptGeometry{}, c);
  pp.EndDoc();
  const DisplayList& l = pp.GetPage(0).List();
  std::vector<std::string> line;
  for (const DrawOp* op : TextsAtY(l, 710)) line.push_back(utf8(op->text));
  EXPECT_EQ(line, (std::vector<std::string>{"令和", "年", "月", "日", "上記正に領収いたしました"}));
  int marks = 0;
  for (const DrawOp* op : OpsOf(l, DrawKind::LineTo))
    if (op->y1 == 1355 && op->y2 == 1355 && (op->x1 == 0 || op->x2 == 2878)) ++marks;
  EXPECT_EQ(marks, 2);
}

// The preview window's print button runs the printer build: it asks again and takes the number
// the preview showed.
TEST_F(ReceiptEdgeTest, PrintingFromTheBillingPreviewAsksAgainAndTakesTheNumber) {
  ASSERT_NE(store_.openSetDb(), nullptr);  // 1001
  StatementReceiptEnv env = Env();
  uint8_t mode = 0;
  ReceiptOutcome printed;
  SetPreviewRunnerForTest([&] {
    Answer("ご請求分");
    printed = StatementReceiptPrint(env);
  });
  Answer("ご請求分");
  StatementReceiptPreview(pp_, env, mode);
  EXPECT_TRUE(printed.setupPassed);
  EXPECT_EQ(TextOps(pp_.GetPage(0).List(), "1001").size(), 2u);
  EXPECT_EQ(Counter(), 1002);
  int questions = 0;
  for (const RecordedBox& b : dialogs_.boxes) questions += b.kind == "message";
  EXPECT_EQ(questions, 2);
}

// A cancelled set-up opens no preview window, whatever an earlier run left in PrintNotDone.
TEST_F(ReceiptEdgeTest, CancelledBillingPreviewOpensNoWindow) {
  ASSERT_NE(store_.openSetDb(), nullptr);
  StatementReceiptEnv env = Env();
  uint8_t mode = 0;
  PrintNotDone = 0;
  Answer("");
  dialogs_.printerSetups.push_back(false);
  StatementReceiptPreview(pp_, env, mode);
  EXPECT_EQ(previewsShown_, 0);
  EXPECT_EQ(mode, 0);
  EXPECT_EQ(Counter(), 1001);
}

}  // namespace
}  // namespace vm::test
