// zyhost export with many inputs: each file in a worker process of its own, run
// in this process's command line with the build's plug-ins and the fault
// plug-in (whose scene objects abort, crash or hang the worker loading them).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "mem/ChunkStreams.h"
#include "zyhost/ChunkText.h"
#include "zyhost/Cli.h"

namespace {

namespace fs = std::filesystem;

struct RunResult {
    int status;
    std::string out, err;
};

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A scene with one triangle whose material carries the fault plug-in's object,
// which does `fault` when loaded ("none": nothing).
std::string FaultScene(const std::string& fault) {
    MemSave save;
    save.BeginChunk(0x100);
    save.WriteCString(fault.c_str());
    save.EndChunk();
    return R"({"format": "zyhost-scene", "version": 1, "nodes": [{"name": "Box",
        "object": {"type": "mesh", "vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "faces": [[0, 1, 2]]},
        "material": {"type": "standard", "name": "M", "customAttributes": [{"type": "plugin", "superClass": "0x1160",
          "class": ["0x7e571a91", "0x2d2c3b4b"], "chunks": ")" +
           zyhost::ToHex(save.Bytes()) + R"(", "refs": []}]}}]})";
}

int ZymCheck(const std::string& file) {
    int status = std::system((std::string(ZYM_BINARY) + " check '" + file + "' >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class BatchExportTest : public testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("zyhost-batch-test-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        // The build's plug-ins and the fault plug-in, side by side.
        fs::create_directories(folder_ / "plugins");
        for (const auto& entry : fs::directory_iterator(ZYHOST_BUILD_PLUGIN_DIR))
            if (entry.path().extension() == ".so") fs::create_symlink(entry.path(), folder_ / "plugins" / entry.path().filename());
        fs::create_symlink(ZYHOST_FAULT_PLUGIN, folder_ / "plugins" / fs::path(ZYHOST_FAULT_PLUGIN).filename());
        // A crash must reach the worker's parent as the signal, not as a
        // sanitizer's report and exit status.
        if (const char* asan = std::getenv("ASAN_OPTIONS"))
            setenv("ASAN_OPTIONS", (std::string(asan) + ":handle_segv=0:handle_abort=0").c_str(), 1);
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string Scene(const std::string& name, const std::string& text) {
        fs::path path = folder_ / "in" / name;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }
    std::string BundledScene(const std::string& name, const std::string& bundled) {
        return Scene(name, ReadFile(std::string(ZY_PLUGCFG_DIR) + "/scenes/" + bundled));
    }
    std::string Out(const std::string& name) const { return (folder_ / name).string(); }

    RunResult Zyhost(const std::vector<std::string>& args, bool terminal = false) const {
        std::ostringstream out, err;
        zyhost::CliDefaults defaults{(folder_ / "plugins").string(), ZY_PLUGCFG_DIR, {}, {}, ZYHOST_BINARY};
        int status = zyhost::RunCli(args, defaults, out, err, terminal);
        return RunResult{status, out.str(), err.str()};
    }

    // The file a batch wrote for input into each folder is the one the
    // single-file export in this process writes, and it is sound.
    void ExpectAsTheSingleFileExport(const std::string& input, const std::vector<std::string>& folders) const {
        std::string name = fs::path(input).stem().string() + ".zym";
        RunResult single = Zyhost({"export", input, "-o", Out(name)});
        ASSERT_EQ(single.status, 0) << single.err;
        EXPECT_EQ(single.out, Out(name) + "\n");
        const std::string expected = ReadFile(Out(name));
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(ZymCheck(Out(name)), 0) << name;
        for (const std::string& folder : folders) EXPECT_EQ(ReadFile(Out(folder + "/" + name)), expected) << folder << "/" << name;
    }

    fs::path folder_;
};

// "FILE -> OUT (BYTES bytes, SECONDS s)": true when the line says so and BYTES is the file's size.
::testing::AssertionResult ExportedLine(const std::string& line, const std::string& input, const std::string& output) {
    std::smatch m;
    if (!std::regex_match(line, m, std::regex(R"((.*) -> (.*) \((\d+) bytes, \d+\.\d\d s\))")))
        return ::testing::AssertionFailure() << "not an exported line: " << line;
    if (m[1] != input || m[2] != output) return ::testing::AssertionFailure() << "other files: " << line;
    if (std::stoull(m[3]) != fs::file_size(output)) return ::testing::AssertionFailure() << "other size: " << line;
    return ::testing::AssertionSuccess();
}

std::string CrashLine(const std::string& input, int signal) {
    return input + ": crashed: signal " + std::to_string(signal) + " (" + strsignal(signal) + ")";
}

TEST_F(BatchExportTest, EveryFileGetsItsLineAndOneFailureStopsNoOther) {
    const std::string vehicle = BundledScene("vehicle.json", "vehicle.json");
    const std::string broken = Scene("broken.json", "{\"nodes\": [\n");
    const std::string aborts = Scene("aborts.json", FaultScene("abort"));
    const std::string crashes = Scene("crashes.json", FaultScene("segv"));
    const std::string missing = (folder_ / "in" / "missing.json").string();
    const std::string refused = Scene("refused.json", FaultScene("error-box"));
    const std::string example = BundledScene("example.json", "example.json");
    const std::string dir = Out("out");
    // A model from an earlier run that this run fails to replace stays as it was.
    fs::create_directories(dir);
    std::ofstream(dir + "/missing.zym") << "earlier";
    // On a terminal, so that the status line is drawn too.
    RunResult r = Zyhost(
        {"export", vehicle, broken, aborts, crashes, missing, refused, example, "--out-dir", dir, "--jobs", "3"}, true);
    EXPECT_EQ(r.status, 1) << r.err;

    std::vector<std::string> lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 8u) << r.out;
    EXPECT_TRUE(ExportedLine(lines[0], vehicle, dir + "/vehicle.zym"));
    EXPECT_EQ(lines[1].rfind(broken + ": error: line 2, column 1: syntax error", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2], CrashLine(aborts, SIGABRT));
    EXPECT_EQ(lines[3], CrashLine(crashes, SIGSEGV));
    EXPECT_EQ(lines[4], missing + ": error: No such file or directory");
    EXPECT_EQ(lines[5], refused + ": error: [Error] refused by the fault plug-in");
    EXPECT_TRUE(ExportedLine(lines[6], example, dir + "/example.zym"));
    EXPECT_EQ(lines[7], "2 exported, 5 failed");
    // What else a worker printed follows, indented.
    EXPECT_NE(r.err.find("    fault plug-in: aborting\n"), std::string::npos) << r.err;
    // The error box came after the model was written: that file is not left as if it were good.
    EXPECT_NE(r.err.find("    removed " + dir + "/refused.zym, written before the failure\n"), std::string::npos) << r.err;

    // Only the good files are written, and they are sound.
    std::vector<std::string> written;
    for (const auto& entry : fs::directory_iterator(dir)) written.push_back(entry.path().filename().string());
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, (std::vector<std::string>{"example.zym", "missing.zym", "vehicle.zym"}));
    EXPECT_EQ(ReadFile(dir + "/missing.zym"), "earlier");
    for (const std::string& name : {"example.zym", "vehicle.zym"}) EXPECT_EQ(ZymCheck(dir + "/" + name), 0) << name;
    // The status line names the files at work; progress lines never reach the report.
    EXPECT_NE(r.err.find("\r\033[K[0/7] exporting " + vehicle), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Exporting scene...: "), std::string::npos) << r.err;
}

TEST_F(BatchExportTest, WorkersWriteWhatTheSingleFileExportWritesWhateverTheJobs) {
    const std::vector<std::string> inputs{BundledScene("vehicle.json", "vehicle.json"),
                                          BundledScene("example.json", "example.json"),
                                          Scene("triangle.json", FaultScene("none"))};
    std::vector<std::string> reports;
    for (const std::string jobs : {"1", "4"}) {
        std::vector<std::string> args{"export"};
        args.insert(args.end(), inputs.begin(), inputs.end());
        args.insert(args.end(), {"--out-dir", Out("jobs" + jobs), "--jobs", jobs});
        RunResult r = Zyhost(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        // Off a terminal no status line; the report is the same but for the folder and the times.
        std::string report = std::regex_replace(r.out, std::regex(R"(\d+\.\d\d s\))"), "T s)");
        reports.push_back(std::regex_replace(report, std::regex("/jobs" + jobs + "/"), "/DIR/"));
    }
    EXPECT_EQ(reports[0], reports[1]);
    for (const std::string& input : inputs) ExpectAsTheSingleFileExport(input, {"jobs1", "jobs4"});
}

TEST_F(BatchExportTest, AssetsAreImportedAndExportedInTheirWorker) {
    const fs::path models = "/usr/share/assimp/models";
    const std::string obj = (models / "OBJ/box.obj").string();
    const std::string glb = (models / "glTF2/BoxTextured-glTF-Binary/BoxTextured.glb").string();
    if (!fs::exists(obj) || !fs::exists(glb)) GTEST_SKIP() << "Assimp's test models are not installed (assimp-testmodels)";
    const std::string truncated = Scene("truncated.glb", ReadFile(glb).substr(0, 500));
    const std::string dir = Out("out");
    RunResult r = Zyhost({"export", obj, truncated, glb, "--out-dir", dir, "--jobs", "2"});
    EXPECT_EQ(r.status, 1) << r.err;
    std::vector<std::string> lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 4u) << r.out;
    EXPECT_TRUE(ExportedLine(lines[0], obj, dir + "/box.zym"));
    EXPECT_EQ(lines[1].rfind(truncated + ": error: ", 0), 0u) << lines[1];
    EXPECT_TRUE(ExportedLine(lines[2], glb, dir + "/BoxTextured.zym"));
    EXPECT_EQ(lines[3], "2 exported, 1 failed");
    EXPECT_FALSE(fs::exists(dir + "/truncated.zym"));
    for (const std::string& input : {obj, glb}) ExpectAsTheSingleFileExport(input, {"out"});
}

TEST_F(BatchExportTest, OfWhatAWorkerPrintsWithoutEndItsBeginningAndEndAreShown) {
    const std::string chatty = Scene("chatty.json", FaultScene("chatter"));
    RunResult r = Zyhost({"export", chatty, "--out-dir", Out("out")});
    EXPECT_EQ(r.status, 0) << r.err.substr(0, 1000);
    EXPECT_TRUE(ExportedLine(Lines(r.out).at(0), chatty, Out("out") + "/chatty.zym"));
    EXPECT_EQ(r.err.rfind("    chatter 0\n", 0), 0u) << r.err.substr(0, 1000);
    EXPECT_NE(r.err.find("    chatter 99999\n"), std::string::npos);
    EXPECT_EQ(r.err.find("    chatter 50000\n"), std::string::npos);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.err, m, std::regex(R"(\n    \[(\d+) bytes left out\]\n)")));
    EXPECT_LT(r.err.size(), 200000u);
    EXPECT_GT(std::stoul(m[1]), 1000000u - r.err.size());
}

