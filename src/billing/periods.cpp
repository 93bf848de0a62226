#include "billing/periods.h"

#include "platform/numfmt.h"

namespace vm::billing {

namespace {
DateTime Day(DateTime d) { return static_cast<DateTime>(WholeDays(d)); }
}  // namespace

DateTime ShownYearStart(DateTime fiscalYearStart, int yearOffset) {
  return Day(IncYear(Day(fiscalYearStart), yearOffset));
}

Periods KIKAN_MONTH(const PeriodInputs& in) {
  Periods p;
  const DateTime F = ShownYearStart(in.fiscalYearStart, in.yearOffset);
  const int S = in.simebi;
  // The closing day as shown decides between calendar months and closing-day periods; before
  // a customer is shown it reads as month end.
  const int Dp = StrToIntDef(in.simeText, 31);
  if (in.custom) {
    p.PeriodStart = Day(in.customStart);
    p.PeriodEnd = Day(in.customEnd);
  } else {
    int y = 0, mf = 0, d = 0;
    DecodeDate(F, y, mf, d);
    const int M = in.selectedMonth;
    const int k = M >= mf ? M - mf : M - mf + 12;
    if (Dp == 31) {
      p.PeriodStart = Day(IncMonth(F, k));
      p.PeriodEnd = Day(IncMonth(F, k + 1)) - 1;
    } else {
      p.PeriodStart = Day(IncMonth(F, k - 1)) + S;
      p.PeriodEnd = Day(IncMonth(p.PeriodStart, 1)) - 1;
    }
    p.fromMonth = true;
  }
  p.PrevPeriodStart = Day(IncMonth(p.PeriodStart, -1));
  p.PrevPeriodEnd = p.PeriodStart - 1;
  p.BaseDate = S == 31 ? F : Day(IncMonth(F, -1)) + S;
  p.PaymentDate = in.simeText == "31" ? Day(IncMonth(p.PeriodStart, 2)) - 1
                                      : Day(IncMonth(p.PeriodEnd, 1));
  return p;
}

}  // namespace vm::billing
