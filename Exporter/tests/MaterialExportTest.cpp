// The material keeper: regular materials from the attribute, textures and
// their channels, uniforms, sharing, and the deck material.
#include "GeometryFixture.h"
#include "Property.h"

namespace zytest {
namespace {

using zyexp::ObjectKindLine;
using zyexp::ObjectKindMesh;

class MaterialExport : public GeometryFixture {
protected:
    // Adds a texture of the attribute's description, taken from the standard
    // map slot mapSlot, where a bitmap on map channel `channel` is put.
    static BitmapTex* addTexture(StdMat2* material, TestMaterialAttrib* attribute, const std::string& slot,
                                 int mapSlot, int channel, const std::string& file = "maps/Wood.PNG",
                                 const std::string& uniforms = "")
    {
        // Puts a bitmap on map channel `channel` into the standard slot and enables it. The
        // attribute entry reads the host slot name back from the material, so the entry and the
        // slot always agree.
        BitmapTex* map = zyscene::SceneBuilder::Bitmap(file, channel);
        material->SetSubTexmap(mapSlot, map);
        material->EnableMap(mapSlot, TRUE);
        attribute->desc.textures.push_back({slot, ToUTF8(material->GetSubTexmapSlotName(mapSlot)), 0, uniforms});
        return map;
    }

