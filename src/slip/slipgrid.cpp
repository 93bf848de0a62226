#include "slip/slipgrid.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <numeric>
#include <optional>
#include <span>
#include <unordered_map>

#include "controls/tohalfwidth.h"
#include "platform/datetime.h"
#include "platform/filestream.h"
#include "platform/sjis.h"
#include "settings/cellpaint.h"
#include "settings/commatext.h"
#include "settings/gridhelpers.h"
#include "slip/calc.h"
#include "store/datastore.h"
#include "store/recordio.h"
#include "store/records.h"

namespace vm {

namespace {

// The system's Trim: blanks and control characters at both ends (a full-width space stays).
std::string Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return std::string(s.substr(b, e - b));
}

bool StructuralMark(std::string_view m) { return m == "@" || m == "\\" || m == "#"; }

}  // namespace

SlipEditor EditorForColumn(int col) {
  switch (col) {
    case kSlipColCategoryMark:
    case kSlipColItemName:
    case kSlipColExemptMark:
    case kSlipColShape:
    case kSlipColUnit:
      return SlipEditor::Text;
    case kSlipColQuantity:
    case kSlipColUnitPrice:
    case kSlipColUnitCost:
      return SlipEditor::Numeric;
    default:
      return SlipEditor::None;
  }
}

int NumericDecimalLength(int col) { return col == kSlipColQuantity ? 3 : 2; }

bool SelectableColumn(int col) { return col < kSlipColAmount; }

bool TextWritableColumn(int col) {
  return col == kSlipColCategoryMark || col == kSlipColItemName || col == kSlipColShape ||
         col == kSlipColUnit;
}

// ---------------------------------------------------------------- keys

namespace {

SlipMove CellMove(int col, int row) {
  SlipMove m;
  m.kind = SlipMove::Cell;
  m.col = col;
  m.row = row;
  return m;
}

// Up, Down, Page Up and Page Down move the row and keep the column in both editors.
std::optional<SlipMove> RowKey(SlipKey key, int col, int row, int rowCount) {
  SlipMove m;
  m.col = col;
  m.kind = SlipMove::Row;
  const int last = rowCount - 1;
  switch (key) {
    case SlipKey::Up:
      if (row <= 1) return SlipMove{SlipMove::Swallow, col, row};
      m.row = row - 1;
      return m;
    case SlipKey::Down:
      if (row >= last) return SlipMove{SlipMove::Swallow, col, row};
      m.row = row + 1;
      return m;
    case SlipKey::PageDown:
      m.row = std::min(row + kPageRows, last);
      return m;
    case SlipKey::PageUp:
      m.row = std::max(row - kPageRows, 1);
      return m;
    default:
      return std::nullopt;
  }
}

}  // namespace

SlipMove TextEditorKey(SlipKey key, int col, int row, int rowCount, bool shapeShown,
                       bool caretAtEnd, bool caretAtStart) {
  if (auto m = RowKey(key, col, row, rowCount)) return *m;
  switch (key) {
    case SlipKey::Right:
      if (!caretAtEnd) return {};
      [[fallthrough]];
    case SlipKey::Enter:
      if (col == kSlipColItemName) return CellMove(shapeShown ? kSlipColShape : kSlipColQuantity, row);
      return CellMove(col + 1, row);
    case SlipKey::Left:
      if (!caretAtStart) return {};
      if (col == kSlipColCategoryMark) {
        if (row <= 1) return {SlipMove::Swallow, col, row};
        return CellMove(kSlipColUnitCost, row - 1);
      }
      if (col == kSlipColShape) return CellMove(kSlipColItemName, row);
      return CellMove(col - 1, row);
    case SlipKey::Alt:
      if (col == kSlipColItemName || col == kSlipColShape) return {SlipMove::Search, col, row};
      return {};
    default:
      return {};
  }
}

