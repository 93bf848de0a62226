#include "reports/saleslist.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <charconv>
#include <optional>
#include <cstdint>
#include <cstring>
#include <exception>
#include <limits>
#include <thread>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/bucketorder.h"
#include "platform/bulkalloc.h"
#include "platform/dialogs.h"
#include "platform/inparts.h"
#include "platform/numfmt.h"
#include "platform/sjis.h"
#include "platform/stringmap.h"
#include "reports/listgrid.h"
#include "settings/gridhelpers.h"
#include "settings/inifile.h"
#include "slip/calc.h"
#include "store/datastore.h"
#include "store/recordio.h"

namespace vm::reports {

namespace {

constexpr const char* kPrintIni = "PRINT.INI";

bool ProfitRatio() { return IniFlag(kPrintIni, "[利益率]="); }

// Whole yen cut toward zero, as text.
std::string IntText(Currency c) { return std::to_string(c.raw / Currency::kScale); }

// The tax-free base of a line of a tax-included slip: the amount / 1.05 rounded up, whole yen.
int64_t IncludedBase(Currency amount) {
  const int64_t q = amount.raw / 10500;
  const int64_t r = amount.raw % 10500;
  return (r > 0) ? q + 1 : q;
}

// A listed line as the walk read it, before its row is written: its numbers, and its texts
// side by side in the run's text buffer (item, shape, unit and rate, each ending where the next
// begins, the rate at `end`).
struct ListedLine {
  int32_t number;
  DateTime date;
  Currency qty, price, unitCost, amount, cost;
  uint32_t item, shape, unit, rate, end;
  bool exempt;
};

// The listed lines in file order, in batches each holding its lines' texts, so that a long
// list grows without moving what it holds; the lines of parts of the file read side by side
// are joined batch by batch.
class ListedLines {
 public:
  static constexpr size_t kBatch = size_t{1} << 14;
  size_t size() const { return count_; }
  // The orders and sums read every line a few times over: a line is found in one step.
  const ListedLine& operator[](size_t i) const { return even_ ? batches_[i / kBatch].lines[i % kBatch] : *at_[i]; }
  // Line i's text between two of its offsets.
  std::string_view text(size_t i, uint32_t from, uint32_t to) const {
    return std::string_view(batchOf(i).texts.data() + from, to - from);
  }
  // Adds the line with its item, shape, unit and rate texts.
  void add(ListedLine x, std::string_view item, std::string_view shape, std::string_view unit,
           std::string_view rate) {
    if (batches_.empty() || batches_.back().lines.size() == kBatch) {
      batches_.emplace_back();
      batches_.back().first = count_;
      batches_.back().lines.reserve(kBatch);
      batches_.back().texts.reserve(kBatch * 32);
    }
    Batch& b = batches_.back();
    auto keep = [&](std::string_view t) {
      b.texts.append(t);
      return static_cast<uint32_t>(b.texts.size());
    };
    x.item = static_cast<uint32_t>(b.texts.size());
    x.shape = keep(item);
    x.unit = keep(shape);
    x.rate = keep(unit);
    x.end = keep(rate);
    b.lines.push_back(x);
    if (!even_) at_.push_back(&b.lines.back());
    ++count_;
  }
  // The lines of `after` (read from further on in the file) follow these; `coming`, the lines
  // there will be once all that follows is appended, sizes the index once.
  void append(ListedLines&& after, size_t coming = 0) {
    const size_t base = count_;
    for (Batch& b : after.batches_) {
      if (b.lines.empty()) continue;
      // A batch left part-full before others ends the even layout that finds a line at once:
      // each line is then found through its own entry (a batch's lines never move).
      if (even_ && !batches_.empty() && batches_.back().lines.size() != kBatch) {
        even_ = false;
        at_.reserve(std::max(count_ + after.count_, coming));
        for (const Batch& before : batches_)
          for (const ListedLine& x : before.lines) at_.push_back(&x);
      }
      if (!even_)
        for (const ListedLine& x : b.lines) at_.push_back(&x);
      b.first += base;
      count_ += b.lines.size();
      batches_.push_back(std::move(b));
    }
    after = ListedLines{};
    if (even_) return;
    // For each run of kStep lines, the batch its first line lies in: a line is then found in a
    // step or two.
    firstBatch_.assign((count_ >> kStep) + 1, 0);
    size_t b = 0;
    for (size_t k = 0; k < firstBatch_.size(); ++k) {
      while (b + 1 < batches_.size() && batches_[b + 1].first <= (k << kStep)) ++b;
      firstBatch_[k] = static_cast<uint32_t>(b);
    }
  }

 private:
  struct Batch {
    size_t first = 0;  // the index of its first line
    BulkVector<ListedLine> lines;
    BulkBytes texts;
  };
  const Batch& batchOf(size_t i) const {
    if (even_) return batches_[i / kBatch];
    size_t b = firstBatch_[i >> kStep];
    while (b + 1 < batches_.size() && batches_[b + 1].first <= i) ++b;
    return batches_[b];
  }
  static constexpr unsigned kStep = 10;
  std::vector<Batch> batches_;
  size_t count_ = 0;
  bool even_ = true;  // every batch but the last holds kBatch lines
  std::vector<uint32_t> firstBatch_;  // while not even
  BulkVector<const ListedLine*> at_;  // while not even, each line's place
};

// What the list takes of a line's slip header.
struct ListHeader {
  bool named = false;  // a live index entry names the number's header
  bool found = false;  // a header was read where that entry points
  bool own = false;    // ... and it carries the number (else nothing is taken of it)
  bool live = false;   // ... and it is live
  int32_t K_CODE = 0;
  Currency NetAmount, CostTotal;
  uint8_t TaxKind = 0, IKKATU = 0;
  std::string Tanto, NAME1;
  // For the staff totals, the group of its staff text, taken when its lines are summed.
  static constexpr uint32_t kNoGroup = std::numeric_limits<uint32_t>::max();
  uint32_t staffGroup = kNoGroup;
};

// Appends the number's text after "0" × (width − its length).
void AppendPadded(std::string& out, int64_t v, int width) {
  char digits[24];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, v);
  const int length = static_cast<int>(end - digits);
  if (length < width) out.append(static_cast<size_t>(width - length), '0');
  out.append(digits, end);
}

// A text's size and its first and last eight bytes: two texts whose heads differ differ, and a
// text of up to 16 bytes is its head.
struct TextHead {
  uint64_t first = 0, last = 0;
  size_t size = 0;
  friend bool operator==(const TextHead&, const TextHead&) = default;
};
inline TextHead HeadOf(std::string_view t) {
  TextHead h;
  h.size = t.size();
  if (t.size() >= 8) {
    std::memcpy(&h.first, t.data(), 8);
    std::memcpy(&h.last, t.data() + t.size() - 8, 8);
  } else {
    for (size_t i = 0; i < t.size(); ++i) h.first |= uint64_t{static_cast<unsigned char>(t[i])} << (8 * i);
  }
  return h;
}
// Two texts of one head are the same text when the bytes between its ends agree.
inline bool SameAfterHead(std::string_view a, std::string_view b) {
  return a.size() <= 16 || std::memcmp(a.data() + 8, b.data() + 8, a.size() - 16) == 0;
}

// The staff part of `SortTan`'s key: "0" × (40 − length) + staff, or "9" × 40 without staff.
std::string StaffGroupKey(std::string_view staff) {
  return staff.empty() ? std::string(40, '9') : Padded(staff, 40);
}

// The sums of a staff text's lines as their rows show them: sales, cost and gross profit (the
// staff row's columns 9, 10 and 11).
struct StaffSums {
  Currency s9, s10, s11;
  void add(Currency sales, Currency cost, Currency profit) {
    s9 += sales;
    s10 += cost;
    s11 += profit;
  }
  void add(const StaffSums& o) { add(o.s9, o.s10, o.s11); }
};

// The staff texts of a list's headers, numbered as first met, each with its `StaffGroupKey`, and
// the sums and the count of each text's lines. A few staff members write most slips: a text is
// found in a small table by a word made of its head, its head and then its bytes compared, and
// only a text not found there asks the map. The texts are seen where they lie; they must outlive
// the groups.
class StaffGroups {
 public:
  [[gnu::always_inline]] uint32_t operator()(std::string_view staff) {
    const TextHead head = HeadOf(staff);
    const uint64_t print = PrintOf(head);
    const Slot& slot = slots_[SlotOf(print)];
    if (slot.group != kNone && slot.print == print && slot.head == head && SameAfterHead(texts_[slot.group], staff))
      return slot.group;
    return mapped(staff, head, print);
  }
  // Adds a run of `lines` lines of group g.
  void add(uint32_t g, Currency sales, Currency cost, Currency profit, size_t lines) {
    sums_[g].add(sales, cost, profit);
    lines_[g] += lines;
  }
  size_t size() const { return keys_.size(); }
  const std::vector<std::string>& keys() const { return keys_; }
  const std::vector<std::string_view>& texts() const { return texts_; }
  const StaffSums& sums(size_t g) const { return sums_[g]; }
  size_t lines(size_t g) const { return lines_[g]; }

