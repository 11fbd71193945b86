/*
 * Stores groups and applications as a tree of heap nodes owned through `unique_ptr` child lists
 * under an invisible root, and implements the commands of the tree widgets on top of it.
 * Root-level nodes keep a null parent; `attach` turns a root pointer into null and `ownerOf` maps
 * null back to the root. Every command that adds, moves or removes nodes goes through `insert`,
 * `attach` and `detach`. Walks use explicit stacks and push children in reverse, so the first
 * child is popped first and the order is pre-order. `writeTreeText` and `readTreeText` convert the
 * tree to and from its tab-indented text form.
 */
#include "repository/GroupTree.h"

#include "repository/RepositoryFormat.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>

namespace kestrova {

using namespace format;

namespace {

// The C atoi rule: optional blanks and sign, then digits; 0 when there are none.
int atoiOf(std::string_view text)
{
    // `atoi` needs a terminated string and a `string_view` has no terminator, so the text is
    // copied first. For example, " 12x" gives 12 and "" gives 0.
    return std::atoi(std::string(text).c_str());
}

// The first node below `root` in pre-order that `matches`; NodeType is Node or const Node.
template <typename NodeType, typename Predicate>
NodeType* findFirst(NodeType& root, Predicate&& matches)
{
    // Explicit stack: deep trees must not exhaust the call stack.
    std::vector<NodeType*> pending;
    // The root itself is never tested, so a name can only ever match a real node.
    for (auto it = root.children.rbegin(); it != root.children.rend(); ++it)
        pending.push_back(it->get());
    while (!pending.empty()) {
        NodeType* node = pending.back();
        pending.pop_back();
        if (matches(*node))
            return node;
        for (auto it = node->children.rbegin(); it != node->children.rend(); ++it)
            pending.push_back(it->get());
    }
    return nullptr;
}

// Every application below `top`, in pre-order.
std::vector<const GroupTree::Node*> applicationsBelow(const GroupTree::Node& top)
{
    std::vector<const GroupTree::Node*> found;
    std::vector<const GroupTree::Node*> pending;
    for (auto it = top.children.rbegin(); it != top.children.rend(); ++it)
        pending.push_back(it->get());
    while (!pending.empty()) {
        const GroupTree::Node* node = pending.back();
        pending.pop_back();
        // Groups are not collected but are still descended, so applications nested in subgroups
        // are found too.
        if (node->isApplication())
            found.push_back(node);
        for (auto it = node->children.rbegin(); it != node->children.rend(); ++it)
            pending.push_back(it->get());
    }
    return found;
}

}  // namespace

GroupTree::GroupTree() = default;

GroupTree::GroupTree(const GroupTree& other)
{
    *this = other;
}

GroupTree& GroupTree::operator=(const GroupTree& other)
{
    // Without this guard, `clear()` would destroy the source's nodes before they were copied.
    if (this == &other)
        return *this;
    clear();
    // Each source node with the copy's node that receives it (null: the root); an explicit stack,
    // as deep trees must not exhaust the call stack.
    std::vector<std::pair<const Node*, Node*>> pending;
    for (auto it = other.root_.children.rbegin(); it != other.root_.children.rend(); ++it)
        pending.emplace_back(it->get(), nullptr);
    while (!pending.empty()) {
        auto [source, parent] = pending.back();
        pending.pop_back();
        // `&copy` stays valid while `pending` grows because nodes live on the heap. Siblings are
        // popped in their original order and appended last, so the order is kept.
        Node& copy = insert(parent, source->text, source->image, source->kind);
        for (auto it = source->children.rbegin(); it != source->children.rend(); ++it)
            pending.emplace_back(it->get(), &copy);
    }
    return *this;
}

GroupTree::Node& GroupTree::insert(Node* parent, std::string text, int image, Kind kind)
{
    auto node = std::make_unique<Node>();
    node->text = std::move(text);
    node->image = image;
    node->kind = kind;
    // The reference is taken before the move; it stays valid because the `Node` object itself
    // never moves.
    Node& inserted = *node;
    attach(std::move(node), parent);
    return inserted;
}

void GroupTree::attach(std::unique_ptr<Node> node, Node* parent)
{
    // This keeps the rule that root-level nodes have a null parent, which `ownerOf` and `isBelow`
    // rely on.
    if (parent == &root_)
        parent = nullptr;
    node->parent = parent;
    (parent ? parent->children : root_.children).push_back(std::move(node));
}

std::unique_ptr<GroupTree::Node> GroupTree::detach(Node& node)
{
    // `node` must belong to this tree: its owner's children have to contain it.
    auto& siblings = ownerOf(node).children;
    auto found = std::find_if(siblings.begin(), siblings.end(), [&node](const auto& child) { return child.get() == &node; });
    // The node is moved out before `erase`, so erasing the slot does not destroy it.
    std::unique_ptr<Node> owned = std::move(*found);
    siblings.erase(found);
    owned->parent = nullptr;
    return owned;
}

void GroupTree::clear()
{
    root_.children.clear();
}

void GroupTree::forEach(const std::function<void(const Node&, int depth)>& visit) const
{
    std::vector<std::pair<const Node*, int>> pending;
    for (auto it = root_.children.rbegin(); it != root_.children.rend(); ++it)
        pending.emplace_back(it->get(), 0);
    while (!pending.empty()) {
        auto [node, depth] = pending.back();
        pending.pop_back();
        visit(*node, depth);
        for (auto it = node->children.rbegin(); it != node->children.rend(); ++it)
            pending.emplace_back(it->get(), depth + 1);
    }
}

std::string GroupTree::writeTreeText() const
{
    std::string text;
    // For example, a group "Mail" with image 3 at depth 1 becomes a tab, "Mail", the image tag,
    // "3", the type tag, "1" and CR LF.
    forEach([&text](const Node& node, int depth) {
        text.append(static_cast<size_t>(depth), '\t');
        text.append(node.text).append(TreeImageTag).append(std::to_string(node.image));
        text.append(TreeTypeTag).append(std::to_string(static_cast<int>(node.kind))).append("\r\n");
    });
    return text;
}

GroupTree::ReadResult GroupTree::readTreeText(std::string_view text, Reporter* reporter, const TranslateFunction& translate)
{
    clear();
    // The chain from a root-level node down to the node inserted last: path[k] has depth k.
    std::vector<Node*> path;
    int previousLineDepth = 0;
    int baseDepth = 0;

    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without LF is still taken whole; a CR is stripped so that LF and CR LF texts
        // both read.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // An empty line ends reading with `Ok`, exactly like the end of the text.
        if (line.empty())
            break;

        const size_t tabs = line.find_first_not_of('\t');
        const int indent = static_cast<int>(tabs == std::string_view::npos ? line.size() : tabs);
        line.remove_prefix(static_cast<size_t>(indent));
        // `path` is empty here only on the first line, so all depths count from the first line's
        // indent. If the first line has 2 tabs, a later line with 3 tabs has depth 1.
        if (path.empty())
            baseDepth = indent;
        const int lineDepth = indent - baseDepth;

        const size_t imageAt = line.find(TreeImageTag);
        if (imageAt == std::string_view::npos) {
            if (reporter)
                reportError(*reporter, translate, ImageFieldMissingMessage);
            return ReadResult::ImageFieldMissing;
        }
        std::string nodeText(line.substr(0, imageAt));
        std::string_view afterImage = line.substr(imageAt + TreeImageTag.size());
        const size_t typeAt = afterImage.find(TreeTypeTag);
        // The image is the text between the two tags. If it is not numeric, the image is 0.
        const int image = atoiOf(afterImage.substr(0, typeAt));
        std::string_view kindText =
            typeAt == std::string_view::npos ? std::string_view() : afterImage.substr(typeAt + TreeTypeTag.size());
        // With no type tag, or nothing after it, the image doubles as the kind. Only the value 2
        // makes an application; every other value makes a group.
        const int kindValue = kindText.empty() ? image : atoiOf(kindText);
        const Kind kind = kindValue == 2 ? Kind::Application : Kind::Group;

        // A line deeper than the previous one nests under the previous node however much deeper it
        // is; any other line goes under the nearest ancestor of the previous node that lies above
        // the line's depth (the root when there is none).
        if (!path.empty() && lineDepth <= previousLineDepth) {
            const int previousNodeDepth = static_cast<int>(path.size()) - 1;
            // Trace: `path` holds depths 0, 1 and 2 and the previous line had depth 2. A line at
            // depth 1 keeps min(2, 1) = 1 entry and becomes a child of `path[0]`. A negative depth
            // keeps 0 entries, so the node goes to the root.
            const int keep = std::max(0, std::min(previousNodeDepth, lineDepth));
            path.resize(static_cast<size_t>(keep));
        }
        Node* parent = path.empty() ? nullptr : path.back();
        path.push_back(&insert(parent, std::move(nodeText), image, kind));
        // The line's own depth is stored, not the node's depth. After an over-deep line,
        // comparisons still use its indentation.
        previousLineDepth = lineDepth;
    }
    return ReadResult::Ok;
}

