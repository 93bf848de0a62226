/*
 * Opens, reads and writes files so that only a regular file is handed out: what stands at the name
 * is checked before the open, and the descriptor is checked after it. OpenAt does the work both
 * for paths (relative to AT_FDCWD) and for names inside a HeldFolder (relative to its descriptor,
 * links always refused). ReadOpened and StreamForWriting take the OpenedFile it returns and become
 * responsible for closing the descriptor. OpenFolder builds the HeldFolder. RefusalText,
 * SystemErrorText and RefusedFileMessage turn refusals and errno values into CP932 text.
 */
#include "platform/fileopen.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QImage>
#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/paths.h"
#include "platform/sjis.h"

namespace vm {

namespace {

// A Link result can only come from a stat that did not follow links.
FileRefusal RefusalOf(const struct stat& st) {
  if (S_ISREG(st.st_mode)) return FileRefusal::None;
  if (S_ISLNK(st.st_mode)) return FileRefusal::Link;
  if (S_ISDIR(st.st_mode)) return FileRefusal::Folder;
  return FileRefusal::NotRegular;
}

// fd stays -1, so the result tests false; err is 0 unless the system gave a reason.
OpenedFile Refused(FileRefusal r, int err = 0) {
  OpenedFile f;
  f.refusal = r;
  f.err = err;
  return f;
}

}  // namespace

namespace {

// What stands at name in the folder dirfd (AT_FDCWD: name is a path).
FileRefusal EntryAt(int dirfd, const char* name, Links links, int* err) {
  struct stat st {};
  // With Refuse, AT_SYMLINK_NOFOLLOW makes a link report itself rather than its target.
  if (::fstatat(dirfd, name, &st, links == Links::Follow ? 0 : AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return FileRefusal::Missing;
    if (err) *err = errno;
    return FileRefusal::Failed;
  }
  return RefusalOf(st);
}

OpenedFile OpenAt(int dirfd, const char* name, int flags, mode_t mode, Links links) {
  // Look first: a device is not even opened, since an open alone can act on one.
  int err = 0;
  const FileRefusal there = EntryAt(dirfd, name, links, &err);
  if (there == FileRefusal::Failed) return Refused(there, err);
  // A missing name goes on only when O_CREAT asks to create it: O_WRONLY|O_CREAT on an absent name
  // proceeds, while O_RDONLY returns Missing.
  if (there != FileRefusal::None && !(there == FileRefusal::Missing && (flags & O_CREAT)))
    return Refused(there);

  // O_NONBLOCK: what stands there may have changed since the look, and an open of a FIFO
  // without a writer would wait for one for good.
  int all = flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  if (links == Links::Refuse) all |= O_NOFOLLOW;
  int fd;
  do {
    fd = ::openat(dirfd, name, all, mode);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    const int e = errno;
    switch (e) {
      // With O_NOFOLLOW, ELOOP means the name is a link; under Follow it is a loop of links, so
      // the result is Failed with the errno.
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
  // The entry can be swapped between the look and the open, so the opened object is judged again
  // by its own type.
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return Refused(RefusalOf(st));
  }
  const int fl = ::fcntl(fd, F_GETFL);
  // O_NONBLOCK is cleared so the caller's reads and writes block normally; if that fails, the
  // descriptor is closed, not returned half set up.
  if (fl < 0 || ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0) {
    const int e = errno;
    ::close(fd);
    return Refused(FileRefusal::Failed, e);
  }
  OpenedFile f;
  f.fd = fd;
  // ReadOpened uses this size for its first limit check and its reserve.
  f.size = static_cast<int64_t>(st.st_size);
  return f;
}

// Reads the whole of an opened file (closing it), at most limit bytes.
bool ReadOpened(OpenedFile f, size_t limit, std::string& out, FileRefusal* refusal, int* err) {
  auto fail = [&](FileRefusal r, int e) {
    if (refusal) *refusal = r;
    if (err) *err = e;
    return false;
  };
  out.clear();
  // A refused open passes its refusal and err through; no descriptor is open, so nothing is
  // closed.
  if (!f) return fail(f.refusal, f.err);
  // If the size at open is already over the limit, nothing is read: limit 100 and size 150 gives
  // TooLarge with out empty.
  if (static_cast<uint64_t>(f.size) > limit) {
    ::close(f.fd);
    return fail(FileRefusal::TooLarge, 0);
  }
  out.reserve(static_cast<size_t>(f.size));
  // The size may change while it is read: never take more than the limit.
  char buf[65536];
  for (;;) {
    // At most one byte past the remaining room is asked for, so growth past the limit is seen with
    // little over-read. With limit 100 and 100 bytes held, want is 1; any byte read makes 101 and
    // gives TooLarge.
    const size_t want = std::min(sizeof buf, limit - out.size() + 1);
    const ssize_t n = ::read(f.fd, buf, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int e = errno;
      ::close(f.fd);
      // Out is emptied on every failure, so a caller never sees partial contents.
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
  // *err is left untouched on success.
  if (refusal) *refusal = FileRefusal::None;
  return true;
}

std::FILE* StreamForWriting(const OpenedFile& f, std::string* error) {
  if (!f) {
    if (error) *error = RefusalText(f.refusal, f.err);
    return nullptr;
  }
  // On success the stream owns the descriptor and fclose closes it; on failure it is closed here.
  std::FILE* out = ::fdopen(f.fd, "wb");
  if (!out) {
    if (error) *error = SystemErrorText(errno);
    ::close(f.fd);
  }
  return out;
}

// One name of a held folder: no folder part, nothing that leaves the folder.
bool IsSingleName(const std::filesystem::path& name) {
  const std::string& n = name.native();
  // Rejecting empty names, "." and ".." and any slash keeps openat, unlinkat and renameat inside
  // the held folder.
  return !n.empty() && n != "." && n != ".." && n.find('/') == std::string::npos;
}

}  // namespace

FileRefusal EntryRefusal(const std::filesystem::path& path, Links links, int* err) {
  // AT_FDCWD resolves a relative path against the current working directory.
  return EntryAt(AT_FDCWD, path.c_str(), links, err);
}

OpenedFile OpenRegularFile(const std::filesystem::path& path, int flags, mode_t mode, Links links) {
  return OpenAt(AT_FDCWD, path.c_str(), flags, mode, links);
}

HeldFolder::~HeldFolder() {
  if (fd_ >= 0) ::close(fd_);
}

// The moved-from object keeps fd -1, so only one destructor ever closes the descriptor.
HeldFolder::HeldFolder(HeldFolder&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      path_(std::move(other.path_)),
      refusal_(other.refusal_),
      err_(other.err_) {}

HeldFolder& HeldFolder::operator=(HeldFolder&& other) noexcept {
  if (this != &other) {
    // The self-assignment check keeps this from closing the descriptor it is about to take.
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
    refusal_ = other.refusal_;
    err_ = other.err_;
  }
  return *this;
}

std::string HeldFolder::RefusedMessage() const { return RefusedFileMessage(path_, refusal_, err_); }

OpenedFile HeldFolder::open(const std::filesystem::path& name, int flags, mode_t mode) const {
  // An unopened folder gives Failed with EBADF, and a name that is not single gives Failed with
  // EINVAL.
  if (fd_ < 0) return Refused(FileRefusal::Failed, EBADF);
  if (!IsSingleName(name)) return Refused(FileRefusal::Failed, EINVAL);
  return OpenAt(fd_, name.c_str(), flags, mode, Links::Refuse);
}

bool HeldFolder::remove(const std::filesystem::path& name) const {
  // False on any failed check or call; errno is not reported.
  return fd_ >= 0 && IsSingleName(name) && ::unlinkat(fd_, name.c_str(), 0) == 0;
}

bool HeldFolder::rename(const std::filesystem::path& from, const std::filesystem::path& to) const {
  return fd_ >= 0 && IsSingleName(from) && IsSingleName(to) &&
         ::renameat(fd_, from.c_str(), fd_, to.c_str()) == 0;
}

HeldFolder OpenFolder(const std::filesystem::path& dir, bool create, Links links) {
  HeldFolder f;
  f.path_ = dir;
  std::filesystem::path normal = dir.lexically_normal();
  // A trailing slash leaves an empty filename: "a/b/" becomes "a/b", so the last name is "b".
  if (!normal.has_filename() && normal.has_parent_path()) normal = normal.parent_path();
  int parent = AT_FDCWD;
  std::string name = normal.native();
  // When refusing links, the parent is opened and the last name is opened from it with O_NOFOLLOW.
  // Otherwise, as with Follow or a path like "/", the whole path is opened from the current
  // directory.
  if (links == Links::Refuse && IsSingleName(normal.filename())) {
    // Only the last name is the program's own folder that a link could stand in for.
    std::filesystem::path above = normal.parent_path();
    // A bare name such as "a" has an empty parent, which means the current directory.
    if (above.empty()) above = ".";
    do {
      parent = ::open(above.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (parent < 0 && errno == EINTR);
    if (parent < 0) {
      f.refusal_ = errno == ENOENT ? FileRefusal::Missing : FileRefusal::Failed;
      f.err_ = errno;
      return f;
    }
    name = normal.filename().native();
  }
  FileRefusal refusal = FileRefusal::None;
  int err = 0;
  // EEXIST is not an error here, since the open below checks what already stands there. ENOENT (a
  // missing parent) becomes Missing, and anything else becomes Failed.
  if (create && ::mkdirat(parent, name.c_str(), 0777) != 0 && errno != EEXIST) {
    err = errno;
    refusal = err == ENOENT ? FileRefusal::Missing : FileRefusal::Failed;
  } else {
    // O_DIRECTORY makes a file fail to open, and O_NOFOLLOW makes a link fail to open.
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (links == Links::Refuse ? O_NOFOLLOW : 0);
    do {
      f.fd_ = ::openat(parent, name.c_str(), flags);
    } while (f.fd_ < 0 && errno == EINTR);
    if (f.fd_ < 0) {
      err = errno;
      // Say what stands there: a link, a FIFO or device, a file, or nothing.
      switch (refusal = EntryAt(parent, name.c_str(), links, nullptr)) {
        case FileRefusal::Link:
        case FileRefusal::NotRegular: err = 0; break;
        // None means a regular file stands there; it is reported as Failed with ENOTDIR.
        case FileRefusal::None: refusal = FileRefusal::Failed, err = ENOTDIR; break;
        case FileRefusal::Missing: err = ENOENT; break;
        // A folder that could not be opened (say, for lack of permission) and a failed look both
        // become Failed, keeping openat's errno.
        default: refusal = FileRefusal::Failed; break;
      }
    }
  }
  // The parent descriptor is needed only for the open; the held descriptor does not depend on it.
  if (parent != AT_FDCWD) ::close(parent);
  f.refusal_ = refusal;
  f.err_ = err;
  return f;
}

bool ReadRegularFile(const std::filesystem::path& path, size_t limit, std::string& out,
                     FileRefusal* refusal, int* err, Links links) {
  return ReadOpened(OpenRegularFile(path, O_RDONLY, 0, links), limit, out, refusal, err);
}

bool ReadRegularFile(const HeldFolder& dir, const std::filesystem::path& name, size_t limit,
                     std::string& out, FileRefusal* refusal, int* err) {
  return ReadOpened(dir.open(name, O_RDONLY), limit, out, refusal, err);
}

std::FILE* OpenFileForWriting(const HeldFolder& dir, const std::filesystem::path& name,
                              std::string* error) {
  // O_TRUNC empties an existing file, and mode is the default 0666 for a new one.
  return StreamForWriting(dir.open(name, O_WRONLY | O_CREAT | O_TRUNC), error);
}

std::string RefusalText(FileRefusal refusal, int err) {
  switch (refusal) {
    case FileRefusal::None: return {};
    case FileRefusal::Missing: return sj("ファイルがありません");
    case FileRefusal::Folder: return sj("フォルダです");
    case FileRefusal::Link: return sj("シンボリックリンクです");
    case FileRefusal::NotRegular: return sj("通常のファイルではありません");
    case FileRefusal::TooLarge: return sj("大きすぎます");
    case FileRefusal::Failed: break;
  }
  // A Failed refusal without an errno gets a general text.
  return err != 0 ? SystemErrorText(err) : sj("開けません");
}

std::string FileErrorText(const std::filesystem::path& path, std::string_view what, const std::string& reason) {
  // The parts are joined with no separator, so what has to carry its own leading space.
  return PathToSjis(path) + sj(what) + sj("（") + reason + sj("）");
}

std::string SystemErrorText(int err) {
  const char* text = nullptr;
  switch (err) {
    case EPERM: text = "操作が許可されていません"; break;
    case EACCES: text = "アクセスが拒否されました"; break;
    case ENOENT: text = "ファイルまたはフォルダがありません"; break;
    case EEXIST: text = "同じ名前のファイルがすでにあります"; break;
    case ENOTDIR: text = "フォルダではありません"; break;
    case EISDIR: text = "フォルダです"; break;
    case ENOTEMPTY: text = "フォルダが空ではありません"; break;
    case ELOOP: text = "シンボリックリンクをたどれません"; break;
    case ENAMETOOLONG: text = "名前が長すぎます"; break;
    case ENOSPC: text = "ディスクの空きが足りません"; break;
    case EDQUOT: text = "ディスクの使用量の上限を超えました"; break;
    case EFBIG: text = "ファイルが大きすぎます"; break;
    case EROFS: text = "読み取り専用のドライブです"; break;
    case EIO: text = "入出力エラーが起きました"; break;
    case EBUSY:
    case ETXTBSY: text = "使用中です"; break;
    case EWOULDBLOCK: text = "ほかで使用中です"; break;
    case EMFILE:
    case ENFILE: text = "開いているファイルが多すぎます"; break;
    case ENOMEM: text = "メモリが足りません"; break;
    case ENXIO:
    case ENODEV: text = "装置がありません"; break;
    case EXDEV: text = "別のドライブへは移せません"; break;
    case EINVAL: text = "指定が正しくありません"; break;
    case EBADF: text = "開いていません"; break;
    case EINTR: text = "中断されました"; break;
    default: break;
  }
  if (text) return sj(text);
  // A number the table does not know is written in decimal after the text: err 42 ends in "42".
  return sj("システムエラー ") + std::to_string(err);
}

std::string RefusedFileMessage(const std::filesystem::path& path, FileRefusal refusal, int err) {
  // The first line is the path in brackets.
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
  // Missing, Failed and None share the general message. The system reason is added only when err
  // is nonzero, and OpenAt's Missing carries err 0.
  const std::string why = err != 0 ? sj("（") + SystemErrorText(err) + sj("）") : std::string();
  return name + sj("を開けません。") + why + "\r\n" + "Open Error(880)";
}

QImage LoadImageFile(const std::filesystem::path& path) {
  std::string bytes;
  // Links are followed, reads stop at kImageFileLimit, and any refusal returns a null image.
  if (!ReadRegularFile(path, kImageFileLimit, bytes, nullptr, nullptr, Links::Follow)) return {};
  QImage img;
  // The int cast fits because bytes holds at most 64 MiB; data that is no picture leaves img null.
  img.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()));
  return img;
}

}  // namespace vm
