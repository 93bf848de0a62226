// Every opener of the platform on a link, a FIFO or a device in a file's place: refused without
// blocking, nothing followed, nothing outside the folder written.
#include "platform/fileopen.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/filestream.h"
#include "platform/sjis.h"
#include "platform/jpegwriter.h"
#include "platform/wmf.h"
#include "support/odd_entries.h"

namespace vm {
namespace {

namespace fs = std::filesystem;
using test::SpecialEntry;

// Reads the whole file in binary; a missing file yields an empty string.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class SpecialEntries : public ::testing::TestWithParam<SpecialEntry> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid() && outside_.isValid());
    outsideFile_ = fs::path(outside_.path().toStdString()) / "kept.db";
    std::ofstream(outsideFile_, std::ios::binary) << "OUTSIDE";
    path_ = fs::path(dir_.path().toStdString()) / "main.idx";
    // MakeSpecialEntry also receives kept.db from the separate folder, so an opener that followed
    // the entry and wrote would show in ExpectUntouched. Kinds this system cannot create skip the
    // test.
    if (!test::MakeSpecialEntry(GetParam(), path_, outsideFile_)) GTEST_SKIP() << "cannot make it here";
  }
  // Each test ends here: the entry is still of its kind, kept.db still holds OUTSIDE, and no
  // nothing-here appeared beside it.
  void ExpectUntouched() {
    EXPECT_TRUE(test::StillSpecial(GetParam(), path_));
    EXPECT_EQ(Slurp(outsideFile_), "OUTSIDE");
    EXPECT_FALSE(fs::exists(outsideFile_.parent_path() / "nothing-here"));
  }
  // One expected reason text for links, and one for every other kind.
  std::string reason() const {
    return sj(test::IsLink(GetParam()) ? "シンボリックリンクです" : "通常のファイルではありません");
  }

  QTemporaryDir dir_, outside_;
  fs::path outsideFile_, path_;
  test::OpenWatchdog watchdog_;
};

TEST_P(SpecialEntries, EveryStreamModeRefusesWithTheReason) {
  // Create is tried too, because emptying or creating through the entry would change kept.db.
  for (OpenMode mode : {OpenMode::Create, OpenMode::ReadWrite, OpenMode::ReadOnly, OpenMode::ReadShared}) {
    std::string error;
    EXPECT_EQ(FileStream::open(path_, mode, &error), nullptr) << int(mode);
    EXPECT_NE(error.find(path_.string()), std::string::npos) << error;
    // The error names both the path and the reason.
    EXPECT_NE(error.find(reason()), std::string::npos) << error;
  }
  ExpectUntouched();
}

TEST_P(SpecialEntries, WholeFileReadAndRefusal) {
  std::string bytes;
  FileRefusal why = FileRefusal::None;
  // The limit of 1 << 20 = 1048576 bytes is far above anything here, so any refusal comes from the
  // entry's kind alone, and bytes stays empty.
  EXPECT_FALSE(ReadRegularFile(path_, 1 << 20, bytes, &why));
  EXPECT_EQ(why, test::IsLink(GetParam()) ? FileRefusal::Link : FileRefusal::NotRegular);
  EXPECT_TRUE(bytes.empty());
  const std::string message = RefusedFileMessage(path_, why);
  EXPECT_NE(message.find(path_.string()), std::string::npos);
  // The message carries the code that RefusalCode gives for this kind.
  EXPECT_NE(message.find(test::RefusalCode(GetParam())), std::string::npos);
  ExpectUntouched();
}

TEST_P(SpecialEntries, PageExportsWriteNothing) {
  std::string error;
  const HeldFolder folder = OpenFolder(path_.parent_path());
  ASSERT_TRUE(folder);
  // Writes go through the held folder by file name, and a refusal leaves exactly the reason text
  // in error.
  EXPECT_FALSE(WriteWholeFile(folder, path_.filename(), "WMF", &error));
  EXPECT_EQ(error, reason());
  QImage page(8, 8, QImage::Format_RGB32);
  page.fill(Qt::white);
  EXPECT_FALSE(WriteJpegFile(page, folder, path_.filename(), 90, &error));
  ExpectUntouched();
}

