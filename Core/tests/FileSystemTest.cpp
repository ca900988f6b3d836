/*
 * Tests zy::fs file access and path helpers. Opening with `Mode::Write` writes to a temporary, and
 * only a successful `close()` replaces the target. Until then the target keeps its old bytes.
 * Whatever happens, success, abandonment, a failed write, a failed rename or a killed process, no
 * extra file may remain. Each test works in a fresh TempDir, whose `listing()` gives every
 * remaining name followed by ';'. Further tests cover reading in pieces, paths that cannot be
 * opened, `normalizePath` and the segment-wise, case-insensitive `isPathUnder`.
 */
#include "zy/FileSystem.h"

#include <gtest/gtest.h>
#include <regex>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include "TempDir.h"

namespace {

using zy::fs::Mode;
using zy::test::readAll;
using zy::test::TempDir;
using zy::test::writeAll;

bool writeString(zy::fs::File& file, const std::string& bytes)
{
    // True only when `write()` reports every byte as accepted.
    return file.write(bytes.data(), bytes.size()) == bytes.size();
}

TEST(FileSystem, WriteStoresBytesAndLeavesOnlyTheTarget)
{
    TempDir dir;
    auto file = zy::fs::open(dir / "out.bin", Mode::Write);
    ASSERT_TRUE(file);
    // The explicit length keeps the embedded NUL, so the test checks bytes rather than a C string.
    const std::string bytes("abc\0def\n", 8);
    EXPECT_TRUE(writeString(*file, bytes));
    EXPECT_FALSE(std::filesystem::exists(dir / "out.bin")) << "target visible before close";
    EXPECT_TRUE(file->close());
    EXPECT_FALSE(file->close()) << "a second close stores nothing";
    EXPECT_EQ(readAll(dir / "out.bin"), bytes);
    EXPECT_EQ(dir.listing(), "out.bin;");
}

TEST(FileSystem, ReplacedTargetKeepsOldBytesUntilCloseAndKeepsItsPermissions)
{
    TempDir dir;
    writeAll(dir / "t.txt", "old");
    ::chmod((dir / "t.txt").c_str(), 0640);
    auto file = zy::fs::open(dir / "t.txt", Mode::Write);
    ASSERT_TRUE(file);
    ASSERT_TRUE(writeString(*file, "new contents"));
    EXPECT_EQ(readAll(dir / "t.txt"), "old");
    ASSERT_TRUE(file->close());
    EXPECT_EQ(readAll(dir / "t.txt"), "new contents");
    struct stat info {};
    ASSERT_EQ(::stat((dir / "t.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(dir.listing(), "t.txt;");
}

TEST(FileSystem, WriteThroughSymbolicLinkKeepsTheLink)
{
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "real");
    writeAll(dir / "real/model.zym", "old");
    // The save must update real/model.zym and leave link.zym a symbolic link rather than a regular
    // file.
    std::filesystem::create_symlink(dir.path() / "real/model.zym", dir.path() / "link.zym");
    auto file = zy::fs::open(dir / "link.zym", Mode::Write);
    ASSERT_TRUE(file);
    ASSERT_TRUE(writeString(*file, "new"));
    ASSERT_TRUE(file->close());
    EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "link.zym"));
    EXPECT_EQ(readAll(dir / "real/model.zym"), "new");
    EXPECT_EQ(dir.listing(), "link.zym;real;");
}

TEST(FileSystem, LongestFileNameCanBeWritten)
{
    TempDir dir;
    const std::string name(255, 'n'); // the usual limit of one name
    // Adding any suffix to this name would exceed the limit, so the save cannot depend on a
    // temporary named by lengthening the target's name.
    auto file = zy::fs::open(dir / name, Mode::Write);
    ASSERT_TRUE(file);
    ASSERT_TRUE(writeString(*file, "x"));
    ASSERT_TRUE(file->close());
    EXPECT_EQ(readAll(dir / name), "x");
}

TEST(FileSystem, AbandonedWriteLeavesOldTargetAndNoTemporary)
{
    TempDir dir;
    writeAll(dir / "t.txt", "old");
    {
        auto file = zy::fs::open(dir / "t.txt", Mode::Write);
        ASSERT_TRUE(file);
        ASSERT_TRUE(writeString(*file, "half"));
    } // destroyed without close()
    EXPECT_EQ(readAll(dir / "t.txt"), "old");
    EXPECT_EQ(dir.listing(), "t.txt;");
}

// A process killed in the middle of a save leaves the old target and nothing
// that stays: either no file at all (an unnamed temporary) or a partial file
// that the next save of the target removes. A save in progress keeps its own.
TEST(FileSystem, KilledSaveLeavesNothingThatStays)
{
    TempDir dir;
    writeAll(dir / "t.txt", "old");
    // The save runs in a child, so SIGKILL ends only the child. The child kills itself only after
    // a complete 4-byte write; any other path exits with status 1 and fails the check below.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto file = zy::fs::open(dir / "t.txt", Mode::Write);
        if (file && file->write("half", 4) == 4)
            ::raise(SIGKILL);
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the save did not start";
    EXPECT_EQ(readAll(dir / "t.txt"), "old");
    const std::string left = dir.listing();
    // Either only the target remains, or the target plus one partial file whose suffix is six word
    // characters.
    EXPECT_TRUE(left == "t.txt;" || std::regex_match(left, std::regex(R"(t\.txt;t\.txt\.partial-\w{6};)"))) << left;

    // A stale partial file (no process holds it) goes with the next save; a
    // save in progress keeps its own.
    writeAll(dir / "t.txt.partial-AbC123", "stale");
    // "AbC123" fits the six-character partial pattern, but "long-name" does not, so it must
    // survive the next save.
    writeAll(dir / "t.txt.partial-long-name", "not ours");
    // `running` holds its partial file open while `next` saves, so `next` must leave that file
    // alone.
    auto running = zy::fs::open(dir / "t.txt", Mode::Write);
    ASSERT_TRUE(running);
    auto next = zy::fs::open(dir / "t.txt", Mode::Write);
    ASSERT_TRUE(next);
    ASSERT_TRUE(writeString(*next, "new"));
    ASSERT_TRUE(next->close());
    ASSERT_TRUE(writeString(*running, "newest"));
    ASSERT_TRUE(running->close());
    // The save closed last wins.
    EXPECT_EQ(readAll(dir / "t.txt"), "newest");
    // The stale partial, and any partial left by the killed child, are gone; the file not named
    // like a partial stays.
    EXPECT_EQ(dir.listing(), "t.txt;t.txt.partial-long-name;");
}

TEST(FileSystem, FailedWriteIsNotStored)
{
    TempDir dir;
    writeAll(dir / "t.txt", "old");
    auto file = zy::fs::open(dir / "t.txt", Mode::Write);
    ASSERT_TRUE(file);

    // A file size limit makes the write fail part way (EFBIG instead of SIGXFSZ).
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 16;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // Limit and handler are restored immediately, before any assertion could end the test early
    // with them still set.
    const size_t written = file->write(std::string(100, 'x').data(), 100);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, oldHandler);

