// The controllers and the node queries as an artist reaches them outside the
// modelling application: the plug-in libraries loaded by the command-line host,
// scripts in Lua, scenes in scene files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Reads the whole file as bytes; a file that cannot be opened yields an empty string rather than
// an error, so a missing log or README shows up later as a failed comparison.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// status is the host's exit code, or -1 when the process did not exit normally (for example when
// killed by a signal), as Zyhost derives it from the wait status.
struct Outcome {
    int status;
    std::string output; // standard output and error
};

class ZyhostWorkflow : public ::testing::Test {
protected:
    void SetUp() override {
        // The directory name joins the process id and the test name, so concurrent runs and
        // separate tests never share files; remove_all first clears anything an earlier process
        // with the same id left under that name.
        dir_ = fs::temp_directory_path() / ("arglink-zyhost-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "plugins");
        // Only these two libraries: the test does not depend on the other plug-ins.
        fs::create_symlink(ARGLINK_PLUGIN, dir_ / "plugins" / "ArgLinkCtrl.so");
        // Each library is linked by its build path, so the host loads exactly the freshly built
        // binaries from this directory and nothing else.
        fs::create_symlink(FENTOOL_PLUGIN, dir_ / "plugins" / "FenTool.so");
    }
    // Removes the scenes, scripts, saved files and log of the test, whether it passed or not.
    void TearDown() override { fs::remove_all(dir_); }

    // Writes text into the test directory under the given name, replacing an earlier file of that
    // name, and returns its full path for use on a command line.
    fs::path File(const std::string& name, const std::string& text) {
        fs::path p = dir_ / name;
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }
    // Runs the host through the shell with the plugin directory first and the caller's arguments
    // after it; standard output and error both go to log.txt, which is overwritten on every call
    // and read back once the host has finished.
    Outcome Zyhost(const std::string& args) {
        fs::path log = dir_ / "log.txt";
        std::string command = std::string(ZYHOST_BINARY) + " --plugins '" + (dir_ / "plugins").string() + "' " + args +
                              " > '" + log.string() + "' 2>&1";
        // std::system returns a wait status, not the exit code, hence WIFEXITED and WEXITSTATUS on
        // the next line.
        int status = std::system(command.c_str());
        return Outcome{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(log)};
    }
    // Writes the Lua text to script.lua, overwriting the previous script, and runs it on the
    // scene; extra carries further options such as "--save '<path>'".
    Outcome Script(const fs::path& scene, const std::string& lua, const std::string& extra = "") {
        fs::path script = File("script.lua", lua);
        return Zyhost("script '" + scene.string() + "' '" + script.string() + "' " + extra);
    }
    // Per-test working directory, set in SetUp and removed in TearDown.
    fs::path dir_;
};

// The smallest scene these tests use: one node named Door with no object, controllers or app data.
const char* kDoorScene = R"({"format": "zyhost-scene", "version": 1, "nodes": [{"name": "Door"}]})";

// The Lua block of the README's worked example.
std::string ReadmeScript() {
    // Takes the first fenced block opened by "```lua" and returns its text up to the next fence;
    // without such a block the result is empty, and without a closing fence it runs to the end of
    // the file.
    std::string readme = ReadFile(fs::path(ARGLINK_SOURCE_DIR) / "README.md");
    const std::string open = "```lua\n";
    std::size_t begin = readme.find(open);
    if (begin == std::string::npos) return {};
    begin += open.size();
    return readme.substr(begin, readme.find("```", begin) - begin);
}

// The script from the README is run on the example scene and saved, then a second script on the
// saved scene checks that both controllers, their tracks, keys and the per-argument time survived
// the round trip.
TEST_F(ZyhostWorkflow, TheReadmeExampleRunsAndItsSceneLoadsBack) {
    const fs::path examples = fs::path(ARGLINK_SOURCE_DIR) / "examples";
    const std::string script = ReadmeScript();
    // Guards the comparison below: an empty script would otherwise only fail later with a less
    // telling message.
    ASSERT_FALSE(script.empty());
    // The README shows the example file as it is.
    EXPECT_EQ(script, ReadFile(examples / "door.lua"));
    const fs::path saved = dir_ / "door-animated.json";
    Outcome run = Script(examples / "door.json", script, "--save '" + saved.string() + "'");
    // ASSERT rather than EXPECT, since the second run needs the file this run saves.
    ASSERT_EQ(run.status, 0) << run.output;

    // Loaded again, the door swings on argument 2 and appears on argument 3.
    run = Script(saved, R"(
        local door = getNodeByName("Door")
        local swing = getController(door, "rotation")
        local shown = getController(door, "visibility")
        assert(swing.class == "ArgBased Rotation" and shown.class == "ArgBased Visibility")
        local names = subAnimNames(swing)
        assert(#names == 1 and names[1] == "   2: Door swing", names[1])
        local tracks = getTracks(shown)
        assert(#tracks == 1 and tracks[1].argument == 3 and tracks[1].name == "" and not tracks[1].active)
        assert(getValue(tracks.static, 0) == 1 and getTracks(getController(door, "position")) == nil)
        SetCurrentArgument(2)
        setTime(4800)
        local q = getValue(swing)
        assert(math.abs(q[3] - math.sqrt(0.5)) < 1e-5 and math.abs(q[4] - math.sqrt(0.5)) < 1e-5)
        local keys = getKeyTimes(getTracks(swing)[1].controller)
        assert(getSubController(swing, 1) == getTracks(swing)[1].controller)
        assert(#keys == 2 and keys[1] == 0 and keys[2] == 4800)
        SetCurrentArgument(3)
        assert(getTime() == 0 and getValue(shown) == 0)
        setTime(2400)
        assert(getValue(shown) == 1)
        SetCurrentArgument(2)
        assert(getTime() == 4800)
    )");
    // A failed Lua assert makes the host exit with a nonzero status, and its message is in the log
    // shown here.
    EXPECT_EQ(run.status, 0) << run.output;
}

// A float controller as a scene file stores it: chunks written here by hand
// (count 3; argument 4 "Gear"; argument -1, the current one after loading, with an
// empty name; argument 7 "Hatch").
const char* kStoredChunks =
    "10100a00000003000000" "50100a00000004000000" "3010100000004700650061007200000050100a000000ffffffff"
    "401006000000" "50100a00000007000000" "301012000000480061007400630068000000";

// Builds a one-light scene whose multiplier controller is a plugin controller with the given hex
// chunks; refs is spliced in as raw JSON text, so it must be a valid JSON array or null entries.
std::string FloatScene(const std::string& chunks, const std::string& refs) {
    return R"({"format": "zyhost-scene", "version": 1, "nodes": [{"name": "Light", "object": {"type": "light", "kind": "omni",
        "params": {"multiplier": {"controller": {"type": "plugin", "superClass": "0x9003", "class": ["0x1b0625f8", "0x361664d0"],
        "chunks": ")" + chunks + R"(", "refs": )" + refs + "}}}}}]}";
}

