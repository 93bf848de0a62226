#include "sliplists/sliplists.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <deque>
#include <numeric>
#include <span>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

#include "controls/tohalfwidth.h"
#include "platform/bucketorder.h"
#include "platform/bulkalloc.h"
#include "platform/datetime.h"
#include "platform/dialogs.h"
#include "platform/filestream.h"
#include "platform/inparts.h"
#include "platform/sjis.h"
#include "platform/vectorstate.h"
#include "settings/cellpaint.h"
#include "slip/slipio.h"
#include "store/datastore.h"
#include "store/recordio.h"
#include "store/records.h"

namespace vm {

namespace {

// Appends the number with at least 7 digits, as the sort keys carry it ("%.7d").
void AppendPad7(std::string& out, int64_t n) {
  char buf[24];
  char* end = buf + sizeof buf;
  char* p = end;
  const bool negative = n < 0;
  uint64_t v = negative ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
  do {
    *--p = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  while (end - p < 7) *--p = '0';
  if (negative) *--p = '-';
  out.append(p, static_cast<size_t>(end - p));
}

std::string DateCell(DateTime d) { return FormatDateTime("yyyy/MM/dd", d); }

// The date cells of a list, each day formatted once: the text depends on the whole day alone,
// unless the time of day rounds up to the next midnight (those are formatted one by one).
// The texts stay where they are for the life of the cache.
class DateCells {
 public:
  const std::string& operator()(DateTime d) {
    ClearUpperVectorState();  // called between text copies: the arithmetic below is SSE
    if (d >= 0 && d < 2e6) {
      const int32_t day = static_cast<int32_t>(d);  // d >= 0: truncation is the whole day
      if (d - day < 0.99999) {
        auto [it, fresh] = days_.try_emplace(day);
        if (fresh) it->second = DateCell(d);
        return it->second;
      }
    }
    return odd_.emplace_back(DateCell(d));
  }

 private:
  std::unordered_map<int32_t, std::string> days_;
  std::deque<std::string> odd_;
};

// Empties every row below the header and leaves `rows` rows. The grid never drops below two rows
// on the way, so its fixed header row stays fixed.
void EmptyRows(StringGrid& g, int rows) {
  if (g.rowCount() > 2) g.setRowCount(2);
  for (int r = 1; r < g.rowCount(); ++r) g.clearRow(r);
  g.setRowCount(rows);
}

void PutRowNumber(int r, std::string& cell) {
  char buf[16];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, r);
  cell.assign(buf, end);
}

// Column 0 of the rows from `first` on: "1", "2", ...
void NumberRows(StringGrid& g, int first = 1) {
  g.fillRows(first, g.rowCount() - first,
             [](int r, std::span<std::string> cells) { PutRowNumber(r, cells[0]); });
}

// A row's place in a list sorted newest first by its key text (date + number, for the history
// + a running tail): keys in descending byte order, which for digits and slashes is the order
// of the shared Japanese collation (SORT3); rows of one key keep their listing order. A key
// whose parts have their usual widths ("yyyy/MM/dd", numbers of 0 to 9999999) orders as the
// integers below, so most comparisons never touch the texts.
struct ListKey {
  const std::string* text = nullptr;
  bool plain = false;
  int64_t major = 0;  // yyyymmdd × 10^7 + number
  int64_t minor = 0;  // the tail
  size_t index = 0;   // listing order
};

constexpr int64_t kPad7Limit = 9999999;

// yyyymmdd of a "yyyy/MM/dd" text; -1 for any other text.
int64_t DateDigits(std::string_view d) {
  if (d.size() != 10 || d[4] != '/' || d[7] != '/') return -1;
  int64_t v = 0;
  for (size_t i = 0; i < 10; ++i) {
    if (i == 4 || i == 7) continue;
    if (d[i] < '0' || d[i] > '9') return -1;
    v = v * 10 + (d[i] - '0');
  }
  return v;
}

ListKey MakeListKey(const std::string& text, std::string_view date, int64_t number, int64_t tail,
                    size_t index) {
  ListKey k;
  k.text = &text;
  k.index = index;
  const int64_t ymd = DateDigits(date);
  k.plain = ymd >= 0 && number >= 0 && number <= kPad7Limit && tail >= 0 && tail <= kPad7Limit;
  k.major = ymd * (kPad7Limit + 1) + number;
  k.minor = tail;
  return k;
}

bool NewerFirst(const ListKey& a, const ListKey& b) {
  if (a.plain && b.plain) {
    if (a.major != b.major) return a.major > b.major;
    if (a.minor != b.minor) return a.minor > b.minor;
  } else if (const int c = a.text->compare(*b.text); c != 0) {
    return c > 0;
  }
  return a.index < b.index;
}

// One pass over a record file from `from` up to `to` (the size by default) with the silent
// reader, calling visit(offset, rec) for every record that wants(offset) (the visitor may take
// its texts); the others are passed over without decoding. Stops at the first record that does
// not read. Returns the position where it stopped (at or past `to` when it read that far). A
// wanted record lying whole in the read buffer is first shown to glance(offset, bytes): when its
// bytes alone settle it (glance returns true) it is passed over undecoded as well.
struct NoGlance {};
template <class Rec, class Wants, class Visit, class Glance = NoGlance>
int64_t SilentWalk(FileStream& s, Wants&& wants, Visit&& visit, Glance&& glance = {}, int64_t from = 0,
                   int64_t to = -1) {
  if (!s.seek(from)) return from;
  if (to < 0) to = s.size();
  Rec rec;
  int64_t stopped = -1;
  WalkReads<Rec>(
      s, to,
      [&](int64_t at, std::string_view bytes) {
        if (!wants(at)) return;
        if constexpr (!std::is_same_v<std::decay_t<Glance>, NoGlance>) {
          if (glance(at, bytes)) return;
        }
        DecodeMeasured(bytes.data(), rec);
        visit(at, static_cast<const Rec&>(rec));
      },
      [&](FileStream& f) {
        const int64_t at = f.position();
        if (!wants(at) && TrySkipRecord(f, static_cast<const Rec*>(nullptr))) return true;
        if constexpr (!std::is_same_v<std::decay_t<Glance>, NoGlance>) {
          if (const std::string_view bytes = PeekWholeRecord(f, static_cast<const Rec*>(nullptr));
              !bytes.empty() && glance(at, bytes)) {
            f.skip(bytes.size());
            return true;
          }
        }
        if (!TryReadRecord(f, rec)) {
          stopped = at;
          return false;
        }
        visit(at, static_cast<const Rec&>(rec));
        return true;
      });
  return stopped >= 0 ? stopped : s.position();
}

// The record offsets a build wants, each with the slot (an entry) that wants it, sorted. A walk
// meets the offsets in increasing order, so it is joined to the entries by moving one cursor
// through this table: no lookup per record.
class OffsetTable {
  // Offsets and slots as the index holds them (32 bits); in the heap, which a build made again
  // gets back warm: a table lives only while its walk runs.
  using Item = std::pair<int32_t, uint32_t>;

