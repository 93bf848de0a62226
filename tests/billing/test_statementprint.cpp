#include <gtest/gtest.h>

#include "billing/statementprint.h"
#include "billing_fixture.h"
#include "preview/printpreview.h"
#include "settings/textfile.h"
#include "platform/textfit.h"
#include "support/cell_bounds.h"

namespace vm {
namespace {

class StatementPrintTest : public test::BillingTest {
 protected:
  void SetUp() override {
    BillingTest::SetUp();
    FileStream* set = store_.openSetDb();
    ASSERT_NE(set, nullptr);
    ASSERT_TRUE(WriteInt32At(*set, kSetNextStatementNoOffset, 1001));
  }
  // A grid of `used` filled line rows in a grid of rows rows (row 0 the captions).
  static StatementView View(int used, int rows = 23) {
    StatementView v;
    v.grid.assign(static_cast<size_t>(std::max(rows, used + 1)), std::vector<std::string>(14));
    for (int r = 1; r <= used; ++r) {
      auto& row = v.grid[static_cast<size_t>(r)];
      row[0] = std::to_string(r);
      row[1] = "2024/06/01";
      row[2] = "1001";
      row[3] = std::to_string(r);
      row[4] = sj("品物");
      row[6] = "2";
      row[8] = "500";
      row[10] = "1000";
    }
    v.KIN = {"10500", "5500", "12250", "5000", "250", "17500"};
    v.DTP5 = test::D(2024, 7, 20);
    v.DTP6 = test::D(2024, 6, 20);
    v.PeriodStart = test::D(2024, 5, 21);
    v.PeriodEnd = test::D(2024, 6, 20);
    v.customer.NAME1 = sj("山田商店");
    v.customer.KEISYOU = sj("様");
    v.customer.YUBIN = "123-4567";
    return v;
  }
  void ini(const std::vector<std::string>& utf8Lines) {
    std::vector<std::string> lines;
    for (const auto& l : utf8Lines) lines.push_back(sj(l));
    ASSERT_TRUE(WriteLines("PRINT.INI", lines));
  }
  StatementPrintOutcome preview(const StatementView& v) {
    return PP_PRINT36_MEISAI_2(pp_, store_, v);
  }
  // The first text op of a page with that text (UTF-8), or nullptr.
  const DrawOp* find(int page, const std::string& utf8Text) const {
    for (const DrawOp& op : pp_.GetPage(page).List().ops)
      if (op.kind == DrawKind::TextOut && op.text == sj(utf8Text)) return &op;
    return nullptr;
  }
  int rightEdge(const DrawOp& op) const {
    return op.x1 + MeasureTextWidth(op.font, op.fontPixels, op.text);
  }
  // Every text of the page keeps to its cell, off the ruled lines and the other texts, and is
  // narrowed no further than the floor.
  void expectEveryTextInItsCell(int page) {
    SCOPED_TRACE(page);
    const DisplayList& list = pp_.GetPage(page).List();
    for (const std::string& overrun : test::CellOverruns(list)) ADD_FAILURE() << overrun;
    for (const test::TextBox& t : test::TextBoxes(list)) {
      EXPECT_GE(t.stretch, kLeastStretch) << t.text;
    }
  }
  TPrintPreview pp_;
};

TEST_F(StatementPrintTest, PagesComeInCopyPairsByTheLastUsedRow) {
  struct Case {
    int used, pages;
    const char* lastPageText;
  };
  const Case cases[] = {{0, 1, "1/1"}, {31, 2, "1/1"}, {32, 4, "2/2"}, {72, 4, "2/2"},
                        {73, 6, "3/3"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.used);
    ASSERT_TRUE(preview(View(c.used, c.used + 2)).setupPassed);
    ASSERT_EQ(pp_.PageCount(), c.pages);
    EXPECT_NE(find(c.pages - 1, c.lastPageText), nullptr);
    EXPECT_NE(find(0, "合計請求明細書"), nullptr);
    if (c.pages > 1) {
      EXPECT_NE(find(1, "合計請求明細書(控)"), nullptr);
    }
  }
  EXPECT_EQ(StatementPageCount(31), 1);
  EXPECT_EQ(StatementPageCount(32), 2);
  EXPECT_EQ(StatementPageCount(72), 2);
  EXPECT_EQ(StatementPageCount(73), 3);
}

TEST_F(StatementPrintTest, FirstPageHeaderTextsStandAtTheirPlaces) {
  ini({"[請求明細書色]=255", "[社名]=ベルモ商会", "[振込先]=中央銀行", "[口座番号]=普通123",
       "[名義]=ベルモ"});
  ASSERT_TRUE(preview(View(3)).setupPassed);
  struct Expect {
    const char* text;
    int x, y;
  };
  const Expect texts[] = {
      {"請求№", 2250, 137}, {"1001", 2430, 137}, {"2024", 2250, 220}, {"6", 2480, 220},
      {"20", 2610, 220},    {"年", 2370, 220},    {"〒123-4567", 300, 340},
      {"山田商店   様", 320, 590}, {"ベルモ商会", 1720, 360},
      {"毎度ありがとうございます。下記の通りご請求申し上げます。", 180, 822},
      {"中央銀行　普通123　　　ベルモ", 180, 3942},
  };
  for (const Expect& e : texts) {
    SCOPED_TRACE(e.text);
    const DrawOp* op = find(0, e.text);
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->x1, e.x);
    EXPECT_EQ(op->y1, e.y);
  }
  EXPECT_TRUE(find(0, "合計請求明細書")->font.bold);
  EXPECT_EQ(find(0, "合計請求明細書")->font.color, 255u);
  EXPECT_EQ(find(0, "ベルモ商会")->font.color, 255u);    // company block in the copy colour
  EXPECT_EQ(find(1, "ベルモ商会")->font.color, 0u);      // office copy black
  EXPECT_EQ(find(0, "1001")->font.color, 0u);           // data colour
}

// The logo-side blocks are the slip's, drawn in each copy's colour; the company lines stand
// 20 units right of the slip's, the TEXT lines where the slip has them.
TEST_F(StatementPrintTest, CompanyAndTextLinesTakeTheCopyColourAndTheirPlaces) {
  ini({"[請求明細書色]=255", "[請求明細控色]=65280", "[社名]=ベルモ商会", "[社名LEFT]=2",
       "[支店]=本店営業部", "[〒]=123-0001", "[住所]=東京都港区", "[住所2]=芝公園ビル",
       "[tel]=03-1111-2222", "[fax]=03-3333-4444", "[faxLEFT]=-1", "[TEXT1]=営業時間",
       "[TEXT2]=年中無休"});
  ASSERT_TRUE(preview(View(3)).setupPassed);
  ASSERT_EQ(pp_.PageCount(), 2);
  struct Expect {
    const char* text;
    int x, y;
    bool bold;
  };
  const Expect texts[] = {
      {"ベルモ商会", 1720 + 28, 360, true}, {"本店営業部", 1720, 440, false},
      {"123-0001", 1720, 500, false},       {"東京都港区", 1720, 560, false},
      {"芝公園ビル", 1720, 620, false},     {"03-1111-2222", 1720, 680, false},
      {"03-3333-4444", 1720 - 14, 740, false}, {"営業時間", 1700, 280, false},
      {"年中無休", 1700, 320, false},
  };
  for (int page : {0, 1}) {
    for (const Expect& e : texts) {
      SCOPED_TRACE(std::string(e.text) + " page " + std::to_string(page));
      const DrawOp* op = find(page, e.text);
      ASSERT_NE(op, nullptr);
      EXPECT_EQ(op->x1, e.x);
      EXPECT_EQ(op->y1, e.y);
      EXPECT_EQ(op->font.bold, e.bold);
      EXPECT_EQ(op->font.color, page == 0 ? 255u : 65280u);
    }
  }
}

TEST_F(StatementPrintTest, SummaryAmountsAreRightAlignedWithTheirMarks) {
  StatementView v = View(1);
  v.KIN = {"0", "-1234", "-1234", "5000", "1234", "-1234"};
  v.TaxInBrackets = true;
  ASSERT_TRUE(preview(v).setupPassed);
  const DrawOp* carry = find(0, "▲1,234");
  ASSERT_NE(carry, nullptr);
  EXPECT_EQ(rightEdge(*carry), 1020);  // KIN_2 first; KIN_3 has the same text
  const DrawOp* tax = find(0, "(     1,234)");
  ASSERT_NE(tax, nullptr);
  EXPECT_EQ(rightEdge(*tax), 2310);
  const DrawOp* due = find(0, "\\▲1,234");
  ASSERT_NE(due, nullptr);
  EXPECT_EQ(rightEdge(*due), 2750);
  EXPECT_NE(find(0, "税込合計"), nullptr);
  EXPECT_NE(find(0, "内税額"), nullptr);

  v.KURI_CHK = true;
  v.KIN = {"", "", "", "5000", "250", "5250"};
  v.TaxInBrackets = false;
  ASSERT_TRUE(preview(v).setupPassed);
  EXPECT_NE(find(0, "前回ご請求額"), nullptr);
  EXPECT_EQ(find(0, "         0"), nullptr);  // no figures under the carry-over captions
  EXPECT_NE(find(0, "\\5,250"), nullptr);
  EXPECT_NE(find(0, "消費税額"), nullptr);
}

TEST_F(StatementPrintTest, RowsPrintTheirCellsAndSubtotalColour) {
  ini({"[伝票小計色]=255"});
  StatementView v = View(1);
  v.grid[2] = {"2", "", "", "9999999", "", "", "", sj("小計"), "", "", "-1234", "", "", ""};
  v.grid[3] = {"3", "", "", "7777777", "", "", "", sj("合計"), "", "", "1234", "", "", ""};
  v.grid[1][6] = "-3";
  ASSERT_TRUE(preview(v).setupPassed);
  const DrawOp* date = find(0, "06/01");
  ASSERT_NE(date, nullptr);
  const DrawOp* amount = find(0, "     1,000");
  ASSERT_NE(amount, nullptr);
  EXPECT_EQ(rightEdge(*amount), 2750);
  const DrawOp* qty = find(0, "▲3");
  ASSERT_NE(qty, nullptr);
  EXPECT_EQ(rightEdge(*qty), 1954);
  const DrawOp* sub = find(0, "伝票小計");
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->font.color, 255u);
  const DrawOp* subAmount = find(0, "▲1,234");
  ASSERT_NE(subAmount, nullptr);
  EXPECT_EQ(subAmount->font.color, 255u);
  EXPECT_EQ(find(0, "合計金額")->font.color, 0u);
  EXPECT_EQ(find(0, "小計"), nullptr);  // the unit cell's own text is not printed
  // Band 0 of the first page starts at 1410 below the page base of 42.
  EXPECT_GE(date->y1, 1410 + 42);
  EXPECT_LT(date->y1, 1490 + 42);
}

