// Fake lights from flagged quads and shapes: what the file holds, every message
// (with the file not written), and the world-space invariant: a light's
// position and direction, moved by its control node's world matrix as the
// model library moves them (points by the matrix, directions by its normal
// matrix), are the host's.
#include <cmath>
#include "ExporterTestSupport.h"
#include "RandomPlacement.h"
#include "FakeLightsExporter.h"
#include "VertexTransform.h"

namespace zyexp::test {
namespace {

// Each test here gives quads or shapes TYPE = 'fake_lights' user properties on one shared
// material, exports them and reads the file back. SetUp rebuilds material_, and the looping tests
// call SetUp again for every case, so each case gets a fresh material.
class FakeLightsExportTest : public ExportTest {
protected:
    void SetUp() override
    {
        ExportTest::SetUp();
        // The "Can't create material!" case swaps in a material without this test attribute, so
        // the working cases rely on AttachTestAttrib having run on material_.
        material_ = scene().StandardMaterial("Glow");
        zytest::AttachTestAttrib(material_);
    }

    // A 2 × 2 quad in the XY plane with map channel 1 over (0, 0)-(1, 1).
    INode* quad(const std::string& name, const std::string& text, INode* parent = nullptr, float side = 2)
    {
        // With the default side of 2, h is 1 and the corners sit at ±1. The diagonal is then 2√2,
        // which the spot's size check in QuadSpotAndOmni uses.
        const float h = side / 2;
        TriObject* obj = zyscene::TriMesh({Point3(-h, -h, 0), Point3(h, -h, 0), Point3(h, h, 0), Point3(-h, h, 0)},
                                          {{0, 1, 2}, {0, 2, 3}});
        // The map vertices pair one for one with the mesh corners under the same two faces, so
        // channel 1 spans (0, 0)-(1, 1) across the quad. The "Bare" and "Channel2" cases leave
        // this step out to get their messages.
        zyscene::SetMapChannel(obj, 1, {Point3(0, 0, 0), Point3(1, 0, 0), Point3(1, 1, 0), Point3(0, 1, 0)},
                               {{0, 1, 2}, {0, 2, 3}});
        INode* node = scene().Node(name, obj, parent);
        node->SetMtl(material_);
        // The properties always begin with the fake-lights type. An empty text leaves out
        // light_type, which NoLightTypeOrNoMaterialMakesNothing relies on.
        scene().SetUserProps(node, (text.empty() ? std::string("TYPE = 'fake_lights'") : "TYPE = 'fake_lights', " + text));
        return node;
    }
    INode* shape(const std::string& name, const std::vector<std::vector<Point3>>& curves, bool closed,
                 const std::string& text)
    {
        // The lights come from the curves' knots rather than from a mesh, so no map channel is set
        // here.
        INode* node = scene().Shape(name, curves, closed);
        node->SetMtl(material_);
        scene().SetUserProps(node, (text.empty() ? std::string("TYPE = 'fake_lights'") : "TYPE = 'fake_lights', " + text));
        return node;
    }
    // A successful export is judged by two things: no Errors dialog text, and a file that passes
    // the zym check in readChecked.
    zym::Description exportChecked(const std::string& name)
    {
        const std::string file = path(name);
        // DoExport's return value is not checked. The Messages test instead tells failure by the
        // dialog text and the missing file.
        exportTo(file);
        EXPECT_EQ(allShownErrors(), "");
        return readChecked(file);
    }