 public:
  // A walk's place in the table; `at` must not decrease from call to call.
  class Cursor {
   public:
    explicit Cursor(const std::vector<Item>& items, size_t next = 0) : items_(&items), next_(next) {}
    // True when a slot wants the record at `at`.
    bool wants(int64_t at) {
      pass(at);
      return next_ < items_->size() && (*items_)[next_].first == at;
    }
    // Calls f(slot) for every slot that wants the record at `at`; `at` must grow from call to call.
    template <class F>
    void meet(int64_t at, F&& f) {
      pass(at);
      while (next_ < items_->size() && (*items_)[next_].first == at) f((*items_)[next_++].second);
    }

   private:
    void pass(int64_t at) {
      while (next_ < items_->size() && (*items_)[next_].first < at) ++next_;
    }
    const std::vector<Item>* items_;
    size_t next_;
  };

  OffsetTable() = default;
  OffsetTable(const OffsetTable&) = delete;  // the cursor points into the table's own items
  OffsetTable& operator=(const OffsetTable&) = delete;
  void reserve(size_t n) { items_.reserve(n); }
  void want(int32_t offset, size_t slot) { items_.emplace_back(offset, static_cast<uint32_t>(slot)); }
  void seal() {
    if (!std::is_sorted(items_.begin(), items_.end())) std::sort(items_.begin(), items_.end());
  }
  bool empty() const { return items_.empty(); }
  bool wants(int64_t at) { return cursor_.wants(at); }
  template <class F>
  void meet(int64_t at, F&& f) {
    cursor_.meet(at, std::forward<F>(f));
  }
  // A cursor of its own at the first offset from `from` on, for a walk of a part of the file.
  Cursor from(int64_t from) const {
    const auto it = std::lower_bound(items_.begin(), items_.end(), from,
                                     [](const Item& item, int64_t at) { return item.first < at; });
    return Cursor(items_, static_cast<size_t>(it - items_.begin()));
  }