// Ten-digit amounts in the summary, in the rows, in a subtotal and on a later page: each text
// stays between the ruled lines and off the other texts, the amounts too wide drawn narrower
// and whole.
TEST_F(StatementPrintTest, TenDigitAmountsKeepToTheirCells) {
  StatementView v = View(40);
  v.KIN = {"12345678901", "-12345678901", "9876543210", "98765432109", "9876543210", "-98765432109"};
  for (int r = 1; r <= 40; ++r) {
    auto& row = v.grid[static_cast<size_t>(r)];
    row[2] = "12345678";
    row[6] = r % 2 ? "1234567.125" : "-1234567.125";
    row[7] = sj("ケース");
    row[8] = r % 2 ? "3000000000.25" : "-3000000000.25";
    row[10] = r % 2 ? "3000000000" : "-3000000000";
  }
  v.grid[5] = {"5", "", "", "9999999", "", "", "", sj("小計"), "", "", "-12345678901", "", "", ""};
  ASSERT_TRUE(preview(v).setupPassed);
  ASSERT_EQ(pp_.PageCount(), 4);
  for (int page : {0, 2}) {
    expectEveryTextInItsCell(page);
    EXPECT_FALSE(test::NarrowedTexts(pp_.GetPage(page).List()).empty());
  }
  EXPECT_NE(find(0, "12,345,678,901"), nullptr);
  EXPECT_NE(find(0, "\\▲98,765,432,109"), nullptr);
  EXPECT_NE(find(0, "▲3,000,000,000"), nullptr);
  EXPECT_NE(find(2, "▲3,000,000,000.25"), nullptr);
}

