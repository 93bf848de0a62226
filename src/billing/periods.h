// Closing periods of a statement: the month chosen in the fiscal year shown and the customer's
// closing day give the period, the one before it, the base date from which the carry-over is
// summed, and the proposed payment date. All results are whole days.
#pragma once
#include <cstdint>
#include <string>

#include "platform/datetime.h"

namespace vm::billing {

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
};

// The start of the fiscal year shown: IncYear(fiscalYearStart, yearOffset), whole day.
DateTime ShownYearStart(DateTime fiscalYearStart, int yearOffset);

// `KIKAN_MONTH` without the window: the dates for the inputs.
Periods KIKAN_MONTH(const PeriodInputs& in);

// True when the whole day of d lies in from .. to, both included.
inline bool DatedIn(DateTime d, DateTime from, DateTime to) {
  const int day = WholeDays(d);
  return day >= WholeDays(from) && day <= WholeDays(to);
}

}  // namespace vm::billing
