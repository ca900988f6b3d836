/*
 * Adds each triangle's texture-space directions onto its vertices, then makes each vertex's
 * tangent perpendicular to its normal and writes a tangent and binormal frame. Small helpers read
 * and write groups of three floats and normalise only non-zero vectors.
 */
#include "TangentSpace.h"

#include <cmath>

#include "Math.h"

namespace zyexp {
namespace {

using osg::Vec3d;

constexpr double kDegenerateArea = 1e-5;
constexpr double kShortTangent = 0.01;

Vec3d normalised(const Vec3d& v)
{
    const double length = v.length();
    // A zero-length vector comes back unchanged instead of being divided by zero.
    return length > 0 ? v * (1.0 / length) : v;
}

Vec3d read3(const std::vector<float>& data, size_t at)
{
    return Vec3d(data[at], data[at + 1], data[at + 2]);
}

void write3(std::vector<float>& data, size_t at, const Vec3d& v)
{
    data[at] = float(v[0]);
    data[at + 1] = float(v[1]);
    data[at + 2] = float(v[2]);
}

} // namespace

void computeTangentSpace(const TangentInput& in, uint32_t vertexCount, std::vector<float>& tangents,
                         std::vector<float>& binormals)
{
    const std::vector<float>& positions = *in.positions;
    const std::vector<float>& normals = *in.normals;
    // Texture coordinates are used only when there are two per vertex; otherwise every uv is 0, so
    // every det is 0, every triangle is skipped and every vertex gets the fallback tangent.
    const bool hasUv = in.texCoords && in.texCoords->size() >= size_t(vertexCount) * 2;
    auto uv = [&](uint32_t v, int k) { return hasUv ? double((*in.texCoords)[size_t(v) * 2 + k]) : 0.0; };
    auto position = [&](uint32_t v) { return read3(positions, size_t(v) * in.positionStride); };

    std::vector<Vec3d> tangentSum(vertexCount), bitangentSum(vertexCount);
    const std::vector<uint32_t>& tri = *in.triangles;
    // The t + 2 bound ignores a trailing incomplete triangle.
    for (size_t t = 0; t + 2 < tri.size(); t += 3) {
        const uint32_t i0 = tri[t], i1 = tri[t + 1], i2 = tri[t + 2];
        const double ds1 = uv(i1, 0) - uv(i0, 0), dt1 = uv(i1, 1) - uv(i0, 1);
        const double ds2 = uv(i2, 0) - uv(i0, 0), dt2 = uv(i2, 1) - uv(i0, 1);
        // E.g. uvs (0,0), (1,0), (0,1) give ds1 = 1, dt1 = 0, ds2 = 0, dt2 = 1, so det = 1, the
        // tangent is e1 and the bitangent is e2.
        const double det = ds1 * dt2 - dt1 * ds2;
        if (std::fabs(det) < kDegenerateArea)
            continue;
        const Vec3d p0 = position(i0);
        const Vec3d e1 = position(i1) - p0, e2 = position(i2) - p0;
        const Vec3d tangent = (e1 * dt2 - e2 * dt1) * (1.0 / det);
        const Vec3d bitangent = (e2 * ds1 - e1 * ds2) * (1.0 / det);
        for (uint32_t i : {i0, i1, i2}) {
            tangentSum[i] += tangent;
            bitangentSum[i] += bitangent;
        }
    }

    for (uint32_t v = 0; v < vertexCount; ++v) {
        const Vec3d n = read3(normals, size_t(v) * 3);
        // Removes the part of the summed tangent that lies along the normal.
        Vec3d tangent = tangentSum[v] - n * dot(tangentSum[v], n);
        if (tangent.length() < kShortTangent) {
            const Vec3d byZ = cross(n, Vec3d(0, 0, 1));
            const Vec3d byY = cross(n, Vec3d(0, 1, 0));
            tangent = byZ.length() > byY.length() ? byZ : byY;
        }
        tangent = normalised(tangent);
        Vec3d binormal = normalised(cross(n, tangent));
        // Flipping keeps the frame's handedness in line with the uv layout, so mirrored uv regions
        // get the opposite binormal.
        if (dot(binormal, bitangentSum[v]) < 0)
            binormal = binormal * -1.0;
        write3(tangents, size_t(v) * 3, tangent);
        write3(binormals, size_t(v) * 3, binormal);
    }
}

} // namespace zyexp
