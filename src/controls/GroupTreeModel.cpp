/*
 * Exposes a GroupTree as a one-column Qt item model whose indexes carry their node as internal
 * pointer, and passes every change through that tree inside the matching Qt signals. A node's row
 * is found by looking it up among its parent's children, with a null node standing for the tree's
 * root, which has no index of its own. Single inserts, moves and removals are announced row by row
 * through appending, moving and removeApplication; wider changes run inside resetting or
 * changeDirectly. Requests the tree would refuse are checked first, so no signal announces a
 * change that does not happen.
 */
#include "controls/GroupTreeModel.h"

#include "controls/Resources.h"
#include "controls/StoredText.h"

#include <QIcon>

#include <algorithm>

namespace kestrova::gui {

GroupTreeModel::GroupTreeModel(QObject* parent) : QAbstractItemModel(parent) {}

void GroupTreeModel::setTree(GroupTree* tree)
{
    // A reset makes views drop every index they hold into the old tree.
    beginResetModel();
    tree_ = tree;
    endResetModel();
}

void GroupTreeModel::setIconsShown(bool shown)
{
    // An unchanged setting sends no signals, since the signal sweep below visits every node.
    if (iconsShown_ == shown)
        return;
    iconsShown_ = shown;
    emitIconsChanged(QModelIndex());
}

void GroupTreeModel::emitIconsChanged(const QModelIndex& parent)
{
    // Announces each level's rows in one dataChanged, then recurses into every row: a root with 3
    // groups of 2 children each emits 1 + 3 signals, plus one call per child that returns at once
    // because it has no rows.
    const int rows = rowCount(parent);
    if (rows == 0)
        return;
    emit dataChanged(index(0, 0, parent), index(rows - 1, 0, parent), {Qt::DecorationRole});
    for (int row = 0; row < rows; ++row)
        emitIconsChanged(index(row, 0, parent));
}

// --- Indexes -----------------------------------------------------------------------------------

const std::vector<std::unique_ptr<GroupTree::Node>>& GroupTreeModel::childrenOf(const Node* node) const
{
    // Null stands for the root, whose children are the top-level rows.
    return node ? node->children : tree_->root().children;
}

int GroupTreeModel::rowOf(const Node& node) const
{
    const auto& siblings = childrenOf(node.parent);
    // A linear search over the siblings; `node` must be a child of its own parent, or the result
    // is the sibling count.
    const auto found = std::find_if(siblings.begin(), siblings.end(),
                                    [&node](const auto& sibling) { return sibling.get() == &node; });
    return int(found - siblings.begin());
}

GroupTreeModel::Node* GroupTreeModel::nodeOf(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<Node*>(index.internalPointer()) : nullptr;
}

QModelIndex GroupTreeModel::indexOf(const Node* node) const
{
    // The root is the invisible parent of the top level, so it maps to the invalid index, as Qt
    // expects.
    if (!tree_ || !node || node == &tree_->root())
        return QModelIndex();
    return createIndex(rowOf(*node), 0, const_cast<Node*>(node));
}

QModelIndex GroupTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (!tree_ || column != 0 || row < 0)
        return QModelIndex();
    const auto& children = childrenOf(nodeOf(parent));
    if (row >= int(children.size()))
        return QModelIndex();
    return createIndex(row, 0, children[std::size_t(row)].get());
}

QModelIndex GroupTreeModel::parent(const QModelIndex& child) const
{
    const Node* node = nodeOf(child);
    return node ? indexOf(node->parent) : QModelIndex();
}

int GroupTreeModel::rowCount(const QModelIndex& parent) const
{
    // By Qt convention only column-0 indexes have children.
    if (!tree_ || parent.column() > 0)
        return 0;
    return int(childrenOf(nodeOf(parent)).size());
}

int GroupTreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant GroupTreeModel::data(const QModelIndex& index, int role) const
{
    const Node* node = nodeOf(index);
    if (!node)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    // Node text is stored bytes; fromStoredText decodes UTF-8, or Windows-1252 when it is not
    // valid UTF-8.
    case Qt::EditRole: return fromStoredText(node->text);
    case Qt::DecorationRole: return iconsShown_ ? iconStripIcon(node->image) : QIcon();
    case KindRole: return int(node->kind);
    default: return {};
    }
}

bool GroupTreeModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    Node* node = nodeOf(index);
    if (!node || role != Qt::EditRole)
        return false;
    // The limit counts QString characters before encoding, so the stored bytes may be longer than
    // MaxLabelLength.
    const std::string text = toStoredText(value.toString().left(int(GroupTree::MaxLabelLength)));
    // Writing the same name succeeds without signals, so nodeRenamed fires only on a real change.
    if (text == node->text)
        return true;
    GroupTree::rename(*node, text);
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    emit nodeRenamed(index);
    return true;
}

Qt::ItemFlags GroupTreeModel::flags(const QModelIndex& index) const
{
    const Node* node = nodeOf(index);
    if (!node)
        return Qt::ItemIsDropEnabled;  // the empty area: the top level
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled;
    // An application is a leaf: nothing can be dropped onto it.
    if (!node->isApplication())
        flags |= Qt::ItemIsDropEnabled;
    return flags;
}

QStringList GroupTreeModel::mimeTypes() const
{
    return {QString::fromLatin1(DragFormat)};
}

Qt::DropActions GroupTreeModel::supportedDropActions() const
{
    return Qt::MoveAction;
}

// --- Changes -----------------------------------------------------------------------------------

