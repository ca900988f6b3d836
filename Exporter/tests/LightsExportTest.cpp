// Omni and spot lights: their values in the written file, their messages, and
// the world-space invariant: a light's position and direction, moved by its
// control node's world matrix in the file, are the host's (GetObjectTM ×
// conversion; a host light shines along its -Z axis, a model light along +X).
#include <cmath>
#include "ExporterTestSupport.h"
#include "RandomPlacement.h"

namespace zyexp::test {
namespace {

using zyscene::AssignController;
using zyscene::SubAnimByPath;

class LightsExportTest : public ExportTest {
protected:
    // Fetches the host light object behind the node through the scene builder.
    GenLight* light(INode* node) { return zyscene::SceneBuilder::LightOf(node); }
    // The light's "Parameters" sub-anim, where the refusal test assigns keyed controllers to named
    // parameters.
    Animatable* parameters(INode* node) { return SubAnimByPath(light(node), {_M("Parameters")}); }
};

TEST_F(LightsExportTest, OmniAndSpotValues)
{
    INode* omni = scene().Light("Omni", OMNI_LIGHT_CLASS_ID);
    light(omni)->SetRGBColor(0, Point3(1, 0.5f, 0));
    light(omni)->SetIntensity(0, 2);
    light(omni)->SetAtten(0, ATTEN_END, 100);
    // The skin_argument here must not reach an omni. Only a spot with a projector keeps it.
    scene().SetUserProps(omni, "softness = 0.25, specular_amount = 3, skin_argument = uint(4)");
    INode* spot = scene().Light("Spot", FSPOT_LIGHT_CLASS_ID);
    light(spot)->SetHotspot(0, 30);
    light(spot)->SetFallsize(0, 45);
    scene().SetUserProps(spot, "softness = \"soft\", skin_argument = uint(4)");

    const std::string file = path("lights.zym");
    exportTo(file);
    ASSERT_EQ(allShownErrors(), "");
    const zym::Description d = readChecked(file);
    ASSERT_EQ(d.lights.size(), 2u);

    const zym::Light& o = d.lights[0];
    EXPECT_EQ(o.name, "Omni");
    // Type 0 is the omni, and the spot below is type 1.
    EXPECT_EQ(o.type, 0);
    // The seven light property slots keep a fixed order: colour, brightness, two cone slots,
    // distance, specular_amount and softness. A slot with nothing to write keeps an empty name.
    ASSERT_EQ(o.lightProperties.size(), 7u);
    EXPECT_EQ(o.lightProperties[0].name, "Color");
    EXPECT_EQ(o.lightProperties[0].type, zym::PropertyType::Vec3f);
    EXPECT_FLOAT_EQ(o.lightProperties[0].value[1], 0.5f);
    EXPECT_EQ(o.lightProperties[1].name, "Brightness");
    EXPECT_FLOAT_EQ(o.lightProperties[1].value[0], 2.0f);
    EXPECT_EQ(o.lightProperties[2].name, ""); // an omni keeps the cone slots' defaults
    EXPECT_EQ(o.lightProperties[4].name, "Distance");
    EXPECT_FLOAT_EQ(o.lightProperties[4].value[0], 100.0f);
    EXPECT_EQ(o.lightProperties[5].name, "specular_amount");
    EXPECT_FLOAT_EQ(o.lightProperties[5].value[0], 3.0f);
    EXPECT_EQ(o.lightProperties[6].name, "softness");
    EXPECT_FLOAT_EQ(o.lightProperties[6].value[0], 0.25f);
    EXPECT_FALSE(o.texture.has_value());
    for (const zym::Property& p : o.properties)
        EXPECT_NE(p.name, "skin_argument"); // only spots with a projector keep it

    const zym::Light& s = d.lights[1];
    EXPECT_EQ(s.type, 1);
    EXPECT_EQ(s.lightProperties[2].name, "Phi");
    // A hotspot of 30 degrees is written as Phi in radians: 30·π/180 = 0.5235988. The 45-degree
    // falloff gives Theta = 0.7853982.
    EXPECT_FLOAT_EQ(s.lightProperties[2].value[0], 0.5235988f);
    EXPECT_EQ(s.lightProperties[3].name, "Theta");
    EXPECT_FLOAT_EQ(s.lightProperties[3].value[0], 0.7853982f);
    // A softness that is not a number leaves the slot's default.
    EXPECT_EQ(s.lightProperties[6].name, "");
    EXPECT_FLOAT_EQ(s.lightProperties[6].value[0], 0.0f);
    EXPECT_FALSE(s.texture.has_value());
}

TEST_F(LightsExportTest, ProjectorMapAndSkinArgument)
{
    INode* spot = scene().Light("Projector", FSPOT_LIGHT_CLASS_ID);
    light(spot)->SetProjector(TRUE);
    light(spot)->SetProjMap(zyscene::SceneBuilder::Bitmap("maps/Glow.dds"));
    scene().SetUserProps(spot, "skin_argument = uint(4)");

    const std::string file = path("projector.zym");
    exportTo(file);
    ASSERT_EQ(allShownErrors(), "");
    const zym::Description d = readChecked(file);
    ASSERT_EQ(d.lights.size(), 1u);
    ASSERT_TRUE(d.lights[0].texture.has_value());
    // The texture name is cut down to the lowercased file stem: "maps/Glow.dds" gives "glow".
    EXPECT_EQ(d.lights[0].texture->name, "glow");
    bool skin = false;
    for (const zym::Property& p : d.lights[0].properties)
        if (p.name == "skin_argument") {
            skin = true;
            // The user property uint(4) arrives as an unsigned value of 4.
            EXPECT_EQ(p.uintValue, 4u);
        }
    EXPECT_TRUE(skin);
}

// Every parameter refuses an ordinary controller; the light is not exported and
// the file is not written.
TEST_F(LightsExportTest, OrdinaryControllersAreRefused)
{
    // One parameter per pass. Resetting the scene and the UI events first keeps a message from one
    // pass out of the next.
    for (const MCHAR* parameter : {_M("Color"), _M("Multiplier"), _M("Attenuation Far End"), _M("Hotspot"), _M("Falloff")}) {
        SCOPED_TRACE(ToUTF8(parameter));
        host().ResetScene();
        host().UI().ClearEvents();
        INode* spot = scene().Light("Spot", SPOT_LIGHT_CLASS_ID);
        // Colour needs a point3 controller and the other parameters a float one. Either way the
        // controller has two keys, so it is keyed rather than constant.
        Control* c = std::wstring(parameter) == L"Color" ? zyscene::Point3Keys({{0, Point3(1, 0, 0)}, {4800, Point3(0, 1, 0)}})
                                                         : zyscene::FloatKeys({{0, 1.f}, {4800, 2.f}});
        ASSERT_TRUE(AssignController(parameters(spot), parameter, c));
        const std::string file = path("refused.zym");
        exportTo(file);
        // The message names the node. The following check proves that a single refused parameter
        // stops the whole file.
        EXPECT_NE(allShownErrors().find("Unsupported controller. Node: Spot."), std::string::npos) << allShownErrors();
        EXPECT_FALSE(std::filesystem::exists(file));
    }
}

// Random places, parents, object offsets and target spots: the file's light
// sits and points where the host's does.
TEST_F(LightsExportTest, LightsSitAndPointWhereTheHostShowsThem)
{
    // A fixed seed makes every round reproducible.
    RandomPlacement random(1412);
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        host().ResetScene();
        host().UI().ClearEvents();
        // The model scale cycles through 0 to 4. The same index later picks the conversion matrix
        // the host transform is compared under.
        options().setModelScale(round % 5);
        INode* parent = scene().Dummy("Parent", Box3(Point3(-1, -1, -1), Point3(1, 1, 1)));
        scene().Place(parent, random.point(20), random.rotation(), random.scale(0.5f, 2));
        const Class_ID kinds[] = {OMNI_LIGHT_CLASS_ID, SPOT_LIGHT_CLASS_ID, FSPOT_LIGHT_CLASS_ID};
        for (int i = 0; i < 6; ++i) {
            // Lights cycle through omni, spot and free spot. The odd-numbered ones are children of
            // the randomly placed parent.
            INode* l = scene().Light("Light" + std::to_string(i), kinds[i % 3], i % 2 ? parent : nullptr);
            scene().Place(l, random.point(10), random.rotation());
            // Only a light that has a target node gets one placed, far enough out to point in a
            // clearly different direction.
            if (INode* target = l->GetTarget())
                scene().Place(target, random.point(30));
            // Lights 3 to 5 get an object offset, so their object matrix differs from their node
            // matrix, and the file must follow the object matrix.
            if (i >= 3) {
                l->SetObjOffsetPos(random.point(2));
                l->SetObjOffsetRot(random.rotation());
            }
        }

        const std::string file = path("placed.zym");
        // Removing the old file ensures that the checked file is this round's output.
        std::filesystem::remove(file);
        exportTo(file);
        ASSERT_EQ(allShownErrors(), "");
        const zym::Description d = readChecked(file);
        ASSERT_EQ(d.lights.size(), 6u);
        const osg::Mat4d conversion = ZyModelExporter::conversionMatrix(round % 5);
        for (const zym::Light& l : d.lights) {
            INode* node = host().GetINodeByName(FromUTF8(l.name).c_str());
            ASSERT_TRUE(node) << l.name;
            // The expected world matrix is the host object matrix followed by the conversion,
            // compared against the file's control-node chain.
            const osg::Mat4d host = toMat4d(node->GetObjectTM(0)) * conversion;
            const osg::Mat4d model = worldOf(d, l.control.index);
            const osg::Vec3d hostPosition = host.translation();
            // A host light shines along its -Z axis and a model light along +X, so these two
            // vectors must agree.
            const osg::Vec3d hostDirection = host.transformVector({0, 0, -1});
            const osg::Vec3d position = model.translation();
            const osg::Vec3d direction = model.transformVector({1, 0, 0});
            for (int k = 0; k < 3; ++k) {
                // The tolerance grows with the value: 1e-5 × (1 + |x|).
                EXPECT_NEAR(position[k], hostPosition[k], 1e-5 * (1 + std::abs(hostPosition[k]))) << l.name;
                EXPECT_NEAR(direction[k], hostDirection[k], 1e-5 * (1 + std::abs(hostDirection[k]))) << l.name;
            }
            if (node->GetTarget()) {
                // A target spot points at its target.
                const Point3 to = node->GetTarget()->GetNodeTM(0).GetTrans() - node->GetNodeTM(0).GetTrans();
                const osg::Vec3d expected = conversion.transformVector({to.x, to.y, to.z});
                const osg::Vec3d along = toMat4d(node->GetNodeTM(0)).transformVector({0, 0, -1});
                const osg::Vec3d alongModel = conversion.transformVector(along);
                // The cosine between the converted target direction and the converted -Z axis of
                // the node matrix. A value of 1 means the spot points straight at its target.
                const double cosine = (expected[0] * alongModel[0] + expected[1] * alongModel[1] + expected[2] * alongModel[2]) /
                                      std::sqrt((expected[0] * expected[0] + expected[1] * expected[1] + expected[2] * expected[2]) *
                                                (alongModel[0] * alongModel[0] + alongModel[1] * alongModel[1] + alongModel[2] * alongModel[2]));
                EXPECT_NEAR(cosine, 1.0, 1e-5) << l.name;
            }
        }
    }
}

} // namespace
} // namespace zyexp::test
