// The first click of a program just started, as its user waits for it: each run is a new
// process (this program started again with --first-click=NAME on the database of the run), so
// no earlier list has warmed its memory. The process starts as the program does (the main
// window shown), opens the window through the main window's button, sets it up as the user
// would, and times the click from the button to the grid painted on the (offscreen) screen.
// Beside the time: the CPU time and page faults of the click (what the load of other processes
// does not change), the process's peak memory (VmHWM) after the click, and what it holds once
// the window has closed against what it held before it opened (VmRSS).
// The same child also idles: started as the program, left a minute in its event loop with no
// window busy while another process churns folders beside the program folder, it reports the CPU
// it spent meanwhile. And it clicks 売上一覧 and 担当者集計 in turn in one lists window, each
// click as its user makes it (BM_StaffAgainstSalesList).
#include <QApplication>
#include <QDateEdit>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_ZERO_STATS
#define CALLGRIND_DUMP_STATS_AT(name)
#endif

#include "app/datawindows_app.h"
#include "app/entry.h"
#include "benchutil.h"
#include "billing/billingwindow.h"
#include "painted.h"
#include "payments/ledgerwindow.h"
#include "payments/paymentwindow.h"
#include "platform/gridview.h"
#include "platform/scripted_dialogs.h"
#include "preview/previewwindow.h"
#include "receipts/receiptcommands.h"
#include "reports/listswindow.h"
#include "reports/yearlywindow.h"
#include "slipentry/mainwindow.h"

namespace vm::bench {

namespace {

// What the child was told on its command line.
struct ChildArgs {
  std::string which;
  std::string folder;
  int32_t customer = 0;  // the busiest customer
  int month = 0;         // its busiest statement month
  int rounds = 5;        // of the clicks in turn
  bool cold = false;
};

// The figures of one first click; memory in kB.
struct Figures {
  double ms = 0, cpuMs = 0;
  int64_t faults = 0, startKb = 0, beforeKb = 0, peakKb = 0, afterKb = 0;
  int rows = 0;
  std::map<std::string, double> more;  // a measurement's figures of its own
};

// The program started in this process, and the click measured in it.
class FirstClick {
 public:
  explicit FirstClick(const ChildArgs& a) : args_(a) {}

  const ChildArgs& args() const { return args_; }
  TVELMORAN& main() { return *main_; }
  Figures& figures() { return f_; }

  // The program's start: the main window (and the hidden preview window) as the entry makes
  // them, shown and painted.
  bool start() {
    RegisterReceiptCommands();
    RegisterDataWindows();
    UseJapaneseQtTexts();
    main_ = std::make_unique<TVELMORAN>();
    preview_ = std::make_unique<TPREV>();
    if (!UntilPainted(main_.get(), [&] { main_->show(); })) return false;
    Idle();
    f_.startKb = ProcStatusKb("VmRSS:");
    return true;
  }

  // Times act from the click to the painted viewport of view; rows counts the list after.
  bool click(GridView* view, const std::function<void()>& act, const std::function<int()>& rows) {
    if (args_.cold) DropCache(kDataFiles);
    const bool painted = measured([&] { return UntilPainted(view->viewport(), act); });
    f_.rows = rows();
    if (!painted) std::fprintf(stderr, "first click %s: the grid was never painted\n", args_.which.c_str());
    return painted;
  }

  // Leaves the program in its event loop for span, as it waits for its user; the figures are
  // those of the span.
  bool idleFor(std::chrono::milliseconds span) {
    return measured([&] {
      QEventLoop loop;
      QTimer::singleShot(span, &loop, &QEventLoop::quit);
      loop.exec();
      return true;
    });
  }

  // Opens window W with the main window's button, as the program does (the window made, shown
  // and released when it closes), and runs use in it once it is painted; then the user closes
  // it. The memory before the button and after the window is gone go into the figures.
  template <class W>
  bool inWindow(QToolButton* opener, const std::function<bool(W&)>& use) {
    bool ok = false;
    main_->RunModal = [&](QDialog& d) {
      d.setWindowModality(Qt::ApplicationModal);  // as exec() shows it
      if (UntilPainted(&d, [&] { d.show(); })) {
        Idle();
        ok = use(static_cast<W&>(d));
      }
      d.close();
    };
    f_.beforeKb = ProcStatusKb("VmRSS:");
    opener->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Idle();
    f_.afterKb = ProcStatusKb("VmRSS:");
    return ok;
  }

