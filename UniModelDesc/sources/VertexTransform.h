#pragma once
// Applying a matrix to vertex data: positions and morph positions as points,
// normals (also tangents, binormals and morph normals) by the normal matrix.
#include <cstdint>

#include "Math.h"
#include "VertexFormat.h"

namespace model {

// The matrix that turns normals: the inverse transpose of the upper-left 3×3
// block of m, in a Mat4d without translation. All zero when the block is
// singular: its determinant below 1e-5 in magnitude (or not finite) both as it
// stands and with its columns scaled to unit length. A block that is small
// only by its scale (a model scale of 0.01 gives 1e-6) still turns normals:
// it gets the inverse transpose times a positive factor, the same directions
// once renormalised. Blocks of determinant 1e-5 or more keep the plain result.
osg::Mat4d normalMatrix(const osg::Mat4d& m);

// The upper-left 3×3 block of m with each column scaled to unit length (a
// column of length at most 1e-6 is left as it is), without translation; the
// column lengths go to lengths when given.
osg::Mat4d unitColumns(const osg::Mat4d& m, osg::Vec3d* lengths = nullptr);

// The determinant of the upper-left 3×3 block of m.
double determinant3(const osg::Mat4d& m);

// The cofactors of the upper-left 3×3 block of m over det: with det its
// determinant, the inverse transpose of the block (no translation).
osg::Mat4d inverseTranspose3(const osg::Mat4d& m, double det);

// Transforms the first three components at p as a point.
void transformPointAt(float* p, const osg::Mat4d& m);

// Multiplies the three components at p by the normal matrix n and renormalises
// the result when its length is positive.
void transformNormalAt(float* p, const osg::Mat4d& n);

// The channels a full vertex transform touches: which ones, and how.
struct VertexTransform {
    explicit VertexTransform(const VertexFormat& format, bool allNormalChannels = true);

    // Transforms one vertex in place: position (channel 0) and morph position
    // (22) as points, the normal-like channels by the normal matrix.
    void apply(float* vertex, const osg::Mat4d& m, const osg::Mat4d& normals) const;

private:
    int pointCount_ = 0;
    uint32_t points_[2] = {};
    int normalCount_ = 0;
    uint32_t normals_[4] = {};
};

} // namespace model
