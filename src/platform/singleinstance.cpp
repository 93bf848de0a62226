#include "platform/singleinstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <cerrno>
#include <cstring>
#include <memory>

namespace vm {

namespace {

constexpr char kRaise[] = "raise\n";
constexpr qsizetype kMaxRequest = 64;

std::unique_ptr<FolderLock>& programFolderLock() {
  static std::unique_ptr<FolderLock> lock;
  return lock;
}

}  // namespace

std::unique_ptr<FolderLock> FolderLock::acquire(const std::filesystem::path& folder,
                                                std::string* error) {
  int fd;
  do {
    fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    if (error) *error = folder.string() + ": cannot open: " + std::strerror(errno);
    return nullptr;
  }
  int rc;
  do {
    rc = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    int err = errno;
    ::close(fd);
    if (error)
      *error = folder.string() + (err == EWOULDBLOCK ? std::string(": in use by another copy")
                                                      : ": cannot lock: " + std::string(std::strerror(err)));
    return nullptr;
  }
  return std::unique_ptr<FolderLock>(new FolderLock(fd));
}

FolderLock::~FolderLock() { ::close(fd_); }

bool LockProgramFolder(const std::filesystem::path& folder, std::string* error) {
  auto& lock = programFolderLock();
  if (lock) return true;
  lock = FolderLock::acquire(folder, error);
  return lock != nullptr;
}

void UnlockProgramFolder() { programFolderLock().reset(); }

QString InstanceServerName(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::path canonical = std::filesystem::weakly_canonical(folder, ec);
  if (ec) canonical = std::filesystem::absolute(folder, ec);
  std::string key = std::to_string(::getuid()) + '\n' + canonical.lexically_normal().string();
  while (key.size() > 1 && key.back() == '/') key.pop_back();  // "dir/" and "dir" are one folder
  QByteArray hash = QCryptographicHash::hash(QByteArray::fromStdString(key),
                                             QCryptographicHash::Sha256)
                        .toHex()
                        .left(24);
  return QStringLiteral("velmoran-%1-%2").arg(::getuid()).arg(QString::fromLatin1(hash));
}

InstanceServer::InstanceServer(const std::filesystem::path& folder, std::function<void()> onRaise,
                               QObject* parent)
    : QObject(parent),
      name_(InstanceServerName(folder)),
      onRaise_(std::move(onRaise)),
      server_(new QLocalServer(this)) {
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  QLocalServer::removeServer(name_);
  server_->listen(name_);
  connect(server_, &QLocalServer::newConnection, this, [this] { accept(); });
}

InstanceServer::~InstanceServer() { server_->close(); }

bool InstanceServer::listening() const { return server_->isListening(); }

void InstanceServer::accept() {
  while (QLocalSocket* sock = server_->nextPendingConnection()) {
    connect(sock, &QLocalSocket::disconnected, sock, &QObject::deleteLater);
    auto got = std::make_shared<QByteArray>();
    auto handle = [this, sock, got] {
      *got += sock->read(kMaxRequest + 1 - got->size());
      qsizetype nl = got->indexOf('\n');
      if (nl < 0 && got->size() <= kMaxRequest) return;  // wait for the rest of the line
      bool raise = nl >= 0 && got->left(nl + 1) == kRaise;
      got->clear();
      sock->disconnectFromServer();
      if (raise && onRaise_) onRaise_();
    };
    connect(sock, &QLocalSocket::readyRead, this, handle);
    if (sock->bytesAvailable() > 0) handle();
  }
}

bool RequestRaise(const std::filesystem::path& folder) {
  QLocalSocket sock;
  sock.connectToServer(InstanceServerName(folder));
  if (!sock.waitForConnected(2000)) return false;
  sock.write(kRaise, static_cast<qint64>(std::strlen(kRaise)));
  bool ok = sock.waitForBytesWritten(2000);
  sock.disconnectFromServer();
  return ok;
}

}  // namespace vm
