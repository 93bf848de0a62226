// The grid's text store under random changes of every kind (support/grid_changes.h), read back
// after each as a plain table of strings (cell by cell, one row chosen whole as well); a
// difference aborts. The first byte chooses whether
// rows made when read are among the changes; each following byte (two for a choice among more
// than 256) makes one choice.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/grid_changes.h"

namespace {

class Choices {
 public:
  Choices(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  // A choice among n (0 .. n - 1); 0 once the input is used up.
  int below(int n) {
    unsigned v = next();
    if (n > 256) v = v << 8 | next();
    return static_cast<int>(v % static_cast<unsigned>(n));
  }
  bool done() const { return at_ >= size_; }

 private:
  unsigned next() { return at_ < size_ ? data_[at_++] : 0u; }
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

void Fail(int step, const std::string& what) {
  std::fprintf(stderr, "step %d: %s\n", step, what.c_str());
  std::abort();
}

}  // namespace

// Every change writes rows into blocks of their own (this build takes each from malloc), so the
// sanitizer's allocator frees and reuses memory all the time: giving it back to the system every
// few seconds, and faulting it in again, took up to a third of the time on a busy machine (each
// time a TLB flush on every processor). It is kept instead; nothing the sanitizer checks
// depends on it.
extern "C" const char* __asan_default_options() { return "allocator_release_to_os_interval_ms=-1"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  vm::test::GridChanges changes(data[0] & 1);
  Choices choices(data + 1, size - 1);
  auto below = [&](int n) { return choices.below(n); };
  // A bound on the steps keeps the longest inputs quick.
  for (int step = 0; step < 2000 && !choices.done(); ++step) {
    std::string wrong = changes.change(below);
    if (wrong.empty()) wrong = changes.check(below, false);
    if (!wrong.empty()) Fail(step, wrong);
  }
  const std::string wrong = vm::test::GridDifference(changes.grid(), changes.table());
  if (!wrong.empty()) Fail(-1, wrong);
  return 0;
}
