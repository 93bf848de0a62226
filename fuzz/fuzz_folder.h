// The scratch program folder of a fuzz target and the generated database each run starts from.
//
// An input of a damaged-file target is [file][options][bytes]: the bytes become the data file
// the target lists at position file (modulo the count), the other files are the generated
// database, and options choose what the routine is asked (customer, month, year). The seed
// corpora (fuzz_seeds) are cut from the same generated databases, so a seed that changes
// nothing reproduces a consistent database.
#pragma once
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dbgen.h"
#include "platform/paths.h"
#include "platform/scripted_dialogs.h"
#include "platform/sjis.h"
#include "store/records.h"
#include "store/sessioncopies.h"

namespace vm::fuzz {

// The database every run starts from: its slip lines are over 64 KiB, so a walk refills its
// read buffer.
inline bench::GenOptions BaseOptions() {
  bench::GenOptions o;
  o.seed = 31;
  o.slips = 150;
  o.customers = 30;
  o.payments = 150;
  return o;
}

// Larger databases for seeds only: every record file near the length limit (256 KiB), and the
// two indexes over 64 KiB.
inline bench::GenOptions LargeOptions() {
  bench::GenOptions o = BaseOptions();
  o.slips = 500;
  o.customers = 800;
  o.payments = 2000;
  return o;
}
inline bench::GenOptions LargeIndexOptions() {
  bench::GenOptions o = BaseOptions();
  o.slips = 4200;
  o.customers = 7000;
  o.payments = 10;
  return o;
}

inline constexpr size_t kMaxLen = 256 * 1024;

// The data files a damaged-file target takes, by target name; fuzz_seeds writes one seed per
// file and option byte.
struct DamagedFileTarget {
  const char* name;
  std::vector<std::string_view> files;
  std::vector<uint8_t> options;  // option bytes worth a seed
};
inline const std::vector<DamagedFileTarget>& DamagedFileTargets() {
  static const std::vector<DamagedFileTarget> t = {
      {"fuzz_ledger", {kSeikyuu1Db, kSeikyuu2Db, kNyuukinDb}, {0, 1, 2, 7}},
      {"fuzz_statement", {kMainIdx, kSeikyuu1Db, kSeikyuu2Db, kNyuukinDb}, {0, 0x13, 0x26, 0x49, 0x8c}},
      {"fuzz_yearly", {kKokyakuDb, kKokyakuIdx, kSeikyuu1Db, kNyuukinDb}, {0, 1, 2}},
      {"fuzz_saleslist", {kMainIdx, kSeikyuu1Db, kSeikyuu2Db}, {0, 1, 2, 3}},
      {"fuzz_paymentstore", {kNyuukinDb, kSetDb}, {0, 1, 2, 0x40, 0x81}},
  };
  return t;
}

inline std::string ReadBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::filesystem::path& p, std::string_view bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) std::abort();
}

// A generated database held in memory.
struct Database {
  bench::GenStats stats;
  std::map<std::string, std::string> files;  // name -> bytes
};

inline Database Generate(const std::filesystem::path& dir, const bench::GenOptions& o) {
  Database db;
  db.stats = bench::GenerateDatabase(dir, o);
  for (const auto& [name, size] : db.stats.fileBytes) db.files[name] = ReadBytes(dir / name);
  return db;
}

// The program folder of this process, on tmpfs where there is one (the payment store syncs),
// removed at exit. The scripted dialogs answer every question Yes.
class Folder {
 public:
  static Folder& get() {
    static Folder* f = new Folder;
    return *f;
  }
  const std::filesystem::path& path() const { return dir_; }
  const Database& base() const { return base_; }
  ScriptedDialogs& boxes() { return *boxes_; }

  // Every data file as generated, the extracts and anything else a run left removed.
  void reset() {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir_, ec)) {
      const std::string n = e.path().filename().string();
      if (!e.is_directory() && !base_.files.count(n)) std::filesystem::remove(e.path(), ec);
    }
    for (const auto& [name, bytes] : base_.files) put(name, bytes);
    boxes_->clear();
  }
  // Nothing left in the folder.
  void clear() {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir_, ec)) std::filesystem::remove_all(e.path(), ec);
    boxes_->clear();
  }
  void put(std::string_view name, std::string_view bytes) const { WriteBytes(dir_ / name, bytes); }
  std::string bytes(std::string_view name) const { return ReadBytes(dir_ / name); }
  bool exists(std::string_view name) const { return std::filesystem::exists(dir_ / name); }

 private:
  Folder() {
    const std::filesystem::path shm = "/dev/shm";
    std::error_code ec;
    const auto root = std::filesystem::is_directory(shm, ec) ? shm : std::filesystem::temp_directory_path();
    dir_ = root / ("vm_fuzz_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    base_ = Generate(dir_, BaseOptions());
    SetProgramFolder(dir_);
    boxes_ = new ScriptedDialogs;
    std::atexit([] {
      std::error_code e;
      std::filesystem::remove_all(Folder::get().dir_, e);
    });
  }
  std::filesystem::path dir_;
  Database base_;
  ScriptedDialogs* boxes_ = nullptr;
};

// Splits an input of a damaged-file target and puts its bytes in place of the chosen file.
struct DamagedInput {
  std::string file;
  uint8_t options = 0;
  std::string_view bytes;
};
inline bool TakeInput(const uint8_t* data, size_t size, const char* target, DamagedInput& in) {
  if (size < 2) return false;
  for (const DamagedFileTarget& t : DamagedFileTargets()) {
    if (std::string_view(t.name) != target) continue;
    in.file = std::string(t.files[data[0] % t.files.size()]);
    in.options = data[1];
    in.bytes = std::string_view(reinterpret_cast<const char*>(data) + 2, size - 2);
    Folder& f = Folder::get();
    f.reset();
    f.put(in.file, in.bytes);
    return true;
  }
  std::abort();
}

