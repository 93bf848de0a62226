// The single-instance start: the folder lock, the set.db check and the raise request.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "app/entry.h"
#include "platform/filestream.h"
#include "platform/scripted_dialogs.h"
#include "platform/singleinstance.h"
#include "support/odd_entries.h"

namespace vm {
namespace {

namespace fs = std::filesystem;

// Collects the names of the entries directly inside dir, without descending into subfolders; the
// tests compare these sets before and after a check to show it created or removed nothing.
std::set<std::string> FilesIn(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// The parent test passes its folder to the child process through this variable; its presence is
// the only thing that makes SecondCopyChild run instead of skipping.
constexpr const char* kChildEnv = "VM_SECOND_COPY_FOLDER";

// Runs only as the second process started by RunningCopy.SecondCopyBeepsRaisesTheFirstAndLeaves.
TEST(SecondCopyChild, LeavesAtOnce) {
  const char* folder = std::getenv(kChildEnv);
  if (!folder) GTEST_SKIP() << "runs only as the second copy";
  ScriptedDialogs dialogs;
  const auto before = FilesIn(folder);
  // The parent still holds this folder, so the check here must report SecondCopy, beep exactly
  // once, show no box and leave the folder's entries untouched.
  EXPECT_EQ(CheckSingleInstance(folder), InstanceCheck::SecondCopy);
  EXPECT_EQ(dialogs.beeps, 1);
  EXPECT_TRUE(dialogs.boxes.empty());
  EXPECT_EQ(FilesIn(folder), before);
}

// Each test gets a temporary program folder of its own, and TearDown calls UnlockProgramFolder so
// the next test starts without this test's lock.
class RunningCopy : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); folder_ = dir_.path().toStdString(); }
  void TearDown() override { UnlockProgramFolder(); }
  QTemporaryDir dir_;
  fs::path folder_;
  ScriptedDialogs dialogs_;
};

