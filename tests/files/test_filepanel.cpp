// The file panel: the file list's mask, refusals of names that reach outside the browse folder,
// deletions, folder creation, the folder tree, and the quick-folder list with DIR.LST.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <tuple>

#include "platform/gridview.h"
#include "platform/paths.h"
#include "platform/scripted_dialogs.h"
#include "platform/sjis.h"
#include "platform/stringgrid.h"
#include "files/filepanel.h"
#include "files/foldertree.h"

namespace fs = std::filesystem;

namespace vm {
namespace {

// Each name goes through sj first, so the mask is matched on CP932 bytes, and the four kinds match
// in any case. A kind counts only as the last extension ("a.QCX.bak" is out). A name that is only
// the extension ("QDX") is out, while ".QDX", with an empty stem, is listed.
TEST(FilePanelMask, SiblingKindsWithoutRegardToCase) {
  struct Case {
    const char* name;
    bool listed;
  } cases[] = {{"a.QCX", true},  {"a.qdx", true},  {"b.Qax", true},   {"見積.QBX", true},
               {"a.QCX.bak", false}, {"a.QEX", false}, {"QDX", false}, {"a.txt", false},
               {".QDX", true}};
  for (const Case& c : cases)
    EXPECT_EQ(MatchesFileMask(sj(c.name), kSiblingFileMask), c.listed) << c.name;
  // "*.*" matches a name with no dot at all, so under it every file is listed, not only those with
  // an extension.
  EXPECT_TRUE(MatchesFileMask("noext", "*.*"));
  EXPECT_TRUE(MatchesFileMask("x.QDX", "*.QDX"));
  EXPECT_FALSE(MatchesFileMask("x.QCX", "*.QDX"));
}

// Empty, "." and "..", any forward or back slash, and a tab or an embedded NUL all refuse the
// name, while "..." passes as an ordinary name. The NUL case gives its length of 3, or the literal
// would end at the zero.
TEST(FilePanelMask, FolderNamesAreOneComponent) {
  struct Case {
    std::string name;
    bool ok;
  } cases[] = {{"新規", true},       {"a b", true},         {"", false},   {".", false},
               {"..", false},        {"../x", false},       {"a/b", false}, {"a\\b", false},
               {std::string("a\0b", 3), false}, {"a\tb", false}, {"...", true}};
  // The check runs on the CP932 bytes that sj produces, which is why a trail byte equal to a
  // separator matters.
  for (const Case& c : cases) EXPECT_EQ(IsSingleFolderName(sj(c.name)), c.ok) << c.name;
  // A trail byte 0x5C inside a double-byte character is no separator (ソ is 0x83 0x5C).
  EXPECT_TRUE(IsSingleFolderName(sj("ソフト")));
}

// Row 0 is left alone and the lines fill rows from 1: "," gives an empty row, and a quoted field
// is read without its quotes. Writing quotes the field with a space again.
TEST(FilePanelQuickFolders, ReadAndWriteDirList) {
  StringGrid dg1(2, 30);
  ReadQuickFolders(dg1, {sj("一般フォルダ,/data"), ",", sj("\"my dir\",\"/a b/my dir\"")});
  EXPECT_EQ(dg1.rowCount(), 30);
  EXPECT_EQ(utf8(dg1.cell(0, 1)), "一般フォルダ");
  EXPECT_EQ(dg1.cell(1, 3), "/a b/my dir");
  // Empty rows between filled ones are written; trailing ones are not.
  EXPECT_EQ(QuickFolderLines(dg1), (std::vector<std::string>{sj("一般フォルダ,/data"), ",", "\"my dir\",\"/a b/my dir\""}));
  // Writing also cuts the grid to row 0 plus the three rows written.
  EXPECT_EQ(dg1.rowCount(), 4);

  StringGrid longer(2, 30);
  std::vector<std::string> lines(35, "x,/x");
  ReadQuickFolders(longer, lines);
  // Thirty-five lines grow the grid to 36 rows, one per line after row 0.
  EXPECT_EQ(longer.rowCount(), 36);
  StringGrid shorter(2, 5);
  ReadQuickFolders(shorter, {});
  // An empty list still grows a 5-row grid to 29 rows.
  EXPECT_EQ(shorter.rowCount(), 29);
}

// Row 0 is left empty and rows 1 to 4 hold labels "1" to "4". "Up" from row 2 and "down" from row
// 4 stay put at the ends of the list, and a real move takes the cursor with the row. Insert adds
// nothing at row 1, and at row 2 it pushes the rest down and leaves the cursor on the new empty
// row.
TEST(FilePanelQuickFolders, RowMovesAndInsertion) {
  auto grid = [] {
    StringGrid g(2, 5);
    for (int r = 1; r < 5; ++r) g.setRowCells(r, {std::to_string(r), "/p" + std::to_string(r)});
    return g;
  };
  struct Case {
    const char* op;
    int row;
    bool moved;
    std::vector<std::string> labels;  // rows 1..
    int cursor;
  } cases[] = {
      {"up", 2, false, {"1", "2", "3", "4"}, 2},   {"up", 3, true, {"1", "3", "2", "4"}, 2},
      {"down", 1, true, {"2", "1", "3", "4"}, 2},  {"down", 4, false, {"1", "2", "3", "4"}, 4},
      {"insert", 1, false, {"1", "2", "3", "4"}, 1}, {"insert", 2, true, {"1", "", "2", "3", "4"}, 2},
  };
  for (const Case& c : cases) {
    StringGrid g = grid();
    g.setRow(c.row);
    bool moved;
    if (std::string(c.op) == "up")
      moved = MoveQuickFolderUp(g);
    else if (std::string(c.op) == "down")
      moved = MoveQuickFolderDown(g);
    else {
      const int before = g.rowCount();
      InsertQuickFolderRow(g);
      // The insert helper returns nothing, so "moved" here means the grid grew by exactly one row.
      moved = g.rowCount() == before + 1;
    }
    EXPECT_EQ(moved, c.moved) << c.op << " " << c.row;
    std::vector<std::string> labels;
    for (int r = 1; r < g.rowCount(); ++r) labels.push_back(g.cell(0, r));
    EXPECT_EQ(labels, c.labels) << c.op << " " << c.row;
    EXPECT_EQ(g.row(), c.cursor) << c.op << " " << c.row;
  }
  // Row 1 gets its fixed label whatever the path; other rows take the path's last component, and a
  // trailing slash is ignored.
  EXPECT_EQ(utf8(QuickFolderLabel(1, "/x/y")), "一般フォルダ");
  EXPECT_EQ(QuickFolderLabel(2, "/x/y"), "y");
  EXPECT_EQ(QuickFolderLabel(2, "/x/y/"), "y");
}

// The root is made canonical so that it compares equal with the resolved paths the panel reports.
// Home leads to root/prog, and dg1_ is the 2-column, 30-row quick-folder grid the panel works on.
class FilePanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    root_ = fs::canonical(dir_.path().toStdString());
    fs::create_directories(root_ / "prog");
    fs::create_directories(root_ / "data");
    SetProgramFolder(root_ / "prog");
    frame_ = std::make_unique<QFrame>();
    view_ = new GridView(&dg1_, frame_.get());
    panel_ = std::make_unique<FilePanel>(frame_.get(), dg1_, view_);
  }
  void TearDown() override {
    // The panel goes before the frame it was built on. dg1_ is declared before both, so it
    // outlives them.
    panel_.reset();
    frame_.reset();
    SetProgramFolder({});
  }
  // Creates or truncates the file and writes the given bytes, by default one "x".
  void touch(const fs::path& p, const std::string& bytes = "x") { std::ofstream(p, std::ios::binary) << bytes; }
  std::vector<std::string> listed() const {
    std::vector<std::string> names;
    for (const auto& f : panel_->files()) names.push_back(f.filename().string());
    return names;
  }