TEST_F(BatchExportTest, AHungFileIsKilledAtItsTimeLimit) {
    const std::string hangs = Scene("hangs.json", FaultScene("hang"));
    const std::string vehicle = BundledScene("vehicle.json", "vehicle.json");
    // Long enough for the good file on a busy machine (or under sanitizers).
    RunResult r = Zyhost({"export", hangs, vehicle, "--timeout", "2.5", "--jobs", "2"});
    EXPECT_EQ(r.status, 1) << r.err;
    std::vector<std::string> lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 3u) << r.out;
    EXPECT_EQ(lines[0], hangs + ": timed out after 2.5 s");
    EXPECT_TRUE(ExportedLine(lines[1], vehicle, (folder_ / "in" / "vehicle.zym").string()));
    EXPECT_EQ(lines[2], "1 exported, 1 failed");
    EXPECT_FALSE(fs::exists(folder_ / "in" / "hangs.zym"));
}

TEST_F(BatchExportTest, CtrlCStartsNoMoreWorkers) {
    // The first worker presses Ctrl-C on its parent and exports; the rest wait
    // for a free worker, so none of them starts.
    const std::string interrupts = Scene("interrupts.json", FaultScene("interrupt-parent"));
    const std::string vehicle = BundledScene("vehicle.json", "vehicle.json");
    const std::string example = BundledScene("example.json", "example.json");
    RunResult r = Zyhost({"export", interrupts, vehicle, example, "--out-dir", Out("out"), "--jobs", "1"});
    EXPECT_EQ(r.status, 1) << r.err;
    std::vector<std::string> lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 4u) << r.out;
    EXPECT_TRUE(ExportedLine(lines[0], interrupts, Out("out") + "/interrupts.zym"));
    EXPECT_EQ(lines[1], vehicle + ": not exported (cancelled)");
    EXPECT_EQ(lines[2], example + ": not exported (cancelled)");
    EXPECT_EQ(lines[3], "1 exported, 2 failed");
}

