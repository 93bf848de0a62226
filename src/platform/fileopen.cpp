#include "platform/fileopen.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QImage>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/paths.h"
#include "platform/sjis.h"

namespace vm {

namespace {

FileRefusal RefusalOf(const struct stat& st) {
  if (S_ISREG(st.st_mode)) return FileRefusal::None;
  if (S_ISLNK(st.st_mode)) return FileRefusal::Link;
  if (S_ISDIR(st.st_mode)) return FileRefusal::Folder;
  return FileRefusal::NotRegular;
}

OpenedFile Refused(FileRefusal r, int err = 0) {
  OpenedFile f;
  f.refusal = r;
  f.err = err;
  return f;
}

}  // namespace

FileRefusal EntryRefusal(const std::filesystem::path& path, Links links, int* err) {
  struct stat st {};
  const int rc = links == Links::Follow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
  if (rc != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return FileRefusal::Missing;
    if (err) *err = errno;
    return FileRefusal::Failed;
  }
  return RefusalOf(st);
}

OpenedFile OpenRegularFile(const std::filesystem::path& path, int flags, mode_t mode, Links links) {
  // Look first: a device is not even opened, since an open alone can act on one.
  int err = 0;
  const FileRefusal there = EntryRefusal(path, links, &err);
  if (there == FileRefusal::Failed) return Refused(there, err);
  if (there != FileRefusal::None && !(there == FileRefusal::Missing && (flags & O_CREAT)))
    return Refused(there);

  // O_NONBLOCK: what stands there may have changed since the look, and an open of a FIFO
  // without a writer would wait for one for good.
  int all = flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  if (links == Links::Refuse) all |= O_NOFOLLOW;
  int fd;
  do {
    fd = ::open(path.c_str(), all, mode);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    const int e = errno;
    switch (e) {
      case ELOOP: return Refused(links == Links::Refuse ? FileRefusal::Link : FileRefusal::Failed, e);
      case EISDIR: return Refused(FileRefusal::Folder);
      case ENXIO: return Refused(FileRefusal::NotRegular);  // a FIFO without a reader
      case ENOENT:
      case ENOTDIR: return Refused(FileRefusal::Missing);
      default: return Refused(FileRefusal::Failed, e);
    }
  }
  // What was opened is what counts.
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int e = errno;
    ::close(fd);
    return Refused(FileRefusal::Failed, e);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return Refused(RefusalOf(st));
  }
  const int fl = ::fcntl(fd, F_GETFL);
  if (fl < 0 || ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0) {
    const int e = errno;
    ::close(fd);
    return Refused(FileRefusal::Failed, e);
  }
  OpenedFile f;
  f.fd = fd;
  f.size = static_cast<int64_t>(st.st_size);
  return f;
}

bool ReadRegularFile(const std::filesystem::path& path, size_t limit, std::string& out,
                     FileRefusal* refusal, int* err, Links links) {
  auto fail = [&](FileRefusal r, int e) {
    if (refusal) *refusal = r;
    if (err) *err = e;
    return false;
  };
  out.clear();
  OpenedFile f = OpenRegularFile(path, O_RDONLY, 0, links);
  if (!f) return fail(f.refusal, f.err);
  if (static_cast<uint64_t>(f.size) > limit) {
    ::close(f.fd);
    return fail(FileRefusal::TooLarge, 0);
  }
  out.reserve(static_cast<size_t>(f.size));
  // The size may change while it is read: never take more than the limit.
  char buf[65536];
  for (;;) {
    const size_t want = std::min(sizeof buf, limit - out.size() + 1);
    const ssize_t n = ::read(f.fd, buf, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int e = errno;
      ::close(f.fd);
      out.clear();
      return fail(FileRefusal::Failed, e);
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
    if (out.size() > limit) {
      ::close(f.fd);
      out.clear();
      return fail(FileRefusal::TooLarge, 0);
    }
  }
  ::close(f.fd);
  if (refusal) *refusal = FileRefusal::None;
  return true;
}

std::FILE* OpenFileForWriting(const std::filesystem::path& path, std::string* error) {
  const OpenedFile f = OpenRegularFile(path, O_WRONLY | O_CREAT | O_TRUNC);
  if (!f) {
    if (error) *error = RefusalText(f.refusal, f.err);
    return nullptr;
  }
  std::FILE* out = ::fdopen(f.fd, "wb");
  if (!out) {
    if (error) *error = std::strerror(errno);
    ::close(f.fd);
  }
  return out;
}

std::string RefusalText(FileRefusal refusal, int err) {
  switch (refusal) {
    case FileRefusal::None: return {};
    case FileRefusal::Missing: return "no such file";
    case FileRefusal::Folder: return "is a folder";
    case FileRefusal::Link: return "is a symbolic link";
    case FileRefusal::NotRegular: return "not a regular file";
    case FileRefusal::TooLarge: return "too large";
    case FileRefusal::Failed: break;
  }
  return err != 0 ? std::strerror(err) : "cannot open";
}

std::string RefusedFileMessage(const std::filesystem::path& path, FileRefusal refusal) {
  const std::string name = sj("[ ") + PathToSjis(path) + sj(" ]") + "\r\n";
  switch (refusal) {
    case FileRefusal::Link:
      return name + sj("はシンボリックリンクのため開けません。") + "\r\n" + "Open Error(881)";
    case FileRefusal::TooLarge:
      return name + sj("は大きすぎるため、壊れたファイルとみなして読み込みません。ファイルはそのまま残します。") +
             "\r\n" + "Read Error(883)";
    case FileRefusal::Folder:
    case FileRefusal::NotRegular:
      return name + sj("は通常のファイルではない（FIFO・デバイス・フォルダ等）ため開けません。") + "\r\n" +
             "Open Error(882)";
    case FileRefusal::None:
    case FileRefusal::Missing:
    case FileRefusal::Failed: break;
  }
  return name + sj("を開けません。") + "\r\n" + "Open Error(880)";
}

QImage LoadImageFile(const std::filesystem::path& path) {
  std::string bytes;
  if (!ReadRegularFile(path, kImageFileLimit, bytes, nullptr, nullptr, Links::Follow)) return {};
  QImage img;
  img.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()));
  return img;
}

}  // namespace vm
