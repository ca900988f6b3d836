// Materials: one standard material per asset material, named as in the asset,
// with its colours and its textures as bitmaps on the matching map slots (UV
// set, tiling and UV transform kept), then the material tool's attribute with
// the catalogue material the rules choose.
#include <cmath>
#include <set>

#include "mem/Factories.h"
#include "mem/ScriptRuntime.h"
#include "scene/SceneBuilder.h"
#include "zyimport/BuildContext.h"
#include "zyimport/MaterialRules.h"

namespace zyimport {

namespace {

// The standard material's map slots (in the host's slot order) and the asset
// texture kinds each takes, the first present winning.
struct SlotRule {
    int slot;
    const char* what;
    std::vector<aiTextureType> kinds;
};
const std::vector<SlotRule>& SlotRules() {
    static const std::vector<SlotRule> rules = {
        {1, "base colour", {aiTextureType_BASE_COLOR, aiTextureType_DIFFUSE}},
        {8, "normal", {aiTextureType_NORMALS, aiTextureType_NORMAL_CAMERA, aiTextureType_HEIGHT}},
        {4, "metallic-roughness", {aiTextureType_UNKNOWN, aiTextureType_DIFFUSE_ROUGHNESS, aiTextureType_METALNESS}},
        {0, "occlusion", {aiTextureType_AMBIENT_OCCLUSION, aiTextureType_LIGHTMAP, aiTextureType_AMBIENT}},
        {5, "emissive", {aiTextureType_EMISSIVE, aiTextureType_EMISSION_COLOR}},
        {6, "opacity", {aiTextureType_OPACITY}},
        {2, "specular", {aiTextureType_SPECULAR}},
    };
    return rules;
}

Color ColorOf(const aiMaterial& m, const char* key, unsigned type, unsigned index, const Color& fallback) {
    aiColor4D c;
    if (m.Get(key, type, index, c) != AI_SUCCESS) return fallback;
    return Color(Finite(c.r), Finite(c.g), Finite(c.b));
}

int Tiling(aiTextureMapMode mode, int wrap, int mirror) {
    return mode == aiTextureMapMode_Mirror ? mirror : mode == aiTextureMapMode_Clamp || mode == aiTextureMapMode_Decal ? 0 : wrap;
}

// The asset's UV transform as Assimp applies it: uv' = c + R(S (uv + T - c))
// (c the centre (0.5, 0.5), R the rotation, S the scale, T the translation). The
// host turns about the centre, then scales, then offsets: uv' = c + S R (uv - c) +
// offset. With equal scales along u and v (or no rotation) S and R commute, and
// the offset R(S T) makes the two the same. Unequal scales with a rotation do not
// commute: that pair keeps its values, applied in the host's order, and is reported.
void SetUVTransform(BuildContext& ctx, const std::string& material, StdUVGen& uv, const aiUVTransform& t) {
    const float c = std::cos(t.mRotation), s = std::sin(t.mRotation);
    const float x = t.mScaling.x * t.mTranslation.x, y = t.mScaling.y * t.mTranslation.y;
    uv.SetUScl(t.mScaling.x, 0);
    uv.SetVScl(t.mScaling.y, 0);
    uv.SetAng(t.mRotation, 0);
    uv.SetUOffs(c * x - s * y, 0);
    uv.SetVOffs(s * x + c * y, 0);
    if (t.mRotation != 0 && std::fabs(t.mScaling.x - t.mScaling.y) > 1e-6f)
        ctx.Warn(material, "a texture turned and scaled unequally along u and v keeps its scale and angle, "
                           "applied in the host's order (turn, then scale)");
}

BitmapTex* Bitmap(BuildContext& ctx, const aiMaterial& source, const std::string& material, aiTextureType kind) {
    aiString path;
    unsigned uvIndex = 0;
    aiTextureMapMode modes[2] = {aiTextureMapMode_Wrap, aiTextureMapMode_Wrap};
    if (source.GetTexture(kind, 0, &path, nullptr, &uvIndex, nullptr, nullptr, modes) != AI_SUCCESS) return nullptr;
    const std::string file = Str(path);
    if (!file.empty() && file[0] == '*') {
        ctx.Warn(material, "texture " + file + " is embedded in the asset; a bitmap needs a file, so it is left out");
        return nullptr;
    }
    unsigned channel = uvIndex;
    source.Get(AI_MATKEY_UVWSRC(kind, 0), channel);
    BitmapTex* bitmap = NewBitmapTex();
    bitmap->SetMapName(FromUTF8(file).c_str());
    bitmap->SetName(FromUTF8(file));
    StdUVGen* uv = bitmap->GetUVGen();
    uv->SetMapChannel(int(std::min(channel, 98u)) + 1);
    uv->SetTextureTiling(Tiling(modes[0], U_WRAP, U_MIRROR) | Tiling(modes[1], V_WRAP, V_MIRROR));
    aiUVTransform transform;
    if (source.Get(AI_MATKEY_UVTRANSFORM(kind, 0), transform) == AI_SUCCESS) {
        transform.mScaling = aiVector2D(Finite(transform.mScaling.x, 1), Finite(transform.mScaling.y, 1));
        transform.mTranslation = aiVector2D(Finite(transform.mTranslation.x), Finite(transform.mTranslation.y));
        transform.mRotation = Finite(transform.mRotation);
        SetUVTransform(ctx, material, *uv, transform);
    }
    return bitmap;
}

void AddTextures(BuildContext& ctx, const aiMaterial& source, const std::string& name, StdMat2& m) {
    std::set<aiTextureType> used;
    for (const SlotRule& rule : SlotRules())
        for (aiTextureType kind : rule.kinds) {
            aiString taken;
            if (source.GetTexture(kind, 0, &taken) != AI_SUCCESS) continue;
            if (BitmapTex* b = Bitmap(ctx, source, name, kind)) {
                m.SetSubTexmap(rule.slot, b);
                m.EnableMap(rule.slot, TRUE);
            }
            // Formats list one texture under several kinds (glTF's base colour
            // is its diffuse texture too): those are carried with it.
            for (aiTextureType other : rule.kinds) {
                aiString file;
                if (source.GetTexture(other, 0, &file) == AI_SUCCESS && file == taken) used.insert(other);
            }
            break;
        }
    for (int kind = aiTextureType_DIFFUSE; kind <= aiTextureType_TRANSMISSION; ++kind) {
        const unsigned count = source.GetTextureCount(aiTextureType(kind));
        const unsigned kept = used.count(aiTextureType(kind)) ? 1 : 0;
        if (count > kept)
            ctx.Warn(name, std::to_string(count - kept) + " texture(s) of kind \"" +
                               aiTextureTypeToString(aiTextureType(kind)) + "\" have no map slot and are left out");
    }
}

StdMat2* BuildMaterial(BuildContext& ctx, const aiMaterial& source) {
    const std::string name = Str(source.GetName());
    StdMat2* m = zyscene::SceneBuilder(ctx.host).StandardMaterial(name);
    const Color base = ColorOf(source, AI_MATKEY_BASE_COLOR, ColorOf(source, AI_MATKEY_COLOR_DIFFUSE, Color(0.5f, 0.5f, 0.5f)));
    m->SetDiffuse(base, 0);
    m->SetAmbient(ColorOf(source, AI_MATKEY_COLOR_AMBIENT, base), 0);
    m->SetSpecular(ColorOf(source, AI_MATKEY_COLOR_SPECULAR, Color(0.9f, 0.9f, 0.9f)), 0);
    int twoSided = 0;
    if (source.Get(AI_MATKEY_TWOSIDED, twoSided) == AI_SUCCESS) m->SetTwoSided(twoSided != 0);
    AddTextures(ctx, source, name, *m);
    return m;
}

// The material tool's attribute with the catalogue material, through its script
// function as a script would set it; answers whether the catalogue had the name.
bool SetCatalogueMaterial(Mtl* m, const std::string& catalogueName) {
    try {
        Value* answer = CallPrimitive(_M("IsMaterial"), {MAXMaterial::intern(m), new String(FromUTF8(catalogueName))});
        const bool set = answer && answer->to_int() == 1;
        CollectScriptGarbage();
        return set;
    } catch (const std::exception&) {
        CollectScriptGarbage();
        return false;
    }
}

void AttachEngineMaterials(BuildContext& ctx) {
    const MaterialRules rules =
        ctx.options.materialRules.empty() ? MaterialRules() : MaterialRules::Load(ctx.options.materialRules);
    if (!GetPrimitiveRegistry().Find(_M("IsMaterial"))) {
        if (!ctx.materials.empty())
            ctx.Warn(ctx.file, "the material tool is not loaded, so no material gets an engine material (the exporter "
                               "leaves out meshes without one)");
        return;
    }
    for (Mtl* m : ctx.materials) {
        if (!m) continue;
        const std::string name = ToUTF8(m->GetName());
        const std::string& catalogueName = rules.CatalogueName(name);
        if (!SetCatalogueMaterial(m, catalogueName))
            ctx.Warn(name, "the material catalogue has no material \"" + catalogueName + "\"");
    }
}

} // namespace

void BuildMaterials(BuildContext& ctx) {
    ctx.materials.assign(ctx.scene.mNumMaterials, nullptr);
    for (unsigned i = 0; i < ctx.scene.mNumMaterials; ++i)
        if (ctx.scene.mMaterials[i]) ctx.materials[i] = BuildMaterial(ctx, *ctx.scene.mMaterials[i]);
    AttachEngineMaterials(ctx);
}

} // namespace zyimport
