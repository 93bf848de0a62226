// The parts catalogue on screen: the department bar `BUMON_Bar`, the category bar `BUHIN_Bar`,
// the parts grid `SG2` with its floating editors `Edit2` / `NumEdit2` and its menus, and the
// transfer of parts into the slip grid. The main window creates the grid view and the two bar
// frames; this class fills them and handles their events. What it needs of the window comes in
// through PartsHost. List files and row commands are the plain functions of partslists.h.
#pragma once
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/stringgrid.h"
#include "parts/partslists.h"

class QFrame;
class QLabel;
class QMenu;
class QToolButton;
class QWidget;
class QEvent;
class QKeyEvent;

namespace vm {

class GridView;
class TLeftEdit;
class TSaNumEdit;

// What the catalogue uses of the main window.
struct PartsHost {
  StringGrid* SG1 = nullptr;       // the slip lines
  GridView* SG1View = nullptr;     // takes the focus after a copy; receives dropped parts
  // The window's current list numbers, shared with the settings dialog. nullptr: the catalogue
  // keeps its own.
  int* CurrentMajorCategory = nullptr;
  int* CurrentMinorCategory = nullptr;
  std::function<void()> Keisan;               // recompute the slip
  std::function<bool()> ShapeShown;           // `Sunpou` checked
  std::function<void(bool)> SetShapeShown;    // check or uncheck `Sunpou`, with its effects
  std::function<void()> FocusCustomerName;    // `NAME1` gets the focus
  std::function<void()> HideFilePanel;        // `Panel1` hidden
  std::function<uint32_t()> FocusColor;       // 0x00BBGGRR; yellow when not given
  std::function<uint32_t(int)> ColumnFontColor;  // column 1..11; black when not given
};

// The widgets the window made for the catalogue (all under one parent).
struct PartsWidgets {
  QWidget* parent = nullptr;
  StringGrid* SG2 = nullptr;
  GridView* SG2View = nullptr;
  QFrame* BUMON_Bar = nullptr;
  QFrame* BUHIN_Bar = nullptr;
};

// System colour value of the button face, as SET2.INI writes it (-16777201).
inline constexpr uint32_t kButtonFaceColor = 0xFF00000Fu;

class PartsCatalogue : public QObject {
  Q_OBJECT

 public:
  PartsCatalogue(const PartsWidgets& w, PartsHost host, QObject* parent = nullptr);
  ~PartsCatalogue() override;

  // ---- state (SET2.INI reads and writes the flags and colours)
  uint8_t PartsPanelOpen = 0;
  uint8_t PartsAutoOpenClose = 1;  // "[Pin]="
  uint8_t SlipInsertMode = 1;      // "[INS_MODE]="
  uint8_t PartsEditMode = 0;
  std::array<std::array<int32_t, kCategoryCount>, kCategoryCount> PartsRowMemory{};
  uint32_t PartsFixedColor = kButtonFaceColor;  // "[固定2]="
  uint32_t PartsStripeColor = 15658734;         // "[縞2]="
  uint32_t PartsFixedFontColor = 0;             // "[固定Font2]="
  uint32_t CategoryBarColor = 65280;            // "[color_bar]=": the kept colour
  uint32_t CategoryBarInUse = 65280;            // the colour drawn now

  int& CurrentMajorCategory();
  int& CurrentMinorCategory();

