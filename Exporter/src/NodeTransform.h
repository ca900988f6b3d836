#pragma once
// The model node that stands for a scene node in the model tree: a plain
// transform, an argument-animated transform or a bone, possibly below an
// argument visibility node. Everything built for the node's object and children
// hangs below it.
#include "ExportState.h"
#include "NodeRecord.h"

namespace zyexp {

// Bone names are shorter than this many bytes of UTF-8.
inline constexpr size_t kMaxBoneNameBytes = 32;

struct NodeTransform {
    // The node standing for the scene node (the model parent itself when none
    // was built).
    model::Node* node = nullptr;
    // The host world matrix that node stands for: the scene node's GetNodeTM,
    // or the parent's when no node was built.
    osg::Mat4d world;
};

// Builds the node under `parent`, whose host world matrix is parentWorld. The
// local matrix is taken against parentWorld rather than GetParentTM, so that a
// scene node that builds no model node (or a LOD node between) does not move its
// children: every model node's world matrix stays its scene node's.
NodeTransform buildNodeTransform(ExportState& state, INode* node, model::Node* parent,
                                 const osg::Mat4d& parentWorld, const lu::NodeRecord& record);

} // namespace zyexp