    EXPECT_LT(written, 100u);
    EXPECT_EQ(file->write("more", 4), 0u) << "a failed file takes no more bytes";
    EXPECT_FALSE(file->close());
    EXPECT_EQ(readAll(dir / "t.txt"), "old");
    EXPECT_EQ(dir.listing(), "t.txt;");
}

TEST(FileSystem, FailedRenameOnCloseIsReportedAndCleansUp)
{
    TempDir dir;
    auto file = zy::fs::open(dir / "t", Mode::Write);
    ASSERT_TRUE(file);
    ASSERT_TRUE(writeString(*file, "data"));
    // With a non-empty directory at the target path, the rename on close fails.
    std::filesystem::create_directories(dir.path() / "t" / "inner"); // target turns into a directory
    EXPECT_FALSE(file->close());
    // The temporary was removed after the failure.
    EXPECT_EQ(dir.listing(), "t;");
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "t"));
}

TEST(FileSystem, UnopenablePathsYieldNullAndCreateNothing)
{
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "sub");
    // Missing parent directory, an existing directory, the same with a trailing slash, and the
    // empty path.
    for (const std::string& path : {dir / "missing/out.txt", dir / "sub", dir / "sub/", std::string()}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(zy::fs::open(path, Mode::Write));
    }
    EXPECT_EQ(dir.listing(), "sub;");
    EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "sub"));
    EXPECT_FALSE(zy::fs::open(dir / "missing.txt", Mode::Read));
    EXPECT_FALSE(zy::fs::open(dir / "sub", Mode::Read));
}

