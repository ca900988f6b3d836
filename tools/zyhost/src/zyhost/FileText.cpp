/*
 * Reads whole files through POSIX calls and writes them through the zy::fs file layer, turning
 * every failure into a FileError of "path: strerror text". ReadFileText loops over read until end
 * of file. WriteFileAtomically gets no reason from the file layer when opening fails, so
 * WriteProblem reconstructs one by inspecting the path and its parent folder.
 */
#include "zyhost/FileText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "zy/FileSystem.h"

namespace zyhost {

namespace {

[[noreturn]] void Raise(const std::string& path, int error) { throw FileError(path + ": " + std::strerror(error)); }

// Why a file cannot be written, found after the file layer refused it.
int WriteProblem(const std::string& path) {
    // Checks run from the target outward: an existing directory or special file, then a trailing
    // slash, then the parent folder's existence, type and write permission. EIO is left when none
    // of them explains the refusal. For example, "out/" gives EISDIR, and "missing/a.zym" gives
    // the ENOENT from the stat of "missing".
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) return EISDIR;
        if (!S_ISREG(info.st_mode)) return EINVAL;
    }
    if (path.empty() || path.back() == '/') return EISDIR;
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // A bare file name has an empty parent, so the current folder is checked.
    std::string folder = parent.empty() ? std::string(".") : parent.string();
    if (::stat(folder.c_str(), &info) != 0) return errno;
    if (!S_ISDIR(info.st_mode)) return ENOTDIR;
    if (::access(folder.c_str(), W_OK) != 0) return errno;
    return EIO;
}

} // namespace

std::string ReadFileText(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) Raise(path, errno);
    struct stat info {};
    // Opening a directory read-only succeeds, so it is rejected here. When fstat itself fails, the
    // zero-initialized mode is not a directory and its errno is reported.
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        int error = S_ISDIR(info.st_mode) ? EISDIR : errno;
        ::close(fd);
        Raise(path, error);
    }
    std::string text;
    // Only a regular file's size is meaningful; other files grow the string as they are read.
    if (S_ISREG(info.st_mode)) text.reserve(std::size_t(info.st_size));
    char buffer[1 << 16];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        // A read interrupted by a signal is retried rather than reported.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            int error = errno;
            ::close(fd);
            Raise(path, error);
        }
        if (got == 0) break;
        text.append(buffer, std::size_t(got));
    }
    ::close(fd);
    return text;
}

void WriteFileAtomically(const std::string& path, const std::string& bytes) {
    std::unique_ptr<zy::fs::File> file = zy::fs::open(path, zy::fs::Mode::Write);
    if (!file) Raise(path, WriteProblem(path));
    // Cleared so that an errno left by the write can be told apart from a stale one. If neither
    // the write nor the close sets one, EIO is reported.
    errno = 0;
    bool written = file->write(bytes.data(), bytes.size()) == bytes.size();
    int error = errno;
    if (!file->close() || !written) Raise(path, error ? error : errno ? errno : EIO);
}

} // namespace zyhost