 private:
  static constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();
  struct Slot {
    uint64_t print = 0;
    TextHead head;
    uint32_t group = kNone;
  };
  static uint64_t PrintOf(const TextHead& h) { return h.first ^ (h.last * 0x9E3779B97F4A7C15u) ^ h.size; }
  static size_t SlotOf(uint64_t print) { return static_cast<size_t>((print * 0x9E3779B97F4A7C15u) >> 60); }
  [[gnu::noinline]] uint32_t mapped(std::string_view staff, const TextHead& head, uint64_t print) {
    auto [it, fresh] = ids_.try_emplace(staff, static_cast<uint32_t>(keys_.size()));
    if (fresh) {
      keys_.push_back(StaffGroupKey(staff));
      texts_.push_back(staff);
      sums_.emplace_back();
      lines_.push_back(0);
      if (Slot& slot = slots_[SlotOf(print)]; slot.group == kNone) slot = Slot{print, head, it->second};
    }
    return it->second;
  }
  std::array<Slot, 16> slots_{};
  std::unordered_map<std::string_view, uint32_t> ids_;
  std::vector<std::string> keys_;        // per group
  std::vector<std::string_view> texts_;  // per group, its staff text
  std::vector<StaffSums> sums_;          // per group
  std::vector<size_t> lines_;            // per group
};

// The date texts of a run: the lines of a slip share their date, so the last one is kept.
class DateTexts {
 public:
  // "yyyy/MM/dd" depends on the day alone: the whole part of the date, carried into the next
  // day when the time of day rounds to 24:00, as the formatting does. The slips of one day
  // share it.
  const std::string& of(DateTime d) {
    if (!std::isfinite(d) || std::fabs(d) > 1e9) {
      valid_ = false;
      text_ = FormatDateTime("yyyy/MM/dd", d);
      return text_;
    }
    const double whole = std::trunc(d);
    int64_t day = static_cast<int64_t>(whole);
    if (std::llround(std::fabs(d - whole) * 86400000.0) >= 86400000) ++day;
    if (!valid_ || day != day_) {
      // Lines in file order go back and forth over a few days: each day is formatted once.
      auto [it, fresh] = days_.try_emplace(day);
      if (fresh) it->second = FormatDateTime("yyyy/MM/dd", d);
      dayText_ = &it->second;
      day_ = day;
      valid_ = true;
    }
    return *dayText_;
  }
  // The text of() gives, read without changing the texts kept: for rows written on several
  // threads at once once every day has been met.
  std::string seen(DateTime d) const {
    if (std::isfinite(d) && std::fabs(d) <= 1e9) {
      const double whole = std::trunc(d);
      int64_t day = static_cast<int64_t>(whole);
      if (std::llround(std::fabs(d - whole) * 86400000.0) >= 86400000) ++day;
      if (const auto it = days_.find(day); it != days_.end()) return it->second;
    }
    return FormatDateTime("yyyy/MM/dd", d);
  }

 private:
  bool valid_ = false;
  int64_t day_ = 0;
  const std::string* dayText_ = nullptr;
  std::string text_;
  std::unordered_map<int64_t, std::string> days_;
};

// Each line's staff group (its header's) and each group's rank under the collation, for the
// staff totals' order: by staff first.
struct StaffRanks {
  const BulkVector<const ListHeader*>& headerAt;  // per line, its header (none: without staff)
  const std::vector<int>& rankOfGroup;
  uint32_t noStaff;  // the group of the lines without a header
  uint32_t groupOf(size_t line) const {
    const ListHeader* hd = headerAt[line];
    return hd ? hd->staffGroup : noStaff;
  }
};

// The positions of the lines in the order of their order keys, taken on numbers: the date text
// "yyyy/MM/dd" as yyyymmdd, then the slip number and the row, which compare as their texts
// padded to seven digits do while they have at most seven; with `staff`, by the staff rank
// before all that. Empty when a key is of another shape; the caller then collates the key texts.
template <bool kStaff>
BulkVector<uint32_t> OrderOfKeysOf(const ListedLines& lines, DateTexts& dates, const StaffRanks* staff) {
  const size_t n = lines.size();
  if (n + 2 > 9999999) return {};
  // The lines in runs of one number and one date, as a slip's lines lie in the file. The lines of
  // a run differ in their keys only by their places, so they stay together in file order: only
  // the runs are ordered.
  BulkVector<uint32_t> runAt;  // each run's first line, then n
  runAt.reserve(n / 4 + 16);
  int32_t lowest = std::numeric_limits<int32_t>::max(), highest = 0;
  {
    int32_t number = -1;  // no number listed
    DateTime date = 0;
    for (size_t i = 0; i < n; ++i) {
      const ListedLine& p = lines[i];
      if (p.number == number && p.date == date) continue;
      if (p.number < 0 || p.number > 9999999) return {};
      number = p.number;
      date = p.date;
      lowest = std::min(lowest, number);
      highest = std::max(highest, number);
      runAt.push_back(static_cast<uint32_t>(i));
    }
  }
  runAt.push_back(static_cast<uint32_t>(n));
  const size_t runs = runAt.size() - 1;
  // Each run's day as yyyymmdd, read once for each date, then ranked among the few days of the
  // period. For the staff totals a run's staff rank goes before its day, so the buckets are each
  // staff member's days and the runs come by staff in the same count.
  DateTime lastDate = 0;
  int64_t lastYmd = 0;
  size_t buckets = 0;
  const BulkVector<uint32_t> bucketOf = DistinctRanks(runs, [&](size_t r) -> std::optional<int64_t> {
    const size_t i = runAt[r];
    const DateTime date = lines[i].date;
    if (r == 0 || date != lastDate) {
      lastDate = date;
      const std::string& t = dates.of(date);
      if (t.size() != 10 || t[4] != '/' || t[7] != '/') return std::nullopt;
      int64_t ymd = 0;
      for (size_t c : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (t[c] < '0' || t[c] > '9') return std::nullopt;
        ymd = ymd * 10 + (t[c] - '0');
      }
      lastYmd = ymd;
    }
    if constexpr (kStaff) return (int64_t{staff->rankOfGroup[staff->groupOf(i)]} << 32) + lastYmd;  // above any day
    return lastYmd;
  }, false, buckets);
  if (runs > 0 && bucketOf.empty()) return {};
  // Within a bucket the runs go by slip number, counted out rather than compared (a slip saved
  // again lies at the file's end); the runs of one number keep their file order.
  const size_t numbers = runs > 0 ? static_cast<size_t>(highest - lowest) + 1 : 0;
  const BulkVector<uint32_t> runOrder =
      BucketOrderByKey(runs, buckets, [&](size_t r) { return bucketOf[r]; }, numbers,
                       [&](size_t r) { return static_cast<size_t>(lines[runAt[r]].number - lowest); });
  BulkVector<uint32_t> order;
  order.reserve(n);
  for (const uint32_t r : runOrder)
    for (uint32_t i = runAt[r]; i < runAt[r + 1]; ++i) order.push_back(i);
  return order;
}
BulkVector<uint32_t> OrderOfKeys(const ListedLines& lines, DateTexts& dates, const StaffRanks* staff = nullptr) {
  return staff ? OrderOfKeysOf<true>(lines, dates, staff) : OrderOfKeysOf<false>(lines, dates, nullptr);
}

// The headers the list takes, one for each number (sorted, distinct): the header at the first
// live index entry of the number, read in one walk of seikyuu1.db that keeps the headers at those
// offsets; a header of another number found there is no header of the number (nothing of it is
// taken). False when a header could not be read (its reader has said so where it speaks); the
// walk stops there.
bool ReadListHeaders(FileStream& s1, const std::vector<SlipIndexEntry>& entries, const BulkVector<int32_t>& numbers,
                     BulkVector<ListHeader>& headers, bool (*reader)(FileStream&, DataRec&)) {
  headers.assign(numbers.size(), ListHeader{});
  auto numberIndex = [&](int32_t n) {
    auto it = std::lower_bound(numbers.begin(), numbers.end(), n);
    return (it != numbers.end() && *it == n) ? it - numbers.begin() : -1;
  };
  BulkVector<std::pair<int64_t, size_t>> wantedAt;  // (header offset, number index)
  wantedAt.reserve(numbers.size());
  std::vector<bool> placed(numbers.size(), false);
  for (const SlipIndexEntry& e : entries) {
    if (e.Deleted) continue;
    const auto i = numberIndex(e.BANGOU);
    if (i < 0 || placed[static_cast<size_t>(i)]) continue;
    placed[static_cast<size_t>(i)] = true;
    headers[static_cast<size_t>(i)].named = true;
    wantedAt.emplace_back(e.HeaderOffset, static_cast<size_t>(i));
  }
  if (wantedAt.empty()) return true;
  std::sort(wantedAt.begin(), wantedAt.end());
  size_t next = 0;
  return WalkRecords<DataRec>(s1, 0, reader, [&](int64_t at, const DataRec& h) {
    while (next < wantedAt.size() && wantedAt[next].first < at) ++next;
    for (; next < wantedAt.size() && wantedAt[next].first == at; ++next) {
      ListHeader& x = headers[wantedAt[next].second];
      x.found = true;
      x.own = h.BANGOU == numbers[wantedAt[next].second];
      if (!x.own) continue;
      x.live = !h.Deleted;
      x.K_CODE = h.K_CODE;
      x.NetAmount = h.NetAmount;
      x.CostTotal = h.CostTotal;
      x.TaxKind = h.TaxKind;
      x.IKKATU = h.IKKATU;
      x.Tanto = h.Tanto;
      x.NAME1 = h.NAME1;
    }
    return next < wantedAt.size();
  });
}

// Where the index's live entries say their slips' lines begin, each with its number, sorted: a
// walk of seikyuu2.db meets them in order and finds whether a line of that number begins at each.
// One that is no line's start, or the start of a line of another number, is damage: the slip's
// lines cannot be read through its entry.
class LineStarts {
 public:
  LineStarts(const std::vector<SlipIndexEntry>& entries, int64_t size) {
    for (const SlipIndexEntry& e : entries) {
      if (e.Deleted || e.LineOffset == kNoLines) continue;
      if (e.LineOffset < 0 || e.LineOffset >= size) outside_ = true;
      else starts_.emplace_back(e.LineOffset, e.BANGOU);
    }
    // Saved slips append their lines: the entries mostly hold them in this order already.
    if (!std::is_sorted(starts_.begin(), starts_.end())) std::sort(starts_.begin(), starts_.end());
  }
  // One walk of the lines from `from` up to `to`, told each line in file order.
  class Walk {
   public:
    void meet(int64_t at, int32_t number) {
      for (; next_ < end_ && starts_[next_].first <= at; ++next_)
        if (starts_[next_].first < at || starts_[next_].second != number) misplaced_ = true;
    }
    // After the last line: true when an entry's lines do not begin at a line of its number.
    bool misplaced() const { return misplaced_ || next_ < end_; }

