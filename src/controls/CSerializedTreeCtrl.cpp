/*
 * Shows a GroupTreeModel in a tree view and sends every editing command through that model. Around
 * changes that reset the model, it keeps the expanded nodes, the selected node and the scroll
 * position as raw node pointers. After the change it walks the new tree and matches nodes by
 * pointer; it never follows those pointers. While it restores the selection, quiet_ is set so that
 * applicationSelected is not emitted for it. Drag and drop is accepted only when the mime data
 * carries this widget's own address. The node is moved by the model in dropEvent, not by the view.
 */
#include "controls/CSerializedTreeCtrl.h"

#include "controls/Resources.h"
#include "controls/StoredText.h"

#include <QDrag>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace kestrova::gui {
namespace {

// The in-place label editor: at most GroupTree::MaxLabelLength characters.
class LabelDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        // Only a line-edit editor gets the length limit; any other editor is returned unchanged.
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->setMaxLength(int(GroupTree::MaxLabelLength));
        return editor;
    }
};

using Node = GroupTree::Node;

}  // namespace

// NoEditTriggers means labels open for editing only through the explicit edit() calls in
// renameSelected and finishNewGroup.
CSerializedTreeCtrl::CSerializedTreeCtrl(QWidget* parent) : QTreeView(parent), model_(new GroupTreeModel(this))
{
    setModel(model_);
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setItemDelegate(new LabelDelegate(this));
    loadIconStrip(nullptr);
    connect(model_, &GroupTreeModel::nodeRenamed, this, &CSerializedTreeCtrl::treeChanged);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { onCurrentChanged(current); });
    // selected_ follows selection changes, not current-index changes; viewState reads it and
    // compares it only as a pointer.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { selected_ = selectedNode(); });
    // A reset clears the selection without a word.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { selected_ = nullptr; });
}

bool CSerializedTreeCtrl::loadIconStrip(Reporter* reporter)
{
    // The strip counts as available when its position 0 gives a picture.
    hasIcons_ = !iconStripImage(0).isNull();
    if (hasIcons_)
        setIconSize(iconStripIconSize());
    else if (reporter)
        reporter->report({ImageListError, "Kestrova", MessageIcon::Error});
    // The model is told the outcome either way, so its items show no icons when the strip is
    // missing.
    model_->setIconsShown(hasIcons_);
    return hasIcons_;
}

// --- Tree text ---------------------------------------------------------------------------------

void CSerializedTreeCtrl::showTree(GroupTree* tree)
{
    model_->setTree(tree);
}

GroupTree::ReadResult CSerializedTreeCtrl::readTreeText(std::string_view text, Reporter* reporter)
{
    return model_->readTreeText(text, reporter);
}

void CSerializedTreeCtrl::clearTree()
{
    model_->clear();
}

// --- View state across resets ------------------------------------------------------------------

void CSerializedTreeCtrl::refresh()
{
    changeTree({});
}

void CSerializedTreeCtrl::changeTree(const std::function<void()>& change)
{
    const ViewState state = viewState();
    // The state is captured before the change because the change may remove nodes; afterwards the
    // saved pointers are only compared with the nodes that remain.
    model_->changeDirectly(change);
    restoreViewState(state, state.selected);
}

template <typename Change, typename Select>
auto CSerializedTreeCtrl::resettingKeepingState(Change&& change, Select&& select)
{
    const ViewState state = viewState();
    // The change's result goes to select, which picks the node to reselect: deleteSelected maps it
    // to the deleted group's parent, and wrapSelectedInNewGroup maps it to the wrapped
    // application.
    auto result = change();
    restoreViewState(state, select(result));
    return result;
}

CSerializedTreeCtrl::ViewState CSerializedTreeCtrl::viewState() const
{
    ViewState state;
    collectExpanded(QModelIndex(), state.expanded);
    state.selected = selected_;
    state.scroll = verticalScrollBar()->value();
    return state;
}

void CSerializedTreeCtrl::collectExpanded(const QModelIndex& parent, QSet<const Node*>& expanded) const
{
    for (int row = 0; row < model_->rowCount(parent); ++row) {
        const QModelIndex child = model_->index(row, 0, parent);
        if (isExpanded(child))
            expanded.insert(nodeOf(child));
        // The recursion also enters collapsed rows, so an expanded node under a collapsed parent
        // is remembered too.
        collectExpanded(child, expanded);
    }
}

