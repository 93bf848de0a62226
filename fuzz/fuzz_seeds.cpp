// Writes the seed corpora of every fuzz target into <dir>/<target>/, cut from generated
// databases (the base one the damaged-file targets start from, and larger ones whose files come
// near the length limit), so that every target starts from real files and walks that refill
// their read buffer.
//   fuzz_seeds <dir>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_folder.h"
#include "platform/datetime.h"
#include "platform/sjis.h"
#include "settings/commatext.h"
#include "store/records.h"

namespace fs = std::filesystem;
using namespace vm;

namespace {

fs::path gOut;
int gWritten = 0;

void Seed(std::string_view target, const std::string& name, std::string_view bytes) {
  if (bytes.size() > fuzz::kMaxLen) return;
  const fs::path dir = gOut / std::string(target);
  fs::create_directories(dir);
  fuzz::WriteBytes(dir / name, bytes);
  ++gWritten;
}

// Up to n records of a file, spread over it (the first, the last and some between).
template <class Rec>
std::vector<std::string_view> Records(std::string_view file, size_t n) {
  std::vector<std::string_view> all;
  SpanReader r(file);
  Rec rec;
  size_t at = 0;
  while (r.remaining() > 0 && Decode(r, rec)) {
    all.push_back(file.substr(at, r.position() - at));
    at = r.position();
  }
  if (all.size() <= n) return all;
  std::vector<std::string_view> out;
  for (size_t i = 0; i < n; ++i) out.push_back(all[i * (all.size() - 1) / (n - 1)]);
  return out;
}

template <class Rec>
void RecordSeeds(const char* target, const fuzz::Database& db, std::string_view file) {
  int i = 0;
  for (std::string_view rec : Records<Rec>(db.files.at(std::string(file)), 12))
    Seed(target, "rec" + std::to_string(i++), rec);
}

// The slip lines of a database, decoded.
std::vector<SeqRec> Lines(const fuzz::Database& db) {
  std::vector<SeqRec> out;
  const std::string& b = db.files.at(std::string(kSeikyuu2Db));
  SpanReader r(b);
  SeqRec l;
  while (r.remaining() > 0 && Decode(r, l))
    if (!l.Deleted) out.push_back(l);
  return out;
}
std::vector<DataRec> Headers(const fuzz::Database& db) {
  std::vector<DataRec> out;
  const std::string& b = db.files.at(std::string(kSeikyuu1Db));
  SpanReader r(b);
  DataRec h;
  while (r.remaining() > 0 && Decode(r, h))
    if (!h.Deleted) out.push_back(h);
  return out;
}

std::vector<std::string> LineCells(const SeqRec& l, size_t no) {
  return {std::to_string(no), l.ItemName, l.Shape, l.Quantity.toPlainText(), l.Unit,
          l.UnitPrice.toPlainText(), l.Amount.toPlainText(), l.ExemptMark, l.UnitCost.toPlainText(),
          l.CostAmount.toPlainText(), "", ""};
}

// The lines of a parts list: one comma-text line per slip line, up to the limit.
std::string PartsList(const std::vector<SeqRec>& lines, size_t count) {
  std::string out;
  for (size_t i = 0; i < lines.size() && i < count; ++i)
    out += CommaTextLine(LineCells(lines[i], i + 1)) + "\r\n";
  return out;
}

// A sibling program's slip file of the kind (first byte of the input chooses it, see
// fuzz_sibling) holding the header of h and count lines.
std::string SiblingFile(int kind, const DataRec& h, const std::vector<SeqRec>& lines, size_t count) {
  std::vector<std::string> head;
  if (kind < 2) {  // .QCX, .QDX
    head = {h.NAME1, h.ADD1, h.ADD2, h.YUBIN, FormatDateTime("yyyy/MM/dd", h.SlipDate), h.NAME2, "",
            h.KEISYOU, h.Tel, kind == 1 ? "1" : h.ADD1, FormatDateTime("yyyy/MM/dd", h.SlipDate + 30), h.Tanto,
            h.OLD_NUM};
  } else {  // .QAX, .QBX
    head.assign(kind == 2 ? 20 : 27, "");
    head[0] = h.NAME1;
    head[14] = h.TaxKind == 1 ? "1" : "0";
    head[17] = std::to_string(h.RoundingMode);
  }
  std::string out;
  for (const std::string& l : head) out += l + "\r\n";
  for (size_t i = 0; i < lines.size() && i < count; ++i) {
    std::vector<std::string> cells = LineCells(lines[i], i + 1);
    if (kind >= 2) cells.insert(cells.begin() + 2, 5, "");  // fields 2 to 6 unused
    std::string line = CommaTextLine(cells);
    out += line + "\r\n";
  }
  return out;
}

// The start-up repair's files (fuzz_folder.h, StartupFiles) from a small generated database.
std::string StartupInput(const std::vector<std::string>& files, const std::vector<std::string>& copies,
                         bool cutOffAfterStart = false) {
  fuzz::StartupFiles f;
  f.cutOffAfterStart = cutOffAfterStart;
  for (size_t i = 0; i < f.kCount; ++i) {
    if (i < files.size()) f.files[i] = files[i];
    if (i < copies.size()) f.copies[i] = copies[i];
  }
  return fuzz::EncodeStartupFiles(f);
}

// The data files of db in kDataFiles' order.
std::vector<std::string> DataFiles(const fuzz::Database& db) {
  std::vector<std::string> out;
  for (const char* name : kDataFiles) out.push_back(db.files.at(name));
  return out;
}

// The files of db as the copies of a session held them before the last k slips, customers and
// payments were appended: each index without its last k entries, its record files cut where the
// first of those entries' records begin, nyuukin.db without its last k records.
std::vector<std::string> BeforeLast(const fuzz::Database& db, size_t k) {
  std::vector<std::string> f = DataFiles(db);
  std::string &idx = f[0], &s1 = f[1], &s2 = f[2], &nyuukin = f[3], &kidx = f[4], &kdb = f[5];
  const size_t slips = idx.size() / kSlipIndexEntrySize, customers = kidx.size() / kCustomerIndexEntrySize;
  if (k == 0 || k > slips || k > customers) return f;
  bool linesCut = false;
  for (size_t i = slips - k; i < slips; ++i) {
    SpanReader r(std::string_view(idx).substr(i * kSlipIndexEntrySize));
    SlipIndexEntry e;
    if (!Decode(r, e)) continue;
    if (i == slips - k) s1.resize(std::min(s1.size(), static_cast<size_t>(e.HeaderOffset)));
    if (!linesCut && e.LineOffset != kNoLines) {
      s2.resize(std::min(s2.size(), static_cast<size_t>(e.LineOffset)));
      linesCut = true;
    }
  }
  idx.resize((slips - k) * kSlipIndexEntrySize);
  SpanReader r(std::string_view(kidx).substr((customers - k) * kCustomerIndexEntrySize));
  CustomerIndexEntry e;
  if (Decode(r, e)) kdb.resize(std::min(kdb.size(), static_cast<size_t>(e.RecordOffset)));
  kidx.resize((customers - k) * kCustomerIndexEntrySize);
  const std::vector<std::string_view> payments = Records<NewkinRec>(nyuukin, SIZE_MAX);
  if (k <= payments.size()) nyuukin.resize(static_cast<size_t>(payments[payments.size() - k].data() - nyuukin.data()));
  return f;
}

// The files of a session that wrote the last slip and the last payment of `whole` again and was
// cut off before it flagged the earlier versions: both live twice.
std::vector<std::string> LastWrittenAgain(const std::vector<std::string>& whole) {
  std::vector<std::string> f = whole;
  std::string &idx = f[0], &s1 = f[1], &s2 = f[2], &nyuukin = f[3];
  if (whole[0].size() < kSlipIndexEntrySize) return f;
  SlipIndexEntry e;
  SpanReader last(std::string_view(whole[0]).substr(whole[0].size() - kSlipIndexEntrySize));
  if (!Decode(last, e)) return f;
  SpanReader header(std::string_view(whole[1]).substr(std::min(whole[1].size(), size_t(e.HeaderOffset))));
  DataRec h;
  if (!Decode(header, h)) return f;
  SlipIndexEntry again = e;
  again.HeaderOffset = static_cast<int32_t>(s1.size());
  s1 += whole[1].substr(static_cast<size_t>(e.HeaderOffset), header.position());
  if (e.LineOffset != kNoLines) {
    again.LineOffset = static_cast<int32_t>(s2.size());
    SpanReader lines(std::string_view(whole[2]).substr(std::min(whole[2].size(), size_t(e.LineOffset))));
    SeqRec l;
    size_t at = 0;
    while (lines.remaining() > 0 && Decode(lines, l) && l.BANGOU == e.BANGOU) {
      s2 += whole[2].substr(static_cast<size_t>(e.LineOffset) + at, lines.position() - at);
      at = lines.position();
    }
  }
  idx += Encode(again);
  const std::vector<std::string_view> payments = Records<NewkinRec>(whole[3], SIZE_MAX);
  if (!payments.empty()) nyuukin += std::string(payments.back());
  return f;
}

// What an earlier version of the program left: it copied only the data files there were, and
// removed its copies from "_main.idx" on. A shop without customer files (neither kokyaku.idx nor
// kokyaku.db, nor their copies) whose session was cut off as LastWrittenAgain says, the start
// that repairs it cut off in turn or not; the same set without "_main.idx", a file the folder has.
void EarlierVersionSeeds(const std::vector<std::string>& whole) {
  const std::vector<std::string> after = LastWrittenAgain(whole);
  fuzz::StartupFiles f;
  for (size_t i = 0; i < f.kCount; ++i) {
    if (i == 4 || i == 5) continue;  // kokyaku.idx, kokyaku.db
    f.files[i] = after[i];
    f.copies[i] = whole[i];
  }
  Seed("fuzz_startup_repair", "earlier_no_customer_files", fuzz::EncodeStartupFiles(f));
  f.cutOffAfterStart = true;
  Seed("fuzz_startup_repair", "earlier_no_customer_files_cut_off_after_start", fuzz::EncodeStartupFiles(f));
  f.cutOffAfterStart = false;
  f.copies[0].reset();
  Seed("fuzz_startup_repair", "earlier_without_main_idx_copy", fuzz::EncodeStartupFiles(f));
}

// A payment number live twice when the session took its copies (an earlier version numbered
// payments from set.db alone): the session deleted one of the two and corrected the other, the
// start cannot tell whether that correction was cut off; the same with a payment torn after it,
// which tells that it went through; and beside a slip written again and cut off.
void RepeatedPaymentSeeds(const std::vector<std::string>& whole) {
  const std::vector<std::string_view> payments = Records<NewkinRec>(whole[3], SIZE_MAX);
  auto live = std::find_if(payments.rbegin(), payments.rend(),
                           [](std::string_view p) { return p.size() > kDeletedOffset && p[kDeletedOffset] == 0; });
  if (live == payments.rend()) return;
  const std::string twice(*live);
  const size_t first = static_cast<size_t>(live->data() - whole[3].data());
  std::vector<std::string> before = whole;
  before[3] += twice;
  std::vector<std::string> after = before;
  after[3][first + kDeletedOffset] = 1;
  after[3] += twice;
  Seed("fuzz_startup_repair", "repeated_payment_deleted_and_corrected", StartupInput(after, before));
  Seed("fuzz_startup_repair", "repeated_payment_deleted_and_corrected_cut_off_after_start",
       StartupInput(after, before, true));
  std::vector<std::string> torn = after;
  torn[3] += std::string(payments.front().substr(0, payments.front().size() / 2));
  Seed("fuzz_startup_repair", "repeated_payment_deleted_and_corrected_then_torn", StartupInput(torn, before));
  Seed("fuzz_startup_repair", "repeated_payment_deleted_and_corrected_then_torn_cut_off_after_start",
       StartupInput(torn, before, true));
  std::vector<std::string> slip = LastWrittenAgain(whole);
  slip[3] = after[3];
  Seed("fuzz_startup_repair", "repeated_payment_beside_a_slip_written_again", StartupInput(slip, before));
  Seed("fuzz_startup_repair", "repeated_payment_beside_a_slip_written_again_cut_off_after_start",
       StartupInput(slip, before, true));
}

void StartupRepairSeeds(const fs::path& work) {
  bench::GenOptions o = fuzz::BaseOptions();
  o.slips = 8;
  o.customers = 4;
  o.payments = 8;
  o.rewrittenShare = 0.3;
  const fuzz::Database db = fuzz::Generate(work / "startup", o);
  // What a session cut off leaves: its appends whole, a save and a registration cut off before
  // their index entries, appends cut off part-way through an entry, a line and a payment, or
  // deletions of the first slip and customer cut off after their entries were flagged.
  const std::vector<std::string> whole = DataFiles(db);
  std::vector<std::string> noEntry = whole, torn = whole, deleted = whole;
  noEntry[0].resize(noEntry[0].size() - kSlipIndexEntrySize);
  noEntry[4].resize(noEntry[4].size() - kCustomerIndexEntrySize);
  torn[0].resize(torn[0].size() - kSlipIndexEntrySize / 2);
  torn[2].resize(torn[2].size() - Records<SeqRec>(torn[2], SIZE_MAX).back().size() / 2);
  torn[3].resize(torn[3].size() - Records<NewkinRec>(torn[3], SIZE_MAX).back().size() / 2);
  auto flagFirstLive = [](std::string& idx, size_t entrySize) {
    for (size_t at = kDeletedOffset; at < idx.size(); at += entrySize)
      if (idx[at] == 0) {
        idx[at] = 1;
        return;
      }
  };
  flagFirstLive(deleted[0], kSlipIndexEntrySize);
  flagFirstLive(deleted[4], kCustomerIndexEntrySize);
  const std::pair<const char*, const std::vector<std::string>*> states[] = {
      {"whole", &whole}, {"no_entry", &noEntry}, {"torn", &torn}, {"deleted", &deleted}};
  for (const auto& [tag, files] : states) {
    Seed("fuzz_startup_repair", tag, StartupInput(*files, {}));
    Seed("fuzz_startup_repair", tag + std::string("_cut_off_after_start"), StartupInput(*files, {}, true));
    for (size_t k : {1, 3}) {
      Seed("fuzz_startup_repair", tag + std::string("_copies_before_") + std::to_string(k),
           StartupInput(*files, BeforeLast(db, k)));
      // The record files ended in a zero tail when the copies were taken: the session's first
      // appends wrote over it.
      std::vector<std::string> zeroTails = BeforeLast(db, k);
      for (size_t i : {1, 2, 3, 5}) zeroTails[i] += std::string(512, '\0');
      Seed("fuzz_startup_repair", tag + std::string("_copies_before_") + std::to_string(k) + "_zero_tails",
           StartupInput(*files, zeroTails));
    }
  }
  Seed("fuzz_startup_repair", "copies_of_all", StartupInput(whole, whole));
  EarlierVersionSeeds(whole);
  RepeatedPaymentSeeds(whole);
  fuzz::StartupFiles alone;
  alone.files[6] = whole[6];
  Seed("fuzz_startup_repair", "set_db_alone", fuzz::EncodeStartupFiles(alone));
  Seed("fuzz_startup_repair", "empty_files", StartupInput(std::vector<std::string>(whole.size()), {}));
  Seed("fuzz_startup_repair", "no_files", fuzz::EncodeStartupFiles({}));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds <dir>\n");
    return 2;
  }
  gOut = argv[1];
  const fs::path work = gOut / "generated";
  const fuzz::Database base = fuzz::Generate(work / "base", fuzz::BaseOptions());
  const fuzz::Database large = fuzz::Generate(work / "large", fuzz::LargeOptions());
  const fuzz::Database largeIndex = fuzz::Generate(work / "index", fuzz::LargeIndexOptions());
  const std::vector<std::pair<std::string, const fuzz::Database*>> dbs = {
      {"base", &base}, {"large", &large}, {"index", &largeIndex}};

