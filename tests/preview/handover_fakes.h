// Shared pieces of the preview hand-over tests: a temporary program folder with an empty sender
// registry, and a sender that records what the preview window asks of it.
#pragma once
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/printer.h"
#include "platform/scripted_dialogs.h"
#include "platform/sjis.h"
#include "preview/handover.h"
#include "preview/metafile.h"
#include "preview/printpreview.h"
#include "settings/textfile.h"

namespace vm::testing_handover {

// Stands in for a window that hands pages to the preview: it logs what the window asks of it
// (renders, export names, print count) and answers the mode and title queries from public fields
// that each test sets directly.
class FakeSender : public PreviewSender {
 public:
  // The sheet size given here is the size of every page Display returns, so a window test can
  // check its image at 200 by 300 pixels by default.
  explicit FakeSender(int pages = 0, int sheetWidth = 200, int sheetHeight = 300)
      : pages_(pages), w_(sheetWidth), h_(sheetHeight) {
    printer_.setVirtualGeometry(Printer::VirtualA4());
  }

  struct Render {
    int page;
    double zoom;
    bool operator==(const Render&) const = default;
  };
  // Every Display request in order, those past the last page included, so a test can tell whether
  // a command redrew and with which page and zoom.
  std::vector<Render> renders;
  std::vector<std::string> wmfNames, jpegNames;
  int prints = 0;
  bool receiptMode = false, envelopeMode = false;
  std::string title;
  bool failExport = false;

  void setPages(int n) { pages_ = n; }

  TPrintPreview& PP1() override { return pp_; }
  int PageCount() override { return pages_; }
  // Records the request before the range check; only a page number above the count gets null, so
  // with zero pages even page 1 shows nothing.
  std::unique_ptr<TMetafileEx> Display(int page, double zoom) override {
    renders.push_back({page, zoom});
    if (page > pages_) return nullptr;
    return std::make_unique<TMetafileEx>(96, 96, w_, h_);
  }
  // With failExport set it throws before recording the name; otherwise it calls shown once per
  // page, with one shared 50 by 50 metafile, and makes no calls when shown is empty.
  void Display2(const std::string& name, const PageShown& shown) override {
    if (failExport) throw EFileError(sj("x-1.WMF を作成できません（ディスクの空きが足りません）"));
    wmfNames.push_back(name);
    TMetafileEx page(96, 96, 50, 50);
    for (int i = 0; i < pages_; ++i)
      if (shown) shown(page);
  }
  void Display3(const std::string& name) override {
    if (failExport) throw EFileError(sj("x-1.jpg を作成できません（ディスクの空きが足りません）"));
    jpegNames.push_back(name);
  }
  void Print() override { ++prints; }
  bool ReceiptPreviewMode() const override { return receiptMode; }
  bool EnvelopePreviewMode() const override { return envelopeMode; }
  std::string TitleText() const override { return title; }

 private:
  Printer printer_;
  // printer_ is declared before pp_, so it is already built when pp_ takes its address; its
  // virtual A4 geometry is set afterwards, in the constructor body.
  TPrintPreview pp_{&printer_};
  int pages_, w_, h_;
};

// A program folder of its own, no sender registered, no write fault left behind.
class ProgramFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    SetProgramFolder(dir_.path().toStdString());
    ClearRegistry();
  }
  void TearDown() override {
    SetReplaceFaultForTest(ReplaceFault::None);
    ClearRegistry();
    SetProgramFolder({});
  }
  // Unregisters whatever object each code holds, so every test starts and ends with an empty
  // registry.
  static void ClearRegistry() {
    for (int i = 0; i < kPreviewSenderCount; ++i) {
      const auto code = static_cast<PreviewSenderCode>(i);
      UnregisterPreviewSender(code, RegisteredPreviewSender(code));
    }
  }
  static void WriteRaw(const std::string& name, const std::string& bytes) {
    std::ofstream out(ProgramFile(name), std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  static std::string ReadRaw(const std::string& name) {
    std::ifstream in(ProgramFile(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  QTemporaryDir dir_;
  ScriptedDialogs dialogs_;
};

}  // namespace vm::testing_handover
