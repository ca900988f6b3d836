// Light and material parameters animated by argument-keyed controllers: for
// every slider time τ of the current argument, the host's parameter value
// equals the written animated property at argument value τ / 4800; and the
// readings' messages.
#include <array>
#include <cmath>
#include <functional>

#include "ArgSceneSupport.h"
#include "mem/ScriptRuntime.h"

namespace zyexp::test {
namespace {

using zyscene::FloatKeys;
using zyscene::Point3Keys;

// The written property's value at argument value a: linear between keys,
// clamped to the first and last key.
std::array<float, 4> valueAt(const zym::Property& p, double a)
{
    const auto& keys = p.keys;
    // A property without keys reads as all zeros.
    if (keys.empty())
        return {};
    // At or before the first key, and for a NaN argument, the first key's value is used.
    if (!(a > keys.front().time))
        return keys.front().value;
    if (a >= keys.back().time)
        return keys.back().value;
    // Finds the first key at or after a. The loop always stops because a is below the last key's
    // time here.
    size_t i = 1;
    while (keys[i].time < a)
        ++i;
    // Keys at 0, 0.5 and 1 with values 1, 4 and 2: for a = 0.25, i is 1, w is 0.5, and the result
    // is 2.5.
    const double w = (a - keys[i - 1].time) / (keys[i].time - keys[i - 1].time);
    std::array<float, 4> v{};
    for (int k = 0; k < 4; ++k)
        v[size_t(k)] = float(keys[i - 1].value[size_t(k)] * (1 - w) + keys[i].value[size_t(k)] * w);
    return v;
}

// Sets up parameter-level argument controllers on lights and materials and compares what is
// written with the host at chosen slider times.
class ArgParametersTest : public ArgSceneTest {
protected:
    // Makes the argument current before moving the slider, so the time goes to that argument.
    void setArgument(int argument, TimeValue t)
    {
        CallPrimitive(_M("SetCurrentArgument"), {Integer::intern(argument)});
        host().SetTime(t);
    }
    IArgLinkCtrl* argFloat(int argument, Control* track)
    {
        // A float argument-link controller with a single track on the given argument.
        IArgLinkCtrl* c = argController(CTRL_FLOAT_CLASS_ID, ARGLINK_FLOAT_CLASS_ID);
        addTrack(c, argument, track);
        return c;
    }
    IArgLinkCtrl* argPoint(int argument, Control* track)
    {
        IArgLinkCtrl* c = argController(CTRL_POINT3_CLASS_ID, ARGLINK_POINT3_CLASS_ID);
        addTrack(c, argument, track);
        return c;
    }
    // Exports to `name`; answers the file, or an empty description when it was not written.
    zym::Description exported(const std::string& name)
    {
        // Any shown error fails the test here, even though the file may still be read.
        const std::string file = path(name);
        exportTo(file);
        EXPECT_EQ(allShownErrors(), "");
        // readChecked runs the file checker as it reads. A missing file gives an empty
        // description, so the later size checks fail instead of crashing.
        return std::filesystem::exists(file) ? readChecked(file) : zym::Description{};
    }
};

TEST_F(ArgParametersTest, AnimatedLightParametersFollowTheHost)
{
    INode* spot = scene().Light("Lamp", FSPOT_LIGHT_CLASS_ID);
    GenLight* light = zyscene::SceneBuilder::LightOf(spot);
    IParamBlock2* block = light->GetParamBlock(0);
    // Light parameters 0, 1 and 3 get argument controllers; the loop compares them with the host's
    // colour, intensity and falloff.
    ASSERT_TRUE(block->SetControllerByID(0, 0, argPoint(2, Point3Keys({{0, {1, 0, 0}}, {4800, {0, 1, 0.5f}}})), false));
    ASSERT_TRUE(block->SetControllerByID(1, 0, argFloat(2, FloatKeys({{0, 1.f}, {2400, 4.f}, {4800, 2.f}})), false));
    ASSERT_TRUE(block->SetControllerByID(3, 0, argFloat(2, FloatKeys({{0, 30.f}, {4800, 60.f}})), false));

    // Argument 2 is current at time 0 while the file is written.
    setArgument(2, 0);
    const zym::Description d = exported("lamp.zym");
    ASSERT_EQ(d.lights.size(), 1u);
    const zym::Light& l = d.lights[0];
    ASSERT_EQ(l.lightProperties[0].type, zym::PropertyType::AnimatedVec3f);
    ASSERT_EQ(l.lightProperties[1].type, zym::PropertyType::AnimatedFloat);
    ASSERT_EQ(l.lightProperties[3].type, zym::PropertyType::AnimatedFloat);
    EXPECT_EQ(l.lightProperties[1].argument, 2);
    EXPECT_EQ(l.lightProperties[2].type, zym::PropertyType::Float); // the hotspot is not animated

    // The times include values before the first key and after the last, which checks the clamping
    // as well as interpolation.
    for (TimeValue tau : {-480, 0, 700, 2400, 3333, 4800, 6000}) {
        SCOPED_TRACE(tau);
        setArgument(2, tau);
        const double a = double(tau) / 4800.0;
        const Point3 colour = light->GetRGBColor(tau);
        const auto c = valueAt(l.lightProperties[0], a);
        EXPECT_NEAR(c[0], colour.x, 1e-5);
        EXPECT_NEAR(c[1], colour.y, 1e-5);
        EXPECT_NEAR(c[2], colour.z, 1e-5);
        EXPECT_NEAR(valueAt(l.lightProperties[1], a)[0], light->GetIntensity(tau), 1e-5);
        // The falloff is written in radians: 45 degrees becomes about 0.785.
        EXPECT_NEAR(valueAt(l.lightProperties[3], a)[0], light->GetFallsize(tau) * 3.14159265358979 / 180.0, 1e-5);
    }
}

TEST_F(ArgParametersTest, AnimatedMaterialColourAndOffsetFollowTheHost)
{
    StdMat2* m = scene().StandardMaterial("Paint");
    zytest::TestMaterialAttrib* a = zytest::AttachTestAttrib(m);
    // The attribute's defaults bind uniform names to material slots: tint to the diffuse colour
    // and shift to the diffuse UV offset.
    a->desc.defaults = "tint={'DIFFUSE_COLOR'}\r\nshift={'DIFFUSE_UV_OFFSET'}\r\n";
    Shader* shader = m->GetShader();
    // Shader parameter 1 is checked below against the material's diffuse colour.
    ASSERT_TRUE(shader->GetParamBlock(0)->SetControllerByID(
        1, 0, argPoint(3, Point3Keys({{0, {0, 0, 0}}, {4800, {1, 0.5f, 0.25f}}})), false));
    BitmapTex* map = zyscene::SceneBuilder::Bitmap("maps/paint.png");
    // V keeps a static 0.5; only U gets the argument controller, yet the property is compared on
    // both components.
    map->GetUVGen()->SetVOffs(0.5f, 0);
    ASSERT_TRUE(map->GetUVGen()->GetParamBlock(0)->SetControllerByID(0, 0, argFloat(3, FloatKeys({{0, 0.f}, {4800, 0.75f}})), false));
    m->SetSubTexmap(ID_DI, map);
    m->EnableMap(ID_DI, TRUE);
    scene().Box("Crate")->SetMtl(m);

    setArgument(3, 0);
    const zym::Description d = exported("paint.zym");
    ASSERT_EQ(d.root.materials.size(), 1u);
    const zym::Material& mat = d.root.materials[0];
    const zym::Property* tint = nullptr;
    // The uniforms are found by name among the animated uniforms, and both must be there.
    const zym::Property* shift = nullptr;
    for (const zym::Property& p : mat.animatedUniforms) {
        if (p.name == "tint")
            tint = &p;
        if (p.name == "shift")
            shift = &p;
    }
    ASSERT_TRUE(tint && shift);
    EXPECT_EQ(tint->argument, 3);
    EXPECT_EQ(shift->argument, 3);
    for (TimeValue tau : {-100, 0, 1200, 4800, 5000}) {
        SCOPED_TRACE(tau);
        setArgument(3, tau);
        const double arg = double(tau) / 4800.0;
        const Color c = m->GetDiffuse(tau);
        EXPECT_NEAR(valueAt(*tint, arg)[0], c.r, 1e-5);
        EXPECT_NEAR(valueAt(*tint, arg)[1], c.g, 1e-5);
        EXPECT_NEAR(valueAt(*tint, arg)[2], c.b, 1e-5);
        // The animated U offset is written negated, V as it is.
        EXPECT_NEAR(valueAt(*shift, arg)[0], -map->GetUVGen()->GetUOffs(tau), 1e-5);
        EXPECT_NEAR(valueAt(*shift, arg)[1], map->GetUVGen()->GetVOffs(tau), 1e-5);
    }
}

// The layers of a composite diffuse map: layer 0 gives DIFFUSE_UV_OFFSET,
// layer 1 DECAL_UV_OFFSET, layer 2 AMBIENT_OCCLUSION_UV_OFFSET. Static offsets
// are written as the host holds them at time 0; animated ones follow the host at
// every slider time of their argument, U negated. An empty layer gives (0, 0).
TEST_F(ArgParametersTest, LayeredMapOffsetsFollowTheHost)
{
    struct Layer {
        bool present;
        float u, v;
        std::vector<zyscene::Key<float>> uKeys, vKeys; // empty: not animated
    };
    struct Case {
        const char* name;
        Layer layers[3];
    };
    // Each case gives three layers: present or empty, static U and V, and optional U and V keys on
    // the shared argument.
    const Case cases[] = {
        {"static, decal layer empty",
         {{true, 0.125f, 0.5f, {}, {}}, {false, 0, 0, {}, {}}, {true, -0.25f, 0.75f, {}, {}}}},
        {"decal U animated, occlusion U and V on one argument",
         {{true, 0.125f, 0.5f, {}, {}},
          {true, 0, -0.5f, {{0, 0.f}, {4800, 0.75f}}, {}},
          {true, 0, 0, {{0, 0.25f}, {1600, 0.25f}, {4800, -1.f}}, {{960, 0.f}, {2400, 0.5f}, {3200, 0.5f}}}}},
        {"occlusion V animated alone",
         {{false, 0, 0, {}, {}}, {true, 0.25f, 0, {}, {}}, {true, 0.375f, 0, {}, {{0, 1.f}, {4800, 0.f}}}}},
    };
    // The uniform names follow the layer order used in the attribute defaults below.
    const char* const uniforms[] = {"base", "decal", "ao"};
    constexpr int argument = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host().ResetScene();
        host().UI().ClearEvents();
        StdMat2* m = scene().StandardMaterial("Decals");
        zytest::AttachTestAttrib(m)->desc.defaults =
            "base={'DIFFUSE_UV_OFFSET'}\r\ndecal={'DECAL_UV_OFFSET'}\r\nao={'AMBIENT_OCCLUSION_UV_OFFSET'}\r\n";
        std::vector<Texmap*> maps;
        std::vector<BitmapTex*> bitmaps;
        for (const Layer& l : c.layers) {
            // An empty layer puts a null map into the composite.
            BitmapTex* b = l.present ? zyscene::SceneBuilder::Bitmap("maps/layer.png") : nullptr;
            bitmaps.push_back(b);
            maps.push_back(b);
            if (!b)
                continue;
            b->GetUVGen()->SetUOffs(l.u, 0);
            b->GetUVGen()->SetVOffs(l.v, 0);
            IParamBlock2* uv = b->GetUVGen()->GetParamBlock(0);
            if (!l.uKeys.empty())
                ASSERT_TRUE(uv->SetControllerByID(0, 0, argFloat(argument, FloatKeys(l.uKeys)), false));
            if (!l.vKeys.empty())
                ASSERT_TRUE(uv->SetControllerByID(1, 0, argFloat(argument, FloatKeys(l.vKeys)), false));
        }
        m->SetSubTexmap(ID_DI, zyscene::SceneBuilder::CompositeMap(maps));
        m->EnableMap(ID_DI, TRUE);
        scene().Box("Panel")->SetMtl(m);

        setArgument(argument, 0);
        const zym::Description d = exported("layers.zym");
        ASSERT_EQ(d.root.materials.size(), 1u);
        const zym::Material& mat = d.root.materials[0];
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(uniforms[i]);
            const Layer& l = c.layers[i];
            const bool animated = !l.uKeys.empty() || !l.vKeys.empty();
            const zym::Property* p = nullptr;
            // Animated offsets are looked up among the animated uniforms and static ones among the
            // plain uniforms, so a property in the wrong list fails at the next assertion.
            for (const zym::Property& q : animated ? mat.animatedUniforms : mat.uniforms)
                if (q.name == uniforms[i])
                    p = &q;
            ASSERT_TRUE(p);
            // No map for an empty layer, so the expected static value is (0, 0).
            StdUVGen* uv = bitmaps[size_t(i)] ? bitmaps[size_t(i)]->GetUVGen() : nullptr;
            if (!animated) {
                ASSERT_EQ(p->type, zym::PropertyType::Vec2f);
                EXPECT_EQ(p->value[0], uv ? uv->GetUOffs(0) : 0.f);
                EXPECT_EQ(p->value[1], uv ? uv->GetVOffs(0) : 0.f);
                continue;
            }
            ASSERT_EQ(p->type, zym::PropertyType::AnimatedVec2f);
            EXPECT_EQ(p->argument, argument);
            // The times include every key of both occlusion tracks, the points between them, and
            // values before the first key and after the last.
            for (TimeValue tau : {-480, 0, 500, 960, 1600, 2000, 2400, 2800, 3200, 4000, 4800, 6000}) {
                SCOPED_TRACE(tau);
                setArgument(argument, tau);
                const auto written = valueAt(*p, double(tau) / 4800.0);
                // Only present layers can be animated, so uv is set here.
                EXPECT_NEAR(written[0], -uv->GetUOffs(tau), 1e-5);
                EXPECT_NEAR(written[1], uv->GetVOffs(tau), 1e-5);
            }
        }
    }
}

