// Whole-file access to the program's text files: the settings files (a bracketed key, "=" and a
// value per line) and the list files (one item per line). Both are CP932 bytes, lines ended by
// CR LF. They are never locked: a settings read must not fail because another part of the
// program happens to hold a data file, and the writers run in the one UI thread.
#pragma once
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fileopen.h"

namespace vm {

// An existing settings or list file that cannot be read. Not caught by the routines that read:
// it reaches the event handler's standard error box, as an input/output error of the system.
class SettingsIoError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Splits file contents into lines. CR LF, a lone LF and a lone CR each end a line; a last line
// without an end is still a line; an empty text has no line.
std::vector<std::string> SplitLines(std::string_view bytes);

// The most a settings or list file may hold: far above any real one. A larger file is damaged.
inline constexpr size_t kTextFileLimit = size_t{16} << 20;

// The bytes of an existing file: nullopt when the path does not exist or is a folder (a missing
// file for the program); SettingsIoError when it exists and cannot be read. Opened as every file
// is (platform/fileopen.h): a link in its place (unless links are followed), a FIFO or a device
// is refused with a coded message naming it, and so is a file larger than limit, which is left
// as it is.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path, size_t limit = kTextFileLimit,
                                         Links links = Links::Refuse);

// All lines of a file of the program folder, named in CP932 ("Tanto.LST"), or of a full path.
// nullopt when the file is missing; SettingsIoError when it exists and cannot be read.
std::optional<std::vector<std::string>> ReadLines(std::string_view sjisName);
std::optional<std::vector<std::string>> ReadLinesPath(const std::filesystem::path& path);

// Writes every line followed by CR LF, replacing the file whole. The text goes to a temporary
// file in the same folder, is flushed and then renamed over the old file, so a failure at any
// step leaves the old file as it was and no temporary file behind. A symbolic link, FIFO or
// device in the file's place is refused and left as it is. false on failure, with the reason
// in *error.
bool WriteLines(std::string_view sjisName, const std::vector<std::string>& lines,
                std::string* error = nullptr);
bool WriteLinesPath(const std::filesystem::path& path, const std::vector<std::string>& lines,
                    std::string* error = nullptr);
// The same for contents given whole (no line ends added).
bool WriteFileReplacing(const std::filesystem::path& path, std::string_view bytes,
                        std::string* error = nullptr);

// Writes bytes to a file that does not exist yet: an existing file or link is never replaced.
// false on failure (nothing is left behind), with the reason in *error.
bool WriteNewFile(const std::filesystem::path& path, std::string_view bytes, std::string* error = nullptr);

// Test seam: the step at which the next replacing writes fail as if the system had refused.
enum class ReplaceFault { None, CreateTemp, Write, Sync, Rename };
void SetReplaceFaultForTest(ReplaceFault fault);

}  // namespace vm
