// The main window's commands that save, delete, clear and load slips. The rules live in
// slipio.{h,cpp}; here the controls are read and filled.
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QToolButton>

#include "platform/datetime.h"
#include "platform/dialogs.h"
#include "platform/errorguard.h"
#include "platform/gridview.h"
#include "platform/numfmt.h"
#include "platform/sjis.h"
#include "settings/gridhelpers.h"
#include "slipentry/mainwindow.h"
#include "store/customers.h"
#include "store/taxmath.h"

namespace vm {

namespace {

std::string Text(const QLineEdit* e) { return toSjis(e->text()); }
std::string Text(const QComboBox* c) { return toSjis(c->currentText()); }

// Index -1 leaves nothing selected. An editable combo also has its typed text cleared.
void Empty(QComboBox* c) {
  c->setCurrentIndex(-1);
  if (c->isEditable()) c->setEditText(QString());
}

// The slip on screen as the save reads it.
class WindowSlip final : public SlipSource {
 public:
  // Reads the controls at each call. setFuri is the only write from the save back to the window.
  explicit WindowSlip(TVELMORAN& w) : w_(w) {}
  std::string bangou() const override { return w_.BangouText(); }
  void keisan() override { w_.Keisan(); }
  const StringGrid& grid() const override { return w_.SG1; }
  SlipHeaderInput header() const override {
    SlipHeaderInput in;
    in.slipDate = fromQDate(w_.DTP1->date());
    in.KCODE = Text(w_.KCODE);
    in.NAME1 = Text(w_.NAME1);
    in.NAME2 = Text(w_.NAME2);
    in.YUBIN = Text(w_.YUBIN);
    in.ADD1 = Text(w_.ADD1);
    in.ADD2 = Text(w_.ADD2);
    in.KEISYOU = Text(w_.KEISYOU);
    in.KTANTO = Text(w_.KTANTO);
    in.Tel = Text(w_.Tel);
    in.FAX = Text(w_.FAX);
    in.FURI = Text(w_.FURI);
    in.Tanto = Text(w_.Tanto);
    in.OLD_NUM = Text(w_.OLD_NUM);
    in.UTIZEI = w_.UTIZEI->isChecked();
    in.HIKAZEI = w_.HIKAZEI->isChecked();
    // The lump-sum choice is passed on as the combo's index.
    in.IKKATU = w_.IKKATU->currentIndex();
    return in;
  }
  SlipTotals totals() const override {
    SlipTotals t;
    t.SlipAmountTotal = w_.SlipAmountTotal;
    t.SlipTaxableTotal = w_.SlipTaxableTotal;
    t.SlipCostTotal = w_.SlipCostTotal;
    t.CurrentRoundingMode = w_.CurrentRoundingMode;
    return t;
  }
  void setFuri(const std::string& furi) override { w_.FURI->setText(fromSjis(furi)); }

