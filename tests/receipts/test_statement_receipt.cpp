// The billing window's receipts: numbers from NextStatementNo of set.db, questions and drawing.
#include <gtest/gtest.h>

#include "preview/handover.h"
#include "receipt_fixture.h"
#include "store/datastore.h"
#include "store/records.h"
#include "settings/textfile.h"
#include <algorithm>
#include <fstream>
#include <iterator>

namespace vm::test {
namespace {

// Two printed receipts with a preview between them walk the set.db counter: each print takes the
// next number and advances the counter, while the preview only draws the number the next print
// would take.
TEST_F(StatementReceiptTest, PrintedReceiptsTakeConsecutiveNumbersPreviewShowsTheNext) {
  ASSERT_NE(store_.openSetDb(), nullptr);  // 1001
  StatementReceiptEnv env = Env();
  // Each print or preview call below is preceded by its own Answer, so every call finds a scripted
  // reply to its question.
  Answer("ご請求分");
  EXPECT_TRUE(PRINT_RYOSYUU(env).setupPassed);
  // The counter started at 1001, so after the first print it reads 1002: the print took one number
  // and moved the counter on by one.
  EXPECT_EQ(Counter(), 1002);
  Answer("ご請求分");
  PP_PRINT_RYOSYUU(pp_, env);
  EXPECT_EQ(Counter(), 1002);  // the preview writes nothing
  // The preview draws 1002, the number the next print will take, and it appears in two text
  // operations on the page.
  EXPECT_EQ(TextOps(pp_.GetPage(0).List(), "1002").size(), 2u);
  Answer("ご請求分");
  // The small receipt shares the same counter, so it takes 1002 and leaves 1003.
  EXPECT_TRUE(PRINT_RYOSYUU_S(env).setupPassed);
  EXPECT_EQ(Counter(), 1003);
  // every question carries the note on the pattern, printer builds included
  EXPECT_EQ(dialogs_.boxes[0].text,
            sj("領収証を印刷します。\r\n2024/10/31日付け\r\n\r\n模様は実際の印刷と違う場合があります。"));
}

// A No on the first call and a failed printer setup on the second both end before any number is
// taken or PRINT24.INI is written.
TEST_F(StatementReceiptTest, NoOrCancelLeavesTheCounter) {
  ASSERT_NE(store_.openSetDb(), nullptr);
  StatementReceiptEnv env = Env();
  // No at the first question stops PRINT_RYOSYUU before anything else is asked.
  dialogs_.answers.push_back(MsgResult::No);
  PRINT_RYOSYUU(env);
  dialogs_.answers.push_back(MsgResult::Yes);
  dialogs_.inputs.push_back(sj("x"));
  // Yes and the proviso "x" get through the questions, and then the printer setup returns false.
  dialogs_.printerSetups.push_back(false);
  PRINT_RYOSYUU_S(env);
  EXPECT_EQ(Counter(), 1001);
  // The typed proviso is still kept, even though the printer setup failed afterwards.
  EXPECT_EQ(proviso_, "x");
  EXPECT_FALSE(Exists("PRINT24.INI"));
}

// With no set.db open, the statement number cannot be read. The warning is shown twice in one
// preview and no set.db is created, but the page is still drawn.
TEST_F(StatementReceiptTest, MissingSetDbWarnsAndPrintsWithoutNumber) {
  StatementReceiptEnv env = Env();
  Answer("");
  PP_PRINT_RYOSYUU(pp_, env);
  const auto texts = dialogs_.texts();
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "請求書№を取得できませんでした。Error(7432)"), 2);
  EXPECT_FALSE(Exists("set.db"));
  EXPECT_EQ(pp_.PageCount(), 1);
}

// A set.db too short to hold the counter makes the print warn once without failing, and the file
// is left byte for byte as it was.
TEST_F(StatementReceiptTest, ShortSetDbWarnsAndWritesNothing) {
  const std::string shortSet(12, '\x01');  // too short for the counter at byte 16
  {
    std::ofstream f(dir_ / "set.db", std::ios::binary);
    f << shortSet;
  }
  StatementReceiptEnv env = Env();
  Answer("");
  const ReceiptOutcome out = PRINT_RYOSYUU(env);
  EXPECT_FALSE(out.failed);
  const auto texts = dialogs_.texts();
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "請求書№を取得できませんでした。Error(7432)"), 1);
  // The store is closed before the file is read back, so the comparison sees the file as the store
  // leaves it.
  store_.closeAll();
  std::ifstream f(dir_ / "set.db", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), {}), shortSet);
}