TEST_F(ArgParametersTest, Messages)
{
    struct Case {
        const char* expected;
        std::function<void()> build;
    };
    // Each case builds a scene that must make the export fail with the given text and leave no
    // file.
    const Case cases[] = {
        {"Argument with name 'Brightness' MUST have only one argument per parameter. Obj: Lamp. Node: Lamp.",
         [this] {
             GenLight* l = zyscene::SceneBuilder::LightOf(scene().Light("Lamp", OMNI_LIGHT_CLASS_ID));
             // One float controller with tracks on arguments 1 and 4 on the light's parameter 1
             // triggers the named-parameter message.
             IArgLinkCtrl* c = argFloat(1, FloatKeys({{0, 1.f}, {4800, 2.f}}));
             addTrack(c, 4, FloatKeys({{0, 1.f}, {4800, 2.f}}));
             l->GetParamBlock(0)->SetControllerByID(1, 0, c, false);
         }},
        {"Light source MUST have only one argument per parameter.Obj: Lamp. Node: Lamp.",
         [this] {
             GenLight* l = zyscene::SceneBuilder::LightOf(scene().Light("Lamp", OMNI_LIGHT_CLASS_ID));
             // The same two-argument setup on the point3 colour parameter gives the light-source
             // message.
             IArgLinkCtrl* c = argPoint(1, Point3Keys({{0, {1, 1, 1}}}));
             addTrack(c, 4, Point3Keys({{0, {1, 1, 1}}}));
             l->GetParamBlock(0)->SetControllerByID(0, 0, c, false);
         }},
        {"Uniforms: Animated u and v offsets must have the same handle. Material: Paint.",
         [this] {
             StdMat2* m = scene().StandardMaterial("Paint");
             zytest::AttachTestAttrib(m)->desc.defaults = "shift={'DIFFUSE_UV_OFFSET'}";
             BitmapTex* map = zyscene::SceneBuilder::Bitmap("maps/paint.png");
             IParamBlock2* uv = map->GetUVGen()->GetParamBlock(0);
             // U and V offsets on different arguments (1 and 2) cannot form one animated property.
             uv->SetControllerByID(0, 0, argFloat(1, FloatKeys({{0, 0.f}, {4800, 1.f}})), false);
             uv->SetControllerByID(1, 0, argFloat(2, FloatKeys({{0, 0.f}, {4800, 1.f}})), false);
             m->SetSubTexmap(ID_DI, map);
             m->EnableMap(ID_DI, TRUE);
             scene().Box("Crate")->SetMtl(m);
         }},
        {"Light source MUST have only one argument per parameter.Obj: Paint. Material: Paint.",
         [this] {
             StdMat2* m = scene().StandardMaterial("Paint");
             zytest::AttachTestAttrib(m)->desc.defaults = "tint={'AMBIENT_COLOR'}";
             // A material colour with two arguments reports with the light-source text, but names
             // the material.
             IArgLinkCtrl* c = argPoint(1, Point3Keys({{0, {1, 1, 1}}, {4800, {0, 0, 0}}}));
             addTrack(c, 2, Point3Keys({{0, {1, 1, 1}}, {4800, {0, 0, 0}}}));
             m->GetShader()->GetParamBlock(0)->SetControllerByID(0, 0, c, false);
             scene().Box("Crate")->SetMtl(m);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // The scene is reset for each case so that nodes and errors from one case never reach the
        // next.
        host().ResetScene();
        host().UI().ClearEvents();
        c.build();
        const std::string file = path("message.zym");
        exportTo(file);
        EXPECT_NE(allShownErrors().find(c.expected), std::string::npos) << allShownErrors();
        EXPECT_FALSE(std::filesystem::exists(file));
    }
}

} // namespace
} // namespace zyexp::test
