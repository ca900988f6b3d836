/*
 * Turns the tracks of argument-keyed controllers into sorted model keys. argumentTracks picks one
 * track per argument. Each reader walks a track's keys through forEachKey, samples the track's
 * absolute value at each key time, converts the tick time to an argument value and the host value
 * to model types, then sorts by time. The rotation and scale readers first pass each quaternion
 * through a ClosestChain. Only the float and point readers report an empty track.
 */
#include "ArgKeyReaders.h"

#include <algorithm>

#include "Util.h"
#include "shared/IArgLinkCtrl.h"

namespace zyexp {

namespace {

// Calls f(tick time, value) for every key of the track, in key order, with the
// track's own absolute value at the key's time.
template <class Value, class F>
void forEachKey(Control* track, F&& f)
{
    // A null track counts as having no keys, so every reader returns empty keys for it.
    const int count = track ? track->NumKeys() : 0;
    for (int k = 0; k < count; ++k) {
        const TimeValue t = track->GetKeyTime(k);
        Value value{};
        Interval valid = FOREVER;
        // The value is sampled at the key's time with CTRL_ABSOLUTE instead of read from the key
        // itself; the validity interval is not used afterwards.
        track->GetValue(t, &value, valid, CTRL_ABSOLUTE);
        f(t, value);
    }
}

template <class K>
void sortByTime(std::vector<K>& keys)
{
    // The sort is stable, so keys with equal times keep their key order: two keys at tick 4800
    // both become time 1.0 and stay in index order.
    std::stable_sort(keys.begin(), keys.end(), [](const K& a, const K& b) { return a.time < b.time; });
}

// Host quaternions of successive keys made closest to the previous adjusted one,
// so that interpolation between neighbours takes the short way.
class ClosestChain {
public:
    Quat next(Quat q)
    {
        // The first quaternion passes unchanged. Each later one is made closest to the previous
        // adjusted value, not the raw one, so the whole run forms one continuous chain.
        if (started_)
            q.MakeClosest(previous_);
        previous_ = q;
        started_ = true;
        return q;
    }

private:
    Quat previous_;
    bool started_ = false;
};

} // namespace

std::vector<ArgumentTrack> argumentTracks(IArgLinkCtrl* controller)
{
    std::vector<ArgumentTrack> map;
    if (!controller)
        return map;
    const int count = controller->NumTracks();
    for (int i = 0; i < count; ++i) {
        const int argument = controller->GetTrackArgument(i);
        Control* track = controller->GetTrackController(i);
        if (argument < 0 || !track)
            continue;
        // Linear search over the arguments met so far. Example: tracks with arguments 2, 5, 2 give
        // [2 → third track, 5 → second track], keeping the order in which each argument was first
        // met.
        auto it = std::find_if(map.begin(), map.end(), [&](const ArgumentTrack& e) { return e.argument == argument; });
        if (it != map.end())
            it->track = track;
        else
            map.push_back({argument, track});
    }
    return map;
}

std::vector<model::Key<float>> readFloatKeys(Control* track, const char* name)
{
    std::vector<model::Key<float>> keys;
    // keyTime divides by 4800, so a key at tick 2400 gets time 0.5.
    forEachKey<float>(track, [&](TimeValue t, float v) { keys.push_back({keyTime(t), v}); });
    if (keys.empty())
        addMessage("Node %s doesn't have any keys in float controller.", name);
    sortByTime(keys);
    return keys;
}

std::vector<model::Key<osg::Vec3f>> readPointKeys(Control* track, const char* name)
{
    std::vector<model::Key<osg::Vec3f>> keys;
    forEachKey<Point3>(track, [&](TimeValue t, const Point3& p) { keys.push_back({keyTime(t), {p.x, p.y, p.z}}); });
    if (keys.empty())
        addMessage("Node %s doesn't have any keys in point3 controller.", name);
    sortByTime(keys);
    return keys;
}

std::vector<model::PositionKey> readPositionKeys(Control* track)
{
    std::vector<model::PositionKey> keys;
    forEachKey<Point3>(track, [&](TimeValue t, const Point3& p) { keys.push_back({keyTime(t), modelVec(p)}); });
    sortByTime(keys);
    return keys;
}

std::vector<model::RotationKey> readRotationKeys(Control* track)
{
    std::vector<model::RotationKey> keys;
    ClosestChain chain;
    // The chain follows key index order, before sorting, so closeness is judged between
    // neighbouring keys by index.
    forEachKey<Quat>(track, [&](TimeValue t, const Quat& q) { keys.push_back({keyTime(t), modelQuat(chain.next(q))}); });
    sortByTime(keys);
    return keys;
}

ScaleKeys readScaleKeys(Control* track)
{
    ScaleKeys keys;
    ClosestChain chain;
    forEachKey<ScaleValue>(track, [&](TimeValue t, const ScaleValue& v) {
        // Orientation and factor are pushed together, so both vectors hold one key per host key
        // with matching times.
        keys.orientation.push_back({keyTime(t), scaleAxes(chain.next(v.q))});
        keys.scale.push_back({keyTime(t), modelVec(v.s)});
    });
    sortByTime(keys.orientation);
    sortByTime(keys.scale);
    return keys;
}

} // namespace zyexp
