/*
 * Collects render nodes for normal smoothing, turns each into a world-space entry and hands the
 * entries to the cluster code. registerNode only stores the node and its groups. prepare calls
 * makeSmoothEntry for each registration and keeps the entries that have vertices, and smooth finds
 * and applies the clusters. Each step empties the list the one before it filled, so the calls go
 * register, prepare, smooth.
 */
#include "NormalSmoother.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "IModelArguments.h"
#include "Node.h"
#include "NormalSmootherClusters.h"
#include "PropertiesSet.h"
#include "VertexTransform.h"

namespace zyexp {
namespace {

// Determinants of the unit-column block below this have no inverse to speak of.
constexpr double kSingular = 1e-5;

bool hasNormals(const model::BaseMeshRenderNode& node)
{
    // Each channel needs at least three floats, because three are read from it for every vertex.
    return node.material() && node.material()->vertexFormat().count(model::ChannelNormal) >= 3 &&
           node.material()->vertexFormat().count(model::ChannelPosition) >= 3;
}

bool finite(const osg::Mat4d& m)
{
    for (double e : m.m)
        if (!std::isfinite(e))
            return false;
    return true;
}

} // namespace

SmoothEntry makeSmoothEntry(zy::Ref<model::BaseMeshRenderNode> node, const std::vector<uint32_t>& groups)
{
    SmoothEntry entry;
    // Only the control of part 0 decides the node's world matrix.
    if (!node || node->partCount() == 0 || !hasNormals(*node))
        return entry;
    const uint32_t stride = node->stride();
    const model::Vertices& vertices = node->vertices();
    // groups needs exactly one value per vertex; otherwise nothing of the node takes part.
    if (vertices.count() != groups.size() || !vertices.fits(stride))
        return entry;

    entry.node = node;
    entry.control = node->partControl(0);
    osg::Mat4d world;
    if (entry.control)
        entry.control->accumulateMatrix(model::DummyArguments(), world);
    const osg::Mat4d unit = model::unitColumns(world);
    const double det = model::determinant3(unit);
    // The negated >= also rejects a NaN determinant, which would fail any comparison.
    if (!(std::fabs(det) >= kSingular))
        return entry; // no way back from world space: the node keeps its normals
    const osg::Mat4d toWorld = model::inverseTranspose3(unit, det);
    entry.back = toWorld.inverse();
    if (!finite(toWorld) || !finite(entry.back))
        return entry;

    const uint32_t normalAt = node->material()->vertexFormat().offset(model::ChannelNormal);
    for (uint32_t v = 0; v < vertices.count(); ++v) {
        entry.groups |= groups[v];
        if (groups[v] == 0)
            continue;
        const float* data = vertices.vertex(v, stride);
        const osg::Vec3d p{data[0], data[1], data[2]};
        // w is the homogeneous coordinate of p under world, and the position is divided by it.
        // Example: with a last column of (0,0,0,1), w is 1 and the position is the plainly
        // transformed point.
        const double w = p[0] * world(0, 3) + p[1] * world(1, 3) + p[2] * world(2, 3) + world(3, 3);
        const osg::Vec3d position = world.transformPoint(p) * (1.0 / w);
        const osg::Vec3d n{data[normalAt], data[normalAt + 1], data[normalAt + 2]};
        // The stored normal has unit length; a zero normal stays zero and adds nothing to a
        // cluster sum.
        entry.vertices.push_back({v, groups[v], position, unitOrZero(toWorld.transformVector(n))});
    }
    // Only finite positions can lie near another vertex; a node without one
    // keeps an empty box, which overlaps nothing.
    constexpr double kHuge = std::numeric_limits<double>::max();
    entry.boxMin = {kHuge, kHuge, kHuge};
    entry.boxMax = {-kHuge, -kHuge, -kHuge};
    for (const SmoothVertex& s : entry.vertices)
        if (std::isfinite(s.position[0]) && std::isfinite(s.position[1]) && std::isfinite(s.position[2]))
            for (int k = 0; k < 3; ++k) {
                entry.boxMin[k] = std::min(entry.boxMin[k], s.position[k]);
                entry.boxMax[k] = std::max(entry.boxMax[k], s.position[k]);
            }
    return entry;
}

void NormalSmoother::registerNode(zy::Ref<model::BaseMeshRenderNode> node, std::vector<uint32_t> groups)
{
    if (!node || node->partCount() != 1 || !hasNormals(*node))
        return;
    // The groups are moved in; their length is checked only in prepare, against the vertex count
    // at that time.
    registered_.push_back({std::move(node), std::move(groups)});
}

void NormalSmoother::prepare()
{
    for (const Registration& r : registered_) {
        SmoothEntry entry = makeSmoothEntry(r.node, r.groups);
        // Entries without vertices come from rejected nodes or from all-zero groups; they are
        // dropped, so the cluster code sees only nodes that take part.
        if (!entry.vertices.empty())
            entries_.push_back(std::move(entry));
    }
    registered_.clear();
}

void NormalSmoother::smooth()
{
    // All clusters are found before any normal is written, and the sums use the entries' stored
    // world normals, so written normals never feed another sum.
    applySmoothClusters(entries_, findSmoothClusters(entries_));
    entries_.clear();
}

} // namespace zyexp
