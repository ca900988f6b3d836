// Reading a large JSON model description: the one-pass reader zym build uses,
// next to a JSON library's document tree of the same text (the way it was
// read before) as the reference.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "zym/DescriptionJson.h"

namespace {

// About 20 MB: 8 render nodes of 25,000 vertices (9 components) each.
const std::string& text()
{
    // Built once per process inside a static lambda and shared by both benchmarks; the fixed seed
    // 7 makes every run produce the same text, so timings compare across runs.
    static const std::string t = [] {
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> value(-100.0f, 100.0f);
        // The vertex format 4,3,0,0,2 followed by zeros sums to 9, matching the 9 components
        // written per vertex below.
        std::string s = R"({"version": 10, "root": {"name": "big"}, "materials": [{"id": "m", "name": "m",
            "vertex_format": [4,3,0,0,2,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0]}],
            "tree": {"class": "Node", "name": "top"}, "render_nodes": [)";
        for (int n = 0; n < 8; ++n) {
            s += (n ? "," : "") + std::string(R"({"name": "mesh)") + std::to_string(n) +
                 R"(", "material": "m", "parts": [{"control": "/"}], "vertices": [)";
            // Component 3, the fourth position value, is always "0", which puts every vertex in
            // part 0, the only part the node has.
            for (int v = 0; v < 25000; ++v) {
                s += v ? ",[" : "[";
                for (int c = 0; c < 9; ++c)
                    s += (c ? "," : "") + (c == 3 ? std::string("0") : std::to_string(value(rng)));
                s += "]";
            }
            s += R"(], "indices": {"values": [)";
            // i/3 + i%3 yields the triangles (k, k+1, k+2) for k = 0 to 24997: 74,994 indices
            // whose largest value, 24999, is the last vertex.
            for (int i = 0; i < 24998 * 3; ++i)
                s += (i ? "," : "") + std::to_string(i / 3 + i % 3);
            s += "]}}";
        }
        return s + "]}";
    }();
    return t;
}

void BM_ReadDescriptionOnePass(benchmark::State& state)
{
    const std::string& t = text();
    // DoNotOptimize on the result keeps the compiler from dropping the parse as unused.
    for (auto _ : state) {
        zym::Description d = zym::parseDescription(std::span(reinterpret_cast<const std::uint8_t*>(t.data()), t.size()), 0);
        benchmark::DoNotOptimize(d.renderNodes.data());
    }
    // Bytes per iteration times the iteration count lets the report show throughput in bytes per
    // second.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(t.size()));
}
BENCHMARK(BM_ReadDescriptionOnePass)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_JsonDocumentTreeOnly(benchmark::State& state)
{
    const std::string& t = text();
    for (auto _ : state) {
        // The reference only builds the document tree and does not turn it into a Description.
        zym::Json j = zym::Json::parse(t);
        benchmark::DoNotOptimize(j.size());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(t.size()));
}
BENCHMARK(BM_JsonDocumentTreeOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
