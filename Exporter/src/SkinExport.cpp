/*
 * Reads one node's skin modifier for export. The constructor takes the modifier's skin interface
 * and context and maps each skin bone to an export bone index. weights() gives up to four bone
 * weights per mesh vertex. finishNode() records the bone list for the skin node and hangs the node
 * itself on parent as a bone. The destructor releases the interface.
 */
#include "SkinExport.h"

#include <algorithm>

#include "HostMath.h"
#include "HostObjects.h"
#include "NodeTransform.h"
#include "SceneAccess.h"
#include "Util.h"
#include "maxsdk/Skin.h"
#include "transforms/Bone.h"
#include "zy/ExtException.h"

namespace zyexp {

NodeSkin::NodeSkin(ExportState& state, INode* node, Modifier* modifier)
    : state_(state), node_(node), modifier_(modifier)
{
    skin_ = static_cast<ISkin*>(modifier->GetInterface(I_SKIN));
    if (!skin_)
        ZY_THROW("No skin.");
    const int count = skin_->GetNumBones();
    if (count > int(kMaxSkinBones)) {
        // A throwing constructor runs no destructor, so the interface is released here before each
        // throw.
        modifier_->ReleaseInterface(I_SKIN, skin_);
        skin_ = nullptr;
        ZY_THROW("Too much bones affecting this node.");
    }
    for (int i = 0; i < count; ++i) {
        INode* bone = skin_->GetBone(i);
        const int index = state.boneIndex(bone);
        boneNodes_.push_back(bone);
        // A bone the state does not know yet gets the index one past its current bones.
        boneIndices_.push_back(index < 0 ? int(state.bones.size()) : index);
    }
    context_ = skin_->GetContextInterface(node);
    if (!context_) {
        modifier_->ReleaseInterface(I_SKIN, skin_);
        skin_ = nullptr;
        ZY_THROW("No skin context.");
    }
}

NodeSkin::~NodeSkin()
{
    if (skin_)
        modifier_->ReleaseInterface(I_SKIN, skin_);
}

void NodeSkin::weights(int v, float w[4], uint8_t bones[4]) const
{
    std::fill(w, w + 4, 0.0f);
    std::fill(bones, bones + 4, uint8_t(0));
    int kept = 0;
    const int assigned = context_->GetNumAssignedBones(v);
    for (int a = 0; a < assigned; ++a) {
        const float weight = context_->GetBoneWeight(v, a);
        // Weights at or below kMinBoneWeight, and NaN, are skipped and do not count toward the
        // four.
        if (!(weight > kMinBoneWeight))
            continue;
        if (kept == 4)
            ZY_THROWF("Only 4 bones could affect vertex, now %d", v);
        const int b = context_->GetAssignedBone(v, a);
        if (b >= 0 && b < int(boneNodes_.size())) {
            const int index = state_.boneIndex(boneNodes_[size_t(b)]);
            auto at = std::find(boneIndices_.begin(), boneIndices_.end(), index);
            // The byte is 1 plus the bone's position in this skin's list: with boneIndices_ {5, 2,
            // 9}, state index 2 gives byte 2, and 0 stays when no match is found.
            if (at != boneIndices_.end())
                bones[kept] = uint8_t(1 + (at - boneIndices_.begin()));
            w[kept] = weight;
        }
        ++kept;
    }
}

void NodeSkin::finishNode(model::SkinNode& skin, model::Node* parent) const
{
    const TimeValue t = state_.ctx.time;
    state_.skinBones[&skin] = boneIndices_;
    const zy::string name = nodeName(node_);
    if (name.size() >= kMaxBoneNameBytes)
        ZYEXP_MESSAGE("Node '%s' has tool long name for bone (%d vs. %d)! ", name.c_str(), int(name.size()),
                      int(kMaxBoneNameBytes));
    // The bone binds at the inverse of the object's world matrix after conversion, and part 0 of
    // the skin is moved by that same matrix.
    const osg::Mat4d world = toMat4d(node_->GetObjectTM(t)) * state_.ctx.conversion;
    auto bone = std::make_unique<model::Bone>(objectOffset(node_, t), world.inverse());
    bone->setName(name);
    skin.addBone(bone.get());
    parent->appendChild(bone.release());
    skin.transformPart(0, world);
}

std::unique_ptr<NodeSkin> SkinExport::skinOf(INode* node)
{
    Modifier* modifier = findSkinModifier(node);
    // Null when the node has no skin modifier.
    return modifier ? std::make_unique<NodeSkin>(state_, node, modifier) : nullptr;
}

} // namespace zyexp
