/*
 * Computes a selling price from a unit cost and a mark-up rate, and applies it to the slip grid's
 * current row or to every row. RatePrice parses both texts as exact decimals, multiplies them into
 * money, then cuts or rounds the result by the digits text. Each command checks its preconditions,
 * asks for Yes/No confirmation, and writes the price column. It then calls the keisan hook and
 * beeps. An error on any row stops the run with an error box, and rows already written keep their
 * new prices.
 */
#include "slip/ratecalc.h"

#include <climits>
#include <string>

#include "platform/dialogs.h"
#include "platform/sjis.h"
#include "platform/stringgrid.h"
#include "slip/calc.h"

namespace vm {

namespace {

RatePriceResult fail(std::string text) {
  RatePriceResult r;
  r.error = std::move(text);
  return r;
}

std::string notAFloat(std::string_view t) {
  return "'" + std::string(t) + "' is not a valid floating point value";
}

void info(const char* utf8Text) {
  dialogs().message(sj(utf8Text), MsgIcon::Information, MsgButtons::Ok);
}

bool confirm(std::string_view rate, std::string_view digits, const char* tailUtf8) {
  std::string text = sj("掛率=") + std::string(rate) + sj(" 丸め桁=") + std::string(digits) +
                     sj(tailUtf8) + "\r\n";
  // Any answer other than Yes, including closing the box, counts as a refusal.
  return dialogs().message(text, MsgIcon::Information, MsgButtons::YesNo) == MsgResult::Yes;
}

void showError(const std::string& text) {
  dialogs().message(text, MsgIcon::Error, MsgButtons::Ok);
}

}  // namespace

RatePriceResult RatePrice(std::string_view cost, std::string_view rate, std::string_view digits) {
  auto c = ExactDecimal::parse(cost);
  if (!c) return fail(notAFloat(cost));
  auto r = ExactDecimal::parse(rate);
  if (!r) return fail(notAFloat(rate));
  auto money = (*c * *r).toCurrency();
  if (!money) return fail("Floating point overflow");
  const std::string p = money->toPlainText();

  RatePriceResult res;
  res.ok = true;
  if (digits.empty()) {
    size_t dot = p.find('.');
    // Keeps at most two decimals by cutting, not rounding. For example, "1234.5678" becomes
    // "1234.56", and "1234.5" stays whole because substr clamps at the end.
    res.price = dot == std::string::npos ? p : p.substr(0, dot + 3);
    return res;
  }
  if (digits.size() != 1 || digits[0] < '0' || digits[0] > '9') {
    return fail("'" + std::string(digits) + "' is not a valid integer value");
  }
  // C++ integer division truncates, so -12.7 becomes -12 rather than -13.
  const int64_t whole = money->raw / Currency::kScale;  // cut toward zero
  const std::string w = std::to_string(whole);
  if (whole > INT32_MAX || whole < INT32_MIN) {
    return fail("'" + w + "' is not a valid integer value");
  }
  const size_t n = static_cast<size_t>(digits[0] - '0');
  if (n == 0) {
    res.price = w;
    return res;
  }
  // With w "12345" and n 2 the result is "12300". With w "45" and n 3 only the first digit
  // survives, giving "40".
  std::string rounded = w.size() > n ? w.substr(0, w.size() - n) + std::string(n, '0')
                                     : w.substr(0, 1) + std::string(w.size() - 1, '0');
  // Rounding must never bring the price down to or below the cost.
  auto value = ExactDecimal::parse(rounded);
  // For example, cost 12000 at rate 1.02 gives w "12240". With n 3 that rounds to "12000", which
  // is not above the cost, so "12240` is kept.
  res.price = value && ExactDecimal::compare(*value, *c) > 0 ? rounded : w;
  return res;
}

RateRun N24Click(StringGrid& sg, std::string_view rate, std::string_view digits,
                 bool windowVisible, bool editorOpen, const RateConversionHooks& hooks) {
  if (!windowVisible) return RateRun::NotRun;
  if (rate.empty()) {
    info("掛率が設定されていません。\r\n");
    return RateRun::NotRun;
  }
  if (!editorOpen) {
    info("グリッドにフォーカスがありません。\r\n");
    return RateRun::NotRun;
  }
  const int row = sg.row();
  const std::string cost = sg.cell(kCalcColUnitCost, row);
  if (cost.empty()) {
    info("原単価が未入力です。\r\n");
    return RateRun::NotRun;
  }
  if (!confirm(rate, digits, " で現在行を変換します。")) return RateRun::Cancelled;
  // A cost of a single space skips the conversion, but the slip is still recalculated and the beep
  // still sounds.
  if (cost != " ") {
    RatePriceResult p = RatePrice(cost, rate, digits);
    if (!p.ok) {
      showError(p.error);
      return RateRun::Failed;
    }
    sg.setCell(kCalcColUnitPrice, row, p.price);
    // The editor is only refreshed when the cursor is on the price column, so its open text
    // matches the new cell.
    if (sg.col() == kCalcColUnitPrice && hooks.showPrice) hooks.showPrice(p.price);
  }
  if (hooks.keisan) hooks.keisan();
  dialogs().beep();
  return RateRun::Converted;
}

RateRun KAKERITU_ALL(StringGrid& sg, std::string_view rate, std::string_view digits,
                     const RateConversionHooks& hooks) {
  if (rate.empty()) {
    info("掛率が設定されていません。\r\n");
    return RateRun::NotRun;
  }
  if (!confirm(rate, digits, " で一括変換します。")) return RateRun::Cancelled;
  if (hooks.focusName1) hooks.focusName1();
  // Row 0 is skipped. Rows whose cost is empty or a single space are passed over silently.
  for (int row = 1; row < sg.rowCount(); ++row) {
    const std::string cost = sg.cell(kCalcColUnitCost, row);
    if (cost.empty() || cost == " ") continue;
    RatePriceResult p = RatePrice(cost, rate, digits);
    if (!p.ok) {
      showError(p.error);
      return RateRun::Failed;
    }
    sg.setCell(kCalcColUnitPrice, row, p.price);
  }
  if (hooks.keisan) hooks.keisan();
  dialogs().beep();
  return RateRun::Converted;
}

}  // namespace vm