    Mtl* material_ = nullptr;
};

TEST_F(FakeLightsExportTest, QuadSpotAndOmni)
{
    quad("Spot", "light_type = 'spot', tex_coords_lb_back = vec2(0.5, 0.25), tex_coords_rt_back = vec2(1, 0.75)");
    quad("Omni", "light_type = 'omni'");
    const zym::Description d = exportChecked("quad.zym");
    ASSERT_EQ(d.renderNodes.size(), 2u);

    const zym::RenderItem& spot = d.renderNodes[0];
    EXPECT_EQ(spot.kind, zym::Kind::FakeSpotLightsNode);
    ASSERT_EQ(spot.lights.size(), 1u);
    const zym::FakeLight& s = spot.lights[0];
    EXPECT_FLOAT_EQ(s.size, 1.0f); // diagonal 2√2 × 0.5 ÷ √2
    // The front UVs are read from map channel 1, which spans the whole (0, 0)-(1, 1) square.
    EXPECT_EQ(s.uvMin, (zym::Vec2f{0, 0}));
    EXPECT_EQ(s.uvMax, (zym::Vec2f{1, 1}));
    EXPECT_TRUE(s.backUsed);
    // V is stored flipped as 1 − v. The given lb (0.5, 0.25) and rt (1, 0.75) therefore become min
    // (0.5, 0.75) and max (1, 0.25).
    EXPECT_EQ(s.backUvMin, (zym::Vec2f{0.5f, 0.75f}));
    EXPECT_EQ(s.backUvMax, (zym::Vec2f{1, 0.25f}));

    const zym::RenderItem& omni = d.renderNodes[1];
    EXPECT_EQ(omni.kind, zym::Kind::FakeOmniLightsNode);
    ASSERT_EQ(omni.lights.size(), 1u);
    // The omni has no size or texture keys, so it gets size 0 and (0, 1) for both corners. The
    // spot, by contrast, takes its size and UVs from the quad.
    EXPECT_FLOAT_EQ(omni.lights[0].size, 0.0f);
    EXPECT_EQ(omni.lights[0].uvMin, (zym::Vec2f{0, 1}));
    EXPECT_EQ(omni.lights[0].uvMax, (zym::Vec2f{0, 1}));
}

TEST_F(FakeLightsExportTest, BackSideUnsetWhenEitherCornerKeepsTheDefault)
{
    // Only the left-bottom back corner is set here. backUsed stays false because the right-top
    // corner keeps its default.
    quad("Spot", "light_type = 'spot', tex_coords_lb_back = vec2(0.5, 0.25)");
    const zym::Description d = exportChecked("back.zym");
    ASSERT_EQ(d.renderNodes.size(), 1u);
    EXPECT_FALSE(d.renderNodes[0].lights[0].backUsed);
}

TEST_F(FakeLightsExportTest, ShapeLightsAtDistinctVertices)
{
    struct Case {
        const char* name;
        std::vector<std::vector<Point3>> curves;
        bool closed;
        size_t lights;
    };
    // Two open splines with four knots share the end (1, 0, 0), which leaves three distinct places
    // and so three lights. The closed rectangle's four knots give four lights, because closing
    // adds no repeated light.
    const Case cases[] = {
        {"two open splines sharing an end", {{Point3(0, 0, 0), Point3(1, 0, 0)}, {Point3(1, 0, 0), Point3(2, 1, 0)}}, false, 3},
        {"closed rectangle", {{Point3(0, 0, 0), Point3(1, 0, 0), Point3(1, 1, 0), Point3(0, 1, 0)}}, true, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host().ResetScene();
        host().UI().ClearEvents();
        // SetUp is run again after the reset to empty the temporary folder, restore default
        // options and make a new material_, so the cases don't leak into each other.
        SetUp();
        shape("Lights", c.curves, c.closed, "light_type = 'omni', size = 0.5, tex_coords_lb = vec2(0, 0.25)");
        const zym::Description d = exportChecked("shape.zym");
        ASSERT_EQ(d.renderNodes.size(), 1u);
        ASSERT_EQ(d.renderNodes[0].lights.size(), c.lights);
        for (const zym::FakeLight& l : d.renderNodes[0].lights) {
            EXPECT_FLOAT_EQ(l.size, 0.5f);
            // tex_coords_lb (0, 0.25) is stored as uvMin (0, 0.75), since V is flipped as in the
            // quad's back side.
            EXPECT_EQ(l.uvMin, (zym::Vec2f{0, 0.75f}));
        }
    }
}

TEST_F(FakeLightsExportTest, AnimatedShapeSamplesEachLight)
{
    shape("Runway", {{Point3(0, 0, 0), Point3(1, 0, 0)}}, false,
          "light_type = 'omni', arg = 3, l1 = animation(3, 0, 0, 1, 1), l2 = animation(3, 0, 1, 0.5, 0)");
    const zym::Description d = exportChecked("animated.zym");
    ASSERT_EQ(d.renderNodes.size(), 1u);
    const zym::RenderItem& r = d.renderNodes[0];
    EXPECT_EQ(r.kind, zym::Kind::AnimatedFakeOmniLightsNode);
    EXPECT_EQ(r.argument, 3);
    // The 256 samples are 128 for each of the two lights. Light i's sample j sits at i × 128 + j.
    // l1 climbs linearly from 0 to 1, so sample 64 is 64/127 and sample 127 is 1.
    ASSERT_EQ(r.samples.size(), 256u);
    EXPECT_FLOAT_EQ(r.samples[0], 0.0f);
    EXPECT_NEAR(r.samples[64], 64.0 / 127.0, 1e-6);
    EXPECT_FLOAT_EQ(r.samples[127], 1.0f);
    EXPECT_FLOAT_EQ(r.samples[128], 1.0f);
    EXPECT_FLOAT_EQ(r.samples[128 + 127], 0.0f); // clamped past the last key
    EXPECT_EQ(d.root.materials[r.material].materialName, "animated_fake_omni_lights2");
}

// Each message names the node, and the file is not written.
TEST_F(FakeLightsExportTest, Messages)
{
    struct Case {
        const char* expected;
        std::function<void()> build;
    };
    // Each case builds a single bad node. The expected text is matched as a substring, spelled
    // exactly as it is written in the case.
    const Case cases[] = {
        {"Unknown light type in node: Quad.", [this] { quad("Quad", "light_type = 'flood'"); }},
        {"Fake light must be rectangle! Node: Box.",
         [this] {
             // A box is not the single flat quad the exporter needs, so it gets the rectangle
             // message.
             INode* box = scene().Box("Box");
             box->SetMtl(material_);
             scene().SetUserProps(box, "TYPE = 'fake_lights', light_type = 'omni'");
         }},
        {"Fake light must have 1 texture channel! Node: Bare.",
         [this] {
             // This mesh has the right shape but no map channel at all.
             INode* n = scene().Node("Bare", zyscene::TriMesh({Point3(0, 0, 0), Point3(1, 0, 0), Point3(1, 1, 0), Point3(0, 1, 0)},
                                                                {{0, 1, 2}, {0, 2, 3}}));
             n->SetMtl(material_);
             scene().SetUserProps(n, "TYPE = 'fake_lights', light_type = 'omni'");
         }},
        {"Somthing wrong with texture channel! Node: Channel2.",
         [this] {
             TriObject* obj = zyscene::TriMesh({Point3(0, 0, 0), Point3(1, 0, 0), Point3(1, 1, 0), Point3(0, 1, 0)},
                                               {{0, 1, 2}, {0, 2, 3}});
             // Only channel 2 exists here, with one map vertex that both faces point at.
             zyscene::SetMapChannel(obj, 2, {Point3(0, 0, 0)}, {{0, 0, 0}, {0, 0, 0}});
             INode* n = scene().Node("Channel2", obj);
             n->SetMtl(material_);
             scene().SetUserProps(n, "TYPE = 'fake_lights', light_type = 'omni'");
         }},
        {"Fake light mesh must be flat! Node: Bent.",
         [this] {
             INode* n = quad("Bent", "light_type = 'spot'");
             // Raising corner 3 to z = 1 takes the quad out of its plane.
             static_cast<TriObject*>(n->GetObjectRef())->GetMesh().setVert(3, Point3(-1, 1, 1));
         }},
        {"Multimesh isn't supported! Node: Multi.",
         [this] {
             INode* n = quad("Multi", "light_type = 'spot'");
             // Wrapping the good material in a multi-material is enough to get the message.
             n->SetMtl(scene().MultiMaterial("Multi", {material_}));
         }},
        {"Can't create material! Node: Plain.",
         [this] {
             // This plain material lacks the test attribute that SetUp attaches to material_.
             INode* n = quad("Plain", "light_type = 'spot'");
             n->SetMtl(scene().StandardMaterial("NoAttribute"));
         }},
        {"Can't find direction point for node: Shape.",
         [this] { shape("Shape", {{Point3(0, 0, 0), Point3(1, 0, 0)}}, false, "light_type = 'spot'"); }},
        {"Can't read animation keys for node: Three.",
         [this] {
             // This shape has three knots, one more than the two keyed names l1 and l2 that worked
             // in AnimatedShapeSamplesEachLight, and it gets the message.
             shape("Three", {{Point3(0, 0, 0), Point3(1, 0, 0), Point3(2, 0, 0)}}, false,
                     "light_type = 'omni', arg = 1, l1 = animation(1, 0, 1), l2 = animation(1, 0, 1)");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        host().ResetScene();
        host().UI().ClearEvents();
        SetUp();
        c.build();
        const std::string file = path("message.zym");
        exportTo(file);
        EXPECT_NE(allShownErrors().find(c.expected), std::string::npos) << allShownErrors();
        // A failed export writes nothing. Every case reuses message.zym, and SetUp empties the
        // folder each time, so a file can't be left over from an earlier case.
        EXPECT_FALSE(std::filesystem::exists(file));
    }
}

// Both nodes are skipped quietly: exportChecked also requires that no Errors dialog appears.
TEST_F(FakeLightsExportTest, NoLightTypeOrNoMaterialMakesNothing)
{
    quad("Untyped", "");
    INode* bare = quad("Bare", "light_type = 'omni'");
    bare->SetMtl(nullptr);
    const zym::Description d = exportChecked("nothing.zym");
    EXPECT_TRUE(d.renderNodes.empty());
}

// Random places, parents and object offsets: quad spots and shape spots (with
// their direction helper) sit and point where the host's do.
TEST_F(FakeLightsExportTest, FakeLightsSitAndPointWhereTheHostShowsThem)
{
    // The fixed seed makes every run place the nodes the same way.
    RandomPlacement random(72);
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        host().ResetScene();
        host().UI().ClearEvents();
        SetUp();
        // Model scales of 1 and more: the model library's normal matrix takes a
        // smaller scale for a degenerate one (it tests the determinant as it is).
        const int scaleIndex = kDefaultModelScale + round % 5;
        options().setModelScale(scaleIndex);
        INode* parent = scene().Dummy("Parent", Box3(Point3(-1, -1, -1), Point3(1, 1, 1)));
        scene().Place(parent, random.point(20), random.rotation(), random.scale(0.3f, 3));
        INode* q = quad("Quad", "light_type = 'spot'", parent);
        scene().Place(q, random.point(5), random.rotation(), random.scale(0.3f, 3));
        // The object offsets make the object transform differ from the node transform, so the
        // expectations are built from GetObjectTM.
        q->SetObjOffsetPos(random.point(2));
        q->SetObjOffsetRot(random.rotation());
        q->SetObjOffsetScale(random.scale(0.3f, 3));
        INode* s = shape("Shape", {{random.point(3), random.point(3), random.point(3)}}, false, "light_type = 'spot'");
        scene().Place(s, random.point(5), random.rotation(), random.scale(0.3f, 3));
        s->SetObjOffsetPos(random.point(2));
        s->SetObjOffsetRot(random.rotation());
        // A point helper named after the shape plus "_lights_direction", and parented to it, gives
        // the shape spots their direction. Without it, export fails with "Can't find direction
        // point".
        INode* helper = scene().PointHelper("Shape_lights_direction", s);
        scene().Place(helper, random.point(1), random.rotation());

        const zym::Description d = exportChecked("placed.zym");
        // Both spots share their material, so the merge makes them one node
        // with a control each: the quad's holds one light, the shape's three.
        ASSERT_EQ(d.renderNodes.size(), 1u);
        const zym::RenderItem& r = d.renderNodes[0];
        ASSERT_EQ(r.controls.size(), 2u);
        // Right-multiplying the host transform by the conversion matrix for the scale index brings
        // host coordinates into the file's space.
        const osg::Mat4d conversion = ZyModelExporter::conversionMatrix(scaleIndex);
        const TimeValue t = 0;
        for (std::uint32_t slot = 0; slot < 2; ++slot) {
            std::vector<const zym::FakeLight*> lights;
            for (const zym::FakeLight& l : r.lights)
                if (l.controlSlot == slot)
                    lights.push_back(&l);
            // The controls' order is not assumed: a control with one light is the quad's, and one
            // with three lights is the shape's.
            ASSERT_TRUE(lights.size() == 1 || lights.size() == 3);
            const bool isQuad = lights.size() == 1;
            INode* node = isQuad ? q : s;
            const osg::Mat4d world = worldOf(d, r.controls[slot].control.index);
            const osg::Mat4d hostTM = toMat4d(node->GetObjectTM(t)) * conversion;

            // Position: the quad's centre, the shape's first knot.
            Point3 local(0, 0, 0);
            if (!isQuad)
                local = static_cast<ShapeObject*>(s->EvalWorldState(t).obj)->InterpPiece3D(t, 0, 0, 0.0f);
            const zym::Vec3d& p = lights[0]->position;
            const osg::Vec3d position = world.transformPoint({p[0], p[1], p[2]});
            const osg::Vec3d expected = hostTM.transformPoint({local.x, local.y, local.z});
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(position[k], expected[k], 1e-4 * (1 + std::abs(expected[k]))) << isQuad;

            // Direction: the quad's negated face normal, the helper's X axis negated.
            float dir[3] = {r.controls[slot].direction[0], r.controls[slot].direction[1], r.controls[slot].direction[2]};
            // The direction goes through the world matrix's normal matrix, the same way the model
            // library moves it.
            model::transformNormalAt(dir, model::normalMatrix(world));
            osg::Vec3d hostDirection;
            if (isQuad) {
                hostDirection = lightDirection({0, 0, 1}, hostTM);
            } else {
                // Row 0 of the helper's node matrix is its X axis. It is carried through the
                // conversion matrix, then normalised and negated.
                const Point3 x = helper->GetNodeTM(0).GetRow(0);
                const osg::Vec3d v = conversion.transformVector({x.x, x.y, x.z});
                const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
                hostDirection = {-v[0] / length, -v[1] / length, -v[2] / length};
            }
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(dir[k], hostDirection[k], 1e-5) << isQuad;
        }
    }
}

// A flattened node (one axis scaled to 0) has a degenerate normal matrix: the
// direction is zero, never NaN.
TEST_F(FakeLightsExportTest, DegenerateMatrixGivesNoNaN)
{
    // Setting the Y scale to 0 makes the determinant 0, so no normal matrix can be inverted from
    // it.
    osg::Mat4d flat = osg::Mat4d::scale({1, 0, 1});
    const osg::Vec3d d = lightDirection({0, 0, 1}, flat);
    const osg::Vec3f local = localDirection({0, 0, 1}, flat);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(d[k], 0.0);
        EXPECT_EQ(local[k], 0.0f);
    }
    INode* q = quad("Flat", "light_type = 'spot'");
    // Setting the Z scale to 0 flattens the node in the scene, so the export itself goes through
    // the degenerate case.
    scene().Place(q, Point3(1, 2, 3), Quat(), ScaleValue(Point3(1, 1, 0)));
    const zym::Description desc = exportChecked("flat.zym");
    ASSERT_EQ(desc.renderNodes.size(), 1u);
    for (float c : desc.renderNodes[0].controls[0].direction)
        EXPECT_FALSE(std::isnan(c));
}

} // namespace
} // namespace zyexp::test
