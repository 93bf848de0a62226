#include "platform/stringgrid.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <type_traits>
#include <utility>

#include "platform/bulkalloc.h"
#include "platform/inparts.h"

namespace vm {

namespace {

constexpr char kNoText[] = "";

// The data of a deferred row, and of one a reader is making: no row's texts lie here.
char gDeferred = 0;
char gMaking = 0;

// Rows are made by readers on several threads: the data is read as the reader that made the row
// left it, its size and texts with it.
template <class Row>
char* DataOf(const Row& t) {
  return std::atomic_ref<char*>(const_cast<char*&>(t.data)).load(std::memory_order_acquire);
}
template <class Row>
bool IsDeferred(const Row& t) {
  const char* d = DataOf(t);
  return d == &gDeferred || d == &gMaking;
}

// Stamps are never given twice in a run, whichever grid takes them.
uint64_t NextStamp() {
  static std::atomic<uint64_t> given{0};
  return given.fetch_add(1, std::memory_order_relaxed) + 1;
}

std::string Joined(std::string_view a, std::string_view b) {
  std::string s;
  s.reserve(a.size() + b.size());
  s.append(a);
  s.append(b);
  return s;
}

// Layout of a row's texts: the end offsets are `width` bytes each, the fewest of 1, 2 or 4 that
// hold the row's size; the width is read back from the size alone.
unsigned WidthOf(uint64_t size) { return size <= 0xFF ? 1 : size <= 0xFFFF ? 2 : 4; }

// The size of a row of `cols` cells holding `bytes` bytes of text.
uint64_t RowSize(size_t cols, uint64_t bytes) {
  if (cols + bytes <= 0xFF) return cols + bytes;
  if (2 * cols + bytes <= 0xFFFF) return 2 * cols + bytes;
  return 4 * cols + bytes;
}

uint32_t EndAt(const char* data, unsigned width, size_t col) {
  if (width == 1) return static_cast<unsigned char>(data[col]);
  if (width == 2) {
    uint16_t v;
    std::memcpy(&v, data + 2 * col, 2);
    return v;
  }
  uint32_t v;
  std::memcpy(&v, data + 4 * col, 4);
  return v;
}

void PutEnd(char* data, unsigned width, size_t col, uint32_t v) {
  if (width == 1) {
    data[col] = static_cast<char>(v);
  } else if (width == 2) {
    const auto w = static_cast<uint16_t>(v);
    std::memcpy(data + 2 * col, &w, 2);
  } else {
    std::memcpy(data + 4 * col, &v, 4);
  }
}

// Copies a cell's text; most are a few bytes, copied without a call.
void CopyText(char* dst, const char* src, size_t n) {
  if (n >= 8 && n <= 16) {
    std::memcpy(dst, src, 8);
    std::memcpy(dst + n - 8, src + n - 8, 8);
  } else if (n >= 4 && n < 8) {
    std::memcpy(dst, src, 4);
    std::memcpy(dst + n - 4, src + n - 4, 4);
  } else if (n < 4) {
    for (size_t i = 0; i < n; ++i) dst[i] = src[i];
  } else {
    std::memcpy(dst, src, n);
  }
}

// Writes the texts into dst as a row of `size` bytes.
void Pack(char* dst, uint64_t size, std::span<const std::string_view> texts) {
  const unsigned width = WidthOf(size);
  size_t at = width * texts.size();
  for (size_t c = 0; c < texts.size(); ++c) {
    CopyText(dst + at, texts[c].data(), texts[c].size());
    at += texts[c].size();
    PutEnd(dst, width, c, static_cast<uint32_t>(at));
  }
}

}  // namespace

std::string operator+(CellText a, CellText b) { return Joined(a, b); }
std::string operator+(CellText a, const std::string& b) { return Joined(a, b); }
std::string operator+(const std::string& a, CellText b) { return Joined(a, b); }
std::string operator+(std::string&& a, CellText b) { return std::move(a.append(b)); }
std::string operator+(CellText a, const char* b) { return Joined(a, b); }
std::string operator+(const char* a, CellText b) { return Joined(a, b); }
std::string operator+(CellText a, char b) { return Joined(a, std::string_view(&b, 1)); }
std::string operator+(char a, CellText b) { return Joined(std::string_view(&a, 1), b); }

// The rows' texts: pieces taken from blocks that are given back only all together. A row that
// is rewritten larger than its room, cleared or dropped leaves its old piece unused until the
// grid copies its rows to a new store (compactIfSparse).
class StringGrid::TextStore {
 public:
  // Where a writer takes its pieces from: the grid's own, or one for each part of a fill run
  // on several threads.
  static constexpr size_t kFirstBlock = 256;
  // Blocks are made ready whole when taken, so the largest is small enough that the unused end
  // of each writer's last one costs little.
  static constexpr size_t kLargestBlock = size_t{1} << 20;
  struct Cursor {
    char* at = nullptr;
    size_t left = 0;
    size_t next = kFirstBlock;
  };

