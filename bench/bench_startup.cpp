// Start-up of the store: the customer list (a walk of kokyaku.db, judged as the other walks)
// and the whole start-up sequence.
#include <filesystem>
#include <fstream>
#include <optional>

#include "benchutil.h"
#include "platform/paths.h"
#include "platform/stringgrid.h"
#include "store/counters.h"
#include "customers/customermaster.h"
#include "store/datastore.h"
#include "store/recovery.h"

namespace {

using namespace vm::bench;

// The customer-list grid as the window lays it out.
vm::StringGrid CustomerList() {
  vm::StringGrid g(10, 24);
  vm::LayoutCustomerListGrid(g);
  return g;
}

// Into a new grid, as at start-up; the window keeps its grid, so throwing it away is not timed.
void BM_CustomerList(benchmark::State& state) {
  int rows = 0;
  std::optional<vm::StringGrid> g;
  Measure(
      state, {"kokyaku.db"},
      [&] {
        g.emplace(CustomerList());
        vm::KYAKU_ITIRAN(*g);
        rows = g->rowCount();
      },
      [&] { g.reset(); });
  state.counters["rows"] = rows;
}

// What the main window does of the store when it starts: look for changes a crash cut off, open
// set.db, issue the slip number and raise it above main.idx, load the customer list and raise the
// customer counter.
void BM_Startup(benchmark::State& state) {
  Measure(state, {"set.db", "main.idx", "kokyaku.db"}, [&] {
    vm::DataStore store;
    if (vm::RecoverInterruptedChanges(store).kind != vm::RecoveryResult::Nothing)
      state.SkipWithError("the generated database needed a repair");
    uint8_t pending = 0;
    vm::CounterFile counters{store, pending, [] {}};
    std::string bangou;
    if (!vm::RaiseSlipCounterAtStartup(counters, bangou)) state.SkipWithError("raise failed");
    vm::StringGrid g = CustomerList();
    vm::KYAKU_ITIRAN(g);
    if (vm::KCODE_CHK(counters, g)) state.SkipWithError("customer counter failed");
    store.closeAll();
  });
}

// The look for changes a crash cut off after a session that ended abnormally (it left its
// session copies): the records of every flagged slip entry are read as well. Nothing to repair.
void BM_StartupAfterAbnormalEnd(benchmark::State& state) {
  auto leaveCopy = [] {
    std::ofstream(vm::ProgramFile("_set.db"), std::ios::binary) << "copy";
  };
  leaveCopy();
  Measure(
      state, {"main.idx", "seikyuu1.db", "seikyuu2.db", "kokyaku.db", "nyuukin.db"},
      [&] {
        vm::DataStore store;
        if (vm::RecoverInterruptedChanges(store).kind != vm::RecoveryResult::Nothing)
          state.SkipWithError("the generated database needed a repair");
      },
      [&] {
        // The copy was kept under a dated name: the next run starts after an abnormal end again.
        for (const auto& e : std::filesystem::directory_iterator(vm::ProgramFolder()))
          if (e.path().filename().string().ends_with("_set.db")) std::filesystem::remove(e.path());
        leaveCopy();
      });
  for (const auto& e : std::filesystem::directory_iterator(vm::ProgramFolder()))
    if (e.path().filename().string().ends_with("_set.db")) std::filesystem::remove(e.path());
}

VM_BENCH(BM_Startup);
VM_BENCH(BM_StartupAfterAbnormalEnd);
VM_BENCH(BM_CustomerList);

}  // namespace
