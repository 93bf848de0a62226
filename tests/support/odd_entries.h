// What can stand in a file's place in a test folder: a link out of it, a FIFO, a device. The
// tests put one where the program expects a data, settings or list file.
#pragma once
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace vm::test {

enum class SpecialEntry {
  LinkToOutside,  // a link to a regular file outside the folder
  DanglingLink,   // a link to nothing outside the folder
  Fifo,
  DevZeroLink,    // a link to an endless source
  CharDevice,     // /dev/zero's own device node (needs the right to make one)
};

inline constexpr SpecialEntry kSpecialEntries[] = {SpecialEntry::LinkToOutside, SpecialEntry::DanglingLink,
                                                   SpecialEntry::Fifo, SpecialEntry::DevZeroLink,
                                                   SpecialEntry::CharDevice};

inline std::string SpecialEntryName(SpecialEntry e) {
  switch (e) {
    case SpecialEntry::LinkToOutside: return "LinkToOutside";
    case SpecialEntry::DanglingLink: return "DanglingLink";
    case SpecialEntry::Fifo: return "Fifo";
    case SpecialEntry::DevZeroLink: return "DevZeroLink";
    case SpecialEntry::CharDevice: return "CharDevice";
  }
  return "?";
}

inline bool IsLink(SpecialEntry e) {
  return e == SpecialEntry::LinkToOutside || e == SpecialEntry::DanglingLink || e == SpecialEntry::DevZeroLink;
}

// The code of the message the program gives for it: a link, or no regular file.
inline std::string RefusalCode(SpecialEntry e) { return IsLink(e) ? "Open Error(881)" : "Open Error(882)"; }

// Makes the entry at path; a link to the outside points at outsideFile (a dangling one at a
// name beside it). false when the system refuses (a device node needs privileges): skip then.
inline bool MakeSpecialEntry(SpecialEntry e, const std::filesystem::path& path,
                             const std::filesystem::path& outsideFile) {
  std::error_code ec;
  switch (e) {
    case SpecialEntry::LinkToOutside: std::filesystem::create_symlink(outsideFile, path, ec); break;
    case SpecialEntry::DanglingLink:
      std::filesystem::create_symlink(outsideFile.parent_path() / "nothing-here", path, ec);
      break;
    case SpecialEntry::Fifo: return ::mkfifo(path.c_str(), 0600) == 0;
    case SpecialEntry::DevZeroLink: std::filesystem::create_symlink("/dev/zero", path, ec); break;
    case SpecialEntry::CharDevice: return ::mknod(path.c_str(), S_IFCHR | 0600, makedev(1, 5)) == 0;
  }
  return !ec;
}

// The entry is still what MakeSpecialEntry made: nothing replaced or followed it.
inline bool StillSpecial(SpecialEntry e, const std::filesystem::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return false;
  if (IsLink(e)) return S_ISLNK(st.st_mode);
  return e == SpecialEntry::Fifo ? S_ISFIFO(st.st_mode) : S_ISCHR(st.st_mode);
}

// An open that blocks ends the test binary (SIGALRM) instead of hanging it.
struct OpenWatchdog {
  OpenWatchdog() { ::alarm(60); }
  ~OpenWatchdog() { ::alarm(0); }
  OpenWatchdog(const OpenWatchdog&) = delete;
  OpenWatchdog& operator=(const OpenWatchdog&) = delete;
};

}  // namespace vm::test
