// The material attribute: the operations on materials, assignment by name,
// cloning, and the save format byte for byte, through memory streams and through
// a zyhost scene file.
#include <cstdint>

#include "MaterialAttrib.h"
#include "MaterialToolTestSupport.h"
#include "mem/ChunkStreams.h"
#include "scene/SceneBuilder.h"
#include "zyhost/ChunkText.h"
#include "zyhost/SceneError.h"
#include "zyhost/SceneFile.h"
#include "zyhost/SceneReader.h"

using namespace mattool_test;
using Bytes = std::vector<std::uint8_t>;

namespace {

// One chunk as the host writes it: 16-bit id, 32-bit length with the header.
Bytes chunk(USHORT id, const Bytes& body) {
    // Writes the id and then the length, both little-endian, and the length counts the 6-byte
    // header. For example, chunk(0x1050, {2}) gives 50 10 07 00 00 00 02.
    Bytes out{std::uint8_t(id & 0xff), std::uint8_t(id >> 8)};
    std::uint32_t length = std::uint32_t(body.size() + 6);
    for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(length >> (8 * i)));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// UTF-16 with the terminating zero.
Bytes wide(const std::string& ascii) {
    // Each ASCII character becomes one little-endian 16-bit unit, followed by two zero bytes, so
    // "u=1" gives 8 bytes. Non-ASCII text is not handled.
    Bytes out;
    for (char c : ascii) out.insert(out.end(), {std::uint8_t(c), 0});
    out.insert(out.end(), {0, 0});
    return out;
}

// Concatenates the parts in the order given.
Bytes join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Little-endian: int32(5) gives 05 00 00 00.
Bytes int32(std::int32_t v) {
    return {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
}

// Saves into a memory stream and checks both the result code and the stream's own state before
// returning the bytes.
Bytes saved(MaterialAttrib& a) {
    MemSave save;
    EXPECT_EQ(a.Save(&save), IO_OK);
    EXPECT_TRUE(save.Ok());
    return save.Bytes();
}

// Fixture for the attribute tests: the catalogue is kCatalogue unless a test writes another one.
class MaterialAttribTest : public MaterialToolTest {
protected:
    void SetUp() override {
        MaterialToolTest::SetUp();
        writeCatalogue(kCatalogue);
    }
    // Loads a fresh attribute from bytes.
    std::unique_ptr<MaterialAttrib> load(const Bytes& bytes, IOResult expected = IO_OK) {
        // Each call loads into a new attribute, so nothing carries over between cases, and the
        // result code is checked against the one the caller expects.
        auto a = std::make_unique<MaterialAttrib>();
        MemLoad in(bytes);
        EXPECT_EQ(a->Load(&in), expected);
        return a;
    }
    zyscene::SceneBuilder scene;
};

TEST_F(MaterialAttribTest, EnsureFindHasAndRemove) {
    StdMat2* m = scene.StandardMaterial("Wood");
    EXPECT_FALSE(HasMaterialAttrib(m));
    // A null material gives null from both Find and Ensure.
    EXPECT_EQ(FindMaterialAttrib(nullptr), nullptr);
    EXPECT_EQ(EnsureMaterialAttrib(nullptr), nullptr);
    RemoveMaterialAttribs(m); // no container: nothing happens
    MaterialAttrib* a = EnsureMaterialAttrib(m);
    ASSERT_NE(a, nullptr);
    // Ensure assigns the catalogue's "default", whose shader is "def".
    EXPECT_STREQ(a->getDesc()->name(), "default");
    EXPECT_STREQ(a->getDesc()->shaderName(), "def");
    // A second Ensure returns the same attribute instead of adding another.
    EXPECT_EQ(EnsureMaterialAttrib(m), a);
    EXPECT_EQ(FindMaterialAttrib(m), a);
    EXPECT_TRUE(HasMaterialAttrib(m));
    EXPECT_EQ(MSTR(a->GetName()), MSTR(_M("Material")));
    EXPECT_EQ(a->SubAnimName(0), MSTR(_M("Material Attributes")));
    EXPECT_EQ(a->NumSubs(), 0);
    EXPECT_EQ(a->SuperClassID(), CUST_ATTRIB_CLASS_ID);
    ClassDesc2* desc = GetMaterialAttribDesc();
    EXPECT_EQ(MSTR(desc->ClassName()), MSTR(_M("MaterialAttrib")));
    EXPECT_EQ(MSTR(desc->Category()), MSTR(_M("Korvane Plugins")));
    EXPECT_EQ(desc->ClassID(), MATERIAL_ATTRIB_CLASS_ID);
    // Creating through the class descriptor assigns no material; only Ensure assigns "default".
    auto* created = static_cast<Animatable*>(desc->Create(FALSE));
    EXPECT_EQ(created->ClassID(), MATERIAL_ATTRIB_CLASS_ID);
    EXPECT_STREQ(static_cast<MaterialAttrib*>(created)->getDesc()->name(), ""); // unassigned until a name is set
    created->DeleteThis();

    // The exporter's way: the first attribute with the class id, through the interface.
    ICustAttribContainer* cc = m->GetCustAttribContainer();
    ASSERT_EQ(cc->GetNumCustAttribs(), 1);
    // The container holds exactly one attribute, and through the exported interface it shows the
    // same description as getDescExt.
    auto* seen = static_cast<IMaterialAttrib*>(cc->GetCustAttrib(0));
    EXPECT_EQ(seen->ClassID(), MATERIAL_ATTRIB_CLASS_ID);
    EXPECT_EQ(seen->getDesc(), a->getDescExt());

    // Removing takes every attribute of the class and leaves the others.
    class Other : public CustAttrib {
        Class_ID ClassID() override { return Class_ID(1, 2); }
    };
    auto* other = new Other();
    cc->AppendCustAttrib(other);
    cc->AppendCustAttrib(new MaterialAttrib());
    // Both MaterialAttribs go, and the unrelated attribute stays as the only one.
    RemoveMaterialAttribs(m);
    ASSERT_EQ(cc->GetNumCustAttribs(), 1);
    EXPECT_EQ(cc->GetCustAttrib(0), other);
    EXPECT_FALSE(HasMaterialAttrib(m));
}

TEST_F(MaterialAttribTest, EnsureWithoutADefaultInTheCatalogueStillAddsTheAttribute) {
    // A catalogue without "default" still lets Ensure add an attribute, with an empty name.
    writeCatalogue("materials = { glass = {} }");
    StdMat2* m = scene.StandardMaterial("Wood");
    MaterialAttrib* a = EnsureMaterialAttrib(m);
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->getDesc()->name(), "");
    EXPECT_TRUE(HasMaterialAttrib(m));
}

TEST_F(MaterialAttribTest, SetMaterialByName) {
    struct Case {
        const char* name;
        bool found;
        const char* resultName;
        bool shadowCaster, onlyShadowCaster;
    };
    // Every case starts from name "start", both shadow flags set, decal 4 and user text "mine=1".
    // A found name sets the base material name and the shadow flags from the catalogue entry and
    // resets the decal to 0. A missing name ("Glass" differs only in case, and the empty name)
    // changes nothing. User text is kept in all cases.
    const Case cases[] = {
        {"building", true, "building", true, false},
        {"building_no_shadow", true, "building", false, false},
        {"default_no_shadow", true, "default", false, false},
        {"only_shadow", true, "default", true, true},
        {"glass", true, "glass", false, false},
        {"Glass", false, "start", true, true},
        {"", false, "start", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MaterialAttrib a;
        MaterialDescExt& d = a.desc();
        d.materialName = "start";
        d.shadowCasterFlag = d.onlyShadowCasterFlag = true;
        d.decalOrder = 4;
        d.userText = "mine=1";
        EXPECT_EQ(SetMaterialByName(a, c.name), c.found);
        EXPECT_EQ(d.materialName, c.resultName);
        EXPECT_EQ(d.shadowCasterFlag, c.shadowCaster);
        EXPECT_EQ(d.onlyShadowCasterFlag, c.onlyShadowCaster);
        EXPECT_EQ(d.decalOrder, c.found ? 0 : 4); // the catalogue has no decal order
        EXPECT_EQ(d.userText, "mine=1");
    }
    MaterialAttrib a;
    ASSERT_TRUE(SetMaterialByName(a, "building"));
    // "building" brings three texture slots, opacity 2 and depth bias.
    EXPECT_EQ(a.desc().textureCount(), 3);
    EXPECT_EQ(a.desc().opacity(), 2);
    EXPECT_TRUE(a.desc().depthBias());
    // Changing the copy leaves the catalogue alone.
    a.desc().shader = "changed";
    EXPECT_EQ(FindMaterial("building")->shader, "bld");

    writeCatalogue("materials = { default = {} }");
    // Resetting the list reloads the new catalogue, which lacks "building", so the derived name
    // fails and b is left untouched.
    theMaterialsList().reset();
    MaterialAttrib b;
    b.desc().materialName = "kept";
    EXPECT_FALSE(SetMaterialByName(b, "building_no_shadow"));
    EXPECT_EQ(b.desc().materialName, "kept");
    EXPECT_TRUE(b.desc().shadowCasterFlag);
}

TEST_F(MaterialAttribTest, AllowedNodesAndObjects) {
    MaterialAttrib a;
    // With empty lists, any node name and object id are allowed.
    EXPECT_TRUE(a.isNodeAllowed("anything"));
    EXPECT_TRUE(a.isObjectAllowed(1));
    a.desc().allowedNodes = {"A"};
    a.desc().allowedObjects = {2};
    // Once lists are set, node names must match exactly (case matters), and a null name is
    // rejected.
    EXPECT_TRUE(a.isNodeAllowed("A"));
    EXPECT_FALSE(a.isNodeAllowed("a"));
    EXPECT_FALSE(a.isNodeAllowed(nullptr));
    EXPECT_TRUE(a.isObjectAllowed(2));
    EXPECT_FALSE(a.isObjectAllowed(0));
}

TEST_F(MaterialAttribTest, OpacityOnlyTakesTheFourCodes) {
    MaterialAttrib a;
    for (int code : {3, 0, 2}) {
        a.desc().setOpacity(code);
        EXPECT_EQ(a.desc().opacity(), code);
    }
    // Anything outside the codes, including both int extremes and 255, reads back as 2.
    for (int code : {4, -1, -2147483647 - 1, 255}) {
        a.desc().setOpacity(code);
        EXPECT_EQ(a.desc().opacity(), 2) << code;
    }
}

TEST_F(MaterialAttribTest, CloneCopiesTheWholeDescription) {
    StdMat2* m = scene.StandardMaterial("Wood");
    MaterialAttrib* a = EnsureMaterialAttrib(m);
    SetMaterialByName(*a, "building");
    a->desc().userText = "specPower=float(64)";
    a->desc().setDecal(7);
    a->desc().setOpacity(3);
    DefaultRemapDir remap;
    // CloneRef produces a separate attribute carrying the whole description, and its saved bytes
    // equal the original's.
    auto* copy = static_cast<MaterialAttrib*>(remap.CloneRef(a));
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, a);
    EXPECT_EQ(copy->desc().materialName, "building");
    EXPECT_EQ(copy->desc().userText, "specPower=float(64)");
    EXPECT_EQ(copy->desc().decal(), 7);
    EXPECT_EQ(copy->desc().opacity(), 3);
    EXPECT_EQ(copy->desc().textures.size(), 3u);
    EXPECT_EQ(saved(*copy), saved(*a));
    copy->DeleteMe();

    // Cloning the material clones its attribute with it.
    DefaultRemapDir remap2;
    // Cloning the material through its own remap gives the copy a distinct attribute with the same
    // values.
    auto* m2 = static_cast<Mtl*>(remap2.CloneRef(m));
    MaterialAttrib* a2 = FindMaterialAttrib(m2);
    ASSERT_NE(a2, nullptr);
    EXPECT_NE(a2, a);
    EXPECT_EQ(a2->desc().userText, "specPower=float(64)");
    m2->DeleteMe();
}

TEST_F(MaterialAttribTest, SavedBytes) {
    MaterialAttrib a;
    SetMaterialByName(a, "building");
    a.desc().userText = "u=1";
    a.desc().setOpacity(2);
    a.desc().setDecal(5);
    a.desc().shadowCasterFlag = true;
    a.desc().onlyShadowCasterFlag = false;
    // Chunks in save order: version 5, name, user text, opacity, depth bias, three shadow bytes,
    // decal. As the load tests read the shadow bytes, the first is the shadow-caster flag and the
    // last is the only-shadow-caster flag.
    const Bytes expected = join({
        chunk(0x1000, int32(5)),
        chunk(0x1010, wide("building")),
        chunk(0x1020, wide("u=1")),
        chunk(0x1050, {2}),
        chunk(0x1060, {1}),
        chunk(0x1070, {1, 0, 0}),
        chunk(0x1080, {5}),
    });
    EXPECT_EQ(zyhost::ToHex(saved(a)), zyhost::ToHex(expected));

    // Old names are written as "default".
    MaterialAttrib grass;
    grass.desc().materialName = "Grass";
    Bytes bytes = saved(grass);
    Bytes name = chunk(0x1010, wide("default"));
    // Only checks that the name chunk reads "default" somewhere in the output, not where.
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), name.begin(), name.end()), bytes.end());
}

