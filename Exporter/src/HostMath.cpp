/*
 * Widens host 3×4 matrices into model 4×4 ones, tests a matrix for mirroring, and derives where an
 * object sits relative to its node.
 */
#include "HostMath.h"

namespace zyexp {

osg::Mat4d toMat4d(const Matrix3& m)
{
    osg::Mat4d r;
    // Host row 3 is the translation, so it lands in the model matrix's row 3.
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 3; ++col)
            r(row, col) = m[row][col];
    r(0, 3) = r(1, 3) = r(2, 3) = 0.0;
    r(3, 3) = 1.0;
    return r;
}

bool isMirroring(const Matrix3& m)
{
    return DotProd(CrossProd(m.GetRow(0), m.GetRow(1)), m.GetRow(2)) < 0.0f;
}

osg::Mat4d objectOffset(INode* node, TimeValue t)
{
    return toMat4d(node->GetObjectTM(t)) * toMat4d(node->GetNodeTM(t)).inverse();
}

} // namespace zyexp
