// What each tax-setting control of the slip header does to the slip's state: the tax kind
// radio buttons `SOTOZEI`/`UTIZEI`/`HIKAZEI`, the bulk-taxation list `IKKATU` and the rounding
// list `ComboBox1`. The window wires its controls to these functions, shows the state they
// leave and runs `Keisan` when they ask for it. Messages go through the dialogs seam.
#pragma once
#include <cstdint>
#include <string_view>
#include "store/taxmath.h"

namespace vm {

class StringGrid;

// The one-off customer's code.
inline constexpr std::string_view kOneOffCustomer = "999";

struct TaxSettings {
  TaxKind taxKind = kTaxAdded;           // the checked radio button
  uint8_t IKKATU = 0;                    // 0 "伝票毎課税", 1 "一括課税"
  uint8_t CurrentRoundingMode = kRoundTruncate;  // item index of ComboBox1
};

// True when some data row of the customer list `SG_K` holds "999" in column 0.
bool SYOKUTI_CHK(const StringGrid& sgK);

// Entry lock of the three radio buttons: allowed with an empty `KCODE`, or "999" while the
// one-off customer is not registered. When refused the message has been shown; the window
// moves the focus to `NAME1` and abandons the entry, so the checked button stays.
bool TaxKindEnter(std::string_view kcode, const StringGrid& sgK);
// Entry lock of `IKKATU`: allowed only with an empty `KCODE`.
bool IKKATUEnter(std::string_view kcode);

// A click on a radio button. While bulk taxation is shown only the exempt kind may stay
// checked. Returns true when the slip is to be recalculated (always, here).
bool TaxKindClick(TaxKind clicked, TaxSettings& s);
// `IKKATU`'s list closed on item `chosen` (beeps first). Returns true to recalculate; false
// when bulk taxation was refused and the choice went back to "伝票毎課税".
bool IKKATUCloseUp(int chosen, TaxSettings& s);
// `ComboBox1`'s list closed on item `index`; a registered code gets the reminder. Returns true
// to recalculate.
bool ComboBox1CloseUp(int index, std::string_view kcode, TaxSettings& s);

// Arrow and page keys (Qt key codes) that these controls swallow, so the settings change only
// by mouse or through the drop-down list.
bool TaxSettingSwallowsKey(int qtKey);

}  // namespace vm
