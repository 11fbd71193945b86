#pragma once

#include "repository/GroupTree.h"
#include "repository/MessageText.h"
#include "repository/Reporter.h"

#include <QHash>
#include <QString>
#include <QTreeWidget>

#include <functional>
#include <string>
#include <string_view>

namespace kestrova::gui {

// The tree of groups and applications, as the main window and the repository editor show it.
//
// The widget is a view over a GroupTree it does not own (the open repository's tree, or the
// repository editor's working copy), which holds the truth: every change goes through that tree
// and the items are rebuilt from it (keeping selection, expansion and scrolling). Each item stands
// for one node; the node's image is a position in the icon strip. Without a tree it shows nothing
// and its commands do nothing.
class CSerializedTreeCtrl : public QTreeWidget {
    Q_OBJECT

public:
    using Node = GroupTree::Node;
    using Kind = GroupTree::Kind;

    static constexpr const char* ImageListError = "Cannot initialize Image List: Not enough memory!";
    // Format of the data a drag of a node carries: the address of the tree it started in, so
    // that a tree takes only its own nodes.
    static constexpr const char* DragFormat = "application/x-kestrova-tree-node";

    explicit CSerializedTreeCtrl(QWidget* parent = nullptr);

    // Shows `tree` (null: nothing), which must outlive the widget or be replaced before it goes.
    void showTree(GroupTree* tree);
    // The tree shown (QTreeWidget's own model() is the item model behind the items).
    GroupTree* shownTree() const { return tree_; }

    // Translation of the texts the tree makes ("New Group", its messages).
    void setTranslate(TranslateFunction translate) { translate_ = std::move(translate); }

    // Gives the items the icons of the icon strip. When the strip cannot be had, reports
    // "Cannot initialize Image List: Not enough memory!" (caption "Kestrova") and the tree runs
    // without icons. The constructor does this silently.
    bool loadIconStrip(Reporter* reporter = nullptr);
    bool hasIcons() const { return hasIcons_; }

    // --- The tree text of the shown tree ---------------------------------------------------------
    std::string writeTreeText() const { return tree_ ? tree_->writeTreeText() : std::string(); }
    // Rebuilds the shown tree from a text form; a line without "<_IMAGE/>" stops the reading with
    // "Tree Serialize error, Image field not found" (caption "Error") to `reporter`.
    GroupTree::ReadResult readTreeText(std::string_view text, Reporter* reporter = nullptr);
    void clearTree();

    // --- Nodes and items ---------------------------------------------------------------------
    // Appends a node as last child of `parent` (the root when null) and returns its item.
    QTreeWidgetItem* insertNode(QTreeWidgetItem* parent, const QString& text, int image, Kind kind);

    Node* nodeOf(const QTreeWidgetItem* item) const;
    QTreeWidgetItem* itemOf(const Node* node) const;
    Kind kindOf(const QTreeWidgetItem* item) const;
    bool isApplication(const QTreeWidgetItem* item) const;
    // The strip position of an item's icon; -1 for no item.
    int imageOf(const QTreeWidgetItem* item) const;
    // The strip position of the icon of the first node (pre-order, either kind) named `name`; -1
    // when there is none. The favourites take their icons from here.
    int imageOf(const QString& name) const;

    // The first item in pre-order with this text, of either kind; null when none.
    QTreeWidgetItem* findItem(const QString& name) const;
    // The first application item in pre-order with this text; null when none.
    QTreeWidgetItem* findApplicationItem(const QString& name) const;
    // Selects (and scrolls to) the first item with this text; false when there is none.
    bool selectByName(const QString& name);
    void selectNode(const Node* node);

    Node* selectedNode() const;
    QTreeWidgetItem* selectedItem() const;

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

    // Rebuilds the items from the model, keeping selection, expansion and scrolling. Call it after
    // changing the model directly.
    void refresh();

signals:
    // The tree was changed by the user (rename, move, drop, delete, new group, icon).
    void treeChanged();
    // An application node became the selected node.
    void applicationSelected(const QString& name);

protected:
    // The data of a drag that starts in this tree.
    QMimeData* dragMimeData() const;
    QStringList mimeTypes() const override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The first node named `name` in the shown tree, of either kind or an application; null when none.
    const Node* nodeNamed(const QString& name) const;
    const Node* applicationNamed(const QString& name) const;
    // Rebuilds all items; `keepState` keeps the expansion and scrolling of the nodes still there.
    void rebuild(const Node* select, bool keepState = true);
    QTreeWidgetItem* addItem(QTreeWidgetItem* parentItem, const Node& node);
    void addItems(QTreeWidgetItem* parentItem, const Node& parent);
    void applyItemLook(QTreeWidgetItem* item, const Node& node) const;
    // The node a drop at `position` (viewport coordinates) would go to: null for the top level.
    Node* dropTarget(const QPoint& position) const;
    bool isOwnDrag(const QMimeData* data) const;
    Node* finishNewGroup(Node* group);
    void onItemChanged(QTreeWidgetItem* item, int column);
    void onCurrentItemChanged(QTreeWidgetItem* current);

    GroupTree* tree_ = nullptr;
    TranslateFunction translate_;
    QHash<const Node*, QTreeWidgetItem*> items_;
    bool hasIcons_ = false;
    bool rebuilding_ = false;
    bool renameAnyNode_ = false;
};

}  // namespace kestrova::gui