// A batch is one export of many files: the viewer the options ask to start
// after an export is not started for each of them (a single-file export starts
// it), and a plug-in that fails to load is said once, not under every file.
TEST_F(BatchExportTest, WorkersOpenNoViewerAndRepeatNoPluginErrors) {
    fs::create_symlink(ZYHOST_BAD_PLUGIN, folder_ / "plugins" / fs::path(ZYHOST_BAD_PLUGIN).filename());
    const fs::path config = folder_ / "config";
    fs::copy(ZY_PLUGCFG_DIR, config, fs::copy_options::recursive);
    const fs::path viewer = folder_ / "viewer.sh", opened = folder_ / "opened.txt";
    std::ofstream(viewer) << "#!/bin/sh\necho \"$1\" >> '" << opened.string() << "'\n";
    fs::permissions(viewer, fs::perms::owner_all);
    // Options file: version, a flag, smoothing, "run viewer after export",
    // the viewer, its arguments, its working folder; the rest as default.
    std::ofstream(config / "zymexp.cfg") << "11\n0\n0\n1\n" << viewer.string() << "\n$FILE$\n" << folder_.string() << "\n";
    auto openedText = [&] { return fs::exists(opened) ? ReadFile(opened) : std::string(); };

    const std::string vehicle = BundledScene("vehicle.json", "vehicle.json");
    const std::string triangle = Scene("triangle.json", FaultScene("none"));
    RunResult single = Zyhost({"--config", config.string(), "export", vehicle, "-o", Out("single.zym")});
    ASSERT_EQ(single.status, 0) << single.err;
    // The viewer runs on its own: it is given a few seconds to show up.
    for (int i = 0; i < 100 && openedText().empty(); ++i) usleep(50 * 1000);
    ASSERT_EQ(openedText(), Out("single.zym") + "\n") << "the single-file export starts the viewer";
    fs::remove(opened);

    RunResult batch = Zyhost({"--config", config.string(), "export", vehicle, triangle, "--out-dir", Out("out")});
    EXPECT_EQ(batch.status, 0) << batch.err;
    ASSERT_EQ(Lines(batch.out).size(), 3u) << batch.out;
    usleep(500 * 1000);
    EXPECT_EQ(openedText(), "");
    const std::string loadError = "zyhost: " + (folder_ / "plugins" / fs::path(ZYHOST_BAD_PLUGIN).filename()).string();
    const std::size_t first = batch.err.find(loadError);
    ASSERT_NE(first, std::string::npos) << batch.err;
    EXPECT_EQ(batch.err.find(loadError, first + 1), std::string::npos) << batch.err;
    EXPECT_EQ(batch.err.find("    zyhost: "), std::string::npos) << batch.err;
}

} // namespace
