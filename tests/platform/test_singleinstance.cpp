#include "platform/singleinstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLocalSocket>
#include <QTemporaryDir>

namespace vm {
namespace {

std::filesystem::path pathOf(const QTemporaryDir& d) { return d.path().toStdString(); }

// Lets queued socket events run until done(); the bound only keeps a broken server from
// hanging the test.
template <typename F>
bool spinUntil(F done) {
  for (int i = 0; i < 200 && !done(); ++i)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  return done();
}

TEST(FolderLock, SecondLockFailsUntilReleased) {
  QTemporaryDir dir;
  auto first = FolderLock::acquire(pathOf(dir));
  ASSERT_TRUE(first);
  std::string err;
  EXPECT_FALSE(FolderLock::acquire(pathOf(dir), &err));
  EXPECT_FALSE(err.empty());
  first.reset();
  EXPECT_TRUE(FolderLock::acquire(pathOf(dir)));
}

TEST(FolderLock, HeldAgainstOtherProcess) {
  QTemporaryDir dir;
  auto tryInChild = [&] {
    pid_t pid = fork();
    if (pid == 0) {
      int fd = ::open(pathOf(dir).c_str(), O_RDONLY | O_DIRECTORY);
      _exit(fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  ASSERT_TRUE(LockProgramFolder(pathOf(dir)));
  EXPECT_TRUE(LockProgramFolder(pathOf(dir)));  // already held by this process
  EXPECT_EQ(tryInChild(), 1);
  UnlockProgramFolder();
  EXPECT_EQ(tryInChild(), 0);
}

TEST(FolderLock, MissingFolderIsAnError) {
  QTemporaryDir dir;
  std::string err;
  EXPECT_FALSE(FolderLock::acquire(pathOf(dir) / "nothing", &err));
  EXPECT_FALSE(err.empty());
}

TEST(InstanceServer, NameDependsOnFolderOnly) {
  QTemporaryDir a, b;
  EXPECT_EQ(InstanceServerName(pathOf(a)), InstanceServerName(pathOf(a) / "."));
  EXPECT_EQ(InstanceServerName(pathOf(a)), InstanceServerName(pathOf(a).string() + "/"));
  EXPECT_NE(InstanceServerName(pathOf(a)), InstanceServerName(pathOf(b)));
}

TEST(InstanceServer, RaiseRoundTrip) {
  QTemporaryDir dir, other;
  int raised = 0;
  InstanceServer server(pathOf(dir), [&] { ++raised; });
  ASSERT_TRUE(server.listening());
  EXPECT_FALSE(RequestRaise(pathOf(other)));  // nobody runs there
  ASSERT_TRUE(RequestRaise(pathOf(dir)));
  EXPECT_TRUE(spinUntil([&] { return raised == 1; }));
  ASSERT_TRUE(RequestRaise(pathOf(dir)));
  EXPECT_TRUE(spinUntil([&] { return raised == 2; }));
}

TEST(InstanceServer, OtherRequestsIgnored) {
  QTemporaryDir dir;
  int raised = 0;
  InstanceServer server(pathOf(dir), [&] { ++raised; });
  ASSERT_TRUE(server.listening());
  const QByteArray requests[] = {"quit\n", "raise now\n", "raiseraise\n", QByteArray(200, 'r')};
  for (const QByteArray& r : requests) {
    QLocalSocket s;
    s.connectToServer(server.name());
    ASSERT_TRUE(s.waitForConnected(5000));
    s.write(r);
    ASSERT_TRUE(s.waitForBytesWritten(5000));
    // The server hangs up on anything it read to the end.
    EXPECT_TRUE(spinUntil([&] {
      return s.state() == QLocalSocket::UnconnectedState || s.waitForDisconnected(10);
    })) << r.constData();
  }
  // A real request still gets through after them.
  ASSERT_TRUE(RequestRaise(pathOf(dir)));
  EXPECT_TRUE(spinUntil([&] { return raised == 1; }));
  EXPECT_EQ(raised, 1);
}

}  // namespace
}  // namespace vm