void CSerializedTreeCtrl::restoreViewState(const ViewState& state, const Node* select)
{
    // quiet_ stops onCurrentChanged from announcing the node that setCurrentIndex reselects during
    // the restore.
    quiet_ = true;
    restoreExpansion(QModelIndex(), state, select);
    // The scroll value is set last because the scrollbar's range depends on which rows were
    // expanded just before.
    verticalScrollBar()->setValue(state.scroll);
    quiet_ = false;
}

void CSerializedTreeCtrl::restoreExpansion(const QModelIndex& parent, const ViewState& state, const Node* select)
{
    for (int row = 0; row < model_->rowCount(parent); ++row) {
        const QModelIndex child = model_->index(row, 0, parent);
        const Node* node = nodeOf(child);
        if (state.expanded.contains(node))
            setExpanded(child, true);
        // A selected node that no longer exists matches no row, so nothing is reselected.
        if (node == select)
            setCurrentIndex(child);
        restoreExpansion(child, state, select);
    }
}

void CSerializedTreeCtrl::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end)
{
    // A removed selected node leaves nothing selected (the view would pick a neighbour).
    const QModelIndex selected = selectedIndex();
    // The walk goes up from the selected row through its ancestors. If any of them lies among the
    // removed rows, the selection is inside the removed subtree. For example, removing rows 2 to 3
    // of the top level while a child of row 3 is selected clears the selection.
    for (QModelIndex above = selected; above.isValid(); above = above.parent()) {
        if (above.parent() == parent && above.row() >= start && above.row() <= end) {
            selectNode(nullptr);
            break;
        }
    }
    // The base class is called after the selection is cleared, so the view never moves the
    // selection to a neighbour of the removed rows.
    QTreeView::rowsAboutToBeRemoved(parent, start, end);
}

// --- Nodes and indexes -------------------------------------------------------------------------

QModelIndex CSerializedTreeCtrl::insertNode(const QModelIndex& parent, const QString& text, int image, Kind kind)
{
    // The text is converted to its stored form before it reaches the model; the model's node is
    // then mapped back to an index.
    return indexOf(model_->insert(nodeOf(parent), toStoredText(text), image, kind));
}

CSerializedTreeCtrl::Kind CSerializedTreeCtrl::kindOf(const QModelIndex& index) const
{
    const Node* node = nodeOf(index);
    // An index without a node counts as a group.
    return node ? node->kind : Kind::Group;
}

bool CSerializedTreeCtrl::isApplication(const QModelIndex& index) const
{
    const Node* node = nodeOf(index);
    return node && node->isApplication();
}

int CSerializedTreeCtrl::imageOf(const QModelIndex& index) const
{
    const Node* node = nodeOf(index);
    return node ? node->image : -1;
}

int CSerializedTreeCtrl::imageOf(const QString& name) const
{
    // With no tree shown, the result is -1, the same as for a name that is not found.
    const Node* node = shownTree() ? shownTree()->findByName(toStoredText(name)) : nullptr;
    return node ? node->image : -1;
}

QModelIndex CSerializedTreeCtrl::findIndex(const QString& name) const
{
    return shownTree() ? indexOf(shownTree()->findByName(toStoredText(name))) : QModelIndex();
}

QModelIndex CSerializedTreeCtrl::findApplicationIndex(const QString& name) const
{
    return shownTree() ? indexOf(shownTree()->findApplication(toStoredText(name))) : QModelIndex();
}

bool CSerializedTreeCtrl::selectByName(const QString& name)
{
    const QModelIndex index = findIndex(name);
    if (!index.isValid())
        return false;
    // This selection is not made quietly, so selecting an application by name emits
    // applicationSelected through onCurrentChanged.
    setCurrentIndex(index);
    scrollTo(index);
    return true;
}

void CSerializedTreeCtrl::selectNode(const Node* node)
{
    const QModelIndex index = indexOf(node);
    if (index.isValid()) {
        setCurrentIndex(index);
        scrollTo(index);
    } else {
        // Both the current index and the selection are cleared, so no row stays highlighted.
        setCurrentIndex(QModelIndex());
        clearSelection();
    }
}

