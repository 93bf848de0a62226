/*
 * Turns stored day-count doubles into calendar and clock parts, builds them back from dates, times
 * and Qt values, and formats them by pattern. dayAndTime checks the range and rounds the fraction
 * to whole milliseconds; split turns that into Parts through a Julian day offset from the epoch,
 * and every decoder, Qt conversion, IncMonth and FormatDateTime starts from split, treating an
 * invalid value as zero or empty. join puts days and milliseconds back together with the sign
 * rule. DateFormatter walks a CP932 pattern byte by byte, copying double-byte characters whole,
 * and expands named formats through nested calls that stop at level 2.
 */
#include "platform/datetime.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <stdexcept>

#include "platform/sjis.h"

namespace vm {
namespace {

constexpr qint64 kMsecsPerDay = 86400000;
// The valid range of the system's dates: 0001-01-01 to 9999-12-31.
constexpr double kMinDay = -693593;
constexpr double kMaxDay = 2958465;

// Computed once. Stored day N is this Julian day plus N, so 0 is 1899-12-30 and 2 is 1900-01-01.
qint64 epochJulianDay() {
  static const qint64 jd = QDate(1899, 12, 30).toJulianDay();
  return jd;
}

// QDate accepts years outside 1 to 9999, so the stored range is checked here as well.
bool validYmd(int year, int month, int day) {
  return year >= 1 && year <= 9999 && QDate::isValid(year, month, day);
}

// A stored value split as the system splits it: the whole days cut toward zero, and the
// time of day from the absolute fraction (so -1.25 is 1899-12-29 06:00).
struct Parts {
  // True only when the date exists and its year lies in 1 to 9999. Otherwise every time field
  // stays 0, which DecodeTime passes on.
  bool valid = false;
  QDate date;
  int year = 0, month = 0, day = 0;  // of date, taken from it once
  int hour = 0, minute = 0, second = 0, msec = 0;
};

struct DayAndTime {
  qint64 day, ms;
};

// One day of slack is allowed at each end so that a value rounding across a range end still
// reaches the year check in split. Example: -1.25 gives whole -1 and ms = 0.25 × 86400000 =
// 21600000, so day -1 at 06:00.
std::optional<DayAndTime> dayAndTime(DateTime d) {
  if (!std::isfinite(d) || d < kMinDay - 1 || d > kMaxDay + 1) return std::nullopt;
  const double whole = std::trunc(d);
  qint64 ms = std::llround(std::fabs(d - whole) * kMsecsPerDay);
  qint64 day = static_cast<qint64>(whole);
  if (ms >= kMsecsPerDay) {  // 23:59:59.9995 and later round into the next day
    ms -= kMsecsPerDay;
    ++day;
  }
  return DayAndTime{day, ms};
}

// Gives an invalid Parts when dayAndTime refuses d, when the Julian day gives no QDate, or when
// the slack day falls outside years 1 to 9999.
Parts split(DateTime d) {
  Parts p;
  const std::optional<DayAndTime> t = dayAndTime(d);
  if (!t) return p;
  const qint64 day = t->day, ms = t->ms;
  p.date = QDate::fromJulianDay(epochJulianDay() + day);
  if (!p.date.isValid()) return p;
  p.date.getDate(&p.year, &p.month, &p.day);
  if (p.year < 1 || p.year > 9999) return p;
  p.valid = true;
  // Example: 21600000 / 3600000 = 6, and the minutes, seconds and milliseconds come out as 0.
  p.hour = static_cast<int>(ms / 3600000);
  p.minute = static_cast<int>(ms / 60000 % 60);
  p.second = static_cast<int>(ms / 1000 % 60);
  p.msec = static_cast<int>(ms % 1000);
  return p;
}

// The inverse of split's day mapping, with no range check.
double dayNumber(const QDate& d) { return static_cast<double>(d.toJulianDay() - epochJulianDay()); }

// Days and time of day joined as the system joins them: the time counts away from zero.
DateTime join(double days, qint64 msOfDay) {
  // Example: days -1 and 21600000 ms give -1.25; days 5 give 5.25. Day 0 always counts upward.
  const double frac = static_cast<double>(msOfDay) / kMsecsPerDay;
  return days < 0 ? days - frac : days + frac;
}

// kEras must stay in date order: EraOf walks it and stops at the first start after the date.
struct EraStart {
  const char* name;  // UTF-8
  int year, month, day;
};
// Meiji from the day of its proclamation.
constexpr EraStart kEras[] = {
    {"明治", 1868, 9, 8},  {"大正", 1912, 7, 30}, {"昭和", 1926, 12, 25},
    {"平成", 1989, 1, 8}, {"令和", 2019, 5, 1},
};

// Indexed by QDate::dayOfWeek() - 1, which is 1 to 7.
const char* const kWeekdays[] = {"月", "火", "水", "木", "金", "土", "日"};  // Qt: 1 = Monday

// The locale the program's formats assume (Japanese Windows).
constexpr const char* kShortDateFormat = "yyyy/MM/dd";
// Kept in UTF-8 and passed through sj before use, because the formatter walks CP932.
const char* longDateFormatUtf8() { return "yyyy'年'M'月'd'日'"; }
constexpr const char* kShortTimeFormat = "H:mm";
constexpr const char* kLongTimeFormat = "H:mm:ss";

// Only the bytes of s are upper-cased, so word must be given in capitals. A word running past the
// end never matches.
bool startsWithNoCase(std::string_view s, size_t pos, std::string_view word) {
  if (pos + word.size() > s.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    char c = s[pos + i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (c != word[i]) return false;
  }
  return true;
}

class DateFormatter {
 public:
  explicit DateFormatter(const Parts& p) : p_(p) {}

  // lastToken remembers the last letter, and non-letters do not reset it, so in "hh:mm" the mm
  // still follows the h and becomes minutes. A double-byte character does reset it.
  void append(std::string_view format, int level = 0) {
    if (level >= 2) return;
    char lastToken = ' ';
    size_t i = 0;
    while (i < format.size()) {
      const char starter = format[i];
      if (isLeadByte(static_cast<unsigned char>(starter))) {
        const size_t len = charLength(format, i);
        out_.append(format.substr(i, len));
        i += len;
        lastToken = ' ';
        continue;
      }
      ++i;
      char token = starter;
      if (token >= 'a' && token <= 'z') token = static_cast<char>(token - 32);
      if (token >= 'A' && token <= 'Z') {
        if (token == 'M' && lastToken == 'H') token = 'N';
        lastToken = token;
      }
      // Counts repeats of the exact starter byte, case included, so "Mm" is two tokens of one
      // letter each, while "yyyy" gives 4.
      auto count = [&] {
        int n = 1;
        while (i < format.size() && format[i] == starter) ++i, ++n;
        return n;
      };
      switch (token) {
        case 'Y': {
          const int n = count();
          // Example: year 2024 with "yy" writes "24"; "yyy" and longer write "2024".
          if (n <= 2) number(p_.year % 100, 2);
          else number(p_.year, 4);
          break;
        }
        case 'G': {
          const int n = count();
          const std::string name = EraOf(p_.date).name;
          // g keeps only the first character of the era name, cut at its byte length so a
          // double-byte character stays whole.
          if (n == 1) out_ += std::string(cutBytes(name, charLength(name, 0)));
          else out_ += name;
          break;
        }
        case 'E': {
          const int n = count();
          number(EraOf(p_.date).year, n == 1 ? 1 : 2);
          break;
        }
        case 'M': {
          const int n = count();
          // mmm writes the month number unpadded, and mmmm adds the month suffix.
          if (n <= 2) number(p_.month, n);
          else if (n == 3) number(p_.month, 1);
          else {
            number(p_.month, 1);
            out_ += sj("月");
          }
          break;
        }
        case 'D': {
          const int n = count();
          // Five d's or more expand a named date format one level deeper. A named format met
          // inside that expansion is dropped by the level guard.
          if (n <= 2) number(p_.day, n);
          else if (n == 3) out_ += WeekdayShort(p_.date);
          else if (n == 4) out_ += WeekdayLong(p_.date);
          else if (n == 5) append(kShortDateFormat, level + 1);
          else append(sj(longDateFormatUtf8()), level + 1);
          break;
        }
        case 'H': {
          const int n = count();
          int hour = p_.hour;
          // The look-ahead starts just after this hour token. Examples: hour 0 becomes 12 and hour
          // 13 becomes 1.
          if (twelveHourClock(format, i)) {
            if (hour == 0) hour = 12;
            else if (hour > 12) hour -= 12;
          }
          number(hour, n > 2 ? 2 : n);
          break;
        }
        case 'N': {
          const int n = count();
          number(p_.minute, n > 2 ? 2 : n);
          break;
        }
        case 'S': {
          const int n = count();
          number(p_.second, n > 2 ? 2 : n);
          break;
        }
        case 'Z': {
          const int n = count();
          // Only the width is capped at 3; z and zzz both write the full milliseconds, with "z"
          // giving "5" where "zzz" gives "005".
          number(p_.msec, n > 3 ? 3 : n);
          break;
        }
        case 'T': {
          const int n = count();
          append(n == 1 ? kShortTimeFormat : kLongTimeFormat, level + 1);
          break;
        }
        case 'C': {
          count();
          append(kShortDateFormat, level + 1);
          // The time is shown only when the value is not exactly midnight to the second;
          // milliseconds are ignored here.
          if (p_.hour != 0 || p_.minute != 0 || p_.second != 0) {
            out_ += ' ';
            append(kLongTimeFormat, level + 1);
          }
          break;
        }
        case 'A': {
          // count is not called for 'a', so i already points past it and at is the letter itself.
          // AAAA must be tried before AAA, or "aaaa" would match the short form and leave a stray
          // "a".
          const size_t at = i - 1;
          if (startsWithNoCase(format, at, "AM/PM")) {
            const std::string_view ampm = format.substr(at, 5);
            // The output takes the pattern's own case: "am/pm" writes "am" or "pm".
            out_.append(p_.hour >= 12 ? ampm.substr(3, 2) : ampm.substr(0, 2));
            i = at + 5;
          } else if (startsWithNoCase(format, at, "A/P")) {
            const std::string_view ap = format.substr(at, 3);
            out_.push_back(p_.hour >= 12 ? ap[2] : ap[0]);
            i = at + 3;
          } else if (startsWithNoCase(format, at, "AMPM")) {
            out_ += sj(p_.hour < 12 ? "午前" : "午後");
            i = at + 4;
          } else if (startsWithNoCase(format, at, "AAAA")) {
            out_ += WeekdayLong(p_.date);
            i = at + 4;
          } else if (startsWithNoCase(format, at, "AAA")) {
            out_ += WeekdayShort(p_.date);
            i = at + 3;
          } else {
            // A lone 'a' is copied as written.
            out_.push_back(starter);
          }
          break;
        }
        case '/':
          out_.push_back('/');
          break;
        case ':':
          out_.push_back(':');
          break;
        case '"':
        case '\'': {
          // Literal up to the matching quote, walking characters so a trail byte that
          // happens to be a quote does not end it.
          const size_t start = i;
          while (i < format.size() && format[i] != starter) i += charLength(format, i);
          // The min keeps the slice inside format even if the walk stepped past its end.
          out_.append(format.substr(start, std::min(i, format.size()) - start));
          // The closing quote is skipped. An unclosed quote takes the rest of the pattern as
          // literal.
          if (i < format.size()) ++i;
          break;
        }
        // Digits, spaces and letters with no meaning here are copied byte for byte.
        default:
          out_.push_back(starter);
      }
    }
  }

  // Moves the text out, so it is meant to be called once, after the last append.
  std::string take() { return std::move(out_); }

 private:
  // value in decimal, zero-padded to `digits`.
  void number(int value, int digits) {
    // Goes through snprintf so the sign stays ahead of the zero padding.
    if (value < 0) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "%0*d", digits, value);
      out_ += buf;
      return;
    }
    // Digits are collected in reverse order, then written after the padding. Example: 7 with width
    // 2 gives "07".
    char buf[12];
    int n = 0;
    do {
      buf[n++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value > 0);
    if (digits > n) out_.append(static_cast<size_t>(digits - n), '0');
    while (n > 0) out_.push_back(buf[--n]);
  }

  // An "am/pm", "a/p" or "ampm" before the next hour letter (outside quotes) asks for the
  // 12-hour clock.
  static bool twelveHourClock(std::string_view format, size_t from) {
    // Quote characters toggle quoted, and double-byte characters are stepped over whole. The next
    // unquoted h ends the search with the 24-hour clock.
    bool quoted = false;
    for (size_t i = from; i < format.size(); i += charLength(format, i)) {
      const char c = format[i];
      if (isLeadByte(static_cast<unsigned char>(c))) continue;
      if (c == '\'' || c == '"') {
        quoted = !quoted;
      } else if (!quoted && (c == 'a' || c == 'A')) {
        return startsWithNoCase(format, i, "AM/PM") || startsWithNoCase(format, i, "A/P") ||
               startsWithNoCase(format, i, "AMPM");
      } else if (!quoted && (c == 'h' || c == 'H')) {
        return false;
      }
    }
    return false;
  }

  // A reference: the Parts must outlive the formatter, as the local in FormatDateTime does.
  const Parts& p_;
  std::string out_;
};

}  // namespace

// out is left untouched when the date does not exist.
bool TryEncodeDate(int year, int month, int day, DateTime& out) {
  if (!validYmd(year, month, day)) return false;
  out = dayNumber(QDate(year, month, day));
  return true;
}

DateTime EncodeDate(int year, int month, int day) {
  DateTime d = 0;
  if (!TryEncodeDate(year, month, day, d)) throw std::invalid_argument("Invalid argument to date encode");
  return d;
}

// Example: 1900-01-01 12:00 gives 2 + 0.5 = 2.5. A bad date throws through EncodeDate.
DateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 ||
      msec > 999)
    throw std::invalid_argument("Invalid argument to time encode");
  return join(EncodeDate(year, month, day),
              ((hour * 60 + minute) * 60 + second) * qint64{1000} + msec);
}

