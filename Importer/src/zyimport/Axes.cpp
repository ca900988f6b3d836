#include "zyimport/Axes.h"

namespace zyimport {

namespace {

// Row-vector change of basis: asset point * C = host point.
const Matrix3 kToHost(Point3(1, 0, 0), Point3(0, 0, 1), Point3(0, -1, 0), Point3(0, 0, 0));
const Matrix3 kToAsset(Point3(1, 0, 0), Point3(0, 0, -1), Point3(0, 1, 0), Point3(0, 0, 0));

// Column-vector 3x3 part and translation as a row-vector host matrix.
Matrix3 RowMatrix(const aiMatrix4x4& m) {
    return Matrix3(Point3(m.a1, m.b1, m.c1), Point3(m.a2, m.b2, m.c2), Point3(m.a3, m.b3, m.c3),
                   Point3(m.a4, m.b4, m.c4));
}

} // namespace

Matrix3 HostMatrix(const aiMatrix4x4& m) { return kToAsset * RowMatrix(m) * kToHost; }

Quat HostRotation(const aiQuaternion& q) {
    aiQuaternion unit = q;
    unit.Normalize();
    return Quat(HostMatrix(aiMatrix4x4(unit.GetMatrix())));
}

} // namespace zyimport
