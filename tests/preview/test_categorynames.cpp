/*
 * Checks the category list files against a temporary program folder: the name is BUMON, the number
 * without padding and .LST; a file that does not exist reads as an empty list; writing and reading
 * both stop at twenty names; and empty or space-padded names keep their own lines, each ended by
 * CR LF.
 */
#include "preview/categorynames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sjis.h"
#include "settings/settings_fixture.h"

namespace vm {
namespace {

class CategoryNamesTest : public test::ProgramFolderTest {};
using Names = std::vector<std::string>;

TEST(CategoryListFileName, NumberWithoutLeadingZeros) {
  EXPECT_EQ(CategoryListFileName(0), "BUMON0.LST");
  EXPECT_EQ(CategoryListFileName(7), "BUMON7.LST");
  EXPECT_EQ(CategoryListFileName(20), "BUMON20.LST");
}

TEST_F(CategoryNamesTest, MissingListIsEmpty) { EXPECT_TRUE(ReadCategoryList(12).empty()); }

// Twenty-five names go in and the write keeps the first twenty, so the last name read back is the
// twentieth.
TEST_F(CategoryNamesTest, OnlyTheFirstTwentyNamesAreWritten) {
  Names names;
  for (int i = 1; i <= 25; ++i) names.push_back(sj("分類") + std::to_string(i));
  ASSERT_TRUE(WriteCategoryList(3, names));
  const Names back = ReadCategoryList(3);
  ASSERT_EQ(back.size(), 20u);
  EXPECT_EQ(back.back(), sj("分類20"));
}

// A thirty-line file reads as twenty names, and saving those rewrites the file without the lines
// from n21 on.
TEST_F(CategoryNamesTest, ALongFileLoadsTwentyAndTheNextSaveShortensIt) {
  std::string file;
  for (int i = 1; i <= 30; ++i) file += "n" + std::to_string(i) + "\r\n";
  Put("BUMON0.LST", file);
  const Names names = ReadCategoryList(0);
  ASSERT_EQ(names.size(), 20u);
  ASSERT_TRUE(WriteCategoryList(0, names));
  EXPECT_EQ(ReadCategoryList(0), names);
  EXPECT_EQ(Get("BUMON0.LST").find("n21"), std::string::npos);
}

TEST_F(CategoryNamesTest, EmptyNamesAndBlanksKeepTheirPlace) {
  const Names names = {sj("木材"), "", sj(" 金物 "), ""};
  ASSERT_TRUE(WriteCategoryList(20, names));
  EXPECT_EQ(Get("BUMON20.LST"), sj("木材") + "\r\n\r\n" + sj(" 金物 ") + "\r\n\r\n");
  EXPECT_EQ(ReadCategoryList(20), names);
}

TEST_F(CategoryNamesTest, EmptyListCreatesAnEmptyFile) {
  ASSERT_TRUE(WriteCategoryList(12, {}));
  EXPECT_TRUE(std::filesystem::exists(dir_ / "BUMON12.LST"));
  EXPECT_EQ(Get("BUMON12.LST"), "");
}

}  // namespace
}  // namespace vm
