/*
 * Runs a file-browsing panel: a drive box, a folder tree, a file list filtered by a mask, folder
 * creation, a network path field, and a quick-folder grid DG1 saved to DIR.LST. The shared state
 * is the current folder folder_. setFolder checks and normalises it, syncTree moves the tree to
 * it, and DirectoryListBox1Change lists its files into files_ and FileListBox1 in the same order,
 * so a list row indexes files_. Every handler runs inside RunGuarded. Reading a file and closing
 * are passed to the onReadFile and onClose callbacks. The free helpers at the top do the grid and
 * name work without widgets.
 */
#include "files/filepanel.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QToolButton>
#include <QTreeView>
#include <algorithm>
#include <system_error>

#include "files/foldertree.h"
#include "platform/dialogs.h"
#include "platform/errorguard.h"
#include "platform/gridview.h"
#include "platform/paths.h"
#include "platform/sjis.h"
#include "platform/stringgrid.h"
#include "settings/commatext.h"
#include "settings/gridhelpers.h"
#include "settings/textfile.h"

namespace fs = std::filesystem;

namespace vm {

namespace {

// The length is passed explicitly, so a view that is not null-terminated still converts correctly.
QString Q(std::string_view utf8) { return QString::fromUtf8(utf8.data(), int(utf8.size())); }

// Red is in the low byte and blue in the third; e.g. 0x00FF0000 gives blue.
QColor ColorOf(uint32_t bgr) { return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF)); }

// ASCII only; any other byte, CP932 lead and trail bytes included, must match exactly.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// "*" and "?" over bytes, without regard to ASCII case.
bool WildMatch(std::string_view name, std::string_view pat) {
  // Greedy matching with one backtrack point: star is the last * seen and mark the name position
  // it covers up to. On a mismatch the * takes one more byte and matching resumes after it. E.g.
  // "a.txt" against "*.TXT": the * covers "a", then ".TXT" matches without regard to case.
  size_t n = 0, p = 0, star = std::string_view::npos, mark = 0;
  while (n < name.size()) {
    if (p < pat.size() && (pat[p] == '?' || Lower(pat[p]) == Lower(name[n]))) {
      ++n;
      ++p;
    } else if (p < pat.size() && pat[p] == '*') {
      star = p++;
      mark = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pat.size() && pat[p] == '*') ++p;
  return p == pat.size();
}

std::string FolderText(const fs::path& p) { return PathToSjis(p); }

// A folder or file as the panel shows it: what has no CP932 form is marked.
std::string Shown(const fs::path& p) { return PathToSjisMarked(p); }

// The folder with a separator at its end, as the questions show it.
std::string WithSeparator(const fs::path& p) {
  std::string s = Shown(p);
  // A separator is added only when missing, so a root such as "/" is not doubled.
  if (s.empty() || s.back() != '/') s += '/';
  return s;
}

bool IsFolder(const fs::path& p) {
  std::error_code ec;
  // An empty path is not a folder, and a file-system error counts as not a folder.
  return !p.empty() && fs::is_directory(p, ec);
}

}  // namespace

// ---------------------------------------------------------------- plain helpers

bool MatchesFileMask(std::string_view fileName, std::string_view mask) {
  // Patterns are separated by ';'. Empty ones, as from ";;" or a trailing ';', are skipped. The
  // loop runs while start <= size so that the pattern after the last ';' is still tried.
  size_t start = 0;
  while (start <= mask.size()) {
    size_t end = mask.find(';', start);
    if (end == std::string_view::npos) end = mask.size();
    std::string_view pat = mask.substr(start, end - start);
    if (!pat.empty()) {
      // "*.*" is every file, also one without a dot.
      if (pat == "*.*" || WildMatch(fileName, pat)) return true;
    }
    start = end + 1;
  }
  return false;
}

