// Storage for the large arrays of the lists: the cells of a grid of hundreds of thousands of
// rows, the lines of a period. A block of 2 MiB or more is mapped on its own and asked to be
// backed by huge pages, so filling it costs one page fault per 2 MiB instead of one per 4 KiB
// (on a virtual machine a fault can cost tens of microseconds); smaller blocks come from the
// heap.
#pragma once
#include <cstddef>
#include <new>
#include <vector>

namespace vm {

void* BulkAllocate(std::size_t bytes);
void BulkFree(void* p, std::size_t bytes) noexcept;
// Writes a zero into every page of [p, p + bytes) from a few threads at once, for a caller about
// to fill the whole range. A page never used before is cleared (and, on a virtual machine, backed
// by the host) in the thread that first writes it, which for a few hundred MiB takes a single
// thread most of a second; several cores do it several times faster. Ranges under 64 MiB are
// left to the caller.
void PrefaultInParallel(void* p, std::size_t bytes);

template <class T>
struct BulkAllocator {
  using value_type = T;
  BulkAllocator() noexcept = default;
  template <class U>
  BulkAllocator(const BulkAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(BulkAllocate(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept { BulkFree(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const BulkAllocator<U>&) const noexcept {
    return true;
  }
};

template <class T>
using BulkVector = std::vector<T, BulkAllocator<T>>;

}  // namespace vm