TEST_F(MaterialAttribTest, LoadKeepsTheArtistsChoicesOverTheCatalogue) {
    // "building" says alpha test and depth bias; the scene says otherwise.
    auto a = load(join({chunk(0x1000, int32(5)), chunk(0x1010, wide("building")), chunk(0x1020, wide("x=2")),
                        chunk(0x1050, {1}), chunk(0x1060, {0}), chunk(0x1070, {0, 9, 1}), chunk(0x1080, {5})}));
    MaterialDescExt& d = a->desc();
    EXPECT_EQ(d.materialName, "building");
    EXPECT_EQ(d.shader, "bld");
    EXPECT_EQ(d.textures.size(), 3u);
    EXPECT_EQ(d.userText, "x=2");
    EXPECT_EQ(d.opacity(), 1);
    EXPECT_FALSE(d.depthBias());
    EXPECT_FALSE(d.shadowCaster());
    EXPECT_TRUE(d.onlyShadowCaster());
    EXPECT_EQ(d.decal(), 5);
}

TEST_F(MaterialAttribTest, LoadsVersion3Data) {
    // Version 3 data has a wide-string chunk 0x1030 and a 27-byte chunk 0x1040, both read and
    // discarded; their 0xee filler does not matter.
    Bytes old27(27, 0xee);
    auto a = load(join({chunk(0x1000, int32(3)), chunk(0x1010, wide("metal")), chunk(0x1030, wide("ignored")),
                        chunk(0x1040, old27), chunk(0x1050, {2}), chunk(0x1080, {8})}));
    EXPECT_EQ(a->desc().materialName, "default"); // "metal" is an old name of it
    EXPECT_EQ(a->desc().opacity(), 2);
    EXPECT_EQ(a->desc().decal(), 8);
    // In version 5 data the old chunks are unknown and skipped, whatever their size.
    auto b = load(join({chunk(0x1000, int32(5)), chunk(0x1040, {1}), chunk(0x1030, {1, 2, 3})}));
    EXPECT_EQ(b->desc().materialName, "");
}