SlipMove NumericEditorKey(SlipKey key, int col, int row, int rowCount, bool shapeShown) {
  if (auto m = RowKey(key, col, row, rowCount)) return *m;
  const int last = rowCount - 1;
  SlipMove m;
  switch (key) {
    case SlipKey::Enter:
    case SlipKey::Right:
      if (col != kSlipColUnitCost) {
        m = CellMove(col + 1, row);
      } else if (row < last) {
        m = CellMove(kSlipColCategoryMark, row + 1);
      } else if (key == SlipKey::Enter) {
        m = CellMove(kSlipColCategoryMark, row + 1);
        m.appendRow = true;
      } else {
        m = CellMove(col, row);  // Right on the last line stays
      }
      m.afterUnitCost = col == kSlipColUnitCost;
      m.writeBack = true;
      return m;
    case SlipKey::Left:
      if (col == kSlipColQuantity)
        m = CellMove(shapeShown ? kSlipColShape : kSlipColItemName, row);
      else
        m = CellMove(col - 1, row);
      m.writeBack = true;
      return m;
    case SlipKey::Delete:
      return {SlipMove::Clear, col, row};
    case SlipKey::Backspace:
      return {SlipMove::ClearCellThenType, col, row};
    default:
      return {};
  }
}

SlipMove GridEnterKey(int col, int row, int rowCount) {
  if (col == kSlipColUnitCost || col == kSlipColRateText) {
    SlipMove m = CellMove(kSlipColCategoryMark, row + 1);
    m.appendRow = row >= rowCount - 1;
    return m;
  }
  int next = col + 1;
  if (next == kSlipColExemptMark) next = kSlipColShape;
  return CellMove(next, row);
}

void AppendNumberedRow(StringGrid& sg1) {
  sg1.setRowCount(sg1.rowCount() + 1);
  sg1.setCell(kSlipColNo, sg1.rowCount() - 1, std::to_string(sg1.rowCount() - 1));
}

// ---------------------------------------------------------------- painting

SlipCellLook LookOfSlipCell(const StringGrid& sg1, int col, int row, const SlipGridColors& colors,
                            int editorDecimalLength) {
  SlipCellLook look;
  const std::string& cell = sg1.cell(col, row);
  if (col < sg1.fixedCols() || row < sg1.fixedRows()) {
    look.text = cell;
    look.textColor = colors.fixedFont;
    look.background = colors.fixed;
    look.align = CellAlign::Centre;
    return look;
  }
  if (sg1.cell(kSlipColExemptMark, row) == "1")
    look.background = kColorLime;
  else if (row % 2 == 0)
    look.background = colors.stripe;
  look.selected = col == sg1.col() && row == sg1.row();
  look.textColor = col > 0 && col < kSlipColumns ? colors.columnFont[col] : colors.fixedFont;
  switch (col) {
    case kSlipColQuantity:
    case kSlipColUnitPrice:
    case kSlipColUnitCost:
    case kSlipColAmount:
    case kSlipColCostAmount: {
      look.align = CellAlign::Right;
      const auto shown = STR_COMMA(cell, editorDecimalLength);
      if (!shown) {
        look.text = cell;  // no number (reported when it came in): shown as it is, to be mended
        break;
      }
      look.text = *shown;
      if (const auto c = MIGIYOSE(CellRect{}, look.text, 0).fontColor) look.textColor = *c;
      break;
    }
    case kSlipColCategoryMark:
    case kSlipColUnit:
      look.align = CellAlign::Centre;
      look.text = cell;
      break;
    case kSlipColRateText:
      look.align = CellAlign::Centre;
      if (const auto p = CENTERPAR_TEXT(cell)) look.text = *p;
      break;
    default:
      look.text = cell;
      break;
  }
  return look;
}

bool RepairNumberCells(StringGrid& sg1) {
  bool changed = false;
  auto empty = [&](int col, int row) {
    if (sg1.cell(col, row).empty()) return;
    sg1.setCell(col, row, std::string());
    changed = true;
  };
  for (int row = sg1.fixedRows(); row < sg1.rowCount(); ++row) {
    for (int col : {kSlipColQuantity, kSlipColUnitPrice, kSlipColUnitCost, kSlipColAmount,
                    kSlipColCostAmount}) {
      if (STR_COMMA(sg1.cell(col, row), 2)) continue;
      empty(col, row);
      if (col == kSlipColQuantity || col == kSlipColUnitPrice) empty(kSlipColAmount, row);
      if (col == kSlipColQuantity || col == kSlipColUnitCost) empty(kSlipColCostAmount, row);
    }
    if (!CENTERPAR_TEXT(sg1.cell(kSlipColRateText, row))) empty(kSlipColRateText, row);
  }
  return changed;
}

// ---------------------------------------------------------------- line operations

