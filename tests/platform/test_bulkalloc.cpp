#include "platform/bulkalloc.h"

#include <gtest/gtest.h>

namespace vm::test {
namespace {

// Two arrays of one size made and freed as a run does (the later one freed first): the next
// run's arrays get back the blocks they had, in the order they are made again.
TEST(BulkAllocate, ARunGetsBackTheBlocksItHad) {
  constexpr std::size_t kSize = std::size_t{6} << 20;
  void* first = BulkAllocate(kSize);
  void* second = BulkAllocate(kSize);
  BulkFree(second, kSize);
  BulkFree(first, kSize);
  void* again1 = BulkAllocate(kSize);
  void* again2 = BulkAllocate(kSize);
  EXPECT_EQ(again1, first);
  EXPECT_EQ(again2, second);
  BulkFree(again2, kSize);
  BulkFree(again1, kSize);
}

}  // namespace
}  // namespace vm::test
