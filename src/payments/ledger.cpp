#include "payments/ledger.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>

#include "billing/periods.h"
#include "platform/dialogs.h"
#include "platform/filestream.h"
#include "platform/numfmt.h"
#include "platform/paths.h"
#include "platform/sjis.h"
#include "settings/gridhelpers.h"
#include "settings/textfile.h"
#include "store/datastore.h"
#include "store/recordio.h"
#include "store/taxmath.h"

namespace vm::ledger {

namespace {

DateTime Day(DateTime d) { return static_cast<DateTime>(WholeDays(d)); }

std::string Padded(const std::string& s, size_t width, char fill) {
  return s.size() >= width ? s : std::string(width - s.size(), fill) + s;
}

std::string ShortDate(DateTime d) { return "  " + FormatDateTime("MM/dd", d); }
std::string KeyDate(DateTime d) { return FormatDateTime("yyyy/MM/dd", d); }
std::string Num7(int32_t n) { return Padded(std::to_string(n), 7, ' '); }
std::string Zero7(int64_t n) { return Padded(std::to_string(n), 7, '0'); }

// Characters 3 and 4 of a date cell ("  MM/dd"): the month.
std::string MonthOf(const std::string& cell) { return cell.size() >= 4 ? cell.substr(2, 2) : ""; }

Currency Money(const std::string& text) {
  auto c = Currency::parse(text);
  return c ? *c : Currency{};
}

void EnsureRow(StringGrid& g, int r) {
  if (r > g.rowCount() - 1) {
    g.setRowCount(r + 1);
    g.clearRow(r);
  }
}

// An extract file for reading; nullptr when it does not exist. Throws when it exists but
// cannot be opened (the build reports it).
std::unique_ptr<FileStream> OpenExtract(const char* name) {
  const auto path = ProgramFile(name);
  if (!std::filesystem::exists(path)) return nullptr;
  auto s = FileStream::open(path, OpenMode::ReadOnly);
  if (!s) throw std::runtime_error(name);
  return s;
}

enum class CopyResult { Copied, ReadFailed, WriteFailed };

template <class Rec>
CopyResult CopyLive(FileStream& src, FileStream& dst, bool (*reader)(FileStream&, Rec&),
                    bool (*keep)(const Rec&, const YearBounds&), const YearBounds& y) {
  std::string out;
  bool ok = true;
  auto flush = [&] {
    if (!out.empty() && !dst.write(out.data(), out.size())) ok = false;
    out.clear();
    return ok;
  };
  // A record that fails to read ends the copy: what follows it cannot be trusted. A torn tail
  // is no record: the copy is whole without it.
  auto copy = [&](int64_t at, const Rec& r) {
    if (!keep(r, y)) return true;
    const int64_t end = src.position();
    const size_t n = static_cast<size_t>(end - at);
    const size_t old = out.size();
    out.resize(old + n);
    if (!src.seek(at) || !src.readExact(out.data() + old, n) || !src.seek(end)) {
      ok = false;
      return false;
    }
    return out.size() < (1u << 20) || flush();
  };
  // The lines are judged by their numbers alone: their texts are not copied out of the read.
  bool walked;
  if constexpr (std::is_same_v<Rec, SeqRec>)
    walked = WalkLineViews(
        src, 0, [&](int64_t at, const SeqRec& r, const SeqRecTexts&) { return copy(at, r); }, AtTornTail::End);
  else
    walked = WalkRecords<Rec>(src, 0, reader, copy, AtTornTail::End);
  if (!ok) return CopyResult::WriteFailed;
  // The reader has reported the record it could not read.
  if (!walked) return CopyResult::ReadFailed;
  return flush() ? CopyResult::Copied : CopyResult::WriteFailed;
}

bool KeepHeader(const DataRec& r, const YearBounds& y) {
  const DateTime d = Day(r.SlipDate);
  return !r.Deleted && y.PrevMonthStart <= d && d <= y.MonthEnd[12];
}
bool KeepLine(const SeqRec& r, const YearBounds& y) {
  return !r.Deleted && y.MonthStart[1] <= r.SlipDate && Day(r.SlipDate) <= y.MonthEnd[12];
}
bool KeepPayment(const NewkinRec& r, const YearBounds& y) {
  return !r.Deleted && y.MonthStart[1] <= r.PaymentDate && Day(r.PaymentDate) <= y.MonthEnd[12];
}

template <class Rec>
bool BuildOne(std::string_view source, const char* tmp, bool (*reader)(FileStream&, Rec&),
              bool (*keep)(const Rec&, const YearBounds&), const YearBounds& y) {
  if (std::filesystem::exists(ProgramFile(tmp))) return true;
  if (!DataFileExists(source)) return true;
  auto src = OpenDataFile(source, OpenMode::ReadOnly);
  auto dst = FileStream::open(ProgramFile(tmp), OpenMode::Create);
  const CopyResult r = src && dst ? CopyLive(*src, *dst, reader, keep, y) : CopyResult::WriteFailed;
  if (r == CopyResult::Copied) return true;
  if (r == CopyResult::WriteFailed) ShowWarning(sj("書き込みError(937)"));
  return false;
}

}  // namespace

YearBounds KIKAN(DateTime fiscalStart, int yearOffset) {
  YearBounds y;
  const DateTime s = yearOffset == 0 ? fiscalStart : IncYear(fiscalStart, yearOffset);
  y.PrevMonthStart = Day(IncMonth(s, -1));
  // Every month counted from the year's first day, so a start on the 29th to the 31st does not
  // drift after a short month, and the twelfth month ends the day before the next year begins.
  for (int k = 1; k <= 12; ++k) {
    y.MonthStart[k] = Day(IncMonth(s, k - 1));
    y.MonthEnd[k] = Day(IncMonth(s, k)) - 1;
  }
  return y;
}

std::vector<std::string> MonthCaptions(const YearBounds& y) {
  int year, month, day;
  DecodeDate(y.MonthStart[1], year, month, day);
  std::vector<std::string> out;
  for (int k = 0; k < 12; ++k) out.push_back(std::to_string((month - 1 + k) % 12 + 1) + sj("月"));
  return out;
}

void DeleteExtracts() {
  std::error_code ec;
  for (const char* f : {kSlipHeadersTmp, kSlipLinesTmp, kPaymentsTmp})
    std::filesystem::remove(ProgramFile(f), ec);
}

bool TEMP_DB(const YearBounds& y) {
  if (BuildOne<DataRec>(kSeikyuu1Db, kSlipHeadersTmp, &SEQ1_READ_Rec, &KeepHeader, y) &&
      BuildOne<SeqRec>(kSeikyuu2Db, kSlipLinesTmp, &SEQ2_READ_Rec, &KeepLine, y) &&
      BuildOne<NewkinRec>(kNyuukinDb, kPaymentsTmp, &NEWKIN_READ_Rec, &KeepPayment, y))
    return true;
  // A cut extract would be reused by every later load of the year as if it were whole.
  DeleteExtracts();
  return false;
}

LedgerCustomer FromKyakuRec(const KyakuRec& k) {
  LedgerCustomer c;
  c.K_CODE = k.K_CODE;
  c.NAME1 = k.NAME1;
  c.TaxKind = k.TaxKind;
  c.SIMEBI = k.SIMEBI;
  c.RoundingMode = k.RoundingMode;
  c.IKKATU = k.IKKATU;
  c.KZAN = k.KZAN;
  c.KAISIBI = k.KAISIBI;
  return c;
}

void ClearLedger(StringGrid& sg1) {
  for (int r = 1; r < sg1.rowCount(); ++r) sg1.clearRow(r);
  sg1.setRowCount(kStartRows);
}

int URIAGE_DATA(StringGrid& sg1, const LedgerCustomer& c) {
  auto heads = OpenExtract(kSlipHeadersTmp);
  auto lines = OpenExtract(kSlipLinesTmp);
  int next = 2;
  if (!heads || !lines) return next;

  // The customer's lines, their texts taken from the read (the other lines are only measured),
  // then the first header of each of their slips; the other headers are passed over undecoded.
  struct Line {
    int32_t BANGOU;
    DateTime SlipDate;
    Currency Quantity, UnitPrice, Amount;
    std::string ItemName, Shape, Unit, ExemptMark;
  };
  std::vector<Line> mine;
  std::unordered_set<int32_t> wanted;
  WalkLineViews(*lines, 0, [&](int64_t, const SeqRec& l, const SeqRecTexts& t) {
    if (l.K_CODE != c.K_CODE) return true;
    mine.push_back({l.BANGOU, l.SlipDate, l.Quantity, l.UnitPrice, l.Amount, std::string(t[SeqRecText::ItemName]),
                    std::string(t[SeqRecText::Shape]), std::string(t[SeqRecText::Unit]),
                    std::string(t[SeqRecText::ExemptMark])});
    wanted.insert(l.BANGOU);
    return true;
  });
  std::unordered_map<int32_t, DataRec> headers;
  WalkRecordsOfKeys<DataRec>(
      *heads, 0, &SEQ1_READ_Rec, [&](int32_t number) { return wanted.contains(number) && !headers.contains(number); },
      [&](int64_t, const DataRec& h) { return headers.emplace(h.BANGOU, h), true; });
  const bool oneOff = c.K_CODE == 999;

  const DataRec* header = nullptr;
  std::string oneOffName;
  // The tax row shows the tax the slip was saved with, as the statement bills the slip: its
  // added tax is owed on top of its lines, its included tax is inside them, whatever the
  // customer's treatment is now. A bulk-tax customer's slips leave their tax to the period,
  // except the added tax of a slip saved per slip, which the period does not tax again.
  auto taxRow = [&] {
    if (!header) return;
    const uint8_t kind = header->TaxKind == kTaxIncluded || header->TaxKind == kTaxExempt
                             ? header->TaxKind
                             : uint8_t{kTaxAdded};  // a damaged kind loads as tax added
    if (kind == kTaxExempt) return;
    if (c.IKKATU != 0 && (kind != kTaxAdded || header->TaxAmount.raw == 0)) return;
    EnsureRow(sg1, next);
    sg1.clearRow(next);
    sg1.setCell(kDateNo, next, ShortDate(header->SlipDate) + "\r" + Num7(header->BANGOU));
    if (kind == kTaxAdded) {
      sg1.setCell(kText, next, sj("消　費　税\r") + oneOffName);
      sg1.setCell(kDebit, next, header->TaxAmount.toPlainText());
    } else {
      sg1.setCell(kText, next, sj("消　費　税　( 内税　") + FormatFloat("###,##0.###", header->TaxAmount) +
                                   sj("円 )") + "\r" + oneOffName);
    }
    sg1.setCell(kKey, next, KeyDate(header->SlipDate) + Zero7(header->BANGOU) +
                                std::to_string(next) + "8888888");
    ++next;
  };

  int32_t current = 0;
  bool seen = false;
  for (const Line& l : mine) {
    if (l.BANGOU != current) {
      if (next != 2) taxRow();
      auto it = headers.find(l.BANGOU);
      header = it == headers.end() ? nullptr : &it->second;
      oneOffName = header && oneOff ? header->NAME1 : std::string();
      current = l.BANGOU;
      seen = true;
    }
    EnsureRow(sg1, next);
    sg1.clearRow(next);
    sg1.setCell(kDateNo, next, ShortDate(l.SlipDate) + "\r" + Num7(l.BANGOU));
    std::string text = oneOff ? l.ItemName + " " + l.Shape + "\r" + oneOffName
                              : l.ItemName + "\r" + l.Shape;
    if (header && !header->OLD_NUM.empty()) text += sj("　(№") + header->OLD_NUM + ")";
    sg1.setCell(kText, next, text);
    if (l.Quantity.raw != 0) sg1.setCell(kQty, next, l.Quantity.toPlainText());
    sg1.setCell(kUnit, next, l.Unit);
    if (l.UnitPrice.raw != 0) sg1.setCell(kPrice, next, l.UnitPrice.toPlainText());
    if (l.Amount.raw != 0) sg1.setCell(kDebit, next, l.Amount.toPlainText());
    sg1.setCell(kKey, next, KeyDate(l.SlipDate) + Zero7(l.BANGOU) + Zero7(next));
    sg1.setCell(kExempt, next, l.ExemptMark);
    ++next;
  }
  if (seen) taxRow();
  return next;
}

std::array<std::pair<DateTime, DateTime>, 13> ClosingPeriods(uint8_t simebi, const YearBounds& y) {
  // The statement's periods, so that the ledger, the yearly table and the statement tax the
  // same days together.
  std::array<std::pair<DateTime, DateTime>, 13> p{};
  billing::PeriodInputs in;
  in.fiscalYearStart = y.MonthStart[1];
  in.simeText = std::to_string(simebi);
  in.simebi = simebi;
  int year, month, day;
  DecodeDate(y.MonthStart[1], year, month, day);
  for (int k = 1; k <= 12; ++k) {
    in.selectedMonth = (month - 1 + k - 1) % 12 + 1;
    const billing::Periods b = billing::KIKAN_MONTH(in);
    p[k] = {b.PeriodStart, b.PeriodEnd};
  }
  return p;
}

int64_t BulkTax(Currency taxableSum, uint8_t roundingMode) { return AddedTaxYen(taxableSum, roundingMode); }

void IKKATU_ZEI(StringGrid& sg1, const LedgerCustomer& c, const YearBounds& y) {
  auto heads = OpenExtract(kSlipHeadersTmp);
  if (!heads) return;
  const auto periods = ClosingPeriods(c.SIMEBI, y);
  std::array<Currency, 13> sums{};
  WalkRecords<DataRec>(*heads, 0, &SEQ1_READ_Rec, [&](int64_t, const DataRec& h) {
    if (h.Deleted || h.K_CODE != c.K_CODE) return true;
    const DateTime d = Day(h.SlipDate);
    for (int k = 1; k <= 12; ++k) {
      if (periods[k].first <= d && d <= periods[k].second) {
        sums[k] += BulkTaxBase(h.TaxKind, h.TaxableAmount, h.TaxAmount);
        break;
      }
    }
    return true;
  });
  int r = END_GYO(sg1) + 1;
  for (int k = 1; k <= 12; ++k) {
    if (sums[k].raw == 0) continue;
    EnsureRow(sg1, r);
    sg1.clearRow(r);
    const DateTime end = periods[k].second;
    sg1.setCell(kDateNo, r, ShortDate(end));
    sg1.setCell(kText, r, sj("消　費　税\r"));
    sg1.setCell(kDebit, r, std::to_string(BulkTax(sums[k], c.RoundingMode)));
    sg1.setCell(kKey, r, KeyDate(end) + "9999999" + "8888888");
    ++r;
  }
}

void NEWKIN_DATA(StringGrid& sg1, const LedgerCustomer& c) {
  auto pays = OpenExtract(kPaymentsTmp);
  if (!pays) return;
  int r = END_GYO(sg1) + 1;
  WalkRecords<NewkinRec>(*pays, 0, &NEWKIN_READ_Rec, [&](int64_t, const NewkinRec& p) {
    if (p.K_CODE != c.K_CODE) return true;
    EnsureRow(sg1, r);
    sg1.clearRow(r);
    sg1.setCell(kDateNo, r, ShortDate(p.PaymentDate) + "\r" + Num7(p.PaymentNo));
    std::string text = p.Classification;
    if (p.DueDate != 0)
      text += sj("[ 期日: ") + FormatDateTime(sj("yyyy年MM月dd日"), p.DueDate) + " ]";
    // The one-off customer's payments name their payer where others show the note.
    text += "\r" + (c.K_CODE == 999 ? p.CustomerName : p.Note);
    sg1.setCell(kText, r, text);
    sg1.setCell(kCredit, r, p.PaymentAmount.toPlainText());
    sg1.setCell(kKey, r, KeyDate(p.PaymentDate) + Zero7(p.PaymentNo) + std::to_string(r + 8888888));
    ++r;
    return true;
  });
}

void Sort5(int column, StringGrid& g) {
  SortDataRowsByKey(g, 2, [column](const StringGrid& grid, int r) { return std::string(grid.cell(column, r)); });
}

void ZANDAKA(StringGrid& sg1) {
  if (sg1.rowCount() <= 2) return;
  for (int r = 2; r < sg1.rowCount(); ++r) {
    if (sg1.cell(kDateNo, r).empty()) continue;
    const Currency b = Money(sg1.cell(kBalance, r - 1)) + Money(sg1.cell(kDebit, r)) -
                       Money(sg1.cell(kCredit, r));
    sg1.setCell(kBalance, r, b.toPlainText());
  }
}

void TUKI_KEI(StringGrid& sg1) {
  auto month = [&](int r) { return MonthOf(sg1.cell(kDateNo, r)); };
  Currency debit, credit;
  int r = 2;
  while (r < sg1.rowCount() && !sg1.cell(kDateNo, r).empty()) {
    debit += Money(sg1.cell(kDebit, r));
    credit += Money(sg1.cell(kCredit, r));
    const bool last = r + 1 >= sg1.rowCount() || sg1.cell(kDateNo, r + 1).empty() ||
                      month(r + 1) != month(r);
    if (!last) {
      ++r;
      continue;
    }
    const int m = std::atoi(month(r).c_str());
    SG_INS(sg1, r + 1);
    sg1.setCell(kText, r + 1, sj("【 ") + std::to_string(m) + sj("月計 】") + "\r");
    sg1.setCell(kDebit, r + 1, debit.toPlainText());
    sg1.setCell(kCredit, r + 1, credit.toPlainText());
    sg1.setCell(kKey, r + 1, kMonthKey);
    debit = credit = Currency{};
    r += 2;
  }
}

bool BuildLedger(StringGrid& sg1, const LedgerCustomer& c, const YearBounds& y) {
  // A customer without a start date (0) has no date on its opening row.
  if (c.KAISIBI != 0) sg1.setCell(kDateNo, 1, ShortDate(c.KAISIBI));
  sg1.setCell(kText, 1, sj("  繰　越　残　高\r"));
  sg1.setCell(kBalance, 1, c.KZAN.toPlainText());
  bool ok = true;
  try {
    URIAGE_DATA(sg1, c);
    if (c.IKKATU == 1) IKKATU_ZEI(sg1, c, y);
    NEWKIN_DATA(sg1, c);
  } catch (const std::exception&) {
    ShowWarning(sj("Error(2037)"));
    ok = false;
  }
  ledger::Sort5(kKey, sg1);
  ZANDAKA(sg1);
  TUKI_KEI(sg1);
  return ok;
}

PrintRange HANI(const StringGrid& sg1, int item, const std::string& caption) {
  PrintRange p;
  if (item == 0) {
    p.firstRow = 1;
    p.lastRow = END_GYO(sg1);
  } else {
    std::string m = caption.substr(0, caption.find(sj("月")));
    if (m.size() == 1) m = "0" + m;
    // From row 2: the opening row belongs to no month, whatever its date.
    for (int r = 2; r < sg1.rowCount(); ++r) {
      if (p.firstRow == 0) {
        if (MonthOf(sg1.cell(kDateNo, r)) == m) p.firstRow = r;
        else continue;
      }
      if (sg1.cell(kKey, r) == kMonthKey) {
        p.lastRow = r;
        break;
      }
    }
  }
  // Nothing but the opening row, or no ledger at all, is nothing to print.
  p.printable = p.firstRow != 0 && p.lastRow >= p.firstRow && p.lastRow > 1;
  if (p.printable && item != 0 && p.firstRow != 1) --p.firstRow;
  return p;
}

std::optional<SavedState> ReadState() {
  std::optional<std::string> bytes;
  try {
    bytes = ReadWholeFile(ProgramFile(kStateFile));
  } catch (const SettingsIoError&) {
    return std::nullopt;
  }
  if (!bytes) return std::nullopt;
  SpanReader r(*bytes);
  SavedState s;
  if (!ReadI32(r, s.code) || !ReadCountedString(r, s.yearText)) return std::nullopt;
  return s;
}

bool WriteState(const SavedState& s) {
  FieldWriter w;
  w.i32(s.code);
  w.countedString(s.yearText);
  return WriteFileReplacing(ProgramFile(kStateFile), w.bytes());
}

}  // namespace vm::ledger
