#include "billing/statement.h"

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/dialogs.h"
#include "platform/numfmt.h"
#include "platform/sjis.h"
#include "settings/gridhelpers.h"
#include "slip/calc.h"
#include "store/datastore.h"
#include "store/recordio.h"
#include "store/taxmath.h"

namespace vm::billing {

namespace {

int64_t WholeYen(Currency c) { return c.raw / Currency::kScale; }
std::string IntText(Currency c) { return std::to_string(WholeYen(c)); }

class Builder {
 public:
  Builder(DataStore& store, StringGrid& sg, const StatementRequest& req)
      : store_(store), sg_(sg), req_(req), s_(res_.sums) {}

  StatementResult Run() {
    SlipWalk();
    if (!res_.readFailed) PaymentWalk();
    if (!res_.readFailed && req_.bulk()) {
      s_.PeriodBulkTax = BulkTax(s_.TaxableSum, req_.customer.RoundingMode);
      s_.GrossSum += s_.PeriodBulkTax;
    }
    if (!res_.readFailed) Figures();
    // A statement summed from part of the records is no statement: after the one message of
    // the failed read, nothing of it is shown.
    if (res_.readFailed) return Unread();
    CompleteGrid();
    return std::move(res_);
  }

 private:
  // The next row of the grid, added at the end when the grid is full.
  int NextRow() {
    ++s_.GridRowNo;
    if (sg_.rowCount() < s_.GridRowNo + 1) {
      sg_.setRowCount(s_.GridRowNo + 1);
      sg_.clearRow(s_.GridRowNo);
    }
    return s_.GridRowNo;
  }
  void FreshRow(int r) {
    sg_.clearRow(r);
    sg_.setCell(kColNo, r, std::to_string(r));
  }

  std::string Rate(const std::string& num, const std::string& den) const {
    return WARIZAN(num, den);
  }

  void LineRows(const std::vector<SeqRec>& lines, int32_t number, const std::string& slipNo,
                const std::string& date) {
    const bool included =
        req_.customer.TaxKind == kTaxIncluded && !req_.bulk();
    for (const SeqRec& l : lines) {
      const int r = NextRow();
      auto money = [&](int col, Currency v) {
        if (v.raw != 0) sg_.setCell(col, r, AmountText(v));
      };
      sg_.setCell(kColNo, r, std::to_string(s_.GridRowNo));
      sg_.setCell(kColDate, r, date);
      sg_.setCell(kColSlipNo, r, slipNo);
      sg_.setCell(kColKind, r, std::to_string(s_.GridRowNo));
      sg_.setCell(kColItem, r, l.ItemName);
      sg_.setCell(kColShape, r, l.Shape);
      money(kColQty, l.Quantity);
      sg_.setCell(kColUnit, r, l.Unit);
      money(kColPrice, l.UnitPrice);
      money(kColCost, l.UnitCost);
      money(kColAmount, l.Amount);
      money(kColCostAmount, l.CostAmount);
      std::string num, den;
      if (included && l.ExemptMark != "1") {
        const double b = l.Amount.toDouble() / 1.05;
        den = FloatToStr(b);
        num = req_.profitRate ? FloatToStr(b - l.CostAmount.toDouble()) : AmountText(l.CostAmount);
      } else {
        den = AmountText(l.Amount);
        num = req_.profitRate ? AmountText(l.Amount - l.CostAmount) : AmountText(l.CostAmount);
      }
      sg_.setCell(kColRate, r, Rate(num, den));
      sg_.setCell(kColSortKey, r, date + Pad7(number) + Pad7(s_.GridRowNo));
    }
  }

  StatementResult Unread() {
    res_.sums = StatementSums{};
    res_.KIN = {};
    res_.kin5Brackets = false;
    ResetSg0(sg_);
    sg_.setRow(1);
    return std::move(res_);
  }

