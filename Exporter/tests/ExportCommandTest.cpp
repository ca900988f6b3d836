// `zyhost export` with the real plug-ins: the written path on success, the
// Errors text and status 1 on failure (nothing written), and the bundled
// example scene end to end.
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <fstream>
#include <sstream>

#include "ExporterOptions.h"
#include "ExporterTestSupport.h"

namespace zyexp::test {
namespace {

struct CommandRun {
    int status = -1;
    std::string out;
    std::string err;
};

std::string readText(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class ExportCommandTest : public ExportTest {
protected:
    CommandRun zyhost(const std::string& arguments, const std::string& configDir = ZY_PLUGCFG_DIR)
    {
        const std::string out = path("stdout.txt"), err = path("stderr.txt");
        const std::string command = std::string(ZYHOST_BINARY) + " --plugins " + ZYMEXP_PLUGIN_DIR + " --config " +
                                    configDir + " " + arguments + " >" + out + " 2>" + err + " </dev/null";
        CommandRun r;
        const int raw = std::system(command.c_str());
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = readText(out);
        r.err = readText(err);
        return r;
    }
    // The bundled example completed by its script, saved as a scene file.
    std::string exampleScene()
    {
        const std::string scene = path("example-scene.json");
        const CommandRun made = zyhost("script " + std::string(ZY_PLUGCFG_DIR) + "/scenes/example.json " +
                                       ZY_PLUGCFG_DIR + "/scenes/example.lua --save " + scene);
        EXPECT_EQ(made.status, 0) << made.err;
        return scene;
    }
    std::string sceneFile(const std::string& nodes)
    {
        const std::string file = path("scene.json");
        std::ofstream(file) << R"({"format": "zyhost-scene", "version": 1, "nodes": [)" << nodes << "]}";
        return file;
    }
};

TEST_F(ExportCommandTest, WritesAndAnswersThePath)
{
    const std::string scene =
        sceneFile(R"({"name": "Hook", "object": {"type": "dummy", "box": [[-1, -1, -1], [1, 1, 1]]}})");
    const std::string out = path("hook.zym");
    const CommandRun r = zyhost("export " + scene + " -o " + out);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, out + "\n");
    EXPECT_EQ(readChecked(out).connectors.size(), 1u);
}

// --config names the folder of zymexp.cfg (and of the value functions).
TEST_F(ExportCommandTest, TheConfigFolderHoldsTheOptions)
{
    const std::filesystem::path config = dir_ / "config";
    std::filesystem::create_directories(config);
    std::filesystem::copy_file(std::string(ZY_PLUGCFG_DIR) + "/aux_func.lua", config / "aux_func.lua");
    ExporterOptions scaled;
    scaled.setModelScale(10); // 1:100
    ASSERT_TRUE(scaled.save((config / "zymexp.cfg").string()));
    const std::string scene = sceneFile(
        R"({"name": "Hook", "userProps": "load = 2", "object": {"type": "dummy", "box": [[-1, -1, -1], [1, 1, 1]]},
            "transform": {"matrix": [[1, 0, 0], [0, 1, 0], [0, 0, 1], [1, 2, 3]]}})");
    const std::string out = path("scaled.zym");
    const CommandRun r = zyhost("export " + scene + " -o " + out, config.string());
    ASSERT_EQ(r.status, 0) << r.err;
    const zym::Description d = readChecked(out);
    ASSERT_EQ(d.connectors.size(), 1u);
    EXPECT_EQ(d.connectors[0].properties.size(), 1u); // the value functions were found
    const zym::Mat4d world = worldMatrix(d, std::int32_t(d.connectors[0].control.index));
    EXPECT_NEAR(world[12], 100.0, 1e-9);
    EXPECT_NEAR(world[13], 300.0, 1e-9);
    EXPECT_NEAR(world[14], -200.0, 1e-9);
}

TEST_F(ExportCommandTest, ErrorsGoToStandardErrorAndNothingIsWritten)
{
    const std::string scene = sceneFile(R"({"name": "Sun", "object": {"type": "light", "kind": "directional"}})");
    const std::string out = path("sun.zym");
    const CommandRun r = zyhost("export " + scene + " -o " + out);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("Error: Unsupported source of light. Node: Sun."), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(out));
}

