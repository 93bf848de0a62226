// Orders counted out by bucket and key give the order a stable sort of the items by bucket and
// then by key gives, ties in item order, whatever the items' arrangement.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include "platform/bucketorder.h"

namespace vm {
namespace {

struct Items {
  std::vector<size_t> bucket;
  std::vector<size_t> key;
};

// Item i's bucket and key by a small linear congruential generator: reproducible.
Items Random(size_t n, size_t buckets, size_t keys, uint32_t seed) {
  Items out;
  uint32_t x = seed;
  auto next = [&] {
    x = x * 1103515245u + 12345u;
    return static_cast<size_t>(x >> 8);
  };
  for (size_t i = 0; i < n; ++i) {
    out.bucket.push_back(next() % buckets);
    out.key.push_back(next() % keys);
  }
  return out;
}

std::vector<uint32_t> Plain(const Items& it) {
  std::vector<uint32_t> order(it.bucket.size());
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    return it.bucket[a] != it.bucket[b] ? it.bucket[a] < it.bucket[b] : it.key[a] < it.key[b];
  });
  return order;
}

struct OrderCase {
  const char* name;
  Items items;
  size_t buckets, keys;
  friend void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }
};

class BucketOrderByKeyTest : public ::testing::TestWithParam<OrderCase> {};

TEST_P(BucketOrderByKeyTest, GivesTheStableSortsOrder) {
  const OrderCase& c = GetParam();
  const size_t n = c.items.bucket.size();
  const BulkVector<uint32_t> counted = BucketOrderByKey(
      n, c.buckets, [&](size_t i) { return c.items.bucket[i]; }, c.keys, [&](size_t i) { return c.items.key[i]; });
  const std::vector<uint32_t> expected = Plain(c.items);
  EXPECT_EQ(std::vector<uint32_t>(counted.begin(), counted.end()), expected);
  // The order of buckets put in order by comparing the keys is the same.
  const BulkVector<uint32_t> compared = BucketOrder(n, c.buckets, [&](size_t i) { return c.items.bucket[i]; },
                                                    [&](uint32_t a, uint32_t b) { return c.items.key[a] < c.items.key[b]; });
  EXPECT_EQ(std::vector<uint32_t>(compared.begin(), compared.end()), expected);
}

Items Ascending(size_t n) {
  Items it;
  for (size_t i = 0; i < n; ++i) {
    it.bucket.push_back(i / 10);
    it.key.push_back(i);
  }
  return it;
}

Items SavedAgainAtTheEnd() {
  // Days of ten items each in key order, then a few items of early keys in early days again.
  Items it = Ascending(100);
  for (size_t k : {3, 15, 15, 41, 0}) {
    it.bucket.push_back(k / 10);
    it.key.push_back(k);
  }
  return it;
}

INSTANTIATE_TEST_SUITE_P(
    Arrangements, BucketOrderByKeyTest,
    ::testing::Values(OrderCase{"None", Items{}, 1, 1}, OrderCase{"InOrder", Ascending(100), 10, 100},
                      OrderCase{"SavedAgainAtTheEnd", SavedAgainAtTheEnd(), 10, 100},
                      OrderCase{"RandomWithTies", Random(5000, 37, 300, 7), 37, 300},
                      OrderCase{"OneBucket", Random(3000, 1, 2000, 11), 1, 2000},
                      OrderCase{"KeysFarWiderThanItems", Random(200, 5, 1000000, 13), 5, 1000000},
                      OrderCase{"BucketsFarMoreThanItems", Random(200, 1000000, 50, 17), 1000000, 50}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vm