void InsertLine(StringGrid& sg1) {
  const int at = sg1.row();
  const int oldLast = sg1.rowCount() - 1;
  sg1.setRowCount(sg1.rowCount() + 1);
  for (int r = oldLast; r >= at; --r) {
    std::vector<std::string> cells = sg1.rowCells(r);
    cells[kSlipColNo] = std::to_string(r + 1);
    sg1.setRowCells(r + 1, cells);
  }
  sg1.clearRow(at);
  sg1.setCell(kSlipColNo, at, std::to_string(at));
}

void DeleteLine(StringGrid& sg1) {
  const int last = sg1.rowCount() - 1;
  for (int r = sg1.row(); r < last; ++r) {
    for (int c = 0; c <= kSlipColAmount; ++c) sg1.setCell(c, r, sg1.cell(c, r + 1));
    sg1.setCell(kSlipColNo, r, std::to_string(r));
  }
  sg1.clearRow(last);
  if (sg1.rowCount() <= kSlipDataRows + 1) {
    sg1.setRowCount(kSlipDataRows + 1);
    sg1.setCell(kSlipColNo, kSlipDataRows, std::to_string(kSlipDataRows));
  } else {
    sg1.setRowCount(sg1.rowCount() - 1);
    sg1.setCell(kSlipColNo, sg1.rowCount() - 1, std::to_string(sg1.rowCount() - 1));
  }
}

std::string LineClipboardText(const StringGrid& sg1, int row) {
  std::vector<std::string> cells = sg1.rowCells(row);
  cells.resize(kSlipColumns);
  return CommaTextLine(cells);
}

bool NumberCellText(std::string_view text) { return text.empty() || ExactDecimal::parse(text).has_value(); }

bool PasteLine(StringGrid& sg1, int row, std::string_view clipText) {
  const std::vector<std::string> fields = SplitCommaTextLine(clipText);
  for (int c : {kSlipColQuantity, kSlipColUnitPrice, kSlipColUnitCost})
    if (c < static_cast<int>(fields.size()) && !NumberCellText(fields[c])) return false;
  sg1.clearRow(row);
  for (int c = 0; c < kSlipColumns && c < static_cast<int>(fields.size()); ++c)
    sg1.setCell(c, row, fields[c]);
  sg1.setCell(kSlipColNo, row, std::to_string(row));
  return true;
}

void ToggleExemptMark(StringGrid& sg1, int row) {
  if (!sg1.cell(kSlipColExemptMark, row).empty())
    sg1.setCell(kSlipColExemptMark, row, std::string());
  else if (!sg1.cell(kSlipColAmount, row).empty())
    sg1.setCell(kSlipColExemptMark, row, "1");
}

void RenumberLines(StringGrid& sg1) {
  for (int r = 1; r < sg1.rowCount(); ++r) sg1.setCell(kSlipColNo, r, std::to_string(r));
}

namespace {
const std::string& FullWidthSpace() {
  static const std::string s = sj("　");
  return s;
}
}  // namespace

void IndentItemNames(StringGrid& sg1) {
  End_Hantei(sg1);
  for (int r = LastDataRow; r >= 1; --r) {
    if (!Trim(sg1.cell(kSlipColCategoryMark, r)).empty()) continue;
    sg1.setCell(kSlipColItemName, r, FullWidthSpace() + sg1.cell(kSlipColItemName, r));
  }
}

void UnindentItemNames(StringGrid& sg1) {
  End_Hantei(sg1);
  const std::string& space = FullWidthSpace();
  for (int r = LastDataRow; r >= 1; --r) {
    if (!Trim(sg1.cell(kSlipColCategoryMark, r)).empty()) continue;
    const std::string& name = sg1.cell(kSlipColItemName, r);
    if (name.compare(0, space.size(), space) != 0) continue;
    sg1.setCell(kSlipColItemName, r, std::string(cutBytes(std::string_view(name).substr(space.size()), 200)));
  }
}

