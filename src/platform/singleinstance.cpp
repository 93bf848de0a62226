/*
 * Keeps one running copy per program folder and lets a second copy ask the first to come to the
 * front. An exclusive flock on the folder's descriptor, held in a process-wide static, marks the
 * owner. A local socket, named from a hash of the user id and the canonical folder path inside a
 * private per-user folder, carries the request. The server accepts only peers with this effective
 * uid, caps open connections, drops clients that send no full line in time, and calls onRaise only
 * for the exact line kRaise, which RequestRaise sends from the client side.
 */
#include "platform/singleinstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/fileopen.h"
#include "platform/sjis.h"

namespace vm {

namespace {

constexpr char kRaise[] = "raise\n";
// The longest request read; a peer that sends more than this without a newline is dropped.
constexpr qsizetype kMaxRequest = 64;

std::unique_ptr<FolderLock>& programFolderLock() {
  // A function-local static, so the lock lasts until UnlockProgramFolder or process exit.
  static std::unique_ptr<FolderLock> lock;
  return lock;
}

// A folder (not a link) of this user's own that no one else may enter.
bool IsPrivateFolder(const std::filesystem::path& dir) {
  // lstat rejects a symlink instead of following it; mode & 077 must be zero, so group and others
  // have no permission bits.
  struct stat st {};
  return ::lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
         (st.st_mode & 077) == 0;
}

// Room for "/velmoran-" and the 24 hex digits of the name in a socket address.
bool FitsSocketAddress(const std::filesystem::path& dir) {
  // "/velmoran-" is 10 bytes plus 24 hex digits plus the terminating NUL makes 35, so size + 34
  // must stay below the capacity; with the 108-byte sun_path of Linux, the folder may be up to 73
  // bytes long.
  return dir.native().size() + 34 < sizeof(sockaddr_un::sun_path);
}

}  // namespace

std::unique_ptr<FolderLock> FolderLock::acquire(const std::filesystem::path& folder,
                                                std::string* error, bool* held) {
  // Reset first, so held is true only when another holder was seen.
  if (held) *held = false;
  int fd;
  do {
    // Retried on EINTR; O_DIRECTORY makes a non-folder fail, and O_CLOEXEC keeps child processes
    // from inheriting the descriptor and with it the lock.
    fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    if (error) *error = SystemErrorText(errno);
    return nullptr;
  }
  int rc;
  do {
    // LOCK_NB fails at once with EWOULDBLOCK instead of waiting while another open file
    // description holds the lock.
    rc = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    int err = errno;
    ::close(fd);
    // held tells "another copy owns the folder" apart from other failures, which get the wrapped
    // message.
    if (held) *held = err == EWOULDBLOCK;
    if (error)
      *error = err == EWOULDBLOCK ? SystemErrorText(err) : sj("ロックできません（") + SystemErrorText(err) + sj("）");
    return nullptr;
  }
  return std::unique_ptr<FolderLock>(new FolderLock(fd));
}

FolderLock::~FolderLock() { ::close(fd_); }

bool LockProgramFolder(const std::filesystem::path& folder, std::string* error, bool* held) {
  auto& lock = programFolderLock();
  if (held) *held = false;
  // A second call in this process returns true without reopening; a second flock on a new
  // descriptor would conflict with this process's own lock.
  if (lock) return true;
  lock = FolderLock::acquire(folder, error, held);
  return lock != nullptr;
}

void UnlockProgramFolder() { programFolderLock().reset(); }

std::filesystem::path InstanceSocketFolder() {
  // An unset or relative runtime path is skipped.
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/') {
    const std::filesystem::path dir = runtime;
    if (IsPrivateFolder(dir) && FitsSocketAddress(dir)) return dir;
  }
  // The fallback is a per-user folder under the temp path, e.g. "velmoran-1000" for euid 1000.
  const std::filesystem::path own = std::filesystem::path(QFile::encodeName(QDir::tempPath()).toStdString()) /
                                    ("velmoran-" + std::to_string(::geteuid()));
  // Made by us, or else found to be ours and private: a folder someone else made first is no
  // place for the socket.
  if (::mkdir(own.c_str(), 0700) != 0 && errno != EEXIST) return {};
  // An empty result gives an empty server name, so no server listens and RequestRaise returns
  // false.
  if (!IsPrivateFolder(own) || !FitsSocketAddress(own)) return {};
  return own;
}