TEST_F(RunningCopy, SecondCopyBeepsRaisesTheFirstAndLeaves) {
  // The first check takes the folder, and the server opened next is what the child's raise request
  // reaches; the raise callback only counts calls.
  ASSERT_EQ(CheckSingleInstance(folder_), InstanceCheck::First);
  EXPECT_TRUE(FilesIn(folder_).empty());  // the check creates nothing
  int raised = 0;
  InstanceServer server(folder_, [&raised] { ++raised; });
  ASSERT_TRUE(server.listening());

  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(kChildEnv, QString::fromStdString(folder_.string()));
  env.insert("QT_QPA_PLATFORM", "offscreen");
  child.setProcessEnvironment(env);
  // The child is this same test binary, filtered down to SecondCopyChild and run with the
  // offscreen platform so it needs no display.
  child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=SecondCopyChild.*"});
  ASSERT_TRUE(child.waitForStarted());
  // The first copy must keep serving its socket while the second asks.
  while (child.state() != QProcess::NotRunning) {
    // Each round gives events 20 ms and then waits 20 ms for the child, so the server can accept
    // the child's connection while the parent waits.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    child.waitForFinished(20);
  }
  // The request may still wait in the socket: let it through.
  for (int i = 0; i < 250 && raised == 0; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
  // A skipped child would still exit with 0, so the output must show that exactly one test ran and
  // passed, which proves the variable reached it.
  EXPECT_NE(child.readAllStandardOutput().indexOf("[  PASSED  ] 1 test"), -1);
  EXPECT_EQ(raised, 1);
  // The beep belongs to the child process; the first copy's own dialogs must record none.
  EXPECT_EQ(dialogs_.beeps, 0);
}

TEST_F(RunningCopy, FreshFolderPassesWithoutCreatingAnything) {
  EXPECT_EQ(CheckSingleInstance(folder_), InstanceCheck::First);
  EXPECT_TRUE(FilesIn(folder_).empty());
  EXPECT_EQ(dialogs_.beeps, 0);
}

TEST_F(RunningCopy, FreeCounterFileIsReleasedAfterTheCheck) {
  { std::ofstream(folder_ / "set.db", std::ios::binary) << std::string(24, '\0'); }
  EXPECT_EQ(CheckSingleInstance(folder_), InstanceCheck::First);
  // Reopening it read-write succeeds only if the check let go of the file.
  EXPECT_NE(FileStream::open(folder_ / "set.db", OpenMode::ReadWrite), nullptr);
  EXPECT_EQ(dialogs_.beeps, 0);
}

// A program folder that cannot be opened at all ends the start with the system's reason in
// Japanese.
TEST_F(RunningCopy, AFolderThatCannotBeOpenedIsToldInJapanese) {
  // This subfolder is never created, so opening it fails with "file or folder not found".
  const fs::path gone = folder_ / "gone";
  EXPECT_EQ(CheckSingleInstance(gone), InstanceCheck::Refused);
  EXPECT_EQ(dialogs_.texts(), std::vector<std::string>{"[ " + gone.string() +
                                                        " ]\r\nを開けません。(ファイルまたはフォルダがありません)\r\n"
                                                        "プログラムを起動できません。\r\nOpen Error(884)"});
}

// Only a folder held by another copy is a second copy. set.db refused for any other reason ends
// the start with a box that names the file and says what failed, and the folder is free again.
struct RefusedCase {
  const char* name;
  // Creates the refusing entry at setDb, possibly pointing it at outside; it returns false where
  // the platform cannot make such an entry, and the test then skips.
  std::function<bool(const fs::path& setDb, const fs::path& outside)> make;
  const char* reason;
};

class RefusedCounterFile : public RunningCopy, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedCounterFile, IsToldWithTheFileAndNothingIsTouched) {
  QTemporaryDir outsideDir;
  // A real set.db in a separate folder gives the link cases a valid target, so following a link
  // would find a usable file rather than fail.
  const fs::path outside = fs::path(outsideDir.path().toStdString()) / "set.db";
  { std::ofstream(outside, std::ios::binary) << std::string(24, '\0'); }
  const fs::path setDb = folder_ / "set.db";
  std::unique_ptr<FileStream> holder;
  // In the held case the test opens the file itself, because the handle must stay open during the
  // check; make is null for this case.
  if (std::string(GetParam().name) == "HeldByAnotherProgram") {
    { std::ofstream(setDb, std::ios::binary) << std::string(24, '\0'); }
    holder = FileStream::open(setDb, OpenMode::ReadWrite);
    ASSERT_NE(holder, nullptr);
  } else if (!GetParam().make(setDb, outside)) {
    GTEST_SKIP() << "cannot make it here";
  }
  const auto before = FilesIn(folder_);
  test::OpenWatchdog watchdog;
  EXPECT_EQ(CheckSingleInstance(folder_), InstanceCheck::Refused);
  ASSERT_EQ(dialogs_.texts().size(), 1u);
  const std::string text = dialogs_.texts()[0];
  // rfind with position 0 returns 0 only when the text begins with the bracketed path of set.db.
  EXPECT_EQ(text.rfind("[ " + setDb.string() + " ]\r\n", 0), 0u) << text;
  EXPECT_NE(text.find(GetParam().reason), std::string::npos) << text;
  EXPECT_NE(text.find("Open Error(884)"), std::string::npos) << text;
  EXPECT_EQ(dialogs_.beeps, 0);
  EXPECT_EQ(FilesIn(folder_), before);
  // Acquiring the folder lock here succeeds only if the refused check released its own lock.
  EXPECT_NE(FolderLock::acquire(folder_), nullptr);  // released: nothing holds the folder
}

// Each instance is named after its case's name field, so a failure reports which entry kind it
// was.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedCounterFile,
    ::testing::Values(
        RefusedCase{"Fifo", [](const fs::path& p, const fs::path& o) { return test::MakeSpecialEntry(test::SpecialEntry::Fifo, p, o); },
                    "は通常のファイルではない"},
        RefusedCase{"Folder", [](const fs::path& p, const fs::path&) { return fs::create_directory(p); },
                    "は通常のファイルではない"},
        RefusedCase{"LinkToOutside", [](const fs::path& p, const fs::path& o) { return test::MakeSpecialEntry(test::SpecialEntry::LinkToOutside, p, o); },
                    "はシンボリックリンクのため開けません。"},
        RefusedCase{"DevZeroLink", [](const fs::path& p, const fs::path& o) { return test::MakeSpecialEntry(test::SpecialEntry::DevZeroLink, p, o); },
                    "はシンボリックリンクのため開けません。"},
        RefusedCase{"ReadOnly",
                    [](const fs::path& p, const fs::path&) {
                      { std::ofstream(p, std::ios::binary) << std::string(24, '\0'); }
                      // With only the owner's read permission, opening the file read-write is
                      // refused.
                      fs::permissions(p, fs::perms::owner_read);
                      return true;
                    },
                    "は読み取り専用のため開けません。"},
        RefusedCase{"HeldByAnotherProgram", nullptr, "はほかのプログラムが使用中のため開けません。"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vm
