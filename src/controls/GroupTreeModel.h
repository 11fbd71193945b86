#pragma once

#include "repository/GroupTree.h"
#include "repository/MessageText.h"
#include "repository/Reporter.h"

#include <QAbstractItemModel>

#include <functional>
#include <string>
#include <string_view>

namespace kestrova::gui {

// An item model over a GroupTree it does not own: one column, one row per node, and a model
// index whose internal pointer is its GroupTree::Node. The tree holds the truth; the model only
// lets item views show it and announces every change it makes through it.
//
// Changes made here keep views right: inserts, removals and moves of one node are signalled as
// such (views keep their selection and expansion); changes that touch many places at once
// (deleting a group, wrapping an application, a new text, a new tree) reset the model. A change
// made to the tree directly goes through changeDirectly (or is followed by reload() when no node
// went).
class GroupTreeModel : public QAbstractItemModel {
    Q_OBJECT

public:
    using Node = GroupTree::Node;
    using Kind = GroupTree::Kind;

    // The node's GroupTree::Kind, as an int.
    static constexpr int KindRole = Qt::UserRole + 1;
    // Format of the data a drag of a node carries: the address of the view it started in, so
    // that a view takes only its own nodes.
    static constexpr const char* DragFormat = "application/x-kestrova-tree-node";

    explicit GroupTreeModel(QObject* parent = nullptr);

    // Shows `tree` (null: no rows), which must outlive the model or be replaced before it goes.
    void setTree(GroupTree* tree);
    GroupTree* tree() const { return tree_; }
    // Translation of the texts the tree makes ("New Group", its messages).
    void setTranslate(TranslateFunction translate) { translate_ = std::move(translate); }
    const TranslateFunction& translateFunction() const { return translate_; }
    // Whether DecorationRole gives the icon strip icon of a node's image.
    void setIconsShown(bool shown);

    Node* nodeOf(const QModelIndex& index) const;
    // The index of a node of the shown tree; invalid for null and for the tree's root.
    QModelIndex indexOf(const Node* node) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // EditRole renames the node to at most GroupTree::MaxLabelLength characters of the text;
    // nodeRenamed follows when the name changed.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    Qt::DropActions supportedDropActions() const override;

    // --- Changes of the shown tree (names and texts are stored bytes) ----------------------------
    // Rebuilds the tree from its text form (GroupTree::readTreeText).
    GroupTree::ReadResult readTreeText(std::string_view text, Reporter* reporter = nullptr);
    void clear();
    // Runs `change`, which changes the shown tree directly (nodes may go), inside a reset.
    void changeDirectly(const std::function<void()>& change);
    // Tells views that the tree was changed directly, removing no node (a removal needs
    // changeDirectly: views may hold indexes of the nodes that went).
    void reload();

    // Appends a node as last child of `parent` (the root when null).
    Node* insert(Node* parent, std::string text, int image, Kind kind);
    // GroupTree::addChildGroup and addSiblingGroup.
    Node* addChildGroup(Node* selected);
    Node* addSiblingGroup(Node* selected);
    // GroupTree::deleteNode.
    bool deleteNode(Node* node, Reporter& reporter);
    // GroupTree::moveToGroup.
    GroupTree::MoveResult moveToGroup(Node* node, const std::string& groupName, Reporter& reporter);
    // GroupTree::moveNode: drops `node` as last child of `target` (the root when null).
    Node* moveNode(Node* node, Node* target);
    // GroupTree::wrapInNewGroup.
    Node* wrapInNewGroup(Node* application);
    // GroupTree::removeApplication.
    bool removeApplication(const std::string& name);
    // GroupTree::setIconFromChooser.
    void setIconFromChooser(Node& node, int chooserPosition);

signals:
    // An edit through setData gave the node at `index` a new name.
    void nodeRenamed(const QModelIndex& index);

private:
    // The children of `node`, or of the root for null.
    const std::vector<std::unique_ptr<Node>>& childrenOf(const Node* node) const;
    int rowOf(const Node& node) const;
    // Runs `insertion`, which appends one node to `parent` (the root when null), inside the
    // signals of a row insertion; returns what it returns.
    template <typename Insertion>
    Node* appending(Node* parent, Insertion&& insertion);
    // Runs `move`, which moves `node` to the end of `target`'s children, inside the signals of a
    // row move.
    template <typename Move>
    auto moving(Node& node, Node* target, Move&& move);
    template <typename Change>
    auto resetting(Change&& change);
    void emitIconsChanged(const QModelIndex& parent);

    GroupTree* tree_ = nullptr;
    TranslateFunction translate_;
    bool iconsShown_ = false;
};

}  // namespace kestrova::gui
