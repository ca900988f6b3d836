#include "zyhost/BatchExport.h"

#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>

#include "zyhost/WorkerProcess.h"

namespace zyhost {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// How often the status line and the time limits are looked at while workers run.
constexpr int kTickMilliseconds = 100;

std::string DefaultExportPath(const std::string& input) {
    std::size_t slash = input.find_last_of('/');
    std::size_t dot = input.find_last_of('.');
    bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExtension ? input.substr(0, dot) : input) + ".zym";
}

// The cores this process may run on (taskset, a container's CPU set), at least 1.
std::size_t UsableCores() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return std::size_t(CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

// A path as a worker's argument: one starting with '-' would read as an option.
std::string AsArgument(const std::string& path) { return !path.empty() && path[0] == '-' ? "./" + path : path; }

// Seconds to the hundredth.
std::string Seconds(double seconds) {
    std::ostringstream s;
    s.setf(std::ios::fixed);
    s.precision(2);
    s << seconds;
    return s.str();
}

// What became of one input.
struct Outcome {
    enum Kind { Exported, Failed, Crashed, TimedOut, Cancelled };
    explicit Outcome(Kind k, std::string why = {}) : kind(k), reason(std::move(why)) {}
    Kind kind;
    std::string reason;               // Failed: why
    std::vector<std::string> details; // the rest of what the worker printed
    std::uintmax_t bytes = 0;         // Exported: the file's size
    double seconds = 0;               // Exported: the worker's time
    int signal = 0;                   // Crashed: the signal
};

// The worker's standard error: progress lines dropped; for a failed export its
// last "zyhost: " message (or else its first line) is the reason, without the
// input's name, which the report line starts with; the rest are details.
void ReadWorkerText(const std::string& text, const std::string& inputArgument, Outcome& outcome) {
    std::istringstream lines(text);
    std::optional<std::size_t> message;
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || PlainProgressPercent(line) >= 0) continue;
        if (line.rfind("zyhost: ", 0) == 0) message = outcome.details.size();
        outcome.details.push_back(line);
    }
    if (outcome.kind != Outcome::Failed || outcome.details.empty()) return;
    if (!message) message = 0; // no message of zyhost's own (an error box, say): the first line tells
    std::string reason = outcome.details[*message];
    if (reason.rfind("zyhost: ", 0) == 0) reason.erase(0, 8);
    if (reason.rfind(inputArgument + ": ", 0) == 0) reason.erase(0, inputArgument.size() + 2);
    outcome.reason = reason;
    outcome.details.erase(outcome.details.begin() + std::ptrdiff_t(*message));
}

// Which file a path names and when it was written: tells whether a worker
// wrote the output (the exporter replaces a file by a new one).
struct FileStamp {
    bool exists = false;
    ino_t inode = 0;
    timespec modified{};
    bool operator==(const FileStamp& o) const {
        return exists == o.exists && inode == o.inode && modified.tv_sec == o.modified.tv_sec &&
               modified.tv_nsec == o.modified.tv_nsec;
    }
};

FileStamp Stamp(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return {};
    return FileStamp{true, st.st_ino, st.st_mtim};
}

// Of what a worker prints, its beginning and its end are kept, this much of
// each: a worker printing without end (a hostile input's warnings) costs no
// more memory than that.
constexpr std::size_t kKeptText = 64 * 1024;

// A worker at work on one input.
struct Job {
    std::size_t index;
    std::unique_ptr<WorkerProcess> worker;
    Clock::time_point start;
    FileStamp before;     // the output before the worker started
    std::string text;     // its standard error so far (beginning and end)
    std::size_t leftOut = 0; // bytes left out between them

    void ReadErrorText() {
        text += worker->NewErrorText();
        if (text.size() <= 2 * kKeptText) return;
        std::size_t drop = text.size() - 2 * kKeptText;
        text.erase(kKeptText, drop);
        leftOut += drop;
    }
    std::string KeptText() const {
        if (leftOut == 0) return text;
        return text.substr(0, kKeptText) + "\n[" + std::to_string(leftOut) + " bytes left out]\n" + text.substr(kKeptText);
    }
};

class BatchRun {
public:
    BatchRun(Session& session, const ExportArgs& args)
        : session_(session), args_(args), plan_(PlanExport(args)), outcomes_(plan_.size()) {
        const SessionFolders& folders = session.Folders();
        workerOptions_ = {kBatchWorkerFlag, "--plugins", AsArgument(folders.pluginDir)};
        std::error_code ec;
        if (fs::is_directory(folders.configDir, ec))
            workerOptions_.insert(workerOptions_.end(), {"--config", AsArgument(folders.configDir)});
        jobs_ = std::min<std::size_t>(args.jobs > 0 ? std::size_t(args.jobs) : UsableCores(), plan_.size());
    }