std::vector<fs::path> ListMaskedFiles(const fs::path& dir, std::string_view mask) {
  std::vector<fs::path> out;
  std::error_code ec;
  // Stops at the first iteration error and keeps what it has gathered. Entries whose type cannot
  // be read are skipped, and a link counts by the file it points to.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code ec2;
    if (!it->is_regular_file(ec2)) continue;
    if (MatchesFileMask(it->path().filename().string(), mask)) out.push_back(it->path());
  }
  // Sorted here so that files_, and the list built from it, share one order.
  std::sort(out.begin(), out.end(), FileNameBefore);
  return out;
}

bool IsSingleFolderName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  // Steps one whole character at a time, so a trail byte equal to '/' or 0x5C inside a double-byte
  // character is never checked.
  for (size_t i = 0; i < name.size(); i += charLength(name, i)) {
    const auto b = static_cast<unsigned char>(name[i]);
    // 0x5C standing alone is the yen sign, the separator of a typed path.
    if (b < 0x20 || b == '/' || b == 0x5C || b == 0x7F) return false;
  }
  return true;
}

bool IsFileSystemRoot(const fs::path& p) {
  std::error_code ec;
  // Compared after weakly_canonical, so a path like "/tmp/.." counts as a root. If canonicalising
  // fails, the path is compared as given.
  const fs::path c = fs::weakly_canonical(p, ec);
  const fs::path& q = ec ? p : c;
  return q == q.root_path();
}

std::string QuickFolderLabel(int row, std::string_view sjisPath) {
  // Row 1 always gets the fixed general-folder label. Other rows take the last path part:
  // "C:/Data/Work/" gives "Work", a path without '/' is returned whole, and "/" gives an empty
  // label.
  if (row == 1) return sj("一般フォルダ");
  std::string_view s = sjisPath;
  while (s.size() > 1 && s.back() == '/') s.remove_suffix(1);
  const size_t slash = s.rfind('/');
  return std::string(slash == std::string_view::npos ? s : s.substr(slash + 1));
}

void ReadQuickFolders(StringGrid& DG1, const std::vector<std::string>& lines) {
  DG1.setColCount(2);
  for (size_t i = 0; i < lines.size(); ++i) {
    // Line i goes to row i + 1, since row 0 is the title. The grid grows as needed and is padded
    // to at least 29 rows.
    const int row = int(i) + 1;
    if (row >= DG1.rowCount()) DG1.setRowCount(row + 1);
    DG1.setRowCells(row, SplitCommaTextLine(lines[i]));
  }
  if (DG1.rowCount() < 29) DG1.setRowCount(29);
}

std::vector<std::string> QuickFolderLines(StringGrid& DG1) {
  // Trailing rows with an empty label are cut from DG1 itself, down to two rows. E.g. with rows 1
  // to 3 filled and 4 to 28 empty, the grid shrinks to 4 rows and the lines hold rows 1 to 3.
  while (DG1.rowCount() > 1 && DG1.cell(0, DG1.rowCount() - 1).empty()) {
    if (DG1.rowCount() == 2) {
      // The title row stays; a grid keeps one data row.
      break;
    }
    DG1.setRowCount(DG1.rowCount() - 1);
  }
  std::vector<std::string> lines;
  int last = DG1.rowCount() - 1;
  // Only a lone empty data row left after trimming is dropped here, which gives no lines.
  if (last >= 1 && DG1.cell(0, last).empty()) --last;
  for (int r = 1; r <= last; ++r) lines.push_back(CommaTextLine({DG1.cell(0, r), DG1.cell(1, r)}));
  return lines;
}

void InsertQuickFolderRow(StringGrid& DG1) {
  const int row = DG1.row();
  if (row < 2) return;  // row 1 is the general folder and is never pushed down
  SG_INS(DG1, row);
}

void DeleteQuickFolderRow(StringGrid& DG1) {
  const int row = DG1.row();
  // Only data rows, never the title row or a cursor beyond the grid.
  if (row < 1 || row >= DG1.rowCount()) return;
  SG_DEL(DG1, row);
}

bool MoveQuickFolderUp(StringGrid& DG1) {
  const int row = DG1.row();
  // Rows 1 and 2 cannot move up, so no row ever takes the general folder's place. The cursor
  // follows the moved row.
  if (row < 3) return false;
  const auto above = DG1.rowCells(row - 1);
  DG1.setRowCells(row - 1, DG1.rowCells(row));
  DG1.setRowCells(row, above);
  DG1.setRow(row - 1);
  return true;
}