 private:
  std::vector<Item> items_;
  Cursor cursor_{items_};
};

struct ListFiles {
  FileStream* index = nullptr;
  std::vector<SlipIndexEntry> entries;
};

// The held main.idx read whole. Throws when it cannot be used.
ListFiles ReadIndex(DataStore& store) {
  ListFiles f;
  f.index = store.slipIndex();
  if (!f.index || !ReadSlipIndex(*f.index, f.entries)) throw std::runtime_error("main.idx");
  return f;
}

std::unique_ptr<FileStream> OpenForList(std::string_view name) {
  auto s = OpenDataFile(name, OpenMode::ReadOnly);
  if (!s) throw std::runtime_error(std::string(name));
  return s;
}

// Rows of `width` cells kept in one vector, sorted through their keys and moved into the grid.
struct ListRows {
  explicit ListRows(int width) : width(width) {}
  int width;
  std::vector<std::string> cells;
  std::vector<ListKey> keys;
  size_t count() const { return keys.size(); }
  std::string* row(size_t i) { return cells.data() + i * static_cast<size_t>(width); }
  void resize(size_t n) {
    cells.resize(n * static_cast<size_t>(width));
    keys.resize(n);
  }
  // Keys point into the cells: they are made once every row is in.
  void sort() {
    std::sort(keys.begin(), keys.end(), [](const ListKey& a, const ListKey& b) { return NewerFirst(a, b); });
  }
};

// The rows from row 1 on in key order, numbered when `numbered`, the grid growing as the rows are
// used up.
void FillRows(StringGrid& g, ListRows& rows, int minRows, bool numbered) {
  g.setRowCount(std::max(minRows, static_cast<int>(rows.count()) + 1));
  // Each row written once, not once for every cell, its number with it.
  g.fillRowsInParts(1, static_cast<int>(rows.count()), [&](int r, std::span<std::string> cells) {
    std::string* from = rows.row(rows.keys[static_cast<size_t>(r - 1)].index);
    const size_t n = std::min(cells.size(), static_cast<size_t>(rows.width));
    for (size_t c = 0; c < n; ++c) cells[c] = std::move(from[c]);
    if (numbered) PutRowNumber(r, cells[0]);
  });
  rows.cells.clear();
  rows.keys.clear();
}

// ---- the sales list

// A sales-list row until the rows are sorted: what its cells are made of. Its texts lie in one
// shared buffer, so a row costs no allocation of its own until its cells are made; its key
// "yyyy/MM/dd" + number is made only when the integers cannot order it.
struct SalesEntry {
  const std::string* date = nullptr;  // the date cell, held by the list's DateCells
  int32_t number = 0;
  int64_t ymd = -1;  // DateDigits of the date cell; -1 also for a date with no text
  bool dated = false;  // the date cell has text (else the key is empty)
  Currency gross;
  uint32_t name = 0, address = 0, oldNumber = 0;  // offsets into the texts
  uint32_t nameSize = 0, addressSize = 0, oldNumberSize = 0;
};

struct SalesRows {
  BulkVector<SalesEntry> entries;
  BulkBytes texts;
  uint32_t keep(std::string_view t) {
    const size_t at = texts.size();
    if (at + t.size() > UINT32_MAX) throw std::runtime_error("list too large");
    texts.append(t);
    return static_cast<uint32_t>(at);
  }
  std::string_view text(uint32_t at, uint32_t size) const { return std::string_view(texts.data() + at, size); }
};

void TakeSalesRow(int32_t number, DateTime slipDate, Currency gross, std::string_view name,
                  std::string_view address, std::string_view oldNumber, DateCells& dates, SalesRows& rows,
                  SalesEntry& e) {
  const std::string& date = dates(slipDate);
  e.date = &date;
  e.number = number;
  e.ymd = DateDigits(date);
  e.dated = !date.empty();
  e.gross = gross;
  e.name = rows.keep(name);
  e.nameSize = static_cast<uint32_t>(name.size());
  e.address = rows.keep(address);
  e.addressSize = static_cast<uint32_t>(address.size());
  e.oldNumber = rows.keep(oldNumber);
  e.oldNumberSize = static_cast<uint32_t>(oldNumber.size());
}

void TakeSalesRow(const DataRec& r, DateCells& dates, SalesRows& rows, SalesEntry& e) {
  TakeSalesRow(r.BANGOU, r.SlipDate, r.GrossAmount, r.NAME1, r.ADD1, r.OLD_NUM, dates, rows, e);
}

bool PlainSalesKey(const SalesEntry& e) { return e.ymd >= 0 && e.number >= 0 && e.number <= kPad7Limit; }

void SalesKey(const SalesEntry& e, std::string& key) {
  key.clear();
  if (!e.dated) return;
  key.reserve(e.date->size() + 8);
  key.assign(*e.date);
  AppendPad7(key, e.number);
}

// A sales-list row: its number in column 0 (none when `number` is 0), then columns 1 to 7.
void BuildSalesRow(int number, const SalesEntry& e, const SalesRows& rows, const std::string* key,
                   StringGrid::RowBuilder& b) {
  auto digits = [&](int64_t v) {
    char buf[24];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    b.text().append(buf, end);
  };
  if (number > 0) digits(number);
  b.endCell();
  b.add(*e.date);
  digits(e.number);
  b.endCell();
  b.add(rows.text(e.name, e.nameSize));
  b.add(rows.text(e.address, e.addressSize));
  b.add(MoneyCellText(e.gross));
  b.add(rows.text(e.oldNumber, e.oldNumberSize));
  if (key) {
    b.add(*key);
  } else if (e.dated) {
    b.text().append(*e.date);
    AppendPad7(b.text(), e.number);
    b.endCell();
  }
}

}  // namespace

// The rows of the sales list as the walk leaves them, sorted.
struct SalesListRows {
  SalesRows list;
  DateCells dates;                    // the date cells the entries point to
  BulkVector<uint32_t> order;        // the entries in list order
  std::vector<std::string> keyTexts;  // per entry, when some key does not order as integers
  bool failed = false;
};

void SalesListRowsDeleter::operator()(SalesListRows* rows) const { delete rows; }

SalesListRowsPtr ReadSalesList(DataStore& store) {
  if (!DataFileExists(kMainIdx) || !DataFileExists(kSeikyuu1Db)) return nullptr;
  SalesListRowsPtr read(new SalesListRows);
  SalesRows& list = read->list;
  BulkVector<SalesEntry>& rows = list.entries;
  bool& failed = read->failed;
  DateCells& dates = read->dates;
  try {
    ListFiles f = ReadIndex(store);
    auto db = OpenForList(kSeikyuu1Db);

    // A row for every live entry, in index order; the headers are read into them in one pass
    // over seikyuu1.db, taking only the fields the list shows straight from the read buffer.
    OffsetTable wanted;
    wanted.reserve(f.entries.size());
    size_t live = 0;
    std::vector<int32_t> numberOf;  // of each row's entry
    numberOf.reserve(f.entries.size());
    for (const SlipIndexEntry& e : f.entries)
      if (e.Deleted == 0) {
        wanted.want(e.HeaderOffset, live++);
        numberOf.push_back(e.BANGOU);
      }
    wanted.seal();
    rows.resize(live);
    list.texts.reserve(live * 48);
    std::vector<bool> met(live, false);
    if (!wanted.empty() && db->seek(0)) {
      const int64_t size = db->size();
      DataRec rec;
      while (db->position() < size) {
        const int64_t at = db->position();
        // An offset wanted twice gets the texts once; the second copy is read on its own. A
        // header is a row only under its own number: one an entry of another number reaches is
        // read on its own below, where that is damage.
        const auto take = [&](int32_t number, auto&& put) {
          bool taken = false;
          wanted.meet(at, [&](size_t slot) {
            if (taken || numberOf[slot] != number) return;
            taken = true;
            met[slot] = true;
            put(rows[slot]);
          });
        };
        // A record lying whole in the read buffer is read there: a wanted one for its listed
        // fields alone, any other only measured. The rest go through the reader, which refills.
        const std::string_view held = db->buffered().substr(0, static_cast<size_t>(size - at));
        const bool wantedHere = wanted.wants(at);
        if (!held.empty() && wantedHere) {
          DataRecListFields h;
          if (const size_t n = ListFieldsInBuffer(held, h)) {
            take(h.BANGOU, [&](SalesEntry& e) {
              TakeSalesRow(h.BANGOU, h.SlipDate, h.GrossAmount, h.NAME1, h.ADD1, h.OLD_NUM, dates, list, e);
            });
            db->skip(n);
            continue;
          }
        } else if (!held.empty()) {
          const RecordExtent whole = MeasureRecord(held, static_cast<const DataRec*>(nullptr));
          if (whole.kind == RecordExtent::Whole) {
            db->skip(whole.size);
            continue;
          }
        }
        if (!TryReadRecord(*db, rec)) break;
        if (wantedHere) take(rec.BANGOU, [&](SalesEntry& e) { TakeSalesRow(rec, dates, list, e); });
      }
    }

    // The rows listed: all of them unless a header read on its own fails.
    size_t read = 0, slot = 0;
    try {
      for (const SlipIndexEntry& e : f.entries) {
        ++read;
        if (e.FormatVersion < kOldestGoodFormat) Beep();
        if (e.Deleted != 0) continue;
        if (met[slot]) {
          ++slot;
          continue;
        }
        // Not met by the pass: read it where the entry points, as the list always did.
        if (e.HeaderOffset < 0 || !db->seek(e.HeaderOffset)) throw std::runtime_error("seek");
        DataRec rec;
        if (!SEQ1_READ_Rec(*db, rec)) break;  // the reader has shown its message
        // A header of another number is no slip of this entry: the index is damaged.
        if (rec.BANGOU != e.BANGOU) {
          ShowWarning(sj("Read Error(102)"));
          break;
        }
        TakeSalesRow(rec, dates, list, rows[slot]);
        ++slot;
      }
    } catch (const std::exception&) {
      rows.resize(slot);
      throw;
    }
    rows.resize(slot);
    f.index->seek(static_cast<int64_t>(read * kSlipIndexEntrySize));
  } catch (const std::exception&) {
    failed = true;
  }
  // Only the keys move while sorting; each row's cells are made once, in their grid row. The
  // key texts are needed only when some key does not order as integers.
  BulkVector<uint32_t>& order = read->order;
  bool allPlain = true;
  for (const SalesEntry& e : rows) allPlain = allPlain && PlainSalesKey(e);
  std::vector<std::string>& keyTexts = read->keyTexts;
  if (failed) {
    order.resize(rows.size());
    std::iota(order.begin(), order.end(), 0);
  } else if (allPlain) {
    // Newest first: the entries counted out by day, each day's put in descending number order
    // where the index does not hold them so; entries of one key keep their listing order.
    size_t days = 0;
    const BulkVector<uint32_t> dayRank =
        DistinctRanks(rows.size(), [&](size_t i) { return std::optional<int64_t>(rows[i].ymd); }, true, days);
    order = BucketOrder(rows.size(), days, [&](size_t i) { return dayRank[i]; },
                        [&](uint32_t x, uint32_t y) { return rows[x].number > rows[y].number; });
  } else {
    std::vector<ListKey> keys(rows.size());
    keyTexts.resize(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
      const SalesEntry& e = rows[i];
      ListKey& k = keys[i];
      k.index = i;
      k.plain = PlainSalesKey(e);
      k.major = e.ymd * (kPad7Limit + 1) + e.number;
      SalesKey(e, keyTexts[i]);
      k.text = &keyTexts[i];
    }
    std::sort(keys.begin(), keys.end(), [](const ListKey& a, const ListKey& b) { return NewerFirst(a, b); });
    order.resize(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) order[i] = static_cast<uint32_t>(keys[i].index);
  }
  return read;
}

ListBuild FillSalesList(SalesListRows& read, StringGrid& SGG, const TextWidth& textWidth) {
  // The rows are written over, not emptied first: every cell of a listed row is set and the
  // rows below the list are emptied, which leaves the same grid for less work.
  const SalesRows& list = read.list;
  const BulkVector<SalesEntry>& rows = list.entries;
  const BulkVector<uint32_t>& order = read.order;
  const std::vector<std::string>& keyTexts = read.keyTexts;
  const bool failed = read.failed;
  // The rows of a failed build stay in listing order, unnumbered.
  const int count = static_cast<int>(order.size());
  SGG.setRowCount(std::max(kSalesListRows, count + 1));
  // The widest of the numbers with the most digits, the first in row order: digits share one
  // width, so the longest number is the widest without measuring every row.
  int longestRow = 0;
  size_t longest = 0;
  for (int j = 0; j < count; ++j) {
    char buf[16];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, rows[order[static_cast<size_t>(j)]].number);
    if (static_cast<size_t>(end - buf) > longest) {
      longest = static_cast<size_t>(end - buf);
      longestRow = j + 1;
    }
  }
  SGG.buildRows(1, count, [&](int r, StringGrid::RowBuilder& b) {
    const size_t i = order[static_cast<size_t>(r - 1)];
    BuildSalesRow(failed ? 0 : r, rows[i], list, keyTexts.empty() ? nullptr : &keyTexts[i], b);
  });
  SGG.buildRows(count + 1, SGG.rowCount() - count - 1, [](int, StringGrid::RowBuilder&) {});
  const int widestNumber = longestRow > 0 ? textWidth(SGG.cell(kSggNumber, longestRow)) : 0;
  if (failed) return ListBuild::Failed;
  NumberRows(SGG, count + 1);