QString InstanceServerName(const std::filesystem::path& folder) {
  const std::filesystem::path dir = InstanceSocketFolder();
  if (dir.empty()) return {};
  std::error_code ec;
  // Resolving links makes two spellings of one folder give one server name; on error the plain
  // absolute path is used.
  std::filesystem::path canonical = std::filesystem::weakly_canonical(folder, ec);
  if (ec) canonical = std::filesystem::absolute(folder, ec);
  std::string key = std::to_string(::getuid()) + '\n' + canonical.lexically_normal().string();
  while (key.size() > 1 && key.back() == '/') key.pop_back();  // "dir/" and "dir" are one folder
  const QByteArray hash = QCryptographicHash::hash(QByteArray::fromStdString(key),
                                                   QCryptographicHash::Sha256)
                              .toHex()
                              .left(24);
  // The server name is a full socket path in the private folder.
  return QFile::decodeName(QByteArray::fromStdString((dir / ("velmoran-" + hash.toStdString())).native()));
}

bool PeerIsThisUser(qintptr socketDescriptor) {
  struct ucred cred {};
  socklen_t len = sizeof cred;
  // SO_PEERCRED reports the uid of the process at the other end; a negative descriptor or a short
  // result counts as not this user.
  return socketDescriptor >= 0 &&
         ::getsockopt(static_cast<int>(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 &&
         len == sizeof cred && cred.uid == ::geteuid();
}

InstanceServer::InstanceServer(const std::filesystem::path& folder, std::function<void()> onRaise,
                               QObject* parent, std::chrono::milliseconds requestTimeout)
    : QObject(parent),
      name_(InstanceServerName(folder)),
      onRaise_(std::move(onRaise)),
      timeout_(requestTimeout),
      server_(new QLocalServer(this)) {
  // Without a socket folder the server never listens, and listening() reports false.
  if (name_.isEmpty()) return;
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  // Removes any socket file already under this name, so a leftover from a copy that exited without
  // cleaning up does not make listen fail.
  QLocalServer::removeServer(name_);
  server_->listen(name_);
  connect(server_, &QLocalServer::newConnection, this, [this] { accept(); });
}

// The sockets go with the server while this object is whole: their count is kept to the end.
InstanceServer::~InstanceServer() { delete server_; }

bool InstanceServer::listening() const { return server_->isListening(); }

void InstanceServer::accept() {
  while (QLocalSocket* sock = server_->nextPendingConnection()) {
    // Connections over the limit or from another user are aborted without reading anything.
    if (open_ >= kMaxConnections || !PeerIsThisUser(sock->socketDescriptor())) {
      sock->abort();
      sock->deleteLater();
      continue;
    }
    ++open_;
    // Decremented on destruction, so every exit path (timeout, disconnect, finished request) frees
    // a slot.
    connect(sock, &QObject::destroyed, this, [this] { --open_; });
    connect(sock, &QLocalSocket::disconnected, sock, &QObject::deleteLater);
    // A client that sends no complete request in time is dropped: idle connections would hold
    // descriptors for good.
    QTimer::singleShot(timeout_, sock, [sock] {
      sock->abort();
      sock->deleteLater();
    });
    // Shared across readyRead calls, so a line that arrives in pieces accumulates.
    auto got = std::make_shared<QByteArray>();
    auto handle = [this, sock, got] {
      *got += sock->read(kMaxRequest + 1 - got->size());
      qsizetype nl = got->indexOf('\n');
      // With 65 bytes and no newline, it goes on with raise false and drops the client.
      if (nl < 0 && got->size() <= kMaxRequest) return;  // wait for the rest of the line
      // The whole line must equal kRaise, so "raise now\n" does not match.
      bool raise = nl >= 0 && got->left(nl + 1) == kRaise;
      got->clear();
      sock->disconnectFromServer();
      sock->deleteLater();
      if (raise && onRaise_) onRaise_();
    };
    connect(sock, &QLocalSocket::readyRead, this, handle);
    // Data that arrived before the connect would otherwise wait for another readyRead that may
    // never come.
    if (sock->bytesAvailable() > 0) handle();
  }
}

bool RequestRaise(const std::filesystem::path& folder) {
  const QString name = InstanceServerName(folder);
  if (name.isEmpty()) return false;
  QLocalSocket sock;
  sock.connectToServer(name);
  if (!sock.waitForConnected(2000)) return false;
  // Nothing is sent to a listener that another user runs under this name.
  if (!PeerIsThisUser(sock.socketDescriptor())) return false;  // not our own copy
  sock.write(kRaise, static_cast<qint64>(std::strlen(kRaise)));
  bool ok = sock.waitForBytesWritten(2000);
  sock.disconnectFromServer();
  return ok;
}

}  // namespace vm
