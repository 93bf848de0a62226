// The main road of the program, end to end on a temporary program folder and the virtual
// printer: a slip typed in the main window, saved, previewed on the 5-line and the 7-line form,
// its pages exported as WMF and JPEG from the preview window, and printed from there to PDF.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QToolButton>
#include <csetjmp>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <jpeglib.h>

#include "platform/paths.h"
#include "platform/printer.h"
#include "platform/scripted_dialogs.h"
#include "platform/sjis.h"
#include "preview/handover.h"
#include "preview/pagerender.h"
#include "preview/previewwindow.h"
#include "preview/printentry.h"
#include "program_folder_shared.h"
#include "slipentry/mainwindow.h"
#include "store/sessioncopies.h"

namespace vm {
namespace {

namespace fs = std::filesystem;

using slipentry_test::ReadAll;

struct JpegError {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

// The size of a JPEG file as libjpeg reads it; (0, 0) when it does not decode.
QSize JpegSize(const fs::path& p) {
  FILE* f = std::fopen(p.c_str(), "rb");
  if (!f) return {};
  jpeg_decompress_struct d;
  JpegError err;
  d.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<JpegError*>(c->err)->jump, 1); };
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&d);
    std::fclose(f);
    return {};
  }
  jpeg_create_decompress(&d);
  jpeg_stdio_src(&d, f);
  jpeg_read_header(&d, TRUE);
  jpeg_start_decompress(&d);
  std::vector<JSAMPLE> row(static_cast<size_t>(d.output_width) * d.output_components);
  while (d.output_scanline < d.output_height) {
    JSAMPROW r = row.data();
    jpeg_read_scanlines(&d, &r, 1);
  }
  const QSize size(int(d.output_width), int(d.output_height));
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  std::fclose(f);
  return size;
}

// Texts of the recorded pages, in drawing order.
std::vector<std::string> PageTexts(const TPrintPreview& pp) {
  std::vector<std::string> out;
  for (int i = 0; i < pp.PageCount(); ++i)
    for (const DrawOp& op : pp.GetPage(i).List().ops)
      if (op.kind == DrawKind::TextOut && !op.text.empty()) out.push_back(utf8(op.text));
  return out;
}

bool Has(const std::vector<std::string>& texts, const std::string& t) {
  return std::find(texts.begin(), texts.end(), t) != texts.end();
}

class MainRoadTest : public slipentry_test::PrintingWindowTest {
 protected:
  void SetUp() override {
    PrintingWindowTest::SetUp();
    if (HasFatalFailure()) return;
    w_ = std::make_unique<TVELMORAN>();
  }
  void TearDown() override {
    PrintingWindowTest::TearDown();
    ResetUnderscoreCopies();
  }
};

