/*
 * Starts a file the way a shell-execute call does. A bare name is looked up on PATH, and an
 * existing executable is made absolute with realpath; either way it is spawned with the split
 * params. Any other existing file or folder is given to xdg-open. Spawn runs posix_spawn with
 * stdin from /dev/null and an optional chdir, returns at once, and leaves waiting for the child to
 * a detached thread. Spawn errors are mapped from errno to the kShell codes.
 */
#include "mem/ShellLauncher.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace {

bool IsDirectory(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsProgram(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The program of that name on PATH, or empty.
std::string FindOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    // The <= lets a trailing colon yield a final empty entry, and empty entries mean ".". For
    // example, "/a::/b" tries "/a", "." and "/b". An unset PATH uses the fallback list.
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
        if (IsProgram(candidate)) return candidate;
        start = end + 1;
    }
    return {};
}

INT_PTR FromErrno(int error) {
    // ENOENT and ENOTDIR mean not found; EACCES, EPERM and ENOEXEC mean denied; anything else
    // counts as out of resources.
    switch (error) {
    case ENOENT:
    case ENOTDIR: return kShellFileNotFound;
    case EACCES:
    case EPERM:
    case ENOEXEC: return kShellAccessDenied;
    default: return kShellOutOfResources;
    }
}

// Starts argv in dir without waiting; a thread of its own reaps the child.
INT_PTR Spawn(const std::vector<std::string>& argv, const std::string& dir) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child does not read the host's terminal.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (!dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn does not search PATH, so args[0] must be a path. LaunchShell passes either a
    // FindOnPath result or a realpath result.
    int error = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) return FromErrno(error);
    std::thread([pid] {
        int status = 0;
        // Retries only when a signal interrupted the wait; the child's status is discarded.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return kShellStarted;
}

} // namespace

// Quotes toggle grouping and are dropped, and blanks inside quotes are kept. An unclosed quote
// runs to the end. Example: a "b c" "" gives a, b c and an empty argument, since a quote alone
// starts a word.
std::vector<std::string> SplitShellParams(const std::string& params) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false, quoted = false;
    for (char c : params) {
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if ((c == ' ' || c == '\t' || c == '\n' || c == '\r') && !quoted) {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(word);
    return words;
}

INT_PTR LaunchShell(const MSTR& verb, const MSTR& file, const MSTR& params, const MSTR& dir) {
    if (!verb.empty() && verb != _M("open")) return kShellNoAssociation;
    const std::string target = ToUTF8(file);
    const std::string workDir = ToUTF8(dir);
    if (target.empty()) return kShellFileNotFound;
    if (!workDir.empty() && !IsDirectory(workDir)) return kShellPathNotFound;

    std::string program;
    // Applies to a bare name that is neither an executable nor a directory in the current
    // directory. If PATH has no such program but the name exists as a file, control falls through
    // to the opener.
    if (target.find('/') == std::string::npos && !IsProgram(target) && !IsDirectory(target)) {
        program = FindOnPath(target); // a bare name names a program
        if (program.empty() && access(target.c_str(), F_OK) != 0) return kShellFileNotFound;
    } else if (access(target.c_str(), F_OK) != 0) {
        return kShellFileNotFound;
    } else if (IsProgram(target)) {
        // Absolute: the working directory changes before the program starts.
        char* full = realpath(target.c_str(), nullptr);
        if (!full) return kShellFileNotFound;
        program = full;
        std::free(full);
    }
    // Only programs get the split params; a document opened by xdg-open receives none.
    if (!program.empty()) {
        std::vector<std::string> argv{program};
        for (std::string& a : SplitShellParams(ToUTF8(params))) argv.push_back(std::move(a));
        return Spawn(argv, workDir);
    }
    // A document or a folder: the desktop's opener decides what shows it.
    std::string opener = FindOnPath("xdg-open");
    if (opener.empty()) return kShellNoAssociation;
    return Spawn({opener, target}, workDir);
}
