// The program folder: where every data, settings and list file lives (the folder of the
// executable; tests point it at a temporary folder).
#pragma once
#include <filesystem>
#include <string_view>

namespace vm {

const std::filesystem::path& ProgramFolder();
void SetProgramFolder(const std::filesystem::path& dir);

// A file of the program folder named in CP932 bytes ("PRINT.INI", sj("削除")+...): the name is
// converted to the file system's UTF-8.
std::filesystem::path ProgramFile(std::string_view sjisName);

// A path from CP932 bytes and back (file names typed or stored by the program).
std::filesystem::path PathFromSjis(std::string_view sjisPath);
std::string PathToSjis(const std::filesystem::path& p);

}  // namespace vm
