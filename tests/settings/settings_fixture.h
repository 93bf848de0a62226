// A private program folder per test, so settings and list files can be written freely.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "platform/paths.h"

namespace vm::test {

class ProgramFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = ProgramFolder();
    char tmpl[] = "/tmp/vm-settings-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    SetProgramFolder(dir_);
  }
  void TearDown() override {
    SetProgramFolder(saved_);
    std::error_code ec;
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(dir_, ec);
  }
  void Put(const std::string& name, std::string_view bytes) {
    std::ofstream(dir_ / name, std::ios::binary).write(bytes.data(), bytes.size());
  }
  std::string Get(const std::string& name) {
    std::ifstream in(dir_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Names in the folder other than the given one (leftover temporary files).
  int OtherEntries(const std::string& except) {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir_))
      if (e.path().filename() != except) ++n;
    return n;
  }
  std::filesystem::path dir_;
  std::filesystem::path saved_;
};

}  // namespace vm::test