void NumberItemNames(StringGrid& sg1) {
  static const std::string point = sj("．");
  static const std::pair<std::string, std::string> wide[] = {
      {sj("＠"), "@"}, {sj("￥"), "\\"}, {sj("＃"), "#"}};
  bool ordinaryMarks = false;
  for (int r = 1; r < sg1.rowCount(); ++r) {
    std::string mark = Trim(sg1.cell(kSlipColCategoryMark, r));
    std::string name = Trim(sg1.cell(kSlipColItemName, r));
    for (const auto& [from, to] : wide)
      if (mark == from) mark = to;
    // An earlier number or mark that numbering wrote is taken off, so numbering twice is
    // numbering once; a name of the user's own that has a point near its start stays whole.
    const size_t at = findOnBoundary(name, point);
    if (at != std::string::npos && at < 5) {
      const std::string_view prefix = std::string_view(name).substr(0, at);
      const bool runningNumber =
          !prefix.empty() && std::all_of(prefix.begin(), prefix.end(), [](char c) { return c >= '0' && c <= '9'; });
      const bool ownMark = !mark.empty() && !StructuralMark(mark) && prefix == mark;
      if (runningNumber || ownMark)
        name = std::string(cutBytes(std::string_view(name).substr(at + point.size()), 200));
    }
    if (!mark.empty() && !StructuralMark(mark)) ordinaryMarks = true;
    sg1.setCell(kSlipColCategoryMark, r, mark);
    sg1.setCell(kSlipColItemName, r, name);
  }
  int number = 0;
  for (int r = 1; r < sg1.rowCount(); ++r) {
    const std::string mark = sg1.cell(kSlipColCategoryMark, r);
    if (mark == "@" || mark == "\\") break;
    const std::string& name = sg1.cell(kSlipColItemName, r);
    if (Trim(name).empty()) continue;
    if (ordinaryMarks) {
      if (!Trim(mark).empty() && !StructuralMark(mark))
        sg1.setCell(kSlipColItemName, r, mark + point + name);
    } else if (!StructuralMark(mark)) {
      sg1.setCell(kSlipColItemName, r, std::to_string(++number) + point + name);
    }
  }
}

// ---------------------------------------------------------------- item-name search

std::string SearchKeyText(std::string_view sjis) {
  const std::string half = ToHalfWidth(sjis);
  static const std::string wideSpace = sj("　");
  std::string out;
  out.reserve(half.size());
  for (size_t i = 0; i < half.size();) {
    const size_t n = charLength(half, i);
    std::string_view ch(half.data() + i, n);
    i += n;
    if (ch == " " || ch == wideSpace) continue;
    if (n == 1 && ch[0] >= 'a' && ch[0] <= 'z')
      out.push_back(static_cast<char>(ch[0] - 'a' + 'A'));
    else
      out.append(ch);
  }
  return out;
}

void ClearSearchGrid(StringGrid& sgs) {
  for (int r = 1; r < sgs.rowCount(); ++r) sgs.clearRow(r);
  sgs.setRowCount(17);
  for (int r = 1; r < sgs.rowCount(); ++r) sgs.setCell(0, r, std::to_string(r));
}

namespace {

constexpr uint32_t kUnknown = 0xFFFFFFFF;
constexpr uint32_t kUncached = 0xFFFFFFFE;  // a result too long to pack: converted each time

// Per byte: 0 for a character of one byte, for a lead byte (as isLeadByte) one more than its row
// among the 60 lead bytes.
constexpr std::array<uint8_t, 256> kLeadRow = [] {
  std::array<uint8_t, 256> rows{};
  for (int b = 0x81; b <= 0x9F; ++b) rows[static_cast<size_t>(b)] = static_cast<uint8_t>(b - 0x81 + 1);
  for (int b = 0xE0; b <= 0xFC; ++b) rows[static_cast<size_t>(b)] = static_cast<uint8_t>(b - 0xE0 + 31 + 1);
  return rows;
}();

}  // namespace

CharwiseConversion::CharwiseConversion(Convert convert)
    : convert_(convert), singles_(256, kUnknown), pairs_(60 * 256, kUnknown) {}

// A slot packs up to three result bytes (low first) and the result length in the top byte; a
// longer result is marked and converted each time.
void CharwiseConversion::learn(uint32_t& slot, std::string_view unit) {
  const std::string r = convert_(unit);
  if (r.size() > 3) {
    slot = kUncached;
    return;
  }
  slot = static_cast<uint32_t>(r.size()) << 24;
  for (size_t i = 0; i < r.size(); ++i) slot |= static_cast<uint32_t>(static_cast<unsigned char>(r[i])) << (8 * i);
}