   private:
    friend class LineStarts;
    Walk(const std::vector<std::pair<int64_t, int32_t>>& starts, size_t next, size_t end)
        : starts_(starts), next_(next), end_(end) {}
    const std::vector<std::pair<int64_t, int32_t>>& starts_;
    size_t next_, end_;
    bool misplaced_ = false;
  };
  Walk walk(int64_t from, int64_t to) const {
    auto at = [&](int64_t offset) {
      const std::pair<int64_t, int32_t> first(offset, std::numeric_limits<int32_t>::min());
      return static_cast<size_t>(std::lower_bound(starts_.begin(), starts_.end(), first) - starts_.begin());
    };
    return Walk(starts_, at(from), at(to));
  }
  // An entry's lines outside the file.
  bool outside() const { return outside_; }

 private:
  std::vector<std::pair<int64_t, int32_t>> starts_;
  bool outside_ = false;
};

// What the staff totals take of the lines of one staff text: the first row (or place in the list)
// that carries it with a slip number, and its sums.
struct StaffFound {
  int firstNumbered = std::numeric_limits<int>::max();
  StaffSums sums;
};
using StaffFindings = std::unordered_map<std::string, StaffFound>;

// The staff rows the findings make: the staff names under the collation (case-insensitive), names
// it finds equal being one staff member listed under the name met first, whose lines are summed
// together; one row per staff member in collated order, then the "担当なし" row. Each distinct name
// is collated once.
struct StaffPlan {
  std::map<int, std::string_view> names;  // by rank: the name its row shows
  std::map<int, int> slotOfRank;          // the row (less 2) of each rank
  int inserted = 0;                       // rows the staff take, none without a staff name
  int noStaffSlot = -1;
  std::vector<StaffSums> sums;            // per slot
};
StaffPlan PlanStaffRows(const StaffFindings& found) {
  StaffPlan plan;
  std::vector<std::pair<int, std::string_view>> met;  // (first numbered row, name)
  bool noStaff = false;
  for (const auto& [text, staff] : found) {
    if (staff.firstNumbered == std::numeric_limits<int>::max()) continue;
    if (text.empty()) noStaff = true;
    else met.emplace_back(staff.firstNumbered, text);
  }
  if (met.empty()) return plan;
  std::sort(met.begin(), met.end());
  std::vector<std::string_view> names;  // in the order met
  for (const auto& m : met) names.push_back(m.second);
  const std::vector<int> rank = CollationRanks(names);
  for (size_t i = 0; i < names.size(); ++i) plan.names.try_emplace(rank[i], names[i]);
  for (const auto& [rk, name] : plan.names) plan.slotOfRank.emplace(rk, static_cast<int>(plan.slotOfRank.size()));
  const int k = static_cast<int>(plan.names.size());
  plan.inserted = k + (noStaff ? 1 : 0);
  plan.noStaffSlot = noStaff ? k : -1;

  // The staff row of each text. A name met only on lines without a slip number has no staff
  // row of its own; it counts under the staff row the collation finds equal, if any.
  plan.sums.resize(static_cast<size_t>(plan.inserted));
  for (const auto& [text, staff] : found) {
    int slot = -1;
    if (text.empty()) {
      slot = plan.noStaffSlot;
    } else if (staff.firstNumbered != std::numeric_limits<int>::max()) {
      const size_t i = static_cast<size_t>(std::find(names.begin(), names.end(), text) - names.begin());
      slot = plan.slotOfRank[rank[i]];
    } else {
      for (size_t i = 0; i < names.size() && slot < 0; ++i)
        if (SortCollator().compare(fromSjis(text), fromSjis(names[i])) == 0) slot = plan.slotOfRank[rank[i]];
    }
    if (slot >= 0) plan.sums[static_cast<size_t>(slot)].add(staff.sums);
  }
  return plan;
}

// What the rows of a sales list are made from, when they are read: the lines as the walk read
// them, the header of each, and each line's place in the list.
struct SalesRows {
  ListedLines lines;
  BulkVector<ListHeader> headers;       // one per listed number
  BulkVector<const ListHeader*> headerAt;  // per line; none when its header was not found
  std::vector<bool> addsHeader;         // the line that adds its slip's header totals
  BulkVector<uint32_t> place;           // per line, its row less 2
  DateTexts dates;                      // every listed day's text, met during the walk
  bool profit = false;
  // A list made for the staff totals: what its lines tell of each staff text (the first place
  // in the list, not a row), and the rows it left empty above its lines for the staff rows.
  std::optional<StaffFindings> staffFound;
  int staffRoom = 0;
  BulkVector<uint32_t> order;  // per row less 2 + staffRoom, its line (kept for those totals)
  uint64_t stampLeft = 0;      // the grid's stamp when the list left it so (0: not so left)
  std::string sotozei = sj("外税"), utizei = sj("内税"), hizei = sj("非税"), ikkatu = sj("一括");

