/*
 * Turns the bones of a node's asset meshes into a host skin. Each bone whose name resolves to a
 * separate host node is given a stable index, and that node is made a bone. The bone's weights are
 * then gathered per host vertex and shifted by the part's vertBase. Vertices with more than four
 * influences are trimmed and rescaled. Warnings are issued for lost bones, non-rest bind poses and
 * trimmed vertices, and the bones and weights go to SceneBuilder::Skin.
 */
#include "zyimport/Skins.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "mem/Factories.h"
#include "scene/SceneBuilder.h"

namespace zyimport {

namespace {

// The exporter keeps this many bones per vertex and ignores weights at or below kNoWeight.
constexpr std::size_t kMaxInfluences = 4;
// A weight must be strictly above this to count; NaN fails the same test.
constexpr float kNoWeight = 1e-5f;

// Joints carry no mesh of their own: a node without an object becomes a bone.
void MakeBone(INode* bone) {
    // A node that already carries an object keeps it.
    if (!bone->GetObjectRef()) bone->SetObjectRef(NewBoneObject());
}

aiMatrix4x4 AssetWorld(const aiNode* node) {
    aiMatrix4x4 world;
    // Each ancestor multiplies on the left, so for root R and child C the result is R*C.
    for (; node; node = node->mParent) world = node->mTransformation * world;
    return world;
}

// The bone binds the mesh where the hierarchy's rest pose puts both: the host's
// skin binds at the pose the nodes have, so another bind pose would change the
// mesh's shape at rest.
bool BindsAtRest(const aiBone& bone, const aiNode* boneNode, const aiNode* meshNode) {
    // When either asset node is unknown, the bone counts as at rest.
    if (!boneNode || !meshNode) return true;
    const aiMatrix4x4 expected = AssetWorld(boneNode).Inverse() * AssetWorld(meshNode);
    for (unsigned r = 0; r < 4; ++r)
        for (unsigned c = 0; c < 4; ++c) {
            const float a = expected[r][c], b = bone.mOffsetMatrix[r][c];
            // The tolerance is relative with a floor of 1: 0 against 0.0005 passes, and 1000
            // against 1000.5 passes (limit 1.0). NaN fails because the test is negated.
            if (!(std::fabs(a - b) <= 1e-3f * std::max({1.f, std::fabs(a), std::fabs(b)}))) return false;
        }
    return true;
}

} // namespace

void AddSkin(BuildContext& ctx, INode* node, const std::string& nodeName, const std::vector<SkinPart>& parts) {
    std::vector<INode*> bones;
    std::unordered_map<INode*, int> boneIndex;
    auto meshNode = ctx.assetNodeByName.find(nodeName);
    std::size_t notAtRest = 0;
    // One influence list per host mesh vertex; the size is zero when the node has no object.
    zyscene::SkinWeights weights(std::size_t(node->GetObjectRef() ? static_cast<TriObject*>(node->GetObjectRef())->GetMesh().getNumVerts() : 0));
    for (const SkinPart& part : parts) {
        for (unsigned b = 0; b < part.mesh->mNumBones; ++b) {
            const aiBone* bone = part.mesh->mBones[b];
            INode* boneNode = ctx.NodeNamed(bone->mName);
            // A bone without a node, or one naming the skinned node itself, is skipped with a
            // warning.
            if (!boneNode || boneNode == node) {
                ctx.Warn(nodeName, "bone \"" + Str(bone->mName) + "\" has no node of its own; its weights are lost");
                continue;
            }
            // A bone shared by several parts keeps its first index, and its bind pose is checked
            // only once.
            auto [it, added] = boneIndex.emplace(boneNode, int(bones.size()));
            if (added) {
                bones.push_back(boneNode);
                MakeBone(boneNode);
                auto boneSource = ctx.assetNodeByName.find(Str(bone->mName));
                notAtRest += !BindsAtRest(*bone, boneSource == ctx.assetNodeByName.end() ? nullptr : boneSource->second,
                                          meshNode == ctx.assetNodeByName.end() ? nullptr : meshNode->second);
            }
            for (unsigned w = 0; w < bone->mNumWeights; ++w) {
                const aiVertexWeight& vw = bone->mWeights[w];
                if (vw.mVertexId >= part.mesh->mNumVertices || !(vw.mWeight > kNoWeight)) continue;
                // vertBase moves part ids into host numbering: id 5 in a part based at 100 lands
                // on vertex 105.
                weights[std::size_t(part.vertBase) + vw.mVertexId].emplace_back(it->second, vw.mWeight);
            }
        }
    }
    // With no usable bone, no skin is added.
    if (bones.empty()) return;
    std::size_t tooMany = 0;
    for (auto& influences : weights) {
        if (influences.size() <= kMaxInfluences) continue;
        ++tooMany;
        // The strongest four, scaled to the sum the vertex had.
        float before = 0, after = 0;
        for (const auto& [b, w] : influences) before += w;
        std::partial_sort(influences.begin(), influences.begin() + kMaxInfluences, influences.end(),
                          [](const auto& a, const auto& b) { return a.second > b.second; });
        influences.resize(kMaxInfluences);
        for (const auto& [b, w] : influences) after += w;
        // For weights 0.4, 0.3, 0.2, 0.1 and 0.1 (sum 1.1), the top four sum to 1.0. Each is
        // scaled by 1.1, giving 0.44, 0.33, 0.22 and 0.11.
        for (auto& [b, w] : influences) w *= before / after;
    }
    if (notAtRest > 0)
        ctx.Warn(nodeName, std::to_string(notAtRest) + " bone(s) bind the mesh in a pose other than the nodes' rest "
                                                        "pose; the skin binds at the rest pose, where the mesh shows "
                                                        "undeformed");
    if (tooMany > 0)
        ctx.Warn(nodeName, std::to_string(tooMany) + " vertices have more than four bone weights; the strongest four "
                                                     "are kept, scaled to the same sum");
    // Influence indices match the positions in bones, which is first-seen order.
    zyscene::SceneBuilder(ctx.host).Skin(node, bones, weights);
}

} // namespace zyimport