  // `REC_TO_SG0`: the lines of one slip, then its tax row and subtotal row. False when a line
  // could not be read or lies outside the file (after the line reader's message).
  bool RecToSg0(FileStream& lines, const SlipIndexEntry& e, const DataRec& h,
                const std::string& date) {
    std::vector<SeqRec> recs;
    // An entry whose lines lie outside seikyuu2.db is damaged: its slip cannot be listed whole.
    if (e.LineOffset < 0 || e.LineOffset >= lines.size()) {
      ShowWarning(sj("Read Error(172)"));
      return false;
    }
    if (!ReadSlipLines(lines, e.LineOffset, e.BANGOU, recs)) return false;
    const std::string slipNo = h.OLD_NUM.empty() ? std::to_string(e.BANGOU) : h.OLD_NUM;
    LineRows(recs, e.BANGOU, slipNo, date);
    const std::string key = date + Pad7(e.BANGOU);
    const bool bulk = req_.bulk();
    if (!bulk && h.TaxKind != kTaxAdded && h.TaxKind != kTaxIncluded && h.TaxKind != kTaxExempt)
      return true;
    if (!bulk && h.TaxKind != kTaxExempt) {
      const int r = NextRow();
      FreshRow(r);
      sg_.setCell(kColNo, r, std::to_string(s_.GridRowNo));
      sg_.setCell(kColDate, r, date);
      sg_.setCell(kColSlipNo, r, std::to_string(e.BANGOU));
      sg_.setCell(kColKind, r, kTaxRowMark);
      if (h.TaxKind == kTaxIncluded) {
        sg_.setCell(kColItem, r,
                    sj("消　費　税　　( 内税　") + FormatN("%0.n", h.TaxAmount) + sj("円 )"));
      } else {
        sg_.setCell(kColItem, r, sj("消　費　税"));
        sg_.setCell(kColAmount, r, AmountText(h.TaxAmount));
      }
      sg_.setCell(kColSortKey, r, key + Pad7(999998));
    }
    const int r = NextRow();
    FreshRow(r);
    sg_.setCell(kColNo, r, std::to_string(s_.GridRowNo));
    sg_.setCell(kColKind, r, kSubtotalRowMark);
    sg_.setCell(kColUnit, r, sj("小計"));
    sg_.setCell(kColAmount, r, AmountText(h.GrossAmount));
    sg_.setCell(kColCostAmount, r, AmountText(s_.SlipCost));
    std::string num, den;
    if (bulk) {
      den = AmountText(h.GrossAmount);
      num = req_.profitRate ? IntText(h.GrossAmount - s_.SlipCost) : IntText(s_.SlipCost);
    } else {
      const Currency net = h.GrossAmount - h.TaxAmount;
      den = IntText(net);
      num = req_.profitRate ? IntText(net - s_.SlipCost) : IntText(s_.SlipCost);
    }
    sg_.setCell(kColRate, r, Rate(num, den));
    sg_.setCell(kColSortKey, r, key + kSubtotalRowMark);
    return true;
  }

  // `DB_ALL_YOMIKOMI`: the index once from its start, each header it points to, and the lines
  // of the slips of the period.
  void SlipWalk() {
    if (!DataFileExists(kMainIdx) || !DataFileExists(kSeikyuu1Db)) return;
    const Periods& p = req_.periods;
    const bool carry = req_.carryOn();
    bool lastIncluded = false;
    try {
      FileStream* idx = store_.slipIndex();
      if (!idx) throw std::runtime_error("main.idx");
      if (idx->size() == 0) return;
      auto headers = OpenDataFile(kSeikyuu1Db, OpenMode::ReadOnly);
      if (!headers) throw std::runtime_error("seikyuu1.db");
      auto lines = DataFileExists(kSeikyuu2Db) ? OpenDataFile(kSeikyuu2Db, OpenMode::ReadOnly)
                                               : OpenOrCreateDataFile(kSeikyuu2Db);
      if (!lines) throw std::runtime_error("seikyuu2.db");
      if (!DataFileExists(kNyuukinDb) && !OpenOrCreateDataFile(kNyuukinDb))
        throw std::runtime_error("nyuukin.db");
      res_.slipsRead = true;

      std::vector<SlipIndexEntry> entries;
      if (!ReadSlipIndex(*idx, entries)) throw std::runtime_error("main.idx");
      DataRec h;
      int counted = 0;
      for (const SlipIndexEntry& e : entries) {
        if (e.FormatVersion < kOldestGoodFormat) Beep();
        if (e.Deleted != 0) continue;
        if (!headers->seek(e.HeaderOffset)) throw std::runtime_error("seek");
        if (!SEQ1_READ_Rec(*headers, h)) {  // the reader has shown its message
          res_.readFailed = true;
          break;
        }
        // A header of another number is no slip of this entry: the index is damaged.
        if (h.BANGOU != e.BANGOU) {
          ShowWarning(sj("Read Error(102)"));
          res_.readFailed = true;
          break;
        }
        const bool mine = h.Deleted == 0 && h.K_CODE == req_.code;
        if (mine && DatedIn(h.SlipDate, p.PeriodStart, p.PeriodEnd)) {
          ++counted;
          const std::string date = FormatDateTime("yyyy/MM/dd", h.SlipDate);
          s_.NetSum += h.NetAmount;
          // Only what no tax of the slip's own covers is left to the bulk tax.
          s_.TaxableSum += BulkTaxBase(h.TaxKind, h.TaxableAmount, h.TaxAmount);
          s_.TaxSum += h.TaxAmount;
          s_.GrossSum += h.GrossAmount;
          s_.CostSum += h.CostTotal;
          // Each subtotal carries its own slip's cost, also after a slip without lines.
          s_.SlipCost = h.CostTotal;
          lastIncluded = h.TaxKind == kTaxIncluded;
          if (e.LineOffset != kNoLines) {
            bool linesRead = true;
            try {
              linesRead = RecToSg0(*lines, e, h, date);
            } catch (...) {
              // the rows written so far stay
            }
            s_.SlipCost = Currency{};
            // Lines that cannot be read end the walk at the first such slip, with one message.
            if (!linesRead) {
              res_.readFailed = true;
              break;
            }
          }
        } else if (carry && mine && DatedIn(h.SlipDate, p.PrevPeriodStart, p.PrevPeriodEnd)) {
          s_.PrevPeriodGross += h.GrossAmount;
        }
        if (carry && mine && DatedIn(h.SlipDate, p.BaseDate, p.PeriodStart - 1))
          s_.BeforeGross += h.GrossAmount;
      }
      s_.NoSlipsInPeriod = counted == 0 ? 1 : 0;
    } catch (...) {
      ShowWarning("Error(301)");
      res_.readFailed = true;
    }
    if (!res_.slipsRead || res_.readFailed) return;
    if (lastIncluded && s_.NoSlipsInPeriod == 0) {
      res_.KIN[3] = AmountText(s_.GrossSum);
      res_.kin5Brackets = true;
    } else {
      res_.KIN[3] = AmountText(s_.NetSum);
    }
    res_.KIN[4] = AmountText(s_.TaxSum);
  }

