/*
 * Opens regular files, usually under an exclusive non-blocking flock, and reads and writes them at
 * a position the stream keeps itself, through pread and pwrite, so the descriptor's own offset is
 * never used. Reads come from a read-ahead window, bytes [bufStart_, bufStart_ + buf_.size()).
 * Writes go to the file at once, patch that window and grow cachedSize_, where -1 means the size
 * is unknown. Each failure records a message and errno through fail, which readExact, lastError
 * and diskFull report. Test hooks count write and sync calls to inject faults, and tell an
 * observer before each change and after each sync.
 */
#include "platform/filestream.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/fileopen.h"
#include "platform/paths.h"
#include "platform/sjis.h"

namespace vm {

namespace {

// Builds "path: what", adding ": " and the system text only when err is nonzero: seek(-1) gives
// "path: seek before the start".
std::string describe(const std::filesystem::path& path, const char* what, int err) {
  std::string s = path.string();
  s += ": ";
  s += what;
  if (err != 0) {
    s += ": ";
    s += std::strerror(err);
  }
  return s;
}

// Test-only fault injection (see vm::testing::SetWriteFault); the production path only tests
// the flag.
bool gFaultSet = false;
int gFaultCalls = 0;
int gFaultError = EIO;
// The fault function lives in a function-local static, built on its first use.
std::function<bool(int)>& FaultFn() {
  static std::function<bool(int)> fn;
  return fn;
}
// Counts calls only while a fault is set, and numbers them from 1 because of the pre-increment.
// Each write and each sync calls this once.
bool InjectFault() {
  if (!gFaultSet) [[likely]]
    return false;
  return FaultFn()(++gFaultCalls);
}

testing::FileObserver* gObserver = nullptr;
void Changing(const std::filesystem::path& p) {
  if (gObserver) [[unlikely]]
    gObserver->changing(p);
}

}  // namespace

namespace testing {

// An empty function clears gFaultSet, so InjectFault stops counting. Every call resets the count
// and the error to EIO.
void SetWriteFault(std::function<bool(int n)> fault) {
  gFaultSet = static_cast<bool>(fault);
  gFaultCalls = 0;
  gFaultError = EIO;
  FaultFn() = std::move(fault);
}

void SetWriteFaultError(int err) { gFaultError = err; }

int WriteFaultCalls() { return gFaultCalls; }

void SetFileObserver(FileObserver* observer) { gObserver = observer; }

}  // namespace testing

std::unique_ptr<FileStream> FileStream::open(const std::filesystem::path& path, OpenMode mode,
                                             std::string* error) {
  int flags = 0;
  bool writable = false;
  switch (mode) {
    case OpenMode::Create: flags |= O_RDWR | O_CREAT; writable = true; break;  // no O_TRUNC: lock first
    case OpenMode::ReadWrite: flags |= O_RDWR; writable = true; break;
    case OpenMode::ReadOnly:
    case OpenMode::ReadShared: flags |= O_RDONLY; break;
  }
  // The reason is told to the user (CP932), after the file's path.
  auto report = [&](const std::string& reason) {
    if (error) *error = PathToSjis(path) + ": " + reason;
    return nullptr;
  };

  // Told before the open because Create may create the file or empty it.
  if (mode == OpenMode::Create) Changing(path);
  // Never through a link, never blocking on a FIFO, only a regular file.
  const OpenedFile opened = OpenRegularFile(path, flags);
  // A folder is reported as a file that is not regular.
  if (!opened)
    return report(RefusalText(opened.refusal == FileRefusal::Folder ? FileRefusal::NotRegular : opened.refusal,
                              opened.err));
  const int fd = opened.fd;
  // ReadShared takes no lock, so another writer may change the file under it.
  if (mode != OpenMode::ReadShared) {
    int rc;
    // LOCK_NB makes a file that another open holds fail at once with EWOULDBLOCK instead of
    // waiting. A lock attempt cut short by a signal is retried.
    do {
      rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
      int err = errno;
      ::close(fd);
      if (err == EWOULDBLOCK) return report(InUseReason());
      return report(sj("ロックできません（") + SystemErrorText(err) + sj("）"));
    }
  }
  // Emptying waits until the lock is held, so a file another open holds is never truncated. A file
  // that is already empty is not truncated again.
  if (mode == OpenMode::Create && opened.size != 0 && ::ftruncate(fd, 0) != 0) {
    int err = errno;
    ::close(fd);
    return report(sj("空にできません（") + SystemErrorText(err) + sj("）"));
  }

  std::unique_ptr<FileStream> s(new FileStream(fd, path, writable));
  s->shared_ = mode == OpenMode::ReadShared;
  s->syncFolder_ = mode == OpenMode::Create;
  // A file just emptied by Create has size 0. Other modes take the size the open found, which
  // size() asks again in shared mode.
  s->cachedSize_ = mode == OpenMode::Create ? 0 : opened.size;
  if (error) error->clear();
  return s;
}

std::string FileStream::InUseReason() { return SystemErrorText(EWOULDBLOCK); }

FileStream::FileStream(int fd, std::filesystem::path path, bool writable)
    : fd_(fd), path_(std::move(path)), writable_(writable) {}

std::unique_ptr<FileStream> FileStream::readTwin() const {
  // The file is opened again rather than its descriptor duplicated: a twin reading another part
  // of the file then keeps a read-ahead of its own instead of upsetting this stream's. It takes
  // no lock (this stream holds it while the twin lives) and must be the very file this stream
  // has open, whatever its path now names.
  const OpenedFile opened = OpenRegularFile(path_, O_RDONLY);
  if (!opened) {
    fail("open error", opened.err);
    return nullptr;
  }
  const int fd = opened.fd;
  struct stat mine {}, theirs {};
  // Compares device and inode, so a path renamed or replaced since this stream opened it gives
  // ESTALE instead of a twin of another file.
  if (::fstat(fd_, &mine) != 0 || ::fstat(fd, &theirs) != 0 || mine.st_dev != theirs.st_dev ||
      mine.st_ino != theirs.st_ino) {
    ::close(fd);
    fail("open error", ESTALE);
    return nullptr;
  }
  // The twin is read-only and takes no lock of its own.
  std::unique_ptr<FileStream> twin(new FileStream(fd, path_, false));
  twin->shared_ = shared_;
  twin->cachedSize_ = cachedSize_;
  return twin;
}

FileStream::~FileStream() {
  if (fd_ >= 0) ::close(fd_);  // releases the lock
}

void FileStream::fail(const char* what, int err) const {
  lastError_ = describe(path_, what, err);
  lastErrno_ = err;
}

// lastErrno_ is never cleared, so this tells about the most recent failure even after later calls
// succeeded.
bool FileStream::diskFull() const { return lastErrno_ == ENOSPC || lastErrno_ == EDQUOT; }

int64_t FileStream::size() const {
  // A locked file changes only through this stream, so its size is known without asking.
  if (cachedSize_ < 0 || shared_) {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
      fail("cannot get size", errno);
      return cachedSize_ < 0 ? 0 : cachedSize_;
    }
    cachedSize_ = st.st_size;
  }
  return cachedSize_;
}

