// One running copy per program folder. The running copy holds an exclusive lock on the
// program folder itself for its whole life and listens on a per-user local socket named after
// the folder; a second copy finds the lock taken, asks the first to come to the front and ends.
#pragma once
#include <QObject>
#include <QString>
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
  static std::unique_ptr<FolderLock> acquire(const std::filesystem::path& folder,
                                             std::string* error = nullptr);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  explicit FolderLock(int fd) : fd_(fd) {}
  int fd_;
};

// Locks the program folder for the rest of the process. true when this process holds it
// (also when an earlier call already took it); false when another copy does.
bool LockProgramFolder(const std::filesystem::path& folder, std::string* error = nullptr);
// Releases the lock taken by LockProgramFolder (tests; the process exit does it otherwise).
void UnlockProgramFolder();

// The local socket name of the copy running on this folder for this user.
QString InstanceServerName(const std::filesystem::path& folder);

// The running copy's listener: the one request "raise" calls onRaise; anything else is dropped.
// Start it only while holding the folder lock: it removes a socket left by a crashed copy.
class InstanceServer : public QObject {
 public:
  InstanceServer(const std::filesystem::path& folder, std::function<void()> onRaise,
                 QObject* parent = nullptr);
  ~InstanceServer() override;
  bool listening() const;
  const QString& name() const { return name_; }

 private:
  void accept();
  QString name_;
  std::function<void()> onRaise_;
  QLocalServer* server_;
};

// Asks the copy running on the folder to come to the front. false when none answered.
bool RequestRaise(const std::filesystem::path& folder);

}  // namespace vm
