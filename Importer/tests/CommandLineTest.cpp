// zyhost import and the scene commands on assets, through the command line:
// exit status, messages naming the file, nothing written on failure, no crash.
#include <random>
#include <sstream>

#include "HandMadeAsset.h"
#include "ImportTestSupport.h"
#include "zyhost/Cli.h"

namespace zyimport_test {
namespace {

// Exit status of one run, with its captured standard output and error text.
struct Outcome {
    int status;
    std::string out, err;
};

class CommandLineTest : public FolderTest {
protected:
    // Runs the command line in-process with both streams captured. The defaults give the plug-in
    // folder and the test's own folder.
    Outcome zyhost(const std::vector<std::string>& args) {
        std::ostringstream out, err;
        zyhost::CliDefaults defaults{ZY_PLUGIN_DIR, dir_.string()};
        const int status = zyhost::RunCli(args, defaults, out, err, false);
        return {status, out.str(), err.str()};
    }
};

TEST_F(CommandLineTest, ImportSavesASceneThatKeepsNamesAndShowsArguments) {
    write("door.gltf", HandMadeGltf());
    // Spin is moved to argument 4 while Open keeps 0. Standard output carries only the written
    // path and a newline; the clip notes go to the error stream.
    const Outcome imported = zyhost({"import", path("door.gltf"), "-o", path("door.json"), "--args", "Spin=4"});
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(imported.out, path("door.json") + "\n");
    EXPECT_NE(imported.err.find("clip \"Spin\" (1 s) drives argument 4"), std::string::npos) << imported.err;

    // The saved scene loads again (plug-in objects included) and shows the clips.
    const Outcome shown = zyhost({"scene", path("door.json")});
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_NE(shown.out.find("Tür Ω"), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find("animation: argument 0 (Open), argument 4 (Spin)"), std::string::npos) << shown.out;

    // The scene commands take the asset itself.
    const Outcome exported = zyhost({"export", path("door.gltf"), "-o", path("door.zym")});
    ASSERT_EQ(exported.status, 0) << exported.err;
    readChecked(path("door.zym"));
}

TEST_F(CommandLineTest, BadOptionsAreRefusedAndNothingIsWritten) {
    write("door.gltf", HandMadeGltf());
    write("bad.rules", "# rules\nDoor* = glass\nno equals sign here\n");
    struct Case {
        std::vector<std::string> options;
        int status;
        std::string said;
    };
    const Case cases[] = {
        {{"--args", "Open"}, 2, "--args Open: expected CLIP=N"},
        {{"--args", "Open=-1"}, 2, "--args Open=-1: expected CLIP=N"},
        {{"--args", "Close=1"}, 1, "the asset has no clip \"Close\""},
        {{"--materials", path("missing.rules")}, 1, path("missing.rules") + ": the material rules file cannot be read"},
        {{"--materials", path("bad.rules")}, 1, path("bad.rules") + ": line 3: expected PATTERN = CATALOGUE_NAME"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.back());
        std::vector<std::string> args{"import", path("door.gltf"), "-o", path("out.json")};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const Outcome run = zyhost(args);
        EXPECT_EQ(run.status, c.status);
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
        // Every case writes to the same out.json, so a file left by one case would also fail every
        // later case.
        EXPECT_FALSE(std::filesystem::exists(path("out.json")));
    }
}

// Broken, truncated and hostile assets: exit status 1, a message naming the
// file, nothing written, for the import and for the export of the asset.
TEST_F(CommandLineTest, BrokenAssetsFailCleanly) {
    std::string garbage(4096, '\0');
    // A fixed seed gives the same 4096 bytes on every run; each 32-bit draw is cut down to one
    // char.
    std::mt19937 rng(18);
    for (char& c : garbage) c = char(rng());
    std::string deep = R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}], "nodes": [)";
    // A chain of 300 nodes, each the only child of the one before it, deeper than the 200-level
    // limit the message names.
    for (int i = 0; i < 300; ++i) deep += (i ? "," : "") + std::string(R"({"name": "n)") + std::to_string(i) + "\"" + (i < 299 ? ", \"children\": [" + std::to_string(i + 1) + "]" : "") + "}";
    deep += "]}";
    std::string infinite = HandMadeGltf();
    // 24 is the length of "\"translation\": [1, 2, 3]". 1e39 is beyond the largest float, about
    // 3.4e38, so it cannot be stored as a finite float.
    infinite.replace(infinite.find("\"translation\": [1, 2, 3]"), 24, "\"translation\": [1e39, 2, 3]");
    const std::string handMade = HandMadeGltf();
    struct Case {
        std::string name, bytes, said;
    };
    // An empty `said` is found at position 0 of any text, so these cases only check the status,
    // the file name and that no output is written.
    const Case cases[] = {
        {"truncated.gltf", handMade.substr(0, handMade.size() / 2), ""},
        {"garbage.fbx", garbage, ""},
        {"empty.obj", "", ""},
        {"index out of range.obj", "v 0 0 0\nv 1 0 0\nf 1 2 3\n", ""},
        {"cycle.gltf", R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}],
                           "nodes": [{"children": [1]}, {"children": [0]}]})", ""},
        {"deep.gltf", deep, "nested deeper than 200 levels"},
        {"infinite.gltf", infinite, "has a transform that is not finite"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write(c.name, c.bytes);
        // Both commands read the broken asset themselves, each with its own output path.
        for (const std::string command : {"import", "export"}) {
            const std::string out = path(command == "import" ? "out.json" : "out.zym");
            const Outcome run = zyhost({command, path(c.name), "-o", out});
            EXPECT_EQ(run.status, 1) << command;
            EXPECT_NE(run.err.find("zyhost: " + path(c.name) + ": "), std::string::npos) << command << ": " << run.err;
            EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
            EXPECT_FALSE(std::filesystem::exists(out)) << command;
        }
    }
}

// Assimp's own collection of invalid files: each is refused or imported, never a crash.
TEST_F(CommandLineTest, AssimpsInvalidModelsAreRefusedOrImported) {
    // Assimp's folder of invalid files; some of them may still import.
    const std::filesystem::path invalid = kModels + "/invalid";
    if (!std::filesystem::is_directory(invalid))
        GTEST_SKIP() << invalid << " is missing: install Debian's assimp-testmodels to run this test";
    for (const auto& entry : std::filesystem::directory_iterator(invalid)) {
        const std::string file = entry.path().string();
        // Files that IsAssetFile does not take are skipped.
        if (!zyimport::IsAssetFile(file)) continue;
        SCOPED_TRACE(file);
        const Outcome run = zyhost({"import", file, "-o", path("out.json")});
        // Either outcome is allowed, but it must be consistent: success leaves the output file,
        // and failure exits with 1, names the file and writes nothing.
        if (run.status == 0) {
            EXPECT_TRUE(std::filesystem::exists(path("out.json")));
        } else {
            EXPECT_EQ(run.status, 1);
            EXPECT_NE(run.err.find(file), std::string::npos) << run.err;
            EXPECT_FALSE(std::filesystem::exists(path("out.json")));
        }
        // Removed so the next file's existence check starts fresh. remove only returns false when
        // there is nothing to delete.
        std::filesystem::remove(path("out.json"));
    }
}

} // namespace
} // namespace zyimport_test