bool MoveQuickFolderDown(StringGrid& DG1) {
  const int row = DG1.row();
  // Any data row except the last moves down, and the cursor follows it.
  if (row < 1 || row >= DG1.rowCount() - 1) return false;
  const auto below = DG1.rowCells(row + 1);
  DG1.setRowCells(row + 1, DG1.rowCells(row));
  DG1.setRowCells(row, below);
  DG1.setRow(row + 1);
  return true;
}

// ---------------------------------------------------------------- the panel

FilePanel::FilePanel(QFrame* panel, StringGrid& dg1, GridView* dg1View)
    : QObject(panel), Panel1(panel), DG1(dg1), DG1View(dg1View) {
  build();
}

FilePanel::~FilePanel() = default;

void FilePanel::build() {
  QFrame* p = Panel1;
  DriveComboBox1 = new QComboBox(p);
  DriveComboBox1->setObjectName("DriveComboBox1");
  DriveComboBox1->setGeometry(8, 8, 260, 22);
  // One entry per root that QDir::drives reports; choosing one makes that root the folder.
  for (const QFileInfo& d : QDir::drives()) DriveComboBox1->addItem(d.absoluteFilePath());

  // Folders are read when they are opened, never watched: the panel is mostly closed, and an
  // idle program does no file work for it.
  tree_ = new FolderTreeModel(this);
  DirectoryListBox1 = new QTreeView(p);
  DirectoryListBox1->setObjectName("DirectoryListBox1");
  DirectoryListBox1->setModel(tree_);
  DirectoryListBox1->header()->hide();
  DirectoryListBox1->setGeometry(8, 34, 260, 426);
  DirectoryListBox1->setContextMenuPolicy(Qt::CustomContextMenu);

  FileListBox1 = new QListWidget(p);
  FileListBox1->setObjectName("FileListBox1");
  // The top strip is left to the window's step buttons.
  FileListBox1->setGeometry(kStepsLeft, kStepsTop + 30, kStepsWidth, 510);
  FileListBox1->setStyleSheet("QListWidget { background: #FFFFE1; }");
  FileListBox1->setToolTip(Q("WｸﾘｯｸかEnterで読み込みます。右クリックでサブメニュー。"));
  FileListBox1->setContextMenuPolicy(Qt::CustomContextMenu);

  auto button = [p](const char* name, std::string_view caption, int x, int y, int w) {
    auto* b = new QToolButton(p);
    b->setObjectName(name);
    b->setText(Q(caption));
    b->setGeometry(x, y, w, 22);
    return b;
  };
  MakeDir = new QLineEdit(p);
  MakeDir->setObjectName("MakeDir");
  MakeDir->setGeometry(8, 466, 150, 22);
  SpeedButton20 = button("SpeedButton20", "ﾌｫﾙﾀﾞの新規作成", 160, 466, 108);
  NETPATH = new QLineEdit(p);
  NETPATH->setObjectName("NETPATH");
  NETPATH->setGeometry(8, 494, 200, 22);
  NETPATH->setToolTip(Q("NetWorkのフルPATH名を入力してください。例：\\\\Server\\C\\"));
  SpeedButton27 = button("SpeedButton27", "接続", 210, 494, 58);
  SpeedButton36 = button("SpeedButton36", "Home", 8, 526, 70);
  SpeedButton21 = button("SpeedButton21", "閉じる(ﾌｧｲﾙ)", 84, 526, 100);

  auto* quick = new QLabel(Q("[ クイックフォルダチェンジ ]"), p);
  // As wide as its caption and ending over the list's right edge, so no word is cut, but clear
  // of the step buttons' strip, which lies above the panel.
  quick->adjustSize();
  // E.g. a 200-wide label starts at 797 so it ends at 997. One narrower than 145 starts at 852.
  quick->move(std::max(kStepsLeft + kStepsWidth + 4, std::min(852, 852 + 145 - quick->width())), 2);
  if (DG1View) {
    DG1View->setParent(p);
    DG1View->setGeometry(852, 20, 145, 527);
    DG1View->setContextMenuPolicy(Qt::CustomContextMenu);
    DG1View->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Both the view and its viewport are filtered: key presses reach the view, mouse clicks the
    // viewport.
    DG1View->viewport()->installEventFilter(this);
    DG1View->installEventFilter(this);
    // The title row is centred; the cursor row is yellow, row 1 light blue and the rest white.
    // DG1.row() is read on each paint, so the colour follows the cursor.
    DG1View->setCellStyler([this](int, int row, CellStyle& s) {
      if (row == 0) {
        s.textColor = Qt::black;
        s.align = Qt::AlignCenter;
        return;
      }
      s.background = row == DG1.row() ? QColor(Qt::yellow) : row == 1 ? QColor(166, 202, 240) : QColor(Qt::white);
      s.textColor = Qt::black;
    });
  }
  DG1.setDefaultRowHeight(17);

  FileMenu = new QMenu(FileListBox1);
  connect(FileMenu->addAction(Q("閉じる")), &QAction::triggered, this,
          [this] { RunGuarded([this] { if (onClose) onClose(); }); });
  connect(FileMenu->addAction(Q("ファイル削除")), &QAction::triggered, this, [this] { RunGuarded([this] { N3Click(); }); });
  FolderMenu = new QMenu(DirectoryListBox1);
  connect(FolderMenu->addAction(Q("フォルダ削除")), &QAction::triggered, this, [this] { RunGuarded([this] { N87Click(); }); });
  QuickMenu = new QMenu(Panel1);
  const std::pair<const char*, void (FilePanel::*)()> quickItems[] = {
      {"クリア", &FilePanel::N66Click},       {"行挿入", &FilePanel::N69Click},      {"行削除", &FilePanel::N68Click},
      {"1つ上へ移動", &FilePanel::N111Click}, {"1つ下へ移動", &FilePanel::N112Click}};
  for (const auto& [caption, f] : quickItems)
    connect(QuickMenu->addAction(Q(caption)), &QAction::triggered, this, [this, f = f] { RunGuarded([this, f] { (this->*f)(); }); });

  connect(FileListBox1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { FileMenu->popup(FileListBox1->viewport()->mapToGlobal(at)); });
  connect(DirectoryListBox1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { FolderMenu->popup(DirectoryListBox1->viewport()->mapToGlobal(at)); });
  if (DG1View)
    connect(DG1View, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { QuickMenu->popup(DG1View->viewport()->mapToGlobal(at)); });
  connect(FileListBox1, &QListWidget::itemDoubleClicked, this,
          [this] { RunGuarded([this] { if (onReadFile) onReadFile(); }); });
  FileListBox1->installEventFilter(this);
  MakeDir->installEventFilter(this);
  NETPATH->installEventFilter(this);
  connect(SpeedButton20, &QToolButton::clicked, this, [this] { RunGuarded([this] { SpeedButton20Click(); }); });
  connect(SpeedButton27, &QToolButton::clicked, this, [this] { RunGuarded([this] { SpeedButton27Click(); }); });
  connect(SpeedButton36, &QToolButton::clicked, this, [this] { RunGuarded([this] { SpeedButton36Click(); }); });
  connect(SpeedButton21, &QToolButton::clicked, this, [this] { RunGuarded([this] { if (onClose) onClose(); }); });
  connect(DirectoryListBox1, &QTreeView::clicked, this, [this](const QModelIndex& i) {
    if (syncing_) return;
    // A clicked tree row becomes the current folder through setFolder, which also lists its files.
    RunGuarded([this, i] { setFolder(tree_->pathOf(i)); });
  });
  // A folder closed forgets what was read below it: opened again, it is read again.
  connect(DirectoryListBox1, &QTreeView::collapsed, this, [this](const QModelIndex& i) { tree_->forget(i); });
  Panel1->installEventFilter(this);
  connect(DriveComboBox1, &QComboBox::activated, this, [this](int i) {
    // The drive text goes to setFolder as UTF-8 bytes. A drive that is not a folder is ignored.
    RunGuarded([this, i] { setFolder(DriveComboBox1->itemText(i).toStdString()); });
  });
}

