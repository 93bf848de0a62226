#include "platform/bulkalloc.h"

#include <gtest/gtest.h>

#include <cstring>

#include "support/process_memory.h"

namespace vm::test {
namespace {

// A large array freed is given back to the system at once, not kept for the next list: an idle
// program holds only what it uses.
TEST(BulkAllocate, AFreedLargeBlockGoesBackToTheSystem) {
  SKIP_MEMORY_FIGURES_UNDER_SANITIZER();
  constexpr std::size_t kSize = std::size_t{96} << 20;
  const long long before = AnonymousBytesHeld();
  ASSERT_GT(before, 0);
  void* p = BulkAllocate(kSize);
  std::memset(p, 1, kSize);
  EXPECT_GT(AnonymousBytesHeld() - before, static_cast<long long>(kSize / 2));
  BulkFree(p, kSize);
  EXPECT_LT(AnonymousBytesHeld() - before, 8ll << 20);
  // Small blocks come from the heap and may be freed alike.
  void* small = BulkAllocate(100);
  std::memset(small, 1, 100);
  BulkFree(small, 100);
}

// A list made again, or in batches, asks for blocks of the sizes it just freed: it gets back the
// pages it wrote, not fresh ones the system must clear and map, yet the blocks kept so stay few.
TEST(BulkAllocate, AFreedBlockServesTheNextOfItsSizeAndFewAreKept) {
  if (kBulkBlocksFromMalloc) GTEST_SKIP() << "every block is a malloc of its own in this build";
  constexpr std::size_t kSize = (std::size_t{3} << 20) + 100;
  char* p = static_cast<char*>(BulkAllocate(kSize));
  std::memset(p, 0x5a, kSize);
  BulkFree(p, kSize);
  char* again = static_cast<char*>(BulkAllocate(kSize));
  EXPECT_EQ(again[0], 0x5a);
  EXPECT_EQ(again[kSize - 1], 0x5a);
  BulkFree(again, kSize);

  const long long before = AnonymousBytesHeld();
  constexpr int kBlocks = 16;
  void* blocks[kBlocks];
  for (void*& b : blocks) {
    b = BulkAllocate(kSize);
    std::memset(b, 1, kSize);
  }
  for (void* b : blocks) BulkFree(b, kSize);
  EXPECT_LT(AnonymousBytesHeld() - before, 16ll << 20);
}

}  // namespace
}  // namespace vm::test
