/*
 * Reads a whole file or standard input into a byte vector, and writes bytes to a file or to a
 * given stream, with "-" naming the standard streams. System errors become exceptions through
 * failWithErrno, which puts displayName's form of the path before the system's text for the error
 * number.
 */
#include "zym/Files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "zy/ExtException.h"
#include "zy/FileSystem.h"

namespace zym {
namespace {

// The error number is passed in, so a code chosen here, such as EISDIR, reads the same way as one
// the system set.
[[noreturn]] void failWithErrno(const std::string& path, bool output, int error)
{
    ZY_THROW(displayName(path, output) + ": " + std::strerror(error));
}

// Closes the descriptor it owns (not standard input).
struct Descriptor {
    int fd = -1;
    // Set only after open succeeds, so standard input and a failed open are never closed. The
    // destructor also runs when a later read throws.
    bool owned = false;
    ~Descriptor()
    {
        if (owned && fd >= 0)
            ::close(fd);
    }
};

} // namespace

std::string displayName(const std::string& path, bool output)
{
    if (path == "-")
        return output ? "standard output" : "standard input";
    return path;
}

std::vector<std::uint8_t> readFileBytes(const std::string& path)
{
    Descriptor in;
    if (path == "-") {
        in.fd = STDIN_FILENO;
    } else {
        in.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (in.fd < 0)
            failWithErrno(path, false, errno);
        in.owned = true;
    }
    struct stat info {};
    if (::fstat(in.fd, &info) != 0)
        failWithErrno(path, false, errno);
    if (S_ISDIR(info.st_mode))
        failWithErrno(path, false, EISDIR);

    // A regular file is read into a buffer of its size; pipes grow one.
    std::vector<std::uint8_t> bytes;
    std::size_t size = 0;
    // Worked sizes: a 1000-byte regular file gets a 1064-byte buffer, read once in full and then
    // once more to see end of file. A pipe starts at 65536 bytes.
    bytes.resize(S_ISREG(info.st_mode) ? std::size_t(info.st_size) + kInputPadding : std::size_t(1) << 16);
    for (;;) {
        // A full buffer doubles before the next read, so a pipe of 100000 bytes grows once, to
        // 131072.
        if (size == bytes.size())
            bytes.resize(bytes.size() * 2);
        const ssize_t got = ::read(in.fd, bytes.data() + size, bytes.size() - size);
        if (got < 0) {
            // A read interrupted by a signal is retried rather than reported.
            if (errno == EINTR)
                continue;
            failWithErrno(path, false, errno);
        }
        if (got == 0)
            break;
        size += std::size_t(got);
    }
    bytes.resize(size);
    // Shrinking with resize keeps the capacity, so this reserve runs only when the spare room is
    // under kInputPadding. For example, a pipe of 131040 bytes leaves just 32 spare bytes in its
    // 131072-byte buffer.
    if (bytes.capacity() < size + kInputPadding)
        bytes.reserve(size + kInputPadding);
    return bytes;
}

void writeFileBytes(const std::string& path, std::span<const std::uint8_t> bytes, std::ostream& standardOutput)
{
    if (path == "-") {
        standardOutput.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!standardOutput.flush())
            ZY_THROW("standard output: the bytes could not be written");
        return;
    }
    struct stat info {};
    // Checked before opening so that a directory is reported as "Is a directory" under the
    // output's name.
    if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        failWithErrno(path, true, EISDIR);
    // errno is cleared so that a failure which sets none is reported as EIO rather than as a stale
    // code.
    errno = 0;
    const std::unique_ptr<zy::fs::File> file = zy::fs::open(path, zy::fs::Mode::Write);
    if (!file)
        failWithErrno(path, true, errno ? errno : EIO);
    errno = 0;
    if (file->write(bytes.data(), bytes.size()) != bytes.size() || !file->close())
        failWithErrno(path, true, errno ? errno : EIO);
}

} // namespace zym