TEST_F(MaterialAttribTest, MalformedChunks) {
    struct Case {
        const char* what;
        Bytes bytes;
        IOResult result;
    };
    // "short version" has 2 of 4 bytes, and "short shadows" 2 of 3. The version-3 block needs 27
    // bytes and gets 26. "odd wide string" is 3 bytes, which is not whole 16-bit units. "truncated
    // header" is 3 of 6 header bytes. "length past the end" claims 0x20 = 32 bytes where only 7
    // exist. In the last case the length has its top bit set and low bits of 13, the full size,
    // holding a nested 7-byte chunk, which the opacity chunk rejects.
    const Case cases[] = {
        {"empty", {}, IO_OK},
        {"unknown ids only", join({chunk(0x2000, {1, 2, 3}), chunk(0x1001, {})}), IO_OK},
        {"short version", chunk(0x1000, {5, 0}), IO_ERROR},
        {"empty opacity", chunk(0x1050, {}), IO_ERROR},
        {"short shadows", chunk(0x1070, {1, 0}), IO_ERROR},
        {"short version-3 bytes", join({chunk(0x1000, int32(3)), chunk(0x1040, Bytes(26, 0))}), IO_ERROR},
        {"odd wide string", chunk(0x1010, {'a', 0, 'b'}), IO_ERROR},
        {"truncated header", Bytes{0x50, 0x10, 0x07}, IO_ERROR},
        {"length past the end", Bytes{0x50, 0x10, 0x20, 0, 0, 0, 1}, IO_ERROR},
        {"chunks inside the opacity chunk", Bytes{0x50, 0x10, 0x0d, 0, 0, 0x80, 0x01, 0, 7, 0, 0, 0, 3}, IO_ERROR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        load(c.bytes, c.result);
    }
    // Longer chunks than needed: the value is read, the rest skipped.
    auto a = load(join({chunk(0x1050, {3, 9, 9}), chunk(0x1080, {6, 1})}));
    EXPECT_EQ(a->desc().opacity(), 3);
    EXPECT_EQ(a->desc().decal(), 6);
    // An opacity byte outside the codes keeps the catalogue's opacity.
    auto b = load(join({chunk(0x1010, wide("building")), chunk(0x1050, {200})}));
    EXPECT_EQ(b->desc().opacity(), 2);
}

TEST_F(MaterialAttribTest, ANameTheCatalogueLacksKeepsTheLaterChunks) {
    // "gone" is not in the catalogue. Name, shader and uniforms end up empty, but the user text,
    // opacity, depth bias, shadow and decal chunks after it still apply.
    auto a = load(join({chunk(0x1000, int32(5)), chunk(0x1010, wide("gone")), chunk(0x1020, wide("u=1")),
                        chunk(0x1050, {3}), chunk(0x1060, {1}), chunk(0x1070, {0, 0, 1}), chunk(0x1080, {2})}));
    MaterialDescExt& d = a->desc();
    EXPECT_EQ(d.materialName, "");
    EXPECT_EQ(d.shader, "");
    EXPECT_EQ(d.uniforms, "");
    EXPECT_EQ(d.userText, "u=1");
    EXPECT_EQ(d.opacity(), 3);
    EXPECT_TRUE(d.depthBias());
    EXPECT_FALSE(d.shadowCaster());
    EXPECT_TRUE(d.onlyShadowCaster());
    EXPECT_EQ(d.decal(), 2);
}

// ---- through a scene file ----

class SceneFileTest : public MaterialAttribTest {
protected:
    // Registers the attribute's class with the host's class directory for these tests and removes
    // it after the base teardown.
    void SetUp() override {
        MaterialAttribTest::SetUp();
        host().GetClassDirectory().AddClass(GetMaterialAttribDesc());
    }
    void TearDown() override {
        MaterialAttribTest::TearDown();
        host().GetClassDirectory().RemoveClass(GetMaterialAttribDesc());
    }
    // The scene library's material of that name.
    static Mtl* libraryMaterial(const std::string& name) {
        // Scans the scene library in order, skips null entries, returns the first material whose
        // UTF-8 name matches, and returns nullptr if none does.
        MtlBaseLib& lib = host().GetSceneMtls();
        for (int i = 0; i < lib.Count(); ++i)
            if (lib[i] && ToUTF8(lib[i]->GetName()) == name) return static_cast<Mtl*>(lib[i]);
        return nullptr;
    }
};

TEST_F(SceneFileTest, AttributesSurviveSaveAndLoad) {
    StdMat2* wood = scene.StandardMaterial("Wood");
    StdMat2* pane = scene.StandardMaterial("Pane");
    MaterialAttrib* a = EnsureMaterialAttrib(wood);
    SetMaterialByName(*a, "building");
    // Longer than the dialog's edit buffer, with text beyond ASCII.
    a->desc().userText = std::string(5000, 'u') + " = float(1); -- naïve ☃";
    a->desc().setOpacity(1);
    a->desc().setDecal(8);
    a->desc().depthBiasFlag = false;
    a->desc().onlyShadowCasterFlag = true;
    EnsureMaterialAttrib(pane);
    scene.Node("Box")->SetMtl(wood);
    // The attribute's own bytes are taken before the scene is saved, so the reloaded attribute can
    // be compared byte for byte.
    const Bytes woodBytes = saved(*a);

    const std::string path = dir_ / "scene.json";
    zyhost::SaveSceneFile(path, host());
    // The scene is reset before loading, so everything found afterwards comes from the file.
    host().ResetScene();
    zyhost::LoadSceneFile(path, host());

    Mtl* wood2 = libraryMaterial("Wood");
    ASSERT_NE(wood2, nullptr);
    MaterialAttrib* b = FindMaterialAttrib(wood2);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->desc().userText, std::string(5000, 'u') + " = float(1); -- naïve ☃");
    EXPECT_EQ(b->desc().opacity(), 1);
    EXPECT_EQ(b->desc().decal(), 8);
    EXPECT_FALSE(b->desc().depthBias());
    EXPECT_TRUE(b->desc().onlyShadowCaster());
    EXPECT_EQ(b->desc().textures.size(), 3u);
    EXPECT_EQ(saved(*b), woodBytes);
    // Pane's attribute, added with "default", also comes back.
    ASSERT_NE(FindMaterialAttrib(libraryMaterial("Pane")), nullptr);
    EXPECT_EQ(FindMaterialAttrib(libraryMaterial("Pane"))->desc().materialName, "default");
    // The node refers to the reloaded wood material, not a copy.
    EXPECT_EQ(host().GetINodeByName(_M("Box"))->GetMtl(), wood2);
}

