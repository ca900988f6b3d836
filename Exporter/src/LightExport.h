#pragma once
// What the walk hands to the light export: light objects and the meshes and
// shapes flagged fake_lights. The light export implements it; until then the
// driver sets none and lights export nothing.
#include "maxsdk/Max.h"

namespace lu {
struct NodeRecord;
}
namespace model {
class Node;
}

namespace zyexp {

class LightExport {
public:
    virtual ~LightExport() = default;
    // An omni light (0x1011, 0).
    virtual void exportOmni(INode* node, model::Node* parent, Object* light, const lu::NodeRecord& record) = 0;
    // A target spot (0x1012, 0) or free spot (0x1014, 0).
    virtual void exportSpot(INode* node, model::Node* parent, Object* light, const lu::NodeRecord& record) = 0;
    // A geometry or shape object flagged fake_lights.
    virtual void exportFakeLights(INode* node, model::Node* parent, Object* object, const lu::NodeRecord& record) = 0;
};

} // namespace zyexp
