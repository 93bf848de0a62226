// The folder tree of the file panel: the folders from the file system's roots down. A folder's
// subfolders are read when it is opened (expanded in the view, or passed on the way to a folder
// revealed) and are never watched, so a program whose panel lies closed does no file work for
// the tree however the folders around it change. A folder closed in the view forgets what was
// read below it, and reread() starts the whole tree afresh: opened again, a folder is read again.
#pragma once
#include <QAbstractItemModel>
#include <filesystem>
#include <memory>

namespace vm {

// The order of names in the panel: without regard to case, then by their bytes.
bool FileNameBefore(const std::filesystem::path& a, const std::filesystem::path& b);

class FolderTreeModel : public QAbstractItemModel {
 public:
  explicit FolderTreeModel(QObject* parent = nullptr);
  ~FolderTreeModel() override;

  // The index of dir (absolute), the folders on the way down to it read where they were not; a
  // folder on the way that the listing leaves out (a hidden one) is taken in. Invalid when dir
  // is no folder.
  QModelIndex reveal(const std::filesystem::path& dir);
  std::filesystem::path pathOf(const QModelIndex& index) const;
  // The subfolders read below index are forgotten, to be read when it is opened again.
  void forget(const QModelIndex& index);
  // Everything read is forgotten; the roots stay.
  void reread();

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool hasChildren(const QModelIndex& parent = {}) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;

 private:
  struct Node;
  Node* nodeOf(const QModelIndex& index) const;
  QModelIndex indexOf(const Node* node) const;
  // Lists node's subfolders into it, once.
  void read(Node* node);
  std::unique_ptr<Node> root_;  // holds the roots; no folder of its own
};

}  // namespace vm
