// Dates as stored: a double of days since 1899-12-30, the fraction being the time of day.
// A value is split as the system splits it: whole days cut toward zero, and the time of day
// from the absolute fraction, so -1.25 is 1899-12-29 06:00. Values outside 0001-01-01 to
// 9999-12-31, NaN and infinities (damaged files) are invalid: they decode to year 0, give
// an invalid QDate and format as the empty text; nothing throws on them.
#pragma once
#include <QDate>
#include <QDateTime>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vm {

using DateTime = double;

// EncodeDate and EncodeDateTime throw std::invalid_argument for a day that does not exist
// (as the system raises its conversion error); TryEncodeDate reports it instead.
DateTime EncodeDate(int year, int month, int day);
bool TryEncodeDate(int year, int month, int day, DateTime& out);
DateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec = 0);
void DecodeDate(DateTime d, int& year, int& month, int& day);  // 0, 0, 0 when invalid
// The time of day, rounded to the millisecond (a value that rounds up to 24:00 is the next
// day at 0:00).
void DecodeTime(DateTime d, int& hour, int& minute, int& second, int& msec);
bool IsValidDateTime(DateTime d);
DateTime fromQDate(const QDate& d);
DateTime fromQDateTime(const QDateTime& dt);
QDate toQDate(DateTime d);  // whole days (the fraction is the time of day)
QDateTime toQDateTime(DateTime d);
DateTime Now();
DateTime Today();
int WholeDays(DateTime d);  // the date part: days cut toward zero, as the system's Trunc; 0 when invalid
// The day whose date d shows (in FormatDateTime and DecodeDate): its whole days, one more when
// its time of day rounds up to midnight; nothing when d is not finite or lies far outside the
// valid range. Values of one shown day format their date alike.
std::optional<int64_t> ShownDay(DateTime d);

// Month arithmetic clamping the day to the month end (2024-01-31 + 1 month = 2024-02-29);
// the time of day is kept. An invalid d comes back unchanged; a result beyond the valid range
// stops at 0001-01-01 or 9999-12-31.
DateTime IncMonth(DateTime d, int months);
DateTime IncYear(DateTime d, int years);  // IncMonth by 12 × years (2024-02-29 + 1 = 2025-02-28)

// Japanese era of a date: name ("明治", "大正", "昭和", "平成", "令和") in CP932 and the year
// within the era (1 in the first year: 2019-05-01 is 令和 1). Eras begin on 1868-09-08,
// 1912-07-30, 1926-12-25, 1989-01-08 and 2019-05-01. Before 明治 the name is empty and the
// year is the Western year.
struct Era {
  std::string name;  // CP932
  int year = 0;
};
Era EraOf(const QDate& d);

// Weekday name in Japanese (CP932): "日", "月", ... "土"; long form "日曜日" ...
std::string WeekdayShort(const QDate& d);
std::string WeekdayLong(const QDate& d);

// The system's FormatDateTime, result in CP932: "yyyy/MM/dd", "yyyy年MM月dd日", "MM/dd",
// "yyyyMMdd_", "yyyyMMddhhnnss", "hh:nn", 'yyyy"/"mm"/"dd " ("aaaa")"', "gge年M月d日" ...
// Patterns are given in CP932 (sj("yyyy年MM月dd日")) and walked by character, so the trail
// byte of a double-byte character is never taken for a letter. Letters, case-insensitive:
// y/yy two-digit year, yyy+ four digits; m/mm month (minutes right after an h), mmm the month
// number, mmmm "1月"; d/dd day; ddd/aaa "日" and dddd/aaaa "日曜日"; ddddd "yyyy/MM/dd",
// dddddd the long date; g the first character of the era name, gg the era name; e the era
// year, ee two digits; h/hh hour (12-hour with am/pm, a/p or ampm), n/nn minutes, s/ss
// seconds, z/zzz milliseconds; t "H:mm", tt "H:mm:ss"; c date and, when not midnight, time.
// "/" and ":" stand for themselves; text in double or single quotes is literal; any other
// character is copied.
std::string FormatDateTime(std::string_view pattern, DateTime d);

// A stored date as the lists show it in a cell: "yyyy/MM/dd", empty for none (a date of 0 or
// before, as a payment without due date stores it).
std::string DateCellText(DateTime d);

}  // namespace vm