TEST_F(MainRoadTest, TypedSlipIsSavedPreviewedExportedAndPrinted) {
  // Typed in the window.
  w_->NAME1->setText(QString::fromUtf8("山田商店"));
  w_->KEISYOU->setEditText(QString::fromUtf8("様"));
  w_->KCODE->setText("1200");
  w_->NOUHIN->setChecked(true);
  w_->SEIKYUU->setChecked(true);
  w_->TITLE->setText(QString::fromUtf8("ボルト"));
  const struct {
    int row;
    const char* item;
    const char* qty;
    const char* price;
  } lines[] = {{1, "六角ボルト", "3", "500"}, {2, "ナット", "10", "20"}, {3, "座金", "2.5", "-40"}};
  for (const auto& l : lines) {
    w_->SG1.setCell(2, l.row, sj(l.item));
    w_->SG1.setCell(5, l.row, l.qty);
    w_->SG1.setCell(7, l.row, l.price);
  }
  const std::string number = w_->Bangou->text().toStdString();
  ASSERT_FALSE(number.empty());

  // Saved.
  w_->SpeedButton5Click();
  ASSERT_EQ(dialogs_.texts(), std::vector<std::string>{"登録しました。"});
  ASSERT_TRUE(fs::exists(folder_ / "main.idx"));
  dialogs_.clear();

  const struct Form {
    const char* name;
    int prnS;
  } forms[] = {{"5-line", 0}, {"7-line", 1}};
  for (const Form& form : forms) {
    SCOPED_TRACE(form.name);
    w_->SetPrnSIndex(form.prnS);
    const std::string stem = std::string("road") + std::to_string(form.prnS);
    const fs::path pdf = folder_ / (stem + ".pdf");
    Printer::instance().SetOutputFile(pdf);

    // What the user does in the modal preview window, driven on a window of its own.
    std::string indicator;
    std::vector<std::string> exportTexts;
    SetPreviewRunnerForTest([&] {
      TPREV prev;
      prev.FormActivate();
      indicator = prev.PDIS->text().toStdString();
      EXPECT_FALSE(prev.Image2->pixmap().isNull());
      // VM_ROAD_PNG names a file to look at the preview window with one's own eyes.
      if (const char* out = std::getenv("VM_ROAD_PNG")) {
        prev.resize(1100, 800);
        prev.show();
        prev.FormActivate();
        prev.grab().save(QString::fromUtf8(out) + QString::number(form.prnS) + ".png");
        prev.hide();
      }
      for (QToolButton* button : {prev.SpeedButton3, prev.SpeedButton5}) {
        dialogs_.clear();
        dialogs_.answers.push_back(MsgResult::Yes);
        dialogs_.inputs.push_back(sj(stem));
        button->click();
        for (const std::string& t : dialogs_.texts()) exportTexts.push_back(t);
      }
      dialogs_.clear();
      prev.SpeedButton6->click();  // printing runs the layout again, on the printer
      EXPECT_EQ(dialogs_.texts(), std::vector<std::string>{});
    });

    PrintNotDone = 0;
    w_->SpeedButton30->click();  // ﾌﾟﾚﾋﾞｭｰ
    SetPreviewRunnerForTest({});

    // Previewed: one sheet with the 納品書 above the 請求書, the window showing page 1 of 1.
    EXPECT_EQ(PrintNotDone, 0);
    ASSERT_EQ(w_->PP1.PageCount(), 1);
    EXPECT_EQ(indicator, "1 / 1");
    const std::vector<std::string> texts = PageTexts(w_->PP1);
    for (const char* t : {"納　品　書", "請　求　書", "六角ボルト", "ナット", "座金", "     1,500",
                          "       200", "2.5", "▲40", "▲100", "山田商店   様"})
      EXPECT_TRUE(Has(texts, t)) << t;
    EXPECT_TRUE(Has(texts, number)) << number;
    EXPECT_EQ(ReadPreviewSenderKey(), "ROOT");

    // Exported: each asks, takes the name, writes, and reports completion.
    EXPECT_EQ(exportTexts, (std::vector<std::string>{"メール添付用のメタファイルを出力します。", "終了しました。",
                                                     "メール添付用のＪＰＧファイルを出力します。",
                                                     "終了しました。"}));
    const std::string wmf = ReadAll(MetaFileFolder() / (stem + "-1.WMF"));
    ASSERT_GT(wmf.size(), 22u);
    EXPECT_EQ(wmf.substr(0, 4), std::string("\xD7\xCD\xC6\x9A", 4));  // placeable key
    for (const char* t : {"六角ボルト", "請　求　書"}) EXPECT_NE(wmf.find(sj(t)), std::string::npos) << t;
    EXPECT_FALSE(fs::exists(MetaFileFolder() / (stem + "-2.WMF")));
    const QSize jpeg = JpegSize(MetaFileFolder() / (stem + "-1.jpg"));
    EXPECT_NEAR(jpeg.width(), 794, 2);
    EXPECT_NEAR(jpeg.height(), 1123, 2);

    // Printed to PDF: one page that renders with ink on it.
    ASSERT_TRUE(fs::exists(pdf));
    EXPECT_EQ(ReadAll(pdf).substr(0, 5), "%PDF-");
    if (QProcess::execute("pdftoppm", {"-v"}) >= 0) {
      const QString png = QString::fromStdString((folder_ / stem).string());
      ASSERT_EQ(QProcess::execute("pdftoppm", {"-r", "36", "-png", "-singlefile",
                                               QString::fromStdString(pdf.string()), png}),
                0);
      QImage page(png + ".png");
      ASSERT_FALSE(page.isNull());
      EXPECT_NEAR(page.width(), 298, 2);  // A4 at 36 dpi
      int ink = 0;
      for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) ink += qGray(page.pixel(x, y)) < 160;
      EXPECT_GT(ink, 500);
    }
  }
}

}  // namespace
}  // namespace vm
