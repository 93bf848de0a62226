/*
 * Tests a date-time kept as a double: whole days from 30 December 1899, plus the time of day as a
 * fraction whose absolute value is taken on both sides of that day. It covers encoding and
 * decoding against QDate and QDateTime, refusal of days that do not exist, and damage such as NaN,
 * infinities and values past 9999-12-31, which become invalid or empty rather than fatal. It also
 * covers month steps clamped to the month's end, Japanese era names and years, and
 * FormatDateTime's letter patterns over CP932 strings.
 */
#include "platform/datetime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "platform/sjis.h"

namespace vm {
namespace {

TEST(DateTimeEncode, DaysSince18991230) {
  const struct {
    int y, m, d;
    double days;
  } cases[] = {{1899, 12, 30, 0}, {1900, 1, 1, 2}, {2007, 4, 1, 39173}, {2024, 2, 29, 45351},
               {1899, 12, 29, -1}, {1, 1, 1, -693593}, {9999, 12, 31, 2958465}};
  // Each date is checked both ways, through the day count and through Qt's types.
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeDate(c.y, c.m, c.d), c.days) << c.y << '-' << c.m << '-' << c.d;
    int y = 0, m = 0, d = 0;
    DecodeDate(c.days, y, m, d);
    // Packing the date as y·10000 + m·100 + d gives one expectation that shows the whole date.
    EXPECT_EQ(y * 10000 + m * 100 + d, c.y * 10000 + c.m * 100 + c.d) << c.days;
    EXPECT_EQ(toQDate(c.days), QDate(c.y, c.m, c.d));
    EXPECT_EQ(fromQDate(QDate(c.y, c.m, c.d)), c.days);
  }
}

TEST(DateTimeEncode, DaysThatDoNotExistAreRefused) {
  const struct {
    int y, m, d;
  } cases[] = {{2023, 2, 29}, {2024, 13, 1}, {2024, 4, 31}, {0, 1, 1}, {10000, 1, 1}, {2024, 0, 10}};
  for (const auto& c : cases) {
    // TryEncodeDate must leave out untouched on failure, while EncodeDate throws instead.
    DateTime out = 123;
    EXPECT_FALSE(TryEncodeDate(c.y, c.m, c.d, out));
    EXPECT_EQ(out, 123);
    EXPECT_THROW(EncodeDate(c.y, c.m, c.d), std::invalid_argument);
  }
  // Hour 24 is refused rather than carried into the next day.
  EXPECT_THROW(EncodeDateTime(2024, 1, 1, 24, 0, 0), std::invalid_argument);
}

// The time of day is the absolute fraction on both sides of the epoch, as the system keeps it.
TEST(DateTimeSplit, TimeOfDayAndWholeDays) {
  const DateTime t = EncodeDateTime(2007, 4, 1, 9, 30, 15, 250);
  EXPECT_EQ(WholeDays(t), 39173);
  EXPECT_EQ(toQDateTime(t), QDateTime(QDate(2007, 4, 1), QTime(9, 30, 15, 250)));
  EXPECT_EQ(fromQDateTime(QDateTime(QDate(2007, 4, 1), QTime(9, 30, 15, 250))), t);

  const DateTime before = EncodeDateTime(1899, 12, 29, 6, 0, 0);
  // 1899-12-29 is day -1, and 06:00 is 0.25 added away from zero, giving -1.25.
  EXPECT_EQ(before, -1.25);
  EXPECT_EQ(WholeDays(before), -1);
  EXPECT_EQ(toQDateTime(before), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));

  // Half a millisecond before midnight rounds into the next day, not to 24:00.
  const DateTime late = 39173 + (86400000 - 0.4) / 86400000;
  EXPECT_EQ(toQDateTime(late), QDateTime(QDate(2007, 4, 2), QTime(0, 0)));

  // The day a value's date is drawn from follows the same rounding.
  EXPECT_EQ(ShownDay(t), 39173);
  EXPECT_EQ(ShownDay(before), -1);
  EXPECT_EQ(ShownDay(late), 39174);
  // Time rounds to the millisecond: 0.4 ms before midnight is 86399999.6 ms, which rounds to the
  // next day, while 0.6 ms before is 86399999.4 ms and stays on the same day.
  EXPECT_EQ(ShownDay(39173 + (86400000 - 0.6) / 86400000), 39173);
}