  // `NKN_ALL_YOMIKOMI`.
  void PaymentWalk() {
    if (!DataFileExists(kNyuukinDb)) return;
    auto f = OpenDataFile(kNyuukinDb, OpenMode::ReadOnly);
    if (!f) {
      ShowWarning("Error(2301)");
      res_.readFailed = true;
      return;
    }
    const Periods& p = req_.periods;
    const bool carry = req_.carryOn();
    // A record that cannot be read ends the walk (after the reader's message): reading on from
    // a misaligned position would sum garbage. A torn tail is no payment: the sums stand.
    const bool whole = WalkRecords<NewkinRec>(
        *f, 0, &NEWKIN_READ_Rec,
        [&](int64_t, const NewkinRec& r) {
          if (r.Deleted != 0 || r.K_CODE != req_.code) return true;
          if (DatedIn(r.PaymentDate, p.PeriodStart, p.PeriodEnd)) s_.PaidInPeriod += r.PaymentAmount;
          if (carry && DatedIn(r.PaymentDate, p.BaseDate, p.PeriodStart - 1)) s_.PaidBefore += r.PaymentAmount;
          return true;
        },
        AtTornTail::End);
    if (!whole) res_.readFailed = true;
  }

  // `IKKA_ZEI_KEISAN`: each closing period before the period back to the base date, taxed on
  // its own. seikyuu1.db is read once and the periods are summed from what it holds.
  void BulkMonths() {
    s_.PriorBulkTax = s_.PrevMonthBulkTax = Currency{};
    if (!DataFileExists(kSeikyuu1Db)) return;
    auto f = OpenDataFile(kSeikyuu1Db, OpenMode::ReadOnly);
    if (!f) {
      ShowWarning(sj("失敗しました。Error(00621)"));
      res_.readFailed = true;
      return;
    }
    std::vector<std::pair<int, Currency>> taxable;
    const bool whole = WalkRecords<DataRec>(
        *f, 0, &SEQ1_READ_Rec,
        [&](int64_t, const DataRec& r) {
          if (r.Deleted == 0 && r.K_CODE == req_.customer.K_CODE)
            taxable.emplace_back(WholeDays(r.SlipDate), BulkTaxBase(r.TaxKind, r.TaxableAmount, r.TaxAmount));
          return true;
        },
        AtTornTail::End);
    if (!whole) {  // the reader has shown its message
      res_.readFailed = true;
      return;
    }
    const Periods& p = req_.periods;
    // The closing periods of the table the period belongs to, so that the months before it
    // neither overlap nor leave days out.
    for (int n = 1; n <= 1200; ++n) {  // the cap only guards against a base date far back
      const DayRange month = ClosingPeriod(p.yearStart, p.closingDay, p.monthIndex - n);
      if (month.start < p.BaseDate) break;
      Currency sum;
      for (const auto& [day, amount] : taxable)
        if (day >= WholeDays(month.start) && day <= WholeDays(month.end)) sum += amount;
      const Currency t = BulkTax(sum, req_.customer.RoundingMode);
      if (n == 1) s_.PrevMonthBulkTax = t;
      s_.PriorBulkTax += t;
    }
  }