void DecodeDate(DateTime d, int& year, int& month, int& day) {
  const Parts p = split(d);
  if (!p.valid) {
    year = month = day = 0;
    return;
  }
  year = p.date.year();
  month = p.date.month();
  day = p.date.day();
}

// An invalid d yields 0:00:00.000, because split leaves the fields at 0.
void DecodeTime(DateTime d, int& hour, int& minute, int& second, int& msec) {
  const Parts p = split(d);
  hour = p.hour;
  minute = p.minute;
  second = p.second;
  msec = p.msec;
}

bool IsValidDateTime(DateTime d) { return split(d).valid; }

// Only dayAndTime is applied, with no year check, so a value in a slack day still gets a day.
std::optional<int64_t> ShownDay(DateTime d) {
  const std::optional<DayAndTime> t = dayAndTime(d);
  if (!t) return std::nullopt;
  return t->day;
}

// An invalid QDate becomes 0, the epoch day.
DateTime fromQDate(const QDate& d) {
  if (!d.isValid()) return 0;
  return dayNumber(d);
}

// Goes through join so the time on a negative day counts away from zero.
DateTime fromQDateTime(const QDateTime& dt) {
  if (!dt.isValid()) return 0;
  return join(dayNumber(dt.date()), dt.time().msecsSinceStartOfDay());
}

