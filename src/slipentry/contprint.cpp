#include "slipentry/contprint.h"

#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "platform/numfmt.h"
#include "platform/sjis.h"
#include "platform/stringgrid.h"
#include "settings/textfile.h"
#include "customers/customermaster.h"

namespace vm {

void N88Click(ContPrintWindow& w) {
  StringGrid& sg = w.CustomerList();
  for (int r = 1; r < sg.rowCount(); ++r) {
    if (!sg.cell(kKIdx, r).empty()) sg.setCell(kKMark, r, "1");
    w.RepaintCustomerList();
  }
}

void N89Click(ContPrintWindow& w) {
  StringGrid& sg = w.CustomerList();
  for (int r = 1; r < sg.rowCount(); ++r) {
    sg.setCell(kKMark, r, "");
    w.RepaintCustomerList();
  }
}

void K_READ(ContPrintWindow& w, int row) {
  const StringGrid& sg = w.CustomerList();
  w.SetCustomerHeader(sg.cell(kKName, row), sg.cell(kKName2, row), sg.cell(kKYubin, row),
                      sg.cell(kKAdd1, row), sg.cell(kKAdd2, row));
}

void BANGOU_WRITE(int64_t n) {
  std::string error;
  if (!WriteLines("BANGO.INI", {std::to_string(n)}, &error))
    throw SettingsIoError(error.empty() ? std::string("BANGO.INI") : error);
}

int64_t NextContinuousNumber(std::string_view bangou) {
  // Two defaults tell "no whole number" apart from a number that equals one of them.
  const int a = StrToIntDef(bangou, 0);
  const int b = StrToIntDef(bangou, 1);
  const int64_t n = a == b ? a : kContinuousFallbackNumber;
  return n + 1;
}

void SlipHeaderRestore::restore() {
  if (restored_) return;
  restored_ = true;
  w_.SetCustomerHeader(header_.NAME1, header_.NAME2, header_.YUBIN, header_.ADD1, header_.ADD2);
  w_.SetBangouText(bangou_);
}

void RENZOKU_PRN(ContPrintWindow& w, std::string_view mode) {
  ShowInfo(sj("印刷する顧客をスペースキーで選択(複数可)してください。\r\n\r\n\r\n\r\n"));
  if (!AskYesNo(sj("連続伝票印刷を開始します。\r\nよろしいですか？\r\n\r\n\r\n"))) return;

  const bool slip = mode == kModeBoth || mode == kModeSlip;
  const bool receipt = mode == kModeBoth || mode == kModeReceipt;
  ContinuousPrintGuard guard(w);
  SlipHeaderRestore header(w);
  w.ContinuousPrintRunning() = 0;
  w.ContinuousPrintSkipSetup() = 0;
  int counter = 0;
  const StringGrid& sg = w.CustomerList();
  for (int r = 1; r < sg.rowCount(); ++r) {
    if (sg.cell(kKMark, r) != "1") continue;
    K_READ(w, r);
    const int64_t number = NextContinuousNumber(w.BangouText());
    w.SetBangouText(std::to_string(number));
    BANGOU_WRITE(number);
    if (slip) w.SpeedButton6Click();
    if (receipt) w.SpeedButton16Click();
    // From the second customer on the builds reuse the printer and the answers of the first,
    // even when the first customer's set-up dialog was cancelled.
    w.ContinuousPrintRunning() = 1;
    w.ContinuousPrintSkipSetup() = 1;
    if (++counter == kContinuousBatch) {
      if (!AskYesNo(sj("印刷を続けますか？\r\n\r\n\r\n\r\n"))) break;
      counter = 0;
    }
  }
  // The run has ended before its closing notice: a print now shows its set-up dialog again.
  w.ContinuousPrintRunning() = 0;
  w.ContinuousPrintSkipSetup() = 0;
  header.restore();
  ShowInfo(sj("終了しました。\r\n\r\n\r\n\r\n"));
}

}  // namespace vm
