#pragma once
// The clusters of coincident vertices that normal smoothing gives one normal.
//
// Which clusters: the result is that of the plain in-order procedure. Two
// vertices are near when their world positions differ by at most 0.001 on
// each axis. For every pair of entries (A, B), A before B, whose boxes come
// within 0.001 of each other on all three axes, whose groups share a bit and
// which have the same control; for every vertex a of A in order that shares a bit
// with B's groups, and every vertex b of B in order that shares a bit with a
// and is near it: b joins the first cluster, in creation order, whose
// representative r shares a bit with a, is near a and belongs to a node of
// the same control; when there is none, a new cluster starts with
// representative a and member b. A vertex may join one cluster several times
// (three nodes meeting at a point), and counts once per joining in the sum.
// Boxes are compared with the tolerance too: panels meet on a face of their
// boxes, and rounding may leave two boxes a hair apart while their seam
// vertices lie well within 0.001 of each other.
// The control test on representatives keeps apart nodes of different
// controls that happen to touch: without it the vertex b of a door panel
// would join a cluster of the fuselage while its twin a, in the door's other
// panel, kept its own normal.
//
// How fast: the plain procedure compares every vertex pair of two touching
// nodes and searches the clusters one by one. Here the entry pairs come from a
// sweep over the boxes, only vertices within reach of a partner's box go into
// a hash grid of cells wider than 0.001 (near vertices lie in the same or
// adjacent cells), the near pairs found there are sorted into the order the
// plain procedure meets them, and the representatives sit in a second grid.
// A vertex's cluster, once found, stays its first match (clusters are only
// added), so each vertex looks one up once. The work is about linear in the
// vertices plus n log n in the near pairs.
#include <cstdint>
#include <vector>

#include "NormalSmoother.h"

namespace zyexp {

// A vertex of an entry: entries[entry].vertices[vertex].
struct SmoothVertexRef {
    uint32_t entry = 0;
    uint32_t vertex = 0;
    friend bool operator==(const SmoothVertexRef&, const SmoothVertexRef&) = default;
};

struct SmoothCluster {
    SmoothVertexRef representative;
    std::vector<SmoothVertexRef> members; // in joining order, repeats kept
};

// Vertices at most this far apart on each axis (world space) are coincident.
inline constexpr double kSmoothTolerance = 0.001;

// The clusters, in creation order.
std::vector<SmoothCluster> findSmoothClusters(const std::vector<SmoothEntry>& entries);

// Writes the clusters' normals in creation order (so a vertex in several ends
// with the last): S = the representative's world normal plus each member's,
// normalised when its length is positive; every vertex of the cluster gets S
// turned back by its node's back matrix, normalised when its length is
// positive, in its three normal floats.
void applySmoothClusters(const std::vector<SmoothEntry>& entries, const std::vector<SmoothCluster>& clusters);

} // namespace zyexp
