#pragma once
// The per-export material cache: host materials to shared model materials, with
// the list of host map channels that feed each material's texture-coordinate
// channels. Owned by the export driver, emptied at every export reset.
#include <unordered_map>
#include <vector>

#include "PropertiesSet.h"
#include "maxsdk/Max.h"
#include "zy/Shared.h"

namespace zyexp {

// What a material is asked for; the material attribute's allowed-object list
// uses the same numbers.
enum ObjectKind : int { ObjectKindMesh = 0, ObjectKindSpline = 1, ObjectKindLine = 2 };

class MtlKeeper {
public:
    void reset();
    void setTime(TimeValue t) noexcept { time_ = t; }
    TimeValue time() const noexcept { return time_; }

    // The shared model material for a host material, or null where no model
    // material results (no material, no attribute, a refused material).
    // nodeClass is the class name the caller's model node will have, such as
    // "model::RenderNode"; node is the scene node asking (for messages).
    zy::Ref<model::PropertiesSet> getMaterial(Mtl* material, int objectKind, const char* nodeClass, INode* node);

    // The host map channels feeding texture-coordinate channels 0, 1, ... of a
    // material handed out by getMaterial (empty for an unknown material).
    const std::vector<int>& mapChannels(const model::PropertiesSet* material) const;

private:
    TimeValue time_ = 0;
    std::unordered_map<Mtl*, zy::Ref<model::PropertiesSet>> cache_;
    std::unordered_map<const model::PropertiesSet*, std::vector<int>> channels_;
};

} // namespace zyexp