TEST(FileSystem, ReadsInPieces)
{
    TempDir dir;
    writeAll(dir / "in.txt", "0123456789");
    auto file = zy::fs::open(dir / "in.txt", Mode::Read);
    ASSERT_TRUE(file);
    char buffer[4];
    EXPECT_EQ(file->read(buffer, 4), 4u);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    EXPECT_EQ(file->read(buffer, 4), 4u);
    // Ten bytes read four at a time give 4, 4 and 2, then 0 at end of file.
    EXPECT_EQ(file->read(buffer, 4), 2u);
    EXPECT_EQ(std::string(buffer, 2), "89");
    EXPECT_EQ(file->read(buffer, 4), 0u);
    // A file opened for reading accepts no bytes.
    EXPECT_EQ(file->write("x", 1), 0u);
    EXPECT_TRUE(file->close());
    EXPECT_EQ(file->read(buffer, 4), 0u);
}

TEST(FileSystem, NormalizePath)
{
    // Backslashes become slashes, repeated separators merge, "." parts drop and ".." cancels the
    // name before it. With nothing to cancel, ".." is kept in a relative path but dropped at the
    // root, so "a/../../b" becomes "../b". An empty result is ".".
    const std::pair<const char*, const char*> cases[] = {
        {"", "."},
        {".", "."},
        {"./", "."},
        {"a/b/../c", "a/c"},
        {"a\\b\\\\c\\", "a/b/c"},
        {"./a/./b/.", "a/b"},
        {"../../a", "../../a"},
        {"a/../../b", "../b"},
        {"a/..", "."},
        {"/", "/"},
        {"/..", "/"},
        {"/../x/", "/x"},
        {"//srv//share/./f", "/srv/share/f"},
        {"./Temp/", "Temp"},
    };
    for (const auto& [in, expected] : cases)
        EXPECT_EQ(zy::fs::normalizePath(in), expected) << "input: " << in;
}

TEST(FileSystem, PathUnderRootIgnoresCaseAndRespectsSegments)
{
    struct Case {
        const char* path;
        const char* root;
        bool under;
    };
    // Paths are compared by whole segments after normalizing: "/a/bc/d" shares a prefix with
    // "/a/b" but is not under it, and "/a/b/../../etc/passwd" is "/etc/passwd".
    const Case cases[] = {
        {"/a/b/c.lua", "/a/b", true},
        {"/A/B/C.lua", "/a/b/", true},
        {"/a/b", "/a/b", true},
        {"/a/bc/d", "/a/b", false},
        {"/a/b/../../etc/passwd", "/a/b", false},
        {"/a/x/../b/f", "/a/b", true},
        {"script.lua", "./", true},
        {"Temp/x", "./temp/", true},
        {"../outside.lua", "./", false},
        {"/", "/", true},
        {"/etc", "/", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zy::fs::isPathUnder(c.path, c.root), c.under) << c.path << " under " << c.root;
}

} // namespace
