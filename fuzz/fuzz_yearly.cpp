// The yearly receivables table over a damaged customer, customer index, slip header or payment
// file. No crash; a table left empty is told once; a table built after a message is built from the
// whole records before a torn tail at the end of the file; the extracts hold whole entries; every
// amount cell of the table is an amount; the sorts keep the rows.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz_folder.h"
#include "platform/datetime.h"
#include "reports/yearly.h"

using namespace vm;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::DamagedInput in;
  if (!fuzz::TakeInput(data, size, "fuzz_yearly", in)) return 0;
  fuzz::Folder& f = fuzz::Folder::get();
  const DateTime begin = EncodeDate(2024, 4, 1);
  StringGrid grid(reports::kYearCols, reports::kYearStartRows);
  reports::LayoutYearGrid(grid, begin);
  const reports::YearRun run = reports::RunYear(grid, begin, in.options & 1 ? 0 : -1);
  const std::vector<RecordedBox>& told = f.boxes().boxes;
  // An empty table after its one message; a table after a message only from the whole records
  // before a torn tail at the end of the file.
  if (run == reports::YearRun::Unread && told.size() != 1) std::abort();
  if (run != reports::YearRun::Done) return 0;
  if (told.size() > 1 || (told.size() == 1 && !fuzz::TornTailTold(in, told[0].text))) std::abort();
  if (f.bytes(reports::kYearSlipExtract).size() % reports::kYearSlipEntrySize != 0 ||
      f.bytes(reports::kYearPaymentExtract).size() % reports::kYearPaymentEntrySize != 0)
    std::abort();
  auto amounts = [&] {
    int rows = 0;
    for (int r = 1; r < grid.rowCount(); ++r) {
      if (r >= 2 && !grid.cell(1, r).empty()) ++rows;
      for (int c = 4; c <= 53; ++c) {
        const std::string& t = grid.cell(c, r);
        if (!t.empty() && !Currency::parse(t)) std::abort();
      }
    }
    return rows;
  };
  const int rows = amounts();
  if (in.options & 2) {
    reports::SORT_NUMERIC2(grid, reports::BalanceCol(12));
    reports::SortByReading(grid, 2);
    reports::SORT_NUMERIC(grid, 1);
    if (amounts() != rows) std::abort();
  }
  return 0;
}