// A scene with one material whose attribute has the given chunk bytes.
std::string sceneWithChunks(const Bytes& bytes) {
    // Builds the scene file text by hand: one standard material named Wood with one plugin
    // attribute, whose chunk bytes are embedded as hex and whose reference list holds a single
    // null.
    return R"({"format": "zyhost-scene", "version": 1, "materials": [{"type": "standard", "name": "Wood", "customAttributes": [{"type": "plugin", "superClass": "0x1160", "class": ["0x7cb6596", "0x7e112e78"], "chunks": ")" +
           zyhost::ToHex(bytes) + R"(", "refs": [null]}]}]})";
}

TEST_F(SceneFileTest, MalformedChunksInASceneFile) {
    // Unknown chunks and a name the catalogue lacks load.
    zyhost::ReadScene(zyhost::ParseSceneText(sceneWithChunks(
                          join({chunk(0x7777, {1}), chunk(0x1010, wide("unknown")), chunk(0x1080, {3})}))),
                      host());
    MaterialAttrib* a = FindMaterialAttrib(libraryMaterial("Wood"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->desc().materialName, "");
    EXPECT_EQ(a->desc().decal(), 3);

    // A chunk too short for its value makes the scene fail with a placed message.
    for (const Bytes& bad : {chunk(0x1050, {}), chunk(0x1000, {1}), Bytes{0x10, 0x10, 0x09}}) {
        SCOPED_TRACE(zyhost::ToHex(bad));
        EXPECT_THROW(zyhost::ReadScene(zyhost::ParseSceneText(sceneWithChunks(bad)), host()), zyhost::SceneError);
        EXPECT_EQ(host().GetSceneMtls().Count(), 0);
    }
}

} // namespace