  QTemporaryDir dir_;
  fs::path root_;
  ScriptedDialogs boxes_;
  StringGrid dg1_{2, 30};
  std::unique_ptr<QFrame> frame_;
  GridView* view_ = nullptr;
  std::unique_ptr<FilePanel> panel_;
};

// The folder "sub.QDX" matches the mask by name but is not listed, and neither are the .txt and
// .bak files. The last of the four is selected (index 3, with FileCursor kept equal). The
// folder-change callback receives the CP932 form of the path.
TEST_F(FilePanelTest, ListsOnlySiblingFilesAndSelectsTheLast) {
  for (const char* n : {"b.qdx", "A.QCX", "c.QAX", "d.QBX", "e.txt", "f.QDX.bak"}) touch(root_ / "data" / n);
  fs::create_directories(root_ / "data" / "sub.QDX");
  std::string changed;
  panel_->onFolderChanged = [&](const std::string& f) { changed = f; };
  ASSERT_TRUE(panel_->setFolder(root_ / "data"));
  EXPECT_EQ(listed(), (std::vector<std::string>{"A.QCX", "b.qdx", "c.QAX", "d.QBX"}));
  EXPECT_EQ(panel_->selectedIndex(), 3);
  EXPECT_EQ(panel_->FileCursor, 3);
  EXPECT_EQ(changed, PathToSjis(root_ / "data"));
  panel_->setMask("*.QDX");
  EXPECT_EQ(listed(), (std::vector<std::string>{"b.qdx"}));
  // A folder that does not exist is refused, and the browse folder stays as it was.
  EXPECT_FALSE(panel_->setFolder(root_ / "missing"));
  EXPECT_EQ(panel_->folder(), root_ / "data");
}