void CSerializedTreeCtrl::selectQuietly(const Node* node)
{
    quiet_ = true;
    selectNode(node);
    quiet_ = false;
}

QModelIndex CSerializedTreeCtrl::selectedIndex() const
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? QModelIndex() : selected.first();
}

QString CSerializedTreeCtrl::groupPath(const Node& node)
{
    QStringList names;
    // The walk starts at the parent, so the node's own name is left out: an application under Mail
    // under Internet gives "Internet/Mail".
    for (const Node* group = node.parent; group; group = group->parent)
        names.prepend(fromStoredText(group->text));
    return names.join(QLatin1Char('/'));
}

QString CSerializedTreeCtrl::groupPathOf(const QString& applicationName) const
{
    const Node* node = shownTree() ? shownTree()->findApplication(toStoredText(applicationName)) : nullptr;
    return node ? groupPath(*node) : QString();
}

bool CSerializedTreeCtrl::removeApplication(const QString& name)
{
    return model_->removeApplication(toStoredText(name));
}

// --- Commands ----------------------------------------------------------------------------------

void CSerializedTreeCtrl::expandParentOf(const Node* node)
{
    const QModelIndex parent = indexOf(node ? node->parent : nullptr);
    if (parent.isValid())
        setExpanded(parent, true);
}

CSerializedTreeCtrl::Node* CSerializedTreeCtrl::finishNewGroup(Node* group)
{
    // A null group from the model leaves the view as it is and emits nothing.
    if (!group)
        return nullptr;
    // The group is selected quietly, its parent is expanded and the view scrolls to it before
    // edit(), so the editor opens on a visible row.
    selectQuietly(group);
    expandParentOf(group);
    scrollTo(indexOf(group));
    edit(indexOf(group));
    emit treeChanged();
    return group;
}

CSerializedTreeCtrl::Node* CSerializedTreeCtrl::addChildGroup()
{
    return finishNewGroup(model_->addChildGroup(selectedNode()));
}

CSerializedTreeCtrl::Node* CSerializedTreeCtrl::addSiblingGroup()
{
    return finishNewGroup(model_->addSiblingGroup(selectedNode()));
}

bool CSerializedTreeCtrl::renameSelected()
{
    const QModelIndex index = selectedIndex();
    // Applications are renamed only when renameAnyNode_ is set; groups can always be renamed.
    if (!index.isValid() || (!renameAnyNode_ && isApplication(index)))
        return false;
    edit(index);
    return true;
}

void CSerializedTreeCtrl::onCurrentChanged(const QModelIndex& current)
{
    if (quiet_)
        return;
    const Node* node = nodeOf(current);
    if (node && node->isApplication())
        emit applicationSelected(fromStoredText(node->text));
}

bool CSerializedTreeCtrl::deleteSelected(const std::function<bool(const QString&)>& confirm, Reporter& reporter)
{
    Node* node = selectedNode();
    if (!shownTree() || !node)
        return false;
    if (node->isApplication())
        return model_->deleteNode(node, reporter);  // refused, with its message
    if (!confirm(fromStoredText(GroupTree::deleteGroupQuestion(node->text, model_->translateFunction()))))
        return false;
    // The parent is saved before the deletion because the node itself is gone afterwards; the
    // parent then becomes the node to select after the reset.
    const Node* parent = node->parent;
    // treeChanged is emitted only when the model reports that the deletion succeeded.
    if (!resettingKeepingState([&] { return model_->deleteNode(node, reporter); }, [&](bool) { return parent; }))
        return false;
    emit treeChanged();
    return true;
}

GroupTree::MoveResult CSerializedTreeCtrl::moveSelectedToGroup(const QString& groupName, Reporter& reporter)
{
    Node* node = selectedNode();
    const GroupTree::MoveResult result = model_->moveToGroup(node, toStoredText(groupName), reporter);
    if (result == GroupTree::MoveResult::Moved) {
        // Only a completed move reselects the node quietly, expands its new parent and scrolls to
        // it.
        selectQuietly(node);
        expandParentOf(node);
        scrollTo(indexOf(node));
        emit treeChanged();
    }
    return result;
}

