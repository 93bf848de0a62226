// The printer object: metrics, choices that fail without changing anything, and print jobs.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <vector>

#include "platform/paths.h"
#include "platform/printer.h"
#include "platform/sjis.h"
#include "support/japanese_text.h"
#include "support/modal_dialogs.h"
#include "support/poppler.h"

namespace vm {
namespace {

namespace fs = std::filesystem;

TEST(PrinterMetrics, DerivedFieldsFollowTheGeometry) {
  PrinterMetrics m;
  // VirtualA4 is 2976×4209 pixels at 360 dpi, printable 2878×4066, with offsets of 49 on the left
  // and 71 at the top.
  FillPrinterMetrics(Printer::VirtualA4(), m);
  EXPECT_EQ(m.PrintableWidth, 2878);
  EXPECT_EQ(m.PrintableHeight, 4066);
  // The right margin is what remains after the printable width and the left offset: 2976−2878−49 =
  // 49.
  EXPECT_EQ(m.RightMargin, 2976 - 2878 - 49);
  // 4209−4066−71 = 72 pixels, the figure the millimetre bottom margin below is built from.
  EXPECT_EQ(m.BottomMargin, 4209 - 4066 - 71);
  EXPECT_NEAR(m.PhysicalWidthMm, 210.0, 0.1);
  EXPECT_NEAR(m.PhysicalHeightMm, 297.0, 0.1);
  // Pixels convert to millimetres as px/360 × 25.4, so 49 px ≈ 3.46 mm, and 2976 px ≈ 209.97 mm
  // for the sheet width.
  EXPECT_NEAR(m.LeftMarginMm, 49 / 360.0 * 25.4, 1e-9);
  EXPECT_NEAR(m.BottomMarginMm, 72 / 360.0 * 25.4, 1e-9);
  // No scale kept by the driver: 100 %, scaled fields equal to the plain ones.
  EXPECT_EQ(m.ScalePercent, 100);
  EXPECT_DOUBLE_EQ(m.ScaledPrintableWidthMm, m.PrintableWidthMm);
  EXPECT_DOUBLE_EQ(m.ScaledPhysicalHeightMm, m.PhysicalHeightMm);
  EXPECT_DOUBLE_EQ(m.ScaledRightMarginMm, m.RightMarginMm);
  // The third argument is the driver's scale in percent: 50 halves each scaled millimetre field.
  FillPrinterMetrics(Printer::VirtualA4(), m, 50);
  EXPECT_DOUBLE_EQ(m.ScaledPrintableWidthMm, m.PrintableWidthMm / 2);
}

class VirtualPrinterTest : public ::testing::Test {
 protected:
  // Each test gets its own program folder and writes its job into job.pdf there, so no physical
  // printer is involved.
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
  // Landscape swaps width and height, and the offsets with them: offsetX becomes the former top
  // offset, 71.
  printer.SetOrientation(PrinterOrientation::Landscape);
  EXPECT_TRUE(printer.IsLandscape());
  EXPECT_EQ(printer.PageWidth(), 4066);
  EXPECT_EQ(printer.PageHeight(), 2878);
  EXPECT_EQ(printer.Geometry().offsetX, 71);
}

TEST_F(VirtualPrinterTest, UnknownIndicesAreRefusedAndChangeNothing) {
  const int printers = static_cast<int>(printer.Printers().size());
  // Valid indices run from −1 to printers−1. Anything outside is refused and leaves the index at
  // its starting −1, which can itself be set again.
  EXPECT_FALSE(printer.SetIndex(printers));
  EXPECT_FALSE(printer.SetIndex(-2));
  EXPECT_EQ(printer.GetIndex(), -1);
  EXPECT_TRUE(printer.SetIndex(-1));

  const int papers = static_cast<int>(printer.PaperSizes().size());
  // More than two paper sizes are needed so that index 1 is a real choice, distinct from the
  // default 0 that the job test checks.
  ASSERT_GT(papers, 2);
  ASSERT_TRUE(printer.SetPaperSizeIndex(1));
  EXPECT_EQ(printer.GetPaperSizeIndex(), 1);
  EXPECT_FALSE(printer.SetPaperSizeIndex(-1));
  EXPECT_FALSE(printer.SetPaperSizeIndex(papers));
  EXPECT_EQ(printer.GetPaperSizeIndex(), 1);
  EXPECT_NE(printer.AvailableSettings() & Printer::kSettingColor, 0u);
}

TEST_F(VirtualPrinterTest, MisusedJobsThrowAndAnAbortedJobLetsTheNextOneStart) {
  // Page and end calls without an open job, or a second BeginDoc during one, throw EPrinterError.
  EXPECT_THROW(printer.NewPage(), EPrinterError);
  EXPECT_THROW(printer.EndDoc(), EPrinterError);
  printer.BeginDoc();
  EXPECT_THROW(printer.BeginDoc(), EPrinterError);
  {
    // The guard goes out of scope with the job still open, which ends the job so that Printing()
    // is false and a fresh BeginDoc succeeds.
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
  // Two NewPage calls make three pages; the last page stays blank but still counts.
  printer.EndDoc();
  const QString pdf = dir.filePath("job.pdf");
  ASSERT_TRUE(QFile::exists(pdf));
  QProcess info;
  info.start("pdfinfo", {pdf});
  // pdfinfo is an outside tool, so the page check is skipped when it cannot run.
  if (!info.waitForFinished() || info.exitCode() != 0) GTEST_SKIP() << "pdfinfo not available";
  const QString out = QString::fromUtf8(info.readAllStandardOutput());
  EXPECT_TRUE(out.contains(QRegularExpression("Pages:\\s+3"))) << out.toStdString();
  // 2976 × 4209 pixels at 360 dpi are an A4 sheet: 595 × 842 points.
  EXPECT_TRUE(out.contains(QRegularExpression("Page size:\\s+59[45](\\.\\d+)? x 84[12]"))) << out.toStdString();
}

// The job's own file that cannot be made: the error names it and says why, in Japanese.
TEST_F(VirtualPrinterTest, OutputThatCannotBeOpenedFailsTheJobCleanly) {
  const std::filesystem::path here = dir.path().toStdString();
  // A directory at the output name, like a missing parent folder, makes the PDF impossible to
  // create.
  std::filesystem::create_directory(here / "folder.pdf");
  const struct {
    std::filesystem::path file;
    const char* reason;
  } cases[] = {{here / "missing" / "job.pdf", "（ファイルまたはフォルダがありません）"}, {here / "folder.pdf", "（"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    printer.SetOutputFile(c.file);
    try {
      printer.BeginDoc();
      ADD_FAILURE() << "the job began";
    } catch (const EPrinterError& e) {
      const std::string text = utf8(e.what());
      // The message names the path in Shift JIS. Converting it the same way and then to UTF-8
      // gives exactly the text expected at the start of the message.
      const std::string path = utf8(PathToSjis(c.file));
      // rfind at position 0 checks that the message begins with the path and " を作成できません".
      EXPECT_EQ(text.rfind(path + " を作成できません" + c.reason, 0), 0u) << text;
      EXPECT_TRUE(test::JapaneseBeside(text, {path})) << text;
    }
    EXPECT_FALSE(printer.Printing());
  }
  // A valid output file must then start normally, showing that the failed attempts left no
  // half-open job.
  printer.SetOutputFile(here / "job.pdf");
  EXPECT_NO_THROW(printer.BeginDoc());
  printer.EndDoc();
}

TEST(PdfJobFiles, NamesCarryDateTimeAndDocumentAndNeverRepeat) {
  const QDateTime when(QDate(2026, 12, 14), QTime(9, 5, 7));
  // The name is date, '-', time, a space and the document name with '/' turned into '_'. An empty
  // document name becomes 印刷.
  EXPECT_EQ(PdfJobFileName(when, sj("請求/明細")), "20261214-090507 請求_明細.pdf");
  EXPECT_EQ(PdfJobFileName(when, ""), "20261214-090507 印刷.pdf");

  QTemporaryDir dir;
  const fs::path wanted = fs::path(dir.path().toStdString()) / "a.pdf";
  std::ofstream(wanted) << "earlier job";
  EXPECT_EQ(FreeFileName(wanted).filename(), "a (2).pdf");
  const HeldFolder held = OpenFolder(wanted.parent_path());
  // CreateNewFile makes the file it names, so the second call finds "a (2).pdf" taken and returns
  // "a (3).pdf". The earlier a.pdf is never touched.
  EXPECT_EQ(CreateNewFile(held, "a.pdf"), "a (2).pdf");
  EXPECT_EQ(CreateNewFile(held, "a.pdf"), "a (3).pdf");
  std::ifstream in(wanted);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "earlier job");
}

// The PDF printer of a machine without print queues, in a private program folder.
class PdfPrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    SetProgramFolder(dir.path().toStdString());
    // These tests need the built-in PDF printer, which is used only when the machine has no print
    // queues.
    if (!printer.IsPdfPrinter()) GTEST_SKIP() << "this machine has print queues";
    printer.SetDocumentName(sj("伝票"));
  }
  fs::path Folder() const { return fs::path(dir.path().toStdString()) / kPdfJobFolder; }
  std::vector<fs::path> Jobs() const {
    std::vector<fs::path> out;
    // Thanks to the error_code, a folder that does not exist yet lists as no jobs rather than
    // throwing.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(Folder(), ec)) out.push_back(e.path());
    // Sorting gives a stable order, since a directory listing has none.
    std::sort(out.begin(), out.end());
    return out;
  }
  void PrintJob(int pages) {
    printer.BeginDoc();
    for (int p = 1; p <= pages; ++p) {
      // NewPage comes before every page after the first, so a job has exactly `pages` pages.
      if (p > 1) printer.NewPage();
      printer.canvas().TextOut(100, 100, std::to_string(p));
    }
    printer.EndDoc();
  }
  // What the set-up dialog hands back: the output file it showed or the one the user put there.
  void DialogAccepted(const fs::path& shown, const fs::path& fileField) {
    // This mimics the dialog's file field. AdoptDialogChoice then compares it with the file the
    // dialog showed, to tell a kept proposal from a file the user picked.
    printer.qprinter().setOutputFileName(QString::fromStdString(fileField.string()));
    printer.AdoptDialogChoice(shown);
  }
  QTemporaryDir dir;
  Printer printer;
};

TEST_F(PdfPrinterTest, ThreeJobsInARowGiveThreeFilesWithEveryPage) {
  // Jobs this close together may fall in the same second, hence the optional " (n)" in the
  // pattern. Page counts go into a multiset because sorted file names need not follow the print
  // order.
  for (int pages : {2, 1, 3}) PrintJob(pages);
  const std::vector<fs::path> jobs = Jobs();
  ASSERT_EQ(jobs.size(), 3u);
  std::multiset<int> counts;
  for (const fs::path& f : jobs) {
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{8}-\\d{6} 伝票( \\(\\d\\))?\\.pdf$"))
                    .match(QString::fromStdString(f.filename().string()))
                    .hasMatch())
        << f;
    counts.insert(test::PdfPageCount(f));
  }
  EXPECT_EQ(counts, (std::multiset<int>{1, 2, 3}));
  EXPECT_EQ(test::PdfPageCount(printer.LastJobFile()), 3);
}

