#pragma once
// A worker process: a program started with standard input from /dev/null,
// standard output discarded and standard error collected in its own unnamed
// temporary file, so that what several workers print never interleaves. A worker
// still running when this process dies is killed (the parent-death signal), and
// one still running when its WorkerProcess is destroyed is killed and reaped.
// Starting raises zy::ExtException with the reason (no such program, no process
// left); a program that cannot be executed is reported the same way.
#include <sys/types.h>

#include <string>
#include <vector>

namespace zyhost {

// How a worker ended.
struct WorkerEnd {
    bool signalled = false; // killed by a signal (crash, abort, kill)
    int code = 0;           // the exit status, or the signal's number
};

class WorkerProcess {
public:
    WorkerProcess(const std::string& program, const std::vector<std::string>& args);
    ~WorkerProcess();
    WorkerProcess(const WorkerProcess&) = delete;
    WorkerProcess& operator=(const WorkerProcess&) = delete;

    // A descriptor that poll() reports readable once the worker ended; -1 where
    // the system has none (then only polling Ended() tells).
    int EndDescriptor() const { return endFd_; }
    // True once the worker ended (does not block); its end is then End().
    bool Ended();
    const WorkerEnd& End() const { return end_; }
    // Kills the worker and waits for its end.
    void Kill();
    // What the worker wrote to standard error since the last call.
    std::string NewErrorText();

private:
    void Reaped(int status);
    pid_t pid_ = -1;
    int endFd_ = -1;
    int errFd_ = -1;
    off_t errRead_ = 0;
    bool ended_ = false;
    WorkerEnd end_;
};

} // namespace zyhost
