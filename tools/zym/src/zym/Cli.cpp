/*
 * Parses the zym command line with CLI11, runs one of five commands and turns the outcome into an
 * exit status. Each subcommand binds its options into its own options struct, while all of them
 * share one Common for -v and -q. Sharing works because exactly one subcommand is accepted. Parse
 * errors give status 2 with a hint, help and version give 0 on `out`, and exceptions raised for
 * input that cannot be read or built become status 1.
 */
#include "zym/Cli.h"

#include <algorithm>
#include <cstdlib>

#include <CLI/CLI.hpp>

#include "zy/ExtException.h"
#include "zym/Commands.h"

namespace zym {
namespace {

// Printed by --version, both through CLI11's version flag and through the CallForVersion handler
// below.
constexpr const char* kToolVersion = "zym 1.1 (ZYM format versions 10 and 11)";

struct Common {
    bool verbose = false;
    bool quiet = false;
};

// Every subcommand gets the same -v and -q flags bound to the shared Common, so whichever
// subcommand is chosen fills it.
CLI::App* command(CLI::App& app, const char* name, const char* description, Common& common)
{
    CLI::App* sub = app.add_subcommand(name, description);
    sub->add_flag("-v,--verbose", common.verbose, "Progress and timings on standard error");
    sub->add_flag("-q,--quiet", common.quiet, "No output beyond the exit status and errors");
    return sub;
}

// A number of 0 or more.
const CLI::Validator kNonNegative(
    [](std::string& text) -> std::string {
        // The whole text must be a number. strtod leaving `end` at the start means no number, and
        // leaving it short of the end means trailing text. !(d >= 0) rejects negatives and also
        // NaN, since any comparison with NaN is false. Example: "0.5" passes, while "-1" and "2x"
        // fail. An empty return means accepted.
        char* end = nullptr;
        const double d = std::strtod(text.c_str(), &end);
        if (end == text.c_str() || *end != '\0' || !(d >= 0))
            return "a number of 0 or more is expected, found " + text;
        return "";
    },
    "X >= 0", "non-negative");

CLI::Option* inputFile(CLI::App* sub, const char* name, std::string& target, const char* what)
{
    // A required positional argument shown as FILE in the help.
    return sub->add_option(name, target, what)->required()->type_name("FILE");
}

} // namespace

int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool errIsTerminal)
{
    CLI::App app{"Builds, dumps, checks, summarises and compares ZYM model files.\n"
                 "Exit status: 0 success (check: no problem, diff: identical), 1 a problem in the input "
                 "(check: problems found, diff: differences), 2 wrong usage.",
                 "zym"};
    app.set_version_flag("--version", kToolVersion);
    app.require_subcommand(1, 1);
    // An option given twice is a usage error, so one value cannot silently win over the other.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::Throw);
    Common common;

    BuildOptions build;
    CLI::App* buildCmd = command(app, "build", "Builds a ZYM file from a JSON description", common);
    inputFile(buildCmd, "description", build.input, "JSON description ('-': standard input)");
    buildCmd->add_option("-o,--output", build.output, "ZYM file to write ('-': standard output)")
        ->required()
        ->type_name("FILE");
    buildCmd->add_option("--format-version", build.formatVersion,
                         "ZYM format version to write (default: the description's \"version\")")
        ->check(CLI::IsMember({10, 11}));

    DumpCommandOptions dump;
    CLI::App* dumpCmd = command(app, "dump", "Writes a ZYM file as its JSON description", common);
    inputFile(dumpCmd, "file", dump.input, "ZYM file ('-': standard input)");
    dumpCmd->add_option("-o,--output", dump.output, "JSON file to write (default '-': standard output)")
        ->type_name("FILE");
    dumpCmd->add_flag("--summary", dump.summary, "Long arrays as their count and checksum (cannot be built)");

    CheckOptions check;
    CLI::App* checkCmd = command(app, "check", "Checks the structure and the values of a ZYM file", common);
    inputFile(checkCmd, "file", check.input, "ZYM file ('-': standard input)");
    checkCmd->add_option("--max", check.max, "Problems listed (default 0: all)")->type_name("N");
    checkCmd->add_flag("--json", check.json, "Output as JSON");

    StatsOptions stats;
    CLI::App* statsCmd = command(app, "stats", "Prints the figures of a ZYM file", common);
    inputFile(statsCmd, "file", stats.input, "ZYM file ('-': standard input)");
    statsCmd->add_flag("--json", stats.json, "Output as JSON");

    DiffCommandOptions diff;
    CLI::App* diffCmd = command(app, "diff", "Compares two ZYM files in model terms", common);
    inputFile(diffCmd, "a", diff.a, "First ZYM file");
    inputFile(diffCmd, "b", diff.b, "Second ZYM file");
    diffCmd->add_option("--tolerance", diff.tolerance, "Absolute tolerance for numbers (default 0)")
        ->check(kNonNegative);
    diffCmd->add_option("--vertex-tolerance", diff.vertexTolerance,
                        "Absolute tolerance for vertex components (default: --tolerance)")
        ->check(kNonNegative);
    diffCmd->add_option("--max", diff.max, "Differences listed (default 100; 0: all)")->type_name("N");
    diffCmd->add_flag("--json", diff.json, "Output as JSON");

    std::string name = "zym";
    try {
        // CLI11's vector overload of parse expects the arguments in reverse order, with the next
        // one to consume at the back.
        std::vector<std::string> reversed(args.rbegin(), args.rend());
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        // Help asked for after a subcommand name shows that subcommand's help; otherwise the whole
        // tool's help is shown.
        const auto subs = app.get_subcommands();
        out << (subs.empty() ? app.help() : subs[0]->help());
        return 0;
    } catch (const CLI::CallForAllHelp&) {
        out << app.help("", CLI::AppFormatMode::All);
        return 0;
    } catch (const CLI::CallForVersion&) {
        out << kToolVersion << '\n';
        return 0;
    } catch (const CLI::ParseError& e) {
        const auto subs = app.get_subcommands();
        std::string message = e.what();
        // The prefix names the subcommand when one was recognised. Otherwise the first argument
        // decides the message: there may be none at all, or one not starting with '-', as in "zym
        // frob", which reads as an unknown command. An unknown option keeps CLI11's own message.
        if (!subs.empty())
            name += " " + subs[0]->get_name();
        else if (args.empty())
            message = "a command is needed: build, dump, check, stats or diff";
        else if (!args[0].empty() && args[0][0] != '-')
            message = "unknown command \"" + args[0] + "\" (the commands are build, dump, check, stats and diff)";
        err << name << ": " << message << "\nRun '" << name << " --help' for usage.\n";
        return 2;
    }
    // require_subcommand(1, 1) makes a successful parse leave exactly one chosen subcommand.
    CLI::App* chosen = app.get_subcommands()[0];
    name += " " + chosen->get_name();
    if (common.verbose && common.quiet) {
        err << name << ": --verbose and --quiet exclude each other\n";
        return 2;
    }
    // The console's start time is taken here, so progress timings count from the end of parsing.
    const Console console{out, err, name, common.verbose, common.quiet, errIsTerminal};
    try {
        if (chosen == buildCmd)
            return runBuild(build, console);
        if (chosen == dumpCmd)
            return runDump(dump, console);
        if (chosen == checkCmd)
            return runCheck(check, console);
        if (chosen == statsCmd)
            return runStats(stats, console);
        // Only diff remains of the five subcommands.
        return runDiff(diff, console);
    } catch (const zy::ExtException& e) {
        err << name << ": " << e.message() << '\n';
    } catch (const std::bad_alloc&) {
        err << name << ": not enough memory\n";
    }
    return 1;
}

} // namespace zym
