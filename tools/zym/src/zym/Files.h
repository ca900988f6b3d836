#pragma once
// Whole-file input and output for the command line. "-" names standard input
// or standard output. Every failure is one zy::ExtException whose message is
// "PATH: reason", the reason being the system's ("No such file or directory",
// "Is a directory", "Permission denied").
#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <vector>

namespace zym {

// Bytes of spare capacity behind the data of readFileBytes, so that a parser
// that reads ahead in blocks may use the buffer in place.
constexpr std::size_t kInputPadding = 64;

// The bytes of a file (or of standard input for "-"), read in a few large
// reads. The vector's capacity exceeds its size by at least kInputPadding.
std::vector<std::uint8_t> readFileBytes(const std::string& path);

// Writes the bytes to a file atomically (an existing file is replaced only by
// a complete one), or to `standardOutput` for "-".
void writeFileBytes(const std::string& path, std::span<const std::uint8_t> bytes, std::ostream& standardOutput);

// The name used in messages: "standard input"/"standard output" for "-".
std::string displayName(const std::string& path, bool output = false);

} // namespace zym