  const int noWidth = textWidth(std::to_string(SGG.rowCount() - 1)) + 12;
  const int numberWidth = std::max(widestNumber + 12, kSalesNumberMinWidth);
  SGG.setColWidth(kSggNo, noWidth);
  SGG.setColWidth(kSggNumber, numberWidth);
  SGG.setColWidth(kSggName, kSalesNameWidth - noWidth - numberWidth);
  return ListBuild::Built;
}

ListBuild BuildSalesList(DataStore& store, StringGrid& SGG, const TextWidth& textWidth) {
  SGG.setColWidth(kSggNo, 0);
  SGG.setColWidth(kSggNumber, 0);
  SGG.setColWidth(kSggName, kSalesNameWidth);
  const SalesListRowsPtr read = ReadSalesList(store);
  if (!read) {
    EmptyRows(SGG, kSalesListRows);
    return ListBuild::NoFiles;
  }
  return FillSalesList(*read, SGG, textWidth);
}

// ---- the customer history

namespace {

// Columns 1 to 11 of a history row but the key.
void HistoryRow(const SeqRec& r, const std::string* oneOffName, DateCells& dates, std::string* cells) {
  cells[kSgrDate] = dates(r.SlipDate);
  cells[kSgrNumber] = std::to_string(r.BANGOU);
  cells[kSgrItem] = r.ItemName;
  cells[kSgrShape] = oneOffName ? *oneOffName : r.Shape;
  cells[kSgrQuantity] = MoneyCellText(r.Quantity);
  cells[kSgrUnit] = r.Unit;
  cells[kSgrUnitPrice] = MoneyCellText(r.UnitPrice);
  cells[kSgrUnitCost] = MoneyCellText(r.UnitCost);
  cells[kSgrAmount] = MoneyCellText(r.Amount);
  cells[kSgrCostAmount] = MoneyCellText(r.CostAmount);
}

// The lines of one slip for the history, read at its line offset: they end at the first line of
// another number or another customer; deleted lines are passed over.
struct SlipRun {
  int32_t number = 0;
  std::vector<SeqRec> lines;
  bool reached = false;  // the pass met a line record at the offset
  bool open = false;     // the pass is still inside this slip's lines
  // No line of the number begins at the offset (a line of another number, or none): the entry
  // points elsewhere, and the slip's lines cannot be read through it.
  bool misplaced = false;
};

}  // namespace