TEST(DateTimeSplit, DamagedValuesAreInvalidNotFatal) {
  const double inf = std::numeric_limits<double>::infinity();
  // 2958467 is two days past 9999-12-31, which is 2958465.
  for (const double bad : {std::nan(""), inf, -inf, 1e10, -1e10, 2958467.0}) {
    EXPECT_FALSE(IsValidDateTime(bad)) << bad;
    EXPECT_FALSE(toQDate(bad).isValid()) << bad;
    EXPECT_EQ(FormatDateTime("yyyy/MM/dd", bad), "") << bad;
    EXPECT_EQ(WholeDays(bad), 0) << bad;
    // ShownDay's emptiness is checked only for non-finite values or magnitudes over 3e6.
    if (std::fabs(bad) > 3e6 || !std::isfinite(bad)) {
      EXPECT_FALSE(ShownDay(bad).has_value()) << bad;
    }
    int y = 1, m = 1, d = 1;
    DecodeDate(bad, y, m, d);
    // DecodeDate zeroes all three outputs for an invalid value.
    EXPECT_EQ(y + m + d, 0) << bad;
  }
  EXPECT_TRUE(std::isnan(IncMonth(std::nan(""), 1)));
  // IncMonth leaves a damaged value as it is.
  EXPECT_EQ(IncMonth(1e10, 1), 1e10);
}

struct MonthCase {
  int y, m, d, months;
  int ey, em, ed;
};

class IncMonthTable : public ::testing::TestWithParam<MonthCase> {};

TEST_P(IncMonthTable, ClampsToTheMonthEnd) {
  const MonthCase& c = GetParam();
  // The time of day 13:45:30 must survive the move.
  const DateTime start = EncodeDateTime(c.y, c.m, c.d, 13, 45, 30);
  const DateTime moved = IncMonth(start, c.months);
  EXPECT_EQ(toQDateTime(moved), QDateTime(QDate(c.ey, c.em, c.ed), QTime(13, 45, 30)))
      << c.y << '-' << c.m << '-' << c.d << " + " << c.months;
}

// Overshoots clamp to the month's last day, 2024-01-31 + 1 giving 2024-02-29. The ends clamp too:
// 9999-12-15 + 1 gives 9999-12-31, and 0001-01-15 - 1 gives 0001-01-01.
INSTANTIATE_TEST_SUITE_P(
    Table, IncMonthTable,
    ::testing::Values(MonthCase{2024, 1, 31, 1, 2024, 2, 29}, MonthCase{2023, 1, 31, 1, 2023, 2, 28},
                      MonthCase{2024, 3, 31, -1, 2024, 2, 29}, MonthCase{2024, 5, 31, 1, 2024, 6, 30},
                      MonthCase{2024, 12, 31, 2, 2025, 2, 28}, MonthCase{2024, 1, 15, -13, 2022, 12, 15},
                      MonthCase{2024, 2, 29, 12, 2025, 2, 28}, MonthCase{2000, 2, 29, 48, 2004, 2, 29},
                      MonthCase{1900, 3, 31, -1, 1900, 2, 28}, MonthCase{2024, 1, 31, 0, 2024, 1, 31},
                      MonthCase{2006, 4, 1, 12, 2007, 4, 1}, MonthCase{9999, 12, 15, 1, 9999, 12, 31},
                      MonthCase{1, 1, 15, -1, 1, 1, 1}));

// 2024-02-29 plus a year clamps to 2025-02-28.
TEST(IncYear, IsTwelveMonths) {
  EXPECT_EQ(toQDate(IncYear(EncodeDate(2024, 2, 29), 1)), QDate(2025, 2, 28));
  EXPECT_EQ(toQDate(IncYear(EncodeDate(2006, 4, 1), -1)), QDate(2005, 4, 1));
  // The last day of a fiscal year that starts on 1 April.
  EXPECT_EQ(toQDate(IncMonth(EncodeDate(2006, 4, 1), 12) - 1), QDate(2007, 3, 31));
}

struct EraCase {
  int y, m, d;
  // gg is the era's name, g its first character, e its year and ee that year padded to two digits.
  const char* gg;
  const char* g;
  const char* e;
  const char* ee;
};

class EraTable : public ::testing::TestWithParam<EraCase> {};

