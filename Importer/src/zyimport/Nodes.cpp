// The node hierarchy: one host node per asset node (the asset's root too, which
// often carries the format's own unit or axis conversion), names kept byte for
// byte, local transforms turned to host axes.
#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>
#include <utility>

#include "zy/ExtException.h"
#include "zyimport/Axes.h"
#include "zyimport/BuildContext.h"

namespace zyimport {

namespace {

// As deep as a scene file may nest nodes: the exporter walks the tree level by level.
constexpr int kMaxDepth = 200;

bool SameMatrix(const Matrix3& a, const Matrix3& b) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) {
            const float x = a.GetRow(r)[c], y = b.GetRow(r)[c];
            if (std::fabs(x - y) > 1e-4f * std::max({1.f, std::fabs(x), std::fabs(y)})) return false;
        }
    return true;
}

void Place(BuildContext& ctx, INode* node, const aiNode& source) {
    Matrix3 local = HostMatrix(source.mTransformation);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            if (!std::isfinite(local.GetRow(r)[c]))
                ZY_THROWF("%s: node \"%s\" has a transform that is not finite", ctx.file.c_str(), source.mName.C_Str());
    Control* tm = node->GetTMController();
    tm->SetValue(0, &local, 1, CTRL_ABSOLUTE);
    Matrix3 placed;
    Interval valid = FOREVER;
    tm->GetValue(0, &placed, valid, CTRL_ABSOLUTE);
    if (!SameMatrix(local, placed))
        ctx.Warn(Str(source.mName), "its transform has a shear, which a node's position, rotation and scale "
                                    "cannot hold; the shear is lost");
}

// Bones, lights and animation channels find their node by name, so a name that
// several nodes carry reaches only the first of them: said once for each such
// name the asset refers to.
void ReportSharedNames(BuildContext& ctx, const std::unordered_map<std::string, int>& counts) {
    std::set<std::string> referred;
    const aiScene& s = ctx.scene;
    for (unsigned i = 0; i < s.mNumMeshes; ++i)
        for (unsigned b = 0; s.mMeshes[i] && b < s.mMeshes[i]->mNumBones; ++b) referred.insert(Str(s.mMeshes[i]->mBones[b]->mName));
    for (unsigned i = 0; i < s.mNumLights; ++i) referred.insert(Str(s.mLights[i]->mName));
    for (unsigned i = 0; i < s.mNumAnimations; ++i)
        for (unsigned c = 0; c < s.mAnimations[i]->mNumChannels; ++c) referred.insert(Str(s.mAnimations[i]->mChannels[c]->mNodeName));
    for (const std::string& name : referred)
        if (auto it = counts.find(name); it != counts.end() && it->second > 1)
            ctx.Warn(name, std::to_string(it->second) + " nodes share this name; the bone, light or keys that name "
                                                         "it go to the first of them");
}

} // namespace

void BuildNodes(BuildContext& ctx) {
    // Depth first with a stack of our own: the asset decides the depth.
    struct Pending {
        const aiNode* node;
        INode* parent;
        int depth;
    };
    std::vector<Pending> pending{{ctx.scene.mRootNode, nullptr, 1}};
    std::unordered_map<std::string, int> counts;
    while (!pending.empty()) {
        const Pending p = pending.back();
        pending.pop_back();
        if (p.depth > kMaxDepth)
            ZY_THROWF("%s: node \"%s\" is nested deeper than %d levels", ctx.file.c_str(), p.node->mName.C_Str(),
                      kMaxDepth);
        const std::string name = Str(p.node->mName);
        INode* node = ctx.host.CreateNode(FromUTF8(name), nullptr, p.parent);
        Place(ctx, node, *p.node);
        ctx.nodes.emplace_back(p.node, node);
        ctx.nodeByName.emplace(name, node);
        ++counts[name];
        ctx.assetNodeByName.emplace(name, p.node);
        // Children go on the stack last first, so they are made (and attached) in order.
        for (unsigned i = p.node->mNumChildren; i-- > 0;)
            if (p.node->mChildren[i]) pending.push_back({p.node->mChildren[i], node, p.depth + 1});
    }
    ReportSharedNames(ctx, counts);
}

} // namespace zyimport
