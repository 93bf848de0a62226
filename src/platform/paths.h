// The program folder: where every data, settings and list file lives (the folder of the
// executable; tests point it at a temporary folder).
#pragma once
#include <filesystem>
#include <string_view>

namespace vm {

const std::filesystem::path& ProgramFolder();
void SetProgramFolder(const std::filesystem::path& dir);  // an empty path restores the default

// A file of the program folder named in CP932 bytes ("PRINT.INI", sj("削除")+...): the name is
// converted to the file system's UTF-8. ProgramFolder defaults to the folder of the running
// executable.
std::filesystem::path ProgramFile(std::string_view sjisName);

// A path from CP932 bytes and back (file names typed or stored by the program). A 0x5C byte
// that is a character of its own (not a trail byte) is the folder separator and becomes "/".
std::filesystem::path PathFromSjis(std::string_view sjisPath);
std::string PathToSjis(const std::filesystem::path& p);
// The path as the program shows it: a character with no CP932 form is the mark "〓" (the path
// itself, never a path rebuilt from this text, is what the program acts on).
std::string PathToSjisMarked(const std::filesystem::path& p);

}  // namespace vm