TEST_P(EraTable, NameAndYear) {
  const EraCase& c = GetParam();
  const DateTime d = EncodeDate(c.y, c.m, c.d);
  EXPECT_EQ(FormatDateTime("gg", d), sj(c.gg)) << c.y << '-' << c.m << '-' << c.d;
  EXPECT_EQ(FormatDateTime("g", d), sj(c.g)) << c.y << '-' << c.m << '-' << c.d;
  EXPECT_EQ(FormatDateTime("e", d), c.e) << c.y << '-' << c.m << '-' << c.d;
  EXPECT_EQ(FormatDateTime("ee", d), c.ee) << c.y << '-' << c.m << '-' << c.d;
  EXPECT_EQ(EraOf(QDate(c.y, c.m, c.d)).name, sj(c.gg));
}

// Each era's first day is year 1. The day before the first era has empty names, and e shows the
// Gregorian year.
INSTANTIATE_TEST_SUITE_P(
    Boundaries, EraTable,
    ::testing::Values(EraCase{1989, 1, 7, "昭和", "昭", "64", "64"},
                      EraCase{1989, 1, 8, "平成", "平", "1", "01"},
                      EraCase{2019, 4, 30, "平成", "平", "31", "31"},
                      EraCase{2019, 5, 1, "令和", "令", "1", "01"},
                      EraCase{2007, 4, 1, "平成", "平", "19", "19"},
                      EraCase{1926, 12, 24, "大正", "大", "15", "15"},
                      EraCase{1926, 12, 25, "昭和", "昭", "1", "01"},
                      EraCase{1912, 7, 29, "明治", "明", "45", "45"},
                      EraCase{1912, 7, 30, "大正", "大", "1", "01"},
                      EraCase{1868, 9, 8, "明治", "明", "1", "01"},
                      EraCase{1868, 9, 7, "", "", "1868", "1868"}));

struct FormatCase {
  const char* pattern;  // UTF-8, converted to CP932 as the program passes it
  const char* expected;
};

class FormatDateTimeTable : public ::testing::TestWithParam<FormatCase> {};

// Sunday 1 April 2007, 09:30:15.250.
TEST_P(FormatDateTimeTable, Formats) {
  const FormatCase& c = GetParam();
  const DateTime d = EncodeDateTime(2007, 4, 1, 9, 30, 15, 250);
  EXPECT_EQ(utf8(FormatDateTime(sj(c.pattern), d)), c.expected) << c.pattern;
}

// After yyyy/ and in "hh:nn", n stands for minutes, while m alone or after yyyy/ is the month.
// Text in double or single quotes is copied as written.
INSTANTIATE_TEST_SUITE_P(
    ProgramPatterns, FormatDateTimeTable,
    ::testing::Values(FormatCase{"yyyy/MM/dd", "2007/04/01"},
                      FormatCase{"yyyy年MM月dd日", "2007年04月01日"},
                      FormatCase{"yyyy年M月d日", "2007年4月1日"},
                      FormatCase{"yyyy年 MM月 dd日", "2007年 04月 01日"},
                      FormatCase{"MM/dd", "04/01"}, FormatCase{"yyyyMMdd_", "20070401_"},
                      FormatCase{"削除yyyyMMddhhnnss", "削除20070401093015"},
                      // The blank outside the quotes is copied as well as the quoted one.
                      FormatCase{"yyyy\"/\"mm\"/\"dd \" (\"aaaa\")\"", "2007/04/01  (日曜日)"},
                      FormatCase{"yyyy/mm/dd (dddd)", "2007/04/01 (日曜日)"},
                      FormatCase{"yyyy'年' m'月' d'日'", "2007年 4月 1日"},
                      FormatCase{"hh:nn", "09:30"}, FormatCase{"gge年M月d日", "平成19年4月1日"},
                      FormatCase{"ggee年MM月dd日", "平成19年04月01日"},
                      FormatCase{"gg e年 M月 d日", "平成 19年 4月 1日"},
                      FormatCase{"yyyy", "2007"}, FormatCase{"m", "4"}, FormatCase{"d", "1"},
                      FormatCase{" M", " 4"}));