    // Asks the keeper for the model material of a mesh, or of another object kind, on a node of
    // type "model::RenderNode". The optional node is the one that refusal messages name.
    zy::Ref<model::PropertiesSet> get(Mtl* material, int kind = ObjectKindMesh, INode* node = nullptr)
    {
        return keeper.getMaterial(material, kind, "model::RenderNode", node);
    }
};

TEST_F(MaterialExport, RegularMaterialTakesTheAttributeSettings)
{
    TestMaterialAttrib* a = nullptr;
    StdMat2* material = engineMaterial("Hull", &a);
    a->desc.shader = "metal_shader";
    a->desc.bias = true;
    a->desc.decalOrder = 3;
    a->desc.opacityCode = 2;
    a->desc.caster = false;
    a->desc.onlyCaster = true;
    // A full path with a drive and an uppercase extension still gives the stem "hull_diffuse".
    addTexture(material, a, "Diffuse", ID_DI, 1, "C:/maps/Hull_Diffuse.TGA");
    addTexture(material, a, "NormalMap", ID_BU, 2);
    const zy::Ref<model::PropertiesSet> m = get(material);
    ASSERT_TRUE(m) << errors();
    EXPECT_EQ(m->name(), "Hull");
    EXPECT_EQ(m->materialName(), "metal_shader");
    EXPECT_TRUE(m->depthBias());
    EXPECT_EQ(m->decal(), 3);
    EXPECT_EQ(m->blending(), 2);
    EXPECT_FALSE(m->shadowFlag1());
    EXPECT_TRUE(m->shadowFlag2());
    // The material is not set two-sided, so it is single-sided, 1. A two-sided one gives 0 in the
    // sharing case below.
    EXPECT_EQ(m->singleSided(), 1);
    EXPECT_EQ(m->texture(model::TextureDiffuse).name(), "hull_diffuse");
    EXPECT_EQ(m->texture(model::TextureNormalMap).name(), "wood");
    const model::VertexFormat& f = m->vertexFormat();
    // The first seven vertex-format channel counts. The deck material, with two map channels,
    // expects the same counts.
    EXPECT_EQ(std::vector<int>(f.counts().begin(), f.counts().begin() + 7), (std::vector<int>{4, 3, 3, 3, 2, 2, 0}));
    // Coordinate sets 0 and 1 come from host map channels 1 and 2, in the order the textures list
    // them.
    EXPECT_EQ(m->texCoordChannel(0), 0);
    EXPECT_EQ(m->texCoordChannel(1), 1);
    EXPECT_EQ(keeper.mapChannels(m.get()), (std::vector<int>{1, 2}));
    EXPECT_TRUE(zyexp::errorList().empty()) << errors();
}

TEST_F(MaterialExport, MirroredTilingDoublesTheMatrixAndSetsTheAddressing)
{
    TestMaterialAttrib* a = nullptr;
    StdMat2* material = engineMaterial("Mirror", &a);
    BitmapTex* map = addTexture(material, a, "Diffuse", ID_DI, 1);
    // Mirrored U with wrapped V. The expected addressing values are 4 for U and 2 for V.
    map->GetUVGen()->SetTextureTiling(U_MIRROR | V_WRAP);
    map->GetUVGen()->SetUOffs(0.25f, 0);
    map->GetUVGen()->SetAng(0.3f, 0);
    const zy::Ref<model::PropertiesSet> m = get(material);
    ASSERT_TRUE(m) << errors();
    const model::TextureSlot& slot = m->texture(model::TextureDiffuse);
    EXPECT_EQ(slot.addressU(), 4);
    EXPECT_EQ(slot.addressV(), 2);
    Matrix3 uv;
    map->GetUVTransform(uv);
    for (int row = 0; row < 4; ++row) {
        // Mirroring in U doubles the first column of the host UV transform and copies the other
        // two. The fourth column of the 4×4 matrix is (0, 0, 0, 1).
        EXPECT_FLOAT_EQ(slot.matrix()[row * 4 + 0], 2.0f * uv[row][0]);
        EXPECT_FLOAT_EQ(slot.matrix()[row * 4 + 1], uv[row][1]);
        EXPECT_FLOAT_EQ(slot.matrix()[row * 4 + 2], uv[row][2]);
        EXPECT_FLOAT_EQ(slot.matrix()[row * 4 + 3], row == 3 ? 1.0f : 0.0f);
    }
}

TEST_F(MaterialExport, TexturesShareAChannelOnlyWhenTransformed)
{
    struct Case {
        bool tiled;
        std::vector<int> channels;
        int secondCoordinateChannel;
    };
    // Untiled, the dirt map gets a second coordinate set that is also taken from channel 1. When
    // its U scale is changed, it shares set 0 with the diffuse map.
    for (const Case& c : {Case{false, {1, 1}, 1}, Case{true, {1}, 0}}) {
        // SetUp runs again so that each case starts with an empty keeper, a fresh root and no
        // errors.
        SetUp();
        TestMaterialAttrib* a = nullptr;
        StdMat2* material = engineMaterial("Two", &a);
        addTexture(material, a, "Diffuse", ID_DI, 1);
        BitmapTex* dirt = addTexture(material, a, "Dirt", ID_SP, 1, "maps/dirt.png");
        if (c.tiled)
            dirt->GetUVGen()->SetUScl(4.0f, 0);
        const zy::Ref<model::PropertiesSet> m = get(material);
        ASSERT_TRUE(m) << errors();
        EXPECT_EQ(keeper.mapChannels(m.get()), c.channels);
        EXPECT_EQ(m->texCoordChannel(model::TextureDirt), c.secondCoordinateChannel);
    }
}

TEST_F(MaterialExport, TextureFailuresDropTheMaterial)
{
    struct Case {
        int textures; // on channels 1, 2, ...
        std::string badSlot;
        std::string message;
    };
    // Seven textures on channels 1 to 7 pass the limit of six coordinate channels.
    const std::string tooMany =
        "Too much texture coordinates channels in material: M. The maximal number of texture coordinates channels "
        "is 6.\tFile: ";
    const std::string unknown = "Unknown texture slot name Glow. Material: M. File: ";
    // The messages are matched as prefixes, because the source unit and line follow "File: ".
    for (const Case& c : {Case{7, "", tooMany}, Case{1, "Glow", unknown}}) {
        SetUp();
        TestMaterialAttrib* a = nullptr;
        StdMat2* material = engineMaterial("M", &a);
        const char* slots[] = {"Diffuse", "NormalMap", "Specular", "Decal", "Dirt", "Damage", "PuddlesMap"};
        for (int i = 0; i < c.textures; ++i)
            addTexture(material, a, c.badSlot.empty() ? slots[i] : c.badSlot, i, i + 1);
        // Either failure drops the whole material: the keeper returns an empty reference and
        // records exactly one error.
        EXPECT_FALSE(get(material));
        ASSERT_EQ(zyexp::errorList().size(), 1u) << errors();
        EXPECT_EQ(zyexp::errorList()[0].rfind(c.message, 0), 0u) << errors();
    }
}

TEST_F(MaterialExport, AttributeRestrictionsAndEmptyShaderNameAreReported)
{
    INode* node = scene.Box("Box01");
    TestMaterialAttrib* a = nullptr;
    StdMat2* material = engineMaterial("Glass", &a);
    a->desc.shader = "";
    // Only "model::SkinNode" is allowed, so a RenderNode request is refused with the first
    // message.
    a->allowedNodes = {"model::SkinNode"};
    EXPECT_FALSE(get(material, ObjectKindMesh, node));
    a->allowedNodes.clear();
    // With the node restriction cleared, the object-kind restriction allows meshes only.
    a->allowedObjects = {ObjectKindMesh};
    const zy::Ref<model::PropertiesSet> m = get(material, ObjectKindMesh, node);
    ASSERT_TRUE(m);
    // An empty shader name is reported, but the material is kept under "dummy".
    EXPECT_EQ(m->materialName(), "dummy");
    // Refused for lines even though a mesh got it first.
    EXPECT_FALSE(get(material, ObjectKindLine, node));
    const std::vector<std::string>& e = zyexp::errorList();
    ASSERT_EQ(e.size(), 3u) << errors();
    EXPECT_TRUE(isMessage(e[0], "Can't use material 'Glass' with node 'Box01'. Reason: wrong node "
                                "id(model::RenderNode)."));
    EXPECT_TRUE(isMessage(e[1], "Empty material name. Material: Glass."));
    EXPECT_TRUE(isMessage(e[2], "Can't use material 'Glass' to node 'Box01'. Reason: node has wrong type."));
}

TEST_F(MaterialExport, UserUniformsOnlyOverrideDefinedOnes)
{
    TestMaterialAttrib* a = nullptr;
    StdMat2* material = engineMaterial("Paint", &a);
    // Catalogue lines carry no separators of their own; a texture adds its own line.
    a->desc.defaults = "a=1\r\nb=vec2(1, 2)\r\nc=animation(1, 0, 0, 1, 1)\r\n";
    addTexture(material, a, "Diffuse", ID_DI, 1, "maps/paint.png", "d=2\r\n");
    // a, c and d override defined uniforms, d being defined by the texture line. z and w are
    // defined nowhere, so both are named in one message and dropped.
    a->desc.user = "a = 5, c = animation(1, 0, 2, 1, 3), z = 1, w = animation(1, 0, 0, 1, 1), d = 4";
    const zy::Ref<model::PropertiesSet> m = get(material);
    ASSERT_TRUE(m);
    ASSERT_EQ(zyexp::errorList().size(), 1u) << errors();
    EXPECT_TRUE(isMessage(zyexp::errorList()[0], "The following uniforms: 'z', 'w' are ivalid. Material: Paint."))
        << errors();
    float value = 0;
    ASSERT_TRUE(m->uniforms().getFloat("a", value));
    EXPECT_EQ(value, 5.0f);
    ASSERT_TRUE(m->uniforms().getFloat("d", value));
    EXPECT_EQ(value, 4.0f);
    osg::Vec2f b;
    EXPECT_TRUE(m->uniforms().getVec2f("b", b));
    // a, b and d are plain uniforms. The animated c is kept apart in the animated list.
    EXPECT_EQ(m->uniforms().size(), 3u);
    ASSERT_EQ(m->animatedUniforms().size(), 1u);
    EXPECT_EQ(m->animatedUniforms()[0]->name(), "c");
    // The animated uniform carries the user's arguments, shown by the 3 in its text form.
    EXPECT_TRUE(m->animatedUniforms()[0]->textForm().find("3.0") != std::string::npos)
        << m->animatedUniforms()[0]->textForm();
}

TEST_F(MaterialExport, UniformErrorsKeepTheMaterial)
{
    TestMaterialAttrib* a = nullptr;
    StdMat2* material = engineMaterial("Broken", &a);
    // uint with two arguments is the error. The override of a still goes through, and the material
    // survives.
    a->desc.defaults = "a = 1, b = uint(1, 2)";
    a->desc.user = "a = 2";
    const zy::Ref<model::PropertiesSet> m = get(material);
    ASSERT_TRUE(m);
    ASSERT_EQ(zyexp::errorList().size(), 1u) << errors();
    EXPECT_TRUE(isMessage(zyexp::errorList()[0], "Uniforms: Wrong arguments number in 'uint'. Material: Broken."))
        << errors();
}

TEST_F(MaterialExport, EqualMaterialsAreSharedOnlyWhenTheGeometryAgrees)
{
    struct Case {
        std::string what;
        bool secondTwoSided;
        int secondChannel;
        bool shared;
    };
    // Equal host materials, then the second one two-sided, then the second one reading another map
    // channel.
    for (const Case& c : {Case{"equal", false, 1, true}, Case{"two-sided", true, 1, false},
                          Case{"other map channel", false, 2, false}}) {
        SetUp();
        TestMaterialAttrib *a1 = nullptr, *a2 = nullptr;
        StdMat2* first = engineMaterial("Same", &a1);
        StdMat2* second = engineMaterial("Same", &a2);
        addTexture(first, a1, "Diffuse", ID_DI, 1);
        addTexture(second, a2, "Diffuse", ID_DI, c.secondChannel);
        second->SetTwoSided(c.secondTwoSided);
        const zy::Ref<model::PropertiesSet> m1 = get(first);
        const zy::Ref<model::PropertiesSet> m2 = get(second);
        ASSERT_TRUE(m1 && m2);
        // Equality of the model materials alone ignores map channels and sidedness.
        EXPECT_TRUE(m1->equals(*m2)) << c.what << ": the model materials alone are equal";
        // Sharing the same object also needs the same map channels and the same sidedness.
        EXPECT_EQ(m1 == m2, c.shared) << c.what;
        EXPECT_EQ(keeper.mapChannels(m2.get()), std::vector<int>{c.secondChannel}) << c.what;
        EXPECT_EQ(m2->singleSided(), c.secondTwoSided ? 0 : 1) << c.what;
        // Asking again for the first host material returns the cached object.
        EXPECT_EQ(get(first), m1) << c.what << ": cached";
    }
}

TEST_F(MaterialExport, OneHostMaterialOnTwoMeshesIsOneModelMaterial)
{
    StdMat2* material = engineMaterial("Shared");
    INode* a = scene.Box("A");
    INode* b = scene.Box("B");
    a->SetMtl(material);
    b->SetMtl(material);
    exportMesh(a);
    exportMesh(b);
    ASSERT_EQ(root->renderNodes().size(), 2u) << errors();
    // Both render nodes point at one model material object.
    EXPECT_EQ(renderNode(0)->material(), renderNode(1)->material());
}

class DeckMaterial : public MaterialExport {
protected:
    static std::vector<std::pair<std::string, std::string>> allBitmaps()
    {
        return {{"BaseColorTiledMap", "d:/deck/Base_Tiled.png"},
                {"NormalTiledMap", "normal_tiled.dds"},
                {"RoughnessMetallicTiledMap", "rm_tiled.dds"},
                {"BaseColorMap", "base.dds"},
                {"RoughnessMetallicMap", "rm.dds"},
                {"RainMaskMap", "rain.dds"},
                {"DamageMask", "damage_mask.dds"},
                {"DamageMap", "damage.dds"}};
    }
};

TEST_F(DeckMaterial, ReadsItsEightBitmaps)
{
    // The deck material reads its eight bitmaps by parameter name. Names become lowercased stems:
    // "d:/deck/Base_Tiled.png" gives "base_tiled".
    const zy::Ref<model::PropertiesSet> m = get(scene.DeckMaterial("Deck", allBitmaps()));
    ASSERT_TRUE(m) << errors();
    EXPECT_EQ(m->materialName(), "deck_material");
    EXPECT_EQ(m->name(), "Deck");
    const char* names[] = {"base_tiled", "normal_tiled", "rm_tiled", "base", "rm", "rain", "damage_mask", "damage"};
    for (int slot = 0; slot < 8; ++slot)
        EXPECT_EQ(m->texture(slot).name(), names[slot]);
    // The tiled maps and the other maps read two different host map channels.
    EXPECT_EQ(keeper.mapChannels(m.get()), (std::vector<int>{1, 2}));
    const std::vector<int32_t> channels(m->texCoordChannels().begin(), m->texCoordChannels().end());
    // Thirteen texture slots. The three tiled maps read set 0, the base, rm and damage maps read
    // set 1, and the rain mask (slot 5) and the unused slots read none (-1).
    EXPECT_EQ(channels, (std::vector<int32_t>{0, 0, 0, 1, 1, -1, 1, 1, -1, -1, -1, -1, -1}));
    const model::VertexFormat& f = m->vertexFormat();
    EXPECT_EQ(std::vector<int>(f.counts().begin(), f.counts().begin() + 7), (std::vector<int>{4, 3, 3, 3, 2, 2, 0}));
}

TEST_F(DeckMaterial, MissingOrEmptyBitmapsAreReported)
{
    INode* node = scene.Box("Box01");
    struct Case {
        std::string path; // for RainMaskMap; "-" leaves it unset
        std::string message;
    };
    for (const Case& c : {Case{"-", "'RainMaskMap' is not set. Material: 'Deck', node 'Box01'. File: "},
                          Case{"", "'RainMaskMap' is not set as bitmap. Material: 'Deck', node 'Box01'. File: "}}) {
        zyexp::errorList().clear();
        std::vector<std::pair<std::string, std::string>> bitmaps;
        // Copies every bitmap but RainMaskMap, then re-adds it with the case's path unless the
        // path is "-".
        for (const auto& entry : allBitmaps())
            if (entry.first != "RainMaskMap")
                bitmaps.push_back(entry);
            else if (c.path != "-")
                bitmaps.emplace_back(entry.first, c.path);
        // A missing or empty rain mask drops the material, with one message that names the
        // material and the node.
        EXPECT_FALSE(get(scene.DeckMaterial("Deck", bitmaps), ObjectKindMesh, node));
        ASSERT_EQ(zyexp::errorList().size(), 1u) << errors();
        EXPECT_EQ(zyexp::errorList()[0].rfind(c.message, 0), 0u) << errors();
    }
}

} // namespace
} // namespace zytest
