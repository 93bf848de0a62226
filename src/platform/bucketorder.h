// Orders of many items whose keys fall into few buckets (days, staff groups by day): counted
// out rather than compared, as the lists of hundreds of thousands of rows order them.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/bulkalloc.h"

namespace vm {

// Each item's rank among the distinct values that value(i) gives (an integer such as a day's
// yyyymmdd), ascending or, when told, descending: the buckets of BucketOrder. An item that shares
// the value of the one before it is not looked up again (a slip's lines share their day).
// `distinct` gets how many values there are. Empty when value(i) gives none for some item.
template <class Value>
BulkVector<uint32_t> DistinctRanks(size_t n, Value&& value, bool descending, size_t& distinct) {
  BulkVector<uint32_t> idOf(n);
  std::unordered_map<int64_t, uint32_t> ids;
  std::vector<int64_t> values;  // of each id
  for (size_t i = 0; i < n; ++i) {
    const std::optional<int64_t> v = value(i);
    if (!v) return {};
    if (i > 0 && *v == values[idOf[i - 1]]) {
      idOf[i] = idOf[i - 1];
      continue;
    }
    const auto [it, fresh] = ids.try_emplace(*v, static_cast<uint32_t>(values.size()));
    if (fresh) values.push_back(*v);
    idOf[i] = it->second;
  }
  std::vector<uint32_t> byValue(values.size());
  for (uint32_t k = 0; k < byValue.size(); ++k) byValue[k] = k;
  std::sort(byValue.begin(), byValue.end(),
            [&](uint32_t a, uint32_t b) { return descending ? values[a] > values[b] : values[a] < values[b]; });
  std::vector<uint32_t> rankOf(values.size());
  for (uint32_t r = 0; r < byValue.size(); ++r) rankOf[byValue[r]] = r;
  for (uint32_t& id : idOf) id = rankOf[id];
  distinct = values.size();
  return idOf;
}

// The items of `items` (item numbers, in the order given) counted out into their buckets
// (bucketOf(i) < buckets), each bucket keeping the order given; `start`, when given, gets each
// bucket's first place, then the end.
template <class Items, class BucketOf>
BulkVector<uint32_t> CountedOut(const Items& items, size_t buckets, BucketOf&& bucketOf,
                                std::vector<uint32_t>* start = nullptr) {
  std::vector<uint32_t> next(buckets + 1, 0);
  size_t n = 0;
  for (const uint32_t i : items) {
    ++next[bucketOf(i) + 1];
    ++n;
  }
  for (size_t b = 0; b < buckets; ++b) next[b + 1] += next[b];
  if (start) *start = next;
  BulkVector<uint32_t> order(n);
  for (const uint32_t i : items) order[next[bucketOf(i)]++] = i;
  return order;
}

// The item numbers 0 .. n-1, in order. (Not std::views::iota: clang 14 cannot build it over
// libstdc++ 12's ranges, and the fuzz build uses that clang.)
class AllItems {
 public:
  explicit AllItems(size_t n) : n_(static_cast<uint32_t>(n)) {}
  class iterator {
   public:
    explicit iterator(uint32_t i) : i_(i) {}
    uint32_t operator*() const { return i_; }
    iterator& operator++() {
      ++i_;
      return *this;
    }
    bool operator==(const iterator&) const = default;

   private:
    uint32_t i_;
  };
  iterator begin() const { return iterator(0); }
  iterator end() const { return iterator(n_); }

 private:
  uint32_t n_;
};

// The items 0 .. n-1 counted out into their buckets (bucketOf(i) < buckets) in item order, and
// each bucket then put in order by `before` where the items do not already stand so (a store
// appended to in time mostly does); items that `before` does not tell apart keep their order.
template <class BucketOf, class Before>
BulkVector<uint32_t> BucketOrder(size_t n, size_t buckets, BucketOf&& bucketOf, Before&& before) {
  if (buckets > 2 * n + 4096) {
    // Far more buckets than items (dates out of all reason): the keys are compared.
    BulkVector<uint32_t> order(n);
    for (size_t i = 0; i < n; ++i) order[i] = static_cast<uint32_t>(i);
    std::stable_sort(order.begin(), order.end(), [&](uint32_t x, uint32_t y) {
      const size_t bx = bucketOf(x), by = bucketOf(y);
      return bx != by ? bx < by : before(x, y);
    });
    return order;
  }
  std::vector<uint32_t> start;
  BulkVector<uint32_t> order = CountedOut(AllItems(n), buckets, bucketOf, &start);
  for (size_t b = 0; b < buckets; ++b) {
    const auto first = order.begin() + start[b], last = order.begin() + start[b + 1];
    if (!std::is_sorted(first, last, before)) std::stable_sort(first, last, before);
  }
  return order;
}

// BucketOrder where `before` compares a whole number of each item, keyOf(i) < keys (a slip
// number less the smallest listed): the items are counted out by that number and then by bucket,
// so a bucket whose items stand out of order (slips saved again lie at the file's end) costs no
// comparisons. Where the numbers spread far wider than the items they are compared.
template <class BucketOf, class KeyOf>
BulkVector<uint32_t> BucketOrderByKey(size_t n, size_t buckets, BucketOf&& bucketOf, size_t keys, KeyOf&& keyOf) {
  if (keys > 2 * n + 4096 || buckets > 2 * n + 4096)
    return BucketOrder(n, buckets, bucketOf, [&](uint32_t x, uint32_t y) { return keyOf(x) < keyOf(y); });
  return CountedOut(CountedOut(AllItems(n), keys, keyOf), buckets, bucketOf);
}

}  // namespace vm
