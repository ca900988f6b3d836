// Lights: point lights as omni lights, spot lights as free spots (the host's
// spot shines along its local -Z; the asset's direction and position become the
// node's object offset). Other kinds, and cameras, are left out with a word.
#include <algorithm>
#include <cmath>

#include "mem/Factories.h"
#include "zyimport/Axes.h"
#include "zyimport/BuildContext.h"

namespace zyimport {

namespace {

constexpr float kRadToDeg = 57.29577951308232f;

// A rotation taking the host's -Z onto direction, with its Y as near up as can be.
Quat Facing(Point3 direction, Point3 up) {
    const Point3 z = -Normalize(direction);
    Point3 y = up - z * DotProd(up, z);
    if (Length(y) < 1e-6f) {
        // Up along the direction: any perpendicular will do.
        y = std::fabs(z.x) < 0.9f ? Point3(1, 0, 0) : Point3(0, 1, 0);
        y = y - z * DotProd(y, z);
    }
    y = Normalize(y);
    const Point3 x = CrossProd(y, z);
    return Quat(Matrix3(x, y, z, Point3(0, 0, 0)));
}

// A colour whose components may exceed 1 (an intensity folded in) as a colour
// and a multiplier.
void SetColour(GenLight& light, aiColor3D c) {
    c = aiColor3D(std::max(Finite(c.r), 0.f), std::max(Finite(c.g), 0.f), std::max(Finite(c.b), 0.f));
    const float peak = std::max({c.r, c.g, c.b});
    const float multiplier = peak > 1.f ? peak : 1.f;
    light.SetRGBColor(0, Point3(c.r, c.g, c.b) / multiplier);
    light.SetIntensity(0, multiplier);
}

void BuildLight(BuildContext& ctx, const aiLight& source) {
    const std::string name = Str(source.mName);
    const bool spot = source.mType == aiLightSource_SPOT;
    if (source.mType != aiLightSource_POINT && !spot) {
        ctx.Warn(name, "only point and spot lights are imported; this light is left out");
        return;
    }
    INode* node = ctx.NodeNamed(source.mName);
    if (!node) {
        ctx.Warn(name, "the light has no node of its name and is left out");
        return;
    }
    if (node->GetObjectRef()) {
        // The node already shows a mesh: the light hangs below it.
        ctx.Warn(name, "the node holds a mesh as well; the light becomes its child \"" + name + " light\"");
        node = ctx.host.CreateNode(FromUTF8(name + " light"), nullptr, node);
    }
    GenLight* light = NewStandardLight(spot ? FSPOT_LIGHT_CLASS_ID : OMNI_LIGHT_CLASS_ID);
    node->SetObjectRef(light);
    SetColour(*light, source.mColorDiffuse);
    if (spot) {
        const float falloff = std::clamp(Finite(source.mAngleOuterCone, 0.8f) * kRadToDeg, 1.f, 179.f);
        light->SetFallsize(0, falloff);
        light->SetHotspot(0, std::clamp(Finite(source.mAngleInnerCone, 0.f) * kRadToDeg, 0.5f, falloff));
        if (source.mDirection.SquareLength() > 0 && std::isfinite(source.mDirection.SquareLength()) &&
            std::isfinite(source.mUp.SquareLength()))
            node->SetObjOffsetRot(Facing(HostPoint(source.mDirection), HostPoint(source.mUp)));
    }
    if (std::isfinite(source.mPosition.SquareLength())) node->SetObjOffsetPos(HostPoint(source.mPosition));
    if (source.mAttenuationLinear != 0 || source.mAttenuationQuadratic != 0)
        ctx.Warn(name, "the fall of light with distance is not carried over (host lights use ranges)");
}

} // namespace

void BuildLights(BuildContext& ctx) {
    for (unsigned i = 0; i < ctx.scene.mNumLights; ++i)
        if (ctx.scene.mLights[i]) BuildLight(ctx, *ctx.scene.mLights[i]);
    for (unsigned i = 0; i < ctx.scene.mNumCameras; ++i)
        if (ctx.scene.mCameras[i]) ctx.Note("camera \"" + Str(ctx.scene.mCameras[i]->mName) + "\" is not imported");
}

} // namespace zyimport
