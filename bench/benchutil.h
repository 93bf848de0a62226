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

// Runs op once per iteration and reports milliseconds per run and the ratio to reading files;
// `untimed` runs after each run outside the measurement (to throw away what a run made). The
// files are read sequentially right before each run, so the ratio compares the two under the
// same load of a shared machine: a slow spell slows both.
inline void Measure(benchmark::State& state, const std::vector<std::string>& files, const std::function<void()>& op,
                    const std::function<void()>& untimed = {}) {
  double total = 0, seq = 0;
  for (auto _ : state) {
    if (!files.empty()) seq += SequentialSeconds(files);
    if (gCold) DropCache(files);
    const auto t0 = Clock::now();
    op();
    total += Seconds(Clock::now() - t0);
    if (untimed) untimed();
  }
  const auto runs = static_cast<double>(state.iterations());
  state.counters["ms"] = total / runs * 1e3;
  if (!files.empty()) {
    int64_t bytes = 0;
    for (const std::string& f : files) bytes += gStats.fileBytes[f];
    state.counters["seq_ms"] = seq / runs * 1e3;
    state.counters["x_seq"] = total / seq;
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
  }
}

#define VM_BENCH(fn) BENCHMARK(fn)->Unit(benchmark::kMillisecond)->UseRealTime()

}  // namespace vm::bench