CSerializedTreeCtrl::Node* CSerializedTreeCtrl::wrapSelectedInNewGroup()
{
    Node* selected = selectedNode();
    // Only a selected application can be wrapped; anything else returns null.
    if (!selected || !selected->isApplication())
        return nullptr;
    // The selection is restored to the application the model returns, inside its new group.
    Node* application = resettingKeepingState([&] { return model_->wrapInNewGroup(selected); },
                                              [](Node* wrapped) { return wrapped; });
    expandParentOf(application);
    emit treeChanged();
    return application;
}

bool CSerializedTreeCtrl::setSelectedIconFromChooser(int chooserPosition)
{
    Node* node = selectedNode();
    if (!node)
        return false;
    // The model converts the chooser position, which counts from 1, into a strip position.
    model_->setIconFromChooser(*node, chooserPosition);
    emit treeChanged();
    return true;
}

// --- Drag and drop -----------------------------------------------------------------------------

void CSerializedTreeCtrl::setDragAndDropEnabled(bool enabled)
{
    setDragEnabled(enabled);
    setAcceptDrops(enabled);
    // The viewport, where drops actually arrive, must accept drops as well as the widget itself.
    viewport()->setAcceptDrops(enabled);
    setDropIndicatorShown(enabled);
    setDragDropMode(enabled ? QAbstractItemView::InternalMove : QAbstractItemView::NoDragDrop);
}

CSerializedTreeCtrl::Node* CSerializedTreeCtrl::dropTarget(const QPoint& position) const
{
    return nodeOf(indexAt(position));
}

QMimeData* CSerializedTreeCtrl::dragMimeData() const
{
    auto* data = new QMimeData();
    // The payload is this widget's address as a decimal number, so isOwnDrag accepts drags only
    // from this same widget instance.
    data->setData(QString::fromLatin1(DragFormat), QByteArray::number(reinterpret_cast<quintptr>(this)));
    return data;
}

bool CSerializedTreeCtrl::isOwnDrag(const QMimeData* data) const
{
    return data && data->data(QString::fromLatin1(DragFormat)) == QByteArray::number(reinterpret_cast<quintptr>(this));
}

void CSerializedTreeCtrl::startDrag(Qt::DropActions)
{
    // The view's own drag would remove the dragged rows after a move; here the model moves the
    // node in dropEvent.
    const QModelIndex index = selectedIndex();
    if (!index.isValid())
        return;
    // The drag picture is a grab of the row's rectangle; the hot spot keeps the cursor at the same
    // offset within the row where the drag started.
    auto* drag = new QDrag(this);
    drag->setMimeData(dragMimeData());
    const QRect rect = visualRect(index);
    drag->setPixmap(viewport()->grab(rect));
    drag->setHotSpot(viewport()->mapFromGlobal(QCursor::pos()) - rect.topLeft());
    drag->exec(Qt::MoveAction);
}

void CSerializedTreeCtrl::dragMoveEvent(QDragMoveEvent* event)
{
    // The base handler runs first for auto-scrolling and the drop indicator; the accept or ignore
    // that follows overrides its decision.
    QTreeView::dragMoveEvent(event);  // scrolling and the drop highlight
    if (isOwnDrag(event->mimeData()) && shownTree() &&
        shownTree()->canMove(selectedNode(), dropTarget(event->position().toPoint())))
        event->acceptProposedAction();
    else
        event->ignore();
}

void CSerializedTreeCtrl::dropEvent(QDropEvent* event)
{
    Node* node = selectedNode();
    Node* target = dropTarget(event->position().toPoint());
    // A null target stands for the top level and is allowed; only a missing dragged node, a
    // missing tree or a foreign drag is refused.
    if (!isOwnDrag(event->mimeData()) || !shownTree() || !node) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // If the model refuses the move, the selection and expansion stay as they were and no
    // treeChanged is emitted.
    if (!model_->moveNode(node, target))
        return;
    selectQuietly(node);
    // The target group is expanded so the dropped node is visible; for the top level the index is
    // invalid and nothing is expanded.
    if (const QModelIndex targetIndex = indexOf(target); targetIndex.isValid())
        setExpanded(targetIndex, true);
    emit treeChanged();
}

}  // namespace kestrova::gui
