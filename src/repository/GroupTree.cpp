#include "repository/GroupTree.h"

#include "repository/RepositoryFormat.h"

#include <array>
#include <cstdlib>
#include <utility>

namespace kestrova {

using namespace format;

namespace {

// The C atoi rule: optional blanks and sign, then digits; 0 when there are none.
int atoiOf(std::string_view text)
{
    return std::atoi(std::string(text).c_str());
}

int depthOf(const GroupTree::Node* node)
{
    int depth = -1;
    for (; node; node = node->parent)
        ++depth;
    return depth;
}

template <typename Predicate>
GroupTree::Node* findFirst(GroupTree::Node& root, Predicate&& matches)
{
    // Explicit stack: deep trees must not exhaust the call stack.
    std::vector<GroupTree::Node*> pending;
    for (auto it = root.children.rbegin(); it != root.children.rend(); ++it)
        pending.push_back(it->get());
    while (!pending.empty()) {
        GroupTree::Node* node = pending.back();
        pending.pop_back();
        if (matches(*node))
            return node;
        for (auto it = node->children.rbegin(); it != node->children.rend(); ++it)
            pending.push_back(it->get());
    }
    return nullptr;
}

}  // namespace

GroupTree::GroupTree() = default;

GroupTree::Node& GroupTree::insert(Node* parent, std::string text, int image, Kind kind)
{
    Node* owner = parent ? parent : &root_;
    auto node = std::make_unique<Node>();
    node->text = std::move(text);
    node->image = image;
    node->kind = kind;
    node->parent = parent;
    owner->children.push_back(std::move(node));
    return *owner->children.back();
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
    forEach([&text](const Node& node, int depth) {
        text.append(static_cast<size_t>(depth), '\t');
        text.append(node.text).append(TreeImageTag).append(std::to_string(node.image));
        text.append(TreeTypeTag).append(std::to_string(static_cast<int>(node.kind))).append("\r\n");
    });
    return text;
}

GroupTree::ReadResult GroupTree::readTreeText(std::string_view text)
{
    clear();
    Node* previous = nullptr;
    int previousDepth = 0;
    int baseDepth = 0;
    bool first = true;

    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty())
            break;

        const size_t tabs = line.find_first_not_of('\t');
        const int indent = static_cast<int>(tabs == std::string_view::npos ? line.size() : tabs);
        line.remove_prefix(static_cast<size_t>(indent));
        if (first)
            baseDepth = indent;
        const int depth = indent - baseDepth;

        const size_t imageAt = line.find(TreeImageTag);
        if (imageAt == std::string_view::npos)
            return ReadResult::ImageFieldMissing;
        std::string nodeText(line.substr(0, imageAt));
        std::string_view afterImage = line.substr(imageAt + TreeImageTag.size());
        const size_t typeAt = afterImage.find(TreeTypeTag);
        const int image = atoiOf(afterImage.substr(0, typeAt));
        std::string_view kindText =
            typeAt == std::string_view::npos ? std::string_view() : afterImage.substr(typeAt + TreeTypeTag.size());
        const int kindValue = kindText.empty() ? image : atoiOf(kindText);
        const Kind kind = kindValue == 2 ? Kind::Application : Kind::Group;

        // A deeper line nests under the previous node however much deeper it is; otherwise the
        // node goes under the nearest ancestor of the previous node that is shallower than it.
        Node* parent = nullptr;
        if (!first) {
            if (depth > previousDepth) {
                parent = previous;
            } else {
                parent = previous->parent;
                while (parent && depthOf(parent) >= depth)
                    parent = parent->parent;
            }
        }
        previous = &insert(parent, std::move(nodeText), image, kind);
        previousDepth = depth;
        first = false;
    }
    return ReadResult::Ok;
}

GroupTree::Node* GroupTree::findByName(const std::string& name)
{
    return findFirst(root_, [&name](const Node& node) { return node.text == name; });
}

GroupTree::Node* GroupTree::findGroup(const std::string& name)
{
    return findFirst(root_, [&name](const Node& node) { return !node.isApplication() && node.text == name; });
}

bool GroupTree::removeApplication(const std::string& name)
{
    Node* node = findFirst(root_, [&name](const Node& n) { return n.isApplication() && n.text == name; });
    if (!node)
        return false;
    auto& siblings = node->parent ? node->parent->children : root_.children;
    for (auto it = siblings.begin(); it != siblings.end(); ++it) {
        if (it->get() == node) {
            siblings.erase(it);
            break;
        }
    }
    return true;
}

std::string GroupTree::defaultTreeText(const std::function<std::string(const std::string&)>& translate)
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
        text.append(translate(name)).append(TreeImageTag).append(std::to_string(image)).append(TreeTypeTag).append("\n");
    return text;
}

}  // namespace kestrova
