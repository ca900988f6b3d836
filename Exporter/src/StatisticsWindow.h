#pragma once
// The model statistics after an export, as text and in the statistics window.
#include <string>

#include "maxsdk/Max.h"
#include "utils/Statistics.h"

namespace model {
class RootNode;
}

namespace zyexp {

// One line per item, depth first, parent before children: 4 x depth spaces,
// key, " = ", value, "\r\n". The root item is depth 0 (so the text begins " = ").
std::string statisticsText(const model::StatisticsItem& root);

// The statistics window: the text of the root's statistics, titled "Model
// Info", modal over the host's main window.
void showStatistics(Interface* host, const model::RootNode& root);

} // namespace zyexp