// After hh, mm gives minutes (09:30). In "Sample", S gives seconds 15, m the month 4 and e the era
// year 19, while a, p and l stay as they are.
INSTANTIATE_TEST_SUITE_P(
    Letters, FormatDateTimeTable,
    ::testing::Values(FormatCase{"hh:mm", "09:30"}, FormatCase{"h:m:s", "9:30:15"},
                      FormatCase{"yy", "07"}, FormatCase{"y", "07"}, FormatCase{"ddd", "日"},
                      FormatCase{"dddd", "日曜日"}, FormatCase{"aaa", "日"},
                      FormatCase{"mmmm", "4月"}, FormatCase{"ddddd", "2007/04/01"},
                      FormatCase{"dddddd", "2007年4月1日"}, FormatCase{"c", "2007/04/01 9:30:15"},
                      FormatCase{"t", "9:30"}, FormatCase{"tt", "9:30:15"}, FormatCase{"zzz", "250"},
                      FormatCase{"hh:nn AM/PM", "09:30 AM"}, FormatCase{"h a/p", "9 a"},
                      FormatCase{"h ampm", "9 午前"}, FormatCase{"\"yyyy\"", "yyyy"},
                      FormatCase{"'unterminated", "unterminated"},
                      // Trail bytes that are letters ('N' of 年, 'd' of ヅ) stay in their character.
                      FormatCase{"ヅyyyy年", "ヅ2007年"},
                      // A title taken into the pattern has its letters replaced too.
                      FormatCase{"yyyy年MM月dd日Sample", "2007年04月01日15a4pl19"}));

// 21:05 reads as 9 in the afternoon, and hh keeps the 24-hour 21. At midnight, c drops the time
// entirely.
TEST(FormatDateTimeClock, AfternoonMidnightAndNegativeDays) {
  const DateTime evening = EncodeDateTime(2007, 4, 1, 21, 5, 0);
  EXPECT_EQ(FormatDateTime("h:nn am/pm", evening), "9:05 pm");
  EXPECT_EQ(utf8(FormatDateTime("h:nn ampm", evening)), "9:05 午後");
  EXPECT_EQ(FormatDateTime("hh", evening), "21");
  const DateTime midnight = EncodeDate(2007, 4, 1);
  EXPECT_EQ(FormatDateTime("h AM/PM", midnight), "12 AM");
  EXPECT_EQ(FormatDateTime("c", midnight), "2007/04/01");
  EXPECT_EQ(FormatDateTime("yyyy/MM/dd hh:nn", -1.25), "1899/12/29 06:00");
}

// The ends of the valid range, and years of fewer than four digits, padded with zeros.
TEST(FormatDateTimeRange, FirstAndLastDaysAndShortYears) {
  // Years under 1000 are padded to four digits (999 prints as 0999), and yy keeps the last two
  // digits (99).
  const struct {
    DateTime d;
    const char* pattern;
    const char* shown;
  } cases[] = {{EncodeDate(1, 1, 1), "yyyy/MM/dd", "0001/01/01"},
               {EncodeDate(9999, 12, 31), "yyyy/MM/dd", "9999/12/31"},
               {EncodeDateTime(9999, 12, 31, 23, 59, 59, 999), "yyyy/m/d hh:nn:ss.zzz", "9999/12/31 23:59:59.999"},
               {EncodeDate(999, 3, 5), "yyyy/M/d yy", "0999/3/5 99"},
               {EncodeDate(2000, 10, 20), "yy/mm/dd", "00/10/20"}};
  for (const auto& c : cases) EXPECT_EQ(FormatDateTime(c.pattern, c.d), c.shown) << c.pattern;
  // One day past 9999-12-31 formats as an empty string.
  EXPECT_EQ(FormatDateTime("yyyy/MM/dd", EncodeDate(9999, 12, 31) + 1), "");
}

TEST(Weekdays, JapaneseNames) {
  const struct {
    QDate date;
    const char* shortName;
    const char* longName;
  } cases[] = {{QDate(2007, 4, 1), "日", "日曜日"},  {QDate(2007, 1, 15), "月", "月曜日"},
               {QDate(2007, 3, 15), "木", "木曜日"}, {QDate(2024, 2, 29), "木", "木曜日"},
               {QDate(2024, 3, 2), "土", "土曜日"}};
  for (const auto& c : cases) {
    EXPECT_EQ(WeekdayShort(c.date), sj(c.shortName)) << c.date.toString().toStdString();
    EXPECT_EQ(WeekdayLong(c.date), sj(c.longName)) << c.date.toString().toStdString();
  }
  // A null QDate has no weekday name.
  EXPECT_EQ(WeekdayLong(QDate()), "");
}

}  // namespace
}  // namespace vm
