/*
 * Reads and writes the numbered name lists through the line-file helpers. Each list is cut to its
 * first kCategoryNameCount names, both when read and before it is written.
 */
#include "preview/categorynames.h"

#include "settings/textfile.h"

namespace vm {

std::string CategoryListFileName(int n) { return "BUMON" + std::to_string(n) + ".LST"; }

std::vector<std::string> ReadCategoryList(int n) {
  auto lines = ReadLines(CategoryListFileName(n));
  if (!lines) return {};
  // A longer file is cut here, so callers never see more than 20 names. A null result (no file)
  // has already given an empty list.
  if (lines->size() > kCategoryNameCount) lines->resize(kCategoryNameCount);
  return std::move(*lines);
}

bool WriteCategoryList(int n, const std::vector<std::string>& names, std::string* error) {
  std::vector<std::string> kept(names.begin(),
                                names.begin() + std::min<size_t>(names.size(), kCategoryNameCount));
  return WriteLines(CategoryListFileName(n), kept, error);
}

}  // namespace vm