// The bundled example, completed by its script, uses everything the exporter
// writes; it exports without a message, the same bytes every time.
TEST_F(ExportCommandTest, ExampleSceneExportsCompletely)
{
    const std::string scene = exampleScene();
    ASSERT_FALSE(HasFailure());
    const CommandRun first = zyhost("export " + scene + " -o " + path("a.zym"));
    ASSERT_EQ(first.status, 0) << first.err;
    const CommandRun second = zyhost("export " + scene + " -o " + path("b.zym"));
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(readText(path("a.zym")), readText(path("b.zym")));

    const zym::Description d = readChecked(path("a.zym"));
    std::vector<std::string> connectors;
    for (const zym::Connector& c : d.connectors)
        connectors.push_back(c.name);
    EXPECT_EQ(connectors, (std::vector<std::string>{"Turret_Pivot", "Hook_Muzzle", "Hook_Tow", "Hose_Nozzle"}));
    bool lod = false, number = false, lines = false, segments = false, shell = false;
    for (const zym::TreeNode& n : d.nodes)
        lod |= n.kind == zym::Kind::LodNode;
    for (const zym::RenderItem& r : d.renderNodes)
        number |= r.kind == zym::Kind::NumberNode;
    for (const zym::Shell& s : d.shells) {
        segments |= !s.segments.empty();
        shell |= s.vertices.count > 0;
    }
    for (const zym::Material& m : d.root.materials)
        lines |= m.materialName == "lines";
    EXPECT_TRUE(lod && number && lines && segments && shell)
        << lod << number << lines << segments << shell;
    EXPECT_GE(d.root.materials.size(), 5u);
    // The bounding-box helper's box, around the vehicle.
    EXPECT_LT(d.root.boundingBox.min[0], d.root.boundingBox.max[0]);
}

// The example's moving parts reach the file: the door, the road wheel and the
// hose's middle bone turn on their own arguments by the angles the script keys,
// the lamp is switched by its argument, the hose is a skin node over its bone
// chain, the decal layer of the nose's layered map slides on its argument while
// the occlusion layer stays, and the two smoothed nose panels are drawn.
TEST_F(ExportCommandTest, ExampleSceneHoldsItsMovingParts)
{
    const std::string scene = exampleScene();
    ASSERT_FALSE(HasFailure());
    const CommandRun r = zyhost("export " + scene + " -o " + path("example.zym"));
    ASSERT_EQ(r.status, 0) << r.err;
    const zym::Description d = readChecked(path("example.zym"));

    auto treeNode = [&](const std::string& name) -> const zym::TreeNode* {
        for (const zym::TreeNode& n : d.nodes)
            if (n.name == name)
                return &n;
        return nullptr;
    };
    struct Turning {
        const char* node;
        zym::Kind kind;
        int argument;
        double degrees; // from the first key to the last
    };
    for (const Turning& t : {Turning{"Door", zym::Kind::ArgRotationNode, 3, 100},
                             Turning{"Gear", zym::Kind::ArgRotationNode, 0, 180},
                             Turning{"Hose_Bone_2", zym::Kind::ArgAnimatedBone, 9, 45}}) {
        SCOPED_TRACE(t.node);
        const zym::TreeNode* n = treeNode(t.node);
        ASSERT_TRUE(n);
        EXPECT_EQ(n->kind, t.kind);
        ASSERT_EQ(n->animation.rotationTracks.size(), 1u);
        const zym::RotationTrack& track = n->animation.rotationTracks[0];
        EXPECT_EQ(track.argument, t.argument);
        ASSERT_GE(track.keys.size(), 2u);
        const zym::Quatd& a = track.keys.front().second;
        const zym::Quatd& b = track.keys.back().second;
        const double dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
        EXPECT_NEAR(2 * std::acos(std::min(1.0, std::fabs(dot))) * 180 / 3.14159265358979, t.degrees, 1e-3);
    }

    const zym::TreeNode* lamp = treeNode("Warning_Lamp");
    ASSERT_TRUE(lamp);
    EXPECT_EQ(lamp->kind, zym::Kind::ArgVisibilityNode);
    ASSERT_EQ(lamp->visibility.size(), 1u);
    EXPECT_EQ(lamp->visibility[0].argument, 8);
    ASSERT_EQ(lamp->visibility[0].ranges.size(), 1u);
    EXPECT_GT(lamp->visibility[0].ranges[0].first, 0.0); // hidden at the argument's start

    const zym::RenderItem* hose = nullptr;
    bool nose = false;
    for (const zym::RenderItem& item : d.renderNodes) {
        if (item.kind == zym::Kind::SkinNode && item.name == "Hose")
            hose = &item;
        nose |= item.name.rfind("Nose_", 0) == 0;
    }
    EXPECT_TRUE(nose);
    ASSERT_TRUE(hose);
    std::vector<std::string> bones;
    for (const zym::NodeRef& b : hose->bones)
        bones.push_back(b.index < d.nodes.size() ? d.nodes[b.index].name : "?");
    const std::vector<std::string> chain{"Hose_Bone_1", "Hose_Bone_2", "Hose_Bone_3"};
    ASSERT_EQ(bones.size(), chain.size() + 1) << "the skin's own bone, then the chain";
    EXPECT_EQ(std::vector<std::string>(bones.begin() + 1, bones.end()), chain);

    const zym::Material* layered = nullptr;
    for (const zym::Material& m : d.root.materials)
        if (m.materialName == "layered")
            layered = &m;
    ASSERT_TRUE(layered);
    const zym::Property* decal = nullptr;
    for (const zym::Property& p : layered->animatedUniforms)
        decal = p.name == "decalShift" ? &p : decal;
    ASSERT_TRUE(decal);
    EXPECT_EQ(decal->type, zym::PropertyType::AnimatedVec2f);
    EXPECT_EQ(decal->argument, 10);
    bool occlusion = false;
    for (const zym::Property& p : layered->uniforms)
        occlusion |= p.name == "occlusionShift" && p.type == zym::PropertyType::Vec2f;
    EXPECT_TRUE(occlusion);
    for (const zym::Property& p : layered->animatedUniforms)
        EXPECT_NE(p.name, "occlusionShift");
}