bool FilePanel::eventFilter(QObject* o, QEvent* e) {
  if (o == Panel1 && e->type() == QEvent::Show) {
    // Each time the panel is shown, the tree is reread and moved to folder_. Returning false lets
    // the show go on.
    RunGuarded([this] { refreshTree(); });
    return false;
  }
  if ((o == MakeDir || o == NETPATH) && (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut)) {
    auto* edit = static_cast<QLineEdit*>(o);
    QPalette pal = edit->palette();
    // FocusColor holds its colour with red in the low byte and is converted by ColorOf.
    pal.setColor(QPalette::Base, e->type() == QEvent::FocusIn ? ColorOf(FocusColor) : QColor(Qt::white));
    edit->setPalette(pal);
    return false;
  }
  if (o == FileListBox1 && e->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      RunGuarded([this] { if (onReadFile) onReadFile(); });
      // Enter is consumed so the list does not act on it as well.
      return true;
    }
  }
  if (DG1View && o == DG1View && e->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      RunGuarded([this] { DG1Enter(); });
      return true;
    }
  }
  if (DG1View && o == DG1View->viewport()) {
    if (e->type() == QEvent::MouseButtonDblClick) {
      // The double click is handled here without consuming it, so the view still sees it.
      RunGuarded([this] { DG1DblClick(); });
    } else if (e->type() == QEvent::MouseButtonRelease) {
      // After the view has moved the cursor to the row under the mouse.
      QMetaObject::invokeMethod(this, [this] { RunGuarded([this] { DG1MouseUp(); }); }, Qt::QueuedConnection);
    }
  }
  return false;
}

