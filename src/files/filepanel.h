// The file panel of the slip window: a small browser over a folder that lists the sibling
// programs' files, with a drive box, a folder tree, folder creation and deletion, a network
// path, a home button and the quick-folder list DG1 (kept in DIR.LST of the program folder).
//
// The browse folder is only a place to look: every file of the program itself stays in the
// program folder. Every operation on a listed file acts on the path read from the folder, never
// on a name rebuilt from the shown text; a name with characters CP932 lacks is shown with the
// mark "〓". Names typed by the user are checked before anything is touched: a new folder is one
// path component that CP932 can hold.
#pragma once
#include <QObject>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QToolButton;
class QTreeView;

namespace vm {

class FolderTreeModel;
class GridView;
class StringGrid;

// The full mask of the file list.
inline constexpr std::string_view kSiblingFileMask = "*.QCX;*.QDX;*.QAX;*.QBX";

// True when the name matches one of the ";"-separated patterns ("*" and "?" wildcards),
// without regard to case.
bool MatchesFileMask(std::string_view fileName, std::string_view mask);
// The regular files of dir whose names match, sorted by name without regard to case.
std::vector<std::filesystem::path> ListMaskedFiles(const std::filesystem::path& dir, std::string_view mask);
// A name for a new folder (CP932): one path component, not "." or "..", no separator, no
// control character.
bool IsSingleFolderName(std::string_view sjisName);
// A file system root ("/", or a drive): cannot be registered as a quick folder.
bool IsFileSystemRoot(const std::filesystem::path& p);

// Quick folders in DG1: 2 columns (label, full path as CP932), data rows from 1.
// The label a registered folder gets on row: "一般フォルダ" on row 1, else its last part.
std::string QuickFolderLabel(int row, std::string_view sjisPath);
// DIR_READ on the lines of DIR.LST: line n into row n (the grid grows); afterwards 2 columns
// and at least 29 rows.
void ReadQuickFolders(StringGrid& DG1, const std::vector<std::string>& lines);
// DIR_HOZON: drops trailing rows without label and answers the lines for rows 1 to the last.
std::vector<std::string> QuickFolderLines(StringGrid& DG1);
// List menu operations on the cursor row (no questions here).
void InsertQuickFolderRow(StringGrid& DG1);  // 行挿入: row 2 and below
void DeleteQuickFolderRow(StringGrid& DG1);  // 行削除
bool MoveQuickFolderUp(StringGrid& DG1);     // 1つ上へ移動: row 3 and below
bool MoveQuickFolderDown(StringGrid& DG1);   // 1つ下へ移動: not the last row

class FilePanel : public QObject {
 public:
  // Builds the controls into panel; DG1 is shown by dg1View (both owned by the window).
  FilePanel(QFrame* panel, StringGrid& DG1, GridView* dg1View);
  ~FilePanel() override;

  // Where the window's step buttons (Panel10) stand over the file list, in panel coordinates;
  // the strip is as wide as the list.
  static constexpr int kStepsLeft = 276, kStepsTop = 6, kStepsWidth = 568;

  QFrame* Panel1;
  QComboBox* DriveComboBox1;
  QTreeView* DirectoryListBox1;
  QListWidget* FileListBox1;
  QLineEdit *MakeDir, *NETPATH;
  QToolButton *SpeedButton20, *SpeedButton27, *SpeedButton36, *SpeedButton21;
  QMenu *FileMenu, *FolderMenu, *QuickMenu;
  StringGrid& DG1;
  GridView* DG1View;

  // The index of the file last read into the slip (also set by a folder change).
  int FileCursor = -1;
  uint32_t FocusColor = 65535;  // 0x00BBGGRR

  // The window's part.
  std::function<void()> onReadFile;                    // FileListBox1DblClick
  std::function<void()> onClose;                       // 閉じる: the window hides the panel
  std::function<void(const std::string&)> onFolderChanged;  // CP932 folder, for `Path`

  const std::filesystem::path& folder() const { return folder_; }
  // Makes dir the browse folder (DirectoryListBox1Change follows); false when it is no folder.
  bool setFolder(const std::filesystem::path& dir);
  const std::string& mask() const { return mask_; }
  void setMask(std::string_view mask);  // relists
  void refresh();                       // relists, keeping the selection where possible
  const std::vector<std::filesystem::path>& files() const { return files_; }
  int selectedIndex() const;
  void select(int index);
  std::optional<std::filesystem::path> selectedFile() const;

  void N3Click();             // ファイル削除
  void SpeedButton20Click();  // ﾌｫﾙﾀﾞの新規作成
  void SpeedButton27Click();  // 接続
  void SpeedButton36Click();  // Home
  void N87Click();            // フォルダ削除 (the browse folder)
  void DirectoryListBox1Change();

  // Quick folders.
  void DIR_READ();
  bool DIR_HOZON();
  void DG1DblClick();
  void DG1MouseUp();
  void DG1Enter();  // Enter in the list
  void N66Click();  // クリア
  void N69Click();  // 行挿入
  void N68Click();  // 行削除
  void N111Click(); // 1つ上へ移動
  void N112Click(); // 1つ下へ移動

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void build();
  void listFiles();
  bool openQuickFolder(int row);
  // The tree shows the browse folder, its folders on the way read; nothing while the panel is
  // closed, which the tree is read afresh for when it opens.
  void syncTree();
  void refreshTree();
  std::filesystem::path folder_;
  std::string mask_{kSiblingFileMask};
  std::vector<std::filesystem::path> files_;
  FolderTreeModel* tree_ = nullptr;
  bool syncing_ = false;
};

}  // namespace vm
