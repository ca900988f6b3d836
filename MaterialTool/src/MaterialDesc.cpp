/*
 * Implements the MaterialDesc members that need logic: bounds-checked copying of a texture slot,
 * and the node and object tests, where an empty set allows everything.
 */
#include "MaterialDesc.h"

#include <stdexcept>

void MaterialDesc::texture(int index, MaterialTextureSlot& out) {
    if (index < 0 || std::size_t(index) >= textures.size())
        throw std::out_of_range("texture index " + std::to_string(index) + " of material '" + materialName +
                                "' is out of range (" + std::to_string(textures.size()) + " textures)");
    out = textures[std::size_t(index)];
}

bool MaterialDesc::allowsNode(const char* nodeClass) const {
    // With a non-empty set, a null class name is refused.
    return allowedNodes.empty() || (nodeClass && allowedNodes.count(nodeClass) > 0);
}

bool MaterialDesc::allowsObject(int objectKind) const {
    return allowedObjects.empty() || allowedObjects.count(objectKind) > 0;
}
