// A whole export of one large mesh built in memory: time per phase (walk and
// mesh creation, passes and boxes, writing) and the memory the export adds,
// next to meshoptimizer's exact remap of the same corners in the same run.
//
// The mesh is a heightfield of 708 x 708 quads (1,002,528 triangles, about
// three million corners) in one smoothing group with one map channel.
//   zymexp_export_bench [OUT.zym]
#include <meshoptimizer.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "../tests/TestMaterialAttrib.h"
#include "ExporterOptions.h"
#include "GridMesh.h"
#include "ZyModelExporter.h"
#include "scene/SceneBuilder.h"

namespace {

constexpr int kQuads = 708;
using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// Processor time of the whole process (every thread, user and system), in
// seconds: on a busy machine it tells more than the wall time.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto s = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
    return s(usage.ru_utime) + s(usage.ru_stime);
}

// A point in the export: wall clock and processor time.
struct Mark {
    Clock::time_point wall = Clock::now();
    double cpu = cpuSeconds();
};

// Resident set size now and at its peak, in bytes (Linux).
long long statusBytes(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::stoll(line.substr(std::string(key).size())) * 1024;
    return -1;
}

// Restarts the peak measurement at the current size.
void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

class TimedExporter : public ZyModelExporter {
public:
    Mark walked;

protected:
    void walkedModel(const model::RootNode&) override { walked = Mark(); }
};

} // namespace

int main(int argc, char** argv)
{
    const std::string out = argc > 1 ? argv[1] : "/tmp/zymexp_export_bench.zym";
    MemInterface& host = TheMemInterface();
    host.UI().SetEcho(false);
    host.SetDir(APP_PLUGCFG_DIR, FromUTF8(ZY_PLUGCFG_DIR));

    const zyexp::bench::GridMesh grid(kQuads);
    const auto& verts = grid.verts;
    const auto& uvs = grid.uvs;
    const auto& faces = grid.faces;
    TriObject* obj = grid.object();
    zyscene::SceneBuilder scene(host);
    INode* node = scene.Node("Grid", obj);
    StdMat2* material = scene.StandardMaterial("Ground");
    zytest::AttachTestAttrib(material);
    node->SetMtl(material);

    std::vector<float> corners;
    corners.reserve(faces.size() * 15);
    for (const auto& f : faces)
        for (int k : f)
            corners.insert(corners.end(), {verts[size_t(k)].x, verts[size_t(k)].y, verts[size_t(k)].z,
                                           uvs[size_t(k)].x, uvs[size_t(k)].y});
    const size_t cornerCount = faces.size() * 3;
    std::vector<unsigned> remap(cornerCount);
    const auto m0 = Clock::now();
    const size_t unique = meshopt_generateVertexRemap(remap.data(), nullptr, cornerCount, corners.data(), cornerCount,
                                                      5 * sizeof(float));
    const auto m1 = Clock::now();
    corners = {};
    remap = {};

    const long long inputBytes = (long long)(verts.size() * 12 + uvs.size() * 12 + faces.size() * (12 + 4 + 4 + 12));
    const long long before = statusBytes("VmRSS:");
    resetPeak();

    TimedExporter exporter;
    Mark optimized;
    host.SetProgressHook([&](int) {
        if (!host.ProgressTitles().empty() && host.ProgressTitles().back() == _M("Writing file..."))
            optimized = Mark();
    });
    const Mark t0;
    exporter.DoExport(FromUTF8(out).c_str(), nullptr, &host, TRUE, 0);
    const Mark t3;
    const long long peak = statusBytes("VmHWM:");

    std::ifstream file(out, std::ios::binary | std::ios::ate);
    const long long outputBytes = file ? (long long)file.tellg() : -1;
    const double total = seconds(t0.wall, t3.wall), meshopt = seconds(m0, m1);
    auto phase = [](const char* name, const Mark& a, const Mark& b) {
        std::printf("%-32s %8.3f s wall %8.3f s cpu\n", name, seconds(a.wall, b.wall), b.cpu - a.cpu);
    };
    std::printf("triangles %zu, corners %zu, meshopt unique vertices %zu\n", faces.size(), cornerCount, unique);
    std::printf("meshopt_generateVertexRemap      %8.3f s wall\n", meshopt);
    phase("walk and mesh creation", t0, exporter.walked);
    phase("passes and root boxes", exporter.walked, optimized);
    phase("writing", optimized, t3);
    phase("whole export", t0, t3);
    std::printf("whole export / remap: %.1fx (goal 10x)\n", total / meshopt);
    std::printf("input %lld bytes, output %lld bytes\n", inputBytes, outputBytes);
    std::printf("memory added by the export: %lld bytes (%.2fx input + output; goal 3x)\n", peak - before,
                double(peak - before) / double(inputBytes + outputBytes));
    return outputBytes > 0 ? 0 : 1;
}
