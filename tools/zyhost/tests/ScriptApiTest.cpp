// What a user scripts through zyhost: names, children, every node, transforms,
// materials and user text, read and changed, saved and shown by `zyhost scene`;
// misspelled fields and wrong values stop the script with a message naming them.
#include <gtest/gtest.h>

#include "CliTestSupport.h"

namespace {

using namespace zyhost_test;

// Each test writes temporary scripts and outputs; every path goes into files_ so TearDown can
// delete them all, whether the test passed or not.
class ScriptApi : public testing::Test {
protected:
    // std::remove's result is ignored, so a reserved output path that the tool never wrote does no
    // harm.
    void TearDown() override {
        for (const std::string& f : files_) std::remove(f.c_str());
    }
    // The file index is the number of paths recorded so far, outputs included, so each script in a
    // test gets its own name; for example, the third recorded path becomes api-2.lua.
    std::string Script(const std::string& text) {
        files_.push_back(TempPath("api-" + std::to_string(files_.size()) + ".lua"));
        WriteFile(files_.back(), text);
        return files_.back();
    }
    // Only reserves the path for cleanup; nothing is written here, the tool under test creates the
    // file.
    std::string Output(const std::string& name) {
        files_.push_back(TempPath(name));
        return files_.back();
    }
    std::vector<std::string> files_;
    // The vehicle scene that every test reads as input; changes are saved to a separate path, so
    // this file stays as it is for the other tests.
    const std::string example_ = std::string(ZY_PLUGCFG_DIR) + "/scenes/vehicle.json";
};

// A failed assert ends the script with its message on stderr, which the EXPECT prints; the first
// assert passes the joined names as its message so a mismatch shows the actual order.
TEST_F(ScriptApi, ReadsTheSceneAsTheTreeShowsIt) {
    // The names in scene order and the children agree with the printed tree.
    std::string script = Script(R"(
        local names = {}
        for _, node in ipairs(getNodes()) do names[#names + 1] = node.name end
        assert(table.concat(names, " ") == "ORIGIN Vehicle Hull Cockpit Turret_Pivot Turret Barrel Antenna Headlight",
               table.concat(names, " "))
        local vehicle = getNodeByName("Vehicle")
        assert(#vehicle.children == 5 and vehicle.children[3].name == "Turret_Pivot")
        for _, child in ipairs(vehicle.children) do assert(child.parent == vehicle) end
        assert(vehicle.parent == nil)
        local turret = getNodeByName("Turret")
        assert(turret.material == getMaterialByName("Turret") and turret.material.class == "Multi/Sub-Object")
        assert(#getMaterials() == 2 and getMaterials()[1].name == "Hull_Paint")
        local subs = turret.material.subMaterials
        assert(#subs >= 1 and (subs[1] == false or subs[1].class ~= nil))
        assert(getNodeByName("Hull").userProps == "" and getNodeByName("Hull").hidden == false)
        local m = getNodeByName("Hull").transform
        assert(#m == 4 and #m[4] == 3)
        local p = getNodeByName("Hull").position
        assert(p[1] == m[4][1] and p[2] == m[4][2] and p[3] == m[4][3])
    )");
    // Status 0 means every assert in the script held.
    RunResult r = Zyhost({"script", example_, script});
    EXPECT_EQ(r.status, 0) << r.err;
}

// Renames, reparents, material swaps and field writes are saved with --save, then checked twice:
// in the printed tree and by reading the saved scene back.
TEST_F(ScriptApi, ChangesAreSavedAndShown) {
    // The Headlight transform table is edited locally and assigned back to the node; the check
    // script later expects its fourth row, 7 8 9, as the position.
    std::string script = Script(R"(
        local hull = getNodeByName("Hull")
        hull.name = "Body"
        hull.userProps = "TYPE = \"hull\"\nSMOOTH_NORMALS = 1"
        hull.hidden = true
        hull.wireColor = {10, 20, 30}
        hull.position = {1.5, -2, 3}
        hull.parent = getNodeByName("Turret_Pivot")
        getNodeByName("Antenna").parent = nil
        getNodeByName("Cockpit").material = getMaterialByName("Hull_Paint")
        getNodeByName("Barrel").material = nil
        getMaterialByName("Turret").name = "Gun"
        local moved = getNodeByName("Body").position
        assert(math.abs(moved[1] - 1.5) < 1e-5 and math.abs(moved[2] + 2) < 1e-5 and math.abs(moved[3] - 3) < 1e-5)
        local tm = getNodeByName("Headlight").transform
        tm[4] = {7, 8, 9}
        getNodeByName("Headlight").transform = tm
    )");
    // The tool creates this file; the fixture only records it for deletion.
    std::string saved = Output("api-saved.json");
    RunResult r = Zyhost({"script", example_, script, "--save", saved});
    ASSERT_EQ(r.status, 0) << r.err;

    // In the expected tree, Body sits under Turret_Pivot after Turret and Barrel, with six spaces
    // of indent. Its user text continues on a second line aligned under the first, Barrel has no
    // material suffix after being set to nil, and Turret shows the renamed material Gun.
    r = Zyhost({"scene", saved});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("    Turret_Pivot  [Point]\n"
                         "      Turret  [Editable Mesh, 8 vertices, 12 faces]  material: Gun\n"
                         "      Barrel  [Editable Mesh, 8 vertices, 12 faces]\n"
                         "      Body  [Editable Mesh, 8 vertices, 12 faces]  material: Hull_Paint  hidden\n"
                         "        userProps: TYPE = \"hull\"\n"
                         "                   SMOOTH_NORMALS = 1\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("    Cockpit  [Editable Mesh, 8 vertices, 12 faces]  material: Hull_Paint\n"), std::string::npos);
    // The leading newline pins Antenna to the start of a line with a two-space indent, the same
    // level as Vehicle, after its parent was set to nil.
    EXPECT_NE(r.out.find("\n  Antenna  [Editable Spline, 1 curves]\n"), std::string::npos) << r.out;

    // What was set reads back the same after the save.
    std::string check = Script(R"(
        local body = getNodeByName("Body")
        local c, p = body.wireColor, body.position
        assert(c[1] == 10 and c[2] == 20 and c[3] == 30)
        assert(math.abs(p[1] - 1.5) < 1e-5 and math.abs(p[2] + 2) < 1e-5 and math.abs(p[3] - 3) < 1e-5)
        local h = getNodeByName("Headlight").position
        assert(math.abs(h[1] - 7) < 1e-5 and math.abs(h[2] - 8) < 1e-5 and math.abs(h[3] - 9) < 1e-5)
    )");
    // Runs against the saved file rather than the example, so passing shows that the values
    // survived the save; positions are compared within 1e-5, not exactly.
    r = Zyhost({"script", saved, check});
    EXPECT_EQ(r.status, 0) << r.err;
}

// Each case is a one-line script and the start of the error it must raise; ":1:" is the script
// line, and wrong-typed values are matched only by the generic "bad argument #3" prefix.
TEST_F(ScriptApi, WrongFieldsAndValuesStopTheScript) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"local x = getNodeByName('Hull').nmae", ":1: a node has no field \"nmae\" (fields: name, class, parent, children"},
        {"getNodeByName('Hull').nmae = 'x'", ":1: a node has no field \"nmae\""},
        {"local x = getMaterialByName('Turret').parent", ":1: a material has no field \"parent\""},
        {"local x = getController(getNodeByName('Hull'), 'position').name", ":1: a controller has no field \"name\""},
        {"getNodeByName('Hull').children = {}", ":1: the field \"children\" of a node cannot be set"},
        {"getNodeByName('Hull').class = 'Box'", ":1: the field \"class\" of a node cannot be set"},
        {"getNodeByName('Hull').name = 5", ":1: bad argument #3"},
        {"getNodeByName('Hull').hidden = 1", ":1: bad argument #3"},
        {"getNodeByName('Hull').position = {1, 2}", ":1: position: expected a table of 3 numbers"},
        {"getNodeByName('Hull').wireColor = {1, 2, 300}", ":1: wireColor: expected whole numbers 0 ... 255"},
        {"getNodeByName('Hull').transform = {{1,0,0},{0,1,0},{0,0,1}}", ":1: transform: expected four rows of 3 numbers"},
        {"getNodeByName('Hull').material = getNodeByName('Hull')", ":1: bad argument #3"},
        {"getNodeByName('Vehicle').parent = getNodeByName('Turret')",
         ":1: parent: Vehicle cannot become a child of itself or of its own child"},
    };
    // Each case gets its own script file, so a case cannot see changes made by another.
    for (const auto& [code, expected] : cases) {
        std::string script = Script(code + "\n");
        RunResult r = Zyhost({"script", example_, script});
        EXPECT_EQ(r.status, 1) << code;
        EXPECT_NE(r.err.find(script + expected), std::string::npos) << code << "\n" << r.err;
    }
}

} // namespace
