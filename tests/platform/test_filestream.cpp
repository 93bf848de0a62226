/*
 * Exercises FileStream in three areas. First, how its four open modes exclude each other within
 * this process and against other processes. Second, a read-ahead buffer of kReadAhead bytes that
 * must stay consistent with seeks, writes, appends and truncation. Third, read twins that share
 * the holder's lock. Other processes are forked children that probe or hold a flock on the same
 * file, which shows that the stream's locks are visible to flock. Each test works on files in the
 * fixture's temporary folder.
 */
#include "platform/filestream.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace vm {
namespace {

class FileStreamTest : public ::testing::Test {
 protected:
  // Creates or overwrites name in the temporary folder with content, and returns its path.
  std::filesystem::path file(const char* name, const std::string& content = {}) {
    std::filesystem::path p = std::filesystem::path(dir.path().toStdString()) / name;
    std::ofstream(p, std::ios::binary) << content;
    return p;
  }
  static std::string pattern(size_t n) {
    std::string s(n, '\0');
    // Byte i is (7i + i/251) mod 256, giving 0, 7, 14 and so on; at i = 251 the extra 1 gives 1758
    // & 255 = 222. So the pattern does not simply repeat every 256 bytes, and a read from a wrong
    // offset shows up.
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return s;
  }
  static std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  QTemporaryDir dir;
};

// A child process that tries an exclusive lock on the file; its exit code says what happened
// (0 locked, 1 refused, 2 could not open). Only system calls after the fork.
int lockInChild(const std::filesystem::path& p) {
  // The child opens the file anew, so its flock is on its own open file description and conflicts
  // with any lock the parent's stream holds.
  pid_t pid = fork();
  if (pid == 0) {
    int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) _exit(2);
    _exit(::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A child killed by a signal gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct ExclusiveCase {
  const char* name;
  OpenMode first, second;
  bool secondOpens;
};

class ExclusiveOpen : public FileStreamTest, public ::testing::WithParamInterface<ExclusiveCase> {};

TEST_P(ExclusiveOpen, SecondOpenInThisProcess) {
  const auto& c = GetParam();
  auto p = file("set.db", "ABCD");
  auto a = FileStream::open(p, c.first);
  ASSERT_TRUE(a);
  std::string err;
  auto b = FileStream::open(p, c.second, &err);
  // Whether the second open succeeds must match secondOpens, and a refusal must say why.
  EXPECT_EQ(b != nullptr, c.secondOpens) << err;
  if (!c.secondOpens) {
    EXPECT_FALSE(err.empty());
  }
  b.reset();
  a.reset();
  // Released on close: every mode opens again.
  EXPECT_TRUE(FileStream::open(p, c.second));
}

// ReadWrite, ReadOnly and Create exclude one another in either order; ReadShared coexists with
// ReadWrite whichever opens first.
INSTANTIATE_TEST_SUITE_P(
    Modes, ExclusiveOpen,
    ::testing::Values(ExclusiveCase{"rw_rw", OpenMode::ReadWrite, OpenMode::ReadWrite, false},
                      ExclusiveCase{"ro_ro", OpenMode::ReadOnly, OpenMode::ReadOnly, false},
                      ExclusiveCase{"ro_rw", OpenMode::ReadOnly, OpenMode::ReadWrite, false},
                      ExclusiveCase{"rw_create", OpenMode::ReadWrite, OpenMode::Create, false},
                      ExclusiveCase{"create_ro", OpenMode::Create, OpenMode::ReadOnly, false},
                      ExclusiveCase{"rw_shared", OpenMode::ReadWrite, OpenMode::ReadShared, true},
                      ExclusiveCase{"shared_rw", OpenMode::ReadShared, OpenMode::ReadWrite, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileStreamTest, CreateRefusedByHolderLeavesContent) {
  // Emptying a file that another open holds would destroy its data.
  auto p = file("main.idx", "0123456789");
  auto held = FileStream::open(p, OpenMode::ReadWrite);
  ASSERT_TRUE(held);
  EXPECT_FALSE(FileStream::open(p, OpenMode::Create));
  EXPECT_EQ(slurp(p), "0123456789");
  // The holder still sees all 10 bytes.
  EXPECT_EQ(held->size(), 10);
}

TEST_F(FileStreamTest, LockSeenByOtherProcess) {
  auto p = file("kokyaku.idx", "x");
  {
    auto ro = FileStream::open(p, OpenMode::ReadOnly);
    ASSERT_TRUE(ro);
    // ReadOnly holds an exclusive lock, so the child's non-blocking flock is refused with exit
    // code 1.
    EXPECT_EQ(lockInChild(p), 1);
  }
  {
    auto shared = FileStream::open(p, OpenMode::ReadShared);
    ASSERT_TRUE(shared);
    // ReadShared leaves the file lockable by another process, so the child exits with 0.
    EXPECT_EQ(lockInChild(p), 0);
  }
  // After both streams close, nothing is held.
  EXPECT_EQ(lockInChild(p), 0);
}

TEST_F(FileStreamTest, OpenRefusedWhileOtherProcessHoldsLock) {
  auto p = file("set.db", "x");
  // Two pipes make a handshake: the child reports whether it got the lock, then keeps it until the
  // parent writes a byte.
  int toChild[2], fromChild[2];
  ASSERT_EQ(pipe(toChild), 0);
  ASSERT_EQ(pipe(fromChild), 0);
  pid_t pid = fork();
  if (pid == 0) {
    int fd = ::open(p.c_str(), O_RDWR | O_CLOEXEC);
    // The child sends 'L' if it opened and locked the file and 'F' otherwise; exit code 3 marks a
    // broken pipe.
    char ok = (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) ? 'L' : 'F';
    if (::write(fromChild[1], &ok, 1) != 1) _exit(3);
    char c;
    if (::read(toChild[0], &c, 1) != 1) _exit(3);  // hold until the parent has tried
    _exit(0);
  }
  char got = 0;
  ASSERT_EQ(::read(fromChild[0], &got, 1), 1);
  ASSERT_EQ(got, 'L');
  std::string err;
  // With the lock held elsewhere, both locking modes are refused and ReadShared still opens. Each
  // stream here is a temporary that closes at the end of its statement.
  EXPECT_FALSE(FileStream::open(p, OpenMode::ReadOnly, &err));
  EXPECT_FALSE(FileStream::open(p, OpenMode::ReadWrite));
  EXPECT_TRUE(FileStream::open(p, OpenMode::ReadShared));
  char go = 'x';
  ASSERT_EQ(::write(toChild[1], &go, 1), 1);
  int status = 0;
  // The child's exit closes its descriptor and so drops its lock, after which ReadWrite opens.
  waitpid(pid, &status, 0);
  for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]}) ::close(fd);
  EXPECT_TRUE(FileStream::open(p, OpenMode::ReadWrite));
}

struct OpenErrorCase {
  const char* name;
  OpenMode mode;
  bool makeDir;
};

class OpenErrors : public FileStreamTest, public ::testing::WithParamInterface<OpenErrorCase> {};

TEST_P(OpenErrors, RefusedWithReason) {
  const auto& c = GetParam();
  // target is missing unless makeDir makes it a folder. Create is tried only on a folder, since on
  // a missing path it would make the file.
  auto p = std::filesystem::path(dir.path().toStdString()) / "target";
  if (c.makeDir) std::filesystem::create_directory(p);
  std::string err;
  EXPECT_FALSE(FileStream::open(p, c.mode, &err));
  EXPECT_FALSE(err.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OpenErrors,
    ::testing::Values(OpenErrorCase{"missing_rw", OpenMode::ReadWrite, false},
                      OpenErrorCase{"missing_ro", OpenMode::ReadOnly, false},
                      OpenErrorCase{"missing_shared", OpenMode::ReadShared, false},
                      OpenErrorCase{"directory_ro", OpenMode::ReadOnly, true},
                      OpenErrorCase{"directory_shared", OpenMode::ReadShared, true},
                      OpenErrorCase{"directory_create", OpenMode::Create, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileStreamTest, CreateMakesOrEmpties) {
  auto p = std::filesystem::path(dir.path().toStdString()) / "new.db";
  {
    auto s = FileStream::open(p, OpenMode::Create);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->size(), 0);
    ASSERT_TRUE(s->write("hello", 5));
  }
  // A second Create on the file just written empties it, both in size() and on disk.
  auto s = FileStream::open(p, OpenMode::Create);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->size(), 0);
  EXPECT_EQ(slurp(p), "");
}

TEST_F(FileStreamTest, ReadsAcrossBufferBoundaries) {
  // Odd record sizes make reads straddle the read-ahead boundary again and again.
  const size_t total = FileStream::kReadAhead * 3 + 123;
  const std::string data = pattern(total);
  auto p = file("seikyuu2.db", data);
  auto s = FileStream::open(p, OpenMode::ReadOnly);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->size(), static_cast<int64_t>(total));
  // Chunks of 1, 13 and 4093 bytes cross block boundaries at different offsets, and kReadAhead + 7
  // is larger than a whole block.
  for (size_t chunk : {size_t(1), size_t(13), size_t(4093), FileStream::kReadAhead + 7}) {
    ASSERT_TRUE(s->seek(0));
    std::string got;
    std::vector<char> buf(chunk);
    // Before the end, each read must return at least one byte, or the loop would not finish; at
    // the end a read returns 0.
    while (s->position() < s->size()) {
      size_t n = s->read(buf.data(), chunk);
      ASSERT_GT(n, 0u);
      got.append(buf.data(), n);
    }
    EXPECT_EQ(got, data) << "chunk " << chunk;
    EXPECT_EQ(s->read(buf.data(), chunk), 0u);
  }
  // Backwards seeks into and out of the buffered range.
  char c4[4];
  // kReadAhead - 2 and 2·kReadAhead - 1 straddle the first and second block boundaries, 5 goes
  // back to the start, and total - 4 reads the last four bytes.
  for (int64_t at : {int64_t(FileStream::kReadAhead - 2), int64_t(5), int64_t(total - 4),
                     int64_t(FileStream::kReadAhead * 2 - 1)}) {
    ASSERT_TRUE(s->seek(at));
    ASSERT_TRUE(s->readExact(c4, 4));
    EXPECT_EQ(std::string(c4, 4), data.substr(static_cast<size_t>(at), 4)) << at;
  }
}

// A twin reads the same file at a position of its own, from another thread as well, under the
// holder's lock: the lock outlives the twin and goes with the holder.
TEST_F(FileStreamTest, TwinReadsAtItsOwnPositionUnderTheHoldersLock) {
  const std::string data = pattern(FileStream::kReadAhead * 2 + 99);
  auto p = file("seikyuu2.db", data);
  auto s = FileStream::open(p, OpenMode::ReadOnly);
  ASSERT_TRUE(s);
  char mine[8], its[8];
  // s reads 8 bytes from 10 and stands at 18; the twin's reads must not move it.
  ASSERT_TRUE(s->seek(10));
  ASSERT_TRUE(s->readExact(mine, 8));
  {
    auto twin = s->readTwin();
    ASSERT_TRUE(twin);
    EXPECT_EQ(twin->size(), s->size());
    // The twin seeks and reads on another thread, at kReadAhead + 5 in the second block.
    std::thread reader([&] {
      twin->seek(FileStream::kReadAhead + 5);
      twin->readExact(its, 8);
    });
    reader.join();
    EXPECT_EQ(std::string(its, 8), data.substr(FileStream::kReadAhead + 5, 8));
    EXPECT_EQ(s->position(), 18);
    EXPECT_FALSE(FileStream::open(p, OpenMode::ReadOnly)) << "a twin opened the file to others";
  }
  EXPECT_FALSE(FileStream::open(p, OpenMode::ReadOnly)) << "the twin took the holder's lock with it";
  // s continues from 18 as if the twin had never read.
  ASSERT_TRUE(s->readExact(mine, 8));
  EXPECT_EQ(std::string(mine, 8), data.substr(18, 8));
  s.reset();
  EXPECT_TRUE(FileStream::open(p, OpenMode::ReadOnly));
}

// A twin is the file the holder has open: once its path names another file, there is none.
TEST_F(FileStreamTest, NoTwinOnceThePathNamesAnotherFile) {
  auto p = file("seikyuu2.db", "abc");
  auto s = FileStream::open(p, OpenMode::ReadOnly);
  ASSERT_TRUE(s);
  // The rename puts a new file at p while s keeps the old one open, so p no longer names s's file.
  std::filesystem::rename(file("other", "xyz"), p);
  EXPECT_FALSE(s->readTwin());
  EXPECT_FALSE(s->lastError().empty());
}

TEST_F(FileStreamTest, ReadsAtAndBeyondEnd) {
  auto s = FileStream::open(file("a", "abc"), OpenMode::ReadOnly);
  ASSERT_TRUE(s);
  char buf[8];
  ASSERT_TRUE(s->seek(1));
  // From 1 in a 3-byte file, a request for 8 returns the 2 bytes left and moves the position to 3.
  EXPECT_EQ(s->read(buf, 8), 2u);
  EXPECT_EQ(s->position(), 3);
  // Seeking past the end is allowed, and reading there returns 0.
  ASSERT_TRUE(s->seek(100));
  EXPECT_EQ(s->read(buf, 8), 0u);
  ASSERT_TRUE(s->seek(0));
  // readExact fails when fewer bytes than asked remain.
  EXPECT_FALSE(s->readExact(buf, 4));
  EXPECT_FALSE(s->seek(-1));
  EXPECT_FALSE(s->write("x", 1));  // read-only stream
  EXPECT_FALSE(s->truncate(0));
}

TEST_F(FileStreamTest, ReadsSeeWritesThroughTheBuffer) {
  const std::string data = pattern(FileStream::kReadAhead + 100);
  auto p = file("seikyuu1.db", data);
  auto s = FileStream::open(p, OpenMode::ReadWrite);
  ASSERT_TRUE(s);
  char b[8];
  ASSERT_TRUE(s->readExact(b, 8));  // the first block is buffered now
  // Flag a record's deleted byte inside the buffered block, and one straddling its end.
  ASSERT_TRUE(s->seek(4));
  // The byte at 4 lies inside the buffered block, and the write still moves the position past it.
  ASSERT_TRUE(s->write("\x01", 1));
  EXPECT_EQ(s->position(), 5);
  ASSERT_TRUE(s->seek(FileStream::kReadAhead - 2));
  // These four bytes are split: two fall before the block's end and two after it.
  ASSERT_TRUE(s->write("WXYZ", 4));
  std::string expect = data;
  expect[4] = '\x01';
  expect.replace(FileStream::kReadAhead - 2, 4, "WXYZ");
  ASSERT_TRUE(s->seek(0));
  std::string all(expect.size(), '\0');
  // A read from 0 must show both writes, the one inside the buffered block and the one across its
  // end.
  ASSERT_TRUE(s->readExact(all.data(), all.size()));
  EXPECT_EQ(all, expect);
  // Appending after reading to the end: the new bytes are read back, the size follows.
  ASSERT_TRUE(s->seekEnd());
  ASSERT_TRUE(s->write("tail", 4));
  // size() grows by the 4 appended bytes, and the read that follows finds them instead of the end
  // of the file.
  EXPECT_EQ(s->size(), static_cast<int64_t>(expect.size() + 4));
  ASSERT_TRUE(s->seek(static_cast<int64_t>(expect.size())));
  ASSERT_TRUE(s->readExact(b, 4));
  EXPECT_EQ(std::string(b, 4), "tail");
  s.reset();
  // After close the file on disk holds the same bytes, so the writes reached the file and not only
  // the buffer.
  EXPECT_EQ(slurp(p), expect + "tail");
}

TEST_F(FileStreamTest, TruncateDropsBufferedTail) {
  auto p = file("nyuukin.db", "0123456789");
  auto s = FileStream::open(p, OpenMode::ReadWrite);
  ASSERT_TRUE(s);
  char b[10];
  ASSERT_TRUE(s->readExact(b, 10));
  // All ten bytes are buffered before the truncate to 4.
  ASSERT_TRUE(s->truncate(4));
  EXPECT_EQ(s->size(), 4);
  EXPECT_EQ(s->position(), 10);  // the position is the caller's
  ASSERT_TRUE(s->seek(2));
  // From 2, only the 2 bytes below the new size come back, not the buffered bytes 4 to 9.
  EXPECT_EQ(s->read(b, 10), 2u);
  EXPECT_EQ(std::string(b, 2), "23");
  // Writing past the end after a truncate leaves zeros, not the old bytes, in the gap.
  ASSERT_TRUE(s->seek(6));
  // Writing X at 6 extends the file to 7 bytes, with bytes 4 and 5 zero.
  ASSERT_TRUE(s->write("X", 1));
  ASSERT_TRUE(s->seek(0));
  ASSERT_EQ(s->read(b, 10), 7u);
  EXPECT_EQ(std::string(b, 7), std::string("0123\0\0X", 7));
  // sync succeeds, and a negative size is refused.
  EXPECT_TRUE(s->sync());
  EXPECT_FALSE(s->truncate(-1));
}

}  // namespace
}  // namespace vm
