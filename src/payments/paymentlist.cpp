/*
 * Fills and reorders the payment grid, and keeps the payment window's classification file and
 * period file. ITIRAN reads a period's payments through ListedPayments, orders them by a collated
 * date-and-number key, and writes them in a single pass with one tag per row. BUNRUI then inserts
 * subtotal rows above the payments as extra fixed rows, which is why SortBUNRI and the searches
 * start from fixedRows. The searches compare cells in a form with half width and no spaces.
 * InsertSorted keeps the classification list in collated order, and the period file holds 16-byte
 * pairs of raw DateTime bytes.
 */
#include "payments/paymentlist.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string_view>
#include <stdexcept>

#include "controls/tohalfwidth.h"
#include "payments/paymentstore.h"
#include "platform/currency.h"
#include "platform/paths.h"
#include "platform/sjis.h"
#include "settings/gridhelpers.h"
#include "settings/textfile.h"
#include "store/datastore.h"
#include "store/recordio.h"

namespace vm::payments {

namespace {

std::string Padded(const std::string& s, size_t width, char fill) {
  // Pads on the left: "42" at width 7 with '0' becomes "0000042"; a text already at or over the
  // width is returned unchanged.
  return s.size() >= width ? s : std::string(width - s.size(), fill) + s;
}

Currency CellMoney(const std::string& text) {
  auto c = Currency::parse(text);
  // A text that does not parse counts as a default Currency.
  return c ? *c : Currency{};
}

// Search form of a text: half width, every space removed.
std::string SearchForm(const std::string& s) {
  std::string h = ToHalfWidth(s);
  std::string out;
  out.reserve(h.size());
  for (size_t i = 0; i < h.size();) {
    // Steps by whole characters, so a byte inside a multibyte character is never mistaken for a
    // space.
    const size_t n = charLength(h, i);
    if (!(n == 1 && h[i] == ' ')) out.append(h, i, n);
    i += n;
  }
  return out;
}

bool CellMatches(const StringGrid& g, int c, int r, const std::string& needle) {
  return findOnBoundary(SearchForm(g.cell(c, r)), needle) != std::string_view::npos;
}

}  // namespace

void HAKUSI(StringGrid& sg1) {
  // Clearing starts at row 1, so the total row is emptied as well.
  for (int r = 1; r < sg1.rowCount(); ++r) sg1.clearRow(r);
  sg1.setFixedRows(2);
  sg1.setRowCount(kStartRows);
  sg1.setRow(2);
  sg1.setCol(kCode);
}

void ITIRAN(StringGrid& sg1, DateTime from, DateTime to, int32_t customer, std::vector<RepeatedNumber>* repeatedOut) {
  sg1.setFixedRows(2);
  for (int r = 1; r < sg1.rowCount(); ++r) sg1.clearRow(r);
  sg1.setRowCount(kStartRows);

  auto db = OpenOrCreateDataFile(kNyuukinDb);
  if (!db) throw std::runtime_error(std::string(kNyuukinDb) + sj(" を開けませんでした。"));
  // Comparing whole days means the time of day never drops a payment on the first or last day.
  const int first = WholeDays(from), last = WholeDays(to);
  std::vector<NewkinRec> listed;
  std::vector<RowTag> tags;  // each row acts on the record it shows, not on its number
  std::vector<RepeatedNumber> repeated;
  ListedPayments(*db, [&](const NewkinRec& p) {
    const int day = WholeDays(p.PaymentDate);
    return day >= first && day <= last && (customer == -1 || p.K_CODE == customer);
  }, listed, &tags, &repeated);
  Currency total;
  for (const NewkinRec& p : listed) total += p.PaymentAmount;
  // The rows go into the grid once, each whole, in the order Sort5 gives them by date and
  // number: the grid grows once and no row is moved after.
  std::string keyText;  // the keys one after another
  std::vector<size_t> keyEnds;
  std::vector<std::string> dates;  // each payment's date cell, made once for its key and its row
  keyText.reserve(listed.size() * 17);
  keyEnds.reserve(listed.size());
  dates.reserve(listed.size());
  for (const NewkinRec& p : listed) {
    keyText += dates.emplace_back(DateCellText(p.PaymentDate));
    const std::string no = std::to_string(p.PaymentNo);
    // The number is padded to 7 digits, so 123 becomes "0000123" and numbers under the same date
    // sort by value.
    if (no.size() < 7) keyText.append(7 - no.size(), '0');
    keyText += no;
    keyEnds.push_back(keyText.size());
  }
  std::vector<std::string_view> keys(listed.size());
  // The views are built only after keyText has stopped growing, because appending could reallocate
  // the buffer and leave earlier views dangling.
  for (size_t i = 0; i < keys.size(); ++i) {
    const size_t from = i == 0 ? 0 : keyEnds[i - 1];
    keys[i] = std::string_view(keyText).substr(from, keyEnds[i] - from);
  }
  // order[k] is the index in listed of the record that goes on data row k.
  const std::vector<int> order = CollatedKeyOrder(keys);
  const int count = static_cast<int>(listed.size());
  // The grid only grows here and is never cut below 27 rows.
  if (2 + count > sg1.rowCount()) sg1.setRowCount(2 + count);
  sg1.fillRowsInParts(2, count, [&](int r, std::span<std::string> cells) {
    const auto i = static_cast<size_t>(order[static_cast<size_t>(r - 2)]);
    const NewkinRec& p = listed[i];
    cells[kNo] = std::to_string(p.PaymentNo);
    cells[kCode] = std::to_string(p.K_CODE);
    cells[kName] = p.CustomerName;
    // Each date text is used once, so it is moved into its cell.
    cells[kDate] = std::move(dates[i]);
    cells[kAmount] = p.PaymentAmount.toPlainText();
    cells[kClass] = p.Classification;
    cells[kDue] = DateCellText(p.DueDate);
    cells[kNote] = p.Note;
  });
  std::vector<RowTag> rowTags(listed.size());
  // The tags go through the same order as the rows, so each tag stays with the record its row
  // shows.
  for (size_t r = 0; r < rowTags.size(); ++r) rowTags[r] = tags[static_cast<size_t>(order[r])];
  sg1.setRowTags(2, rowTags);
  // The data file is closed before the total row is written and before repeated numbers are
  // reported.
  db.reset();
  sg1.setCell(kClass, 1, sj("【　合　　計　】"));
  sg1.setCell(kAmount, 1, total.toPlainText());
  if (repeatedOut)
    *repeatedOut = std::move(repeated);
  else
    TellRepeatedNumbers(repeated);
}

void BUNRUI(StringGrid& sg1) {
  // The work grid SGX: per classification the first row's amount text, which stands as it is
  // while it is alone; from the second row on the money total (the amounts read as money and
  // written back as plain text, as the cell would be summed row by row).
  struct Sum {
    std::string cls, first;
    Currency total;
    int rows = 1;
  };
  std::vector<Sum> sums;
  for (int r = 2; r < sg1.rowCount(); ++r) {
    const std::string& cls = sg1.cell(kClass, r);
    if (cls.empty()) continue;
    auto it = std::find_if(sums.begin(), sums.end(), [&](const Sum& s) { return s.cls == cls; });
    if (it == sums.end()) {
      // The first amount is kept as text, and rows starts at 1.
      sums.push_back({cls, sg1.cell(kAmount, r), {}, 1});
    } else {
      // The first text is read as money only when a second row arrives. A lone "1,000" therefore
      // stays "1,000" exactly, while with a second row both amounts are parsed and added.
      if (it->rows++ == 1) it->total = CellMoney(it->first);
      it->total = it->total + CellMoney(sg1.cell(kAmount, r));
    }
  }
  int added = 0;
  for (const Sum& s : sums) {
    const std::string& cls = s.cls;
    const std::string sum = s.rows > 1 ? s.total.toPlainText() : s.first;
    // A classification whose lone amount cell is empty gets no subtotal row.
    if (cls.empty() || sum.empty()) continue;
    const int at = 2 + added;
    // Inserting at 2 + added keeps the subtotals in order of first appearance. Each insert pushes
    // the payments down and adds one fixed row.
    SG_INS(sg1, at);
    sg1.setCell(kClass, at, cls);
    sg1.setCell(kAmount, at, sum);
    ++added;
    sg1.setFixedRows(sg1.fixedRows() + 1);
  }
  sg1.setRow(sg1.fixedRows());
  sg1.setCol(kCode);
}

void Sort5(int column, StringGrid& sg1) {
  SortDataRowsByKey(sg1, 2, [column](const StringGrid& g, int r) {
    // For a date column, date "X" with number 5 gives the key "X0000005".
    return g.cell(column, r) + Padded(g.cell(kNo, r), 7, '0');
  });
}

namespace {

// The parts of `SortBunriKey`: the classification after "0" × (50 − its length), and the date
// and the number each after "0" × (7 − its length).
std::string BunriClassPart(std::string_view cls) {
  // Lengths are counted in bytes. A shorter text gets more leading zeros, and a text of 50 bytes
  // or more gets none.
  std::string part(cls.size() >= 50 ? 0 : 50 - cls.size(), '0');
  return part.append(cls);
}

void AppendBunriDateAndNumber(const StringGrid& g, int r, std::string& key) {
  for (const std::string_view text : {std::string_view(g.cell(kDate, r)), std::string_view(g.cell(kNo, r))}) {
    // The date and the number are each left-padded to 7 with '0'.
    if (text.size() < 7) key.append(7 - text.size(), '0');
    key.append(text);
  }
}

}  // namespace

std::string SortBunriKey(const StringGrid& g, int r) {
  std::string key = BunriClassPart(g.cell(kClass, r));
  AppendBunriDateAndNumber(g, r, key);
  return key;
}

void SortBUNRI(int /*column*/, StringGrid& sg1) {
  // A list holds a handful of classifications: each is collated once, not once for every row.
  SortDataRowsByKeyParts(
      sg1, sg1.fixedRows(), [](const StringGrid& g, int r) -> std::string_view { return g.cell(kClass, r); },
      BunriClassPart, AppendBunriDateAndNumber);
}

std::vector<std::string> DefaultClassifications() {
  std::vector<std::string> items;
  // Each item goes through InsertSorted, so the list ends in collated order whatever order it is
  // written here.
  for (const char* t : {"□□信用金庫△△支店普通", "○○銀行△△支店普通", "銀行振込み", "現　　金",
                        "小切手", "振込み手数料", "約束手形"})
    InsertSorted(items, sj(t));
  return items;
}

std::optional<std::vector<std::string>> ReadClassifications() {
  // nullopt when the file cannot be read, so the caller can fall back to the built-in items.
  auto lines = ReadLines(kBunruiFile);
  if (!lines) return std::nullopt;
  std::vector<std::string> items;
  for (const std::string& l : *lines) InsertSorted(items, l);
  return items;
}

bool WriteClassifications(const std::vector<std::string>& items) {
  return WriteLines(kBunruiFile, items);
}

void InsertSorted(std::vector<std::string>& items, const std::string& item) {
  // upper_bound puts an equal item after the ones already there, so equal items keep the order in
  // which they were read.
  auto at = std::upper_bound(items.begin(), items.end(), item, [](const auto& a, const auto& b) {
    return CollateCompare(a, b) < 0;
  });
  items.insert(at, item);
}

std::optional<std::pair<DateTime, DateTime>> ReadPeriod() {
  auto bytes = ReadWholeFile(ProgramFile(kPeriodFile));
  // A file shorter than 16 bytes holds no pair.
  if (!bytes || bytes->size() < 16) return std::nullopt;
  std::optional<std::pair<DateTime, DateTime>> out;
  // A trailing half pair (a damaged file) is no pair.
  for (size_t at = 0; at + 16 <= bytes->size(); at += 16) {
    DateTime a, b;
    std::memcpy(&a, bytes->data() + at, 8);
    std::memcpy(&b, bytes->data() + at + 8, 8);
    out = std::make_pair(a, b);
  }
  // Only the last pair is checked: if it holds an invalid date, the whole read fails, even when
  // earlier pairs are valid.
  if (out && (!IsValidDateTime(out->first) || !IsValidDateTime(out->second))) return std::nullopt;
  return out;
}

void WritePeriod(DateTime from, DateTime to) {
  // The file is replaced with a single pair.
  std::string bytes(16, '\0');
  std::memcpy(bytes.data(), &from, 8);
  std::memcpy(bytes.data() + 8, &to, 8);
  std::string error;
  if (!WriteFileReplacing(ProgramFile(kPeriodFile), bytes, &error))
    throw SettingsIoError(error.empty() ? std::string(kPeriodFile) : error);
}

std::optional<std::pair<int, int>> SearchGrid(const StringGrid& sg1, const std::string& needle) {
  const std::string n = SearchForm(needle);
  // A needle that normalizes to nothing, such as only spaces, matches nothing.
  if (n.empty()) return std::nullopt;
  // Column 0 is never searched.
  for (int r = sg1.fixedRows(); r < sg1.rowCount(); ++r)
    for (int c = 1; c <= kNote; ++c)
      if (CellMatches(sg1, c, r, n)) return std::make_pair(c, r);
  return std::nullopt;
}

std::optional<std::pair<int, int>> SearchNext(const StringGrid& sg1, const std::string& needle,
                                              int col, int row) {
  const std::string n = SearchForm(needle);
  if (n.empty()) return std::nullopt;
  for (int c = col + 1; c <= kNote; ++c)
    if (CellMatches(sg1, c, row, n)) return std::make_pair(c, row);
  // The rows continue after the given row, but never inside the fixed rows.
  for (int r = std::max(row + 1, sg1.fixedRows()); r < sg1.rowCount(); ++r)
    for (int c = 1; c <= kNote; ++c)
      if (CellMatches(sg1, c, r, n)) return std::make_pair(c, r);
  return std::nullopt;
}

}  // namespace vm::payments
