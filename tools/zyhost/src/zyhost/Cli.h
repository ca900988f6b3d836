#pragma once
// The zyhost command line:
//   zyhost [--plugins DIR] [--config DIR] info
//   zyhost [options] scene FILE
//   zyhost [options] script FILE SCRIPT.lua [--save OUT]
//   zyhost [options] export FILE [-o OUT.zym]
//   zyhost [options] export FILE... [--out-dir DIR] [--jobs N] [--timeout SECONDS]
//   zyhost [options] import ASSET -o SCENE.json [--materials RULES] [--args CLIP=N]...
//   zyhost [options] options
//   zyhost [options] overlay FILE [--select NODE]...
//   zyhost --version; -h/--help on the program and on every command (on standard output)
// The folder options may also follow the command. Exit status: 0 success, 1 failed
// input (bad scene, script error, failed save, no exporter, error dialog shown),
// 2 wrong usage (unknown command or option, missing or repeated argument, a folder
// option naming no folder).
#include <iosfwd>
#include <string>
#include <vector>

namespace zyhost {

struct CliDefaults {
    std::string pluginDir;
    std::string configDir;
    std::string iconsDir;
    std::string helpDir;
    std::string workerProgram; // zyhost itself: what export's worker processes run
};

// The tool's version, as --version prints it.
const char* ToolVersion();

int RunCli(const std::vector<std::string>& args, const CliDefaults& defaults, std::ostream& out, std::ostream& err,
           bool errIsTerminal);

} // namespace zyhost
