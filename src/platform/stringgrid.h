// The headless string grid: cells of CP932 text addressed (column, row) as the system's
// Cells[ACol, ARow], fixed rows and columns, cursor, widths and heights. Windows own one per
// grid and show it through GridView; painting never changes a cell.
// A row's texts are held one after another in one piece of the grid's text store, so a cell
// costs its bytes and one end offset: a list of half a million rows of twenty cells takes
// little more room than its texts.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bulkalloc.h"

namespace vm {

// A cell's text as the grid holds it: its bytes seen in place, good until the grid next
// changes (a std::string copy keeps it longer). It reads and compares as a std::string_view and
// becomes a std::string wherever one is wanted.
class CellText : public std::string_view {
 public:
  constexpr CellText() = default;
  constexpr explicit CellText(std::string_view text) : std::string_view(text) {}
  operator std::string() const { return std::string(data(), size()); }
  std::string str() const { return std::string(data(), size()); }
  // A part of the text, seen in place like the whole.
  constexpr CellText substr(size_type pos = 0, size_type n = npos) const {
    return CellText(std::string_view::substr(pos, n));
  }
};

// Cells joined with other texts, as the std::string cells of before were.
std::string operator+(CellText a, CellText b);
std::string operator+(CellText a, const std::string& b);
std::string operator+(const std::string& a, CellText b);
std::string operator+(std::string&& a, CellText b);
std::string operator+(CellText a, const char* b);
std::string operator+(const char* a, CellText b);
std::string operator+(CellText a, char b);
std::string operator+(char a, CellText b);

// What a row was read from, kept with the row as the system grid keeps a row's object: a row
// acted on later acts on that, never on another that only looks alike.
struct RowTag {
  int64_t at = -1;     // where in its file; -1: read from nothing
  uint64_t check = 0;  // what stood there, for telling whether it still does
  bool empty() const { return at < 0; }
  friend bool operator==(const RowTag&, const RowTag&) = default;
};

class StringGrid {
 public:
  StringGrid(int cols = 5, int rows = 5);
  StringGrid(const StringGrid& other);
  StringGrid(StringGrid&& other);  // other keeps its counts, every cell empty
  StringGrid& operator=(const StringGrid& other);
  StringGrid& operator=(StringGrid&& other);
  ~StringGrid();

  int colCount() const { return cols_; }
  int rowCount() const { return rows_; }
  // Resizing keeps the cells that remain; new cells are empty. Counts below 1 become 1 and the
  // fixed counts shrink to stay below them.
  void setColCount(int n);
  void setRowCount(int n);
  // Room for n rows, so that growing to n rows later moves no row (a long list that will take a
  // few rows more).
  void reserveRows(int n);
  int fixedCols() const { return fixedCols_; }
  int fixedRows() const { return fixedRows_; }
  void setFixedCols(int n);
  void setFixedRows(int n);

  // Out-of-range reads give the empty text; out-of-range writes are ignored.
  CellText cell(int col, int row) const;
  void setCell(int col, int row, std::string text);
  std::vector<std::string> rowCells(int row) const;  // colCount() texts; none out of range
  void setRowCells(int row, const std::vector<std::string>& cells);  // missing cells emptied
  void clearRow(int row);
  // As the system's MoveRow: rows between shift by one; the row keeps its height, and the
  // cursor stays on the row it was on. Out-of-range indices are ignored.
  void moveRow(int from, int to);
  // Bulk changes that tell the view once. fillRows hands fill(row, cells) the colCount() texts
  // of each of `count` rows from `first` on (rows outside the grid are left out), to change as
  // it likes; the row then holds what they hold.
  void fillRows(int first, int count, const std::function<void(int, std::span<std::string>)>& fill);
  // fillRows for a fill that writes each row from that row alone: long runs of rows are written
  // in parts at once, fill being called from several threads.
  void fillRowsInParts(int first, int count, const std::function<void(int, std::span<std::string>)>& fill);
  // The texts of a row made in column order for buildRows: each cell is what was appended to
  // text() since the cell before it ended; add(t) is a cell of its own. Cells not reached are
  // empty, cells past the last column are left out.
  class RowBuilder {
   public:
    std::string& text() { return bytes_; }
    void endCell() { ends_.push_back(static_cast<uint32_t>(bytes_.size())); }
    void add(std::string_view t) {
      bytes_.append(t);
      endCell();
    }

