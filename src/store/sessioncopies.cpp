#include "store/sessioncopies.h"

#include <QDateTime>
#include <QFileInfo>
#include <QString>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/datetime.h"
#include "platform/filestream.h"
#include "platform/paths.h"
#include "platform/sjis.h"

namespace vm {

namespace {

bool g_made = false;

// Copies one file; the source is read without a lock because the main window may hold it.
bool CopyOne(const std::string& name) {
  const auto from = ProgramFile(name);
  const auto to = ProgramFile("_" + name);
  auto src = FileStream::open(from, OpenMode::ReadShared);
  if (!src) return false;
  auto dst = FileStream::open(to, OpenMode::Create);
  if (!dst) return false;
  std::vector<char> buf(1 << 16);
  bool ok = true;
  for (;;) {
    const size_t n = src->read(buf.data(), buf.size());
    if (n == 0) break;
    if (!dst->write(buf.data(), n)) {
      ok = false;
      break;
    }
  }
  ok = ok && dst->position() == src->size() && dst->sync();
  dst.reset();
  if (!ok) {
    std::error_code ec;
    std::filesystem::remove(to, ec);
  }
  return ok;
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
  return ok;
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
  for (const char* name : kDataFiles) {
    std::error_code ec;
    if (!std::filesystem::exists(ProgramFile(name), ec)) continue;
    if (!CopyOne(name)) {
      if (error) *error = sj("_") + name + sj(" を作成できませんでした。Error(995)");
      return false;
    }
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

void ResetUnderscoreCopies() { g_made = false; }

}  // namespace vm