TEST_F(PdfPrinterTest, TheSheetHasTheMarginsOfAnOfficePrinter) {
  EXPECT_EQ(printer.GetIndex(), -1);
  const PrinterGeometry g = printer.Geometry();
  EXPECT_EQ(g.dpiX, Printer::kPdfDpi);
  EXPECT_NEAR(g.physicalWidth * 25.4 / g.dpiX, 210.0, 0.5);
  // About 4.2 mm of margin on every side, with the printable area being the sheet minus both
  // offsets. The PDF page itself is the whole sheet.
  EXPECT_NEAR(g.offsetX * 25.4 / g.dpiX, 4.2, 0.1);
  EXPECT_EQ(g.offsetY, g.offsetX);
  EXPECT_EQ(g.printableWidth, g.physicalWidth - 2 * g.offsetX);
  EXPECT_EQ(g.printableHeight, g.physicalHeight - 2 * g.offsetY);
  PrintJob(1);
  const auto size = test::PdfPageSize(printer.LastJobFile());
  ASSERT_TRUE(size);
  EXPECT_NEAR(size->first, 595.3, 1);  // the whole A4 sheet
  EXPECT_NEAR(size->second, 841.9, 1);
}

TEST_F(PdfPrinterTest, TheFileTheDialogShowsIsWrittenAndAPickedOneServesOneJob) {
  // The proposal is a name no file has yet, in the job folder.
  const fs::path shown = printer.ProposedJobFile();
  EXPECT_EQ(shown.parent_path(), Folder());
  EXPECT_FALSE(fs::exists(shown));
  DialogAccepted(shown, shown);
  PrintJob(1);
  EXPECT_EQ(printer.LastJobFile(), shown);
  EXPECT_TRUE(fs::exists(shown));
  // The next proposal is a name no file has, so the dialog never asks to overwrite.
  EXPECT_FALSE(fs::exists(printer.ProposedJobFile()));

  const fs::path picked = fs::path(dir.path().toStdString()) / "mine.pdf";
  // A file picked outside the folder serves this one job only. The next job goes back to the
  // folder and leaves the picked file at 2 pages, which is why the folder holds just 2 jobs.
  DialogAccepted(printer.ProposedJobFile(), picked);
  PrintJob(2);
  EXPECT_EQ(printer.LastJobFile(), picked);
  EXPECT_EQ(test::PdfPageCount(picked), 2);
  PrintJob(1);  // continuous printing: no dialog, a new file again
  EXPECT_EQ(printer.LastJobFile().parent_path(), Folder());
  EXPECT_EQ(test::PdfPageCount(picked), 2);
  EXPECT_EQ(Jobs().size(), 2u);
}

