/*
 * Builds the pending LOD or number root for a helper. The helper's text properties are matched by
 * name to its children, counted against those children, and their ranges or digits are stored in
 * walk order. A LOD node is attached to the helper's node at once. A number root waits in the
 * PendingRoot until finishRoot sees one built node per listed child, and only then joins the tree;
 * otherwise it is dropped and the built children move up to the helper.
 */
#include "LodNumberRoots.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>

#include "ExporterOptions.h"
#include "Property.h"
#include "SceneAccess.h"
#include "Util.h"
#include "transforms/TmpNumberRoot.h"

namespace zyexp {

namespace {

// One listed child and the property that lists it.
struct Listed {
    INode* child;
    const model::BaseProperty* property;
};

// For each property of the kind, in order, the first child of that name (hidden
// children only when they are exported); at most one child per property.
std::vector<Listed> listedChildren(ExportState& state, INode* helper, const lu::NodeRecord& record,
                                   model::ValueKind kind)
{
    std::vector<Listed> listed;
    const int count = helper->NumberOfChildren();
    if (count == 0)
        return listed;
    std::unordered_map<zy::string, INode*> byName;
    for (int i = 0; i < count; ++i) {
        INode* child = helper->GetChildNode(i);
        if (!child || (child->IsNodeHidden() && !state.options->exportHiddenObjects()))
            continue;
        byName.emplace(nodeName(child), child); // the first of a name wins
    }
    // Properties are visited in record order, so the listed order, and with it the number root's
    // digit order, follows the helper's text rather than the child order.
    for (const auto& property : record.properties) {
        if (property->valueKind() != kind)
            continue;
        if (auto it = byName.find(property->name()); it != byName.end())
            listed.push_back({it->second, property.get()});
    }
    return listed;
}

// The count checks shared by both roots; false (with the message) when they fail.
bool checkListed(size_t listed, INode* helper, const zy::string& name, const char* rootKind)
{
    const int count = helper->NumberOfChildren();
    // The message shows the listed count first, then the child count: with two of three children
    // listed it prints (2 vs. 3).
    if (int(listed) != count) {
        ZYEXP_MESSAGE("All nodes connected to %s root '%s' must be listed in it (%d vs. %d)! ", rootKind,
                      name.c_str(), int(listed), count);
        return false;
    }
    if (listed == 0) {
        ZYEXP_MESSAGE("You can't set %s root without children. In node: %s.", rootKind, name.c_str());
        return false;
    }
    return true;
}

model::DigitParameters digitOf(const osg::Vec4f& v)
{
    model::DigitParameters d;
    // Negative a or c become -1 and other values are truncated: (2.7, 0.5, -3, 1) gives a 2, b
    // 0.5, c -1, d 1.
    d.a = v[0] < 0 ? -1 : int32_t(v[0]);
    d.b = v[1];
    d.c = v[2] < 0 ? -1 : int32_t(v[2]);
    d.d = v[3];
    return d;
}

} // namespace

std::unique_ptr<PendingRoot> startLodRoot(ExportState& state, INode* helper, model::Node* helperNode,
                                          const lu::NodeRecord& record)
{
    const zy::string name = nodeName(helper);
    std::vector<Listed> listed = listedChildren(state, helper, record, model::ValueKind::Vec2f);
    if (!checkListed(listed.size(), helper, name, "lod"))
        return nullptr;

    auto root = std::make_unique<PendingRoot>();
    root->kind = PendingRoot::Lod;
    root->helperName = name;
    root->helperNode = helperNode;
    std::vector<model::LodRange> ranges;
    for (const Listed& l : listed) {
        const osg::Vec2f range = l.property->asVec2f();
        // Both ends are stored squared: a property (10, 50) gives a range from 100 to 2500.
        ranges.push_back({double(range[0]) * range[0], double(range[1]) * range[1]});
    }
    // Nearest range first.
    std::vector<size_t> order(listed.size());
    std::iota(order.begin(), order.end(), size_t(0));
    // Sorting indices rather than pairs keeps each child with its range, and the stable sort
    // leaves ranges with equal near ends in property order.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return ranges[a].from < ranges[b].from; });
    for (size_t i : order) {
        root->children.push_back(listed[i].child);
        root->ranges.push_back(ranges[i]);
    }
    auto lod = std::make_unique<model::LodNode>();
    // rootNode stays a plain pointer; from the next line on, the helper's node owns the LOD node.
    root->rootNode = lod.get();
    helperNode->appendChild(lod.release());
    return root;
}

std::unique_ptr<PendingRoot> startNumberRoot(ExportState& state, INode* helper, model::Node* helperNode,
                                             const lu::NodeRecord& record)
{
    const zy::string name = nodeName(helper);
    std::vector<Listed> listed = listedChildren(state, helper, record, model::ValueKind::Vec4f);
    if (!checkListed(listed.size(), helper, name, "number"))
        return nullptr;

    auto root = std::make_unique<PendingRoot>();
    root->kind = PendingRoot::Number;
    root->helperName = name;
    root->helperNode = helperNode;
    for (const Listed& l : listed) {
        root->children.push_back(l.child);
        root->digits.push_back(digitOf(l.property->asVec4f()));
    }
    // The number root is owned here, outside the tree, while the children are walked below it.
    root->detached = std::make_unique<model::TmpNumberRoot>();
    root->rootNode = root->detached.get();
    return root;
}

void finishRoot(PendingRoot& root, bool cancelled)
{
    model::Node* node = root.rootNode;
    const size_t expected = root.children.size();
    // Only the total of direct children is compared; a cancelled export, or any missing or extra
    // node, sends the root to the fallback below.
    if (!cancelled && size_t(node->childCount()) == expected) {
        if (root.kind == PendingRoot::Lod) {
            static_cast<model::LodNode*>(node)->ranges() = root.ranges;
        } else {
            static_cast<model::TmpNumberRoot*>(node)->setDigits(root.digits);
            // Releasing hands ownership to the helper's node, which leaves detached empty.
            root.helperNode->appendChild(root.detached.release());
        }
        return;
    }
    if (!cancelled) {
        if (root.kind == PendingRoot::Lod)
            ZYEXP_MESSAGE("Some nodes connected to lod root can't be loaded. In node: %s.", root.helperName.c_str());
        else
            ZYEXP_MESSAGE("Some nodes connected to number root can't be loaded. In node: %s.",
                          root.helperName.c_str());
    }
    // The children were walked once already: keep what they built (render
    // nodes and bones point into it) below the helper and drop only the root node.
    while (model::Node* child = node->firstChild())
        root.helperNode->appendChild(child);
    // Only the LOD node is freed by delete. A number root is freed by the reset of detached, which
    // a LOD root never sets.
    if (root.kind == PendingRoot::Lod)
        delete node; // unlinks itself from the helper's node
    root.detached.reset();
    // rootNode is cleared so the pending root keeps no pointer to the dropped node.
    root.rootNode = nullptr;
}

} // namespace zyexp
