#include "zyhost/WorkerProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "zy/ExtException.h"

namespace zyhost {

namespace {

std::string SystemError(const std::string& what, int error) { return what + ": " + std::strerror(error); }

// A temporary file without a name: removed as soon as it is open.
int UnnamedTempFile() {
    std::string path = (std::filesystem::temp_directory_path() / "zyhost-worker-XXXXXX").string();
    int fd = mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0) ZY_THROW(SystemError(path, errno));
    unlink(path.c_str());
    return fd;
}

pid_t WaitFor(pid_t pid, int& status, int options) {
    pid_t r;
    do r = waitpid(pid, &status, options);
    while (r < 0 && errno == EINTR);
    return r;
}

} // namespace

WorkerProcess::WorkerProcess(const std::string& program, const std::vector<std::string>& args) {
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    errFd_ = UnnamedTempFile();
    int devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
    // The child reports a failed exec through this pipe; a successful exec closes it.
    int execPipe[2];
    if (devNull < 0 || pipe2(execPipe, O_CLOEXEC) != 0) {
        int error = errno;
        if (devNull >= 0) close(devNull);
        close(errFd_);
        ZY_THROW(SystemError("cannot start " + program, error));
    }
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
        // Only async-signal-safe calls until exec: this process may have threads.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(127); // the parent died before the signal was set
        dup2(devNull, STDIN_FILENO);
        dup2(devNull, STDOUT_FILENO);
        dup2(errFd_, STDERR_FILENO);
        execv(program.c_str(), argv.data());
        int error = errno;
        (void)!write(execPipe[1], &error, sizeof error);
        _exit(127);
    }
    const int forkError = errno;
    close(devNull);
    close(execPipe[1]);
    int execError = 0;
    ssize_t n = 0;
    if (pid_ > 0) {
        do n = read(execPipe[0], &execError, sizeof execError);
        while (n < 0 && errno == EINTR);
    }
    close(execPipe[0]);
    if (pid_ < 0 || n == sizeof execError) {
        const std::string reason =
            pid_ < 0 ? SystemError("cannot start " + program, forkError) : SystemError(program, execError);
        int status = 0;
        if (pid_ > 0) WaitFor(pid_, status, 0);
        pid_ = -1;
        close(errFd_);
        errFd_ = -1;
        ZY_THROW(reason);
    }
    // Where the system has no process descriptors, callers poll Ended() instead.
    endFd_ = int(syscall(SYS_pidfd_open, pid_, 0));
}

WorkerProcess::~WorkerProcess() {
    if (pid_ > 0 && !ended_) Kill();
    if (endFd_ >= 0) close(endFd_);
    if (errFd_ >= 0) close(errFd_);
}

bool WorkerProcess::Ended() {
    if (ended_) return true;
    int status = 0;
    pid_t r = WaitFor(pid_, status, WNOHANG);
    if (r == pid_) Reaped(status);
    else if (r < 0) Reaped(-1); // reaped elsewhere: its end is unknown
    return ended_;
}

void WorkerProcess::Kill() {
    if (ended_) return;
    kill(pid_, SIGKILL);
    int status = 0;
    Reaped(WaitFor(pid_, status, 0) == pid_ ? status : -1);
}

void WorkerProcess::Reaped(int status) {
    ended_ = true;
    if (status == -1) end_ = WorkerEnd{false, -1};
    else if (WIFSIGNALED(status)) end_ = WorkerEnd{true, WTERMSIG(status)};
    else end_ = WorkerEnd{false, WEXITSTATUS(status)};
}

std::string WorkerProcess::NewErrorText() {
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = pread(errFd_, buffer, sizeof buffer, errRead_)) > 0; errRead_ += n) text.append(buffer, std::size_t(n));
    // What was read gives its disk space back (the file keeps its size, as a
    // hole): a worker printing without end fills no disk. Where the file
    // system cannot, the text stays on disk until the worker ends.
    if (!text.empty()) fallocate(errFd_, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, 0, off_t(errRead_));
    return text;
}

} // namespace zyhost
