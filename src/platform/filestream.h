// Data-file streams. Every open takes an exclusive flock, so a second open of the same file,
// in this process or another, fails like a sharing violation. Reads are buffered; a write goes
// to the file at once (one record is converted in memory and written in one call).
//
// flock belongs to the open file description: two opens of one file in the same process
// exclude each other just as two processes do. Descriptors are close-on-exec, so a started
// program never inherits a lock.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vm {

// One state of a file as the system keeps it: which file it is, its size and when it last
// changed. A state remembered from an earlier open tells, without a read, whether anything wrote
// to the file since.
struct FileStamp {
  uint64_t device = 0, inode = 0;
  int64_t size = 0;
  int64_t modifiedNs = 0, changedNs = 0;
  bool operator==(const FileStamp&) const = default;
};

enum class OpenMode {
  Create,      // create or empty the file, read/write, exclusive
  ReadWrite,   // existing file, read/write, exclusive
  ReadOnly,    // existing file, read only, still exclusive
  ReadShared,  // existing file, read only, no lock: only the source of a backup copy
};

class FileStream {
 public:
  // Size of the read-ahead buffer: a walk over fields costs one system call per this many bytes.
  static constexpr size_t kReadAhead = 64 * 1024;

  // nullptr when the file cannot be opened or is held by another open; *error then says why:
  // the path, ": " and the reason in Japanese (CP932). Create empties an existing file only after its lock is taken, so a file held by another
  // open is never truncated. Only regular files open, never through a symbolic link and never
  // waiting on a FIFO (platform/fileopen.h).
  static std::unique_ptr<FileStream> open(const std::filesystem::path& path, OpenMode mode,
                                          std::string* error = nullptr);
  // The reason open gives for a file that another open holds.
  static std::string InUseReason();
  // Another stream reading the same file, under this stream's lock, at a position of its own:
  // parts of a file read side by side. nullptr (lastError() saying why) when it cannot be had,
  // also when the path no longer names the file this stream has open.
  std::unique_ptr<FileStream> readTwin() const;
  ~FileStream();
  FileStream(const FileStream&) = delete;
  FileStream& operator=(const FileStream&) = delete;

  int64_t size() const;
  int64_t position() const { return pos_; }
  bool seek(int64_t pos);          // absolute; beyond the end is allowed (reads then give 0)
  bool seekEnd();
  // Reads up to n bytes, returns the number read (short only at the end of the file or on error).
  size_t read(void* buf, size_t n);
  // Reads exactly n bytes or fails (position then unspecified).
  bool readExact(void* buf, size_t n);
  // The bytes from the position on that the read buffer holds, the position left where it is:
  // at least n of them (n up to kReadAhead) when the file has them, the buffer being refilled
  // from the position when it holds fewer; fewer only at the end of the file or after a read
  // error. A walk decodes records straight from this view and then skips them. The view stays
  // valid until the next call that reads, writes, truncates or peeks.
  std::string_view peek(size_t n);
  // The bytes from the position on that the read buffer already holds, without reading: empty
  // when the position lies outside the buffer. Valid as long as a peek's view.
  std::string_view buffered() const {
    const int64_t off = pos_ - bufStart_;
    if (off < 0 || off >= static_cast<int64_t>(buf_.size())) return {};
    return std::string_view(buf_).substr(static_cast<size_t>(off));
  }
  // Asks the system to start reading the whole file from the disk now, without waiting: a
  // caller that reads all of it after other work finds its pages there.
  void readSoon() const;
  // Moves the position forward by n bytes (the bytes just taken from a peek).
  void skip(size_t n) { pos_ += static_cast<int64_t>(n); }
  // Writes n bytes at the position in one call; false on failure (nothing is retried).
  // The position advances by n on success. After a failure some bytes may have reached the
  // file; the caller truncates back to where its record began.
  bool write(const void* buf, size_t n);
  // Sets the file size; the position is left where it was.
  bool truncate(int64_t size);
  // Makes what was written durable (the data and the size; fdatasync). The first sync of a
  // stream opened with Create also syncs the folder, so that a new file's name survives a power
  // loss with its bytes.
  bool sync();
  const std::filesystem::path& path() const { return path_; }
  bool writable() const { return writable_; }
  // The file's state now; nullopt when the system cannot tell it.
  std::optional<FileStamp> stamp() const;
  // The reason of the last failed operation (empty when none failed yet).
  const std::string& lastError() const { return lastError_; }
  // The last failed operation found the disk full (no space left, or the user's quota used up).
  bool diskFull() const;

 private:
  FileStream(int fd, std::filesystem::path path, bool writable);
  void dropBuffer();
  bool fill(int64_t at);
  void fail(const char* what, int err) const;
  int fd_ = -1;
  std::filesystem::path path_;
  bool writable_ = false;
  bool shared_ = false;  // unlocked: another writer may change the size under us
  bool syncFolder_ = false;  // opened with Create: the folder entry is synced once
  int64_t pos_ = 0;
  // read buffer: bytes [bufStart_, bufStart_ + buf_.size()) of the file
  std::string buf_;
  int64_t bufStart_ = 0;
  mutable int64_t cachedSize_ = -1;
  mutable std::string lastError_;
  mutable int lastErrno_ = 0;
};

}  // namespace vm

namespace vm::testing {

// Test-only fault injection. While a fault is set, every FileStream::write and ::sync call of
// the process is counted from 1 and fault(n) decides whether call n fails: a failing write
// first puts half of its bytes into the file (a torn write), then reports EIO; a failing sync
// reports EIO (or the error SetWriteFaultError chose). An empty function removes the fault and resets the count. Not thread-safe: the
// program writes from the UI thread only.
void SetWriteFault(std::function<bool(int n)> fault);
// The error the failing calls report: EIO unless set (ENOSPC for a full disk); reset with the fault.
void SetWriteFaultError(int err);
// The number of write and sync calls counted since the fault was set.
int WriteFaultCalls();

// Test-only observer of the changes made through every FileStream of the process (a model of
// what survives a power loss is built on it): changing() comes before a file is created or
// emptied by an open, written or truncated; synced() after a sync succeeded.
class FileObserver {
 public:
  virtual ~FileObserver() = default;
  virtual void changing(const std::filesystem::path& path) = 0;
  virtual void synced(const std::filesystem::path& path) = 0;
};
// Installs the observer (nullptr removes it). Not thread-safe, as SetWriteFault.
void SetFileObserver(FileObserver* observer);

}  // namespace vm::testing
