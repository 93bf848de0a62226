#include "store/sessioncopies.h"

#include <unistd.h>

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QString>
#include <algorithm>
#include <filesystem>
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

namespace vm {

namespace {

bool g_made = false;
// The time under which this start kept an earlier session's copies.
std::string g_keptStamp;

// The coded message for a file of the copy that failed: its own when it is refused for what
// stands in its place.
std::string CopyFailure(const std::string& name, const char* utf8Reason) {
  if (const FileRefusal there = RefusedDataFile(name); there != FileRefusal::None)
    return RefusedFileMessage(ProgramFile(name), there);
  return name + sj(utf8Reason);
}

// Copies one file; the source is read without a lock because the main window may hold it.
// Empty when done, else the message naming the file that failed.
std::string CopyOne(const std::string& name) {
  const std::string copy = "_" + name;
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
    error = copy + sj(" を作成できませんでした。Error(995)");
  dst.reset();
  if (!error.empty()) {
    std::error_code ec;
    std::filesystem::remove(to, ec);
  }
  return error;
}

// "yyyyMMddhhnnss" naming a real moment.
bool IsStamp(std::string_view s) {
  if (s.size() != 14 || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  auto field = [&s](size_t at, size_t n) { return std::stoi(std::string(s.substr(at, n))); };
  return QDate::isValid(field(0, 4), field(4, 2), field(6, 2)) && field(8, 2) < 24 && field(10, 2) < 60 &&
         field(12, 2) < 60;
}

}  // namespace

bool KeepEarlierUnderscoreCopies() {
  if (g_made) return true;
  std::vector<std::string> left;
  QDateTime oldest;
  for (const char* name : kDataFiles) {
    const std::string copy = std::string("_") + name;
    const QFileInfo info(QString::fromStdString(ProgramFile(copy).string()));
    if (!info.exists()) continue;
    left.push_back(copy);
    const QDateTime made = info.lastModified();
    if (!oldest.isValid() || made < oldest) oldest = made;
  }
  if (left.empty()) return true;
  // One time for the whole set, so the copies of one session stay together.
  DateTime stamp = fromQDateTime(oldest);
  auto target = [&](const std::string& copy) { return ProgramFile(FormatDateTime("yyyyMMddhhnnss", stamp) + copy); };
  for (int tries = 0;; ++tries) {
    std::error_code ec;
    bool free = true;
    for (const std::string& copy : left) free = free && !std::filesystem::exists(target(copy), ec);
    if (free) break;
    if (tries == 1000) return false;
    stamp += 1.0 / 86400.0;
  }
  bool ok = true;
  for (const std::string& copy : left) {
    std::error_code ec;
    std::filesystem::rename(ProgramFile(copy), target(copy), ec);
    if (ec) ok = false;
  }
  g_keptStamp = FormatDateTime("yyyyMMddhhnnss", stamp);
  return ok;
}

void RemoveOldSessionSets() {
  // Stamp -> its files, oldest first.
  std::map<std::string, std::vector<std::filesystem::path>> sets;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(ProgramFolder(), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string file = it->path().filename().string();
    if (file.size() < 16 || file[14] != '_' || !IsStamp(std::string_view(file).substr(0, 14))) continue;
    const std::string_view data = std::string_view(file).substr(15);
    if (std::none_of(std::begin(kDataFiles), std::end(kDataFiles), [&](const char* n) { return data == n; }))
      continue;
    std::error_code sec;
    if (it->symlink_status(sec).type() != std::filesystem::file_type::regular) continue;
    sets[file.substr(0, 14)].push_back(it->path());
  }
  std::vector<std::string> order;
  for (const auto& [stamp, files] : sets)
    if (stamp != g_keptStamp) order.push_back(stamp);
  // The set this start kept is the latest session's, whatever the clock said then.
  if (sets.count(g_keptStamp)) order.push_back(g_keptStamp);
  if (order.size() <= kKeptSessionSets) return;
  order.resize(order.size() - kKeptSessionSets);
  for (const std::string& stamp : order)
    for (const auto& f : sets[stamp]) ::unlink(f.c_str());  // never a folder, never a link's target
}

bool UnderscoreCopiesMade() { return g_made; }

bool MakeUnderscoreCopies(std::string* error) {
  if (g_made) return true;
  if (!KeepEarlierUnderscoreCopies()) {
    for (const char* name : kDataFiles) {
      std::error_code ec;
      if (std::filesystem::exists(ProgramFile(std::string("_") + name), ec)) {
        if (error) *error = sj("_") + name + sj(" を作成できませんでした。Error(995)");
        return false;
      }
    }
  }
  std::vector<std::string> made;
  for (const char* name : kDataFiles) {
    std::error_code ec;
    if (!std::filesystem::exists(ProgramFile(name), ec)) continue;
    if (std::string failed = CopyOne(name); !failed.empty()) {
      // A part of a set is no state to restore; left behind, the next start would keep it.
      for (const std::string& copy : made) std::filesystem::remove(ProgramFile(copy), ec);
      if (error) *error = std::move(failed);
      return false;
    }
    made.push_back(std::string("_") + name);
  }
  g_made = true;
  return true;
}

void RemoveUnderscoreCopies() {
  for (const char* name : kDataFiles) {
    std::error_code ec;
    std::filesystem::remove(ProgramFile(std::string("_") + name), ec);
  }
}

void ResetUnderscoreCopies() {
  g_made = false;
  g_keptStamp.clear();
}

}  // namespace vm
