// Vertex data and geometry nodes: layout, geometry replacement, part
// transforms, bounds, degenerate triangles and the argument census.
#include <gtest/gtest.h>

#include <cmath>

#include "Node.h"
#include "NumberNode.h"
#include "Property.h"
#include "RenderNode.h"
#include "SegmentsNode.h"
#include "ShellNode.h"
#include "SkinNode.h"
#include "VertexTransform.h"
#include "transforms/Bone.h"

using namespace model;

namespace {

// Position (x, y, z, part) and normal: stride 7.
zy::Ref<PropertiesSet> positionNormalMaterial()
{
    // Four position components followed by three normal components, so offsets 0 and 4 and a
    // stride of 7.
    auto material = zy::makeRef<PropertiesSet>();
    material->vertexFormat().setCount(ChannelPosition, 4);
    material->vertexFormat().setCount(ChannelNormal, 3);
    return material;
}

// The normal defaults to (0, 0, 1), so most vertices only give position and part.
struct V {
    float x, y, z, part;
    float nx = 0, ny = 0, nz = 1;
};

// Flattens each vertex in position, part, normal order, which matches positionNormalMaterial.
Vertices makeVertices(std::initializer_list<V> vs)
{
    std::vector<float> data;
    for (const V& v : vs)
        data.insert(data.end(), {v.x, v.y, v.z, v.part, v.nx, v.ny, v.nz});
    return Vertices(uint32_t(vs.size()), std::move(data));
}

// Points at vertex i's first float, found through the node's stride.
const float* vertexAt(const RenderNode& node, uint32_t i)
{
    return node.vertices().vertex(i, node.stride());
}

} // namespace

// Each offset is the sum of the counts of all earlier channels. Texture channel 0 and the color
// channel have count 0, so they take no room: texture 1 starts at 4 + 3 = 7, color and weights
// both at 9, damage binormal at 10, and the stride is 4 + 3 + 2 + 1 + 3 = 13.
TEST(VertexFormat, OffsetsAndStrideAreRunningSumsOfTheCounts)
{
    VertexFormat f;
    EXPECT_EQ(f.stride(), 0u);
    f.setCount(ChannelPosition, 4);
    f.setCount(ChannelNormal, 3);
    f.setCount(ChannelTexCoord0 + 1, 2); // texture channel 1
    f.setCount(ChannelWeights, 1);
    f.setCount(ChannelDamageBinormal, 3);
    EXPECT_EQ(f.offset(ChannelNormal), 4u);
    EXPECT_EQ(f.offset(ChannelTexCoord0 + 1), 7u);
    EXPECT_EQ(f.offset(ChannelColor), 9u);
    EXPECT_EQ(f.offset(ChannelWeights), 9u);
    EXPECT_EQ(f.offset(ChannelDamageBinormal), 10u);
    EXPECT_EQ(f.stride(), 13u);
}

// Type 0 counts one per index, 1 one per pair, 2 one fewer than the indices, 5 one per three, 6
// and 7 two fewer (1 index gives 0), and types 3 and 4 count none.
TEST(Indices, PrimitiveCountPerType)
{
    struct Case {
        int32_t type;
        uint32_t indices;
        uint32_t primitives;
    };
    const Case cases[] = {
        {0, 5, 5}, {1, 5, 2}, {2, 5, 4}, {2, 0, 0}, {5, 7, 2}, {6, 5, 3}, {7, 5, 3}, {6, 1, 0}, {3, 6, 0}, {4, 6, 0},
    };
    for (const Case& c : cases) {
        // All indices are 0; only their number matters for the count.
        Indices indices(std::vector<uint32_t>(c.indices, 0u), c.type);
        EXPECT_EQ(indices.primitiveCount(), c.primitives) << "type " << c.type << ", " << c.indices << " indices";
    }
}

