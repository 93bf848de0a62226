// The common ground of the printout tests: a private program folder, the virtual A4 printer
// writing its PDF there, and scripted dialogs; settings files are written as the program keeps
// them.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/printer.h"
#include "platform/scripted_dialogs.h"
#include "platform/sjis.h"

namespace vm::test {

class PrintFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = ProgramFolder();
    char tmpl[] = "/tmp/vm-print-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    SetProgramFolder(dir_);
    Printer::instance().setVirtualGeometry(Printer::VirtualA4());
    Printer::instance().SetOrientation(PrinterOrientation::Portrait);
    Printer::instance().SetOutputFile(dir_ / "out.pdf");
  }
  void TearDown() override {
    Printer::instance().Abort();
    Printer::instance().setVirtualGeometry(Printer::VirtualA4());
    Printer::instance().SetOrientation(PrinterOrientation::Portrait);
    Printer::instance().SetOutputFile({});
    SetProgramFolder(saved_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // Settings lines written in UTF-8, stored as CP932 with CR LF.
  void Ini(const std::string& file, const std::vector<std::string>& utf8Lines) {
    std::string bytes;
    for (const std::string& l : utf8Lines) bytes += sj(l) + "\r\n";
    std::ofstream(dir_ / file, std::ios::binary).write(bytes.data(), bytes.size());
  }
  std::string Read(const std::string& file) {
    std::ifstream in(dir_ / file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  std::filesystem::path dir_;
  std::filesystem::path saved_;
  ScriptedDialogs dialogs_;
};

}  // namespace vm::test
