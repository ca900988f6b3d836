#pragma once
// The zym command line: build, dump, check, stats and diff. main() only
// forwards its arguments here, so the tests drive the same code.
#include <ostream>
#include <string>
#include <vector>

namespace zym {

// args excludes the program name. Returns the process exit status:
// 0 success (diff: identical), 1 a problem in the input (check: a problem
// found; diff: differences; a file that cannot be read or built), 2 wrong
// usage. Help and --version go to `out` with status 0.
int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool errIsTerminal = false);

} // namespace zym