ListBuild BuildCustomerHistory(DataStore& store, std::string_view kcode, const std::string& shapeHeader,
                               StringGrid& SGR, const TextWidth& textWidth) {
  EmptyRows(SGR, kHistoryRows);
  if (!DataFileExists(kMainIdx) || !DataFileExists(kSeikyuu2Db)) return ListBuild::NoFiles;

  const bool oneOff = kcode == kOneOffCustomerText;
  ListRows rows(12);
  std::vector<int32_t> numbers;  // of the rows, for their keys
  bool failed = false;
  try {
    ListFiles f = ReadIndex(store);
    auto lines = OpenForList(kSeikyuu2Db);
    std::unique_ptr<FileStream> headers;
    if (oneOff) headers = OpenForList(kSeikyuu1Db);
    SGR.setCell(kSgrShape, 0, oneOff ? sj("顧客名") : shapeHeader);
    const std::optional<int32_t> code = ParseInt32(kcode);
    if (!code) throw std::runtime_error("KCODE");

    // The live slips that have lines, in index order. A slip stored without lines has no line
    // offset to read from.
    std::vector<const SlipIndexEntry*> slips;
    for (const SlipIndexEntry& e : f.entries) {
      if (e.FormatVersion < kOldestGoodFormat) Beep();
      if (e.Deleted == 0 && e.LineOffset != kNoLines) slips.push_back(&e);
    }
    f.index->seek(static_cast<int64_t>(f.entries.size() * kSlipIndexEntrySize));

    // A pass over seikyuu2.db: a run starts at each slip's line offset and takes the lines that
    // follow while they carry the slip's number and the customer's code. Lines outside every
    // run are passed over undecoded.
    std::vector<SlipRun> runs(slips.size());
    OffsetTable starts;
    for (size_t i = 0; i < slips.size(); ++i) {
      runs[i].number = slips[i]->BANGOU;
      starts.want(slips[i]->LineOffset, i);
    }
    starts.seal();
    const auto take = [&](SlipRun& run, const SeqRec& r) {
      if (r.BANGOU != run.number || r.K_CODE != *code) return false;
      if (r.Deleted == 0) run.lines.push_back(r);
      return true;
    };
    // The open runs take the line or end.
    const auto carry = [&](std::vector<size_t>& open, const SeqRec& r) {
      std::erase_if(open, [&](size_t i) { return !(runs[i].open = take(runs[i], r)); });
    };
    // The pass over from .. to with the runs that start there; where it stopped.
    const auto pass = [&](FileStream& s, int64_t from, int64_t to, std::vector<size_t>& open) {
      OffsetTable::Cursor cursor = starts.from(from);
      return SilentWalk<SeqRec>(
          s, [&](int64_t at) { return !open.empty() || cursor.wants(at); },
          [&](int64_t at, const SeqRec& r) {
            carry(open, r);
            cursor.meet(at, [&](size_t i) {
              runs[i].reached = true;
              runs[i].misplaced = r.BANGOU != runs[i].number;
              if ((runs[i].open = take(runs[i], r))) open.push_back(i);
            });
          },
          // Most slips are another customer's: their first line's code, read from its bytes,
          // ends their run without decoding the line.
          [&](int64_t at, std::string_view bytes) {
            if (!open.empty() || LoadI32(bytes.data() + kSeqRecKCodeOffset) == *code) return false;
            cursor.meet(at, [&](size_t i) {
              runs[i].reached = true;
              runs[i].misplaced = LoadI32(bytes.data()) != runs[i].number;
            });
            return true;
          },
          from, to);
    };
    const int64_t size = lines->size();
    // The file in parts side by side where the index names lines to cut it at. Any part that
    // does not end exactly at the next cut, or meets a line that does not read, leaves the
    // walk to the one pass below, which gives that line its message.
    bool inParts = false;
    if (!slips.empty()) {
      inParts = ReadPartsSideBySide(*lines, WalkCuts(f.entries, size), size,
                                    [&](FileStream& s, size_t, int64_t from, int64_t to) {
        std::vector<size_t> open;
        if (pass(s, from, to, open) != to) return false;
        // Runs still open at the cut go on into the next part, as they do in one pass.
        SeqRec r;
        while (!open.empty() && s.position() < size) {
          if (!TryReadRecord(s, r)) break;
          carry(open, r);
        }
        return open.empty() || s.position() >= size;
      });
      if (!inParts)
        for (SlipRun& run : runs) {
          run.lines.clear();
          run.reached = run.open = run.misplaced = false;
        }
    }
    if (!inParts && !slips.empty()) {
      std::vector<size_t> open;
      const int64_t stopped = pass(*lines, 0, size, open);
      // A run cut by a record the pass could not read is read again on its own below, so that
      // it meets that record with the reader's message as it would have alone.
      if (stopped < size)
        for (size_t i : open) {
          runs[i].lines.clear();
          runs[i].reached = runs[i].misplaced = false;
        }
    }
    bool told = false;  // a reader has told of a line it could not read
    for (size_t i = 0; i < runs.size(); ++i) {
      SlipRun& run = runs[i];
      if (run.reached) continue;
      if (slips[i]->LineOffset < 0 || !lines->seek(slips[i]->LineOffset)) throw std::runtime_error("seek");
      SeqRec r;
      bool first = true;
      while (lines->position() < size) {
        if (!SEQ2_READ_Rec(*lines, r)) {
          told = true;
          break;
        }
        if (first) run.misplaced = r.BANGOU != run.number;
        first = false;
        if (!take(run, r)) break;
      }
      if (first) run.misplaced = true;  // no line at all there
    }
    // An entry whose lines are another slip's leaves that slip out of the history: told once,
    // as the line reader tells a line it cannot read.
    if (!told && std::any_of(runs.begin(), runs.end(), [](const SlipRun& run) { return run.misplaced; }))
      ShowWarning(sj("Read Error(172)"));

    // The typed names of the one-off customer's slips, from their headers.
    std::vector<std::string> names(slips.size());
    if (oneOff) {
      OffsetTable wanted;
      for (size_t i = 0; i < slips.size(); ++i)
        if (!runs[i].lines.empty()) wanted.want(slips[i]->HeaderOffset, i);
      wanted.seal();
      std::vector<bool> met(slips.size(), false);
      if (!wanted.empty())
        SilentWalk<DataRec>(
            *headers, [&](int64_t at) { return wanted.wants(at); },
            [&](int64_t at, const DataRec& h) {
              wanted.meet(at, [&](size_t i) {
                met[i] = true;
                if (h.K_CODE == *code) names[i] = h.NAME1;
              });
            });
      for (size_t i = 0; i < slips.size(); ++i) {
        if (met[i] || runs[i].lines.empty()) continue;
        DataRec h;
        const int64_t offset = slips[i]->HeaderOffset;
        if (offset >= 0 && headers->seek(offset) && SEQ1_READ_Rec(*headers, h) && h.K_CODE == *code)
          names[i] = h.NAME1;
      }
    }

    // The rows in the order of the slips, made in parts at once: the first row of each slip's
    // lines is known before.
    std::vector<size_t> firstRow(runs.size() + 1, 0);
    for (size_t i = 0; i < runs.size(); ++i) firstRow[i + 1] = firstRow[i] + runs[i].lines.size();
    rows.resize(firstRow.back());
    numbers.resize(firstRow.back());
    InParts(firstRow.back(), 2000, [&](size_t begin, size_t end) {
      DateCells dates;
      size_t i = static_cast<size_t>(std::upper_bound(firstRow.begin(), firstRow.end(), begin) - firstRow.begin()) - 1;
      for (size_t at = begin; at < end; ++at) {
        while (at >= firstRow[i + 1]) ++i;
        const SeqRec& r = runs[i].lines[at - firstRow[i]];
        std::string* cells = rows.row(at);
        HistoryRow(r, oneOff ? &names[i] : nullptr, dates, cells);
        // The tail keeps the listing order within a slip, newest first turning it round.
        std::string& key = cells[kSgrKey];
        key.reserve(cells[kSgrDate].size() + 16);
        key.assign(cells[kSgrDate]);
        AppendPad7(key, r.BANGOU);
        AppendPad7(key, kPad7Limit - static_cast<int64_t>(at + 1));
        numbers[at] = r.BANGOU;
      }
    });
  } catch (const std::exception&) {
    failed = true;
  }
  for (size_t i = 0; i < rows.count(); ++i) {
    const std::string* cells = rows.row(i);
    rows.keys[i] = MakeListKey(cells[kSgrKey], cells[kSgrDate], numbers[i],
                               kPad7Limit - static_cast<int64_t>(i + 1), i);
  }
  if (!failed) rows.sort();
  const int listed = static_cast<int>(rows.count());
  FillRows(SGR, rows, kHistoryRows, !failed);
  if (failed) return ListBuild::Failed;
  NumberRows(SGR, listed + 1);

  // Column 0 widens for long row numbers and column 3 gives up that room. The room given up at
  // the last build is taken back first, so the item column does not shrink at every showing.
  const int widened = SGR.colWidth(kSgrNo) - kHistoryNoWidth;
  if (widened > 0) SGR.setColWidth(kSgrItem, SGR.colWidth(kSgrItem) + widened);
  SGR.setColWidth(kSgrNo, kHistoryNoWidth);
  const int w = textWidth(std::to_string(SGR.rowCount() - 1));
  if (w + 6 > kHistoryNoWidth) {
    SGR.setColWidth(kSgrNo, w + 6);
    SGR.setColWidth(kSgrItem, SGR.colWidth(kSgrItem) - w + 19);
  }
  return ListBuild::Built;
}

