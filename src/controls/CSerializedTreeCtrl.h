#pragma once

#include "controls/GroupTreeModel.h"
#include "repository/GroupTree.h"
#include "repository/MessageText.h"
#include "repository/Reporter.h"

#include <QSet>
#include <QString>
#include <QTreeView>

#include <functional>
#include <string>
#include <string_view>

namespace kestrova::gui {

// The tree of groups and applications, as the main window and the repository editor show it.
//
// The widget is a view over a GroupTreeModel of its own, which shows a GroupTree the widget does
// not own (the open repository's tree, or the repository editor's working copy) and holds the
// truth: every command goes through the model, which announces its changes, and the view keeps
// its selection, expansion and scrolling across them. The node's image is a position in the icon
// strip. Without a tree it shows nothing and its commands do nothing.
class CSerializedTreeCtrl : public QTreeView {
    Q_OBJECT

public:
    using Node = GroupTree::Node;
    using Kind = GroupTree::Kind;

    static constexpr const char* ImageListError = "Cannot initialize Image List: Not enough memory!";
    static constexpr const char* DragFormat = GroupTreeModel::DragFormat;

    explicit CSerializedTreeCtrl(QWidget* parent = nullptr);

    // Shows `tree` (null: nothing), which must outlive the widget or be replaced before it goes.
    void showTree(GroupTree* tree);
    GroupTree* shownTree() const { return model_->tree(); }
    // The item model over the shown tree; changes made through it keep the view right.
    GroupTreeModel* groupModel() const { return model_; }

    // Translation of the texts the tree makes ("New Group", its messages).
    void setTranslate(TranslateFunction translate) { model_->setTranslate(std::move(translate)); }

    // Gives the items the icons of the icon strip. When the strip cannot be had, reports
    // "Cannot initialize Image List: Not enough memory!" (caption "Kestrova") and the tree runs
    // without icons. The constructor does this silently.
    bool loadIconStrip(Reporter* reporter = nullptr);
    bool hasIcons() const { return hasIcons_; }

    // --- The tree text of the shown tree ---------------------------------------------------------
    std::string writeTreeText() const { return shownTree() ? shownTree()->writeTreeText() : std::string(); }
    // Rebuilds the shown tree from a text form; a line without "<_IMAGE/>" stops the reading with
    // "Tree Serialize error, Image field not found" (caption "Error") to `reporter`.
    GroupTree::ReadResult readTreeText(std::string_view text, Reporter* reporter = nullptr);
    void clearTree();

    // --- Nodes and indexes -------------------------------------------------------------------
    // Appends a node as last child of `parent` (the top level when invalid) and returns its index.
    QModelIndex insertNode(const QModelIndex& parent, const QString& text, int image, Kind kind);

    Node* nodeOf(const QModelIndex& index) const { return model_->nodeOf(index); }
    QModelIndex indexOf(const Node* node) const { return model_->indexOf(node); }
    Kind kindOf(const QModelIndex& index) const;
    bool isApplication(const QModelIndex& index) const;
    // The strip position of a node's icon; -1 for no node.
    int imageOf(const QModelIndex& index) const;
    // The strip position of the icon of the first node (pre-order, either kind) named `name`; -1
    // when there is none. The favourites take their icons from here.
    int imageOf(const QString& name) const;

    // The first node in pre-order with this text, of either kind; invalid when none.
    QModelIndex findIndex(const QString& name) const;
    // The first application in pre-order with this text; invalid when none.
    QModelIndex findApplicationIndex(const QString& name) const;
    // Selects (and scrolls to) the first node with this text; false when there is none.
    bool selectByName(const QString& name);
    void selectNode(const Node* node);

    Node* selectedNode() const { return nodeOf(selectedIndex()); }
    QModelIndex selectedIndex() const;

    // The path of the group that holds `node`: the group names from the top level down to its
    // parent, joined by "/" ("Internet/Mail"); empty for a top-level node.
    static QString groupPath(const Node& node);
    // The group path of the first application named `applicationName`; empty when there is none.
    QString groupPathOf(const QString& applicationName) const;

