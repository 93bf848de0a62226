#include "platform/bulkalloc.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/inparts.h"

namespace vm {

namespace {
constexpr std::size_t kHuge = std::size_t{2} << 20;
// Freed blocks kept mapped for the next large array, up to this much: the next list of the
// same size then writes into memory the process holds already instead of having every page
// mapped anew (which is what costs on a virtual machine). The largest list (the sales list of
// ten years: a grid of some 300 MiB and its temporaries of some 80 MiB) fits once; kept
// blocks are also given to the kernel to take back when it is short of memory (MADV_FREE),
// so an idle program holds them only while nothing else needs the memory.
constexpr std::size_t kKeptLimit = std::size_t{384} << 20;

std::size_t Mapped(std::size_t bytes) { return (bytes + kHuge - 1) / kHuge * kHuge; }

struct Kept {
  void* p;
  std::size_t size;
};

std::mutex& KeptLock() {
  static std::mutex m;
  return m;
}
// Blocks kept for reuse, and the blocks handed out with the size each was mapped with (a kept
// block may be larger than the request it serves).
std::vector<Kept>& KeptBlocks() {
  static std::vector<Kept> blocks;
  return blocks;
}
std::vector<Kept>& LiveBlocks() {
  static std::vector<Kept> blocks;
  return blocks;
}
std::size_t keptBytes = 0;

void* MapHuge(std::size_t size) {
  // Mapped with one huge page of slack and trimmed to a 2 MiB boundary, where a huge page can
  // stand.
  void* raw = ::mmap(nullptr, size + kHuge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  const auto at = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = (at + kHuge - 1) / kHuge * kHuge;
  if (aligned > at) ::munmap(raw, aligned - at);
  const std::uintptr_t end = aligned + size;
  if (at + size + kHuge > end) ::munmap(reinterpret_cast<void*>(end), at + size + kHuge - end);
  ::madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(aligned);
}
}  // namespace

void* BulkAllocate(std::size_t bytes) {
  if (bytes < kHuge) {
    if (void* p = std::malloc(bytes ? bytes : 1)) return p;
    throw std::bad_alloc();
  }
  const std::size_t size = Mapped(bytes);
  {
    // The smallest kept block that fits and wastes at most as much as it holds; of blocks of one
    // size, the one kept last. A run's arrays are freed in the reverse order of their making,
    // so the next run's arrays get back the blocks they had, pages written as far as they
    // wrote them (a block can be mapped larger than the part of it a run writes).
    std::lock_guard<std::mutex> lock(KeptLock());
    std::vector<Kept>& kept = KeptBlocks();
    std::size_t best = kept.size();
    for (std::size_t i = 0; i < kept.size(); ++i)
      if (kept[i].size >= size && kept[i].size <= 2 * size && (best == kept.size() || kept[i].size <= kept[best].size))
        best = i;
    if (best < kept.size()) {
      const Kept k = kept[best];
      LiveBlocks().push_back(k);
      keptBytes -= k.size;
      kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(best));
      return k.p;
    }
    LiveBlocks().reserve(LiveBlocks().size() + 1);
  }
  void* p = MapHuge(size);
  std::lock_guard<std::mutex> lock(KeptLock());
  LiveBlocks().push_back({p, size});
  return p;
}

void BulkFree(void* p, std::size_t bytes) noexcept {
  if (!p) return;
  if (bytes < kHuge) {
    std::free(p);
    return;
  }
  std::lock_guard<std::mutex> lock(KeptLock());
  std::vector<Kept>& live = LiveBlocks();
  std::size_t size = Mapped(bytes);
  for (std::size_t i = 0; i < live.size(); ++i) {
    if (live[i].p != p) continue;
    size = live[i].size;
    live.erase(live.begin() + static_cast<std::ptrdiff_t>(i));
    break;
  }
  std::vector<Kept>& kept = KeptBlocks();
  if (keptBytes + size <= kKeptLimit) {
    try {
      kept.push_back({p, size});
      ::madvise(p, size, MADV_FREE);
      keptBytes += size;
      return;
    } catch (...) {
    }
  }
  ::munmap(p, size);
}

void PrefaultInParallel(void* p, std::size_t bytes) {
  constexpr std::size_t kWorthIt = std::size_t{64} << 20, kPage = 4096;
  if (!p || bytes < kWorthIt) return;
  auto* const bytesAt = static_cast<volatile char*>(p);
  InParts((bytes + kPage - 1) / kPage, 0, [&](std::size_t from, std::size_t to) {
    for (std::size_t page = from; page < to; ++page) bytesAt[page * kPage] = 0;
  });
}

}  // namespace vm
