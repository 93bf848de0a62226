// Every data-window button of the main window finds its window once the application has
// registered them; without a main window no window is made.
#include <gtest/gtest.h>

#include <QDialog>

#include "app/datawindows_app.h"
#include "slipentry/datawindows.h"
#include "slipentry/mainwindow.h"

namespace vm {
namespace {

TEST(DataWindows, AllFiveAreRegistered) {
  RegisterDataWindows();
  for (int i = 0; i < kDataWindowCount; ++i) {
    const auto w = static_cast<DataWindow>(i);
    const DataWindowFactory* f = DataWindowFactoryOf(w);
    ASSERT_NE(f, nullptr) << DataWindowName(w);
    ASSERT_EQ(VELMORAN, nullptr);
    EXPECT_EQ((*f)(nullptr), nullptr) << DataWindowName(w);
  }
  for (int i = 0; i < kDataWindowCount; ++i) RegisterDataWindow(static_cast<DataWindow>(i), {});
}

}  // namespace
}  // namespace vm
