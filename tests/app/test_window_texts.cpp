// The texts the grids' column widths were made for fit their columns in the windows' font: a
// date, a five-digit code, a telephone number and nine digits with commas, each with the room
// its drawing keeps free (a number ends 4 pixels left of the cell's right edge, a text starts
// 2 or 4 pixels in; a centred code keeps 2 pixels clear on either side).
#include <gtest/gtest.h>

#include <QDialog>
#include <QFontMetrics>
#include <QTemporaryDir>
#include <memory>
#include <string>

#include "app/datawindows_fixture.h"
#include "app/datawindows_app.h"
#include "platform/gridview.h"
#include "platform/paths.h"
#include "platform/scripted_dialogs.h"
#include "slipentry/datawindows.h"
#include "slipentry/mainwindow.h"
#include "store/sessioncopies.h"

namespace vm {
namespace {

struct FittingText {
  const char* window;  // "TVELMORAN" or a data window's class name
  const char* grid;
  int col;
  const char* text;
  int room = 4;  // pixels the drawing keeps free beside the text
};

void PrintTo(const FittingText& t, std::ostream* os) {
  *os << t.window << " " << t.grid << " column " << t.col << " \"" << t.text << "\"";
}

class WindowTexts : public testing::WithDataWindows<::testing::TestWithParam<FittingText>> {};

TEST_P(WindowTexts, FitsItsColumn) {
  const FittingText t = GetParam();
  TVELMORAN main;
  std::unique_ptr<QDialog> data;
  QWidget* window = &main;
  for (int i = 0; i < kDataWindowCount; ++i) {
    const auto w = static_cast<DataWindow>(i);
    if (std::string(DataWindowName(w)) == t.window) data.reset((*DataWindowFactoryOf(w))(&main));
  }
  if (data) window = data.get();
  const auto* view = window->findChild<GridView*>(t.grid);
  ASSERT_NE(view, nullptr);
  const int width = view->grid()->colWidth(t.col);
  const int text = QFontMetrics(view->font()).horizontalAdvance(QString::fromUtf8(t.text));
  EXPECT_LE(text + t.room, width) << view->font().family().toStdString() << " " << view->font().pixelSize() << " px";
}

INSTANTIATE_TEST_SUITE_P(
    Columns, WindowTexts,
    ::testing::Values(FittingText{"TVELMORAN", "SG1", 9, "999,999,999"},   // 金額
                      FittingText{"TVELMORAN", "SG1", 5, "999,999"},       // 数量
                      FittingText{"TVELMORAN", "SG1", 5, "999.999"},
                      FittingText{"TVELMORAN", "SG_K", 0, "99999"},      // code, centred
                      FittingText{"TVELMORAN", "SG_K", 7, "090-1234-5678"}, // tel
                      FittingText{"TVELMORAN", "SGR", 1, "2024/12/31"},     // 請求日
                      FittingText{"TVELMORAN", "SGR", 9, "999,999,999"},
                      FittingText{"TVELMORAN", "SGG", 1, "2024/12/31"},
                      FittingText{"TSEQ", "SG0", 1, "2024/12/31"},          // 日付
                      FittingText{"TSEQ", "SG0", 10, "999,999,999"},
                      FittingText{"TSEQ", "SG_K", 0, "99999"},
                      FittingText{"TSEQ", "SG_K", 7, "090-1234-5678"},
                      FittingText{"TNYUKIN", "SG1", 3, "2024/12/31"},       // 入金日
                      FittingText{"TNYUKIN", "SG1", 4, "999,999,999"},
                      FittingText{"TNYUKIN", "SG_K", 0, "99999"},
                      FittingText{"TMOTO", "SG_K", 0, "99999"},
                      FittingText{"TMOTO", "SG1", 5, "999,999,999"},
                      FittingText{"TSYUUKEI2", "SG1", 1, "2024/12/31"},
                      FittingText{"TSYUUKEI2", "SG_K", 0, "99999"},
                      FittingText{"TSYUUKEI2", "SG_K", 7, "090-1234-5678"},
                      FittingText{"TSYUUKEI", "SG1", 1, "99999"},
                      FittingText{"TSYUUKEI", "SG1", 5, "999,999,999"}));

}  // namespace
}  // namespace vm
