// The ledger printout "売　掛" / "補助簿": rows of the ledger grid, 23 to an A4 page, with the
// balance carried to the head of each further page and, for a month, the balance brought in.
#pragma once
#include <cstdint>
#include <string>

#include "platform/stringgrid.h"

namespace vm {
class Printer;
class TPrintPreview;
}  // namespace vm

namespace vm::ledger {

inline constexpr int kLedgerRowsPerPage = 23;

struct LedgerPrintInput {
  const StringGrid& sg1;
  std::string KCODE, KNAME;  // CP932
  int PrintFirstRow = 1;     // already moved up for a month
  int PrintLastRow = 0;
};

// Window flags the run reads and leaves.
struct LedgerPrintFlags {
  uint8_t& ShowPrinterSetup;
  uint8_t& ContinuousPrintSkipSetup;
  uint8_t& PrintCancelled;
};

// `TMOTO.INSATU` (pp null) and `TMOTO.INSATU_PV` (into pp). The set-up dialog is shown only
// when ShowPrinterSetup or ContinuousPrintSkipSetup is 1; cancelled: PrintCancelled := 1.
void PrintLedger(Printer& printer, TPrintPreview* pp, const LedgerPrintInput& in,
                 LedgerPrintFlags flags);

}  // namespace vm::ledger