TEST_F(FilePanelTest, DeletingAFileAsksAndReselects) {
  for (const char* n : {"a.QDX", "b.QDX", "c.QDX"}) touch(root_ / "data" / n);
  panel_->setFolder(root_ / "data");
  panel_->select(2);
  // The scripted No must leave the file. The later Yes deletes it and the list is read again.
  boxes_.answers = {MsgResult::No};
  panel_->N3Click();
  EXPECT_TRUE(fs::exists(root_ / "data" / "c.QDX"));
  EXPECT_EQ(boxes_.texts().back(), "c.QDXを削除します。\r\nよろしいですか？");
  boxes_.answers = {MsgResult::Yes};
  panel_->N3Click();
  EXPECT_FALSE(fs::exists(root_ / "data" / "c.QDX"));
  EXPECT_EQ(listed(), (std::vector<std::string>{"a.QDX", "b.QDX"}));
  EXPECT_EQ(panel_->selectedIndex(), 1);  // the list is shorter: the last file
}

// Names that differ only where CP932 has no form look alike in the program's text: each is shown
// with the mark and deleted by its own path, never by a name rebuilt from what is shown.
TEST_F(FilePanelTest, NamesWithoutAnExactFormAreMarkedAndActedOnByTheirOwnPath) {
  // The emoji and "é" have no CP932 form, while "a?.QDX" really contains a question mark. A lossy
  // conversion of the emoji name would give that same name, so the marked text must differ from
  // the real "?" file.
  const std::string emoji = "a\xF0\x9F\x98\x80.QDX", question = "a?.QDX", accent = "caf\xC3\xA9.QDX";
  for (const std::string& n : {emoji, question, accent}) touch(root_ / "data" / n);
  panel_->setFolder(root_ / "data");
  auto indexOf = [&](const std::string& n) {
    const auto& f = panel_->files();
    for (size_t i = 0; i < f.size(); ++i)
      if (f[i].filename() == n) return int(i);
    return -1;
  };
  ASSERT_GE(indexOf(emoji), 0);
  EXPECT_EQ(panel_->FileListBox1->item(indexOf(emoji))->text().toStdString(), "a〓.QDX");
  EXPECT_EQ(panel_->FileListBox1->item(indexOf(question))->text().toStdString(), "a?.QDX");

  struct Step {
    std::string file, asked;
  } steps[] = {{emoji, "a〓.QDXを削除します。\r\nよろしいですか？"},
               {accent, "caf〓.QDXを削除します。\r\nよろしいですか？"}};
  // Each deletion asks with the marked name but removes the file by its own path. At the end only
  // the "?" file is left, which shows the lookalike was never touched.
  for (const Step& st : steps) {
    panel_->select(indexOf(st.file));
    boxes_.answers = {MsgResult::Yes};
    panel_->N3Click();
    EXPECT_EQ(boxes_.texts().back(), st.asked);
    EXPECT_FALSE(fs::exists(root_ / "data" / st.file)) << st.file;
  }
  EXPECT_EQ(listed(), std::vector<std::string>{question});
}