GroupTree::Node* GroupTree::findByName(const std::string& name)
{
    return findFirst(root_, [&name](const Node& node) { return node.text == name; });
}

const GroupTree::Node* GroupTree::findByName(const std::string& name) const
{
    return findFirst(root_, [&name](const Node& node) { return node.text == name; });
}

GroupTree::Node* GroupTree::findGroup(const std::string& name)
{
    return findFirst(root_, [&name](const Node& node) { return !node.isApplication() && node.text == name; });
}

const GroupTree::Node* GroupTree::findGroup(const std::string& name) const
{
    return findFirst(root_, [&name](const Node& node) { return !node.isApplication() && node.text == name; });
}

const GroupTree::Node* GroupTree::findApplication(const std::string& name) const
{
    return findFirst(root_, [&name](const Node& n) { return n.isApplication() && n.text == name; });
}

bool GroupTree::removeApplication(const std::string& name)
{
    // Only the first match is removed; later applications with the same name stay.
    Node* node = findFirst(root_, [&name](const Node& n) { return n.isApplication() && n.text == name; });
    if (!node)
        return false;
    // The returned owner is discarded here, which destroys the node and everything below it.
    detach(*node);
    return true;
}

bool GroupTree::isBelow(const Node& node, const Node& ancestor)
{
    // The walk ends at a root-level node's null parent and never reaches `root_`, so nothing
    // counts as below the root here.
    for (const Node* above = node.parent; above; above = above->parent)
        if (above == &ancestor)
            return true;
    return false;
}

