/*
 * Checks that the launcher hands local files and web addresses to the desktop's URL handlers, and
 * that StartProgram reports whether a program started. A UrlCatcher registered for the file, http
 * and https schemes collects each URL in place of a browser, so a test can count exactly what was
 * handed over. A failing call must leave an error text and hand nothing on. StartProgram is tried
 * with a missing file, a file without execute permission, an installed program and a directory.
 */
#include "platform/launcher.h"

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QTemporaryDir>
#include <QUrl>
#include <fstream>

namespace vm {
namespace {

// Takes the addresses the desktop would be asked to open, so no browser starts.
class UrlCatcher : public QObject {
  Q_OBJECT
 public:
  UrlCatcher() {
    // QDesktopServices calls the slot named "open" on this object for each URL of these schemes.
    // The destructor removes the handlers, so no handler is left pointing at a destroyed catcher.
    for (const char* s : {"file", "http", "https"}) QDesktopServices::setUrlHandler(s, this, "open");
  }
  ~UrlCatcher() override {
    for (const char* s : {"file", "http", "https"}) QDesktopServices::unsetUrlHandler(s);
  }
  QList<QUrl> urls;
 public slots:
  void open(const QUrl& url) { urls << url; }
};

TEST(Launcher, OpensManualThroughFileAddress) {
  UrlCatcher catcher;
  QTemporaryDir dir;
  // The folder name holds Japanese characters and a space, so the file URL must encode them, and
  // toLocalFile must give back the very same path.
  std::filesystem::path manual = std::filesystem::path(dir.path().toStdString()) / "説明 書" / "QUELMO2007_man.htm";
  std::filesystem::create_directories(manual.parent_path());
  std::ofstream(manual) << "<html></html>";
  std::string err;
  ASSERT_TRUE(OpenLocalFile(manual, &err)) << err;
  ASSERT_EQ(catcher.urls.size(), 1);
  EXPECT_TRUE(catcher.urls[0].isLocalFile());
  EXPECT_EQ(catcher.urls[0].toLocalFile().toStdString(), manual.string());
  // A missing file is refused before anything reaches the desktop: the catcher's count stays at 1.
  EXPECT_FALSE(OpenLocalFile(manual.parent_path() / "missing.htm", &err));
  EXPECT_FALSE(err.empty());
  EXPECT_EQ(catcher.urls.size(), 1);
}

TEST(Launcher, OpensWebAddress) {
  UrlCatcher catcher;
  ASSERT_TRUE(OpenUrl("https://example.com/velmoran/"));
  ASSERT_EQ(catcher.urls.size(), 1);
  EXPECT_EQ(catcher.urls[0].host().toStdString(), "example.com");
  std::string err;
  // A space inside the host and an unclosed bracket make this an invalid address, so OpenUrl must
  // fail and fill err.
  EXPECT_FALSE(OpenUrl("http://exa mple.com/[", &err));
  EXPECT_FALSE(err.empty());
}

struct StartCase {
  const char* name;
  const char* content;  // nullptr: no file
  bool executable;
  bool starts;
  const char* program = nullptr;  // an installed program in place of the file
};

class StartProgramTest : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartProgramTest, ReportsWhetherItStarted) {
  const auto& c = GetParam();
  QTemporaryDir dir;
  // A started program outlives the test's folder, so one that runs is an installed one.
  std::filesystem::path p = c.program ? std::filesystem::path(c.program)
                                      : std::filesystem::path(dir.path().toStdString()) / "B_SORVIL.exe";
  if (c.content) {
    std::ofstream(p) << c.content;
    // owner_all includes the execute bit. The other case keeps only read and write, so the shell
    // script exists but cannot be run.
    std::filesystem::permissions(p, c.executable ? std::filesystem::perms::owner_all
                                                 : std::filesystem::perms::owner_read |
                                                       std::filesystem::perms::owner_write);
  }
  std::string err;
  EXPECT_EQ(StartProgram(p, {}, &err), c.starts) << err;
  // An error text is expected exactly when the program did not start.
  EXPECT_EQ(err.empty(), c.starts);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartProgramTest,
    ::testing::Values(StartCase{"missing", nullptr, false, false},
                      StartCase{"not_executable", "#!/bin/sh\nexit 0\n", false, false},
                      StartCase{"installed", nullptr, true, true, "/bin/true"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Launcher, DirectoryIsNoProgram) {
  QTemporaryDir dir;
  std::string err;
  // A directory exists and usually carries execute bits, yet it must not count as a program.
  EXPECT_FALSE(StartProgram(dir.path().toStdString(), {}, &err));
}

}  // namespace
}  // namespace vm

#include "test_launcher.moc"