  // What line i's row takes from its header: the gross profit and the sales amount (none when
  // the row leaves both empty) and the tax class (none when empty).
  struct Figures {
    bool hasSales = false;
    Currency profit, sales;
    const std::string* taxClass = nullptr;
  };
  // The money of those figures, of line p with its header hd, p being the line that adds hd's
  // totals or not.
  static Figures MoneyOf(const ListedLine& p, const ListHeader* hd, bool addsHeader) {
    Figures f;
    if (!hd || !hd->live) return f;
    if (addsHeader) {
      f.hasSales = true;
      f.profit = hd->NetAmount - hd->CostTotal;
      f.sales = hd->NetAmount;
    }
    if (hd->TaxKind != 1) {
      f.hasSales = true;
      f.profit = p.amount - p.cost;
      f.sales = p.amount;
    }
    return f;
  }
  Figures figures(size_t i) const {
    const ListedLine& p = lines[i];
    const ListHeader* hd = headerAt[i];
    Figures f = MoneyOf(p, hd, addsHeader[i]);
    if (!hd || !hd->live) return f;
    if (hd->TaxKind == 0) f.taxClass = &sotozei;
    else if (hd->TaxKind == 1) f.taxClass = &utizei;
    else if (hd->TaxKind == 2) f.taxClass = &hizei;
    if (p.exempt) f.taxClass = &hizei;
    if (hd->IKKATU != 0) f.taxClass = &ikkatu;
    return f;
  }
  std::string_view item(size_t i) const { return lines.text(i, lines[i].item, lines[i].shape); }
  std::string_view shape(size_t i) const { return lines.text(i, lines[i].shape, lines[i].unit); }
  std::string_view staff(size_t i) const { return headerAt[i] ? std::string_view(headerAt[i]->Tanto) : std::string_view(); }

  // The cells of line i's row, in column order.
  void row(size_t i, StringGrid::RowBuilder& b) const {
    const size_t j = place[i];
    const ListedLine& p = lines[i];
    auto text = [&](uint32_t a, uint32_t e) { return lines.text(i, a, e); };
    auto number = [&](int64_t v) {
      AppendPadded(b.text(), v, 0);
      b.endCell();
    };
    auto money = [&](Currency c) { b.add(c.toPlainText()); };
    const ListHeader* hd = headerAt[i];
    const bool live = hd && hd->live;
    const Figures f = figures(i);
    // The ratio of the line, from its header's kind of tax.
    std::string ratioText(text(p.rate, p.end));
    if (live && hd->TaxKind == 1) {
      const int64_t base = IncludedBase(p.amount);
      const std::string baseText = std::to_string(base);
      ratioText = profit ? WARIZAN((Currency::fromYen(base) - p.cost).toPlainText(), baseText)
                         : WARIZAN(IntText(p.cost), baseText);
    } else if (live) {
      ratioText = profit ? WARIZAN(IntText(p.amount - p.cost), IntText(p.amount))
                         : WARIZAN(IntText(p.cost), IntText(p.amount));
    }
    const std::string date = dates.seen(p.date);
    number(static_cast<int64_t>(j + 1));                                      // kSNo
    b.add(date);                                                              // kSDate
    number(p.number);                                                         // kSSlip
    b.add(item(i));                                                           // kSItem
    b.add(shape(i));                                                          // kSShape
    money(p.qty);                                                             // kSQty
    b.add(text(p.unit, p.rate));                                              // kSUnit
    if (p.price.raw != 0) money(p.price); else b.endCell();                   // kSPrice
    if (p.price.raw != 0) money(p.unitCost); else b.endCell();                // kSCost
    if (p.amount.raw != 0) money(p.amount); else b.endCell();                 // kSAmount
    money(p.cost);                                                            // kSCostAmount
    if (f.hasSales) money(f.profit); else b.endCell();                        // kSProfit
    b.add(ratioText);                                                         // kSRatio
    if (live) number(hd->K_CODE); else b.endCell();                           // kSCode
    b.add(live ? std::string_view(hd->NAME1) : std::string_view());           // kSName
    b.add(f.taxClass ? std::string_view(*f.taxClass) : std::string_view());   // kSTaxClass
    b.add(staff(i));                                                          // kSStaff
    b.text().append(date);                                                    // kSOrderKey
    AppendPadded(b.text(), p.number, 7);
    AppendPadded(b.text(), static_cast<int64_t>(2 + i), 7);
    b.endCell();
    if (f.hasSales) money(f.sales); else b.endCell();                         // kSSales
  }
};

// The maker of a sales list's rows; a reader that finds it behind the rows still to be made
// reads those rows from its lines.
struct SalesRowMaker {
  std::shared_ptr<const SalesRows> rows;
  void operator()(uint32_t i, StringGrid::RowBuilder& b) const { rows->row(i, b); }
};

// The cells of a sales list that its totals read: a row still to be made is read from the line
// it would be made from (the texts and amounts its cells would hold), so that totals over a long
// list leave its rows unmade; any other row from its cells. It only reads, from several threads
// at once.
class ListRows {
 public:
  explicit ListRows(const StringGrid& grid) : grid_(grid) {
    if (const StringGrid::RowMaker* m = grid.deferredMaker())
      if (const auto* sales = m->target<SalesRowMaker>()) rows_ = sales->rows.get();
  }
  class Row {
   public:
    bool empty() const { return line_ ? false : KARA_CHK2(g_, r_); }
    bool numbered() const { return line_ || !g_.cell(kSSlip, r_).empty(); }
    std::string_view item() const { return line_ ? rows_->item(*line_) : g_.cell(kSItem, r_); }
    std::string_view shape() const { return line_ ? rows_->shape(*line_) : g_.cell(kSShape, r_); }
    std::string_view staff() const { return line_ ? rows_->staff(*line_) : g_.cell(kSStaff, r_); }
    std::string_view taxClass() const {
      if (!line_) return g_.cell(kSTaxClass, r_);
      const std::string* c = rows_->figures(*line_).taxClass;
      return c ? std::string_view(*c) : std::string_view();
    }
    Currency qty() const { return line_ ? rows_->lines[*line_].qty : MoneyOrZero(g_.cell(kSQty, r_)); }
    Currency amount() const { return line_ ? rows_->lines[*line_].amount : MoneyOrZero(g_.cell(kSAmount, r_)); }
    Currency cost() const { return line_ ? rows_->lines[*line_].cost : MoneyOrZero(g_.cell(kSCostAmount, r_)); }
    Currency sales() const { return line_ ? rows_->figures(*line_).sales : MoneyOrZero(g_.cell(kSSales, r_)); }
    Currency profit() const { return line_ ? rows_->figures(*line_).profit : MoneyOrZero(g_.cell(kSProfit, r_)); }

   private:
    friend class ListRows;
    Row(const StringGrid& g, int r, const SalesRows* rows, std::optional<uint32_t> line)
        : g_(g), r_(r), rows_(rows), line_(line) {}
    const StringGrid& g_;
    int r_;
    const SalesRows* rows_;
    std::optional<uint32_t> line_;
  };
  Row at(int r) const { return Row(grid_, r, rows_, rows_ ? grid_.deferredKey(r) : std::nullopt); }
  // The texts of row r; a row still to be made stays so.
  std::vector<std::string> cells(int r) const { return grid_.rowCellsOnce(r); }

  // The rows of [first, end) by where they are read from: the rows whose texts are made, and
  // the row of each line whose row is still to be made (-1 for the other lines). A long list is
  // then read line after line, in the order the lines lie in memory, instead of row after row.
  struct Split {
    std::vector<int> made;
    BulkVector<int32_t> rowOfLine;
  };
  Split split(int first, int end) const {
    Split out;
    if (rows_) out.rowOfLine.assign(rows_->lines.size(), -1);
    const auto parts = InPartsResults<std::vector<int>>(static_cast<size_t>(std::max(end - first, 0)), 20000,
                                                        [&](size_t from, size_t to) {
      std::vector<int> made;
      for (size_t k = from; k < to; ++k) {
        const int r = first + static_cast<int>(k);
        const std::optional<uint32_t> line = rows_ ? grid_.deferredKey(r) : std::nullopt;
        if (line && *line < out.rowOfLine.size()) out.rowOfLine[*line] = r;
        else made.push_back(r);
      }
      return made;
    });
    for (const std::vector<int>& part : parts) out.made.insert(out.made.end(), part.begin(), part.end());
    return out;
  }
  // Row `row`, which is still to be made from line i.
  Row line(size_t i, int row) const { return Row(grid_, row, rows_, static_cast<uint32_t>(i)); }
  // What the rows still to be made are made from; none when no sales list's rows wait.
  const SalesRows* source() const { return rows_; }

