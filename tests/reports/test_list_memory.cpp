// The memory of a long list goes back to the system when the lists window closes: what the
// program holds afterwards is about what it held before the window opened.
#include <QCoreApplication>
#include <QToolButton>

#include "dbgen.h"
#include "reports/listswindow.h"
#include "report_windows_shared.h"
#include "support/process_memory.h"

namespace vm::test {
namespace {

class ListMemoryTest : public ReportWindowsTest {
 protected:
  void SetUp() override {
    ReportsTest::SetUp();
    SetUpHost(4);
  }
};

TEST_F(ListMemoryTest, ClosingTheListsWindowGivesBackItsSalesList) {
  SKIP_MEMORY_FIGURES_UNDER_SANITIZER();
  bench::GenOptions o;
  o.slips = 40000;
  o.customers = 500;
  o.payments = 1000;
  bench::GenerateDatabase(ProgramFolder(), o);
  ASSERT_TRUE(store.openSetDb());
  auto openAndClose = [&](bool list) {
    reports::TSYUUKEI2 w(host);
    w.SetPeriod(D(2023, 4, 1), D(2025, 4, 30));
    long long during = 0;
    if (list) {
      w.URI_BTN->setChecked(true);
      w.URI_BTNClick();
      QCoreApplication::processEvents();
      EXPECT_GT(w.SG1.rowCount(), 100000);
      during = AnonymousBytesHeld();
    }
    return during;
  };
  // A window opened and closed once first: what the first window of a program makes once
  // (styles, fonts) is no part of the list.
  openAndClose(false);
  const long long before = AnonymousBytesHeld();
  ASSERT_GT(before, 0);
  const long long during = openAndClose(true);
  QCoreApplication::processEvents();
  const long long after = AnonymousBytesHeld();
  // The list held tens of megabytes; after the close, little of it stays.
  EXPECT_GT(during - before, 16ll << 20);
  EXPECT_LT(after - before, 16ll << 20) << "held " << (during - before) / 1024 / 1024 << " MB while listed";
}

}  // namespace
}  // namespace vm::test
