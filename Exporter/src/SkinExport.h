#pragma once
// Skinned meshes: a mesh with a Skin modifier becomes skin nodes (one per
// material) whose slot 0 is a bone made for the mesh itself and whose slots
// 1 ... n are the skin's bones in its order, bound after the walk. Each vertex
// carries up to four weights and the slots of their bones.
#include <memory>
#include <vector>

#include "ExportState.h"
#include "SkinNode.h"
#include "VertexWeights.h"

namespace zyexp {

// A skin has slot 0 for the mesh's own bone, so bone bytes leave room for this
// many bones of its own.
inline constexpr size_t kMaxSkinBones = 255;
// Weights at or below this do not count as an influence.
inline constexpr float kMinBoneWeight = 1e-5f;

// The skin of one scene node during the build of its render nodes.
class NodeSkin : public VertexWeights {
public:
    // Raises "Too much bones affecting this node.", "No skin." or "No skin context.".
    NodeSkin(ExportState& state, INode* node, Modifier* modifier);
    ~NodeSkin() override;
    NodeSkin(const NodeSkin&) = delete;
    NodeSkin& operator=(const NodeSkin&) = delete;

    // Byte k is 1 + the position of the k-th influencing bone in the skin's
    // bone list (0 when the bone is not in it); raises "Only 4 bones could
    // affect vertex, now <v>" for more than four influences.
    void weights(int meshVertex, float w[4], uint8_t bones[4]) const override;

    // Sets up a skin node whose geometry is set: records its bones, makes the
    // mesh's own bone below `parent` in slot 0 and puts the vertices in model
    // space.
    void finishNode(model::SkinNode& skin, model::Node* parent) const;

private:
    ExportState& state_;
    INode* node_;
    Modifier* modifier_;
    ISkin* skin_ = nullptr;
    ISkinContextData* context_ = nullptr;
    std::vector<int> boneIndices_; // bone-list index of each skin bone
    std::vector<INode*> boneNodes_;
};

class SkinExport {
public:
    explicit SkinExport(ExportState& state) : state_(state) {}
    // The node's skin, or null when it has no Skin modifier.
    std::unique_ptr<NodeSkin> skinOf(INode* node);

private:
    ExportState& state_;
};

} // namespace zyexp