    // Removes the first application node named `name`; true when one was removed.
    bool removeApplication(const QString& name);

    // --- Commands of the tree ------------------------------------------------------------------
    // Adds "New Group" under the selected group (nothing for a selected application), or at the
    // top level when nothing is selected; selects it and opens its label for editing.
    Node* addChildGroup();
    // The same under the parent of the selected node.
    Node* addSiblingGroup();
    // Opens in-place editing of the selected node's label: groups only, unless renameAnyNode.
    bool renameSelected();
    // The repository editor lets a click on a selected label rename any node.
    void setRenameAnyNode(bool any) { renameAnyNode_ = any; }
    // Deletes the selected group after `confirm` (given the question "Do you want really to
    // delete '<name>' group?") does not say no; its applications go to its parent. For an
    // application, "Delete applications from main window." goes to `reporter`.
    bool deleteSelected(const std::function<bool(const QString& question)>& confirm, Reporter& reporter);
    // Moves the selected node to the group named `groupName` (GroupTree::RootMarker: the top
    // level); reports "Group item not found." when there is no such group.
    GroupTree::MoveResult moveSelectedToGroup(const QString& groupName, Reporter& reporter);
    // Puts the selected application into a new group "New Group" in its place.
    Node* wrapSelectedInNewGroup();
    // Gives the selected node the icon chosen in the icon chooser (positions count from 1).
    bool setSelectedIconFromChooser(int chooserPosition);

    // Drag and drop of nodes onto groups (and the empty area: the top level).
    void setDragAndDropEnabled(bool enabled);

    // Runs `change`, which changes the shown tree directly (nodes may go), and shows the result,
    // keeping selection, expansion and scrolling of the nodes that stay.
    void changeTree(const std::function<void()>& change);
    // Shows changes already made to the shown tree directly, keeping selection, expansion and
    // scrolling. A change that removes nodes goes through changeTree instead: until the view
    // hears of it, it would still show (and paint) the nodes that went.
    void refresh();

signals:
    // The tree was changed by the user (rename, move, drop, delete, new group, icon).
    void treeChanged();
    // An application node became the selected node.
    void applicationSelected(const QString& name);

protected:
    // The data of a drag that starts in this tree.
    QMimeData* dragMimeData() const;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;

private:
    // What a model reset takes from the view: the nodes are only compared afterwards, never
    // followed, as some may be gone.
    struct ViewState {
        QSet<const Node*> expanded;
        const Node* selected = nullptr;
        int scroll = 0;
    };
    ViewState viewState() const;
    void collectExpanded(const QModelIndex& parent, QSet<const Node*>& expanded) const;
    // Expands the remembered nodes still in the tree, selects `select` when it still is, and
    // scrolls back.
    void restoreViewState(const ViewState& state, const Node* select);
    void restoreExpansion(const QModelIndex& parent, const ViewState& state, const Node* select);
    // Runs a change of the model that resets it, keeping the view's state; afterwards `select()`
    // (a node, or null for none) is the node to select.
    template <typename Change, typename Select>
    auto resettingKeepingState(Change&& change, Select&& select);

    // Selects a node without announcing it as applicationSelected (a command's own result).
    void selectQuietly(const Node* node);
    void expandParentOf(const Node* node);
    // The node a drop at `position` (viewport coordinates) would go to: null for the top level.
    Node* dropTarget(const QPoint& position) const;
    bool isOwnDrag(const QMimeData* data) const;
    Node* finishNewGroup(Node* group);
    void onCurrentChanged(const QModelIndex& current);

    GroupTreeModel* model_ = nullptr;
    // The selected node as the last selection change left it: only compared, never followed,
    // so that refresh() may ask for it after nodes went.
    const Node* selected_ = nullptr;
    bool hasIcons_ = false;
    bool quiet_ = false;
    bool renameAnyNode_ = false;
};

}  // namespace kestrova::gui
