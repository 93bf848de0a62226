// The view of the read buffer that record walks decode from.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/filestream.h"

namespace vm {
namespace {

// Fixture that writes a file of twice the read-ahead plus 100 bytes into a temporary folder, so a
// peek can fall inside the first fill, cross into a refill or reach the file's end.
class FilePeek : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    path_ = std::filesystem::path(dir_.path().toStdString()) / "p.db";
    content_.resize(FileStream::kReadAhead * 2 + 100);
    // The i/251 term moves the pattern by one at every 251 bytes, so byte i and byte i+256 always
    // differ, and a view taken from an offset shifted by 256 cannot match by chance.
    for (size_t i = 0; i < content_.size(); ++i) content_[i] = static_cast<char>(i * 7 + i / 251);
    std::ofstream(path_, std::ios::binary).write(content_.data(), static_cast<std::streamsize>(content_.size()));
  }
  QTemporaryDir dir_;
  std::filesystem::path path_;
  std::string content_;
};

TEST_F(FilePeek, ShowsTheBytesAtThePositionAcrossBufferEdges) {
  auto s = FileStream::open(path_, OpenMode::ReadOnly);
  ASSERT_TRUE(s);
  const size_t K = FileStream::kReadAhead;
  // (position, bytes asked): inside the first fill, just before its end (a refill), at the
  // end of the file, beyond it.
  const struct {
    // least is the fewest bytes the view must hold: want, capped by what is left in the file. For
    // example, at size−50 asking 200 leaves only 50, and at or past the end it is 0.
    size_t at, want, least;
  } cases[] = {{0, 10, 10}, {100, 1000, 1000}, {K - 5, 20, 20}, {K - 1, K, K},
               {content_.size() - 50, 200, 50}, {content_.size(), 8, 0}, {content_.size() + 9, 8, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.at);
    ASSERT_TRUE(s->seek(static_cast<int64_t>(c.at)));
    const std::string_view v = s->peek(c.want);
    EXPECT_GE(v.size(), c.least);
    // Only the bytes actually returned are compared, since the view may be longer than asked. Past
    // the end there is nothing to compare.
    if (c.at < content_.size()) { EXPECT_EQ(v, std::string_view(content_).substr(c.at, v.size())); }
    EXPECT_EQ(s->position(), static_cast<int64_t>(c.at));  // a peek does not move
  }
}

TEST_F(FilePeek, SkipThenReadGoesOnAfterTheSkippedBytes) {
  auto s = FileStream::open(path_, OpenMode::ReadOnly);
  ASSERT_TRUE(s);
  ASSERT_GE(s->peek(30).size(), 30u);
  s->skip(30);
  char b[4];
  ASSERT_TRUE(s->readExact(b, 4));
  EXPECT_EQ(std::string(b, 4), content_.substr(30, 4));
}

TEST_F(FilePeek, SeesWhatThisStreamWroteAfterTheBufferWasFilled) {
  auto s = FileStream::open(path_, OpenMode::ReadWrite);
  ASSERT_TRUE(s);
  ASSERT_GE(s->peek(100).size(), 100u);
  ASSERT_TRUE(s->seek(10));
  ASSERT_TRUE(s->write("WXYZ", 4));
  ASSERT_TRUE(s->seek(8));
  // The first peek filled the buffer before the write, so the view must show the written bytes
  // rather than stale ones: 8–9 and 14–15 come from the file, 10–13 are WXYZ.
  EXPECT_EQ(s->peek(8).substr(0, 8), content_.substr(8, 2) + "WXYZ" + content_.substr(14, 2));
}

}  // namespace
}  // namespace vm
