/*
 * Converts a scene node's name to UTF-8; a null node or null name gives an empty string.
 */
#include "SceneAccess.h"

namespace zyexp {

zy::string nodeName(INode* node)
{
    const MCHAR* name = node ? node->GetName() : nullptr;
    return name ? ToUTF8(name) : zy::string();
}

} // namespace zyexp
