// Batch export next to the same files exported by one zyhost process each, one
// after the other (what a shell loop does): the cost of the supervisor and its
// worker per file, and what --jobs gains on this machine. Runs the built zyhost
// (with the build's plug-ins) on copies of the bundled example; times are wall
// times of the whole run, items are files.
#include <benchmark/benchmark.h>

#include <poll.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "zyhost/WorkerProcess.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 8;

// Runs zyhost to its end; its exit status, -1 when a signal ended it.
int Zyhost(const std::vector<std::string>& args) {
    zyhost::WorkerProcess run(ZYHOST_BINARY, args);
    while (!run.Ended()) {
        pollfd end{run.EndDescriptor(), POLLIN, 0};
        poll(&end, 1, 10);
    }
    return run.End().signalled ? -1 : run.End().code;
}

// The copies, their models written beside them; removed at exit.
struct InputFolder {
    InputFolder() : folder(fs::temp_directory_path() / ("zyhost-batch-bench-" + std::to_string(::getpid()))) {
        fs::create_directories(folder);
        for (int i = 0; i < kFiles; ++i) {
            fs::path path = folder / ("example" + std::to_string(i) + ".json");
            fs::copy_file(std::string(ZY_PLUGCFG_DIR) + "/scenes/example.json", path, fs::copy_options::overwrite_existing);
            files.push_back(path.string());
        }
    }
    ~InputFolder() {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    InputFolder(const InputFolder&) = delete;
    InputFolder& operator=(const InputFolder&) = delete;

    fs::path folder;
    std::vector<std::string> files;
};

const std::vector<std::string>& Inputs() {
    static const InputFolder inputs;
    return inputs.files;
}

void OneProcessPerFile(benchmark::State& state) {
    for (auto _ : state)
        for (const std::string& input : Inputs())
            if (Zyhost({"export", input}) != 0) state.SkipWithError(("export failed: " + input).c_str());
    state.SetItemsProcessed(state.iterations() * kFiles);
}

void Batch(benchmark::State& state) {
    std::vector<std::string> args{"export"};
    args.insert(args.end(), Inputs().begin(), Inputs().end());
    args.insert(args.end(), {"--jobs", std::to_string(state.range(0))});
    for (auto _ : state)
        if (Zyhost(args) != 0) state.SkipWithError("batch export failed");
    state.SetItemsProcessed(state.iterations() * kFiles);
}

BENCHMARK(OneProcessPerFile)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(Batch)->ArgName("jobs")->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
