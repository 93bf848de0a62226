/*
 * Implements the slip window's print, preview and receipt commands, and the print command of the
 * preview window, on top of SlipPrintHost. Each slip path checks the honorific (a notice only),
 * recalculates and requires at least one ticked kind. It may tick 様式２号 when the rows exceed the
 * layout. It then either prints form No. 2 from the slip or subtotal grid, or calls the build for
 * the layout PRN_S picks. The preview path reads PrintNotDone, set by the builds, to decide
 * whether the preview window opens.
 */
#include "preview/printentry.h"

#include "platform/dialogs.h"
#include "platform/sjis.h"
#include "settings/gridhelpers.h"
#include "settings/inifile.h"

namespace vm {

uint8_t PrintNotDone = 0;

// Example: PRN_S 1 gives 7. Any value other than 0 to 2, negatives included, gives 36, which
// matches the default branches of PrintLayout and PreviewLayout.
int LayoutCapacity(int prnS) {
  switch (prnS) {
    case 0: return 5;
    case 1: return 7;
    case 2: return 24;
    default: return 36;
  }
}

// Compares the whole text, so two blanks count as an honorific that is present.
bool HonorificMissing(const std::string& keisyou) {
  return keisyou.empty() || keisyou == " " || keisyou == sj("　");
}

namespace {

// Returns false after the notice when no kind is ticked.
bool KindCheck(SlipPrintHost& host) {
  if (host.Kinds().Any()) return true;
  ShowInfo(sj("伝票の種類の指定がありません。"));
  return false;
}

// Ticks 様式２号 when the used rows exceed the layout (not for tax-exempt slips, not when only
// 発注書 or 見積依頼書 is ticked).
void CapacityRule(SlipPrintHost& host) {
  // Example: layout 1 holds 7 lines, so 8 used rows on a taxable 納品書 tick the box. The box is only
  // ever ticked here, and the callers take it back. ProcessMessages lets the change show.
  if (SG_GYOKAZU(host.SG1()) > LayoutCapacity(host.PRN_S()) && !host.HIKAZEI() &&
      host.Kinds().AnyOfFormNo2()) {
    host.SetNIGOU(true);
    host.ProcessMessages();
  }
}

bool FormNo2Applies(SlipPrintHost& host) { return host.NIGOU() && host.Kinds().AnyOfFormNo2(); }

// Asks only when DATE_CHECK is ticked; a no answer stops printing.
bool DateQuestionPassed(SlipPrintHost& host) {
  return !host.DATE_CHECK() || AskYesNo(sj("「日付なし」で印刷します。"));
}

// Form No. 2 from the slip grid, or from the subtotal grid when some line asks for subtotals;
// nothing when the subtotal grid cannot be built.
template <typename Build>
void FormNo2(SlipPrintHost& host, Build build) {
  if (!host.RUI_CHK())
    build(SlipGrid::SG1);
  else if (host.SYOKEI_MAKE())
    build(SlipGrid::SGD);
}

// Must keep the same PRN_S mapping as PreviewLayout and LayoutCapacity.
void PrintLayout(SlipPrintHost& host) {
  switch (host.PRN_S()) {
    case 0: host.PRINTA4(); break;
    case 1: host.PRINT7(); break;
    case 2: host.PRINT24(); break;
    default: host.PRINT36(); break;
  }
}

void PreviewLayout(SlipPrintHost& host) {
  switch (host.PRN_S()) {
    case 0: host.PP_PRINTA4(); break;
    case 1: host.PP_PRINT7(); break;
    case 2: host.PP_PRINT24(); break;
    default: host.PP_PRINT36(); break;
  }
}

void HonorificNotice(SlipPrintHost& host, const char* utf8Text) {
  if (HonorificMissing(host.KEISYOU())) ShowInfo(sj(utf8Text));
}

}  // namespace

// nigouAtStart records the box before CapacityRule. A tick added only for this print is taken back
// afterwards, while one the user set stays.
void SlipPrint(SlipPrintHost& host) {
  HonorificNotice(host, "敬称がありません。\r\n");
  host.Keisan();
  if (!KindCheck(host)) return;
  const bool nigouAtStart = host.NIGOU();
  CapacityRule(host);
  if (FormNo2Applies(host)) {
    if (!DateQuestionPassed(host)) return;
    FormNo2(host, [&](SlipGrid g) { host.PRINT_SEQ(g); });
    if (!nigouAtStart) host.SetNIGOU(false);
    // The cursor is reset here only when the build got past its setup.
    if (PrintNotDone == 0) host.DefaultCursor();
    host.ProcessMessages();
    return;
  }
  ENDHANTEI(host.SG1());
  PrintLayout(host);
  host.DefaultCursor();
}

void SlipPreview(SlipPrintHost& host) {
  // Set to 1 before anything else, so a return at any check below, or a build that records
  // nothing, leaves it at 1 and the window stays closed.
  PrintNotDone = 1;
  HonorificNotice(host, "敬称がありません。\r\n");
  host.Keisan();
  if (!KindCheck(host)) return;
  // Written only after the kind check passes, so a refused preview leaves the sender file as it
  // was.
  WritePreviewSender(PreviewSenderCode::ROOT);
  const bool nigouAtStart = host.NIGOU();
  CapacityRule(host);
  if (FormNo2Applies(host)) {
    if (!DateQuestionPassed(host)) return;
    FormNo2(host, [&](SlipGrid g) { host.PP_PRINT_SEQ(g); });
    // Example: RUI_CHK true and SYOKEI_MAKE false means no build runs, so PrintNotDone stays 1,
    // the box is restored and the preview window never opens.
    if (PrintNotDone != 0) {
      if (!nigouAtStart) host.SetNIGOU(false);
      host.ProcessMessages();
      return;
    }
    host.ShowPreview();
    host.DefaultCursor();
    if (!nigouAtStart) host.SetNIGOU(false);
    host.ProcessMessages();
    return;
  }
  ENDHANTEI(host.SG1());
  PreviewLayout(host);
  if (PrintNotDone == 0) {
    host.ShowPreview();
    host.DefaultCursor();
  }
}

// No recalculation or kind check here; the [領収証小]= entry of PRINT.INI picks the small receipt.
void SlipReceipt(SlipPrintHost& host) {
  HonorificNotice(host, "敬称がありません。白紙領収証の場合は続けてください。");
  if (IniFlag("PRINT.INI", "[領収証小]="))
    host.PRINT_RYOSYUU_S();
  else
    host.PRINT_RYOSYUU();
}

// The preview's mode decides what is printed: the receipt first, then the envelope, otherwise the
// slip. The slip path neither runs CapacityRule nor restores NIGOU, so form No. 2 follows the box
// as the preview left it.
void PrintFromPreview(SlipPrintHost& host) {
  if (host.ReceiptPreviewMode()) {
    if (IniFlag("PRINT.INI", "[領収証小]="))
      host.PRINT_RYOSYUU_S();
    else
      host.PRINT_RYOSYUU();
    host.DefaultCursor();
    return;
  }
  if (host.EnvelopePreviewMode()) {
    if (IniFlag("PRINT.INI", "[封筒長形３号]="))
      host.FUUTOU3();
    else
      host.FUUTOU();
    host.DefaultCursor();
    return;
  }
  // The slip: the layout the preview button chose; 様式２号 stays as it is.
  HonorificNotice(host, "敬称がありません。\r\n");
  host.Keisan();
  if (!host.Kinds().Any()) {
    ShowInfo(sj("伝票の種類の指定がありません。"));
    host.DefaultCursor();
    return;
  }
  if (FormNo2Applies(host)) {
    if (!DateQuestionPassed(host)) return;
    FormNo2(host, [&](SlipGrid g) { host.PRINT_SEQ(g); });
    return;
  }
  PrintLayout(host);
  host.DefaultCursor();
}

}  // namespace vm
