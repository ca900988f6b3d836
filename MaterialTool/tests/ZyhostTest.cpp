// The plug-in as zyhost loads it: its entry points, its script functions in a
// Lua script that marks every material of a scene and saves it, the saved
// attributes read back by a second run, and a broken catalogue reported once on
// standard error with exit status 1.
#include <sys/wait.h>

#include <array>
#include <cstdio>

#include "MaterialToolTestSupport.h"

using namespace mattool_test;

namespace {

struct RunResult {
    int status = -1;
    std::string output; // standard output and standard error
};

RunResult command(const std::string& line) {
    std::string command = line + " 2>&1";
    RunResult run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buffer;
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) run.output.append(buffer.data(), n);
    int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

RunResult zyhost(const std::string& configDir, const std::string& args,
                 const std::string& pluginDir = MATTOOL_PLUGIN_DIR) {
    return command(std::string(ZYHOST_BINARY) + " --plugins " + pluginDir + " --config " + configDir + " " + args);
}

class ZyhostTest : public ::testing::Test {
protected:
    void SetUp() override { writeFile(dir_ / "materials.lua", kCatalogue); }
    std::string script(const std::string& name, const std::string& text) {
        writeFile(dir_ / name, text);
        return dir_ / name;
    }
    TempDir dir_;
};

TEST_F(ZyhostTest, EntryPointsClassesAndScriptFunctions) {
    RunResult run = zyhost(dir_.path(), "info");
    ASSERT_EQ(run.status, 0) << run.output;
    for (const char* line : {"\"MaterialTool\", version 0x3e802a00",
                             "class \"ZyModelTool\" super 0x1020 id (0x7408371e, 0x63865983) category \"Korvane Plugins\"",
                             "class \"MaterialAttrib\" super 0x1160 id (0x7cb6596, 0x7e112e78) category \"Korvane Plugins\"",
                             "CreateMaterialAttrib", "HasMaterialAttrib", "RemoveMaterialAttrib", "SetMaterial",
                             "IsMaterial", "SetOpacity", "GetOpacity", "SetUserUniforms"})
        EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
}

// The example script: every material of the scene gets the attribute and a
// catalogue material; multi/sub-object materials pass it to their sub-materials.
const std::string kMarkEveryMaterial = std::string(ZY_PLUGCFG_DIR) + "/scenes/mark_materials.lua";

TEST_F(ZyhostTest, AScriptMarksEveryMaterialAndTheSavedSceneKeepsIt) {
    const std::string scene = std::string(ZY_PLUGCFG_DIR) + "/scenes/vehicle.json";
    const std::string saved = dir_ / "marked.json";
    RunResult run = zyhost(dir_.path(), "script " + scene + " " + kMarkEveryMaterial + " --save " + saved);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(readFile(saved).find(R"("class": ["0x7cb6596", "0x7e112e78"])"), std::string::npos);

    // A second run reads the attributes back from the saved scene.
    RunResult check = zyhost(dir_.path(), "script " + saved + " " + script("check.lua", R"lua(
local count = 0
local function check(m)
  if m.class == "Multi/Sub-Object" then
    assert(HasMaterialAttrib(m) == 0, m.name .. " itself has none")
    for _, sub in ipairs(m.subMaterials) do
      if sub then check(sub) end
    end
    return
  end
  assert(HasMaterialAttrib(m) == 1, m.name .. " has no attribute")
  count = count + 1
  if m.name == "Glass" then
    assert(GetOpacity(m) == 1, "glass blends")
  else
    assert(GetOpacity(m) == 2, m.name .. " is alpha-tested like building")
  end
end
for _, node in ipairs(getNodes()) do
  if node.material then check(node.material) end
end
assert(count >= 3, "materials checked: " .. count)
-- The saved name is the catalogue material the first run chose.
assert(IsMaterial(getMaterialByName("Hull_Paint"), "building") == 1)
print("checked " .. count)
)lua"));
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_NE(check.output.find("checked"), std::string::npos) << check.output;

    // The shipped catalogue serves the example as well.
    RunResult shipped = zyhost(ZY_PLUGCFG_DIR, "script " + scene + " " + kMarkEveryMaterial);
    EXPECT_EQ(shipped.status, 0) << shipped.output;
}

TEST_F(ZyhostTest, ABrokenCatalogueIsReportedOnceAndFailsTheRun) {
    writeFile(dir_ / "materials.lua", "materials = { default = 'no table' }");
    const std::string scene = std::string(ZY_PLUGCFG_DIR) + "/scenes/vehicle.json";
    RunResult run = zyhost(dir_.path(), "script " + scene + " " + kMarkEveryMaterial);
    EXPECT_EQ(run.status, 1) << run.output;
    const std::string message = "Can't parse material: default";
    std::size_t first = run.output.find(message);
    ASSERT_NE(first, std::string::npos) << run.output;
    EXPECT_EQ(run.output.find(message, first + 1), std::string::npos) << run.output;
}

TEST_F(ZyhostTest, ArgumentCountErrorsStopTheScript) {
    const std::string scene = std::string(ZY_PLUGCFG_DIR) + "/scenes/vehicle.json";
    RunResult run = zyhost(dir_.path(), "script " + scene + " " +
                                      script("bad.lua", "IsMaterial(getMaterialByName('Glass'))\n"));
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("bad.lua:1: Wrong number of arguments in call to SetMaterial: got 1, expected 2"),
              std::string::npos)
        << run.output;
}

#ifdef MATTOOL_EXPORT_PLUGIN_DIR
// The number after "render nodes: " in the output of zym stats, or -1.
int renderNodes(const std::string& stats) {
    std::size_t at = stats.find("render nodes: ");
    return at == std::string::npos ? -1 : std::atoi(stats.c_str() + at + 14);
}

TEST_F(ZyhostTest, TheMarkedExampleExportsItsMaterials) {
    // The plain vehicle: the bundled example also holds a shape exported as
    // lines, which a mesh material marked on every material is rightly refused for.
    const std::string scene = std::string(ZY_PLUGCFG_DIR) + "/scenes/vehicle.json";
    const std::string marked = dir_ / "marked.json", plain = dir_ / "plain.zym", model = dir_ / "marked.zym";
    ASSERT_EQ(zyhost(ZY_PLUGCFG_DIR, "script " + scene + " " + kMarkEveryMaterial + " --save " + marked).status, 0);
    for (auto [in, out] : {std::pair{scene, plain}, std::pair{marked, model}}) {
        RunResult exported = zyhost(ZY_PLUGCFG_DIR, "export " + in + " -o " + out, MATTOOL_EXPORT_PLUGIN_DIR);
        ASSERT_EQ(exported.status, 0) << exported.output;
        RunResult check = command(std::string(ZYM_BINARY) + " check " + out);
        EXPECT_EQ(check.status, 0) << check.output;
    }
    // Without attributes the materials give no model material (only the default
    // one); marked, every mesh node is a render node with its own material, and
    // the glass blends.
    RunResult plainStats = command(std::string(ZYM_BINARY) + " stats " + plain);
    RunResult markedStats = command(std::string(ZYM_BINARY) + " stats " + model);
    EXPECT_GT(renderNodes(markedStats.output), renderNodes(plainStats.output)) << markedStats.output << plainStats.output;
    EXPECT_NE(markedStats.output.find("transparent"), std::string::npos) << markedStats.output;
}
#endif

} // namespace
