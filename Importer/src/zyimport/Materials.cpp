// Materials: one standard material per asset material, named as in the asset,
// with its colours.
#include "scene/SceneBuilder.h"
#include "zyimport/BuildContext.h"

namespace zyimport {

namespace {

Color ColorOf(const aiMaterial& m, const char* key, unsigned type, unsigned index, const Color& fallback) {
    aiColor4D c;
    if (m.Get(key, type, index, c) != AI_SUCCESS) return fallback;
    return Color(c.r, c.g, c.b);
}

StdMat2* BuildMaterial(BuildContext& ctx, const aiMaterial& source) {
    StdMat2* m = zyscene::SceneBuilder(ctx.host).StandardMaterial(Str(source.GetName()));
    const Color base = ColorOf(source, AI_MATKEY_BASE_COLOR, ColorOf(source, AI_MATKEY_COLOR_DIFFUSE, Color(0.5f, 0.5f, 0.5f)));
    m->SetDiffuse(base, 0);
    m->SetAmbient(ColorOf(source, AI_MATKEY_COLOR_AMBIENT, base), 0);
    m->SetSpecular(ColorOf(source, AI_MATKEY_COLOR_SPECULAR, Color(0.9f, 0.9f, 0.9f)), 0);
    int twoSided = 0;
    if (source.Get(AI_MATKEY_TWOSIDED, twoSided) == AI_SUCCESS) m->SetTwoSided(twoSided != 0);
    return m;
}

} // namespace

void BuildMaterials(BuildContext& ctx) {
    ctx.materials.assign(ctx.scene.mNumMaterials, nullptr);
    for (unsigned i = 0; i < ctx.scene.mNumMaterials; ++i)
        if (ctx.scene.mMaterials[i]) ctx.materials[i] = BuildMaterial(ctx, *ctx.scene.mMaterials[i]);
}

} // namespace zyimport
