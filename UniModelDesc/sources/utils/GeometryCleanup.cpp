/*
 * Welds near-duplicate vertices in the mesh render nodes and plain shell nodes of a model on a
 * named task pool, then removes the triangles the weld made degenerate. Meshes are done first and
 * shells second. Each round ends in waitAll before its node list is filtered, so no task ever sees
 * a list change under it. The tasks share atomic counters of removed vertices and triangles, and
 * those totals are returned.
 */
#include "utils/GeometryCleanup.h"

#include <atomic>
#include <vector>

#include "BaseMeshRenderNode.h"
#include "RootNode.h"
#include "ShellNode.h"
#include "utils/VertexWelder.h"
#include "zy/TaskPool.h"

namespace model {
namespace {

constexpr const char* kPoolName = "ZYMUTILS";

// Relaxed atomics are enough here: the tasks only add, and the totals are read after waitAll.
struct Counters {
    std::atomic<uint64_t> vertices{0};
    std::atomic<uint64_t> triangles{0};
};

// Welds one vertex array in place (searching on the pool when given); false
// when the array does not fit the layout.
bool weld(Vertices& vertices, Indices& indices, const VertexFormat& format, double tolerance, Counters& counters,
          zy::TaskPool* pool = nullptr)
{
    const WeldLayout layout{format.stride(), format.count(ChannelPosition)};
    // Empty arrays and arrays whose size does not fit the stride are left alone. Returning false
    // keeps the caller from removing degenerates on geometry that was not welded.
    if (vertices.empty() || indices.empty() || !vertices.fits(layout.stride))
        return false;
    // weldVertices lowers count to the number of vertices kept; assign then resizes the array to
    // that count.
    uint32_t count = vertices.count();
    const WeldResult result = weldVertices(vertices.data(), count, indices.values(), layout, tolerance, pool);
    vertices.assign(count, std::move(vertices.data()));
    // result.removed() is added to the shared vertex total.
    counters.vertices.fetch_add(result.removed(), std::memory_order_relaxed);
    return true;
}

void cleanMesh(BaseMeshRenderNode& node, double tolerance, Counters& counters, zy::TaskPool* pool = nullptr)
{
    // A mesh without a material has no vertex format to weld by, so it is skipped.
    if (!node.material() ||
        !weld(node.vertices(), node.indices(), node.material()->vertexFormat(), tolerance, counters, pool))
        return;
    counters.triangles.fetch_add(node.removeDegenerateTriangles(), std::memory_order_relaxed);
}

void cleanShell(ShellNode& shell, double tolerance, Counters& counters)
{
    if (!weld(shell.vertices(), shell.indices(), shell.vertexFormat(), tolerance, counters))
        return;
    counters.triangles.fetch_add(shell.removeDegenerates(), std::memory_order_relaxed);
}

// Collects the kept entries in their order and rebuilds the list only when at least one entry
// fails the test.
template <class T, class Keep>
void keepOnly(SharedNodeList<T>& list, Keep keep)
{
    std::vector<zy::Ref<T>> kept;
    for (size_t i = 0; i < list.size(); ++i)
        if (keep(*list[i]))
            kept.push_back(list.ref(i));
    if (kept.size() == list.size())
        return;
    list.clear();
    for (const auto& node : kept)
        list.push_back(node);
}

} // namespace

GeometryCleanupCounts cleanGeometry(RootNode& root, double tolerance)
{
    zy::TaskPool& pool = zy::TaskPool::named(kPoolName);
    Counters counters;
    // Each task touches only its own node; the lists stay as they are until
    // every task of the round has finished. A single mesh is cleaned here,
    // its search spread over the pool instead.
    std::vector<BaseMeshRenderNode*> meshes;
    for (size_t i = 0; i < root.renderNodes().size(); ++i)
        if (auto* mesh = dynamic_cast<BaseMeshRenderNode*>(root.renderNodes()[i]))
            meshes.push_back(mesh);
    // With a single mesh, the weld's own search uses the pool. With several, each mesh becomes one
    // task whose search runs without the pool.
    if (meshes.size() == 1)
        cleanMesh(*meshes.front(), tolerance, counters, &pool);
    else
        for (BaseMeshRenderNode* mesh : meshes)
            pool.submit([mesh, tolerance, &counters] { cleanMesh(*mesh, tolerance, counters); });
    pool.waitAll();
    // Render nodes left with no primitives are dropped.
    keepOnly(root.renderNodes(), [](const BaseRenderNode& node) { return node.primitiveCount() != 0; });

    for (size_t i = 0; i < root.shellNodes().size(); ++i)
        if (root.shellNodes()[i]->kind() == NodeKind::ShellNode) {
            auto* shell = static_cast<ShellNode*>(root.shellNodes()[i]);
            pool.submit([shell, tolerance, &counters] { cleanShell(*shell, tolerance, counters); });
        }
    pool.waitAll();
    keepOnly(root.shellNodes(), [](const BaseShellNode& shell) { return !shell.isEmpty(); });

    return {counters.vertices.load(), counters.triangles.load()};
}

} // namespace model
