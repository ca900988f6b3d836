#pragma once
// The zym commands, each given its parsed options and a console. They return
// the exit status (0 success, 1 a problem in the input) and raise
// zy::ExtException for input that cannot be read or built.
#include <cstdint>
#include <optional>
#include <string>

#include "zym/Console.h"

namespace zym {

struct BuildOptions {
    std::string input;                        // JSON description, "-" for standard input
    std::string output;                       // ZYM file, "-" for standard output
    std::optional<std::uint16_t> formatVersion; // overrides the description's "version"
};
int runBuild(const BuildOptions& o, const Console& c);

struct DumpCommandOptions {
    std::string input;
    std::string output = "-";
    bool summary = false;
};
int runDump(const DumpCommandOptions& o, const Console& c);

struct CheckOptions {
    std::string input;
    std::size_t max = 0; // problems listed; 0: all
    bool json = false;
};
int runCheck(const CheckOptions& o, const Console& c);

struct StatsOptions {
    std::string input;
    bool json = false;
};
int runStats(const StatsOptions& o, const Console& c);

struct DiffCommandOptions {
    std::string a, b;
    double tolerance = 0;
    std::optional<double> vertexTolerance;
    std::size_t max = 100; // differences listed; 0: all
    bool json = false;
};
int runDiff(const DiffCommandOptions& o, const Console& c);

} // namespace zym
