// Work split over a few threads.
#pragma once
#include <algorithm>
#include <cstddef>
#include <exception>
#include <thread>
#include <vector>

namespace vm {

// Runs work(begin, end) over 0 .. n in up to four parts at once (one part when n is below
// `fewest`), the calling thread taking the first; a part's exception is thrown again once every
// part has ended.
template <class Work>
void InParts(std::size_t n, std::size_t fewest, Work&& work) {
  const std::size_t parts = n < fewest ? 1 : std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 4);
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

}  // namespace vm
