#pragma once

#include "repository/MessageText.h"
#include "repository/Reporter.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

// The user's arrangement of applications into groups. Nodes hold names, not application values;
// nothing forces the tree to agree with the application table.
//
// This is the model behind both tree widgets: the widget shows the nodes and calls the operations
// below for its commands. Operations that remove nodes (clear, readTreeText, deleteNode,
// removeApplication) invalidate pointers to the removed nodes; moves keep every node alive.
class GroupTree {
public:
    enum class Kind { Group = 1, Application = 2 };

    static constexpr int NewGroupImage = 1;
    static constexpr int NewApplicationImage = 2;
    static constexpr const char* RootMarker = "__ROOT_GROUP_NAME1812982";
    // English name of a group made by the add and wrap commands (translated before use).
    static constexpr const char* NewGroupName = "New Group";
    // The in-place label editor accepts at most this many characters.
    static constexpr std::size_t MaxLabelLength = 20;
    // What a tree text with a line lacking its image field reports (caption "Error").
    static constexpr const char* ImageFieldMissingMessage = "Tree Serialize error, Image field not found";

    struct Node {
        std::string text;
        int image = 0;
        Kind kind = Kind::Group;
        Node* parent = nullptr;  // nullptr for root-level nodes (children of the invisible root)
        std::vector<std::unique_ptr<Node>> children;

        bool isApplication() const { return kind == Kind::Application; }
    };

    enum class ReadResult { Ok, ImageFieldMissing };
    enum class MoveResult { Moved, Unchanged, TargetNotFound };

    GroupTree();
    // Copies are whole: every node is copied, with its place in the tree.
    GroupTree(const GroupTree& other);
    GroupTree& operator=(const GroupTree& other);
    GroupTree(GroupTree&&) noexcept = default;
    GroupTree& operator=(GroupTree&&) noexcept = default;

    Node& root() { return root_; }
    const Node& root() const { return root_; }
    bool empty() const { return root_.children.empty(); }

    // Appends a node as the last child of `parent` (the root when null or the root itself).
    Node& insert(Node* parent, std::string text, int image, Kind kind);

    // The text form: one line per node in pre-order, depth x TAB + text + "<_IMAGE/>" + image +
    // "<_TREE_TYPE/>" + kind + CR LF. Trees of any size are written whole.
    std::string writeTreeText() const;
    // Rebuilds the tree from its text form, however long. On a line without "<_IMAGE/>" reading
    // stops there, the nodes read so far stay, and "Tree Serialize error, Image field not found"
    // (caption "Error") goes to `reporter` when one is given.
    ReadResult readTreeText(std::string_view text, Reporter* reporter = nullptr,
                            const TranslateFunction& translate = {});
    void clear();

    // The first node in pre-order with this text, of either kind.
    Node* findByName(const std::string& name);
    const Node* findByName(const std::string& name) const;
    // The first group in pre-order with this text.
    Node* findGroup(const std::string& name);
    const Node* findGroup(const std::string& name) const;
    // The first application in pre-order with this text.
    const Node* findApplication(const std::string& name) const;
    // Removes the first application node in pre-order with this text; true when one was removed.
    bool removeApplication(const std::string& name);

    // Calls `visit` for every node in pre-order with its depth (root-level nodes have depth 0).
    void forEach(const std::function<void(const Node&, int depth)>& visit) const;

    // True when `node` lies somewhere below `ancestor` (not when they are the same node).
    static bool isBelow(const Node& node, const Node& ancestor);

    // --- Commands of the tree widgets -------------------------------------------------------

    // Adds a group named "New Group" (translated) with image 1 as last child of `selected` (of the
    // root when null). Nothing happens for a selected application. Returns the new group, which
    // the widget makes visible, selects and opens for label editing.
    Node* addChildGroup(Node* selected, const TranslateFunction& translate = {});
    // The same, as last child of the parent of `selected` (of the root when null or at root level).
    Node* addSiblingGroup(Node* selected, const TranslateFunction& translate = {});

    // Sets a node's label; a finished in-place edit calls it, a cancelled one does not.
    static void rename(Node& node, std::string text);

    // Deletes a group. Every application anywhere below it is re-inserted with its image as last
    // child of the group's parent (in pre-order); the group and all groups below it go. For an
    // application it reports "Delete applications from main window." (caption "Error") and
    // deletes nothing. The window asks deleteGroupQuestion first and calls this unless the answer
    // is no. True when a group was deleted.
    bool deleteNode(Node* node, Reporter& reporter, const TranslateFunction& translate = {});
    // "Do you want really to delete '" + name + "' group?", each fixed part translated.
    static std::string deleteGroupQuestion(const std::string& groupName, const TranslateFunction& translate = {});

    // Moves `node` with its whole subtree, order kept, as last child of the group named
    // `groupName`: the first node of that name in pre-order, or the root for RootMarker. With no
    // node, no such node or an application of that name it reports "Group item not found."
    // (caption "Error"). Unchanged when the target is the node itself or lies below it. On
    // Moved the node (still the same object) is the one to select, and the repository changed.
    MoveResult moveToGroup(Node* node, const std::string& groupName, Reporter& reporter,
                           const TranslateFunction& translate = {});

    // Drag and drop's rule: may `node` be dropped on `target` (the root when null)? Not on itself,
    // not below itself, not on an application.
    bool canMove(const Node* node, const Node* target) const;
    // Drops `node` as last child of `target` (the root when null) when canMove allows it; returns
    // the moved node, or null when nothing happened.
    Node* moveNode(Node* node, Node* target);

    // Puts a new group "New Group" (translated, image 1) as last child of the application's
    // parent and moves the application, keeping its image, into it as its only child. Returns the
    // moved application (to select), or null when `application` is not an application.
    Node* wrapInNewGroup(Node* application, const TranslateFunction& translate = {});

    // Gives a node the icon picked in the icon chooser, whose positions count from 1.
    static void setIconFromChooser(Node& node, int chooserPosition);

    // The tree text of a new repository: seven root groups, names passed through `translate`.
    static std::string defaultTreeText(const TranslateFunction& translate = {});

private:
    Node& ownerOf(Node& node) { return node.parent ? *node.parent : root_; }
    Node* addGroup(Node* parent, const TranslateFunction& translate);
    // Takes `node` out of its parent's children, handing over its ownership.
    std::unique_ptr<Node> detach(Node& node);
    void attach(std::unique_ptr<Node> node, Node* parent);

    Node root_;
};

}  // namespace kestrova
