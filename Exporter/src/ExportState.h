#pragma once
// Everything one export builds up besides the model itself: the context the
// builders share, the bone list, the skins' bone indices, the ORIGIN offset, the
// helper boxes, the normal smoother and the progress counters. The driver (ZyModelExporter) owns one,
// resets it at the start and at the end of every export, and hands it to the walk.
#include <array>
#include <unordered_map>
#include <vector>

#include "ExportContext.h"
#include "NormalSmoother.h"
#include "zy/String.h"

namespace model {
class Node;
class SkinNode;
} // namespace model

namespace zyexp {

class ExporterOptions;
class ArgAnimationSource;
class LightExport;

// A scene node that is a bone, and the model node the walk built for it (null
// until built, and when none is built).
struct BoneEntry {
    INode* node = nullptr;
    model::Node* modelNode = nullptr;
};

// A helper's box: the eight corners of its object box in host world space. It
// is put into model space after the walk, when the ORIGIN shift is known, so the
// box lies in the same space as the shifted geometry.
struct HelperBox {
    bool set = false;
    std::array<osg::Vec3d, 8> corners{};
};

struct ExportState {
    ExportContext ctx;
    ExporterOptions* options = nullptr;

    // Filled before the walk by the bone collection (addBone); indices stay stable.
    std::vector<BoneEntry> bones;
    // Per skin node, the bone-list indices of its bones in skin order.
    std::unordered_map<const model::SkinNode*, std::vector<int>> skinBones;

    // The position of the helper named "ORIGIN" (host units); zero without one.
    osg::Vec3d originOffset{0.0, 0.0, 0.0};
    HelperBox boundingBox;
    HelperBox userBox;

    // Base name (no directory, no extension) of the open scene file, UTF-8.
    zy::string sceneBaseName;
    // Where the value-function script lies.
    zy::string configDirectory;

    // Render nodes registered for normal smoothing across nodes.
    NormalSmoother smoother;

    int nodeTotal = 0;
    int nodeCounter = 0;

    // Argument animation and lights are exported by units of their own; the
    // walk asks them through these (none: plain transforms, no lights).
    ArgAnimationSource* animation = nullptr;
    LightExport* lights = nullptr;

    // Appends a bone (once) and answers its index in the bone list.
    int addBone(INode* node)
    {
        auto [it, added] = boneIndexByNode_.emplace(node, int(bones.size()));
        if (added)
            bones.push_back({node, nullptr});
        return it->second;
    }
    // Index of the node in the bone list, or -1.
    int boneIndex(INode* node) const noexcept
    {
        auto it = boneIndexByNode_.find(node);
        return it == boneIndexByNode_.end() ? -1 : it->second;
    }

private:
    std::unordered_map<INode*, int> boneIndexByNode_;
};

} // namespace zyexp
