// MaxHandler: uniforms taken from the host standard material through the
// material's uniform texts, and the handler's messages.
#include "GeometryFixture.h"
#include "MtlHandlers.h"
#include "Property.h"
#include "zy/ExtException.h"

namespace zytest {
namespace {

// Fixture whose keeper gets the MaxHandler added in SetUp, so each material exported through it
// can take uniform values from the standard material.
class MaxHandlerTest : public GeometryFixture {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, and only then is the handler added to its keeper.
        GeometryFixture::SetUp();
        zyexp::addMaxHandler(keeper);
    }

    // The material with `text` as its catalogue uniforms, exported for a mesh.
    zy::Ref<model::PropertiesSet> exported(StdMat2* material, TestMaterialAttrib* attribute, const std::string& text)
    {
        // The catalogue text goes into the attribute's defaults right before export, so each test
        // states its uniforms inline.
        attribute->desc.defaults = text;
        // A null result means the export failed; callers assert on it and print errors().
        return keeper.getMaterial(material, zyexp::ObjectKindMesh, "model::RenderNode", nullptr);
    }

    // Runs the handler on one field directly; answers the exception text, or "".
    std::string handle(Mtl* material, const lu::ValueList& values, model::PropertyList& uniforms,
                       model::AnimatedPropertyList& animated)
    {
        // The handler writes into the caller's lists, which lets the Messages test check that a
        // failing field leaves both lists empty.
        auto handler = zy::makeRef<zyexp::MaxHandler>(material, uniforms, animated);
        // A declined field answers "not handled", a success answers "" and a failure answers the
        // exception text, so one string tells the three outcomes apart.
        if (!handler->canHandle("u", values))
            return "not handled";
        try {
            handler->handle("u", values);
        } catch (const zy::ExtException& e) {
            return e.what();
        }
        return "";
    }
};

TEST_F(MaxHandlerTest, StaticValuesFromTheStandardMaterial)
{
    TestMaterialAttrib* a = nullptr;
    // The material's attribute comes back through the out pointer, so exported() can set its
    // uniform text.
    StdMat2* m = engineMaterial("Paint", &a);
    m->SetAmbient(Color(0.1f, 0.2f, 0.3f), 0);
    m->SetDiffuse(Color(0.4f, 0.5f, 0.6f), 0);
    m->GetShader()->SetSpecularLevel(0.5f, 0);
    // Glossiness is set to exactly 0 so the test can check that the exported value is raised to
    // 1e-4.
    m->GetShader()->SetGlossiness(0.0f, 0);
    m->GetShader()->SetSelfIllumColor(Color(1, 0, 0.5f), 0);
    // These are the map amounts of the diffuse, filter and displacement slots, read back by
    // difAmount, filter and disp.
    m->SetTexmapAmt(ID_DI, 0.75f, 0);
    m->SetTexmapAmt(ID_FI, 0.25f, 0);
    m->SetTexmapAmt(ID_DP, 0.125f, 0);
    // The handler answers to the key spelt 'FILTER_COLOR_AMOUMT', so `filter` gets 0.25. The
    // spelling 'FILTER_COLOR_AMOUNT' has no function, so `misspelt` is dropped without an error;
    // the Messages case shows canHandle declining it.
    const zy::Ref<model::PropertiesSet> set = exported(
        m, a,
        "amb={'AMBIENT_COLOR'}\ndif={'DIFFUSE_COLOR'}\nspec={'SPECULAR_LEVEL'}\ngloss={'GLOSSINESS'}\n"
        "self={'SELF_ILLUMINATION_COLOR'}\ndifAmount={'DIFFUSE_COLOR_AMOUNT'}\nfilter={'FILTER_COLOR_AMOUMT'}\n"
        "disp={'DISPLACEMENT_AMOUNT'}\nuv={'DIFFUSE_UV_OFFSET'}\nmisspelt={'FILTER_COLOR_AMOUNT'}\n");
    ASSERT_TRUE(set) << errors();
    EXPECT_TRUE(zyexp::errorList().empty()) << errors();
    const model::PropertyList& u = set->uniforms();
    // A missing or differently typed uniform yields (-1, -1, -1), so a failed lookup cannot pass
    // as a real colour.
    auto vec3 = [&](const char* name) {
        const model::BaseProperty* p = u.find(name, model::ValueKind::Vec3f);
        return p ? p->asVec3f() : osg::Vec3f{-1, -1, -1};
    };
    auto number = [&](const char* name) {
        // getFloat leaves v at -1 when the uniform is absent.
        float v = -1;
        u.getFloat(name, v);
        return v;
    };
    EXPECT_EQ(vec3("amb"), (osg::Vec3f{0.1f, 0.2f, 0.3f}));
    EXPECT_EQ(vec3("dif"), (osg::Vec3f{0.4f, 0.5f, 0.6f}));
    EXPECT_EQ(vec3("self"), (osg::Vec3f{1, 0, 0.5f}));
    EXPECT_FLOAT_EQ(number("spec"), 0.5f);
    EXPECT_FLOAT_EQ(number("gloss"), 1e-4f); // never 0
    EXPECT_FLOAT_EQ(number("difAmount"), 0.75f);
    EXPECT_FLOAT_EQ(number("filter"), 0.25f);
    EXPECT_FLOAT_EQ(number("disp"), 0.125f);
    osg::Vec2f uv{-1, -1};
    EXPECT_TRUE(u.getVec2f("uv", uv)); // empty diffuse slot
    EXPECT_EQ(uv, (osg::Vec2f{0, 0}));
    EXPECT_FALSE(u.has("misspelt")); // no function of the handler: the field is ignored
    EXPECT_TRUE(set->animatedUniforms().empty());
}

TEST_F(MaxHandlerTest, StaticUvOffsetKeepsItsSign)
{
    TestMaterialAttrib* a = nullptr;
    StdMat2* m = engineMaterial("Decal", &a);
    BitmapTex* map = zyscene::SceneBuilder::Bitmap("maps/decal.png");
    // The offsets have opposite signs, so the exact comparison below also checks that the negative
    // V offset keeps its sign.
    map->GetUVGen()->SetUOffs(0.25f, 0);
    map->GetUVGen()->SetVOffs(-0.5f, 0);
    m->SetSubTexmap(ID_DI, map);
    m->EnableMap(ID_DI, TRUE);
    const zy::Ref<model::PropertiesSet> set = exported(m, a, "uv={'DIFFUSE_UV_OFFSET'}\ndecal={'DECAL_UV_OFFSET'}\n");
    ASSERT_TRUE(set) << errors();
    osg::Vec2f uv;
    ASSERT_TRUE(set->uniforms().getVec2f("uv", uv));
    EXPECT_EQ(uv, (osg::Vec2f{0.25f, -0.5f}));
    ASSERT_TRUE(set->uniforms().getVec2f("decal", uv)); // a map without sub-maps is layer 0 only
    EXPECT_EQ(uv, (osg::Vec2f{0, 0}));
}

TEST_F(MaxHandlerTest, Messages)
{
    StdMat2* standard = engineMaterial("Paint");
    // The deck material lacks the standard material's parameters, so the parameter lookups fail
    // with the messages below.
    Mtl* deck = scene.DeckMaterial("Deck", {});
    struct Case {
        Mtl* material;
        lu::ValueList values;
        const char* expected;
    };
    // GLOSSINESS and DIFFUSE_UV_OFFSET take no arguments, so one extra argument is an error.
    // BUMP_AMOUNT on the deck gives the generic message naming field 'u' and the material. 'vec2'
    // is no function of the handler.
    const Case cases[] = {
        {standard, {"GLOSSINESS", "1"}, "Wrong arguments number in 'GLOSSINESS'."},
        {standard, {"DIFFUSE_UV_OFFSET", "0"}, "Wrong arguments number in 'DIFFUSE_UV_OFFSET'."},
        {deck, {"GLOSSINESS"}, "Can't get parameter Shader Basic Parameters->Glossiness."},
        {deck, {"SELF_ILLUMINATION_COLOR"}, "Can't get parameter Shader Basic Parameters->Self-Illum Color."},
        {deck, {"BUMP_AMOUNT"}, "Can't set uniform 'u' from material 'Deck'."},
        {standard, {"FILTER_COLOR_AMOUNT"}, "not handled"},
        {standard, {"vec2", "1", "2"}, "not handled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // Each case gets fresh lists, so a stray write by one case cannot hide in another.
        model::PropertyList uniforms;
        model::AnimatedPropertyList animated;
        EXPECT_EQ(handle(c.material, c.values, uniforms, animated), c.expected);
        EXPECT_TRUE(uniforms.empty());
        EXPECT_TRUE(animated.empty());
    }
}

} // namespace
} // namespace zytest
