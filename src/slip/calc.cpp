/*
 * Does the slip arithmetic on exact decimal text, so no binary floating point enters a money
 * result. Unsigned magnitudes are digit strings with no leading zeros, and "" is zero.
 * ExactDecimal builds on them to parse, multiply, compare and round to Currency, and RatioText
 * divides through QuotientText, on machine integers when both operands have at most 18 digits.
 * KAKEZAN and WARIZAN turn cell texts into line products and percentages. Keisan walks the grid
 * rows once, writing the amount, cost amount and rate cells while summing in raw Currency units,
 * then derives the tax, totals and status texts. SlipWarnings keeps only the previous run's keys,
 * so each call compares against the run before it.
 */
#include "slip/calc.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <limits>

#include "platform/dialogs.h"
#include "platform/numfmt.h"
#include "platform/sjis.h"
#include "platform/stringgrid.h"

namespace vm {

namespace {

// --- Unsigned magnitudes as decimal digit strings (no leading zeros; "" is zero) ----------

std::string stripLeadingZeros(std::string s) {
  // Zero comes out as the empty string: "007" gives "7" and "000" gives "", which every helper
  // below reads as zero.
  size_t i = s.find_first_not_of('0');
  if (i == std::string::npos) return {};
  s.erase(0, i);
  return s;
}

// Valid only for stripped magnitudes: with no leading zeros the longer string is the larger
// number, and strings of equal length compare digit by digit like text.
int compareMag(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// a - b with a >= b.
std::string subMag(const std::string& a, const std::string& b) {
  // Subtracts right to left with a running borrow, reading missing digits of b as 0; because a >=
  // b the last borrow is 0. Example 100 - 1: 0-1 borrows to 9, 0-0-1 borrows to 9, then 1-0-1
  // gives 0, so "099", stripped to "99".
  std::string r = a;
  int borrow = 0;
  for (size_t k = 0; k < r.size(); ++k) {
    size_t ia = r.size() - 1 - k;
    int d = (r[ia] - '0') - borrow - (k < b.size() ? b[b.size() - 1 - k] - '0' : 0);
    borrow = d < 0;
    if (borrow) d += 10;
    r[ia] = static_cast<char>('0' + d);
  }
  return stripLeadingZeros(std::move(r));
}

std::string mulMag(const std::string& a, const std::string& b) {
  // A factor of "" (zero) gives zero without filling the table.
  if (a.empty() || b.empty()) return {};
  std::vector<int> acc(a.size() + b.size(), 0);
  for (size_t i = a.size(); i-- > 0;) {
    for (size_t j = b.size(); j-- > 0;) {
      // Digit products are summed into slot i+j+1 first and carried only afterwards. For example
      // 12 × 34 fills [0,3,10,8], which the carry pass turns into "0408", then "408".
      acc[i + j + 1] += (a[i] - '0') * (b[j] - '0');
    }
  }
  for (size_t k = acc.size(); k-- > 1;) {
    acc[k - 1] += acc[k] / 10;
    acc[k] %= 10;
  }
  std::string r;
  r.reserve(acc.size());
  for (int d : acc) r.push_back(static_cast<char>('0' + d));
  return stripLeadingZeros(std::move(r));
}

// a + 1.
std::string incMag(std::string a) {
  // Turns trailing 9s into 0s until a digit can be raised: "199" gives "200". When every digit was
  // 9 a leading 1 is added, so "99" gives "100" and "" (zero) gives "1".
  for (size_t k = a.size(); k-- > 0;) {
    if (a[k] == '9') {
      a[k] = '0';
    } else {
      ++a[k];
      return a;
    }
  }
  return "1" + a;
}

// Magnitude as unsigned 64-bit; nullopt when larger than limit.
std::optional<uint64_t> magToU64(const std::string& m, uint64_t limit) {
  // Any 21-digit magnitude is beyond every limit passed here, and up to 20 digits fit in the
  // 128-bit accumulator before the limit check.
  if (m.size() > 20) return std::nullopt;
  unsigned __int128 v = 0;
  for (char ch : m) v = v * 10 + static_cast<unsigned>(ch - '0');
  if (v > limit) return std::nullopt;
  return static_cast<uint64_t>(v);
}

// Digit of the magnitude at 10^pos (pos 0 = last digit).
int digitAt(const std::string& m, int pos) {
  // Positions outside the string, negative ones included, read as 0, so callers need not check
  // lengths.
  if (pos < 0 || static_cast<size_t>(pos) >= m.size()) return 0;
  return m[m.size() - 1 - pos] - '0';
}

std::string intText(int64_t v) { return std::to_string(v); }

// The whole text must be a plain integer: an empty cell, "-" or "1,234" gives nullopt, which
// Keisan treats as nothing to add or divide.
std::optional<int64_t> readInt(std::string_view t) {
  int64_t v = 0;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc() || p != t.data() + t.size()) return std::nullopt;
  return v;
}

std::string yenText(int64_t yen) { return FormatN("%0.n", static_cast<double>(yen)); }

// Adds a whole-yen value to a sum kept in raw Currency units. If either the scaling or the
// addition overflows it returns false and leaves sumRaw as it was.
bool addMoney(int64_t& sumRaw, int64_t yen) {
  int64_t raw = 0;
  if (__builtin_mul_overflow(yen, Currency::kScale, &raw)) return false;
  int64_t s = 0;
  if (__builtin_add_overflow(sumRaw, raw, &s)) return false;
  sumRaw = s;
  return true;
}

}  // namespace

// --- ExactDecimal ------------------------------------------------------------------------

namespace {
// Puts every value in one form that compare and the callers rely on. Leading zeros go, and
// fraction trailing zeros are dropped ("1500" at scale 2 becomes "15" at scale 0). Zero is always
// non-negative with scale 0.
ExactDecimal normalized(ExactDecimal d) {
  d.digits = stripLeadingZeros(std::move(d.digits));
  while (d.scale > 0 && !d.digits.empty() && d.digits.back() == '0') {
    d.digits.pop_back();
    --d.scale;
  }
  if (d.digits.empty()) {
    d.negative = false;
    d.scale = 0;
  }
  return d;
}
}  // namespace

// Example: "  -1.50 " gives negative, digits "150" and scale 2, normalized to "15" at scale 1.
// ".5" and "5." are accepted; "-", "." and a text with a second point are not.
std::optional<ExactDecimal> ExactDecimal::parse(std::string_view t) {
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
  ExactDecimal d;
  if (!t.empty() && (t.front() == '-' || t.front() == '+')) {
    d.negative = t.front() == '-';
    t.remove_prefix(1);
  }
  bool point = false, anyDigit = false;
  for (char ch : t) {
    if (ch >= '0' && ch <= '9') {
      d.digits.push_back(ch);
      anyDigit = true;
      if (point) ++d.scale;
    } else if (ch == '.' && !point) {
      point = true;
    } else {
      return std::nullopt;
    }
  }
  if (!anyDigit) return std::nullopt;
  return normalized(std::move(d));
}

ExactDecimal ExactDecimal::fromInt(int64_t v) {
  ExactDecimal d;
  d.negative = v < 0;
  // The magnitude is negated in unsigned arithmetic, so INT64_MIN converts without overflow.
  uint64_t m = v < 0 ? uint64_t(0) - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  d.digits = m == 0 ? std::string() : std::to_string(m);
  return normalized(std::move(d));
}

// Multiplies the magnitudes and adds the scales: 1.15 × 100 is "115" at scale 2 times "100",
// giving "11500" at scale 2, normalized to 115.
ExactDecimal operator*(const ExactDecimal& a, const ExactDecimal& b) {
  ExactDecimal r;
  r.negative = a.negative != b.negative;
  r.digits = mulMag(a.digits, b.digits);
  r.scale = a.scale + b.scale;
  return normalized(std::move(r));
}

int ExactDecimal::compare(const ExactDecimal& a, const ExactDecimal& b) {
  // Signs alone decide when they differ; normalized zero is never negative, so 0 and -0 never
  // reach this branch against each other.
  if (a.negative != b.negative) return a.negative ? -1 : 1;
  // Pads both to the larger scale before comparing magnitudes: 1.5 against 1.25 compares "150"
  // with "125".
  int s = std::max(a.scale, b.scale);
  std::string ma = a.digits.empty() ? std::string() : a.digits + std::string(s - a.scale, '0');
  std::string mb = b.digits.empty() ? std::string() : b.digits + std::string(s - b.scale, '0');
  int c = compareMag(ma, mb);
  return a.negative ? -c : c;
}

std::optional<Currency> ExactDecimal::toCurrency() const {
  std::string m;
  // Raw Currency units are the value times 10^4, so up to four decimals only need zeros appended:
  // 1.5 becomes 15000.
  if (scale <= 4) {
    m = digits.empty() ? std::string() : digits + std::string(4 - scale, '0');
  } else {
    int drop = scale - 4;
    // Kept part and the dropped digits, ties to the even last digit.
    std::string kept = digits.size() > static_cast<size_t>(drop)
                           ? digits.substr(0, digits.size() - drop)
                           : std::string();
    // Example 1.23455: six digits at scale 5, one dropped, kept "12345". The dropped digit is 5
    // with nothing after it and the kept 5 is odd, so it rounds to 12346. 0.000051 keeps "" and
    // rounds up through incMag("0") to one raw unit.
    int first = digitAt(digits, drop - 1);
    bool restNonZero = false;
    for (int p = 0; p < drop - 1 && !restNonZero; ++p) restNonZero = digitAt(digits, p) != 0;
    bool up = first > 5 || (first == 5 && (restNonZero || digitAt(kept, 0) % 2 == 1));
    m = up ? incMag(kept.empty() ? "0" : kept) : stripLeadingZeros(kept);
  }
  // A negative magnitude may reach 2^63, so INT64_MIN is reachable through the unsigned negation
  // below.
  const uint64_t limit =
      negative ? uint64_t(1) << 63 : static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  auto v = magToU64(m, limit);
  if (!v) return std::nullopt;
  int64_t raw = negative ? static_cast<int64_t>(uint64_t(0) - *v) : static_cast<int64_t>(*v);
  return Currency::fromRaw(raw);
}

namespace {
// The text of a quotient whose whole part's digits stand in `all` (no leading zeros, "0" when
// none): next() gives its next digit and remainderLeft() tells whether any is left. Fifteen
// significant digits, rounded half up on the next one, as the system's float text, then cut
// after the first digit behind the point.
template <class Next, class Left>
std::string QuotientText(std::string all, Next next, Left remainderLeft, bool negative) {
  // all holds the digits, with the point after pointPos. Digits are pulled until sixteen
  // significant ones exist, or, while every digit is still 0, until thirty fraction digits have
  // been looked at.
  size_t pointPos = all.size();
  constexpr int kSignificant = 15;
  constexpr size_t kMaxLeadingZeros = 30;  // smaller values cut to 0.0 whatever their digits
  auto firstNonZero = [&]() { return all.find_first_not_of('0'); };
  while (remainderLeft()) {
    size_t f = firstNonZero();
    if (f == std::string::npos) {
      if (all.size() - pointPos >= kMaxLeadingZeros) break;
    } else if (all.size() >= f + kSignificant + 1) {
      break;
    }
    all.push_back(next());
  }
  size_t f = firstNonZero();
  // Rounds half up at the sixteenth significant digit and zeroes everything after the fifteenth.
  // If the head carries into a new digit (999… to 1000…), the point moves one place right so the
  // value stays the same.
  if (f != std::string::npos && all.size() > f + kSignificant) {
    size_t last = f + kSignificant - 1;
    bool up = all[last + 1] >= '5';
    for (size_t k = last + 1; k < all.size(); ++k) all[k] = '0';
    if (up) {
      std::string head = incMag(all.substr(0, last + 1));
      if (head.size() > last + 1) ++pointPos;
      all = head + all.substr(last + 1);
    }
  }
  std::string intPart = stripLeadingZeros(all.substr(0, pointPos));
  if (intPart.empty()) intPart = "0";
  // Only the first fraction digit is printed, cut rather than rounded: 1 ÷ 3 gives "0.3" and 2 ÷ 3
  // gives "0.6". Whole results such as 20 print without a point.
  std::string frac = all.substr(pointPos);
  while (!frac.empty() && frac.back() == '0') frac.pop_back();
  // The minus sign is printed only when the value is nonzero, counting a remainder still left.
  bool nonZero = intPart != "0" || !frac.empty() || remainderLeft();
  std::string out = (negative && nonZero) ? "-" : "";
  out += intPart;
  if (!frac.empty()) {
    out += '.';
    out += frac[0];
  } else if (intPart == "0" && remainderLeft()) {
    out += ".0";  // a tiny nonzero value beyond the digits looked at
  }
  return out;
}

// n ÷ d of whole numbers below 10^18 (d not 0), on machine integers: every remainder stays
// below d, so ten times it stays below 10^19.
std::string SmallQuotientText(uint64_t n, uint64_t d, bool negative) {
  // Long division on uint64: the integer part is n / d and each next() brings down a 0. Example 1
  // ÷ 8: remainders 2, 4, 0 give the digits 1, 2, 5, so "0.125" prints as "0.1".
  uint64_t rem = n % d;
  auto next = [&] {
    rem *= 10;
    const char c = static_cast<char>('0' + rem / d);
    rem %= d;
    return c;
  };
  return QuotientText(std::to_string(n / d), next, [&] { return rem != 0; }, negative);
}
}  // namespace

std::optional<std::string> RatioText(const ExactDecimal& n, const ExactDecimal& d) {
  if (d.isZero()) return std::nullopt;
  if (n.isZero()) return std::string("0");
  // n ÷ d = n.digits · 10^d.scale ÷ (d.digits · 10^n.scale)
  const std::string num = n.digits + std::string(d.scale, '0');
  // Example 1050 ÷ 1.05: num is "1050" + "00" and den is "105", and 105000 ÷ 105 gives exactly
  // 1000.
  const std::string den = d.digits + std::string(n.scale, '0');
  const bool negative = n.negative != d.negative;
  // Eighteen digits stay below 10^18, the bound SmallQuotientText needs; longer operands take the
  // string division below.
  if (num.size() <= 18 && den.size() <= 18)
    return SmallQuotientText(std::stoull(num), std::stoull(den), negative);

  std::string all;  // digits of the quotient: integer part, then fraction
  std::string rem;
  // Brings one digit down into the remainder and subtracts den until the remainder is smaller,
  // giving a quotient digit from 0 to 9. The remainder stays stripped, so an exact division leaves
  // it "".
  auto digit = [&](char next) {
    rem.push_back(next);
    rem = stripLeadingZeros(std::move(rem));
    int q = 0;
    while (compareMag(rem, den) >= 0) {
      rem = subMag(rem, den);
      ++q;
    }
    return static_cast<char>('0' + q);
  };
  for (char ch : num) all.push_back(digit(ch));
  // Integer part without leading zeros (keep one).
  size_t lead = all.find_first_not_of('0');
  // When every digit was 0, all but the last are erased, leaving "0" as the integer part.
  all.erase(0, lead == std::string::npos ? all.size() - 1 : lead);
  return QuotientText(
      std::move(all), [&] { return digit('0'); }, [&] { return !rem.empty(); }, negative);
}

// --- Helpers -----------------------------------------------------------------------------

bool MOJITOKAZU(std::string_view t) {
  // A character check only: callers still parse the text, which rejects the lone "-" and the
  // multi-point texts this lets through.
  if (t.empty()) return false;
  for (size_t i = 0; i < t.size(); ++i) {
    char ch = t[i];
    if ((ch >= '0' && ch <= '9') || ch == '.') continue;
    if (ch == '-' && i == 0) continue;
    return false;
  }
  return true;
}

std::string KAKEZAN(std::string_view quantity, std::string_view price, uint8_t roundingMode,
                    bool zeroPrint, bool* overflow) {
  // The flag is cleared first, so one variable can be reused across calls.
  if (overflow) *overflow = false;
  // A "-" on either side means no product, and it is not an overflow.
  if (quantity == "-" || price == "-") return {};
  auto fail = [&]() {
    if (overflow) *overflow = true;
    return std::string();
  };
  auto q = ExactDecimal::parse(quantity);
  auto p = ExactDecimal::parse(price);
  // Text that does not parse is reported through *overflow, the same as a product out of range.
  if (!q || !p) return fail();
  ExactDecimal exact = *q * *p;
  auto money = exact.toCurrency();
  if (!money) return fail();
  // A product that is whole as money returns here, zero included, so zeroPrint applies only to the
  // rounded results below.
  if (money->raw % Currency::kScale == 0) return intText(money->raw / Currency::kScale);

  // The money value has a fraction, and so has the exact product, with the same whole part.
  int64_t whole = money->raw / Currency::kScale;  // toward zero
  int64_t away = exact.negative ? -1 : 1;
  int64_t v = whole;
  if (roundingMode == kRoundUp) {
    // Ceiling, or floor for a quantity typed negative: the price's sign does not count.
    bool floorIt = !quantity.empty() && quantity.front() == '-';
    // Examples in mode 1: 3 × 0.5 = 1.5 gives 2. -3 × 0.5 = -1.5 gives -2 (floor, since the
    // quantity begins with "-"). 3 × -0.5 = -1.5 gives -1 (ceiling).
    if (floorIt ? exact.negative : !exact.negative) v = whole + away;
  } else if (roundingMode == kRoundHalf) {
    // Reads the first fraction digit of the exact product: 2.45 reads 4 and stays 2, 2.5 gives 3
    // and -2.5 gives -3.
    if (digitAt(exact.digits, exact.scale - 1) >= 5) v = whole + away;
  }
  // Only the rounded modes are held to the 32-bit range; a cut result is bounded only by the money
  // range.
  if ((roundingMode == kRoundUp || roundingMode == kRoundHalf) &&
      (v > INT32_MAX || v < INT32_MIN)) {
    return fail();
  }
  if (v == 0 && !zeroPrint) return {};
  return intText(v);
}

void ShowDigitOverflow() {
  dialogs().beep();
  dialogs().message(sj("桁オーバーです。\r\n"), MsgIcon::Warning, MsgButtons::Ok);
}

namespace {
// A plain whole number of at most 15 digits (an optional "-"), as the lists pass their amounts.
std::optional<int64_t> SmallWhole(std::string_view t) {
  // Fifteen digits keep v below 10^15, so the loop cannot overflow. A lone "-" or any other
  // character sends WARIZAN to its exact path.
  const bool negative = !t.empty() && t.front() == '-';
  if (negative) t.remove_prefix(1);
  if (t.empty() || t.size() > 15) return std::nullopt;
  int64_t v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return negative ? -v : v;
}
}  // namespace

std::string WARIZAN(std::string_view a, std::string_view b) {
  if (auto xs = SmallWhole(a), ys = SmallWhole(b); xs && ys) {
    // The same rules on machine integers.
    int64_t x = *xs, y = *ys;
    if (y == 0) return {};
    // A negative divisor flips both signs so y is positive. The bounds then read x × 10000 < y × 9
    // for below 0.09 % and x × 1000 > y × 9999 for above 999.9 %, checked in 128 bits.
    if (y < 0) {
      y = -y;
      x = -x;
    }
    if (static_cast<__int128>(x) * 10000 < static_cast<__int128>(y) * 9) return {};
    if (static_cast<__int128>(x) * 1000 > static_cast<__int128>(y) * 9999) return {};
    // Passing the lower bound proves x positive, so the casts are exact and x × 100 stays below
    // 10^18. Example ("1", "3"): 100 ÷ 3 gives "33.3".
    return SmallQuotientText(static_cast<uint64_t>(x) * 100, static_cast<uint64_t>(y), false);
  }
  auto x = ExactDecimal::parse(a);
  auto y = ExactDecimal::parse(b);
  if (!x || !y || y->isZero()) return {};
  // The sign of a percentage does not change when both sides change theirs.
  if (y->negative) {
    y->negative = false;
    // Keeps zero non-negative, the normalized form compare relies on.
    x->negative = !x->negative && !x->isZero();
  }
  // Below 0.09 % (every negative value included) or above 999.9 %: no rate.
  ExactDecimal pct = *x * ExactDecimal::fromInt(100);
  if (ExactDecimal::compare(pct, *y * *ExactDecimal::parse("0.09")) < 0) return {};
  if (ExactDecimal::compare(pct, *y * *ExactDecimal::parse("999.9")) > 0) return {};
  // y is nonzero here, so RatioText always gives a value.
  return RatioText(pct, *y).value_or(std::string());
}

Currency ZEIKIN2(Currency base, uint8_t roundingMode) {
  // Modes above kRoundHalf give zero tax without calling AddedTaxYen.
  if (roundingMode > kRoundHalf) return Currency{};
  return Currency::fromYen(AddedTaxYen(base, roundingMode));
}

std::string ZEIKIN(Currency base, uint8_t roundingMode) {
  if (roundingMode > kRoundHalf) return "0";
  return yenText(ZEIKIN2(base, roundingMode).raw / Currency::kScale);
}

std::string KOMI(Currency total, Currency base, uint8_t roundingMode) {
  if (roundingMode > kRoundHalf) return "0";
  return FormatN("%0.n", (total + ZEIKIN2(base, roundingMode)).toDouble());
}

Currency IncludedTax(Currency taxable) {
  // raw / (21 × kScale) is T ÷ 21 in whole yen, truncated toward zero. T = 1050 gives 50, and 1050
  // - 50 = 1000 is T ÷ 1.05.
  return Currency::fromYen(taxable.raw / (21 * Currency::kScale));
}

// --- Keisan ------------------------------------------------------------------------------

KeisanResult Keisan(StringGrid& sg, const SlipCalcState& st) {
  KeisanResult res;
  // Sums stay in raw Currency units until after the loop. Each line adds whole yen scaled by
  // kScale, so the later division by kScale is exact.
  int64_t amountRaw = 0, taxableRaw = 0, costRaw = 0;
  const bool zeroPrint = st.ZeroPrint == 1;

  auto overflowed = [&](int row) {
    res.digitOverflow = true;
    // Keeps each row listed once even if overflowed is called for it twice.
    if (res.overflowRows.empty() || res.overflowRows.back() != row) res.overflowRows.push_back(row);
    // Only the outputs of the line go: never what the user typed, nor a cell elsewhere.
    sg.setCell(kCalcColAmount, row, std::string());
    sg.setCell(kCalcColCostAmount, row, std::string());
  };
  auto number = [&](int col, int row) {
    const std::string& t = sg.cell(col, row);
    if (!t.empty() && !ExactDecimal::parse(t)) res.noNumberCells.emplace_back(col, row);
  };
  // The product, or nullopt when it overflows.
  auto product = [&](int row, int priceCol) -> std::optional<std::string> {
    const std::string& q = sg.cell(kCalcColQuantity, row);
    const std::string& p = sg.cell(priceCol, row);
    // Empty cells, or text with other characters, give an empty product without counting as an
    // overflow.
    if (!MOJITOKAZU(q) || !MOJITOKAZU(p)) return std::string();
    if (!ExactDecimal::parse(q) || !ExactDecimal::parse(p)) return std::string();  // reported
    bool ovf = false;
    std::string r = KAKEZAN(q, p, st.CurrentRoundingMode, zeroPrint, &ovf);
    if (ovf) return std::nullopt;
    return r;
  };

  for (int row = 1; row < sg.rowCount(); ++row) {
    for (int c : {kCalcColQuantity, kCalcColUnitPrice, kCalcColUnitCost}) {
      const std::string& t = sg.cell(c, row);
      // Cleans before checking, so a "0" (without zeroPrint) or a "-" is emptied and never
      // reported as no number.
      if ((!zeroPrint && t == "0") || t == "-") sg.setCell(c, row, std::string());
    }
    for (int c : {kCalcColQuantity, kCalcColUnitPrice, kCalcColUnitCost}) number(c, row);
    const auto amount = product(row, kCalcColUnitPrice);
    const auto cost = product(row, kCalcColUnitCost);
    // If either product overflows, both outputs of the line are emptied and the sums below skip
    // the line.
    if (!amount || !cost) {
      overflowed(row);
    } else {
      sg.setCell(kCalcColAmount, row, *amount);
      sg.setCell(kCalcColCostAmount, row, *cost);
    }

    const bool exempt = sg.cell(kCalcColExemptMark, row) == "1";
    // Sums beyond the money range are a digit overflow of the line, never a wrapped total.
    {
      const auto a = readInt(sg.cell(kCalcColAmount, row));
      const auto c = readInt(sg.cell(kCalcColCostAmount, row));
      // Works on copies, so a line that would overflow any one sum adds to none of them. Exempt
      // lines stay out of the taxable sum.
      int64_t newAmount = amountRaw, newTaxable = taxableRaw, newCost = costRaw;
      const bool fits = (!a || (addMoney(newAmount, *a) && (exempt || addMoney(newTaxable, *a)))) &&
                        (!c || addMoney(newCost, *c));
      if (fits) {
        amountRaw = newAmount;
        taxableRaw = newTaxable;
        costRaw = newCost;
      } else {
        overflowed(row);
      }
    }

    // Rate of the line.
    std::string rate;
    const std::string& at = sg.cell(kCalcColAmount, row);
    const std::string& ct = sg.cell(kCalcColCostAmount, row);
    auto a = readInt(at);
    auto c = readInt(ct);
    // A line with an empty or overflowed amount or cost amount, or a cost amount of "0", gets no
    // rate.
    if (MOJITOKAZU(at) && MOJITOKAZU(ct) && ct != "0" && a && c) {
      const bool includedLine = st.taxKind == kTaxIncluded && !exempt;
      // Integer division: a = 1050 gives 1000. In profit mode on an included-tax line, (1050 × 20
      // - 800 × 21) ÷ 21 = 200, and WARIZAN("200", "1000") gives "20". In cost mode,
      // WARIZAN("800", "1000") gives "80".
      const int64_t net = *a * 20 / 21;  // a ÷ 1.05 truncated
      if (st.ProfitRateMode == 1) {
        int64_t profit = includedLine ? (*a * 20 - *c * 21) / 21 : *a - *c;
        rate = WARIZAN(intText(profit), intText(includedLine ? net : *a));
      } else {
        rate = WARIZAN(ct, includedLine ? intText(net) : at);
      }
    }
    sg.setCell(kCalcColRateText, row, rate);
  }

  const int64_t A = amountRaw / Currency::kScale;
  const int64_t T = taxableRaw / Currency::kScale;
  const int64_t cost = costRaw / Currency::kScale;

  // The total text is empty when the amount sum is zero.
  res.TOTALKIN = A != 0 ? "\\" + yenText(A) + " " : std::string();

  // A mode byte outside 0..2 (damaged data) truncates, as the line products do.
  const uint8_t taxMode =
      st.CurrentRoundingMode <= kRoundHalf ? st.CurrentRoundingMode : uint8_t{kRoundTruncate};
  int64_t tax = 0, net = A;
  auto& panel = res.panels;
  switch (st.taxKind) {
    // Included tax comes from the taxable sum only, while net subtracts it from the whole amount
    // sum: A = T = 1050 gives tax 50 and net 1000.
    case kTaxIncluded:
      tax = IncludedTax(Currency::fromYen(T)).raw / Currency::kScale;
      net = A - tax;
      panel[2] = sj("消費税 = ") + yenText(tax);
      panel[3] = sj("税抜合計 = ") + yenText(net);
      break;
    // Exempt slips have no tax, so net stays A and the tax panel is cleared.
    case kTaxExempt:
      panel[2].clear();
      panel[3] = sj("合計 = ") + yenText(A);
      break;
    default:
      // Added tax: net stays A, and the panel shows A plus the tax.
      tax = ZEIKIN2(Currency::fromYen(T), taxMode).raw / Currency::kScale;
      panel[2] = sj("消費税 = ") + yenText(tax);
      panel[3] = sj("税込合計 = ") + yenText(A + tax);
      break;
  }
  res.SlipAmountTotal = Currency::fromRaw(amountRaw);
  res.SlipTaxableTotal = Currency::fromRaw(taxableRaw);
  res.SlipTaxTotal = Currency::fromYen(tax);
  res.SlipNetTotal = Currency::fromYen(net);
  res.SlipCostTotal = Currency::fromRaw(costRaw);

  panel[4] = sj("原価計 = ") + yenText(cost);
  panel[5] = sj("粗利計 = ") + yenText(net - cost);

  // The slip rate is taken on the amount without the included tax.
  if (A == 0) {
    panel[6] = sj("率 = ");
  } else if (st.ProfitRateMode == 1) {
    // Slip rates use RatioText directly, so unlike line rates they have no 0.09 to 999.9 bounds
    // and may be negative. Example net 1000 and cost 800: (200 × 100) ÷ 1000 gives "20".
    if (cost == 0) {
      panel[6] = sj("利益率 = 100%");
    } else if (auto r = RatioText(ExactDecimal::fromInt((net - cost) * 100),
                                  ExactDecimal::fromInt(net))) {
      panel[6] = sj("利益率 = ") + *r + "%";
    } else {
      panel[6] = sj("率 = ");  // nothing left to divide by once the included tax is taken
    }
  } else {
    if (cost == 0) {
      panel[6] = sj("原価率 = 0%");
    } else if (auto r = RatioText(ExactDecimal::fromInt(cost * 100), ExactDecimal::fromInt(net))) {
      panel[6] = sj("原価率 = ") + *r + "%";
    } else {
      panel[6] = sj("率 = ");
    }
  }
  return res;
}

// --- Warnings of the window ---------------------------------------------------------------

namespace {

// Folds (column, row) into one int. The reported columns are all below 16, so distinct cells never
// share a value.
constexpr int kCalcColumnsStride = 16;

// The unit separator between the texts keeps "1","23" apart from "12","3".
std::string LineKey(const StringGrid& sg, int row) {
  return sg.cell(kCalcColQuantity, row) + '\x1f' + sg.cell(kCalcColUnitPrice, row) + '\x1f' +
         sg.cell(kCalcColUnitCost, row);
}

}  // namespace

// A row is known when the last run held the same input texts anywhere (a line moved by an insert
// keeps its key), or when it is the edited row at the same place. The memory is replaced by this
// run, so a line that stops overflowing and later overflows again warns again.
bool SlipWarnings::NewOverflow(const StringGrid& sg, const std::vector<int>& rows, int editedRow) {
  std::vector<std::pair<int, std::string>> now;
  bool fresh = false;
  for (int row : rows) {
    std::string key = LineKey(sg, row);
    bool known = false;
    for (const auto& [r, k] : overflow_)
      if (k == key || (r == row && row == editedRow)) known = true;
    if (!known) fresh = true;
    now.emplace_back(row, std::move(key));
  }
  overflow_ = std::move(now);
  return fresh;
}

std::vector<std::pair<int, int>> SlipWarnings::NewNoNumbers(const StringGrid& sg,
                                                           const std::vector<std::pair<int, int>>& cells) {
  std::vector<std::pair<int, std::string>> now;
  std::vector<std::pair<int, int>> fresh;
  for (const auto& [col, row] : cells) {
    // A cell is known only when the same position held the same text in the last run; changing a
    // reported cell to other non-numeric text reports it again.
    const int where = row * kCalcColumnsStride + col;
    std::string key = sg.cell(col, row);
    bool known = false;
    for (const auto& [w, k] : noNumber_)
      if (w == where && k == key) known = true;
    if (!known) fresh.emplace_back(col, row);
    now.emplace_back(where, std::move(key));
  }
  noNumber_ = std::move(now);
  return fresh;
}

// Row 0 of each column supplies the heading, and the row number printed is the grid row index.
std::string NoNumberReport(const StringGrid& sg, const std::vector<std::pair<int, int>>& cells) {
  if (cells.empty()) return {};
  std::string text = sj("数値として読めない明細があります。計算から外しました。\r\n\r\n");
  for (const auto& [col, row] : cells)
    text += std::to_string(row) + sj("行目 ") + sg.cell(col, 0) + sj(" ： ") + sg.cell(col, row) + "\r\n";
  return text + "\r\nError(651)";
}

}  // namespace vm