QDate toQDate(DateTime d) {
  const Parts p = split(d);
  return p.valid ? p.date : QDate();
}

QDateTime toQDateTime(DateTime d) {
  const Parts p = split(d);
  if (!p.valid) return QDateTime();
  return QDateTime(p.date, QTime(p.hour, p.minute, p.second, p.msec));
}

DateTime Now() { return fromQDateTime(QDateTime::currentDateTime()); }

DateTime Today() { return fromQDate(QDate::currentDate()); }

// Applies no midnight carry: 0.9999999999 gives 0 here, while ShownDay gives 1.
int WholeDays(DateTime d) {
  if (!std::isfinite(d) || d < kMinDay - 1 || d > kMaxDay + 1) return 0;
  return static_cast<int>(std::trunc(d));
}

// Works on a month index, year × 12 + month - 1, in long long. Example: 2024-01-31 + 1 is index
// 2024 × 12 + 1, which is 2024-02, with day min(31, 29) = 29. Below the range the result is
// 0001-01-01; above it, day 31 clamps to 9999-12-31.
DateTime IncMonth(DateTime d, int months) {
  const Parts p = split(d);
  if (!p.valid) return d;
  long long index = static_cast<long long>(p.date.year()) * 12 + (p.date.month() - 1) + months;
  const long long minIndex = 12;              // 0001-01
  const long long maxIndex = 9999LL * 12 + 11;  // 9999-12
  int day = p.date.day();
  if (index < minIndex) {
    index = minIndex;
    day = 1;
  } else if (index > maxIndex) {
    index = maxIndex;
    day = 31;
  }
  const int year = static_cast<int>(index / 12);
  const int month = static_cast<int>(index % 12) + 1;
  const QDate target(year, month, std::min(day, QDate(year, month, 1).daysInMonth()));
  // The time comes from the rounded Parts, so it is kept to the millisecond.
  const qint64 ms = ((p.hour * 60 + p.minute) * 60 + p.second) * qint64{1000} + p.msec;
  return join(dayNumber(target), ms);
}

