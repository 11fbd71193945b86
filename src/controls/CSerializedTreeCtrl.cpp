#include "controls/CSerializedTreeCtrl.h"

#include "controls/Resources.h"
#include "controls/StoredText.h"

#include <QDrag>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollBar>
#include <QSet>
#include <QStyledItemDelegate>

namespace kestrova::gui {
namespace {

constexpr int NodeRole = Qt::UserRole + 1;

// The in-place label editor: at most GroupTree::MaxLabelLength characters.
class LabelDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->setMaxLength(int(GroupTree::MaxLabelLength));
        return editor;
    }
};

using Node = GroupTree::Node;

}  // namespace

CSerializedTreeCtrl::CSerializedTreeCtrl(QWidget* parent) : QTreeWidget(parent)
{
    setColumnCount(1);
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setItemDelegate(new LabelDelegate(this));
    loadIconStrip(nullptr);
    connect(this, &QTreeWidget::itemChanged, this, &CSerializedTreeCtrl::onItemChanged);
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) { onCurrentItemChanged(current); });
}

bool CSerializedTreeCtrl::loadIconStrip(Reporter* reporter)
{
    hasIcons_ = !iconStripImage(0).isNull();
    if (hasIcons_)
        setIconSize(iconStripIconSize());
    else if (reporter)
        reporter->report({ImageListError, "Kestrova", MessageIcon::Error});
    rebuild(selectedNode());
    return hasIcons_;
}

// --- Tree text ---------------------------------------------------------------------------------

void CSerializedTreeCtrl::showTree(GroupTree* tree)
{
    tree_ = tree;
    rebuild(nullptr, false);
}

GroupTree::ReadResult CSerializedTreeCtrl::readTreeText(std::string_view text, Reporter* reporter)
{
    if (!tree_)
        return GroupTree::ReadResult::Ok;
    const GroupTree::ReadResult result = tree_->readTreeText(text, reporter, translate_);
    rebuild(nullptr, false);
    return result;
}

void CSerializedTreeCtrl::clearTree()
{
    if (tree_)
        tree_->clear();
    rebuild(nullptr, false);
}

// --- Items -------------------------------------------------------------------------------------

void CSerializedTreeCtrl::refresh()
{
    rebuild(selectedNode());
}

void CSerializedTreeCtrl::rebuild(const Node* select, bool keepState)
{
    // The remembered nodes are only compared, never followed: some may be gone from the model.
    QSet<const Node*> expanded;
    if (keepState) {
        for (auto it = items_.cbegin(); it != items_.cend(); ++it) {
            if (it.value()->isExpanded())
                expanded.insert(it.key());
        }
    }
    const int scroll = verticalScrollBar()->value();

    rebuilding_ = true;
    clear();
    items_.clear();
    if (tree_)
        addItems(nullptr, tree_->root());
    for (auto it = items_.cbegin(); it != items_.cend(); ++it) {
        if (expanded.contains(it.key()))
            it.value()->setExpanded(true);
    }
    if (QTreeWidgetItem* item = itemOf(select))
        setCurrentItem(item);
    if (keepState)
        verticalScrollBar()->setValue(scroll);
    rebuilding_ = false;
}

QTreeWidgetItem* CSerializedTreeCtrl::addItem(QTreeWidgetItem* parentItem, const Node& node)
{
    auto* item = new QTreeWidgetItem();
    applyItemLook(item, node);
    if (parentItem)
        parentItem->addChild(item);
    else
        addTopLevelItem(item);
    items_.insert(&node, item);
    return item;
}

void CSerializedTreeCtrl::addItems(QTreeWidgetItem* parentItem, const Node& parent)
{
    for (const auto& child : parent.children)
        addItems(addItem(parentItem, *child), *child);
}

void CSerializedTreeCtrl::applyItemLook(QTreeWidgetItem* item, const Node& node) const
{
    item->setText(0, fromStoredText(node.text));
    item->setIcon(0, hasIcons_ ? iconStripIcon(node.image) : QIcon());
    item->setData(0, NodeRole, QVariant::fromValue(reinterpret_cast<quintptr>(&node)));
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled;
    if (!node.isApplication())
        flags |= Qt::ItemIsDropEnabled;
    item->setFlags(flags);
}

QTreeWidgetItem* CSerializedTreeCtrl::insertNode(QTreeWidgetItem* parent, const QString& text, int image, Kind kind)
{
    if (!tree_)
        return nullptr;
    Node* parentNode = nodeOf(parent);
    Node& node = tree_->insert(parentNode, toStoredText(text), image, kind);
    rebuilding_ = true;
    QTreeWidgetItem* item = addItem(itemOf(parentNode), node);
    rebuilding_ = false;
    return item;
}

CSerializedTreeCtrl::Node* CSerializedTreeCtrl::nodeOf(const QTreeWidgetItem* item) const
{
    if (!item)
        return nullptr;
    return reinterpret_cast<Node*>(item->data(0, NodeRole).value<quintptr>());
}

