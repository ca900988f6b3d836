#pragma once
// Small readers the material export is built from: the material attribute of a
// host material, texture slots filled from texture maps, slot numbers by name.
#include <array>
#include <string>
#include <string_view>

#include "PropertiesSet.h"
#include "maxsdk/Max.h"
#include "shared/IMaterialAttrib.h"

namespace zyexp {

// The first custom attribute of the material whose class id is the material
// attribute's; null when there is none (or no container, or no material).
IMaterialAttrib* findMaterialAttrib(Animatable* material);

// The texture slot number (0 to 16) of a slot name such as "NormalMap"; -1
// for a name that is not a slot.
int textureSlotByName(std::string_view name);

// The coordinate slot (0 to 12) through which a texture slot reads texture
// coordinates; -1 for the slots that have none (Reflection, GlassColorMap,
// DamageMask, FLIRMap).
int coordinateSlotOfTexture(int textureSlot);

// The file name of a path without directory and extension, lower-cased, as UTF-8.
std::string textureBaseName(const MCHAR* path);

// Clears the slot's texture name and, for a bitmap map, fills name, addressing
// (4 along a mirrored axis, else 2) and the matrix: the map's UV transform
// times diag(2 when U is mirrored else 1, likewise for V, 1, 1). The other
// fields keep their values.
void fillTextureSlot(model::TextureSlot& slot, Texmap* map);

// Every element within 1e-6 of the identity's.
bool isIdentityMatrix(const std::array<float, 16>& m);

// The texture map a material description's texture asks for: the first map
// slot of the material named mapSlotName (ignoring case) that is switched on,
// and of its map, sub-map 2 × layer when it has sub-maps, itself for layer 0
// when it has none. Null when there is no such map.
Texmap* findTextureMap(Mtl* material, const std::string& mapSlotName, int layer);

} // namespace zyexp
