// The print and preview entry of the slip window: 印刷, ﾌﾟﾚﾋﾞｭｰ and 領収証 check the slip
// header, recalculate, choose between the four layouts of 印刷種類 and form No. 2 (様式２号),
// and call the printer or preview build of that layout. The main window supplies its controls
// and its builds through SlipPrintHost; the entry itself holds no state but PrintNotDone.
#pragma once
#include <cstdint>
#include <string>

#include "preview/handover.h"

namespace vm {

class StringGrid;
class TPrintPreview;

// `PrintNotDone`: 1 when the last print or preview build did not get past its printer-setup
// dialog or recorded nothing, 0 when it did. 0 at program start. The builds set it.
extern uint8_t PrintNotDone;

// Lines that fit one slip of the layout of `PRN_S` item: 0 → 5, 1 → 7, 2 → 24, other → 36.
int LayoutCapacity(int prnS);

// Which grid form No. 2 prints: the slip grid or the grid with category subtotals.
enum class SlipGrid { SG1, SGD };

// The ticked document kinds.
struct DocKinds {
  bool SEIKYUU = false, NOUHIN = false, JURYOU = false, HIKAE = false, HATYUU = false,
       IRAI = false;
  bool Any() const { return SEIKYUU || NOUHIN || JURYOU || HIKAE || HATYUU || IRAI; }
  // The kinds that form No. 2 prints (not 発注書, not 見積依頼書).
  bool AnyOfFormNo2() const { return NOUHIN || SEIKYUU || JURYOU || HIKAE; }
};

// The main window as the print entry sees it. Texts are CP932.
class SlipPrintHost {
 public:
  virtual ~SlipPrintHost() = default;

  // Controls.
  virtual std::string KEISYOU() const = 0;
  virtual DocKinds Kinds() const = 0;
  virtual bool NIGOU() const = 0;
  virtual void SetNIGOU(bool ticked) = 0;  // the user sees the box change
  virtual bool DATE_CHECK() const = 0;
  virtual int PRN_S() const = 0;
  virtual bool HIKAZEI() const = 0;
  virtual const StringGrid& SG1() const = 0;

  // Shared routines of the window.
  virtual void Keisan() = 0;
  virtual bool RUI_CHK() = 0;
  virtual bool SYOKEI_MAKE() = 0;

  // Printer builds (each sets PrintNotDone as its layout says).
  virtual void PRINTA4() = 0;
  virtual void PRINT7() = 0;
  virtual void PRINT24() = 0;
  virtual void PRINT36() = 0;
  virtual void PRINT_SEQ(SlipGrid grid) = 0;
  virtual void PRINT_RYOSYUU() = 0;
  virtual void PRINT_RYOSYUU_S() = 0;
  virtual void FUUTOU() = 0;
  virtual void FUUTOU3() = 0;
  // Preview builds, recording on PP1.
  virtual void PP_PRINTA4() = 0;
  virtual void PP_PRINT7() = 0;
  virtual void PP_PRINT24() = 0;
  virtual void PP_PRINT36() = 0;
  virtual void PP_PRINT_SEQ(SlipGrid grid) = 0;

  // Creates the preview window, shows it modally and releases it (ShowPreviewWindow).
  virtual void ShowPreview() = 0;
  virtual void DefaultCursor() = 0;
  virtual void ProcessMessages() = 0;

  // What the preview window reads of the main window.
  virtual TPrintPreview& PP1() = 0;
  virtual bool ReceiptPreviewMode() const = 0;
  virtual bool EnvelopePreviewMode() const = 0;
  virtual std::string TITLE() const = 0;
};

// True for an honorific that is empty, one half-width blank or one full-width blank.
bool HonorificMissing(const std::string& keisyou);

// 印刷 (`SpeedButton6Click`).
void SlipPrint(SlipPrintHost& host);
// ﾌﾟﾚﾋﾞｭｰ (`SpeedButton30Click`). A failed write of PREV_SENDER.INI throws SettingsIoError
// before anything is recorded.
void SlipPreview(SlipPrintHost& host);
// 領収証 (`SpeedButton16Click`).
void SlipReceipt(SlipPrintHost& host);

// 印刷 of the preview window while it serves the main window: the receipt, the envelope or the
// slip in the layout the preview showed.
void PrintFromPreview(SlipPrintHost& host);

// The main window's sender for the preview window; the main window registers it under "ROOT".
class SlipPreviewSender : public PreviewSender {
 public:
  explicit SlipPreviewSender(SlipPrintHost& host) : host_(host) {}
  TPrintPreview& PP1() override { return host_.PP1(); }
  void Print() override { PrintFromPreview(host_); }
  bool ReceiptPreviewMode() const override { return host_.ReceiptPreviewMode(); }
  bool EnvelopePreviewMode() const override { return host_.EnvelopePreviewMode(); }
  std::string TitleText() const override { return host_.TITLE(); }

 private:
  SlipPrintHost& host_;
};

}  // namespace vm
