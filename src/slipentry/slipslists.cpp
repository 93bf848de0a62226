#include "slipentry/slipslists.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <utility>
#include <vector>

#include "controls/tohalfwidth.h"
#include "platform/datetime.h"
#include "platform/dialogs.h"
#include "platform/filestream.h"
#include "platform/sjis.h"
#include "settings/cellpaint.h"
#include "slipentry/slipio.h"
#include "store/datastore.h"
#include "store/recordio.h"
#include "store/records.h"

namespace vm {

namespace {

// The number with at least 7 digits, as the sort keys carry it ("%.7d").
std::string Pad7(int64_t n) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s%07lld", n < 0 ? "-" : "", static_cast<long long>(n < 0 ? -n : n));
  return buf;
}

std::string DateCell(DateTime d) { return FormatDateTime("yyyy/MM/dd", d); }

// Empties every row below the header and leaves `rows` rows. The grid never drops below two rows
// on the way, so its fixed header row stays fixed.
void EmptyRows(StringGrid& g, int rows) {
  if (g.rowCount() > 2) g.setRowCount(2);
  for (int r = 1; r < g.rowCount(); ++r) g.clearRow(r);
  g.setRowCount(rows);
}

// Data rows from row 1 on, the grid growing as the rows are used up. The rows are moved in.
void FillRows(StringGrid& g, std::vector<std::vector<std::string>>& rows, int minRows) {
  g.setRowCount(std::max(minRows, static_cast<int>(rows.size()) + 1));
  int r = 1;
  for (auto& cells : rows) {
    for (size_t c = 0; c < cells.size(); ++c) g.setCell(static_cast<int>(c), r, std::move(cells[c]));
    ++r;
  }
  rows.clear();
}

void NumberRows(StringGrid& g) {
  for (int r = 1; r < g.rowCount(); ++r) g.setCell(0, r, std::to_string(r));
}

// Newest first by the key column. The keys are digits and slashes only, where the byte order is
// the order of the shared Japanese collation (SORT3), so the rows sort without it. Empty keys go
// last; rows of one key keep their listing order.
void SortDescending(std::vector<std::vector<std::string>>& rows, int keyCol) {
  std::stable_sort(rows.begin(), rows.end(), [keyCol](const auto& a, const auto& b) {
    return a[keyCol] > b[keyCol];
  });
}

// The widest of the texts that have the most bytes: digits share one width, so the longest
// number is the widest without measuring every row.
int WidestNumber(const std::vector<std::vector<std::string>>& rows, int col, const TextWidth& width) {
  size_t longest = 0;
  const std::string* pick = nullptr;
  for (const auto& r : rows)
    if (!pick || r[col].size() > longest) {
      longest = r[col].size();
      pick = &r[col];
    }
  return pick ? width(*pick) : 0;
}

// One pass over a record file from its start with the silent decoders, calling visit(offset,
// rec) for every record read (the visitor may take its texts); stops at the first record that
// does not decode. Returns the position where it stopped (the size when it read to the end).
template <class Rec, class Visit>
int64_t SilentWalk(FileStream& s, Visit&& visit) {
  if (!s.seek(0)) return 0;
  const int64_t size = s.size();
  StreamFieldReader reader(s);
  Rec rec;
  while (s.position() < size) {
    const int64_t at = s.position();
    if (!Decode(reader, rec)) return at;
    visit(at, rec);
  }
  return size;
}

// The record offsets a build wants, each with the slot (an entry) that wants it, sorted. A walk
// meets the offsets in increasing order, so it is joined to the entries by moving one cursor
// through this table: no lookup per record.
class OffsetTable {
 public:
  void want(int64_t offset, size_t slot) { items_.emplace_back(offset, slot); }
  void seal() { std::sort(items_.begin(), items_.end()); }
  bool empty() const { return items_.empty(); }
  // Calls f(slot) for every slot that wants the record at `at`; `at` must grow from call to call.
  template <class F>
  void meet(int64_t at, F&& f) {
    while (next_ < items_.size() && items_[next_].first < at) ++next_;
    while (next_ < items_.size() && items_[next_].first == at) f(items_[next_++].second);
  }

