#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

// The user's arrangement of applications into groups. Nodes hold names, not application values;
// nothing forces the tree to agree with the application table.
class GroupTree {
public:
    enum class Kind { Group = 1, Application = 2 };

    static constexpr int NewGroupImage = 1;
    static constexpr int NewApplicationImage = 2;
    static constexpr const char* RootMarker = "__ROOT_GROUP_NAME1812982";

    struct Node {
        std::string text;
        int image = 0;
        Kind kind = Kind::Group;
        Node* parent = nullptr;  // nullptr for the invisible root
        std::vector<std::unique_ptr<Node>> children;

        bool isApplication() const { return kind == Kind::Application; }
    };

    enum class ReadResult { Ok, ImageFieldMissing };

    GroupTree();

    Node& root() { return root_; }
    const Node& root() const { return root_; }
    bool empty() const { return root_.children.empty(); }

    // Appends a node as the last child of `parent` (the root when null).
    Node& insert(Node* parent, std::string text, int image, Kind kind);

    // The text form: one line per node in pre-order, depth x TAB + text + "<_IMAGE/>" + image +
    // "<_TREE_TYPE/>" + kind + CR LF.
    std::string writeTreeText() const;
    // Rebuilds the tree from its text form. On a line without "<_IMAGE/>" reading stops there
    // and the nodes read so far stay.
    ReadResult readTreeText(std::string_view text);
    void clear();

    // The first node in pre-order with this text, of either kind.
    Node* findByName(const std::string& name);
    // The first group in pre-order with this text.
    Node* findGroup(const std::string& name);
    // Removes the first application node in pre-order with this text; true when one was removed.
    bool removeApplication(const std::string& name);

    // Calls `visit` for every node in pre-order with its depth (root-level nodes have depth 0).
    void forEach(const std::function<void(const Node&, int depth)>& visit) const;

    // The tree text of a new repository: seven root groups, names passed through `translate`.
    static std::string defaultTreeText(const std::function<std::string(const std::string&)>& translate);

private:
    Node root_;
};

}  // namespace kestrova
