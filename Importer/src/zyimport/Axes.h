#pragma once
// Asset axes to host axes. Assimp hands every format over right-handed with Y up
// and column vectors; the host is Z up with row vectors, and the exporter turns
// host (x, y, z) into model (x, z, -y). An asset point (x, y, z) therefore becomes
// the host point (x, -z, y): the exporter's axis swap gives back the asset's own
// axes. Local matrices are turned by the same change of basis on both sides
// (C^-1 * M * C), so hierarchy, meshes and keys all stay in step.
#include <assimp/types.h>
#include <assimp/quaternion.h>
#include <assimp/vector3.h>

#include "maxsdk/Max.h"

namespace zyimport {

inline Point3 HostPoint(const aiVector3D& v) { return Point3(v.x, -v.z, v.y); }
// A scale along the asset's axes as a scale along the host's axes.
inline Point3 HostScale(const aiVector3D& s) { return Point3(s.x, s.z, s.y); }
// A local transform (column vectors, asset axes) as a host local matrix.
Matrix3 HostMatrix(const aiMatrix4x4& m);
// A rotation of the asset's axes as a host rotation (host quaternion convention).
Quat HostRotation(const aiQuaternion& q);

} // namespace zyimport