// The nose panels export with normal smoothing off and on. Off (the default),
// their seam keeps each panel's own normal; smoothing the marked nodes gives
// every corner at one place of the nose one normal.
TEST_F(ExportCommandTest, ExampleNosePanelsExportWithAndWithoutSmoothing)
{
    const std::string scene = exampleScene();
    ASSERT_FALSE(HasFailure());
    const std::filesystem::path config = dir_ / "smoothing";
    std::filesystem::create_directories(config);
    std::filesystem::copy_file(std::string(ZY_PLUGCFG_DIR) + "/aux_func.lua", config / "aux_func.lua");
    std::filesystem::copy_file(std::string(ZY_PLUGCFG_DIR) + "/materials.lua", config / "materials.lua");
    ExporterOptions marked;
    marked.setSmoothNormals(2); // only nodes marked SMOOTH_NORMALS = 1
    ASSERT_TRUE(marked.save((config / "zymexp.cfg").string()));

    for (const bool smoothing : {false, true}) {
        SCOPED_TRACE(smoothing ? "smoothing marked nodes" : "no smoothing");
        const std::string out = path(smoothing ? "smooth.zym" : "plain.zym");
        const CommandRun r = smoothing ? zyhost("export " + scene + " -o " + out, config.string())
                                       : zyhost("export " + scene + " -o " + out);
        ASSERT_EQ(r.status, 0) << r.err;
        const zym::Description d = readChecked(out);
        // Normals of the nose's corners by place.
        std::map<std::array<float, 3>, std::vector<std::array<float, 3>>> normals;
        for (const zym::RenderItem& item : d.renderNodes) {
            if (item.name.rfind("Nose_", 0) != 0)
                continue;
            const zym::VertexFormat& format = d.root.materials.at(item.material).vertexFormat;
            const size_t position = format[0], normal = format[1], stride = item.vertices.components;
            ASSERT_GE(position, 3u);
            ASSERT_EQ(normal, 3u);
            for (size_t v = 0; v < item.vertices.count; ++v) {
                const float* x = &item.vertices.values[v * stride];
                normals[{x[0], x[1], x[2]}].push_back({x[position], x[position + 1], x[position + 2]});
            }
        }
        ASSERT_FALSE(normals.empty());
        size_t seams = 0;
        for (const auto& [place, at] : normals) {
            bool one = true;
            for (const auto& n : at)
                for (int k = 0; k < 3; ++k)
                    one &= std::fabs(n[size_t(k)] - at.front()[size_t(k)]) <= 1e-5f;
            seams += at.size() > 1;
            EXPECT_EQ(one, smoothing || at.size() == 1) << place[0] << " " << place[1] << " " << place[2];
        }
        EXPECT_EQ(seams, 2u); // the two ends of the shared edge
    }
}

} // namespace
} // namespace zyexp::test