QTreeWidgetItem* CSerializedTreeCtrl::itemOf(const Node* node) const
{
    return node ? items_.value(node, nullptr) : nullptr;
}

CSerializedTreeCtrl::Kind CSerializedTreeCtrl::kindOf(const QTreeWidgetItem* item) const
{
    const Node* node = nodeOf(item);
    return node ? node->kind : Kind::Group;
}

bool CSerializedTreeCtrl::isApplication(const QTreeWidgetItem* item) const
{
    const Node* node = nodeOf(item);
    return node && node->isApplication();
}

int CSerializedTreeCtrl::imageOf(const QTreeWidgetItem* item) const
{
    const Node* node = nodeOf(item);
    return node ? node->image : -1;
}

const CSerializedTreeCtrl::Node* CSerializedTreeCtrl::nodeNamed(const QString& name) const
{
    return tree_ ? tree_->findByName(toStoredText(name)) : nullptr;
}

const CSerializedTreeCtrl::Node* CSerializedTreeCtrl::applicationNamed(const QString& name) const
{
    return tree_ ? tree_->findApplication(toStoredText(name)) : nullptr;
}

int CSerializedTreeCtrl::imageOf(const QString& name) const
{
    const Node* node = nodeNamed(name);
    return node ? node->image : -1;
}

QTreeWidgetItem* CSerializedTreeCtrl::findItem(const QString& name) const
{
    return itemOf(nodeNamed(name));
}

QTreeWidgetItem* CSerializedTreeCtrl::findApplicationItem(const QString& name) const
{
    return itemOf(applicationNamed(name));
}

bool CSerializedTreeCtrl::selectByName(const QString& name)
{
    QTreeWidgetItem* item = findItem(name);
    if (!item)
        return false;
    setCurrentItem(item);
    scrollToItem(item);
    return true;
}

void CSerializedTreeCtrl::selectNode(const Node* node)
{
    if (QTreeWidgetItem* item = itemOf(node)) {
        setCurrentItem(item);
        scrollToItem(item);
    } else {
        setCurrentItem(nullptr);
        clearSelection();
    }
}

