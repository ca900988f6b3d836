#pragma once
// Node paths: "/" is the top node, "/Body/Door" the child "Door" of the top
// node's child "Body". A node has a path only when every name on the way is
// non-empty, holds no '/' and is unique among its siblings; otherwise it is
// referred to by its pre-order index. Paths are made for one node at a time,
// so memory stays proportional to the tree whatever its depth.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "zym/Description.h"

namespace zym {

// Trees deeper than this are not described in JSON (dumped, compared or built).
constexpr std::size_t kMaxDescribedDepth = 1000;

class NodePathIndex {
public:
    // Parents must be in pre-order.
    explicit NodePathIndex(const std::vector<TreeNode>& nodes);

    // The node a path names, if one does.
    std::optional<std::uint32_t> find(std::string_view path) const;
    // The path of a node; empty when it has none.
    std::string path(std::uint32_t node) const;

private:
    struct Key {
        std::int32_t parent;
        std::string_view name;
        bool operator==(const Key&) const = default;
    };
    struct Hash {
        std::size_t operator()(const Key& k) const
        {
            return std::hash<std::string_view>()(k.name) * 31 + std::size_t(k.parent);
        }
    };
    static constexpr std::uint32_t kAmbiguous = ~std::uint32_t(0);

    bool named(std::uint32_t node) const; // its name is unique among its siblings and usable in a path

    const std::vector<TreeNode>& nodes_;
    std::unordered_map<Key, std::uint32_t, Hash> children_; // (parent, name) -> node or kAmbiguous
};

} // namespace zym