// A typed folder name or network path that CP932 cannot hold would be made or opened as some
// other name ("x?"): refused instead.
TEST_F(FilePanelTest, TypedNamesWithoutACp932FormAreRefused) {
  // "x?" already exists, so a lossy conversion of the typed name would land on a real folder. The
  // name must be refused without making anything and without changing folder.
  fs::create_directories(root_ / "data" / "x?");
  panel_->setFolder(root_ / "data");
  panel_->MakeDir->setText(QString::fromUtf8("x\xF0\x9F\x98\x80"));
  panel_->SpeedButton20Click();
  EXPECT_EQ(boxes_.texts(), std::vector<std::string>{"[ x〓 ]\r\nフォルダ名にShift-JISで表せない文字（〓の所）があるため、作成できません。\r\nError(885)"});
  EXPECT_EQ(panel_->folder(), root_ / "data");
  EXPECT_FALSE(fs::exists(root_ / "data" / "x\xF0\x9F\x98\x80"));

  boxes_.clear();
  // The same rule covers a typed network path: the message shows the parent in CP932 form plus the
  // marked last part.
  panel_->NETPATH->setText(QString::fromStdString((root_ / "data" / "x\xF0\x9F\x98\x80").string()));
  panel_->SpeedButton27Click();
  EXPECT_EQ(boxes_.texts(), std::vector<std::string>{utf8(PathToSjis(root_ / "data")) + "/x〓に接続できません。"});
  EXPECT_EQ(panel_->folder(), root_ / "data");
}

// The first case makes the folder, moves into it and beeps once; the same name again is refused as
// already there. Both escaping names fail the single-component check, and the checks after the
// loop show that nothing was made outside the folder or as nested folders.
TEST_F(FilePanelTest, CreatingFolders) {
  panel_->setFolder(root_ / "data");
  struct Case {
    const char* name;
    bool created;
    const char* message;
  } cases[] = {
      {"新規", true, nullptr},
      {"新規", false, "そのフォルダはすでに存在します。\r\n"},
      {"../escape", false, "フォルダの作成ができませんでした。\r\n"},
      {"a/b", false, "フォルダの作成ができませんでした。\r\n"},
  };
  for (const Case& c : cases) {
    // A successful creation moves into the new folder, so each case starts again from data with
    // the boxes cleared.
    panel_->setFolder(root_ / "data");
    boxes_.clear();
    boxes_.answers = {MsgResult::Yes};
    panel_->MakeDir->setText(QString::fromUtf8(c.name));
    panel_->SpeedButton20Click();
    if (c.created) {
      EXPECT_EQ(panel_->folder(), root_ / "data" / PathFromSjis(sj(c.name)));
      EXPECT_EQ(boxes_.beeps, 1);
    } else {
      ASSERT_FALSE(boxes_.texts().empty()) << c.name;
      EXPECT_EQ(boxes_.texts().back(), c.message) << c.name;
      EXPECT_EQ(panel_->folder(), root_ / "data");
    }
  }
  EXPECT_FALSE(fs::exists(root_ / "escape"));
  EXPECT_FALSE(fs::exists(root_ / "data" / "a"));
}

TEST_F(FilePanelTest, DeletingAFolderRefusedWhileItHoldsAnyFile) {
  fs::create_directories(root_ / "data" / "old");
  touch(root_ / "data" / "old" / "note.txt");
  // The file is a .txt, not one of the listed kinds, but it still blocks the deletion. Afterwards
  // the mask must be back to the sibling mask.
  panel_->setFolder(root_ / "data" / "old");
  panel_->N87Click();
  EXPECT_EQ(boxes_.texts().back(), "フォルダにファイルがあります。\r\n\r\nすべて削除してから再度実行してください");
  EXPECT_TRUE(fs::exists(root_ / "data" / "old"));
  EXPECT_EQ(panel_->mask(), kSiblingFileMask);

  fs::remove(root_ / "data" / "old" / "note.txt");
  for (const char* n : {"a.QAX", "b.QBX", "c.QCX", "d.QDX", "e.txt"}) touch(root_ / "data" / n);
  boxes_.answers = {MsgResult::Yes};
  // Once the folder is empty, Yes removes it and moves up to the parent, which is listed with the
  // sibling mask, so e.txt stays out.
  panel_->N87Click();
  EXPECT_FALSE(fs::exists(root_ / "data" / "old"));
  EXPECT_EQ(panel_->folder(), root_ / "data");
  // The parent is listed with the full mask again, not with the check's "*.*".
  EXPECT_EQ(listed(), (std::vector<std::string>{"a.QAX", "b.QBX", "c.QCX", "d.QDX"}));
}

