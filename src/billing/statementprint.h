// The statement printout: `PRINT36_MEISAI_2` on the printer and `PP_PRINT36_MEISAI_2` on the
// billing window's page recorder draw the same pages: per group of grid rows a statement copy
// and an office copy, the first page with title, address, number and date, customer, company
// and summary box, every page with its header box and item table.
//
// The run reads the window through StatementView, a copy taken right before the call, and
// reports in StatementPrintOutcome; setupPassed means the caller sets `PrintNotDone` to 0.
#pragma once
#include <QImage>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/currency.h"
#include "platform/datetime.h"
#include "store/records.h"

namespace vm {

class Canvas;
class DataStore;
class Printer;
class TPrintPreview;

struct StatementView {
  std::array<std::string, 6> KIN;  // KIN_1 .. KIN_6 as the edits hold them
  DateTime DTP5 = 0;               // payment date
  DateTime DTP6 = 0;               // issue date
  DateTime PeriodStart = 0, PeriodEnd = 0;
  bool DATE_CHECK = false;         // 発行日なし
  bool CheckBox1 = false;          // 支払日なし
  bool CUSTOM_DATE = false;
  bool KURI_CHK = false;
  // KIN_5 in brackets, as the window shows it when the period's last slip includes its tax:
  // KIN_4 is then the gross sum and KIN_5 the tax within it.
  bool TaxInBrackets = false;
  bool NoSlipsInPeriod = false;    // no slip is dated in the period
  std::vector<std::vector<std::string>> grid;  // SG0 cells [row][col]; row 0 the captions
  KyakuRec customer;               // BilledCustomer
  bool Sunpou = true;              // the main window's 形状・寸法 box
  QImage LogoBitmap;
  int RowCount() const { return static_cast<int>(grid.size()); }
  const std::string& cell(int col, int row) const;
};

struct StatementPrintOutcome {
  bool setupPassed = false;  // the set-up dialog was accepted
  bool failed = false;       // the job failed midway; it was ended and the error shown
  std::string error;
};

struct StatementPrintHooks {
  std::function<void()> repaintGrid;
  std::function<void()> processEvents;
};

// Page count for the last used grid row E: 1 up to 31 rows, then one more per 41 rows.
int StatementPageCount(int lastUsedRow);

// The amount texts of the summary box (kin: 0 .. 5 for KIN_1 .. KIN_6).
std::string SummaryAmountText(int kin, const std::string& value, bool taxInBrackets);
// The amount column of the item table: "%10.n", or "▲" and "%.n" of the magnitude.
std::string RowAmountText(const std::string& cell);

StatementPrintOutcome PRINT36_MEISAI_2(DataStore& store, const StatementView& view,
                                       const StatementPrintHooks& hooks = {});
StatementPrintOutcome PP_PRINT36_MEISAI_2(TPrintPreview& PP1, DataStore& store,
                                          const StatementView& view,
                                          const StatementPrintHooks& hooks = {});
// The run on a given printer object; pp null for the printer build.
StatementPrintOutcome RunStatementPrint(Printer& printer, TPrintPreview* pp, DataStore& store,
                                        const StatementView& view,
                                        const StatementPrintHooks& hooks);

}  // namespace vm
