// Closing periods of a statement: the month chosen in the fiscal year shown and the customer's
// closing day give the period, the one before it, the base date from which the carry-over is
// summed, and the proposed payment date. All results are whole days.
//
// The closing periods of one closing day tile the calendar: every day lies in exactly one of
// them. A period closes on the closing day of its month or, in a month without that day, on the
// month's last day, and the next one starts the day after. Closing day 31 gives the months
// themselves.
#pragma once
#include <cstdint>
#include <string>

#include "platform/datetime.h"

namespace vm::billing {

// A run of whole days, both ends included.
struct DayRange {
  DateTime start = 0, end = 0;
};

struct PeriodInputs {
  DateTime fiscalYearStart = 0;  // DTP_BEGIN: start of the current fiscal year
  int yearOffset = 0;            // 0 current year, -1 the one before ...
  int selectedMonth = 0;         // 1 .. 12
  std::string simeText;          // SIME as shown (CP932); empty while no customer is shown
  uint8_t simebi = 31;           // closing day of BilledCustomer
  bool custom = false;           // CUSTOM_DATE
  DateTime customStart = 0, customEnd = 0;  // DTP1, DTP2
};

struct Periods {
  DateTime PeriodStart = 0, PeriodEnd = 0;
  DateTime PrevPeriodStart = 0, PrevPeriodEnd = 0;
  DateTime BaseDate = 0;
  DateTime PaymentDate = 0;  // proposed for DTP5
  bool fromMonth = false;    // DATE1 and DATE2 take PeriodStart and PeriodEnd
  // Month-button periods: where the period lies in the table of ClosingPeriod, so that the
  // closing months before it can be walked (the bulk tax).
  DateTime yearStart = 0;    // start of the fiscal year shown
  int closingDay = 31;
  int monthIndex = 0;        // the period is ClosingPeriod(yearStart, closingDay, monthIndex)
};

// The start of the fiscal year shown: IncYear(fiscalYearStart, yearOffset), whole day.
DateTime ShownYearStart(DateTime fiscalYearStart, int yearOffset);

// The closing period of month k of the fiscal year that starts on yearStart (k = 0 its first
// month; negative k and k >= 12 reach into the years around it), for the closing day
// closingDay (0 .. 31; 31 = month end).
//
// Contract: month k of the fiscal year is the run IncMonth(F, k) .. IncMonth(F, k + 1) - 1
// (F = yearStart, whole day), that is the calendar month when F is the first of a month. The
// period of month k ends on the closingDay-th day of that run, or on its last day when the run
// is shorter, and starts the day after the period of month k - 1 ends. So for every k
//   ClosingPeriod(F, d, k).end + 1 == ClosingPeriod(F, d, k + 1).start,
// the periods of a year tile the calendar without gap or overlap, and closing day 31 gives the
// months of the fiscal year themselves. Closing day 0 closes on the day before the month.
DayRange ClosingPeriod(DateTime yearStart, int closingDay, int k);

// The month index (0 .. 11) of month button M in a fiscal year whose first month is Mf: months
// below the first month lie in the following calendar year.
int FiscalMonthIndex(int selectedMonth, int firstMonth);

// `KIKAN_MONTH` without the window: the dates for the inputs. The month buttons give the
// closing period of ClosingPeriod and the period before it; the base date is the start of the
// fiscal year's first closing period. Custom dates keep their own period, the month before it as
// previous period and the base date of the closing day.
Periods KIKAN_MONTH(const PeriodInputs& in);

// True when the whole day of d lies in from .. to, both included.
inline bool DatedIn(DateTime d, DateTime from, DateTime to) {
  const int day = WholeDays(d);
  return day >= WholeDays(from) && day <= WholeDays(to);
}

}  // namespace vm::billing
