// The lists, yearly, payment, ledger and billing windows on the generated database, each click
// measured again in a window that has answered it before (the first click of a program is
// measured in a new process, bench_firstclick.cpp). Each measurement times what a click runs in
// the window itself: the routine, the grid it fills and the view following that grid, up to its
// paint (the events the click leaves are processed), with the ratio to a plain sequential read
// of the files the routine walks. The three lists of the lists window over the whole database
// are held to 500 ms, whatever they read.
#include <QCoreApplication>
#include <QDateEdit>
#include <QTemporaryDir>
#include <QToolButton>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_ZERO_STATS
#define CALLGRIND_DUMP_STATS_AT(name)
#endif

#include "benchutil.h"
#include "billing/billingwindow.h"
#include "painted.h"
#include "payments/ledgerwindow.h"
#include "payments/paymentlist.h"
#include "payments/paymentstore.h"
#include "payments/paymentwindow.h"
#include "platform/datetime.h"
#include "platform/gridview.h"
#include "platform/paths.h"
#include "platform/sjis.h"
#include "platform/stringgrid.h"
#include "reports/host.h"
#include "reports/yearlywindow.h"
#include "reports/listswindow.h"
#include "store/datastore.h"

namespace vm::bench {

int StatementRows(const vm::TSEQ& w) {
  int n = 0;
  for (int r = 1; r < w.SG0.rowCount(); ++r)
    if (!w.SG0.cell(vm::billing::kColItem, r).empty() || !w.SG0.cell(vm::billing::kColAmount, r).empty()) ++n;
  return n;
}

}  // namespace vm::bench

namespace {

using namespace vm::bench;

// The window has been shown: let it paint and settle before the clicks.
void Settle(QWidget& window) {
  UntilPainted(&window, [] {});
  Idle();
}

// A click measured as the window answers it once it has answered it before: its grids hold the
// room of the list, as when the user lists again (another period, another mode). Each run ends
// when view (the grid the click fills) has been painted.
void MeasureClick(benchmark::State& state, const std::vector<std::string>& files, vm::GridView* view,
                  const std::function<void()>& click, const std::function<void()>& untimed = {}) {
  bool painted = true;
  auto run = [&] { painted = UntilPainted(view->viewport(), click) && painted; };
  run();
  if (untimed) untimed();
  Measure(state, files, run, untimed);
  if (!painted) state.SkipWithError("the grid was never painted");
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
    // Literals: GCC 12 takes "H" + std::to_string(c) for an overlapping copy (-Wrestrict).
    static const char* const kHeads[12] = {"H0", "H1", "H2", "H3", "H4", "H5", "H6", "H7", "H8", "H9", "H10", "H11"};
    for (size_t c = 0; c < 12; ++c) h.headings.heads[c] = kHeads[c];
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
    Settle(w);
  }
  int rows() const { return w.SG1.rowCount(); }
};

const std::vector<std::string> kSalesFiles = {"seikyuu2.db", "main.idx", "seikyuu1.db"};

// 売上一覧: every line of the period joined to its slip header, sorted by date.
void BM_PeriodSalesList(benchmark::State& state) {
  ListsWindow l;
  MeasureClick(state, kSalesFiles, l.w.SG1View, [&] { l.w.URI_BTN->click(); });
  state.counters["rows"] = l.rows();
}

// 担当者集計: the same list grouped by staff under the staff rows.
void BM_StaffTotals(benchmark::State& state) {
  ListsWindow l;
  MeasureClick(state, kSalesFiles, l.w.SG1View, [&] { l.w.TAN_BTN->click(); });
  state.counters["rows"] = l.rows();
}

// 商品集計: the product rows condensed from the sales list on screen (which reads no file).
void BM_ProductTotals(benchmark::State& state) {
  ListsWindow l;
  UntilPainted(l.w.SG1View->viewport(), [&] { l.w.URI_BTN->click(); });
  MeasureClick(state, {}, l.w.SGHView, [&] { l.w.HIN_BTN->click(); });
  state.counters["rows"] = l.w.SGH.rowCount();
}

// 入金一覧（顧客）of the lists window for every customer.
void BM_ListsPaymentList(benchmark::State& state) {
  ListsWindow l;
  MeasureClick(state, {"nyuukin.db"}, l.w.SG1View, [&] { l.w.NEW_BTN->click(); });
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
    Settle(w);
  }
};

void MeasurePaymentClick(benchmark::State& state, void (vm::TNYUKIN::*click)()) {
  PaymentWindow p;
  MeasureClick(state, {"nyuukin.db"}, p.w.SG1View, [&] { (p.w.*click)(); });
  state.counters["rows"] = p.w.SG1.rowCount();
}

void BM_PaymentList(benchmark::State& state) { MeasurePaymentClick(state, &vm::TNYUKIN::ReadList); }
void BM_PaymentTotals(benchmark::State& state) { MeasurePaymentClick(state, &vm::TNYUKIN::SpeedButton16Click); }

// The payment window's class sort is measured on a database of its own: as many payments as the
// run has slips (100,000), of six classes (six of the window's built-in items), over 2,000
// customers. It is made once, in a folder of its own.
const fs::path& SixClassFolder() {
  static QTemporaryDir dir;
  static const fs::path path = [] {
    const fs::path p = dir.path().toStdString();
    GenOptions o;
    o.seed = gOptions.seed;
    o.slips = 1000;  // the payment window reads no slip
    o.customers = 2000;
    o.payments = gOptions.slips;
    o.paymentClasses = {"□□信用金庫△△支店普通", "○○銀行△△支店普通", "銀行振込み", "現　　金", "小切手", "振込み手数料"};
    GenerateDatabase(p, o);
    return p;
  }();
  return path;
}

