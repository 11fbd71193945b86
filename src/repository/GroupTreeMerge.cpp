#include "repository/GroupTreeMerge.h"

#include <algorithm>
#include <memory>
#include <set>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace kestrova {

namespace {

using Node = GroupTree::Node;
// The texts of the groups from the top level down to a node's parent, or to a group itself.
using GroupPath = std::vector<std::string>;

// Calls `visit` for every node below `top` in pre-order. An explicit stack: deep trees must not
// exhaust the call stack. `visit` must not change the children of the node it is given.
template <typename NodeType, typename Visit>
void visitPreOrder(NodeType& top, Visit&& visit)
{
    std::vector<NodeType*> pending;
    for (auto it = top.children.rbegin(); it != top.children.rend(); ++it)
        pending.push_back(it->get());
    while (!pending.empty()) {
        NodeType* node = pending.back();
        pending.pop_back();
        visit(*node);
        for (auto it = node->children.rbegin(); it != node->children.rend(); ++it)
            pending.push_back(it->get());
    }
}

GroupPath pathAbove(const Node& node)
{
    GroupPath path;
    for (const Node* above = node.parent; above; above = above->parent)
        path.push_back(above->text);
    std::reverse(path.begin(), path.end());
    return path;
}

// The group at `path` below `top` (`top` itself for the empty path), taking at each level the
// first child group of that text; null when there is none.
template <typename NodeType>
NodeType* findGroupAt(NodeType& top, const GroupPath& path)
{
    NodeType* current = &top;
    for (const std::string& text : path) {
        auto found = std::find_if(current->children.begin(), current->children.end(),
                                  [&text](const auto& child) { return !child->isApplication() && child->text == text; });
        if (found == current->children.end())
            return nullptr;
        current = found->get();
    }
    return current;
}

// Whether two nodes lie in groups of the same path; no path is built, as this runs for every
// application of trees that may hold a hundred thousand.
bool samePlace(const Node& one, const Node& other)
{
    const Node* a = one.parent;
    const Node* b = other.parent;
    for (; a && b; a = a->parent, b = b->parent)
        if (a->text != b->text)
            return false;
    return !a && !b;
}

// The first node in pre-order of every application name. The keys view the nodes' texts, so the
// index lasts as long as no indexed node is removed or renamed.
template <typename NodeType>
using NodeIndex = std::unordered_map<std::string_view, NodeType*>;

template <typename NodeType>
NodeIndex<NodeType> firstApplicationNodes(NodeType& top)
{
    NodeIndex<NodeType> nodes;
    visitPreOrder(top, [&nodes](NodeType& node) {
        if (node.isApplication())
            nodes.emplace(node.text, &node);
    });
    return nodes;
}

template <typename NodeType>
NodeType* lookUp(const NodeIndex<NodeType>& nodes, std::string_view name)
{
    const auto found = nodes.find(name);
    return found == nodes.end() ? nullptr : found->second;
}

struct GroupEntry {
    GroupPath path;  // including the group's own text
    const Node* node;
};

// Every group with its path, in pre-order.
std::vector<GroupEntry> groupsOf(const GroupTree& tree)
{
    std::vector<GroupEntry> groups;
    visitPreOrder(tree.root(), [&groups](const Node& node) {
        if (node.isApplication())
            return;
        GroupPath path = pathAbove(node);
        path.push_back(node.text);
        groups.push_back({std::move(path), &node});
    });
    return groups;
}

std::set<GroupPath> groupPathsOf(const GroupTree& tree)
{
    std::set<GroupPath> paths;
    for (GroupEntry& group : groupsOf(tree))
        paths.insert(std::move(group.path));
    return paths;
}

// Builds the merged tree: a copy of mine's (or of theirs' when only theirs changed), to which
// theirs' changes and the decisions of the table merge are applied one step after the other.
class TreeMerger {
public:
    TreeMerger(const GroupTree& base, const GroupTree& mine, const GroupTree& theirs, const TreeMergeDecisions& decisions)
        : base_(base), mine_(mine), theirs_(theirs), decisions_(decisions)
    {
    }

    GroupTree run(bool applyTheirsChanges)
    {
        const std::string baseText = base_.writeTreeText();
        const bool mineChanged = mine_.writeTreeText() != baseText;
        const bool theirsChanged = applyTheirsChanges && theirs_.writeTreeText() != baseText;
        const bool bothChanged = mineChanged && theirsChanged;
        result_ = theirsChanged && !mineChanged ? theirs_ : mine_;
        mineNodes_ = firstApplicationNodes(mine_.root());
        theirsNodes_ = firstApplicationNodes(theirs_.root());
        if (bothChanged) {
            addGroupsTheirsAdded();
            followMovesOfTheirs();
        }
        dropRemovedApplications();
        if (bothChanged)
            dropEmptyGroupsTheirsRemoved();
        placeApplicationsWithoutNode();
        placeConflictCopies();
        return std::move(result_);
    }

private:
    Node* resultGroupAt(const GroupPath& path) { return findGroupAt(result_.root(), path); }

    // Groups at a path that base lacks go under the group of their parent's path, else to the
    // top level.
    void addGroupsTheirsAdded()
    {
        const std::set<GroupPath> inBase = groupPathsOf(base_);
        std::set<GroupPath> added;
        for (const GroupEntry& group : groupsOf(theirs_)) {
            if (inBase.count(group.path) || resultGroupAt(group.path) || !added.insert(group.path).second)
                continue;
            const GroupPath parentPath(group.path.begin(), group.path.end() - 1);
            result_.insert(resultGroupAt(parentPath), group.path.back(), group.node->image, GroupTree::Kind::Group);
        }
    }

