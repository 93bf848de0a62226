// Dates as stored: a double of days since 1899-12-30, the fraction being the time of day.
#pragma once
#include <QDate>
#include <QDateTime>
#include <string>
#include <string_view>

namespace vm {

using DateTime = double;

DateTime EncodeDate(int year, int month, int day);
DateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec = 0);
void DecodeDate(DateTime d, int& year, int& month, int& day);
DateTime fromQDate(const QDate& d);
DateTime fromQDateTime(const QDateTime& dt);
QDate toQDate(DateTime d);  // whole days (the fraction is the time of day)
QDateTime toQDateTime(DateTime d);
DateTime Now();
DateTime Today();
int WholeDays(DateTime d);  // days toward minus infinity, as the date part

// Month arithmetic clamping the day to the month end (2024-01-31 + 1 month = 2024-02-29);
// the time of day is kept.
DateTime IncMonth(DateTime d, int months);

// Japanese era of a date: name ("明治", "大正", "昭和", "平成", "令和") in CP932 and the year
// within the era; era 0 / empty name before 明治.
struct Era {
  std::string name;  // CP932
  int year = 0;
};
Era EraOf(const QDate& d);

// Weekday name in Japanese (CP932): "日", "月", ... "土"; long form "日曜日" ...
std::string WeekdayShort(const QDate& d);
std::string WeekdayLong(const QDate& d);

// The system's FormatDateTime with the patterns the program uses, result in CP932:
// "yyyy/MM/dd", "yyyy年MM月dd日", "MM/dd", "yyyyMMdd_", "yyyyMMddhhnnss", "gg", "e", "ee",
// "ggge年M月d日" ... Patterns are given in CP932 (sj("yyyy年MM月dd日")). "m" after "h" is minutes,
// "n" is minutes; "ddd"/"dddd" are the Japanese weekday names; text in double quotes is literal.
std::string FormatDateTime(std::string_view pattern, DateTime d);

}  // namespace vm
