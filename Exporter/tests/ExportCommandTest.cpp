// `zyhost export` with the real plug-ins: the written path on success, the
// Errors text and status 1 on failure (nothing written), and the bundled
// example scene end to end.
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>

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
    const std::string scene = path("example-scene.json");
    const CommandRun made = zyhost("script " + std::string(ZY_PLUGCFG_DIR) + "/scenes/example.json " +
                                   ZY_PLUGCFG_DIR + "/scenes/example.lua --save " + scene);
    ASSERT_EQ(made.status, 0) << made.err;
    const CommandRun first = zyhost("export " + scene + " -o " + path("a.zym"));
    ASSERT_EQ(first.status, 0) << first.err;
    const CommandRun second = zyhost("export " + scene + " -o " + path("b.zym"));
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(readText(path("a.zym")), readText(path("b.zym")));

    const zym::Description d = readChecked(path("a.zym"));
    std::vector<std::string> connectors;
    for (const zym::Connector& c : d.connectors)
        connectors.push_back(c.name);
    EXPECT_EQ(connectors, (std::vector<std::string>{"Turret_Pivot", "Hook_Muzzle", "Hook_Tow"}));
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

} // namespace
} // namespace zyexp::test