 private:
  const StringGrid& grid_;
  const SalesRows* rows_ = nullptr;
};

}  // namespace

std::string RatioHeading() { return ProfitRatio() ? sj("利益率") : sj("原価率"); }

void ResetListGrid(StringGrid& grid) {
  grid.setFixedRows(2);
  // The rows from kListStartRows on are emptied by the shorter count itself.
  const int kept = std::min(grid.rowCount(), kListStartRows);
  for (int r = 1; r < kept; ++r) grid.clearRow(r);
  grid.setRowCount(kListStartRows);
  for (int r = 2; r < kListStartRows; ++r) grid.setCell(0, r, std::to_string(r - 1));
  // A new list is shown from its top. The top row the last list left (its first line, under
  // more fixed rows, or where the view scrolled to its cursor) would scroll the view away and
  // back while the list fills.
  grid.setTopRow(2);
}

void LayoutSalesGrid(StringGrid& grid, const MainGridHeadings& main) {
  grid.setColCount(kSalesCols);
  ResetListGrid(grid);
  auto named = [&](const IniKey& key, const std::string& fallback) {
    return IniText(kPrintIni, key, fallback);
  };
  const std::array<std::string, kSalesCols> heads = {
      sj("№"),
      sj("日付"),
      sj("請求№"),
      named("[品名の変更]=", sj("品名")),
      named("[形状]=", sj("形状・寸法")),
      named("[数量]=", main.heads[5]),
      named("[単位]=", main.heads[6]),
      named("[単価]=", main.heads[7]),
      main.heads[8],
      named("[金額]=", main.heads[9]),
      main.heads[10],
      sj("粗利"),
      RatioHeading(),
      sj("コード"),
      sj("顧　　客　　名"),
      sj("課税"),
      sj("担当者"),
      std::string(),
      std::string()};
  static constexpr int widths[kSalesCols] = {40, 70, 50, 460, -1, 60, 40, 70, 70, 70,
                                             70, 70, 60, 50,  250, 50, 120, -1, -1};
  for (int c = 0; c < kSalesCols; ++c) {
    grid.setCell(c, 0, heads[static_cast<size_t>(c)]);
    grid.setColWidth(c, widths[c]);
  }
  if (main.sunpou) {
    grid.setColWidth(kSItem, 305);
    grid.setColWidth(kSShape, 155);
  }
  grid.setCell(kSItem, 1, sj("【　総　合　計　】"));
}

