// The issuing sequence of the receipts of the slip window and the billing window.
#include "receipts/receiptrun.h"

#include <exception>
#include <memory>

#include "platform/dialogs.h"
#include "platform/errorguard.h"
#include "platform/numfmt.h"
#include "platform/printer.h"
#include "platform/sjis.h"
#include "preview/handover.h"
#include "preview/printentry.h"
#include "preview/printpreview.h"
#include "receipts/receipts_shared.h"
#include "settings/inifile.h"
#include "slipprint/slipdraw.h"
#include "slipprint/slipjob.h"
#include "store/datastore.h"
#include "store/records.h"

namespace vm {

using slip::IniOn;
using slip::ApplyPrinterFile;
using slip::SlipDevice;

namespace {

// A5 mode is on when either the portrait or the landscape A5 setting is on.
bool A5ModeOn() { return IniOn("[A5縦]=") || IniOn("[A5横]="); }
bool SmallChosen() { return IniOn("[領収証小]="); }

// An empty std::function would throw std::bad_function_call, so each optional callback of the
// issue passes through here and is skipped when unset.
void Call(const std::function<void()>& f) {
  if (f) f();
}

}  // namespace

// The date part is either the date as yyyy/MM/dd followed by the dated wording or the undated
// wording alone; the pattern note is added after a blank line only when asked.
std::string ReceiptQuestion(bool small, bool dated, DateTime date, bool patternNote) {
  std::string t = small ? sj("領収証(スモール)を印刷します。\r\n") : sj("領収証を印刷します。\r\n");
  t += dated ? FormatDateTime("yyyy/MM/dd", date) + sj("日付け") : sj("日付なし");
  if (patternNote) t += sj("\r\n\r\n模様は実際の印刷と違う場合があります。");
  return t;
}

// The steps run in a fixed order: questions, colour, page set-up, scale, settings file, content,
// document. A No at the question or a cancelled set-up returns early with every outcome flag
// unset. Any exception is caught here and reported through failed.
ReceiptOutcome RunReceipt(Printer& printer, const ReceiptIssue& in) {
  ReceiptOutcome out;
  const bool small = in.layout == ReceiptLayoutKind::Small;
  const bool preview = in.pp != nullptr;
  // The device is built outside the try so the handler can still abort its document.
  SlipDevice device(printer, in.pp, "領収証");
  // True only between BeginDoc and the drawing's end, so the handler aborts just a document that
  // is open.
  bool docOpen = false;
  try {
    // 1. questions
    if (in.askQuestions) {
      if (dialogs().message(ReceiptQuestion(small, in.Dated, in.IssueDate, in.patternNote),
                            MsgIcon::Information, MsgButtons::YesNo) != MsgResult::Yes)
        return out;
      Call(in.repaintGrid);
      // The input starts from the last proviso; cancelling keeps it. Either way it is written
      // back, and step 5 builds the content from it.
      std::string answer = *in.LastProviso;
      if (!dialogs().input(sj("但し書き"), sj("但し書き入力してください。"), answer))
        answer = *in.LastProviso;
      *in.LastProviso = answer;
      if (in.repaintAfterProviso) Call(in.repaintGrid);
    }
    // 2. colour
    Call(in.repaintGrid);
    // Colour is switched on only when asked and when the printer reports the colour setting as
    // available.
    if (in.colour && (printer.AvailableSettings() & Printer::kSettingColor)) printer.SetColor(true);
    // Settings are pushed to the printer only for a real print, not for a preview.
    if (!preview) printer.ApplySettings();

    // 3. set-up and page scale
    const bool a5Mode = !small && A5ModeOn();
    // The file name is used again in step 4 when the Layout settings file is written.
    const char* file = a5Mode ? "PRINT7.INI" : "PRINT24.INI";
    if (a5Mode) {
      slip::ApplyA5PrinterFile(printer);
    } else if (small) {
      printer.SetOrientation(PrinterOrientation::Portrait);
      ApplyPrinterFile(printer, "PRINT24.INI");
    } else {
      printer.SetOrientation(PrinterOrientation::Portrait);
    }
    if (!in.skipSetup) {
      if (!dialogs().printerSetup(printer, SetupFor(preview))) return out;
      if (in.processEventsAfterSetup) Call(in.processEvents);
      Call(in.repaintGrid);
    }
    // Reached only when set-up was accepted or skipped, so the caller can tell a cancelled run
    // from one that went on.
    out.setupPassed = true;
    // The billing preview sets this to 1 beforehand and reads it afterwards to learn whether the
    // run got this far.
    if (in.clearPrintNotDone) PrintNotDone = 0;
    const PrinterGeometry g = printer.Geometry();
    ReceiptGeometry geo;
    // The layouts are drawn in units of a page 2878 across and 4066 down, or 2033 down for one A5
    // half. For example, a printable width of 5756 pixels gives ScaleX 2.0.
    geo.ScaleX = static_cast<float>(g.printableWidth / 2878.0);
    geo.ScaleY = static_cast<float>(g.printableHeight / (a5Mode ? 2033.0 : 4066.0));
    geo.PhysicalTop = g.offsetY;
    if (a5Mode) {
      out.tickA5 = true;
      Call(in.tickA5);
    }
    // The stub takes its own page when the window asks for A5 or when A5 mode is on.
    geo.A5Box = in.A5 || out.tickA5;

    // 4. settings file (an error stops here, before any page)
    if (!in.skipSetup) {
      if (in.settingsFile == ReceiptIssue::SettingsFile::Layout)
        slip::WritePrinterFile(file, printer);
      else if (in.settingsFile == ReceiptIssue::SettingsFile::Print24)
        slip::WritePrinterFile("PRINT24.INI", printer);
    }

    // 5. content
    const ReceiptContent content = in.content(*in.LastProviso);

    // 6. the document
    device.BeginDoc();
    docOpen = true;
    if (small)
      DrawSmallReceipt(device.canvas(), geo, content, in.draw, in.number);
    else
      DrawReceiptWithStub(device, geo, content, in.LogoBitmap, in.draw, in.number);
    // Cleared before EndDoc, so a throw inside EndDoc is not followed by an Abort of the same job.
    docOpen = false;
    device.EndDoc();
  } catch (...) {
    // The job is ended before the error is shown, so the next print or preview starts.
    if (docOpen) device.Abort();
    out.failed = true;
    ShowExceptionBox(std::current_exception());
  }
  return out;
}

// --- the slip window -----------------------------------------------------------------------

namespace {

// The slip window asks its questions and runs set-up unless a continuous print is running. Colour
// is used only for a real print.
ReceiptIssue SlipIssue(SlipReceiptEnv& env, ReceiptLayoutKind layout, TPrintPreview* pp) {
  const bool preview = pp != nullptr;
  const bool small = layout == ReceiptLayoutKind::Small;
  ReceiptIssue in;
  in.layout = layout;
  in.pp = pp;
  in.askQuestions = preview || !env.ContinuousPrintRunning;
  in.patternNote = preview;
  in.colour = !preview;
  in.skipSetup = !preview && env.ContinuousPrintSkipSetup;
  if (small)
    in.settingsFile = ReceiptIssue::SettingsFile::Print24;
  else
    in.settingsFile = preview ? ReceiptIssue::SettingsFile::None : ReceiptIssue::SettingsFile::Layout;
  // True for every preview and for every small receipt.
  in.clearPrintNotDone = preview || small;
  in.draw.previewGeometry = small && preview;
  // The receipt is dated when DATE_CHECK is off.
  in.Dated = !env.source.DATE_CHECK;
  in.IssueDate = env.source.DTP1;
  in.LastProviso = env.LastProviso;
  in.A5 = env.A5;
  in.LogoBitmap = env.LogoBitmap;
  // The source is copied into the lambda, so the content later built from the entered proviso uses
  // the values as they stood here.
  const SlipReceiptSource source = env.source;
  in.content = [source](const std::string& proviso) { return SlipReceiptContent(source, proviso); };
  in.repaintGrid = env.repaintGrid;
  in.tickA5 = env.tickA5;
  return in;
}

}  // namespace

ReceiptOutcome PRINT_RYOSYUU(SlipReceiptEnv& env) {
  return RunReceipt(Printer::instance(), SlipIssue(env, ReceiptLayoutKind::WithStub, nullptr));
}
ReceiptOutcome PP_PRINT_RYOSYUU(TPrintPreview& PP1, SlipReceiptEnv& env) {
  return RunReceipt(Printer::instance(), SlipIssue(env, ReceiptLayoutKind::WithStub, &PP1));
}
ReceiptOutcome PRINT_RYOSYUU_S(SlipReceiptEnv& env) {
  return RunReceipt(Printer::instance(), SlipIssue(env, ReceiptLayoutKind::Small, nullptr));
}
ReceiptOutcome PP_PRINT_RYOSYUU_S(TPrintPreview& PP1, SlipReceiptEnv& env) {
  return RunReceipt(Printer::instance(), SlipIssue(env, ReceiptLayoutKind::Small, &PP1));
}

// The layout is chosen by the small-receipt setting at the moment the preview callback runs.
void SlipReceiptPreview(TPrintPreview& PP1, SlipReceiptEnv& env, uint8_t& ReceiptPreviewMode,
                        const std::function<void()>& processEvents) {
  receipts::PreviewFromSlipWindow(ReceiptPreviewMode, processEvents, [&] {
    SmallChosen() ? PP_PRINT_RYOSYUU_S(PP1, env) : PP_PRINT_RYOSYUU(PP1, env);
  });
}

// --- the billing window --------------------------------------------------------------------

namespace {

// NextStatementNo read through the main window's SetDbStream. The printer build reads and
// advances it at its first number and repeats that number after; the preview build reads it
// for every number and writes nothing.
class StatementNumber {
 public:
  StatementNumber(DataStore* store, bool advance) : store_(store), advance_(advance) {}
  // When advancing, the first call reads and advances the counter and later calls repeat its text,
  // even an empty one. Otherwise every call reads afresh. With the counter at 41, a print draws 41
  // twice and leaves 42; a preview draws 41 twice and writes nothing.
  std::string operator()() {
    if (advance_ && taken_) return text_;
    taken_ = true;
    text_ = Read();
    return text_;
  }

