/*
 * Builds the payment list on a string grid: the columns are laid out, the period's payments are
 * read into rows from 2 with the grand total in row 1, one subtotal row per payment kind is
 * inserted above the payments, and the payments are sorted. `NEW_ITIRAN` runs these steps in that
 * order. `BUNRUI` turns each subtotal row it inserts into a fixed row, so the sort, which starts
 * at the first non-fixed row, moves only payments.
 */
#include "reports/paylist.h"

#include <algorithm>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/dialogs.h"
#include "platform/sjis.h"
#include "reports/listgrid.h"
#include "reports/saleslist.h"
#include "store/datastore.h"
#include "store/recordio.h"

namespace vm::reports {

void LayoutPaymentGrid(StringGrid& grid) {
  grid.setColCount(kPayCols);
  static const char* heads[kPayCols] = {"№",        "入金日",     "コード", "入金種別",
                                        "金　額",   "手形期日",   "備　　考", "コード",
                                        "顧　客　名", "入金№", "工事名"};
  static constexpr int widths[kPayCols] = {35, 82, -1, 150, 90, 83, 139, 58, 240, 60, -1};
  for (int c = 0; c < kPayCols; ++c) {
    grid.setCell(c, 0, sj(heads[c]));
    grid.setColWidth(c, widths[c]);
  }
  // Row r shows r − 1, so the first payment row, row 2, is numbered 1.
  for (int r = 2; r < grid.rowCount(); ++r) grid.setCell(0, r, std::to_string(r - 1));
}

PaymentRead NKN_ALL_YOMIKOMI(StringGrid& grid, DateTime from, DateTime to, int32_t customer,
                             std::vector<RepeatedNumber>* repeated) {
  if (!DataFileExists(kNyuukinDb)) {
    ShowInfo(sj("データがありません。"));
    return PaymentRead::Missing;
  }
  // The period is compared in whole days: with `to` at day 100.9, last is 100, so a payment at
  // 100.5 is still listed.
  const int first = WholeDays(from), last = WholeDays(to);
  Currency sum;
  PaymentRead result = PaymentRead::Listed;
  auto s = OpenDataFile(kNyuukinDb, OpenMode::ReadOnly);
  if (!s) {
    ShowWarning("Error(2301)");
    result = PaymentRead::Failed;
  } else {
    std::vector<NewkinRec> listed;
    const bool walked = ListedPayments(*s, [&](const NewkinRec& p) {
      return (customer == 0 || p.K_CODE == customer) && !(p.PaymentDate < first) && WholeDays(p.PaymentDate) <= last;
    }, listed, nullptr, repeated);
    for (const NewkinRec& p : listed) sum += p.PaymentAmount;
    // The rows are written once the walk is done, each whole: the grid grows once. A row the grid
    // did not have is numbered by its place.
    const int had = grid.rowCount();
    const int count = static_cast<int>(listed.size());
    // The grid only grows: three payments on a 27-row grid leave rows 5 to 26 as they were.
    if (2 + count > had) grid.setRowCount(2 + count);
    grid.fillRowsInParts(2, count, [&](int r, std::span<std::string> cells) {
      const NewkinRec& p = listed[static_cast<size_t>(r - 2)];
      if (r >= had) cells[kPNo] = std::to_string(r);
      cells[kPDate] = FormatDateTime("yyyy/MM/dd", p.PaymentDate);
      cells[kPKind] = p.Classification;
      cells[kPAmount] = p.PaymentAmount.toPlainText();
      // A due date of 0 means none and leaves the cell empty.
      cells[kPDue] = p.DueDate == 0 ? std::string() : FormatDateTime("yyyy/MM/dd", p.DueDate);
      cells[kPNote] = p.Note;
      cells[kPCode] = std::to_string(p.K_CODE);
      cells[kPName] = p.CustomerName;
      cells[kPNumber] = std::to_string(p.PaymentNo);
    });
    // The rows read before the failure are still written and totalled above.
    if (!walked) result = PaymentRead::Failed;  // the reader has shown its message
  }
  grid.setCell(kPAmount, 1, sum.toPlainText());
  return result;
}

// For example, kinds A 100, B 50 and A 30 give row 2 "A 130" and row 3 "B 50", and the fixed rows
// go from 2 to 4.
void BUNRUI(StringGrid& grid) {
  std::vector<std::pair<std::string, std::string>> kinds;  // the work grid SGX
  for (int r = 2; r < grid.rowCount(); ++r) {
    const std::string& kind = grid.cell(kPKind, r);
    if (kind.empty()) continue;
    bool found = false;
    for (auto& [k, sum] : kinds) {
      if (k != kind) continue;
      sum = (MoneyOrZero(sum) + MoneyOrZero(grid.cell(kPAmount, r))).toPlainText();
      found = true;
      break;
    }
    if (!found) kinds.emplace_back(kind, grid.cell(kPAmount, r));
  }
  int at = 2;
  for (const auto& [kind, sum] : kinds) {
    // Empty only for a kind met once with an empty amount; it gets no row.
    if (sum.empty()) continue;
    InsertRow(grid, at);
    grid.setCell(kPKind, at, kind);
    grid.setCell(kPAmount, at, sum);
    grid.setFixedRows(grid.fixedRows() + 1);
    ++at;
  }
}

void SortPayments(StringGrid& grid) {
  SortRowsByKey(grid, grid.fixedRows(), [](const StringGrid& g, int r) {
    // The code and number are padded to seven digits so that, for example, 12 sorts before 345.
    return g.cell(kPDate, r) + Padded(g.cell(kPCode, r), 7) + Padded(g.cell(kPNo, r), 7);
  });
}

PaymentRead NEW_ITIRAN(StringGrid& grid, DateTime from, DateTime to, int32_t customer) {
  ResetListGrid(grid);
  LayoutPaymentGrid(grid);
  std::vector<RepeatedNumber> repeated;
  const PaymentRead read = NKN_ALL_YOMIKOMI(grid, from, to, customer, &repeated);
  grid.setCell(kPKind, 1, sj("【　総　合　計　】"));
  if (read == PaymentRead::Missing) grid.setCell(kPAmount, 1, std::string());
  BUNRUI(grid);
  SortPayments(grid);
  // The first row after the subtotals, which is the first payment.
  grid.setRow(grid.fixedRows());
  grid.setCol(kPDate);
  TellRepeatedNumbers(repeated);
  return read;
}

}  // namespace vm::reports
