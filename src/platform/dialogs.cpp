/*
 * Implements the program's Dialogs interface on Qt widgets and adds shortcuts that route through
 * it. Texts arrive as CP932 std::string and are converted with fromSjis and toSjis only at this
 * boundary; paths pass through UTF-8. dialogs() hands out the object installed by setDialogs, or
 * else a function-static QtDialogs, and ShowInfo, ShowWarning, AskYesNo, AskYesNoCancel and Beep
 * all go through it. Message boxes and file dialogs are widened so that lines of Japanese text and
 * the file columns show whole.
 */
#include "platform/dialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontDialog>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QScrollBar>
#include <QStringList>
#include <QTreeView>
#include <algorithm>

#include "platform/fontmap.h"
#include "platform/printer.h"
#include "platform/sjis.h"

namespace vm {

// The CP932 caption used when a message gives none.
std::string ProductTitle() { return sj("VELMORAN販売管理2007"); }

// CR LF is replaced before a lone CR; in the other order each CR LF would become two line breaks.
QString ScreenText(const std::string& sjisText) {
  QString s = fromSjis(sjisText);
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return s;
}

// Reads "desc|*.a;*.b|desc2|*.c" as description and pattern pairs and gives "desc (*.a *.b);;desc2
// (*.c)". An odd last part is dropped, a pair without patterns is skipped, and an empty
// description gives just "(…)".
QString QtFileFilter(const std::string& sjisFilter) {
  const QStringList parts = fromSjis(sjisFilter).split(QLatin1Char('|'));
  QStringList out;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns;
    for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      QString t = p.trimmed();
      if (!t.isEmpty()) patterns << t;
    }
    if (patterns.isEmpty()) continue;
    QString desc = parts[i].trimmed();
    out << (desc.isEmpty() ? QString() : desc + QLatin1Char(' ')) + QLatin1Char('(') +
               patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
  }
  return out.join(QStringLiteral(";;"));
}

namespace {

QString toQ(const std::string& s) { return fromSjis(s); }

// Paths and QString exchange their text as UTF-8.
std::filesystem::path pathFromQ(const QString& s) {
  return std::filesystem::path(s.toUtf8().toStdString());
}

QString qFromPath(const std::filesystem::path& p) { return QString::fromUtf8(p.string()); }

// Red goes in the low byte and blue in bits 16 to 23. Example: red 0x11, green 0x22, blue 0x33
// give 0x332211. fromBgr ignores the top byte.
uint32_t toBgr(const QColor& c) {
  return static_cast<uint32_t>(c.red()) | (static_cast<uint32_t>(c.green()) << 8) |
         (static_cast<uint32_t>(c.blue()) << 16);
}

QColor fromBgr(uint32_t v) { return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF); }

// Each line of a message shows whole. A text wider than a set share of the screen is wrapped by
// Qt at any character, also inside a Japanese word ("表示しま" / "す。"): the text label is given
// the width of its widest line, as far as the box may grow on this screen (Qt's own limit, less
// the icon and the margins).
void KeepLinesWhole(QMessageBox& box) {
  // Qt's internal label is found by its object name. If it is not there, the box is left as it is.
  auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
  if (!label) return;
  const QFontMetrics fm(label->font());
  int widest = 0;
  for (const QString& line : label->text().split(QLatin1Char('\n')))
    widest = std::max(widest, fm.horizontalAdvance(line));
  const QScreen* screen = box.screen() ? box.screen() : QGuiApplication::primaryScreen();
  const int screenWidth = screen ? screen->availableGeometry().width() : 1024;
  // Screens up to 1024 wide use their full width. Example: on a 1920 screen the limit is min(1440,
  // 1000) = 1000, so the label's minimum is at most 880.
  const int boxLimit = screenWidth <= 1024 ? screenWidth : std::min(screenWidth - 480, 1000);
  constexpr int kIconAndMargins = 120;
  label->setMinimumWidth(std::min(widest + 4, boxLimit - kIconAndMargins));
}

