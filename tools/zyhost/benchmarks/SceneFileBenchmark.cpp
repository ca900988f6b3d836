// Scene files with a big mesh: parsing into a plain JSON tree (the library's own
// builder) next to ours, which packs number arrays, on the same text; then the
// whole load into the host and the save back to text. Besides the time, each
// reports the heap the parsed document (or the loaded scene) holds, in bytes per
// byte of text ("heap_per_text_byte"), measured with mallinfo2.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <random>
#include <string>

#include "mem/MemInterface.h"
#include "zyhost/JsonFormat.h"
#include "zyhost/JsonParse.h"
#include "zyhost/SceneReader.h"
#include "zyhost/SceneWriter.h"

namespace {

// A scene of one mesh with `vertices` vertices and twice as many faces, numbers
// written as the scene writer writes them.
std::string MeshScene(int vertices) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(-10.0f, 10.0f);
    std::uniform_int_distribution<int> index(0, vertices - 1);
    std::string text = R"({"format": "zyhost-scene", "version": 1, "nodes": [{"name": "Big", "object": {"type": "mesh", "vertices": [)";
    for (int i = 0; i < vertices; ++i) {
        text += i ? ",\n[" : "[";
        for (int k = 0; k < 3; ++k) {
            std::string number = zyhost::FormatJson(zyhost::Json(double(coordinate(random))));
            text += (k ? ", " : "") + number.substr(0, number.size() - 1); // without the line break
        }
        text += "]";
    }
    text += R"(], "faces": [)";
    for (int f = 0; f < 2 * vertices; ++f)
        text += (f ? ",\n[" : "[") + std::to_string(index(random)) + ", " + std::to_string(index(random)) + ", " +
                std::to_string(index(random)) + "]";
    text += "]}}]}";
    return text;
}

std::size_t HeapInUse() { return mallinfo2().uordblks; }

const std::string& Text(int vertices) {
    static std::string text;
    static int made = -1;
    if (made != vertices) {
        text = MeshScene(vertices);
        made = vertices;
    }
    return text;
}

void Report(benchmark::State& state, const std::string& text, std::size_t heap) {
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
    state.counters["text_MB"] = double(text.size()) / 1e6;
    state.counters["heap_per_text_byte"] = double(heap) / double(text.size());
}

void PlainTree(benchmark::State& state) {
    const std::string& text = Text(int(state.range(0)));
    std::size_t heap = 0;
    for (auto _ : state) {
        std::size_t before = HeapInUse();
        zyhost::Json doc = zyhost::Json::parse(text);
        heap = HeapInUse() - before;
        benchmark::DoNotOptimize(doc);
    }
    Report(state, text, heap);
}

void PackedTree(benchmark::State& state) {
    const std::string& text = Text(int(state.range(0)));
    std::size_t heap = 0;
    for (auto _ : state) {
        std::size_t before = HeapInUse();
        zyhost::Json doc = zyhost::ParseJsonText(text);
        heap = HeapInUse() - before;
        benchmark::DoNotOptimize(doc);
    }
    Report(state, text, heap);
}

// Parse and build the host's scene; the heap is the peak of both (document and scene).
void LoadScene(benchmark::State& state) {
    const std::string& text = Text(int(state.range(0)));
    MemInterface& host = TheMemInterface();
    std::size_t heap = 0;
    for (auto _ : state) {
        std::size_t before = HeapInUse();
        {
            zyhost::Json doc = zyhost::ParseJsonText(text);
            zyhost::ReadScene(doc, host);
            heap = HeapInUse() - before;
        }
        state.PauseTiming();
        host.ResetScene();
        state.ResumeTiming();
    }
    Report(state, text, heap);
}

// The loaded scene written back to text; the heap is the document and the text.
void SaveScene(benchmark::State& state) {
    const std::string& text = Text(int(state.range(0)));
    MemInterface& host = TheMemInterface();
    zyhost::ReadScene(zyhost::ParseJsonText(text), host);
    std::size_t heap = 0;
    for (auto _ : state) {
        std::size_t before = HeapInUse();
        zyhost::Json doc = zyhost::WriteScene(host);
        std::string saved = zyhost::FormatJson(doc);
        heap = HeapInUse() - before;
        benchmark::DoNotOptimize(saved);
    }
    host.ResetScene();
    Report(state, text, heap);
}

BENCHMARK(PlainTree)->Arg(200000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PackedTree)->Arg(200000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LoadScene)->Arg(200000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SaveScene)->Arg(200000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