  // ---- opening, switching, closing
  void SpeedButton23Click();  // open or close (also key1, StaticText11, N39, N52)
  void BUMON_BTNClick(int n);
  void BUHIN_BTNClick(int n);
  void KIRIKAE_BTNClick();
  void AUTOBTNClick();
  void INSBTNClick();
  void BUNRUI_LAY0();
  void BUNRUI_LAY1();
  void BUNRUI_LAY2();
  // SET2.INI "[分類幅]=" for the current layout.
  std::string LayoutSetting() const;
  // Captions of AUTOBTN and INSBTN after the flags were read from SET2.INI.
  void UpdateModeCaptions();
  // The colours after SET2.INI was read or changed.
  void ApplyColors();
  // Writes the shown list back; false (nothing shown) when it could not be written.
  bool BUHIN_KAKIDASI(std::string* error = nullptr);
  void BUMON_YOMIKOMI(int n);
  void SG2Row_FUKYU();
  // After the settings dialog closed: hidden, no list current, first buttons pressed.
  void ResetAfterSettings();
  // A completed slip line brings a catalogue back that is open but hidden.
  void ShowAgain();
  // Hides grid and bars, PartsPanelOpen unchanged (Esc, automatic hiding).
  void HideForNow();
  bool IsShown() const;
  // `SunpouClick` for the parts grid.
  void ApplyShapeWidths(bool shapeShown);

  // ---- grid commands
  void N35Click();  // insert row
  void N36Click();  // delete row
  void N37Click();  // copy row
  void N38Click();  // paste row
  void N65Click();  // delete all
  void N82Click();  // sort
  void ON1Click();  // edit mode on
  void OFF1Click();  // edit mode off
  void N46Click();  // save widths
  void N48Click(bool quiet = false);  // load widths
  void N49Click();  // colours
  void SpeedButton24Click();  // default widths
  // Copy of the current part into the slip (double click, Enter, Space).
  void CopyToSlip();
  // `SG1DragDrop` of a part on slip line `line` (0: the title row).
  void DropOnSlip(int line);
  // `BUHIN_DROP`: the slip's current line dropped on parts row `row`.
  void DropSlipLine(int row);
  // Arms dragging from the slip grid (the slip's "ドラッグモード" items and the text editor's
  // mouse moves): the next press on the slip grid drags its current line.
  void ArmSlipDrag() { slipDragAuto_ = true; }
  bool SlipDragArmed() const { return slipDragAuto_; }
  bool PartsDragArmed() const { return partsDragAuto_; }

  // ---- widgets (objectName = the name)
  QLabel *Label4 = nullptr, *Label20 = nullptr;
  std::array<QToolButton*, kCategoryCount + 1> BUMON_BTN{};  // [1..20]
  std::array<QToolButton*, kCategoryCount + 1> BUHIN_BTN{};
  QToolButton *AUTOBTN = nullptr, *INSBTN = nullptr, *KIRIKAE_BTN = nullptr;
  QFrame *EditP2 = nullptr, *NumP2 = nullptr;
  TLeftEdit* Edit2 = nullptr;
  TSaNumEdit* NumEdit2 = nullptr;
  QMenu *PopupMenu6 = nullptr, *PopupMenu7 = nullptr;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void BuildBars();
  void BuildEditors();
  void BuildMenus();
  void ApplyLayout(BarLayout layout, bool setTops);
  void LoadCurrentList();
  bool SaveShownList();  // reports a failure in the error box
  void RememberRow();
  void ShowCatalogue();
  void StyleCell(int col, int row, struct CellStyle& s) const;
  bool GridKey(QKeyEvent* e);
  bool EditorKey(QKeyEvent* e, bool numeric);
  void OpenEditorForCurrentCell();
  void INP_EDIT2();
  void INP_NUMERIC2();
  void HideEditors();
  void MoveTo(int col, int row);
  void NextRowColumn2(bool addRow);
  void StartPartDrag();
  void StartSlipDrag();
  bool ShapeShown() const;

  StringGrid& sg2_;
  GridView* view_;
  QWidget* parent_;
  QFrame* bumonBar_;
  QFrame* buhinBar_;
  PartsHost host_;
  QPointer<GridView> viewGuard_;
  QPointer<GridView> slipGuard_;
  int ownMajor_ = 0, ownMinor_ = 0;
  bool listUnreadable_ = false;  // the shown list could not be read: never written back
  bool partsDragAuto_ = false;
  bool slipDragAuto_ = false;
  QPoint pressPos_;
  QPoint barPressPos_;
  bool openingEditor_ = false;
};

}  // namespace vm