bool FilePanel::setFolder(const fs::path& dir) {
  // A path that is not an existing folder returns false and changes nothing.
  if (!IsFolder(dir)) return false;
  std::error_code ec;
  const fs::path abs = fs::absolute(dir, ec);
  folder_ = (ec ? dir : abs).lexically_normal();
  // A trailing separator leaves an empty filename, so "/a/b/" becomes "/a/b" while a root stays as
  // it is.
  if (folder_.has_filename() == false && folder_ != folder_.root_path()) folder_ = folder_.parent_path();
  syncTree();
  DirectoryListBox1Change();
  return true;
}

void FilePanel::syncTree() {
  // Nothing happens while the panel is hidden; the Show filter calls refreshTree, which syncs it
  // then.
  if (!Panel1->isVisible()) return;
  syncing_ = true;
  const QModelIndex i = tree_->reveal(folder_);
  if (i.isValid()) {
    DirectoryListBox1->setCurrentIndex(i);
    DirectoryListBox1->scrollTo(i);
  }
  syncing_ = false;
}

void FilePanel::refreshTree() {
  tree_->reread();
  syncTree();
}

void FilePanel::setMask(std::string_view mask) {
  mask_ = std::string(mask);
  listFiles();
}

void FilePanel::refresh() {
  const int keep = selectedIndex();
  listFiles();
  // The old index is kept but capped at the new last file. E.g. the 5th of 5 files selected with
  // one gone selects the 4th. With no files left, select gets -1 and does nothing.
  if (keep >= 0) select(std::min(keep, int(files_.size()) - 1));
}

void FilePanel::listFiles() {
  // Before any setFolder, folder_ is empty and nothing is listed.
  files_ = folder_.empty() ? std::vector<fs::path>{} : ListMaskedFiles(folder_, mask_);
  FileListBox1->clear();
  // Rows are added in files_ order, so list row i is files_[i].
  for (const fs::path& f : files_) FileListBox1->addItem(fromSjis(Shown(f.filename())));
}

int FilePanel::selectedIndex() const { return FileListBox1->currentRow(); }

void FilePanel::select(int index) {
  if (index >= 0 && index < int(files_.size())) FileListBox1->setCurrentRow(index);
}

