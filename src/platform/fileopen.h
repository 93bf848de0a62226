// The one way the program opens a file. A symbolic link standing in a file's place is never
// followed (a link in the program folder could send a write anywhere), and only a regular file
// is opened: a FIFO, a device or a socket is refused by what stands at the path before the open
// and by what was opened after it, and the open itself never blocks, so a FIFO cannot hang the
// program. Descriptors are close-on-exec.
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

class QImage;

namespace vm {

// Why a file was not opened or read.
enum class FileRefusal {
  None,
  Missing,     // nothing at the path (or a parent is no folder)
  Folder,      // a folder stands at the path
  Link,        // a symbolic link stands at the path
  NotRegular,  // a FIFO, a device or a socket
  TooLarge,    // a read: the file holds more than the reader's limit
  Failed,      // the system refused (err says why)
};

enum class Links {
  Refuse,  // every file of the program folder
  Follow,  // files the user picked elsewhere (a sibling program's file, a picture)
};

struct OpenedFile {
  int fd = -1;
  FileRefusal refusal = FileRefusal::None;
  int err = 0;       // errno of a Failed open
  int64_t size = 0;  // the size when it was opened
  explicit operator bool() const { return fd >= 0; }
};

// Opens path with the open flags (O_RDONLY, O_RDWR, O_WRONLY, O_CREAT, O_TRUNC, O_EXCL); mode for
// a file created. The descriptor is blocking again when returned; the caller closes it.
OpenedFile OpenRegularFile(const std::filesystem::path& path, int flags, mode_t mode = 0666,
                           Links links = Links::Refuse);

// A folder the program writes into, held open while it writes: its files are created, renamed
// and removed relative to the folder that was opened, so a link put in the folder's place
// afterwards redirects nothing. Names given to it are single names, never a path.
class HeldFolder {
 public:
  HeldFolder() = default;
  ~HeldFolder();
  HeldFolder(HeldFolder&& other) noexcept;
  HeldFolder& operator=(HeldFolder&& other) noexcept;
  HeldFolder(const HeldFolder&) = delete;
  HeldFolder& operator=(const HeldFolder&) = delete;

  explicit operator bool() const { return fd_ >= 0; }
  const std::filesystem::path& path() const { return path_; }
  // Why the folder was not opened (Link, NotRegular, or Failed with err: ENOTDIR for a file).
  FileRefusal refusal() const { return refusal_; }
  int err() const { return err_; }
  // The coded message (CP932) naming the folder that was not opened.
  std::string RefusedMessage() const;

  // A file of the folder opened as OpenRegularFile does, a link in its place never followed.
  OpenedFile open(const std::filesystem::path& name, int flags, mode_t mode = 0666) const;
  bool remove(const std::filesystem::path& name) const;
  bool rename(const std::filesystem::path& from, const std::filesystem::path& to) const;

 private:
  friend HeldFolder OpenFolder(const std::filesystem::path&, bool, Links);
  int fd_ = -1;
  std::filesystem::path path_;
  FileRefusal refusal_ = FileRefusal::None;
  int err_ = 0;
};

// Opens the folder dir to write into; create makes it when missing. With Links::Refuse a link
// standing at dir is refused, not followed (the folders above it, up to the program folder where
// the executable lives, are taken as they are); with Links::Follow (the folder of a file the
// user picked) the path is followed.
HeldFolder OpenFolder(const std::filesystem::path& dir, bool create = false, Links links = Links::Refuse);

// What stands at path as an open would see it, without opening it: None for a regular file,
// Missing for nothing, else the refusal (Failed with *err when the path cannot be examined).
FileRefusal EntryRefusal(const std::filesystem::path& path, Links links = Links::Refuse,
                         int* err = nullptr);

// The bytes of a regular file, at most limit of them: false with *refusal (TooLarge when it holds
// more; the file is left as it is) and *err for a Failed open or read.
bool ReadRegularFile(const std::filesystem::path& path, size_t limit, std::string& out,
                     FileRefusal* refusal = nullptr, int* err = nullptr, Links links = Links::Refuse);

// The bytes of a file of a held folder, as ReadRegularFile.
bool ReadRegularFile(const HeldFolder& dir, const std::filesystem::path& name, size_t limit,
                     std::string& out, FileRefusal* refusal = nullptr, int* err = nullptr);

// A file of dir created or emptied for writing as a stdio stream (a page export): nullptr with
// the reason in *error when it cannot be opened as above.
std::FILE* OpenFileForWriting(const HeldFolder& dir, const std::filesystem::path& name,
                              std::string* error = nullptr);

// The reason in Japanese (CP932) that messages add: "シンボリックリンクです", the system's
// reason of a Failed open (SystemErrorText), ...
std::string RefusalText(FileRefusal refusal, int err = 0);
// The system's error number told in Japanese (CP932); one the table does not know by its number.
std::string SystemErrorText(int err);

// A file that could not be created, read or written, told in Japanese (CP932): its path, what
// failed (a UTF-8 text such as " を作成できません") and the reason in brackets.
std::string FileErrorText(const std::filesystem::path& path, std::string_view what, const std::string& reason);

// The coded message (CP932) for a file refused because of what it is: a link, a FIFO, a device
// or socket, or a file too large to be sound. It names the file; any other failure is the
// general open message, with the system's reason when err is given.
std::string RefusedFileMessage(const std::filesystem::path& path, FileRefusal refusal, int err = 0);

// A picture file (the user's own choice of file, so a link is followed) read through the open
// above: a null image when it cannot be read or is no picture.
QImage LoadImageFile(const std::filesystem::path& path);

// The largest picture read.
inline constexpr size_t kImageFileLimit = size_t{64} << 20;

}  // namespace vm
