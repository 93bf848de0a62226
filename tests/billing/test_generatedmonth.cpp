// The generated database names the busiest customer's busiest statement month and how many of
// its slips that month holds; the benchmarks time that statement, so the count must be the one
// the statement window shows (slips after the closing day belong to the next month).
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QToolButton>
#include <set>
#include <string>

#include "billing/billingwindow.h"
#include "billing/statement.h"
#include "customers/customermaster.h"
#include "dbgen.h"
#include "platform/paths.h"
#include "platform/scripted_dialogs.h"
#include "platform/stringgrid.h"
#include "store/datastore.h"

namespace vm {
namespace {

class GeneratedMonthTest : public ::testing::TestWithParam<uint32_t> {
 protected:
  void TearDown() override { SetProgramFolder({}); }
  QTemporaryDir dir_;
};

TEST_P(GeneratedMonthTest, BusiestMonthHoldsItsSlips) {
  ASSERT_TRUE(dir_.isValid());
  bench::GenOptions o;
  o.seed = GetParam();
  o.slips = 1500;
  o.customers = 40;
  o.payments = 200;
  const bench::GenStats st = bench::GenerateDatabase(dir_.path().toStdString(), o);
  ASSERT_GE(st.busiestMonth, 1);
  ASSERT_LE(st.busiestMonth, 12);
  ASSERT_GT(st.busiestMonthSlips, 0);

  SetProgramFolder(dir_.path().toStdString());
  ScriptedDialogs boxes;
  DataStore store;
  ASSERT_NE(store.openSetDb(), nullptr);
  StringGrid list(10, 2);
  LayoutCustomerListGrid(list);
  KYAKU_ITIRAN(list);
  BillingContext c;
  c.store = &store;
  c.customerList = &list;
  {
    TSEQ w{c};
    w.show();
    w.SP[static_cast<size_t>(st.busiestMonth - 1)]->click();
    w.SEQ_KEISAN(std::to_string(st.busiestCustomer));
    std::set<std::string> slips;
    for (int r = 1; r < w.SG0.rowCount(); ++r)
      if (const std::string no = w.SG0.cell(billing::kColSlipNo, r); !no.empty()) slips.insert(no);
    EXPECT_EQ(static_cast<int32_t>(slips.size()), st.busiestMonthSlips)
        << "customer " << st.busiestCustomer << " month " << st.busiestMonth;
    w.close();
  }
  store.closeAll();
  EXPECT_TRUE(boxes.texts().empty());
}

// Seeds whose busiest customers close on the month's end and on days within it.
INSTANTIATE_TEST_SUITE_P(Seeds, GeneratedMonthTest, ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u));

}  // namespace
}  // namespace vm
