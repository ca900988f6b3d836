/*
 * Writes timed progress lines to the console's error stream.
 */
#include "zym/Console.h"

#include <cstdio>

namespace zym {

void Console::progress(const std::string& phase) const
{
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // quiet always wins and verbose always prints. Otherwise a terminal gets the line only after a
    // second: at 0.4 s nothing is written, and at 1.3 s it writes "zym build: parsed the
    // description (1.30 s)".
    if (quiet || !(verbose || (terminal && seconds >= 1.0)))
        return;
    char elapsed[32];
    std::snprintf(elapsed, sizeof elapsed, "%.2f s", seconds);
    err << command << ": " << phase << " (" << elapsed << ")\n" << std::flush;
}

} // namespace zym
