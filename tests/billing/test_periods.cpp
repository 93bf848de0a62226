/*
 * Checks how KIKAN_MONTH turns a fiscal-year start, a year offset, a selected month and a
 * customer's closing day into a billing period, the period before it, a base date and a payment
 * date. Table cases fix exact dates for ordinary, month-end, leap-year, short-month and
 * mid-month-start years. Tiling cases check that twelve month buttons cover a whole year without
 * gaps or overlaps. Further tests cover ClosingPeriod's chaining, custom date ranges, a customer
 * with an empty closing text, and DatedIn's whole-day bounds.
 */
#include <gtest/gtest.h>

#include "billing/periods.h"
#include "platform/sjis.h"

#include <utility>
#include <vector>

namespace vm::billing {
namespace {

// Compares dates as text, so a failing case prints a readable date instead of a day number.
std::string Ymd(DateTime d) { return utf8(FormatDateTime("yyyy/MM/dd", d)); }

struct PeriodCase {
  const char* name;
  int fy, fm, fd;      // fiscal-year start
  // Added to the fiscal year. PastYearDay20 uses -1 and expects the same periods one calendar year
  // earlier.
  int offset;
  int closing;         // 31 = month end
  int month;
  // Expected results in Ymd's format. base is the start of the fiscal year's first period, for
  // example 2024/03/21 for closing day 20 with a year from 2024/04/01. payment is the end of the
  // period after the selected one.
  const char *start, *end, *prevStart, *prevEnd, *base, *payment;
};

class ClosingPeriods : public ::testing::TestWithParam<PeriodCase> {};

TEST_P(ClosingPeriods, MonthButtonGivesThePeriodTheBaseDateAndThePaymentDate) {
  const PeriodCase& c = GetParam();
  PeriodInputs in;
  // Adding 0.4 puts the start partway through its day, so every expected date also shows that the
  // time part is dropped.
  in.fiscalYearStart = EncodeDate(c.fy, c.fm, c.fd) + 0.4;  // a time of day is ignored
  in.yearOffset = c.offset;
  in.selectedMonth = c.month;
  in.simebi = static_cast<uint8_t>(c.closing);
  in.simeText = std::to_string(c.closing);
  const Periods p = KIKAN_MONTH(in);
  EXPECT_EQ(Ymd(p.PeriodStart), c.start);
  EXPECT_EQ(Ymd(p.PeriodEnd), c.end);
  EXPECT_EQ(Ymd(p.PrevPeriodStart), c.prevStart);
  EXPECT_EQ(Ymd(p.PrevPeriodEnd), c.prevEnd);
  EXPECT_EQ(Ymd(p.BaseDate), c.base);
  EXPECT_EQ(Ymd(p.PaymentDate), c.payment);
  EXPECT_TRUE(p.fromMonth);
}

// In Day20May, closing day 20 and month 5 give 04/21..05/20, with 03/21..04/20 before it. Payment
// is 06/20, the closing day of the following month. A month number earlier than the fiscal start
// month, such as 2, falls in the next calendar year.
const PeriodCase kCases[] = {
    {"Day20May", 2024, 4, 1, 0, 20, 5, "2024/04/21", "2024/05/20", "2024/03/21", "2024/04/20",
     "2024/03/21", "2024/06/20"},
    {"MonthEndMay", 2024, 4, 1, 0, 31, 5, "2024/05/01", "2024/05/31", "2024/04/01",
     "2024/04/30", "2024/04/01", "2024/06/30"},
    {"Day20FirstMonth", 2024, 4, 1, 0, 20, 4, "2024/03/21", "2024/04/20", "2024/02/21",
     "2024/03/20", "2024/03/21", "2024/05/20"},
    {"MonthEndFirstMonth", 2024, 4, 1, 0, 31, 4, "2024/04/01", "2024/04/30", "2024/03/01",
     "2024/03/31", "2024/04/01", "2024/05/31"},
    {"Day20NextCalendarYear", 2024, 4, 1, 0, 20, 2, "2025/01/21", "2025/02/20", "2024/12/21",
     "2025/01/20", "2024/03/21", "2025/03/20"},
    {"MonthEndFebruary", 2024, 4, 1, 0, 31, 2, "2025/02/01", "2025/02/28", "2025/01/01",
     "2025/01/31", "2024/04/01", "2025/03/31"},
    {"MonthEndLeapFebruary", 2024, 1, 1, 0, 31, 2, "2024/02/01", "2024/02/29", "2024/01/01",
     "2024/01/31", "2024/01/01", "2024/03/31"},
    {"Day25December", 2024, 1, 1, 0, 25, 12, "2024/11/26", "2024/12/25", "2024/10/26",
     "2024/11/25", "2023/12/26", "2025/01/25"},
    {"Day5March", 2024, 1, 1, 0, 5, 3, "2024/02/06", "2024/03/05", "2024/01/06", "2024/02/05",
     "2023/12/06", "2024/04/05"},
    {"Day10January", 2024, 4, 1, 0, 10, 1, "2024/12/11", "2025/01/10", "2024/11/11",
     "2024/12/10", "2024/03/11", "2025/02/10"},
    {"Day15LeapMarch", 2023, 4, 1, 0, 15, 3, "2024/02/16", "2024/03/15", "2024/01/16",
     "2024/02/15", "2023/03/16", "2024/04/15"},
    {"Day15PlainMarch", 2022, 4, 1, 0, 15, 3, "2023/02/16", "2023/03/15", "2023/01/16",
     "2023/02/15", "2022/03/16", "2023/04/15"},
    // A month without the closing day closes on its last day; the next period starts after it.
    {"Day30LeapFebruary", 2024, 1, 1, 0, 30, 2, "2024/01/31", "2024/02/29", "2023/12/31",
     "2024/01/30", "2023/12/31", "2024/03/29"},
    {"Day30LeapMarch", 2024, 1, 1, 0, 30, 3, "2024/03/01", "2024/03/30", "2024/01/31",
     "2024/02/29", "2023/12/31", "2024/04/30"},
    {"Day30PlainMarch", 2024, 4, 1, 0, 30, 3, "2025/03/01", "2025/03/30", "2025/01/31",
     "2025/02/28", "2024/03/31", "2025/04/30"},
    {"Day30April", 2024, 4, 1, 0, 30, 5, "2024/05/01", "2024/05/30", "2024/03/31",
     "2024/04/30", "2024/03/31", "2024/06/30"},
    {"Day29PlainFebruary", 2023, 1, 1, 0, 29, 2, "2023/01/30", "2023/02/28", "2022/12/30",
     "2023/01/29", "2022/12/30", "2023/03/28"},
    {"Day29PlainMarch", 2023, 1, 1, 0, 29, 3, "2023/03/01", "2023/03/29", "2023/01/30",
     "2023/02/28", "2022/12/30", "2023/04/29"},
    // A fiscal year from the 15th shifts every period by the same days.
    {"MidMonthStartMonthEnd", 2024, 4, 15, 0, 31, 5, "2024/05/15", "2024/06/14", "2024/04/15",
     "2024/05/14", "2024/04/15", "2024/07/14"},
    {"MidMonthStartDay20", 2024, 4, 15, 0, 20, 5, "2024/05/05", "2024/06/03", "2024/04/04",
     "2024/05/04", "2024/04/04", "2024/07/03"},
    {"PastYearDay20", 2024, 4, 1, -1, 20, 5, "2023/04/21", "2023/05/20", "2023/03/21",
     "2023/04/20", "2023/03/21", "2023/06/20"},
};

INSTANTIATE_TEST_SUITE_P(Table, ClosingPeriods, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The twelve month buttons of a year for one closing day: consecutive, from the base date on,
// every day in exactly one period, each closing on its day or on a shorter month's last day.
struct TilingCase {
  int year;  // fiscal year from 1 January (2024 a leap year, 2023 not) or from 1 April
  int firstMonth;
  int closing;
};

class ClosingPeriodTiling : public ::testing::TestWithParam<TilingCase> {};

TEST_P(ClosingPeriodTiling, EveryDayOfTheYearLiesInExactlyOnePeriod) {
  const TilingCase& c = GetParam();
  PeriodInputs in;
  in.fiscalYearStart = EncodeDate(c.year, c.firstMonth, 1);
  in.simebi = static_cast<uint8_t>(c.closing);
  in.simeText = std::to_string(c.closing);
  std::vector<Periods> months;
  for (int i = 0; i < 12; ++i) {
    // Steps through the months in fiscal order and wraps past December. For a year from April, i =
    // 9 gives (3 + 9) % 12 + 1 = 1, which is January.
    in.selectedMonth = (c.firstMonth - 1 + i) % 12 + 1;
    months.push_back(KIKAN_MONTH(in));
  }
  // The covered span runs from the first month's base date to the twelfth month's end. hits counts
  // how many periods contain each day of that span.
  const int from = WholeDays(months.front().BaseDate);
  const int to = WholeDays(months.back().PeriodEnd);
  std::vector<int> hits(static_cast<size_t>(to - from + 1));
  for (size_t i = 0; i < months.size(); ++i) {
    const Periods& p = months[i];
    SCOPED_TRACE(Ymd(p.PeriodStart) + " .. " + Ymd(p.PeriodEnd));
    ASSERT_LE(p.PeriodStart, p.PeriodEnd);
    for (int d = WholeDays(p.PeriodStart); d <= WholeDays(p.PeriodEnd); ++d) {
      // A period that reaches outside the span would break the tiling, and it would also index
      // hits out of range.
      ASSERT_TRUE(d >= from && d <= to);
      ++hits[static_cast<size_t>(d - from)];
    }
    // The period before is the period of the month before.
    if (i > 0) {
      EXPECT_EQ(p.PrevPeriodStart, months[i - 1].PeriodStart);
      EXPECT_EQ(p.PrevPeriodEnd, months[i - 1].PeriodEnd);
    }
    int y = 0, m = 0, d = 0, ny = 0, nm = 0, nd = 0;
    DecodeDate(p.PeriodEnd, y, m, d);
    DecodeDate(p.PeriodEnd + 1, ny, nm, nd);
    // Either the period ends on the closing day, or it ends earlier because the month is too
    // short, in which case the next day starts a new month. For example, closing day 30 in
    // February 2024 ends on 02/29, and 03/01 follows.
    EXPECT_TRUE(d == c.closing || (d < c.closing && nm != m)) << "closes on day " << d;
  }
  // Only the first button's period begins on the base date. Together with the per-day count, this
  // pins the start of the span.
  EXPECT_EQ(months.front().PeriodStart, months.front().BaseDate);
  for (size_t k = 0; k < hits.size(); ++k) EXPECT_EQ(hits[k], 1) << Ymd(from + static_cast<int>(k));
  // The next year's first period starts the day after this year's last one.
  in.fiscalYearStart = IncYear(in.fiscalYearStart, 1);
  // Moving the fiscal start forward one year must continue the chain. The next year's base date is
  // the day after this year's last period end.
  EXPECT_EQ(KIKAN_MONTH(in).BaseDate, months.back().PeriodEnd + 1);
}

std::vector<TilingCase> TilingCases() {
  std::vector<TilingCase> out;
  // Gives 31 closing days times 3 years, which is 93 cases. Calendar years 2024 (leap) and 2023
  // (not) are covered, plus a 2023 year starting in April.
  for (int closing = 1; closing <= 31; ++closing)
    for (const auto& [year, first] : {std::pair{2024, 1}, std::pair{2023, 1}, std::pair{2023, 4}})
      out.push_back({year, first, closing});
  return out;
}

INSTANTIATE_TEST_SUITE_P(ClosingDays, ClosingPeriodTiling, ::testing::ValuesIn(TilingCases()),
                         [](const auto& info) {
                           const TilingCase& c = info.param;
                           // Produces test names such as Day20From2023_4.
                           return "Day" + std::to_string(c.closing) + "From" +
                                  std::to_string(c.year) + "_" + std::to_string(c.firstMonth);
                         });

TEST(ClosingPeriodTable, PeriodsOfAClosingDayFollowOneAnother) {
  const DateTime F = EncodeDate(2024, 4, 15);  // a year from the 15th: months of the fiscal year
  // For each closing day, k runs from before the year to well past it, so the chain is checked
  // across year boundaries in both directions.
  for (int closing : {0, 1, 20, 28, 29, 30, 31})
    for (int k = -13; k <= 24; ++k) {
      const DayRange a = ClosingPeriod(F, closing, k), b = ClosingPeriod(F, closing, k + 1);
      EXPECT_EQ(a.end + 1, b.start) << closing << " " << k;
      EXPECT_LE(a.start, a.end) << closing << " " << k;
    }
  // Closing day 31 gives the months of the fiscal year themselves.
  const DayRange may = ClosingPeriod(F, 31, 1);
  EXPECT_EQ(Ymd(may.start), "2024/05/15");
  EXPECT_EQ(Ymd(may.end), "2024/06/14");
}

TEST(ClosingPeriodsCustom, CustomDatesKeepTheBaseDateAndDeriveThePaymentDate) {
  PeriodInputs in;
  in.fiscalYearStart = EncodeDate(2024, 4, 1);
  in.selectedMonth = 6;
  in.simebi = 20;
  in.simeText = "20";
  in.custom = true;
  // Both bounds carry a time of day. The expected start and end show that only their dates are
  // kept.
  in.customStart = EncodeDate(2024, 5, 3) + 0.7;
  in.customEnd = EncodeDate(2024, 5, 10) + 0.2;
  const Periods p = KIKAN_MONTH(in);
  EXPECT_EQ(Ymd(p.PeriodStart), "2024/05/03");
  EXPECT_EQ(p.PeriodEnd, EncodeDate(2024, 5, 10));  // whole days
  // The previous period is the same length one month back, from 04/03 up to the day before the
  // custom start. The payment date is the custom end one month later. The base date stays the one
  // for closing day 20 in a year from April.
  EXPECT_EQ(Ymd(p.PrevPeriodStart), "2024/04/03");
  EXPECT_EQ(Ymd(p.PrevPeriodEnd), "2024/05/02");
  EXPECT_EQ(Ymd(p.BaseDate), "2024/03/21");
  EXPECT_EQ(Ymd(p.PaymentDate), "2024/06/10");
  EXPECT_FALSE(p.fromMonth);
}

TEST(ClosingPeriodsCustom, WithoutACustomerShownTheMonthButtonsGiveCalendarMonths) {
  PeriodInputs in;
  in.fiscalYearStart = EncodeDate(2024, 4, 1);
  in.selectedMonth = 5;
  // Only simeText being empty is set here. Calendar-month periods result even though simebi is 20.
  in.simebi = 20;  // the customer read last; SIME is empty
  const Periods p = KIKAN_MONTH(in);
  EXPECT_EQ(Ymd(p.PeriodStart), "2024/05/01");
  EXPECT_EQ(Ymd(p.PeriodEnd), "2024/05/31");
  EXPECT_EQ(Ymd(p.PaymentDate), "2024/06/30");
}

TEST(ClosingPeriodsCustom, DatedInComparesWholeDaysBothEndsIncluded) {
  const DateTime a = EncodeDate(2024, 5, 21), b = EncodeDate(2024, 6, 20);
  EXPECT_TRUE(DatedIn(a, a, b));
  // The time of day on the last day is ignored, so 0.99 still counts as inside the range.
  EXPECT_TRUE(DatedIn(b + 0.99, a, b));
  // A value just before the start date falls on the previous day, so it lies outside the range.
  EXPECT_FALSE(DatedIn(a - 0.01, a, b));
  EXPECT_FALSE(DatedIn(b + 1, a, b));
  EXPECT_FALSE(DatedIn(a, b, a));  // an end before the start holds nothing
}

}  // namespace
}  // namespace vm::billing