// Drops every newline and space, so the search below does not depend on how the host indents its
// saved JSON.
std::string Compact(std::string s) {
    std::string out;
    for (char c : s)
        if (c != '\n' && c != ' ') out += c;
    return out;
}

// Four linear floats are referenced, so the value at time 0 the script expects is 0.5 + 1 + 2 + 3
// = 6.5, and the three stored names come back with their arguments, including the empty name of
// argument -1.
TEST_F(ZyhostWorkflow, SaveAndLoadKeepCountArgumentsAndNamesIncludingEmptyOnes) {
    const std::string chunks = kStoredChunks;
    const std::string refs =
        R"([{"type": "linearFloat", "value": 1}, {"type": "linearFloat", "value": 2}, {"type": "linearFloat", "value": 3}, {"type": "linearFloat", "value": 0.5}])";
    const fs::path scene = File("light.json", FloatScene(chunks, refs));
    const fs::path saved = dir_ / "saved.json";
    Outcome run = Script(scene, R"(
        local c = getSubController(getNodeByName("Light"), "Object/Parameters/Multiplier")
        local names = subAnimNames(c)
        assert(#names == 3, #names)
        assert(names[1] == "   4: Gear" and names[2] == "   <-1>: " and names[3] == "   7: Hatch", table.concat(names, "|"))
        assert(getValue(c, 0) == 0.5 + 1 + 2 + 3)
    )", "--save '" + saved.string() + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    // The chunks come back byte for byte.
    EXPECT_NE(Compact(ReadFile(saved)).find("\"chunks\":\"" + chunks + "\""), std::string::npos) << ReadFile(saved);
}

TEST_F(ZyhostWorkflow, DamagedControllerChunksLoadSafelyOrFailWithThePlace) {
    struct Case {
        const char* what;
        std::string chunks;
        std::string refs;
        int status;
        const char* message;
    };
    // Cases with status 0 pass an empty message, which find always matches at position 0, so for
    // them only the exit status is checked.
    const Case cases[] = {
        {"surplus names and arguments", "10100a0000000100000050100a0000000200000050100a00000003000000401006000000401006000000",
         R"([{"type": "linearFloat", "value": 1}, null])", 0, ""},
        {"no count chunk", "50100a00000002000000401006000000", R"([{"type": "linearFloat", "value": 1}])", 0, ""},
        {"more references than tracks", "50100a00000002000000", R"([null, {"type": "linearFloat", "value": 1}])", 1,
         "has no reference 1"},
        {"truncated chunk", "10100a0000000100", "[]", 1, "malformed chunk data"},
        {"short count", "1010080000000100", "[]", 1, "could not read its chunk data"},
        {"a track of another value type", "10100a00000001000000", R"([{"type": "linearPosition", "value": [1, 2, 3]}, null])",
         0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case rewrites the same damaged.json, so each run sees only its own chunks and
        // references.
        const fs::path scene = File("damaged.json", FloatScene(c.chunks, c.refs));
        // v == v is false only for NaN, so a damaged controller that loads must still yield a real
        // number.
        Outcome run = Script(scene, R"(
            local c = getSubController(getNodeByName("Light"), "Object/Parameters/Multiplier")
            local v = getValue(c, 0)
            assert(v == v)
        )");
        EXPECT_EQ(run.status, c.status) << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    }
}

// A material parameter and a light parameter are given ArgLink float controllers on argument 5,
// keyed and saved; a second run checks that the class, argument and keyed value load back.
TEST_F(ZyhostWorkflow, MaterialAndLightParametersAnimatePerArgument) {
    const fs::path scene = File("lit.json", R"({"format": "zyhost-scene", "version": 1, "nodes": [
        {"name": "Crate", "material": {"type": "standard", "name": "Wood", "shader": {"glossiness": 0.25}}},
        {"name": "Lamp", "object": {"type": "light", "kind": "omni", "params": {"multiplier": 1.5}}}]})");
    const fs::path saved = dir_ / "lit-animated.json";
    Outcome run = Script(scene, R"(
        local gloss = "Shader Basic Parameters/Parameters/Glossiness"
        local wood, lamp = getMaterialByName("Wood"), getNodeByName("Lamp")
        local shine, glow = CreateFloatArgLinkCtrl(), CreateFloatArgLinkCtrl()
        assert(assignController(wood, gloss, shine))
        assert(assignController(lamp, "Object/Parameters/Multiplier", glow))
        assert(getValue(shine) == 0.25 and getValue(glow) == 1.5) -- the old values are taken over
        assert(not assignController(wood, gloss, getController(lamp, "position")))
        SetCurrentArgument(5)
        AppendCurrentArgument(shine)
        AppendCurrentArgument(glow)
        ActivateCurrentArgument(shine)
        ActivateCurrentArgument(glow)
        setAnimate(true)
        setValue(shine, 0.75, 4800)
        setValue(glow, 0.5, 0)
        setValue(glow, 3.5, 4800)
        setAnimate(false)
        local track = getTracks(glow)[1].controller
        local keys = getKeyTimes(track)
        assert(#keys == 2 and keys[1] == 0 and keys[2] == 4800)
        assert(math.abs(getValue(track, 4800) - 2) < 1e-6) -- on top of the static 1.5
        addKey(track, 2400)
        deleteKey(track, 0)
        assert(#getKeyTimes(track) == 2)
        setTime(4800)
        assert(math.abs(getValue(getSubController(wood, gloss)) - 0.75) < 1e-6)
        SetCurrentArgument(1) -- argument 5 is remembered at 4800
        assert(math.abs(getValue(glow, 0) - 3.5) < 1e-6)
    )", "--save '" + saved.string() + "'");
    // The reload below needs the saved file, so a failed first run stops the test here.
    ASSERT_EQ(run.status, 0) << run.output;
    // The keyed value 3.5 at time 4800 must come back from the saved file, not only from the
    // running session.
    run = Script(saved, R"(
        local glow = getSubController(getNodeByName("Lamp"), "Object/Parameters/Multiplier")
        assert(glow.class == "ArgBased Float" and getTracks(glow)[1].argument == 5)
        SetCurrentArgument(5)
        setTime(4800)
        assert(math.abs(getValue(glow) - 3.5) < 1e-6)
    )");
    EXPECT_EQ(run.status, 0) << run.output;
}

// Both scenes put a plugin object into a node's visibility; loading must fail with exit status 1
// and an error that names the place in the file.
TEST_F(ZyhostWorkflow, TheUtilityPluginAndTheManagerAreNoSceneObjects) {
    // Their descriptors hand out the library's single objects, never a new one.
    const fs::path gup = File("gup.json", R"({"format": "zyhost-scene", "version": 1, "nodes": [{"name": "A",
        "visibility": {"type": "plugin", "superClass": "0x10e0", "class": ["0x247e7165", "0x7eaf6341"], "chunks": ""}}]})");
    Outcome run = Zyhost("scene '" + gup.string() + "'");
    EXPECT_EQ(run.status, 1);
    // The message carries the JSON path of the rejected field, so the artist can find it in the
    // scene file.
    EXPECT_NE(run.output.find("/nodes/0/visibility/superClass: super class 0x10e0 is no scene object"), std::string::npos)
        << run.output;
    const fs::path manager = File("manager.json", R"({"format": "zyhost-scene", "version": 1, "nodes": [{"name": "A",
        "visibility": {"type": "plugin", "superClass": "0x900f", "class": ["0x1b852c15", "0x6d124382"], "chunks": ""}}]})");
    run = Zyhost("scene '" + manager.string() + "'");
    EXPECT_EQ(run.status, 1);
    // This object is rejected where the visibility slot needs a float controller.
    EXPECT_NE(run.output.find("expected a float controller"), std::string::npos) << run.output;
}

