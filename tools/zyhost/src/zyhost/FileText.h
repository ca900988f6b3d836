#pragma once
// Whole files in and out, with failures as one line naming the file and the
// system's reason ("FILE: No such file or directory", "FILE: Is a directory").
#include <stdexcept>
#include <string>

namespace zyhost {

// A file that could not be read or written; what() is "FILE: reason".
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The whole file; throws FileError.
std::string ReadFileText(const std::string& path);

// Replaces the file atomically: the old file stays whole until the new bytes are
// all stored (a full disk leaves it untouched). Throws FileError.
void WriteFileAtomically(const std::string& path, const std::string& bytes);

} // namespace zyhost
