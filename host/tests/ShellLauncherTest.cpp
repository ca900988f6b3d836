// The shell-execute service: programs start with their arguments in their
// working directory without the host waiting, documents go to the desktop's
// opener, and every failure is a result of 32 or less.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "mem/MemInterface.h"
#include "mem/ShellLauncher.h"

namespace fs = std::filesystem;

namespace {

class ShellLauncherTest : public ::testing::Test {
protected:
    // Each test gets a fresh folder with a bin subfolder for its fake programs, and the caller's
    // PATH is saved so that tests which replace it can put it back.
    void SetUp() override {
        // The process id in the name keeps parallel runs of the test binary apart, and the
        // remove_all clears whatever an earlier run with the same id left behind.
        dir_ = fs::temp_directory_path() / ("zy_shell_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "bin");
        const char* path = std::getenv("PATH");
        oldPath_ = path ? path : "";
    }
    void TearDown() override {
        setenv("PATH", oldPath_.c_str(), 1);
        fs::remove_all(dir_);
    }
    // Writes a shell script into dir_/bin and makes it executable with mode 0755, so it can be
    // started directly or found through PATH.
    fs::path Script(const std::string& name, const std::string& body) {
        fs::path p = dir_ / "bin" / name;
        std::ofstream(p) << "#!/bin/sh\n" << body << "\n";
        chmod(p.c_str(), 0755);
        return p;
    }
    // The file's text once the started program has written it (it runs on its own).
    static std::string WaitForText(const fs::path& p) {
        // Polls up to 500 times at 10 ms, so the wait is at most about five seconds.
        for (int i = 0; i < 500; ++i) {
            std::ifstream in(p);
            std::stringstream text;
            text << in.rdbuf();
            // The file counts as written only once it holds a line break, because the started
            // program may still be writing it while it runs.
            if (text.str().find('\n') != std::string::npos) return text.str();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return "(never written)";
    }
    fs::path dir_;
    std::string oldPath_;
};

TEST(ShellParams, SplitAtBlanksWithQuotedGroups) {
    struct Case {
        const char* params;
        std::vector<std::string> words;
    } cases[] = {
        {"", {}},
        {"  ", {}},
        {"-a  -b", {"-a", "-b"}},
        {"\"/tmp/my model.zym\" -v", {"/tmp/my model.zym", "-v"}},
        {"--file=\"a b\"c", {"--file=a bc"}},
        {"\"\"", {""}},
    };
    // Streaming c.params names the failing case. The fifth case shows that quotes group blanks
    // without splitting words, so the quoted part joins the text around it into one word.
    for (const Case& c : cases) EXPECT_EQ(SplitShellParams(c.params), c.words) << c.params;
}

TEST_F(ShellLauncherTest, ProgramStartsWithArgumentsInItsWorkDirectory) {
    fs::path work = dir_ / "work dir";
    fs::create_directories(work);
    // The viewer keeps running after writing its answer (away from the test's
    // output, which the test runner waits on): the call returns at once all the same.
    fs::path viewer = Script("viewer", "exec >/dev/null 2>&1; pwd > out.txt.tmp; printf '%s|' \"$@\" >> out.txt.tmp; "
                                       "echo >> out.txt.tmp; mv out.txt.tmp out.txt; sleep 3");
    // The script builds out.txt.tmp and then renames it, so WaitForText never sees half the
    // answer. The first line is the directory it was started in, then each argument followed by
    // '|'.
    INT_PTR result = LaunchShell(_M("open"), FromUTF8(viewer.string()), _M("\"/models/a b.zym\" -x"),
                                 FromUTF8(work.string()));
    // Results above 32 mean the launch succeeded.
    EXPECT_GT(result, 32);
    EXPECT_EQ(WaitForText(work / "out.txt"), work.string() + "\n/models/a b.zym|-x|\n");
}

TEST_F(ShellLauncherTest, DocumentGoesToTheDesktopOpener) {
    fs::path page = dir_ / "page.html";
    std::ofstream(page) << "<html></html>";
    Script("xdg-open", "echo \"$1\" > " + (dir_ / "opened.txt").string());
    // PATH now holds only the test's bin folder, so the fake xdg-open above is the opener that
    // gets found.
    setenv("PATH", (dir_ / "bin").c_str(), 1);
    EXPECT_GT(LaunchShell(_M("open"), FromUTF8(page.string()), _M(""), _M("")), 32);
    EXPECT_EQ(WaitForText(dir_ / "opened.txt"), page.string() + "\n");
}

TEST_F(ShellLauncherTest, FailuresAreSmallResults) {
    fs::path page = dir_ / "page.html";
    std::ofstream(page) << "<html></html>";
    fs::path program = Script("prog", "exit 0");
    setenv("PATH", (dir_ / "bin").c_str(), 1); // no opener on PATH
    struct Case {
        const char* what;
        MSTR verb, file, dir;
        INT_PTR expected;
    } cases[] = {
        {"missing file", _M("open"), FromUTF8((dir_ / "none.html").string()), _M(""), kShellFileNotFound},
        {"empty file", _M("open"), _M(""), _M(""), kShellFileNotFound},
        {"unknown bare name", _M(""), _M("no-such-program-zy"), _M(""), kShellFileNotFound},
        {"missing work dir", _M("open"), FromUTF8(program.string()), FromUTF8((dir_ / "nodir").string()),
         kShellPathNotFound},
        {"unknown verb", _M("print"), FromUTF8(page.string()), _M(""), kShellNoAssociation},
        {"no opener", _M("open"), FromUTF8(page.string()), _M(""), kShellNoAssociation},
    };
    // Each case passes empty parameters, and its label names the one that fails.
    for (const Case& c : cases) EXPECT_EQ(LaunchShell(c.verb, c.file, _M(""), c.dir), c.expected) << c.what;
}

TEST_F(ShellLauncherTest, HostRecordsOrLaunchesAsSet) {
    MemUI ui;
    ui.SetEcho(false);
    fs::path missing = dir_ / "missing.html";
    // Recording only: the answer set for tests, whatever the file.
    EXPECT_EQ(ui.ShellExecute(nullptr, _M("open"), FromUTF8(missing.string()), _M(""), _M(""), SW_SHOWNORMAL), 42);
    // With launching on, the same missing file now gets LaunchShell's own answer instead of the
    // recorded 42.
    ui.SetShellLaunch(true);
    EXPECT_EQ(ui.ShellExecute(nullptr, _M("open"), FromUTF8(missing.string()), _M(""), _M(""), SW_SHOWNORMAL),
              kShellFileNotFound);
    // Both calls are recorded as events, and the second one keeps the launcher's result.
    ASSERT_EQ(ui.Events().size(), 2u);
    EXPECT_EQ(ui.Events()[1].result, kShellFileNotFound);
}

} // namespace
