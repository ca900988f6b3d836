/*
 * Turns argument-keyed material and light parameters into animated model properties. Both builders
 * take the controller's argument map and require exactly one argument. They read that track's keys
 * with the float or point reader, add the controller's static value to every key, and wrap the
 * result with the argument number. hasKeyedArgument lets callers check first whether any track
 * carries keys.
 */
#include "ArgParameters.h"

#include <algorithm>
#include <vector>

#include "ArgKeyReaders.h"
#include "Property.h"
#include "shared/IArgLinkCtrl.h"
#include "zy/ExtException.h"

namespace zyexp {

namespace {

// The controller's one argument track, or null when it has not exactly one
// argument.
const ArgumentTrack* onlyArgument(const std::vector<ArgumentTrack>& tracks)
{
    // Zero arguments and several arguments both give null, and the builders turn null into an
    // exception.
    return tracks.size() == 1 ? &tracks.front() : nullptr;
}

template <class K>
void sortByTime(std::vector<K>& keys)
{
    std::stable_sort(keys.begin(), keys.end(), [](const K& a, const K& b) { return a.time < b.time; });
}

} // namespace

bool hasKeyedArgument(IArgLinkCtrl* controller)
{
    for (const ArgumentTrack& track : argumentTracks(controller))
        if (IKeyControl* keys = GetKeyControlInterface(track.track); keys && keys->GetNumKeys() > 0)
            return true;
    return false;
}

zy::Ref<model::BaseProperty> argAnimatedFloat(IArgLinkCtrl* controller, const zy::string& name,
                                              const zy::string& object, double factor)
{
    const std::vector<ArgumentTrack> tracks = argumentTracks(controller);
    const ArgumentTrack* only = onlyArgument(tracks);
    if (!only)
        ZY_THROWF("Argument with name '%s' MUST have only one argument per parameter. Obj: %s.", name.c_str(),
                  object.c_str());
    std::vector<model::Key<float>> keys = readFloatKeys(only->track, object.c_str());
    float staticValue = 0;
    // The factor scales the sum, computed in double and then narrowed: key 0.2, static 0.3 and
    // factor 2 give (0.2 + 0.3) × 2 = 1.0.
    controller->GetStaticValue(&staticValue, CTRL_ABSOLUTE);
    for (model::Key<float>& key : keys)
        key.value = float((double(key.value) + double(staticValue)) * factor);
    sortByTime(keys);
    return zy::makeRef<model::AnimatedProperty<float>>(name, only->argument, std::move(keys));
}

zy::Ref<model::BaseProperty> argAnimatedVec3(IArgLinkCtrl* controller, const zy::string& name,
                                             const zy::string& object)
{
    const std::vector<ArgumentTrack> tracks = argumentTracks(controller);
    const ArgumentTrack* only = onlyArgument(tracks);
    if (!only)
        ZY_THROWF("Light source MUST have only one argument per parameter.Obj: %s.", object.c_str());
    std::vector<model::Key<osg::Vec3f>> keys = readPointKeys(only->track, object.c_str());
    Point3 staticValue(0, 0, 0);
    controller->GetStaticValue(&staticValue, CTRL_ABSOLUTE);
    for (model::Key<osg::Vec3f>& key : keys)
        key.value = {key.value[0] + staticValue.x, key.value[1] + staticValue.y, key.value[2] + staticValue.z};
    sortByTime(keys);
    return zy::makeRef<model::AnimatedProperty<osg::Vec3f>>(name, only->argument, std::move(keys));
}

} // namespace zyexp
