#pragma once
// LOD roots and number roots: helpers whose children are listed in the helper's
// own text, one property per child (vec2 (near, far) for a LOD root, vec4 digit
// parameters for a number root). The root's children are walked below the new
// LOD node or number root; once they are done the walk calls finishRoot, which
// keeps the new node only when every listed child built exactly one node below it.
#include <memory>
#include <vector>

#include "DigitParameters.h"
#include "ExportState.h"
#include "NodeRecord.h"
#include "transforms/LodNode.h"

namespace zyexp {

struct PendingRoot {
    enum Kind { Lod, Number } kind = Lod;
    zy::string helperName;
    // The helper's own model node; the root's node goes below it.
    model::Node* helperNode = nullptr;
    // The LOD node (already below helperNode) or the number root (held in
    // `detached` until it is kept).
    model::Node* rootNode = nullptr;
    std::unique_ptr<model::Node> detached;
    // The listed children in walk order, with their ranges or digits in the same order.
    std::vector<INode*> children;
    std::vector<model::LodRange> ranges;
    model::DigitParameterList digits;
};

// Starts a LOD root (lod_root helpers) or a number root (number_root helpers).
// Null when the listed children do not match the helper's children (a message
// names the helper): the walk then walks the children as for any helper.
std::unique_ptr<PendingRoot> startLodRoot(ExportState& state, INode* helper, model::Node* helperNode,
                                          const lu::NodeRecord& record);
std::unique_ptr<PendingRoot> startNumberRoot(ExportState& state, INode* helper, model::Node* helperNode,
                                             const lu::NodeRecord& record);

// After the listed children were walked: when the root node has exactly one
// child per listed child it gets its ranges or digits (a number root joins the
// tree). Otherwise the message "Some nodes connected to ... can't be loaded." is
// added and what was built below the root node moves to the helper's node, so
// every registered node keeps a live control node and nothing is walked twice.
// A cancelled export moves the nodes the same way without a message.
void finishRoot(PendingRoot& root, bool cancelled);

} // namespace zyexp