size_t CharwiseConversion::append(std::string_view text, size_t w, bool last) {
  const size_t n = text.size();
  // Room for three bytes a character and one spare, as a slot is stored whole; a longer result
  // makes room for itself.
  if (room_.size() < w + 3 * n + 1) room_.resize(w + 3 * n + 1);
  const auto put = [&](std::string_view r, size_t left) {
    if (room_.size() < w + r.size() + 3 * left + 1) room_.resize(w + r.size() + 3 * left + 1);
    std::memcpy(room_.data() + w, r.data(), r.size());
    w += r.size();
  };
  for (size_t i = 0; i < n;) {
    const auto b = static_cast<unsigned char>(text[i]);
    const unsigned row = kLeadRow[b];
    uint32_t* slot;
    size_t len = 1;
    if (row == 0) {
      slot = &singles_[b];
    } else if (i + 1 == n) {  // a text cut inside its last character: seldom, not remembered
      if (!last) return kCut;
      put(convert_(text.substr(i)), 0);
      break;
    } else {
      slot = &pairs_[(row - 1) * 256 + static_cast<unsigned char>(text[i + 1])];
      len = 2;
    }
    uint32_t v = *slot;
    if (v >= kUncached) [[unlikely]] {
      if (v == kUnknown) {
        learn(*slot, text.substr(i, len));
        v = *slot;
      }
      if (v == kUncached) {
        put(convert_(text.substr(i, len)), n - i - len);
        i += len;
        continue;
      }
    }
    char* o = room_.data() + w;
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(o, &v, 4);  // the fourth byte lands in the spare room and is written over
    } else {
      o[0] = static_cast<char>(v & 0xFF);
      o[1] = static_cast<char>((v >> 8) & 0xFF);
      o[2] = static_cast<char>((v >> 16) & 0xFF);
    }
    w += v >> 24;
    i += len;
  }
  return w;
}

std::string_view CharwiseConversion::apply(std::string_view text) {
  const size_t w = append(text, 0, true);  // may move the room: its place is taken after
  return std::string_view(room_.data(), w);
}

std::string_view CharwiseConversion::apply(std::string_view first, std::string_view second) {
  const size_t w = append(first, 0, false);
  if (w == kCut) {
    // The first text ends in a lead byte, which pairs with the second text's first byte.
    joined_.assign(first).append(second);
    return apply(joined_);
  }
  const size_t end = append(second, w, true);
  return std::string_view(room_.data(), end);
}

namespace {

// The cells a hit needs, kept until the walk ends so the grid grows once.
struct ItemHit {
  DateTime SlipDate = 0;
  int32_t BANGOU = 0;
  std::string ItemName, Shape, Unit;
  Currency UnitPrice, UnitCost;
};

// Tests an item name and shape against the key, in the key form.
class ItemMatch {
 public:
  ItemMatch(const std::string& key, bool shapeShown) : key_(key), shapeShown_(shapeShown) {}
  bool operator()(std::string_view itemName, std::string_view shape) {
    const std::string_view compared = shapeShown_ ? toKeyForm_.apply(itemName, shape) : toKeyForm_.apply(itemName);
    return findOnBoundary(compared, key_) != std::string::npos;
  }

 private:
  const std::string& key_;
  bool shapeShown_;
  CharwiseConversion toKeyForm_{&SearchKeyText};
};

void TakeHit(SeqRec& rec, std::vector<ItemHit>& hits) {
  ItemHit& h = hits.emplace_back();
  h.SlipDate = rec.SlipDate;
  h.BANGOU = rec.BANGOU;
  h.ItemName = std::move(rec.ItemName);
  h.Shape = std::move(rec.Shape);
  h.Unit = std::move(rec.Unit);
  h.UnitPrice = rec.UnitPrice;
  h.UnitCost = rec.UnitCost;
}

// Tests the lines from the stream's position up to `to` against the key (none when it is
// empty), the hits decoded into `hits` in file order. A line lying whole in the read buffer is
// measured in place and only its item name and shape looked at; any other goes through `read`
// (the reader with its message, or a quiet one). False when a line could not be read or the
// lines do not end exactly at `to`.
template <class Read>
bool SearchLinesUpTo(FileStream& s, int64_t to, bool anyKey, ItemMatch& matches, std::vector<ItemHit>& hits,
                     Read&& read) {
  SeqRec rec;
  return WalkReads<SeqRec>(
             s, to,
             [&](int64_t, std::string_view line) {
               if (!anyKey || line[kDeletedOffset] != 0) return;
               const SeqRecItemTexts t = ItemTextsOfMeasured(line.data());
               if (!matches(t.ItemName, t.Shape)) return;
               DecodeMeasured(line.data(), rec);
               TakeHit(rec, hits);
             },
             [&](FileStream& f) {
               if (!read(f, rec)) return false;
               if (anyKey && rec.Deleted == 0 && matches(rec.ItemName, rec.Shape)) TakeHit(rec, hits);
               return true;
             }) &&
         s.position() == to;
}

}  // namespace

