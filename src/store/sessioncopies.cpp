#include "store/sessioncopies.h"

#include <unistd.h>

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QString>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/datetime.h"
#include "platform/filestream.h"
#include "platform/paths.h"
#include "platform/sjis.h"
#include "store/datastore.h"
#include "store/records.h"

namespace vm {

namespace {

bool g_made = false;
UnderscoreCopyingWatch g_watch;
// The time under which this start kept an earlier session's copies.
std::string g_keptStamp;
// The time under which this start kept the files as the repair found them.
std::string g_foundStamp;
int g_givingUpCut = -1;
std::function<void()> g_atGivingUpCut;

// False once a test's cut is reached: the removal or rename is left undone, as after a crash.
bool GiveUpOne() {
  if (g_givingUpCut < 0) return true;
  if (g_givingUpCut == 0) {
    if (g_atGivingUpCut) std::exchange(g_atGivingUpCut, {})();
    return false;
  }
  --g_givingUpCut;
  return true;
}

// The coded message for a file of the copy that failed: its own when it is refused for what
// stands in its place.
std::string CopyFailure(const std::string& name, const char* utf8Reason) {
  if (const FileRefusal there = RefusedDataFile(name); there != FileRefusal::None)
    return RefusedFileMessage(ProgramFile(name), there);
  return name + sj(utf8Reason);
}

// Copies one file to `copy`; the source is read without a lock because the main window may hold
// it. Empty when done, else the message naming the file that failed.
std::string CopyOne(const std::string& name, const std::string& copy) {
  const auto to = ProgramFile(copy);
  auto src = FileStream::open(ProgramFile(name), OpenMode::ReadShared);
  if (!src) return CopyFailure(name, " をコピーできませんでした。Error(995)");
  auto dst = FileStream::open(to, OpenMode::Create);
  if (!dst) return CopyFailure(copy, " を作成できませんでした。Error(995)");
  std::vector<char> buf(1 << 16);
  bool written = true;
  for (;;) {
    const size_t n = src->read(buf.data(), buf.size());
    if (n == 0) break;
    if (!dst->write(buf.data(), n)) {
      written = false;
      break;
    }
  }
  const bool whole = written && dst->position() == src->size();
  std::string error;
  if (!whole && written)
    error = name + sj(" をコピーできませんでした。Error(995)");
  else if (!whole || !dst->sync())
    error = copy + sj(" を作成できませんでした。") + FullDiskNote(*dst) + sj("Error(995)");
  dst.reset();
  if (!error.empty()) {
    std::error_code ec;
    std::filesystem::remove(to, ec);
  }
  return error;
}

// An empty copy stands for a data file that is not there: the set names all seven, so a set
// without one of them is one taken or given up only in part (or left by an earlier version).
std::string MakeStandIn(const std::string& copy) {
  auto dst = FileStream::open(ProgramFile(copy), OpenMode::Create);
  if (!dst) return CopyFailure(copy, " を作成できませんでした。Error(995)");
  if (dst->sync()) return {};
  std::string error = copy + sj(" を作成できませんでした。") + FullDiskNote(*dst) + sj("Error(995)");
  dst.reset();
  std::error_code ec;
  std::filesystem::remove(ProgramFile(copy), ec);
  return error;
}

// Copies each of the seven data files to prefix + its name, an empty copy standing for one that
// is not there, set.db last; all or none: what was made of the set is removed again when a copy
// fails. Empty when done, else the message naming the file that failed.
std::string CopyDataFiles(const std::string& prefix) {
  std::vector<std::string> made;
  for (const char* name : kDataFiles) {
    std::error_code ec;
    const bool there = std::filesystem::exists(std::filesystem::symlink_status(ProgramFile(name), ec));
    const std::string copy = prefix + name;
    if (std::string failed = there ? CopyOne(name, copy) : MakeStandIn(copy); !failed.empty()) {
      for (const std::string& m : made) std::filesystem::remove(ProgramFile(m), ec);
      return failed;
    }
    made.push_back(copy);
  }
  return {};
}

// "yyyyMMddhhnnss" naming a real moment.
bool IsStamp(std::string_view s) {
  if (s.size() != 14 || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  auto field = [&s](size_t at, size_t n) { return std::stoi(std::string(s.substr(at, n))); };
  return QDate::isValid(field(0, 4), field(4, 2), field(6, 2)) && field(8, 2) < 24 && field(10, 2) < 60 &&
         field(12, 2) < 60;
}

// The first "yyyyMMddhhnnss" from `stamp` on, a second at a time, under which none of `names`
// is taken: one time for a whole set, so the files of one set stay together. Empty when none is
// free within 1000 seconds.
std::string FreeStamp(DateTime stamp, const std::vector<std::string>& names) {
  for (int tries = 0; tries <= 1000; ++tries, stamp += 1.0 / 86400.0) {
    const std::string s = FormatDateTime("yyyyMMddhhnnss", stamp);
    std::error_code ec;
    if (std::none_of(names.begin(), names.end(),
                     [&](const std::string& n) { return std::filesystem::exists(ProgramFile(s + n), ec); }))
      return s;
  }
  return {};
}

// A set is given up in the reverse order of taking: set.db first. (Not std::views::reverse:
// clang cannot build it over libstdc++ 12's ranges.)
std::vector<const char*> GivenUpOrder() { return {std::rbegin(kDataFiles), std::rend(kDataFiles)}; }

}  // namespace

bool MissingCopyStandsForEmpty(std::string_view name) {
  // Only a name told missing: one that cannot be looked at may be there.
  std::error_code ec;
  for (const std::string& n : {std::string(name), "_" + std::string(name)})
    if (std::filesystem::symlink_status(ProgramFile(n), ec).type() != std::filesystem::file_type::not_found)
      return false;
  return true;
}

CopySet LeftCopySet() {
  size_t there = 0, standIns = 0;
  bool setDb = false;
  for (const char* name : kDataFiles) {
    std::error_code ec;
    const auto st = std::filesystem::symlink_status(ProgramFile(std::string("_") + name), ec);
    if (!std::filesystem::exists(st)) {
      if (MissingCopyStandsForEmpty(name)) ++standIns;
      continue;
    }
    ++there;
    // A link, folder or FIFO under a copy's name is no copy the program took.
    if (!std::filesystem::is_regular_file(st)) return CopySet::Partial;
    if (name == kSetDb) {
      // Empty where set.db was not there yet; else as long as set.db, whose length never changes:
      // a shorter one was cut off while it was copied.
      const auto length = std::filesystem::file_size(ProgramFile(std::string("_") + name), ec);
      setDb = !ec && (length == 0 || length == std::filesystem::file_size(ProgramFile(name), ec));
    }
  }
  if (there == 0) return CopySet::None;
  if (!setDb) return CopySet::CutOff;
  return there + standIns == std::size(kDataFiles) ? CopySet::Whole : CopySet::Partial;
}

bool KeepEarlierUnderscoreCopies(const std::function<void(const std::string&)>& before) {
  if (g_made) return true;
  std::vector<std::string> left;
  QDateTime oldest;
  for (const char* name : GivenUpOrder()) {
    const std::string copy = std::string("_") + name;
    const QFileInfo info(QString::fromStdString(ProgramFile(copy).string()));
    if (!info.exists()) continue;
    left.push_back(copy);
    const QDateTime made = info.lastModified();
    if (!oldest.isValid() || made < oldest) oldest = made;
  }
  if (left.empty()) return true;
  const std::string stamp = FreeStamp(fromQDateTime(oldest), left);
  if (stamp.empty()) return false;
  if (before) before(stamp);
  bool ok = true;
  for (const std::string& copy : left) {
    if (!GiveUpOne()) return false;
    std::error_code ec;
    std::filesystem::rename(ProgramFile(copy), ProgramFile(stamp + copy), ec);
    if (ec) ok = false;
  }
  g_keptStamp = stamp;
  return ok;
}

std::string KeepFilesAsFound(std::string* error) {
  std::vector<std::string> names;
  for (const char* name : kDataFiles) names.push_back(std::string("_") + name);
  const std::string stamp = FreeStamp(Now(), names);
  if (stamp.empty()) {
    if (error) *error = sj("保存用のファイル名が決まりませんでした。Error(995)");
    return {};
  }
  if (std::string failed = CopyDataFiles(stamp + "_"); !failed.empty()) {
    if (error) *error = std::move(failed);
    return {};
  }
  g_foundStamp = stamp;
  return stamp;
}

std::vector<std::string> WholeKeptSets() {
  std::map<std::string, size_t, std::greater<>> files;  // stamp -> its copies, latest first
  std::error_code ec;
  for (std::filesystem::directory_iterator it(ProgramFolder(), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string file = it->path().filename().string();
    if (file.size() < 16 || file[14] != '_' || !IsStamp(std::string_view(file).substr(0, 14))) continue;
    const std::string_view data = std::string_view(file).substr(15);
    std::error_code sec;
    if (std::any_of(std::begin(kDataFiles), std::end(kDataFiles), [&](const char* n) { return data == n; }) &&
        it->symlink_status(sec).type() == std::filesystem::file_type::regular)
      ++files[file.substr(0, 14)];
  }
  std::vector<std::string> out;
  for (const auto& [stamp, n] : files)
    if (n == std::size(kDataFiles)) out.push_back(stamp);
  return out;
}

void TakeKeptSetAsFound(const std::string& stamp) { g_foundStamp = stamp; }

void RemoveOldSessionSets() {
  // A set holds its set.db, taken last, once it was kept whole.
  struct Set {
    std::vector<std::filesystem::path> files;
    bool whole = false;
  };
  // Stamp -> its set, oldest first.
  std::map<std::string, Set> sets;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(ProgramFolder(), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string file = it->path().filename().string();
    if (file.size() < 16 || file[14] != '_' || !IsStamp(std::string_view(file).substr(0, 14))) continue;
    const std::string_view data = std::string_view(file).substr(15);
    if (std::none_of(std::begin(kDataFiles), std::end(kDataFiles), [&](const char* n) { return data == n; }))
      continue;
    std::error_code sec;
    if (it->symlink_status(sec).type() != std::filesystem::file_type::regular) continue;
    Set& set = sets[file.substr(0, 14)];
    set.files.push_back(it->path());
    if (data == kSetDb) set.whole = it->file_size(sec) == kSetRecSize && !sec;
  }
  std::vector<std::string> order;
  for (const auto& [stamp, set] : sets)
    if (stamp != g_keptStamp && stamp != g_foundStamp) order.push_back(stamp);
  // The sets this start kept are the latest, whatever the clock said when the earlier ones were
  // made.
  if (sets.count(g_keptStamp)) order.push_back(g_keptStamp);
  if (sets.count(g_foundStamp) && g_foundStamp != g_keptStamp) order.push_back(g_foundStamp);
  // A set cut off while it was kept is never counted among the latest, and goes with the sets
  // before them.
  size_t kept = 0, first = 0;  // the sets before `first` go
  for (size_t i = order.size(); i-- > 0 && kept < kKeptSessionSets;)
    if (sets[order[i]].whole && ++kept == kKeptSessionSets) first = i;
  for (size_t i = 0; i < first; ++i)
    for (const auto& f : sets[order[i]].files) ::unlink(f.c_str());  // never a folder, never a link's target
}

bool UnderscoreCopiesMade() { return g_made; }

void SetUnderscoreCopyingWatch(UnderscoreCopyingWatch watch) { g_watch = std::move(watch); }

bool MakeUnderscoreCopies(std::string* error) {
  if (g_made) return true;
  const std::shared_ptr<void> watching = g_watch ? g_watch() : nullptr;
  if (!KeepEarlierUnderscoreCopies()) {
    for (const char* name : kDataFiles) {
      std::error_code ec;
      if (std::filesystem::exists(ProgramFile(std::string("_") + name), ec)) {
        if (error) *error = sj("_") + name + sj(" を作成できませんでした。Error(995)");
        return false;
      }
    }
  }
  // A part of a set is no state to restore; left behind, the next start would keep it.
  if (std::string failed = CopyDataFiles("_"); !failed.empty()) {
    if (error) *error = std::move(failed);
    return false;
  }
  g_made = true;
  return true;
}

void RemoveUnderscoreCopies() {
  for (const char* name : GivenUpOrder()) {
    if (!GiveUpOne()) return;
    std::error_code ec;
    std::filesystem::remove(ProgramFile(std::string("_") + name), ec);
  }
}

void ResetUnderscoreCopies() {
  g_made = false;
  g_keptStamp.clear();
  g_foundStamp.clear();
}

}  // namespace vm

namespace vm::testing {

void SetGivingUpCut(int done, std::function<void()> atCut) {
  g_givingUpCut = done;
  g_atGivingUpCut = std::move(atCut);
}

}  // namespace vm::testing