TEST(RenderNode, SetGeometryChecksLengthAndResetsToOnePart)
{
    Node control;
    RenderNode node;
    node.setMaterial(positionNormalMaterial());
    node.setPartControl(0, &control);
    // A second part lets the refused call show that the part list is kept.
    node.parts().push_back({nullptr, 3, 6, 4});

    // 2 vertices need 14 values: 13 is refused and nothing changes.
    EXPECT_FALSE(node.setGeometry(Vertices(2, std::vector<float>(13, 1.0f)), Indices({0, 1, 0})));
    EXPECT_EQ(node.vertices().count(), 0u);
    EXPECT_EQ(node.partCount(), 2u);

    const Vertices vertices = makeVertices({{1, 2, 3, 7}, {4, 5, 6, 9}, {7, 8, 9, 2}});
    // On success the geometry becomes one part over all six indices; part 0 keeps its control, the
    // argument resets to -1 and each vertex's part number is set to 0.
    ASSERT_TRUE(node.setGeometry(vertices, Indices({0, 1, 2, 2, 1, 0})));
    ASSERT_EQ(node.partCount(), 1u);
    EXPECT_EQ(node.partControl(0), &control);
    EXPECT_EQ(node.parts()[0].start, 0u);
    EXPECT_EQ(node.parts()[0].end, 6u);
    EXPECT_EQ(node.partArgument(0), -1);
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(vertexAt(node, i)[3], 0.0f);
    EXPECT_EQ(vertexAt(node, 1)[0], 4.0f);

    // Without a material there is no format to check against.
    RenderNode bare;
    // No material means no vertex format, so setGeometry refuses.
    EXPECT_FALSE(bare.setGeometry(vertices, Indices({0, 1, 2})));
    // Only part 0 exists, so index 1 throws.
    EXPECT_THROW(bare.partControl(1), std::out_of_range);
}

// Only vertices whose part number equals the index move; their part number itself stays as it was.
TEST(RenderNode, TransformPartMovesOnlyThatPartWithNormalMatrix)
{
    RenderNode node;
    node.setMaterial(positionNormalMaterial());
    const float s = float(1.0 / std::sqrt(2.0));
    node.vertices() = makeVertices({{1, 1, 1, 0, s, s, 0}, {1, 1, 1, 1, s, s, 0}});

    // Scale x by 2, then translate by (10, 0, 0). A normal (1, 1, 0)/√2 goes
    // through the inverse transpose, diag(0.5, 1, 1): (0.5, 1, 0), renormalised.
    osg::Mat4d m = osg::Mat4d::scale({2, 1, 1}) * osg::Mat4d::translate({10, 0, 0});
    node.transformPart(1, m);

    const float* untouched = vertexAt(node, 0);
    EXPECT_EQ(untouched[0], 1.0f);
    EXPECT_EQ(untouched[4], s);
    const float* moved = vertexAt(node, 1);
    // x: 1 · 2 + 10 = 12; y and z are untouched by both matrices.
    EXPECT_FLOAT_EQ(moved[0], 12.0f);
    EXPECT_FLOAT_EQ(moved[1], 1.0f);
    EXPECT_FLOAT_EQ(moved[2], 1.0f);
    EXPECT_EQ(moved[3], 1.0f);
    // Length of (0.5, 1, 0), by which the normal is divided.
    const float len = std::sqrt(0.25f + 1.0f);
    EXPECT_FLOAT_EQ(moved[4], 0.5f / len);
    EXPECT_FLOAT_EQ(moved[5], 1.0f / len);
    EXPECT_NEAR(moved[6], 0.0f, 1e-7);
}

