#pragma once
// Normal smoothing across render nodes. Where separately exported objects meet
// (the panels of a fuselage), each object's normals were computed alone and the
// seam shows a crease. After the transform optimisation, vertices of different
// render nodes that lie within 0.001 of each other (world space, each axis),
// share a smoothing-group bit and are moved by the same control node get one
// common normal: the normalised sum of their world normals.
//
// The walk registers every render node whose node asks for smoothing, with the
// smoothing group of each vertex (0 for faceted faces: never touched). prepare()
// turns the registrations into entries in world space; smooth() finds the
// clusters of coincident vertices (NormalSmootherClusters.h says which, and
// how fast) and writes their normals. Positions never change.
//
// The world space of a node is that of its control with every argument at 0.
// Normals go to world space by the inverse transpose of the control's 3 × 3
// block with its columns scaled to unit length, and come back by the inverse
// of that matrix. A control whose block is singular (|det| < 1e-5 after the
// scaling, or not finite) has no way back: its nodes take no part and keep
// their normals.
#include <cstdint>
#include <vector>

#include "BaseMeshRenderNode.h"
#include "Math.h"
#include "zy/Shared.h"

namespace model {
class Node;
}

namespace zyexp {

// v scaled to unit length; v itself when its length is 0.
inline osg::Vec3d unitOrZero(const osg::Vec3d& v)
{
    const double length = v.length();
    return length > 0 ? v * (1.0 / length) : v;
}

// One vertex with a smoothing group, in world space.
struct SmoothVertex {
    uint32_t vertex = 0; // index in the node's vertex array
    uint32_t groups = 0; // smoothing-group bits, never 0
    osg::Vec3d position; // world position
    osg::Vec3d normal;   // world normal, unit length (or zero)
};

// The vertices of one registered node that take part.
struct SmoothEntry {
    zy::Ref<model::BaseMeshRenderNode> node;
    const model::Node* control = nullptr;
    osg::Mat4d back;           // world normal -> the node's space (3 × 3 part)
    uint32_t groups = 0;       // OR of all the node's groups
    osg::Vec3d boxMin, boxMax; // world box of their finite positions (min above max: none)
    std::vector<SmoothVertex> vertices;
};

class NormalSmoother {
public:
    // Keeps a node and the smoothing group of each of its vertices. A node of
    // more than one part, or whose material has no normals, is ignored.
    void registerNode(zy::Ref<model::BaseMeshRenderNode> node, std::vector<uint32_t> groups);
    // Builds the entries from the registrations, which are then dropped. A node
    // whose vertex count no longer matches its list contributes nothing.
    void prepare();
    // Writes the common normals and drops the entries.
    void smooth();

    const std::vector<SmoothEntry>& entries() const noexcept { return entries_; }

private:
    struct Registration {
        zy::Ref<model::BaseMeshRenderNode> node;
        std::vector<uint32_t> groups;
    };
    std::vector<Registration> registered_;
    std::vector<SmoothEntry> entries_;
};

// The entry of one node (no vertices when nothing of it takes part).
SmoothEntry makeSmoothEntry(zy::Ref<model::BaseMeshRenderNode> node, const std::vector<uint32_t>& groups);

} // namespace zyexp
