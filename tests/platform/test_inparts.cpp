// Work split over a few threads: the parts cover every item once, and none is empty (a thread
// started for an empty part costs more than a part's work; a single row read made three).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <mutex>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/inparts.h"

namespace vm {
namespace {

struct SplitCase {
  const char* name;
  size_t n, fewest;
  size_t mostParts;
};
void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class InPartsSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(InPartsSplit, EveryItemOnceInPartsThatAreNotEmpty) {
  const SplitCase& p = GetParam();
  std::mutex lock;
  std::vector<std::pair<size_t, size_t>> parts;
  InParts(p.n, p.fewest, [&](size_t begin, size_t end) {
    std::lock_guard<std::mutex> hold(lock);
    parts.emplace_back(begin, end);
  });
  std::sort(parts.begin(), parts.end());
  ASSERT_FALSE(parts.empty());
  EXPECT_LE(parts.size(), p.mostParts);
  if (p.n == 0) {
    EXPECT_EQ(parts, (std::vector<std::pair<size_t, size_t>>{{0, 0}}));
    return;
  }
  size_t next = 0;
  for (const auto& [begin, end] : parts) {
    EXPECT_EQ(begin, next);
    EXPECT_LT(begin, end) << "an empty part";
    next = end;
  }
  EXPECT_EQ(next, p.n);
}

INSTANTIATE_TEST_SUITE_P(Split, InPartsSplit,
                         ::testing::Values(SplitCase{"NothingIsOneEmptyPart", 0, 1, 1},
                                           SplitCase{"OneItem", 1, 1, 1},
                                           SplitCase{"TwoItems", 2, 1, 2},
                                           SplitCase{"ThreeItems", 3, 1, 3},
                                           SplitCase{"ManyItems", 1000, 1, 4},
                                           SplitCase{"FewerThanFewest", 1000, 2000, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vm