QTreeWidgetItem* CSerializedTreeCtrl::selectedItem() const
{
    const QList<QTreeWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

CSerializedTreeCtrl::Node* CSerializedTreeCtrl::selectedNode() const
{
    return nodeOf(selectedItem());
}

QString CSerializedTreeCtrl::groupPath(const Node& node)
{
    QStringList names;
    for (const Node* group = node.parent; group; group = group->parent)
        names.prepend(fromStoredText(group->text));
    return names.join(QLatin1Char('/'));
}

QString CSerializedTreeCtrl::groupPathOf(const QString& applicationName) const
{
    const Node* node = applicationNamed(applicationName);
    return node ? groupPath(*node) : QString();
}

bool CSerializedTreeCtrl::removeApplication(const QString& name)
{
    const Node* selected = selectedNode();
    const QTreeWidgetItem* removedItem = findApplicationItem(name);
    if (!tree_ || !tree_->removeApplication(toStoredText(name)))
        return false;
    rebuild(removedItem && nodeOf(removedItem) == selected ? nullptr : selected);
    return true;
}

// --- Commands ----------------------------------------------------------------------------------

CSerializedTreeCtrl::Node* CSerializedTreeCtrl::finishNewGroup(Node* group)
{
    if (!group)
        return nullptr;
    rebuild(group);
    QTreeWidgetItem* item = itemOf(group);
    if (item->parent())
        item->parent()->setExpanded(true);
    scrollToItem(item);
    editItem(item, 0);
    emit treeChanged();
    return group;
}

CSerializedTreeCtrl::Node* CSerializedTreeCtrl::addChildGroup()
{
    return tree_ ? finishNewGroup(tree_->addChildGroup(selectedNode(), translate_)) : nullptr;
}

CSerializedTreeCtrl::Node* CSerializedTreeCtrl::addSiblingGroup()
{
    return tree_ ? finishNewGroup(tree_->addSiblingGroup(selectedNode(), translate_)) : nullptr;
}

bool CSerializedTreeCtrl::renameSelected()
{
    QTreeWidgetItem* item = selectedItem();
    if (!item || (!renameAnyNode_ && isApplication(item)))
        return false;
    editItem(item, 0);
    return true;
}

void CSerializedTreeCtrl::onItemChanged(QTreeWidgetItem* item, int column)
{
    if (rebuilding_ || column != 0)
        return;
    Node* node = nodeOf(item);
    if (!node || item->text(0) == fromStoredText(node->text))
        return;
    GroupTree::rename(*node, toStoredText(item->text(0)));
    emit treeChanged();
}

void CSerializedTreeCtrl::onCurrentItemChanged(QTreeWidgetItem* current)
{
    if (rebuilding_)
        return;
    const Node* node = nodeOf(current);
    if (node && node->isApplication())
        emit applicationSelected(fromStoredText(node->text));
}

bool CSerializedTreeCtrl::deleteSelected(const std::function<bool(const QString&)>& confirm, Reporter& reporter)
{
    Node* node = selectedNode();
    if (!tree_ || !node)
        return false;
    if (!node->isApplication() && !confirm(fromStoredText(GroupTree::deleteGroupQuestion(node->text, translate_))))
        return false;
    const Node* parent = node->parent;
    if (!tree_->deleteNode(node, reporter, translate_))
        return false;
    rebuild(parent);
    emit treeChanged();
    return true;
}

GroupTree::MoveResult CSerializedTreeCtrl::moveSelectedToGroup(const QString& groupName, Reporter& reporter)
{
    if (!tree_)
        return GroupTree::MoveResult::Unchanged;
    Node* node = selectedNode();
    const GroupTree::MoveResult result = tree_->moveToGroup(node, toStoredText(groupName), reporter, translate_);
    if (result == GroupTree::MoveResult::Moved) {
        rebuild(node);
        if (QTreeWidgetItem* parentItem = itemOf(node->parent))
            parentItem->setExpanded(true);
        scrollToItem(itemOf(node));
        emit treeChanged();
    }
    return result;
}

CSerializedTreeCtrl::Node* CSerializedTreeCtrl::wrapSelectedInNewGroup()
{
    Node* application = tree_ ? tree_->wrapInNewGroup(selectedNode(), translate_) : nullptr;
    if (!application)
        return nullptr;
    rebuild(application);
    if (QTreeWidgetItem* parentItem = itemOf(application->parent))
        parentItem->setExpanded(true);
    emit treeChanged();
    return application;
}

bool CSerializedTreeCtrl::setSelectedIconFromChooser(int chooserPosition)
{
    Node* node = selectedNode();
    if (!node)
        return false;
    GroupTree::setIconFromChooser(*node, chooserPosition);
    rebuilding_ = true;
    applyItemLook(itemOf(node), *node);
    rebuilding_ = false;
    emit treeChanged();
    return true;
}

// --- Drag and drop -----------------------------------------------------------------------------

void CSerializedTreeCtrl::setDragAndDropEnabled(bool enabled)
{
    setDragEnabled(enabled);
    setAcceptDrops(enabled);
    viewport()->setAcceptDrops(enabled);
    setDropIndicatorShown(enabled);
    setDragDropMode(enabled ? QAbstractItemView::InternalMove : QAbstractItemView::NoDragDrop);
}

CSerializedTreeCtrl::Node* CSerializedTreeCtrl::dropTarget(const QPoint& position) const
{
    return nodeOf(itemAt(position));
}

QMimeData* CSerializedTreeCtrl::dragMimeData() const
{
    auto* data = new QMimeData();
    data->setData(QString::fromLatin1(DragFormat), QByteArray::number(reinterpret_cast<quintptr>(this)));
    return data;
}

QStringList CSerializedTreeCtrl::mimeTypes() const
{
    return {QString::fromLatin1(DragFormat)};
}

bool CSerializedTreeCtrl::isOwnDrag(const QMimeData* data) const
{
    return data && data->data(QString::fromLatin1(DragFormat)) == QByteArray::number(reinterpret_cast<quintptr>(this));
}

void CSerializedTreeCtrl::startDrag(Qt::DropActions)
{
    // The view's own drag would remove the dragged rows after a move; here the model moves the
    // node in dropEvent and the items are rebuilt from it.
    QTreeWidgetItem* item = selectedItem();
    if (!item)
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(dragMimeData());
    const QRect rect = visualItemRect(item);
    drag->setPixmap(viewport()->grab(rect));
    drag->setHotSpot(viewport()->mapFromGlobal(QCursor::pos()) - rect.topLeft());
    drag->exec(Qt::MoveAction);
}

void CSerializedTreeCtrl::dragMoveEvent(QDragMoveEvent* event)
{
    QTreeWidget::dragMoveEvent(event);  // scrolling and the drop highlight
    if (isOwnDrag(event->mimeData()) && tree_ && tree_->canMove(selectedNode(), dropTarget(event->position().toPoint())))
        event->acceptProposedAction();
    else
        event->ignore();
}

void CSerializedTreeCtrl::dropEvent(QDropEvent* event)
{
    Node* node = selectedNode();
    Node* target = dropTarget(event->position().toPoint());
    if (!isOwnDrag(event->mimeData()) || !tree_ || !node) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    if (!tree_->moveNode(node, target))
        return;
    rebuild(node);
    if (QTreeWidgetItem* targetItem = itemOf(target))
        targetItem->setExpanded(true);
    emit treeChanged();
}

}  // namespace kestrova::gui
