// TVELMORAN: the window state kept between runs (SET2.INI, SEIKYUU.INI, KOKYAKU.LST, the two
// column-width sets) and the colour and width commands of the slip grid. The file formats are
// in windowstate.h; here the controls are read and set.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QToolButton>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "controls/alignededits.h"
#include "controls/sanumedit.h"
#include "platform/dialogs.h"
#include "platform/gridview.h"
#include "platform/paths.h"
#include "platform/sjis.h"
#include "settings/inifile.h"
#include "settings/textfile.h"
#include "files/filepanel.h"
#include "slipentry/mainwindow.h"
#include "slipentry/windowstate.h"

namespace vm {

namespace {

// Colours are held with red in the lowest byte, then green, then blue, as Bgr unpacks them.
// SET2_YOMIKOMI restores these defaults before reading, and SpeedButton15Click restores the grid
// ones on its final No.
constexpr uint32_t kYellow = 65535;
constexpr uint32_t kDefaultGridFixed = 16744576;
constexpr uint32_t kDefaultGridFixedFont = 16777215;
constexpr uint32_t kDefaultGridStripe = 16700369;

QColor Bgr(uint32_t c) {
  // A system colour (top byte 0xFF) is the button face, the only one the window keeps.
  if ((c >> 24) == 0xFF) return QColor(0xF0, 0xF0, 0xF0);
  // Any top byte other than 0xFF is ignored. For example, 0x000000FF gives red 255, green 0, blue
  // 0.
  return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// Both the Window and Base roles are set, so frames and edit fields alike take the colour. A null
// widget is skipped, so callers can pass controls that may not exist.
void Paint(QWidget* w, uint32_t colour) {
  if (!w) return;
  QPalette p = w->palette();
  p.setColor(QPalette::Window, Bgr(colour));
  p.setColor(QPalette::Base, Bgr(colour));
  w->setPalette(p);
}

// Columns past the grid's count stay 0. A grid with 8 columns leaves entries 8 to 11 at 0.
std::array<int, 12> WidthsOf(const StringGrid& g) {
  std::array<int, 12> w{};
  for (int c = 0; c < 12 && c < g.colCount(); ++c) w[size_t(c)] = g.colWidth(c);  // -1: hidden
  return w;
}

// Any set other than 1 maps to the second file.
std::string WidthFile(int set) { return set == 1 ? "SEL_WIDTH1.INI" : "SEL_WIDTH2.INI"; }

}  // namespace

// ---------------------------------------------------------------- SET2.INI

void TVELMORAN::ApplyFocusColor() {
  // These three controls are painted directly. NumEdit1 and FilePanel1 keep their own copy of the
  // colour, so every change to FocusColor must go through here to keep them in step.
  for (QWidget* w : {static_cast<QWidget*>(NumP), static_cast<QWidget*>(EditP), static_cast<QWidget*>(Edit1)})
    Paint(w, FocusColor);
  if (NumEdit1) NumEdit1->setColor(Bgr(FocusColor));
  if (FilePanel1) FilePanel1->FocusColor = FocusColor;
}

void TVELMORAN::ApplyPartsState() {
  if (!Parts) return;
  Parts->UpdateModeCaptions();
  Parts->ApplyColors();
}

// The order is: reset to defaults, read the lines, parse them, then let each value that is present
// override its default.
void TVELMORAN::SET2_YOMIKOMI() {
  // Defaults first: a missing file, a missing key or a value that cannot be used leaves them.
  FocusColor = kYellow;
  GridFixedColor = kDefaultGridFixed;
  GridStripeColor = kDefaultGridStripe;
  GridFixedFontColor = kDefaultGridFixedFont;
  for (auto& c : ColumnFontColor) c = 0;
  // Only NumP and EditP are reset here. Edit1 and NumEdit1 get a colour only when the file
  // supplies one, through ApplyFocusColor.
  for (QWidget* w : {static_cast<QWidget*>(NumP), static_cast<QWidget*>(EditP)}) Paint(w, kYellow);
  if (Parts) {
    Paint(Parts->NumP2, kYellow);
    Paint(Parts->EditP2, kYellow);
    const Set2State defaults;
    Parts->PartsFixedColor = defaults.PartsFixedColor;
    Parts->PartsStripeColor = defaults.PartsStripeColor;
    Parts->PartsFixedFontColor = defaults.PartsFixedFontColor;
    // The category bar's colour in use starts equal to its stored colour.
    Parts->CategoryBarColor = Parts->CategoryBarInUse = defaults.CategoryBarColor;
    Parts->PartsAutoOpenClose = 1;
    Parts->SlipInsertMode = 1;
  }
  MARUME->setText("0");
  // The window starts at the origin, and a stored top or left moves it further down.
  move(0, 0);
  ApplyPartsState();

  // A SettingsIoError from the read marks the file and leaves this method with the defaults above
  // already applied. When no lines come back, those defaults stay.
  const auto lines = ReadStateLines("SET2.INI");
  if (!lines) return;
  const Set2Read r = ParseSet2(*lines);

  if (r.prnS) SetPrnSIndex(*r.prnS);
  if (r.sunpouOff) Sunpou->setChecked(false);
  if (r.FocusColor) {
    FocusColor = *r.FocusColor;
    ApplyFocusColor();
  }
  if (r.GridFixedColor) GridFixedColor = *r.GridFixedColor;
  if (r.GridStripeColor) GridStripeColor = *r.GridStripeColor;
  if (r.GridFixedFontColor) GridFixedFontColor = *r.GridFixedFontColor;
  // Entry 0 of the column colour arrays is never read or written here; only columns 1 to 11 are.
  for (int c = 1; c <= 11; ++c)
    if (r.ColumnFontColor[size_t(c)]) ColumnFontColor[c] = *r.ColumnFontColor[size_t(c)];
  // The browse folder itself is taken by the file panel when it is built; a folder that is gone
  // is reported here, once.
  if (r.dataPath && !r.dataPath->empty()) {
    std::error_code ec;
    // The error_code overload does not throw, so a check that fails counts as "not a folder" and
    // shows the notice.
    if (!std::filesystem::is_directory(PathFromSjis(*r.dataPath), ec))
      ShowInfo(sj("前回使用ディレクトリを設定出来ませんでした。\r\n起動ディレクトリを使用します。"));
  }
  if (r.kakeritu) KAKERITU->setText(fromSjis(*r.kakeritu));
  if (r.marume) MARUME->setText(fromSjis(*r.marume));
  // Only a coordinate the file gives is taken from it. The other coordinate keeps the current
  // position, which is the origin set above.
  if (r.top || r.left) {
    const int top = r.top ? StoredWindowPosition(*r.top, height()) : y();
    const int left = r.left ? StoredWindowPosition(*r.left, width()) : x();
    move(left, top);
  }
  if (Parts) {
    if (r.PartsFixedColor) Parts->PartsFixedColor = *r.PartsFixedColor;
    if (r.PartsStripeColor) Parts->PartsStripeColor = *r.PartsStripeColor;
    if (r.PartsFixedFontColor) Parts->PartsFixedFontColor = *r.PartsFixedFontColor;
    if (r.CategoryBarColor) Parts->CategoryBarColor = Parts->CategoryBarInUse = *r.CategoryBarColor;
    if (r.pinOff) Parts->PartsAutoOpenClose = 0;
    if (r.insModeOff) Parts->SlipInsertMode = 0;
    ApplyPartsState();
  }
  if (r.netPath && FilePanel1) FilePanel1->NETPATH->setText(fromSjis(*r.netPath));
  // A stored key n becomes F1 + n - 1, without Ctrl, on the menu item at that position. For
  // example, 3 gives F3.
  for (const auto& [key, position] : r.functionKeys)
    MainMenuItems[size_t(position)].shortcut = MenuKey{Qt::Key_F1 + key - 1, false};
  for (int l = 0; l < kFunctionKeyLabels; ++l)
    if (r.hints[size_t(l)]) StaticTexts[l]->setToolTip(fromSjis(*r.hints[size_t(l)]));
  // The grid is repainted so that the grid colours just read take effect.
  SG1View->refresh();

  // Malformed entries are reported only after every usable value has been applied, so one bad line
  // does not stop the rest.
  if (!r.malformed.empty()) ShowWarning(Set2MalformedNotice(r.malformed));
}

// A file marked as left as it is reads as empty for every key.
std::string TVELMORAN::Set2Value(const IniKey& key) const {
  return LeftAsItIs("SET2.INI") ? std::string() : INI_IN("SET2.INI", key);
}

// The mark is cleared first, so a later successful read lifts a mark left by an earlier failure.
// Only SettingsIoError sets the mark, and it is rethrown for the caller; other exceptions pass
// through without marking.
void TVELMORAN::ReadAtStart(std::string_view fileName, const std::function<void()>& read) {
  leftAsTheyAre_.erase(std::string(fileName));
  try {
    read();
  } catch (const SettingsIoError&) {
    leftAsTheyAre_.emplace(fileName);
    throw;
  }
}

// The read goes through ReadAtStart, so a SettingsIoError marks the file as left as it is.
std::optional<std::vector<std::string>> TVELMORAN::ReadStateLines(std::string_view fileName) {
  std::optional<std::vector<std::string>> lines;
  ReadAtStart(fileName, [&] { lines = ReadLines(fileName); });
  return lines;
}

bool TVELMORAN::LeftAsItIs(std::string_view fileName) const { return leftAsTheyAre_.contains(fileName); }

bool TVELMORAN::SET2_KAKIDASI() {
  // The start-up told the owner that the file is left as it is.
  if (LeftAsItIs("SET2.INI")) return true;
  Set2State s;
  s.prnS = PrnSIndex();
  s.sunpou = Sunpou->isChecked();
  s.FocusColor = FocusColor;
  s.GridFixedColor = GridFixedColor;
  s.GridStripeColor = GridStripeColor;
  s.GridFixedFontColor = GridFixedFontColor;
  for (int c = 1; c <= 11; ++c) s.ColumnFontColor[size_t(c)] = ColumnFontColor[c];
  // The visibility of the key labels is taken from label 1 alone.
  s.keyLabelVisible = !StaticTexts[1]->isHidden();
  if (FilePanel1) {
    s.dataPath = PathToSjis(FilePanel1->folder());
    s.netPath = toSjis(FilePanel1->NETPATH->text());
  }
  s.kakeritu = toSjis(KAKERITU->text());
  s.marume = toSjis(MARUME->text());
  s.top = y();
  s.left = x();
  if (Parts) {
    s.PartsFixedColor = Parts->PartsFixedColor;
    s.PartsStripeColor = Parts->PartsStripeColor;
    s.PartsFixedFontColor = Parts->PartsFixedFontColor;
    s.CategoryBarColor = Parts->CategoryBarColor;
    s.PartsAutoOpenClose = Parts->PartsAutoOpenClose != 0;
    s.SlipInsertMode = Parts->SlipInsertMode != 0;
  }
  // Only plain F1 to F12 shortcuts are saved, as 1 to 12 (F5 gives 5). A Ctrl shortcut or any
  // other key leaves the slot as Set2State made it. Menu items past the size of itemKeys are not
  // saved.
  for (size_t pos = 0; pos < MainMenuItems.size() && pos < s.itemKeys.size(); ++pos) {
    const MenuKey& k = MainMenuItems[pos].shortcut;
    if (!k.ctrl && k.key >= Qt::Key_F1 && k.key <= Qt::Key_F12) s.itemKeys[pos] = k.key - Qt::Key_F1 + 1;
  }
  for (int l = 0; l < kFunctionKeyLabels; ++l) s.hints[size_t(l)] = toSjis(StaticTexts[l]->toolTip());
  s.barWidth = BUHIN_Bar->width();
  // The write's result goes back to the caller. The early return above reports success without
  // writing anything.
  return WriteLines("SET2.INI", Set2Lines(s));
}

// ---------------------------------------------------------------- SEIKYUU.INI

void TVELMORAN::SEIKYUU_YOMIKOMI() {
  const auto lines = ReadStateLines("SEIKYUU.INI");
  if (!lines) return;
  const SeikyuuRead r = ParseSeikyuu(*lines);
  const std::pair<bool, QCheckBox*> boxes[] = {{r.NOUHIN, NOUHIN}, {r.SEIKYUU, SEIKYUU}, {r.JURYOU, JURYOU},
                                               {r.HIKAE, HIKAE},   {r.NIGOU, NIGOU},     {r.A5, A5}};
  // Only boxes stored as on are ticked. A box stored as off keeps whatever state it already has.
  for (const auto& [on, box] : boxes)
    if (on) box->setChecked(true);
  // Selecting a tax kind runs the radio button's own click behaviour.
  QRadioButton* kinds[3] = {UTIZEI, HIKAZEI, SOTOZEI};
  // A negative taxKind selects nothing. Values 0 to 2 pick UTIZEI, HIKAZEI and SOTOZEI in that
  // order.
  if (r.taxKind >= 0) kinds[r.taxKind]->click();
  // A stored index outside the list, such as 5 with 3 items, clears the selection by setting -1.
  if (r.KEISYOU) KEISYOU->setCurrentIndex(*r.KEISYOU >= 0 && *r.KEISYOU < KEISYOU->count() ? *r.KEISYOU : -1);
}

bool TVELMORAN::SEIKYUU_KAKIDASI() {
  if (LeftAsItIs("SEIKYUU.INI")) return true;
  SeikyuuState s;
  s.NOUHIN = NOUHIN->isChecked();
  s.SEIKYUU = SEIKYUU->isChecked();
  s.JURYOU = JURYOU->isChecked();
  s.HIKAE = HIKAE->isChecked();
  s.UTIZEI = UTIZEI->isChecked();
  s.HIKAZEI = HIKAZEI->isChecked();
  s.SOTOZEI = SOTOZEI->isChecked();
  s.NIGOU = NIGOU->isChecked();
  // The selected item; a typed text that is none of the items counts as no selection.
  const QString text = KEISYOU->currentText();
  // An exact, case-sensitive match is saved as its index, and findText gives -1 when nothing
  // matches. For example, typing an item's text in a different case saves -1.
  s.KEISYOU = text.isEmpty() && KEISYOU->currentIndex() < 0 ? -1 : KEISYOU->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
  s.A5 = A5->isChecked();
  return WriteLines("SEIKYUU.INI", SeikyuuLines(s));
}

// ---------------------------------------------------------------- KOKYAKU.LST

bool TVELMORAN::KOKYAKU_KAKIDASI() { return vm::KOKYAKU_KAKIDASI(SG_K); }

// ---------------------------------------------------------------- colours

void TVELMORAN::SpeedButton2Click() {
  // chooseColor returns no value on cancel, which leaves the colour unchanged.
  const auto c = dialogs().chooseColor(FocusColor);
  if (!c) return;
  FocusColor = *c;
  ApplyFocusColor();
  SG1View->setFocus();
}

// Each of the three choices stands on its own: cancelling one keeps its old colour. The refresh
// after each choice shows the new look before the next dialog opens. Answering No at the end
// discards all three choices.
void TVELMORAN::SpeedButton15Click() {
  ShowInfo(sj("最初に固定セルの色を設定します。"));
  if (const auto c = dialogs().chooseColor(GridFixedColor)) GridFixedColor = *c;
  SG1View->refresh();
  ShowInfo(sj("次に固定セルの文字色を設定します。"));
  if (const auto c = dialogs().chooseColor(GridFixedFontColor)) GridFixedFontColor = *c;
  SG1View->refresh();
  ShowInfo(sj("次にストライプの色を設定します。"));
  if (const auto c = dialogs().chooseColor(GridStripeColor)) GridStripeColor = *c;
  SG1View->refresh();
  if (!AskYesNo(sj("設定が完了しました。\r\n初期値に戻す場合は\r\n[いいえ]を選択して下さい。"))) {
    GridFixedColor = kDefaultGridFixed;
    GridFixedFontColor = kDefaultGridFixedFont;
    GridStripeColor = kDefaultGridStripe;
  }
  SG1View->refresh();
  SG1View->setFocus();
}

void TVELMORAN::SpeedButton17Click() {
  // Column 3 is skipped. Each prompt names its column from that column's header cell in row 0.
  for (int c : {1, 2, 4, 5, 6, 7, 8, 9, 10, 11}) {
    ShowInfo(SG1.cell(c, 0) + sj("の色を設定します。"));
    if (const auto chosen = dialogs().chooseColor(ColumnFontColor[c])) {
      ColumnFontColor[c] = *chosen;
      SG1View->refresh();
    }
  }
  ShowInfo(sj("文字色の設定は終了しました。"));
}

// ---------------------------------------------------------------- column widths

void TVELMORAN::SaveWidthSet(int set) {
  // Nothing is written unless the user agrees. A failed write throws with the file name and
  // WriteLines' message, so the success notice is not shown.
  const std::string question = set == 1 ? "現在表示のセル幅設定をセル幅設定１に保存します。\r\nよろしいですか？"
                                        : "現在表示のセル幅設定をセル幅設定２に保存します。\r\nよろしいですか？";
  if (!AskYesNo(sj(question))) return;
  std::string error;
  if (!WriteLines(WidthFile(set), WidthLines(WidthsOf(SG1)), &error))
    throw SettingsIoError(WidthFile(set) + ": " + error);
  ShowInfo(sj("登録しました。"));
}

void TVELMORAN::LoadWidthSet(int set) {
  // When WidthSet2Quiet is set, set 2 loads without asking.
  if (!(set == 2 && WidthSet2Quiet)) {
    const std::string question = set == 1 ? "セル幅設定１を読み込みます。\r\nよろしいですか？"
                                          : "セル幅設定２を読み込みます。\r\nよろしいですか？";
    if (!AskYesNo(sj(question))) return;
  }
  // ReadLines is called directly, not through ReadAtStart, so this read neither sets nor clears
  // any left-as-it-is mark.
  const auto lines = ReadLines(WidthFile(set));
  if (!lines) {
    if (set == 1)
      ShowInfo(sj("セル幅設定１ファイルがありません。\r\n"));
    else
      Beep();
  } else {
    // ApplyWidthLines starts from the current widths. Only the kWidthKeys columns are then written
    // back to the grid.
    std::array<int, 12> widths = WidthsOf(SG1);
    ApplyWidthLines(*lines, widths);
    for (const WidthKey& k : kWidthKeys) SG1.setColWidth(k.column, widths[size_t(k.column)]);
    SG1View->refresh();
  }
  // The shape box follows the shape column; changing the box lays the columns out by itself.
  Sunpou->setChecked(SG1.colWidth(4) != StringGrid::kHiddenWidth);
  // This runs whether or not a file was read, so the editor is laid out again after every load
  // attempt.
  ReLayEditor();
  NAME1->setFocus();
}

void TVELMORAN::N25Click() { SaveWidthSet(1); }
void TVELMORAN::N26Click() { SaveWidthSet(2); }
void TVELMORAN::N27Click() { LoadWidthSet(1); }
void TVELMORAN::N28Click() { LoadWidthSet(2); }

void TVELMORAN::SpeedButton22Click() {
  if (!AskYesNo(sj("セルサイズを既定値に戻します。\r\nよろしいですか？"))) return;
  const bool shape = Sunpou->isChecked();
  // With the shape box ticked, column 4 shows at 210 and column 2 narrows from 516 to 305.
  // Unticked, column 4 is hidden with -1, like column 3.
  const int widths[12] = {25, 20, shape ? 305 : 516, -1, shape ? 210 : -1, 50, 40, 60, 60, 70, 70, 39};
  for (int c = 0; c < 12; ++c) SG1.setColWidth(c, widths[c]);
  SG1View->refresh();
  ReLayEditor();
  NAME1->setFocus();
}

}  // namespace vm