TEST_F(FilePanelTest, QuickFolderRegistrationAndMissingFolder) {
  panel_->setFolder(root_ / "data");
  dg1_.setRow(1);
  // A double click writes the current folder into the selected row: row 1 gets the fixed label,
  // and other rows get the last component ("sub").
  panel_->DG1DblClick();
  EXPECT_EQ(utf8(dg1_.cell(0, 1)), "一般フォルダ");
  EXPECT_EQ(dg1_.cell(1, 1), PathToSjis(root_ / "data"));
  fs::create_directories(root_ / "data" / "sub");
  panel_->setFolder(root_ / "data" / "sub");
  dg1_.setRow(2);
  panel_->DG1DblClick();
  EXPECT_EQ(dg1_.cell(0, 2), "sub");

  // A click on a labelled row opens it.
  dg1_.setRow(1);
  panel_->DG1MouseUp();
  EXPECT_EQ(panel_->folder(), root_ / "data");

  // The folder of a row was removed: message, row emptied.
  fs::remove(root_ / "data" / "sub");
  dg1_.setRow(2);
  panel_->DG1MouseUp();
  EXPECT_EQ(boxes_.texts().back(), "フォルダ[ " + utf8(PathToSjis(root_ / "data" / "sub")) + " ]は見つかりません\r\n登録パスをクリアします。");
  EXPECT_TRUE(dg1_.cell(0, 2).empty());
  EXPECT_TRUE(dg1_.cell(1, 2).empty());

  // A root cannot be registered.
  ASSERT_TRUE(panel_->setFolder("/"));
  dg1_.setRow(3);
  panel_->DG1DblClick();
  EXPECT_EQ(boxes_.texts().back(), "[ / ]は登録できません。\r\n");
  EXPECT_TRUE(dg1_.cell(1, 3).empty());

  // Written at close and read back at the next start.
  ASSERT_TRUE(panel_->DIR_HOZON());
  StringGrid again(2, 30);
  QFrame f;
  FilePanel next(&f, again, nullptr);
  next.DIR_READ();
  EXPECT_EQ(utf8(again.cell(0, 1)), "一般フォルダ");
  EXPECT_EQ(again.cell(1, 1), PathToSjis(root_ / "data"));
}

// The folders this process has the kernel watch for changes (inotify), as (major, minor, inode).
std::set<std::tuple<unsigned, unsigned, unsigned long>> WatchedFolders() {
  // Every descriptor of this process is scanned. Only inotify lines match all three fields, so
  // lines from other descriptors are skipped when sscanf returns fewer than 3.
  std::set<std::tuple<unsigned, unsigned, unsigned long>> out;
  for (const auto& fd : fs::directory_iterator("/proc/self/fdinfo")) {
    std::ifstream in(fd.path());
    for (std::string line; std::getline(in, line);) {
      unsigned wd = 0, sdev = 0;
      unsigned long ino = 0;
      // The kernel's device number: major above 20 bits, minor below.
      if (std::sscanf(line.c_str(), "inotify wd:%x ino:%lx sdev:%x", &wd, &ino, &sdev) == 3)
        out.emplace(sdev >> 20, sdev & 0xFFFFF, ino);
    }
  }
  return out;
}

// The folders from "/" down to dir watched, by name.
std::vector<std::string> WatchedOnTheWayTo(const fs::path& dir) {
  const auto watched = WatchedFolders();
  std::vector<std::string> found;
  // Walks up from dir one parent at a time, and stops at the root, whose parent is itself. A path
  // that cannot be stat'ed is skipped, and its device is split with the same major/minor macros to
  // match the kernel's split.
  for (fs::path p = dir;; p = p.parent_path()) {
    struct stat st {};
    if (::stat(p.c_str(), &st) == 0 && watched.count({major(st.st_dev), minor(st.st_dev), st.st_ino}))
      found.push_back(p.string());
    if (p == p.parent_path()) break;
  }
  return found;
}

// A closed panel keeps no watch on the folders around the program, whose changes would wake the
// idle program; open, its tree shows the browse folder, read as it opens.
TEST_F(FilePanelTest, ClosedPanelWatchesNoFolderOnTheWayToTheProgram) {
  const fs::path prog = ProgramFolder();
  ASSERT_TRUE(panel_->setFolder(prog));
  // The waits let queued events and timers run, so that any watch the panel would set up is
  // already in place when fdinfo is read.
  QTest::qWait(300);
  EXPECT_EQ(WatchedOnTheWayTo(prog), std::vector<std::string>{});

  frame_->show();
  QTest::qWait(100);
  auto* tree = static_cast<FolderTreeModel*>(panel_->DirectoryListBox1->model());
  EXPECT_EQ(tree->pathOf(panel_->DirectoryListBox1->currentIndex()), prog);
  panel_->setFolder(root_ / "data");
  EXPECT_EQ(tree->pathOf(panel_->DirectoryListBox1->currentIndex()), root_ / "data");

  frame_->hide();
  // Home while hidden still changes the browse folder, but must add no watch.
  panel_->SpeedButton36Click();  // Home while closed
  QTest::qWait(300);
  EXPECT_EQ(WatchedOnTheWayTo(prog), std::vector<std::string>{});
  EXPECT_EQ(panel_->folder(), prog);
}

