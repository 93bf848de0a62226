/*
 * Connects the slip window to the receipt, envelope and postal-label layouts. Each registered
 * command first copies the window's controls into an env record, with texts converted to CP932,
 * then hands that record to a layout build. The records carry callbacks and a proviso pointer that
 * refer back to the window, so a record is valid only while its window exists. The proviso is the
 * one value kept between commands, held per window in a static map.
 */
#include "receipts/receiptcommands.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QRadioButton>
#include <map>

#include "platform/gridview.h"
#include "platform/sjis.h"
#include "receipts/envelope.h"
#include "receipts/postallabel.h"
#include "receipts/receiptrun.h"
#include "slipentry/mainwindow.h"
#include "slipentry/receipthooks.h"

namespace vm {

namespace {

// The lambda holds the window by reference, so it must not run after the window is gone; the null
// test covers a window whose grid view does not exist.
std::function<void()> RepaintSG1(TVELMORAN& w) {
  return [&w] {
    if (w.SG1View) w.SG1View->viewport()->repaint();
  };
}

void ProcessEvents() { QApplication::processEvents(); }

// The receipt builds as commands: each reads the window as it stands when it runs.
template <ReceiptOutcome (*Build)(SlipReceiptEnv&)>
void PrinterBuild(TVELMORAN& w) {
  // The build's ReceiptOutcome is dropped; the command only prints or previews.
  SlipReceiptEnv env = SlipReceiptEnvOf(w);
  Build(env);
}
template <ReceiptOutcome (*Build)(TPrintPreview&, SlipReceiptEnv&)>
void PreviewBuild(TVELMORAN& w) {
  SlipReceiptEnv env = SlipReceiptEnvOf(w);
  Build(w.PP1, env);
}

}  // namespace

// Keyed by the window's address and erased when that window is destroyed, so a later window
// created at the same address starts with an empty proviso. The returned reference stays valid
// until then, because std::map nodes never move.
std::string& LastProvisoOf(TVELMORAN& w) {
  static std::map<const TVELMORAN*, std::string> provisos;
  auto it = provisos.find(&w);
  if (it == provisos.end()) {
    it = provisos.emplace(&w, std::string()).first;
    const TVELMORAN* key = &w;
    QObject::connect(&w, &QObject::destroyed, [key] { provisos.erase(key); });
  }
  return it->second;
}

SlipReceiptEnv SlipReceiptEnvOf(TVELMORAN& w) {
  SlipReceiptEnv env;
  SlipReceiptSource& s = env.source;
  s.NAME1 = toSjis(w.NAME1->text());
  s.KEISYOU = toSjis(w.KEISYOU->currentText());
  s.UTIZEI = w.UTIZEI->isChecked();
  s.HIKAZEI = w.HIKAZEI->isChecked();
  // True only for the combo's second entry (index 1).
  s.IKKATU = w.IKKATU->currentIndex() == 1;
  s.SlipAmountTotal = w.SlipAmountTotal;
  s.SlipTaxableTotal = w.SlipTaxableTotal;
  s.CurrentRoundingMode = w.CurrentRoundingMode;
  s.DATE_CHECK = w.DATE_CHECK->isChecked();
  s.DTP1 = fromQDate(w.DTP1->date());
  s.Bangou = w.BangouText();
  env.A5 = w.A5->isChecked();
  env.LogoBitmap = w.LogoBitmap;
  env.ContinuousPrintRunning = w.ContinuousPrintRunning != 0;
  env.ContinuousPrintSkipSetup = w.ContinuousPrintSkipSetup != 0;
  // Points into the per-window map, so a proviso the build writes there is offered again on this
  // window's next receipt.
  env.LastProviso = &LastProvisoOf(w);
  env.repaintGrid = RepaintSG1(w);
  // Like repaintGrid, this captures the window by reference.
  env.tickA5 = [&w] {
    if (w.A5) w.A5->setChecked(true);
  };
  return env;
}

EnvelopeEnv EnvelopeEnvOf(TVELMORAN& w) {
  EnvelopeEnv env;
  env.address.NAME1 = toSjis(w.NAME1->text());
  env.address.NAME2 = toSjis(w.NAME2->text());
  env.address.YUBIN = toSjis(w.YUBIN->text());
  env.address.ADD1 = toSjis(w.ADD1->text());
  env.address.ADD2 = toSjis(w.ADD2->text());
  env.address.KEISYOU = toSjis(w.KEISYOU->currentText());
  env.LogoBitmap = w.LogoBitmap;
  env.repaintGrid = RepaintSG1(w);
  return env;
}

PostalLabelEnv PostalLabelEnvOf(TVELMORAN& w) {
  PostalLabelEnv env;
  env.YUBIN = toSjis(w.YUBIN->text());
  env.ADD1 = toSjis(w.ADD1->text());
  env.ADD2 = toSjis(w.ADD2->text());
  env.NAME1 = toSjis(w.NAME1->text());
  env.NAME2 = toSjis(w.NAME2->text());
  env.Tel = toSjis(w.Tel->text());
  // The grid's column 2, row 1: the first item name, offered as the default in the label's
  // item-name dialog.
  env.FirstItemName = w.SG1.cell(2, 1);
  env.SlipAmountTotal = w.SlipAmountTotal;
  env.repaintGrid = RepaintSG1(w);
  return env;
}

// Every command builds a fresh env when it runs, so it prints what the window shows at the click,
// not at registration.
void RegisterReceiptCommands() {
  ReceiptCommands& c = receiptCommands();
  c.PRINT_RYOSYUU = PrinterBuild<PRINT_RYOSYUU>;
  c.PP_PRINT_RYOSYUU = PreviewBuild<PP_PRINT_RYOSYUU>;
  c.PRINT_RYOSYUU_S = PrinterBuild<PRINT_RYOSYUU_S>;
  c.PP_PRINT_RYOSYUU_S = PreviewBuild<PP_PRINT_RYOSYUU_S>;
  c.receiptPreview = [](TVELMORAN& w) {
    SlipReceiptEnv env = SlipReceiptEnvOf(w);
    SlipReceiptPreview(w.PP1, env, w.ReceiptPreviewMode, ProcessEvents);
  };
  c.envelopeClick = [](TVELMORAN& w) {
    EnvelopeEnv env = EnvelopeEnvOf(w);
    EnvelopeClick(env, ProcessEvents);
  };
  c.envelopePreview = [](TVELMORAN& w) {
    EnvelopeEnv env = EnvelopeEnvOf(w);
    EnvelopePreview(w.PP1, env, w.EnvelopePreviewMode, ProcessEvents);
  };
  c.FUUTOU = [](TVELMORAN& w) {
    EnvelopeEnv env = EnvelopeEnvOf(w);
    FUUTOU(env);
  };
  c.FUUTOU3 = [](TVELMORAN& w) {
    EnvelopeEnv env = EnvelopeEnvOf(w);
    FUUTOU3(env);
  };
  c.postalLabel = [](TVELMORAN& w) {
    PostalLabelEnv env = PostalLabelEnvOf(w);
    PostalLabelRightClick(env);
  };
}

}  // namespace vm
