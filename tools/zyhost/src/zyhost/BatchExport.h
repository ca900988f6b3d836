#pragma once
// Export of many inputs at once: `zyhost export A B ... [--out-dir DIR] [--jobs N]
// [--timeout SECONDS]`. Each input is exported by its own worker process, zyhost
// itself running the single-file form (`export FILE -o OUT`) with this session's
// plug-in and configuration folders, so that a crash, an abort or a hang of one
// file (a hostile input, a plug-in fault) fails that file only; at most `jobs`
// workers run at a time. What a worker prints is collected apart and shown
// under its file's line.
//
// One line per input on standard output, in input order, each as soon as it and
// every input before it are done (so the report does not depend on --jobs):
//   FILE -> OUT (BYTES bytes, SECONDS s)
//   FILE: error: REASON               the worker's message; the rest of what it
//                                     printed follows on standard error, indented
//   FILE: crashed: signal N (NAME)
//   FILE: timed out after SECONDS s   the worker was killed
//   FILE: not exported (cancelled)    Ctrl-C came before its worker started
// then "N exported, M failed". A failed file leaves no output its worker wrote.
// On a terminal, a status line on standard error shows the files being exported
// and their progress.
#include <string>
#include <vector>

#include "zyhost/Commands.h"

namespace zyhost {

// An input and the file it is exported to.
struct BatchItem {
    std::string input, output;
};

// True when the arguments ask for workers (several inputs, --out-dir, --jobs or
// --timeout) rather than the single-file export in this process.
bool IsBatch(const ExportArgs& args);

// Each input's output, in input order: -o for a single input, DIR/<stem>.zym
// with --out-dir, otherwise the input's path with the extension ".zym".
std::vector<BatchItem> PlanExport(const ExportArgs& args);

// Runs the plan through workers; the exit status (kExitFailed when any input failed).
int RunBatchExport(Session& session, const ExportArgs& args);

} // namespace zyhost
