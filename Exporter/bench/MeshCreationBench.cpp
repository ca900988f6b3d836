// Mesh creation of one large mesh: the corner weld next to meshoptimizer's
// exact vertex remap on the same corners, and the whole render-mesh build
// (corners from the host mesh, weld, streams, packing) of the same grid.
//
// The grid is a heightfield of 408 × 408 quads in one smoothing group with one
// map channel: 332,928 triangles, 998,784 corners that weld to 167,281
// vertices. Its corners are exact copies of each other, so the tolerant weld
// and the exact remap find the same vertices.
#include <benchmark/benchmark.h>
#include <meshoptimizer.h>

#include "../tests/TestMaterialAttrib.h"
#include "CornerWeld.h"
#include "GridMesh.h"
#include "MtlKeeper.h"
#include "RenderMesh.h"
#include "scene/SceneBuilder.h"

namespace {

constexpr int kQuads = 408;

TriObject* gridMesh()
{
    TriObject* obj = zyexp::bench::GridMesh(kQuads).object();
    obj->GetMesh().buildNormals();
    return obj;
}

struct Grid {
    INode* node = nullptr;
    Mesh* mesh = nullptr;
    StdMat2* material = nullptr;
    zyexp::MtlKeeper keeper;
    zyexp::CornerRows corners;
};

// One row per corner, as the weld of full rows and meshoptimizer take them.
zyexp::CornerRows fullRows(const zyexp::DistinctCorners& d)
{
    zyexp::CornerRows c;
    c.hasNormals = d.classes.hasNormals;
    c.texCount = d.classes.texCount;
    c.count = d.cornerCount();
    c.indices = d.indices;
    const uint32_t stride = c.stride();
    c.rows.reserve(size_t(c.count) * stride);
    for (uint32_t k : d.cornerClass)
        c.rows.insert(c.rows.end(), d.classes.rows.begin() + size_t(k) * stride,
                      d.classes.rows.begin() + size_t(k + 1) * stride);
    return c;
}

Grid& grid()
{
    static Grid* g = [] {
        auto* g = new Grid;
        zyscene::SceneBuilder scene;
        TriObject* obj = gridMesh();
        g->node = scene.Node("Grid", obj);
        g->mesh = &obj->GetMesh();
        g->material = scene.StandardMaterial("Ground");
        zytest::TestMaterialAttrib* attribute = zytest::AttachTestAttrib(g->material);
        BitmapTex* map = zyscene::SceneBuilder::Bitmap("ground.png", 1);
        g->material->SetSubTexmap(ID_DI, map);
        g->material->EnableMap(ID_DI, TRUE);
        attribute->desc.textures.push_back({"Diffuse", "Diffuse Color", 0, ""});
        zy::Ref<model::PropertiesSet> m = g->keeper.getMaterial(g->material, 0, "model::RenderNode", g->node);
        g->corners = fullRows(zyexp::gatherCorners({g->node, g->mesh, false}, {}, *m, g->keeper.mapChannels(m.get()), {}));
        return g;
    }();
    return *g;
}

void BM_WeldCorners(benchmark::State& state)
{
    const zyexp::CornerRows& in = grid().corners;
    uint32_t kept = 0;
    for (auto _ : state) {
        state.PauseTiming();
        zyexp::CornerRows c = in;
        state.ResumeTiming();
        zyexp::weldCorners(c);
        kept = c.count;
        benchmark::DoNotOptimize(c.rows.data());
    }
    state.counters["corners"] = in.count;
    state.counters["vertices"] = kept;
}

// The corners read from the host mesh straight into their distinct rows, and
// the weld of those.
void BM_GatherAndWeldCorners(benchmark::State& state)
{
    Grid& g = grid();
    zy::Ref<model::PropertiesSet> m = g.keeper.getMaterial(g.material, 0, "model::RenderNode", g.node);
    uint32_t kept = 0;
    for (auto _ : state) {
        zyexp::DistinctCorners d = zyexp::gatherCorners({g.node, g.mesh, false}, {}, *m, g.keeper.mapChannels(m.get()), {});
        kept = zyexp::weldDistinctCorners(d).count;
    }
    state.counters["corners"] = g.corners.count;
    state.counters["vertices"] = kept;
}

// The exact remap alone: the table from corners to unique vertices.
void BM_MeshoptRemap(benchmark::State& state)
{
    const zyexp::CornerRows& in = grid().corners;
    std::vector<unsigned int> remap(in.count);
    size_t unique = 0;
    for (auto _ : state) {
        unique = meshopt_generateVertexRemap(remap.data(), in.indices.data(), in.indices.size(), in.rows.data(),
                                             in.count, in.stride() * sizeof(float));
        benchmark::DoNotOptimize(remap.data());
    }
    state.counters["corners"] = in.count;
    state.counters["vertices"] = double(unique);
}

// The remap applied as the weld applies it: new vertex and index arrays.
void BM_MeshoptRemapAndApply(benchmark::State& state)
{
    const zyexp::CornerRows& in = grid().corners;
    std::vector<unsigned int> remap(in.count), indices(in.indices.size());
    std::vector<float> rows(in.rows.size());
    for (auto _ : state) {
        const size_t unique = meshopt_generateVertexRemap(remap.data(), in.indices.data(), in.indices.size(),
                                                          in.rows.data(), in.count, in.stride() * sizeof(float));
        meshopt_remapIndexBuffer(indices.data(), in.indices.data(), in.indices.size(), remap.data());
        meshopt_remapVertexBuffer(rows.data(), in.rows.data(), in.count, in.stride() * sizeof(float), remap.data());
        benchmark::DoNotOptimize(unique);
        benchmark::DoNotOptimize(rows.data());
    }
}

// Corners from the host mesh, weld, streams and packing.
void BM_CreateRenderMesh(benchmark::State& state)
{
    Grid& g = grid();
    for (auto _ : state) {
        zyexp::RenderMesh out;
        zyexp::createRenderMesh(g.keeper, {g.node, g.mesh, false}, g.material, {}, {}, "model::RenderNode", out);
        benchmark::DoNotOptimize(out.vertices.data().data());
    }
    state.counters["corners"] = g.corners.count;
}

BENCHMARK(BM_WeldCorners)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GatherAndWeldCorners)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeshoptRemap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeshoptRemapAndApply)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreateRenderMesh)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
