// Omni and spot lights: a model light node with the light's colour,
// brightness, distance and (spots) cone angles, each a constant or animated by
// one argument, on a transform node of its own.
#include "LightsExport.h"

#include <memory>

#include "ArgParameters.h"
#include "ExportState.h"
#include "FakeLightsExporter.h"
#include "HostMath.h"
#include "LightNode.h"
#include "MtlKeeperHelpers.h"
#include "NodeRecord.h"
#include "Property.h"
#include "RootNode.h"
#include "SceneAccess.h"
#include "Util.h"
#include "maxsdk/Light.h"
#include "shared/IArgLinkCtrl.h"
#include "transforms/TransformNode.h"
#include "zy/ExtException.h"

namespace zyexp {

namespace {

constexpr double kDegreesToRadians = 3.14159265358979323846 / 180.0;

enum LightSlot : size_t { kColorSlot, kBrightnessSlot, kPhiSlot, kThetaSlot, kDistanceSlot, kSpecularSlot, kSoftnessSlot };

// The light's local axes turned so that the engine's light axis (+X) is the
// host light's -Z, the axis a host light shines along.
osg::Mat4d lightOrientation()
{
    osg::Mat4d r = osg::Mat4d::zero();
    r(0, 2) = -1;
    r(1, 1) = 1;
    r(2, 0) = 1;
    r(3, 3) = 1;
    return r;
}

// A parameter of the light's "Parameters" block: whether it exists, and its
// controller (null when it has none).
struct LightParameter {
    bool found = false;
    Control* controller = nullptr;
};

LightParameter lightParameter(GenLight* light, const MCHAR* name)
{
    for (int i = 0; i < light->NumSubs(); ++i) {
        if (light->SubAnimName(i) != _M("Parameters"))
            continue;
        Animatable* block = light->SubAnim(i);
        if (!block)
            break;
        for (int j = 0; j < block->NumSubs(); ++j)
            if (block->SubAnimName(j) == name) {
                Animatable* sub = block->SubAnim(j);
                return {true, sub ? static_cast<Control*>(sub->GetInterface(I_CONTROL)) : nullptr};
            }
        break;
    }
    return {};
}

// The argument-keyed controller of a parameter; any other controller is refused.
IArgLinkCtrl* argumentController(Control* controller, Class_ID kind)
{
    IArgLinkCtrl* arg = GetArgLinkCtrl(controller);
    if (!arg || controller->ClassID() != kind)
        ZY_THROW("Unsupported controller.");
    return arg;
}

// A float parameter: animated by its argument-keyed controller (values times
// factor), or the static value.
zy::Ref<model::BaseProperty> floatParameter(GenLight* light, const MCHAR* parameter, const char* missing,
                                            const char* name, float staticValue, const zy::string& nodeName,
                                            double factor = 1.0)
{
    const LightParameter p = lightParameter(light, parameter);
    if (!p.found)
        ZY_THROW(missing);
    if (p.controller) {
        IArgLinkCtrl* arg = argumentController(p.controller, ARGLINK_FLOAT_CLASS_ID);
        return argAnimatedFloat(arg, name, nodeName, factor);
    }
    return zy::makeRef<model::Property<float>>(name, float(double(staticValue) * factor));
}

GenLight* genLight(Object* light)
{
    if (!light || light->SuperClassID() != LIGHT_CLASS_ID)
        ZY_THROW("Unsupported source of light.");
    return static_cast<GenLight*>(light);
}

// Omni steps shared by both kinds: name, colour, brightness and distance.
std::unique_ptr<model::LightNode> makeLight(ExportState& state, INode* node, GenLight* light, int32_t type)
{
    const zy::string name = nodeName(node);
    Interval valid = FOREVER;
    LightState ls;
    light->EvalLightState(state.ctx.time, valid, &ls);

    auto made = std::make_unique<model::LightNode>();
    made->setName(name);
    made->setLightType(type);

    const LightParameter color = lightParameter(light, _M("Color"));
    if (!color.found)
        ZY_THROW("Can't get parameter 'Color'.");
    if (color.controller) {
        IArgLinkCtrl* arg = argumentController(color.controller, ARGLINK_POINT3_CLASS_ID);
        made->setLightProperty(kColorSlot, argAnimatedVec3(arg, "Color", name));
    } else {
        const Point3 c = light->GetRGBColor(0);
        made->setLightProperty(kColorSlot, zy::makeRef<model::Property<osg::Vec3f>>("Color", osg::Vec3f{c.x, c.y, c.z}));
    }
    made->setLightProperty(kBrightnessSlot, floatParameter(light, _M("Multiplier"), "Can't get parameter 'Multiplier'.",
                                                           "Brightness", light->GetIntensity(0), name));
    made->setLightProperty(kDistanceSlot, floatParameter(light, _M("Attenuation Far End"),
                                                         "Can't get distance of light.", "Distance", ls.attenEnd, name));
    return made;
}

void setUserSlots(model::LightNode& light, const lu::NodeRecord& record)
{
    if (model::BaseProperty* p = record.properties.find("specular_amount", model::ValueKind::Float))
        light.setLightProperty(kSpecularSlot, zy::Ref<model::BaseProperty>(p));
    if (model::BaseProperty* p = record.properties.find("softness", model::ValueKind::Float))
        light.setLightProperty(kSoftnessSlot, zy::Ref<model::BaseProperty>(p));
}

// The light's own transform: the orientation and the node's object offset
// below the node's model node (which already holds the node's local matrix),
// then the light goes to the root's list.
void placeLight(ExportState& state, INode* node, model::Node* parent, std::unique_ptr<model::LightNode> light)
{
    auto transform =
        std::make_unique<model::TransformNode>(lightOrientation() * objectOffset(node, state.ctx.time));
    transform->setName(light->name());
    light->setControl(transform.get());
    parent->appendChild(transform.release());
    state.ctx.root->addLight(std::move(light));
}

} // namespace

void LightsExport::exportOmni(INode* node, model::Node* parent, Object* object, const lu::NodeRecord& record)
{
    GenLight* light = genLight(object);
    std::unique_ptr<model::LightNode> made = makeLight(state_, node, light, model::LightOmni);
    setUserSlots(*made, record);
    placeLight(state_, node, parent, std::move(made));
}

void LightsExport::exportSpot(INode* node, model::Node* parent, Object* object, const lu::NodeRecord& record)
{
    GenLight* light = genLight(object);
    std::unique_ptr<model::LightNode> made = makeLight(state_, node, light, model::LightOmni);
    made->setLightType(model::LightSpot);
    const zy::string name = nodeName(node);
    Interval valid = FOREVER;
    LightState ls;
    light->EvalLightState(state_.ctx.time, valid, &ls);
    made->setLightProperty(kPhiSlot, floatParameter(light, _M("Hotspot"), "Can't get parameter 'Hotspot'.", "Phi",
                                                    ls.hotsize, name, kDegreesToRadians));
    made->setLightProperty(kThetaSlot, floatParameter(light, _M("Falloff"), "Can't get parameter 'Falloff'.", "Theta",
                                                      ls.fallsize, name, kDegreesToRadians));
    if (light->GetProjector() && light->GetProjMap()) {
        fillTextureSlot(made->texture(), light->GetProjMap());
        if (made->texture().inUse()) {
            // The light record has no field of its own for it: the projector's
            // skin argument travels as the light's own property.
            if (model::BaseProperty* p = record.properties.find("skin_argument", model::ValueKind::UInt))
                made->addProperty(zy::Ref<model::BaseProperty>(p));
        }
    }
    setUserSlots(*made, record);
    placeLight(state_, node, parent, std::move(made));
}

void LightsExport::exportFakeLights(INode* node, model::Node* parent, Object* object, const lu::NodeRecord& record)
{
    exportFakeLightsOf(state_, node, parent, object, record);
}

} // namespace zyexp