// Each case is a whole script of one call with the wrong number of arguments; the host must stop
// with status 1 and report the count it got and the count it expected.
TEST_F(ZyhostWorkflow, ScriptFunctionsCheckTheirArgumentCount) {
    const fs::path scene = File("door.json", kDoorScene);
    struct Case {
        const char* call;
        const char* message;
    };
    const Case cases[] = {
        {"CreateFloatArgLinkCtrl(1)", "Wrong number of arguments in call to CreateFloatArgLinkCtrl: got 1, expected 0"},
        {"SetCurrentArgument()", "Wrong number of arguments in call to SetCurrentArgument: got 0, expected 1"},
        {"AppendCurrentArgument(1, 2)", "Wrong number of arguments in call to AppendCurrentArgument: got 2, expected 1"},
        {"IsRenderable()", "Wrong number of arguments in call to IsRenderable: got 0, expected 1"},
        {"GetFenMatType(1, 2)", "Wrong number of arguments in call to GetFenMatType: got 2, expected 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        Outcome run = Script(scene, c.call);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    }
}

// The node queries read the appData entries stored with each node; a node without entries reports
// the default answers, and a nil node gives 0 or an empty string instead of raising an error.
TEST_F(ZyhostWorkflow, NodeQueriesReadTheSceneFilesApplicationData) {
    const fs::path scene = File("fen.json", R"({"format": "zyhost-scene", "version": 1, "nodes": [
        {"name": "Plain"},
        {"name": "Shell", "appData": [{"class": ["0x6354239d", "0x4ddd9351"], "superClass": "0x1020", "subId": 11, "data": "03000000"},
                                      {"class": ["0x6354239d", "0x4ddd9351"], "superClass": "0x1020", "subId": 0, "data": "476c617300"}]},
        {"name": "Box", "appData": [{"class": ["0x6354239d", "0x4ddd9351"], "superClass": "0x1020", "subId": 10, "data": "04000000"}]}]})");
    Outcome run = Script(scene, R"(
        local plain, shell, box = getNodeByName("Plain"), getNodeByName("Shell"), getNodeByName("Box")
        assert(IsRenderable(plain) == 1 and IsCollisionShell(plain) == 0 and GetFenMatType(plain) == "Standart")
        assert(IsRenderable(shell) == 1 and IsCollisionShell(shell) == 1 and GetFenMatType(shell) == "Glas")
        assert(IsBoundingBox(box) == 1 and IsCollisionSegments(box) == 0 and IsBoundingBox(shell) == 0)
        assert(IsRenderable(nil) == 0 and GetFenMatType(nil) == "")
    )");
    // The three query asserts cover a node with no app data, one with two entries and one with a
    // single entry.
    EXPECT_EQ(run.status, 0) << run.output;
}

} // namespace