 private:
  std::string Read() {
    const std::string failed = sj("請求書№を取得できませんでした。Error(7432)");
    if (!DataFileExists(kSetDb) || !store_) {
      ShowWarning(failed);
      return {};
    }
    // The store's open stream is used if there is one; otherwise the store is asked to open it.
    FileStream* s = store_->setDb();
    if (!s) s = store_->openSetDb();
    int32_t n = 0;
    // A set.db too short for the counter (or held elsewhere) gives no number, as a missing one.
    if (!s || !ReadInt32At(*s, kSetNextStatementNoOffset, n)) {
      ShowWarning(failed);
      return {};
    }
    // A failed write is only warned about, and the number read is still returned.
    if (advance_ && !WriteInt32At(*s, kSetNextStatementNoOffset, n + 1))
      ShowWarning(sj("書き込みに失敗しました。Error(992)"));
    return std::to_string(n);
  }

  DataStore* store_;
  bool advance_;
  bool taken_ = false;
  std::string text_;
};

// The billing window always asks its questions, always shows the pattern note and never turns
// colour on.
ReceiptIssue StatementIssue(StatementReceiptEnv& env, ReceiptLayoutKind layout, TPrintPreview* pp) {
  const bool preview = pp != nullptr;
  const bool small = layout == ReceiptLayoutKind::Small;
  ReceiptIssue in;
  in.layout = layout;
  in.pp = pp;
  in.askQuestions = true;
  in.patternNote = true;
  in.colour = false;
  in.skipSetup = false;
  in.settingsFile = small ? ReceiptIssue::SettingsFile::Print24 : ReceiptIssue::SettingsFile::None;
  in.clearPrintNotDone = true;
  in.processEventsAfterSetup = true;
  in.repaintAfterProviso = true;
  in.draw.pitchOnReceiptHalf = true;
  in.draw.previewGeometry = true;
  // The stub's addressee is left out when the customer has no name.
  in.draw.stubAddressee = !env.source.NAME1.empty();
  in.Dated = !env.source.DATE_CHECK;
  in.IssueDate = env.source.DTP6;
  in.LastProviso = env.LastProviso;
  in.A5 = env.A5;
  in.LogoBitmap = env.LogoBitmap;
  const StatementReceiptSource source = env.source;
  in.content = [source, layout](const std::string& proviso) {
    return StatementReceiptContent(source, layout, proviso);
  };
  // The shared_ptr lets every copy of the std::function share one counter state, so the receipt
  // and stub halves see the same taken_ flag.
  auto number = std::make_shared<StatementNumber>(env.store, !preview);
  in.number = [number] { return (*number)(); };
  in.repaintGrid = env.repaintGrid;
  in.processEvents = env.processEvents;
  in.tickA5 = env.tickA5;
  return in;
}

}  // namespace

ReceiptOutcome PRINT_RYOSYUU(StatementReceiptEnv& env) {
  return RunReceipt(Printer::instance(), StatementIssue(env, ReceiptLayoutKind::WithStub, nullptr));
}
ReceiptOutcome PP_PRINT_RYOSYUU(TPrintPreview& PP1, StatementReceiptEnv& env) {
  return RunReceipt(Printer::instance(), StatementIssue(env, ReceiptLayoutKind::WithStub, &PP1));
}
ReceiptOutcome PRINT_RYOSYUU_S(StatementReceiptEnv& env) {
  return RunReceipt(Printer::instance(), StatementIssue(env, ReceiptLayoutKind::Small, nullptr));
}
ReceiptOutcome PP_PRINT_RYOSYUU_S(TPrintPreview& PP1, StatementReceiptEnv& env) {
  return RunReceipt(Printer::instance(), StatementIssue(env, ReceiptLayoutKind::Small, &PP1));
}

ReceiptOutcome StatementReceiptPrint(StatementReceiptEnv& env) {
  // No statement computed: a receipt of nothing would still use a number.
  if (env.source.KIN_6.empty()) {
    ShowInfo(sj("領収証にする請求額がありません。\r\n顧客と対象月を選んでください。"));
    return {};
  }
  // Pending events are processed before the run's dialogs open.
  Call(env.processEvents);
  return SmallChosen() ? PRINT_RYOSYUU_S(env) : PRINT_RYOSYUU(env);
}

void StatementReceiptPreview(TPrintPreview& PP1, StatementReceiptEnv& env,
                             uint8_t& mainReceiptPreviewMode) {
  Call(env.processEvents);
  // The run sets this back to 0 only after set-up passes, because clearPrintNotDone is set for the
  // billing window.
  PrintNotDone = 1;
  if (SmallChosen())
    PP_PRINT_RYOSYUU_S(PP1, env);
  else
    PP_PRINT_RYOSYUU(PP1, env);
  // Still 1 means the question was declined, set-up was cancelled or an error came first, so there
  // is no preview to hand over.
  if (PrintNotDone == 1) return;
  HandOverToPreview(PreviewSenderCode::SEQ,
                    [&] { receipts::ShowPreviewWithMode(mainReceiptPreviewMode); });
}

}  // namespace vm