// A 30-character address and long names: the customer block keeps to the address frame, off the
// company name, and the name line of the later pages to the width of their header box.
TEST_F(StatementPrintTest, LongAddressAndNamesKeepToTheirBoxes) {
  ini({"[社名]=ベルモ商会"});
  StatementView v = View(40);
  v.customer.ADD1 = sj("東京都千代田区神田小川町三丁目二十八番地十三号ベルモラン本社");
  v.customer.ADD2 = sj("ベルモラン第二ビル五階　総務部経理課　請求書在中係");
  v.customer.NAME1 = sj("株式会社ベルモラン販売管理システムズ東日本営業本部");
  v.customer.NAME2 = sj("第一営業部　販売促進課　ご担当　山田太郎　第二営業部　販売促進課");
  ASSERT_TRUE(preview(v).setupPassed);
  ASSERT_EQ(pp_.PageCount(), 4);
  for (int page : {0, 2}) expectEveryTextInItsCell(page);
  for (const test::TextBox& t : test::TextBoxes(pp_.GetPage(2).List())) {
    if (t.top < 250 + 42) {
      EXPECT_LE(t.right, 2770) << t.text;
    }
  }
  EXPECT_NE(find(0, utf8(v.customer.ADD1)), nullptr);
}

// The shop's own block with a long company name, an ordinary building address and a long free
// text: on the first page of each copy every text lies on the paper, off the others and never
// narrowed past the floor, the name and the address whole at their places; the name at the foot
// of the later pages keeps within the table's width.
TEST_F(StatementPrintTest, TheShopsOwnBlockKeepsToThePaper) {
  const std::string company = "株式会社ヴェルモラン商事東日本統括本部";
  const std::string address = "東京都渋谷区神宮前一丁目二番三号ヴェルモランビル八階";
  ini({"[社名]=" + company, "[住所]=" + address, "[tel]=TEL 03-1234-5678",
       "[TEXT1]=" + address + "　営業時間　平日九時から十八時まで", "[TEXT2]=年中無休",
       "[社名SIZE]=24"});
  ASSERT_TRUE(preview(View(40)).setupPassed);
  ASSERT_EQ(pp_.PageCount(), 4);
  for (int page = 0; page < 4; ++page) {
    expectEveryTextInItsCell(page);
    for (const std::string& off : test::OffThePaper(pp_.GetPage(page).List())) ADD_FAILURE() << off;
  }
  for (int page : {0, 1}) {
    const DrawOp* name = find(page, company);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->x1, 1720);
    EXPECT_EQ(name->y1, 360);
    EXPECT_EQ(name->font.size, 24);
    EXPECT_LT(name->font.stretch, 100);
    const DrawOp* line = find(page, address);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->x1, 1720);
  }
  const DrawOp* foot = find(2, company);
  ASSERT_NE(foot, nullptr);
  EXPECT_GE(foot->x1, 200);
  EXPECT_LE(rightEdge(*foot), 2790);
}

