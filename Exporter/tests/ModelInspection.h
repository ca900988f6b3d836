#pragma once
// Looking at the model an export built, as the walk left it (before the skin
// binding and the passes): the exporter hands the tree to a callback, tree nodes
// are found by name, and a skinned vertex is blended through its bones the way
// the engine blends it.
#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <string>
#include <vector>

#include "IBone.h"
#include "IModelArguments.h"
#include "RootNode.h"
#include "SkinNode.h"
#include "ZyModelExporter.h"
#include "transforms/TransformNode.h"

namespace zyexp::test {

class InspectingExporter : public ZyModelExporter {
public:
    std::function<void(const model::RootNode&)> inspect;

protected:
    void walkedModel(const model::RootNode& root) override
    {
        if (inspect)
            inspect(root);
    }
};

// The first transform node (plain, animated or bone) of that name, pre-order.
inline const model::Node* findTransform(const model::RootNode& root, const std::string& name)
{
    const model::Node* found = nullptr;
    model::forEachPreOrder(static_cast<const model::Node*>(root.topNode()), [&](const model::Node* n) {
        if (!found && n->name() == name && dynamic_cast<const model::TransformNode*>(n))
            found = n;
    });
    return found;
}

inline osg::Mat4d modelWorld(const model::Node* n, const model::IModelArguments& args = model::DummyArguments())
{
    osg::Mat4d m;
    n->accumulateMatrix(args, m);
    return m;
}

// One vertex of a skin node: its position and, per influence, the weight and
// the bone slot.
struct SkinnedVertex {
    osg::Vec3d position;
    float weights[4];
    int boneSlots[4];
};

inline SkinnedVertex skinnedVertex(const model::SkinNode& skin, uint32_t v)
{
    const model::VertexFormat& format = skin.material()->vertexFormat();
    const float* row = skin.vertices().vertex(v, format.stride());
    SkinnedVertex out{{row[0], row[1], row[2]}, {}, {}};
    const uint32_t packed = std::bit_cast<uint32_t>(row[3]);
    for (int k = 0; k < 4; ++k) {
        out.weights[k] = row[format.offset(model::ChannelWeights) + uint32_t(k)];
        out.boneSlots[k] = int((packed >> (8 * k)) & 0xff);
    }
    return out;
}

// The vertex moved by its bones at these argument values: the sum over its
// influences of weight × position × bone matrix × bone world matrix.
// slotBones[s] is the bone node of slot s; a slot without one fails the test.
inline osg::Vec3d blend(const SkinnedVertex& v, const std::vector<const model::Node*>& slotBones,
                        const model::IModelArguments& args = model::DummyArguments())
{
    osg::Vec3d sum{0, 0, 0};
    for (int k = 0; k < 4; ++k) {
        if (v.weights[k] == 0)
            continue;
        const size_t slot = size_t(v.boneSlots[k]);
        const model::Node* bone = slot < slotBones.size() ? slotBones[slot] : nullptr;
        const auto* asBone = dynamic_cast<const model::IBone*>(bone);
        EXPECT_TRUE(asBone) << "slot " << slot;
        if (!asBone)
            continue;
        sum = sum + (asBone->boneMatrix() * modelWorld(bone, args)).transformPoint(v.position) * double(v.weights[k]);
    }
    return sum;
}

} // namespace zyexp::test