// ---- rows into the slip

std::optional<int32_t> ListSlipNumber(std::string_view cell) {
  if (cell.empty()) return std::nullopt;
  return ParseInt32(cell);
}

void CopyHistoryRowToSlip(const StringGrid& SGR, int historyRow, StringGrid& SG1, int slipRow) {
  static constexpr std::pair<int, int> kMap[] = {{3, 2}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}};
  for (const auto& [from, to] : kMap) SG1.setCell(to, slipRow, SGR.cell(from, historyRow));
}

void CopySearchRowToSlip(const StringGrid& SGS, int resultRow, StringGrid& SG1, int slipRow) {
  static constexpr std::pair<int, int> kMap[] = {{2, 2}, {3, 4}, {4, 6}, {5, 7}, {6, 8}};
  for (const auto& [from, to] : kMap) SG1.setCell(to, slipRow, SGS.cell(from, resultRow));
}

// ---- searches

NumberInput ParseNumberSearch(std::string_view text, int32_t& number) {
  if (text.empty()) return NumberInput::Empty;
  const std::optional<int32_t> n = ParseInt32(text);
  if (!n) return NumberInput::NotNumber;
  number = *n;
  return NumberInput::Number;
}

std::string NameSearchForm(std::string_view text) {
  std::string s = ToHalfWidth(text);
  // 0x20 is never the second byte of a double-byte character, so this removes blanks only.
  std::erase(s, ' ');
  return s;
}

