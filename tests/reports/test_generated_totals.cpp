// The staff totals and the product totals of a generated month, checked against the lines and
// headers read plainly from the files and put together by the rules themselves: one string key
// per line sorted under the collation, sums taken line by line.
#include <QCollatorSortKey>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <tuple>

#include "dbgen.h"
#include "platform/numfmt.h"
#include "platform/sjis.h"
#include "reports/cellstyles.h"
#include "reports/listgrid.h"
#include "reports/saleslist.h"
#include "reports_fixture.h"
#include "settings/gridhelpers.h"

namespace vm::test {
namespace {

using namespace vm::reports;

std::string FileBytes(std::string_view name) {
  std::ifstream in(ProgramFile(name), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every record of a file, with where it starts.
template <class Rec>
std::vector<std::pair<int64_t, Rec>> Records(std::string_view name) {
  const std::string bytes = FileBytes(name);
  std::vector<std::pair<int64_t, Rec>> out;
  for (size_t at = 0; at < bytes.size();) {
    SpanReader r(std::string_view(bytes).substr(at));
    Rec rec;
    if (!Decode(r, rec)) break;
    out.emplace_back(static_cast<int64_t>(at), rec);
    at += r.position();
  }
  return out;
}

std::string Pad7(int64_t v) {
  const std::string digits = std::to_string(v);
  return std::string(digits.size() < 7 ? 7 - digits.size() : 0, '0') + digits;
}

QCollatorSortKey SortKey(std::string_view sjisText) { return SortCollator().sortKey(fromSjis(sjisText)); }

// A listed line as the rules see it.
struct Line {
  SeqRec rec;
  const DataRec* header = nullptr;  // at its number's first live index entry
  bool live = false;
  bool addsHeader = false;  // the first listed line of its slip in file order
  std::string orderKey, staff, taxClass;
  Currency sales, profit;
};

class GeneratedTotalsTest : public ReportsTest {};

TEST_F(GeneratedTotalsTest, StaffAndProductTotalsOfAMonthFollowTheRules) {
  bench::GenOptions o;
  o.slips = 120000;  // some 24,000 lines in a month: the lines are taken in several parts
  o.customers = 300;
  o.payments = 0;
  bench::GenerateDatabase(ProgramFolder(), o);
  const DateTime from = D(2024, 7, 1), to = D(2024, 7, 31);

  // The plain reading: the headers at each number's first live index entry, the lines of the
  // period in file order.
  std::map<int64_t, DataRec> headerAt;
  for (auto& [at, h] : Records<DataRec>(kSeikyuu1Db)) headerAt.emplace(at, h);
  std::map<int32_t, const DataRec*> headerOf;
  for (const auto& [at, e] : Records<SlipIndexEntry>(kMainIdx))
    if (!e.Deleted && !headerOf.count(e.BANGOU)) headerOf[e.BANGOU] = &headerAt.at(e.HeaderOffset);
  std::vector<Line> lines;
  for (const auto& [at, l] : Records<SeqRec>(kSeikyuu2Db)) {
    if (l.Deleted || l.Quantity.raw == 0 || l.SlipDate < WholeDays(from) || WholeDays(l.SlipDate) > WholeDays(to))
      continue;
    Line x;
    x.rec = l;
    lines.push_back(x);
  }
  ASSERT_GT(lines.size(), 20000u);
  const std::string sotozei = sj("外税"), utizei = sj("内税"), hizei = sj("非税"), ikkatu = sj("一括");
  Currency sumNet, sumCost;
  int32_t lastAdded = 0;
  bool anyAdded = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    Line& x = lines[i];
    const SeqRec& l = x.rec;
    const auto h = headerOf.find(l.BANGOU);
    x.header = h == headerOf.end() ? nullptr : h->second;
    x.live = x.header && !x.header->Deleted && x.header->BANGOU == l.BANGOU;
    x.staff = x.header ? x.header->Tanto : std::string();
    x.orderKey = FormatDateTime("yyyy/MM/dd", l.SlipDate) + Pad7(l.BANGOU) + Pad7(static_cast<int64_t>(2 + i));
    if (!x.live) continue;
    const DataRec& hd = *x.header;
    if (!anyAdded || l.BANGOU != lastAdded) {
      x.addsHeader = true;
      sumNet += hd.NetAmount;
      sumCost += hd.CostTotal;
      lastAdded = l.BANGOU;
      anyAdded = true;
      x.sales = hd.NetAmount;
      x.profit = hd.NetAmount - hd.CostTotal;
    }
    if (hd.TaxKind != 1) {
      x.sales = l.Amount;
      x.profit = l.Amount - l.CostAmount;
    }
    x.taxClass = hd.TaxKind == 0 ? sotozei : hd.TaxKind == 1 ? utizei : hd.TaxKind == 2 ? hizei : std::string();
    if (l.ExemptMark == "1") x.taxClass = hizei;
    if (hd.IKKATU != 0) x.taxClass = ikkatu;
  }

  // The list's order: "0" × (40 − length) + staff, or "9" × 40, then the date order key, under the
  // collation.
  std::vector<size_t> order(lines.size());
  {
    std::vector<QCollatorSortKey> keys;
    for (size_t i = 0; i < lines.size(); ++i) {
      const std::string& staff = lines[i].staff;
      const std::string group = staff.empty() ? std::string(40, '9') : std::string(40 - std::min<size_t>(staff.size(), 40), '0') + staff;
      keys.push_back(SortKey(group + lines[i].orderKey));
      order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keys[a].compare(keys[b]) < 0; });
  }
  // The staff rows: the names in collated order, each summing its lines; then the lines without
  // staff.
  std::vector<std::string> names;
  for (const Line& x : lines)
    if (!x.staff.empty() && std::find(names.begin(), names.end(), x.staff) == names.end()) names.push_back(x.staff);
  std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return SortKey(a).compare(SortKey(b)) < 0;
  });
  names.push_back(std::string());  // the lines without staff, generated among the others
  struct Sums {
    Currency sales, cost, profit;
  };
  std::map<std::string, Sums> byStaff;
  for (const Line& x : lines) {
    Sums& s = byStaff[x.staff];
    s.sales += x.sales;
    s.cost += x.rec.CostAmount;
    s.profit += x.profit;
  }
  ASSERT_GE(names.size(), 3u);
  ASSERT_TRUE(byStaff.count(std::string()));