  TextStore() = default;
  TextStore(const TextStore&) = delete;
  TextStore& operator=(const TextStore&) = delete;
  ~TextStore() {
    for (const Block& b : blocks_) BulkFree(b.p, b.size);
  }

  char* take(Cursor& c, size_t n) {
    // Each piece a block of its own in the sanitizer builds, so an overflow into the next shows.
    if (kBulkBlocksFromMalloc) return newBlock(n);
    if (n > c.left) {
      // Blocks grow with the writer's use of them, so a small grid holds little and a large one
      // few blocks.
      const size_t size = BulkSize(std::max(n, c.next));
      c.next = std::min(c.next * 2, kLargestBlock);
      c.at = newBlock(size);
      c.left = size;
    }
    char* p = c.at;
    c.at += n;
    c.left -= n;
    return p;
  }
  char* take(size_t n) { return take(own_, n); }
  Cursor& own() { return own_; }
  // The cursors of a run on several threads are borrowed and given back, so the room left in
  // one run's blocks serves the next run (the lists are written in a few runs).
  Cursor borrow(size_t firstBlock) {
    std::lock_guard<std::mutex> hold(lock_);
    if (!spare_.empty()) {
      const Cursor c = spare_.back();
      spare_.pop_back();
      return c;
    }
    Cursor c;
    c.next = firstBlock;
    return c;
  }
  void giveBack(const Cursor& c) noexcept {
    std::lock_guard<std::mutex> hold(lock_);
    try {
      if (c.left > 0) spare_.push_back(c);
    } catch (...) {
    }
  }

  size_t held() const { return held_; }
  // Bytes of the pieces rows hold, and of those given up since the store was made, counted by
  // the grid.
  std::atomic<int64_t> used{0}, givenUp{0};
  struct Tally {
    int64_t used = 0, givenUp = 0;
  };
  void add(const Tally& t) {
    used += t.used;
    givenUp += t.givenUp;
  }

