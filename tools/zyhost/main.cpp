// zyhost: the in-memory host as a command-line program (see README.md).
#include <malloc.h>
#include <unistd.h>

#include <iostream>

#include "zyhost/Cli.h"

// A large import or export allocates and frees arrays of megabytes phase after
// phase. Served from the heap and kept there when freed, they are reused by the
// next phase instead of being mapped, faulted in page by page and unmapped
// again each time (a fifth of a million-triangle export went to that).
static void KeepFreedMemoryForReuse() {
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_TOP_PAD, 64 << 20);
}

int main(int argc, char** argv) {
    KeepFreedMemoryForReuse();
    std::vector<std::string> args(argv + 1, argv + argc);
    zyhost::CliDefaults defaults{ZY_PLUGIN_DIR, ZY_PLUGCFG_DIR, ZY_ICONS_DIR, ZY_HELP_DIR, "/proc/self/exe"};
    return zyhost::RunCli(args, defaults, std::cout, std::cerr, isatty(STDERR_FILENO) != 0);
}
