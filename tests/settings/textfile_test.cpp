/*
 * Checks the line text layer through its public calls: SplitLines cuts bytes at CRLF, LF or a lone
 * CR, WriteLines writes every line with CRLF by replacing the file, and ReadLines gives nullopt
 * only when the file is missing. Each test runs in ProgramFolderTest's fresh folder dir_ and reads
 * results back with Get and OtherEntries. SetReplaceFaultForTest makes one step of the replace
 * fail; FailedReplace clears it in TearDown as well as in the test body.
 */
#include "settings/textfile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sjis.h"
#include "settings_fixture.h"

namespace vm {
namespace {

using test::ProgramFolderTest;
using Lines = std::vector<std::string>;

struct SplitCase {
  const char* name;
  std::string bytes;
  Lines want;
};

class SplitLinesTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitLinesTest, Splits) { EXPECT_EQ(SplitLines(GetParam().bytes), GetParam().want); }

// Lines end at CRLF, LF or a lone CR; a final line end adds no empty line, while leading and inner
// empty lines are kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitLinesTest,
    ::testing::Values(SplitCase{"crlf", "a\r\nb\r\n", {"a", "b"}},
                      SplitCase{"lf_only", "a\nb\n", {"a", "b"}},
                      SplitCase{"lone_cr", "a\rb", {"a", "b"}},
                      SplitCase{"no_final_end", "a\r\nb", {"a", "b"}},
                      SplitCase{"empty_lines_kept", "\r\na\r\n\r\n", {"", "a", ""}},
                      SplitCase{"empty_file", "", {}},
                      SplitCase{"mixed", "a\r\n\nb", {"a", "", "b"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Round trip: CRLF follows every line including the last, bytes outside ASCII pass unchanged, and
// no temporary entry is left in the folder.
TEST_F(ProgramFolderTest, WriteThenReadKeepsBytesAndEmptyLines) {
  const Lines lines = {sj("担当者"), "", sj("様"), "x,y \"z\""};
  std::string error;
  ASSERT_TRUE(WriteLines("Tanto.LST", lines, &error)) << error;
  EXPECT_EQ(Get("Tanto.LST"), sj("担当者") + "\r\n\r\n" + sj("様") + "\r\nx,y \"z\"\r\n");
  EXPECT_EQ(ReadLines("Tanto.LST"), std::optional<Lines>(lines));
  EXPECT_EQ(OtherEntries("Tanto.LST"), 0);
}

TEST_F(ProgramFolderTest, ReadLinesMissingFileIsNullopt) {
  EXPECT_FALSE(ReadLines("Kigen.LST").has_value());
  Put("Kigen.LST", "");
  ASSERT_TRUE(ReadLines("Kigen.LST").has_value());
  EXPECT_TRUE(ReadLines("Kigen.LST")->empty());
}

TEST_F(ProgramFolderTest, WriteEmptyListGivesEmptyFile) {
  Put("B.LST", "old\r\n");
  ASSERT_TRUE(WriteLines("B.LST", {}));
  EXPECT_EQ(Get("B.LST"), "");
}

class FailedReplace : public ProgramFolderTest,
                      public ::testing::WithParamInterface<ReplaceFault> {
 protected:
  // Clearing the fault here covers a test that stops before its own reset, so later writes are not
  // made to fail.
  void TearDown() override {
    SetReplaceFaultForTest(ReplaceFault::None);
    ProgramFolderTest::TearDown();
  }
};

// For each failing step, the write returns false with a message, the old bytes stay and no
// temporary remains.
TEST_P(FailedReplace, KeepsOldFileAndLeavesNoTemporary) {
  Put("SET2.INI", "[A]=old\r\n");
  SetReplaceFaultForTest(GetParam());
  std::string error;
  EXPECT_FALSE(WriteLines("SET2.INI", {"[A]=new", "[B]=new"}, &error));
  EXPECT_FALSE(error.empty());
  SetReplaceFaultForTest(ReplaceFault::None);
  EXPECT_EQ(Get("SET2.INI"), "[A]=old\r\n");
  EXPECT_EQ(OtherEntries("SET2.INI"), 0);
}

INSTANTIATE_TEST_SUITE_P(Steps, FailedReplace,
                         ::testing::Values(ReplaceFault::CreateTemp, ReplaceFault::Write,
                                           ReplaceFault::Sync, ReplaceFault::Rename));

// A folder standing at the target survives the failed replace together with its inner file.
TEST_F(ProgramFolderTest, FailedRenameOntoAFolderLeavesIt) {
  std::filesystem::create_directory(dir_ / "DIR.LST");
  Put("DIR.LST/inner", "keep");
  std::string error;
  EXPECT_FALSE(WriteLines("DIR.LST", {"a,b"}, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(std::filesystem::is_directory(dir_ / "DIR.LST"));
  EXPECT_EQ(Get("DIR.LST/inner"), "keep");
  EXPECT_EQ(OtherEntries("DIR.LST"), 0);
}

TEST_F(ProgramFolderTest, WriteIntoMissingFolderFails) {
  std::string error;
  EXPECT_FALSE(WriteLinesPath(dir_ / "nofolder" / "X.LST", {"a"}, &error));
  EXPECT_FALSE(error.empty());
}

// The replaced file keeps the old mode bits 0640.
TEST_F(ProgramFolderTest, ReplaceKeepsPermissions) {
  Put("P.INI", "x\r\n");
  std::filesystem::permissions(dir_ / "P.INI", std::filesystem::perms(0640));
  ASSERT_TRUE(WriteLines("P.INI", {"y"}));
  EXPECT_EQ(std::filesystem::status(dir_ / "P.INI").permissions(),
            std::filesystem::perms(0640));
}

}  // namespace
}  // namespace vm
