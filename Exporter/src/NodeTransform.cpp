/*
 * Builds the model node for one scene node and hangs it in the model tree. buildNodeTransform
 * checks the bone name length and the ik_bone flag. Where the animation source gives a visibility
 * node, it places one between the parent and the new node. It then builds a bone through makeBone,
 * an argument animation node, or a plain transform of the local matrix. makeBone also records the
 * built node in the export state's bone list.
 */
#include "NodeTransform.h"

#include "ArgAnimationSource.h"
#include "HostMath.h"
#include "SceneAccess.h"
#include "Util.h"
#include "transforms/ArgAnimatedBone.h"
#include "transforms/ArgAnimationNode.h"
#include "transforms/Bone.h"

namespace zyexp {

namespace {

// A bone of the bone list: the kind by its animation and flags, the bone matrix
// the inverse of its model-space world matrix.
std::unique_ptr<model::Node> makeBone(ExportState& state, INode* node, const zy::string& name,
                                      std::unique_ptr<model::ArgAnimationNode> animation, const osg::Mat4d& local,
                                      const osg::Mat4d& world, const lu::NodeRecord& record)
{
    std::unique_ptr<model::Bone> bone;
    std::unique_ptr<model::Node> result;
    // An animated bone wraps the argument animation node; the ik_bone flag is only reported there,
    // and the bone is still built as an animated one.
    if (animation) {
        if (record.hasFlag(lu::kIkBone))
            ZYEXP_MESSAGE("You can't use type 'ik_bone' with animated bone. Node '%s'.", name.c_str());
        auto animated = std::make_unique<model::ArgAnimatedBone>(*animation);
        animated->setBoneMatrix((world * state.ctx.conversion).inverse());
        result = std::move(animated);
    } else {
        if (record.hasFlag(lu::kIkBone))
            bone = std::make_unique<model::IKBone>(local);
        else
            bone = std::make_unique<model::Bone>(local, osg::Mat4d());
        bone->setBoneMatrix((world * state.ctx.conversion).inverse());
        result = std::move(bone);
    }
    for (const auto& property : record.properties)
        result->addProperty(property);
    // makeBone is only reached when boneIndex(node) is 0 or more, so the index is in range. The
    // recorded pointer belongs to the tree the caller hangs the result in.
    state.bones[size_t(state.boneIndex(node))].modelNode = result.get();
    return result;
}

} // namespace

NodeTransform buildNodeTransform(ExportState& state, INode* node, model::Node* parent,
                                 const osg::Mat4d& parentWorld, const lu::NodeRecord& record)
{
    const zy::string name = nodeName(node);
    const bool isBone = state.boneIndex(node) >= 0;
    if (isBone && name.size() >= kMaxBoneNameBytes)
        ZYEXP_MESSAGE("Node '%s' has tool long name for bone (%d vs. %d)! ", name.c_str(), int(name.size()),
                      int(kMaxBoneNameBytes));
    if (!isBone && record.hasFlag(lu::kIkBone)) {
        ZYEXP_MESSAGE("You should use type 'ik_bone' only in bones. Node '%s'.", name.c_str());
        // No node is built, so the children hang on the parent with the parent's world matrix.
        return {parent, parentWorld};
    }

    model::Node* holder = parent;
    if (state.animation) {
        // The visibility node becomes the holder of the built node; without one, the built node
        // goes straight under parent.
        if (std::unique_ptr<model::Node> visibility = state.animation->visibilityNode(node)) {
            holder = visibility.get();
            parent->appendChild(visibility.release());
        }
    }

    const osg::Mat4d world = toMat4d(node->GetNodeTM(state.ctx.time));
    // Example: a parent world of translate(10,0,0) and a node world of translate(12,0,0) give a
    // local matrix of translate(2,0,0).
    const osg::Mat4d local = world * parentWorld.inverse();
    std::unique_ptr<model::ArgAnimationNode> animation =
        state.animation ? state.animation->animationNode(node, local) : nullptr;

    std::unique_ptr<model::Node> built;
    if (isBone)
        built = makeBone(state, node, name, std::move(animation), local, world, record);
    else if (animation)
        built = std::move(animation);
    else
        built = std::make_unique<model::TransformNode>(local);

    built->setName(name);
    model::Node* result = built.get();
    holder->appendChild(built.release());
    return {result, world};
}

} // namespace zyexp
