// The department and category name lists of the parts catalogue: BUMON0.LST holds the 20
// department names, BUMON1.LST to BUMON20.LST the 20 category names of each department.
// One name per line (blanks kept, an empty line an empty name), at most 20 read or written;
// a missing file is an empty list.
#pragma once
#include <string>
#include <vector>

namespace vm {

inline constexpr int kCategoryNameCount = 20;   // names per list
inline constexpr int kDepartmentList = 0;       // BUMON0.LST
inline constexpr int kNoCategoryList = 99;      // CurrentMajorCategory while no list is open

// "BUMON" + n + ".LST" (CP932; n without leading zeros).
std::string CategoryListFileName(int n);

// The first 20 names of list n. Throws SettingsIoError when the file exists but cannot be read.
std::vector<std::string> ReadCategoryList(int n);

// Writes the first 20 names of list n whole (temporary file and rename). false with *error
// when it cannot be written; the earlier file then stays.
bool WriteCategoryList(int n, const std::vector<std::string>& names, std::string* error = nullptr);

}  // namespace vm
