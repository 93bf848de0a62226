#include "platform/bulkalloc.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>

namespace vm {

namespace {
// From this size on a block is a mapping of its own: the heap would keep a freed block of this
// size for its next requests (its threshold for mapping grows with the blocks freed, and each
// thread that fills a part of a list has a heap of its own), so a list thrown away would leave
// the program holding its memory.
constexpr std::size_t kMapped = std::size_t{64} << 10;

// The last freed block of each of a few sizes, up to this much in all, stays mapped for the next
// block of that size: a list made in batches, or made again after a save, then writes into pages
// it has written before. A page the program has never written costs far more than the write (on
// a virtual machine the host maps it too), and that cost was most of a list's time. The bound
// keeps what an idle program holds small; a larger block goes back at once.
constexpr std::size_t kKeptBytes = std::size_t{12} << 20;
constexpr int kKeptBlocks = 8;

struct Kept {
  void* p = nullptr;
  std::size_t size = 0;
};

struct KeptBlocks {
  std::mutex lock;
  Kept blocks[kKeptBlocks];  // oldest first
  int count = 0;
  std::size_t bytes = 0;

  void* take(std::size_t size) {
    std::lock_guard<std::mutex> g(lock);
    for (int i = count - 1; i >= 0; --i) {
      if (blocks[i].size != size) continue;
      void* p = blocks[i].p;
      bytes -= size;
      for (int j = i + 1; j < count; ++j) blocks[j - 1] = blocks[j];
      --count;
      return p;
    }
    return nullptr;
  }

  // Keeps `p`, giving back the oldest blocks it displaces; false when `p` is too large to keep
  // or a block of its size is kept already (the blocks of one size, as of a grid's texts, are
  // given back all but one).
  bool keep(void* p, std::size_t size) {
    if (size > kKeptBytes) return false;
    Kept out[kKeptBlocks];
    int dropped = 0;
    {
      std::lock_guard<std::mutex> g(lock);
      for (int i = 0; i < count; ++i)
        if (blocks[i].size == size) return false;
      while (count > 0 && (count == kKeptBlocks || bytes + size > kKeptBytes)) {
        out[dropped++] = blocks[0];
        bytes -= blocks[0].size;
        for (int j = 1; j < count; ++j) blocks[j - 1] = blocks[j];
        --count;
      }
      blocks[count++] = {p, size};
      bytes += size;
    }
    for (int i = 0; i < dropped; ++i) ::munmap(out[i].p, out[i].size);
    return true;
  }
};

KeptBlocks& Cache() {
  static KeptBlocks kept;
  return kept;
}

std::size_t PageSize() {
  static const auto size = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  return size;
}
}  // namespace

std::size_t BulkSize(std::size_t bytes) {
  if (kBulkBlocksFromMalloc || bytes < kMapped) return bytes;
  const std::size_t page = PageSize();
  return (bytes + page - 1) / page * page;
}

void* BulkAllocate(std::size_t bytes) {
  if (kBulkBlocksFromMalloc || bytes < kMapped) {
    if (void* p = std::malloc(bytes ? bytes : 1)) return p;
    throw std::bad_alloc();
  }
  if (void* p = Cache().take(BulkSize(bytes))) return p;
  // The lists fill the blocks they take, so a block's pages are made ready by the one call that
  // maps it instead of a fault each (on a virtual machine a fault can cost tens of microseconds).
  void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  return p;
}

void BulkFree(void* p, std::size_t bytes) noexcept {
  if (!p) return;
  if (kBulkBlocksFromMalloc || bytes < kMapped)
    std::free(p);
  else if (!Cache().keep(p, BulkSize(bytes)))
    ::munmap(p, bytes);
}

}  // namespace vm
