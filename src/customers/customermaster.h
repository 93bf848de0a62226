// The customer master of the slip window: the customer list SG_K, loading a customer into the
// slip header, registering the header as a customer, deleting one, the one-off customer 諸口,
// the reading capture and the small rules of the header's customer fields.
//
// Everything here works on plain data: the header's customer fields as CustomerHeader, the list
// as a StringGrid, the files through the main window's held index stream. The window copies its
// controls into a CustomerHeader before a call and back afterwards, and does the showing,
// hiding and focusing that the results ask for.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/datetime.h"
#include "platform/stringgrid.h"
#include "store/recordio.h"
#include "store/records.h"

class QComboBox;

namespace vm {

class DataStore;
struct CellStyle;

// Columns of SG_K.
enum CustomerListColumn {
  kKCode = 0, kKIdx = 1, kKName = 2, kKName2 = 3, kKYubin = 4, kKAdd1 = 5, kKAdd2 = 6,
  kKTel = 7, kKMark = 8, kKSpare = 9
};
inline constexpr int kCustomerListColumns = 10;
inline constexpr int kCustomerListRows = 24;
inline constexpr int32_t kOneOffCustomerCode = 999;  // 諸口

// The customer fields of the slip header.
struct CustomerHeader {
  std::string KCODE;  // empty: not registered; "999": the one-off customer
  std::string FURI, NAME1, NAME2, YUBIN, ADD1, ADD2, KEISYOU, KTANTO, Tel, FAX;
  int RoundingItem = 0;  // ComboBox1: 0 切り捨て, 1 切り上げ, 2 四捨五入
  bool SOTOZEI = true, UTIZEI = false, HIKAZEI = false;
  int IKKATU = 0;        // 0 伝票毎課税, 1 一括課税
  std::string SIMEBI;    // closing day as typed
  std::string KZAN, SZAN;  // plain decimal text of the numeric edits
  std::string KAISIBI;   // "yyyy/MM/dd" or empty
  DateTime DTP5 = 0;     // the calendar beside KAISIBI
};

// Item texts of the header's combo boxes (CP932).
std::string RoundingItemText(int item);  // "切り捨て", "切り上げ", "四捨五入"
std::string IkkatuItemText(int item);    // "伝票毎課税", "一括課税"

// What the customer master uses of the main window.
struct CustomerMaster {
  CustomerHeader& header;
  StringGrid& SG_K;
  DataStore& store;  // the held streams of the main window
  uint8_t& DatabaseAbnormal;
  uint8_t& RecordWriteError;
  uint8_t& CurrentRoundingMode;
  uint8_t& ConversionMode;
  // BANGOU_DB_CALL("KOKYAKU", op) of the main window: "CALL" answers the next code as text,
  // "REPLACE" "0" or "-1".
  std::function<std::string(std::string_view op)> customerCounter;
};

// The titles of columns 0 to 7 and the widths of every column of a customer list, the same in
// every window that shows one; columns 8 on are hidden. The code column holds a five-digit code
// whole in the windows' font.
void SetCustomerListColumns(StringGrid& SG_K);
// Title row and widths of SG_K as the window creation sets them (24 rows, 10 columns).
void LayoutCustomerListGrid(StringGrid& SG_K);

// Refills SG_K from prefix + "kokyaku.db": live records in file order from row 1, the title of
// column 2 with the count, then sorted by the reading's first two bytes (empty ones last).
// No kokyaku.db: the list keeps what it shows. A record that cannot be read: "読み込みができ
// ませんでした。(Error=67)"; the rows read so far stay, unsorted, with the old title.
void KYAKU_ITIRAN(StringGrid& SG_K, std::string_view prefix = {});

// Writes KOKYAKU.LST at close: only when some row has text in columns 1 to 4; rows whose
// columns 1 to 5 are empty are skipped; the marks of column 8 are cleared. False on failure.
bool KOKYAKU_KAKIDASI(StringGrid& SG_K);

// Empties the customer fields; honorific, tax kind, rounding and IKKATU keep their values.
// (The window puts the focus on NAME1.)
void KOKYAKU_CLEAR(CustomerHeader& h);

// Shows a stored customer in the header and sets CurrentRoundingMode to its rounding rule.
void ShowCustomerInHeader(const KyakuRec& rec, CustomerHeader& h, uint8_t& CurrentRoundingMode);

// The writer's view of the header.
CustomerInput CustomerInputOf(const CustomerHeader& h, uint8_t CurrentRoundingMode);

enum class LoadOutcome {
  Nothing,   // the row has no code: nothing changed
  Loaded,    // hide the list and the search panel, recompute the slip
  NotFound,  // message shown; the header is cleared; recompute the slip
  Failed,    // "顧客読込みができませんでした。" shown
};
// SG_KDblClick / Enter in the list: loads the customer of the row into the header.
LoadOutcome SG_KDblClick(CustomerMaster& m, int row);

enum class RegisterResult {
  Nothing,     // no name
  Refused,     // a check or question stopped it; nothing stored
  Registered,  // stored; the list has been rebuilt
  Failed,      // a coded message has been shown; the list has been rebuilt
};
// 顧客登録 (SpeedButton50Click): registers the header; may rewrite SIMEBI, KZAN, SZAN, KAISIBI,
// DTP5, FURI, KCODE and, for 諸口, the name fields.
RegisterResult SpeedButton50Click(CustomerMaster& m);

// The question of the registration.
std::string RegistrationQuestion(const CustomerHeader& h);

// 顧客削除 (MenuItem6Click) on a row of the list. True when the customer was deleted; the list
// is then rebuilt with the cursor on the remembered row and KCODE is empty (the window shows and
// focuses the list).
bool MenuItem6Click(CustomerMaster& m, int row);

// 「諸口」を作成する: true when the header was set up as the one-off customer.
bool N96Click(CustomerMaster& m);
// 顧客新規登録に変換する: true when KCODE was emptied.
bool N93Click(CustomerHeader& h);

// The reading of a finished composition in NAME1, appended to FURI (not for 諸口).
void CompoString1CompositionStr(CustomerHeader& h, std::string_view reading);

// True when the rounding rule (and the tax kind) of the header belongs to a registered
// customer and may not be changed.
bool RoundingRuleLocked(const CustomerHeader& h, const StringGrid& SG_K);
// ComboBox1Enter: when locked, shows the message and answers true (the window focuses NAME1 and
// abandons the entry).
bool ComboBox1Enter(const CustomerHeader& h, const StringGrid& SG_K);

// Space (or key 229) in the list: toggles the continuous-print mark of the current row (a row
// without reading is never marked) and moves to the next row unless on the last.
void ToggleCustomerMark(StringGrid& SG_K);

// Drawing of SG_K: striped rows, the marked rows lime, IDX and 〒 centred.
void StyleCustomerListCell(const StringGrid& SG_K, int col, int row, CellStyle& style);

// The menu of the list combo boxes (KEISYOU, Tanto, Basyo, Kigen), on the focused one (nullptr:
// nothing happens).
// 追加 (N23Click): a non-empty text goes in as the first item (no duplicate check).
void N23Click(QComboBox* combo);
// 削除 (Delete1Click): the selected item is removed when it equals the text; otherwise the text
// followed by "は登録がありません。".
void Delete1Click(QComboBox* combo);

// The closing day as the registration stores it: above 31, empty, "29" and "30" become "31";
// a text that is no whole number stays as it is.
std::string NormalizeClosingDay(const std::string& simebi);

}  // namespace vm