 private:
  std::vector<std::pair<int64_t, size_t>> items_;
  size_t next_ = 0;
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

// ---- the sales list

// Columns 1 to 7 of a sales-list row; a row with a date gets the key "yyyy/MM/dd" + number.
std::vector<std::string> SalesRow(DataRec& r) {
  std::string date = DateCell(r.SlipDate);
  std::string key = date.empty() ? std::string() : date + Pad7(r.BANGOU);
  return {"", std::move(date), std::to_string(r.BANGOU), std::move(r.NAME1), std::move(r.ADD1),
          MoneyCellText(r.GrossAmount), std::move(r.OLD_NUM), std::move(key)};
}

}  // namespace

ListBuild BuildSalesList(DataStore& store, StringGrid& SGG, const TextWidth& textWidth) {
  EmptyRows(SGG, kSalesListRows);
  SGG.setColWidth(kSggNo, 0);
  SGG.setColWidth(kSggNumber, 0);
  SGG.setColWidth(kSggName, kSalesNameWidth);
  if (!DataFileExists(kMainIdx) || !DataFileExists(kSeikyuu1Db)) return ListBuild::NoFiles;

  std::vector<std::vector<std::string>> rows;
  bool failed = false;
  try {
    ListFiles f = ReadIndex(store);
    auto db = OpenForList(kSeikyuu1Db);

    // The headers of the live entries, read in one pass over seikyuu1.db.
    std::vector<std::optional<std::vector<std::string>>> found;
    OffsetTable wanted;
    for (const SlipIndexEntry& e : f.entries)
      if (e.Deleted == 0) {
        wanted.want(e.HeaderOffset, found.size());
        found.emplace_back();
      }
    wanted.seal();
    if (!wanted.empty())
      SilentWalk<DataRec>(*db, [&](int64_t at, DataRec& r) {
        // An offset wanted twice gets the texts once; the second copy is read on its own.
        bool taken = false;
        wanted.meet(at, [&](size_t slot) {
          if (!taken) found[slot] = SalesRow(r);
          taken = true;
        });
      });

    size_t read = 0, slot = 0;
    for (const SlipIndexEntry& e : f.entries) {
      ++read;
      if (e.FormatVersion < kOldestGoodFormat) Beep();
      if (e.Deleted != 0) continue;
      std::optional<std::vector<std::string>>& row = found[slot++];
      if (!row) {
        // Not met by the pass: read it where the entry points, as the list always did.
        if (e.HeaderOffset < 0 || !db->seek(e.HeaderOffset)) throw std::runtime_error("seek");
        DataRec rec;
        if (!SEQ1_READ_Rec(*db, rec)) break;  // the reader has shown its message
        row = SalesRow(rec);
      }
      rows.push_back(std::move(*row));
    }
    f.index->seek(static_cast<int64_t>(read * kSlipIndexEntrySize));

    SortDescending(rows, kSggKey);
  } catch (const std::exception&) {
    failed = true;
  }
  const int widestNumber = WidestNumber(rows, kSggNumber, textWidth);
  FillRows(SGG, rows, kSalesListRows);
  if (failed) return ListBuild::Failed;
  NumberRows(SGG);

  const int noWidth = textWidth(std::to_string(SGG.rowCount() - 1)) + 12;
  const int numberWidth = std::max(widestNumber + 12, kSalesNumberMinWidth);
  SGG.setColWidth(kSggNo, noWidth);
  SGG.setColWidth(kSggNumber, numberWidth);
  SGG.setColWidth(kSggName, kSalesNameWidth - noWidth - numberWidth);
  return ListBuild::Built;
}

// ---- the customer history

namespace {

std::vector<std::string> HistoryRow(const SeqRec& r, const std::string* oneOffName) {
  return {"",
          DateCell(r.SlipDate),
          std::to_string(r.BANGOU),
          r.ItemName,
          oneOffName ? *oneOffName : r.Shape,
          MoneyCellText(r.Quantity),
          r.Unit,
          MoneyCellText(r.UnitPrice),
          MoneyCellText(r.UnitCost),
          MoneyCellText(r.Amount),
          MoneyCellText(r.CostAmount),
          ""};
}

// The lines of one slip for the history, read at its line offset: they end at the first line of
// another number or another customer; deleted lines are passed over.
struct SlipRun {
  int32_t number = 0;
  std::vector<SeqRec> lines;
  bool reached = false;  // the pass met a line record at the offset
  bool open = false;     // the pass is still inside this slip's lines
};

}  // namespace

ListBuild BuildCustomerHistory(DataStore& store, std::string_view kcode, const std::string& shapeHeader,
                               StringGrid& SGR, const TextWidth& textWidth) {
  EmptyRows(SGR, kHistoryRows);
  if (!DataFileExists(kMainIdx) || !DataFileExists(kSeikyuu2Db)) return ListBuild::NoFiles;

  const bool oneOff = kcode == kOneOffCustomerText;
  std::vector<std::vector<std::string>> rows;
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

    // One pass over seikyuu2.db: a run starts at each slip's line offset and takes the lines
    // that follow while they carry the slip's number and the customer's code.
    std::vector<SlipRun> runs(slips.size());
    OffsetTable starts;
    for (size_t i = 0; i < slips.size(); ++i) {
      runs[i].number = slips[i]->BANGOU;
      starts.want(slips[i]->LineOffset, i);
    }
    starts.seal();
    std::vector<size_t> open;
    const auto take = [&](SlipRun& run, const SeqRec& r) {
      if (r.BANGOU != run.number || r.K_CODE != *code) return false;
      if (r.Deleted == 0) run.lines.push_back(r);
      return true;
    };
    if (!slips.empty()) {
      const int64_t stopped = SilentWalk<SeqRec>(*lines, [&](int64_t at, const SeqRec& r) {
        std::erase_if(open, [&](size_t i) { return !(runs[i].open = take(runs[i], r)); });
        starts.meet(at, [&](size_t i) {
          runs[i].reached = true;
          if ((runs[i].open = take(runs[i], r))) open.push_back(i);
        });
      });
      // A run cut by a record the pass could not read is read again on its own below, so that
      // it meets that record with the reader's message as it would have alone.
      if (stopped < lines->size())
        for (size_t i : open) {
          runs[i].lines.clear();
          runs[i].reached = false;
        }
    }
    for (size_t i = 0; i < runs.size(); ++i) {
      SlipRun& run = runs[i];
      if (run.reached) continue;
      if (slips[i]->LineOffset < 0 || !lines->seek(slips[i]->LineOffset)) throw std::runtime_error("seek");
      const int64_t size = lines->size();
      SeqRec r;
      while (lines->position() < size && SEQ2_READ_Rec(*lines, r) && take(run, r)) {
      }
    }

    // The typed names of the one-off customer's slips, from their headers.
    std::vector<std::string> names(slips.size());
    if (oneOff) {
      OffsetTable wanted;
      for (size_t i = 0; i < slips.size(); ++i)
        if (!runs[i].lines.empty()) wanted.want(slips[i]->HeaderOffset, i);
      wanted.seal();
      std::vector<bool> met(slips.size(), false);
      if (!wanted.empty())
        SilentWalk<DataRec>(*headers, [&](int64_t at, const DataRec& h) {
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

    for (size_t i = 0; i < runs.size(); ++i)
      for (const SeqRec& r : runs[i].lines) {
        rows.push_back(HistoryRow(r, oneOff ? &names[i] : nullptr));
        auto& row = rows.back();
        const int listed = static_cast<int>(rows.size());
        row[kSgrKey] = row[kSgrDate] + Pad7(r.BANGOU) + Pad7(9999999 - listed);
      }
    SortDescending(rows, kSgrKey);
  } catch (const std::exception&) {
    failed = true;
  }
  FillRows(SGR, rows, kHistoryRows);
  if (failed) return ListBuild::Failed;
  NumberRows(SGR);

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
  DataRec rec;
  while (db->position() < size) {
    if (!SEQ1_READ_Rec(*db, rec)) break;
    if (rec.Deleted != 0) continue;
    if (NameSearchMatches(rec.NAME1, key)) {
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