 private:
  struct Block {
    char* p;
    size_t size;
  };
  char* newBlock(size_t size) {
    std::lock_guard<std::mutex> hold(lock_);
    // Room for the block's entry first, so that a block once taken is always given back; grown
    // by half, as each piece is a block in the sanitizer builds.
    if (blocks_.size() == blocks_.capacity()) blocks_.reserve(blocks_.size() + blocks_.size() / 2 + 8);
    char* p = static_cast<char*>(BulkAllocate(size));
    blocks_.push_back({p, size});
    held_ += size;
    return p;
  }
  std::mutex lock_;
  std::vector<Block> blocks_;
  std::vector<Cursor> spare_;
  size_t held_ = 0;
  Cursor own_;
};

struct StringGrid::Deferral {
  std::shared_ptr<const RowMaker> make;
  std::atomic<int64_t> left{0};  // rows still to be made
  // The rows made ahead of the last reader: where they ended and how many they were.
  std::atomic<size_t> aheadEnd{0}, aheadSpan{0};
};

namespace {

// Where row t's texts of `size` bytes go: its own piece when they fit its room, else a new
// piece (with room to grow when `spare` is set, for rows written cell by cell), counted in `tally`.
template <class Row, class Store, class Cursor, class Tally>
char* PlaceRow(Row& t, uint64_t size, Store& store, Cursor& cursor, bool spare, Tally& tally) {
  if (size > std::numeric_limits<uint32_t>::max() / 2) throw std::length_error("grid row too long");
  if (!(t.data && size <= t.room)) {
    const uint64_t room = spare && t.data ? size + size / 2 : size;
    char* p = store.take(cursor, static_cast<size_t>(room));
    tally.used += static_cast<int64_t>(room) - static_cast<int64_t>(t.room);
    tally.givenUp += t.room;
    t.data = p;
    t.room = static_cast<uint32_t>(room);
  }
  t.size = static_cast<uint32_t>(size);
  // The room the texts leave is no text's.
  MarkUsedBytes(t.data, size);
  MarkUnusedBytes(t.data + size, t.room - size);
  return t.data;
}

// Row t gives up its piece and reads empty.
template <class Row, class Tally>
void DropRow(Row& t, Tally& tally) {
  MarkUnusedBytes(t.data, t.room);
  tally.used -= t.room;
  tally.givenUp += t.room;
  t = Row{};
}

// Row t's texts become `texts` (which may lie in the row's own piece); texts that all are empty
// leave the row without a piece.
template <class Row, class Store, class Cursor, class Tally>
void WriteRowTexts(Row& t, std::span<const std::string_view> texts, Store& store, Cursor& cursor, bool spare,
                   Tally& tally) {
  uint64_t bytes = 0;
  for (std::string_view s : texts) bytes += s.size();
  if (bytes == 0) {
    DropRow(t, tally);
    return;
  }
  const uint64_t size = RowSize(texts.size(), bytes);
  const char* from = t.data;
  const char* to = t.data + t.room;
  if (t.data && size <= t.room && std::any_of(texts.begin(), texts.end(), [&](std::string_view s) {
        return !s.empty() && s.data() >= from && s.data() < to;
      })) {
    std::string packed(static_cast<size_t>(size), '\0');
    Pack(packed.data(), size, texts);
    std::memcpy(PlaceRow(t, size, store, cursor, spare, tally), packed.data(), packed.size());
    return;
  }
  const Row before = t;
  Pack(PlaceRow(t, size, store, cursor, spare, tally), size, texts);
  // A piece given up holds no text once the texts read from it are written.
  if (t.data != before.data) MarkUnusedBytes(before.data, before.room);
}

// The writer of one part of a run of rows: a cursor borrowed from the store, one the part
// starts on large blocks when it is long (some bytes a cell), and the tally of its rows, both
// given back when the part ends, a fill that throws included.
template <class Store>
struct PartWriter {
  PartWriter(Store& s, size_t rows, size_t cols)
      : store(s), cursor(s.borrow(std::clamp<size_t>(rows * cols * 8, Store::kFirstBlock, Store::kLargestBlock))) {}
  PartWriter(const PartWriter&) = delete;
  PartWriter& operator=(const PartWriter&) = delete;
  ~PartWriter() {
    store.add(tally);
    store.giveBack(cursor);
  }
  Store& store;
  typename Store::Cursor cursor;
  typename Store::Tally tally;
};

// Row t's texts become the `cols` cells a builder made (its texts `bytes`, each cell ending at
// its entry of `ends`); a row of no text is left without a piece.
template <class Row, class Store, class Cursor, class Tally>
void PlaceBuilt(Row& t, const std::string& bytes, const std::vector<uint32_t>& ends, size_t cols, Store& store,
                Cursor& cursor, Tally& tally) {
  const uint32_t n = ends[cols - 1];
  if (n == 0) {
    DropRow(t, tally);
    return;
  }
  const uint64_t size = RowSize(cols, n);
  const Row before = t;
  char* p = PlaceRow(t, size, store, cursor, false, tally);
  if (p != before.data) MarkUnusedBytes(before.data, before.room);
  const unsigned width = WidthOf(size);
  const auto header = static_cast<uint32_t>(width * cols);
  for (size_t c = 0; c < cols; ++c) PutEnd(p, width, c, header + ends[c]);
  std::memcpy(p + header, bytes.data(), n);
}

// The rows [begin, end) of first and count in a grid of `rows` rows.
std::pair<int, int> RowsOf(int first, int count, int rows) {
  return {std::max(first, 0),
          static_cast<int>(std::min<int64_t>(static_cast<int64_t>(first) + std::max(count, 0), rows))};
}

}  // namespace

void StringGrid::buildRows(int first, int count, const std::function<void(int, RowBuilder&)>& build) {
  // Plain ints, not a structured binding: clang before 16 lets no lambda capture one.
  const std::pair<int, int> rows = RowsOf(first, count, rows_);
  const int begin = rows.first, end = rows.second;
  if (begin >= end) return;
  const auto cols = static_cast<size_t>(cols_);
  InParts(static_cast<size_t>(end - begin), 20000, [&](size_t from, size_t to) {
    PartWriter<TextStore> part(*store_, to - from, cols);
    RowBuilder b;
    for (size_t i = from; i < to; ++i) {
      const int r = begin + static_cast<int>(i);
      b.bytes_.clear();
      b.ends_.clear();
      build(r, b);
      while (b.ends_.size() < cols) b.endCell();
      RowTexts& t = rowTexts_[static_cast<size_t>(r)];
      undefer(t);
      PlaceBuilt(t, b.bytes_, b.ends_, cols, *store_, part.cursor, part.tally);
    }
  });
  compactIfSparse();
  changed();
}

void StringGrid::deferRows(int first, std::span<const uint32_t> keys, std::shared_ptr<const RowMaker> make) {
  const auto [begin, end] =
      RowsOf(first, static_cast<int>(std::min<size_t>(keys.size(), std::numeric_limits<int>::max())), rows_);
  if (begin >= end || !make) return;
  if (!deferral_ || deferral_->make != make) {
    // One maker at a time: the rows the last one has still to make are made now.
    if (deferral_ && deferral_->left > 0)
      makeRange(rowTexts_.data(), rowTexts_.data() + rowTexts_.size(), 20000);
    deferral_ = std::make_unique<Deferral>();
    deferral_->make = std::move(make);
  }
  TextStore::Tally tally;
  for (int r = begin; r < end; ++r) {
    RowTexts& t = rowTexts_[static_cast<size_t>(r)];
    undefer(t);
    DropRow(t, tally);
    t.data = &gDeferred;
    t.size = keys[static_cast<size_t>(r - first)];
  }
  deferral_->left += end - begin;
  store_->add(tally);
  compactIfSparse();
  changed();
}

bool StringGrid::rowDeferred(int r) const {
  return r >= 0 && r < rows_ && IsDeferred(rowTexts_[static_cast<size_t>(r)]);
}

const StringGrid::RowMaker* StringGrid::deferredMaker() const {
  return deferral_ && deferral_->left > 0 ? deferral_->make.get() : nullptr;
}

bool StringGrid::rowsDeferredFrom(int first, std::span<const uint32_t> keys) const {
  if (first < 0 || static_cast<int64_t>(first) + static_cast<int64_t>(keys.size()) > rows_) return false;
  const RowTexts* t = rowTexts_.data() + first;
  for (size_t i = 0; i < keys.size(); ++i)
    if (DataOf(t[i]) != &gDeferred || t[i].size != keys[i]) return false;
  return true;
}

std::optional<uint32_t> StringGrid::deferredKey(int r) const {
  if (r < 0 || r >= rows_) return std::nullopt;
  const RowTexts& t = rowTexts_[static_cast<size_t>(r)];
  // A row a reader is making has its key no more.
  if (DataOf(t) != &gDeferred) return std::nullopt;
  return t.size;
}

std::vector<std::string> StringGrid::rowCellsOnce(int row) const {
  const std::optional<uint32_t> key = deferredKey(row);
  if (!key) return rowCells(row);
  RowBuilder b;
  (*deferral_->make)(*key, b);
  std::vector<std::string> cells(static_cast<size_t>(cols_));
  uint32_t begin = 0;
  for (size_t c = 0; c < cells.size() && c < b.ends_.size(); ++c) {
    cells[c].assign(b.bytes_, begin, b.ends_[c] - begin);
    begin = b.ends_[c];
  }
  return cells;
}

const StringGrid::RowTexts& StringGrid::made(const RowTexts& t) const {
  if (!IsDeferred(t)) return t;
  // Whoever reads a row reads the rows after it next (a screenful, a scan of the list, a sort):
  // those are made with it, in parts at once, more of them while the reads go on down the list.
  constexpr size_t kFewAhead = 2048, kMostAhead = size_t{1} << 16;
  const RowTexts* rows = rowTexts_.data();
  const size_t n = rowTexts_.size();
  if (&t >= rows && &t < rows + n) {
    Deferral& d = *deferral_;
    const auto r = static_cast<size_t>(&t - rows);
    const size_t span = r == d.aheadEnd.load(std::memory_order_relaxed)
                            ? std::clamp(d.aheadSpan.load(std::memory_order_relaxed) * 2, kFewAhead, kMostAhead)
                            : kFewAhead;
    const size_t end = std::min(r + span, n);
    d.aheadSpan.store(span, std::memory_order_relaxed);
    d.aheadEnd.store(end, std::memory_order_relaxed);
    try {
      makeRange(rows + r, rows + end, kFewAhead);
    } catch (...) {
      // A row that could not be made is made when it is read; the failure is its reader's.
    }
  }
  makeRange(&t, &t + 1, 1);
  // Another reader may be making it still.
  while (DataOf(t) == &gMaking) std::this_thread::yield();
  return t;
}

void StringGrid::makeRange(const RowTexts* begin, const RowTexts* end, size_t fewest) const {
  Deferral& d = *deferral_;
  const auto cols = static_cast<size_t>(cols_);
  InParts(static_cast<size_t>(end - begin), fewest, [&](size_t from, size_t to) {
    PartWriter<TextStore> part(*store_, to - from, cols);
    RowBuilder b;
    int64_t madeHere = 0;
    for (size_t i = from; i < to; ++i) {
      // A row is made by the reader that claims it; the others wait for it.
      auto& row = const_cast<RowTexts&>(begin[i]);
      std::atomic_ref<char*> data(row.data);
      char* deferred = &gDeferred;
      if (!data.compare_exchange_strong(deferred, &gMaking, std::memory_order_acq_rel)) continue;
      RowTexts fresh;
      try {
        b.bytes_.clear();
        b.ends_.clear();
        (*d.make)(row.size, b);
        while (b.ends_.size() < cols) b.endCell();
        PlaceBuilt(fresh, b.bytes_, b.ends_, cols, *store_, part.cursor, part.tally);
      } catch (...) {
        data.store(&gDeferred, std::memory_order_release);
        d.left -= madeHere;
        throw;
      }
      row.size = fresh.size;
      row.room = fresh.room;
      data.store(fresh.data, std::memory_order_release);
      ++madeHere;
    }
    d.left -= madeHere;
  });
}

void StringGrid::undefer(RowTexts& t) {
  if (!IsDeferred(t)) return;
  t = RowTexts{};
  --deferral_->left;
}

StringGrid::StringGrid(int cols, int rows)
    : cols_(std::max(cols, 1)), rows_(std::max(rows, 1)), stamp_(NextStamp()), store_(std::make_unique<TextStore>()) {
  fixedCols_ = std::min(fixedCols_, cols_ - 1);
  fixedRows_ = std::min(fixedRows_, rows_ - 1);
  row_ = fixedRows_;
  col_ = fixedCols_;
  topRow_ = fixedRows_;
  rowTexts_.resize(static_cast<size_t>(rows_));
  colWidths_.assign(cols_, kDefaultSize);
}

StringGrid::StringGrid(const StringGrid& other)
    : onChanged(other.onChanged),
      cols_(other.cols_),
      rows_(other.rows_),
      fixedCols_(other.fixedCols_),
      fixedRows_(other.fixedRows_),
      row_(other.row_),
      col_(other.col_),
      topRow_(other.topRow_),
      defaultColWidth_(other.defaultColWidth_),
      defaultRowHeight_(other.defaultRowHeight_),
      stamp_(NextStamp()),
      colWidths_(other.colWidths_),
      rowHeights_(other.rowHeights_),
      rowTags_(other.rowTags_) {
  copyTextsFrom(other);
  if (other.deferral_ && other.deferral_->left > 0) {
    deferral_ = std::make_unique<Deferral>();
    deferral_->make = other.deferral_->make;
    deferral_->left = other.deferral_->left.load();
  }
}

StringGrid::StringGrid(StringGrid&& other) : StringGrid(1, 1) { *this = std::move(other); }

StringGrid& StringGrid::operator=(const StringGrid& other) {
  if (this == &other) return *this;
  StringGrid copy(other);
  return *this = std::move(copy);
}

StringGrid& StringGrid::operator=(StringGrid&& other) {
  if (this == &other) return *this;
  // The grid given up keeps its counts, every cell empty.
  BulkVector<RowTexts> emptyRows(other.rowTexts_.size());
  onChanged = std::move(other.onChanged);
  cols_ = other.cols_;
  rows_ = other.rows_;
  fixedCols_ = other.fixedCols_;
  fixedRows_ = other.fixedRows_;
  row_ = other.row_;
  col_ = other.col_;
  topRow_ = other.topRow_;
  defaultColWidth_ = other.defaultColWidth_;
  defaultRowHeight_ = other.defaultRowHeight_;
  colWidths_ = other.colWidths_;
  rowHeights_ = other.rowHeights_;
  rowTags_ = std::exchange(other.rowTags_, {});
  rowTexts_ = std::exchange(other.rowTexts_, std::move(emptyRows));
  std::swap(store_, other.store_);
  deferral_ = std::move(other.deferral_);
  stamp_ = NextStamp();
  other.stamp_ = NextStamp();
  return *this;
}

StringGrid::~StringGrid() = default;

void StringGrid::copyTextsFrom(const StringGrid& other) {
  // Into a store of its own first: `other` may be this grid, its texts read until the copy ends.
  auto store = std::make_unique<TextStore>();
  BulkVector<RowTexts> rows(other.rowTexts_.size());
  int64_t used = 0;
  for (size_t r = 0; r < rows.size(); ++r) {
    const RowTexts& from = other.rowTexts_[r];
    if (!from.data) continue;
    RowTexts& to = rows[r];
    if (IsDeferred(from)) {
      to = from;  // made by the same maker when read
      continue;
    }
    to.data = store->take(from.size);
    std::memcpy(to.data, from.data, from.size);
    to.size = to.room = from.size;
    used += from.size;
  }
  store->used = used;
  rowTexts_ = std::move(rows);
  store_ = std::move(store);
}

void StringGrid::compactIfSparse() {
  // Room given up is taken back once it outweighs the room in use (and is worth a copy): the
  // copy costs about what was written since the last one, and the old store's memory goes back
  // to the system.
  constexpr size_t kWorthIt = size_t{64} << 10;
  if (store_->givenUp > store_->used + static_cast<int64_t>(kWorthIt)) copyTextsFrom(*this);
}

void StringGrid::changed() {
  stamp_ = NextStamp();
  // The maker and what it reads go once every row it was given is made, written or dropped.
  if (deferral_ && deferral_->left == 0) deferral_.reset();
  if (onChanged) onChanged();
}

std::string_view StringGrid::text(const RowTexts& row, int col) const {
  const RowTexts& t = made(row);
  // Read as the makers write it: one may be trying to claim the row while it is read.
  const char* data = DataOf(t);
  if (!data) return std::string_view(kNoText, 0);
  const unsigned width = WidthOf(t.size);
  const uint32_t begin = col == 0 ? width * static_cast<uint32_t>(cols_) : EndAt(data, width, static_cast<size_t>(col - 1));
  const uint32_t end = EndAt(data, width, static_cast<size_t>(col));
  return std::string_view(data + begin, end - begin);
}

void StringGrid::writeRow(int r, std::span<const std::string_view> texts) {
  // Texts read from the row itself have made it already.
  undefer(rowTexts_[static_cast<size_t>(r)]);
  TextStore::Tally tally;
  WriteRowTexts(rowTexts_[static_cast<size_t>(r)], texts, *store_, store_->own(), true, tally);
  store_->add(tally);
}

void StringGrid::dropRow(int r) {
  undefer(rowTexts_[static_cast<size_t>(r)]);
  TextStore::Tally tally;
  DropRow(rowTexts_[static_cast<size_t>(r)], tally);
  store_->add(tally);
}

void StringGrid::setColCount(int n) {
  n = std::max(n, 1);
  if (n == cols_) return;
  // New columns are empty: rows still to be made are made for the count they were given to.
  if (n > cols_ && deferral_ && deferral_->left > 0)
    makeRange(rowTexts_.data(), rowTexts_.data() + rowTexts_.size(), 20000);
  // Every row is laid out again for the new count, into a new store.
  auto store = std::make_unique<TextStore>();
  BulkVector<RowTexts> rows(rowTexts_.size());
  std::vector<std::string_view> texts(static_cast<size_t>(n));
  const int keep = std::min(n, cols_);
  TextStore::Tally tally;
  for (size_t r = 0; r < rows.size(); ++r) {
    if (!rowTexts_[r].data) continue;
    if (IsDeferred(rowTexts_[r])) {
      rows[r] = rowTexts_[r];  // made for the new count when read
      continue;
    }
    for (int c = 0; c < n; ++c) texts[static_cast<size_t>(c)] = c < keep ? text(rowTexts_[r], c) : std::string_view();
    WriteRowTexts(rows[r], texts, *store, store->own(), false, tally);
  }
  store->add(tally);
  rowTexts_ = std::move(rows);
  store_ = std::move(store);
  cols_ = n;
  colWidths_.resize(n, kDefaultSize);
  fixedCols_ = std::min(fixedCols_, cols_ - 1);
  col_ = std::clamp(col_, fixedCols_, cols_ - 1);
  changed();
}

void StringGrid::setRowCount(int n) {
  n = std::max(n, 1);
  if (n == rows_) return;
  for (int r = n; r < rows_; ++r) dropRow(r);
  rowTexts_.resize(static_cast<size_t>(n));
  if (!rowHeights_.empty()) rowHeights_.resize(n, kDefaultSize);
  if (!rowTags_.empty()) rowTags_.resize(static_cast<size_t>(n));
  // A list cut back to a page gives back the room of its rows (rows deleted one by one do not
  // make it move every time).
  if (rowTexts_.capacity() > 2 * rowTexts_.size() + 1024) {
    rowTexts_.shrink_to_fit();
    rowHeights_.shrink_to_fit();
  }
  rows_ = n;
  fixedRows_ = std::min(fixedRows_, rows_ - 1);
  row_ = std::clamp(row_, fixedRows_, rows_ - 1);
  topRow_ = std::clamp(topRow_, fixedRows_, rows_ - 1);
  compactIfSparse();
  changed();
}

void StringGrid::reserveRows(int n) {
  if (n > rows_) rowTexts_.reserve(static_cast<size_t>(n));
}

void StringGrid::setFixedCols(int n) {
  fixedCols_ = std::clamp(n, 0, cols_ - 1);
  col_ = std::clamp(col_, fixedCols_, cols_ - 1);
  changed();
}

void StringGrid::setFixedRows(int n) {
  fixedRows_ = std::clamp(n, 0, rows_ - 1);
  row_ = std::clamp(row_, fixedRows_, rows_ - 1);
  topRow_ = std::clamp(topRow_, fixedRows_, rows_ - 1);
  changed();
}

CellText StringGrid::cell(int col, int row) const {
  if (col < 0 || col >= cols_ || row < 0 || row >= rows_) return CellText(std::string_view(kNoText, 0));
  return CellText(text(rowTexts_[static_cast<size_t>(row)], col));
}

void StringGrid::setCell(int col, int row, std::string text) {
  if (col < 0 || col >= cols_ || row < 0 || row >= rows_) return;
  const RowTexts& t = rowTexts_[static_cast<size_t>(row)];
  if (t.data || !text.empty()) {
    std::vector<std::string_view> texts(static_cast<size_t>(cols_));
    for (int c = 0; c < cols_; ++c) texts[static_cast<size_t>(c)] = c == col ? std::string_view(text) : this->text(t, c);
    writeRow(row, texts);
    compactIfSparse();
  }
  changed();
}

std::vector<std::string> StringGrid::rowCells(int row) const {
  if (row < 0 || row >= rows_) return {};
  std::vector<std::string> cells(static_cast<size_t>(cols_));
  const RowTexts& t = rowTexts_[static_cast<size_t>(row)];
  // Read as the makers write it: another reader may be making the row.
  if (DataOf(t))
    for (int c = 0; c < cols_; ++c) cells[static_cast<size_t>(c)] = text(t, c);
  return cells;
}

void StringGrid::setRowCells(int row, const std::vector<std::string>& cells) {
  if (row < 0 || row >= rows_) return;
  std::vector<std::string_view> texts(static_cast<size_t>(cols_));
  for (int c = 0; c < cols_ && c < static_cast<int>(cells.size()); ++c) texts[static_cast<size_t>(c)] = cells[static_cast<size_t>(c)];
  writeRow(row, texts);
  compactIfSparse();
  changed();
}

void StringGrid::clearRow(int row) {
  if (row < 0 || row >= rows_) return;
  dropRow(row);
  if (!rowTags_.empty()) rowTags_[static_cast<size_t>(row)] = {};
  compactIfSparse();
  changed();
}

void StringGrid::moveRow(int from, int to) {
  if (from < 0 || from >= rows_ || to < 0 || to >= rows_ || from == to) return;
  auto rotate = [&](auto& v) {
    if (from < to)
      std::rotate(v.begin() + from, v.begin() + from + 1, v.begin() + to + 1);
    else
      std::rotate(v.begin() + to, v.begin() + from, v.begin() + from + 1);
  };
  rotate(rowTexts_);
  if (!rowHeights_.empty()) rotate(rowHeights_);
  if (!rowTags_.empty()) rotate(rowTags_);
  // The cursor stays on the row it was on, wherever that row went.
  if (row_ == from)
    row_ = to;
  else if (from < to && row_ > from && row_ <= to)
    --row_;
  else if (to < from && row_ >= to && row_ < from)
    ++row_;
  row_ = std::clamp(row_, fixedRows_, rows_ - 1);
  changed();
}

void StringGrid::fillRows(int first, int count,
                          const std::function<void(int, std::span<std::string>)>& fill) {
  fillInParts(first, count, fill, std::numeric_limits<size_t>::max());
}

void StringGrid::fillRowsInParts(int first, int count,
                                 const std::function<void(int, std::span<std::string>)>& fill) {
  fillInParts(first, count, fill, 20000);
}

void StringGrid::fillInParts(int first, int count, const std::function<void(int, std::span<std::string>)>& fill,
                             size_t fewest) {
  // Plain ints, not a structured binding: clang before 16 lets no lambda capture one.
  const std::pair<int, int> rows = RowsOf(first, count, rows_);
  const int begin = rows.first, end = rows.second;
  if (begin >= end) return;
  InParts(static_cast<size_t>(end - begin), fewest, [&](size_t from, size_t to) {
    // Each part hands out texts of its own to fill; the rows are the part's alone.
    PartWriter<TextStore> part(*store_, to - from, static_cast<size_t>(cols_));
    std::vector<std::string> cells(static_cast<size_t>(cols_));
    std::vector<std::string_view> texts(cells.size());
    for (size_t i = from; i < to; ++i) {
      const int r = begin + static_cast<int>(i);
      RowTexts& t = rowTexts_[static_cast<size_t>(r)];
      for (int c = 0; c < cols_; ++c) {
        if (t.data)
          cells[static_cast<size_t>(c)].assign(text(t, c));
        else
          cells[static_cast<size_t>(c)].clear();
      }
      fill(r, std::span<std::string>(cells));
      for (size_t c = 0; c < cells.size(); ++c) texts[c] = cells[c];
      WriteRowTexts(t, texts, *store_, part.cursor, false, part.tally);
    }
  });
  compactIfSparse();
  changed();
}

bool StringGrid::permuteRows(int first, std::span<const int> from) {
  const int64_t n = static_cast<int64_t>(from.size());
  if (first < 0 || first + n > rows_) return false;
  std::vector<bool> seen(from.size(), false);
  for (int r : from) {
    if (r < first || r - first >= n || seen[r - first]) return false;
    seen[r - first] = true;
  }
  if (n == 0) return true;
  // Each cycle of the permutation is followed once, so no copy of the rows is made (a sort of
  // a long list that leaves it in order moves nothing); a row's tag goes along in the same step.
  auto follow = [&](auto tags) {
    constexpr bool moveTag = decltype(tags)::value;
    for (int64_t i = 0; i < n; ++i) {
      if (from[static_cast<size_t>(i)] - first == i || !seen[static_cast<size_t>(i)]) continue;
      const RowTexts held = rowTexts_[static_cast<size_t>(first + i)];
      RowTag heldTag;
      if constexpr (moveTag) heldTag = rowTags_[static_cast<size_t>(first + i)];
      int64_t j = i;
      for (;;) {
        seen[static_cast<size_t>(j)] = false;
        const int64_t next = from[static_cast<size_t>(j)] - first;
        if (next == i) break;
        rowTexts_[static_cast<size_t>(first + j)] = rowTexts_[static_cast<size_t>(first + next)];
        if constexpr (moveTag) rowTags_[static_cast<size_t>(first + j)] = rowTags_[static_cast<size_t>(first + next)];
        j = next;
      }
      rowTexts_[static_cast<size_t>(first + j)] = held;
      if constexpr (moveTag) rowTags_[static_cast<size_t>(first + j)] = heldTag;
    }
  };
  if (rowTags_.empty())
    follow(std::false_type{});
  else
    follow(std::true_type{});
  changed();
  return true;
}

void StringGrid::setRowTags(int first, std::span<const RowTag> tags) {
  if (first < 0 || first + static_cast<int64_t>(tags.size()) > rows_) return;
  if (rowTags_.empty()) rowTags_.resize(static_cast<size_t>(rows_));
  std::copy(tags.begin(), tags.end(), rowTags_.begin() + first);
}

RowTag StringGrid::rowTag(int r) const {
  if (r < 0 || r >= rows_ || rowTags_.empty()) return {};
  return rowTags_[static_cast<size_t>(r)];
}

void StringGrid::setRowTag(int r, RowTag tag) {
  if (r < 0 || r >= rows_) return;
  if (rowTags_.empty()) {
    if (tag.empty()) return;
    rowTags_.resize(static_cast<size_t>(rows_));
  }
  rowTags_[static_cast<size_t>(r)] = tag;
}

void StringGrid::setRow(int r) {
  r = std::clamp(r, fixedRows_, rows_ - 1);
  if (r == row_) return;
  row_ = r;
  changed();
}

void StringGrid::setCol(int c) {
  c = std::clamp(c, fixedCols_, cols_ - 1);
  if (c == col_) return;
  col_ = c;
  changed();
}

void StringGrid::setTopRow(int r) {
  r = std::clamp(r, fixedRows_, rows_ - 1);
  if (r == topRow_) return;
  topRow_ = r;
  changed();
}

int StringGrid::colWidth(int c) const {
  if (c < 0 || c >= cols_ || colWidths_[c] == kDefaultSize) return defaultColWidth_;
  return colWidths_[c];
}

void StringGrid::setColWidth(int c, int w) {
  if (c < 0 || c >= cols_) return;
  w = std::max(w, kHiddenWidth);
  if (colWidths_[c] == w) return;
  colWidths_[c] = w;
  changed();
}

int StringGrid::rowHeight(int r) const {
  if (r < 0 || r >= rows_ || rowHeights_.empty() || rowHeights_[r] == kDefaultSize) return defaultRowHeight_;
  return rowHeights_[r];
}

void StringGrid::setRowHeight(int r, int h) {
  if (r < 0 || r >= rows_) return;
  h = std::max(h, 0);
  // Rows take heights of their own only once one is set.
  if (rowHeights_.empty()) rowHeights_.assign(static_cast<size_t>(rows_), kDefaultSize);
  if (rowHeights_[r] == h) return;
  rowHeights_[r] = h;
  changed();
}

void StringGrid::setDefaultColWidth(int w) {
  // As the system's grid: a new default replaces every width set one by one.
  defaultColWidth_ = std::max(w, 0);
  std::fill(colWidths_.begin(), colWidths_.end(), kDefaultSize);
  changed();
}

void StringGrid::setDefaultRowHeight(int h) {
  defaultRowHeight_ = std::max(h, 0);
  rowHeights_ = {};
  changed();
}

}  // namespace vm
