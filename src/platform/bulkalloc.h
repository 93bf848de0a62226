// Storage for the large arrays of the lists: the texts of a grid of hundreds of thousands of
// rows, the lines of a period. A block of 64 KiB or more is mapped on its own and unmapped when
// freed, so a list's memory goes back to the system as soon as the list is gone, whatever else
// the heap holds; its pages are made ready when it is mapped, for a caller that fills it. Only
// the last freed block of each of a few sizes, 12 MiB in all, stays mapped for the next block of
// its size. Smaller blocks come from the heap.
//
// In the sanitizer builds (VELMORAN_BULK_FROM_MALLOC, set by CMake) every block is a malloc of its
// own, freed at once: AddressSanitizer then sees an access past a block's end or after it was
// freed, which a mapping (whole pages, kept for reuse) would let pass. Storage that hands out
// parts of its blocks takes each part as a block of its own in those builds, so that an overflow
// from one part into the next shows; room it keeps beyond what a part or buffer holds is marked
// unused (MarkUnusedBytes), so an access there is reported too.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>
#include <utility>
#include <new>
#include <vector>

#if defined(VELMORAN_BULK_FROM_MALLOC)
#include <sanitizer/asan_interface.h>
#endif

namespace vm {

#if defined(VELMORAN_BULK_FROM_MALLOC)
inline constexpr bool kBulkBlocksFromMalloc = true;
#else
inline constexpr bool kBulkBlocksFromMalloc = false;
#endif

// The bytes [p, p + n) of a block hold nothing (an access is a fault AddressSanitizer reports),
// or hold something again. Nothing outside the sanitizer builds.
inline void MarkUnusedBytes([[maybe_unused]] const void* p, [[maybe_unused]] std::size_t n) {
#if defined(VELMORAN_BULK_FROM_MALLOC)
  ASAN_POISON_MEMORY_REGION(p, n);
#endif
}
inline void MarkUsedBytes([[maybe_unused]] const void* p, [[maybe_unused]] std::size_t n) {
#if defined(VELMORAN_BULK_FROM_MALLOC)
  ASAN_UNPOISON_MEMORY_REGION(p, n);
#endif
}

void* BulkAllocate(std::size_t bytes);
// The bytes a block asked for with `bytes` holds: a mapped block fills its last page.
std::size_t BulkSize(std::size_t bytes);
void BulkFree(void* p, std::size_t bytes) noexcept;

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

// Bytes appended one text after another in bulk storage, each text copied whole (a BulkVector of
// char copies an inserted range a byte at a time).
class BulkBytes {
 public:
  BulkBytes() = default;
  BulkBytes(BulkBytes&& o) noexcept
      : data_(std::exchange(o.data_, nullptr)), size_(std::exchange(o.size_, 0)), room_(std::exchange(o.room_, 0)) {}
  BulkBytes& operator=(BulkBytes&& o) noexcept {
    std::swap(data_, o.data_);
    std::swap(size_, o.size_);
    std::swap(room_, o.room_);
    return *this;
  }
  ~BulkBytes() {
    if (data_) BulkFree(data_, room_);
  }
  const char* data() const { return data_; }
  std::size_t size() const { return size_; }
  void reserve(std::size_t n) {
    if (n <= room_) return;
    char* p = static_cast<char*>(BulkAllocate(n));
    if (size_) std::memcpy(p, data_, size_);
    if (data_) BulkFree(data_, room_);
    data_ = p;
    room_ = n;
    MarkUnusedBytes(data_ + size_, room_ - size_);
  }
  void append(std::string_view t) {
    if (t.size() > room_ - size_) reserve(std::max(room_ * 2, size_ + t.size()));
    if (!t.empty()) {
      MarkUsedBytes(data_ + size_, t.size());
      std::memcpy(data_ + size_, t.data(), t.size());
    }
    size_ += t.size();
  }

 private:
  char* data_ = nullptr;
  std::size_t size_ = 0, room_ = 0;
};

}  // namespace vm
