#include "zy/FileSystem.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zy::fs {

namespace {

// Bytes of the target's name kept in the temporary's name ("<stem>.partial-XXXXXX").
constexpr size_t kMaxTemporaryStem = 200;

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// Directory part of a path ("." when it has none) and the file name part.
std::pair<zy::string, zy::string> splitDirectory(const zy::string& path)
{
    size_t slash = path.find_last_of('/');
    if (slash == zy::string::npos)
        return {".", path};
    return {slash == 0 ? zy::string("/") : path.substr(0, slash), path.substr(slash + 1)};
}

// The process umask, read without changing it (umask() itself would race
// with other threads creating files).
mode_t currentUmask()
{
    if (FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        while (std::fgets(line, sizeof line, status)) {
            unsigned mask = 0;
            if (std::sscanf(line, "Umask: %o", &mask) == 1) {
                std::fclose(status);
                return static_cast<mode_t>(mask);
            }
        }
        std::fclose(status);
    }
    return 022;
}

class ReadFile final : public File {
public:
    explicit ReadFile(int fd) : fd_(fd) {}
    ~ReadFile() override { close(); }

    size_t read(void* data, size_t n) override
    {
        size_t done = 0;
        auto* out = static_cast<char*>(data);
        while (fd_ >= 0 && done < n) {
            ssize_t got = ::read(fd_, out + done, n - done);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            done += static_cast<size_t>(got);
        }
        return done;
    }

    size_t write(const void*, size_t) override { return 0; }

    bool close() override
    {
        if (fd_ < 0)
            return false;
        ::close(fd_);
        fd_ = -1;
        return true;
    }

private:
    int fd_;
};

// Name part that marks a save in progress: "<target name>.partial-XXXXXX".
constexpr char kPartialMarker[] = ".partial-";
constexpr size_t kPartialSuffix = 6;

// Six random name characters, as mkstemp would choose them.
zy::string randomSuffix()
{
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 engine{std::random_device{}() ^ (uint64_t(::getpid()) << 32)};
    zy::string suffix(kPartialSuffix, 'x');
    for (char& c : suffix)
        c = kLetters[engine() % (sizeof kLetters - 1)];
    return suffix;
}

// The prefix of the partial files of a target ("<dir>/<name>.partial-"); long
// names are shortened so that the partial name stays within the file
// system's limit.
zy::string partialPrefix(const zy::string& directory, const zy::string& name)
{
    return (directory == "/" ? zy::string() : directory) + "/" + name.substr(0, kMaxTemporaryStem) + kPartialMarker;
}

// Same file (device and inode) behind a descriptor and a name.
bool sameFile(int fd, const zy::string& path)
{
    struct stat open {}, named {};
    return ::fstat(fd, &open) == 0 && ::lstat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

// Removes what earlier saves of the target left behind when they were killed
// while the file had a name. A save in progress holds a lock on its file, so
// only abandoned files are removed.
void removeAbandonedPartials(const zy::string& directory, const zy::string& name)
{
    DIR* dir = ::opendir(directory.c_str());
    if (!dir)
        return;
    const zy::string prefix = name.substr(0, kMaxTemporaryStem) + kPartialMarker;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view entryName(entry->d_name);
        if (entryName.size() != prefix.size() + kPartialSuffix || entryName.substr(0, prefix.size()) != prefix)
            continue;
        const zy::string path = (directory == "/" ? zy::string() : directory) + "/" + zy::string(entryName);
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat info {};
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            sameFile(fd, path))
            ::unlink(path.c_str());
        ::close(fd);
    }
    ::closedir(dir);
}

// Writes into a temporary file in the target's directory that replaces the
// target only on a successful close. Where the file system allows it the
// temporary has no name at all until then (O_TMPFILE), so a killed process
// leaves nothing behind; otherwise it is "<name>.partial-XXXXXX", locked
// while the save runs and removed by a later save of the same target when
// its process died.
class WriteFile final : public File {
public:
    // `temporary` is empty for an unnamed file.
    WriteFile(int fd, zy::string temporary, zy::string target, zy::string partialPrefix)
        : fd_(fd), temporary_(std::move(temporary)), target_(std::move(target)),
          partialPrefix_(std::move(partialPrefix))
    {
    }
    ~WriteFile() override { abandon(); }

    size_t read(void*, size_t) override { return 0; }

    size_t write(const void* data, size_t n) override
    {
        size_t done = 0;
        auto* in = static_cast<const char*>(data);
        while (fd_ >= 0 && !failed_ && done < n) {
            ssize_t put = ::write(fd_, in + done, n - done);
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0) {
                failed_ = true;
                break;
            }
            done += static_cast<size_t>(put);
        }
        return done;
    }

    bool close() override
    {
        if (fd_ < 0)
            return false;
        // fsync before the file gets its place, so that a crash leaves either
        // the old or the complete new file, never an empty one.
        bool ok = !failed_ && ::fsync(fd_) == 0;
        if (ok && temporary_.empty())
            ok = linkUnnamed();
        if (ok && !temporary_.empty())
            ok = ::rename(temporary_.c_str(), target_.c_str()) == 0;
        if (!ok && !temporary_.empty())
            ::unlink(temporary_.c_str());
        ok = (::close(fd_) == 0) && ok; // also releases the lock
        fd_ = -1;
        return ok;
    }