SalesRun URIAGE_DATA(StringGrid& grid, DateTime from, DateTime to, const std::string& customer,
                     FileStream* slipIndex, const std::function<void(int)>& progress) {
  SalesRun run;
  if (!DataFileExists(kSeikyuu1Db)) return run;
  auto s1 = OpenDataFile(kSeikyuu1Db, OpenMode::ReadOnly);
  if (!s1) {
    run.failed = true;
    return run;
  }
  std::unique_ptr<FileStream> s2;
  if (DataFileExists(kSeikyuu2Db)) {
    s2 = OpenDataFile(kSeikyuu2Db, OpenMode::ReadOnly);
    if (!s2) run.failed = true;
  }

  Currency sumNet, sumCost;
  const bool profit = ProfitRatio();
  size_t linesListed = 0;
  std::shared_ptr<SalesRows> staffList;  // a list made for the staff totals
  // A grid laid out for the list (fixed rows 1 and 2 only).
  const bool laidOut = grid.fixedRows() == 2;
  int room = 0;  // rows left above the lines for the staff rows
  if (s2) {
    // The lines of the period, read in one walk; their rows are written once they are all read,
    // so the grid grows once.
    const int first = WholeDays(from), last = WholeDays(to);
    const bool oneCustomer = !customer.empty() && customer != kTantou;
    const int32_t code = oneCustomer ? StrToIntDef(customer, 0) : 0;
    const bool codeIsNumber = oneCustomer && std::to_string(code) == customer;
    auto made = std::make_shared<SalesRows>();
    ListedLines& lines = made->lines;
    const int64_t size = s2->size();
    std::vector<SlipIndexEntry> entries;
    const bool indexRead = slipIndex && ReadSlipIndex(*slipIndex, entries);
    // Whether a line is listed; the line read so far tells the progress, of the whole file or of
    // the part it is read in (parts run side by side).
    auto listed = [&](const SeqRec& l) {
      if (l.Deleted || l.Quantity.raw == 0) return false;
      if (l.SlipDate < first || WholeDays(l.SlipDate) > last) return false;
      return !(oneCustomer && (!codeIsNumber || l.K_CODE != code));
    };
    auto list = [](ListedLines& into, const SeqRec& l, const SeqRecTexts& t) {
      into.add({l.BANGOU, l.SlipDate, l.Quantity, l.UnitPrice, l.UnitCost, l.Amount, l.CostAmount, 0, 0, 0, 0, 0,
                t[SeqRecText::ExemptMark] == "1"},
               t[SeqRecText::ItemName], t[SeqRecText::Shape], t[SeqRecText::Unit], t[SeqRecText::RateText]);
    };
    auto tell = [&](int64_t from, int64_t to) {
      if (progress && to > from)
        progress(static_cast<int>(std::lround(double(s2->position() - from) / double(to - from) * 100)));
    };
    // The headers of every number the index holds, read without a message on a thread of their
    // own while the lines are read: a header that cannot be read leaves them to be read again
    // below, for the listed numbers alone, with its message.
    BulkVector<int32_t> numbers;  // sorted, distinct
    BulkVector<ListHeader>& headers = made->headers;
    bool headersRead = false;
    std::thread headerReader;
    if (indexRead && !entries.empty()) {
      headerReader = std::thread([&] {
        try {
          for (const SlipIndexEntry& e : entries)
            if (!e.Deleted) numbers.push_back(e.BANGOU);
          std::sort(numbers.begin(), numbers.end());
          numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
          headersRead = ReadListHeaders(*s1, entries, numbers, headers,
                                        static_cast<bool (*)(FileStream&, DataRec&)>(&TryReadRecord));
        } catch (...) {
          headersRead = false;
        }
      });
    }
    struct Joined {
      std::thread& t;
      ~Joined() {
        if (t.joinable()) t.join();
      }
    } joined{headerReader};
    // The file in parts side by side where the index names lines to cut it at; any part that
    // does not read whole leaves the walk to one pass from the start, which reports the line.
    bool walked = false, inParts = false;
    const std::vector<int64_t> cuts = WalkCuts(entries, size);
    std::vector<ListedLines> parts(cuts.size());
    // The walk also finds whether every entry's lines begin where it says.
    const LineStarts starts(entries, size);
    bool linesMisplaced = starts.outside();
    std::vector<char> partMisplaced(cuts.size(), 0);
    // The calling thread reads the first part, and alone tells the progress.
    if (ReadPartsSideBySide(*s2, cuts, size, [&](FileStream& s, size_t k, int64_t from, int64_t to) {
          LineStarts::Walk met = starts.walk(from, to);
          const bool whole = ViewLinesBetween(s, from, to, [&](int64_t at, const SeqRec& l, const SeqRecTexts& t) {
            met.meet(at, l.BANGOU);
            if (!listed(l)) return;
            if (k == 0) tell(0, to);
            list(parts[k], l, t);
          });
          partMisplaced[k] = met.misplaced();
          return whole;
        })) {
      size_t coming = 0;
      for (const ListedLines& part : parts) coming += part.size();
      for (ListedLines& part : parts) lines.append(std::move(part), coming);
      walked = inParts = true;
      for (const char m : partMisplaced) linesMisplaced = linesMisplaced || m;
    }
    if (!inParts) {
      LineStarts::Walk met = starts.walk(0, size);
      walked = WalkLineViews(*s2, 0, [&](int64_t at, const SeqRec& l, const SeqRecTexts& t) {
        met.meet(at, l.BANGOU);
        if (!listed(l)) return true;
        tell(0, size);
        list(lines, l, t);
        return true;
      });
      linesMisplaced = linesMisplaced || met.misplaced();
    }
    // A line that could not be read has shown its reader's message: the lines before it are
    // listed, and nothing is read after it from a misaligned place.
    if (!walked) run.stopped = true;
    bool told = run.stopped;  // a reader has told of damage

    if (headerReader.joinable()) headerReader.join();
    if (lines.size() > 0)
      for (const SlipIndexEntry& e : entries)
        if (e.FormatVersion < kOldestGoodFormat) Beep();
    if (!headersRead) {
      // The listed numbers, their headers read with the reader's message.
      numbers.clear();
      for (size_t i = 0; i < lines.size(); ++i)
        if (numbers.empty() || numbers.back() != lines[i].number) numbers.push_back(lines[i].number);
      std::sort(numbers.begin(), numbers.end());
      numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
      if (!numbers.empty() && slipIndex && !indexRead) run.failed = true;
      // A header that cannot be read has shown its message; its lines and those of the headers
      // after it keep their own columns.
      if (!ReadListHeaders(*s1, entries, numbers, headers, &SEQ1_READ_Rec)) told = true;
    }
    // An entry whose header or lines carry another number (or lie where no record begins) leaves
    // that slip's totals or lines out of the list: told once with the reader's code, as any
    // damage the list meets, unless a reader has told of damage already.
    if (!told) {
      if (std::any_of(headers.begin(), headers.end(), [](const ListHeader& x) { return x.named && !x.own; }))
        ShowWarning(sj("Read Error(102)"));
      else if (walked && linesMisplaced)
        ShowWarning(sj("Read Error(172)"));
    }
    auto numberIndex = [&](int32_t n) {
      auto it = std::lower_bound(numbers.begin(), numbers.end(), n);
      return (it != numbers.end() && *it == n) ? it - numbers.begin() : -1;
    };

    // The header of each line, looked up once for each run of lines of one number.
    const size_t n = lines.size();
    BulkVector<const ListHeader*>& headerAt = made->headerAt;
    headerAt.resize(n);
    for (size_t i = 0; i < n; ++i) {
      if (i > 0 && lines[i - 1].number == lines[i].number) {
        headerAt[i] = headerAt[i - 1];
        continue;
      }
      const auto k = numberIndex(lines[i].number);
      headerAt[i] = k >= 0 && headers[static_cast<size_t>(k)].found ? &headers[static_cast<size_t>(k)] : nullptr;
    }

    // The staff totals' groups: each staff text of the headers of listed lines (the index's
    // other slips have no row here), a line whose header was not found with the lines without
    // staff. `StaffGroupKey` of each is ranked once under the collation below.
    const bool staffTotals = customer == kTantou && n > 0;
    StaffGroups staffGroups;
    const std::vector<std::string>& groups = staffGroups.keys();
    const std::vector<std::string_view>& texts = staffGroups.texts();
    const uint32_t noStaff = staffTotals ? staffGroups({}) : 0;

    // In file order, a run of lines of one number at a time: each slip's header totals are added
    // at its first listed line (again when its lines come apart). For the staff totals the sales,
    // cost and gross profit of a run's rows are added to its staff group's: a tax-included slip's
    // rows show its header's sales and profit on the line that adds them, the others their lines'.
    std::vector<bool>& addsHeader = made->addsHeader;
    addsHeader.assign(n, false);
    {
      int32_t lastAdded = 0;
      bool anyAdded = false;
      for (size_t i = 0, end = 0; i < n; i = end) {
        const int32_t number = lines[i].number;
        const ListHeader* hd = headerAt[i];
        const bool adds = hd && hd->live && (!anyAdded || number != lastAdded);
        if (adds) {
          sumNet += hd->NetAmount;
          sumCost += hd->CostTotal;
          lastAdded = number;
          anyAdded = true;
          addsHeader[i] = true;
        }
        end = i + 1;
        if (!staffTotals) {
          while (end < n && lines[end].number == number) ++end;
          continue;
        }
        Currency amount = lines[i].amount, cost = lines[i].cost;
        for (; end < n && lines[end].number == number; ++end) {
          amount += lines[end].amount;
          cost += lines[end].cost;
        }
        uint32_t g = noStaff;
        if (hd) {
          // Each header is grouped once, its lines through it.
          ListHeader& h = headers[static_cast<size_t>(hd - headers.data())];
          if (h.staffGroup == ListHeader::kNoGroup) h.staffGroup = staffGroups(h.Tanto);
          g = h.staffGroup;
        }
        Currency sales, profit;
        if (hd && hd->live && hd->TaxKind != 1) {
          sales = amount;
          profit = amount - cost;
        } else if (adds) {
          sales = hd->NetAmount;
          profit = hd->NetAmount - hd->CostTotal;
        }
        staffGroups.add(g, sales, cost, profit, end - i);
      }
    }
    // The order key of the line written i-th in file order (row 2 + i).
    DateTexts& keyDates = made->dates;
    auto orderKey = [&](size_t i, std::string& key) {
      key.assign(keyDates.of(lines[i].date));
      AppendPadded(key, lines[i].number, 7);
      AppendPadded(key, static_cast<int64_t>(2 + i), 7);
    };

    // The rows are written in the order the list is shown in: by the order key, and for the
    // staff totals by staff first (`SortTan`'s order: the groups by their rank), so the sort that
    // follows finds them in place.
    const std::vector<int> rank = staffTotals ? CollationRanks({groups.begin(), groups.end()}) : std::vector<int>();
    const StaffRanks staffRanks{headerAt, rank, noStaff};
    BulkVector<uint32_t> order = OrderOfKeys(lines, keyDates, staffTotals ? &staffRanks : nullptr);
    if (order.empty() && n > 0) {
      // Keys of another shape (a date that is no "yyyy/MM/dd", a number of more than seven
      // digits): their texts, collated, and then put by staff, keeping their order within each.
      BulkBytes keyText;
      BulkVector<uint32_t> keyAt(n + 1);
      std::string key;
      for (size_t i = 0; i < n; ++i) {
        orderKey(i, key);
        keyAt[i] = static_cast<uint32_t>(keyText.size());
        keyText.append(key);
      }
      keyAt[n] = static_cast<uint32_t>(keyText.size());
      std::vector<std::string_view> keys(n);
      for (size_t i = 0; i < n; ++i) keys[i] = std::string_view(keyText.data() + keyAt[i], keyAt[i + 1] - keyAt[i]);
      std::vector<uint32_t> collated = CollatedOrder(keys);
      if (staffTotals)
        std::stable_sort(collated.begin(), collated.end(),
                         [&](uint32_t x, uint32_t y) { return rank[staffRanks.groupOf(x)] < rank[staffRanks.groupOf(y)]; });
      order.assign(collated.begin(), collated.end());
    }
    int moreRows = 0;  // rows the staff totals will insert above the lines
    if (staffTotals) {
      // Each rank's lines counted.
      std::vector<size_t> rankStart(groups.size() + 1, 0);
      for (size_t x = 0; x < groups.size(); ++x) rankStart[static_cast<size_t>(rank[x]) + 1] += staffGroups.lines(x);
      for (size_t r = 0; r < groups.size(); ++r) rankStart[r + 1] += rankStart[r];

      // Each text's first place in that order, found in the run of its rank (texts the
      // collation finds equal share one).
      std::vector<int> firstAt(groups.size(), -1);
      for (size_t x = 0; x < groups.size(); ++x)
        for (size_t j = rankStart[static_cast<size_t>(rank[x])]; staffGroups.lines(x) > 0 && firstAt[x] < 0; ++j)
          if (const uint32_t y = staffRanks.groupOf(order[j]); firstAt[y] < 0) firstAt[y] = static_cast<int>(j);
      StaffFindings& found = made->staffFound.emplace();
      for (size_t x = 0; x < groups.size(); ++x)
        if (staffGroups.lines(x) > 0) found.emplace(std::string(texts[x]), StaffFound{firstAt[x], staffGroups.sums(x)});
      // On a grid laid out for the list the staff rows get their room above the lines now, so
      // that no line moves for them.
      if (laidOut) room = PlanStaffRows(found).inserted;
      else moreRows = static_cast<int>(groups.size());
      made->staffRoom = room;
    }

    // The staff totals put a row for each staff member above the lines: room for them is made
    // with the lines'. The rows there before (the numbered empty rows of the layout) move down
    // below that room, as the staff rows would push them.
    const int rowsBefore = grid.rowCount();
    const int rowsWanted = std::max(rowsBefore, 2 + static_cast<int>(n)) + room;
    if (room + moreRows > 0) grid.reserveRows(rowsWanted + moreRows);
    if (rowsWanted > grid.rowCount()) grid.setRowCount(rowsWanted);
    if (room > 0) {
      std::vector<int> from;
      from.reserve(static_cast<size_t>(rowsBefore + room - 2));
      for (int i = 0; i < room; ++i) from.push_back(rowsBefore + i);
      for (int r = 2; r < rowsBefore; ++r) from.push_back(r);
      grid.permuteRows(2, from);
      grid.setFixedRows(2 + room);
    }
    // Row 2 + room + j shows line order[j], made from that line and its header alone (numbered
    // by its place in the list) when it is first read; every day's text is known by now.
    made->profit = profit;
    made->place.resize(n);
    for (size_t j = 0; j < n; ++j) made->place[order[j]] = static_cast<uint32_t>(j);
    // The staff totals find their lines still in this order at once.
    if (made->staffFound) {
      made->order = std::move(order);
      staffList = made;
    }
    const BulkVector<uint32_t>& rowOrder = made->staffFound ? made->order : order;
    auto maker = std::make_shared<const StringGrid::RowMaker>(SalesRowMaker{std::shared_ptr<const SalesRows>(made)});
    grid.deferRows(2 + room, std::span<const uint32_t>(rowOrder.data(), rowOrder.size()), std::move(maker));
    linesListed = n;
    for (const ListHeader* hd : headerAt) {
      if (hd && hd->live && hd->TaxKind == 1) {
        run.taxIncluded = true;
        break;
      }
    }
  }

  grid.setCell(kSAmount, 1, sumNet.toPlainText());
  grid.setCell(kSCostAmount, 1, sumCost.toPlainText());
  grid.setCell(kSProfit, 1, (sumNet - sumCost).toPlainText());
  grid.setCell(kSRatio, 1,
               profit ? WARIZAN(IntText(sumNet - sumCost), IntText(sumNet))
                      : WARIZAN(IntText(sumCost), IntText(sumNet)));
  grid.setCell(kSRatio, 0, profit ? sj("利益率") : sj("原価率"));
  // The lines stand in the list's order, numbered; on a grid laid out for the list the rows after
  // them are empty.
  run.inListOrder = laidOut;
  for (int r = 2 + room + static_cast<int>(linesListed); r < grid.rowCount() && run.inListOrder; ++r)
    run.inListOrder = KARA_CHK2(grid, r);
  if (staffList && run.inListOrder) staffList->stampLeft = grid.stamp();
  return run;
}

