// Data-file streams. Every open takes an exclusive flock, so a second open of the same file,
// in this process or another, fails like a sharing violation. Reads are buffered; a write goes
// to the file at once (one record is converted in memory and written in one call).
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace vm {

enum class OpenMode {
  Create,      // create or empty the file, read/write, exclusive
  ReadWrite,   // existing file, read/write, exclusive
  ReadOnly,    // existing file, read only, still exclusive
  ReadShared,  // existing file, read only, no lock: only the source of a backup copy
};

class FileStream {
 public:
  // nullptr when the file cannot be opened or is held by another open; *error then says why.
  static std::unique_ptr<FileStream> open(const std::filesystem::path& path, OpenMode mode,
                                          std::string* error = nullptr);
  ~FileStream();
  FileStream(const FileStream&) = delete;
  FileStream& operator=(const FileStream&) = delete;

  int64_t size() const;
  int64_t position() const;
  bool seek(int64_t pos);          // absolute; beyond the end is allowed (reads then give 0)
  bool seekEnd();
  // Reads up to n bytes, returns the number read (short only at the end of the file or on error).
  size_t read(void* buf, size_t n);
  // Reads exactly n bytes or fails (position then unspecified).
  bool readExact(void* buf, size_t n);
  // Writes n bytes at the position in one call; false on failure (nothing is retried).
  bool write(const void* buf, size_t n);
  bool truncate(int64_t size);
  bool sync();
  const std::filesystem::path& path() const { return path_; }

 private:
  FileStream(int fd, std::filesystem::path path, bool writable);
  void dropBuffer();
  int fd_ = -1;
  std::filesystem::path path_;
  bool writable_ = false;
  int64_t pos_ = 0;
  // read buffer: bytes [bufStart_, bufStart_ + buf_.size()) of the file
  std::string buf_;
  int64_t bufStart_ = 0;
  mutable int64_t cachedSize_ = -1;
};

}  // namespace vm
