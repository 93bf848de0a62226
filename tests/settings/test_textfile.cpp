/*
 * Tests the line text layer through its public calls: SplitLines cuts raw bytes into lines at
 * CRLF, LF or a lone CR; WriteLines stores lines with CRLF ends by replacing the file through a
 * temporary entry; ReadLines gives nullopt only for a missing file and throws SettingsIoError for
 * an entry it refuses. Each test runs in ProgramFolderTest's fresh folder dir_ and checks results
 * with Put, Get and OtherEntries. SetReplaceFaultForTest makes one chosen step of the replace
 * fail, and must be set back to None before later writes. Links, FIFOs and devices standing in a
 * file's place, and files over kTextFileLimit, are refused by name and left unchanged.
 */
#include "settings/textfile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/sjis.h"
#include "settings/inifile.h"
#include "settings_fixture.h"
#include "support/odd_entries.h"

namespace vm {
namespace {

using test::ProgramFolderTest;
using Lines = std::vector<std::string>;

// One input byte string and the lines SplitLines must return; name becomes the test name's suffix
// through the lambda below.
struct SplitCase {
  const char* name;
  std::string bytes;
  Lines want;
};

class SplitLinesTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitLinesTest, Splits) { EXPECT_EQ(SplitLines(GetParam().bytes), GetParam().want); }

// A final line end adds no empty last line, but leading and inner empty lines stay, and an empty
// file gives no lines at all.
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

// Every line gets "\r\n", the last one too; Shift-JIS bytes, commas and quotes pass unchanged, and
// OtherEntries 0 shows that no temporary entry is left beside the file.
TEST_F(ProgramFolderTest, WriteThenReadKeepsBytesAndEmptyLines) {
  const Lines lines = {sj("担当者"), "", sj("様"), "x,y \"z\""};
  std::string error;
  ASSERT_TRUE(WriteLines("Tanto.LST", lines, &error)) << error;
  EXPECT_EQ(Get("Tanto.LST"), sj("担当者") + "\r\n\r\n" + sj("様") + "\r\nx,y \"z\"\r\n");
  EXPECT_EQ(ReadLines("Tanto.LST"), std::optional<Lines>(lines));
  EXPECT_EQ(OtherEntries("Tanto.LST"), 0);
}

// A missing file and an empty file differ: nullopt for the first, a present but empty vector for
// the second.
TEST_F(ProgramFolderTest, ReadLinesMissingFileIsNullopt) {
  EXPECT_FALSE(ReadLines("Kigen.LST").has_value());
  Put("Kigen.LST", "");
  ASSERT_TRUE(ReadLines("Kigen.LST").has_value());
  EXPECT_TRUE(ReadLines("Kigen.LST")->empty());
}

// An empty list still replaces the file, so the old content is gone and zero bytes remain.
TEST_F(ProgramFolderTest, WriteEmptyListGivesEmptyFile) {
  Put("B.LST", "old\r\n");
  ASSERT_TRUE(WriteLines("B.LST", {}));
  EXPECT_EQ(Get("B.LST"), "");
}

// TearDown also clears the injected fault, so a test that stops early on a failed assertion cannot
// leave later writes failing.
class FailedReplace : public ProgramFolderTest,
                      public ::testing::WithParamInterface<ReplaceFault> {
 protected:
  void TearDown() override {
    SetReplaceFaultForTest(ReplaceFault::None);
    ProgramFolderTest::TearDown();
  }
};

// Whichever step fails, the write returns false with an error text, the old bytes stay, and no
// temporary entry is left behind.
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

// A folder in the target's place cannot be replaced by the rename: the folder and its inner file
// stay as they were and the temporary is gone.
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

// WriteLinesPath takes a full path instead of a name in the program folder; a parent folder that
// does not exist makes it fail with an error text.
TEST_F(ProgramFolderTest, WriteIntoMissingFolderFails) {
  std::string error;
  EXPECT_FALSE(WriteLinesPath(dir_ / "nofolder" / "X.LST", {"a"}, &error));
  EXPECT_FALSE(error.empty());
}

// The replacing file takes the old file's mode bits, 0640 here, instead of those of a newly made
// temporary.
TEST_F(ProgramFolderTest, ReplaceKeepsPermissions) {
  Put("P.INI", "x\r\n");
  std::filesystem::permissions(dir_ / "P.INI", std::filesystem::perms(0640));
  ASSERT_TRUE(WriteLines("P.INI", {"y"}));
  EXPECT_EQ(std::filesystem::status(dir_ / "P.INI").permissions(),
            std::filesystem::perms(0640));
}

// A link, FIFO or device in a settings or list file's place: the read says which file and why
// (and never waits on a FIFO nor reads an endless source); the write leaves it as it is.
class SpecialSettingsFile : public ProgramFolderTest, public ::testing::WithParamInterface<test::SpecialEntry> {
 protected:
  // outside_ is a file beside the program folder that a link may point at; its bytes are checked
  // after the write to show it was not touched. A kind that cannot be made on this system skips
  // the test.
  void SetUp() override {
    ProgramFolderTest::SetUp();
    outside_ = dir_.parent_path() / (dir_.filename().string() + "-outside");
    std::ofstream(outside_, std::ios::binary) << "[A]=outside\r\n";
    if (!test::MakeSpecialEntry(GetParam(), dir_ / "SET2.INI", outside_)) GTEST_SKIP() << "cannot make it here";
  }
  void TearDown() override {
    std::filesystem::remove(outside_);
    ProgramFolderTest::TearDown();
  }
  // The read must throw SettingsIoError whose text holds the full path in Shift-JIS and the
  // refusal code of this entry kind; a read that returns normally counts as a failure.
  void ExpectNamedRefusal(const std::function<void()>& read) {
    try {
      read();
      ADD_FAILURE() << "read without an error";
    } catch (const SettingsIoError& e) {
      const std::string text = e.what();
      EXPECT_NE(text.find(PathToSjis(dir_ / "SET2.INI")), std::string::npos) << utf8(text);
      EXPECT_NE(text.find(test::RefusalCode(GetParam())), std::string::npos) << utf8(text);
    }
  }
  std::filesystem::path outside_;
  test::OpenWatchdog watchdog_;
};

// Both readers refuse; the write fails with the same refusal code, the entry is still of its
// special kind, no other entry appears, and the outside target keeps its bytes.
TEST_P(SpecialSettingsFile, ReadRefusedWithItsNameWriteLeavesIt) {
  ExpectNamedRefusal([] { ReadLines("SET2.INI"); });
  ExpectNamedRefusal([] { INI_IN("SET2.INI", "[A]="); });
  std::string error;
  EXPECT_FALSE(WriteLines("SET2.INI", {"[A]=new"}, &error));
  EXPECT_NE(error.find(test::RefusalCode(GetParam())), std::string::npos) << utf8(error);
  EXPECT_TRUE(test::StillSpecial(GetParam(), dir_ / "SET2.INI"));
  EXPECT_EQ(OtherEntries("SET2.INI"), 0);
  std::ifstream in(outside_, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "[A]=outside\r\n");
}

INSTANTIATE_TEST_SUITE_P(Kinds, SpecialSettingsFile, ::testing::ValuesIn(test::kSpecialEntries),
                         [](const auto& info) { return test::SpecialEntryName(info.param); });

// kTextFileLimit bytes is still read; one byte more throws "Read Error(883)" naming the file, and
// in both cases the file keeps its size, so an oversized list is never cut down.
TEST_F(ProgramFolderTest, ListFileBeyondTheLimitIsDamagedAndKept) {
  // Sparse files: the sizes cost no disk.
  for (const auto& [size, readable] : {std::pair{kTextFileLimit, true}, std::pair{kTextFileLimit + 1, false}}) {
    Put("Tanto.LST", "");
    std::filesystem::resize_file(dir_ / "Tanto.LST", size);
    // For the readable size, continue skips both the error check and the size check.
    if (readable) {
      EXPECT_TRUE(ReadLines("Tanto.LST").has_value());
      continue;
    }
    try {
      ReadLines("Tanto.LST");
      ADD_FAILURE() << "a list file beyond the limit was read";
    } catch (const SettingsIoError& e) {
      const std::string text = e.what();
      EXPECT_NE(text.find(PathToSjis(dir_ / "Tanto.LST")), std::string::npos);
      EXPECT_NE(text.find("Read Error(883)"), std::string::npos) << utf8(text);
    }
    EXPECT_EQ(std::filesystem::file_size(dir_ / "Tanto.LST"), size);
  }
}

}  // namespace
}  // namespace vm