// The program folder pointed at another folder while a measurement runs.
struct InFolder {
  fs::path before = vm::ProgramFolder();
  explicit InFolder(const fs::path& dir) { vm::SetProgramFolder(dir); }
  ~InFolder() { vm::SetProgramFolder(before); }
};

// A click whose instructions callgrind counts on their own (every thread with
// --separate-threads=no), dumped as `name`, so that a sort and the list it sorts compare in
// instructions.
std::function<void()> Counted(const char* name, std::function<void()> click) {
  return [name, click = std::move(click)] {
    CALLGRIND_ZERO_STATS;
    click();
    CALLGRIND_DUMP_STATS_AT(name);
  };
}

// 集計 of the payment window over the six-class database: the list with its class subtotals.
void BM_PaymentTotalsSixClasses(benchmark::State& state) {
  const InFolder in(SixClassFolder());
  PaymentWindow p;
  MeasureClick(state, {}, p.w.SG1View, Counted("totals", [&] { p.w.SpeedButton16Click(); }));
  state.counters["rows"] = p.w.SG1.rowCount();
}

// 4 読込み of the payment window over the six-class database: the list alone.
void BM_PaymentListSixClasses(benchmark::State& state) {
  const InFolder in(SixClassFolder());
  PaymentWindow p;
  MeasureClick(state, {}, p.w.SG1View, Counted("list", [&] { p.w.ReadList(); }));
  state.counters["rows"] = p.w.SG1.rowCount();
}

// 入金分類別ソート over the list that 集計 made there: the sort the window runs once its question
// is answered. The list is made again after each run, outside the measurement.
void BM_PaymentClassSort(benchmark::State& state) {
  const InFolder in(SixClassFolder());
  PaymentWindow p;
  p.w.SpeedButton16Click();
  MeasureClick(state, {}, p.w.SG1View,
               Counted("class sort", [&] { vm::payments::SortBUNRI(vm::payments::kClass, p.w.SG1); }),
               [&] { p.w.SpeedButton16Click(); });
  state.counters["rows"] = p.w.SG1.rowCount();
}

// The ledger of the customer with the most slips, as its first pick in the window: the year's
// extracts are made, then the ledger is built from them. The extracts are thrown away after
// each run outside the measurement.
void BM_LedgerBusiest(benchmark::State& state) {
  Main main;
  vm::TMOTO w{main.windowHost()};
  w.show();
  Settle(w);
  vm::ledger::DeleteExtracts();
  bool found = true;
  MeasureClick(
      state, {"seikyuu1.db", "seikyuu2.db", "nyuukin.db"}, w.SG1View,
      [&] { found = w.DATA_YOMIKOMI(gStats.busiestCustomer) && found; }, [] { vm::ledger::DeleteExtracts(); });
  if (!found) state.SkipWithError("customer not found");
  state.counters["rows"] = w.SG1.rowCount();
}

// The same customer again while the extracts stand.
void BM_LedgerAgain(benchmark::State& state) {
  Main main;
  vm::TMOTO w{main.windowHost()};
  w.show();
  Settle(w);
  w.DATA_YOMIKOMI(gStats.busiestCustomer);
  bool found = true;
  MeasureClick(state, {vm::ledger::kSlipHeadersTmp, vm::ledger::kSlipLinesTmp, vm::ledger::kPaymentsTmp}, w.SG1View,
               [&] { found = w.DATA_YOMIKOMI(gStats.busiestCustomer) && found; });
  if (!found) state.SkipWithError("customer not found");
  state.counters["rows"] = w.SG1.rowCount();
  vm::ledger::DeleteExtracts();
}

// One statement: the busiest customer's busiest month of the first fiscal year (its month
// button, then the customer picked).
void BM_Statement(benchmark::State& state) {
  Main main;
  vm::BillingContext ctx;
  ctx.store = &main.store;
  ctx.customerList = &main.customers;
  vm::TSEQ w{ctx};
  w.show();
  Settle(w);
  w.SP[static_cast<size_t>(gStats.busiestMonth - 1)]->click();
  MeasureClick(state, {"main.idx", "nyuukin.db"}, w.SG0View,
               [&] { w.SEQ_KEISAN(std::to_string(gStats.busiestCustomer)); });
  state.counters["rows"] = StatementRows(w);
  if (StatementRows(w) == 0) state.SkipWithError("the statement holds no line");
}

// F5 集計 of the yearly window: the first fiscal year's table of every customer.
void BM_YearlyTable(benchmark::State& state) {
  Main main;
  vm::reports::TSYUUKEI w{main.reportsHost()};
  w.show();
  Settle(w);
  MeasureClick(state, {"seikyuu1.db", "nyuukin.db", "kokyaku.db"}, w.SG1View, [&] { w.SpeedButton2->click(); });
  state.counters["rows"] = w.SG1.rowCount();
}

VM_BENCH(BM_PeriodSalesList);
VM_BENCH(BM_StaffTotals);
VM_BENCH(BM_ProductTotals);
VM_BENCH(BM_ListsPaymentList);
VM_BENCH(BM_PaymentList);
VM_BENCH(BM_PaymentTotals);
VM_BENCH(BM_PaymentTotalsSixClasses);
VM_BENCH(BM_PaymentListSixClasses);
VM_BENCH(BM_PaymentClassSort);
VM_BENCH(BM_LedgerBusiest);
VM_BENCH(BM_LedgerAgain);
VM_BENCH(BM_Statement);
VM_BENCH(BM_YearlyTable);

}  // namespace
