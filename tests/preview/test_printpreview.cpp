// The page recorder: its calling order, its refusals and the state that carries over a page.
#include <gtest/gtest.h>

#include <functional>

#include "platform/printer.h"
#include "platform/sjis.h"
#include "preview/printpreview.h"

namespace vm {
namespace {

class RecorderTest : public ::testing::Test {
 protected:
  void SetUp() override { printer.setVirtualGeometry(Printer::VirtualA4()); }
  Printer printer;
  TPrintPreview pp{&printer};
};

std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const EPrintPreviewError& e) {
    return e.what();
  }
  return "(no error)";
}

TEST_F(RecorderTest, MisuseIsRefusedWithItsTextAndChangesNothing) {
  struct Case {
    const char* name;
    bool recording;
    std::function<void(TPrintPreview&)> call;
    const char* message;
  } cases[] = {
      {"BeginDoc while recording", true, [](TPrintPreview& p) { p.BeginDoc(); },
       "TPrintPreview: BeginDoc: Already Printing"},
      {"NewPage idle", false, [](TPrintPreview& p) { p.NewPage(); }, "TPrintPreview.NewPage: not Printing"},
      {"EndDoc idle", false, [](TPrintPreview& p) { p.EndDoc(); }, "TPrintPreview.EndDoc: not Printing"},
      {"GetCanvas idle", false, [](TPrintPreview& p) { p.GetCanvas(); },
       "TPrintPreview.GetCanvas: not Printing"},
      {"GetPage while recording", true, [](TPrintPreview& p) { p.GetPage(0); },
       "TPrinterPreview.GetPage: Pages cannot be used when printing"},
      {"GetPage at PageCount", false, [](TPrintPreview& p) { p.GetPage(p.PageCount()); },
       "TPrinterCanvas.GetPage: Index is out of Range"},
      {"GetPage at -1", false, [](TPrintPreview& p) { p.GetPage(-1); },
       "TPrinterCanvas.GetPage: Index is out of Range"},
  };
  for (const Case& c : cases) {
    TPrintPreview rec(&printer);
    rec.BeginDoc();
    rec.NewPage();
    if (!c.recording) rec.EndDoc();
    EXPECT_EQ(ErrorOf([&] { c.call(rec); }), c.message) << c.name;
    EXPECT_EQ(rec.Printing(), c.recording) << c.name;
    EXPECT_EQ(rec.PageCount(), 2) << c.name;
  }
}

TEST_F(RecorderTest, BeginAndEndAloneGiveOneEmptyPage) {
  pp.BeginDoc();
  EXPECT_EQ(pp.PageCount(), 1);  // the open page counts while recording
  pp.EndDoc();
  ASSERT_EQ(pp.PageCount(), 1);
  EXPECT_TRUE(pp.GetPage(0).List().ops.empty());
}

TEST_F(RecorderTest, PagesTakeThePrintersGeometry) {
  pp.BeginDoc();
  pp.EndDoc();
  const TMetafileEx& page = pp.GetPage(0);
  EXPECT_EQ(page.DeviceWidth(), 2878);
  EXPECT_EQ(page.DeviceHeight(), 4066);
  EXPECT_EQ(page.DpiY(), 360);
}

TEST_F(RecorderTest, ASecondRecordingReplacesTheFirst) {
  pp.BeginDoc();
  pp.GetCanvas().TextOut(0, 0, "a");
  pp.NewPage();
  pp.NewPage();
  pp.EndDoc();
  ASSERT_EQ(pp.PageCount(), 3);
  pp.BeginDoc();
  pp.GetCanvas().TextOut(5, 6, "b");
  pp.EndDoc();
  ASSERT_EQ(pp.PageCount(), 1);
  ASSERT_EQ(pp.GetPage(0).List().ops.size(), 1u);
  EXPECT_EQ(pp.GetPage(0).List().ops[0].text, "b");
}

TEST_F(RecorderTest, FontPenAndBrushCarryOverAPageBreakButNotANewRecording) {
  pp.BeginDoc();
  Canvas& c = pp.GetCanvas();
  EXPECT_EQ(c.font.size, 9);
  c.font.size = 14;
  c.font.name = sj("ＭＳ 明朝");
  c.pen.width = 8;
  c.brush.color = 0x00FF00;
  pp.NewPage();
  Canvas& c2 = pp.GetCanvas();
  c2.TextOut(10, 20, "x");
  c2.Rectangle(1, 2, 3, 4);
  pp.EndDoc();
  const DisplayList& page2 = pp.GetPage(1).List();
  ASSERT_EQ(page2.ops.size(), 2u);
  EXPECT_EQ(page2.ops[0].font.size, 14);
  EXPECT_EQ(page2.ops[0].fontPixels, 70);  // 14 pt at 360 dpi
  EXPECT_EQ(page2.ops[0].font.name, sj("ＭＳ 明朝"));
  EXPECT_EQ(page2.ops[1].pen.width, 8);
  EXPECT_EQ(page2.ops[1].brush.color, 0x00FF00u);
  EXPECT_TRUE(pp.GetPage(0).List().ops.empty());

  pp.BeginDoc();
  pp.GetCanvas().Rectangle(1, 2, 3, 4);
  pp.EndDoc();
  const DrawOp& fresh = pp.GetPage(0).List().ops.at(0);
  EXPECT_EQ(fresh.pen.width, 1);
  EXPECT_EQ(fresh.brush.color, 0xFFFFFFu);
}

TEST_F(RecorderTest, ABuildThatFailsMidwayLeavesTheRecorderReadyForTheNext) {
  try {
    RecordingGuard guard(pp);
    pp.BeginDoc();
    pp.GetCanvas().TextOut(0, 0, "half");
    throw std::runtime_error("drawing failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(pp.Printing());
  EXPECT_EQ(pp.PageCount(), 0);
  EXPECT_NO_THROW(pp.BeginDoc());
  pp.EndDoc();
  EXPECT_EQ(pp.PageCount(), 1);
}

}  // namespace
}  // namespace vm
