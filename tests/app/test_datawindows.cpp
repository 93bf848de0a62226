// Every data-window button of the main window finds its window once the application has
// registered them; without a main window no window is made.
#include <gtest/gtest.h>

#include <QDialog>
#include <memory>
#include <string>

#include "app/datawindows_fixture.h"
#include "app/datawindows_app.h"
#include "platform/gridview.h"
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

// A window's views show grids that are members of the window: closing it takes the views down
// while the window is whole, never after its grids are gone (a view asked its size then would
// read freed memory).
class ChildViews : public testing::WithDataWindows<::testing::TestWithParam<int>> {};

TEST_P(ChildViews, GoBeforeTheGridsTheyShow) {
  TVELMORAN main;
  const auto which = static_cast<DataWindow>(GetParam());
  SCOPED_TRACE(DataWindowName(which));
  QDialog* window = (*DataWindowFactoryOf(which))(&main);
  ASSERT_NE(window, nullptr);
  const std::string whole = window->metaObject()->className();
  int views = 0, gone = 0, whileWhole = 0;
  for (GridView* v : window->findChildren<GridView*>()) {
    ++views;
    QObject::connect(v, &QObject::destroyed, [&, window] {
      ++gone;
      if (window->metaObject()->className() == whole) ++whileWhole;
    });
  }
  ASSERT_GE(views, 1);
  delete window;
  EXPECT_EQ(gone, views);
  EXPECT_EQ(whileWhole, gone);
}

INSTANTIATE_TEST_SUITE_P(Windows, ChildViews, ::testing::Range(0, kDataWindowCount));

}  // namespace
}  // namespace vm
