// Normal smoothing across nodes on a fuselage-like skin, next to mesh
// creation's corner weld of the same vertices in the same run.
//
// The skin is a cylinder (radius 3, length 40) cut into 20 × 10 = 200 panels
// of 70 × 71 vertices each (994,000 vertices), all in smoothing group 1 and
// moved by one control. Neighbouring panels repeat their shared edge exactly;
// each panel's normals lean its own way, as meshes normalled one by one do.
//   BM_SmoothNormals: prepare and smooth (registration is not timed).
//   BM_WeldSameVertices: weldCorners over rows of the same positions, groups
//   and normals, one corner per vertex.
#include <benchmark/benchmark.h>

#include <bit>
#include <cmath>
#include <memory>
#include <numbers>

#include "CornerWeld.h"
#include "Node.h"
#include "NormalSmoother.h"
#include "PropertiesSet.h"
#include "RenderNode.h"
#include "transforms/TransformNode.h"

namespace {

constexpr int kAround = 20, kAlong = 10;    // panels
constexpr int kColumns = 70, kRows = 71;    // vertices per panel
constexpr double kRadius = 3.0, kLength = 40.0;

struct Skin {
    std::unique_ptr<model::Node> top = std::make_unique<model::Node>();
    model::TransformNode* control = nullptr;
    std::vector<zy::Ref<model::RenderNode>> panels;
    std::vector<std::vector<uint32_t>> groups;
    zyexp::CornerRows rows; // every vertex of every panel, for the weld
};

Skin& skin()
{
    static Skin* s = [] {
        auto* s = new Skin;
        auto control = std::make_unique<model::TransformNode>(osg::Mat4d::translate({1, 2, 3}));
        s->control = control.get();
        s->top->appendChild(control.release());
        auto material = zy::makeRef<model::PropertiesSet>();
        model::VertexFormat format;
        format.setCount(model::ChannelPosition, 4);
        format.setCount(model::ChannelNormal, 3);
        material->setVertexFormat(format);
        s->rows.hasNormals = true;
        for (int a = 0; a < kAround; ++a)
            for (int b = 0; b < kAlong; ++b) {
                std::vector<float> data;
                const double lean = 0.05 * ((a + b) % 3 - 1);
                for (int r = 0; r < kRows; ++r)
                    for (int c = 0; c < kColumns; ++c) {
                        const double angle = 2 * std::numbers::pi * (a + double(c) / (kColumns - 1)) / kAround;
                        const double z = kLength * (b + double(r) / (kRows - 1)) / kAlong;
                        const float x = float(kRadius * std::cos(angle)), y = float(kRadius * std::sin(angle));
                        osg::Vec3d n{std::cos(angle) + lean, std::sin(angle), lean};
                        n = n * (1.0 / n.length());
                        data.insert(data.end(), {x, y, float(z), 0, float(n[0]), float(n[1]), float(n[2])});
                        s->rows.rows.insert(s->rows.rows.end(), {x, y, float(z), std::bit_cast<float>(1u),
                                                                 float(n[0]), float(n[1]), float(n[2])});
                    }
                auto panel = zy::makeRef<model::RenderNode>();
                panel->setMaterial(material);
                const uint32_t count = uint32_t(data.size() / 7);
                panel->setGeometry(model::Vertices(count, std::move(data)), model::Indices(std::vector<uint32_t>{}));
                panel->setPartControl(0, s->control);
                s->panels.push_back(panel);
                s->groups.emplace_back(count, 1u);
            }
        s->rows.count = uint32_t(s->rows.rows.size() / s->rows.stride());
        for (uint32_t i = 0; i < s->rows.count; ++i)
            s->rows.indices.push_back(i);
        return s;
    }();
    return *s;
}

void BM_SmoothNormals(benchmark::State& state)
{
    Skin& s = skin();
    for (auto _ : state) {
        state.PauseTiming();
        zyexp::NormalSmoother smoother;
        for (size_t p = 0; p < s.panels.size(); ++p)
            smoother.registerNode(s.panels[p], s.groups[p]);
        state.ResumeTiming();
        smoother.prepare();
        smoother.smooth();
    }
    state.counters["vertices"] = double(s.rows.count);
    state.counters["panels"] = double(s.panels.size());
}

void BM_WeldSameVertices(benchmark::State& state)
{
    const zyexp::CornerRows& in = skin().rows;
    uint32_t kept = 0;
    for (auto _ : state) {
        state.PauseTiming();
        zyexp::CornerRows rows = in;
        state.ResumeTiming();
        zyexp::weldCorners(rows);
        kept = rows.count;
        benchmark::DoNotOptimize(rows.rows.data());
    }
    state.counters["vertices"] = double(in.count);
    state.counters["kept"] = double(kept);
}

BENCHMARK(BM_SmoothNormals)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WeldSameVertices)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
