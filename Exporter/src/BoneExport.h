#pragma once
// Which scene nodes are bones: bone objects (also under modifiers), nodes driven
// by a biped controller, and every bone a Skin modifier uses. Collected before
// the walk so the walk builds bone nodes for them.
#include "ExportState.h"

namespace zyexp {

// Fills state.bones from the scene below root (root first, then its children in
// host order; hidden nodes too). A bone is listed once.
void collectBones(INode* root, ExportState& state);

} // namespace zyexp
