#include "billing/periods.h"

#include <algorithm>

#include "platform/numfmt.h"

namespace vm::billing {

namespace {
DateTime Day(DateTime d) { return static_cast<DateTime>(WholeDays(d)); }

// The closing date of month k: its closingDay-th day, or its last day when it is shorter.
DateTime CloseOfMonth(DateTime F, int closingDay, int k) {
  const DateTime first = Day(IncMonth(F, k));
  const int length = static_cast<int>(Day(IncMonth(F, k + 1)) - first);
  return first + std::min(closingDay, length) - 1;
}
}  // namespace

DateTime ShownYearStart(DateTime fiscalYearStart, int yearOffset) {
  return Day(IncYear(Day(fiscalYearStart), yearOffset));
}

DayRange ClosingPeriod(DateTime yearStart, int closingDay, int k) {
  const DateTime F = Day(yearStart);
  return {CloseOfMonth(F, closingDay, k - 1) + 1, CloseOfMonth(F, closingDay, k)};
}

int FiscalMonthIndex(int M, int Mf) { return M >= Mf ? M - Mf : M - Mf + 12; }

Periods KIKAN_MONTH(const PeriodInputs& in) {
  Periods p;
  const DateTime F = ShownYearStart(in.fiscalYearStart, in.yearOffset);
  const int S = in.simebi;
  // The closing day as shown decides between calendar months and closing-day periods; before
  // a customer is shown it reads as month end.
  const int Dp = StrToIntDef(in.simeText, 31);
  p.yearStart = F;
  p.closingDay = Dp == 31 ? 31 : S;
  if (in.custom) {
    p.PeriodStart = Day(in.customStart);
    p.PeriodEnd = Day(in.customEnd);
    p.PrevPeriodStart = Day(IncMonth(p.PeriodStart, -1));
    p.PrevPeriodEnd = p.PeriodStart - 1;
  } else {
    int y = 0, mf = 0, d = 0;
    DecodeDate(F, y, mf, d);
    p.monthIndex = FiscalMonthIndex(in.selectedMonth, mf);
    const DayRange period = ClosingPeriod(F, p.closingDay, p.monthIndex);
    const DayRange before = ClosingPeriod(F, p.closingDay, p.monthIndex - 1);
    p.PeriodStart = period.start;
    p.PeriodEnd = period.end;
    p.PrevPeriodStart = before.start;
    p.PrevPeriodEnd = before.end;
    p.fromMonth = true;
  }
  p.BaseDate = ClosingPeriod(F, S, 0).start;
  p.PaymentDate = in.simeText == "31" ? Day(IncMonth(p.PeriodStart, 2)) - 1
                                      : Day(IncMonth(p.PeriodEnd, 1));
  return p;
}

}  // namespace vm::billing
