/*
 * Copies each data file that exists to an underscore-prefixed name in the program folder, in 64
 * KiB blocks, and removes those copies on request. A flag at file scope lets the copies be made
 * once until it is reset. A failed copy leaves the flag unset, so the next call starts again from
 * the first file.
 */
#include "slipentry/sessioncopies.h"

#include <filesystem>
#include <system_error>
#include <vector>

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
  // A copy counts only when every write succeeded, its length equals the source size, and sync
  // succeeds. Otherwise the partial file is removed.
  ok = ok && dst->position() == src->size() && dst->sync();
  dst.reset();
  if (!ok) {
    std::error_code ec;
    std::filesystem::remove(to, ec);
  }
  return ok;
}

}  // namespace

bool MakeUnderscoreCopies(std::string* error) {
  if (g_made) return true;
  for (const char* name : kDataFiles) {
    std::error_code ec;
    // A file that does not exist is skipped rather than treated as an error.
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
