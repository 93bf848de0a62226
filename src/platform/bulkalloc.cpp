#include "platform/bulkalloc.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

namespace vm {

namespace {
// From this size on a block is a mapping of its own: the heap would keep a freed block of this
// size for its next requests (its threshold for mapping grows with the blocks freed, and each
// thread that fills a part of a list has a heap of its own), so a list thrown away would leave
// the program holding its memory.
constexpr std::size_t kMapped = std::size_t{64} << 10;

std::size_t PageSize() {
  static const auto size = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  return size;
}
}  // namespace

std::size_t BulkSize(std::size_t bytes) {
  if (bytes < kMapped) return bytes;
  const std::size_t page = PageSize();
  return (bytes + page - 1) / page * page;
}

void* BulkAllocate(std::size_t bytes) {
  if (bytes < kMapped) {
    if (void* p = std::malloc(bytes ? bytes : 1)) return p;
    throw std::bad_alloc();
  }
  // The lists fill the blocks they take, so a block's pages are made ready by the one call that
  // maps it instead of a fault each (on a virtual machine a fault can cost tens of microseconds).
  void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  return p;
}

void BulkFree(void* p, std::size_t bytes) noexcept {
  if (!p) return;
  if (bytes < kMapped)
    std::free(p);
  else
    ::munmap(p, bytes);
}

}  // namespace vm
