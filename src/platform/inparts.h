// Work split over a few threads.
#pragma once
#include <algorithm>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace vm {

// Runs work(begin, end) over 0 .. n in up to four parts at once (one part when n is below
// `fewest`), the calling thread taking the first; no part is empty, as a thread started for
// nothing costs more than most parts' work (n = 0 is one empty part). A part's exception is
// thrown again once every part has ended.
template <class Work>
void InParts(std::size_t n, std::size_t fewest, Work&& work) {
  const std::size_t parts =
      n < fewest ? 1 : std::clamp<std::size_t>(std::min<std::size_t>(std::thread::hardware_concurrency(), n), 1, 4);
  std::vector<std::exception_ptr> errors(parts);
  std::vector<std::thread> threads;
  std::size_t inline_from = parts;  // parts no thread could be started for run here
  for (std::size_t k = 1; k < parts; ++k) {
    try {
      threads.emplace_back([&, k] {
        try {
          work(n * k / parts, n * (k + 1) / parts);
        } catch (...) {
          errors[k] = std::current_exception();
        }
      });
    } catch (...) {
      inline_from = k;
      break;
    }
  }
  for (std::size_t k = 0; k < parts; ++k) {
    if (k != 0 && k < inline_from) continue;
    try {
      work(n * k / parts, n * (k + 1) / parts);
    } catch (...) {
      errors[k] = std::current_exception();
    }
  }
  for (std::thread& t : threads) t.join();
  for (const std::exception_ptr& e : errors)
    if (e) std::rethrow_exception(e);
}

// InParts where each part gives a result, work(begin, end) -> Result: the results in the order
// of the parts (one result when n is below `fewest`).
template <class Result, class Work>
std::vector<Result> InPartsResults(std::size_t n, std::size_t fewest, Work&& work) {
  std::vector<std::pair<std::size_t, Result>> got;
  std::mutex lock;
  InParts(n, fewest, [&](std::size_t begin, std::size_t end) {
    Result r = work(begin, end);
    std::lock_guard<std::mutex> hold(lock);
    got.emplace_back(begin, std::move(r));
  });
  std::sort(got.begin(), got.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Result> results;
  results.reserve(got.size());
  for (auto& [begin, r] : got) results.push_back(std::move(r));
  return results;
}

}  // namespace vm
