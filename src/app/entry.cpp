#include "app/entry.h"

#include <QApplication>
#include <memory>
#include <system_error>

#include "platform/dialogs.h"
#include "platform/errorguard.h"
#include "platform/filestream.h"
#include "platform/paths.h"
#include "platform/singleinstance.h"
#include "slipentry/mainwindow.h"
#include "store/records.h"

namespace vm {

namespace {

void LeaveToRunningCopy(const std::filesystem::path& folder) {
  Beep();
  RequestRaise(folder);  // when no copy answers (set.db held by some other program) the beep is all
}

// The preview window is created hidden at start-up and replaced by every preview.
void CreatePreviewWindow() {}

}  // namespace

InstanceCheck CheckSingleInstance(const std::filesystem::path& folder) {
  // The folder lock is held for the life of the process, so no second copy can start in the gap
  // before the main window opens set.db, nor while set.db is closed.
  if (!LockProgramFolder(folder)) {
    LeaveToRunningCopy(folder);
    return InstanceCheck::SecondCopy;
  }
  const auto setDb = folder / std::string(kSetDb);
  std::error_code ec;
  if (std::filesystem::exists(setDb, ec)) {
    if (!FileStream::open(setDb, OpenMode::ReadWrite)) {
      UnlockProgramFolder();
      LeaveToRunningCopy(folder);
      return InstanceCheck::SecondCopy;
    }
  }
  return InstanceCheck::First;
}

int RunProgram(int argc, char** argv) {
  GuardedApplication app(argc, argv);
  const std::filesystem::path folder = ProgramFolder();
  if (CheckSingleInstance(folder) == InstanceCheck::SecondCopy) return 0;

  QApplication::setApplicationName(QString::fromUtf8(kProductTitle));
  std::unique_ptr<TVELMORAN> window;
  InstanceServer server(folder, [&window] {
    if (window) window->RestoreAndRaise();
  });
  RunGuarded([&window] { window = std::make_unique<TVELMORAN>(); });
  if (!window) return 0;
  RunGuarded([] { CreatePreviewWindow(); });
  window->show();
  const int rc = app.exec();
  window.reset();  // releases the held streams before the folder lock goes with the process
  return rc;
}

}  // namespace vm
