#pragma once
// The host's shell-execute service on Linux: a program is started with its
// arguments, any other existing file (a document, a help page) is handed to the
// desktop's opener (xdg-open). The call never waits for what it started, so a
// program that runs long (or never ends) cannot hang the host; children are
// reaped in the background.
//
// Results follow the shell-execute convention: above 32 is success, 32 or less a
// failure code (kShellFileNotFound, kShellPathNotFound, kShellNoAssociation,
// kShellOutOfResources).
#include <string>
#include <vector>

#include "maxsdk/BaseTypes.h"
#include "maxsdk/Strings.h"

inline constexpr INT_PTR kShellOutOfResources = 0;
inline constexpr INT_PTR kShellFileNotFound = 2;
inline constexpr INT_PTR kShellPathNotFound = 3;
inline constexpr INT_PTR kShellAccessDenied = 5;
inline constexpr INT_PTR kShellNoAssociation = 31;
inline constexpr INT_PTR kShellStarted = 42;

// verb is "open" or empty; params is a command line split at blanks, where double
// quotes group words ("a b" is one argument); dir, when not empty, is the
// program's working directory and must exist. A file without a directory part is
// looked up on PATH as a program.
ZYHOST_API INT_PTR LaunchShell(const MSTR& verb, const MSTR& file, const MSTR& params, const MSTR& dir);

// The command line split as LaunchShell splits it (for tests and callers that log).
ZYHOST_API std::vector<std::string> SplitShellParams(const std::string& params);
