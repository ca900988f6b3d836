#pragma once
// Where a command's words go: results on `out`, errors, warnings and progress
// on `err`. `quiet` keeps results that only repeat the exit status off `out`;
// `verbose` adds progress and timings on `err`. Without -v, a terminal still
// sees the phases of work that has run for more than a second.
#include <chrono>
#include <ostream>
#include <string>

namespace zym {

struct Console {
    std::ostream& out;
    std::ostream& err;
    std::string command;       // "zym build", for message prefixes
    bool verbose = false;
    bool quiet = false;
    bool terminal = false;     // err is a terminal
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();

    // One line "zym build: phase (1.2 s)" on err when verbose, or on a terminal
    // once the command has run for a second.
    void progress(const std::string& phase) const;
};

} // namespace zym
