/*
 * Builds and drives the preview window: a toolbar of buttons, a page counter, a scroll box holding
 * the page image and an eight-panel status bar. The window keeps no pages of its own. Each handler
 * looks up the current sender through ResolvePreviewSender and reads or changes that sender's
 * PreviewPage and PreviewZoom. ShowPage then asks the sender to draw the sheet, and
 * UpdateIndicator writes "page / count". Button clicks run through Guarded, while key presses,
 * mouse releases and wheel turns from the child widgets reach FormKeyDown, FormMouseUp and
 * FormMouseWheel through the event filter that Build installs last.
 */
#include "preview/previewwindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "platform/dialogs.h"
#include "platform/errorguard.h"
#include "platform/fileopen.h"
#include "platform/launcher.h"
#include "platform/sjis.h"
#include "preview/handover.h"
#include "preview/metafile.h"

namespace vm {

namespace {

// Passes the UTF-8 literal through sj and then fromSjis, so the captions take the same conversion
// path as the program's other CP932 texts.
QString Q(const char* utf8Text) { return fromSjis(sj(utf8Text)); }

// Pops every override cursor pushed so far, however many levels are stacked; restoring only once
// would leave the inner ones in place.
void RestoreDefaultCursor() {
  while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

// Indexed by panel number in Build's loop; eight entries, matching StatusPanels.
constexpr int kPanelWidths[8] = {30, 150, 170, 170, 250, 170, 170, 50};

}  // namespace

// Decodes the name to a QString first, so the check runs on characters. The first refused
// character shows the notice and ends the scan with true. An empty name returns false.
bool FNAME_CHECK(const std::string& sjisName) {
  // 0x5C decodes as the yen sign in this program's world; both spellings are the backslash.
  static const QString kRefused = QStringLiteral("\\/:.;*?\"<>|") + QChar(0x00A5);
  const QString name = fromSjis(sjisName);
  for (const QChar c : name) {
    if (kRefused.contains(c)) {
      ShowInfo(sj("登録ファイル名に使用できない文字が含まれています。\r\n\r\n\\ / : . ; * ? \" < > |"));
      return true;
    }
  }
  return false;
}

std::string ExportNameProposal(const std::string& sjisTitle, DateTime now) {
  return FormatDateTime(sj("yyyy年MM月dd日"), now) + sjisTitle;
}

namespace {
// A function-local static, so the runner exists on first use. It stays empty until a test installs
// one.
std::function<void()>& PreviewRunner() {
  static std::function<void()> runner;
  return runner;
}
}  // namespace

// A non-empty runner replaces the window entirely; an empty one falls back to the modal window.
void ShowPreviewWindow() {
  if (PreviewRunner())
    PreviewRunner()();
  else
    TPREV::ShowModalPreview();
}

// Passing an empty function brings the real window back.
void SetPreviewRunnerForTest(std::function<void()> runner) { PreviewRunner() = std::move(runner); }

// Build must run first, because FormCreate writes to StatusPanels[1], which Build creates.
TPREV::TPREV(QWidget* parent) : QDialog(parent) {
  Build();
  FormCreate();
}

TPREV::~TPREV() = default;

// The window lives on the stack. exec blocks until the dialog is accepted or closed, and the
// window is destroyed when this returns.
void TPREV::ShowModalPreview() {
  TPREV prev;
  prev.setWindowState(Qt::WindowMaximized);
  prev.exec();
}

void TPREV::Build() {
  setObjectName("PREV");
  setWindowTitle(Q("印刷プレビュー"));
  setSizeGripEnabled(false);
  resize(1024, 740);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  ToolBar1 = new QToolBar(this);
  ToolBar1->setObjectName("ToolBar1");
  ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  layout->addWidget(ToolBar1);

  // Every button is a text-under-icon tool button that never takes keyboard focus, so focus stays
  // off the buttons.
  auto button = [&](const char* name, const char* caption, const char* hint,
                    QStyle::StandardPixmap icon) {
    auto* b = new QToolButton(ToolBar1);
    b->setObjectName(name);
    b->setText(Q(caption));
    if (hint) b->setToolTip(Q(hint));
    b->setIcon(style()->standardIcon(icon));
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setCursor(Qt::PointingHandCursor);
    b->setFocusPolicy(Qt::NoFocus);
    ToolBar1->addWidget(b);
    return b;
  };
  SpeedButton4 = button("SpeedButton4", "閉じる", "プレビューを終了します。",
                        QStyle::SP_DialogCloseButton);
  SpeedButton6 = button("SpeedButton6", "印刷", "表示している見積書を印刷します。",
                        QStyle::SP_FileDialogDetailedView);
  SpeedButton7 = button("SpeedButton7", "先頭", "先頭ページを表示します。", QStyle::SP_MediaSkipBackward);
  SpeedButton8 = button("SpeedButton8", "前頁", "前のページを表示します。（マウス左クリック）",
                        QStyle::SP_MediaSeekBackward);
  SpeedButton9 = button("SpeedButton9", "次頁", "次のページを表示します。（マウス右クリック）",
                        QStyle::SP_MediaSeekForward);
  SpeedButton10 = button("SpeedButton10", "最後", "最終ページを表示します。", QStyle::SP_MediaSkipForward);
  SpeedButton3 = button("SpeedButton3", "WMF", nullptr, QStyle::SP_DialogSaveButton);
  SpeedButton5 = button("SpeedButton5", "JPEG", nullptr, QStyle::SP_DialogSaveButton);
  SpeedButton11 = button("SpeedButton11", "添付", nullptr, QStyle::SP_DirOpenIcon);
  SpeedButton1 = button("SpeedButton1", "拡大", nullptr, QStyle::SP_ArrowUp);
  SpeedButton2 = button("SpeedButton2", "縮小", nullptr, QStyle::SP_ArrowDown);

  // A read-only, unfocusable line edit with a 48-pixel font that shows "page / count";
  // UpdateIndicator fills it.
  PDIS = new QLineEdit(ToolBar1);
  PDIS->setObjectName("PDIS");
  PDIS->setReadOnly(true);
  PDIS->setAlignment(Qt::AlignCenter);
  PDIS->setFocusPolicy(Qt::NoFocus);
  QFont f = PDIS->font();
  f.setPixelSize(48);
  PDIS->setFont(f);
  QPalette pal = PDIS->palette();
  pal.setColor(QPalette::Text, QColor(0, 0, 128));
  PDIS->setPalette(pal);
  PDIS->setFixedWidth(260);
  ToolBar1->addWidget(PDIS);

  SpeedButton25 = button("SpeedButton25", "WebSite", "TARVEKO㈱ホームページへ", QStyle::SP_ComputerIcon);

  ScrollBox1 = new QScrollArea(this);
  ScrollBox1->setObjectName("ScrollBox1");
  ScrollBox1->setBackgroundRole(QPalette::Base);
  QPalette white = ScrollBox1->palette();
  white.setColor(QPalette::Base, Qt::white);
  white.setColor(QPalette::Window, Qt::white);
  ScrollBox1->setPalette(white);
  ScrollBox1->setAutoFillBackground(true);
  // Image2 keeps the size that ShowPage gives it instead of being stretched to the box, so the
  // scroll range follows the page size.
  ScrollBox1->setWidgetResizable(false);
  // Narrower than the box: centred (left = (box - image) / 2, truncated); wider: at 0.
  ScrollBox1->setAlignment(Qt::AlignCenter);
  layout->addWidget(ScrollBox1, 1);

  Image2 = new QLabel;
  Image2->setObjectName("Image2");
  Image2->setAlignment(Qt::AlignCenter);
  Image2->setCursor(Qt::SplitHCursor);
  Image2->setToolTip(Q("左クリック←前頁　｜　右クリック→次頁"));
  // Zero size until the first page is drawn.
  Image2->resize(0, 0);
  ScrollBox1->setWidget(Image2);

  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName("StatusBar1");
  StatusBar1->setSizeGripEnabled(false);
  // The panels keep their widths; those past the right edge are cut off rather than widening
  // the window beyond the screen.
  StatusBar1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  for (int i = 0; i < 8; ++i) {
    auto* panel = new QLabel(StatusBar1);
    panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
    panel->setFixedWidth(kPanelWidths[i]);
    // Panel 7 is left-aligned; panels 0 to 6 are centred.
    panel->setAlignment(i < 7 ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter));
    StatusBar1->addWidget(panel);
    StatusPanels[i] = panel;
  }
  layout->addWidget(StatusBar1);