 private:
  TVELMORAN& w_;
};

}  // namespace

SlipSession TVELMORAN::SlipFiles() {
  // A new session is built for each command from the window's state members. Its callback clears
  // the number field, and RepairLackedRoom is passed as a flag that is true only when it equals 1.
  return SlipSession{Store, DatabaseAbnormal, NewNumberPending, RecordWriteError, ConversionMode,
                     [this] { Bangou->clear(); }, {}, RepairLackedRoom == 1};
}

void TVELMORAN::WireSlipIo() {
  auto on = [this](QToolButton* b, std::function<void()> f) {
    connect(b, &QToolButton::clicked, this, [f = std::move(f)] { RunGuarded(f); });
  };
  on(SpeedButton5, [this] { SpeedButton5Click(); });
  on(SpeedButton44, [this] { SpeedButton44Click(); });
  // Only the button's own click passes true, which asks before clearing.
  on(SpeedButton11, [this] { SpeedButton11Click(true); });
  on(SpeedButton4, [this] { SpeedButton4Click(); });
  on(SpeedButton40, [this] { SpeedButton40Click(); });
  on(SpeedButton41, [this] { SpeedButton41Click(); });
  on(SpeedButton42, [this] { SpeedButton42Click(); });
  on(SpeedButton43, [this] { SpeedButton43Click(); });
}

// ---------------------------------------------------------------- save, delete, clear, exit

SaveResult TVELMORAN::SpeedButton5Click() {
  SlipSession session = SlipFiles();
  WindowSlip slip(*this);
  const SaveResult result = SaveSlip(session, slip);
  switch (result) {
    case SaveResult::Saved:
      // After a save the sales list is brought up to date through DATA_ITIRAN.
      DATA_ITIRAN();
      break;
    case SaveResult::CounterFailed:
      // The slip is stored; the start-up raise repairs the counter next time. The program ends
      // now, through its normal close so the lists and settings are kept; DatabaseAbnormal is
      // set, so the session copies stay for a restore.
      if (!closedAfterCounterFailure_) {
        // The flag is set before close, so a later CounterFailed or the exit button does not close
        // the window a second time.
        closedAfterCounterFailure_ = true;
        close();
        QCoreApplication::exit(0);
      }
      break;
    case SaveResult::Refused:
    case SaveResult::Failed:
      break;
  }
  return result;
}

// The sales list's own definition replaces this empty one wherever it is linked in.
__attribute__((weak)) void TVELMORAN::DATA_ITIRAN() {}

void TVELMORAN::SpeedButton44Click() {
  const std::string bangou = BangouText();
  const int32_t number = StrToIntDef(bangou, 0);
  // A number field that is empty, not a number or 0 does nothing.
  if (number == 0) return;
  if (!AskYesNo(sj("請求№ [ ") + bangou + sj(" ] を削除します。"))) return;
  SlipSession session = SlipFiles();
  // On success the slip is cleared. On failure it stays on screen with a warning.
  if (DeleteSlip(session, number, bangou)) {
    ClearSlip();
    ShowInfo(sj("削除しました。"));
  } else {
    Beep();
    ShowWarning(sj("削除できませんでした。"));
  }
}

void TVELMORAN::SpeedButton11Click(bool ownButton) {
  // Callers that load a slip pass false, so they clear without asking.
  if (ownButton && !AskYesNo(sj("白紙に戻します。"))) return;
  ClearSlip();
}

void TVELMORAN::ClearSlip() {
  SGRView->hide();
  SGGView->hide();
  // The slip counts as new until LoadSlipEntry sets NewNumberPending back to 0.
  NewNumberPending = 1;
  NAME1->setFocus();
  // Row 0 is kept as the heading. The grid is then reset to 31 rows, with rows 1 to 30 numbered in
  // column 0.
  for (int r = 1; r < SG1.rowCount(); ++r) SG1.clearRow(r);
  SG1.setRowCount(31);
  for (int r = 1; r <= 30; ++r) SG1.setCell(0, r, std::to_string(r));
  for (QLineEdit* e : {KCODE, NAME1, ADD1, ADD2, YUBIN, Tel, FAX}) e->clear();
  DTP1->setDate(QDate::currentDate());
  for (QLineEdit* e : {NAME2, FURI, TITLE, TOTALKIN}) e->clear();
  Empty(Basyo);
  Empty(Kigen);
  KTANTO->clear();
  Empty(Tanto);
  Bangou->clear();
  OLD_NUM->clear();
  SG1.setRow(1);
  SG1.setCol(1);
  KZAN->clear();
  SZAN->clear();
  SIMEBI->clear();
  {
    // Set from here, not chosen by the user: the tax-setting rules do not run.
    const QSignalBlocker b1(IKKATU), b2(SOTOZEI), b3(ComboBox1);
    IKKATU->setCurrentIndex(0);
    SOTOZEI->setChecked(true);
    ComboBox1->setCurrentIndex(0);
  }
  CurrentRoundingMode = 0;
  std::string number = BangouText();
  // The number field's text is passed in, and BANGOU_DB_CALL may rewrite it before it is shown.
  BANGOU_DB_CALL("SEQ", "CALL", number);
  SetBangouText(number);
  // Recomputes the totals for the now empty grid.
  Keisan();
}

void TVELMORAN::SpeedButton4Click() {
  if (!AskYesNo(sj("終了します。"))) return;
  // Saving is offered only when ENDHANTEI reports lines or a customer name is entered.
  if (ENDHANTEI(SG1) || !NAME1->text().isEmpty()) {
    if (AskYesNo(sj("保存しますか？\r\n\r\n"))) SpeedButton5Click();
  }
  // Skipped when the save has already closed the window after a counter failure.
  if (!closedAfterCounterFailure_) close();
}

// ---------------------------------------------------------------- loading

void TVELMORAN::SpeedButton40Click() {
  SGRView->hide();
  SGGView->hide();
  DB_YOMIKOMI("FIRST");
}
void TVELMORAN::SpeedButton41Click() {
  SGRView->hide();
  SGGView->hide();
  DB_YOMIKOMI("PRIOR");
}
void TVELMORAN::SpeedButton42Click() {
  SGRView->hide();
  SGGView->hide();
  DB_YOMIKOMI("NEXT");
}
void TVELMORAN::SpeedButton43Click() {
  SGRView->hide();
  SGGView->hide();
  DB_YOMIKOMI("LAST");
}

void TVELMORAN::DB_YOMIKOMI(std::string_view direction) {
  // The slip is cleared first, so a missing index or an empty browse leaves a blank slip.
  ClearSlip();
  if (!DataFileExists(kMainIdx)) return;
  try {
    FileStream* idx = Store.slipIndex();
    if (!idx) throw SlipLoadError("main.idx");
    const BrowseResult b = BrowseSlipIndex(*idx, direction);
    if (b.kind == BrowseKind::None) return;
    // A failed browse and a failed read both end in the Error(107) warning.
    if (b.kind == BrowseKind::Failed || !LoadSlipEntry(b.entry)) throw SlipLoadError("main.idx");
    ShowSlipCustomer();
  } catch (const std::exception&) {
    ShowWarning(sj("Error(107)\r\n"));
  }
}

bool TVELMORAN::LoadSlipEntry(const SlipIndexEntry& e) {
  // Read whole and under the entry's own number before anything is shown: a slip shown half, or
  // another slip shown under this number, would be saved over the real one.
  DataRec rec;
  std::vector<SeqRec> lines;
  if (!ReadSlipAt(e, rec, lines)) return false;
  // An offset of -1 means the entry has no header part or no line part, and that part is not
  // filled.
  if (e.HeaderOffset != -1) SEQ1_READ(rec);
  if (e.LineOffset != -1) REC_TO_SG1(lines);
  Keisan();
  // Always ends on row 1 after a forced change of row: from row 1 it goes to 2 and back, and from
  // any other row straight to 1.
  SG1.setRow(SG1.row() == 1 ? 2 : 1);
  NAME1->setFocus();
  if (SG1.row() != 1) SG1.setRow(1);
  NewNumberPending = 0;
  return true;
}

void TVELMORAN::ShowSlipCustomer() {
  // The clear before a load keeps the opening date: a gone customer, or one without a date,
  // must not show the date of the customer shown before.
  KAISIBI->clear();
  // A code that is not a number is looked up as 0.
  const int32_t code = StrToIntDef(Text(KCODE), 0);
  KyakuRec k;
  // When the customer is not found, the other customer fields keep what the clear before the load
  // left.
  if (!KOKYAKU_DB_KENSAKU(Store.customerIndexSlot(), code, k)) return;
  SIMEBI->setText(QString::number(k.SIMEBI));
  KZAN->setText(fromSjis(MoneyCellText(k.KZAN)));
  SZAN->setText(fromSjis(MoneyCellText(k.SZAN)));
  // A zero opening date sets DTP5 to today and leaves KAISIBI empty.
  if (k.KAISIBI != 0) {
    DTP5->setDate(toQDate(k.KAISIBI));
    KAISIBI->setText(fromSjis(FormatDateTime("yyyy/MM/dd", k.KAISIBI)));
  } else {
    DTP5->setDate(QDate::currentDate());
  }
}

void TVELMORAN::SEQ1_READ(const DataRec& rec) {
  // The clear also draws a number, which SetBangouText then replaces with the stored one.
  ClearSlip();
  SetBangouText(std::to_string(rec.BANGOU));
  DTP1->setDate(toQDate(rec.SlipDate));
  TITLE->setText(fromSjis(rec.TITLE));
  // Only a damaged file holds another rounding rule; such a slip is shown truncating.
  const uint8_t rounding = rec.RoundingMode <= 2 ? rec.RoundingMode : 0;
  {
    // Signals are blocked, so setting these controls does not run the tax-setting rules.
    const QSignalBlocker b1(ComboBox1), b2(SOTOZEI), b3(UTIZEI), b4(HIKAZEI), b5(IKKATU);
    CurrentRoundingMode = rounding;
    ComboBox1->setCurrentIndex(rounding);
    if (rec.TaxKind == kTaxIncluded)
      UTIZEI->setChecked(true);
    else if (rec.TaxKind == kTaxExempt)
      HIKAZEI->setChecked(true);
    else
      SOTOZEI->setChecked(true);
    // Any non-zero stored value selects index 1.
    IKKATU->setCurrentIndex(rec.IKKATU != 0 ? 1 : 0);
  }
  KCODE->setText(QString::number(rec.K_CODE));
  const std::pair<QLineEdit*, const std::string*> texts[] = {
      {NAME1, &rec.NAME1}, {NAME2, &rec.NAME2}, {YUBIN, &rec.YUBIN}, {ADD1, &rec.ADD1},
      {ADD2, &rec.ADD2},   {KTANTO, &rec.KTANTO}, {Tel, &rec.Tel},   {FAX, &rec.FAX},
      {FURI, &rec.FURI},   {OLD_NUM, &rec.OLD_NUM}};
  for (const auto& [edit, text] : texts) edit->setText(fromSjis(*text));
  // The edit texts are set directly, so a value that is not in the combo's list still shows.
  KEISYOU->setEditText(fromSjis(rec.KEISYOU));
  Tanto->setEditText(fromSjis(rec.Tanto));
}

void TVELMORAN::REC_TO_SG1(const std::vector<SeqRec>& lines) { FillSlipGrid(SG1, lines); }

// Returns false on a miss and throws on a read failure. A failure while showing the customer only
// warns (Error(1077)), and still returns true because the slip is loaded.
bool TVELMORAN::DB_KENSAKU(int32_t number) {
  SlipIndexEntry e;
  switch (FindSlipEntry(Store, number, e)) {
    case FindKind::NotFound:
      return false;
    case FindKind::Failed:
      throw SlipLoadError(sj("Error(107)\r\n"));
    case FindKind::Found:
      break;
  }
  if (!LoadSlipEntry(e)) throw SlipLoadError(sj("Error(107)\r\n"));
  try {
    ShowSlipCustomer();
  } catch (const std::exception&) {
    QApplication::processEvents();
    ShowWarning(sj("Error(1077)\r\n"));
    QApplication::processEvents();
  }
  return true;
}

bool TVELMORAN::DB_OLD_KENSAKU(const std::string& text) {
  const OldSearchResult r = FindByOldNumber(text);
  // No file or no match returns false silently, leaving the message to the caller.
  if (r.kind == OldSearchKind::NoFile || r.kind == OldSearchKind::NotFound) return false;
  if (r.kind == OldSearchKind::Found) {
    try {
      if (DB_KENSAKU(r.number)) return true;
    } catch (const std::exception&) {
    }
  }
  // A match that could not be loaded, or any other result, shows Error=67. SpeedButton33Click then
  // adds its own not-found message.
  ShowInfo(sj("読み込みができませんでした。(Error=67)"));
  return false;
}

void TVELMORAN::SpeedButton33Click() {
  // Looks up the number edit created in WireLists by its object name.
  auto* sBan = findChild<QLineEdit*>("S_BAN");
  if (!sBan) return;
  const std::string text = Text(sBan);
  if (text.empty()) {
    if (auto* code = findChild<QWidget*>("CenterEdit1")) code->setFocus();
    return;
  }
  // The slip is cleared before the search, so a miss leaves a blank slip.
  ClearSlip();
  if (!DB_OLD_KENSAKU(text)) ShowInfo(sj("請求№ [ ") + text + sj(" ] は見つかりませんでした。"));
}

}  // namespace vm