bool NameSearchMatches(std::string_view customerName, std::string_view searchForm) {
  return findOnBoundary(NameSearchForm(customerName), searchForm) != std::string_view::npos;
}

NameSearchHit FindSlipByName(std::string_view edit4Text, int64_t from) {
  NameSearchHit hit;
  if (!DataFileExists(kSeikyuu1Db)) {
    hit.kind = NameSearchHit::NoFile;
    return hit;
  }
  auto db = OpenDataFile(kSeikyuu1Db, OpenMode::ReadOnly);
  if (!db) throw std::runtime_error(std::string(kSeikyuu1Db));
  const std::string key = NameSearchForm(edit4Text);
  if (from < 0 || !db->seek(from)) return hit;
  const int64_t size = db->size();
  CharwiseConversion toSearchForm(&NameSearchForm);
  DataRec rec;
  while (db->position() < size) {
    if (!SEQ1_READ_Rec(*db, rec)) break;
    if (rec.Deleted != 0) continue;
    if (findOnBoundary(toSearchForm.apply(rec.NAME1), key) != std::string_view::npos) {
      hit.kind = NameSearchHit::Found;
      hit.number = rec.BANGOU;
      hit.nextPos = db->position();
      return hit;
    }
  }
  return hit;
}

// ---- painting