// The file dialog's columns: sizes and dates in Japanese (Qt writes them in the system's locale,
// whatever the program's), each column as wide as what it shows in the folder read.
class FileColumns : public QIdentityProxyModel {
 public:
  // The column order of QFileSystemModel.
  enum { kName, kSize, kType, kDate };
  using QIdentityProxyModel::QIdentityProxyModel;
  // Only the displayed text of the size and date columns is rewritten. Every other role and column
  // passes through.
  QVariant data(const QModelIndex& index, int role) const override {
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (role != Qt::DisplayRole || !files || (index.column() != kSize && index.column() != kDate))
      return QIdentityProxyModel::data(index, role);
    const QModelIndex source = mapToSource(index);
    // QLocale() is the program's default locale, not the system's.
    if (index.column() == kDate) return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
    if (files->isDir(source)) return QString();
    // One decimal in the traditional 1024-based units.
    return QLocale().formattedDataSize(files->size(source), 1, QLocale::DataSizeTraditionalFormat);
  }
};

void ShowFileColumnsWhole(QFileDialog& dlg) {
  // Parented to the dialog, which owns and deletes it.
  auto* columns = new FileColumns(&dlg);
  dlg.setProxyModel(columns);
  auto* files = qobject_cast<QFileSystemModel*>(columns->sourceModel());
  auto* details = dlg.findChild<QTreeView*>(QStringLiteral("treeView"));
  // Without the model or view the proxy stays installed, but the column widths are left as they
  // are.
  if (!files || !details) return;
  // The connection is tied to details, so it ends with the dialog's view. It runs each time a
  // folder finishes loading, and the name column is left alone.
  QObject::connect(files, &QFileSystemModel::directoryLoaded, details, [&dlg, details] {
    for (int c : {FileColumns::kSize, FileColumns::kType, FileColumns::kDate})
      details->resizeColumnToContents(c);
    // The dialog grows, within the screen, until the columns fit beside each other and a
    // scroll bar.
    const int missing = details->header()->length() + details->verticalScrollBar()->sizeHint().width() +
                        2 * details->frameWidth() - details->width();
    const QScreen* screen = dlg.screen();
    // The dialog only grows, by the missing width plus 2, up to the screen width.
    if (missing > 0 && screen)
      dlg.resize(std::min(dlg.width() + missing + 2, screen->availableGeometry().width()), dlg.height());
  });
}

