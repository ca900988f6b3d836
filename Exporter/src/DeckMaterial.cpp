// The deck material: a fixed engine material whose textures are bitmap
// parameters of the host material itself (no material attribute).
#include "MtlKeeper.h"
#include "MtlKeeperHelpers.h"
#include "Util.h"

namespace zyexp {
namespace {

// Bitmap parameters in the order of the texture slots 0 to 7 they fill.
constexpr const char* kDeckBitmaps[] = {"BaseColorTiledMap", "NormalTiledMap", "RoughnessMetallicTiledMap",
                                        "BaseColorMap",      "RoughnessMetallicMap", "RainMaskMap",
                                        "DamageMask",        "DamageMap"};

// Texture-coordinate channel of each coordinate slot: the tiled maps read
// host map channel 1, the others channel 2.
constexpr int kDeckCoordinateChannels[model::PropertiesSet::kCoordinateSlotCount] = {0,  0, 0, 1,  1,  -1, 1,
                                                                                     1, -1, -1, -1, -1, -1};

// The parameter of block pb whose local name is name; -1 when there is none.
int findParameter(IParamBlock2* pb, const MSTR& name)
{
    for (int i = 0; i < pb->NumParams(); ++i)
        if (pb->GetLocalName(pb->IndextoID(i)) == name)
            return pb->IndextoID(i);
    return -1;
}

} // namespace

MtlKeeper::Made MtlKeeper::makeDeck(Mtl* material, INode* node)
{
    const std::string name = ToUTF8(material->GetName());
    const std::string nodeName = node ? ToUTF8(node->GetName()) : std::string();
    IParamBlock2* pb = material->NumParamBlocks() > 0 ? material->GetParamBlock(0) : nullptr;
    if (!pb) {
        addMessage("Deck material is empty. Material: '%s', node '%s'. File: %s:%d.", name.c_str(), nodeName.c_str(),
                   sourceUnit(__FILE__), __LINE__);
        return {};
    }
    auto out = zy::makeRef<model::PropertiesSet>();
    out->setMaterialName("deck_material");
    out->setName(name);
    for (int slot = 0; slot < int(std::size(kDeckBitmaps)); ++slot) {
        const char* parameter = kDeckBitmaps[slot];
        const int id = findParameter(pb, FromUTF8(parameter));
        if (id < 0) {
            addMessage("Deck material misses '%s'. Material: '%s', node '%s'. File: %s:%d.", parameter, name.c_str(),
                       nodeName.c_str(), sourceUnit(__FILE__), __LINE__);
            return {};
        }
        PBBitmap* bitmap = pb->GetBitmap(ParamID(id), time_);
        if (!bitmap) {
            addMessage("'%s' is not set. Material: '%s', node '%s'. File: %s:%d.", parameter, name.c_str(),
                       nodeName.c_str(), sourceUnit(__FILE__), __LINE__);
            return {};
        }
        std::string texture = textureBaseName(bitmap->bi.Name());
        if (texture.empty()) {
            addMessage("'%s' is not set as bitmap. Material: '%s', node '%s'. File: %s:%d.", parameter, name.c_str(),
                       nodeName.c_str(), sourceUnit(__FILE__), __LINE__);
            return {};
        }
        out->texture(slot).setName(std::move(texture));
    }
    model::VertexFormat& format = out->vertexFormat();
    format.setCount(model::ChannelPosition, 4);
    format.setCount(model::ChannelNormal, 3);
    format.setCount(model::ChannelTangent, 3);
    format.setCount(model::ChannelBinormal, 3);
    format.setCount(model::ChannelTexCoord0, 2);
    format.setCount(model::ChannelTexCoord0 + 1, 2);
    for (int k = 0; k < model::PropertiesSet::kCoordinateSlotCount; ++k)
        out->setTexCoordChannel(k, kDeckCoordinateChannels[k]);
    return Made{std::move(out), {1, 2}};
}

} // namespace zyexp
