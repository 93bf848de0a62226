// TVELMORAN: the parts catalogue over SG2 and its bars, wired to the slip grid and the header.
#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

#include "platform/errorguard.h"
#include "platform/gridview.h"
#include "platform/sjis.h"
#include "settings/inifile.h"
#include "slipentry/mainwindow.h"

namespace vm {

void TVELMORAN::WireParts() {
  PartsHost host;
  host.SG1 = &SG1;
  host.SG1View = SG1View;
  host.CurrentMajorCategory = &CurrentMajorCategory;
  host.CurrentMinorCategory = &CurrentMinorCategory;
  host.Keisan = [this] { Keisan(); };
  host.ShapeShown = [this] { return Sunpou->isChecked(); };
  // Checking the box runs SunpouClick and the parts widths through its toggled signal.
  host.SetShapeShown = [this](bool shown) { Sunpou->setChecked(shown); };
  host.FocusCustomerName = [this] { NAME1->setFocus(); };
  host.HideFilePanel = [this] { Panel1->hide(); };
  host.FocusColor = [this] { return FocusColor; };
  host.ColumnFontColor = [this](int col) { return col >= 1 && col <= 11 ? ColumnFontColor[col] : 0u; };
  Parts = std::make_unique<PartsCatalogue>(PartsWidgets{central_, &SG2, SG2View, BUMON_Bar, BUHIN_Bar},
                                           std::move(host));

  SpeedButton23->setToolTip(QString::fromUtf8("部品グリッドのON/OFF"));
  SpeedButton24->setToolTip(QString::fromUtf8("部品グリッドセルサイズを既定値に戻します。"));
  connect(SpeedButton23, &QToolButton::clicked, this, [this] { RunGuarded([this] { SpeedButton23Click(); }); });
  connect(SpeedButton24, &QToolButton::clicked, this, [this] { RunGuarded([this] { SpeedButton24Click(); }); });
  connect(Sunpou, &QCheckBox::toggled, this,
          [this](bool shown) { RunGuarded([this, shown] { Parts->ApplyShapeWidths(shown); }); });

  // The catalogue's own close items change its open flag behind the window's back.
  for (const char* name : {"N39", "N52"})
    if (auto* a = Parts->findChild<QAction*>(name); a) connect(a, &QAction::triggered, this, [this] { SyncPartsOpen(); });
  // A completed line (Enter after the unit cost) brings back a catalogue that is open but hidden.
  ShowPartsAfterUnitCost = [this] {
    SyncPartsOpen();
    if (PartsPanelOpen == 1)
      Parts->ShowAgain();
    else
      SG1View->setFocus();
  };

  // ドラッグモード of the slip grid's and of its editors' menus.
  const std::pair<const char*, void (TVELMORAN::*)()> drags[] = {
      {"DragMode1", &TVELMORAN::N40Click}, {"N40", &TVELMORAN::N40Click},
      {"DragMode5", &TVELMORAN::N41Click}, {"N41", &TVELMORAN::N41Click}};
  for (const auto& [name, handler] : drags) {
    for (QMenu* menu : {PopupMenu1, PopupMenu5}) {
      if (!menu) continue;
      for (QAction* a : menu->actions())
        if (a->objectName() == QLatin1String(name))
          connect(a, &QAction::triggered, this, [this, h = handler] { RunGuarded([this, h] { (this->*h)(); }); });
    }
  }
}

void TVELMORAN::StartParts() {
  // The wide layout places both bars above SG2, right-aligned with it; SET2.INI may ask for a
  // narrower one.
  Parts->BUNRUI_LAY0();
  const std::string v = Set2Value("[分類幅]=");
  if (v == "1")
    BUNRUI_LAY1();
  else if (v == "2")
    BUNRUI_LAY2();
}

void TVELMORAN::SyncPartsOpen() { PartsPanelOpen = Parts ? Parts->PartsPanelOpen : 0; }

void TVELMORAN::SpeedButton23Click() {
  Parts->SpeedButton23Click();
  SyncPartsOpen();
}

void TVELMORAN::SpeedButton24Click() { Parts->SpeedButton24Click(); }

void TVELMORAN::N40Click() { Parts->ArmSlipDrag(); }
void TVELMORAN::N41Click() { Parts->ArmSlipDrag(); }

}  // namespace vm
