// The lists of stored slips of the main window, as functions over the data files and the grid
// models: the sales list SGG (every live slip, newest first), the customer history SGR (every
// stored line of one customer, newest first), the copying of a list row into the slip grid, the
// slip-number and slip-name searches, and what the three list grids paint.
//
// The builds read main.idx whole and each record file once, front to back through the stream's
// read-ahead, and join the index entries to their records through a map from offset to entry
// made in that pass. Only an entry whose record the pass did not meet (a damaged file) is read on
// its own at its offset, with the reader's coded message when it fails.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/stringgrid.h"
#include "customers/customermaster.h"
#include "slip/slipgrid.h"

namespace vm {

class DataStore;

// The decimal text of a non-negative constant, made at compile time.
struct ConstantDigits {
  char digits[11] = {};
  size_t size = 0;
};
constexpr ConstantDigits DigitsOf(int32_t v) {
  ConstantDigits d;
  char rev[11] = {};
  do {
    rev[d.size++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v > 0);
  for (size_t i = 0; i < d.size; ++i) d.digits[i] = rev[d.size - 1 - i];
  return d;
}
inline constexpr ConstantDigits kOneOffCustomerDigits = DigitsOf(kOneOffCustomerCode);
// kOneOffCustomerCode as KCODE shows it.
inline constexpr std::string_view kOneOffCustomerText(kOneOffCustomerDigits.digits, kOneOffCustomerDigits.size);
static_assert(kOneOffCustomerCode >= 0);

// Columns of the sales list SGG.
enum SalesListColumn {
  kSggNo = 0, kSggDate = 1, kSggNumber = 2, kSggName = 3, kSggAddress = 4, kSggAmount = 5,
  kSggOldNumber = 6, kSggKey = 7
};
inline constexpr int kSalesListRows = 28;      // header + 27 rows when empty
inline constexpr int kSalesNameWidth = 413;    // column 3 before the number columns are taken out
inline constexpr int kSalesNumberMinWidth = 48;

// Columns of the customer history SGR.
enum HistoryColumn {
  kSgrNo = 0, kSgrDate = 1, kSgrNumber = 2, kSgrItem = 3, kSgrShape = 4, kSgrQuantity = 5,
  kSgrUnit = 6, kSgrUnitPrice = 7, kSgrUnitCost = 8, kSgrAmount = 9, kSgrCostAmount = 10,
  kSgrKey = 11
};
inline constexpr int kHistoryRows = 11;
inline constexpr int kHistoryNoWidth = 25;

// Columns of the item search results SGS that the lists use.
inline constexpr int kSgsNumber = 7;

// Width in pixels of a CP932 text in the main window's font.
using TextWidth = std::function<int(const std::string&)>;

enum class ListBuild {
  Built,    // the grid holds the list (possibly cut short after a reader's message)
  NoFiles,  // main.idx or a record file is missing: the grid stays empty, no message
  Failed,   // the caller shows its coded error; the rows filled so far stay
};

// `DATA_ITIRAN` steps 2 to 8: empties SGG (27 rows), then lists every live slip of main.idx with
// date, number, name line 1, address line 1, gross amount and former number, newest date first
// and the highest number first within a date, numbered in column 0; column 7 holds the key
// "yyyy/MM/dd" + number with 7 digits. Beeps once for every entry of an old format. Sizes
// columns 0, 2 and 3 with textWidth. Uses the store's SlipIndexStream and leaves its position
// after the last entry read.
ListBuild BuildSalesList(DataStore& store, StringGrid& SGG, const TextWidth& textWidth);
// BuildSalesList's two steps, for timing them apart: the walk of main.idx and seikyuu1.db into
// the list's rows, sorted (nullptr when either file is missing), and the grid filled from them.
struct SalesListRows;
struct SalesListRowsDeleter {
  void operator()(SalesListRows* rows) const;
};
using SalesListRowsPtr = std::unique_ptr<SalesListRows, SalesListRowsDeleter>;
SalesListRowsPtr ReadSalesList(DataStore& store);
ListBuild FillSalesList(SalesListRows& rows, StringGrid& SGG, const TextWidth& textWidth);

// `SpeedButton31Click` steps 3 to 7 for the customer whose code text is kcode: empties SGR (10
// rows), heads column 4 with "顧客名" for the one-off customer or else shapeHeader, and lists the
// live lines of that customer of every live slip newest first, each slip's lines in their stored
// order. A slip stored without lines is passed over. An entry whose line offset reaches no line of
// its number (another slip's lines, or none) is told once with "Read Error(172)", unless the
// line reader has told of a line it could not read. Failed when kcode is no number or a file
// cannot be opened (the caller shows "Error(401)").
ListBuild BuildCustomerHistory(DataStore& store, std::string_view kcode, const std::string& shapeHeader,
                               StringGrid& SGR, const TextWidth& textWidth);

// The slip number a list cell holds (a whole number); nullopt for an empty cell or other text.
std::optional<int32_t> ListSlipNumber(std::string_view cell);

// `N55Click`'s copy: history columns 3 to 8 into the slip row's columns 2, 4, 5, 6, 7, 8.
void CopyHistoryRowToSlip(const StringGrid& SGR, int historyRow, StringGrid& SG1, int slipRow);
// `SGSDblClick`'s copy: result columns 2 to 6 into the slip row's columns 2, 4, 6, 7, 8.
void CopySearchRowToSlip(const StringGrid& SGS, int resultRow, StringGrid& SG1, int slipRow);

// ---- the slip-number search S_BAN

enum class NumberInput { Empty, NotNumber, Number };
// What Enter in S_BAN does with its text; number is set for Number.
NumberInput ParseNumberSearch(std::string_view text, int32_t& number);

// ---- the slip-name search Edit4 with 次

// The compared form of a name or search text: half-width, every blank (0x20) removed.
std::string NameSearchForm(std::string_view text);
// True when the customer name holds the search text (both in NameSearchForm), matched on
// character boundaries. An empty search text matches nothing.
bool NameSearchMatches(std::string_view customerName, std::string_view searchForm);

struct NameSearchHit {
  enum Kind { NoFile, Found, NotFound } kind = NotFound;
  int32_t number = 0;   // Found: the slip number of the matching header
  int64_t nextPos = 0;  // Found: the position just after the matching header
};
// Walks seikyuu1.db from `from` for the first live header whose customer name line 1 holds the
// text of Edit4. A header that cannot be read ends the walk after the reader's message (the
// rest of the file cannot be trusted to be aligned). Throws std::runtime_error when the file
// exists but cannot be opened.
NameSearchHit FindSlipByName(std::string_view edit4Text, int64_t from);

// ---- painting of SGG, SGR and SGS

enum class ListGrid { Sales, History, ItemSearch };

inline constexpr uint32_t kColorNavy = 0x00800000;    // 0x00BBGGRR
inline constexpr uint32_t kColorOrange = 0x000080FF;  // RGB 255, 128, 0
inline constexpr uint32_t kColorYellow = 0x0000FFFF;
inline constexpr uint32_t kListStripe = 0x00F3F3E9;   // RGB 233, 243, 243
inline constexpr uint32_t kListNumberFont = 0x00FF8080;  // RGB 128, 128, 255

struct ListCellLook {
  std::string text;  // CP932 display text
  uint32_t textColor = kColorBlack;
  uint32_t background = kColorWhite;
  CellAlign align = CellAlign::Left;
  bool selected = false;  // a cell of the current row: a yellow mark, black text
};
// What `SGGDrawCell`, `SGRDrawCell` and `SGSDrawCell` paint for (col, row). Money cells are
// formatted by the numeric editor's decimal length; one whose text is no number paints empty.
ListCellLook LookOfListCell(ListGrid grid, const StringGrid& cells, int col, int row,
                            int editorDecimalLength);
// The header colour of each grid (navy, orange, aqua).
uint32_t ListHeaderColor(ListGrid grid);

}  // namespace vm
