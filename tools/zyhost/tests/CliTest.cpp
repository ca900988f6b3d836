// The zyhost command line: commands, exit status, messages on standard error,
// error dialogs, Ctrl-C during a progress bar and the export command.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "CliTestSupport.h"

namespace {

using namespace zyhost_test;

// Files made by a test are listed in files_ and removed in TearDown, whether or not the test
// passed.
class CliTest : public testing::Test {
protected:
    void TearDown() override {
        // The results of std::remove are ignored, so outputs that a failing command never wrote
        // are no problem.
        for (const std::string& f : files_) std::remove(f.c_str());
    }
    std::string File(const std::string& name, const std::string& text) {
        std::string path = TempPath(name);
        WriteFile(path, text);
        files_.push_back(path);
        return path;
    }
    // Only registers the path for removal; the command under test is the one that writes it.
    std::string Output(const std::string& name) {
        files_.push_back(TempPath(name));
        return files_.back();
    }
    std::vector<std::string> files_;
    const std::string example_ = std::string(ZY_PLUGCFG_DIR) + "/scenes/vehicle.json";
};

// The expected plug-in, class and primitive come from the test plug-in in the default plug-in
// folder used by Zyhost.
TEST_F(CliTest, InfoListsPluginsClassesAndPrimitives) {
    RunResult r = Zyhost({"info"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"zyhost test plug-in\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("class \"TestTag\" super 0x1160 id (0x7e571a90, 0x1d2c3b4a)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  TestTagLabel\n"), std::string::npos) << r.out;
}

TEST_F(CliTest, ScenePrintsTheTree) {
    RunResult r = Zyhost({"scene", example_});
    EXPECT_EQ(r.status, 0) << r.err;
    // Each tree level indents two more spaces; a node's object description is in brackets and its
    // material follows.
    EXPECT_NE(r.out.find("\n    Turret_Pivot  [Point]\n      Turret  [Editable Mesh, 8 vertices, 12 faces]  material: Turret\n"),
              std::string::npos)
        << r.out;
}

TEST_F(CliTest, BadSceneFilesFailWithThePlace) {
    std::string bad = File("bad.json", R"({"nodes": 5})");
    RunResult r = Zyhost({"scene", bad});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(bad + ": /nodes: expected an array, found number"), std::string::npos) << r.err;
    std::string broken = File("broken.json", "{\n\"nodes\": [\n");
    r = Zyhost({"scene", broken});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(broken + ": line 3, column 1: syntax error"), std::string::npos) << r.err;
}

TEST_F(CliTest, ScriptsChangeAndSaveTheScene) {
    // A failing assert raises a Lua error, which would make the run's status nonzero.
    std::string script = File("rename.lua", R"(
        local hull = getNodeByName("Hull")
        hull.userProps = "TYPE = \"hull\""
        assert(hull.parent.name == "Vehicle")
        assert(hull.material == getMaterialByName("Hull_Paint"))
        setController(hull, "position", getController(getNodeByName("Cockpit"), "position"))
    )");
    std::string saved = Output("saved.json");
    RunResult r = Zyhost({"script", example_, script, "--save", saved});
    ASSERT_EQ(r.status, 0) << r.err;
    // Loading the saved file again checks that the save can be read back.
    r = Zyhost({"scene", saved});
    EXPECT_EQ(r.status, 0) << r.err;
    std::string text = ReadFile(saved);
    EXPECT_NE(text.find(R"("userProps": "TYPE = \"hull\"")"), std::string::npos);
    // The position controller is now shared by two nodes: stored once, referred to once.
    EXPECT_NE(text.find(R"("$ref": )"), std::string::npos);
}

TEST_F(CliTest, ScriptErrorsStopWithTheHostsMessage) {
    std::string script = File("wrong.lua", "TestTagLabel()\nerror('not reached')\n");
    RunResult r = Zyhost({"script", example_, script});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("wrong.lua:1: Wrong number of arguments in call to TestTagLabel: got 0, expected 1"),
              std::string::npos)
        << r.err;
}

TEST_F(CliTest, AnErrorMessageBoxMakesTheRunFail) {
    // The script ends normally, yet the error box it showed makes the status 1.
    std::string script = File("box.lua", "TestShowError('Something broke')\n");
    RunResult r = Zyhost({"script", example_, script});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("[Error] Something broke"), std::string::npos) << r.err;
}

TEST_F(CliTest, CtrlCDuringProgressCancelsAndProgressIsPrinted) {
    // The script asserts that TestProgress returns 1; the output must hold 0% and 10% but never
    // 60%, so the progress stopped early.
    std::string script = File("progress.lua", "assert(TestProgress(10, 5) == 1, 'not cancelled')\n");
    RunResult r = Zyhost({"script", example_, script});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("Testing: 0%\nTesting: 10%\n"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Testing: 60%"), std::string::npos) << r.err;
}

TEST_F(CliTest, ExportRunsTheExporterOrSaysThereIsNone) {
    std::string out = Output("example.zym");
    RunResult r = Zyhost({"export", example_, "-o", out});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile(out), "2\n");

    // No exporter is failed input, not wrong usage; the missing default folder is said.
    r = Zyhost({"export", example_, "-o", out}, "/nonexistent/plugins");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no exporter is loaded"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("/nonexistent/plugins: the plug-in folder does not exist"), std::string::npos) << r.err;
}

