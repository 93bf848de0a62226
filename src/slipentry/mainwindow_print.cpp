// TVELMORAN: the print and preview entry of the slip (印刷, ﾌﾟﾚﾋﾞｭｰ, 領収証). The entry's rules are
// in preview/printentry.h; here the window answers them with its controls and calls the slip
// layouts on a copy of the slip.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>

#include "platform/dialogs.h"
#include "platform/errorguard.h"
#include "platform/gridview.h"
#include "platform/sjis.h"
#include "preview/previewwindow.h"
#include "settings/gridhelpers.h"
#include "slipentry/mainwindow.h"
#include "slipentry/receipthooks.h"
#include "slipprint/formno2.h"
#include "slipprint/fullslip.h"

namespace vm {

namespace {

// A printout whose layout is not part of the program yet.
void NotBuiltNotice() { ShowInfo(sj("この印刷はまだ組み込まれていません。")); }

// Adapts the window to SlipPrintHost. The getters read the controls at each call, and each layout
// command runs on a fresh SlipView snapshot, so print rules always see the controls as they are at
// that moment.
class WindowPrintHost : public SlipPrintHost {
 public:
  explicit WindowPrintHost(TVELMORAN& w) : w_(w) {}

  std::string KEISYOU() const override { return toSjis(w_.KEISYOU->currentText()); }
  // The six document-kind flags are set by name from their check boxes.
  DocKinds Kinds() const override {
    DocKinds k;
    k.SEIKYUU = w_.SEIKYUU->isChecked();
    k.NOUHIN = w_.NOUHIN->isChecked();
    k.JURYOU = w_.JURYOU->isChecked();
    k.HIKAE = w_.HIKAE->isChecked();
    k.HATYUU = w_.HATYUU->isChecked();
    k.IRAI = w_.IRAI->isChecked();
    return k;
  }
  bool NIGOU() const override { return w_.NIGOU->isChecked(); }
  // The print rules can untick or tick NIGOU, and the box on screen follows.
  void SetNIGOU(bool ticked) override { w_.NIGOU->setChecked(ticked); }
  bool DATE_CHECK() const override { return w_.DATE_CHECK->isChecked(); }
  int PRN_S() const override { return w_.PrnSIndex(); }
  bool HIKAZEI() const override { return w_.HIKAZEI->isChecked(); }
  const StringGrid& SG1() const override { return w_.SG1; }

  void Keisan() override { w_.Keisan(); }
  bool RUI_CHK() override { return vm::RUI_CHK(w_.SG1); }
  // Builds the subtotal grid SGD from SG1.
  bool SYOKEI_MAKE() override {
    const bool ok = vm::SYOKEI_MAKE(w_.SG1, w_.SGD);
    // Rows were inserted: the floating editors no longer stand over their cells.
    if (w_.EditP) w_.EditP->hide();
    if (w_.NumP) w_.NumP->hide();
    return ok;
  }

  // Each call takes a new snapshot and new hooks; its outcome is folded back through Apply.
  void PRINTA4() override { Apply(vm::PRINTA4(w_.SlipView(), Hooks())); }
  void PRINT7() override { Apply(vm::PRINT7(w_.SlipView(), Hooks())); }
  void PRINT24() override { Apply(vm::PRINT24(w_.SlipView(), Hooks())); }
  void PRINT36() override { Apply(vm::PRINT36(w_.SlipView(), Hooks())); }
  // A null preview means direct printing, and the PP_ variant passes PP1 instead.
  void PRINT_SEQ(SlipGrid grid) override { FormNo2(nullptr, grid); }
  // The receipt and envelope commands are looked up at each call, so a command that is set later
  // is used once it is there.
  void PRINT_RYOSYUU() override { Run(receiptCommands().PRINT_RYOSYUU); }
  void PRINT_RYOSYUU_S() override { Run(receiptCommands().PRINT_RYOSYUU_S); }
  void FUUTOU() override { Run(receiptCommands().FUUTOU); }
  void FUUTOU3() override { Run(receiptCommands().FUUTOU3); }
  void PP_PRINTA4() override { Apply(vm::PP_PRINTA4(w_.PP1, w_.SlipView(), Hooks())); }
  void PP_PRINT7() override { Apply(vm::PP_PRINT7(w_.PP1, w_.SlipView(), Hooks())); }
  void PP_PRINT24() override { Apply(vm::PP_PRINT24(w_.PP1, w_.SlipView(), Hooks())); }
  void PP_PRINT36() override { Apply(vm::PP_PRINT36(w_.PP1, w_.SlipView(), Hooks())); }
  void PP_PRINT_SEQ(SlipGrid grid) override { FormNo2(&w_.PP1, grid); }

  void ShowPreview() override { ShowPreviewWindow(); }
  void DefaultCursor() override {
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
  }
  void ProcessMessages() override { QApplication::processEvents(); }

  TPrintPreview& PP1() override { return w_.PP1; }
  bool ReceiptPreviewMode() const override { return w_.ReceiptPreviewMode != 0; }
  bool EnvelopePreviewMode() const override { return w_.EnvelopePreviewMode != 0; }
  std::string TITLE() const override { return toSjis(w_.TITLE->text()); }

