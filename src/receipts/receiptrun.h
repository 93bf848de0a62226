// Issuing a receipt: the date question and the proviso, the printer set-up with its settings
// file, the page scale, and the document on the printer or on a window's page recorder. The slip
// window and the billing window issue the same two layouts with their own content, number and
// rules; each build below sets `PrintNotDone` as its window's rules say.
#pragma once
#include <QImage>
#include <cstdint>
#include <functional>
#include <string>

#include "receipts/receiptcontent.h"
#include "receipts/receiptlayout.h"

namespace vm {

class DataStore;
class Printer;
class TPrintPreview;

struct ReceiptOutcome {
  bool setupPassed = false;  // the set-up dialog was accepted (or skipped)
  bool tickA5 = false;       // A5 mode: the window ticks its box `A5` (never unticks it)
  bool failed = false;       // the job failed; it was ended and the error box shown
};

// --- the slip window ---------------------------------------------------------------------

// The slip window as its receipts read and change it.
struct SlipReceiptEnv {
  SlipReceiptSource source;
  bool A5 = false;  // the box as it stands
  QImage LogoBitmap;
  bool ContinuousPrintRunning = false;
  bool ContinuousPrintSkipSetup = false;
  std::string* LastProviso = nullptr;  // the window's remembered proviso (required)
  std::function<void()> repaintGrid;   // `SG1`.Repaint
  std::function<void()> tickA5;        // ticks the box `A5` (A5 mode)
};

// Receipt with stub and small receipt, printer and preview builds.
ReceiptOutcome PRINT_RYOSYUU(SlipReceiptEnv& env);
ReceiptOutcome PP_PRINT_RYOSYUU(TPrintPreview& PP1, SlipReceiptEnv& env);
ReceiptOutcome PRINT_RYOSYUU_S(SlipReceiptEnv& env);
ReceiptOutcome PP_PRINT_RYOSYUU_S(TPrintPreview& PP1, SlipReceiptEnv& env);

// The receipt preview of the slip window (the right button on 領収証): records the layout that
// "[領収証小]=" chooses and, when its set-up was accepted, shows the preview window with
// ReceiptPreviewMode at 1 for the time it is open.
void SlipReceiptPreview(TPrintPreview& PP1, SlipReceiptEnv& env, uint8_t& ReceiptPreviewMode,
                        const std::function<void()>& processEvents = {});

// --- the billing window ------------------------------------------------------------------

struct StatementReceiptEnv {
  StatementReceiptSource source;
  std::string* LastProviso = nullptr;  // `TSEQ.LastProviso` (required)
  DataStore* store = nullptr;          // the main window's held streams (SetDbStream)
  bool A5 = false;                     // the main window's box `A5` as it stands
  QImage LogoBitmap;
  std::function<void()> repaintGrid;    // `TSEQ.SG0`.Repaint
  std::function<void()> processEvents;  // let pending messages through
  std::function<void()> tickA5;         // ticks the main window's box `A5` (A5 mode)
};

// The printer builds take their number from NextStatementNo of set.db and advance it once per
// receipt, when the number is drawn; the preview builds show the number the next printed
// receipt takes and write nothing.
ReceiptOutcome PRINT_RYOSYUU(StatementReceiptEnv& env);
ReceiptOutcome PP_PRINT_RYOSYUU(TPrintPreview& PP1, StatementReceiptEnv& env);
ReceiptOutcome PRINT_RYOSYUU_S(StatementReceiptEnv& env);
ReceiptOutcome PP_PRINT_RYOSYUU_S(TPrintPreview& PP1, StatementReceiptEnv& env);

// 領収 of the billing window: the printer build that "[領収証小]=" chooses (also what the
// preview window's print button runs while it shows the billing window's receipts). Refused with
// a message while no statement is computed (KIN_6 empty): no number is used.
ReceiptOutcome StatementReceiptPrint(StatementReceiptEnv& env);
// The right button on 領収: records the chosen layout on PP1 and, when its set-up was accepted,
// hands the pages to the preview window under "SEQ" with the main window's ReceiptPreviewMode
// at 1, writing "[]=ROOT" back afterwards.
void StatementReceiptPreview(TPrintPreview& PP1, StatementReceiptEnv& env,
                             uint8_t& mainReceiptPreviewMode);

// --- shared --------------------------------------------------------------------------------

// The run of one receipt on a given printer; pp null for the printer build.
struct ReceiptIssue {
  ReceiptLayoutKind layout = ReceiptLayoutKind::WithStub;
  TPrintPreview* pp = nullptr;
  bool askQuestions = true;
  bool patternNote = false;  // the question ends with the note on the pattern
  bool colour = false;       // switch the printer to colour first
  bool skipSetup = false;    // no dialog, no settings file (continuous printing)
  enum class SettingsFile { None, Layout, Print24 } settingsFile = SettingsFile::None;
  bool clearPrintNotDone = true;
  bool processEventsAfterSetup = false;
  bool repaintAfterProviso = false;
  ReceiptDrawOptions draw;
  bool Dated = true;
  DateTime IssueDate = 0;
  std::string* LastProviso = nullptr;
  bool A5 = false;
  QImage LogoBitmap;
  std::function<ReceiptContent(const std::string& proviso)> content;
  ReceiptNumber number;  // a fresh one per run
  std::function<void()> repaintGrid;
  std::function<void()> processEvents;
  std::function<void()> tickA5;
};
ReceiptOutcome RunReceipt(Printer& printer, const ReceiptIssue& issue);

// The date question of a receipt (CP932).
std::string ReceiptQuestion(bool small, bool dated, DateTime date, bool patternNote);

}  // namespace vm
