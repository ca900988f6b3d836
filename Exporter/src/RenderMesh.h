#pragma once
// The render geometry of one scene node for one material (or one sub-material
// of a multi-material): corner vertices of the selected faces, welded, packed
// in the material's vertex format, with tangent space and back faces as the
// material asks.
//
// Corners and winding: each selected face gives three corner vertices holding
// its vertices f2, f1, f0 in that order, and the triangle (f0, f1, f2), or
// (f2, f1, f0) when the node's object transform mirrors. A corner carries the
// mesh position, the render normal of its face (when the material has
// normals), one (u, v) per host map channel of the material's list, moved by
// the texture matrix of the first coordinate slot that reads that channel,
// and the bone weights of its mesh vertex when the node is skinned.
#include <cstdint>
#include <vector>

#include "CornerWeld.h"
#include "PropertiesSet.h"
#include "Vertices.h"
#include "maxsdk/Max.h"
#include "zy/Shared.h"

namespace zyexp {

class MtlKeeper;
class VertexWeights;

// Face corner k of a triangle's three corner vertices holds face vertex
// kCornerFaceVertex[k].
inline constexpr int kCornerFaceVertex[3] = {2, 1, 0};

// Appends the triangle of the three corner vertices first, first + 1,
// first + 2: (first + 2, first + 1, first) reads the face in its own order,
// (first, first + 1, first + 2) reversed for a mirroring transform.
inline void appendCornerTriangle(std::vector<uint32_t>& indices, uint32_t first, bool mirrored)
{
    if (mirrored)
        indices.insert(indices.end(), {first, first + 1, first + 2});
    else
        indices.insert(indices.end(), {first + 2, first + 1, first});
}

// The mesh of one scene node. The mesh's normals must be built.
struct MeshSource {
    INode* node = nullptr; // named in messages
    Mesh* mesh = nullptr;
    bool mirrored = false; // the node's object transform mirrors
};

// Faces whose material id modulo count equals index.
struct FaceSelection {
    int count = 1;
    int index = 0;
    bool contains(const Face& face) const { return count == 1 ? index == 0 : face.getMatID() % count == index; }
};

struct RenderMeshOptions {
    bool compareSmoothingGroups = false; // the normal-smoothing mode is not Off
    bool keepSmoothingGroups = false;    // the node's normals are smoothed across nodes
    const VertexWeights* weights = nullptr; // skinned nodes only
};

struct RenderMesh {
    zy::Ref<model::PropertiesSet> material; // a copy with 4 bone weights for skinned nodes
    model::Vertices vertices;
    model::Indices indices;
    // Smoothing group of every vertex (when kept), back faces inverted.
    std::vector<uint32_t> smoothingGroups;
};

// The corner vertices of the selected faces, each distinct row stored once;
// reports a missing map channel once per face and channel (and stores (0, 0)).
DistinctCorners gatherCorners(const MeshSource& source, const FaceSelection& selection,
                         const model::PropertiesSet& material, const std::vector<int>& mapChannels,
                         const RenderMeshOptions& options);

// Welded corners to geometry: streams, tangent space, packing and, for a
// two-sided material, the doubled back faces.
RenderMesh packRenderMesh(CornerRows& corners, zy::Ref<model::PropertiesSet> material, bool keepSmoothingGroups);

// Asks the keeper for the material (object kind mesh, the given model class)
// and builds the geometry. False when no material results or no face is
// selected; raises zy::ExtException on broken data.
bool createRenderMesh(MtlKeeper& materials, const MeshSource& source, Mtl* material, const FaceSelection& selection,
                      const RenderMeshOptions& options, const char* nodeClass, RenderMesh& out);

} // namespace zyexp