 private:
  SmallSlipHooks Hooks() {
    SmallSlipHooks h;
    h.repaintGrid = [this] { w_.SG1View->viewport()->repaint(); };
    h.processEvents = [] { QApplication::processEvents(); };
    h.busyCursor = [] {
      // Sets the wait cursor only when none is set, so repeated calls push just one level.
      if (!QApplication::overrideCursor()) QApplication::setOverrideCursor(Qt::WaitCursor);
    };
    return h;
  }
  // What a slip layout reports back: past its set-up dialog, and the A5 box it ticked.
  void Apply(const SmallSlipOutcome& out) {
    // Apply only clears PrintNotDone and never sets it. FormNo2 sets it to 1 when the set-up was
    // not passed.
    if (out.setupPassed) PrintNotDone = 0;
    if (out.tickA5) w_.A5->setChecked(true);
    if (out.failed) DefaultCursor();
  }
  void FormNo2(TPrintPreview* pp, SlipGrid grid) {
    const SmallSlipView view = w_.SlipView();
    FormNo2Totals totals;
    totals.SlipAmountTotal = w_.SlipAmountTotal;
    totals.SlipNetTotal = w_.SlipNetTotal;
    totals.SlipTaxTotal = w_.SlipTaxTotal;
    // The grid argument chooses between the slip lines (SG1) and the subtotal grid (SGD).
    const auto cells = GridCells(grid == SlipGrid::SG1 ? w_.SG1 : w_.SGD);
    const SmallSlipOutcome out = pp ? vm::PP_PRINT_SEQ(*pp, view, cells, totals, Hooks())
                                    : vm::PRINT_SEQ(view, cells, totals, Hooks());
    PrintNotDone = out.setupPassed ? 0 : 1;
    if (out.tickA5) w_.A5->setChecked(true);
    if (out.failed) DefaultCursor();
  }
  // The receipt and envelope layouts come from their own library through the hooks.
  void Run(const std::function<void(TVELMORAN&)>& layout) {
    // A command that is empty shows the not-built notice instead.
    if (layout)
      layout(w_);
    else
      NotBuiltNotice();
  }

  TVELMORAN& w_;
};

}  // namespace

void TVELMORAN::WirePrint() {
  // Created in this order because each object takes the one before it: the sender uses the host,
  // and the registration uses the sender.
  printHost_ = std::make_unique<WindowPrintHost>(*this);
  previewSender_ = std::make_unique<SlipPreviewSender>(*printHost_);
  // Registers the sender under the ROOT code so the preview window can reach the slip.
  previewRegistration_ = std::make_unique<PreviewSenderRegistration>(PreviewSenderCode::ROOT, previewSender_.get());
  // The toolbar's 印刷, ﾌﾟﾚﾋﾞｭｰ and 領収証 (continuous printing clicks 印刷 and 領収証 as well).
  const std::pair<QToolButton*, void (TVELMORAN::*)()> buttons[] = {
      {SpeedButton6, &TVELMORAN::INSATU}, {SpeedButton30, &TVELMORAN::INSATU_PV}, {SpeedButton16, &TVELMORAN::RYOSYUU}};
  for (const auto& [button, handler] : buttons)
    connect(button, &QToolButton::clicked, this, [this, h = handler] { RunGuarded([this, h] { (this->*h)(); }); });
}

// Copies everything a slip layout reads into a value, so a layout works on the slip as it was when
// it started.
SmallSlipView TVELMORAN::SlipView() const {
  SmallSlipView v;
  v.grid = GridCells(SG1);
  v.LastDataRow = LastDataRow;
  // The six kinds are given by position, with NOUHIN first, unlike Kinds(), which sets them by
  // name.
  v.kinds = {NOUHIN->isChecked(), SEIKYUU->isChecked(), JURYOU->isChecked(),
             HIKAE->isChecked(),  HATYUU->isChecked(),  IRAI->isChecked()};
  v.HATYUUCaption = toSjis(HATYUU->text());
  v.IRAICaption = toSjis(IRAI->text());
  v.Bangou = BangouText();
  v.OLD_NUM = toSjis(OLD_NUM->text());
  v.DTP1 = fromQDate(DTP1->date());
  v.DATE_CHECK = DATE_CHECK->isChecked();
  v.NAME1 = toSjis(NAME1->text());
  v.NAME2 = toSjis(NAME2->text());
  v.YUBIN = toSjis(YUBIN->text());
  v.ADD1 = toSjis(ADD1->text());
  v.ADD2 = toSjis(ADD2->text());
  v.KEISYOU = toSjis(KEISYOU->currentText());
  v.Sunpou = Sunpou->isChecked();
  v.A5 = A5->isChecked();
  // HIKAZEI wins over UTIZEI, and when neither is checked the slip counts as tax added.
  v.taxKind = HIKAZEI->isChecked() ? kTaxExempt : UTIZEI->isChecked() ? kTaxIncluded : kTaxAdded;
  v.CurrentRoundingMode = CurrentRoundingMode;
  v.ZeroPrint = ZeroPrint;
  v.LogoBitmap = LogoBitmap;
  v.ContinuousPrintSkipSetup = ContinuousPrintSkipSetup != 0;
  return v;
}

// The three toolbar entries only hand the host to the shared rules in printentry.
void TVELMORAN::INSATU() { SlipPrint(*printHost_); }
void TVELMORAN::INSATU_PV() { SlipPreview(*printHost_); }
void TVELMORAN::RYOSYUU() { SlipReceipt(*printHost_); }

}  // namespace vm