template <typename Change>
auto GroupTreeModel::resetting(Change&& change)
{
    beginResetModel();
    // The change runs between the reset signals, so its result is kept and returned after
    // endResetModel.
    auto result = change();
    endResetModel();
    return result;
}

template <typename Insertion>
GroupTreeModel::Node* GroupTreeModel::appending(Node* parent, Insertion&& insertion)
{
    // The root is mapped to null so that indexOf gives the invalid top-level index.
    if (parent == &tree_->root())
        parent = nullptr;
    // The new node goes last, so its row is the current child count.
    const int row = int(childrenOf(parent).size());
    beginInsertRows(indexOf(parent), row, row);
    Node* inserted = insertion();
    endInsertRows();
    return inserted;
}

template <typename Move>
auto GroupTreeModel::moving(Node& node, Node* target, Move&& move)
{
    if (target == &tree_->root())
        target = nullptr;
    const QModelIndex from = indexOf(node.parent);
    const int row = rowOf(node);
    // Moving the last child to the end of its own parent changes nothing a view shows, and Qt
    // refuses to announce it.
    const bool announced = beginMoveRows(from, row, row, indexOf(target), int(childrenOf(target).size()));
    auto result = move();
    // endMoveRows may only follow a beginMoveRows that returned true.
    if (announced)
        endMoveRows();
    return result;
}

GroupTree::ReadResult GroupTreeModel::readTreeText(std::string_view text, Reporter* reporter)
{
    // Without a tree there is nothing to read into, and reading counts as done.
    if (!tree_)
        return GroupTree::ReadResult::Ok;
    return resetting([&] { return tree_->readTreeText(text, reporter, translate_); });
}

void GroupTreeModel::clear()
{
    if (tree_)
        resetting([this] { tree_->clear(); return true; });
}

void GroupTreeModel::changeDirectly(const std::function<void()>& change)
{
    beginResetModel();
    // A null change is allowed: reload uses it to reset views without altering the tree.
    if (change)
        change();
    endResetModel();
}

void GroupTreeModel::reload()
{
    changeDirectly({});
}

GroupTreeModel::Node* GroupTreeModel::insert(Node* parent, std::string text, int image, Kind kind)
{
    if (!tree_)
        return nullptr;
    return appending(parent, [&] { return &tree_->insert(parent, std::move(text), image, kind); });
}

GroupTreeModel::Node* GroupTreeModel::addChildGroup(Node* selected)
{
    // No group goes under an application (GroupTree's rule, checked first to announce nothing).
    if (!tree_ || (selected && selected->isApplication()))
        return nullptr;
    return appending(selected, [&] { return tree_->addChildGroup(selected, translate_); });
}

GroupTreeModel::Node* GroupTreeModel::addSiblingGroup(Node* selected)
{
    if (!tree_ || (selected && selected->isApplication()))
        return nullptr;
    // A sibling lands under the selected node's parent, or at the top level when nothing is
    // selected.
    return appending(selected ? selected->parent : nullptr, [&] { return tree_->addSiblingGroup(selected, translate_); });
}

bool GroupTreeModel::deleteNode(Node* node, Reporter& reporter)
{
    if (!tree_ || !node)
        return false;
    if (node->isApplication())
        return tree_->deleteNode(node, reporter, translate_);  // refused with its message, nothing changes
    return resetting([&] { return tree_->deleteNode(node, reporter, translate_); });
}

GroupTree::MoveResult GroupTreeModel::moveToGroup(Node* node, const std::string& groupName, Reporter& reporter)
{
    if (!tree_)
        return GroupTree::MoveResult::Unchanged;
    // The target as GroupTree::moveToGroup finds it; without a move the tree reports or stays.
    Node* target = groupName == GroupTree::RootMarker ? &tree_->root() : tree_->findByName(groupName);
    // A move the tree would refuse still goes to GroupTree::moveToGroup, so it can report its
    // message, but with no move signals.
    if (!node || !target || target->isApplication() || !tree_->canMove(node, target))
        return tree_->moveToGroup(node, groupName, reporter, translate_);
    return moving(*node, target, [&] { return tree_->moveToGroup(node, groupName, reporter, translate_); });
}

GroupTreeModel::Node* GroupTreeModel::moveNode(Node* node, Node* target)
{
    // canMove is checked before beginMoveRows, since a refused move must not be announced.
    if (!tree_ || !tree_->canMove(node, target))
        return nullptr;
    return moving(*node, target, [&] { return tree_->moveNode(node, target); });
}

GroupTreeModel::Node* GroupTreeModel::wrapInNewGroup(Node* application)
{
    if (!tree_ || !application || !application->isApplication())
        return nullptr;
    return resetting([&] { return tree_->wrapInNewGroup(application, translate_); });
}

bool GroupTreeModel::removeApplication(const std::string& name)
{
    const Node* application = tree_ ? tree_->findApplication(name) : nullptr;
    if (!application)
        return false;
    // The index is taken before removal, while the node still has its row.
    const QModelIndex removed = indexOf(application);
    beginRemoveRows(removed.parent(), removed.row(), removed.row());
    tree_->removeApplication(name);
    endRemoveRows();
    return true;
}

void GroupTreeModel::setIconFromChooser(Node& node, int chooserPosition)
{
    GroupTree::setIconFromChooser(node, chooserPosition);
    const QModelIndex changed = indexOf(&node);
    // Only the decoration changes, so only that role is announced.
    emit dataChanged(changed, changed, {Qt::DecorationRole});
}

}  // namespace kestrova::gui
