/*
 * Turns uniform-text functions into uniform values read from the host material. handle() matches
 * the first word of a value list against kFunctions and sends the entry to one of three readers:
 * shader parameters of the standard material, map amounts, or the U/V offsets of a layer of the
 * diffuse map. Each reader first looks for an argument-keyed controller that has a keyed argument
 * and, if there is one, returns an animated property; otherwise it reads the value at time 0 and
 * returns a static one. handle() then appends the result to the static or the animated list of the
 * text being evaluated. addMaxHandler registers a maker that builds one handler per evaluated
 * text.
 */
#include "MtlHandlers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <vector>

#include "ArgParameters.h"
#include "MtlKeeper.h"
#include "MtlKeeperHelpers.h"
#include "Property.h"
#include "Util.h"
#include "shared/IArgLinkCtrl.h"
#include "zy/ExtException.h"

namespace zyexp {

namespace {

// Selects which of shaderParameter, mapAmount or uvOffset handles a function.
enum class Source { Shader, MapAmount, UvOffset };

struct Function {
    const char* name;
    Source source;
    const MCHAR* parameter; // shader parameter or map name
    // For MapAmount this is the tab index passed to GetValue for "mapAmounts"; for UvOffset it is
    // the layer passed to findTextureMap (diffuse 0, decal 1, ambient occlusion 2). Shader entries
    // ignore it.
    int entry;              // map-amount table entry, or diffuse map layer
};

// In the order they are matched.
constexpr std::array<Function, 19> kFunctions{{
    {"AMBIENT_COLOR", Source::Shader, _M("Ambient Color"), 0},
    {"DIFFUSE_COLOR", Source::Shader, _M("Diffuse Color"), 0},
    {"SPECULAR_LEVEL", Source::Shader, _M("Specular Level"), 0},
    {"GLOSSINESS", Source::Shader, _M("Glossiness"), 0},
    {"SELF_ILLUMINATION_COLOR", Source::Shader, _M("Self-Illum Color"), 0},
    {"DIFFUSE_COLOR_AMOUNT", Source::MapAmount, _M("Diffuse Color"), 1},
    {"SPECULAR_COLOR_AMOUNT", Source::MapAmount, _M("Specular Color"), 2},
    {"SPECULAR_LEVEL_AMOUNT", Source::MapAmount, _M("Specular Level"), 3},
    {"GLOSSINESS_AMOUNT", Source::MapAmount, _M("Glossiness"), 4},
    {"SELF_ILLUMINATION_AMOUNT", Source::MapAmount, _M("Self-Illumination"), 5},
    {"OPACITY_AMOUNT", Source::MapAmount, _M("Opacity"), 6},
    {"FILTER_COLOR_AMOUMT", Source::MapAmount, _M("Filter Color"), 7},
    {"BUMP_AMOUNT", Source::MapAmount, _M("Bump"), 8},
    {"REFLECTION_AMOUNT", Source::MapAmount, _M("Reflection"), 9},
    {"REFRACTION_AMOUNT", Source::MapAmount, _M("Refraction"), 10},
    {"DISPLACEMENT_AMOUNT", Source::MapAmount, _M("Displacement"), 11},
    {"DECAL_UV_OFFSET", Source::UvOffset, nullptr, 1},
    {"DIFFUSE_UV_OFFSET", Source::UvOffset, nullptr, 0},
    {"AMBIENT_OCCLUSION_UV_OFFSET", Source::UvOffset, nullptr, 2},
}};

// Specular level and glossiness are never written as 0.
constexpr float kSmallestShine = 1e-6f;
// Values below kSmallestShine are replaced by this floor; for example, a glossiness of 0 is
// written as 1e-4.
constexpr float kShineFloor = 1e-4f;
// Per-component tolerance that sameOffset uses to treat two UV offsets as equal.
constexpr float kSameOffset = 1e-6f;

// Compares only the first word, as a whole string, with each name in turn. An empty list, or a
// first word that matches no name, gives null, and then canHandle refuses the value.
const Function* findFunction(const lu::ValueList& values)
{
    if (values.empty())
        return nullptr;
    for (const Function& f : kFunctions)
        if (values.front() == f.name)
            return &f;
    return nullptr;
}

// The sub-animatable of owner named name; found tells a missing name from a
// parameter without controller (a null sub-animatable).
Animatable* subAnim(Animatable* owner, const MCHAR* name, bool& found)
{
    // found is reset on every call, so a caller that chains lookups sees only the result of the
    // last one.
    found = false;
    // A null owner gives null with found false. Nested calls such as subAnim(subAnim(...)) can
    // therefore pass through a missing level without a check.
    if (!owner)
        return nullptr;
    for (int i = 0; i < owner->NumSubs(); ++i)
        if (owner->SubAnimName(i) == name) {
            found = true;
            return owner->SubAnim(i);
        }
    return nullptr;
}

// Tolerates null, so a parameter that has no sub-animatable just gives no controller.
Control* controllerOf(Animatable* a) { return a ? static_cast<Control*>(a->GetInterface(I_CONTROL)) : nullptr; }

// The argument-keyed controller of that kind with a keyed argument, or null.
IArgLinkCtrl* keyedArgument(Control* controller, Class_ID kind)
{
    // All three must hold: an argument link controller exists, the controller's class is the
    // requested kind, and that controller has a keyed argument. Otherwise the caller falls back to
    // the static value.
    IArgLinkCtrl* arg = GetArgLinkCtrl(controller);
    return arg && controller->ClassID() == kind && hasKeyedArgument(arg) ? arg : nullptr;
}

zy::Ref<model::BaseProperty> vec3(const zy::string& name, const Color& c)
{
    return zy::makeRef<model::Property<osg::Vec3f>>(name, osg::Vec3f{c.r, c.g, c.b});
}

zy::Ref<model::BaseProperty> shine(const zy::string& name, float value)
{
    // Applies the same floor to specular level and glossiness, whether they come from the shader
    // or from elsewhere.
    return zy::makeRef<model::Property<float>>(name, value < kSmallestShine ? kShineFloor : value);
}

// Walks Shader Basic Parameters -> Parameters -> the function's parameter and throws when a name
// is missing. An intermediate level that is found but null makes the next lookup fail, so it
// throws as well. A null final level is accepted: it has no controller, so the static path is
// taken.
zy::Ref<model::BaseProperty> shaderParameter(Mtl* material, const Function& f, const zy::string& uniform)
{
    const zy::string materialName = ToUTF8(material->GetName());
    Animatable* step = material;
    bool found = false;
    for (const MCHAR* name : {_M("Shader Basic Parameters"), _M("Parameters"), f.parameter}) {
        step = subAnim(step, name, found);
        if (!found)
            ZY_THROWF("Can't get parameter Shader Basic Parameters->%s.", ToUTF8(f.parameter).c_str());
    }
    // The three *_COLOR functions use the point3 controller kind and a Vec3 value; SPECULAR_LEVEL
    // and GLOSSINESS use the float kind.
    const bool colour = std::string_view(f.name).find("COLOR") != std::string_view::npos;
    if (IArgLinkCtrl* arg = keyedArgument(controllerOf(step), colour ? ARGLINK_POINT3_CLASS_ID : ARGLINK_FLOAT_CLASS_ID))
        return colour ? argAnimatedVec3(arg, uniform, materialName) : argAnimatedFloat(arg, uniform, materialName);

    // Static values need a material of the standard class. Ambient and diffuse are read from it
    // directly; the rest come from its shader. On any other class every static case reaches the
    // "Can't get shader" error.
    const bool standard = material->ClassID() == DMTL_CLASS_ID;
    auto* stdMat = standard ? static_cast<StdMat2*>(material) : nullptr;
    const std::string_view name = f.name;
    if (name == "AMBIENT_COLOR" && stdMat)
        return vec3(uniform, stdMat->GetAmbient(0));
    if (name == "DIFFUSE_COLOR" && stdMat)
        return vec3(uniform, stdMat->GetDiffuse(0));
    Shader* shader = stdMat ? stdMat->GetShader() : nullptr;
    if (!shader)
        ZY_THROWF("Can't get shader from material '%s'.", materialName.c_str());
    if (name == "SPECULAR_LEVEL")
        return shine(uniform, shader->GetSpecularLevel(0));
    if (name == "GLOSSINESS")
        return shine(uniform, shader->GetGlossiness(0));
    // Only SELF_ILLUMINATION_COLOR is left of the Shader functions that handle() sends here.
    return vec3(uniform, shader->GetSelfIllumColor(0));
}

zy::Ref<model::BaseProperty> mapAmount(Mtl* material, const Function& f, const zy::string& uniform)
{
    bool found = false;
    Animatable* maps = subAnim(material, _M("Maps"), found);
    const MSTR amountName = MSTR(f.parameter) + _M(" Amount");
    // found is overwritten here, and the code does not read it afterwards.
    Animatable* amount = maps ? subAnim(maps, amountName.c_str(), found) : nullptr;
    if (IArgLinkCtrl* arg = keyedArgument(controllerOf(amount), ARGLINK_FLOAT_CLASS_ID))
        return argAnimatedFloat(arg, uniform, ToUTF8(material->GetName()));

    for (int b = 0; b < material->NumParamBlocks(); ++b) {
        IParamBlock2* block = material->GetParamBlock(b);
        if (!block || !block->GetDesc() || block->GetDesc()->int_name != _M("maps"))
            continue;
        for (int p = 0; p < block->NumParams(); ++p) {
            const ParamID id = block->IndextoID(p);
            const ParamDef* def = block->GetDesc()->GetParamDefByID(id);
            if (!def || def->int_name != _M("mapAmounts"))
                continue;
            float value = 0;
            Interval valid = FOREVER;
            if (!block->GetValue(id, 0, value, valid, f.entry))
                return nullptr;
            return zy::makeRef<model::Property<float>>(uniform, value);
        }
        return nullptr;
    }
    return nullptr;
}

// The value at t of a track of keys sorted by time, clamped to its ends.
float valueAt(const std::vector<model::Key<float>>& keys, double t)
{
    // Blends linearly between the two keys that findKeySpan picks: lo·(1−w) + hi·w, computed in
    // double. For example, 1 and 3 with w = 0.25 give 1.5. The track must not be empty.
    const model::KeySpan span = model::findKeySpan(keys, t);
    return float(double(keys[span.lo].value) * (1.0 - span.weight) + double(keys[span.hi].value) * span.weight);
}

bool sameOffset(const osg::Vec2f& a, const osg::Vec2f& b)
{
    // Both components must be within kSameOffset.
    return std::fabs(a[0] - b[0]) <= kSameOffset && std::fabs(a[1] - b[1]) <= kSameOffset;
}

// Runs of equal consecutive keys shrink to their first and last key; a run
// that reaches the end to its first.
std::vector<model::Key<osg::Vec2f>> withoutRepeats(const std::vector<model::Key<osg::Vec2f>>& keys)
{
    // Each run is measured against its first key, not against the previous key. For values A A A B
    // B the result is A(0) A(2) B(3): the last B is dropped because its run reaches the end. Runs
    // are found in the vector's current order, not by time.
    std::vector<model::Key<osg::Vec2f>> out;
    for (size_t i = 0; i < keys.size();) {
        size_t end = i + 1;
        while (end < keys.size() && sameOffset(keys[end].value, keys[i].value))
            ++end;
        out.push_back(keys[i]);
        if (end - i > 1 && end < keys.size())
            out.push_back(keys[end - 1]);
        i = end;
    }
    return out;
}

// An unchecked downcast; it is used only on results of argAnimatedFloat.
const std::vector<model::Key<float>>& floatKeys(const zy::Ref<model::BaseProperty>& p)
{
    return static_cast<const model::AnimatedProperty<float>&>(*p).keys();
}

int32_t argumentOf(const zy::Ref<model::BaseProperty>& p)
{
    return static_cast<const model::AnimatedProperty<float>&>(*p).argument();
}

// A missing layer, or one that is not a bitmap, gives a static (0, 0). Otherwise the static U/V
// come from the UV generator at time 0, and zero is used when there is no generator. The
// sub-animatable chain Coordinates -> Parameters -> U/V Offset relies on subAnim accepting null.
zy::Ref<model::BaseProperty> uvOffset(Mtl* material, const Function& f, const zy::string& uniform)
{
    Texmap* map = findTextureMap(material, "Diffuse Color", f.entry);
    if (!map || map->ClassID() != BMTEX_CLASS_ID)
        return zy::makeRef<model::Property<osg::Vec2f>>(uniform, osg::Vec2f{0, 0});
    auto* bitmap = static_cast<BitmapTex*>(map);

    bool found = false;
    Animatable* parameters = subAnim(subAnim(map, _M("Coordinates"), found), _M("Parameters"), found);
    IArgLinkCtrl* uArg = keyedArgument(controllerOf(subAnim(parameters, _M("U Offset"), found)), ARGLINK_FLOAT_CLASS_ID);
    IArgLinkCtrl* vArg = keyedArgument(controllerOf(subAnim(parameters, _M("V Offset"), found)), ARGLINK_FLOAT_CLASS_ID);
    StdUVGen* uv = bitmap->GetUVGen();
    const float u = uv ? uv->GetUOffs(0) : 0.0f;
    const float v = uv ? uv->GetVOffs(0) : 0.0f;
    if (!uArg && !vArg)
        return zy::makeRef<model::Property<osg::Vec2f>>(uniform, osg::Vec2f{u, v});

    // Animated U offsets are written negated; a static one keeps its sign.
    std::vector<model::Key<osg::Vec2f>> keys;
    // Every branch below overwrites this, because at least one of the two tracks is animated.
    int32_t argument = -1;
    // Each U key takes V interpolated at its time and each V key takes U interpolated at its time,
    // so every key time of either track holds both components. For example, a U key 0.3 at t = 10
    // becomes (−0.3, V at t = 10). The two tracks must share one argument.
    if (uArg && vArg) {
        const zy::Ref<model::BaseProperty> us = argAnimatedFloat(uArg, uniform, "U Offset");
        const zy::Ref<model::BaseProperty> vs = argAnimatedFloat(vArg, uniform, "V Offset");
        if (argumentOf(us) != argumentOf(vs))
            ZY_THROW("Animated u and v offsets must have the same handle.");
        argument = argumentOf(us);
        for (const model::Key<float>& k : floatKeys(us))
            keys.push_back({k.time, osg::Vec2f{-k.value, valueAt(floatKeys(vs), k.time)}});
        for (const model::Key<float>& k : floatKeys(vs))
            keys.push_back({k.time, osg::Vec2f{-valueAt(floatKeys(us), k.time), k.value}});
        keys = withoutRepeats(keys);
    } else if (uArg) {
        const zy::Ref<model::BaseProperty> us = argAnimatedFloat(uArg, uniform, "U Offset");
        argument = argumentOf(us);
        for (const model::Key<float>& k : floatKeys(us))
            keys.push_back({k.time, osg::Vec2f{-k.value, v}});
    } else {
        // The static U is written as −u here as well.
        const zy::Ref<model::BaseProperty> vs = argAnimatedFloat(vArg, uniform, "V Offset");
        argument = argumentOf(vs);
        for (const model::Key<float>& k : floatKeys(vs))
            keys.push_back({k.time, osg::Vec2f{-u, k.value}});
    }
    // A stable sort keeps keys with the same time in the order they were added, so keys from U
    // come before keys from V.
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.time < b.time; });
    return zy::makeRef<model::AnimatedProperty<osg::Vec2f>>(uniform, argument, std::move(keys));
}

} // namespace