  // The damaged-file targets: every file of every database under every option worth a seed (an
  // option may be what walks the file, as a correction walks nyuukin.db and a new payment does
  // not).
  for (const fuzz::DamagedFileTarget& t : fuzz::DamagedFileTargets()) {
    for (size_t i = 0; i < t.files.size(); ++i) {
      const std::string file(t.files[i]);
      for (const auto& [tag, db] : dbs) {
        for (uint8_t o : t.options) {
          std::string in{static_cast<char>(i), static_cast<char>(o)};
          in += db->files.at(file);
          Seed(t.name, tag + "_" + file + "_" + std::to_string(o), in);
        }
      }
    }
  }

  // The file readers take the same bytes as every file.
  for (const auto& [tag, db] : dbs)
    for (const auto& [name, bytes] : db->files) Seed("fuzz_file_readers", tag + "_" + name, bytes);

  // One record kind each.
  RecordSeeds<DataRec>("fuzz_datarec", base, kSeikyuu1Db);
  RecordSeeds<SeqRec>("fuzz_seqrec", base, kSeikyuu2Db);
  RecordSeeds<KyakuRec>("fuzz_kyakurec", base, kKokyakuDb);
  RecordSeeds<NewkinRec>("fuzz_newkinrec", base, kNyuukinDb);
  RecordSeeds<SlipIndexEntry>("fuzz_slipindexentry", base, kMainIdx);
  RecordSeeds<CustomerIndexEntry>("fuzz_customerindexentry", base, kKokyakuIdx);
  Seed("fuzz_setrec", "set", base.files.at(std::string(kSetDb)));

