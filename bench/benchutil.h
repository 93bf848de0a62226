// What the benchmark files share: the statistics of the generated database, the sequential
// read they are compared with, the process's own figures (CPU time, page faults, memory) and
// the measuring loop.
#pragma once
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dbgen.h"
#include "platform/datetime.h"
#include "platform/paths.h"

namespace vm {
class TSEQ;
}

namespace vm::bench {

extern GenStats gStats;
// What the run's database was generated with (--slips, --payments, --seed).
extern GenOptions gOptions;
// --cold: the pages of the files are dropped from the cache before every run and every
// sequential read, so both read from the disk.
extern bool gCold;

// Every date the generator writes lies in these two fiscal years.
inline const vm::DateTime kFirstDay = vm::EncodeDate(2023, 4, 1);
inline const vm::DateTime kLastDay = vm::EncodeDate(2025, 4, 30);

// The data files a click may read.
inline const std::vector<std::string> kDataFiles = {"main.idx",   "seikyuu1.db", "seikyuu2.db",
                                                    "kokyaku.db", "kokyaku.idx", "nyuukin.db"};

inline void DropCache(const std::vector<std::string>& names) {
  for (const std::string& n : names) {
    const int fd = ::open(vm::ProgramFile(n).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
  }
}

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

inline double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The CPU time of every thread of the process: the part of a run that another process on the
// machine does not lengthen (only slows, through the caches).
inline double CpuSeconds() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The CPU time of the calling thread alone: for a click, the main thread's share, the rest of
// the process's being its workers'.
inline double ThreadCpuSeconds() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The page faults the process has taken without a read (fresh pages cleared by the kernel,
// mostly): they count the memory a run touches, whatever the load.
inline int64_t MinorFaults() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return u.ru_minflt;
}

// A figure of /proc/self/status in kB ("VmRSS:", "VmHWM:"), -1 when missing.
inline int64_t ProcStatusKb(const char* key) {
  std::FILE* f = std::fopen("/proc/self/status", "re");
  if (!f) return -1;
  char line[256];
  int64_t kb = -1;
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, key, std::strlen(key)) == 0) {
      kb = std::atoll(line + std::strlen(key));
      break;
    }
  std::fclose(f);
  return kb;
}

// One plain sequential read of whole files: read() into a 1 MiB buffer.
inline double SequentialSeconds(const std::vector<std::string>& names) {
  static std::vector<char> buf(1 << 20);
  if (gCold) DropCache(names);
  const auto t0 = Clock::now();
  for (const std::string& n : names) {
    const int fd = ::open(vm::ProgramFile(n).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    while (::read(fd, buf.data(), buf.size()) > 0) {
    }
    ::close(fd);
  }
  return Seconds(Clock::now() - t0);
}

// The counters of a row: milliseconds, CPU milliseconds and page faults per run and, where the
// run reads files, the sequential read of the same files made right before each run.
struct RunSums {
  double seconds = 0, cpu = 0, seq = 0;
  int64_t faults = 0;
  void report(benchmark::State& state, const std::vector<std::string>& files) const {
    const auto runs = static_cast<double>(state.iterations());
    state.counters["ms"] = seconds / runs * 1e3;
    state.counters["cpu_ms"] = cpu / runs * 1e3;
    state.counters["faults"] = static_cast<double>(faults) / runs;
    if (files.empty()) return;
    int64_t bytes = 0;
    for (const std::string& f : files) bytes += gStats.fileBytes[f];
    state.counters["seq_ms"] = seq / runs * 1e3;
    state.counters["x_seq"] = seconds / seq;
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
  }
};

// Runs op once per iteration and reports milliseconds per run and the ratio to reading files;
// `untimed` runs after each run outside the measurement (to throw away what a run made). The
// files are read sequentially right before each run, so the ratio compares the two under the
// same load of a shared machine: a slow spell slows both.
inline void Measure(benchmark::State& state, const std::vector<std::string>& files, const std::function<void()>& op,
                    const std::function<void()>& untimed = {}) {
  RunSums sums;
  for (auto _ : state) {
    if (!files.empty()) sums.seq += SequentialSeconds(files);
    if (gCold) DropCache(files);
    const int64_t faults = MinorFaults();
    const double cpu = CpuSeconds();
    const auto t0 = Clock::now();
    op();
    sums.seconds += Seconds(Clock::now() - t0);
    sums.cpu += CpuSeconds() - cpu;
    sums.faults += MinorFaults() - faults;
    if (untimed) untimed();
  }
  sums.report(state, files);
}

// The rows of the statement on screen that hold a line.
int StatementRows(const vm::TSEQ& w);

// The first click of a new process (the benchmark program started again with --first-click=NAME
// on the database of this run): main() hands such a run to RunFirstClick, which prints its
// figures on one line.
int RunFirstClick(int argc, char** argv);
// The churn beside the idle program (--churn=BASE --churn-seconds=N): folders named BASE-0 to
// BASE-7 made, written into and removed in turn for at most N seconds; prints how many changes.
int RunChurn(int argc, char** argv);

#define VM_BENCH(fn) BENCHMARK(fn)->Unit(benchmark::kMillisecond)->UseRealTime()

}  // namespace vm::bench