uint32_t ListHeaderColor(ListGrid grid) {
  switch (grid) {
    case ListGrid::Sales: return kColorNavy;
    case ListGrid::History: return kColorOrange;
    case ListGrid::ItemSearch: return kColorAqua;
  }
  return kColorNavy;
}

namespace {

enum class Kind { Money, Centre, Left, Hidden };

Kind KindOf(ListGrid grid, int col) {
  switch (grid) {
    case ListGrid::Sales:
      if (col == kSggAmount) return Kind::Money;
      if (col == kSggDate || col == kSggNumber || col == kSggOldNumber) return Kind::Centre;
      if (col == kSggKey) return Kind::Hidden;
      return Kind::Left;
    case ListGrid::History:
      if (col == kSgrQuantity || col == kSgrUnitPrice || col == kSgrUnitCost || col == kSgrAmount ||
          col == kSgrCostAmount)
        return Kind::Money;
      if (col == kSgrDate || col == kSgrNumber || col == kSgrUnit) return Kind::Centre;
      if (col == kSgrKey) return Kind::Hidden;
      return Kind::Left;
    case ListGrid::ItemSearch:
      if (col == 5 || col == 6) return Kind::Money;
      if (col == 1 || col == 4 || col == kSgsNumber) return Kind::Centre;
      return Kind::Left;
  }
  return Kind::Left;
}

}  // namespace

ListCellLook LookOfListCell(ListGrid grid, const StringGrid& cells, int col, int row, int editorDecimalLength) {
  ListCellLook look;
  const Kind kind = KindOf(grid, col);
  if (kind == Kind::Hidden) return look;
  const std::string& text = cells.cell(col, row);
  const bool fixedRow = row < cells.fixedRows();
  const bool fixedCol = col < cells.fixedCols();
  if (fixedRow || fixedCol) {
    look.background = ListHeaderColor(grid);
    look.textColor = grid == ListGrid::ItemSearch ? kColorNavy : kColorWhite;
    if (!fixedRow && grid != ListGrid::History) look.textColor = kListNumberFont;
    look.text = text;
    look.align = CellAlign::Centre;
    return look;
  }
  look.background = row % 2 == 0 ? kListStripe : kColorWhite;
  if (row == cells.row()) {
    look.selected = true;
    look.background = kColorYellow;
    look.textColor = kColorBlack;
  }
  switch (kind) {
    case Kind::Money:
      // A cell that holds no number paints empty.
      look.text = STR_COMMA(text, editorDecimalLength).value_or(std::string());
      look.align = CellAlign::Right;
      break;
    case Kind::Centre:
      look.text = text;
      look.align = CellAlign::Centre;
      break;
    default:
      look.text = text;
      look.align = CellAlign::Left;
      break;
  }
  return look;
}

}  // namespace vm
