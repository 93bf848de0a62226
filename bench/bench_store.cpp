// The store on a generated database: start-up, saving and loading a slip, registering a customer,
// a new payment and correcting one (each with its syncs; the saves also over a zero tail), and the
// walks of the lists and searches. Every walk reports its time as a ratio to a plain sequential
// read of the files it reads, measured in the same run ("x_seq"); the targets are x_seq <= 3 for a walk and 100 ms for start-up, a save,
// a load and the sales list's rebuild (its walk and then the grid's 800,000 cells, which no read
// contains; its walk is measured apart). The program's first clicks run in processes of their
// own (bench_firstclick.cpp): main() hands a --first-click run over before any database is made,
// and so a --churn run (the folders changing beside the idle program).
//
//   velmoran_bench [--slips=N] [--payments=N] [--seed=N] [--keep=DIR] [--cold] [benchmark flags]
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "benchutil.h"
#include "dbgen.h"
#include "payments/paymentlist.h"
#include "payments/paymentstore.h"
#include "platform/errorguard.h"
#include "platform/paths.h"
#include "platform/scripted_dialogs.h"
#include "platform/sjis.h"
#include "platform/stringgrid.h"
#include "store/counters.h"
#include "store/sessioncopies.h"
#include "slip/slipgrid.h"
#include "slip/slipio.h"
#include "sliplists/sliplists.h"
#include "store/customers.h"
#include "store/datastore.h"
#include "store/recordio.h"

namespace vm::bench {
GenStats gStats;
GenOptions gOptions;
bool gCold = false;
}  // namespace vm::bench