namespace {
// Ranks under the collation of a text per row from firstRow (index row - firstRow).
std::vector<int> RanksFrom(const StringGrid& grid, int firstRow,
                           const std::function<std::string_view(int row)>& text) {
  std::vector<std::string_view> texts;
  for (int r = firstRow; r < grid.rowCount(); ++r) texts.push_back(text(r));
  return CollationRanks(texts);
}
}  // namespace

void SortSalesByDate(StringGrid& grid) { SortRowsByColumn(grid, grid.fixedRows(), kSOrderKey); }

void SortTan(StringGrid& grid) {
  // The key StaffGroupKey + the date order key: the staff groups by the byte length of the name
  // and then the name, the lines without staff last, each group in date order. The group texts
  // are few; each is collated once.
  const int first = grid.fixedRows();
  std::vector<std::string> groups;  // per distinct staff text
  std::unordered_map<std::string_view, size_t> groupIds;
  std::vector<size_t> groupAt;
  for (int r = first; r < grid.rowCount(); ++r) {
    const CellText staff = grid.cell(kSStaff, r);
    // A list built for these totals holds each staff member's lines together.
    if (r > first && staff == grid.cell(kSStaff, r - 1)) {
      groupAt.push_back(groupAt.back());
      continue;
    }
    auto [it, fresh] = groupIds.try_emplace(staff, groups.size());
    if (fresh) groups.push_back(StaffGroupKey(staff));
    groupAt.push_back(it->second);
  }
  const std::vector<int> groupRank = CollationRanks({groups.begin(), groups.end()});
  auto group = [&](int r) { return groupRank[groupAt[static_cast<size_t>(r - first)]]; };
  SortRowsByKeys(grid, first, [&](int r) -> std::string_view { return grid.cell(kSOrderKey, r); }, group);
}

void SortSalesByItem(StringGrid& grid) {
  // The key item + "0" × (200 − length) + staff, built once for each pair of item and staff.
  const int first = grid.fixedRows();
  std::map<std::pair<std::string_view, std::string_view>, size_t> pairIds;
  std::vector<std::string> keys;
  std::vector<size_t> keyAt;
  for (int r = first; r < grid.rowCount(); ++r) {
    const CellText item = grid.cell(kSItem, r), staff = grid.cell(kSStaff, r);
    auto [it, fresh] = pairIds.try_emplace({item, staff}, keys.size());
    if (fresh) keys.push_back(item + ZeroPad(item, 200) + staff);
    keyAt.push_back(it->second);
  }
  const std::vector<int> rank = CollationRanks({keys.begin(), keys.end()});
  SortRows(grid, first, [&](int a, int b) {
    return rank[keyAt[static_cast<size_t>(a - first)]] < rank[keyAt[static_cast<size_t>(b - first)]];
  });
}

void SortSalesByCustomer(StringGrid& grid) {
  // Customer codes as numbers (those without a code last), then the date order.
  const int first = grid.fixedRows();
  std::vector<AmountKey> code;
  for (int r = first; r < grid.rowCount(); ++r) code.push_back(AmountKeyOf(grid.cell(kSCode, r)));
  const std::vector<int> keyRank = RanksFrom(grid, first, [&](int r) -> std::string_view { return grid.cell(kSOrderKey, r); });
  SortRows(grid, first, [&](int a, int b) {
    const size_t i = static_cast<size_t>(a - first), j = static_cast<size_t>(b - first);
    if (const int c = CompareAmounts(code[i], code[j])) return c < 0;
    return keyRank[i] < keyRank[j];
  });
}

namespace {
// The empty fixed rows under the total row: the room a list made for the staff totals left for
// their rows above its lines (none on any other grid).
int StaffRoom(const StringGrid& grid) {
  for (int r = 2; r < grid.fixedRows(); ++r)
    for (int c = 0; c < grid.colCount(); ++c)
      if (!grid.cell(c, r).empty()) return 0;
  return std::max(grid.fixedRows() - 2, 0);
}

// The findings the list made for the staff totals as it read its lines, while its lines stand as
// it left them: below its room, every row still to be made from its line in list order, and
// nothing after them. None otherwise.
const StaffFindings* ListedStaff(const StringGrid& grid, const ListRows& list, int room) {
  const SalesRows* rows = list.source();
  if (!rows || !rows->staffFound || rows->staffRoom != room) return nullptr;
  // A grid that has not changed since stands as the list left it; otherwise its rows are looked at.
  if (rows->stampLeft != 0 && grid.stamp() == rows->stampLeft) return &*rows->staffFound;
  const size_t n = rows->lines.size();
  const int first = 2 + room;
  if (static_cast<int64_t>(grid.rowCount()) < first + static_cast<int64_t>(n)) return nullptr;
  if (rows->order.size() != n || !grid.rowsDeferredFrom(first, std::span<const uint32_t>(rows->order.data(), n)))
    return nullptr;
  for (int r = first + static_cast<int>(n); r < grid.rowCount(); ++r)
    if (!KARA_CHK2(grid, r)) return nullptr;
  return &*rows->staffFound;
}

// What the rows of [first, end) tell of each staff text: the first row that carries it with a
// slip number, whether a row without a slip number carries it, and the sums of its rows, the cells
// read as money. A long list's rows still to be made are read from their lines, in parts at once,
// and the parts' findings joined.
StaffFindings ReadStaffFindings(const ListRows& list, int first, int end) {
  // Lines of one staff member come in runs: the entry of a run is looked up once.
  struct Finder {
    StaffFindings found;
    std::string_view last;
    StaffFound* at = nullptr;
    void take(const ListRows::Row& line, int r) {
      const std::string_view staff = line.staff();
      if (!at || staff != last) {
        at = &found.try_emplace(std::string(staff)).first->second;
        last = staff;
      }
      if (line.numbered()) at->firstNumbered = std::min(at->firstNumbered, r);
      at->sums.add(line.sales(), line.cost(), line.profit());
    }
  };
  const ListRows::Split rows = list.split(first, end);
  Finder finder;
  for (int r : rows.made) finder.take(list.at(r), r);
  const auto parts = InPartsResults<StaffFindings>(rows.rowOfLine.size(), 20000, [&](size_t from, size_t to) {
    Finder part;
    for (size_t i = from; i < to; ++i)
      if (const int r = rows.rowOfLine[i]; r >= 0) part.take(list.line(i, r), r);
    return std::move(part.found);
  });
  StaffFindings& found = finder.found;
  for (const StaffFindings& part : parts)
    for (const auto& [text, staff] : part) {
      StaffFound& s = found[text];
      s.firstNumbered = std::min(s.firstNumbered, staff.firstNumbered);
      s.sums.add(staff.sums);
    }
  return std::move(found);
}
}  // namespace

