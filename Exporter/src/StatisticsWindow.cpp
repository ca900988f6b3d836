/*
 * Turns a statistics tree into indented text and passes it to the shared text dialog under its own
 * title.
 */
#include "StatisticsWindow.h"

#include <utility>
#include <vector>

#include "RootNode.h"
#include "TextDialog.h"

namespace zyexp {

std::string statisticsText(const model::StatisticsItem& root)
{
    std::string text;
    std::vector<std::pair<const model::StatisticsItem*, size_t>> stack{{&root, 0}};
    while (!stack.empty()) {
        const auto [item, depth] = stack.back();
        stack.pop_back();
        text.append(4 * depth, ' ');
        text += item->key + " = " + item->value + "\r\n";
        // Children are pushed in reverse so that the first child is popped next; e.g. children A
        // and B print A's whole subtree before B, in order, without recursion.
        for (auto it = item->children.rbegin(); it != item->children.rend(); ++it)
            stack.push_back({&*it, depth + 1});
    }
    return text;
}

void showStatistics(Interface* host, const model::RootNode& root)
{
    showTextDialog(host, statisticsText(model::buildStatistics(root)), _M("Model Info"));
}

} // namespace zyexp