TEST_F(CliTest, InfoShowsTheFoldersInUse) {
    // --config may follow the subcommand; info then prints both folders in use.
    RunResult r = Zyhost({"info", "--config", ZY_PLUGCFG_DIR});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Plug-in directory: " + kPluginDir + "\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Configuration directory: " ZY_PLUGCFG_DIR "\n"), std::string::npos) << r.out;
}

TEST_F(CliTest, HelpOnEveryCommandGoesToStandardOutput) {
    // Each pair is the arguments and text that must appear on standard output; each must exit 0
    // and print nothing on standard error.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
        {{"--help"}, "Usage: zyhost [OPTIONS] SUBCOMMAND"},
        {{"-h"}, "Subcommands:"},
        {{"info", "--help"}, "Usage: zyhost info"},
        {{"scene", "-h"}, "Usage: zyhost scene [OPTIONS] FILE"},
        {{"scene", "--help"}, "--plugins DIR and --config DIR may come"},
        {{"script", "--help"}, "--save OUT"},
        {{"export", "--help"}, "-o,--output OUT.zym"},
        {{"export", "-h"}, "--out-dir DIR"},
        {{"options", "--help"}, "Usage: zyhost options"},
        {{"overlay", "-h"}, "--select NODE"},
    };
    for (const auto& [args, expected] : cases) {
        RunResult r = Zyhost(args);
        EXPECT_EQ(r.status, 0) << args[0];
        EXPECT_NE(r.out.find(expected), std::string::npos) << r.out;
        EXPECT_EQ(r.err, "");
    }
    RunResult r = Zyhost({"--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, std::string("zyhost ") + zyhost::ToolVersion() + "\n");
}

TEST_F(CliTest, WrongUsageNamesWhatIsWrong) {
    // Each case must exit 2 with empty standard output, a "zyhost: " message that names the
    // problem, and a pointer to --help.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
        {{}, "A subcommand is required"},
        {{"frobnicate"}, "unknown command \"frobnicate\""},
        {{"--config", "/tmp", "bogus", "x"}, "unknown command \"bogus\""},
        {{"scene"}, "FILE is required"},
        {{"script", "a.json"}, "SCRIPT is required"},
        {{"info", "--bogus"}, "--bogus"},
        {{"scene", "a.json", "b.json"}, "b.json"},
        {{"scene", "a.json", "--save", "x.json"}, "--save"},
        {{"info", "-o", "x.zym"}, "-o"},
        {{"export", "a.json", "-o", "x.zym", "-o", "y.zym"}, "--output"},
        {{"export", "a.json", "b.json", "-o", "x.zym"}, "-o names the file of a single input"},
        {{"export", "a.json", "-o", "x.zym", "--out-dir", "out"}, "--out-dir"},
        {{"export", "a.json", "--jobs", "0"}, "--jobs: must be a number above 0, not 0"},
        {{"export", "a.json", "--timeout", "-1"}, "--timeout: must be a number above 0"},
        {{"export", "a.json", "--jobs"}, "--jobs"},
        // Inputs that would overwrite each other's model: nothing is exported.
        {{"export", "a/x.json", "b/x.glb", "--out-dir", "out"}, "a/x.json and b/x.glb would both be exported to out/x.zym"},
        {{"export", "x.json", "x.fbx"}, "x.json and x.fbx would both be exported to x.zym"},
        {{"export", "x.json", "./sub/../x.json", "--jobs", "2"}, "x.json and ./sub/../x.json would both"},
        {{"--config", "/tmp", "info", "--config", "/tmp"}, "--config"},
        {{"overlay"}, "FILE is required"},
        {{"overlay", "a.json", "--select"}, "--select"},
        {{"options", "extra"}, "extra"},
        {{"--plugins", "/nonexistent/plugins", "info"}, "--plugins: Directory does not exist: /nonexistent/plugins"},
        {{"info", "--config", "/nonexistent/config"}, "--config: Directory does not exist: /nonexistent/config"},
    };
    for (const auto& [args, expected] : cases) {
        RunResult r = Zyhost(args);
        EXPECT_EQ(r.status, 2) << expected;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind("zyhost: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(expected), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("--help' for more information"), std::string::npos) << r.err;
    }
}

TEST_F(CliTest, FileProblemsAreOneLineWithTheSystemsReason) {
    // A folder or a missing file given as input is failed input (status 1), reported as one line
    // with the system's reason.
    std::string dir = std::filesystem::temp_directory_path().string();
    std::string missing = TempPath("missing.json");
    std::string script = File("noop.lua", "-- nothing\n");
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
        {{"scene", dir}, dir + ": Is a directory\n"},
        {{"scene", missing}, missing + ": No such file or directory\n"},
        {{"export", dir}, dir + ": Is a directory\n"},
        {{"script", example_, dir}, "script error: " + dir + ": Is a directory\n"},
        {{"script", example_, missing}, "script error: " + missing + ": No such file or directory\n"},
        {{"script", example_, script, "--save", dir}, dir + ": Is a directory\n"},
        {{"script", example_, script, "--save", missing + "/x.json"}, missing + "/x.json: No such file or directory\n"},
    };
    for (const auto& [args, expected] : cases) {
        RunResult r = Zyhost(args);
        EXPECT_EQ(r.status, 1) << expected;
        EXPECT_NE(r.err.find("zyhost: " + expected), std::string::npos) << r.err;
    }
}