  // The window's way: the list of all customers for the staff totals, its own sort left out when
  // it stands in order, the staff rows, the cells that are no number emptied.
  StringGrid grid(11, 27);
  MainGridHeadings h;
  for (int c = 0; c < 12; ++c) h.heads[static_cast<size_t>(c)] = "H" + std::to_string(c);
  LayoutSalesGrid(grid, h);
  DataStore store;
  const SalesRun run = URIAGE_DATA(grid, from, to, kTantou, store.slipIndex());
  EXPECT_FALSE(run.failed);
  ASSERT_TRUE(run.inListOrder);
  TAN_KEI(grid);
  EmptyListNonNumbers(grid, sj("売上"), false);
  const int k = static_cast<int>(names.size());
  ASSERT_EQ(grid.fixedRows(), k + 2);
  ASSERT_EQ(grid.rowCount(), 2 + k + static_cast<int>(lines.size()));
  // The lines stay rows to be made when they are shown: the totals read them where they lie.
  for (int r = 2 + k; r < grid.rowCount(); ++r) ASSERT_TRUE(grid.rowDeferred(r)) << "row " << r << " was made";

  // The product totals, from the staff totals on screen: each product's first line in that
  // order keeps its row's texts.
  StringGrid sgh;
  ASSERT_TRUE(BuildProductTotals(grid, sgh));
  for (int r = 2 + k; r < grid.rowCount(); ++r) ASSERT_TRUE(grid.rowDeferred(r)) << "row " << r << " was made";

