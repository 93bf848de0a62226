#include "platform/paths.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>

#include "platform/sjis.h"

namespace vm {
namespace {

// Restores the program folder that other tests may rely on.
class ProgramFolderTest : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = ProgramFolder(); }
  void TearDown() override { SetProgramFolder(saved_); }
  std::filesystem::path saved_;
};

TEST_F(ProgramFolderTest, DefaultsToTheExecutableFolder) {
  SetProgramFolder({});
  const QByteArray expected = QFile::encodeName(QCoreApplication::applicationDirPath());
  EXPECT_EQ(ProgramFolder(), std::filesystem::path(expected.toStdString()));
}

TEST_F(ProgramFolderTest, FilesAreNamedInShiftJis) {
  SetProgramFolder("/tmp/velmoran-folder");
  const struct {
    std::string sjisName;
    std::string utf8Path;
  } cases[] = {
      {"PRINT.INI", "/tmp/velmoran-folder/PRINT.INI"},
      {sj("削除20070401093015main.idx"), "/tmp/velmoran-folder/削除20070401093015main.idx"},
      {"20060401_kokyaku.idx", "/tmp/velmoran-folder/20060401_kokyaku.idx"},
      // The trail byte 0x5C of ソ is part of the name, the lone 0x5C a separator.
      {sj("MetaFile\\ソ.wmf"), "/tmp/velmoran-folder/MetaFile/ソ.wmf"},
  };
  for (const auto& c : cases) EXPECT_EQ(ProgramFile(c.sjisName).native(), c.utf8Path) << c.utf8Path;
}

TEST(SjisPaths, RoundTrip) {
  const std::string names[] = {sj("/home/user/見積/表.txt"), "/tmp/a b/c.db", sj("ｶﾅ.LST"), ""};
  for (const auto& n : names) EXPECT_EQ(PathToSjis(PathFromSjis(n)), n) << utf8(n);
  // A name the code page cannot hold comes back with '?' in its place, never failing.
  EXPECT_EQ(PathToSjis(std::filesystem::path("/tmp/\xE0\xB8\x81.txt")), "/tmp/?.txt");
}

}  // namespace
}  // namespace vm