GroupTree::Node* GroupTree::addGroup(Node* parent, const TranslateFunction& translate)
{
    return &insert(parent, translateText(translate, NewGroupName), NewGroupImage, Kind::Group);
}

GroupTree::Node* GroupTree::addChildGroup(Node* selected, const TranslateFunction& translate)
{
    if (selected && selected->isApplication())
        return nullptr;
    return addGroup(selected, translate);
}

GroupTree::Node* GroupTree::addSiblingGroup(Node* selected, const TranslateFunction& translate)
{
    if (selected && selected->isApplication())
        return nullptr;
    // A root-level selection has a null parent, so the new group goes to the root.
    return addGroup(selected ? selected->parent : nullptr, translate);
}

void GroupTree::rename(Node& node, std::string text)
{
    node.text = std::move(text);
}

bool GroupTree::deleteNode(Node* node, Reporter& reporter, const TranslateFunction& translate)
{
    if (!node || node == &root_)
        return false;
    if (node->isApplication()) {
        reportError(reporter, translate, "Delete applications from main window.");
        return false;
    }
    Node* parent = node->parent;
    // The applications are re-inserted under `parent`, not under `node`, so the collected pointers
    // stay valid until `detach` destroys the originals. A null parent sends them to the root.
    for (const Node* application : applicationsBelow(*node))
        insert(parent, application->text, application->image, Kind::Application);
    detach(*node);
    return true;
}

std::string GroupTree::deleteGroupQuestion(const std::string& groupName, const TranslateFunction& translate)
{
    return translateText(translate, "Do you want really to delete '") + groupName + translateText(translate, "' group?");
}

GroupTree::MoveResult GroupTree::moveToGroup(Node* node, const std::string& groupName, Reporter& reporter,
                                             const TranslateFunction& translate)
{
    // `findByName` matches either kind, so an application with that name is found and then
    // rejected just below.
    Node* target = groupName == RootMarker ? &root_ : findByName(groupName);
    if (!node || node == &root_ || !target || target->isApplication()) {
        reportError(reporter, translate, "Group item not found.");
        return MoveResult::TargetNotFound;
    }
    return moveNode(node, target) ? MoveResult::Moved : MoveResult::Unchanged;
}

bool GroupTree::canMove(const Node* node, const Node* target) const
{
    if (!node || node == &root_)
        return false;
    // A root-level node dropped on the root is detached and re-appended, so it moves to the end of
    // the root's children.
    if (!target || target == &root_)
        return true;
    // Without the `isBelow` check, `node` would be attached inside its own detached subtree and
    // become unreachable from the tree.
    return target != node && !isBelow(*target, *node) && !target->isApplication();
}

GroupTree::Node* GroupTree::moveNode(Node* node, Node* target)
{
    if (!canMove(node, target))
        return nullptr;
    // Ownership changes hands but the object stays the same, so `node` is still the pointer to
    // return.
    attach(detach(*node), target);
    return node;
}

GroupTree::Node* GroupTree::wrapInNewGroup(Node* application, const TranslateFunction& translate)
{
    if (!application || application == &root_ || !application->isApplication())
        return nullptr;
    // The new group is appended last under the application's parent; the application is then moved
    // into it as its only child.
    Node* group = addGroup(application->parent, translate);
    attach(detach(*application), group);
    return application;
}

void GroupTree::setIconFromChooser(Node& node, int chooserPosition)
{
    // Chooser position 1 gives image 0.
    node.image = chooserPosition - 1;
}

std::string GroupTree::defaultTreeText(const TranslateFunction& translate)
{
    static const std::array<std::pair<const char*, int>, 7> groups{{
        {"Internet", 32},
        {"Email", 3},
        {"Network", 47},
        {"Credit Cards", 49},
        {"Remote Banking", 51},
        {"Instant Messengers", 53},
        {"Personal", 22},
    }};
    std::string text;
    for (const auto& [name, image] : groups)
        text.append(translateText(translate, name)).append(TreeImageTag).append(std::to_string(image)).append(TreeTypeTag).append("\n");
    return text;
}

}  // namespace kestrova
