// Parses arbitrary bytes as each kind of the sibling programs' slip files: no crash; a file that
// is taken gives rows of the slip grid's width and a title within its limit, and fills a grid.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/sjis.h"
#include "platform/stringgrid.h"
#include "files/siblingimport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const char* names[] = {"a.QCX", "b.QDX", "c.QAX", "d.QBX"};
  // The first byte chooses the kind (and, through the title, the file name the title comes from).
  const std::string name = std::string("\x81\x79") + std::to_string(data[0]) + "\x81\x7A" + names[data[0] % 4];
  std::string_view in(reinterpret_cast<const char*>(data) + 1, size - 1);
  const vm::SiblingReadResult r = vm::ParseSiblingFile(in, name);
  if (!r.slip) {
    if (r.error.empty()) std::abort();
    return 0;
  }
  const vm::ImportedSlip& s = *r.slip;
  if (s.rows.size() > vm::kSiblingMaxLines) std::abort();
  if (s.NAME1.size() > vm::kSiblingFieldBytes || s.ADD1.size() > vm::kSiblingFieldBytes) std::abort();
  vm::StringGrid grid(12, 31);
  vm::FillSlipGridFromImport(grid, s);
  if (grid.rowCount() < static_cast<int>(s.rows.size()) + 1) std::abort();
  return 0;
}
