// The printer object: metrics, choices that fail without changing anything, and print jobs.
#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

#include "platform/paths.h"
#include "platform/printer.h"

namespace vm {
namespace {

TEST(PrinterMetrics, DerivedFieldsFollowTheGeometry) {
  PrinterMetrics m;
  FillPrinterMetrics(Printer::VirtualA4(), m);
  EXPECT_EQ(m.PrintableWidth, 2878);
  EXPECT_EQ(m.PrintableHeight, 4066);
  EXPECT_EQ(m.RightMargin, 2976 - 2878 - 49);
  EXPECT_EQ(m.BottomMargin, 4209 - 4066 - 71);
  EXPECT_NEAR(m.PhysicalWidthMm, 210.0, 0.1);
  EXPECT_NEAR(m.PhysicalHeightMm, 297.0, 0.1);
  EXPECT_NEAR(m.LeftMarginMm, 49 / 360.0 * 25.4, 1e-9);
  EXPECT_NEAR(m.BottomMarginMm, 72 / 360.0 * 25.4, 1e-9);
  // No scale kept by the driver: 100 %, scaled fields equal to the plain ones.
  EXPECT_EQ(m.ScalePercent, 100);
  EXPECT_DOUBLE_EQ(m.ScaledPrintableWidthMm, m.PrintableWidthMm);
  EXPECT_DOUBLE_EQ(m.ScaledPhysicalHeightMm, m.PhysicalHeightMm);
  EXPECT_DOUBLE_EQ(m.ScaledRightMarginMm, m.RightMarginMm);
  FillPrinterMetrics(Printer::VirtualA4(), m, 50);
  EXPECT_DOUBLE_EQ(m.ScaledPrintableWidthMm, m.PrintableWidthMm / 2);
}

class VirtualPrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    SetProgramFolder(dir.path().toStdString());
    printer.setVirtualGeometry(Printer::VirtualA4());
    printer.SetOutputFile(std::filesystem::path(dir.path().toStdString()) / "job.pdf");
  }
  QTemporaryDir dir;
  Printer printer;
};

TEST_F(VirtualPrinterTest, PageSizeAndResolutionFollowTheOrientation) {
  EXPECT_EQ(printer.PageWidth(), 2878);
  EXPECT_EQ(printer.PageHeight(), 4066);
  EXPECT_EQ(printer.DpiY(), 360);
  printer.SetOrientation(PrinterOrientation::Landscape);
  EXPECT_TRUE(printer.IsLandscape());
  EXPECT_EQ(printer.PageWidth(), 4066);
  EXPECT_EQ(printer.PageHeight(), 2878);
  EXPECT_EQ(printer.Geometry().offsetX, 71);
}

TEST_F(VirtualPrinterTest, UnknownIndicesAreRefusedAndChangeNothing) {
  const int printers = static_cast<int>(printer.Printers().size());
  EXPECT_FALSE(printer.SetIndex(printers));
  EXPECT_FALSE(printer.SetIndex(-2));
  EXPECT_EQ(printer.GetIndex(), -1);
  EXPECT_TRUE(printer.SetIndex(-1));

  const int papers = static_cast<int>(printer.PaperSizes().size());
  ASSERT_GT(papers, 2);
  ASSERT_TRUE(printer.SetPaperSizeIndex(1));
  EXPECT_EQ(printer.GetPaperSizeIndex(), 1);
  EXPECT_FALSE(printer.SetPaperSizeIndex(-1));
  EXPECT_FALSE(printer.SetPaperSizeIndex(papers));
  EXPECT_EQ(printer.GetPaperSizeIndex(), 1);
  EXPECT_NE(printer.AvailableSettings() & Printer::kSettingColor, 0u);
}

TEST_F(VirtualPrinterTest, MisusedJobsThrowAndAnAbortedJobLetsTheNextOneStart) {
  EXPECT_THROW(printer.NewPage(), EPrinterError);
  EXPECT_THROW(printer.EndDoc(), EPrinterError);
  printer.BeginDoc();
  EXPECT_THROW(printer.BeginDoc(), EPrinterError);
  {
    PrintJobGuard guard(printer);  // a print build that fails midway
  }
  EXPECT_FALSE(printer.Printing());
  EXPECT_NO_THROW(printer.BeginDoc());
  printer.EndDoc();
  EXPECT_EQ(printer.GetPaperSizeIndex(), 0);  // the job left the paper choice as it was
}

TEST_F(VirtualPrinterTest, JobWritesOnePdfPagePerPageOfTheSheetSize) {
  printer.BeginDoc();
  Canvas& c = printer.canvas();
  c.font.size = 30;
  c.TextOut(100, 100, "1");
  printer.NewPage();
  c.TextOut(100, 100, "2");
  printer.NewPage();
  printer.EndDoc();
  const QString pdf = dir.filePath("job.pdf");
  ASSERT_TRUE(QFile::exists(pdf));
  QProcess info;
  info.start("pdfinfo", {pdf});
  if (!info.waitForFinished() || info.exitCode() != 0) GTEST_SKIP() << "pdfinfo not available";
  const QString out = QString::fromUtf8(info.readAllStandardOutput());
  EXPECT_TRUE(out.contains(QRegularExpression("Pages:\\s+3"))) << out.toStdString();
  // 2976 × 4209 pixels at 360 dpi are an A4 sheet: 595 × 842 points.
  EXPECT_TRUE(out.contains(QRegularExpression("Page size:\\s+59[45](\\.\\d+)? x 84[12]"))) << out.toStdString();
}

TEST_F(VirtualPrinterTest, OutputThatCannotBeOpenedFailsTheJobCleanly) {
  printer.SetOutputFile(std::filesystem::path(dir.path().toStdString()) / "missing" / "job.pdf");
  EXPECT_THROW(printer.BeginDoc(), EPrinterError);
  EXPECT_FALSE(printer.Printing());
  printer.SetOutputFile(std::filesystem::path(dir.path().toStdString()) / "job.pdf");
  EXPECT_NO_THROW(printer.BeginDoc());
  printer.EndDoc();
}

TEST(PdfPrinter, WithoutPrintQueuesTheDefaultPrinterWritesPdfIntoTheProgramFolder) {
  QTemporaryDir dir;
  SetProgramFolder(dir.path().toStdString());
  Printer p;
  if (!p.Printers().empty()) GTEST_SKIP() << "this machine has print queues";
  EXPECT_EQ(p.GetIndex(), -1);
  EXPECT_EQ(p.OutputFile(), std::filesystem::path(dir.path().toStdString()) / "print.pdf");
  const PrinterGeometry g = p.Geometry();
  EXPECT_GT(g.dpiY, 0);
  EXPECT_NEAR(g.physicalWidth * 25.4 / g.dpiX, 210.0, 0.5);
  EXPECT_EQ(p.PageWidth(), g.printableWidth);
}

}  // namespace
}  // namespace vm
