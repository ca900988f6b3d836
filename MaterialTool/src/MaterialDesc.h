#pragma once
// One engine material as the catalogue describes it (MaterialDesc), and the
// attribute's copy of it with the artist's own uniform text (MaterialDescExt).
// Both are read by the exporter through IMaterialDesc; all text is UTF-8.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "shared/IMaterialDesc.h"

// Opacity codes of a description.
enum MaterialOpacity : std::int32_t {
    kOpacityNone = 0,
    kOpacityBlend = 1,     // "blend"
    kOpacityAlphaTest = 2, // "alpha_test"
    kOpacitySumBlend = 3,  // "sum_blend"
};

// True for the four codes above; no other value may reach the model.
inline bool isOpacityCode(std::int64_t code) { return code >= kOpacityNone && code <= kOpacitySumBlend; }

// Object kinds of the allowed-objects set.
enum MaterialObjectKind : std::int32_t { kObjectMesh = 0, kObjectSpline = 1, kObjectLine = 2 };

class MaterialDesc : public IMaterialDesc {
public:
    // The catalogue fields, public because the catalogue reader fills them and the
    // editors copy them; the defaults are those of a new description.
    bool shadowCasterFlag = true;
    bool onlyShadowCasterFlag = false;
    bool depthBiasFlag = false;
    std::uint8_t decalOrder = 0; // 0 ... 8; set per attribute, never by the catalogue
    std::string materialName;
    std::string shader;
    std::string uniforms;     // "name=value;\r\n" lines
    std::string userDefines;  // name = "value"; entries
    std::vector<MaterialTextureSlot> textures;
    bool normals = true;
    std::int32_t opacityCode = kOpacityNone;
    std::set<std::string> allowedNodes;    // empty: any node class
    std::set<std::int32_t> allowedObjects; // empty: any object kind

    // ---- IMaterialDesc ----
    const char* name() override { return materialName.c_str(); }
    const char* shaderName() override { return shader.c_str(); }
    bool depthBias() override { return depthBiasFlag; }
    void setDepthBias(bool on) override { depthBiasFlag = on; }
    std::uint8_t decal() override { return decalOrder; }
    void setDecal(int value) override { decalOrder = std::uint8_t(value & 0xff); }
    const char* defaultUniforms() override { return uniforms.c_str(); }
    // A plain description has no user uniforms.
    void setUserUniforms(const char*) override {}
    const char* userUniforms() override { return ""; }
    const char* defaultUserDefines() override { return userDefines.c_str(); }
    int textureCount() override { return int(textures.size()); }
    void texture(int index, MaterialTextureSlot& out) override;
    bool hasNormals() override { return normals; }
    // A plain description keeps the catalogue's opacity.
    void setOpacity(std::int32_t) override {}
    std::int32_t opacity() override { return opacityCode; }
    void setShadowCaster(bool on) override { shadowCasterFlag = on; }
    bool shadowCaster() override { return shadowCasterFlag; }
    void setOnlyShadowCaster(bool on) override { onlyShadowCasterFlag = on; }
    bool onlyShadowCaster() override { return onlyShadowCasterFlag; }

    bool allowsNode(const char* nodeClass) const;
    bool allowsObject(int objectKind) const;
};

// The attribute's description: a catalogue copy plus the artist's uniform text.
// Its opacity can be set, but only to one of the four codes.
class MaterialDescExt : public MaterialDesc {
public:
    std::string userText;

    void setUserUniforms(const char* text) override { userText = text ? text : ""; }
    const char* userUniforms() override { return userText.c_str(); }
    // Codes outside 0 ... 3 are refused: the description keeps its opacity.
    void setOpacity(std::int32_t code) override {
        if (isOpacityCode(code)) opacityCode = code;
    }

    // Takes every catalogue field of desc (the decal order is reset with it) and
    // keeps the user uniforms.
    void assignCatalogue(const MaterialDesc& desc) { static_cast<MaterialDesc&>(*this) = desc; }
};
