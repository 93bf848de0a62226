/*
 * Serves the file panel's folder tree as a Qt item model that reads folders only when asked. Each
 * Node owns its children through unique_ptr and keeps its own row, so an index is simply that row
 * plus a pointer to the node. reread() puts the drive roots under an invisible root node. read()
 * lists a folder's subfolders once, either from fetchMore when the view expands it or from reveal
 * while walking down a path. forget() drops what was read below a folder, and it is read again the
 * next time it opens.
 */
#include "files/foldertree.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QStyle>
#include <algorithm>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace vm {

// Names that are equal apart from case are then ordered by the filenames themselves, so sorting
// always comes out the same and lower_bound in reveal finds one fixed place.
bool FileNameBefore(const fs::path& a, const fs::path& b) {
  const QString x = QString::fromStdString(a.filename().string());
  const QString y = QString::fromStdString(b.filename().string());
  const int c = x.compare(y, Qt::CaseInsensitive);
  return c != 0 ? c < 0 : a.filename() < b.filename();
}

struct FolderTreeModel::Node {
  fs::path path;
  QString name;
  Node* parent = nullptr;
  int row = 0;  // among its parent's children
  std::vector<std::unique_ptr<Node>> children;
  bool read = false;

  // Inserting at `at` shifts the siblings after it, so their rows are renumbered from there. For
  // example, inserting at 1 among three children gives rows 0 to 3. The node stays owned by
  // children.
  Node* add(fs::path p, QString shown, size_t at) {
    auto n = std::make_unique<Node>();
    n->path = std::move(p);
    n->name = std::move(shown);
    n->parent = this;
    Node* added = children.insert(children.begin() + static_cast<std::ptrdiff_t>(at), std::move(n))->get();
    for (size_t i = at; i < children.size(); ++i) children[i]->row = static_cast<int>(i);
    return added;
  }
};

namespace {

// A root such as "/" has no filename part, so its whole native path is shown instead. The name is
// decoded with the local 8-bit encoding.
QString NameOf(const fs::path& p) {
  return p.has_filename() ? QFile::decodeName(p.filename().native().c_str()) : QFile::decodeName(p.native().c_str());
}

// The subfolders of dir as the tree lists them: hidden ones (".name") left out, in name order.
std::vector<fs::path> Subfolders(const fs::path& dir) {
  std::vector<fs::path> out;
  std::error_code ec;
  // This uses the error_code form, so an unreadable folder gives an empty or partial list instead
  // of throwing; the first error ends the loop.
  for (fs::directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name.front() == '.') continue;
    std::error_code ec2;
    // The entry gets its own error code, so one entry that cannot be checked is skipped and the
    // listing goes on.
    if (it->is_directory(ec2)) out.push_back(it->path());
  }
  std::sort(out.begin(), out.end(), FileNameBefore);
  return out;
}

}  // namespace

// The invisible root is marked read, so canFetchMore on the invalid index is false and only
// reread() fills it.
FolderTreeModel::FolderTreeModel(QObject* parent) : QAbstractItemModel(parent), root_(std::make_unique<Node>()) {
  root_->read = true;
  reread();
}

FolderTreeModel::~FolderTreeModel() = default;

void FolderTreeModel::reread() {
  // Clearing destroys every node, so the reset has to bracket it and views drop all their old
  // indexes.
  beginResetModel();
  root_->children.clear();
  for (const QFileInfo& d : QDir::drives()) {
    const fs::path p = QFile::encodeName(d.absoluteFilePath()).toStdString();
    root_->add(p, NameOf(p), root_->children.size());
  }
  endResetModel();
}

FolderTreeModel::Node* FolderTreeModel::nodeOf(const QModelIndex& index) const {
  return index.isValid() ? static_cast<Node*>(index.internalPointer()) : root_.get();
}

QModelIndex FolderTreeModel::indexOf(const Node* node) const {
  if (!node || node == root_.get()) return {};
  return createIndex(node->row, 0, const_cast<Node*>(node));
}