DateTime IncYear(DateTime d, int years) {
  const long long months = static_cast<long long>(years) * 12;
  // ±200000 months lies beyond the whole 9999-year span, so IncMonth still clamps to the range
  // end, and the int conversion cannot overflow.
  const int clamped = months > 200000 ? 200000 : months < -200000 ? -200000 : static_cast<int>(months);
  return IncMonth(d, clamped);
}

// Each era that has begun by d overwrites the name and year. Example: 1989-01-07 stops before the
// 1989-01-08 start, giving 1989 - 1926 + 1 = 64.
Era EraOf(const QDate& d) {
  Era era;
  if (!d.isValid()) return era;
  era.year = d.year();
  for (const EraStart& e : kEras) {
    const QDate start(e.year, e.month, e.day);
    if (d < start) break;
    era.name = sj(e.name);
    era.year = d.year() - e.year + 1;
  }
  return era;
}

std::string WeekdayShort(const QDate& d) {
  if (!d.isValid()) return {};
  return sj(kWeekdays[d.dayOfWeek() - 1]);
}

std::string WeekdayLong(const QDate& d) {
  if (!d.isValid()) return {};
  return WeekdayShort(d) + sj("曜日");
}

// An invalid d gives empty text, whatever the pattern.
std::string FormatDateTime(std::string_view pattern, DateTime d) {
  const Parts p = split(d);
  if (!p.valid) return {};
  DateFormatter f(p);
  f.append(pattern);
  return f.take();
}

// Any value of 0 or below gives an empty cell, even though such values can be valid dates.
std::string DateCellText(DateTime d) { return d > 0 ? FormatDateTime(kShortDateFormat, d) : std::string(); }

}  // namespace vm
