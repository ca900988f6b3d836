#include "zyimport/Skins.h"

#include <algorithm>
#include <unordered_map>

#include "mem/Factories.h"
#include "scene/SceneBuilder.h"

namespace zyimport {

namespace {

// The exporter keeps this many bones per vertex and ignores weights at or below kNoWeight.
constexpr std::size_t kMaxInfluences = 4;
constexpr float kNoWeight = 1e-5f;

// Joints carry no mesh of their own: a node without an object becomes a bone.
void MakeBone(INode* bone) {
    if (!bone->GetObjectRef()) bone->SetObjectRef(NewBoneObject());
}

} // namespace

void AddSkin(BuildContext& ctx, INode* node, const std::string& nodeName, const std::vector<SkinPart>& parts) {
    std::vector<INode*> bones;
    std::unordered_map<INode*, int> boneIndex;
    zyscene::SkinWeights weights(std::size_t(node->GetObjectRef() ? static_cast<TriObject*>(node->GetObjectRef())->GetMesh().getNumVerts() : 0));
    for (const SkinPart& part : parts) {
        for (unsigned b = 0; b < part.mesh->mNumBones; ++b) {
            const aiBone* bone = part.mesh->mBones[b];
            INode* boneNode = ctx.NodeNamed(bone->mName);
            if (!boneNode || boneNode == node) {
                ctx.Warn(nodeName, "bone \"" + Str(bone->mName) + "\" has no node of its own; its weights are lost");
                continue;
            }
            auto [it, added] = boneIndex.emplace(boneNode, int(bones.size()));
            if (added) {
                bones.push_back(boneNode);
                MakeBone(boneNode);
            }
            for (unsigned w = 0; w < bone->mNumWeights; ++w) {
                const aiVertexWeight& vw = bone->mWeights[w];
                if (vw.mVertexId >= part.mesh->mNumVertices || !(vw.mWeight > kNoWeight)) continue;
                weights[std::size_t(part.vertBase) + vw.mVertexId].emplace_back(it->second, vw.mWeight);
            }
        }
    }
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
        for (auto& [b, w] : influences) w *= before / after;
    }
    if (tooMany > 0)
        ctx.Warn(nodeName, std::to_string(tooMany) + " vertices have more than four bone weights; the strongest four "
                                                     "are kept, scaled to the same sum");
    zyscene::SceneBuilder(ctx.host).Skin(node, bones, weights);
}

} // namespace zyimport
