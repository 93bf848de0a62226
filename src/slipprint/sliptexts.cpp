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
  if (!v) return {};  // not a number: nothing to print, and the run goes on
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
  // Each figure takes "▲" from its own sign: a negative slip total does not make a positive
  // tax (or the total with it) print as negative.
  const std::string yen = "\\";
  const std::string tri = sj("▲");
  auto neg = [](Currency v) { return v.raw < 0; };
  auto net = [&](Currency v) { return neg(v) ? tri + N(v) : F10(v); };
  auto gross = [&](Currency v) { return neg(v) ? yen + tri + N(v) : yen + F0(v); };
  TotalsTexts t;
  switch (kind) {
    case kTaxExempt:
      t.gross = gross(A);
      break;
    case kTaxIncluded: {
      const Currency it = IncludedTaxOf(T);
      t.net = net(A - it);
      if (neg(it))
        t.tax = brackets ? "(" + tri + N(it) + ")" : tri + N(it);
      else
        t.tax = brackets ? "(" + F10(it) + " )" : F10(it);
      t.gross = gross(A);
      break;
    }
    default: {
      const Currency tax = AddedTax(roundingMode, T);  // ZEIKIN2(T)
      t.net = net(A);
      t.tax = neg(tax) ? tri + N(tax) : F0(tax);      // ZEIKIN(T)
      t.gross = gross(A + tax);                       // KOMI(A, T)
      break;
    }
  }
  return t;
}

}  // namespace vm