TEST(VertexTransform, NormalMatrixIsZeroOnlyForSingularShapes)
{
    // Each matrix turns the normal as the inverse transpose of its 3 × 3 block
    // does (taken here from the general 4 × 4 inverse), or to zero when the
    // block is singular in shape. A small scale alone is no singularity: a
    // model scale of 0.01 gives a determinant of 1e-6.
    const osg::Mat4d turn = osg::Mat4d::rotate({0, std::sin(0.3), 0, std::cos(0.3)});
    // Setting these two entries leaves the 3 × 3 block with rank two, singular at any scale.
    osg::Mat4d equalColumns;
    equalColumns(0, 1) = 1;
    equalColumns(1, 1) = 0;
    struct Case {
        const char* name;
        osg::Mat4d m;
        bool singular;
    };
    const Case cases[] = {
        {"rotation", turn, false},
        {"determinant 1e-3", osg::Mat4d::scale({0.1, 0.1, 0.1}), false},
        {"model scale 0.01", osg::Mat4d::scale({0.01, 0.01, 0.01}) * turn, false},
        {"model scale 0.02, mirrored", osg::Mat4d::scale({-0.02, 0.02, 0.02}), false},
        {"small and uneven", osg::Mat4d::scale({1e-3, 1e-2, 3e-2}) * turn, false},
        {"large and uneven", osg::Mat4d::scale({100, 20, 50}) * turn, false},
        {"flat", osg::Mat4d::scale({1, 1, 0}), true},
        {"small and flat", osg::Mat4d::scale({1e-2, 1e-2, 0}), true},
        {"two equal columns", equalColumns, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const osg::Mat4d n = normalMatrix(c.m);
        for (const osg::Vec3d& dir : {osg::Vec3d{0, 0, 1}, osg::Vec3d{0.6, -0.8, 0}, osg::Vec3d{0.2, 0.3, -0.9}}) {
            float normal[3] = {float(dir[0]), float(dir[1]), float(dir[2])};
            transformNormalAt(normal, n);
            osg::Vec3d expected{0, 0, 0};
            if (!c.singular) {
                // The general inverse serves as an independent reference; the result is then made
                // unit length.
                expected = c.m.inverse().transposed().transformVector(dir);
                expected = expected * (1.0 / expected.length());
            }
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(normal[k], expected[k], 1e-6) << "component " << k;
        }
        if (c.singular) {
            // For a singular block the whole normal matrix is zero, not just the transformed
            // normals.
            EXPECT_TRUE(n == osg::Mat4d::zero());
        }
    }
    // Blocks of determinant 1e-5 or more keep the plain inverse transpose.
    const osg::Mat4d n = normalMatrix(osg::Mat4d::scale({0.1, 0.1, 0.1}));
    // 1 / 0.1 = 10 on the diagonal: no rescaling of the inverse transpose.
    EXPECT_NEAR(n(0, 0), 10.0, 1e-9);
    EXPECT_NEAR(n(2, 2), 10.0, 1e-9);
    // A rotation's inverse transpose is the rotation itself.
    EXPECT_TRUE(osg::equalWithin(normalMatrix(turn), turn, 1e-12));
}

// Morph positions move like positions, including the translation; morph normals turn like normals;
// damage tangents are left as they are.
TEST(RenderNode, MorphChannelsFollowTheTransformDamageChannelsStay)
{
    auto material = zy::makeRef<PropertiesSet>();
    VertexFormat& f = material->vertexFormat();
    f.setCount(ChannelPosition, 4);
    f.setCount(ChannelMorphPosition, 3);
    f.setCount(ChannelMorphNormal, 3);
    f.setCount(ChannelDamageTangent, 3);
    RenderNode node;
    node.setMaterial(material);
    node.vertices() = Vertices(1, {0, 0, 0, 0, /*morph*/ 1, 0, 0, /*morph normal*/ 1, 0, 0, /*damage*/ 1, 0, 0});

    // Rotate 90° about z, then translate by (0, 0, 5).
    const double h = std::sqrt(0.5);
    node.transformPart(0, osg::Mat4d::rotate({0, 0, h, h}) * osg::Mat4d::translate({0, 0, 5}));
    const float* v = node.vertices().data().data();
    // Position (0, 0, 0) becomes (0, 0, 5); morph position (1, 0, 0) rotates to (0, 1, 0) and
    // shifts to (0, 1, 5); morph normal (1, 0, 0) becomes (0, 1, 0); the damage tangent stays (1,
    // 0, 0).
    const float expected[13] = {0, 0, 5, 0, 0, 1, 5, 0, 1, 0, 1, 0, 0};
    for (int i = 0; i < 13; ++i)
        EXPECT_NEAR(v[i], expected[i], 1e-6) << "component " << i;
}

// Only vertices whose part number equals the index count; a part with no vertices gives an empty
// box equal to a default Box.
TEST(RenderNode, PartBoundingBoxCoversOnlyThatPart)
{
    RenderNode node;
    node.setMaterial(positionNormalMaterial());
    node.vertices() = makeVertices({{-1, 5, 2, 0}, {3, -2, 0, 0}, {100, 100, 100, 1}});
    const Box box = node.partBoundingBox(0);
    EXPECT_EQ(box.min, osg::Vec3f(-1, -2, 0));
    EXPECT_EQ(box.max, osg::Vec3f(3, 5, 2));
    EXPECT_TRUE(node.partBoundingBox(2).isEmpty());
    EXPECT_EQ(node.partBoundingBox(2), Box());
}

TEST(RenderNode, RemoveDegenerateTrianglesAndShrinkParts)
{
    RenderNode node;
    node.setMaterial(positionNormalMaterial());
    node.vertices() = makeVertices({
        {0, 0, 0, 0},        // 0
        {1, 0, 0, 0},        // 1
        {2, 0, 0, 0},        // 2: 0-1-2 lie on a line parallel to x
        {1, 1, 1, 0},        // 3: 0-3-4 are collinear along a diagonal
        {2, 2, 2, 0},        // 4
        {0, 1, 0, 0},        // 5
        {2, 5e-5f, 9e-5f, 1}, // 6: within 9.9999997e-05 of 1 on y and z
        {5, 1.5e-4f, 0, 1},  // 7: beyond the limit on y
    });
    node.setGeometry(node.vertices(), Indices({
                                          0, 1, 2, // axis-parallel line: removed
                                          0, 3, 4, // diagonal line: kept
                                          0, 1, 5, // proper triangle: kept
                                          // part 1 from index 9
                                          1, 1, 5, // repeated index: removed
                                          0, 1, 6, // y and z agree within the limit: removed
                                          0, 1, 7, // only z agrees: kept
                                      }));
    // Each part is control, start index, end index and argument.
    node.parts() = {{nullptr, 0, 9, -1}, {nullptr, 9, 18, 3}};

    // Removed: 0-1-2, 1-1-5 and 0-1-6. Each part shrinks by the triangles it lost, and part 1
    // moves down to start where part 0 now ends.
    EXPECT_EQ(node.removeDegenerateTriangles(), 3u);
    EXPECT_EQ(node.indices().values(), (std::vector<uint32_t>{0, 3, 4, 0, 1, 5, 0, 1, 7}));
    EXPECT_EQ(node.parts()[0].start, 0u);
    EXPECT_EQ(node.parts()[0].end, 6u);
    EXPECT_EQ(node.parts()[1].start, 6u);
    EXPECT_EQ(node.parts()[1].end, 9u);

    // Other primitive types are left alone.
    RenderNode strip;
    strip.setMaterial(positionNormalMaterial());
    // Index 0 appears twice, which would be degenerate in a triangle list, yet the strip keeps all
    // three indices.
    strip.setGeometry(makeVertices({{0, 0, 0, 0}, {1, 0, 0, 0}}), Indices({0, 0, 1}, PrimitiveTriangleStrip));
    EXPECT_EQ(strip.removeDegenerateTriangles(), 0u);
    EXPECT_EQ(strip.indices().size(), 3u);
}

TEST(RenderNode, TriangleReferringBeyondTheVerticesIsRemoved)
{
    RenderNode node;
    node.setMaterial(positionNormalMaterial());
    // Index 9 points past the three vertices, so that triangle goes and the part end drops from 6
    // to 3.
    node.setGeometry(makeVertices({{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}}), Indices({0, 1, 2, 0, 1, 9}));
    EXPECT_EQ(node.removeDegenerateTriangles(), 1u);
    EXPECT_EQ(node.indices().size(), 3u);
    EXPECT_EQ(node.parts()[0].end, 3u);
}

// addBone accepts only Bone nodes. Each bone becomes a part, and every part shares one argument.
TEST(SkinNode, PartsAreBonesWithOneArgument)
{
    Node plain;
    Bone bone;
    Bone other;
    SkinNode skin;
    EXPECT_FALSE(skin.addBone(&plain));
    EXPECT_TRUE(skin.addBone(&bone));
    EXPECT_EQ(skin.partCount(), 1u);

    skin.setPartControl(0, &plain); // not a bone: nothing stored
    EXPECT_EQ(skin.partControl(0), &bone);
    skin.setPartControl(0, &other);
    EXPECT_EQ(skin.partControl(0), &other);
    EXPECT_THROW(skin.setPartControl(1, &bone), std::out_of_range);

    // Part index 5 does not exist, yet the call still sets the single argument shared by all
    // parts.
    skin.setPartArgument(5, 7);
    EXPECT_EQ(skin.partArgument(0), 7);
    EXPECT_EQ(skin.argument(), 7);
}

// Transforming part 0 moves every vertex and transforming any other part does nothing; the box for
// part 3 still covers all vertices.
TEST(SkinNode, TransformsEverythingOnSlotZeroOnly)
{
    auto material = zy::makeRef<PropertiesSet>();
    material->vertexFormat().setCount(ChannelPosition, 3);
    material->vertexFormat().setCount(ChannelWeights, 4);
    SkinNode skin;
    skin.setMaterial(material);
    // Three position values then four weights, stride 7.
    ASSERT_TRUE(skin.setGeometry(Vertices(2, {1, 2, 3, 0.5f, 0.5f, 0, 0, 4, 5, 6, 1, 0, 0, 0}), Indices({0, 1, 0})));

    skin.transformPart(1, osg::Mat4d::translate({1, 1, 1}));
    EXPECT_EQ(skin.vertices().data()[0], 1.0f);
    skin.transformPart(0, osg::Mat4d::translate({1, 1, 1}));
    EXPECT_EQ(skin.vertices().data()[0], 2.0f);
    // Value 9 is the second vertex's z: 6 + 1.
    EXPECT_EQ(skin.vertices().data()[9], 7.0f);
    EXPECT_EQ(skin.vertices().data()[3], 0.5f); // weights untouched

    const Box box = skin.partBoundingBox(3);
    EXPECT_EQ(box.min, osg::Vec3f(2, 3, 4));
    EXPECT_EQ(box.max, osg::Vec3f(5, 6, 7));
}

// Part arguments (4) and the arguments of animated uniforms (9) are collected; -1 is left out.
TEST(GeometryNodes, ArgumentCensus)
{
    auto material = positionNormalMaterial();
    material->animatedUniforms().push_back(
        zy::makeRef<AnimatedProperty<float>>("glow", 9, std::vector<Key<float>>{{0, 1.0f}}));
    material->animatedUniforms().push_back(zy::makeRef<ArgumentProperty>("none", -1));

    RenderNode render;
    render.setMaterial(material);
    render.parts().push_back({nullptr, 0, 0, 4});
    ArgumentSet arguments;
    render.collectArguments(arguments);
    EXPECT_EQ(arguments, (ArgumentSet{4, 9}));

    SkinNode skin;
    skin.setArgument(2);
    ArgumentSet skinArguments;
    skin.collectArguments(skinArguments);
    EXPECT_EQ(skinArguments, (ArgumentSet{2}));
}

// One vertex of 3 values against a stride of 9, with no indices, is refused and the shell stays
// empty.
TEST(ShellNode, GeometryTransformAndDegenerates)
{
    VertexFormat format;
    format.setCount(ChannelPosition, 3);
    format.setCount(ChannelNormal, 3);
    format.setCount(ChannelTangent, 3);
    ShellNode shell;
    EXPECT_FALSE(shell.setGeometry(format, Vertices(1, {0, 0, 0}), Indices()));
    EXPECT_TRUE(shell.isEmpty());

    const std::vector<float> data = {0, 0, 0, 0, 0, 1, 1, 0, 0, //
                                     1, 0, 0, 0, 0, 1, 1, 0, 0, //
                                     0, 1, 0, 0, 0, 1, 1, 0, 0};
    ASSERT_TRUE(shell.setGeometry(format, Vertices(3, data), Indices({0, 1, 2, 0, 0, 1})));
    EXPECT_FALSE(shell.canMerge(shell));

    // Positions and normals move; the tangent channel is not a shell's concern.
    shell.transform(osg::Mat4d::scale({1, 1, 2}) * osg::Mat4d::translate({0, 0, 3}));
    const float* v = shell.vertices().vertex(1, shell.stride());
    EXPECT_EQ(v[0], 1.0f);
    EXPECT_EQ(v[2], 3.0f);
    EXPECT_FLOAT_EQ(v[5], 1.0f); // normal (0, 0, 1) scaled by 0.5, renormalised
    EXPECT_EQ(v[6], 1.0f);

    // Every vertex had z 0, so after the transform both box corners have z 3.
    const Box box = shell.boundingBox();
    EXPECT_EQ(box.min, osg::Vec3f(0, 0, 3));
    EXPECT_EQ(box.max, osg::Vec3f(1, 1, 3));
    // Triangle 0-0-1 repeats an index and is removed.
    EXPECT_EQ(shell.removeDegenerates(), 1u);
    EXPECT_EQ(shell.indices().size(), 3u);
}

TEST(SegmentsNode, TransformBoundsDegeneratesAndMerge)
{
    Node control;
    SegmentsNode a;
    a.setName("rail");
    a.setControl(&control);
    a.addSegment({0, 0, 0}, {1, 0, 0});
    // This segment is removed as degenerate; the next, 1e-4 long in z, is kept.
    a.addSegment({2, 2, 2}, {2, 2, 2.000005f}); // within 1e-5 on every axis
    a.addSegment({2, 2, 2}, {2, 2, 2.0001f});
    a.transform(osg::Mat4d::translate({0, 1, 0}));
    EXPECT_EQ(a.segments()[0].start, osg::Vec3f(0, 1, 0));
    // The bounds are taken after the y shift of 1, so the segment end (2, 2, 2.0001) gives the
    // maximum (2, 3, 2.0001).
    EXPECT_EQ(a.boundingBox().max, osg::Vec3f(2, 3, 2.0001f));
    EXPECT_EQ(a.removeDegenerates(), 1u);
    EXPECT_EQ(a.segments().size(), 2u);

    SegmentsNode b;
    b.setName("rail");
    b.setControl(&control);
    b.addSegment({5, 5, 5}, {6, 6, 6});
    SegmentsNode otherName;
    otherName.setName("fence");
    otherName.setControl(&control);
    // A different name refuses the merge even with the same control.
    EXPECT_FALSE(a.merge(otherName));
    // Merging appends b's segments after a's own two.
    ASSERT_TRUE(a.merge(b));
    EXPECT_EQ(a.segments().size(), 3u);
    EXPECT_EQ(a.segments()[2].end, osg::Vec3f(6, 6, 6));
}

// A part without digits reads as an empty list; setDigits stores the parameters as given.
TEST(NumberNode, DigitsPerPart)
{
    NumberNode node;
    EXPECT_TRUE(node.digits(0).empty());
    node.setDigits(0, {{-1, 0.5f, 3, 1.0f}});
    ASSERT_EQ(node.digits(0).size(), 1u);
    EXPECT_EQ(node.digits(0)[0], (DigitParameters{-1, 0.5f, 3, 1.0f}));
    EXPECT_EQ(node.kind(), NodeKind::NumberNode);
}
