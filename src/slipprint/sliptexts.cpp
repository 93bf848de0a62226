// Number texts of the small slips: line cells and the totals box.
#include <optional>

#include "platform/numfmt.h"
#include "platform/sjis.h"
#include "slipprint/smallslip.h"

namespace vm {

namespace {

Currency Abs(Currency c) { return c.raw < 0 ? -c : c; }

// A cell printed through a picture: the sign is taken from the text, the value from its digits.
std::string PictureCell(const std::string& cell, std::string_view picture) {
  const std::optional<Currency> v = Currency::parse(cell);
  if (!v) return cell;  // not a number: shown as typed rather than lost
  if (!cell.empty() && cell[0] == '-') return sj("▲") + FormatFloat(picture, Abs(*v));
  return FormatFloat(picture, *v);
}

std::string F0(Currency v) { return FormatN("%0.n", v); }
std::string F10(Currency v) { return FormatN("%10.n", v); }
std::string N(Currency v) { return FormatN("%.n", Abs(v)); }

Currency AddedTax(uint8_t mode, Currency T) { return ComputeSlipMoney(kTaxAdded, mode, T, T).tax; }
Currency IncludedTaxOf(Currency T) { return ComputeSlipMoney(kTaxIncluded, 0, T, T).tax; }

}  // namespace

std::string SlipQuantityText(const std::string& cell) { return PictureCell(cell, "###,##0.###"); }

std::string SlipPriceText(const std::string& cell) { return PictureCell(cell, "###,##0.##"); }

std::string SlipAmountText(Currency a) {
  if (a.raw < 0) return sj("▲") + N(a);
  return F10(a);
}

TotalsTexts SlipTotalsTexts(TaxKind kind, uint8_t roundingMode, Currency A, Currency T,
                            bool brackets) {
  TotalsTexts t;
  const std::string yen = "\\";
  const std::string tri = sj("▲");
  const bool neg = A.raw < 0;
  switch (kind) {
    case kTaxExempt:
      t.gross = neg ? yen + tri + N(A) : yen + F0(A);
      break;
    case kTaxIncluded: {
      const Currency it = IncludedTaxOf(T);
      if (!neg) {
        t.net = F10(A - it);
        t.tax = brackets ? "(" + F10(it) + " )" : F10(it);
        t.gross = yen + F0(A);
      } else {
        t.net = tri + N(A - it);
        t.tax = brackets ? "(" + tri + N(it) + ")" : tri + N(it);
        t.gross = yen + tri + N(A);
      }
      break;
    }
    default: {
      const Currency tax = AddedTax(roundingMode, T);
      if (!neg) {
        t.net = F10(A);
        t.tax = F0(tax);           // ZEIKIN(T)
        t.gross = yen + F0(A + tax);  // KOMI(A, T)
      } else {
        t.net = tri + N(A);
        t.tax = tri + N(tax);
        t.gross = yen + tri + N(A + tax);
      }
      break;
    }
  }
  return t;
}

}  // namespace vm
