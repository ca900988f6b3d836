#pragma once
// Omni and spot lights into model light nodes, and the fake lights of flagged
// meshes and shapes (FakeLightsExporter). The driver owns one per export and
// hands it to the walk.
#include "LightExport.h"

namespace zyexp {

struct ExportState;

class LightsExport : public LightExport {
public:
    explicit LightsExport(ExportState& state) : state_(state) {}

    void exportOmni(INode* node, model::Node* parent, Object* light, const lu::NodeRecord& record) override;
    void exportSpot(INode* node, model::Node* parent, Object* light, const lu::NodeRecord& record) override;
    void exportFakeLights(INode* node, model::Node* parent, Object* object, const lu::NodeRecord& record) override;

private:
    ExportState& state_;
};

} // namespace zyexp