  // The list files and the sibling programs' files, from the generated slips.
  const std::vector<SeqRec> lines = Lines(large);
  const std::vector<DataRec> headers = Headers(large);
  Seed("fuzz_list_files", "short", PartsList(lines, 30));
  Seed("fuzz_list_files", "long", PartsList(lines, 1500));
  for (int kind = 0; kind < 4; ++kind) {
    const DataRec& h = headers[static_cast<size_t>(kind) * 7];
    for (size_t count : {size_t{5}, size_t{1500}}) {
      const std::string file = SiblingFile(kind, h, lines, count);
      Seed("fuzz_sibling", "kind" + std::to_string(kind) + "_" + std::to_string(count),
           std::string(1, static_cast<char>(kind)) + file);
    }
  }

  StartupRepairSeeds(work);

  // The grid's changes: choices from a generator, with and without rows made when read.
  std::mt19937 rng(20261215);
  for (size_t length : {64, 1024, 8192}) {
    for (char deferring : {0, 1}) {
      std::string in(1, deferring);
      while (in.size() < length) in += static_cast<char>(rng());
      Seed("fuzz_grid_texts", "random_" + std::to_string(length) + "_" + std::to_string(deferring), in);
    }
  }

  // Settings files: the keys the program reads, three lines per generated slip, the long one
  // over the read-ahead.
  std::string ini;
  for (const DataRec& h : Headers(largeIndex)) {
    ini += sj("[社名]=") + h.NAME1 + "\r\n" + "[PRINTER]=" + std::to_string(h.BANGOU % 3 - 1) + "\r\n" +
           sj("[データ文字色]=") + std::to_string(h.BANGOU * 2654435761u % 0xFFFFFF) + "\r\n";
    if (ini.size() > 100000) break;
  }
  Seed("fuzz_ini_in", "short", ini.substr(0, ini.find("\r\n", 200) + 2));
  Seed("fuzz_ini_in", "long", ini);

  fs::remove_all(work);
  std::printf("%d seeds in %s\n", gWritten, gOut.c_str());
  return 0;
}
