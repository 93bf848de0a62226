#include "app/entry.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>
#include <system_error>

#include "app/datawindows_app.h"
#include "platform/dialogs.h"
#include "platform/errorguard.h"
#include "platform/filestream.h"
#include "platform/paths.h"
#include "platform/singleinstance.h"
#include "preview/prevwindow.h"
#include "receipts/receiptcommands.h"
#include "slipentry/mainwindow.h"
#include "store/records.h"

namespace vm {

namespace {

void LeaveToRunningCopy(const std::filesystem::path& folder) {
  Beep();
  RequestRaise(folder);  // when no copy answers (set.db held by some other program) the beep is all
}


}  // namespace

bool UseJapaneseQtTexts() {
  const QLocale japanese(QLocale::Japanese, QLocale::Japan);
  QLocale::setDefault(japanese);
  auto* translator = new QTranslator(QCoreApplication::instance());
  if (!translator->load(japanese, QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  return QCoreApplication::installTranslator(translator);
}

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
    // A counter file marked read-only refuses the start even for a user whose rights would
    // let the open through (the superuser): the main window could not keep its counters.
    const auto perms = std::filesystem::status(setDb, ec).permissions();
    const bool readOnly = !ec && (perms & std::filesystem::perms::owner_write) == std::filesystem::perms::none;
    if (readOnly || !FileStream::open(setDb, OpenMode::ReadWrite)) {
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
  UseJapaneseQtTexts();
  std::unique_ptr<TVELMORAN> window;
  InstanceServer server(folder, [&window] {
    if (window) window->RestoreAndRaise();
  });
  RegisterReceiptCommands();
  RegisterDataWindows();
  RunGuarded([&window] { window = std::make_unique<TVELMORAN>(); });
  if (!window) return 0;
  // The start-up preview window: created hidden after the main window and never shown; every
  // preview makes a window of its own.
  std::unique_ptr<TPREV> preview;
  RunGuarded([&preview] { preview = std::make_unique<TPREV>(); });
  window->show();
  const int rc = app.exec();
  preview.reset();
  window.reset();  // releases the held streams before the folder lock goes with the process
  return rc;
}

}  // namespace vm
