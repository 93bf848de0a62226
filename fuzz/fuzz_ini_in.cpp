// Puts arbitrary bytes into a settings file and reads keys from it with `INI_IN`: no crash, a
// value is never longer than the limit and always comes from the line that holds the key.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/paths.h"
#include "platform/sjis.h"
#include "settings/inifile.h"

namespace {

std::filesystem::path Folder() {
  static std::filesystem::path dir = [] {
    auto p = std::filesystem::temp_directory_path() / ("vm_fuzz_ini_" + std::to_string(getpid()));
    std::filesystem::create_directories(p);
    vm::SetProgramFolder(p);
    return p;
  }();
  return dir;
}

void Check(std::string_view file, std::string_view key) {
  const std::string v = vm::INI_IN("FUZZ.INI", vm::IniKey::FromSjis(std::string(key)));
  if (v.size() > vm::kIniValueLimit) std::abort();
  if (!v.empty() && (key.empty() || file.find(v) == std::string_view::npos)) std::abort();
  vm::FloatOrDefault(v, 0);
  vm::WholeNumberOr(v, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Folder();
  std::string_view in(reinterpret_cast<const char*>(data), size);
  {
    std::ofstream out(Folder() / "FUZZ.INI", std::ios::binary | std::ios::trunc);
    out.write(in.data(), static_cast<std::streamsize>(in.size()));
  }
  // The input's own first bytes as a key (so the fuzzer can find keys that match), and keys
  // the program really asks for.
  const size_t cut = in.find_first_of("=\r\n");
  Check(in, in.substr(0, cut == std::string_view::npos ? std::min<size_t>(in.size(), 16) : cut + 1));
  static const std::string keys[] = {vm::sj("[社名]="), "[PRINTER]=", vm::sj("[データ文字色]="), "[", "="};
  for (const std::string& k : keys) Check(in, k);
  return 0;
}
