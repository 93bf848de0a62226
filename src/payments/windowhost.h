// What the payment and ledger windows take from the main window at construction: the held
// streams, the customer list to copy, the print flag of continuous printing and the focus
// colour. The main window fills it (HostOf), tests fill it themselves.
#pragma once
#include <cstdint>
#include <functional>

#include "platform/stringgrid.h"
#include "store/datastore.h"

namespace vm {

class TVELMORAN;

struct WindowHost {
  DataStore& store;
  const StringGrid& customerList;     // SG_K of the main window
  uint8_t& ContinuousPrintSkipSetup;
  uint32_t FocusColor = 65535;
  // Decimal length of the main window's number editor, which chooses the number format of the
  // ledger's cells; unset: three decimals.
  std::function<int()> NumEditDecimalLength = nullptr;
  // The main window's DatabaseAbnormal: set by a payment change that failed and could not be
  // taken back. Unset: nowhere to mark it.
  uint8_t* DatabaseAbnormal = nullptr;
};

WindowHost HostOf(TVELMORAN& main);

}  // namespace vm
