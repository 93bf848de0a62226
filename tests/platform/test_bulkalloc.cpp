#include "platform/bulkalloc.h"

#include <gtest/gtest.h>

#include <cstring>

#include "support/process_memory.h"

namespace vm::test {
namespace {

// A large array freed is given back to the system at once, not kept for the next list: an idle
// program holds only what it uses.
TEST(BulkAllocate, AFreedLargeBlockGoesBackToTheSystem) {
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

}  // namespace
}  // namespace vm::test
