// The payment list of a period: filtering, order, total and classification subtotals, the
// classification sort, the grid search and the window's period file.
#include "payments/paymentlist.h"

#include <algorithm>

#include "payments_fixture.h"
#include "settings/gridhelpers.h"

namespace vm::test {
namespace {

using namespace vm::payments;

class PaymentListTest : public PaymentsTest {
 protected:
  void SetUp() override {
    PaymentsTest::SetUp();
    HAKUSI(grid_);
  }
  void add(const NewkinRec& p) { append(kNyuukinDb, Encode(p)); }
  std::vector<std::string> column(int c, int from, int to) const {
    std::vector<std::string> out;
    for (int r = from; r <= to; ++r) out.push_back(utf8(grid_.cell(c, r)));
    return out;
  }
  StringGrid grid_{kColCount, kStartRows};
};

TEST_F(PaymentListTest, PeriodIncludesBothEndsWholeDaysAndOnlyLiveVersions) {
  add(Payment(1003, 7, EncodeDate(2024, 4, 30), 1, "現　　金"));          // day before
  add(Payment(1002, 7, EncodeDate(2024, 5, 31) + 0.9, 200, "現　　金"));  // last day, evening
  add(Payment(1001, 8, EncodeDate(2024, 5, 1), 300, "小切手"));          // first day
  add(Payment(1004, 7, EncodeDate(2024, 6, 1), 1, "現　　金"));           // day after
  NewkinRec old = Payment(1005, 7, EncodeDate(2024, 5, 10), 999, "現　　金");
  old.Deleted = 1;
  add(old);
  add(Payment(1005, 7, EncodeDate(2024, 5, 10), 50, "現　　金"));         // its correction
  add(Payment(1000, 7, EncodeDate(2024, 5, 10), 5, "現　　金"));          // same day, lower no

  // Pickers carry a time of day; only whole days count.
  ITIRAN(grid_, EncodeDate(2024, 5, 1) + 0.75, EncodeDate(2024, 5, 31) + 0.1, -1);
  EXPECT_EQ(column(kNo, 2, 6), (std::vector<std::string>{"1001", "1000", "1005", "1002", ""}));
  EXPECT_EQ(column(kDate, 2, 2), std::vector<std::string>{"2024/05/01"});
  EXPECT_EQ(utf8(grid_.cell(kClass, 1)), "【　合　　計　】");
  EXPECT_EQ(grid_.cell(kAmount, 1), "555");
  EXPECT_EQ(grid_.cell(kDue, 2), "");  // no due date

  ITIRAN(grid_, EncodeDate(2024, 5, 1), EncodeDate(2024, 5, 31), 8);
  EXPECT_EQ(column(kNo, 2, 3), (std::vector<std::string>{"1001", ""}));
  EXPECT_EQ(grid_.cell(kAmount, 1), "300");
}

// A number live twice (an earlier version numbered payments from set.db alone) is two payments:
// both listed and totalled, each row tagged with its own record, and the number told once with how
// many of the rows carry it: a payment of the number that the list leaves out (another period, a
// deleted one) is not counted, so the box never sends the user looking for a row not listed.
TEST_F(PaymentListTest, ANumberLiveMoreThanOnceIsListedAsThatManyPaymentsAndTold) {
  const struct {
    const char* name;
    std::vector<NewkinRec> file;
    std::vector<std::string> numbers;  // listed, in order
    const char* total;
    const char* told;  // "" for no box
  } cases[] = {
      {"one number twice",
       {Payment(1001, 7, EncodeDate(2024, 5, 9), 10000, "現　　金"), Payment(1002, 7, EncodeDate(2024, 5, 9), 500, "現　　金"),
        Payment(1001, 8, EncodeDate(2024, 5, 10), 7000, "小切手")},
       {"1001", "1002", "1001"}, "17500",
       "同じ入金№の入金が複数あります。Error(w823)\r\n\r\n入金№[ 1001 ] … 2件\r\n\r\n"
       "それぞれ別の入金として一覧し、合計しています。"},
      {"three times, once outside the period and once deleted; a number twice outside it",
       {Payment(1005, 7, EncodeDate(2024, 4, 30), 1, "現　　金"), Payment(1005, 7, EncodeDate(2024, 5, 2), 20, "現　　金"),
        [] { NewkinRec d = Payment(1005, 7, EncodeDate(2024, 5, 2), 999, "現　　金"); d.Deleted = 1; return d; }(),
        Payment(1005, 7, EncodeDate(2024, 5, 3), 300, "現　　金"), Payment(1009, 7, EncodeDate(2024, 6, 1), 4, "現　　金"),
        Payment(1009, 7, EncodeDate(2024, 6, 2), 4, "現　　金")},
       {"1005", "1005"}, "320",
       "同じ入金№の入金が複数あります。Error(w823)\r\n\r\n入金№[ 1005 ] … 2件\r\n\r\n"
       "それぞれ別の入金として一覧し、合計しています。"},
      {"one of two listed, and one of three",
       {Payment(1001, 7, EncodeDate(2024, 4, 9), 10000, "現　　金"), Payment(1001, 7, EncodeDate(2024, 5, 9), 7000, "現　　金"),
        Payment(1003, 7, EncodeDate(2024, 5, 20), 1, "現　　金"), Payment(1003, 7, EncodeDate(2024, 6, 1), 2, "現　　金"),
        Payment(1003, 7, EncodeDate(2024, 6, 2), 3, "現　　金")},
       {"1001", "1003"}, "7001", ""},
      {"every number once", {Payment(1001, 7, EncodeDate(2024, 5, 9), 10, "現　　金")}, {"1001"}, "10", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    putFile(kNyuukinDb, "");
    std::vector<int64_t> at;
    for (const NewkinRec& p : c.file) {
      at.push_back(static_cast<int64_t>(fileBytes(kNyuukinDb).size()));
      add(p);
    }
    boxes_.clear();
    ITIRAN(grid_, EncodeDate(2024, 5, 1), EncodeDate(2024, 5, 31), -1);
    std::vector<std::string> numbers = column(kNo, 2, 1 + static_cast<int>(c.numbers.size()) + 1);
    EXPECT_EQ(numbers.back(), "");
    numbers.pop_back();
    EXPECT_EQ(numbers, c.numbers);
    EXPECT_EQ(grid_.cell(kAmount, 1), c.total);
    EXPECT_EQ(boxes_.texts(), c.told[0] ? std::vector<std::string>{c.told} : std::vector<std::string>{});
    if (c.told[0]) {
      EXPECT_EQ(boxes_.boxes[0].icon, MsgIcon::Warning);
    }
    // Each row leads to the record whose amount it shows.
    for (int r = 2; r < 2 + static_cast<int>(c.numbers.size()); ++r) {
      const RowTag tag = grid_.rowTag(r);
      const auto k = static_cast<size_t>(std::find(at.begin(), at.end(), tag.at) - at.begin());
      ASSERT_LT(k, c.file.size()) << r;
      EXPECT_EQ(c.file[k].PaymentAmount.toPlainText(), grid_.cell(kAmount, r)) << r;
      EXPECT_EQ(tag, PaymentTag(c.file[k], tag.at));
    }
  }
}

// Many numbers live twice are told in one box, the first ten by number and the rest counted.
TEST_F(PaymentListTest, ManyRepeatedNumbersAreToldInOneBox) {
  for (int round = 0; round < 2; ++round)
    for (int n = 1001; n <= 1012; ++n) add(Payment(n, 7, EncodeDate(2024, 5, 1 + round), 1, "現　　金"));
  ITIRAN(grid_, EncodeDate(2024, 5, 1), EncodeDate(2024, 5, 31), -1);
  ASSERT_EQ(boxes_.texts().size(), 1u);
  const std::string told = boxes_.texts()[0];
  EXPECT_NE(told.find("入金№[ 1010 ] … 2件\r\nほか 2 件の入金№\r\n"), std::string::npos) << told;
  EXPECT_EQ(told.find("1011"), std::string::npos);
  EXPECT_EQ(grid_.cell(kAmount, 1), "24");
}

// More payments than the grid has rows, stored out of order: the grid grows to hold them, in
// order of date and number, with each payment's own cells.
TEST_F(PaymentListTest, ManyPaymentsGrowTheGridInOrder) {
  for (int i = 0; i < 40; ++i)
    add(Payment(2000 + (i * 17) % 40, 7 + i % 3, EncodeDate(2024, 5, 1 + (i * 7) % 5), 10 + i, "現　　金"));
  ITIRAN(grid_, EncodeDate(2024, 5, 1), EncodeDate(2024, 5, 31), -1);
  ASSERT_EQ(grid_.rowCount(), 42);
  for (int r = 2; r < 42; ++r) {
    SCOPED_TRACE(r);
    const int i = [&] {
      for (int k = 0; k < 40; ++k)
        if (std::to_string(2000 + (k * 17) % 40) == grid_.cell(kNo, r)) return k;
      return -1;
    }();
    ASSERT_GE(i, 0);
    EXPECT_EQ(grid_.cell(kCode, r), std::to_string(7 + i % 3));
    EXPECT_EQ(grid_.cell(kAmount, r), std::to_string(10 + i));
    if (r > 2) {
      const std::string before = grid_.cell(kDate, r - 1) + grid_.cell(kNo, r - 1);
      EXPECT_LT(before, grid_.cell(kDate, r) + grid_.cell(kNo, r));
    }
  }
  EXPECT_EQ(grid_.cell(kAmount, 1), std::to_string(40 * 10 + 39 * 40 / 2));
}

TEST_F(PaymentListTest, EmptyFileGivesTotalRowOfZero) {
  ITIRAN(grid_, EncodeDate(2024, 5, 1), EncodeDate(2024, 5, 31), -1);
  BUNRUI(grid_);
  EXPECT_EQ(grid_.cell(kAmount, 1), "0");
  EXPECT_EQ(grid_.fixedRows(), 2);
  EXPECT_TRUE(DataFileExists(kNyuukinDb));  // created empty
}

TEST_F(PaymentListTest, SubtotalsPerClassificationInOrderOfFirstAppearance) {
  add(Payment(1001, 7, EncodeDate(2024, 5, 3), 1000, "小切手"));
  add(Payment(1002, 7, EncodeDate(2024, 5, 1), 200, "現　　金"));
  add(Payment(1003, 7, EncodeDate(2024, 5, 5), 30, "現　　金"));
  add(Payment(1004, 7, EncodeDate(2024, 5, 6), 4, "現 金"));  // differs by the space
  NewkinRec cents = Payment(1005, 7, EncodeDate(2024, 5, 7), 0, "小切手");
  cents.PaymentAmount = Currency::fromRaw(125000);  // 12.5 yen
  add(cents);
  ITIRAN(grid_, EncodeDate(2024, 5, 1), EncodeDate(2024, 5, 31), -1);
  BUNRUI(grid_);
  EXPECT_EQ(grid_.fixedRows(), 5);
  EXPECT_EQ(column(kClass, 2, 4), (std::vector<std::string>{"現　　金", "小切手", "現 金"}));
  EXPECT_EQ(column(kAmount, 1, 4), (std::vector<std::string>{"1246.5", "230", "1012.5", "4"}));
  EXPECT_EQ(column(kNo, 5, 9), (std::vector<std::string>{"1002", "1001", "1003", "1004", "1005"}));
  EXPECT_EQ(grid_.row(), 5);

  // Reading again without subtotals drops them.
  ITIRAN(grid_, EncodeDate(2024, 5, 1), EncodeDate(2024, 5, 31), -1);
  EXPECT_EQ(grid_.fixedRows(), 2);
  EXPECT_EQ(grid_.cell(kNo, 2), "1002");
}

TEST_F(PaymentListTest, ClassificationSortPutsShorterTextsFirstAndClosesGaps) {
  const struct {
    const char* no;
    const char* cls;
    const char* date;
  } rows[] = {{"1001", "現　　金", "2024/05/01"},
              {"", "", ""},  // an empty row between payments
              {"1002", "小切手", "2024/05/09"},
              {"1003", "現　　金", "2024/05/02"},
              {"1004", "小切手", "2024/05/03"}};
  int r = 2;
  for (const auto& row : rows) {
    grid_.setCell(kNo, r, row.no);
    grid_.setCell(kClass, r, sj(row.cls));
    grid_.setCell(kDate, r, row.date);
    ++r;
  }
  SortBUNRI(kClass, grid_);
  EXPECT_EQ(column(kNo, 2, 7), (std::vector<std::string>{"1004", "1002", "1001", "1003", "", ""}));
  EXPECT_TRUE(KARA_CHK2(grid_, 6));
}

// The sort collates each classification once: the rows must still end as sorting them stably
// by SortBunriKey with the collator's pairwise compare leaves them, with names that tie, pad to
// the same key, differ only in width, case or voicing, run past the padding, or collate before
// or inside it, and with dates of another shape.
TEST_F(PaymentListTest, ClassificationSortMatchesPairwiseCollationOfItsKey) {
  const char* const classes[] = {"現　　金", "現金", "0現金", "小切手", "ｹﾞﾝｷﾝ", "ゲンキン", "げんきん",
                                 "abc", "ABC", "ａｂｃ", "Ａｂｃ", "か", "が", "カ", "", "\x01",
                                 "□□信用金庫△△支店普通", "○○銀行△△支店普通", "振込み手数料",
                                 "ああああああああああああああああああああああああああ", "1", "１", "/"};
  const char* const numbers[] = {"1001", "999", "", "10000000", "1001", "1002"};
  const struct {
    const char* name;
    std::vector<const char*> dates;
  } cases[] = {{"dates", {"2024/05/01", "2024/05/02", "2024/5/3", "", "2024/05/01"}},
               {"a date of another shape", {"2024/05/01", "2024-05-02", "", "2024/05/01"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HAKUSI(grid_);
    grid_.setFixedRows(3);  // a subtotal row, which stays
    grid_.setCell(kClass, 2, sj("小計"));
    const int n = static_cast<int>(std::size(classes)) * 3;
    grid_.setRowCount(3 + n + 2);
    for (int i = 0; i < n; ++i) {
      const int r = 3 + i + (i > n / 2 ? 1 : 0);  // an empty row among the payments
      grid_.setCell(kClass, r, sj(classes[(i * 7) % std::size(classes)]));
      grid_.setCell(kDate, r, c.dates[static_cast<size_t>(i * 3) % c.dates.size()]);
      grid_.setCell(kNo, r, numbers[(i * 5) % std::size(numbers)]);
      grid_.setCell(kNote, r, std::to_string(i));
    }
    std::vector<std::pair<std::string, std::string>> rows;  // (key, tag)
    for (int r = 3; r < grid_.rowCount(); ++r)
      if (!KARA_CHK2(grid_, r)) rows.emplace_back(SortBunriKey(grid_, r), grid_.cell(kNote, r));
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b) { return CollateCompare(a.first, b.first) < 0; });
    std::vector<std::string> expected;
    for (const auto& row : rows) expected.push_back(row.second);
    expected.insert(expected.end(), 2, "");

    SortBUNRI(kClass, grid_);
    EXPECT_EQ(column(kNote, 3, grid_.rowCount() - 1), expected);
    EXPECT_EQ(utf8(grid_.cell(kClass, 2)), "小計");
  }
}

TEST_F(PaymentListTest, DamagedRecordEndsTheListWithItsCode) {
  add(Payment(1001, 7, EncodeDate(2024, 5, 3), 1000, "小切手"));
  append(kNyuukinDb, std::string("\x01\x02\x03", 3));
  ITIRAN(grid_, EncodeDate(2024, 5, 1), EncodeDate(2024, 5, 31), -1);
  EXPECT_EQ(boxes_.texts(), std::vector<std::string>{"Read Error(112)"});
  EXPECT_EQ(grid_.cell(kNo, 2), "1001");
  EXPECT_EQ(grid_.cell(kAmount, 1), "1000");
}

// A damaged record between two sound ones: the list stops at it with one message; nothing after
// it is read from a misaligned position, listed or summed.
TEST_F(PaymentListTest, DamagedRecordInTheMiddleStopsTheList) {
  add(Payment(1001, 7, EncodeDate(2024, 5, 3), 1000, "小切手"));
  std::string bad = Encode(Payment(1002, 7, EncodeDate(2024, 5, 4), 500, "現　　金"));
  StoreI32(bad.data() + 9, -1);  // the count of the customer name
  append(kNyuukinDb, bad);
  add(Payment(1003, 7, EncodeDate(2024, 5, 5), 300, "現　　金"));
  ITIRAN(grid_, EncodeDate(2024, 5, 1), EncodeDate(2024, 5, 31), -1);
  EXPECT_EQ(boxes_.texts(), std::vector<std::string>{"Read Error(112)"});
  EXPECT_EQ(column(kNo, 2, 3), (std::vector<std::string>{"1001", ""}));
  EXPECT_EQ(grid_.cell(kAmount, 1), "1000");
}

TEST_F(PaymentListTest, GridSearchIgnoresWidthAndSpacesAndNextGoesForward) {
  grid_.setCell(kName, 2, sj("ヤマダ　商店"));
  grid_.setCell(kNote, 2, sj("ﾔﾏﾀﾞ"));
  grid_.setCell(kName, 4, sj("やまだ"));
  auto first = SearchGrid(grid_, sj("ﾔﾏﾀﾞ"));
  ASSERT_TRUE(first);
  EXPECT_EQ(*first, std::make_pair(int(kName), 2));
  auto next = SearchNext(grid_, sj("ﾔﾏﾀﾞ"), first->first, first->second);
  ASSERT_TRUE(next);
  EXPECT_EQ(*next, std::make_pair(int(kNote), 2));
  next = SearchNext(grid_, sj("ﾔﾏﾀﾞ"), next->first, next->second);
  ASSERT_TRUE(next);
  EXPECT_EQ(*next, std::make_pair(int(kName), 4));
  EXPECT_FALSE(SearchNext(grid_, sj("ﾔﾏﾀﾞ"), kName, 4));
}

TEST_F(PaymentListTest, PeriodFileKeepsTheLastWholePair) {
  WritePeriod(EncodeDate(2024, 4, 1), EncodeDate(2024, 4, 30));
  auto p = ReadPeriod();
  ASSERT_TRUE(p);
  EXPECT_EQ(p->second, EncodeDate(2024, 4, 30));
  append(kPeriodFile, std::string(8, '\x7f'));  // half a pair: ignored
  p = ReadPeriod();
  ASSERT_TRUE(p);
  EXPECT_EQ(p->first, EncodeDate(2024, 4, 1));
}

TEST_F(PaymentListTest, ClassificationListKeepsDuplicatesSorted) {
  std::vector<std::string> items = DefaultClassifications();
  const size_t n = items.size();
  InsertSorted(items, sj("小切手"));
  EXPECT_EQ(items.size(), n + 1);
  ASSERT_TRUE(WriteClassifications(items));
  auto back = ReadClassifications();
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, items);
  EXPECT_EQ(std::count(back->begin(), back->end(), sj("小切手")), 2);
}

}  // namespace
}  // namespace vm::test
