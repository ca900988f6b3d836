/*
 * Lets exporter tests build a material attribute whose whole state is public fields, set directly
 * by the test and read back by the exporter through the interface calls. Every description getter
 * returns its field unchanged, and every setter overwrites one. AttachTestAttrib must be used on a
 * material before the material is assigned or exported, so the exporter finds the attribute in its
 * custom-attribute container.
 */
#pragma once
// A stand-in for the material tool's attribute in exporter tests: it carries a
// plain engine-material description and answers the attribute interface the
// exporter reads. (The real attribute lives in another plug-in the exporter
// never links.)
#include <set>
#include <string>
#include <vector>

#include "maxsdk/Max.h"
#include "shared/IMaterialAttrib.h"

namespace zytest {

// Defaults: name "test", shader "shader", normals on and shadow caster on, with every other flag
// and number zero or false.
struct TestMaterialDesc : IMaterialDesc {
    std::string nameText = "test";
    std::string shader = "shader";
    bool bias = false;
    std::uint8_t decalOrder = 0;
    std::string defaults;
    std::string user;
    std::string userDefines;
    std::vector<MaterialTextureSlot> textures;
    bool normals = true;
    std::int32_t opacityCode = 0;
    bool caster = true;
    bool onlyCaster = false;

    // The returned pointers come from the string fields, so they stay valid only until that field
    // is reassigned.
    const char* name() override { return nameText.c_str(); }
    const char* shaderName() override { return shader.c_str(); }
    bool depthBias() override { return bias; }
    void setDepthBias(bool on) override { bias = on; }
    std::uint8_t decal() override { return decalOrder; }
    // The int is narrowed to uint8_t modulo 256, so 300 is stored as 44.
    void setDecal(int value) override { decalOrder = std::uint8_t(value); }
    const char* defaultUniforms() override { return defaults.c_str(); }
    void setUserUniforms(const char* text) override { user = text; }
    const char* userUniforms() override { return user.c_str(); }
    const char* defaultUserDefines() override { return userDefines.c_str(); }
    int textureCount() override { return int(textures.size()); }
    // at() throws std::out_of_range for an index outside 0..textureCount()-1.
    void texture(int index, MaterialTextureSlot& out) override { out = textures.at(size_t(index)); }
    bool hasNormals() override { return normals; }
    void setOpacity(std::int32_t opacity) override { opacityCode = opacity; }
    std::int32_t opacity() override { return opacityCode; }
    void setShadowCaster(bool on) override { caster = on; }
    bool shadowCaster() override { return caster; }
    void setOnlyShadowCaster(bool on) override { onlyCaster = on; }
    bool onlyShadowCaster() override { return onlyCaster; }
};

class TestMaterialAttrib : public IMaterialAttrib {
public:
    Class_ID ClassID() override { return MATERIAL_ATTRIB_CLASS_ID; }
    IMaterialDesc* getDesc() override { return &desc; }
    bool isNodeAllowed(const char* nodeClass) override
    {
        // An empty set allows every node class; once one name is added, only the listed names
        // pass.
        return allowedNodes.empty() || allowedNodes.count(nodeClass) > 0;
    }
    bool isObjectAllowed(int objectKind) override
    {
        return allowedObjects.empty() || allowedObjects.count(objectKind) > 0;
    }
    IMaterialDesc* getDescExt() override { return &desc; }

    TestMaterialDesc desc;
    std::set<std::string> allowedNodes;
    std::set<int> allowedObjects;
};

// Attaches a new test attribute to the material and returns it (the material's
// container keeps it).
inline TestMaterialAttrib* AttachTestAttrib(Animatable* material)
{
    // A container is allocated only when absent, so attributes already on the material are kept.
    if (!material->GetCustAttribContainer())
        material->AllocCustAttribContainer();
    auto* attribute = new TestMaterialAttrib();
    material->GetCustAttribContainer()->AppendCustAttrib(attribute);
    return attribute;
}

} // namespace zytest