    // An application theirs moved to another group while mine left it where base had it goes to
    // theirs' group, when the merged tree has a group at that path.
    void followMovesOfTheirs()
    {
        const auto baseNodes = firstApplicationNodes(base_.root());
        const auto resultNodes = firstApplicationNodes(result_.root());
        // Theirs' pre-order keeps the moves, and so the order inside the target groups, the same
        // from run to run.
        visitPreOrder(theirs_.root(), [&](const Node& theirsNode) {
            if (!theirsNode.isApplication() || lookUp(theirsNodes_, theirsNode.text) != &theirsNode)
                return;
            const Node* baseNode = lookUp(baseNodes, theirsNode.text);
            const Node* mineNode = lookUp(mineNodes_, theirsNode.text);
            Node* resultNode = lookUp(resultNodes, theirsNode.text);
            if (!baseNode || !mineNode || !resultNode || samePlace(theirsNode, *baseNode) ||
                !samePlace(*mineNode, *baseNode))
                return;
            if (Node* target = resultGroupAt(pathAbove(theirsNode)))
                result_.moveNode(resultNode, target);
        });
    }

    // Every node of an application the merge deleted goes, with whatever lies below it.
    void dropRemovedApplications()
    {
        const std::unordered_set<std::string> removed(decisions_.removed.begin(), decisions_.removed.end());
        if (removed.empty())
            return;
        std::vector<Node*> owners{&result_.root()};
        visitPreOrder(result_.root(), [&owners](Node& node) { owners.push_back(&node); });
        // Deepest first: a node's children are done before the node itself may go.
        for (auto it = owners.rbegin(); it != owners.rend(); ++it)
            std::erase_if((*it)->children, [&removed](const std::unique_ptr<Node>& child) {
                return child->isApplication() && removed.count(child->text);
            });
    }

    // A group theirs removed goes once nothing is left in it (mine may have put something there).
    void dropEmptyGroupsTheirsRemoved()
    {
        const std::set<GroupPath> inTheirs = groupPathsOf(theirs_);
        const std::vector<GroupEntry> baseGroups = groupsOf(base_);
        for (auto it = baseGroups.rbegin(); it != baseGroups.rend(); ++it) {
            if (inTheirs.count(it->path))
                continue;
            Node* group = resultGroupAt(it->path);
            if (!group || !group->children.empty())
                continue;
            Node& owner = group->parent ? *group->parent : result_.root();
            std::erase_if(owner.children, [group](const std::unique_ptr<Node>& child) { return child.get() == group; });
        }
    }

    // An application of the merged table without a node gets one where its side had it: theirs'
    // for one taken from theirs, else mine's (the other side's when that side has none).
    void placeApplicationsWithoutNode()
    {
        const auto resultNodes = firstApplicationNodes(result_.root());
        const std::unordered_set<std::string> fromTheirs(decisions_.takenFromTheirs.begin(),
                                                         decisions_.takenFromTheirs.end());
        for (const std::string& name : decisions_.applications) {
            if (resultNodes.count(name))
                continue;
            const Node* mineNode = lookUp(mineNodes_, name);
            const Node* theirsNode = lookUp(theirsNodes_, name);
            const Node* model = fromTheirs.count(name) ? (theirsNode ? theirsNode : mineNode)
                                                       : (mineNode ? mineNode : theirsNode);
            if (model)
                result_.insert(resultGroupAt(pathAbove(*model)), name, model->image, GroupTree::Kind::Application);
        }
    }

    // A conflict copy goes right after its original, in the same group, with the image theirs
    // gave the application; at the top level when the original has no node.
    void placeConflictCopies()
    {
        if (decisions_.conflictCopies.empty())
            return;
        const auto resultNodes = firstApplicationNodes(result_.root());
        for (const auto& [original, copy] : decisions_.conflictCopies) {
            const Node* theirsNode = lookUp(theirsNodes_, original);
            Node* beside = lookUp(resultNodes, original);
            const int image = theirsNode ? theirsNode->image : beside ? beside->image : GroupTree::NewApplicationImage;
            if (!beside) {
                result_.insert(nullptr, copy, image, GroupTree::Kind::Application);
                continue;
            }
            auto node = std::make_unique<Node>();
            node->text = copy;
            node->image = image;
            node->kind = GroupTree::Kind::Application;
            node->parent = beside->parent;
            auto& siblings = beside->parent ? beside->parent->children : result_.root().children;
            const auto at = std::find_if(siblings.begin(), siblings.end(),
                                         [beside](const std::unique_ptr<Node>& child) { return child.get() == beside; });
            siblings.insert(at + 1, std::move(node));
        }
    }

    const GroupTree& base_;
    const GroupTree& mine_;
    const GroupTree& theirs_;
    const TreeMergeDecisions& decisions_;
    NodeIndex<const Node> mineNodes_;
    NodeIndex<const Node> theirsNodes_;
    GroupTree result_;
};

}  // namespace

GroupTree mergeGroupTrees(const GroupTree& base, const GroupTree& mine, const GroupTree& theirs,
                          bool applyTheirsChanges, const TreeMergeDecisions& decisions)
{
    return TreeMerger(base, mine, theirs, decisions).run(applyTheirsChanges);
}

}  // namespace kestrova
