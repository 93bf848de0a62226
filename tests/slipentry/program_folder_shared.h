// A temporary program folder with scripted dialogs for the tests of the main window, and the same
// with the window open on the virtual printer.
#pragma once
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "platform/paths.h"
#include "platform/printer.h"
#include "platform/scripted_dialogs.h"
#include "preview/printentry.h"
#include "preview/previewwindow.h"
#include "slipentry/mainwindow.h"
#include "store/sessioncopies.h"

namespace vm::slipentry_test {

inline std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

inline void WriteAll(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Each test is a new session: its first write makes the session copies again.
// A derived SetUp returns when this one failed (HasFatalFailure()), as it would have itself.
class ProgramFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    folder_ = dir_.path().toStdString();
    SetProgramFolder(folder_);
    ResetUnderscoreCopies();
  }

  QTemporaryDir dir_;
  std::filesystem::path folder_;
  ScriptedDialogs dialogs_;
};

// The derived SetUp opens w_ once its own printer settings are made; TearDown closes it first and
// puts the process-wide printer, preview runner and PrintNotDone back for the next test.
class PrintingWindowTest : public ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    if (HasFatalFailure()) return;
    PrintNotDone = 0;
    Printer::instance().setVirtualGeometry(Printer::VirtualA4());
  }
  void TearDown() override {
    w_.reset();
    SetPreviewRunnerForTest({});
    Printer::instance().Abort();
    Printer::instance().SetOutputFile({});
    Printer::instance().setVirtualGeometry(std::nullopt);
    PrintNotDone = 0;
  }

  std::unique_ptr<TVELMORAN> w_;
};

}  // namespace vm::slipentry_test
