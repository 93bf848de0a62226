/*
 * Rules for the tax-setting controls of the slip header. Entry locks refuse a change once a
 * customer code is registered, and close-up and click handlers adjust a TaxSettings value and
 * return whether the slip is to be recalculated. Every refusal or reminder goes through the
 * dialogs seam as an Ok-only information box.
 */
#include "slip/taxsettings.h"

#include <Qt>

#include "platform/dialogs.h"
#include "platform/sjis.h"
#include "platform/stringgrid.h"

namespace vm {

namespace {

void info(const char* utf8Text) {
  dialogs().message(sj(utf8Text), MsgIcon::Information, MsgButtons::Ok);
}

void refuseRegistered() {
  info("顧客登録後はこの項目は変更できません。\r\n\r\n新規に登録し直してください。\r\n\r\n"
       "「顧客新規登録に変換する」にすると再入力が不要です。\r\n\r\n"
       "「顧客コード」を右クリックするとサブメニューが表示されます。");
}

}  // namespace

// Scans from row 1, past the title row 0, so an empty or title-only list gives false.
bool SYOKUTI_CHK(const StringGrid& sgK) {
  for (int r = 1; r < sgK.rowCount(); ++r) {
    if (sgK.cell(0, r) == kOneOffCustomer) return true;
  }
  return false;
}

bool TaxKindEnter(std::string_view kcode, const StringGrid& sgK) {
  // Example: an empty code passes, and "999" passes only while no row holds "999". Any other code,
  // such as "123", is refused.
  if (kcode.empty() || (kcode == kOneOffCustomer && !SYOKUTI_CHK(sgK))) return true;
  refuseRegistered();
  return false;
}

bool IKKATUEnter(std::string_view kcode) {
  if (kcode.empty()) return true;
  refuseRegistered();
  return false;
}

bool TaxKindClick(TaxKind clicked, TaxSettings& s) {
  s.taxKind = clicked;
  // The click is applied first and undone after. With IKKATU at 1, a click on 外税 leaves taxKind at
  // kTaxExempt, yet true still asks for a recalculation.
  if (clicked != kTaxExempt && s.IKKATU == 1) {
    info("「一括課税」の場合は変更できません。");
    s.taxKind = kTaxExempt;
  }
  return true;
}

bool IKKATUCloseUp(int chosen, TaxSettings& s) {
  dialogs().beep();
  // Any item but 1, including -1 for no selection, turns bulk taxation off.
  if (chosen != 1) {
    s.IKKATU = 0;
    info("一括課税を変更した場合は必ず「顧客登録」を実施して下さい。\r\n\r\n"
         "また、「外税」「内税」「非課税」の確認をしてください。");
    return true;
  }
  // Bulk taxation needs the exempt kind checked beforehand. Otherwise IKKATU falls back to 0 and
  // false skips the recalculation.
  if (s.taxKind != kTaxExempt) {
    info("「一括課税」に変更する場合は「非課税」をチェックして下さい。\r\n\r\n戻ります。");
    s.IKKATU = 0;
    return false;
  }
  s.IKKATU = 1;
  info("一括課税を変更した場合は必ず「顧客登録」を実施して下さい。\r\n\r\n");
  return true;
}

bool ComboBox1CloseUp(int index, std::string_view kcode, TaxSettings& s) {
  if (!kcode.empty()) info("端数処理を変更する場合は必ず「顧客登録」を実施して下さい。");
  // A list without a selection leaves the rule as it was: the mode is always 0, 1 or 2.
  if (index >= kRoundTruncate && index <= kRoundHalf) {
    s.CurrentRoundingMode = static_cast<uint8_t>(index);
  }
  return true;
}

bool TaxSettingSwallowsKey(int qtKey) {
  switch (qtKey) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Left:
    case Qt::Key_Right:
      return true;
    default:
      return false;
  }
}

}  // namespace vm