   private:
    friend class StringGrid;
    std::string bytes_;
    std::vector<uint32_t> ends_;
  };
  // Writes `count` rows from `first` whole, each from its texts alone as build(row, builder)
  // gives them, a long run in parts at once (build being called from several threads); tells
  // the view once. Where a list is written, its texts go straight into their rows.
  void buildRows(int first, int count, const std::function<void(int, RowBuilder&)>& build);
  // Rows whose texts are made only when first read (shown, sorted, printed, copied): row
  // first + i is made by make(keys[i], builder) as buildRows' build would write it, so a long
  // list costs its source's arrays and a screenful of texts until more is read. make must only
  // read: rows are made from several threads at once. A row written, cleared or dropped before it
  // is read is never made. Rows outside the grid are left out.
  using RowMaker = std::function<void(uint32_t key, RowBuilder&)>;
  void deferRows(int first, std::span<const uint32_t> keys, std::shared_ptr<const RowMaker> make);
  // True while row r's texts are still to be made by deferRows' maker.
  bool rowDeferred(int r) const;
  // The maker of the rows still to be made (nullptr when none is left), and the key it makes
  // row r from while r waits for it: a reader that knows the maker can take what it wants of a
  // long list from the maker's source instead of having every row made.
  const RowMaker* deferredMaker() const;
  std::optional<uint32_t> deferredKey(int r) const;
  // True while rows first .. first + keys.size() - 1 are all still to be made, row first + i
  // from keys[i]: whether a long list stands as its maker's reader left it, learnt in one pass.
  bool rowsDeferredFrom(int first, std::span<const uint32_t> keys) const;
  // rowCells, but a row still to be made is made for this read alone and stays unmade, as do
  // the rows after it.
  std::vector<std::string> rowCellsOnce(int row) const;
  // Row first + i takes the cells row from[i] had. `from` must name each of the rows first ..
  // first + from.size() - 1 once; otherwise nothing changes and false is returned. Heights and
  // the cursor stay where they are, as with setRowCells.
  bool permuteRows(int first, std::span<const int> from);
  bool permuteRows(int first, const std::vector<int>& from) { return permuteRows(first, std::span<const int>(from)); }

  // A row's tag moves with the row (moveRow, permuteRows and the sorts and inserted rows made of
  // them), stays while its cells are written, and goes with clearRow and with the rows a smaller
  // row count cuts off. Out-of-range reads give an empty tag; out-of-range writes are ignored.
  RowTag rowTag(int r) const;
  void setRowTag(int r, RowTag tag);
  // Tags the rows from `first` on, one tag a row (a list read in one go); nothing where they do
  // not all fit.
  void setRowTags(int first, std::span<const RowTag> tags);

  int row() const { return row_; }
  int col() const { return col_; }
  void setRow(int r);  // clamped to the data rows
  void setCol(int c);
  int topRow() const { return topRow_; }
  void setTopRow(int r);

  // A width below 0 hides the column and reads back as -1 (kHiddenWidth), so the saved width
  // sets can tell a hidden column from a column 0 pixels wide.
  static constexpr int kHiddenWidth = -1;
  int colWidth(int c) const;
  void setColWidth(int c, int w);
  bool colHidden(int c) const { return colWidth(c) < 0; }
  int rowHeight(int r) const;
  void setRowHeight(int r, int h);
  int defaultColWidth() const { return defaultColWidth_; }
  void setDefaultColWidth(int w);  // also forgets the widths set column by column
  int defaultRowHeight() const { return defaultRowHeight_; }
  void setDefaultRowHeight(int h);  // also forgets the heights set row by row

  // Called after every change so a view can refresh (no argument: everything may have changed).
  std::function<void()> onChanged;
  // A stamp of the grid as it stands: a fresh one after every change, and for every copy or grid
  // moved from. A reader that kept the stamp a grid showed when it left it knows, while the grid
  // shows the same, that nothing has changed since, without reading it again.
  uint64_t stamp() const { return stamp_; }

 private:
  class TextStore;
  struct Deferral;
  // A row's texts: colCount() end offsets (from the start of data) of `width` bytes each, then
  // the texts one after another. The width is the fewest bytes of 1, 2 or 4 that hold the size,
  // so most rows of a list spend a byte on each cell. No data: every cell of the row is empty.
  // A deferred row's data is the mark of deferred rows and its size the key of its maker.
  struct RowTexts {
    char* data = nullptr;
    uint32_t size = 0;
    uint32_t room = 0;  // bytes the data can take without moving
  };
  void changed();
  // The rows of fillRows, in parts at once from `fewest` rows on (one part below that).
  void fillInParts(int first, int count, const std::function<void(int, std::span<std::string>)>& fill,
                   size_t fewest);
  // Row r's texts become `texts` (colCount() of them), in place where they fit.
  void writeRow(int r, std::span<const std::string_view> texts);
  // Gives up row r's texts; the row reads empty.
  void dropRow(int r);
  // Copies every row's texts to a new store when the store holds much more than its rows use
  // (after rows were cleared, shortened or rewritten), giving the old store's memory back.
  void compactIfSparse();
  void copyTextsFrom(const StringGrid& other);
  std::string_view text(const RowTexts& t, int col) const;
  // The row itself once its texts are made (made now when still deferred).
  const RowTexts& made(const RowTexts& t) const;
  // The deferred rows of [begin, end) made, in parts at once from `fewest` rows on.
  void makeRange(const RowTexts* begin, const RowTexts* end, size_t fewest) const;
  // Row t, deferred, is deferred no more: it reads empty until written.
  void undefer(RowTexts& t);
  int cols_, rows_;
  int fixedCols_ = 1, fixedRows_ = 1;
  int row_ = 1, col_ = 1, topRow_ = 1;
  int defaultColWidth_ = 64, defaultRowHeight_ = 24;
  uint64_t stamp_;
  // Per grid row, in row order: moving rows (sorts, inserted rows) moves these, not the texts.
  BulkVector<RowTexts> rowTexts_;
  std::unique_ptr<TextStore> store_;
  std::unique_ptr<Deferral> deferral_;  // none while no row was deferred
  std::vector<int> colWidths_;
  BulkVector<int> rowHeights_;  // kDefaultSize: the default; none until a row is given a height
  std::vector<RowTag> rowTags_;  // none until a row is given a tag
  static constexpr int kDefaultSize = -2;
};

}  // namespace vm
