/*
 * Helpers for reading host materials. They find the material attribute among the custom
 * attributes, convert between slot names and indices, and take a bitmap's file name in lower case.
 * They also fill a texture slot from a bitmap map, test a matrix for identity, and find the
 * texture map of a named slot and layer.
 */
#include "MtlKeeperHelpers.h"

#include <cmath>
#include <cwctype>
#include <vector>

#include "TextCase.h"

namespace zyexp {

// Returns the first custom attribute of the material attribute class; null when there is none.
IMaterialAttrib* findMaterialAttrib(Animatable* material)
{
    if (!material)
        return nullptr;
    ICustAttribContainer* container = material->GetCustAttribContainer();
    if (!container)
        return nullptr;
    for (int i = 0; i < container->GetNumCustAttribs(); ++i) {
        CustAttrib* attribute = container->GetCustAttrib(i);
        if (attribute && attribute->ClassID() == MATERIAL_ATTRIB_CLASS_ID)
            return static_cast<IMaterialAttrib*>(attribute);
    }
    return nullptr;
}

// An exact, case-sensitive match; −1 when no slot has the name.
int textureSlotByName(std::string_view name)
{
    for (int slot = 0; slot < model::PropertiesSet::kTextureSlotCount; ++slot)
        if (name == model::PropertiesSet::textureSlotName(slot))
            return slot;
    return -1;
}

// The inverse of textureSlotOfCoordinateSlot; −1 means the texture has no coordinate slot.
int coordinateSlotOfTexture(int textureSlot)
{
    for (int k = 0; k < model::PropertiesSet::kCoordinateSlotCount; ++k)
        if (model::PropertiesSet::textureSlotOfCoordinateSlot(k) == textureSlot)
            return k;
    return -1;
}

// Keeps only the file-name part in a MAX_PATH buffer, lower-cased; a null path counts as empty.
std::string textureBaseName(const MCHAR* path)
{
    std::vector<MCHAR> file(MAX_PATH, 0);
    BMMSplitFilename(path ? path : _M(""), nullptr, file.data(), nullptr);
    return lowerCaseUtf8(file.data());
}

// The name is cleared first, so a map that is not a bitmap leaves the slot with an empty name. A
// mirrored axis doubles its scale: with U mirrored, uv[0][0] = 1 becomes 2. Column 3 is set to (0,
// 0, 0, 1) because Matrix3 has only three columns.
void fillTextureSlot(model::TextureSlot& slot, Texmap* map)
{
    slot.setName("");
    if (!map || map->ClassID() != BMTEX_CLASS_ID)
        return;
    auto* bitmap = static_cast<BitmapTex*>(map);
    slot.setName(textureBaseName(bitmap->GetMapName()));
    const int tiling = map->GetTextureTiling();
    const bool mirrorU = (tiling & U_MIRROR) != 0;
    const bool mirrorV = (tiling & V_MIRROR) != 0;
    slot.setAddressing(mirrorU ? model::TextureSlot::kMirroredAddressing : model::TextureSlot::kDefaultAddressing,
                       mirrorV ? model::TextureSlot::kMirroredAddressing : model::TextureSlot::kDefaultAddressing);
    Matrix3 uv;
    map->GetUVTransform(uv);
    // Row-vector matrix times diag(su, sv, 1, 1): column 0 scaled by su, column 1 by sv.
    const float su = mirrorU ? 2.0f : 1.0f;
    const float sv = mirrorV ? 2.0f : 1.0f;
    std::array<float, 16> m{};
    for (int row = 0; row < 4; ++row) {
        m[row * 4 + 0] = uv[row][0] * su;
        m[row * 4 + 1] = uv[row][1] * sv;
        m[row * 4 + 2] = uv[row][2];
        m[row * 4 + 3] = row == 3 ? 1.0f : 0.0f;
    }
    slot.setMatrix(m);
}

// i % 5 == 0 selects the diagonal (0, 5, 10, 15). The negated comparison makes a NaN entry fail
// the test.
bool isIdentityMatrix(const std::array<float, 16>& m)
{
    for (int i = 0; i < 16; ++i)
        if (!(std::fabs(m[i] - (i % 5 == 0 ? 1.0f : 0.0f)) <= 1e-6f))
            return false;
    return true;
}

namespace {

bool equalIgnoringCase(const MSTR& a, const MSTR& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::towlower(wint_t(a[i])) != std::towlower(wint_t(b[i])))
            return false;
    return true;
}

} // namespace

// Matching slots that are switched off are skipped and the search goes on. A matching enabled slot
// with no map gives null at once. In a map with sub-maps, layer k sits at sub-map 2k, so layer 2
// needs at least five sub-maps. int64 keeps 2·layer from overflowing. A map with no sub-maps
// serves only layer 0. The material must not be null.
Texmap* findTextureMap(Mtl* material, const std::string& mapSlotName, int layer)
{
    const MSTR wanted = FromUTF8(mapSlotName);
    for (int i = 0; i < material->NumSubTexmaps(); ++i) {
        if (!equalIgnoringCase(material->GetSubTexmapSlotName(i), wanted) || !material->SubTexmapOn(i))
            continue;
        Texmap* map = material->GetSubTexmap(i);
        if (!map)
            return nullptr;
        const int subCount = map->NumSubTexmaps();
        if (subCount > 0)
            return layer >= 0 && 2 * int64_t(layer) < subCount ? map->GetSubTexmap(2 * layer) : nullptr;
        return layer == 0 ? map : nullptr;
    }
    return nullptr;
}

} // namespace zyexp