  // Closing does not go through Guarded; accept only ends exec.
  connect(SpeedButton4, &QToolButton::clicked, this, [this] { accept(); });
  const std::pair<QToolButton*, void (TPREV::*)()> handlers[] = {
      {SpeedButton6, &TPREV::PrintDocument}, {SpeedButton7, &TPREV::FirstPage},
      {SpeedButton8, &TPREV::PreviousPage},  {SpeedButton9, &TPREV::NextPage},
      {SpeedButton10, &TPREV::LastPage},     {SpeedButton3, &TPREV::ExportWmf},
      {SpeedButton5, &TPREV::ExportJpeg},    {SpeedButton11, &TPREV::ShowExportFolder},
      {SpeedButton1, &TPREV::ZoomIn},        {SpeedButton2, &TPREV::ZoomOut},
      {SpeedButton25, &TPREV::OpenWebSite},
  };
  // The init-capture copies the handler pointer into each lambda, so every connection keeps its
  // own handler after the local array is gone.
  for (const auto& [b, h] : handlers)
    connect(b, &QToolButton::clicked, this, [this, h = h] { Guarded(h); });

  // Keyboard preview: the window sees the keys of every control first; the page image and the
  // scroll box pass their mouse releases and wheel turns to the window's handlers.
  for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

// Runs the member handler inside RunGuarded. Both the click path and the key and mouse paths come
// through here.
void TPREV::Guarded(void (TPREV::*handler)()) {
  RunGuarded([&] { (this->*handler)(); });
}

// When a sender resolves, it is reset to page 1 and zoom 0.75, so every opening starts at the
// first page whatever the sender held before. Without a sender, only the date and the folder are
// set.
void TPREV::FormCreate() {
  if (PreviewSender* s = ResolvePreviewSender().sender) {
    s->PreviewPage = 1;
    s->PreviewZoom = kPreviewZoomStart;
  }
  StatusPanels[1]->setText(fromSjis(FormatDateTime(sj("yyyy/mm/dd (dddd)"), Now())));
  // The export folder is made here so the 添付 dialog can always open on it.
  OpenFolder(MetaFileFolder(), true);
}

// The label is cleared first so that no stale page remains. A null sheet, meaning a page past the
// sender's count, shrinks the label to 0×0 and leaves only white. Otherwise the label takes the
// image's own size, which sets the scroll range.
void TPREV::ShowPage(PreviewSender& s) {
  Image2->clear();
  std::unique_ptr<TMetafileEx> sheet = s.Display(s.PreviewPage, s.PreviewZoom);
  if (!sheet) {
    Image2->resize(0, 0);
    return;
  }
  const QImage img = sheet->ToImage();
  Image2->setPixmap(QPixmap::fromImage(img));
  Image2->resize(img.size());
}

// Example: page 3 of 5 gives "3 / 5" in PDIS, and the same text after the page label in panel 2.
void TPREV::UpdateIndicator(PreviewSender& s) {
  const QString page = QString::number(s.PreviewPage);
  const QString count = QString::number(s.PageCount());
  PDIS->setText(page + QStringLiteral(" / ") + count);
  StatusPanels[2]->setText(Q("ページ = ") + page + QStringLiteral(" / ") + count);
}

// Runs on every window activation (see event). Returning from a dialog or another window therefore
// redraws the current page and counter, and also clears any override cursor left behind.
void TPREV::FormActivate() {
  PreviewSender* s = ResolvePreviewSender().sender;
  if (!s) return;
  ShowPage(*s);
  UpdateIndicator(*s);
  RestoreDefaultCursor();
}

// Precondition: a sender resolves, because s is dereferenced unchecked; the four page handlers
// test for it before calling. The view scrolls back to the top so the new page starts at its head.
void TPREV::GoTo(int page) {
  PreviewSender* s = ResolvePreviewSender().sender;
  s->PreviewPage = page;
  ScrollBox1->verticalScrollBar()->setValue(0);
  ShowPage(*s);
  UpdateIndicator(*s);
}

void TPREV::FirstPage() {
  PreviewSender* s = ResolvePreviewSender().sender;
  if (s && s->PreviewPage != 1) GoTo(1);
}

void TPREV::PreviousPage() {
  PreviewSender* s = ResolvePreviewSender().sender;
  if (s && s->PreviewPage != 1) GoTo(s->PreviewPage - 1);
}

// Stays put on the last page. With zero pages, the test 1 < 0 fails and nothing happens.
void TPREV::NextPage() {
  PreviewSender* s = ResolvePreviewSender().sender;
  if (s && s->PreviewPage < s->PageCount()) GoTo(s->PreviewPage + 1);
}

// Example: page 2 of 5 jumps to 5; on page 5 nothing happens.
void TPREV::LastPage() {
  PreviewSender* s = ResolvePreviewSender().sender;
  if (s && s->PreviewPage < s->PageCount()) GoTo(s->PageCount());
}

// Steps from 0.75 through 1.0, 1.25 and so on up to 2.0, where the test fails. Only the page is
// redrawn; the counter and the scroll position stay.
void TPREV::ZoomIn() {
  PreviewSender* s = ResolvePreviewSender().sender;
  if (!s || !(s->PreviewZoom < kPreviewZoomMax)) return;
  s->PreviewZoom += kPreviewZoomStep;
  ShowPage(*s);
}

// Steps down to 0.25 and no further.
void TPREV::ZoomOut() {
  PreviewSender* s = ResolvePreviewSender().sender;
  if (!s || !(s->PreviewZoom > kPreviewZoomMin)) return;
  s->PreviewZoom -= kPreviewZoomStep;
  ShowPage(*s);
}

// The sender decides what is printed; for the main window's sender, that is PrintFromPreview.
void TPREV::PrintDocument() {
  if (PreviewSender* s = ResolvePreviewSender().sender) s->Print();
}

void TPREV::ExportWmf() { Export(false); }
void TPREV::ExportJpeg() { Export(true); }

// Does nothing while the root sender previews an envelope. Otherwise it asks for confirmation,
// proposes the date plus the root sender's title, and lets the user edit it. It rejects an empty
// name or one that FNAME_CHECK refuses, then writes the pages through the resolved sender.
void TPREV::Export(bool jpeg) {
  PreviewSender* root = RootPreviewSender();
  if (root && root->EnvelopePreviewMode()) return;
  if (!AskYesNo(jpeg ? sj("メール添付用のＪＰＧファイルを出力します。")
                     : sj("メール添付用のメタファイルを出力します。")))
    return;
  std::string name = ExportNameProposal(root ? root->TitleText() : std::string(), Now());
  if (!dialogs().input(sj("保存ファイル名指定"),
                       sj("ファイル名を入力して下さい。\r\nすでにあるファイル名と重複しないようにして下さい。"),
                       name))
    return;
  // Repaints the image at once, so the area under the closed input box is redrawn before the
  // checks and the export.
  Image2->repaint();
  if (name.empty()) {
    ShowInfo(sj("ファイル名の指定がありません。\r\n\r\n中止しました。"));
    return;
  }
  if (FNAME_CHECK(name)) return;

  PreviewSender* s = ResolvePreviewSender().sender;
  if (!s) return;
  try {
    if (jpeg) {
      // The JPEG export shows no pages as they are written, so the label is emptied instead.
      Image2->clear();
      s->Display3(name);
    } else {
      // Each written page replaces the label's picture; repaint paints it immediately, while the
      // export is still running in this call.
      s->Display2(name, [this](const TMetafileEx& page) {
        const QImage img = page.ToImage();
        Image2->setPixmap(QPixmap::fromImage(img));
        Image2->resize(img.size());
        Image2->repaint();
      });
    }
  } catch (...) {
    // The error box follows; the page the user was on comes back under it.
    ShowPage(*s);
    // Rethrown so the caller's guard reports the error; the success notice below is then not
    // shown.
    throw;
  }

  // Show the sender's pages again. One page: zoom in and out again (at the largest zoom the
  // zoom in does nothing, so the page comes back a step smaller).
  if (s->PageCount() == 1) {
    ZoomIn();
    ZoomOut();
  } else {
    // LastPage moves to the end unless the view is already there, and FirstPage then lands on page
    // 1 with the counter updated. With no pages, neither call changes anything.
    LastPage();
    FirstPage();
  }
  ShowInfo(sj("終了しました。"));
}

void TPREV::ShowExportFolder() {
  FileDialogRequest req;
  req.initialDir = MetaFileFolder();
  dialogs().openFile(req);  // only for looking at, copying or dragging the exported files
}

// The link opens only after a yes.
void TPREV::OpenWebSite() {
  if (AskYesNo(sj("TARVEKO株式会社のホームページを開きますか？"))) OpenUrl(kVendorWebPage);
}

void TPREV::ScrollBy(int dy) {
  QScrollBar* bar = ScrollBox1->verticalScrollBar();
  bar->setValue(bar->value() + dy);  // the bar keeps the value within its range
}

// Returns whether the key was used. Page Up and Page Down turn pages, and the arrow keys scroll by
// 55 pixels; any other key is passed on.
bool TPREV::FormKeyDown(int key) {
  switch (key) {
    case Qt::Key_PageUp: Guarded(&TPREV::PreviousPage); return true;
    case Qt::Key_PageDown: Guarded(&TPREV::NextPage); return true;
    case Qt::Key_Up: ScrollBy(-kPreviewScrollStep); return true;
    case Qt::Key_Down: ScrollBy(kPreviewScrollStep); return true;
    default: return false;
  }
}

// The right button goes forward and the left button goes back, as the image's tooltip says; other
// buttons do nothing.
void TPREV::FormMouseUp(Qt::MouseButton button) {
  if (button == Qt::RightButton)
    Guarded(&TPREV::NextPage);
  else if (button == Qt::LeftButton)
    Guarded(&TPREV::PreviousPage);
}

// Turning up scrolls only when the view is not at the top, and turning down always tries. Each
// event moves 55 pixels, whatever its angle. A delta of 0 counts as down.
void TPREV::FormMouseWheel(int delta) {
  if (delta > 0) {
    if (ScrollBox1->verticalScrollBar()->value() > 0) ScrollBy(-kPreviewScrollStep);
  } else {
    ScrollBy(kPreviewScrollStep);
  }
}

// FormActivate runs before the base class handles the event, and the event is always passed on.
bool TPREV::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) RunGuarded([this] { FormActivate(); });
  return QDialog::event(e);
}

