#include "app/entry.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstring>
#include <memory>
#include <system_error>

#include "app/datawindows_app.h"
#include "platform/dialogs.h"
#include "platform/errorguard.h"
#include "platform/fileopen.h"
#include "platform/filestream.h"
#include "platform/paths.h"
#include "platform/singleinstance.h"
#include "platform/sjis.h"
#include "platform/textentry.h"
#include "preview/previewwindow.h"
#include "receipts/receiptcommands.h"
#include "slipentry/mainwindow.h"
#include "store/records.h"

namespace vm {

namespace {

void LeaveToRunningCopy(const std::filesystem::path& folder) {
  Beep();
  RequestRaise(folder);  // when no copy answers the beep is all
}

// The start cannot go on because set.db (or the folder) cannot be had, and no other copy runs:
// say which file and what failed.
void RefuseStart(const std::filesystem::path& file, const std::string& reason) {
  ShowWarning(sj("[ ") + PathToSjis(file) + sj(" ]") + "\r\n" + reason + "\r\n" +
              sj("プログラムを起動できません。") + "\r\n" + "Open Error(884)");
}

// Why set.db cannot be opened for the life of the program; empty when it can.
std::string SetDbProblem(const std::filesystem::path& setDb) {
  switch (EntryRefusal(setDb)) {
    case FileRefusal::None: break;
    case FileRefusal::Link: return sj("はシンボリックリンクのため開けません。");
    case FileRefusal::Folder:
    case FileRefusal::NotRegular: return sj("は通常のファイルではない（FIFO・デバイス・フォルダ等）ため開けません。");
    default: return sj("を調べられません。");
  }
  // A counter file marked read-only refuses the start even for a user whose rights would let
  // the open through (the superuser): the main window could not keep its counters.
  std::error_code ec;
  const auto perms = std::filesystem::status(setDb, ec).permissions();
  if (!ec && (perms & std::filesystem::perms::owner_write) == std::filesystem::perms::none)
    return sj("は読み取り専用のため開けません。");
  std::string why;
  if (FileStream::open(setDb, OpenMode::ReadWrite, &why)) return {};
  if (why.ends_with(FileStream::InUseReason())) return sj("はほかのプログラムが使用中のため開けません。");
  // The reason, after the path the stream put first.
  const std::string prefix = PathToSjis(setDb) + ": ";
  if (why.rfind(prefix, 0) == 0) why.erase(0, prefix.size());
  return sj("を開けません。") + "(" + why + ")";
}

// Texts of Qt's standard dialogs that its Japanese translations lack (most are newer wordings of
// texts they have), worded as those translations word the same things.
struct MissingQtText {
  const char* context;
  const char* source;
  const char* japanese;
};
constexpr MissingQtText kMissingQtTexts[] = {
    // The type column of the file dialog.
    {"QAbstractFileIconProvider", "Drive", "ドライブ"},
    {"QAbstractFileIconProvider", "Folder", "フォルダ"},
    {"QAbstractFileIconProvider", "File", "ファイル"},
    {"QAbstractFileIconProvider", "Shortcut", "ショートカット"},
    {"QAbstractFileIconProvider", "Alias", "エイリアス"},
    {"QAbstractFileIconProvider", "Unknown", "不明"},
    // The print dialog's options and its printer properties.
    {"QPrintSettingsOutput", "Pages", "ページ指定"},
    {"QPrintSettingsOutput", "Double Sided Printing", "両面印刷"},
    {"QPrintSettingsOutput", "Off", "なし"},
    {"QPrintSettingsOutput", "Long side binding", "長辺綴じ"},
    {"QPrintSettingsOutput", "Short side binding", "短辺綴じ"},
    {"QPrintSettingsOutput",
     "Specify pages or ranges separated by commas. Ranges are specified by two numbers separated "
     "by a hyphen. E.g: 3,5-7,9 prints pages 3, 5, 6, 7 and 9.",
     "印刷するページをカンマで区切って指定します。範囲は2つの番号をハイフンでつないで指定します。"
     "例: 3,5-7,9 は 3、5、6、7、9 ページを印刷します。"},
    {"QPrintPropertiesWidget", "Advanced", "詳細設定"},
    {"QPrintPropertiesWidget", "There are conflicts in some options. Please fix them.",
     "一部のオプションが競合しています。修正してください。"},
};

// Asked after Qt's translations (installed before them): answers only what they leave open.
class MissingQtTexts : public QTranslator {
 public:
  using QTranslator::QTranslator;
  QString translate(const char* context, const char* source, const char* /*disambiguation*/,
                    int /*n*/) const override {
    if (!context || !source) return {};
    for (const MissingQtText& t : kMissingQtTexts)
      if (std::strcmp(context, t.context) == 0 && std::strcmp(source, t.source) == 0)
        return QString::fromUtf8(t.japanese);
    return {};
  }
  bool isEmpty() const override { return false; }
};

}  // namespace

bool UseJapaneseQtTexts() {
  const QLocale japanese(QLocale::Japanese, QLocale::Japan);
  QLocale::setDefault(japanese);
  QCoreApplication::installTranslator(new MissingQtTexts(QCoreApplication::instance()));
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
  // before the main window opens set.db, nor while set.db is closed. Only a lock held by another
  // copy is a second copy; every other failure is told, with the file it concerns.
  std::string why;
  bool held = false;
  if (!LockProgramFolder(folder, &why, &held)) {
    if (held) {
      LeaveToRunningCopy(folder);
      return InstanceCheck::SecondCopy;
    }
    RefuseStart(folder, sj("を開けません。") + "(" + why + ")");
    return InstanceCheck::Refused;
  }
  const auto setDb = folder / std::string(kSetDb);
  if (EntryRefusal(setDb) == FileRefusal::Missing) return InstanceCheck::First;
  const std::string problem = SetDbProblem(setDb);
  if (!problem.empty()) {
    UnlockProgramFolder();
    RefuseStart(setDb, problem);
    return InstanceCheck::Refused;
  }
  return InstanceCheck::First;
}

int RunProgram(int argc, char** argv) {
  GuardedApplication app(argc, argv);
  const std::filesystem::path folder = ProgramFolder();
  switch (CheckSingleInstance(folder)) {
    case InstanceCheck::First: break;
    case InstanceCheck::SecondCopy: return 0;
    case InstanceCheck::Refused: return 1;
  }

  QApplication::setApplicationName(QString::fromUtf8(kProductTitle));
  UseJapaneseQtTexts();
  GuardTextEntry();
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