// Folders are read when they are opened: one made by another program shows once its parent is
// opened again or the panel opens again; one the panel makes shows at once, and one it deletes
// goes.
TEST_F(FilePanelTest, TreeReadsFoldersWhenTheyAreOpened) {
  frame_->show();
  ASSERT_TRUE(panel_->setFolder(root_ / "data"));
  QTreeView* view = panel_->DirectoryListBox1;
  auto* tree = static_cast<FolderTreeModel*>(view->model());
  auto children = [&](const QModelIndex& parent) {
    std::vector<std::string> names;
    for (int r = 0; r < tree->rowCount(parent); ++r) names.push_back(tree->pathOf(tree->index(r, 0, parent)).filename().string());
    return names;
  };
  // reveal returns the model index of a path. The names come in model order, and "prog" is present
  // because SetUp made it.
  const QModelIndex top = tree->reveal(root_);
  EXPECT_EQ(children(top), (std::vector<std::string>{"data", "prog"}));

  fs::create_directories(root_ / "Beside");
  fs::create_directories(root_ / ".hidden");
  // New folders made outside the panel do not show until the parent is collapsed and expanded
  // again. Even then ".hidden" never appears.
  EXPECT_EQ(children(tree->reveal(root_)), (std::vector<std::string>{"data", "prog"}));
  view->collapse(tree->reveal(root_));
  view->expand(tree->reveal(root_));
  EXPECT_EQ(children(tree->reveal(root_)), (std::vector<std::string>{"Beside", "data", "prog"}));

  fs::remove(root_ / "Beside");
  frame_->hide();
  // Hiding and showing the panel reads the tree again, which drops the removed folder and keeps
  // data current.
  frame_->show();
  EXPECT_EQ(children(tree->reveal(root_)), (std::vector<std::string>{"data", "prog"}));
  EXPECT_EQ(tree->pathOf(view->currentIndex()), root_ / "data");

  // A click on a folder of the tree makes it the browse folder.
  emit view->clicked(tree->reveal(root_ / "prog"));
  EXPECT_EQ(panel_->folder(), root_ / "prog");

  panel_->setFolder(root_ / "data");
  boxes_.answers = {MsgResult::Yes};
  panel_->MakeDir->setText("new");
  panel_->SpeedButton20Click();
  // A folder made by the panel shows at once and becomes current. Deleting it moves the current
  // item back to data and leaves data with no children.
  EXPECT_EQ(tree->pathOf(view->currentIndex()), root_ / "data" / "new");
  EXPECT_EQ(children(tree->reveal(root_ / "data")), std::vector<std::string>{"new"});
  boxes_.answers = {MsgResult::Yes};
  panel_->N87Click();
  EXPECT_FALSE(fs::exists(root_ / "data" / "new"));
  EXPECT_EQ(tree->pathOf(view->currentIndex()), root_ / "data");
  EXPECT_EQ(children(tree->reveal(root_ / "data")), std::vector<std::string>{});
}

TEST_F(FilePanelTest, HomeAndNetworkPath) {
  panel_->setFolder(root_ / "data");
  panel_->SpeedButton36Click();
  EXPECT_EQ(panel_->folder(), root_ / "prog");
  // The path does not exist, so a warning is shown and the browse folder stays at prog, where Home
  // put it.
  panel_->NETPATH->setText(QString::fromStdString((root_ / "nowhere").string()));
  panel_->SpeedButton27Click();
  EXPECT_EQ(boxes_.boxes.back().icon, MsgIcon::Warning);
  EXPECT_EQ(boxes_.texts().back(), (root_ / "nowhere").string() + "に接続できません。");
  EXPECT_EQ(panel_->folder(), root_ / "prog");
}

}  // namespace
}  // namespace vm
