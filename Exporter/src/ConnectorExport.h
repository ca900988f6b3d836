#pragma once
// Connectors: attachment points the engine finds by name. A plain helper
// becomes one unless its name says otherwise (see the helper rules in Export.cpp).
#include "ExportState.h"
#include "NodeRecord.h"

namespace zyexp {

// Connector names are shorter than this many bytes of UTF-8.
inline constexpr size_t kMaxConnectorNameBytes = 64;

// A connector for the helper below its model node `parent`: nothing when the
// lower-case name contains "dummy" or the record says NO_CONNECTOR; a message
// and nothing when the name is too long. The connector carries the record's
// plain and animated properties and is controlled by an unnamed transform
// holding the helper's object offset.
void exportConnector(ExportState& state, INode* helper, model::Node* parent, const lu::NodeRecord& record);

} // namespace zyexp