// With KIN_4, KIN_5 and KIN_6 all empty there is no amount to make a receipt of.
// StatementReceiptPrint shows only the message asking for a customer and a month, reports that
// setup did not pass, and leaves the counter at 1001.
TEST_F(StatementReceiptTest, NoStatementComputedIsRefused) {
  ASSERT_NE(store_.openSetDb(), nullptr);
  StatementReceiptEnv env = Env();
  env.source.KIN_4 = env.source.KIN_5 = env.source.KIN_6 = "";
  const ReceiptOutcome out = StatementReceiptPrint(env);
  EXPECT_FALSE(out.setupPassed);
  EXPECT_EQ(dialogs_.texts(),
            std::vector<std::string>{"領収証にする請求額がありません。\r\n顧客と対象月を選んでください。"});
  EXPECT_EQ(Counter(), 1001);
}

// With KIN_3 at 3000 and KIN_6 at 13500, the total ￥13,500.- is drawn twice, and the row at y 1460
// holds a single text: the label without its amount.
TEST_F(StatementReceiptTest, CarryOverShowsLabelsWithoutAmounts) {
  StatementReceiptEnv env = Env();
  env.source.KIN_3 = "3000";
  env.source.KIN_6 = "13500";
  Answer("");
  PP_PRINT_RYOSYUU(pp_, env);
  const DisplayList& l = pp_.GetPage(0).List();
  EXPECT_EQ(TextOpsU(l, "￥13,500.-").size(), 2u);
  EXPECT_EQ(TextsAtY(l, 1460).size(), 1u);  // the label only
  // The customer name with its two spaces and 御中 starts at x 400.
  EXPECT_EQ(FirstTextU(l, "佐藤工業  御中")->x1, 400);
}

// When NAME1 is empty, one of the two parts drops its name line. The printed small receipt is
// written to the PDF and to PRINT24.INI, and the preview's small receipt puts its second total at
// y 480.
TEST_F(StatementReceiptTest, SmallReceiptUsesThePreviewGeometryAndSkipsAnEmptyName) {
  StatementReceiptEnv env = Env();
  env.source.NAME1.clear();
  Answer("");
  PRINT_RYOSYUU_S(env);  // printer build: goes to the PDF
  Answer("");
  PP_PRINT_RYOSYUU_S(pp_, env);
  const DisplayList& l = pp_.GetPage(0).List();
  EXPECT_EQ(TextOps(l, sj("  御中")).size(), 1u);  // the receipt part only
  EXPECT_EQ(TextOpsU(l, "￥10,500.-").at(1)->y1, 480);
  EXPECT_EQ(SplitLines(Read("PRINT24.INI")).size(), 3u);
}

// TEXT1 and TEXT2 from PRINT.INI must come out on the receipt half as a row of six texts at an
// even pitch.
TEST_F(StatementReceiptTest, FreeTextsArePitchSpreadOnTheReceiptHalfToo) {
  Ini("PRINT.INI", {"[TEXT1]=営業時間　平日９時から１８時まで", "[TEXT2]=定休日　日曜"});
  StatementReceiptEnv env = Env();
  Answer("");
  PP_PRINT_RYOSYUU(pp_, env);
  const auto row = TextsAtY(pp_.GetPage(0).List(), 930 + 320);
  ASSERT_EQ(row.size(), 6u);
  // The gap between the first two texts is the pitch, and every later pair must repeat it.
  const int pitch = row[1]->x1 - row[0]->x1;
  for (size_t k = 1; k < row.size(); ++k) EXPECT_EQ(row[k]->x1 - row[k - 1]->x1, pitch);
}

// While the preview runs, the sender key is SEQ and the mode is 1. Afterwards the mode is back to
// 0, the key is back to ROOT, and the counter is unchanged.
TEST_F(StatementReceiptTest, PreviewHandsOverAsSeqAndBackToRoot) {
  ASSERT_NE(store_.openSetDb(), nullptr);
  StatementReceiptEnv env = Env();
  uint8_t mode = 0;
  std::string keyDuring;
  int modeDuring = -1;
  // The runner records the sender key and the mode as they are at the moment the preview runs.
  SetPreviewRunnerForTest([&] {
    keyDuring = ReadPreviewSenderKey();
    // mode is captured by reference, so this reads the value StatementReceiptPreview has set at
    // that moment.
    modeDuring = mode;
  });
  Answer("");
  StatementReceiptPreview(pp_, env, mode);
  EXPECT_EQ(keyDuring, "SEQ");
  EXPECT_EQ(modeDuring, 1);
  EXPECT_EQ(mode, 0);
  EXPECT_EQ(ReadPreviewSenderKey(), "ROOT");
  EXPECT_EQ(Counter(), 1001);
}

}  // namespace
}  // namespace vm::test