void FolderTreeModel::read(Node* node) {
  if (node->read) return;
  // The folder is marked read before listing, so a folder with no subfolders is not listed again.
  // It also reports no children from then on.
  node->read = true;
  const std::vector<fs::path> found = Subfolders(node->path);
  if (found.empty()) return;
  beginInsertRows(indexOf(node), 0, static_cast<int>(found.size()) - 1);
  for (const fs::path& p : found) node->add(p, NameOf(p), node->children.size());
  endInsertRows();
}

QModelIndex FolderTreeModel::reveal(const fs::path& dir) {
  std::error_code ec;
  if (dir.empty() || !dir.is_absolute() || !fs::is_directory(dir, ec)) return {};
  const fs::path root = dir.root_path();
  Node* node = nullptr;
  // The path's root has to match a drive path exactly; otherwise the result is invalid.
  for (const auto& r : root_->children)
    if (r->path == root) node = r.get();
  if (!node) return {};
  fs::path at = root;
  // Each level is read before looking up the next component by filename, so only the folders on
  // the way down are listed.
  for (const fs::path& part : dir.relative_path()) {
    if (part.empty()) continue;
    at /= part;
    read(node);
    auto& kids = node->children;
    const auto it = std::find_if(kids.begin(), kids.end(), [&](const auto& c) { return c->path.filename() == part; });
    if (it != kids.end()) {
      node = it->get();
      continue;
    }
    // A folder the listing leaves out, on the way to one asked for: taken in where its name
    // puts it.
    if (!fs::is_directory(at, ec)) return {};
    // The position comes from lower_bound with the listing's order, so the sort holds. For
    // example, "b" inserted among "a" and "c" goes to position 1.
    const size_t pos = static_cast<size_t>(std::lower_bound(kids.begin(), kids.end(), at, [](const auto& c, const fs::path& p) {
                                             return FileNameBefore(c->path, p);
                                           }) - kids.begin());
    beginInsertRows(indexOf(node), static_cast<int>(pos), static_cast<int>(pos));
    node = node->add(at, NameOf(at), pos);
    endInsertRows();
  }
  return indexOf(node);
}

fs::path FolderTreeModel::pathOf(const QModelIndex& index) const { return index.isValid() ? nodeOf(index)->path : fs::path(); }

void FolderTreeModel::forget(const QModelIndex& index) {
  Node* node = nodeOf(index);
  // The invisible root is never forgotten, so the drive roots stay.
  if (node == root_.get()) return;
  if (!node->children.empty()) {
    // The removal is announced before the children are destroyed, so views let go of indexes
    // pointing at them.
    beginRemoveRows(index, 0, static_cast<int>(node->children.size()) - 1);
    node->children.clear();
    endRemoveRows();
  }
  node->read = false;
}

QModelIndex FolderTreeModel::index(int row, int column, const QModelIndex& parent) const {
  const Node* p = nodeOf(parent);
  if (column != 0 || row < 0 || row >= static_cast<int>(p->children.size())) return {};
  return createIndex(row, 0, p->children[static_cast<size_t>(row)].get());
}

QModelIndex FolderTreeModel::parent(const QModelIndex& child) const {
  return child.isValid() ? indexOf(nodeOf(child)->parent) : QModelIndex();
}

int FolderTreeModel::rowCount(const QModelIndex& parent) const {
  // Only column 0 has children.
  if (parent.column() > 0) return 0;
  return static_cast<int>(nodeOf(parent)->children.size());
}

int FolderTreeModel::columnCount(const QModelIndex&) const { return 1; }

QVariant FolderTreeModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (role == Qt::DisplayRole) return nodeOf(index)->name;
  if (role == Qt::DecorationRole) return QApplication::style()->standardIcon(QStyle::SP_DirIcon);
  return {};
}

bool FolderTreeModel::hasChildren(const QModelIndex& parent) const {
  const Node* n = nodeOf(parent);
  // A folder not yet read may hold folders: it offers to open.
  return !n->read || !n->children.empty();
}

// This stays true until the folder is read, so the view calls fetchMore when it expands the
// folder.
bool FolderTreeModel::canFetchMore(const QModelIndex& parent) const { return !nodeOf(parent)->read; }

void FolderTreeModel::fetchMore(const QModelIndex& parent) { read(nodeOf(parent)); }

}  // namespace vm
