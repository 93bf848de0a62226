// Helpers shared by the store tests: a temporary program folder and byte strings.
#pragma once
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>

#include "platform/paths.h"
#include "platform/scripted_dialogs.h"

namespace vm::test {

inline std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int v : b) s.push_back(static_cast<char>(v));
  return s;
}

inline std::string I32(int32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
  return s;
}

// Every test runs in its own empty program folder with scripted boxes.
class StoreFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    SetProgramFolder(dir_.path().toStdString());
  }
  std::string fileBytes(std::string_view name) const {
    std::ifstream in(ProgramFile(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void putFile(std::string_view name, const std::string& bytes) const {
    std::ofstream out(ProgramFile(name), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  QTemporaryDir dir_;
  ScriptedDialogs boxes_;
};

}  // namespace vm::test
