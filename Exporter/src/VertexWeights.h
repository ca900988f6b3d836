#pragma once
// Per-vertex bone weights of a skinned mesh, as the mesh export reads them.
// The skin export supplies one for each skinned node; unskinned nodes have none.
#include <cstdint>

namespace zyexp {

class VertexWeights {
public:
    virtual ~VertexWeights() = default;
    // The four weights of mesh vertex meshVertex and, for each, the index of
    // its bone in the node's bone list (unused weights are 0).
    virtual void weights(int meshVertex, float w[4], uint8_t bones[4]) const = 0;
};

} // namespace zyexp