TEST_P(SpecialEntries, PictureFromAFifoOrDeviceIsNone) {
  // A picture is the user's own choice: a link to a file is followed, nothing else is read.
  EXPECT_TRUE(LoadImageFile(path_).isNull());
  ExpectUntouched();
}

// Each instance is named by SpecialEntryName, so a failure shows the entry kind.
INSTANTIATE_TEST_SUITE_P(Kinds, SpecialEntries, ::testing::ValuesIn(test::kSpecialEntries),
                         [](const auto& info) { return test::SpecialEntryName(info.param); });

// The reasons the program's messages add are Japanese, whatever the system's language.
struct ReasonCase {
  FileRefusal refusal;
  int err;
  const char* text;
};

class Reasons : public ::testing::TestWithParam<ReasonCase> {};

TEST_P(Reasons, AreGivenInJapanese) {
  // err matters only for Failed, where it selects the errno text. An errno outside the table, such
  // as 4095, gives a generic text with the number.
  EXPECT_EQ(utf8(RefusalText(GetParam().refusal, GetParam().err)), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, Reasons,
    ::testing::Values(ReasonCase{FileRefusal::Link, 0, "シンボリックリンクです"},
                      ReasonCase{FileRefusal::NotRegular, 0, "通常のファイルではありません"},
                      ReasonCase{FileRefusal::Folder, 0, "フォルダです"},
                      ReasonCase{FileRefusal::Missing, 0, "ファイルがありません"},
                      ReasonCase{FileRefusal::TooLarge, 0, "大きすぎます"},
                      ReasonCase{FileRefusal::Failed, EPERM, "操作が許可されていません"},
                      ReasonCase{FileRefusal::Failed, EACCES, "アクセスが拒否されました"},
                      ReasonCase{FileRefusal::Failed, ENOSPC, "ディスクの空きが足りません"},
                      ReasonCase{FileRefusal::Failed, EROFS, "読み取り専用のドライブです"},
                      ReasonCase{FileRefusal::Failed, EIO, "入出力エラーが起きました"},
                      ReasonCase{FileRefusal::Failed, 4095, "システムエラー 4095"}));

TEST(RefusedFileMessage, AnyOtherFailureGivesTheSystemsReasonInJapanese) {
  // The message puts the path in brackets on its own line, then the reason, then a code line that
  // differs between a plain failure and a link, joined with CR LF.
  EXPECT_EQ(utf8(RefusedFileMessage("/data/PDF", FileRefusal::Failed, EPERM)),
            "[ /data/PDF ]\r\nを開けません。（操作が許可されていません）\r\nOpen Error(880)");
  EXPECT_EQ(utf8(RefusedFileMessage("/data/PDF", FileRefusal::Link)),
            "[ /data/PDF ]\r\nはシンボリックリンクのため開けません。\r\nOpen Error(881)");
}

TEST(ReadRegularFile, ReadsUpToTheLimitAndRefusesMoreLeavingTheFile) {
  QTemporaryDir dir;
  const fs::path p = fs::path(dir.path().toStdString()) / "LIST.LST";
  std::ofstream(p, std::ios::binary) << "0123456789";
  std::string bytes;
  FileRefusal why = FileRefusal::None;
  // The limit is inclusive: a 10-byte file reads with limit 10 but is refused with 9. The refusal
  // also clears bytes and leaves the file as it was.
  ASSERT_TRUE(ReadRegularFile(p, 10, bytes, &why));
  EXPECT_EQ(bytes, "0123456789");
  EXPECT_FALSE(ReadRegularFile(p, 9, bytes, &why));
  EXPECT_EQ(why, FileRefusal::TooLarge);
  EXPECT_TRUE(bytes.empty());
  EXPECT_EQ(Slurp(p), "0123456789");
  // A missing path and a folder each get their own refusal.
  EXPECT_FALSE(ReadRegularFile(p.parent_path() / "none", 9, bytes, &why));
  EXPECT_EQ(why, FileRefusal::Missing);
  EXPECT_FALSE(ReadRegularFile(p.parent_path(), 9, bytes, &why));
  EXPECT_EQ(why, FileRefusal::Folder);
}

}  // namespace
}  // namespace vm