// The date of a row is drawn whole, never narrowed: in the size that fits its column, centred
// between the table's frame and the rule after it.
TEST_F(StatementPrintTest, RowDatesAreWholeInTheirColumn) {
  for (const char* size : {"", "9", "8"}) {
    SCOPED_TRACE(size);
    ini({std::string("[ﾃﾞｰﾀ数値ﾌｫﾝﾄSIZE]=") + size});
    ASSERT_TRUE(preview(View(3)).setupPassed);
    const DrawOp* date = find(0, "06/01");
    ASSERT_NE(date, nullptr);
    EXPECT_EQ(date->font.stretch, 100);
    const int left = date->x1 - 185, right = 328 - rightEdge(*date);
    EXPECT_GE(left, 0);
    EXPECT_GE(right, 0);
    EXPECT_LE(std::abs(left - right), 1);
    if (*size) {
      EXPECT_EQ(date->font.size, std::stoi(size));
    }
  }
}

// Cells that are no number and a one-character free text line: the pages are drawn and the
// recording ends, so the next preview starts.
TEST_F(StatementPrintTest, OddCellsAndAOneCharacterTextLineRecordWhole) {
  ini({"[TEXT1]=営業時間　平日９時から", "[TEXT2]=休"});
  StatementView v = View(2);
  v.grid[1][1] = "x";
  v.grid[1][6] = "abc";
  v.grid[1][8] = "1.2.3";
  v.grid[1][10] = "-";
  const StatementPrintOutcome out = preview(v);
  EXPECT_TRUE(out.setupPassed);
  EXPECT_FALSE(out.failed);
  ASSERT_EQ(pp_.PageCount(), 2);
  const DrawOp* one = find(0, "休");
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one->x1, 1700);
  EXPECT_EQ(boxes_.texts(), std::vector<std::string>{});
  EXPECT_TRUE(preview(View(3)).setupPassed);
  EXPECT_EQ(pp_.PageCount(), 2);
}