    int Run() {
        while (printed_ < plan_.size()) {
            if (Console::Interrupted()) CancelWaiting();
            StartWorkers();
            DrawStatus();
            WaitForWorkers();
            CollectEnded();
            PrintDone();
        }
        ClearStatus();
        std::size_t exported = std::count_if(outcomes_.begin(), outcomes_.end(),
                                             [](const auto& o) { return o->kind == Outcome::Exported; });
        session_.Out() << exported << " exported, " << plan_.size() - exported << " failed\n" << std::flush;
        return exported == plan_.size() ? kExitOk : kExitFailed;
    }

private:
    // After Ctrl-C no worker starts; those at work finish (they saw Ctrl-C too
    // when it came from the terminal, and stop as a cancelled export).
    void CancelWaiting() {
        for (; next_ < plan_.size(); ++next_) outcomes_[next_] = Outcome(Outcome::Cancelled);
    }

    void StartWorkers() {
        for (; running_.size() < jobs_ && next_ < plan_.size(); ++next_) {
            std::vector<std::string> args = workerOptions_;
            args.insert(args.end(), {"export", AsArgument(plan_[next_].input), "-o", AsArgument(plan_[next_].output)});
            try {
                FileStamp before = Stamp(plan_[next_].output);
                running_.push_back(
                    Job{next_, std::make_unique<WorkerProcess>(args_.workerProgram, args), Clock::now(), before, {}});
            } catch (const std::exception& e) {
                outcomes_[next_] = Outcome(Outcome::Failed, std::string("cannot start a worker: ") + e.what());
            }
        }
    }

    void WaitForWorkers() {
        if (running_.empty()) return;
        std::vector<pollfd> fds;
        for (const Job& job : running_) fds.push_back(pollfd{job.worker->EndDescriptor(), POLLIN, 0});
        poll(fds.data(), fds.size(), kTickMilliseconds); // a signal or the tick ends it early too
    }

    void CollectEnded() {
        for (auto job = running_.begin(); job != running_.end();) {
            job->ReadErrorText();
            double seconds = std::chrono::duration<double>(Clock::now() - job->start).count();
            bool late = args_.timeout > 0 && seconds > args_.timeout;
            if (!job->worker->Ended() && !late) {
                ++job;
                continue;
            }
            if (late && !job->worker->Ended()) {
                job->worker->Kill();
                outcomes_[job->index] = Outcome(Outcome::TimedOut);
            } else {
                job->ReadErrorText();
                outcomes_[job->index] = Ended(*job, seconds);
            }
            ReadWorkerText(job->KeptText(), AsArgument(plan_[job->index].input), *outcomes_[job->index]);
            if (outcomes_[job->index]->kind != Outcome::Exported) RemoveWritten(*job, *outcomes_[job->index]);
            job = running_.erase(job);
        }
    }

    // A failed file leaves no new output (an error may have been shown after the
    // model was written); a file that was there before and not replaced stays.
    void RemoveWritten(const Job& job, Outcome& outcome) const {
        const std::string& output = plan_[job.index].output;
        FileStamp after = Stamp(output);
        if (!after.exists || after == job.before) return;
        std::error_code ec;
        fs::remove(output, ec);
        outcome.details.push_back(ec ? "could not remove " + output + ", written before the failure: " + ec.message()
                                     : "removed " + output + ", written before the failure");
    }

    Outcome Ended(const Job& job, double seconds) const {
        const WorkerEnd& end = job.worker->End();
        if (end.signalled) {
            Outcome crashed(Outcome::Crashed);
            crashed.signal = end.code;
            return crashed;
        }
        if (end.code != kExitOk) return Outcome(Outcome::Failed, "exit status " + std::to_string(end.code));
        std::error_code ec;
        std::uintmax_t bytes = fs::file_size(plan_[job.index].output, ec);
        if (ec) return Outcome(Outcome::Failed, "the exporter wrote no file (" + ec.message() + ")");
        Outcome exported(Outcome::Exported);
        exported.bytes = bytes;
        exported.seconds = seconds;
        return exported;
    }

    void PrintDone() {
        for (; printed_ < plan_.size() && outcomes_[printed_]; ++printed_) {
            ClearStatus();
            const BatchItem& item = plan_[printed_];
            const Outcome& o = *outcomes_[printed_];
            std::ostream& out = session_.Out();
            switch (o.kind) {
            case Outcome::Exported:
                out << item.input << " -> " << item.output << " (" << o.bytes << " bytes, " << Seconds(o.seconds) << " s)";
                break;
            case Outcome::Failed:
                out << item.input << ": error: " << o.reason;
                break;
            case Outcome::Crashed:
                out << item.input << ": crashed: signal " << o.signal << " (" << strsignal(o.signal) << ")";
                break;
            case Outcome::TimedOut:
                out << item.input << ": timed out after " << args_.timeout << " s"; // as given: 30, 2.5
                break;
            case Outcome::Cancelled:
                out << item.input << ": not exported (cancelled)";
                break;
            }
            out << '\n' << std::flush;
            for (const std::string& line : o.details) session_.Err() << "    " << line << '\n';
            session_.Err() << std::flush;
        }
    }

