// Saves the bundled example model as a ZYM file.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <system_error>

#include <CLI/CLI.hpp>

#include "ExampleModel.h"
#include "zy/ExtException.h"

int main(int argc, char** argv)
{
    CLI::App app{"Saves the bundled example model as a ZYM file.", "zym-example"};
    app.set_version_flag("--version", "zym-example 1.1");
    // With the Throw policy, giving an option twice is a parse error (exit 2) instead of the last
    // value winning.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::Throw);
    std::string path;
    int version = 10;
    app.add_option("output", path, "ZYM file to write")->required()->type_name("FILE");
    // Values other than 10 and 11 fail the IsMember check, e.g. --format-version 12 exits with
    // status 2.
    app.add_option("--format-version", version, "ZYM format version (default 10)")->check(CLI::IsMember({10, 11}));
    try {
        // Exit codes: 0 for help or version, 2 for bad arguments, 1 when saving fails.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << app.help();
        return 0;
    } catch (const CLI::CallForVersion&) {
        std::cout << "zym-example 1.1\n";
        return 0;
    } catch (const CLI::ParseError& e) {
        std::cerr << "zym-example: " << e.what() << "\nRun 'zym-example --help' for usage.\n";
        return 2;
    }
    try {
        example::buildExampleModel()->save(path, static_cast<uint16_t>(version));
    } catch (const zy::ExtException& e) {
        std::cerr << "zym-example: " << e.message() << '\n';
        return 1;
    }
    std::error_code error;
    // The error_code overload keeps an unreadable size from throwing; the size is then printed as
    // 0 bytes.
    const auto size = std::filesystem::file_size(path, error);
    std::printf("%s: %llu bytes\n", path.c_str(), static_cast<unsigned long long>(error ? 0 : size));
    return 0;
}