// PDF/ is the program's own folder: anything else at its name is refused with the message naming
// it, before any file is made, whether the set-up dialog showed a file or not.
struct JobFolderCase {
  const char* name;
  // make creates the entry at the folder's path and reports success. code is the error code the
  // message must carry.
  std::function<bool(const fs::path& at, const fs::path& outside)> make;
  const char* code;
};

class RefusedJobFolder : public PdfPrinterTest, public ::testing::WithParamInterface<JobFolderCase> {};

TEST_P(RefusedJobFolder, IsToldByNameAndNothingIsWritten) {
  QTemporaryDir outsideDir;
  const fs::path outside = outsideDir.path().toStdString();
  // If the entry could not be created, nothing meaningful would be tested.
  ASSERT_TRUE(GetParam().make(Folder(), outside));
  for (const bool dialogShown : {false, true}) {
    SCOPED_TRACE(dialogShown ? "after the set-up dialog" : "continuous printing");
    // The second pass goes through the set-up dialog, so both ways of starting a job must refuse
    // the folder.
    if (dialogShown) DialogAccepted(printer.ProposedJobFile(), printer.ProposedJobFile());
    try {
      printer.BeginDoc();
      ADD_FAILURE() << "the job began";
    } catch (const EPrinterError& e) {
      const std::string text = e.what();
      // The message opens with the folder path in brackets, followed by CRLF.
      EXPECT_EQ(text.rfind("[ " + Folder().string() + " ]\r\n", 0), 0u) << text;
      EXPECT_NE(text.find(GetParam().code), std::string::npos) << text;
    }
    EXPECT_FALSE(printer.Printing());
  }
  // Nothing may be created where a link leads, and no job file may be recorded.
  EXPECT_TRUE(fs::is_empty(outside));
  EXPECT_TRUE(printer.LastJobFile().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Entries, RefusedJobFolder,
    ::testing::Values(
        JobFolderCase{"LinkToAFolderOutside",
                      [](const fs::path& at, const fs::path& outside) {
                        std::error_code ec;
                        // The error_code form returns false on failure instead of throwing inside
                        // the table.
                        fs::create_directory_symlink(outside, at, ec);
                        return !ec;
                      },
                      "Open Error(881)"},
        JobFolderCase{"LinkToNothing",
                      [](const fs::path& at, const fs::path& outside) {
                        std::error_code ec;
                        // A link whose target does not exist.
                        fs::create_directory_symlink(outside / "gone", at, ec);
                        return !ec;
                      },
                      "Open Error(881)"},
        JobFolderCase{"Fifo", [](const fs::path& at, const fs::path&) { return ::mkfifo(at.c_str(), 0600) == 0; },
                      "Open Error(882)"},
        JobFolderCase{"File",
                      [](const fs::path& at, const fs::path&) { return bool(std::ofstream(at) << "x"); },
                      "Open Error(880)"}),
    [](const auto& info) { return std::string(info.param.name); });

// A job holds PDF/ from its start: a link put in the folder's place meanwhile leads nothing of the
// job elsewhere, neither the mended file of a job that ends nor the removal of one that fails.
TEST_F(PdfPrinterTest, AFolderSwappedForALinkDuringTheJobRedirectsNothing) {
  QTemporaryDir outsideDir;
  const fs::path outside = outsideDir.path().toStdString();
  const fs::path held = fs::path(dir.path().toStdString()) / "PDF.held";
  for (const bool fails : {true, false}) {
    SCOPED_TRACE(fails ? "failed job" : "finished job");
    // remove deletes only the link left by the previous pass, not its target. remove_all clears
    // the real folder that was moved aside.
    fs::remove(Folder());
    fs::remove_all(held);
    printer.BeginDoc();
    Canvas& c = printer.canvas();
    c.font.name = sj("ＭＳ ゴシック");
    // This text's map must be mended after the job, so a finished job rewrites its file after the
    // swap.
    c.TextOut(100, 100, sj("～￥"));  // a text whose map is mended after the job
    // BeginDoc has already created the job's file in the real folder.
    const std::vector<fs::path> made = Jobs();
    ASSERT_EQ(made.size(), 1u);
    // What a redirected job would overwrite or remove: a file of the same name where the link leads.
    const fs::path decoy = outside / made[0].filename();
    std::ofstream(decoy) << "OUTSIDE";
    // The real folder is moved aside and a link to the outside folder takes its name while the job
    // is open.
    fs::rename(Folder(), held);
    fs::create_directory_symlink(outside, Folder());

    if (fails)
      printer.Abort();
    else
      printer.EndDoc();
    std::ifstream in(decoy);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "OUTSIDE");
    // The outside folder must still hold only the decoy, unchanged.
    EXPECT_EQ(std::distance(fs::directory_iterator(outside), fs::directory_iterator()), 1);
    const fs::path job = held / made[0].filename();
    if (fails) {
      // The aborted job's file is removed from the real folder it was made in.
      EXPECT_FALSE(fs::exists(job));
    } else {
      EXPECT_EQ(test::PdfPageCount(job), 1);
      const auto text = test::PdfText(job);
      // The text check needs pdftotext and is left out when that is absent.
      if (text) {
        EXPECT_EQ(text->trimmed(), QString::fromUtf8("～￥"));
      }
    }
    fs::remove(decoy);
  }
}

