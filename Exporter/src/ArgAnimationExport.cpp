#include "ArgAnimationExport.h"

#include <algorithm>
#include <vector>

#include "ArgKeyReaders.h"
#include "ArgVisibility.h"
#include "HostMath.h"
#include "shared/IArgLinkCtrl.h"

namespace zyexp {

namespace {

// The controller as argument-keyed controller of the given kind, else null.
IArgLinkCtrl* argKeyed(Control* c, Class_ID kind)
{
    return c && c->ClassID() == kind ? GetArgLinkCtrl(c) : nullptr;
}

// The static value of a sub-controller: its static controller when it is
// argument-keyed, else its value at time 0.
template <class Value>
Value baseValue(Control* c, IArgLinkCtrl* argKeyed)
{
    Value v{};
    if (argKeyed) {
        argKeyed->GetStaticValue(&v, CTRL_ABSOLUTE);
    } else if (c) {
        Interval valid = FOREVER;
        c->GetValue(0, &v, valid, CTRL_ABSOLUTE);
    }
    return v;
}

} // namespace

std::unique_ptr<model::ArgAnimationNode> argAnimationNode(INode* node, TimeValue t, const osg::Mat4d& local)
{
    Control* tm = node->GetTMController();
    if (!tm)
        return nullptr;
    Control* positionCtrl = tm->GetPositionController();
    Control* rotationCtrl = tm->GetRotationController();
    Control* scaleCtrl = tm->GetScaleController();
    IArgLinkCtrl* position = argKeyed(positionCtrl, ARGLINK_POSITION_CLASS_ID);
    IArgLinkCtrl* rotation = argKeyed(rotationCtrl, ARGLINK_ROTATION_CLASS_ID);
    IArgLinkCtrl* scale = argKeyed(scaleCtrl, ARGLINK_SCALE_CLASS_ID);
    const std::vector<ArgumentTrack> positions = argumentTracks(position);
    const std::vector<ArgumentTrack> rotations = argumentTracks(rotation);
    const std::vector<ArgumentTrack> scales = argumentTracks(scale);
    if (positions.empty() && rotations.empty() && scales.empty())
        return nullptr;

    // The host applies each track after the ones before it and the static value
    // first (row vectors: the last track's rotation acts first); the node lets
    // its tracks act in track order and its base value last. So rotation and
    // scale tracks go in reverse controller order; position offsets just add.
    auto result = std::make_unique<model::ArgAnimationNode>();
    for (const ArgumentTrack& e : positions)
        if (auto keys = readPositionKeys(e.track); !keys.empty())
            result->positionTracks().push_back({e.argument, std::move(keys)});
    for (auto e = rotations.rbegin(); e != rotations.rend(); ++e)
        if (auto keys = readRotationKeys(e->track); !keys.empty())
            result->rotationTracks().push_back({e->argument, std::move(keys)});
    for (auto e = scales.rbegin(); e != scales.rend(); ++e)
        if (ScaleKeys keys = readScaleKeys(e->track); !keys.empty())
            result->scaleTracks().push_back({e->argument, std::move(keys.orientation), std::move(keys.scale)});
    result->setBasePosition(modelVec(baseValue<Point3>(positionCtrl, position)));
    result->setBaseRotation(modelQuat(baseValue<Quat>(rotationCtrl, rotation)));
    const ScaleValue baseScale = baseValue<ScaleValue>(scaleCtrl, scale);
    result->setScaleOrientation(scaleAxes(baseScale.q));
    result->setBaseScale(modelVec(baseScale.s));

    // The controllers give the node's matrix relative to its host parent; the
    // model parent may stand for another host node (a node that builds nothing
    // lies between), so the local matrix carries the host parent into the model
    // parent's space: GetParentTM × inverse(model parent world), where the model
    // parent world is inverse(local) × GetNodeTM.
    const osg::Mat4d world = toMat4d(node->GetNodeTM(t));
    result->setMatrix(toMat4d(node->GetParentTM(t)) * world.inverse() * local);
    return result;
}

std::unique_ptr<model::Node> ArgAnimationExport::visibilityNode(INode* node)
{
    return argVisibilityNode(node);
}

std::unique_ptr<model::ArgAnimationNode> ArgAnimationExport::animationNode(INode* node, const osg::Mat4d& local)
{
    return argAnimationNode(node, time_, local);
}

} // namespace zyexp
