#pragma once
// Host matrices in the model library's terms: a host 3×4 matrix (four rows of
// three floats, row vectors) widened with the column (0, 0, 0, 1).
#include "Math.h"
#include "maxsdk/Max.h"

namespace zyexp {

osg::Mat4d toMat4d(const Matrix3& m);

// True when the matrix mirrors: (r0 × r1) · r2 < 0 for its three axis rows.
bool isMirroring(const Matrix3& m);

// GetObjectTM(t) × inverse(GetNodeTM(t)): where the node's object sits relative
// to the node, in host units and axes.
osg::Mat4d objectOffset(INode* node, TimeValue t);

} // namespace zyexp