std::optional<FileStamp> FileStream::stamp() const {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) {
    fail("cannot get status", errno);
    return std::nullopt;
  }
  // Turns seconds and nanoseconds into one int64 count of nanoseconds.
  auto ns = [](const timespec& t) { return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec; };
  return FileStamp{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), st.st_size,
                   ns(st.st_mtim), ns(st.st_ctim)};
}

// Only pos_ moves: no system call, and the read window is kept.
bool FileStream::seek(int64_t pos) {
  if (pos < 0) {
    fail("seek before the start", 0);
    return false;
  }
  pos_ = pos;
  return true;
}

bool FileStream::seekEnd() { return seek(size()); }

void FileStream::dropBuffer() {
  buf_.clear();
  bufStart_ = 0;
}

// Fills the window with up to kReadAhead bytes starting at at, looping over short preads until the
// end of the file. With a known size of 100000 and at 65536, want is 34464; at or past the end,
// want is 0, which leaves an empty window and returns true. A read error drops the window.
bool FileStream::fill(int64_t at) {
  buf_.resize(kReadAhead);
  // A locked file's size is known: the last fill stops at the end instead of asking past it.
  size_t want = kReadAhead;
  if (!shared_ && cachedSize_ >= 0)
    want = static_cast<size_t>(std::clamp<int64_t>(cachedSize_ - at, 0, static_cast<int64_t>(kReadAhead)));
  size_t got = 0;
  while (got < want) {
    ssize_t r = ::pread(fd_, buf_.data() + got, want - got, at + static_cast<int64_t>(got));
    if (r < 0) {
      if (errno == EINTR) continue;
      fail("read error", errno);
      dropBuffer();
      return false;
    }
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  buf_.resize(got);
  bufStart_ = at;
  return true;
}

// Each pass takes one of three paths: copy from the window when pos_ lies inside it, pread
// straight into the caller's memory when 64 KiB or more is still wanted, or refill the window at
// pos_. The loop ends early at the end of the file or on a read error.
size_t FileStream::read(void* buf, size_t n) {
  auto* out = static_cast<char*>(buf);
  size_t done = 0;
  while (done < n) {
    int64_t off = pos_ - bufStart_;
    if (off >= 0 && off < static_cast<int64_t>(buf_.size())) {
      size_t take = std::min(n - done, buf_.size() - static_cast<size_t>(off));
      std::memcpy(out + done, buf_.data() + off, take);
      done += take;
      pos_ += static_cast<int64_t>(take);
      continue;
    }
    if (n - done >= kReadAhead) {
      // A large block goes straight into the caller's memory.
      ssize_t r = ::pread(fd_, out + done, n - done, pos_);
      if (r < 0) {
        if (errno == EINTR) continue;
        fail("read error", errno);
        break;
      }
      if (r == 0) break;
      done += static_cast<size_t>(r);
      pos_ += r;
      continue;
    }
    // A refill that is empty means pos_ is at or past the end of the file: the read stays short.
    if (!fill(pos_) || buf_.empty()) break;
  }
  return done;
}

// Refills when pos_ lies outside the window, or when fewer than min(n, kReadAhead) bytes are left
// after it. With a window [0, 65536), pos_ 65000 and n 1000, only 536 are left, so the window is
// refilled from 65000. The view may hold more than n bytes, and is empty when the refill fails.
std::string_view FileStream::peek(size_t n) {
  int64_t off = pos_ - bufStart_;
  if (off < 0 || off > static_cast<int64_t>(buf_.size()) ||
      buf_.size() - static_cast<size_t>(off) < std::min(n, kReadAhead)) {
    if (!fill(pos_)) return {};
    off = 0;
  }
  return std::string_view(buf_).substr(static_cast<size_t>(off));
}

// Offset 0 with length 0 covers the whole file. The call only advises, and its result is ignored.
void FileStream::readSoon() const { ::posix_fadvise(fd_, 0, 0, POSIX_FADV_WILLNEED); }

bool FileStream::readExact(void* buf, size_t n) {
  // Cleared first, so after a short read an empty message means the file ended, not that the read
  // failed.
  lastError_.clear();
  if (read(buf, n) == n) return true;
  if (lastError_.empty()) fail("unexpected end of file", 0);
  return false;
}

// The observer hears of the change before any byte is written. A zero-byte pwrite is reported as
// ENOSPC, so the loop cannot spin.
bool FileStream::write(const void* buf, size_t n) {
  if (!writable_) {
    fail("write to a read-only stream", EBADF);
    return false;
  }
  Changing(path_);
  const auto* in = static_cast<const char*>(buf);
  size_t done = 0;
  bool ok = true;
  const bool injected = InjectFault();
  if (injected) [[unlikely]] {
    // An injected fault writes the first n/2 bytes, none when n is 1, then fails without entering
    // the loop.
    ssize_t w = n / 2 > 0 ? ::pwrite(fd_, in, n / 2, pos_) : 0;
    done = w > 0 ? static_cast<size_t>(w) : 0;
    fail("write error", gFaultError);
    ok = false;
  }
  while (ok && done < n) {
    ssize_t w = ::pwrite(fd_, in + done, n - done, pos_ + static_cast<int64_t>(done));
    if (w < 0) {
      if (errno == EINTR) continue;
      fail("write error", errno);
      ok = false;
      break;
    }
    if (w == 0) {
      fail("write error", ENOSPC);
      ok = false;
      break;
    }
    done += static_cast<size_t>(w);
  }
  // Bytes written before a failure also patch the window. With pos_ 100, done 50 and a window [0,
  // 120), bytes 100 to 119 are copied.
  if (done > 0) {
    // Keep the read buffer true to the file: patch the bytes it holds.
    int64_t from = std::max(pos_, bufStart_);
    int64_t to = std::min(pos_ + static_cast<int64_t>(done), bufStart_ + static_cast<int64_t>(buf_.size()));
    if (from < to)
      std::memcpy(buf_.data() + (from - bufStart_), in + (from - pos_), static_cast<size_t>(to - from));
    if (cachedSize_ >= 0) cachedSize_ = std::max(cachedSize_, pos_ + static_cast<int64_t>(done));
  }
  // After a failure the window and the size can no longer be trusted, and the position stays at
  // the start of the record.
  if (!ok) {
    dropBuffer();
    cachedSize_ = -1;  // ask the file next time
    return false;
  }
  pos_ += static_cast<int64_t>(done);
  return true;
}

bool FileStream::truncate(int64_t newSize) {
  if (!writable_) {
    fail("truncate a read-only stream", EBADF);
    return false;
  }
  if (newSize < 0) {
    fail("negative size", EINVAL);
    return false;
  }
  Changing(path_);
  int rc;
  do {
    rc = ::ftruncate(fd_, newSize);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    fail("cannot set the size", errno);
    cachedSize_ = -1;
    return false;
  }
  cachedSize_ = newSize;
  // Trims the window to the new size: with bufStart_ 60000 and newSize 70000, 10000 bytes are
  // kept; a window starting at or past newSize is dropped.
  if (bufStart_ + static_cast<int64_t>(buf_.size()) > newSize) {
    if (bufStart_ >= newSize)
      dropBuffer();
    else
      buf_.resize(static_cast<size_t>(newSize - bufStart_));
  }
  return true;
}

bool FileStream::sync() {
  // An injected sync fault fails before anything is flushed.
  if (InjectFault()) [[unlikely]] {
    fail("cannot flush", gFaultError);
    return false;
  }
  int rc;
  do {
    rc = ::fdatasync(fd_);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    fail("cannot flush", errno);
    return false;
  }
  if (syncFolder_) {
    // A path without a folder part means the current folder.
    const int dir = ::open(path_.parent_path().empty() ? "." : path_.parent_path().c_str(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool synced = dir >= 0 && ::fsync(dir) == 0;
    // errno is taken before close can change it. When the folder did not open, it holds the open's
    // error.
    const int err = errno;
    if (dir >= 0) ::close(dir);
    if (!synced) {
      fail("cannot flush the folder", err);
      return false;
    }
    // Cleared only after the folder synced, so a failed folder sync is tried again by the next
    // sync.
    syncFolder_ = false;
  }
  if (gObserver) [[unlikely]]
    gObserver->synced(path_);
  return true;
}

}  // namespace vm
