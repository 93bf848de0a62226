/*
 * Writes a complete database into a folder from one seeded random generator: customers into
 * kokyaku.db with kokyaku.idx, slips as headers in seikyuu1.db, lines in seikyuu2.db and entries
 * in main.idx, payments in nyuukin.db, and set.db with the next numbers. Every record goes through
 * a BufferedFile, whose append returns the offset the record lands at, so each index entry can
 * point at the record written just before it. Some customers, slips and payments are stored twice
 * with the earlier copy flagged deleted. GenStats collects the counts, the last and largest
 * numbers, the busiest customer and month, and the file sizes that the benchmarks check and divide
 * by.
 */
#include "dbgen.h"

#include <algorithm>
#include <array>
#include <deque>
#include <fstream>
#include <random>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/datetime.h"
#include "platform/sjis.h"
#include "store/records.h"

namespace vm::bench {

namespace {

// Name parts as CP932 bytes, converted once.
struct Words {
  // Each surname comes paired with its half-width reading, which becomes the customer's FURI.
  std::vector<std::pair<std::string, std::string>> surnames;  // name, half-width reading
  std::vector<std::string> suffixes, cities, towns, items, shapes, units, staff, classes;

  Words() {
    const std::pair<const char*, const char*> names[] = {
        {"山田", "ﾔﾏﾀﾞ"}, {"佐藤", "ｻﾄｳ"},   {"鈴木", "ｽｽﾞｷ"},   {"高橋", "ﾀｶﾊｼ"},   {"田中", "ﾀﾅｶ"},
        {"伊藤", "ｲﾄｳ"},  {"渡辺", "ﾜﾀﾅﾍﾞ"}, {"中村", "ﾅｶﾑﾗ"},   {"小林", "ｺﾊﾞﾔｼ"},  {"加藤", "ｶﾄｳ"},
        {"吉田", "ﾖｼﾀﾞ"}, {"山本", "ﾔﾏﾓﾄ"},  {"松本", "ﾏﾂﾓﾄ"},   {"井上", "ｲﾉｳｴ"},   {"木村", "ｷﾑﾗ"},
        {"林", "ﾊﾔｼ"},    {"斎藤", "ｻｲﾄｳ"},  {"清水", "ｼﾐｽﾞ"},   {"山口", "ﾔﾏｸﾞﾁ"},  {"森", "ﾓﾘ"},
        {"池田", "ｲｹﾀﾞ"}, {"橋本", "ﾊｼﾓﾄ"},  {"阿部", "ｱﾍﾞ"},    {"石川", "ｲｼｶﾜ"},   {"前田", "ﾏｴﾀﾞ"},
        {"藤田", "ﾌｼﾞﾀ"}, {"小川", "ｵｶﾞﾜ"},  {"岡田", "ｵｶﾀﾞ"},   {"後藤", "ｺﾞﾄｳ"},   {"長谷川", "ﾊｾｶﾞﾜ"}};
    for (auto [n, r] : names) surnames.emplace_back(sj(n), sj(r));
    for (const char* s : {"商店", "工業", "建設", "電機", "興業", "製作所", "物産", "設備", "塗装", "工務店"})
      suffixes.push_back(sj(s));
    for (const char* s : {"東京都千代田区", "大阪府大阪市北区", "愛知県名古屋市中区", "福岡県福岡市博多区",
                          "北海道札幌市中央区", "神奈川県横浜市西区", "京都府京都市下京区", "広島県広島市中区"})
      cities.push_back(sj(s));
    for (const char* s : {"一丁目", "二丁目", "三丁目", "本町", "栄町", "緑町", "中央", "旭町"}) towns.push_back(sj(s));
    for (const char* s : {"ボルト", "ナット", "ワッシャー", "鋼管", "塩ビ管", "エルボ", "チーズ", "バルブ",
                          "配線工事", "照明器具", "スイッチ", "コンセント", "ケーブル", "ブレーカー", "塗料",
                          "作業費", "出張費", "運搬費", "部品代", "点検費"})
      items.push_back(sj(s));
    for (const char* s : {"", "M8×30", "M10×40", "φ25", "φ50", "VVF2.0-3C", "20A", "40A", "300×300", "白"})
      shapes.push_back(sj(s));
    for (const char* s : {"個", "本", "式", "m", "台", "箱", "時間", "枚"}) units.push_back(sj(s));
    for (const char* s : {"", "営業部 佐藤", "工事部 田中", "総務 鈴木"}) staff.push_back(sj(s));
    for (const char* s : {"現金", "振込", "手形", "小切手"}) classes.push_back(sj(s));
  }
};

// Appends to a file through a large buffer.
class BufferedFile {
 public:
  explicit BufferedFile(const std::filesystem::path& p) : out_(p, std::ios::binary | std::ios::trunc) {
    if (!out_) throw std::runtime_error("cannot create " + p.string());
    // A buffer under kFlush takes one more record of up to 4,096 bytes without growing.
    buf_.reserve(kFlush + 4096);
  }
  ~BufferedFile() { flush(); }
  // The file position the next append lands at: the bytes already written plus those still
  // buffered.
  int64_t offset() const { return written_ + static_cast<int64_t>(buf_.size()); }
  // Appends a record; the Deleted byte at offset 4 is set when deleted.
  int64_t append(std::string bytes, bool deleted = false) {
    // The record must hold at least five bytes; the flag is set on this copy, so the caller's
    // string is left as it was.
    if (deleted) bytes[4] = 1;
    const int64_t at = offset();
    buf_ += bytes;
    // The buffer is written out only once it holds 8 MiB, so most appends touch no file.
    if (buf_.size() >= kFlush) flush();
    return at;
  }
  void flush() {
    out_.write(buf_.data(), static_cast<std::streamsize>(buf_.size()));
    if (!out_) throw std::runtime_error("write failed");
    written_ += static_cast<int64_t>(buf_.size());
    buf_.clear();
  }

