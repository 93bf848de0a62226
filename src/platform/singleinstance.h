// One running copy per program folder. The running copy holds an exclusive lock on the
// program folder itself for its whole life and listens on a local socket named after the
// folder; a second copy finds the lock taken, asks the first to come to the front and ends.
//
// The socket lives in a folder of the user's own that nobody else may enter (the runtime folder
// XDG_RUNTIME_DIR, else a 0700 folder of the temporary folder checked to be the user's), so no
// other user can take its name first; both ends check the other's user id as well.
#pragma once
#include <QObject>
#include <QString>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

class QLocalServer;

namespace vm {

// An exclusive flock on a folder (an O_DIRECTORY descriptor), released when destroyed.
// A second lock on the same folder fails, in this process or another.
class FolderLock {
 public:
  // *held is set when the lock failed because another open holds it (a running copy), as
  // against a folder that cannot be opened or locked at all; *error gives the reason in
  // Japanese (CP932).
  static std::unique_ptr<FolderLock> acquire(const std::filesystem::path& folder,
                                             std::string* error = nullptr, bool* held = nullptr);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  explicit FolderLock(int fd) : fd_(fd) {}
  int fd_;
};

// Locks the program folder for the rest of the process. true when this process holds it
// (also when an earlier call already took it); false when another copy does.
bool LockProgramFolder(const std::filesystem::path& folder, std::string* error = nullptr,
                       bool* held = nullptr);
// Releases the lock taken by LockProgramFolder (tests; the process exit does it otherwise).
void UnlockProgramFolder();

// The folder of the socket: XDG_RUNTIME_DIR when it is a folder of this user's own that no one
// else may enter, else <temporary folder>/velmoran-<uid>, made with mode 0700 and checked the
// same way. Empty when neither will do (the program then runs without the raise).
std::filesystem::path InstanceSocketFolder();

// The full path of the local socket of the copy running on this folder for this user; empty
// when there is no socket folder.
QString InstanceServerName(const std::filesystem::path& folder);

// True when the peer of the connected local socket descriptor runs as this user.
bool PeerIsThisUser(qintptr socketDescriptor);

// The running copy's listener: the one request "raise" calls onRaise; anything else is dropped.
// A connection from another user is closed at once, so is one beyond kMaxConnections, and one
// that has not sent a complete request within the request timeout.
// Start it only while holding the folder lock: it removes a socket left by a crashed copy.
class InstanceServer : public QObject {
 public:
  static constexpr int kMaxConnections = 16;
  static constexpr std::chrono::milliseconds kRequestTimeout{2000};

  InstanceServer(const std::filesystem::path& folder, std::function<void()> onRaise,
                 QObject* parent = nullptr, std::chrono::milliseconds requestTimeout = kRequestTimeout);
  ~InstanceServer() override;
  bool listening() const;
  const QString& name() const { return name_; }
  // Connections open now.
  int connections() const { return open_; }

 private:
  void accept();
  QString name_;
  std::function<void()> onRaise_;
  std::chrono::milliseconds timeout_;
  QLocalServer* server_;
  int open_ = 0;
};

// Asks the copy running on the folder to come to the front. false when none answered.
bool RequestRaise(const std::filesystem::path& folder);

}  // namespace vm
