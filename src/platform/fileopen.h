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

// What stands at path as an open would see it, without opening it: None for a regular file,
// Missing for nothing, else the refusal (Failed with *err when the path cannot be examined).
FileRefusal EntryRefusal(const std::filesystem::path& path, Links links = Links::Refuse,
                         int* err = nullptr);

// The bytes of a regular file, at most limit of them: false with *refusal (TooLarge when it holds
// more; the file is left as it is) and *err for a Failed open or read.
bool ReadRegularFile(const std::filesystem::path& path, size_t limit, std::string& out,
                     FileRefusal* refusal = nullptr, int* err = nullptr, Links links = Links::Refuse);

// A file created or emptied for writing as a stdio stream (a page export): nullptr with the
// reason in *error when it cannot be opened as above.
std::FILE* OpenFileForWriting(const std::filesystem::path& path, std::string* error = nullptr);

// Short English reason for diagnostics ("is a symbolic link", "not a regular file", ...).
std::string RefusalText(FileRefusal refusal, int err = 0);

// The coded message (CP932) for a file refused because of what it is: a link, a FIFO, a device
// or socket, or a file too large to be sound. It names the file.
std::string RefusedFileMessage(const std::filesystem::path& path, FileRefusal refusal);

// A picture file (the user's own choice of file, so a link is followed) read through the open
// above: a null image when it cannot be read or is no picture.
QImage LoadImageFile(const std::filesystem::path& path);

// The largest picture read.
inline constexpr size_t kImageFileLimit = size_t{64} << 20;

}  // namespace vm
