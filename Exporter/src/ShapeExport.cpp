// Shape objects: collision segments and render nodes of lines.
#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>

#include "Export2.h"
#include "HostMath.h"
#include "MtlKeeper.h"
#include "RenderNode.h"
#include "RootNode.h"
#include "SegmentsNode.h"
#include "Util.h"
#include "utils/CellHash.h"
#include "transforms/TransformNode.h"
#include "zy/ExtException.h"

namespace zyexp {
namespace {

// Words of one packed line vertex: x, y, z, part number 0, r, g, b.
constexpr uint32_t kLineVertexWords = 7;
constexpr float kPositionTolerance = 1e-6f;

// Every piece of every curve as the straight segment between its ends.
template <class F>
void forEachPiece(ShapeObject* shape, TimeValue t, F&& piece)
{
    const int curves = shape->NumberOfCurves(t);
    for (int c = 0; c < curves; ++c) {
        const int pieces = shape->NumberOfPieces(t, c);
        for (int p = 0; p < pieces; ++p)
            piece(shape->InterpPiece3D(t, c, p, 0.0f), shape->InterpPiece3D(t, c, p, 1.0f));
    }
}

ShapeObject* asShape(Object* object)
{
    return object && object->SuperClassID() == SHAPE_CLASS_ID ? static_cast<ShapeObject*>(object) : nullptr;
}

// A transform node with the scene node's object offset under parent, named
// after the node: what shells, segments and lines hang on.
model::Node* offsetTransform(ExportContext& ctx, INode* node, model::Node* parent)
{
    auto transform = std::make_unique<model::TransformNode>(objectOffset(node, ctx.time));
    transform->setName(ToUTF8(node->GetName()));
    model::Node* raw = transform.get();
    parent->appendChild(transform.release());
    return raw;
}

// Line end points shared by position: the first vertex within 1e-6 on every
// axis is reused. A grid of cells twice the tolerance wide finds candidates in
// the 27 cells around a point. (All vertices of one node have one colour.)
class LinePoints {
public:
    uint32_t indexOf(const Point3& p)
    {
        const bool finite = std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
        if (finite) {
            uint32_t best = UINT32_MAX;
            const Cell home = cellOf(p);
            for (int64_t dx = -1; dx <= 1; ++dx)
                for (int64_t dy = -1; dy <= 1; ++dy)
                    for (int64_t dz = -1; dz <= 1; ++dz) {
                        auto it = cells_.find(Cell{home.x + dx, home.y + dy, home.z + dz});
                        if (it == cells_.end())
                            continue;
                        for (uint32_t i : it->second)
                            if (i < best && near(points_[i], p))
                                best = i;
                    }
            if (best != UINT32_MAX)
                return best;
        }
        const uint32_t index = uint32_t(points_.size());
        points_.push_back(p);
        if (finite)
            cells_[cellOf(p)].push_back(index);
        return index;
    }
    const std::vector<Point3>& points() const { return points_; }

private:
    struct Cell {
        int64_t x, y, z;
        bool operator==(const Cell&) const = default;
    };
    struct CellHash {
        size_t operator()(const Cell& c) const
        {
            const int64_t cell[3] = {c.x, c.y, c.z};
            return model::cellBucket(cell, 0, 31);
        }
    };
    // Cell numbers are clamped far inside the integer range; the exact test
    // decides for points in the outermost cells.
    static int64_t cellAxis(float v)
    {
        return int64_t(std::clamp(std::floor(double(v) / (2.0 * kPositionTolerance)), -4.0e18, 4.0e18));
    }
    static Cell cellOf(const Point3& p) { return {cellAxis(p.x), cellAxis(p.y), cellAxis(p.z)}; }
    static bool near(const Point3& a, const Point3& b)
    {
        return std::fabs(a.x - b.x) <= kPositionTolerance && std::fabs(a.y - b.y) <= kPositionTolerance &&
               std::fabs(a.z - b.z) <= kPositionTolerance;
    }

    std::vector<Point3> points_;
    std::unordered_map<Cell, std::vector<uint32_t>, CellHash> cells_;
};

} // namespace

void exportCollisionSegments(ExportContext& ctx, INode* node, model::Node* parent, Object* object,
                             const lu::NodeRecord&)
{
    ShapeObject* shape = asShape(object);
    if (!shape)
        return;
    auto segments = zy::makeRef<model::SegmentsNode>();
    forEachPiece(shape, ctx.time, [&](const Point3& a, const Point3& b) {
        segments->addSegment(osg::Vec3f(a.x, a.y, a.z), osg::Vec3f(b.x, b.y, b.z));
    });
    if (segments->segments().empty())
        return;
    segments->setControl(offsetTransform(ctx, node, parent));
    segments->setName(ToUTF8(node->GetName()));
    ctx.root->addShellNode(segments);
}

void exportShapeLines(ExportContext& ctx, INode* node, model::Node* parent, Object* object, const lu::NodeRecord&)
{
    ShapeObject* shape = asShape(object);
    if (!shape)
        return;
    const std::string name = ToUTF8(node->GetName());
    try {
        LinePoints points;
        std::vector<uint32_t> indices;
        forEachPiece(shape, ctx.time, [&](const Point3& a, const Point3& b) {
            indices.push_back(points.indexOf(a));
            indices.push_back(points.indexOf(b));
        });
        if (points.points().empty())
            return;
        zy::Ref<model::PropertiesSet> shared =
            ctx.materials->getMaterial(node->GetMtl(), ObjectKindLine, "model::RenderNode", node);
        if (!shared)
            return;
        auto material = zy::makeRef<model::PropertiesSet>(*shared);
        material->vertexFormat().setCount(model::ChannelColor, 3);
        material->vertexFormat().setCount(model::ChannelNormal, 0);
        // Lines are written as 7 words per vertex; a line material with other
        // channels would not describe them.
        if (material->vertexFormat().stride() != kLineVertexWords)
            ZY_THROWF("Material '%s' has %u words per vertex; lines need %u (position and colour).",
                      material->name().c_str(), material->vertexFormat().stride(), kLineVertexWords);

        // Wire colour: red in the lowest byte. Blue is divided by 256, as
        // models made so far have it.
        const DWORD wire = node->GetWireColor();
        const float r = float(wire & 0xff) / 255.0f;
        const float g = float((wire >> 8) & 0xff) / 255.0f;
        const float b = float((wire >> 16) & 0xff) / 256.0f;
        std::vector<float> packed;
        packed.reserve(points.points().size() * kLineVertexWords);
        for (const Point3& p : points.points())
            packed.insert(packed.end(), {p.x, p.y, p.z, 0.0f, r, g, b});

        auto lines = zy::makeRef<model::RenderNode>();
        lines->setMaterial(material);
        if (!lines->setGeometry(model::Vertices(uint32_t(points.points().size()), std::move(packed)),
                                model::Indices(std::move(indices), model::PrimitiveLines)))
            ZY_THROW("Vertex array does not match the material's vertex format.");
        // The lines hang on the node's object offset under the node's own
        // transform, like shells and segments: the node's local matrix is
        // already applied by its transform node.
        lines->setPartControl(0, offsetTransform(ctx, node, parent));
        lines->setName(name);
        ctx.root->addRenderNode(lines);
    } catch (const std::exception& e) {
        ZYEXP_MESSAGE("%s Node: %s.", e.what(), name.c_str());
    }
}

} // namespace zyexp
