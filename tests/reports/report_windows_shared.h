// The host the lists window and the yearly window are opened on: a store on the test folder,
// a customer picker holding customer 7, and column headings H0 to H11.
#pragma once
#include <string>

#include "platform/sjis.h"
#include "platform/stringgrid.h"
#include "reports/host.h"
#include "reports_fixture.h"
#include "store/datastore.h"
#include "store/records.h"

namespace vm::test {

class ReportWindowsTest : public ReportsTest {
 protected:
  // customerCols: the width of the picker's grid, as each suite's windows expect it.
  void SetUpHost(int customerCols) {
    customers = StringGrid(10, customerCols);
    customers.setCell(0, 1, "7");
    customers.setCell(1, 1, sj("ｱｲ"));
    customers.setCell(2, 1, sj("相田"));
    host.store = &store;
    host.customerList = &customers;
    for (int c = 0; c < 12; ++c) host.headings.heads[static_cast<size_t>(c)] = "H" + std::to_string(c);
  }
  void TearDown() override {
    store.closeAll();
    ReportsTest::TearDown();
  }
  // The yearly window reads its fiscal year from set.db: 1 April 2024.
  void OpenSetDbOfFiscal2024() {
    SetRec s;
    s.FiscalYearStart = D(2024, 4, 1);
    Append(kSetDb, Encode(s));
    ASSERT_TRUE(store.openSetDb());
  }

  DataStore store;
  StringGrid customers;
  reports::ReportsHost host;
};

}  // namespace vm::test