// An input of fuzz_startup_repair: the seven data files of a program folder (kDataFiles' order),
// each there or not, the copies a cut-off session left of them, and whether the session that
// repairs them is cut off in turn. Encoded as
//   [there][end][7 x u32 length][7 x (mode, u32 length)] [the files' bytes] [the copies' own bytes]
// Bit i of `there`: file i is there; bit 7: the copies are (else none is, whatever the modes).
// Bit 0 of `end`: the start that repairs them is cut off after its repair, before it gave up the
// copies. A copy's mode % 3: 0 no copy, 1 the first `length` bytes of its file (an empty copy
// when the file is not there, as the copies stand for it), 2 bytes of its own. Lengths are cut
// to what the input holds (little-endian).
struct StartupFiles {
  static constexpr size_t kCount = std::size(kDataFiles);
  std::optional<std::string> files[kCount];
  std::optional<std::string> copies[kCount];
  bool cutOffAfterStart = false;
  bool anyCopy() const {
    return std::any_of(std::begin(copies), std::end(copies), [](const auto& c) { return c.has_value(); });
  }
};

inline StartupFiles DecodeStartupFiles(std::string_view in) {
  size_t at = 0;
  auto byte = [&]() -> uint8_t { return at < in.size() ? static_cast<uint8_t>(in[at++]) : 0; };
  auto u32 = [&] {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t{byte()} << (8 * i);
    return v;
  };
  StartupFiles f;
  constexpr size_t n = StartupFiles::kCount;
  const uint8_t there = byte();
  f.cutOffAfterStart = byte() & 1;
  uint32_t lengths[n], copyLengths[n];
  uint8_t modes[n];
  for (uint32_t& l : lengths) l = u32();
  for (size_t i = 0; i < n; ++i) {
    modes[i] = byte() % 3;
    copyLengths[i] = u32();
  }
  auto take = [&](uint32_t length) {
    const std::string_view b = in.substr(std::min(at, in.size()), length);
    at += b.size();
    return std::string(b);
  };
  for (size_t i = 0; i < n; ++i) {
    std::string b = take(lengths[i]);
    if ((there >> i) & 1) f.files[i] = std::move(b);
  }
  for (size_t i = 0; i < n; ++i) {
    if (modes[i] == 1) f.copies[i] = f.files[i] ? f.files[i]->substr(0, copyLengths[i]) : std::string();
    if (modes[i] == 2) f.copies[i] = take(copyLengths[i]);
  }
  if (!(there & 0x80))
    for (auto& c : f.copies) c.reset();
  return f;
}

// The input DecodeStartupFiles reads as `f` (a copy that begins its file is written as a prefix).
inline std::string EncodeStartupFiles(const StartupFiles& f) {
  std::string head, body, own;
  auto u32 = [&](size_t v) {
    for (int i = 0; i < 4; ++i) head += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  uint8_t there = f.anyCopy() ? 0x80 : 0;
  for (size_t i = 0; i < StartupFiles::kCount; ++i) {
    if (f.files[i]) there |= static_cast<uint8_t>(1u << i);
    u32(f.files[i] ? f.files[i]->size() : 0);
    if (f.files[i]) body += *f.files[i];
  }
  for (size_t i = 0; i < StartupFiles::kCount; ++i) {
    const std::optional<std::string>& c = f.copies[i];
    const bool prefix = c && f.files[i] && f.files[i]->compare(0, c->size(), *c) == 0;
    head += static_cast<char>(!c ? 0 : prefix ? 1 : 2);
    u32(c ? c->size() : 0);
    if (c && !prefix) own += *c;
  }
  return std::string{static_cast<char>(there), static_cast<char>(f.cutOffAfterStart)} + head + body + own;
}

// The live customer record of the base database with the code.
inline KyakuRec BaseCustomer(int32_t code) {
  const std::string& b = Folder::get().base().files.at(std::string(kKokyakuDb));
  SpanReader r(b);
  KyakuRec k, found;
  while (r.remaining() > 0 && Decode(r, k))
    if (!k.Deleted && k.K_CODE == code) found = k;
  return found;
}

// Whether the bytes of a record file end, after the records that decode whole from its start, in
// a torn tail (IsTornTail): what a walk that takes a torn tail for no record ends at after its
// reader's one message, building its figures from the whole records before it. False for a file
// of whole records, and for one whose records stop at damage.
template <class Rec>
bool EndsInTornTail(std::string_view bytes) {
  Rec r;
  size_t at = 0;
  while (at < bytes.size()) {
    const size_t n = DecodeWhole(bytes.substr(at), r);
    if (n == 0) break;
    at += n;
  }
  return at < bytes.size() && IsTornTail(bytes.substr(at), static_cast<const Rec*>(nullptr));
}

// The damaged file of an input ends in a torn tail whose reader's one message (CP932) is
// `message`.
inline bool TornTailTold(const DamagedInput& in, std::string_view message) {
  if (in.file == kNyuukinDb) return message == "Read Error(112)" && EndsInTornTail<NewkinRec>(in.bytes);
  if (in.file == kSeikyuu1Db) return message == "Read Error(102)" && EndsInTornTail<DataRec>(in.bytes);
  if (in.file == kSeikyuu2Db) return message == "Read Error(172)" && EndsInTornTail<SeqRec>(in.bytes);
  if (in.file == kKokyakuDb)
    return message == sj("読み込みができませんでした。(Error=67)") && EndsInTornTail<KyakuRec>(in.bytes);
  return false;
}

}  // namespace vm::fuzz
