#pragma once
// Reading the keys of argument-keyed controllers.
//
// An argument-keyed controller holds one ordinary host controller (a track) per
// animation argument; the track's keys lie along the argument's axis, a key at
// host tick t meaning argument value t / 4800. The readers below turn one track
// into model keys (sorted by key time); the argument map picks the tracks of a
// controller. Used by the transform, visibility, material and light export.
#include <vector>

#include "Math.h"
#include "Property.h"
#include "maxsdk/Max.h"
#include "transforms/AnimationTracks.h"

class IArgLinkCtrl;

namespace zyexp {

// Host ticks per unit of argument value.
inline constexpr double kTicksPerArgument = 4800.0;

// The key time (argument value) of a host tick time.
inline double keyTime(TimeValue ticks) { return double(ticks) / kTicksPerArgument; }

// One argument of an argument-keyed controller and the track controller that
// animates it.
struct ArgumentTrack {
    int argument = -1;
    Control* track = nullptr;
};

// The argument map of a controller: for each argument, in the order the
// arguments are first met among the tracks, its track. Tracks with a negative
// argument or no controller are skipped; a later track of an argument replaces
// an earlier one.
std::vector<ArgumentTrack> argumentTracks(IArgLinkCtrl* controller);

// Float keys of a track. No keys adds "Node <name> doesn't have any keys in
// float controller." (name: the node, uniform or light the caller reads for).
std::vector<model::Key<float>> readFloatKeys(Control* track, const char* name);
// Point3 keys of a track; no keys adds the point3 variant of the message.
std::vector<model::Key<osg::Vec3f>> readPointKeys(Control* track, const char* name);

// Position keys; none for a track without keys (no message).
std::vector<model::PositionKey> readPositionKeys(Control* track);
// Rotation keys, each host quaternion made closest to the previous key's and
// stored as its conjugate (the model's rotation convention).
std::vector<model::RotationKey> readRotationKeys(Control* track);

struct ScaleKeys {
    std::vector<model::RotationKey> orientation; // scale axis rotations (scaleAxes)
    std::vector<model::ScaleKey> scale;          // scale factors
    bool empty() const { return scale.empty(); }
};
// Scale keys: the axis rotation (made closest as for rotations) and the factors.
ScaleKeys readScaleKeys(Control* track);

// A host quaternion in the model's convention (its conjugate, in double).
inline osg::Quatd modelQuat(const Quat& q) { return {-double(q.x), -double(q.y), -double(q.z), double(q.w)}; }
// A host scale axis rotation as the model's scale orientation. The host scales
// by Inverse(q) · diag(s) · q, the model by O · diag(s) · O⁻¹ with O the matrix
// of the stored quaternion, so the host quaternion is stored as it is (its
// conjugate would scale along the mirrored axes).
inline osg::Quatd scaleAxes(const Quat& q) { return {double(q.x), double(q.y), double(q.z), double(q.w)}; }
inline osg::Vec3d modelVec(const Point3& p) { return {double(p.x), double(p.y), double(p.z)}; }

} // namespace zyexp
