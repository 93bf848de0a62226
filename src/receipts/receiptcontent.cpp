#include "receipts/receiptcontent.h"

#include <cmath>

#include "platform/numfmt.h"
#include "platform/sjis.h"
#include "store/taxmath.h"

namespace vm {

namespace {

Currency WholeYen(long double yen) {
  return Currency::fromYen(static_cast<int64_t>(yen));
}

}  // namespace

ReceiptAmounts ComputeReceiptAmounts(ReceiptTaxKind kind, Currency A, Currency T,
                                     uint8_t roundingMode) {
  ReceiptAmounts out;
  if (roundingMode <= kRoundHalf) {
    const Currency tx = Currency::fromYen(AddedTaxYen(T, roundingMode));
    out.TaxText = FormatN("%0.n", tx);
    out.TotalText = FormatN("%0.n", A + tx);
    out.NetText = FormatN("%0.n", A);
  }
  if (kind != ReceiptTaxKind::Exclusive) {
    // On the stored integer: (T' - T' / 10500 × 10000) / 10000, cut after the 15-digit trip.
    const long double tr = static_cast<long double>(T.raw);
    const long double inc = std::trunc(Round15((tr - tr / 10500.0L * 10000.0L) / 10000.0L));
    const Currency it = WholeYen(inc);
    out.TaxText = FormatN("%10.n", it);
    out.TotalText = FormatN("%0.n", A);
    out.NetText = FormatN("%10.0n", A - it);
  }
  return out;
}

ReceiptContent SlipReceiptContent(const SlipReceiptSource& s, const std::string& proviso) {
  ReceiptContent c;
  c.Addressee = s.NAME1 + "   " + s.KEISYOU;
  const bool bulk = s.HIKAZEI && s.IKKATU;
  c.TaxTreatment = s.UTIZEI               ? ReceiptTaxKind::Inclusive
                   : s.HIKAZEI && !bulk ? ReceiptTaxKind::Exempt
                                        : ReceiptTaxKind::Exclusive;
  if (bulk) {
    c.TotalText = c.NetText = FormatN("%0.n", s.SlipAmountTotal);
  } else {
    const ReceiptAmounts a = ComputeReceiptAmounts(c.TaxTreatment, s.SlipAmountTotal,
                                                   s.SlipTaxableTotal, s.CurrentRoundingMode);
    c.TotalText = a.TotalText;
    c.NetText = a.NetText;
    c.TaxText = a.TaxText;
  }
  c.Dated = !s.DATE_CHECK;
  c.IssueDate = s.DTP1;
  c.Proviso = proviso;
  c.NumberText = s.Bangou;
  return c;
}

std::string StatementAmountText(const std::string& editText) {
  const std::optional<Currency> v = Currency::parse(editText);
  const int64_t yen = v ? v->raw / Currency::kScale : 0;  // cut toward zero
  return FormatN("%0.n", Currency::fromYen(yen));
}

namespace {

bool EmptyOrZero(const std::string& t) { return t.empty() || t == "0"; }

}  // namespace

ReceiptContent StatementReceiptContent(const StatementReceiptSource& s, ReceiptLayoutKind layout,
                                       const std::string& proviso) {
  ReceiptContent c;
  c.Addressee = s.NAME1 + "  " + s.KEISYOU;
  c.TotalText = StatementAmountText(s.KIN_6);
  c.Dated = !s.DATE_CHECK;
  c.IssueDate = s.DTP6;
  c.Proviso = proviso;
  if (!EmptyOrZero(s.KIN_3)) {
    // A carry-over is shown: the labels print, no breakdown amount does.
    c.TaxTreatment = ReceiptTaxKind::Exclusive;
    c.NetText = c.TaxText = "0";
  } else if (s.TaxKind == kTaxExempt && EmptyOrZero(s.KIN_5)) {
    c.TaxTreatment = ReceiptTaxKind::Exempt;
    if (layout == ReceiptLayoutKind::WithStub) {
      c.NetText = c.TotalText;  // the digits of the amount end at the row's right edge
      c.TaxText = "0";
    } else {
      c.NetText = StatementAmountText(s.KIN_4);
      c.TaxText = StatementAmountText(s.KIN_5);
    }
  } else {
    // An exempt customer charged a tax (a bulk tax) gets the breakdown of the tax added.
    c.TaxTreatment =
        s.TaxKind == kTaxIncluded ? ReceiptTaxKind::Inclusive : ReceiptTaxKind::Exclusive;
    c.NetText = s.KIN_4.empty() ? "0" : StatementAmountText(s.KIN_4);
    c.TaxText = s.KIN_5.empty() ? "0" : StatementAmountText(s.KIN_5);
    // The window shows the gross with the tax in brackets: the 税抜金額 row takes the gross
    // less that tax, so that the breakdown adds up to the amount received.
    if (s.TaxInBrackets && !s.KIN_4.empty()) {
      const auto amount = [](const std::string& t) {
        return Currency::parse(t).value_or(Currency{});
      };
      c.NetText = StatementAmountText((amount(s.KIN_4) - amount(s.KIN_5)).toPlainText());
    }
  }
  return c;
}

}  // namespace vm
