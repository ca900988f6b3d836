/*
 * Implements the tree edits declared in TreeEdit.h on top of ReferenceIndex: each edit asks the
 * index to redirect references before touching the tree, so a refusal leaves both the tree and the
 * index as they were.
 */
#include "utils/TreeEdit.h"

#include <unordered_map>

#include "RootNode.h"
#include "transforms/TransformNode.h"
#include "utils/ReferenceIndex.h"

namespace model {
namespace {
// Transform nodes translating farther than this are not collapsible and keep their matrices.
constexpr double kLargestFoldedTranslation = 100000.0;
}

std::vector<Node*> postOrder(Node* top)
{
    std::vector<Node*> result;
    if (!top)
        return result;
    // Each stack entry is a node whose children are still to be listed.
    std::vector<std::pair<Node*, Node*>> stack{{top, top->firstChild()}};
    while (!stack.empty()) {
        auto& [node, next] = stack.back();
        // next is advanced before the push, because the push may reallocate the stack and
        // invalidate the node and next references.
        if (next) {
            Node* child = next;
            next = child->nextSibling();
            stack.push_back({child, child->firstChild()});
        } else {
            result.push_back(node);
            stack.pop_back();
        }
    }
    return result;
}

void moveChildren(Node* from, Node* to)
{
    // The loop ends only once appendChild has taken every child out of from.
    while (Node* child = from->firstChild())
        to->appendChild(child);
}

Node* replaceNode(RootNode& root, ReferenceIndex& references, Node* node, std::unique_ptr<Node> replacement)
{
    // The raw pointer is taken before release so it can still be returned once the tree owns the
    // replacement.
    Node* fresh = replacement.get();
    // Redirecting first means a refusal returns before any child has moved.
    if (!references.redirect(node, fresh))
        return nullptr;
    moveChildren(node, fresh);
    if (Node* parent = node->parent()) {
        parent->insertChildBefore(replacement.release(), node);
        delete node;
    } else {
        root.setTopNode(std::move(replacement)); // deletes the old top node
    }
    return fresh;
}

bool dissolveNode(ReferenceIndex& references, Node* node)
{
    Node* parent = node->parent();
    if (!references.redirect(node, parent))
        return false;
    // Inserting each child before node keeps the children in order where node stood.
    while (Node* child = node->firstChild())
        parent->insertChildBefore(child, node);
    delete node;
    return true;
}

bool isCollapsible(const Node* node, const ReferenceIndex& references)
{
    if (references.controlsConnectorOrLight(node))
        return false;
    for (const Node* child = node->firstChild(); child; child = child->nextSibling())
        if (isKind(child, NodeKind::BillboardNode) || isKind(child, NodeKind::Bone))
            return false;
    if (isKind(node, NodeKind::TransformNode)) {
        const osg::Vec3d t = static_cast<const TransformNode*>(node)->matrix().translation();
        // Written as a negated <= so that a NaN length also counts as too far.
        if (!(t.length() <= kLargestFoldedTranslation))
            return false;
    }
    return true;
}

bool isRemovable(const Node* node, const ReferenceIndex& references)
{
    const Node* parent = node->parent();
    if (!parent || !isCollapsible(node, references))
        return false;
    if (!isKind(parent, NodeKind::LodNode))
        return true;
    // Under a LOD node, only a single-child node without geometry may go, so the level keeps
    // exactly one child in its place.
    return node->childCount() == 1 && !references.controlsGeometry(node);
}

std::vector<bool> unreferencedSubtrees(const std::vector<Node*>& nodes, const ReferenceIndex& references)
{
    std::unordered_map<const Node*, size_t> position;
    position.reserve(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i)
        position[nodes[i]] = i;
    std::vector<bool> result(nodes.size(), false);
    for (size_t i = 0; i < nodes.size(); ++i) { // children come first
        const Node* node = nodes[i];
        const Node* parent = node->parent();
        // The top node has no parent and children of a LOD node are always kept, so neither is
        // ever flagged.
        bool unreferenced = parent && !isKind(parent, NodeKind::LodNode) && !references.isReferenced(node);
        for (const Node* child = node->firstChild(); unreferenced && child; child = child->nextSibling())
            unreferenced = result[position.at(child)];
        result[i] = unreferenced;
    }
    return result;
}

} // namespace model
