#pragma once
// A scene node's record from its user-defined text, preceded by the default
// user defines of its material's engine-material description.
#include "NodeRecord.h"
#include "maxsdk/Max.h"

namespace zyexp {

class ExporterOptions;

// The host node as the property language reads it.
class HostNodeText : public lu::NodeTextSource {
public:
    explicit HostNodeText(INode* node) : node_(node) {}
    zy::string nodeName() const override;
    zy::string materialUserDefines() const override;
    zy::string userPropertyText() const override;

private:
    INode* node_;
};

// The record of a node; text errors go to the error list when the options
// say so (otherwise the node exports as if it had no text).
lu::NodeRecord buildNodeRecord(INode* node, const ExporterOptions& options, const zy::string& configDirectory);

} // namespace zyexp
