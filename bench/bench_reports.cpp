// The lists, yearly, payment, ledger and billing windows on the generated database. Each
// measurement times what a click runs in the window itself: the routine, the grid it fills and
// the view following that grid (the events the click leaves are processed), with the ratio to a
// plain sequential read of the files the routine walks. The three lists of the lists window
// over the whole database are held to 500 ms, whatever they read.
#include <QCoreApplication>
#include <QDateEdit>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "benchutil.h"
#include "billing/billingwindow.h"
#include "payments/ledgerwindow.h"
#include "payments/paymentwindow.h"
#include "platform/datetime.h"
#include "platform/gridview.h"
#include "platform/sjis.h"
#include "platform/stringgrid.h"
#include "reports/host.h"
#include "reports/yearlywindow.h"
#include "reports/listswindow.h"
#include "store/datastore.h"

namespace {

using namespace vm::bench;

// Every date the generator writes lies in these two fiscal years.
const vm::DateTime kFirstDay = vm::EncodeDate(2023, 4, 1);
const vm::DateTime kLastDay = vm::EncodeDate(2025, 4, 30);

// The click's handler has returned: let the view follow the grid and paint.
void Settle() { QCoreApplication::processEvents(); }

// A click measured as the window answers it once it has answered it before: its grids hold the
// room of the list, as when the user lists again (another period, another mode). The first
// click of a window is measured apart where it matters.
void MeasureClick(benchmark::State& state, const std::vector<std::string>& files, const std::function<void()>& click,
                  const std::function<void()>& untimed = {}) {
  click();
  if (untimed) untimed();
  Measure(state, files, click, untimed);
}

// What the main window lends the windows: its held streams and its customer list.
struct Main {
  vm::DataStore store;
  vm::StringGrid customers{10, 29};
  uint8_t skipSetup = 0;
  Main() {
    store.openSetDb();
    customers.setCell(0, 1, std::to_string(gStats.busiestCustomer));
  }
  vm::reports::ReportsHost reportsHost() {
    vm::reports::ReportsHost h;
    h.store = &store;
    h.customerList = &customers;
    for (int c = 0; c < 12; ++c) h.headings.heads[static_cast<size_t>(c)] = "H" + std::to_string(c);
    return h;
  }
  vm::WindowHost windowHost() { return vm::WindowHost{store, customers, skipSetup}; }
};

// The lists window, shown, over both fiscal years.
struct ListsWindow {
  Main main;
  vm::reports::TSYUUKEI2 w{main.reportsHost()};
  ListsWindow() {
    w.SetPeriod(kFirstDay, kLastDay);
    w.show();
    Settle();
  }
  int rows() const { return w.SG1.rowCount(); }
};

const std::vector<std::string> kSalesFiles = {"seikyuu2.db", "main.idx", "seikyuu1.db"};

// 売上一覧: every line of the period joined to its slip header, sorted by date.
void BM_PeriodSalesList(benchmark::State& state) {
  ListsWindow l;
  MeasureClick(state, kSalesFiles, [&] {
    l.w.URI_BTNClick();
    Settle();
  });
  state.counters["rows"] = l.rows();
}

// 売上一覧 as the first click of a new window, whose grid has never held a list; the window is
// made and thrown away outside the measurement.
void BM_PeriodSalesListFirst(benchmark::State& state) {
  std::unique_ptr<ListsWindow> l = std::make_unique<ListsWindow>();
  int rows = 0;
  Measure(
      state, kSalesFiles,
      [&] {
        l->w.URI_BTNClick();
        Settle();
        rows = l->rows();
      },
      [&] { l = std::make_unique<ListsWindow>(); });
  state.counters["rows"] = rows;
}

// 担当者集計: the same list grouped by staff under the staff rows.
void BM_StaffTotals(benchmark::State& state) {
  ListsWindow l;
  MeasureClick(state, kSalesFiles, [&] {
    l.w.TAN_BTNClick();
    Settle();
  });
  state.counters["rows"] = l.rows();
}

// 商品集計: the product rows condensed from the sales list on screen (which reads no file).
void BM_ProductTotals(benchmark::State& state) {
  ListsWindow l;
  l.w.URI_BTNClick();
  Settle();
  MeasureClick(state, {}, [&] {
    l.w.HIN_BTNClick();
    Settle();
  });
  state.counters["rows"] = l.w.SGH.rowCount();
}

// 入金一覧（顧客）of the lists window for every customer.
void BM_ListsPaymentList(benchmark::State& state) {
  ListsWindow l;
  MeasureClick(state, {"nyuukin.db"}, [&] {
    l.w.NEW_BTNClick();
    Settle();
  });
  state.counters["rows"] = l.rows();
}

// The payment window over both years: F4 読込み, and 集計 (the list again with its subtotals).
struct PaymentWindow {
  Main main;
  vm::TNYUKIN w{main.windowHost()};
  PaymentWindow() {
    w.DTP1->setDate(vm::toQDate(kFirstDay));
    w.DTP2->setDate(vm::toQDate(kLastDay));
    w.show();
    Settle();
  }
};

void MeasurePaymentClick(benchmark::State& state, void (vm::TNYUKIN::*click)()) {
  PaymentWindow p;
  MeasureClick(state, {"nyuukin.db"}, [&] {
    (p.w.*click)();
    Settle();
  });
  state.counters["rows"] = p.w.SG1.rowCount();
}

void BM_PaymentList(benchmark::State& state) { MeasurePaymentClick(state, &vm::TNYUKIN::ReadList); }

// 集計 as the first click of a new window, whose grid grows row by row from its first rows; the
// window is made and thrown away outside the measurement.
void BM_PaymentTotalsFirst(benchmark::State& state) {
  auto p = std::make_unique<PaymentWindow>();
  int rows = 0;
  Measure(
      state, {"nyuukin.db"},
      [&] {
        p->w.SpeedButton16Click();
        Settle();
        rows = p->w.SG1.rowCount();
      },
      [&] { p = std::make_unique<PaymentWindow>(); });
  state.counters["rows"] = rows;
}
void BM_PaymentTotals(benchmark::State& state) { MeasurePaymentClick(state, &vm::TNYUKIN::SpeedButton16Click); }

// The ledger of the customer with the most slips, as its first pick in the window: the year's
// extracts are made, then the ledger is built from them. The extracts are thrown away after
// each run outside the measurement.
void BM_LedgerBusiest(benchmark::State& state) {
  Main main;
  vm::TMOTO w{main.windowHost()};
  w.show();
  Settle();
  vm::ledger::DeleteExtracts();
  MeasureClick(
      state, {"seikyuu1.db", "seikyuu2.db", "nyuukin.db"},
      [&] {
        if (!w.DATA_YOMIKOMI(gStats.busiestCustomer)) state.SkipWithError("customer not found");
        Settle();
      },
      [] { vm::ledger::DeleteExtracts(); });
  state.counters["rows"] = w.SG1.rowCount();
}

// The same customer again while the extracts stand.
void BM_LedgerAgain(benchmark::State& state) {
  Main main;
  vm::TMOTO w{main.windowHost()};
  w.show();
  Settle();
  w.DATA_YOMIKOMI(gStats.busiestCustomer);
  MeasureClick(state, {vm::ledger::kSlipHeadersTmp, vm::ledger::kSlipLinesTmp, vm::ledger::kPaymentsTmp}, [&] {
    if (!w.DATA_YOMIKOMI(gStats.busiestCustomer)) state.SkipWithError("customer not found");
    Settle();
  });
  state.counters["rows"] = w.SG1.rowCount();
  vm::ledger::DeleteExtracts();
}

// One statement: the busiest customer's last month of the first fiscal year.
void BM_Statement(benchmark::State& state) {
  Main main;
  vm::BillingContext ctx;
  ctx.store = &main.store;
  ctx.customerList = &main.customers;
  vm::TSEQ w{ctx};
  w.SelectedMonth = 3;
  w.show();
  Settle();
  MeasureClick(state, {"main.idx", "nyuukin.db"}, [&] {
    w.SEQ_KEISAN(std::to_string(gStats.busiestCustomer));
    Settle();
  });
  state.counters["rows"] = w.SG0.rowCount();
}

// F5 集計 of the yearly window: the first fiscal year's table of every customer.
void BM_YearlyTable(benchmark::State& state) {
  Main main;
  vm::reports::TSYUUKEI w{main.reportsHost()};
  w.show();
  Settle();
  MeasureClick(state, {"seikyuu1.db", "nyuukin.db", "kokyaku.db"}, [&] {
    w.SpeedButton2Click();
    Settle();
  });
  state.counters["rows"] = w.SG1.rowCount();
}

VM_BENCH(BM_PeriodSalesList);
VM_BENCH(BM_PeriodSalesListFirst);
VM_BENCH(BM_StaffTotals);
VM_BENCH(BM_ProductTotals);
VM_BENCH(BM_ListsPaymentList);
VM_BENCH(BM_PaymentList);
VM_BENCH(BM_PaymentTotals);
VM_BENCH(BM_PaymentTotalsFirst);
VM_BENCH(BM_LedgerBusiest);
VM_BENCH(BM_LedgerAgain);
VM_BENCH(BM_Statement);
VM_BENCH(BM_YearlyTable);

}  // namespace