  EXPECT_EQ(utf8(grid.cell(kSStaff, 1)), "< 総合計 >");
  EXPECT_EQ(grid.cell(kSAmount, 1), sumNet.toPlainText());
  EXPECT_EQ(grid.cell(kSCostAmount, 1), sumCost.toPlainText());
  for (int s = 0; s < k; ++s) {
    const int row = 2 + s;
    const std::string& name = names[static_cast<size_t>(s)];
    const Sums& t = byStaff.at(name);
    EXPECT_EQ(grid.cell(kSStaff, row), name.empty() ? sj("担当なし") : name) << row;
    EXPECT_EQ(grid.cell(kSAmount, row), t.sales.toPlainText()) << utf8(name);
    EXPECT_EQ(grid.cell(kSCostAmount, row), t.cost.toPlainText()) << utf8(name);
    EXPECT_EQ(grid.cell(kSProfit, row), t.profit.toPlainText()) << utf8(name);
    EXPECT_EQ(grid.cell(kSRatio, row), FormatFloat("###.#", t.cost.toDouble() / (t.cost + t.profit).toDouble() * 100))
        << utf8(name);
  }
  for (size_t j = 0; j < order.size(); ++j) {
    const int row = 2 + k + static_cast<int>(j);
    const Line& x = lines[order[j]];
    ASSERT_EQ(grid.cell(kSOrderKey, row), x.orderKey) << "row " << row;
    EXPECT_EQ(grid.cell(kSNo, row), std::to_string(j + 1));
    EXPECT_EQ(grid.cell(kSStaff, row), x.staff);
    EXPECT_EQ(grid.cell(kSTaxClass, row), x.taxClass);
    EXPECT_EQ(grid.cell(kSSales, row), x.live && (x.addsHeader || x.header->TaxKind != 1) ? x.sales.toPlainText() : "");
  }

  // Products by trimmed item, trimmed shape and tax class, in the order first met in the list,
  // then ordered by item under the collation (those of one item as first met).
  struct Product {
    std::string item, shape, taxClass, firstKey;
    Currency qty, amount, cost;
  };
  std::vector<Product> products;
  std::map<std::tuple<std::string, std::string, std::string>, size_t> productOf;
  for (size_t i : order) {
    const Line& x = lines[i];
    const std::string item(Trim2(x.rec.ItemName)), shape(Trim2(x.rec.Shape));
    auto [at, fresh] = productOf.try_emplace({item, shape, x.taxClass}, products.size());
    if (fresh) products.push_back({item, shape, x.taxClass, x.orderKey, {}, {}, {}});
    Product& p = products[at->second];
    p.qty += x.rec.Quantity;
    p.amount += x.rec.Amount;
    p.cost += x.rec.CostAmount;
  }
  std::stable_sort(products.begin(), products.end(), [](const Product& a, const Product& b) {
    return SortKey(a.item).compare(SortKey(b.item)) < 0;
  });
  ASSERT_GE(sgh.rowCount(), 2 + static_cast<int>(products.size()));
  for (size_t j = 0; j < products.size(); ++j) {
    const int row = 2 + static_cast<int>(j);
    const Product& p = products[j];
    ASSERT_EQ(sgh.cell(kSItem, row) + "/" + sgh.cell(kSShape, row) + "/" + sgh.cell(kSTaxClass, row),
              p.item + "/" + p.shape + "/" + p.taxClass)
        << "row " << row;
    EXPECT_EQ(sgh.cell(kSOrderKey, row), p.firstKey) << row;
    EXPECT_EQ(Currency::parse(sgh.cell(kSQty, row)), p.qty) << row;
    EXPECT_EQ(Currency::parse(sgh.cell(kSAmount, row)), p.amount) << row;
    EXPECT_EQ(Currency::parse(sgh.cell(kSCostAmount, row)), p.cost) << row;
  }
  EXPECT_TRUE(KARA_CHK2(sgh, 2 + static_cast<int>(products.size())));
}

}  // namespace
}  // namespace vm::test