// The set-up of a print job names the file it will write, on a 印刷 button; the set-up of a
// preview names none and reads OK, and leaves the next job a file of its own.
TEST_F(PdfPrinterTest, APreviewSetUpNamesNoFileAndReadsOK) {
  struct Case {
    PrinterSetupFor purpose;
    bool namesFile;
    QString button;
  } cases[] = {{PrinterSetupFor::Preview, false, QStringLiteral("OK")},
               {PrinterSetupFor::Printing, true, test::Caption(QPrintDialog::tr("&Print"))}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button.toStdString());
    bool namesFile = false;
    QString button;
    bool accepted = false;
    // The first function handles the dialog once it is open; the second opens it.
    EXPECT_TRUE(test::WhenModal(
        [&](QWidget* dialog) {
          for (const QLineEdit* e : dialog->findChildren<QLineEdit*>())
            if (e->isVisibleTo(dialog) && e->text().contains(QStringLiteral(".pdf"))) namesFile = true;
          auto* box = dialog->findChild<QDialogButtonBox*>();
          ASSERT_NE(box, nullptr);
          QPushButton* ok = box->button(QDialogButtonBox::Ok);
          ASSERT_NE(ok, nullptr);
          button = test::Caption(ok->text());
          ok->click();
        },
        [&] { accepted = RunPrinterSetupDialog(printer, c.purpose); }));
    EXPECT_TRUE(accepted);
    EXPECT_EQ(namesFile, c.namesFile);
    EXPECT_EQ(button.toStdString(), c.button.toStdString());
    EXPECT_TRUE(printer.IsPdfPrinter());
    // Setting up alone writes no file.
    EXPECT_TRUE(Jobs().empty());
  }
  // After both set-ups, the next job still gets a new file of its own in the job folder.
  PrintJob(1);
  ASSERT_EQ(Jobs().size(), 1u);
  EXPECT_EQ(printer.LastJobFile().parent_path(), Folder());
}

TEST_F(PdfPrinterTest, AFailedJobLeavesNoFile) {
  printer.BeginDoc();
  printer.canvas().TextOut(100, 100, "1");
  {
    // The job's file already exists from BeginDoc. Ending the job through the guard removes it and
    // leaves no last job file.
    PrintJobGuard guard(printer);  // a print build that fails midway
  }
  EXPECT_TRUE(Jobs().empty());
  EXPECT_TRUE(printer.LastJobFile().empty());
}

}  // namespace
}  // namespace vm
