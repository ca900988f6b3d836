// zyhost: the in-memory host as a command-line program (see README.md).
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdlib>

#include <iostream>

#include "zyhost/Cli.h"

// A large import or export allocates and frees arrays of megabytes phase after
// phase. Served from the heap and kept there when freed, they are reused by the
// next phase instead of being mapped, faulted in page by page and unmapped
// again each time (a fifth of a million-triangle export went to that). Worker
// threads (a large file read in parts, the exporter's passes) allocate from
// that heap too rather than from arenas of their own: they allocate seldom but
// large.
//
// Those phases touch some hundreds of megabytes of fresh memory, and on a
// virtual machine a fault for each 4 KiB page costs more than the work done
// in it. The heap is grown once by a gigabyte of address space (memory only
// where touched) and the range is advised for transparent huge pages, which
// systems set to "madvise" give it. Elsewhere the advice changes nothing.
static void SetUpHeap() {
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
    mallopt(M_ARENA_MAX, 1);

    constexpr std::uintptr_t kHugePage = std::uintptr_t(2) << 20;
    const auto before = reinterpret_cast<std::uintptr_t>(sbrk(0));
    mallopt(M_TOP_PAD, 1 << 30);
    // More than the heap holds yet, so it grows by the pad (volatile: the
    // compiler would drop an allocation freed unused).
    void* volatile grow = std::malloc(8 << 20);
    std::free(grow);
    const auto after = reinterpret_cast<std::uintptr_t>(sbrk(0));
    const std::uintptr_t start = (before + kHugePage - 1) & ~(kHugePage - 1);
    if (after > start + kHugePage) madvise(reinterpret_cast<void*>(start), after - start, MADV_HUGEPAGE);
    // Growth beyond that gigabyte, should it come, in steps of 64 MB.
    mallopt(M_TOP_PAD, 64 << 20);
}

int main(int argc, char** argv) {
    SetUpHeap();
    std::vector<std::string> args(argv + 1, argv + argc);
    zyhost::CliDefaults defaults{ZY_PLUGIN_DIR, ZY_PLUGCFG_DIR, ZY_ICONS_DIR, ZY_HELP_DIR, "/proc/self/exe"};
    return zyhost::RunCli(args, defaults, std::cout, std::cerr, isatty(STDERR_FILENO) != 0);
}
