/*
 * Indexes nodes by (parent, name) so a path can be resolved one segment at a time from the top
 * node, and a node's own path can be built by climbing its parents. The keys view the nodes' own
 * name strings, so the node vector must stay alive and unchanged while the index is used.
 */
#include "zym/NodePaths.h"

#include <algorithm>

namespace zym {

NodePathIndex::NodePathIndex(const std::vector<TreeNode>& nodes) : nodes_(nodes)
{
    children_.reserve(nodes.size());
    for (std::size_t i = 1; i < nodes.size(); ++i) {
        // A second sibling with the same name marks the pair ambiguous, so neither of them can be
        // reached by path.
        const auto [it, added] = children_.emplace(Key{nodes[i].parent, nodes[i].name}, std::uint32_t(i));
        if (!added)
            it->second = kAmbiguous;
    }
}

bool NodePathIndex::named(std::uint32_t node) const
{
    const TreeNode& n = nodes_[node];
    if (n.name.empty() || n.name.find('/') != std::string::npos)
        return false;
    const auto it = children_.find(Key{n.parent, n.name});
    return it != children_.end() && it->second == node;
}

std::optional<std::uint32_t> NodePathIndex::find(std::string_view path) const
{
    if (nodes_.empty() || path.empty() || path[0] != '/')
        return std::nullopt;
    std::uint32_t node = 0;
    path.remove_prefix(1);
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        const auto it = children_.find(Key{std::int32_t(node), name});
        // Empty segments, as in "//x", and ambiguous names fail the lookup.
        if (name.empty() || it == children_.end() || it->second == kAmbiguous)
            return std::nullopt;
        node = it->second;
        if (slash == std::string_view::npos)
            break;
        path.remove_prefix(slash + 1);
        if (path.empty())
            return std::nullopt; // a trailing '/'
    }
    return node;
}

std::string NodePathIndex::path(std::uint32_t node) const
{
    if (node == 0)
        return "/";
    std::vector<std::uint32_t> chain;
    // Climbs to the top, e.g. Door under Body under node 0 collects [Door, Body], which is
    // reversed into "/Body/Door".
    for (std::uint32_t n = node; n != 0; n = std::uint32_t(nodes_[n].parent)) {
        if (nodes_[n].parent < 0 || std::uint32_t(nodes_[n].parent) >= n || !named(n) ||
            chain.size() > kMaxDescribedDepth)
            return "";
        chain.push_back(n);
    }
    std::string out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        out += "/" + nodes_[*it].name;
    return out;
}

} // namespace zym