    // "[done/all] FILE 40%, FILE ..." on one terminal line.
    void DrawStatus() {
        if (!session_.UI().Terminal() || running_.empty()) return;
        std::string status = "[" + std::to_string(Finished()) + "/" + std::to_string(plan_.size()) + "] exporting";
        for (const Job& job : running_) {
            status += (&job == &running_.front() ? " " : ", ") + plan_[job.index].input;
            if (int percent = LastPercent(job.text); percent >= 0) status += " " + std::to_string(percent) + "%";
        }
        std::size_t width = TerminalWidth();
        if (status.size() >= width) {
            std::size_t cut = width - 1;
            while (cut > 0 && (static_cast<unsigned char>(status[cut]) & 0xc0) == 0x80) --cut; // whole characters
            status.resize(cut);
        }
        session_.Err() << "\r\033[K" << status << std::flush;
        statusDrawn_ = true;
    }

    void ClearStatus() {
        if (!statusDrawn_) return;
        session_.Err() << "\r\033[K" << std::flush;
        statusDrawn_ = false;
    }

    std::size_t Finished() const {
        return std::size_t(std::count_if(outcomes_.begin(), outcomes_.end(), [](const auto& o) { return o.has_value(); }));
    }

    static int LastPercent(const std::string& text) {
        std::size_t end = text.find_last_of('\n');
        if (end == std::string::npos) return -1;
        std::size_t begin = text.find_last_of('\n', end == 0 ? 0 : end - 1);
        begin = begin == std::string::npos || begin == end ? 0 : begin + 1;
        return PlainProgressPercent(std::string_view(text).substr(begin, end - begin));
    }

    static std::size_t TerminalWidth() {
        winsize size{};
        return ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 10 ? size.ws_col : 80;
    }

    Session& session_;
    const ExportArgs& args_;
    std::vector<BatchItem> plan_;
    std::vector<std::string> workerOptions_;
    std::size_t jobs_ = 1;
    std::vector<std::optional<Outcome>> outcomes_;
    std::vector<Job> running_;
    std::size_t next_ = 0, printed_ = 0;
    bool statusDrawn_ = false;
};

} // namespace

bool IsBatch(const ExportArgs& args) {
    return args.inputs.size() > 1 || !args.outDir.empty() || args.jobs > 0 || args.timeout > 0;
}

std::vector<BatchItem> PlanExport(const ExportArgs& args) {
    std::vector<BatchItem> plan;
    for (const std::string& input : args.inputs) {
        std::string output = DefaultExportPath(input);
        if (!args.output.empty()) output = args.output;
        else if (!args.outDir.empty()) output = (fs::path(args.outDir) / fs::path(output).filename()).string();
        plan.push_back(BatchItem{input, output});
    }
    return plan;
}

std::string ExportUsageError(const ExportArgs& args) {
    if (!args.output.empty() && args.inputs.size() > 1)
        return "-o names the file of a single input; give several inputs --out-dir DIR";
    // Two inputs written to one file would leave only the last one's model.
    std::vector<std::pair<fs::path, const BatchItem*>> outputs;
    std::vector<BatchItem> plan = PlanExport(args);
    for (const BatchItem& item : plan) {
        std::error_code ec;
        fs::path absolute = fs::absolute(item.output, ec);
        fs::path canonical = fs::weakly_canonical(absolute, ec);
        outputs.emplace_back(ec ? absolute.lexically_normal() : canonical, &item);
    }
    std::stable_sort(outputs.begin(), outputs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    auto same = std::adjacent_find(outputs.begin(), outputs.end(), [](const auto& a, const auto& b) { return a.first == b.first; });
    if (same == outputs.end()) return {};
    const BatchItem& first = *same->second;
    const BatchItem& second = *std::next(same)->second;
    return first.input + " and " + second.input + " would both be exported to " + first.output +
           "; nothing was exported (rename one, or export them to different folders)";
}

int RunBatchExport(Session& session, const ExportArgs& args) {
    if (!args.outDir.empty()) {
        std::error_code ec;
        fs::create_directories(args.outDir, ec);
        if (ec) {
            session.Fail(args.outDir + ": " + ec.message());
            return kExitFailed;
        }
    }
    return BatchRun(session, args).Run();
}

} // namespace zyhost
