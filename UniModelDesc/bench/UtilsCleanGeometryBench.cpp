// Geometry cleanup of one large mesh next to meshoptimizer's exact vertex
// remap, like for like: the remap is applied (vertex and index buffers
// rewritten, as the cleanup rewrites them), and on data whose copies are
// bit-identical both keep the same vertices. On data whose copies differ
// by noise below the tolerance only the cleanup merges; that run is shown
// for what the tolerance costs.
#include <benchmark/benchmark.h>
#include <meshoptimizer.h>

#include <random>
#include <vector>

#include "PropertiesSet.h"
#include "RenderNode.h"
#include "RootNode.h"
#include "utils/GeometryCleanup.h"

namespace {

constexpr uint32_t kCorners = 1'000'002; // a multiple of 3
constexpr uint32_t kPositions = kCorners / 6;
constexpr double kTolerance = 1e-5;

// Position (x, y, z, part number), normal, one uv channel.
model::VertexFormat benchFormat()
{
    model::VertexFormat format;
    format.setCount(model::ChannelPosition, 4);
    format.setCount(model::ChannelNormal, 3);
    format.setCount(model::ChannelTexCoord0, 2);
    return format;
}

// An unwelded triangle soup as a scene export yields it: every corner its own
// vertex, each shared vertex copied to about six corners, the three corners
// of a triangle from three different shared vertices. With `noisy`, every
// component (but the part number) of a copy carries noise well below the
// tolerance; without, copies are bit-identical.
struct Soup {
    std::vector<float> vertices;
    std::vector<uint32_t> indices;
    uint32_t stride = benchFormat().stride();
    uint32_t used = 0; // distinct shared vertices the corners copy

    explicit Soup(bool noisy)
    {
        std::mt19937 rng(2024);
        std::uniform_real_distribution<float> coordinate(-10.0f, 10.0f);
        std::uniform_real_distribution<float> noise(-2e-6f, 2e-6f);
        std::uniform_int_distribution<uint32_t> pick(0, kPositions - 1);
        std::vector<float> shared(size_t(kPositions) * stride);
        for (float& value : shared)
            value = coordinate(rng);
        std::vector<bool> picked(kPositions, false);
        vertices.resize(size_t(kCorners) * stride);
        indices.resize(kCorners);
        uint32_t triangle[3] = {0, 0, 0};
        for (uint32_t corner = 0; corner < kCorners; ++corner) {
            uint32_t& from = triangle[corner % 3];
            do
                from = pick(rng);
            while ((corner % 3 >= 1 && from == triangle[0]) || (corner % 3 == 2 && from == triangle[1]));
            used += picked[from] ? 0 : 1;
            picked[from] = true;
            float* to = &vertices[size_t(corner) * stride];
            for (uint32_t c = 0; c < stride; ++c)
                to[c] = c == 3 ? 0.0f : shared[size_t(from) * stride + c] + (noisy ? noise(rng) : 0.0f);
            indices[corner] = corner;
        }
    }
};

const Soup& soup(bool noisy)
{
    static const Soup noisyData(true), exactData(false);
    return noisy ? noisyData : exactData;
}

zy::Ref<model::RootNode> modelOf(const Soup& data)
{
    auto material = zy::makeRef<model::PropertiesSet>();
    material->setVertexFormat(benchFormat());
    auto node = zy::makeRef<model::RenderNode>();
    node->setMaterial(material);
    node->setGeometry(model::Vertices(kCorners, data.vertices), model::Indices(data.indices));
    auto root = zy::makeRef<model::RootNode>();
    root->addRenderNode(node);
    return root;
}

// Argument 1: noisy copies (welded within the tolerance), 0: bit-identical copies.
void BM_CleanGeometry(benchmark::State& state)
{
    const Soup& data = soup(state.range(0) != 0);
    uint64_t removed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        zy::Ref<model::RootNode> root = modelOf(data);
        state.ResumeTiming();
        removed = model::cleanGeometry(*root, kTolerance).removedVertices;
        state.PauseTiming();
        root.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kCorners);
    state.counters["vertices_left"] = double(kCorners - removed);
    state.counters["distinct_copied"] = double(data.used);
}
BENCHMARK(BM_CleanGeometry)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The remap, then the vertex and index buffers rewritten with it: the same
// work and the same result as the cleanup's weld when copies are exact.
void BM_MeshoptRemapApplied(benchmark::State& state)
{
    const Soup& data = soup(state.range(0) != 0);
    const size_t vertexSize = data.stride * sizeof(float);
    std::vector<unsigned int> remap(kCorners);
    std::vector<float> vertices(data.vertices.size());
    std::vector<unsigned int> indices(kCorners);
    size_t unique = 0;
    for (auto _ : state) {
        unique = meshopt_generateVertexRemap(remap.data(), data.indices.data(), data.indices.size(),
                                             data.vertices.data(), kCorners, vertexSize);
        meshopt_remapVertexBuffer(vertices.data(), data.vertices.data(), kCorners, vertexSize, remap.data());
        meshopt_remapIndexBuffer(indices.data(), data.indices.data(), kCorners, remap.data());
        benchmark::DoNotOptimize(vertices.data());
        benchmark::DoNotOptimize(indices.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kCorners);
    state.counters["vertices_left"] = double(unique);
    state.counters["distinct_copied"] = double(data.used);
}
BENCHMARK(BM_MeshoptRemapApplied)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
