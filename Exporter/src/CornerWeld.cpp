#include "CornerWeld.h"

#include <algorithm>

#include "utils/VertexWelder.h"

namespace zyexp {
namespace {

// data[k] of every kept group follows its survivor: out[i] = in[survivor i].
template <class T>
void keepSurvivors(std::vector<T>& data, uint32_t width, const std::vector<uint32_t>& survivor)
{
    if (data.empty())
        return;
    std::vector<T> kept(survivor.size() * width);
    for (size_t i = 0; i < survivor.size(); ++i)
        std::copy_n(data.begin() + size_t(survivor[i]) * width, width, kept.begin() + i * width);
    data = std::move(kept);
}

} // namespace

uint32_t weldCorners(CornerRows& corners)
{
    const bool followers = !corners.groups.empty() || !corners.weights.empty() || !corners.bones.empty();
    std::vector<uint32_t> before;
    if (followers)
        before = corners.indices;

    // The row's fourth float carries the smoothing group's bits: the welder
    // compares that component bit for bit, and every other one within the
    // tolerance.
    const model::WeldLayout layout{corners.stride(), 4};
    const model::WeldResult result =
        model::weldVertices(corners.rows, corners.count, corners.indices, layout, CornerRows::kTolerance);

    if (followers) {
        // A merged corner lies after the corner it merged into, so the first
        // corner that ends on a welded vertex is the one that survived there.
        std::vector<uint32_t> survivor(corners.count, UINT32_MAX);
        for (size_t p = 0; p < before.size(); ++p)
            survivor[corners.indices[p]] = std::min(survivor[corners.indices[p]], before[p]);
        keepSurvivors(corners.groups, 1, survivor);
        keepSurvivors(corners.weights, 4, survivor);
        keepSurvivors(corners.bones, 1, survivor);
    }
    return result.removed();
}

} // namespace zyexp
