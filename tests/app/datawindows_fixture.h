// A program folder of its own with the data windows registered, as the running program has them.
#pragma once
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "app/datawindows_app.h"
#include "platform/paths.h"
#include "platform/scripted_dialogs.h"
#include "slipentry/datawindows.h"
#include "store/sessioncopies.h"

namespace vm::testing {

template <class Base = ::testing::Test>
class WithDataWindows : public Base {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    SetProgramFolder(dir_.path().toStdString());
    ResetUnderscoreCopies();
    RegisterDataWindows();
  }
  void TearDown() override {
    for (int i = 0; i < kDataWindowCount; ++i) RegisterDataWindow(static_cast<DataWindow>(i), {});
    SetProgramFolder({});
  }
  QTemporaryDir dir_;
  ScriptedDialogs dialogs_;
};

}  // namespace vm::testing