  void Figures() {
    auto& K = res_.KIN;
    const bool bulk = req_.bulk();
    const Currency szan = req_.customer.SZAN;
    if (req_.carryOn()) {
      if (bulk) BulkMonths();
      if (res_.readFailed) return;
      const Currency kin3 = szan + s_.BeforeGross + (bulk ? s_.PriorBulkTax : Currency{}) -
                            s_.PaidBefore - s_.PaidInPeriod;
      K[0] = AmountText(s_.PrevPeriodGross + (bulk ? s_.PrevMonthBulkTax : Currency{}));
      K[1] = AmountText(s_.PaidInPeriod);
      K[2] = AmountText(kin3);
      if (bulk) K[4] = AmountText(s_.PeriodBulkTax);
      K[5] = AmountText(kin3 + s_.GrossSum);
    } else {
      K[0].clear();
      K[1].clear();
      K[2].clear();
      if (bulk) K[4] = AmountText(s_.PeriodBulkTax);
      if (res_.slipsRead || bulk) K[5] = AmountText(s_.GrossSum);
    }
  }

  void BulkRow(int r) {
    FreshRow(r);
    sg_.setCell(kColItem, r, sj("消　費　税"));
    sg_.setCell(kColAmount, r, AmountText(s_.PeriodBulkTax));
  }
  void TotalRow(int r) {
    FreshRow(r);
    sg_.setCell(kColKind, r, kTotalRowMark);
    sg_.setCell(kColUnit, r, sj("合計"));
    sg_.setCell(kColAmount, r, AmountText(s_.GrossSum));
    sg_.setCell(kColCostAmount, r, AmountText(s_.CostSum));
    const Currency base = s_.GrossSum - (req_.bulk() ? s_.PeriodBulkTax : s_.TaxSum);
    const std::string num = req_.profitRate ? IntText(base - s_.CostSum) : IntText(s_.CostSum);
    sg_.setCell(kColRate, r, Rate(num, IntText(base)));
  }
  int AppendRow() {
    sg_.setRowCount(sg_.rowCount() + 1);
    const int r = sg_.rowCount() - 1;
    sg_.clearRow(r);
    return r;
  }

  void CompleteGrid() {
    Sort5(kColSortKey, sg_);
    const int last = END_GYO(sg_);
    if (s_.NoSlipsInPeriod != 1 && res_.slipsRead) {
      const bool bulk = req_.bulk();
      if (sg_.rowCount() - 1 > last + 1) {
        if (bulk) {
          if (last + 2 >= sg_.rowCount() - 1) AppendRow();
          BulkRow(last + 1);
          TotalRow(last + 2);
        } else {
          TotalRow(last + 1);
        }
      } else {
        if (bulk) BulkRow(AppendRow());
        TotalRow(AppendRow());
      }
    }
    for (int r = 1; r < sg_.rowCount(); ++r) sg_.setCell(kColNo, r, std::to_string(r));
    sg_.setRow(1);
  }

  DataStore& store_;
  StringGrid& sg_;
  const StatementRequest& req_;
  StatementResult res_;
  StatementSums& s_;
};

}  // namespace

Currency BulkTax(Currency taxable, uint8_t roundingMode) {
  return Currency::fromYen(AddedTaxYen(taxable, roundingMode));
}

std::string Pad7(int64_t n) {
  std::string s = std::to_string(n);
  if (s.size() < 7) s.insert(0, 7 - s.size(), '0');
  return s;
}

void SG_CLEAR(StringGrid& grid, int col, int row) {
  for (int r = row; r < grid.rowCount(); ++r)
    for (int c = col; c < grid.colCount(); ++c)
      if (!grid.cell(c, r).empty()) grid.setCell(c, r, std::string());
}

void ResetSg0(StringGrid& sg0) {
  SG_CLEAR(sg0, 1, 1);
  sg0.setRowCount(kSg0Rows);
  for (int r = 1; r < sg0.rowCount(); ++r) sg0.setCell(kColNo, r, std::to_string(r));
}

StatementResult ComputeStatement(DataStore& store, StringGrid& sg0, const StatementRequest& req) {
  if (sg0.colCount() < kSg0Cols) sg0.setColCount(kSg0Cols);
  return Builder(store, sg0, req).Run();
}

}  // namespace vm::billing