std::optional<fs::path> FilePanel::selectedFile() const {
  const int i = selectedIndex();
  // No selected row gives nullopt.
  if (i < 0 || i >= int(files_.size())) return std::nullopt;
  return files_[size_t(i)];
}

void FilePanel::DirectoryListBox1Change() {
  listFiles();
  if (onFolderChanged) onFolderChanged(Shown(folder_));
  // The last file is selected and FileCursor set to it. With no files, both keep their old values.
  if (!files_.empty()) {
    select(int(files_.size()) - 1);
    FileCursor = int(files_.size()) - 1;
  }
}

void FilePanel::N3Click() {
  // The file as read from the folder: two names that differ only where CP932 has no form show
  // alike, and only the path itself tells them apart.
  const auto file = selectedFile();
  if (!file) return;
  if (!AskYesNo(Shown(file->filename()) + sj("を削除します。") + "\r\n" + sj("よろしいですか？"))) return;
  const int index = selectedIndex();
  std::error_code ec;
  bool removed = false;
  // Only a regular file, checked without following links, is removed. A link, folder or missing
  // file gets the message.
  if (fs::is_regular_file(fs::symlink_status(*file, ec))) removed = fs::remove(*file, ec) && !ec;
  if (!removed) {
    ShowInfo(sj("ファイルを削除できませんでした。"));
    return;
  }
  listFiles();
  // The list is reread and the same index kept, capped at the new last file.
  select(std::min(index, int(files_.size()) - 1));
}

void FilePanel::SpeedButton20Click() {
  bool exact = true;
  // exact turns false when the text has characters CP932 cannot hold; the message shows them as 〓.
  const std::string name = toSjisMarked(MakeDir->text(), &exact);
  if (name.empty()) return;
  if (!exact) {
    // The program keeps folder names in CP932 (DIR.LST, SET2.INI): a name it cannot hold
    // would be made as some other name.
    ShowInfo(sj("[ ") + name + sj(" ]") + "\r\n" +
             sj("フォルダ名にShift-JISで表せない文字（〓の所）があるため、作成できません。") + "\r\n" + "Error(885)");
    return;
  }
  // Built before the name check, for the confirmation text.
  const std::string parent = WithSeparator(folder_);
  if (!IsSingleFolderName(name)) {
    // A name that would reach outside the browse folder creates nothing.
    ShowInfo(sj("フォルダの作成ができませんでした。\r\n"));
    return;
  }
  const fs::path target = folder_ / PathFromSjis(name);
  std::error_code ec;
  // symlink_status is used, so a dangling link with that name also counts as existing.
  if (fs::exists(fs::symlink_status(target, ec))) {
    ShowInfo(sj("そのフォルダはすでに存在します。\r\n"));
    return;
  }
  if (!AskYesNo(parent + name + sj("フォルダを作成します。") + "\r\n" + "\r\n" + sj("よろしいですか？"))) return;
  // create_directories returns false when nothing was made, so a folder that appeared after the
  // check above is reported as a failure.
  if (!fs::create_directories(target, ec) || ec) {
    ShowInfo(sj("フォルダの作成ができませんでした。\r\n"));
    return;
  }
  // The tree is reread before setFolder so the new folder can be revealed in it.
  tree_->reread();
  setFolder(target);
  Beep();
}

void FilePanel::SpeedButton27Click() {
  bool exact = true;
  const std::string text = toSjisMarked(NETPATH->text(), &exact);
  // A path with characters CP932 lacks would be rebuilt as some other path: never opened.
  if (!exact || !setFolder(PathFromSjis(text))) ShowWarning(text + sj("に接続できません。"));
}

void FilePanel::SpeedButton36Click() { setFolder(ProgramFolder()); }

