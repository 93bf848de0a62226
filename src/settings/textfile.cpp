/*
 * Reads and writes whole settings files as bytes and splits or joins their lines. ReadWholeFile
 * returns nullopt for a missing file or a folder and throws SettingsIoError for every other
 * refusal or read error; the line readers build on it and on SplitLines. WriteFileReplacing writes
 * a temporary file beside the target, syncs it and renames it over the target, removing the
 * temporary file on any failure so that the old file stays in place. WriteNewFile instead creates
 * a file that must not exist yet. g_fault, set through SetReplaceFaultForTest, makes
 * WriteFileReplacing fail at a chosen step.
 */
#include "settings/textfile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/fileopen.h"
#include "platform/paths.h"
#include "platform/sjis.h"

namespace vm {

namespace {

// Read once at the start of each WriteFileReplacing call; None lets every step run for real.
ReplaceFault g_fault = ReplaceFault::None;

// What failed, told after the file's path; the system's reason follows in brackets.
constexpr const char* kCannotRead = " を読み込めません";
constexpr const char* kCannotCreateTemp = " の一時ファイルを作成できません";
constexpr const char* kCannotWrite = " に書き込めません";
constexpr const char* kCannotReplace = " を置き換えられません";
constexpr const char* kCannotCreate = " を作成できません";

std::string SysError(const char* what, const std::filesystem::path& p, const std::string& reason) {
  return FileErrorText(p, what, reason);
}

std::string SysError(const char* what, const std::filesystem::path& p, int err) {
  return SysError(what, p, SystemErrorText(err));
}

// write may take fewer bytes than asked, so this loops until all are written; EINTR retries, and
// any other error returns false with errno left for the caller's message.
bool WriteAll(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// A null error pointer drops the message; the failure still shows in the caller's return value.
void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

}  // namespace

void SetReplaceFaultForTest(ReplaceFault fault) { g_fault = fault; }

std::vector<std::string> SplitLines(std::string_view bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  size_t i = 0;
  // For "a\r\nb\n\nc" the lines are "a", "b", "" and "c"; a final line ending adds no empty line,
  // because start then equals the size.
  while (i < bytes.size()) {
    char c = bytes[i];
    if (c == '\r' || c == '\n') {
      lines.emplace_back(bytes.substr(start, i - start));
      ++i;
      if (c == '\r' && i < bytes.size() && bytes[i] == '\n') ++i;
      start = i;
    } else {
      ++i;
    }
  }
  if (start < bytes.size()) lines.emplace_back(bytes.substr(start));
  return lines;
}

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path, size_t limit, Links links) {
  std::string out;
  FileRefusal refusal = FileRefusal::None;
  int err = 0;
  if (ReadRegularFile(path, limit, out, &refusal, &err, links)) return out;
  // Only a missing file or a folder counts as "no file"; every other refusal or read error is
  // thrown, so callers never mistake an unreadable file for an absent one.
  switch (refusal) {
    case FileRefusal::Missing:
    case FileRefusal::Folder: return std::nullopt;
    case FileRefusal::Link:
    case FileRefusal::NotRegular:
    case FileRefusal::TooLarge: throw SettingsIoError(RefusedFileMessage(path, refusal));
    default: throw SettingsIoError(SysError(kCannotRead, path, err));
  }
}

std::optional<std::vector<std::string>> ReadLinesPath(const std::filesystem::path& path) {
  auto bytes = ReadWholeFile(path);
  if (!bytes) return std::nullopt;
  return SplitLines(*bytes);
}

std::optional<std::vector<std::string>> ReadLines(std::string_view sjisName) {
  return ReadLinesPath(ProgramFile(sjisName));
}

bool WriteFileReplacing(const std::filesystem::path& path, std::string_view bytes,
                        std::string* error) {
  const ReplaceFault fault = g_fault;
  // A link or a FIFO in the file's place is refused like a file that cannot be opened; the
  // rename would replace it silently.
  const FileRefusal there = EntryRefusal(path);
  if (there == FileRefusal::Link || there == FileRefusal::NotRegular) {
    SetError(error, RefusedFileMessage(path, there));
    return false;
  }
  std::filesystem::path dir = path.parent_path();
  if (dir.empty()) dir = ".";
  // The temporary file sits in the target's folder so that the rename stays on one file system;
  // mkstemp replaces the six X characters with a unique name.
  std::string tmpl = (dir / ("." + path.filename().string() + ".XXXXXX")).string();
  // The comma expression sets errno so the message below reports EACCES just as a real mkstemp
  // failure would report its own reason.
  int fd = fault == ReplaceFault::CreateTemp ? (errno = EACCES, -1) : ::mkstemp(tmpl.data());
  if (fd < 0) {
    SetError(error, SysError(kCannotCreateTemp, path, errno));
    return false;
  }
  const std::filesystem::path tmp = tmpl;
  auto fail = [&](const char* what, int err) {
    ::close(fd);
    ::unlink(tmp.c_str());
    SetError(error, SysError(what, path, err));
    return false;
  };

  // Keep the old file's permissions; a new file gets the usual ones.
  struct stat old{};
  // Links were refused above, so lstat reads the file's own mode; the 07777 mask keeps the
  // permission and special bits, and a missing file gets 0644.
  mode_t mode = ::lstat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
  ::fchmod(fd, mode);

  if (fault == ReplaceFault::Write) {
    // Half the bytes are written first, so the temporary file holds partial contents before it is
    // removed.
    WriteAll(fd, bytes.substr(0, bytes.size() / 2));
    return fail(kCannotWrite, ENOSPC);
  }
  if (!WriteAll(fd, bytes)) return fail(kCannotWrite, errno);
  // Syncing before the rename puts the new contents on disk before they take the file's name.
  if (fault == ReplaceFault::Sync || ::fsync(fd) != 0)
    return fail(kCannotWrite, fault == ReplaceFault::Sync ? EIO : errno);
  // The fail lambda is not used here because it would close the descriptor a second time.
  if (::close(fd) != 0) {
    int err = errno;
    ::unlink(tmp.c_str());
    SetError(error, SysError(kCannotWrite, path, err));
    return false;
  }
  if (fault == ReplaceFault::Rename || ::rename(tmp.c_str(), path.c_str()) != 0) {
    int err = fault == ReplaceFault::Rename ? EACCES : errno;
    ::unlink(tmp.c_str());
    SetError(error, SysError(kCannotReplace, path, err));
    return false;
  }
  // Make the rename itself durable; a failure here no longer endangers the old contents.
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

bool WriteNewFile(const std::filesystem::path& path, std::string_view bytes, std::string* error) {
  // O_EXCL makes an existing file a failure; a refusal is reported by its own text and a system
  // failure by the errno text.
  const OpenedFile f = OpenRegularFile(path, O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (!f) {
    SetError(error, SysError(kCannotCreate, path,
                             f.refusal == FileRefusal::Failed ? SystemErrorText(f.err) : RefusalText(f.refusal)));
    return false;
  }
  int err = WriteAll(f.fd, bytes) ? 0 : errno;
  // A close error is recorded only when the writes succeeded, so the first error is the one
  // reported.
  if (::close(f.fd) != 0 && err == 0) err = errno;
  if (err == 0) return true;
  ::unlink(path.c_str());
  SetError(error, SysError(kCannotWrite, path, err));
  return false;
}

bool WriteLinesPath(const std::filesystem::path& path, const std::vector<std::string>& lines,
                    std::string* error) {
  std::string bytes;
  size_t total = 0;
  // Every line, the last one included, ends with CR LF, so each line adds two bytes to the
  // reserved size.
  for (const auto& l : lines) total += l.size() + 2;
  bytes.reserve(total);
  for (const auto& l : lines) {
    bytes += l;
    bytes += "\r\n";
  }
  return WriteFileReplacing(path, bytes, error);
}

bool WriteLines(std::string_view sjisName, const std::vector<std::string>& lines,
                std::string* error) {
  return WriteLinesPath(ProgramFile(sjisName), lines, error);
}

}  // namespace vm