 private:
  // Runs act; its time, CPU time and page faults, and the peak memory after it, go into the
  // figures.
  template <class Act>
  bool measured(Act&& act) {
    const int64_t faults = MinorFaults();
    const double cpu = CpuSeconds();
    const auto t0 = Clock::now();
    const bool ok = act();
    f_.ms = Seconds(Clock::now() - t0) * 1e3;
    f_.cpuMs = (CpuSeconds() - cpu) * 1e3;
    f_.faults = MinorFaults() - faults;
    f_.peakKb = ProcStatusKb("VmHWM:");
    return ok;
  }

  ChildArgs args_;
  std::unique_ptr<TVELMORAN> main_;
  std::unique_ptr<TPREV> preview_;
  Figures f_;
};

const std::vector<std::string> kSalesFiles = {"seikyuu2.db", "main.idx", "seikyuu1.db"};

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// 売上一覧 and 担当者集計 clicked in turn in the lists window, as its user compares the totals with
// the list they total: each click's time, its CPU time on the main thread and on the other threads
// (its workers), the medians of the rounds after one round not measured. Each click is the user's:
// the button pressed and released with the mouse, counted until the grid is painted and the
// events the click left are through. Under callgrind (--separate-threads=yes, and
// --trace-children=yes when the benchmark starts this process) each measured click is dumped on
// its own as "sales" or "staff": its instructions per thread.
bool ClicksInTurn(FirstClick& c, reports::TSYUUKEI2& w) {
  struct Click {
    const char* name;
    QToolButton* button;
    std::vector<double> ms, mainMs, workersMs;
  };
  Click clicks[] = {{"sales", w.URI_BTN, {}, {}, {}}, {"staff", w.TAN_BTN, {}, {}, {}}};
  bool painted = true;
  auto click = [&](Click& k) { painted = UserClick(k.button, w.SG1View->viewport()) && painted; };
  for (Click& k : clicks) click(k);
  for (int round = 0; round < c.args().rounds; ++round)
    for (Click& k : clicks) {
      if (c.args().cold) DropCache(kSalesFiles);
      CALLGRIND_ZERO_STATS;
      const double main = ThreadCpuSeconds(), all = CpuSeconds();
      const auto t0 = Clock::now();
      click(k);
      const double ms = Seconds(Clock::now() - t0) * 1e3;
      const double mainMs = (ThreadCpuSeconds() - main) * 1e3, allMs = (CpuSeconds() - all) * 1e3;
      CALLGRIND_DUMP_STATS_AT(k.name);
      k.ms.push_back(ms);
      k.mainMs.push_back(mainMs);
      k.workersMs.push_back(allMs - mainMs);
    }
  Figures& f = c.figures();
  for (const Click& k : clicks) {
    const std::string n = k.name;
    f.more[n + "_ms"] = Median(k.ms);
    f.more[n + "_main_ms"] = Median(k.mainMs);
    f.more[n + "_workers_ms"] = Median(k.workersMs);
  }
  const Click &sales = clicks[0], &staff = clicks[1];
  f.ms = Median(staff.ms);
  f.cpuMs = Median(staff.mainMs) + Median(staff.workersMs);
  if (Median(sales.mainMs) > 0) f.more["main_x"] = Median(staff.mainMs) / Median(sales.mainMs);
  f.rows = w.SG1.rowCount();
  if (!painted) std::fprintf(stderr, "clicks in turn: the grid was never painted\n");
  return painted;
}

// One first click: what the process does once started, and the files the parent reads
// sequentially before it for comparison.
struct FirstCase {
  const char* which;
  std::vector<std::string> files;
  std::function<bool(FirstClick&)> run;
};

// The lists window over both fiscal years: the click of one of its mode buttons.
FirstCase ListsClick(const char* which, std::vector<std::string> files, QToolButton* reports::TSYUUKEI2::*button) {
  return {which, std::move(files), [button](FirstClick& c) {
            return c.inWindow<reports::TSYUUKEI2>(c.main().SpeedButton19, [&](reports::TSYUUKEI2& w) {
              w.SetPeriod(kFirstDay, kLastDay);
              return c.click(w.SG1View, [&] { (w.*button)->click(); }, [&] { return w.SG1.rowCount(); });
            });
          }};
}

// The payment window over both fiscal years.
FirstCase PaymentClick(const char* which, void (TNYUKIN::*act)()) {
  return {which, {"nyuukin.db"}, [act](FirstClick& c) {
            return c.inWindow<TNYUKIN>(c.main().SpeedButton29, [&](TNYUKIN& w) {
              w.DTP1->setDate(toQDate(kFirstDay));
              w.DTP2->setDate(toQDate(kLastDay));
              return c.click(w.SG1View, [&] { (w.*act)(); }, [&] { return w.SG1.rowCount(); });
            });
          }};
}

const std::vector<FirstCase>& Cases() {
  static const std::vector<FirstCase> cases = {
      // 一覧 of the main window: the slip list built at its first showing.
      {"SalesList", {"main.idx", "seikyuu1.db"},
       [](FirstClick& c) {
         TVELMORAN& m = c.main();
         c.figures().beforeKb = ProcStatusKb("VmRSS:");
         const bool ok = c.click(m.SGGView, [&] { m.SpeedButton45->click(); }, [&] { return m.SGG.rowCount(); });
         Idle();
         c.figures().afterKb = ProcStatusKb("VmRSS:");  // the list stays for the session
         return ok;
       }},
      ListsClick("PeriodSalesList", kSalesFiles, &reports::TSYUUKEI2::URI_BTN),
      ListsClick("StaffTotals", kSalesFiles, &reports::TSYUUKEI2::TAN_BTN),
      ListsClick("ListsPaymentList", {"nyuukin.db"}, &reports::TSYUUKEI2::NEW_BTN),
      PaymentClick("PaymentList", &TNYUKIN::ReadList),
      PaymentClick("PaymentTotals", &TNYUKIN::SpeedButton16Click),
      // The ledger of the busiest customer, picked first in the window.
      {"Ledger", {"seikyuu1.db", "seikyuu2.db", "nyuukin.db"},
       [](FirstClick& c) {
         return c.inWindow<TMOTO>(c.main().SpeedButton14, [&](TMOTO& w) {
           bool found = false;
           const bool ok = c.click(
               w.SG1View, [&] { found = w.DATA_YOMIKOMI(c.args().customer); }, [&] { return w.SG1.rowCount(); });
           return ok && found;
         });
       }},
      // The statement of the busiest customer's busiest month: the month button, then the
      // customer picked.
      {"Statement", {"main.idx", "nyuukin.db"},
       [](FirstClick& c) {
         return c.inWindow<TSEQ>(c.main().SpeedButton111, [&](TSEQ& w) {
           w.SP[static_cast<size_t>(c.args().month - 1)]->click();
           const bool ok = c.click(
               w.SG0View, [&] { w.SEQ_KEISAN(std::to_string(c.args().customer)); }, [&] { return StatementRows(w); });
           return ok && c.figures().rows > 0;
         });
       }},
      // The program idle for a minute (while folders beside it change, see BM_IdleBesideChurn),
      // once what its start left to do (threads winding down, the first paints) is done.
      {"IdleBesideChurn", {},
       [](FirstClick& c) { return c.idleFor(std::chrono::seconds(5)) && c.idleFor(std::chrono::seconds(60)); }},
      // 売上一覧 and 担当者集計 in turn in one lists window over both fiscal years.
      {"StaffAgainstSalesList", kSalesFiles,
       [](FirstClick& c) {
         return c.inWindow<reports::TSYUUKEI2>(c.main().SpeedButton19, [&](reports::TSYUUKEI2& w) {
           w.SetPeriod(kFirstDay, kLastDay);
           return ClicksInTurn(c, w);
         });
       }},
      // F5 集計 of the yearly window: the first fiscal year's table of every customer.
      {"YearlyTable", {"seikyuu1.db", "nyuukin.db", "kokyaku.db"},
       [](FirstClick& c) {
         return c.inWindow<reports::TSYUUKEI>(c.main().SpeedButton13, [&](reports::TSYUUKEI& w) {
           return c.click(w.SG1View, [&] { w.SpeedButton2->click(); }, [&] { return w.SG1.rowCount(); });
         });
       }},
  };
  return cases;
}

const FirstCase* CaseNamed(const std::string& which) {
  for (const FirstCase& c : Cases())
    if (which == c.which) return &c;
  return nullptr;
}

// Runs the child for one measurement and reads its figures ("key=value" after "first-click").
bool RunChild(const FirstCase& c, std::map<std::string, double>& got, const QStringList& more = {}) {
  QProcess p;
  QStringList args = {QString::fromStdString(std::string("--first-click=") + c.which),
                      QString::fromStdString("--folder=" + ProgramFolder().string()),
                      QString::fromStdString("--customer=" + std::to_string(gStats.busiestCustomer)),
                      QString::fromStdString("--month=" + std::to_string(gStats.busiestMonth))};
  args << more;
  if (gCold) args << QStringLiteral("--cold");
  p.start(QCoreApplication::applicationFilePath(), args);
  const bool finished = p.waitForFinished(-1);
  // What the child said, but for the offscreen platform's notes on every start.
  for (const QByteArray& line : p.readAllStandardError().split('\n'))
    if (!line.isEmpty() && !line.contains("propagateSizeHints") && !line.contains("XDG_RUNTIME_DIR"))
      std::fprintf(stderr, "%s\n", line.constData());
  if (!finished || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return false;
  const QStringList words = QString::fromUtf8(p.readAllStandardOutput()).simplified().split(' ');
  if (words.value(0) != QStringLiteral("first-click")) return false;
  for (const QString& w : words.mid(1)) {
    const qsizetype eq = w.indexOf('=');
    if (eq > 0) got[w.left(eq).toStdString()] = w.mid(eq + 1).toDouble();
  }
  return got.count("ms") != 0;
}

// One new process per iteration; the time is the click's, the memory the process's.
void MeasureFirst(benchmark::State& state, const char* which) {
  const FirstCase* c = CaseNamed(which);
  RunSums sums;
  double peakKb = 0, keptKb = 0, rows = 0;
  for (auto _ : state) {
    if (!c->files.empty()) sums.seq += SequentialSeconds(c->files);
    std::map<std::string, double> got;
    if (!RunChild(*c, got)) {
      state.SkipWithError("the first-click process failed");
      return;
    }
    state.SetIterationTime(got["ms"] / 1e3);
    sums.seconds += got["ms"] / 1e3;
    sums.cpu += got["cpu_ms"] / 1e3;
    sums.faults += static_cast<int64_t>(got["faults"]);
    peakKb = std::max(peakKb, got["peak_kb"]);
    keptKb += got["after_kb"] - got["before_kb"];
    rows = got["rows"];
  }
  sums.report(state, c->files);
  state.counters["peak_MB"] = peakKb / 1024;
  state.counters["kept_MB"] = keptKb / 1024 / static_cast<double>(state.iterations());
  state.counters["rows"] = rows;
}

#define VM_FIRST(name)                                                \
  void BM_First##name(benchmark::State& state) { MeasureFirst(state, #name); } \
  BENCHMARK(BM_First##name)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)

// How long the churn goes on at most: the child's start and its idle minute, with room.
constexpr int kChurnSeconds = 100;

// The program idle for a minute, its main window shown and no window busy, while another process
// churns folders beside its program folder (made, written into and removed, in the folder that
// holds the program folder): the CPU the program spends meanwhile.
void BM_IdleBesideChurn(benchmark::State& state) {
  const FirstCase* c = CaseNamed("IdleBesideChurn");
  const std::string beside = ProgramFolder().string() + "-churn";
  RunSums sums;
  double changes = 0;
  for (auto _ : state) {
    QProcess churn;
    churn.start(QCoreApplication::applicationFilePath(),
                {QString::fromStdString("--churn=" + beside), QStringLiteral("--churn-seconds=%1").arg(kChurnSeconds)});
    if (!churn.waitForStarted()) {
      state.SkipWithError("the churning process did not start");
      return;
    }
    std::map<std::string, double> got;
    const bool ok = RunChild(*c, got);
    churn.terminate();
    churn.waitForFinished();
    for (int i = 0; i < 8; ++i) {
      std::error_code ec;
      fs::remove_all(beside + "-" + std::to_string(i), ec);
    }
    if (!ok) {
      state.SkipWithError("the idle process failed");
      return;
    }
    // "changes=N seconds=S"
    const QStringList said = QString::fromUtf8(churn.readAllStandardOutput()).simplified().split(' ');
    const double seconds = said.value(1).section('=', 1).toDouble();
    if (seconds > 0) changes += said.value(0).section('=', 1).toDouble() / seconds;
    state.SetIterationTime(got["ms"] / 1e3);
    sums.seconds += got["ms"] / 1e3;
    sums.cpu += got["cpu_ms"] / 1e3;
    sums.faults += static_cast<int64_t>(got["faults"]);
  }
  sums.report(state, {});
  state.counters["cpu_pct"] = sums.seconds > 0 ? sums.cpu / sums.seconds * 100 : 0;
  // Folder changes a second the churn made, about (counted over its whole run).
  state.counters["changes_per_s"] = changes / static_cast<double>(state.iterations());
}
BENCHMARK(BM_IdleBesideChurn)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// 売上一覧 and 担当者集計 clicked in turn in one lists window of a program started for them
// (ClicksInTurn), state.range(0) rounds: the medians of each click's time and CPU time on the main
// thread and on the workers, and the ratio of their main threads' CPU times.
void BM_StaffAgainstSalesList(benchmark::State& state) {
  const FirstCase* c = CaseNamed("StaffAgainstSalesList");
  for (auto _ : state) {
    std::map<std::string, double> got;
    if (!RunChild(*c, got, {QStringLiteral("--rounds=%1").arg(state.range(0))})) {
      state.SkipWithError("the clicking process failed");
      return;
    }
    state.SetIterationTime(got["staff_ms"] / 1e3);
    for (const char* k : {"sales_ms", "sales_main_ms", "sales_workers_ms", "staff_ms", "staff_main_ms",
                          "staff_workers_ms", "main_x", "rows"})
      state.counters[k] = got[k];
    state.counters["ms"] = got["ms"];
    state.counters["cpu_ms"] = got["cpu_ms"];
  }
}
BENCHMARK(BM_StaffAgainstSalesList)->Arg(5)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

VM_FIRST(SalesList);
VM_FIRST(PeriodSalesList);
VM_FIRST(StaffTotals);
VM_FIRST(ListsPaymentList);
VM_FIRST(PaymentList);
VM_FIRST(PaymentTotals);
VM_FIRST(Ledger);
VM_FIRST(Statement);
VM_FIRST(YearlyTable);

}  // namespace

int RunChurn(int argc, char** argv) {
  std::string base;
  int seconds = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--churn=", 0) == 0) base = a.substr(8);
    else if (a.rfind("--churn-seconds=", 0) == 0) seconds = std::atoi(a.c_str() + 16);
  }
  if (base.empty() || seconds <= 0 || seconds > 600) {
    std::fprintf(stderr, "churn: a folder and a time of 1 to 600 seconds are wanted\n");
    return 2;
  }
  // Each round makes a folder beside the others, writes a file into it and removes both: three
  // changes to the folders around the program, every millisecond or so, until the time is up or
  // the process is told to end.
  static std::atomic<bool> stop{false};
  std::signal(SIGTERM, [](int) { stop = true; });
  const auto start = Clock::now();
  const auto end = start + std::chrono::seconds(seconds);
  long long changes = 0;
  for (unsigned i = 0; !stop && Clock::now() < end; ++i) {
    const fs::path d = base + "-" + std::to_string(i % 8);
    std::error_code ec;
    fs::create_directory(d, ec);
    std::ofstream(d / "churn.txt") << i;
    fs::remove_all(d, ec);
    changes += 3;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::printf("changes=%lld seconds=%.1f\n", changes, Seconds(Clock::now() - start));
  std::fflush(stdout);
  return 0;
}

int RunFirstClick(int argc, char** argv) {
  ChildArgs a;
  for (int i = 1; i < argc; ++i) {
    const std::string s = argv[i];
    auto value = [&](const char* key) -> const char* {
      const size_t n = std::strlen(key);
      return s.compare(0, n, key) == 0 ? argv[i] + n : nullptr;
    };
    if (const char* v = value("--first-click=")) a.which = v;
    else if (const char* v = value("--folder=")) a.folder = v;
    else if (const char* v = value("--customer=")) a.customer = std::atoi(v);
    else if (const char* v = value("--month=")) a.month = std::atoi(v);
    else if (const char* v = value("--rounds=")) a.rounds = std::atoi(v);
    else if (s == "--cold") gCold = a.cold = true;
  }
  const FirstCase* c = CaseNamed(a.which);
  if (!c || a.folder.empty() || a.month < 1 || a.month > 12) {
    std::fprintf(stderr, "first click: unknown measurement or missing arguments\n");
    return 2;
  }
  SetProgramFolder(a.folder);
  ScriptedDialogs boxes;  // no box waits for a user; any shown is told below
  FirstClick run(a);
  const bool ok = run.start() && c->run(run);
  for (const std::string& t : boxes.texts()) std::fprintf(stderr, "first click %s: box: %s\n", a.which.c_str(), t.c_str());
  if (!ok) return 1;
  const Figures& f = run.figures();
  std::printf("first-click ms=%.3f cpu_ms=%.3f faults=%lld rows=%d start_kb=%lld before_kb=%lld peak_kb=%lld after_kb=%lld",
              f.ms, f.cpuMs, static_cast<long long>(f.faults), f.rows, static_cast<long long>(f.startKb),
              static_cast<long long>(f.beforeKb), static_cast<long long>(f.peakKb), static_cast<long long>(f.afterKb));
  for (const auto& [key, value] : f.more) std::printf(" %s=%.4f", key.c_str(), value);
  std::printf("\n");
  std::fflush(stdout);
  return 0;
}

}  // namespace vm::bench