ItemSearchOutcome ItemNameSearch(const std::filesystem::path& seikyuu2, std::string_view key,
                                 bool shapeShown, StringGrid& sgs, FileStream* slipIndex) {
  ClearSearchGrid(sgs);
  std::error_code ec;
  if (!std::filesystem::exists(seikyuu2, ec)) return ItemSearchOutcome::NoFile;
  auto stream = FileStream::open(seikyuu2, OpenMode::ReadOnly);
  if (!stream) return ItemSearchOutcome::Failed;
  const std::string k = SearchKeyText(key);
  const int64_t size = stream->size();
  const bool anyKey = !k.empty();
  std::vector<ItemHit> hits;
  // A large file whose index names lines to cut it at is read in parts side by side. A part
  // that does not end exactly at the next cut, or meets a line that does not read, leaves the
  // search to the one walk below, which gives that line the reader's message.
  bool complete = false;
  std::vector<SlipIndexEntry> entries;
  if (slipIndex) {
    const int64_t at = slipIndex->position();
    if (!ReadSlipIndex(*slipIndex, entries)) entries.clear();
    slipIndex->seek(at);
  }
  const std::vector<int64_t> cuts = WalkCuts(entries, size);
  std::vector<std::vector<ItemHit>> partHits(cuts.size());
  if (ReadPartsSideBySide(*stream, cuts, size, [&](FileStream& s, size_t part, int64_t from, int64_t to) {
        ItemMatch matches(k, shapeShown);
        return s.seek(from) && SearchLinesUpTo(s, to, anyKey, matches, partHits[part],
                                               [](FileStream& f, SeqRec& r) { return TryReadRecord(f, r); });
      })) {
    for (std::vector<ItemHit>& part : partHits)
      hits.insert(hits.end(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
    complete = true;
  } else {
    ItemMatch matches(k, shapeShown);
    complete = stream->seek(0) && SearchLinesUpTo(*stream, size, anyKey, matches, hits, &SEQ2_READ_Rec);
  }
  partHits.clear();

  const int count = static_cast<int>(hits.size());
  if (count + 1 > sgs.rowCount()) sgs.setRowCount(count + 1);
  // Hits share few days: each day's text is made once.
  std::unordered_map<int64_t, std::string> dateTexts;
  std::vector<std::string_view> dateOf(hits.size());
  for (size_t i = 0; i < hits.size(); ++i) {
    const int64_t day = ShownDay(hits[i].SlipDate).value_or(std::numeric_limits<int64_t>::min());
    auto [date, fresh] = dateTexts.try_emplace(day);
    if (fresh) date->second = FormatDateTime("yyyy/MM/dd", hits[i].SlipDate);
    dateOf[i] = date->second;
  }
  // Newest first in SORT2's order, found before the grid is filled so that each row is written
  // once. A walk that failed leaves its rows in file order.
  std::vector<int> order(hits.size());
  if (complete)
    order = SORT2Order(dateOf);
  else
    std::iota(order.begin(), order.end(), 0);
  sgs.fillRowsInParts(1, count, [&](int row, std::span<std::string> cells) {
    const auto i = static_cast<size_t>(order[static_cast<size_t>(row - 1)]);
    ItemHit& h = hits[i];
    std::string values[] = {std::to_string(row), std::string(dateOf[i]), std::move(h.ItemName), std::move(h.Shape), std::move(h.Unit),
                            h.UnitPrice.toPlainText(), h.UnitCost.toPlainText(), std::to_string(h.BANGOU)};
    for (size_t c = 0; c < cells.size(); ++c)
      cells[c] = c < std::size(values) ? std::move(values[c]) : std::string();
  });
  if (!complete) return ItemSearchOutcome::Failed;
  sgs.setRow(1);
  return ItemSearchOutcome::Done;
}

}  // namespace vm