void TAN_KEI(StringGrid& grid) {
  // The lines are read before the staff rows go in above them. A list made for these totals has
  // summed its lines as it read them and left the staff rows their room: its lines, still as it
  // left them, are not read again and do not move.
  const ListRows list(grid);
  const int room = StaffRoom(grid);
  const int oldCount = grid.rowCount();
  const StaffFindings* listed = ListedStaff(grid, list, room);
  const StaffFindings read = listed ? StaffFindings{} : ReadStaffFindings(list, 2 + room, oldCount);
  const StaffPlan plan = PlanStaffRows(listed ? *listed : read);
  const int inserted = plan.inserted;

  // The lines move down (or up) by the rows the staff take beyond (or short of) the room, at
  // once; the rows above them are empty.
  if (inserted != room) {
    std::vector<int> from;
    from.reserve(static_cast<size_t>(oldCount + std::max(inserted - room, 0) - 2));
    if (inserted > room) {
      grid.setRowCount(oldCount + inserted - room);
      for (int i = 0; i < inserted - room; ++i) from.push_back(oldCount + i);
      for (int r = 2; r < oldCount; ++r) from.push_back(r);
    } else {
      for (int r = 2; r < 2 + inserted; ++r) from.push_back(r);
      for (int r = 2 + room; r < oldCount; ++r) from.push_back(r);
      for (int r = 2 + inserted; r < 2 + room; ++r) from.push_back(r);
    }
    grid.permuteRows(2, from);
    if (inserted < room) grid.setRowCount(oldCount - (room - inserted));
  }
  if (inserted == 0) {
    if (room > 0) grid.setFixedRows(2);
    return;
  }
  for (const auto& [rk, name] : plan.names) grid.setCell(kSStaff, 2 + plan.slotOfRank.at(rk), std::string(name));
  const bool profit = ProfitRatio();
  for (int s = 0; s < inserted; ++s) {
    const StaffSums& t = plan.sums[static_cast<size_t>(s)];
    const int row = 2 + s;
    grid.setCell(kSAmount, row, t.s9.toPlainText());
    grid.setCell(kSCostAmount, row, t.s10.toPlainText());
    grid.setCell(kSProfit, row, t.s11.toPlainText());
    // No ratio when cost and profit add up to nothing.
    const Currency base = t.s10 + t.s11;
    grid.setCell(kSRatio, row,
                 base.raw == 0 ? std::string()
                               : FormatFloat("###.#", (profit ? t.s11 : t.s10).toDouble() / base.toDouble() * 100));
  }
  grid.setCell(kSStaff, 1, sj("< 総合計 >"));
  if (plan.noStaffSlot >= 0) grid.setCell(kSStaff, 2 + plan.noStaffSlot, sj("担当なし"));
  grid.setFixedRows(2 + inserted);
}

bool BuildProductTotals(const StringGrid& sg1, StringGrid& sgh) {
  sgh.setColCount(sg1.colCount());
  ResetListGrid(sgh);
  sgh.setRowCells(0, sg1.rowCells(0));
  sgh.setRowCells(1, sg1.rowCells(1));
  for (int c = 0; c < sg1.colCount(); ++c) sgh.setColWidth(c, sg1.colWidth(c));
  for (int c : {kSDate, kSSlip, kSPrice, kSCost, kSProfit, kSCode, kSName, kSStaff})
    sgh.setColWidth(c, -1);

  // A product's key: the trimmed item name and shape, each after its length, then the tax class.
  const auto keyOf = [&](const ListRows::Row& line, std::string& key) {
    key.clear();
    for (std::string_view part : {Trim2(line.item()), Trim2(line.shape())}) {
      const auto n = static_cast<uint32_t>(part.size());
      key.append(reinterpret_cast<const char*>(&n), sizeof n).append(part);
    }
    key.append(line.taxClass());
  };
  struct Product {
    int line;  // the first line of the product, whose texts its row takes
    Currency qty, amount, cost;
    int merged = 1;
  };
  // The products of some lines.
  struct Products {
    StringMap<size_t> index;
    std::vector<std::string_view> keys;  // the index's own keys, in the order of the products
    std::vector<Product> products;
    void add(std::string_view key, const Product& p) {
      if (const auto at = index.find(key); at != index.end()) {
        Product& q = products[at->second];
        q.line = std::min(q.line, p.line);
        q.qty += p.qty;
        q.amount += p.amount;
        q.cost += p.cost;
        q.merged += p.merged;
        return;
      }
      keys.push_back(index.emplace(std::string(key), products.size()).first->first);
      products.push_back(p);
    }
    void take(const ListRows::Row& line, int r, std::string& key, const decltype(keyOf)& keyOf) {
      keyOf(line, key);
      add(key, Product{r, line.qty(), line.amount(), line.cost()});
    }
  };
  // Every line forms or joins a product, whatever its shape; the staff rows above the lines
  // (fixed rows) are no lines. Rows the list has still to make are read from their lines, in
  // parts at once and in the order the lines lie in memory, and stay unmade; the parts' products
  // are joined, each keeping the first row it is met on, and put in the order they are first met.
  const ListRows list(sg1);
  const int firstLine = std::max(2, sg1.fixedRows());
  const ListRows::Split rows = list.split(firstLine, sg1.rowCount());
  Products all;
  {
    std::string key;
    for (int r : rows.made)
      if (const ListRows::Row line = list.at(r); !line.empty()) all.take(line, r, key, keyOf);
  }
  auto parts = InPartsResults<Products>(rows.rowOfLine.size(), 20000, [&](size_t begin, size_t end) {
    Products got;
    std::string key;
    for (size_t i = begin; i < end; ++i)
      if (const int r = rows.rowOfLine[i]; r >= 0) got.take(list.line(i, r), r, key, keyOf);
    return got;
  });
  for (const Products& part : parts)
    for (size_t i = 0; i < part.products.size(); ++i) all.add(part.keys[i], part.products[i]);
  parts.clear();
  std::sort(all.products.begin(), all.products.end(), [](const Product& a, const Product& b) { return a.line < b.line; });

  const int count = static_cast<int>(all.products.size());
  if (2 + count > sgh.rowCount()) sgh.setRowCount(2 + count);
  for (int i = 0; i < count; ++i) {
    const Product& p = all.products[static_cast<size_t>(i)];
    std::vector<std::string> cells = list.cells(p.line);
    cells[kSItem] = std::string(Trim2(cells[kSItem]));
    cells[kSShape] = std::string(Trim2(cells[kSShape]));
    if (p.merged >= 2) {  // a row of one line keeps its own texts
      cells[kSQty] = p.qty.toPlainText();
      cells[kSAmount] = p.amount.toPlainText();
      cells[kSCostAmount] = p.cost.toPlainText();
    }
    sgh.setRowCells(2 + i, cells);
  }
  SortRowsByColumn(sgh, 2, kSItem);
  return true;
}

}  // namespace vm::reports
