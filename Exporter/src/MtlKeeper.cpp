/*
 * Turns host materials into shared model materials and caches them by host material pointer until
 * reset(). getMaterial returns a cache hit after checking the attribute's restrictions again.
 * Otherwise it builds the material with makeRegular (the standard and plain classes) or makeDeck
 * (the deck class), and share() replaces the result with an equal material handed out before.
 * makeRegular reads the attribute's description: shadow flags, sidedness, shader name, depth bias,
 * decal and vertex format. readTextures then fills the texture slots and assigns
 * texture-coordinate channels. Tangent-space channels follow from the normal maps, and
 * readUniforms runs last.
 */
#include "MtlKeeper.h"

#include <algorithm>

#include "MtlKeeperHelpers.h"
#include "Util.h"
#include "shared/IMaterialAttrib.h"

namespace zyexp {
namespace {

// A second host material class read like the standard material; it has no
// two-sided switch of its own.
constexpr Class_ID kPlainMaterialClassId(3, 0);

// The most texture-coordinate channels a material may feed.
constexpr int kMaxMapChannels = 6;

// Null gives an empty name, which keeps messages printable.
std::string nameOf(MtlBase* material)
{
    return material ? ToUTF8(material->GetName()) : std::string();
}

std::string nameOf(INode* node)
{
    return node ? ToUTF8(node->GetName()) : std::string();
}

bool isRegularClass(const Class_ID& id)
{
    // Both classes take the attribute-driven path in makeRegular and the restriction check on
    // cache hits.
    return id == DMTL_CLASS_ID || id == kPlainMaterialClassId;
}

} // namespace

void MtlKeeper::reset()
{
    // The time and the handler makers are kept.
    cache_.clear();
    distinct_.clear();
    channels_.clear();
}

zy::Ref<model::PropertiesSet> MtlKeeper::getMaterial(Mtl* material, int objectKind, const char* nodeClass,
                                                      INode* node)
{
    // Null and multi materials give null and are never cached.
    if (!material || material->ClassID() == MULTI_CLASS_ID)
        return {};
    const Class_ID classId = material->ClassID();
    // Only regular classes are checked again; a cached deck material is returned as it is. Each
    // refusal prints its message again.
    if (auto it = cache_.find(material); it != cache_.end()) {
        // The attribute's restrictions hold for every request, not only for
        // the one that made the material: a material refused for lines must
        // stay refused after a mesh used it.
        if (isRegularClass(classId) && !allows(findMaterialAttrib(material), material, objectKind, nodeClass, node))
            return {};
        return it->second;
    }
    // Classes that are neither regular nor deck leave made empty, so the result is null.
    Made made;
    if (isRegularClass(classId))
        made = makeRegular(material, objectKind, nodeClass, node);
    else if (classId == DECK_MTL_CLASS_ID)
        made = makeDeck(material, node);
    if (!made.material)
        return {}; // refused materials are not cached: the next request tries again
    return share(material, std::move(made));
}

// Returns a reference to a function-local empty vector, so the reference stays valid for unknown
// materials.
const std::vector<int>& MtlKeeper::mapChannels(const model::PropertiesSet* material) const
{
    static const std::vector<int> none;
    auto it = channels_.find(material);
    return it == channels_.end() ? none : it->second;
}

// A linear scan over every distinct material. A match needs equal properties, equal sidedness and
// an equal map-channel list. The host material is then cached against the existing material, and
// the newly built one is dropped.
zy::Ref<model::PropertiesSet> MtlKeeper::share(Mtl* material, Made made)
{
    for (const zy::Ref<model::PropertiesSet>& existing : distinct_) {
        if (existing->equals(*made.material) && existing->singleSided() == made.material->singleSided() &&
            channels_[existing.get()] == made.channels) {
            cache_[material] = existing;
            return existing;
        }
    }
    distinct_.push_back(made.material);
    channels_[made.material.get()] = std::move(made.channels);
    cache_[material] = made.material;
    return made.material;
}

bool MtlKeeper::allows(IMaterialAttrib* attribute, Mtl* material, int objectKind, const char* nodeClass, INode* node)
{
    // A null attribute refuses the material without a message.
    if (!attribute)
        return false;
    // The node test runs first; only the first test that fails prints its message.
    if (!attribute->isNodeAllowed(nodeClass)) {
        ZYEXP_MESSAGE("Can't use material '%s' with node '%s'. Reason: wrong node id(%s).", nameOf(material).c_str(),
                      nameOf(node).c_str(), nodeClass);
        return false;
    }
    if (!attribute->isObjectAllowed(objectKind)) {
        ZYEXP_MESSAGE("Can't use material '%s' to node '%s'. Reason: node has wrong type.", nameOf(material).c_str(),
                      nameOf(node).c_str());
        return false;
    }
    return true;
}

MtlKeeper::Made MtlKeeper::makeRegular(Mtl* material, int objectKind, const char* nodeClass, INode* node)
{
    IMaterialAttrib* attribute = findMaterialAttrib(material);
    if (!attribute || !allows(attribute, material, objectKind, nodeClass, node))
        return {};
    IMaterialDesc* desc = attribute->getDesc();
    if (!desc)
        return {};
    const std::string name = nameOf(material);

    auto out = zy::makeRef<model::PropertiesSet>();
    out->setShadowFlag1(desc->shadowCaster());
    out->setShadowFlag2(desc->onlyShadowCaster());
    // Only the standard class can be two-sided; a plain-class material is always single-sided.
    const bool twoSided = material->ClassID() == DMTL_CLASS_ID && static_cast<StdMat*>(material)->GetTwoSided();
    out->setSingleSided(twoSided ? 0 : 1);
    std::string shader = desc->shaderName() ? desc->shaderName() : "";
    // A null or empty shader name is reported and replaced by "dummy".
    if (shader.empty()) {
        ZYEXP_MESSAGE("Empty material name. Material: %s.", name.c_str());
        shader = "dummy";
    }
    out->setMaterialName(shader);
    out->setName(name);
    out->setDepthBias(desc->depthBias());
    out->setDecal(desc->decal());
    out->vertexFormat().setCount(model::ChannelPosition, 4);
    out->vertexFormat().setCount(model::ChannelNormal, desc->hasNormals() ? 3 : 0);

    Made made;
    std::string textureUniforms;
    // An unknown slot name or too many coordinate channels refuses the whole material, and it is
    // not cached.
    if (!readTextures(material, *desc, *out, made.channels, textureUniforms))
        return {};
    // This comes after readTextures because that is where the normal-map slots get their
    // coordinate channels; −1 means there is none.
    if (out->texCoordChannel(model::TextureNormalMap) >= 0) {
        out->vertexFormat().setCount(model::ChannelTangent, 3);
        out->vertexFormat().setCount(model::ChannelBinormal, 3);
    }
    if (out->texCoordChannel(model::TextureDamageNormalMap) >= 0) {
        out->vertexFormat().setCount(model::ChannelDamageTangent, 3);
        out->vertexFormat().setCount(model::ChannelDamageBinormal, 3);
    }
    out->setBlending(desc->opacity());
    const char* defaults = desc->defaultUniforms();
    const char* user = desc->userUniforms();
    // The texture uniforms are appended to the default text without a separator; the user text is
    // run separately.
    readUniforms(material, std::string(defaults ? defaults : "") + textureUniforms, user ? user : "", *out);
    made.material = std::move(out);
    return made;
}

// Skips textures whose map is missing or has a map channel ≤ 0. For example, an untransformed
// diffuse on map channel 1 gives channels [1] and index 0. A tiled detail map on channel 1 then
// reuses index 0, and another untransformed map on channel 1 gives [1, 1] and index 1.
bool MtlKeeper::readTextures(Mtl* material, IMaterialDesc& desc, model::PropertiesSet& out,
                             std::vector<int>& channels, std::string& textureUniforms)
{
    const std::string name = nameOf(material);
    for (int k = 0; k < desc.textureCount(); ++k) {
        MaterialTextureSlot texture;
        desc.texture(k, texture);
        Texmap* map = findTextureMap(material, texture.mapSlotName, texture.layer);
        if (!map || map->GetMapChannel() <= 0)
            continue;
        const int slot = textureSlotByName(texture.slotName);
        if (slot < 0) {
            addMessage("Unknown texture slot name %s. Material: %s. File: %s:%d.", texture.slotName.c_str(),
                       name.c_str(), sourceUnit(__FILE__), __LINE__);
            return false;
        }
        model::TextureSlot& target = out.texture(slot);
        fillTextureSlot(target, map);
        if (!target.inUse())
            continue;
        if (const int coordinateSlot = coordinateSlotOfTexture(slot); coordinateSlot >= 0) {
            // A texture with its own transform reuses the coordinates of its
            // channel; an untransformed one gets a channel of its own.
            const int mapChannel = map->GetMapChannel();
            auto found = std::find(channels.begin(), channels.end(), mapChannel);
            if (found == channels.end() || isIdentityMatrix(target.matrix())) {
                // The check comes before the push, so the list never holds more than
                // kMaxMapChannels entries.
                if (int(channels.size()) >= kMaxMapChannels) {
                    ZYEXP_MESSAGE("Too much texture coordinates channels in material: %s. The maximal number of "
                                  "texture coordinates channels is %d.",
                                  name.c_str(), kMaxMapChannels);
                    return false;
                }
                channels.push_back(mapChannel);
                out.setTexCoordChannel(coordinateSlot, int32_t(channels.size() - 1));
            } else {
                out.setTexCoordChannel(coordinateSlot, int32_t(found - channels.begin()));
            }
        }
        // Only textures whose slot is in use add their uniform text, whether or not they have a
        // coordinate slot.
        textureUniforms += texture.uniforms;
    }
    // Texture-coordinate channels are contiguous from ChannelTexCoord0 and have two components
    // each.
    for (size_t j = 0; j < channels.size(); ++j)
        out.vertexFormat().setCount(model::ChannelTexCoord0 + int(j), 2);
    return true;
}

} // namespace zyexp
