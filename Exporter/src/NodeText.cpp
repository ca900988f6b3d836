/*
 * Supplies the property language with a host node's name, its material's default user defines and
 * its user-property buffer. From those it builds the node's record, using the exporter options'
 * smoothing mode, invalid-user-defines setting and the configuration directory.
 */
#include "NodeText.h"

#include "ExporterOptions.h"
#include "MtlKeeperHelpers.h"
#include "SceneAccess.h"
#include "Util.h"
#include "shared/IMaterialAttrib.h"

namespace zyexp {

zy::string HostNodeText::nodeName() const
{
    return zyexp::nodeName(node_);
}

zy::string HostNodeText::materialUserDefines() const
{
    IMaterialAttrib* attribute = findMaterialAttrib(node_->GetMtl());
    IMaterialDesc* desc = attribute ? attribute->getDesc() : nullptr;
    // Any missing step yields an empty string: no material attribute, no description, or no
    // default text.
    const char* text = desc ? desc->defaultUserDefines() : nullptr;
    return text ? zy::string(text) : zy::string();
}

zy::string HostNodeText::userPropertyText() const
{
    MSTR text;
    node_->GetUserPropBuffer(text);
    return ToUTF8(text);
}

lu::NodeRecord buildNodeRecord(INode* node, const ExporterOptions& options, const zy::string& configDirectory)
{
    lu::NodeRecordOptions recordOptions;
    recordOptions.smoothNormals = static_cast<lu::SmoothNormalsMode>(options.smoothNormals());
    recordOptions.errorOnInvalidUserDefs = options.errorOnInvalidUserDefs();
    recordOptions.configDirectory = configDirectory;
    // The message is passed as the argument of "%s", so a percent sign in it is printed rather
    // than read as a format.
    return lu::buildNodeRecord(HostNodeText(node), recordOptions,
                               [](const zy::string& message) { addMessage("%s", message.c_str()); });
}

} // namespace zyexp
