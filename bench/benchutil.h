// What the benchmark files share: the statistics of the generated database, the sequential
// read they are compared with, and the measuring loop.
#pragma once
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dbgen.h"
#include "platform/paths.h"

namespace vm::bench {

extern GenStats gStats;
// --cold: the pages of the files are dropped from the cache before every run and every
// sequential read, so both read from the disk.
extern bool gCold;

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

// The plain sequential read of whole files: read() into a 1 MiB buffer, best of three.
inline double SequentialSeconds(const std::vector<std::string>& names) {
  static std::vector<char> buf(1 << 20);
  double best = 1e9;
  for (int round = 0; round < 3; ++round) {
    if (gCold) DropCache(names);
    const auto t0 = Clock::now();
    for (const std::string& n : names) {
      const int fd = ::open(vm::ProgramFile(n).c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) continue;
      while (::read(fd, buf.data(), buf.size()) > 0) {
      }
      ::close(fd);
    }
    best = std::min(best, Seconds(Clock::now() - t0));
  }
  return best;
}

// Runs op once per iteration and reports milliseconds per run and the ratio to reading files;
// `untimed` runs after each run outside the measurement (to throw away what a run made).
inline void Measure(benchmark::State& state, const std::vector<std::string>& files, const std::function<void()>& op,
                    const std::function<void()>& untimed = {}) {
  const double seq = files.empty() ? 0 : SequentialSeconds(files);
  double total = 0;
  for (auto _ : state) {
    if (gCold) DropCache(files);
    const auto t0 = Clock::now();
    op();
    total += Seconds(Clock::now() - t0);
    if (untimed) untimed();
  }
  const double per = total / static_cast<double>(state.iterations());
  state.counters["ms"] = per * 1e3;
  if (!files.empty()) {
    int64_t bytes = 0;
    for (const std::string& f : files) bytes += gStats.fileBytes[f];
    state.counters["seq_ms"] = seq * 1e3;
    state.counters["x_seq"] = per / seq;
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
  }
}

#define VM_BENCH(fn) BENCHMARK(fn)->Unit(benchmark::kMillisecond)->UseRealTime()

}  // namespace vm::bench
