#pragma once
// Bones and skins: the joints of a skinned mesh become bone objects and the
// mesh gets a Skin modifier with the weights (up to four per vertex, the
// strongest, as the exporter takes them; more are reported).
#include <string>
#include <vector>

#include "zyimport/BuildContext.h"

namespace zyimport {

// One asset mesh of a node's host mesh, whose vertices start at vertBase.
struct SkinPart {
    const aiMesh* mesh;
    int vertBase;
};

void AddSkin(BuildContext& ctx, INode* node, const std::string& nodeName, const std::vector<SkinPart>& parts);

} // namespace zyimport
