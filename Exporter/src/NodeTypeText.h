#pragma once
// Rewriting a node's user-defined text with another TYPE (the script function
// SetNodeType).
#include <string>

#include "maxsdk/Max.h"

namespace zyexp {

// Evaluates the node's text, sets the first string property "TYPE" to `type`
// (appending one when there is none) and writes every property back as text.
// The reserved names SMOOTH_NORMALS, NO_CONNECTOR and DAMAGE_ARGUMENT are kept
// in their place: they are part of the node's settings even though they are
// not properties. False, with the text unchanged, when the text is empty or
// does not evaluate.
bool setNodeType(INode* node, const std::string& type, const std::string& configDirectory);

} // namespace zyexp
