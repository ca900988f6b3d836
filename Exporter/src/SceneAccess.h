#pragma once
// Names of scene nodes as the model and the messages carry them.
#include "maxsdk/Max.h"
#include "zy/String.h"

namespace zyexp {

// The node's name as UTF-8 (empty for a null node or name).
zy::string nodeName(INode* node);

} // namespace zyexp