 private:
  static constexpr size_t kFlush = 8 << 20;
  std::ofstream out_;
  std::string buf_;
  int64_t written_ = 0;
};

struct Customer {
  int32_t code;
  int simebi;
  std::string name, furi, zip, add1, add2, tel;
};

}  // namespace

// The draws come in a fixed order (customers, then slips, then payments), so the same options and
// seed repeat the same database.
GenStats GenerateDatabase(const std::filesystem::path& dir, const GenOptions& o) {
  std::filesystem::create_directories(dir);
  const Words w;
  std::mt19937 rng(o.seed);
  // Draws a uniform index into v; v must not be empty.
  auto pick = [&](const auto& v) -> const auto& {
    return v[std::uniform_int_distribution<size_t>(0, v.size() - 1)(rng)];
  };
  auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; };
  auto between = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); };
  // Lines per slip, 1 to 12: short slips are the most common, about 4.8 lines on average
  // (some 500,000 lines for 100,000 slips).
  std::discrete_distribution<int> lineWeights{0, 16, 14, 12, 11, 10, 9, 7, 6, 5, 4, 3, 3};

  // Filled as the files are written; lastSlipNo and lastPaymentNo end as the numbers stored last.
  GenStats st;

  // Customers, codes firstCustomerCode on; some registered twice (the first version flagged).
  std::vector<Customer> customers;
  {
    BufferedFile db(dir / "kokyaku.db"), idx(dir / "kokyaku.idx");
    for (int i = 0; i < o.customers; ++i) {
      const auto& [sur, reading] = pick(w.surnames);
      Customer c;
      c.code = o.firstCustomerCode + i;
      c.name = sur + pick(w.suffixes);
      c.furi = reading;
      c.zip = std::to_string(between(100, 999)) + "-" + std::to_string(between(1000, 9999));
      c.add1 = pick(w.cities) + pick(w.towns);
      c.add2 = std::to_string(between(1, 30)) + "-" + std::to_string(between(1, 20));
      c.tel = "0" + std::to_string(between(3, 99)) + "-" + std::to_string(between(100, 9999)) + "-" +
              std::to_string(between(1000, 9999));
      KyakuRec r;
      r.K_CODE = c.code;
      r.FURI = c.furi;
      r.NAME1 = c.name;
      r.YUBIN = c.zip;
      r.ADD1 = c.add1;
      r.ADD2 = c.add2;
      r.KEISYOU = sj("様");
      r.Tel = c.tel;
      // Half the customers close on the 31st; the others close on a day from 5 to 25.
      r.SIMEBI = static_cast<uint8_t>(chance(0.5) ? 31 : between(5, 25));
      c.simebi = r.SIMEBI;
      r.KZAN = Currency::fromYen(between(0, 500000));
      r.RoundingMode = static_cast<uint8_t>(between(0, 2));
      const int versions = chance(o.rewrittenShare) ? 2 : 1;
      for (int v = 0; v < versions; ++v) {
        // Only the last version is live, so the live record comes last in both files and the index
        // entry points at it.
        const bool old = v + 1 < versions;
        const int64_t at = db.append(Encode(r), old);
        idx.append(Encode(CustomerIndexEntry{c.code, 0, static_cast<int32_t>(at)}), old);
      }
      st.lastCustomerCode = c.code;
      customers.push_back(std::move(c));
    }
  }

  // Slips, numbers 1001 on, dated over two years in the order they were typed. A slip that
  // will be rewritten is stored first as the version that gets flagged, and again a few slips
  // later as the live one.
  std::vector<int> slipsOf(customers.size(), 0);
  // Slips per customer in each statement month of the first fiscal year (April on): a slip
  // after the closing day belongs to the next month's statement.
  std::vector<std::array<int32_t, 12>> monthSlipsOf(customers.size(), std::array<int32_t, 12>{});
  {
    BufferedFile s1(dir / "seikyuu1.db"), s2(dir / "seikyuu2.db"), idx(dir / "main.idx");
    const DateTime first = EncodeDate(2023, 4, 1);
    std::deque<std::pair<int, DataRec>> toRewrite;  // (due at slip i, header)
    // Stores one version of a slip: it draws the line count, builds the lines and their totals,
    // then appends the header, the lines and the index entry.
    auto store = [&](DataRec h, bool old) {
      std::string lines;
      const int n = lineWeights(rng);
      Currency net, cost;
      SeqRec l;
      l.BANGOU = h.BANGOU;
      l.K_CODE = h.K_CODE;
      l.SlipDate = h.SlipDate;
      for (int k = 0; k < n; ++k) {
        l.ItemName = pick(w.items);
        l.Shape = pick(w.shapes);
        l.Unit = pick(w.units);
        l.ExemptMark = chance(0.05) ? "1" : "";
        const int qty = between(1, 50), price = between(1, 2000) * 10;
        l.Quantity = Currency::fromYen(qty);
        l.UnitPrice = Currency::fromYen(price);
        l.UnitCost = Currency::fromYen(price * 7 / 10);
        l.Amount = Currency::fromYen(int64_t{qty} * price);
        l.CostAmount = Currency::fromYen(int64_t{qty} * price * 7 / 10);
        net += l.Amount;
        cost += l.CostAmount;
        lines += Encode(l);
      }
      h.NetAmount = net;
      h.TaxableAmount = net;
      // Tax is 5% of the net in whole yen, truncated: a net of 12,345 yen gives 617.
      h.TaxAmount = Currency::fromYen(net.raw / Currency::kScale * 5 / 100);
      h.GrossAmount = h.NetAmount + h.TaxAmount;
      h.CostTotal = cost;
      const int64_t headerAt = s1.append(Encode(h), old);
      // Taken before any line is appended, so the index entry points at the slip's first line.
      const int64_t lineAt = s2.offset();
      // The lines are decoded again one at a time to find where each record ends, because the flag
      // belongs to each record's own fifth byte.
      for (size_t p = 0; p < lines.size();) {  // flag every line of an old version
        SpanReader r(std::string_view(lines).substr(p));
        SeqRec one;
        Decode(r, one);
        s2.append(lines.substr(p, r.position()), old);
        p += r.position();
      }
      idx.append(Encode(SlipIndexEntry{h.BANGOU, 0, kFormatVersion, static_cast<int32_t>(headerAt),
                                       static_cast<int32_t>(lineAt)}),
                 old);
      st.slipVersions++;
      st.lineRecords += n;
      st.lastSlipNo = h.BANGOU;
    };
    for (int i = 0; i < o.slips; ++i) {
      // Queued rewrites whose due slip has come are stored live before this slip, from the front
      // of the queue.
      while (!toRewrite.empty() && toRewrite.front().first <= i) {
        store(toRewrite.front().second, false);
        toRewrite.pop_front();
      }
      DataRec h;
      h.BANGOU = 1001 + i;
      // Dates spread evenly over 730 days, plus 0 to 3 days and an hour from 8 to 18. With 100,000
      // slips, slip 50,000 falls 365 to 368 days after 1 April 2023.
      h.SlipDate = first + static_cast<double>(i) * 730.0 / o.slips + between(0, 3) + between(8, 18) / 24.0;
      h.TaxKind = static_cast<uint8_t>(chance(0.1) ? 1 : 0);
      h.RoundingMode = static_cast<uint8_t>(between(0, 2));
      // A few customers get most slips, as in a real shop.
      const int few = std::min(19, o.customers - 1);
      const size_t ci = chance(0.5) ? static_cast<size_t>(between(0, few)) : static_cast<size_t>(between(0, o.customers - 1));
      const bool oneOff = chance(0.03);
      if (oneOff) {
        // One-off buyers get code 999 and a surname with a title; they are left out of the
        // per-customer counts.
        h.K_CODE = 999;
        h.NAME1 = pick(w.surnames).first + sj("様");
      } else {
        const Customer& c = customers[ci];
        h.K_CODE = c.code;
        h.NAME1 = c.name;
        h.YUBIN = c.zip;
        h.ADD1 = c.add1;
        h.ADD2 = c.add2;
        h.Tel = c.tel;
        h.FURI = c.furi;
        ++slipsOf[ci];
        int y = 0, m = 0, d = 0;
        DecodeDate(h.SlipDate, y, m, d);
        // A statement month counted from April 2023. With a closing day of 20, a slip dated 25 May
        // 2023 gives 0 + 5 - 4 + 1 = 2, the June statement. Months outside the first fiscal year
        // are not counted.
        const int month = (y - 2023) * 12 + m - 4 + (c.simebi != 31 && d > c.simebi ? 1 : 0);
        if (month >= 0 && month < 12) ++monthSlipsOf[ci][static_cast<size_t>(month)];
      }
      h.KEISYOU = sj("様");
      h.Tanto = pick(w.staff);
      if (chance(0.02)) h.OLD_NUM = std::to_string(between(1, 9999));
      // A rewritten slip is stored now as the flagged version and again live 1 to 200 slips later;
      // liveSlips counts it once.
      const bool rewritten = chance(o.rewrittenShare);
      store(h, rewritten);
      if (rewritten) toRewrite.emplace_back(i + between(1, 200), h);
      st.largestSlipNo = std::max(st.largestSlipNo, h.BANGOU);
      ++st.liveSlips;
    }
    // Rewrites still queued after the last slip are stored at the end, so lastSlipNo may be one of
    // them.
    for (auto& [due, h] : toRewrite) store(h, false);
  }
  // On a tie the first customer wins; the customer list must not be empty.
  const auto busiest = std::max_element(slipsOf.begin(), slipsOf.end()) - slipsOf.begin();
  st.busiestCustomer = customers[static_cast<size_t>(busiest)].code;
  st.busiestCustomerSlips = slipsOf[static_cast<size_t>(busiest)];
  const auto& months = monthSlipsOf[static_cast<size_t>(busiest)];
  const auto most = std::max_element(months.begin(), months.end());
  // Turns the month index back into a calendar month: index 0 gives (0 + 3) % 12 + 1 = 4 (April),
  // and index 9 gives 1 (January).
  st.busiestMonth = static_cast<int>((most - months.begin() + 3) % 12) + 1;
  st.busiestMonthSlips = *most;

  // Payments, with no index; some stored twice.
  {
    std::vector<std::string> classes = w.classes;
    // A non-empty paymentClasses list replaces the built-in classifications.
    if (!o.paymentClasses.empty()) {
      classes.clear();
      for (const std::string& c : o.paymentClasses) classes.push_back(sj(c));
    }
    BufferedFile db(dir / "nyuukin.db");
    const DateTime first = EncodeDate(2023, 4, 1);
    for (int i = 0; i < o.payments; ++i) {
      const Customer& c = customers[static_cast<size_t>(between(0, o.customers - 1))];
      NewkinRec r;
      r.PaymentNo = 1001 + i;
      r.K_CODE = c.code;
      r.CustomerName = c.name;
      // Payment dates spread evenly over the same two years, each at midnight.
      r.PaymentDate = first + static_cast<double>(i) * 730.0 / o.payments;
      r.PaymentAmount = Currency::fromYen(between(1, 5000) * 100);
      r.Classification = pick(classes);
      if (chance(0.1)) r.DueDate = r.PaymentDate + 90;
      // The flagged copy goes first, so the live version is the later record with the same number.
      if (chance(o.rewrittenShare)) db.append(Encode(r), true);
      db.append(Encode(r));
      st.lastPaymentNo = r.PaymentNo;
    }
  }

  {
    SetRec set;
    // The next numbers follow on from the generated data, so a save or registration in a benchmark
    // does not collide with a stored number.
    set.NextSlipNo = st.largestSlipNo + 1;
    set.NextCustomerCode = o.firstCustomerCode + o.customers;
    set.FiscalYearStart = EncodeDate(2023, 4, 1);
    set.NextPaymentNo = 1001 + o.payments;
    std::ofstream out(dir / "set.db", std::ios::binary | std::ios::trunc);
    const std::string b = Encode(set);
    out.write(b.data(), static_cast<std::streamsize>(b.size()));
  }
  // The sizes feed the MB counter and the list of bytes printed at start-up.
  for (const char* name : {"main.idx", "seikyuu1.db", "seikyuu2.db", "kokyaku.idx", "kokyaku.db", "nyuukin.db", "set.db"})
    st.fileBytes[name] = static_cast<int64_t>(std::filesystem::file_size(dir / name));
  return st;
}

}  // namespace vm::bench
