// TPREV: the preview window. It holds no pages of its own: every handler resolves the sender
// from PREV_SENDER.INI and works on that sender's pages, page number and zoom, asks the sender
// to draw the page, prints through the sender's printer build and exports through its writers.
#pragma once
#include <QDialog>
#include <functional>
#include <string>

#include "platform/datetime.h"
#include "platform/launcher.h"

class QLabel;
class QLineEdit;
class QScrollArea;
class QStatusBar;
class QToolBar;
class QToolButton;

namespace vm {

class PreviewSender;

// Zoom limits and steps of the preview.
inline constexpr double kPreviewZoomStart = 0.75;
inline constexpr double kPreviewZoomStep = 0.25;
inline constexpr double kPreviewZoomMax = 2.0;
inline constexpr double kPreviewZoomMin = 0.25;
// Pixels an arrow key or a wheel step scrolls.
inline constexpr int kPreviewScrollStep = 55;

// `FNAME_CHECK`: true (after its notice) when the export name holds a character a file name
// must not have, a full stop included (the name is typed without extension). Characters are
// compared, not bytes, so a double-byte character whose second byte is 0x5C or 0x7C passes.
bool FNAME_CHECK(const std::string& sjisName);

// The proposed export name: the date as "yyyy年MM月dd日" with the title appended as it stands.
// The title is never read as a date pattern, so its letters stay letters and the proposal is
// a name that FNAME_CHECK accepts whenever the title is.
std::string ExportNameProposal(const std::string& sjisTitle, DateTime now);

// What a sender calls to show its pages: a new TPREV, maximised and modal, released when it
// closes. Tests of the sending windows install a runner in its place (empty: the window again),
// so no modal window opens under a test.
void ShowPreviewWindow();
void SetPreviewRunnerForTest(std::function<void()> runner);

class TPREV : public QDialog {
  Q_OBJECT

 public:
  // Runs FormCreate: page 1 and zoom 0.75 for the sender the file names now.
  explicit TPREV(QWidget* parent = nullptr);
  ~TPREV() override;

  // Creates a preview window, shows it maximised and modally, and releases it.
  static void ShowModalPreview();

  // Handlers (public so the program's menus and the tests reach them).
  void FormActivate();
  void FirstPage();     // SpeedButton7Click
  void PreviousPage();  // SpeedButton8Click
  void NextPage();      // SpeedButton9Click
  void LastPage();      // SpeedButton10Click
  void ZoomIn();        // SpeedButton1Click
  void ZoomOut();       // SpeedButton2Click
  void PrintDocument(); // SpeedButton6Click
  void ExportWmf();     // SpeedButton3Click
  void ExportJpeg();    // SpeedButton5Click
  void ShowExportFolder();  // SpeedButton11Click
  void OpenWebSite();   // SpeedButton25Click

  QToolBar* ToolBar1 = nullptr;
  QToolButton *SpeedButton4 = nullptr, *SpeedButton6 = nullptr, *SpeedButton7 = nullptr,
              *SpeedButton8 = nullptr, *SpeedButton9 = nullptr, *SpeedButton10 = nullptr,
              *SpeedButton3 = nullptr, *SpeedButton5 = nullptr, *SpeedButton11 = nullptr,
              *SpeedButton1 = nullptr, *SpeedButton2 = nullptr, *SpeedButton25 = nullptr;
  QLineEdit* PDIS = nullptr;
  QScrollArea* ScrollBox1 = nullptr;
  QLabel* Image2 = nullptr;
  QStatusBar* StatusBar1 = nullptr;
  // Panels 0 to 7 (30, 150, 170, 170, 250, 170, 170 and 50 wide): 1 the date, 2 the page.
  QLabel* StatusPanels[8] = {};

 protected:
  bool event(QEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;

 private:
  void Build();
  void FormCreate();
  bool FormKeyDown(int key);
  void FormMouseUp(Qt::MouseButton button);
  void FormMouseWheel(int delta);
  void ShowPage(PreviewSender& s);
  void UpdateIndicator(PreviewSender& s);
  void ScrollBy(int dy);
  void GoTo(int page);
  void Export(bool jpeg);
  void Guarded(void (TPREV::*handler)());
};

}  // namespace vm
