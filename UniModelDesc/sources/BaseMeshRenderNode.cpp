/*
 * Implements the mesh node's geometry handling, where every vertex is `stride()` floats as given
 * by the material's vertex format. With no material, the stride is 0 and geometry is refused.
 * Transforms and bounds can be limited to one part, identified by the rounded fourth position
 * component that partOf reads.
 */
#include "BaseMeshRenderNode.h"

#include "DegenerateTriangles.h"
#include "VertexTransform.h"

namespace model {

uint32_t BaseMeshRenderNode::stride() const
{
    return material() ? material()->vertexFormat().stride() : 0;
}

bool BaseMeshRenderNode::fitsFormat(const Vertices& vertices) const
{
    // Needs a material as well as a matching length, because stride() would be 0 without one.
    return material() && vertices.fits(stride());
}

bool BaseMeshRenderNode::setGeometry(Vertices vertices, Indices indices)
{
    if (!fitsFormat(vertices))
        return false;
    vertices_ = std::move(vertices);
    indices_ = std::move(indices);
    return true;
}

uint32_t BaseMeshRenderNode::partOf(const float* vertex, const VertexFormat& format)
{
    if (format.count(ChannelPosition) < 4)
        return 0;
    // Out-of-range values (negative, NaN, huge) must not reach the integer conversion.
    const float w = vertex[3] + 0.5f;
    // The negated comparison also turns NaN into part 0. Any value below 0.5 maps to 0 as well.
    if (!(w >= 1.0f))
        return 0;
    // 4294967040 is the largest float below 2^32, so the conversion stays defined. Example: 2.4 +
    // 0.5 = 2.9 gives part 2, and 2.6 + 0.5 = 3.1 gives part 3.
    return w < 4294967040.0f ? uint32_t(w) : UINT32_MAX;
}

void BaseMeshRenderNode::transformVertices(const osg::Mat4d& m, int64_t part)
{
    const uint32_t size = stride();
    // Leaves the vertices untouched when the array no longer matches the format.
    if (!material() || size == 0 || !vertices_.fits(size))
        return;
    const VertexFormat& format = material()->vertexFormat();
    const VertexTransform transform(format);
    const osg::Mat4d normals = normalMatrix(m);
    for (uint32_t i = 0; i < vertices_.count(); ++i) {
        float* v = vertices_.vertex(i, size);
        // partOf never yields −1, so kAllParts can only match through the first test.
        if (part == kAllParts || partOf(v, format) == part)
            transform.apply(v, m, normals);
    }
}

Box BaseMeshRenderNode::boundsOf(int64_t part) const
{
    Box box;
    const uint32_t size = stride();
    // Positions need at least x, y and z; otherwise the box stays in its initial state.
    if (!material() || material()->vertexFormat().count(ChannelPosition) < 3 || !vertices_.fits(size))
        return box;
    const VertexFormat& format = material()->vertexFormat();
    for (uint32_t i = 0; i < vertices_.count(); ++i) {
        const float* v = vertices_.vertex(i, size);
        if (part == kAllParts || partOf(v, format) == part)
            box.expand(osg::Vec3f(v[0], v[1], v[2]));
    }
    return box;
}

uint32_t BaseMeshRenderNode::removeDegenerateTriangles()
{
    // Without three position components, the removal is told that no positions are available.
    const bool hasPositions = material() && material()->vertexFormat().count(ChannelPosition) >= 3;
    return removedTriangles(model::removeDegenerateTriangles(vertices_, stride(), hasPositions, indices_));
}

} // namespace model