// A job that cannot be printed is ended before its message, and the next one starts.
TEST_F(StatementPrintTest, FailedPrintIsEndedBeforeItsMessage) {
  Printer::instance().SetOutputFile(ProgramFile("no-such-folder") / "out.pdf");
  const StatementPrintOutcome bad = PRINT36_MEISAI_2(store_, View(3));
  EXPECT_TRUE(bad.setupPassed);
  EXPECT_TRUE(bad.failed);
  EXPECT_FALSE(Printer::instance().Printing());
  ASSERT_EQ(boxes_.texts().size(), 1u);
  Printer::instance().SetOutputFile(ProgramFile("out.pdf"));
  EXPECT_FALSE(PRINT36_MEISAI_2(store_, View(3)).failed);
  EXPECT_TRUE(preview(View(3)).setupPassed);
}

TEST_F(StatementPrintTest, LaterPagesCarryNumberDateAndCompanyFoot) {
  ini({"[社名]=ベルモ商会", "[振込先]=中央銀行"});
  ASSERT_TRUE(preview(View(32, 34)).setupPassed);
  ASSERT_EQ(pp_.PageCount(), 4);
  for (int page : {2, 3}) {
    SCOPED_TRACE(page);
    EXPECT_NE(find(page, "1001-2"), nullptr);
    EXPECT_NE(find(page, "2024年06月20日"), nullptr);
    EXPECT_NE(find(page, "山田商店  様"), nullptr);
    const DrawOp* foot = find(page, "ベルモ商会");
    ASSERT_NE(foot, nullptr);
    EXPECT_EQ(foot->y1, 3900 + 42);
    EXPECT_EQ(find(page, "中央銀行　　　　"), nullptr);
  }
  EXPECT_NE(find(0, "中央銀行　　　　"), nullptr);
  EXPECT_NE(find(1, "中央銀行　　　　"), nullptr);
}

TEST_F(StatementPrintTest, NoIssueDateAndNoPaymentDateLeaveTheirCellsEmpty) {
  StatementView v = View(32, 34);
  v.DATE_CHECK = true;
  v.CheckBox1 = true;
  ASSERT_TRUE(preview(v).setupPassed);
  ASSERT_EQ(pp_.PageCount(), 4);
  EXPECT_NE(find(0, "年"), nullptr);
  EXPECT_NE(find(0, "日"), nullptr);
  EXPECT_EQ(find(0, "2024"), nullptr);
  EXPECT_EQ(find(0, "20"), nullptr);
  // Later pages still date the statement in their header box.
  EXPECT_NE(find(2, "2024年06月20日"), nullptr);
  for (int page = 0; page < 4; ++page) {
    SCOPED_TRACE(page);
    EXPECT_NE(find(page, "お支払日"), nullptr);
    EXPECT_EQ(find(page, "2024年7月20日"), nullptr);
  }
  v.CheckBox1 = false;
  ASSERT_TRUE(preview(v).setupPassed);
  EXPECT_NE(find(0, "2024年7月20日"), nullptr);
}

TEST_F(StatementPrintTest, CancelledSetUpRecordsNothing) {
  boxes_.printerSetups.push_back(false);
  const StatementPrintOutcome out = preview(View(3));
  EXPECT_FALSE(out.setupPassed);
  EXPECT_EQ(pp_.PageCount(), 0);
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(boxes_.boxes[0].text, "preview");  // the set-up of a preview
}

TEST_F(StatementPrintTest, MissingSetDbPrintsWithoutANumber) {
  store_.closeAll();
  std::filesystem::remove(ProgramFile(kSetDb));
  ASSERT_TRUE(preview(View(32, 34)).setupPassed);
  ASSERT_EQ(boxes_.texts().size(), 1u);
  EXPECT_EQ(boxes_.texts()[0], "請求書№を取得できませんでした。Error(7432)");
  EXPECT_NE(find(2, "-2"), nullptr);
}

TEST_F(StatementPrintTest, PrinterBuildPrintsTheSamePages) {
  const StatementPrintOutcome out = PRINT36_MEISAI_2(store_, View(3));
  EXPECT_TRUE(out.setupPassed);
  EXPECT_FALSE(out.failed);
  EXPECT_FALSE(Printer::instance().Printing());
  EXPECT_TRUE(std::filesystem::exists(Printer::instance().OutputFile()));
}

}  // namespace
}  // namespace vm
