#pragma once
// The external viewer an artist may start on a freshly written file.
#include <string>

#include "maxsdk/Max.h"

namespace zyexp {

class ExporterOptions;

// The viewer arguments with the first "$FILE$" replaced by the output path in
// double quotes (later occurrences stay as they are).
MSTR viewerArguments(const MSTR& arguments, const MSTR& outputPath);

// Starts option viewerPath with those arguments in option viewerWorkDir; a
// failure shows the message box "Can't execute viewer.".
void startViewer(Interface* host, const ExporterOptions& options, const std::string& outputPath);

} // namespace zyexp