// Handled keys are consumed, so the arrows never reach the scroll area's own scrolling. Releases
// are taken only from the image and the viewport, so button clicks still work. Wheel turns from
// any filtered widget are consumed, so the scroll area does not scroll them a second time.
bool TPREV::eventFilter(QObject* o, QEvent* e) {
  switch (e->type()) {
    case QEvent::KeyPress:
      return FormKeyDown(static_cast<QKeyEvent*>(e)->key());
    case QEvent::MouseButtonRelease:
      if (o == Image2 || o == ScrollBox1->viewport()) {
        FormMouseUp(static_cast<QMouseEvent*>(e)->button());
        return true;
      }
      return false;
    case QEvent::Wheel:
      FormMouseWheel(static_cast<QWheelEvent*>(e)->angleDelta().y());
      return true;
    default:
      return QDialog::eventFilter(o, e);
  }
}

void TPREV::keyPressEvent(QKeyEvent* e) {
  // No key of its own closes the window (only 閉じる does), as the page keys are the window's.
  if (!FormKeyDown(e->key())) e->accept();
}

// Releases and wheel turns on the window itself, outside the filtered widgets, take the same
// paths.
void TPREV::mouseReleaseEvent(QMouseEvent* e) { FormMouseUp(e->button()); }

void TPREV::wheelEvent(QWheelEvent* e) { FormMouseWheel(e->angleDelta().y()); }

}  // namespace vm