// Ignores the uniform name; only the value's first word decides.
bool MaxHandler::canHandle(const zy::string&, const lu::ValueList& values) const
{
    return findFunction(values) != nullptr;
}

void MaxHandler::handle(const zy::string& name, const lu::ValueList& values)
{
    const Function* f = findFunction(values);
    if (!f)
        return;
    // Only the bare function name is accepted; any extra word is an error.
    if (values.size() != 1)
        ZY_THROWF("Wrong arguments number in '%s'.", f->name);
    zy::Ref<model::BaseProperty> result;
    switch (f->source) {
    case Source::Shader: result = shaderParameter(material_, *f, name); break;
    case Source::MapAmount: result = mapAmount(material_, *f, name); break;
    case Source::UvOffset: result = uvOffset(material_, *f, name); break;
    }
    // No reader may leave the uniform unset; a null result stops the material with an error.
    if (!result)
        ZY_THROWF("Can't set uniform '%s' from material '%s'.", name.c_str(), ToUTF8(material_->GetName()).c_str());
    // isAnimated() is taken to mean that the object derives from BaseAnimatedProperty, which makes
    // the static_cast valid.
    if (result->isAnimated())
        animated_.push_back(zy::Ref<model::BaseAnimatedProperty>(static_cast<model::BaseAnimatedProperty*>(result.get())));
    else
        uniforms_.push_back(result);
}

// Each evaluated text gets a fresh handler bound to that material and to that text's two lists;
// the export time is ignored.
void addMaxHandler(MtlKeeper& keeper)
{
    keeper.addUniformHandlers([](Mtl* material, TimeValue, model::PropertyList& uniforms,
                                 model::AnimatedPropertyList& animated, lu::HandlerList& handlers) {
        handlers.push_back(zy::makeRef<MaxHandler>(material, uniforms, animated));
    });
}

} // namespace zyexp
