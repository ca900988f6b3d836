#pragma once
// Argument-keyed visibility: a node whose visibility controller is an
// argument-keyed visibility controller gets an argument visibility node above
// its transform. Each pair of keys of a track opens and closes one visible range
// of the track's argument; the key values are not read.
#include <memory>

#include "maxsdk/Max.h"
#include "transforms/ArgVisibilityNode.h"

namespace zyexp {

// The visibility node of the scene node (named after it), or null when its
// visibility is not argument-keyed or no track yields a range. A track without
// keys adds "Zero number of keys! In node: <name>." and is skipped.
std::unique_ptr<model::ArgVisibilityNode> argVisibilityNode(INode* node);

} // namespace zyexp