class QtDialogs final : public Dialogs {
 public:
  MsgResult message(const std::string& text, MsgIcon icon, MsgButtons buttons,
                    const std::string& caption) override {
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(toQ(caption.empty() ? ProductTitle() : caption));
    box.setText(ScreenText(text));
    // Plain text, so characters such as '<' are never taken as markup.
    box.setTextFormat(Qt::PlainText);
    // Must follow setText, because it measures the label's lines.
    KeepLinesWhole(box);
    switch (icon) {
      case MsgIcon::None: box.setIcon(QMessageBox::NoIcon); break;
      case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
      case MsgIcon::Warning: box.setIcon(QMessageBox::Warning); break;
      case MsgIcon::Error: box.setIcon(QMessageBox::Critical); break;
      case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
    }
    switch (buttons) {
      case MsgButtons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
      case MsgButtons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Ok);
        break;
      case MsgButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        break;
      case MsgButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Yes);
        break;
    }
    switch (box.exec()) {
      case QMessageBox::Yes: return MsgResult::Yes;
      case QMessageBox::No: return MsgResult::No;
      case QMessageBox::Ok: return MsgResult::Ok;
      default:
        // Closed by the title bar or Escape: the answer that does nothing.
        return buttons == MsgButtons::Ok ? MsgResult::Ok
               : buttons == MsgButtons::YesNo ? MsgResult::No
                                               : MsgResult::Cancel;
    }
  }

  // value is both the initial text and the result, and is replaced only when the user accepts.
  bool input(const std::string& caption, const std::string& prompt, std::string& value) override {
    bool ok = false;
    QString r = QInputDialog::getText(QApplication::activeWindow(), toQ(caption), ScreenText(prompt),
                                      QLineEdit::Normal, toQ(value), &ok);
    if (ok) value = toSjis(r);
    return ok;
  }

  std::optional<std::filesystem::path> openFile(const FileDialogRequest& req) override {
    return run(req, QFileDialog::AcceptOpen, {});
  }
  std::optional<std::filesystem::path> saveFile(const FileDialogRequest& req) override {
    return run(req, QFileDialog::AcceptSave, {});
  }
  std::optional<std::filesystem::path> openPicture(const FileDialogRequest& req) override {
    // The fallback filter is used only when req.filter yields no pattern.
    return run(req, QFileDialog::AcceptOpen,
               QStringLiteral("All (*.jpg *.jpeg *.bmp *.ico *.emf *.wmf)"));
  }

  // initial and the result use the packing of toBgr.
  std::optional<uint32_t> chooseColor(uint32_t initial) override {
    // Qt's own dialogs, not the desktop's: their texts are the program's Japanese.
    QColor c = QColorDialog::getColor(fromBgr(initial), QApplication::activeWindow(), QString(),
                                      QColorDialog::DontUseNativeDialog);
    if (!c.isValid()) return std::nullopt;
    return toBgr(c);
  }

  std::optional<FontChoice> chooseFont(const FontChoice& initial) override {
    QFont f = MappedFont(initial.name, initial.size);
    f.setBold(initial.bold);
    f.setItalic(initial.italic);
    bool ok = false;
    QFont r = QFontDialog::getFont(&ok, f, QApplication::activeWindow(), QString(),
                                   QFontDialog::DontUseNativeDialog);
    if (!ok) return std::nullopt;
    FontChoice out = initial;
    // An unchanged family keeps the name the settings hold (it maps to this family).
    if (r.family() != f.family()) out.name = toSjis(r.family());
    // pointSize() is not positive for a font sized in pixels; the initial size is kept then.
    out.size = r.pointSize() > 0 ? r.pointSize() : initial.size;
    out.bold = r.bold();
    out.italic = r.italic();
    return out;
  }

  bool printerSetup(Printer& printer, PrinterSetupFor purpose) override {
    return RunPrinterSetupDialog(printer, purpose);
  }

  void beep() override { QApplication::beep(); }

 private:
  // Qt's own dialog is used so that the proxy model and the tree view found by
  // ShowFileColumnsWhole exist.
  std::optional<std::filesystem::path> run(const FileDialogRequest& req,
                                           QFileDialog::AcceptMode mode,
                                           const QString& fallbackFilter) {
    QFileDialog dlg(QApplication::activeWindow(), toQ(req.title));
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    ShowFileColumnsWhole(dlg);
    dlg.setAcceptMode(mode);
    // Saving allows a name that does not exist yet; opening needs an existing file.
    dlg.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile
                                                    : QFileDialog::ExistingFile);
    QString filter = QtFileFilter(req.filter);
    if (filter.isEmpty()) filter = fallbackFilter;
    if (!filter.isEmpty()) dlg.setNameFilter(filter);
    if (!req.initialDir.empty()) dlg.setDirectory(qFromPath(req.initialDir));
    if (!req.initialName.empty()) dlg.selectFile(toQ(req.initialName));
    if (!req.defaultExt.empty()) dlg.setDefaultSuffix(toQ(req.defaultExt));
    // Gives nullopt on cancel and otherwise only the first selected file.
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList files = dlg.selectedFiles();
    if (files.isEmpty()) return std::nullopt;
    return pathFromQ(files.front());
  }
};

// Not owned. Null means the Qt dialogs are used.
Dialogs* g_installed = nullptr;

}  // namespace

// The Qt object is created on first use and serves whenever nothing is installed.
Dialogs& dialogs() {
  static QtDialogs qt;
  return g_installed ? *g_installed : qt;
}

// Passing nullptr goes back to the Qt dialogs. The caller keeps an installed object alive.
void setDialogs(Dialogs* d) { g_installed = d; }

void ShowInfo(const std::string& text) {
  dialogs().message(text, MsgIcon::Information, MsgButtons::Ok);
}

void ShowWarning(const std::string& text) {
  dialogs().message(text, MsgIcon::Warning, MsgButtons::Ok);
}

// True only for Yes. Closing the box counts as No, through the default case in message.
bool AskYesNo(const std::string& text) {
  return dialogs().message(text, MsgIcon::Information, MsgButtons::YesNo) == MsgResult::Yes;
}

// Closing the box gives Cancel.
MsgResult AskYesNoCancel(const std::string& text) {
  return dialogs().message(text, MsgIcon::Information, MsgButtons::YesNoCancel);
}

void Beep() { dialogs().beep(); }

}  // namespace vm