private:
    // Gives the unnamed file its place: directly as the target when there is
    // none yet, else under a partial name that the rename then moves over the
    // target (link cannot replace a file).
    bool linkUnnamed()
    {
        const zy::string self = "/proc/self/fd/" + std::to_string(fd_);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target_.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno != EEXIST)
            return false;
        for (int attempt = 0; attempt < 100; ++attempt) {
            const zy::string name = partialPrefix_ + randomSuffix();
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                temporary_ = name;
                return true;
            }
            if (errno != EEXIST)
                return false;
        }
        return false;
    }

    void abandon()
    {
        if (fd_ < 0)
            return;
        if (!temporary_.empty())
            ::unlink(temporary_.c_str());
        ::close(fd_);
        fd_ = -1;
    }

    int fd_;
    bool failed_ = false;
    zy::string temporary_;
    zy::string target_;
    zy::string partialPrefix_;
};

std::unique_ptr<File> openForReading(const zy::string& path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<ReadFile>(fd);
}

// The file a write to `path` replaces: the target of a symbolic link (so the
// link stays and the file it names gets the new bytes), else `path` itself.
zy::string replacedFile(const zy::string& path)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        return path;
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved)
        return path; // a dangling link is replaced like a missing file
    zy::string target = resolved;
    std::free(resolved);
    return target;
}

// A named temporary, locked: "<prefix>XXXXXX". A concurrent clean-up may
// remove a file between its creation and the lock; then another is made.
int createPartial(const zy::string& prefix, zy::string& name)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::vector<char> pattern(prefix.begin(), prefix.end());
        pattern.insert(pattern.end(), kPartialSuffix, 'X');
        pattern.push_back('\0');
        const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd < 0)
            return -1;
        if (::flock(fd, LOCK_EX) == 0 && sameFile(fd, pattern.data())) {
            name = pattern.data();
            return fd;
        }
        ::close(fd);
    }
    return -1;
}

std::unique_ptr<File> openForWriting(const zy::string& requested)
{
    if (requested.empty() || requested.back() == '/')
        return nullptr;
    const zy::string path = replacedFile(requested);
    mode_t mode = 0666 & ~currentUmask();
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode))
            return nullptr;
        mode = info.st_mode & 07777; // keep the permissions of the file we replace
    }
    auto [directory, name] = splitDirectory(path);
    removeAbandonedPartials(directory, name);
    const zy::string prefix = partialPrefix(directory, name);
    zy::string temporary;
    // The unnamed file gets its name through /proc at close, so both must work.
    int fd = ::access("/proc/self/fd", X_OK) == 0 ? ::open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode)
                                                  : -1;
    if (fd >= 0 && ::flock(fd, LOCK_EX) != 0) {
        ::close(fd);
        fd = -1;
    }
    if (fd < 0)
        fd = createPartial(prefix, temporary); // the file system has no unnamed files
    if (fd < 0)
        return nullptr;
    if (::fchmod(fd, mode) != 0) {
        ::close(fd);
        if (!temporary.empty())
            ::unlink(temporary.c_str());
        return nullptr;
    }
    return std::make_unique<WriteFile>(fd, std::move(temporary), path, prefix);
}

} // namespace

std::unique_ptr<File> open(const zy::string& path, Mode mode)
{
    if (path.find('\0') != zy::string::npos)
        return nullptr;
    return mode == Mode::Read ? openForReading(path) : openForWriting(path);
}

zy::string normalizePath(std::string_view path)
{
    const bool absolute = !path.empty() && isSeparator(path.front());
    std::vector<std::string_view> segments;
    size_t leadingUps = 0; // ".." kept at the start of a relative path
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t end = pos;
        while (end < path.size() && !isSeparator(path[end]))
            ++end;
        std::string_view segment = path.substr(pos, end - pos);
        if (segment == "..") {
            if (!segments.empty())
                segments.pop_back();
            else if (!absolute)
                ++leadingUps;
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        pos = end + 1;
    }
    zy::string out = absolute ? "/" : "";
    for (size_t i = 0; i < leadingUps; ++i)
        out += i ? "/.." : "..";
    for (std::string_view segment : segments) {
        if (!out.empty() && out.back() != '/')
            out += '/';
        out += segment;
    }
    return out.empty() ? zy::string(".") : out;
}

zy::string absolutePath(std::string_view path)
{
    if (!path.empty() && isSeparator(path.front()))
        return normalizePath(path);
    zy::string base;
    std::vector<char> buffer(4096);
    while (!::getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE)
            return normalizePath(zy::string("/") + zy::string(path));
        buffer.resize(buffer.size() * 2);
    }
    base = buffer.data();
    return normalizePath(base + "/" + zy::string(path));
}

bool isPathUnder(std::string_view path, std::string_view root)
{
    const zy::string p = absolutePath(path);
    const zy::string r = absolutePath(root);
    if (p.size() < r.size())
        return false;
    for (size_t i = 0; i < r.size(); ++i) {
        unsigned char a = static_cast<unsigned char>(p[i]);
        unsigned char b = static_cast<unsigned char>(r[i]);
        if (a < 0x80 && b < 0x80 ? std::tolower(a) != std::tolower(b) : a != b)
            return false;
    }
    // Same length, or the root ends a segment: "/a/bc" is not under "/a/b".
    return p.size() == r.size() || r.back() == '/' || p[r.size()] == '/';
}

} // namespace zy::fs
