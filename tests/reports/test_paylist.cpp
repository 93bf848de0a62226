// The payment list of the lists window over payments written in the stored format.
#include "reports/paylist.h"
#include "reports_fixture.h"
#include "settings/gridhelpers.h"

namespace vm::test {
namespace {

using namespace vm::reports;

class PayListTest : public ReportsTest {
 protected:
  PaymentRead Run(DateTime from, DateTime to, int32_t code = 0) {
    grid = StringGrid(11, 27);
    return NEW_ITIRAN(grid, from, to, code);
  }
  // "number@code" of every payment row in grid order.
  std::vector<std::string> Payments() const {
    std::vector<std::string> out;
    for (int r = grid.fixedRows(); r < grid.rowCount(); ++r)
      if (!KARA_CHK2(grid, r)) out.push_back(grid.cell(kPNumber, r) + "@" + grid.cell(kPCode, r));
    return out;
  }
  StringGrid grid;
};

TEST_F(PayListTest, PeriodKindsAndOrder) {
  AddPayment(1, 12, D(2024, 4, 30) + 0.8, "1000", "振込");
  AddPayment(2, 7, D(2024, 4, 30), "500", "現金", D(2024, 6, 30));
  AddPayment(3, 7, D(2024, 4, 2), "200", "振込");
  AddPayment(4, 7, D(2024, 5, 1), "999", "振込");        // the day after
  AddPayment(5, 7, D(2024, 4, 3), "999", "振込", 0, true);  // deleted
  AddPayment(6, 9, D(2024, 4, 5), "300", "");             // no kind

  EXPECT_EQ(Run(D(2024, 4, 1) + 0.9, D(2024, 4, 30) + 0.1), PaymentRead::Listed);
  EXPECT_EQ(grid.fixedRows(), 4);
  EXPECT_EQ(utf8(grid.cell(kPKind, 1)), "【　総　合　計　】");
  EXPECT_EQ(grid.cell(kPAmount, 1), "2000");
  EXPECT_EQ(utf8(grid.cell(kPKind, 2)), "振込");
  EXPECT_EQ(grid.cell(kPAmount, 2), "1200");
  EXPECT_EQ(utf8(grid.cell(kPKind, 3)), "現金");
  EXPECT_EQ(grid.cell(kPAmount, 3), "500");
  // By date, then customer code (7 before 12), then running number.
  EXPECT_EQ(Payments(), (std::vector<std::string>{"3@7", "6@9", "2@7", "1@12"}));
  EXPECT_EQ(grid.cell(kPNo, 4), "1");
  EXPECT_EQ(grid.cell(kPNo, 7), "4");
  EXPECT_EQ(grid.cell(kPDue, 6), "2024/06/30");
  EXPECT_EQ(grid.cell(kPDue, 7), "");
  EXPECT_EQ(grid.cell(kPDate, 7), "2024/04/30");
  EXPECT_EQ(grid.row(), 4);
  EXPECT_EQ(grid.col(), kPDate);
}

TEST_F(PayListTest, OneCustomerAndEmptyPeriod) {
  AddPayment(1, 12, D(2024, 4, 1), "1000", "振込");
  AddPayment(2, 7, D(2024, 4, 1), "500", "現金");
  Run(D(2024, 4, 1), D(2024, 4, 1), 7);
  EXPECT_EQ(Payments(), std::vector<std::string>{"2@7"});
  Run(D(2025, 4, 1), D(2025, 4, 1), 7);
  EXPECT_EQ(Payments(), std::vector<std::string>{});
  EXPECT_EQ(grid.cell(kPAmount, 1), "0");
  EXPECT_EQ(grid.fixedRows(), 2);
}

// Two live payments of one number (left by an earlier version) are two payments: both listed and
// totalled, and the number told with how many rows carry it; one listed once (the other payment of
// it is another customer's) is not told, as no second row of it is there to find.
TEST_F(PayListTest, ANumberLiveTwiceIsListedAsTwoPaymentsAndTold) {
  AddPayment(1031, 7, D(2024, 4, 10), "5000", "振込");
  AddPayment(1032, 7, D(2024, 4, 11), "300", "振込");
  AddPayment(1031, 7, D(2024, 4, 12), "7000", "振込");
  AddPayment(1033, 7, D(2024, 4, 13), "100", "振込");
  AddPayment(1033, 9, D(2024, 4, 13), "100", "振込");
  const std::string told =
      "同じ入金№の入金が複数あります。Error(w823)\r\n\r\n入金№[ 1031 ] … 2件\r\n入金№[ 1033 ] … 2件\r\n\r\n"
      "それぞれ別の入金として一覧し、合計しています。";
  Run(D(2024, 4, 1), D(2024, 4, 30));
  EXPECT_EQ(Payments(), (std::vector<std::string>{"1031@7", "1032@7", "1031@7", "1033@7", "1033@9"}));
  EXPECT_EQ(grid.cell(kPAmount, 1), "12500");
  EXPECT_EQ(dialogs_.texts(), std::vector<std::string>{told});
  dialogs_.clear();
  Run(D(2024, 4, 1), D(2024, 4, 30), 7);
  EXPECT_EQ(Payments(), (std::vector<std::string>{"1031@7", "1032@7", "1031@7", "1033@7"}));
  EXPECT_EQ(grid.cell(kPAmount, 1), "12400");
  EXPECT_EQ(dialogs_.texts(), std::vector<std::string>{
                                  "同じ入金№の入金が複数あります。Error(w823)\r\n\r\n入金№[ 1031 ] … 2件\r\n\r\n"
                                  "それぞれ別の入金として一覧し、合計しています。"});
}

TEST_F(PayListTest, MissingFileShowsNoticeAndNoTotal) {
  EXPECT_EQ(Run(D(2024, 4, 1), D(2024, 4, 30)), PaymentRead::Missing);
  EXPECT_EQ(dialogs_.texts(), std::vector<std::string>{"データがありません。"});
  EXPECT_EQ(grid.cell(kPAmount, 1), "");
  EXPECT_EQ(utf8(grid.cell(kPKind, 1)), "【　総　合　計　】");
}

TEST_F(PayListTest, UnreadableRecordEndsTheWalkKeepingTheTotalSoFar) {
  AddPayment(1, 7, D(2024, 4, 1), "1000", "振込");
  Append(kNyuukinDb, std::string("\x02\x00\x00\x00\x00\x07\x00\x00\x00\xff\xff\xff\x7f", 13));
  EXPECT_EQ(Run(D(2024, 4, 1), D(2024, 4, 30)), PaymentRead::Failed);
  EXPECT_EQ(Payments(), std::vector<std::string>{"1@7"});
  EXPECT_EQ(grid.cell(kPAmount, 1), "1000");
  ASSERT_EQ(dialogs_.texts().size(), 1u);
  EXPECT_NE(dialogs_.texts()[0].find("112"), std::string::npos);
}

TEST_F(PayListTest, ManyPaymentsGrowTheGrid) {
  for (int i = 1; i <= 40; ++i) AddPayment(i, 7, D(2024, 4, 1), "10", "振込");
  Run(D(2024, 4, 1), D(2024, 4, 1));
  EXPECT_EQ(Payments().size(), 40u);
  EXPECT_EQ(grid.cell(kPAmount, 1), "400");
  EXPECT_EQ(grid.cell(kPNo, grid.fixedRows() + 39), "40");
}

}  // namespace
}  // namespace vm::test
