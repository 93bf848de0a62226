// Puts arbitrary bytes into a list file and reads it the ways the program does: as lines, as a
// parts list into its grid, and each line as comma text. No crash; comma text written back from
// the cells of a line reads back as the same cells.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/scripted_dialogs.h"
#include "platform/stringgrid.h"
#include "settings/commatext.h"
#include "settings/textfile.h"
#include "parts/partslists.h"

namespace {

std::filesystem::path Folder() {
  static std::filesystem::path dir = [] {
    auto p = std::filesystem::temp_directory_path() / ("vm_fuzz_lst_" + std::to_string(getpid()));
    std::filesystem::create_directories(p);
    vm::SetProgramFolder(p);
    return p;
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static vm::ScriptedDialogs* boxes = new vm::ScriptedDialogs;
  boxes->clear();
  const auto path = Folder() / "BUHIN1_1.LST";
  std::string_view in(reinterpret_cast<const char*>(data), size);
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(in.data(), static_cast<std::streamsize>(in.size()));
  }
  const auto lines = vm::ReadLinesPath(path);
  if (!lines || *lines != vm::SplitLines(in)) std::abort();
  for (const std::string& line : *lines) {
    const std::vector<std::string> cells = vm::SplitCommaTextLine(line);
    // A single empty cell writes as the empty line, which has no field.
    if (cells.size() == 1 && cells[0].empty()) continue;
    if (vm::SplitCommaTextLine(vm::CommaTextLine(cells)) != cells) std::abort();
  }
  vm::StringGrid grid(12, 31);
  vm::SG_YOMIKOMI(grid, path);
  if (grid.rowCount() < static_cast<int>(lines->size()) + 1 && lines->size() <= 301) std::abort();
  vm::PartsListLines(grid);
  return 0;
}
