/*
 * Tests the per-folder lock and the local-socket instance server, through which a later start asks
 * the running one to call its raise callback. FolderLock and LockProgramFolder are checked against
 * a second lock in this process and against flock from a forked child. The server side is checked
 * for its socket name, its socket folder and the requests it reads. It also checks the idle
 * timeout, the connection cap and a peer of another user. The server answers only while Qt events
 * are processed, so each wait for its reply goes through spinUntil.
 */
#include "platform/singleinstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <cstring>
#include <memory>
#include <vector>

namespace vm {
namespace {

// Every lock and server in these tests takes its folder as a std::filesystem::path built from the
// temporary folder's QString path.
std::filesystem::path pathOf(const QTemporaryDir& d) { return d.path().toStdString(); }

// Lets socket events and timers run until done(); the bound only keeps a broken server from
// hanging the test.
template <typename F>
bool spinUntil(F done) {
  QElapsedTimer t;
  t.start();
  // Each round processes events for up to 20 ms and then sleeps 2 ms; done() is asked once more at
  // the end, so a condition met in the last round still counts.
  while (!done() && t.elapsed() < 10000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(2);
  }
  return done();
}

TEST(FolderLock, SecondLockFailsUntilReleased) {
  QTemporaryDir dir;
  auto first = FolderLock::acquire(pathOf(dir));
  ASSERT_TRUE(first);
  std::string err;
  // The first lock is still alive here, so this second acquire of the same folder fails and fills
  // err.
  EXPECT_FALSE(FolderLock::acquire(pathOf(dir), &err));
  EXPECT_FALSE(err.empty());
  // Resetting the returned handle releases the lock, so the next acquire succeeds.
  first.reset();
  EXPECT_TRUE(FolderLock::acquire(pathOf(dir)));
}

TEST(FolderLock, HeldAgainstOtherProcess) {
  QTemporaryDir dir;
  auto tryInChild = [&] {
    // The child opens the folder itself and tries a non-blocking exclusive flock: exit 0 means it
    // got the lock, 1 means it was held or the folder could not be opened.
    pid_t pid = fork();
    if (pid == 0) {
      int fd = ::open(pathOf(dir).c_str(), O_RDONLY | O_DIRECTORY);
      _exit(fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // -1 stands for a child that did not exit normally, e.g. one killed by a signal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  ASSERT_TRUE(LockProgramFolder(pathOf(dir)));
  EXPECT_TRUE(LockProgramFolder(pathOf(dir)));  // already held by this process
  EXPECT_EQ(tryInChild(), 1);
  UnlockProgramFolder();
  // Once unlocked, the child's own flock succeeds.
  EXPECT_EQ(tryInChild(), 0);
}

TEST(FolderLock, MissingFolderIsAnError) {
  QTemporaryDir dir;
  std::string err;
  // A subfolder that was never created.
  EXPECT_FALSE(FolderLock::acquire(pathOf(dir) / "nothing", &err));
  EXPECT_FALSE(err.empty());
}

TEST(InstanceServer, NameDependsOnFolderOnly) {
  QTemporaryDir a, b;
  // "." and a trailing slash give the same name, so the name comes from the normalised folder
  // path.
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
  // A true return only means the request was sent; the callback runs once the server's events are
  // processed.
  EXPECT_TRUE(spinUntil([&] { return raised == 1; }));
  ASSERT_TRUE(RequestRaise(pathOf(dir)));
  EXPECT_TRUE(spinUntil([&] { return raised == 2; }));
}

TEST(InstanceServer, OtherRequestsIgnored) {
  QTemporaryDir dir;
  int raised = 0;
  InstanceServer server(pathOf(dir), [&] { ++raised; });
  ASSERT_TRUE(server.listening());
  // Each entry differs from a plain raise request: another word, extra words, a doubled word, and
  // 200 bytes with no line end.
  const QByteArray requests[] = {"quit\n", "raise now\n", "raiseraise\n", QByteArray(200, 'r')};
  for (const QByteArray& r : requests) {
    QLocalSocket s;
    s.connectToServer(server.name());
    ASSERT_TRUE(s.waitForConnected(5000));
    s.write(r);
    ASSERT_TRUE(s.waitForBytesWritten(5000));
    // The server hangs up on anything it read to the end.
    EXPECT_TRUE(spinUntil([&] {
      // waitForDisconnected(10) also lets the client socket notice the hang-up.
      return s.state() == QLocalSocket::UnconnectedState || s.waitForDisconnected(10);
    })) << r.constData();
  }
  // A real request still gets through after them.
  ASSERT_TRUE(RequestRaise(pathOf(dir)));
  EXPECT_TRUE(spinUntil([&] { return raised == 1; }));
  // None of the refused requests ran the callback; only the real one counted.
  EXPECT_EQ(raised, 1);
}

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  // had_ records whether the variable was set at all, so an empty value is put back as set; a null
  // value unsets it for the test.
  ScopedEnv(const char* name, const QByteArray& value) : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
    if (value.isNull())
      qunsetenv(name);
    else
      qputenv(name, value);
  }
  ~ScopedEnv() {
    if (had_)
      qputenv(name_, old_);
    else
      qunsetenv(name_);
  }

 private:
  const char* name_;
  bool had_;
  QByteArray old_;
};

// qputenv takes bytes, so paths go in as their std::string form.
QByteArray Bytes(const std::filesystem::path& p) { return QByteArray::fromStdString(p.string()); }

TEST(InstanceServer, SocketLivesInAFolderOfTheUsersOwn) {
  QTemporaryDir runtime, temp, program;
  const ScopedEnv tmp("TMPDIR", Bytes(pathOf(temp)));
  {
    // owner_all is mode 0700, which makes the runtime folder acceptable.
    std::filesystem::permissions(pathOf(runtime), std::filesystem::perms::owner_all);
    const ScopedEnv xdg("XDG_RUNTIME_DIR", Bytes(pathOf(runtime)));
    EXPECT_EQ(InstanceSocketFolder(), pathOf(runtime));
    EXPECT_TRUE(InstanceServerName(pathOf(program)).startsWith(QString::fromStdString(pathOf(runtime).string() + "/")));
    // Another user could enter it: not used.
    std::filesystem::permissions(pathOf(runtime), std::filesystem::perms(0755));
    // The fallback is a folder under TMPDIR named after the effective user id.
    EXPECT_EQ(InstanceSocketFolder(), pathOf(temp) / ("velmoran-" + std::to_string(::geteuid())));
  }
  // A null QByteArray unsets XDG_RUNTIME_DIR for the rest of the test.
  const ScopedEnv xdg("XDG_RUNTIME_DIR", QByteArray());
  const std::filesystem::path own = pathOf(temp) / ("velmoran-" + std::to_string(::geteuid()));
  EXPECT_EQ(InstanceSocketFolder(), own);
  struct stat st {};
  // lstat checks the entry itself, not a link target; it exists because InstanceSocketFolder made
  // it, with mode 0700.
  ASSERT_EQ(::lstat(own.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  int raised = 0;
  {
    InstanceServer server(pathOf(program), [&] { ++raised; });
    ASSERT_TRUE(server.listening());
    EXPECT_TRUE(server.name().startsWith(QString::fromStdString(own.string() + "/")));
    ASSERT_TRUE(RequestRaise(pathOf(program)));
    EXPECT_TRUE(spinUntil([&] { return raised == 1; }));
  }
  // A folder of that name that others may enter (made first by someone else) is refused: no
  // socket rather than one another user could reach.
  std::filesystem::permissions(own, std::filesystem::perms(0777));
  // An empty path means there is no folder to put a socket in.
  EXPECT_TRUE(InstanceSocketFolder().empty());
  InstanceServer server(pathOf(program), [&] { ++raised; });
  EXPECT_FALSE(server.listening());
  EXPECT_FALSE(RequestRaise(pathOf(program)));
}

TEST(InstanceServer, IdleClientIsClosed) {
  QTemporaryDir dir;
  // The fourth argument is the idle timeout, here 300 ms.
  InstanceServer server(pathOf(dir), [] {}, nullptr, std::chrono::milliseconds(300));
  ASSERT_TRUE(server.listening());
  QLocalSocket idle;
  idle.connectToServer(server.name());
  ASSERT_TRUE(idle.waitForConnected(5000));
  // The count is waited on so the partial write below reaches a connection the server has already
  // accepted.
  EXPECT_TRUE(spinUntil([&] { return server.connections() == 1; }));
  idle.write("rai");  // never a whole request
  EXPECT_TRUE(spinUntil([&] { return idle.state() == QLocalSocket::UnconnectedState || idle.waitForDisconnected(10); }));
  EXPECT_TRUE(spinUntil([&] { return server.connections() == 0; }));
}

TEST(InstanceServer, OpenConnectionsAreCapped) {
  QTemporaryDir dir;
  int raised = 0;
  InstanceServer server(pathOf(dir), [&] { ++raised; }, nullptr, std::chrono::milliseconds(1500));
  ASSERT_TRUE(server.listening());
  // With kMaxConnections at 3 × kMaxConnections clients connecting at once, the server keeps
  // kMaxConnections open and closes the other two thirds.
  constexpr int kClients = 3 * InstanceServer::kMaxConnections;
  std::vector<std::unique_ptr<QLocalSocket>> clients;
  for (int i = 0; i < kClients; ++i) {
    clients.push_back(std::make_unique<QLocalSocket>());
    clients.back()->connectToServer(server.name());
  }
  auto closed = [&] {
    int n = 0;
    for (auto& c : clients) n += c->state() == QLocalSocket::UnconnectedState;
    return n;
  };
  EXPECT_TRUE(spinUntil([&] { return closed() == kClients - InstanceServer::kMaxConnections; }));
  EXPECT_EQ(server.connections(), InstanceServer::kMaxConnections);
  // Once the idle ones are dropped, a real request gets through again.
  EXPECT_TRUE(spinUntil([&] { return server.connections() == 0; }));
  ASSERT_TRUE(RequestRaise(pathOf(dir)));
  EXPECT_TRUE(spinUntil([&] { return raised == 1; }));
}

TEST(InstanceServer, AnotherUsersRequestIsRefused) {
  // setuid and setgid below need root.
  if (::geteuid() != 0) GTEST_SKIP() << "needs the right to act as another user";
  QTemporaryDir runtime, program;
  std::filesystem::permissions(pathOf(runtime), std::filesystem::perms::owner_all);
  const ScopedEnv xdg("XDG_RUNTIME_DIR", Bytes(pathOf(runtime)));
  int raised = 0;
  InstanceServer server(pathOf(program), [&] { ++raised; });
  ASSERT_TRUE(server.listening());
  // Let the other user reach the socket at all: only the peer check stands in the way.
  std::filesystem::permissions(pathOf(runtime), std::filesystem::perms(0711));
  const std::string path = server.name().toStdString();
  std::filesystem::permissions(path, std::filesystem::perms(0777));
  const pid_t pid = fork();
  if (pid == 0) {
    ::alarm(20);
    // Exit codes: 3 could not switch user, 2 could not connect, 1 the server sent data back, 0
    // refused; alarm(20) ends a child stuck on a read.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) _exit(3);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    // The last byte of sun_path stays zero from the brace initialisation, so a long path stays
    // terminated.
    std::strncpy(addr.sun_path, path.c_str(), sizeof(addr.sun_path) - 1);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) _exit(2);
    // The server may hang up before the request is written: a failed write is the refusal too.
    ::signal(SIGPIPE, SIG_IGN);
    if (::write(fd, "raise\n", 6) != 6) _exit(0);
    char c;
    _exit(::read(fd, &c, 1) <= 0 ? 0 : 1);  // 0: the server hung up (a reset, as it read nothing)
  }
  int status = 0;
  bool ended = false;
  // ended latches, so the reaped child is not waited on again; events keep running meanwhile, so
  // the server can accept and check the peer.
  EXPECT_TRUE(spinUntil([&] { return ended = ended || ::waitpid(pid, &status, WNOHANG) == pid; }));
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The refused peer never reached the callback.
  EXPECT_EQ(raised, 0);
}

}  // namespace
}  // namespace vm
