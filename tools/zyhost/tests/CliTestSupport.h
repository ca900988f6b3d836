#pragma once
// Runs the zyhost command line in this process, with the test plug-in loaded.
#include <sstream>
#include <string>
#include <vector>

#include "PluginTestSupport.h"
#include "zyhost/Cli.h"

namespace zyhost_test {

struct RunResult {
    int status;
    std::string out, err;
};

inline RunResult Zyhost(const std::vector<std::string>& args, const std::string& pluginDir = kPluginDir) {
    std::ostringstream out, err;
    zyhost::CliDefaults defaults{pluginDir, ZY_PLUGCFG_DIR, {}, {}, ZYHOST_BINARY};
    int status = zyhost::RunCli(args, defaults, out, err, false);
    return RunResult{status, out.str(), err.str()};
}

} // namespace zyhost_test
