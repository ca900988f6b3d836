/*
 * Turns a plain helper into a named connector. exportConnector filters on the name and the
 * record's flag, then copies the record's plain and animated properties. It hangs an unnamed
 * transform holding the helper's object offset under parent. The connector refers to that
 * transform and is handed to the export's root.
 */
#include "ConnectorExport.h"

#include "Connector.h"
#include "RootNode.h"
#include "HostMath.h"
#include "SceneAccess.h"
#include "TextCase.h"
#include "Util.h"
#include "transforms/TransformNode.h"

namespace zyexp {

void exportConnector(ExportState& state, INode* helper, model::Node* parent, const lu::NodeRecord& record)
{
    const zy::string name = nodeName(helper);
    // The "dummy" test ignores case and looks anywhere in the name, so "MyDummy01" makes no
    // connector.
    if (lowerCaseUtf8(std::string_view(name)).find("dummy") != zy::string::npos || record.noConnector)
        return;
    // The limit counts UTF-8 bytes, not characters, and a name of exactly 64 bytes is already
    // rejected.
    if (name.size() >= kMaxConnectorNameBytes) {
        ZYEXP_MESSAGE("Node '%s' has tool long name for connector (%d vs. %d)! ", name.c_str(), int(name.size()),
                      int(kMaxConnectorNameBytes));
        return;
    }
    auto connector = std::make_unique<model::Connector>();
    for (const auto& property : record.properties)
        connector->addProperty(property);
    for (const auto& property : record.animatedProperties)
        connector->animatedProperties().push_back(property);
    connector->setName(name);
    auto control = std::make_unique<model::TransformNode>(objectOffset(helper, state.ctx.time));
    // The connector keeps a plain pointer taken before release, while parent takes ownership of
    // the transform.
    connector->setControl(control.get());
    parent->appendChild(control.release());
    state.ctx.root->addConnector(std::move(connector));
}

} // namespace zyexp