TEST_F(CliTest, ScriptsWithAFirstLineForTheShellKeepTheirLineNumbers) {
    // The first line is counted, so the error on the second line is reported as ":2".
    std::string script = File("shebang.lua", "#!/usr/bin/env zyhost\nerror('stop')\n");
    RunResult r = Zyhost({"script", example_, script});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(script + ":2: stop"), std::string::npos) << r.err;
}

// The program itself, run by the shell: what reaches the real standard streams,
// and a save that runs out of room.
std::string Shell(const std::string& command, int& status) {
    // The command is wrapped in single quotes for bash -c, so it must contain none itself;
    // standard output and error both go to one temporary file.
    std::string captured = TempPath("shell-output.txt");
    status = std::system(("bash -c '" + command + "' >" + captured + " 2>&1").c_str());
    // A shell killed by a signal gives -1, which matches none of the expected statuses.
    status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::string text = ReadFile(captured);
    std::remove(captured.c_str());
    return text;
}

TEST_F(CliTest, TheProgramWritesHelpToStandardOutput) {
    int status = -1;
    // Standard error is discarded inside the command, so the help text can only reach the capture
    // through standard output.
    std::string text = Shell(std::string(ZYHOST_BINARY) + " script --help 2>/dev/null", status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(text.find("Usage: zyhost script"), std::string::npos) << text;
    // Redirections apply left to right: standard error goes to the capture, then standard output
    // is discarded, so only standard error is seen.
    text = Shell(std::string(ZYHOST_BINARY) + " --bogus info 2>&1 >/dev/null", status);
    EXPECT_EQ(status, 2);
    EXPECT_NE(text.find("--bogus"), std::string::npos) << text;
}

TEST_F(CliTest, ASaveThatRunsOutOfRoomLeavesTheOldSceneWhole) {
    std::string scene = File("kept.json", ReadFile(example_));
    std::string script = File("grow.lua", "getNodeByName('Hull').userProps = string.rep('x', 100000)\n");
    int status = -1;
    // A file-size limit stands in for a full disk: the write fails with EFBIG.
    std::string text = Shell("trap \"\" XFSZ; ulimit -f 16; " + std::string(ZYHOST_BINARY) + " --plugins " + kPluginDir +
                                 " script " + scene + " " + script + " --save " + scene,
                             status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(text.find("zyhost: " + scene + ": File too large"), std::string::npos) << text;
    // The scene file was the save's target, yet it must still hold exactly the text it was copied
    // from.
    EXPECT_EQ(ReadFile(scene), ReadFile(example_));
    // No file whose name holds this test's temporary prefix for "kept" may remain in the folder
    // after the failed save.
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(scene).parent_path()))
        EXPECT_EQ(entry.path().filename().string().find(".zyhost-test-" + std::to_string(::getpid()) + "-kept"),
                  std::string::npos)
            << "temporary left behind: " << entry.path();
}

TEST_F(CliTest, BundledScenesAreStoredAsTheySaveAndASaveMovesTheScenesPath) {
    std::string noop = File("noop.lua", "\n");
    int bundled = 0;
    // Each bundled scene, loaded and saved through an empty script, must come back byte for byte,
    // so the bundled files stay in the saved form.
    for (const auto& entry : std::filesystem::directory_iterator(std::string(ZY_PLUGCFG_DIR) + "/scenes")) {
        if (entry.path().extension() != ".json") continue;
        ++bundled;
        std::string saved = Output("bundled-" + entry.path().filename().string());
        RunResult r = Zyhost({"script", entry.path().string(), noop, "--save", saved});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(ReadFile(saved), ReadFile(entry.path().string())) << entry.path() << " is not in the saved form";
    }
    // At least one bundled scene must exist, so the loop cannot pass by checking nothing.
    EXPECT_GE(bundled, 1);

    // A scene naming another file is, once saved, the file saved to ("save as").
    std::string named = File("named.json", R"({"format": "zyhost-scene", "version": 1, "file": "/scenes/crate.max", "nodes": [{"name": "a"}]})");
    std::string saved = Output("named-saved.json");
    // Saving drops the "file" member: the scene's path becomes the file it was saved to.
    ASSERT_EQ(Zyhost({"script", named, noop, "--save", saved}).status, 0);
    EXPECT_EQ(ReadFile(saved).find("\"file\""), std::string::npos);
    RunResult r = Zyhost({"scene", saved});
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "Scene " + saved) << r.out;
    r = Zyhost({"scene", named});
    // Unsaved, the scene still reports the path its "file" member names.
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "Scene /scenes/crate.max") << r.out;
}

} // namespace
