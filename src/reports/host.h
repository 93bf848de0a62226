// What the lists and yearly windows take from the main window, gathered when they are created:
// the held streams, the customer list, the slip grid's headings and the grid colours.
#pragma once
#include <array>
#include <cstdint>

#include "platform/stringgrid.h"
#include "reports/saleslist.h"

namespace vm {
class DataStore;
class TVELMORAN;
}  // namespace vm

namespace vm::reports {

struct ReportsHost {
  DataStore* store = nullptr;                // main.idx and set.db as the main window holds them
  const StringGrid* customerList = nullptr;  // the main window's SG_K
  MainGridHeadings headings;
  int decimalLength = 2;                     // NumEdit1's DecimalLength, for STR_COMMA
  uint32_t gridFixedFontColor = 0xFFFFFF;
  std::array<uint32_t, 12> columnFontColor{};
};

// The host filled from the main window as it stands.
ReportsHost HostFromMainWindow(TVELMORAN& main);

}  // namespace vm::reports