void FilePanel::N87Click() {
  if (folder_.empty()) return;
  const fs::path target = folder_;
  // Any regular file of any name blocks the delete. The mask then becomes kSiblingFileMask and the
  // list is rebuilt.
  if (!ListMaskedFiles(target, "*.*").empty()) {
    ShowInfo(sj("フォルダにファイルがあります。\r\n\r\nすべて削除してから再度実行してください"));
    setMask(kSiblingFileMask);
    return;
  }
  setMask(kSiblingFileMask);
  if (!AskYesNo(sj("[ ") + Shown(target) + sj(" ]を削除します。"))) return;
  // The panel moves to the parent before removing, so folder_ does not name the removed folder. A
  // root stays where it is.
  if (target != target.root_path()) setFolder(target.parent_path());
  std::error_code ec;
  // remove takes an empty folder only; a link is removed as the link.
  const bool removed = !IsFileSystemRoot(target) && fs::remove(target, ec) && !ec;
  // The tree is reread whether or not the removal worked.
  refreshTree();
  if (!removed) ShowInfo(sj("削除できませんでした。"));
}

// ---------------------------------------------------------------- quick folders

void FilePanel::DIR_READ() {
  const auto lines = ReadLines("DIR.LST");
  // A missing DIR.LST leaves DG1 as it was.
  if (!lines) return;
  ReadQuickFolders(DG1, *lines);
}

// QuickFolderLines also trims the trailing empty rows off DG1 itself.
bool FilePanel::DIR_HOZON() { return WriteLines("DIR.LST", QuickFolderLines(DG1)); }

bool FilePanel::openQuickFolder(int row) {
  const std::string path = DG1.cell(1, row);
  if (setFolder(PathFromSjis(path))) return true;
  // A stored path that is no longer a folder has its row cleared after the message.
  ShowInfo(sj("フォルダ[ ") + path + sj(" ]は見つかりません") + "\r\n" + sj("登録パスをクリアします。"));
  DG1.clearRow(row);
  return false;
}

void FilePanel::DG1DblClick() {
  const int row = DG1.row();
  if (row < 1 || row >= DG1.rowCount()) return;
  // A filled row opens its folder. An empty row takes the current folder and a label from
  // QuickFolderLabel, unless that folder is a file-system root.
  if (!DG1.cell(0, row).empty()) {
    openQuickFolder(row);
    return;
  }
  if (folder_.empty()) return;
  if (IsFileSystemRoot(folder_)) {
    ShowInfo(sj("[ ") + FolderText(folder_) + sj(" ]は登録できません。") + "\r\n");
    return;
  }
  const std::string path = FolderText(folder_);
  DG1.setCell(1, row, path);
  DG1.setCell(0, row, QuickFolderLabel(row, path));
}

void FilePanel::DG1MouseUp() {
  const int row = DG1.row();
  // Runs from the queued mouse-up, after the view has moved its cursor, so row is the clicked one.
  if (row >= 1 && row < DG1.rowCount() && !DG1.cell(0, row).empty()) openQuickFolder(row);
}

void FilePanel::DG1Enter() {
  // Enter on the last row adds a row and moves to it; on any other row it does nothing.
  if (DG1.row() != DG1.rowCount() - 1) return;
  DG1.setRowCount(DG1.rowCount() + 1);
  DG1.setRow(DG1.rowCount() - 1);
}

void FilePanel::N66Click() {
  const int row = DG1.row();
  const std::string label = DG1.cell(0, row);
  // The title row and rows without a label are left alone.
  if (row < 1 || label.empty()) return;
  if (!AskYesNo(sj("[ ") + label + sj(" ]をクリアします。") + "\r\n")) return;
  DG1.setCell(0, row, "");
  DG1.setCell(1, row, "");
}

// No row is ever inserted above row 1 or at the title row.
void FilePanel::N69Click() { InsertQuickFolderRow(DG1); }

void FilePanel::N68Click() {
  const int row = DG1.row();
  if (row < 1) return;
  // The row range is checked again in DeleteQuickFolderRow after the confirmation.
  if (!AskYesNo(sj("[ ") + DG1.cell(1, row) + sj(" ]を削除します。") + "\r\n")) return;
  DeleteQuickFolderRow(DG1);
}

// Rows move without confirmation, within the limits the helpers check.
void FilePanel::N111Click() { MoveQuickFolderUp(DG1); }
void FilePanel::N112Click() { MoveQuickFolderDown(DG1); }

}  // namespace vm
