#include "NormalSmootherClusters.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <tuple>
#include <unordered_map>

#include "PropertiesSet.h"

namespace zyexp {
namespace {

constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();

// Cell edge of the grids. Two values within the tolerance have quotients by the
// edge at most 0.001 / 0.0015 apart, plus the rounding of two divisions (at
// most 2^-5 below the limit), which stays below 1: their cells are the same
// or adjacent. Quotients beyond the limit share the limit's cell, next to the
// last cell below it, so huge coordinates are still found (and then compared).
constexpr double kCellEdge = 0.0015;
constexpr double kCellLimit = 281474976710656.0; // 2^48

struct Cell {
    int64_t x, y, z;
    friend bool operator==(const Cell&, const Cell&) = default;
};

struct CellHash {
    size_t operator()(const Cell& c) const noexcept
    {
        uint64_t h = uint64_t(c.x) * 0x9E3779B97F4A7C15ull;
        h ^= uint64_t(c.y) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
        h ^= uint64_t(c.z) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
        return size_t(h ^ (h >> 29));
    }
};

int64_t cellCoordinate(double v)
{
    const double q = std::floor(v / kCellEdge);
    return int64_t(std::clamp(q, -kCellLimit, kCellLimit));
}

Cell cellOf(const osg::Vec3d& p)
{
    return {cellCoordinate(p[0]), cellCoordinate(p[1]), cellCoordinate(p[2])};
}

// Calls f for the cell and its 26 neighbours.
template <class F>
void forNeighbours(const Cell& c, F&& f)
{
    for (int64_t dx = -1; dx <= 1; ++dx)
        for (int64_t dy = -1; dy <= 1; ++dy)
            for (int64_t dz = -1; dz <= 1; ++dz)
                f(Cell{c.x + dx, c.y + dy, c.z + dz});
}

bool near(const osg::Vec3d& a, const osg::Vec3d& b)
{
    return std::fabs(a[0] - b[0]) <= kSmoothTolerance && std::fabs(a[1] - b[1]) <= kSmoothTolerance &&
           std::fabs(a[2] - b[2]) <= kSmoothTolerance;
}

bool finite(const osg::Vec3d& p)
{
    return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

// Boxes that come within the tolerance of each other on every axis. Panels
// meet on a face of their boxes, and rounding may leave the boxes a hair apart
// while their seam vertices are well within the tolerance.
bool boxesReach(const SmoothEntry& a, const SmoothEntry& b)
{
    for (int k = 0; k < 3; ++k)
        if (!(a.boxMin[k] <= b.boxMax[k] + kSmoothTolerance && b.boxMin[k] <= a.boxMax[k] + kSmoothTolerance))
            return false;
    return true;
}

// The entry pairs whose vertices may meet: boxes within reach, a group bit in
// common, the same control. Per entry, its partners in ascending order.
std::vector<std::vector<uint32_t>> partnersOf(const std::vector<SmoothEntry>& entries)
{
    std::vector<uint32_t> order;
    for (uint32_t e = 0; e < entries.size(); ++e)
        if (entries[e].boxMin[0] <= entries[e].boxMax[0])
            order.push_back(e);
    std::sort(order.begin(), order.end(),
              [&](uint32_t a, uint32_t b) { return entries[a].boxMin[0] < entries[b].boxMin[0]; });
    std::vector<std::vector<uint32_t>> partners(entries.size());
    for (size_t i = 0; i < order.size(); ++i) {
        const SmoothEntry& a = entries[order[i]];
        for (size_t j = i + 1; j < order.size() && entries[order[j]].boxMin[0] <= a.boxMax[0] + kSmoothTolerance;
             ++j) {
            const SmoothEntry& b = entries[order[j]];
            if (a.control == b.control && (a.groups & b.groups) != 0 && boxesReach(a, b)) {
                partners[order[i]].push_back(order[j]);
                partners[order[j]].push_back(order[i]);
            }
        }
    }
    for (std::vector<uint32_t>& p : partners)
        std::sort(p.begin(), p.end());
    return partners;
}

// True when p may lie near a vertex inside the box: within twice the tolerance
// of it, widened further by far more than the rounding of large coordinates.
bool withinReach(const osg::Vec3d& p, const SmoothEntry& box)
{
    for (int k = 0; k < 3; ++k) {
        const double lo = box.boxMin[k], hi = box.boxMax[k];
        if (p[k] < lo - (2 * kSmoothTolerance + std::fabs(lo) * 1e-12) ||
            p[k] > hi + (2 * kSmoothTolerance + std::fabs(hi) * 1e-12))
            return false;
    }
    return true;
}

// A near pair as the plain procedure meets it: entries, then vertices (ids of
// the vertices in play, which run in entry and vertex order).
struct NearPair {
    uint32_t entryA, entryB, a, b;
    friend bool operator<(const NearPair& x, const NearPair& y)
    {
        return std::tie(x.entryA, x.entryB, x.a, x.b) < std::tie(y.entryA, y.entryB, y.a, y.b);
    }
};

class ClusterFinder {
public:
    explicit ClusterFinder(const std::vector<SmoothEntry>& entries) : entries_(entries) {}

    std::vector<SmoothCluster> run()
    {
        const std::vector<std::vector<uint32_t>> partners = partnersOf(entries_);
        collectVerticesInPlay(partners);
        std::vector<NearPair> pairs = nearPairs(partners);
        std::sort(pairs.begin(), pairs.end());
        std::vector<uint32_t> clusterOf(ref_.size(), kNone);
        for (const NearPair& p : pairs) {
            uint32_t& c = clusterOf[p.a];
            if (c == kNone)
                c = firstCluster(p.a);
            if (c == kNone)
                c = startCluster(p.a);
            clusters_[c].members.push_back(ref_[p.b]);
        }
        return std::move(clusters_);
    }

private:
    const SmoothVertex& vertex(uint32_t id) const { return entries_[ref_[id].entry].vertices[ref_[id].vertex]; }

    // Only a vertex within reach of a partner's box and sharing a bit with it
    // can be one of a near pair.
    void collectVerticesInPlay(const std::vector<std::vector<uint32_t>>& partners)
    {
        for (uint32_t e = 0; e < entries_.size(); ++e) {
            if (partners[e].empty())
                continue;
            const std::vector<SmoothVertex>& vertices = entries_[e].vertices;
            for (uint32_t v = 0; v < vertices.size(); ++v) {
                const SmoothVertex& s = vertices[v];
                if (!finite(s.position))
                    continue;
                for (uint32_t p : partners[e])
                    if ((s.groups & entries_[p].groups) != 0 && withinReach(s.position, entries_[p])) {
                        ref_.push_back({e, v});
                        break;
                    }
            }
        }
        cells_.reserve(ref_.size());
        next_.assign(ref_.size(), kNone);
        for (uint32_t id = 0; id < ref_.size(); ++id) {
            cells_.push_back(cellOf(vertex(id).position));
            auto [it, added] = grid_.try_emplace(cells_[id], id);
            if (!added) {
                next_[id] = it->second;
                it->second = id;
            }
        }
    }

    std::vector<NearPair> nearPairs(const std::vector<std::vector<uint32_t>>& partners) const
    {
        std::vector<NearPair> pairs;
        for (uint32_t a = 0; a < ref_.size(); ++a) {
            const uint32_t ea = ref_[a].entry;
            const SmoothVertex& va = vertex(a);
            forNeighbours(cells_[a], [&](const Cell& cell) {
                auto it = grid_.find(cell);
                if (it == grid_.end())
                    return;
                for (uint32_t b = it->second; b != kNone; b = next_[b]) {
                    const uint32_t eb = ref_[b].entry;
                    if (eb <= ea)
                        continue;
                    const SmoothVertex& vb = vertex(b);
                    if ((va.groups & vb.groups) == 0 || !near(va.position, vb.position) ||
                        !std::binary_search(partners[ea].begin(), partners[ea].end(), eb))
                        continue;
                    pairs.push_back({ea, eb, a, b});
                }
            });
        }
        return pairs;
    }

    // The first cluster in creation order whose representative matches a.
    uint32_t firstCluster(uint32_t a) const
    {
        const SmoothVertex& va = vertex(a);
        const model::Node* control = entries_[ref_[a].entry].control;
        uint32_t first = kNone;
        forNeighbours(cells_[a], [&](const Cell& cell) {
            auto it = representatives_.find(cell);
            if (it == representatives_.end())
                return;
            for (uint32_t c : it->second) {
                if (c >= first)
                    break;
                const SmoothVertexRef r = clusters_[c].representative;
                const SmoothVertex& vr = entries_[r.entry].vertices[r.vertex];
                if ((va.groups & vr.groups) != 0 && entries_[r.entry].control == control &&
                    near(va.position, vr.position)) {
                    first = c;
                    break;
                }
            }
        });
        return first;
    }

    uint32_t startCluster(uint32_t a)
    {
        const uint32_t c = uint32_t(clusters_.size());
        clusters_.push_back({ref_[a], {}});
        representatives_[cells_[a]].push_back(c);
        return c;
    }

    const std::vector<SmoothEntry>& entries_;
    // The vertices in play, their cells and the grid of them (a list per cell).
    std::vector<SmoothVertexRef> ref_;
    std::vector<Cell> cells_;
    std::vector<uint32_t> next_;
    std::unordered_map<Cell, uint32_t, CellHash> grid_;
    // Clusters, and per cell the clusters whose representative lies there (ascending).
    std::vector<SmoothCluster> clusters_;
    std::unordered_map<Cell, std::vector<uint32_t>, CellHash> representatives_;
};

} // namespace

std::vector<SmoothCluster> findSmoothClusters(const std::vector<SmoothEntry>& entries)
{
    return ClusterFinder(entries).run();
}

void applySmoothClusters(const std::vector<SmoothEntry>& entries, const std::vector<SmoothCluster>& clusters)
{
    struct Layout {
        uint32_t stride, normalAt;
    };
    std::vector<Layout> layouts;
    layouts.reserve(entries.size());
    for (const SmoothEntry& e : entries)
        layouts.push_back({e.node->stride(), e.node->material()->vertexFormat().offset(model::ChannelNormal)});
    auto normalOf = [&](SmoothVertexRef r) { return entries[r.entry].vertices[r.vertex].normal; };
    auto write = [&](SmoothVertexRef r, const osg::Vec3d& world) {
        const SmoothEntry& e = entries[r.entry];
        const osg::Vec3d local = unitOrZero(e.back.transformVector(world));
        float* n = e.node->vertices().vertex(e.vertices[r.vertex].vertex, layouts[r.entry].stride) +
                   layouts[r.entry].normalAt;
        n[0] = float(local[0]);
        n[1] = float(local[1]);
        n[2] = float(local[2]);
    };
    for (const SmoothCluster& c : clusters) {
        osg::Vec3d sum = normalOf(c.representative);
        for (SmoothVertexRef m : c.members)
            sum = sum + normalOf(m);
        sum = unitOrZero(sum);
        write(c.representative, sum);
        for (SmoothVertexRef m : c.members)
            write(m, sum);
    }
}

} // namespace zyexp