namespace {

using namespace vm::bench;

struct Session {
  vm::DataStore store;
  uint8_t abnormal = 0, pending = 0, writeError = 0, conversion = 0;
  vm::SlipSession slip{store, abnormal, pending, writeError, conversion, [] {}, {}};
  Session() { store.openSetDb(); }
};

void BM_StartupLargestSlipNo(benchmark::State& state) {
  int32_t largest = 0;
  Measure(state, {"main.idx"}, [&] { benchmark::DoNotOptimize(largest = vm::DB_MAX_KENSAKU()); });
  if (largest != gStats.largestSlipNo) state.SkipWithError("wrong largest slip number");
}

vm::PlainSlip TwelveLines(int32_t number) {
  vm::PlainSlip s;
  s.number = std::to_string(number);
  s.fields.slipDate = vm::EncodeDate(2025, 3, 1);
  s.fields.KCODE = "1001";
  s.fields.NAME1 = vm::sj("山田商店");
  for (int r = 1; r <= 12; ++r)
    s.lines.setRowCells(r, {std::to_string(r), "", vm::sj("ボルト"), "", "M8", "3", vm::sj("本"), "120", "80",
                            "360", "240", ""});
  return s;
}

// Overwrites the slip stored last (every earlier version is looked for and flagged).
void BM_SaveSlipOverwrite(benchmark::State& state) {
  Session s;
  vm::MakeUnderscoreCopies();  // once per session, not part of a save
  vm::PlainSlip slip = TwelveLines(gStats.lastSlipNo);
  Measure(state, {}, [&] {
    if (vm::SaveSlip(s.slip, slip) != vm::SaveResult::Saved) state.SkipWithError("save failed");
  });
}

// A new slip under the next number.
void BM_SaveSlipNew(benchmark::State& state) {
  Session s;
  vm::MakeUnderscoreCopies();
  int32_t next = gStats.largestSlipNo + 1000;
  Measure(state, {}, [&] {
    vm::PlainSlip slip = TwelveLines(next++);
    if (vm::SaveSlip(s.slip, slip) != vm::SaveResult::Saved) state.SkipWithError("save failed");
  });
}

// A slip without lines: seikyuu2.db is synced all the same (made when it is missing).
void BM_SaveSlipWithoutLines(benchmark::State& state) {
  Session s;
  vm::MakeUnderscoreCopies();
  int32_t next = gStats.largestSlipNo + 500000;
  Measure(state, {}, [&] {
    vm::PlainSlip slip = TwelveLines(next++);
    slip.lines = vm::StringGrid(12, 31);
    if (vm::SaveSlip(s.slip, slip) != vm::SaveResult::Saved) state.SkipWithError("save failed");
  });
}

// Re-registering the customer stored last: the index read, the record appended and synced, the
// entry, the earlier version flagged and both files synced.
void BM_RegisterCustomer(benchmark::State& state) {
  Session s;
  vm::MakeUnderscoreCopies();
  vm::CustomerFiles files{s.store, s.abnormal, s.writeError, [] { return std::string("0"); }};
  vm::CustomerInput in;
  in.NAME1 = vm::sj("山田商店");
  in.FURI = vm::sj("ﾔﾏﾀﾞ");
  in.SIMEBI = "20";
  const int32_t code = gStats.lastCustomerCode;
  Measure(state, {}, [&] {
    if (vm::WRIT_KOKYAKU_IDX(files, code, in) != vm::RegisterOutcome::Registered) state.SkipWithError("failed");
  });
}

// Correcting the payment stored last: nyuukin.db walked for its live versions, the new one
// appended, read back and synced, the earlier one flagged and synced.
void BM_CorrectPayment(benchmark::State& state) {
  Session s;
  vm::MakeUnderscoreCopies();
  vm::StringGrid grid(vm::payments::kColCount, vm::payments::kStartRows);
  vm::payments::HAKUSI(grid);
  grid.setRowCells(2, {std::to_string(gStats.lastPaymentNo), "1001", vm::sj("山田商店"), "2025/03/10", "54321", "",
                       vm::sj("振込"), "", ""});
  {  // the row as the list shows the payment: it leads to its record
    auto db = vm::OpenDataFile(vm::kNyuukinDb, vm::OpenMode::ReadOnly);
    const std::optional<int64_t> at = db ? vm::payments::FindLivePayment(*db, gStats.lastPaymentNo) : std::nullopt;
    vm::NewkinRec shown;
    if (!at || *at < 0 || !db->seek(*at) || !vm::TryReadRecord(*db, shown)) {
      state.SkipWithError("no payment to correct");
      return;
    }
    grid.setRowTag(2, vm::payments::PaymentTag(shown, *at));
  }
  uint8_t declined = 0;
  Measure(state, {}, [&] {
    if (vm::payments::TOUROKU(s.store, grid, 2, declined) != vm::payments::RegisterResult::Registered)
      state.SkipWithError("failed");
  });
}

// A new payment under the next number: the record appended where the walk of nyuukin.db kept from
// the session's earlier payments ends (it has no index), read back and synced.
void BM_NewPayment(benchmark::State& state) {
  Session s;
  vm::MakeUnderscoreCopies();
  vm::StringGrid grid(vm::payments::kColCount, vm::payments::kStartRows);
  uint8_t declined = 0;
  Measure(state, {}, [&] {
    vm::payments::HAKUSI(grid);
    grid.setRowCells(2, {"", "1001", vm::sj("山田商店"), "2025/03/10", "54321", "", vm::sj("振込"), "", ""});
    if (vm::payments::TOUROKU(s.store, grid, 2, declined) != vm::payments::RegisterResult::Registered)
      state.SkipWithError("failed");
  });
}

// The first new payment of a session: nothing kept yet, so nyuukin.db is walked from its start for
// where every walk ends and the largest number stored.
void BM_NewPaymentFirstOfSession(benchmark::State& state) {
  vm::MakeUnderscoreCopies();
  vm::StringGrid grid(vm::payments::kColCount, vm::payments::kStartRows);
  uint8_t declined = 0;
  Measure(state, {}, [&] {
    Session s;
    vm::payments::HAKUSI(grid);
    grid.setRowCells(2, {"", "1001", vm::sj("山田商店"), "2025/03/10", "54321", "", vm::sj("振込"), "", ""});
    if (vm::payments::TOUROKU(s.store, grid, 2, declined) != vm::payments::RegisterResult::Registered)
      state.SkipWithError("failed");
  });
}

// Zeros at the end of the files, as a power cut leaves them after the session that wrote there.
void AppendZeros(const std::vector<std::string_view>& names) {
  for (std::string_view name : names) {
    std::ofstream out(vm::ProgramFile(name), std::ios::binary | std::ios::app);
    const std::string zeros(4096, '\0');
    out.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
  }
}

// The saves over a zero tail of 4,096 bytes, put back after each: the walk for where the whole
// records end runs from the record the index reaches furthest (for payments, from the start).
void BM_SaveSlipNewOverZeroTail(benchmark::State& state) {
  Session s;
  vm::MakeUnderscoreCopies();
  int32_t next = gStats.largestSlipNo + 800000;
  const std::vector<std::string_view> files = {vm::kSeikyuu1Db, vm::kSeikyuu2Db};
  AppendZeros(files);
  Measure(
      state, {},
      [&] {
        vm::PlainSlip slip = TwelveLines(next++);
        if (vm::SaveSlip(s.slip, slip) != vm::SaveResult::Saved) state.SkipWithError("save failed");
      },
      [&] { AppendZeros(files); });
}

void BM_RegisterCustomerOverZeroTail(benchmark::State& state) {
  Session s;
  vm::MakeUnderscoreCopies();
  vm::CustomerFiles files{s.store, s.abnormal, s.writeError, [] { return std::string("0"); }};
  vm::CustomerInput in;
  in.NAME1 = vm::sj("山田商店");
  const int32_t code = gStats.lastCustomerCode;
  AppendZeros({vm::kKokyakuDb});
  Measure(
      state, {},
      [&] {
        if (vm::WRIT_KOKYAKU_IDX(files, code, in) != vm::RegisterOutcome::Registered) state.SkipWithError("failed");
      },
      [] { AppendZeros({vm::kKokyakuDb}); });
}

void BM_NewPaymentOverZeroTail(benchmark::State& state) {
  Session s;
  vm::MakeUnderscoreCopies();
  vm::StringGrid grid(vm::payments::kColCount, vm::payments::kStartRows);
  uint8_t declined = 0;
  AppendZeros({vm::kNyuukinDb});
  Measure(
      state, {},
      [&] {
        vm::payments::HAKUSI(grid);
        grid.setRowCells(2, {"", "1001", vm::sj("山田商店"), "2025/03/10", "54321", "", vm::sj("振込"), "", ""});
        if (vm::payments::TOUROKU(s.store, grid, 2, declined) != vm::payments::RegisterResult::Registered)
          state.SkipWithError("failed");
      },
      [] { AppendZeros({vm::kNyuukinDb}); });
}

// DB_KENSAKU's work: the first live entry, its header and lines, into the slip grid.
void BM_LoadSlip(benchmark::State& state) {
  Session s;
  const int32_t number = gStats.lastSlipNo;
  Measure(state, {}, [&] {
    vm::SlipIndexEntry e;
    vm::DataRec h;
    std::vector<vm::SeqRec> lines;
    vm::StringGrid sg1(12, 31);
    if (vm::FindSlipEntry(s.store, number, e) != vm::FindKind::Found || !vm::ReadSlipHeaderAt(e.HeaderOffset, h) ||
        !vm::ReadSlipLinesAt(e.LineOffset, number, lines))
      state.SkipWithError("load failed");
    vm::FillSlipGrid(sg1, lines);
    benchmark::DoNotOptimize(sg1);
  });
}

int Width(const std::string& t) { return static_cast<int>(t.size()) * 6; }

// The sales list's walk: main.idx and the headers of seikyuu1.db read into the list's rows,
// sorted newest first; what is made of them is thrown away outside the measurement.
void BM_SalesListWalk(benchmark::State& state) {
  Session s;
  vm::SalesListRowsPtr rows;
  Measure(
      state, {"main.idx", "seikyuu1.db"},
      [&] {
        rows = vm::ReadSalesList(s.store);
        if (!rows) state.SkipWithError("walk failed");
      },
      [&] { rows.reset(); });
}

// The list rebuilt in the window's grid, as after every save: the walk, then 800,000 cells.
void BM_SalesList(benchmark::State& state) {
  Session s;
  vm::StringGrid sgg(8, vm::kSalesListRows);
  if (vm::BuildSalesList(s.store, sgg, Width) != vm::ListBuild::Built) state.SkipWithError("build failed");
  Measure(state, {"main.idx", "seikyuu1.db"}, [&] {
    if (vm::BuildSalesList(s.store, sgg, Width) != vm::ListBuild::Built) state.SkipWithError("build failed");
  });
  state.counters["rows"] = sgg.rowCount();
}

void BM_CustomerHistory(benchmark::State& state) {
  Session s;
  int rows = 0;
  const std::string code = std::to_string(gStats.busiestCustomer);
  Measure(state, {"main.idx", "seikyuu2.db"}, [&] {
    vm::StringGrid sgr(12, vm::kHistoryRows);
    if (vm::BuildCustomerHistory(s.store, code, "shape", sgr, Width) != vm::ListBuild::Built)
      state.SkipWithError("build failed");
    rows = sgr.rowCount();
  });
  state.counters["rows"] = rows;
}

// The first search of a window: into a new result grid, which the window then keeps (throwing
// it away is not timed).
void BM_ItemNameSearch(benchmark::State& state) {
  Session s;
  int rows = 0;
  const std::string key = vm::SearchKeyText(vm::sj("バルブ"));
  auto sgs = std::make_unique<vm::StringGrid>(8, 17);
  Measure(
      state, {"main.idx", "seikyuu2.db"},
      [&] {
        if (vm::ItemNameSearch(vm::ProgramFile("seikyuu2.db"), key, true, *sgs, s.store.slipIndex()) !=
            vm::ItemSearchOutcome::Done)
          state.SkipWithError("search failed");
        rows = sgs->rowCount();
      },
      [&] { sgs = std::make_unique<vm::StringGrid>(8, 17); });
  state.counters["rows"] = rows;
}

// A name that no slip carries: the whole of seikyuu1.db is walked.
void BM_SlipNameSearch(benchmark::State& state) {
  Measure(state, {"seikyuu1.db"}, [&] {
    const vm::NameSearchHit hit = vm::FindSlipByName(vm::sj("存在しない名前"), 0);
    if (hit.kind != vm::NameSearchHit::NotFound) state.SkipWithError("unexpected hit");
  });
}

// The record walks themselves, for comparison with the lists built on them.
void BM_WalkAllHeaders(benchmark::State& state) {
  Measure(state, {"seikyuu1.db"}, [&] {
    auto f = vm::OpenDataFile("seikyuu1.db", vm::OpenMode::ReadOnly);
    int64_t n = 0;
    vm::WalkRecords<vm::DataRec>(*f, 0, &vm::SEQ1_READ_Rec, [&](int64_t, const vm::DataRec&) { return ++n, true; });
    benchmark::DoNotOptimize(n);
  });
}

// Every line as the walks over seikyuu2.db read them: numbers decoded, texts seen in the read.
void BM_WalkAllLines(benchmark::State& state) {
  Measure(state, {"seikyuu2.db"}, [&] {
    auto f = vm::OpenDataFile("seikyuu2.db", vm::OpenMode::ReadOnly);
    int64_t n = 0;
    vm::WalkLineViews(*f, 0, [&](int64_t, const vm::SeqRec&, const vm::SeqRecTexts& t) {
      n += static_cast<int64_t>(t[vm::SeqRecText::ItemName].size());
      return true;
    });
    benchmark::DoNotOptimize(n);
  });
}

VM_BENCH(BM_StartupLargestSlipNo);
VM_BENCH(BM_LoadSlip);
VM_BENCH(BM_SalesListWalk);
VM_BENCH(BM_SalesList);
VM_BENCH(BM_CustomerHistory);
VM_BENCH(BM_ItemNameSearch);
VM_BENCH(BM_SlipNameSearch);
VM_BENCH(BM_WalkAllHeaders);
VM_BENCH(BM_WalkAllLines);
// The saves grow the files: they run last so the walks above measure the generated database.
VM_BENCH(BM_SaveSlipOverwrite);
VM_BENCH(BM_SaveSlipNew);
VM_BENCH(BM_SaveSlipWithoutLines);
VM_BENCH(BM_RegisterCustomer);
VM_BENCH(BM_CorrectPayment);
VM_BENCH(BM_NewPayment);
VM_BENCH(BM_NewPaymentFirstOfSession);
VM_BENCH(BM_SaveSlipNewOverZeroTail);
VM_BENCH(BM_RegisterCustomerOverZeroTail);
VM_BENCH(BM_NewPaymentOverZeroTail);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // The program's own application object: every event goes through its guard, as in the program.
  vm::GuardedApplication app(argc, argv);
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--first-click=", 14) == 0) return vm::bench::RunFirstClick(argc, argv);
    else if (std::strncmp(argv[i], "--churn=", 8) == 0) return vm::bench::RunChurn(argc, argv);
  vm::bench::GenOptions opt;
  std::string keep;
  std::vector<char*> rest;
  int payments = -1;
  for (int i = 0; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--slips=", 0) == 0) opt.slips = std::stoi(a.substr(8));
    else if (a.rfind("--payments=", 0) == 0) payments = std::stoi(a.substr(11));
    else if (a.rfind("--seed=", 0) == 0) opt.seed = static_cast<uint32_t>(std::stoul(a.substr(7)));
    else if (a.rfind("--keep=", 0) == 0) keep = a.substr(7);
    else if (a == "--cold") gCold = true;
    else rest.push_back(argv[i]);
  }
  // Payments grow with the slips (one for every two) unless told otherwise, so a smaller
  // database is the larger one scaled down.
  opt.payments = payments >= 0 ? payments : opt.slips / 2;
  QTemporaryDir tmp;
  const fs::path dir = keep.empty() ? fs::path(tmp.path().toStdString()) : fs::path(keep);
  const auto t0 = Clock::now();
  gOptions = opt;
  gStats = vm::bench::GenerateDatabase(dir, opt);
  std::fprintf(stderr, "generated %d slips (%lld versions, %lld lines), seed %u, in %.1f s into %s\n",
               gStats.liveSlips, static_cast<long long>(gStats.slipVersions),
               static_cast<long long>(gStats.lineRecords), opt.seed, Seconds(Clock::now() - t0),
               dir.string().c_str());
  for (const auto& [name, bytes] : gStats.fileBytes)
    std::fprintf(stderr, "  %-12s %10lld bytes\n", name.c_str(), static_cast<long long>(bytes));
  std::fprintf(stderr, "  history customer %d with %d slips\n", gStats.busiestCustomer, gStats.busiestCustomerSlips);
  std::fprintf(stderr, "  statement customer %d month %d with %d slips\n", gStats.busiestCustomer, gStats.busiestMonth,
               gStats.busiestMonthSlips);
  vm::SetProgramFolder(dir);
  vm::ScriptedDialogs boxes;  // answers Yes to the overwrite question; no box shows

  int n = static_cast<int>(rest.size());
  benchmark::Initialize(&n, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  vm::RemoveUnderscoreCopies();
  if (!boxes.boxes.empty() && boxes.boxes.size() < 5)
    for (const std::string& t : boxes.texts()) std::fprintf(stderr, "box: %s\n", t.c_str());
  return 0;
}
