/*
 * Builds an argument visibility node from a node's argument-keyed visibility controller. Each
 * usable track's key times become argument values, which are sorted and paired into visible
 * ranges. Tracks without keys are reported and dropped. The node is made only if some track
 * remains.
 */
#include "ArgVisibility.h"

#include <algorithm>
#include <vector>

#include "ArgKeyReaders.h"
#include "SceneAccess.h"
#include "Util.h"
#include "shared/IArgLinkCtrl.h"

namespace zyexp {

namespace {

// An odd last key opens a range that never closes.
constexpr double kOpenEnd = 1e300;

} // namespace

std::unique_ptr<model::ArgVisibilityNode> argVisibilityNode(INode* node)
{
    Control* visibility = node->GetVisController();
    // Any other visibility controller class, or none at all, means the node has no argument
    // visibility.
    if (!visibility || visibility->ClassID() != ARGLINK_VISIBILITY_CLASS_ID)
        return nullptr;
    IArgLinkCtrl* controller = GetArgLinkCtrl(visibility);

    // Tracks of the same argument are not merged: each yields its own entry.
    std::vector<model::VisibilityTrack> tracks;
    const int count = controller->NumTracks();
    for (int i = 0; i < count; ++i) {
        const int argument = controller->GetTrackArgument(i);
        Control* track = controller->GetTrackController(i);
        if (argument < 0 || !track)
            continue;
        const int keys = track->NumKeys();
        if (keys <= 0) {
            ZYEXP_MESSAGE("Zero number of keys! In node: %s.", nodeName(node).c_str());
            continue;
        }
        std::vector<double> times;
        // One slot beyond the key count leaves room for the open end that an odd count adds.
        times.reserve(size_t(keys) + 1);
        for (int k = 0; k < keys; ++k)
            times.push_back(keyTime(track->GetKeyTime(k)));
        std::sort(times.begin(), times.end());
        // Example: times 0.5, 1.0, 2.0 give the ranges [0.5, 1.0] and [2.0, kOpenEnd].
        if (times.size() % 2 != 0)
            times.push_back(kOpenEnd);
        model::VisibilityTrack entry;
        entry.argument = argument;
        // Consecutive sorted times form the pairs; the padding above makes the count even, so
        // times[k + 1] always exists.
        for (size_t k = 0; k < times.size(); k += 2)
            entry.ranges.push_back({times[k], times[k + 1]});
        tracks.push_back(std::move(entry));
    }
    if (tracks.empty())
        return nullptr;
    auto result = std::make_unique<model::ArgVisibilityNode>(std::move(tracks));
    result->setName(nodeName(node));
    return result;
}

} // namespace zyexp
