// The catalogue reader: every key with its defaults and wrong-type rules, the
// messages, the load-once and retry rules, the bounds on a runaway script, and
// the shipped catalogue evaluated the way the exporter evaluates uniforms.
#include <cmath>
#include <functional>

#include "CatalogueReader.h"
#include "MaterialToolTestSupport.h"
#include "lua_util.h"
#include "luaFuncHandlers.h"
#include "zy/ExtException.h"

using namespace mattool_test;

namespace {

// The helpers write the catalogue file through the fixture and read it back with the default
// limits unless limits are given.
class CatalogueTest : public MaterialToolTest {
protected:
    // Reads a catalogue holding `entries` inside `materials = { ... }`.
    std::vector<MaterialDesc> read(const std::string& entries) {
        writeCatalogue("materials = {\n" + entries + "\n}\n");
        std::vector<MaterialDesc> out;
        readCatalogue(cataloguePath(), out);
        return out;
    }
    // The one description of a catalogue with one entry `m = { body }`.
    MaterialDesc one(const std::string& body) {
        std::vector<MaterialDesc> all = read("m = {" + body + "}");
        // A description is still returned when the count check fails, so the checks that follow
        // can run and report too.
        EXPECT_EQ(all.size(), 1u) << body;
        return all.empty() ? MaterialDesc() : all[0];
    }
    // The message readCatalogue raises for the file text.
    std::string failure(const std::string& text, const CatalogueLimits& limits = {}) {
        writeCatalogue(text);
        std::vector<MaterialDesc> out;
        try {
            readCatalogue(cataloguePath(), out, limits);
        } catch (const zy::ExtException& e) {
            return e.message();
        }
        return "(no failure)";
    }
};

// An entry holding only shader_name shows the defaults: shadow caster and normals on, the other
// flags off, opacity and decal 0, empty texts, and no node or object restriction.
TEST_F(CatalogueTest, DefaultsOfAnEntryWithOnlyAShader) {
    std::vector<MaterialDesc> all = read(R"(default = { shader_name = "def" })");
    ASSERT_EQ(all.size(), 1u);
    MaterialDesc& d = all[0];
    EXPECT_STREQ(d.name(), "default");
    EXPECT_STREQ(d.shaderName(), "def");
    EXPECT_TRUE(d.shadowCaster());
    EXPECT_FALSE(d.onlyShadowCaster());
    EXPECT_FALSE(d.depthBias());
    EXPECT_TRUE(d.hasNormals());
    EXPECT_EQ(d.opacity(), 0);
    EXPECT_EQ(d.decal(), 0);
    EXPECT_EQ(d.textureCount(), 0);
    EXPECT_STREQ(d.defaultUniforms(), "");
    EXPECT_STREQ(d.userUniforms(), "");
    EXPECT_STREQ(d.defaultUserDefines(), "");
    EXPECT_TRUE(d.allowsNode("anything"));
    EXPECT_TRUE(d.allowsObject(7));
    // A plain description ignores the attribute-only setters.
    d.setUserUniforms("x=1");
    d.setOpacity(2);
    EXPECT_STREQ(d.userUniforms(), "");
    EXPECT_EQ(d.opacity(), 0);
    MaterialTextureSlot slot;
    // Index 0 of a description with no texture slot throws out_of_range.
    EXPECT_THROW(d.texture(0, slot), std::out_of_range);
}

TEST_F(CatalogueTest, FieldsAndTheirWrongTypes) {
    struct Case {
        const char* body;
        std::function<void(MaterialDesc&)> check;
    };
    // Opacity strings map case-sensitively: "blend" gives 1, "alpha_test" 2 and "sum_blend" 3,
    // while "Blend" or a number leaves 0. Flag keys take numbers or booleans, so 0 is false and
    // depthBias = 2 is true. Each uniform becomes a "name=value" line ending in ";\r\n"; a value
    // already ending in ";" or ", " gets no added ";", and a numeric key such as [1] becomes the
    // name "1". A non-table misc, uniforms or textures, and boolean or table uniform values, are
    // dropped.
    const Case cases[] = {
        {R"(misc = { opacity = "alpha_test", shadowCaster = 0 })",
         [](MaterialDesc& d) { EXPECT_EQ(d.opacity(), 2); EXPECT_FALSE(d.shadowCaster()); }},
        {R"(misc = { opacity = "Blend" })", [](MaterialDesc& d) { EXPECT_EQ(d.opacity(), 0); }},
        {R"(misc = { opacity = "blend" })", [](MaterialDesc& d) { EXPECT_EQ(d.opacity(), 1); }},
        {R"(misc = { opacity = "sum_blend" })", [](MaterialDesc& d) { EXPECT_EQ(d.opacity(), 3); }},
        {R"(misc = { opacity = 1 })", [](MaterialDesc& d) { EXPECT_EQ(d.opacity(), 0); }},
        {R"(misc = { normals = 0, depthBias = 2, onlyShadowCaster = true })",
         [](MaterialDesc& d) { EXPECT_FALSE(d.hasNormals()); EXPECT_TRUE(d.depthBias()); EXPECT_TRUE(d.onlyShadowCaster()); }},
        {R"(misc = { normals = "no", depthBias = "yes", shadowCaster = "no", onlyShadowCaster = "yes" })",
         [](MaterialDesc& d) {
             // Strings given for the flag keys leave every flag at its default.
             EXPECT_TRUE(d.hasNormals());
             EXPECT_FALSE(d.depthBias());
             EXPECT_TRUE(d.shadowCaster());
             EXPECT_FALSE(d.onlyShadowCaster());
         }},
        {R"(misc = 5, uniforms = "a=1", textures = 3)",
         [](MaterialDesc& d) { EXPECT_STREQ(d.defaultUniforms(), ""); EXPECT_EQ(d.textureCount(), 0); }},
        {R"(shader_name = 7)", [](MaterialDesc& d) { EXPECT_STREQ(d.shaderName(), "7"); }},
        {R"(shader_name = {})", [](MaterialDesc& d) { EXPECT_STREQ(d.shaderName(), ""); }},
        {R"(uniforms = { tint = 'vec3(1, 2, 3)' })",
         [](MaterialDesc& d) { EXPECT_STREQ(d.defaultUniforms(), "tint=vec3(1, 2, 3);\r\n"); }},
        {R"(uniforms = { a = "float(1);" })", [](MaterialDesc& d) { EXPECT_STREQ(d.defaultUniforms(), "a=float(1);\r\n"); }},
        {R"(uniforms = { a = "float(1), " })", [](MaterialDesc& d) { EXPECT_STREQ(d.defaultUniforms(), "a=float(1), \r\n"); }},
        {R"(uniforms = { a = 0.5 })", [](MaterialDesc& d) { EXPECT_STREQ(d.defaultUniforms(), "a=0.5;\r\n"); }},
        {R"(uniforms = { a = true, b = {} })", [](MaterialDesc& d) { EXPECT_STREQ(d.defaultUniforms(), ""); }},
        {R"(uniforms = { [1] = 'float(2)' })", [](MaterialDesc& d) { EXPECT_STREQ(d.defaultUniforms(), "1=float(2);\r\n"); }},
        {R"(textures = { Diffuse = { tex = "Diffuse Color" } })", [](MaterialDesc& d) { EXPECT_EQ(d.textureCount(), 0); }},
        {R"(textures = { Diffuse = { channel = 0 } })", [](MaterialDesc& d) { EXPECT_EQ(d.textureCount(), 0); }},
        {R"(textures = { Diffuse = { tex = "Diffuse Color", channel = "0" } })",
         [](MaterialDesc& d) { EXPECT_EQ(d.textureCount(), 0); }},
        {R"(textures = { Diffuse = { tex = "Diffuse Color", channel = -1 }, Dirt = { tex = "Bump", channel = 0/0 },
                        Snow = { tex = "Bump", channel = 1e300 } })",
         [](MaterialDesc& d) { EXPECT_EQ(d.textureCount(), 0); }},
        {R"(textures = { Decal = { tex = "Diffuse Color", channel = 1.7, uniforms = { b = 2 } } })",
         [](MaterialDesc& d) {
             // A texture slot needs a string tex and a channel number; channels of -1, NaN or
             // 1e300 drop the slot, and 1.7 is cut to layer 1.
             ASSERT_EQ(d.textureCount(), 1);
             MaterialTextureSlot s;
             d.texture(0, s);
             EXPECT_EQ(s.slotName, "Decal");
             EXPECT_EQ(s.mapSlotName, "Diffuse Color");
             EXPECT_EQ(s.layer, 1);
             EXPECT_EQ(s.uniforms, "b=2;\r\n");
         }},
        {R"(allowed_objects = { "Mesh", "Box", "Line", 2 })",
         [](MaterialDesc& d) {
             // The four listed objects yield only the codes 0 and 2.
             EXPECT_EQ(d.allowedObjects, (std::set<std::int32_t>{0, 2}));
             EXPECT_TRUE(d.allowsObject(2));
             EXPECT_FALSE(d.allowsObject(1));
         }},
        {R"(allowed_nodes = { "model::RenderNode", 3, nil, "model::SkinNode" })",
         [](MaterialDesc& d) {
             // The number 3 becomes the node name "3", the entry after nil is not read, and node
             // names compare case-sensitively.
             EXPECT_EQ(d.allowedNodes, (std::set<std::string>{"3", "model::RenderNode"}));
             EXPECT_FALSE(d.allowsNode("model::rendernode"));
         }},
        {R"(default_user_defines = { LOD = 2 })", [](MaterialDesc& d) { EXPECT_STREQ(d.defaultUserDefines(), "LOD = \"2\";"); }},
        {R"(default_user_defines = { LOD = {}, [false] = "x" })",
         [](MaterialDesc& d) { EXPECT_STREQ(d.defaultUserDefines(), ""); }},
    };
    // SCOPED_TRACE names the failing body in every failure message of the loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        MaterialDesc d = one(c.body);
        c.check(d);
    }
}

TEST_F(CatalogueTest, RenamedKeysAndSkippedKeys) {
    // Five keys give three descriptions, two named "default" and one "building"; the lookup below
    // shows that "metal" is one of the renamed keys.
    std::vector<MaterialDesc> all = read(R"(metal = {}, Grass = {}, building = {}, [true] = {}, [{}] = 5)");
    std::multiset<std::string> names;
    for (MaterialDesc& d : all) names.insert(d.name());
    EXPECT_EQ(names, (std::multiset<std::string>{"default", "default", "building"}));
    writeCatalogue("materials = { metal = { shader_name = 'm' } }");
    // The entry written as metal can be found only under "default", with its shader "m".
    EXPECT_EQ(FindMaterial("metal"), nullptr);
    ASSERT_NE(FindMaterial("default"), nullptr);
    EXPECT_EQ(FindMaterial("default")->shader, "m");
}

TEST_F(CatalogueTest, ListOrderIsTheTablesTraversalOrderEveryTime) {
    // Array entries take their index as their name, so the first one is "1".
    writeCatalogue("materials = { { shader_name = 'first' }, { shader_name = 'second' }, c = {}, d = {}, e = {} }");
    std::vector<MaterialDesc> a, b;
    readCatalogue(cataloguePath(), a);
    // Reading twice checks that the order is the same on every read, not only the count.
    readCatalogue(cataloguePath(), b);
    ASSERT_EQ(a.size(), 5u);
    EXPECT_EQ(a[0].materialName, "1");
    EXPECT_EQ(a[1].shader, "second");
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].materialName, b[i].materialName);
}

TEST_F(CatalogueTest, UniformLinesAreNeverCut) {
    // A 3000-character value is kept whole in its line.
    std::string value(3000, '7');
    MaterialDesc d = one("uniforms = { big = '" + value + "' }");
    EXPECT_EQ(d.uniforms, "big=" + value + ";\r\n");
}

TEST_F(CatalogueTest, MessagesOfABrokenCatalogue) {
    const std::string path = cataloguePath();
    struct Case {
        const char* text;
        std::string prefix;
    };
    // A syntax error gives "Can't load file", a runtime error gives "Can't parse file" with its
    // text, a table error object is described as such, a missing or non-table materials gives
    // "Parsing error in file:" with no space before the path, and a non-table entry names its
    // index, here 2.
    const Case cases[] = {
        {"materials = {", "Can't load file: " + path + ". Reason: "},
        {"error('boom')", "Can't parse file: " + path + ". Reason: "},
        {"error({})", "Can't parse file: " + path + ". Reason: (error object is a table value)"},
        {"x = 1", "Parsing error in file:" + path},
        {"materials = 'all'", "Parsing error in file:" + path},
        {"materials = { { shader_name = 'kept' }, 5 }", "Can't parse material: 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string message = failure(c.text);
        EXPECT_EQ(message.substr(0, c.prefix.size()), c.prefix) << message;
    }
    EXPECT_NE(failure("error('boom')").find("boom"), std::string::npos);
    // This message ends right after the path.
    EXPECT_EQ(failure("x = 1"), "Parsing error in file:" + path);

    // The description read before the failing entry stays.
    writeCatalogue("materials = { { shader_name = 'kept' }, 5 }");
    std::vector<MaterialDesc> out;
    // readCatalogue appends each description as it goes, so the entry before the failing one is
    // kept in out.
    EXPECT_THROW(readCatalogue(path, out), zy::ExtException);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].shader, "kept");
}

TEST_F(CatalogueTest, MissingFileIsACantLoadMessage) {
    std::filesystem::remove(cataloguePath());
    std::vector<MaterialDesc> out;
    try {
        readCatalogue(cataloguePath(), out);
        FAIL() << "a missing file loaded";
    } catch (const zy::ExtException& e) {
        // A missing file is reported as a load failure whose reason names the file that could not
        // be opened.
        EXPECT_EQ(std::string(e.message()), "Can't load file: " + cataloguePath() + ". Reason: can't open '" + cataloguePath() + "'");
    }
}

TEST_F(CatalogueTest, AFailedLoadIsReportedOnceAndKeepsWhatItRead) {
    writeCatalogue("materials = { { shader_name = 'kept' }, 5 }");
    // The first query loads, fails at entry 2, and keeps the one description read before it.
    EXPECT_EQ(GetMaterials().size(), 1u);
    EXPECT_EQ(FindMaterial("nothing"), nullptr);
    EXPECT_EQ(GetMaterials().size(), 1u);
    // Even a repaired file is not read again in this process.
    writeCatalogue(kCatalogue);
    // failed_ blocks every later read, so the repaired file is not seen.
    EXPECT_EQ(FindMaterial("building"), nullptr);
    EXPECT_TRUE(theMaterialsList().loadFailed());
    // Three queries after the failure produce a single message box.
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], "Can't parse material: 2");
    const UiEvent& box = host().UI().Events().back();
    EXPECT_EQ(box.flags, UINT(MB_OK | MB_ICONWARNING));
}

TEST_F(CatalogueTest, AnEmptyCatalogueIsReadAgainAtTheNextQuery) {
    // An empty materials table is not a failure, so the list stays empty and the next query reads
    // the file again.
    writeCatalogue("materials = {}");
    EXPECT_TRUE(GetMaterials().empty());
    EXPECT_EQ(FindMaterial("default"), nullptr);
    writeCatalogue(kCatalogue);
    EXPECT_NE(FindMaterial("default"), nullptr);
    // The second read, of the shipped-style catalogue, yields three descriptions.
    EXPECT_EQ(GetMaterials().size(), 3u);
    // Once loaded, the file is not read again.
    writeCatalogue("materials = { other = {} }");
    // Once the list holds descriptions, a rewritten file is ignored.
    EXPECT_EQ(FindMaterial("other"), nullptr);
    EXPECT_TRUE(messages().empty());
}

TEST_F(CatalogueTest, RunawayScriptsStopWithAMessage) {
    // Lowered bounds: 200000 instructions, 16 MiB of memory and 1 MiB of catalogue text.
    CatalogueLimits small;
    small.instructions = 200'000;
    small.memoryBytes = std::size_t(16) << 20;
    small.textBytes = std::size_t(1) << 20;
    const std::string prefix = "Can't parse file: " + cataloguePath() + ". Reason: ";
    struct Case {
        const char* text;
        const char* reason;
    };
    // A plain loop and a loop wrapped in pcall both hit the instruction budget, since pcall cannot
    // catch the stop; a 1e12-byte repeat runs out of memory; a 300-group pattern is refused; and
    // 50 uniforms of 100000 bytes, 5,000,000 bytes in all, pass the 1048576-byte text cap.
    const Case cases[] = {
        {"while true do end", "evaluation stopped after 200000 instructions"},
        {"while true do pcall(function() while true do end end) end", "evaluation stopped after"},
        // Copying and allocating count as work: this budget ends before the memory does.
        {"local t = {} for i = 1, 1e9 do t[i] = ('x'):rep(1e6) .. i end", "evaluation stopped after"},
        {"local s = ('x'):rep(1e12)", "not enough memory"},
        {"string.find('x', ('(x?)'):rep(300))", "pattern too complex"},
        {"local s = ('x'):rep(100000) materials = {} for i = 1, 50 do materials[i] = { uniforms = { a = s } } end",
         "the catalogue holds more than 1048576 bytes of text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string message = failure(c.text, small);
        EXPECT_EQ(message.substr(0, prefix.size()), prefix) << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    }
    // Repeating an empty string costs nothing.
    EXPECT_EQ(failure("local s = (''):rep(1e15) materials = {}", small), "(no failure)");
    // The state is closed with its bounds: the next catalogue reads normally.
    EXPECT_EQ(failure(kCatalogue), "(no failure)");
}

// ---- the exporter's evaluation of uniform texts ----

// Evaluates text as the exporter does (lu::parse: the property language with the
// value functions of the configuration directory) and returns the names of the
// plain properties it yields.
std::vector<std::string> evaluate(const std::string& text) {
    model::PropertyList props;
    model::AnimatedPropertyList animated;
    lu::HandlerList handlers{zy::makeRef<lu::PropertiesHandler>(&props),
                             zy::makeRef<lu::AnimatedPropertiesHandler>(&animated)};
    lu::parse(text, handlers, ZY_PLUGCFG_DIR);
    std::vector<std::string> names;
    // Only the plain properties are returned; the animated list is passed so the parser has a
    // handler for those values.
    for (std::size_t i = 0; i < props.size(); ++i) names.push_back(props[i]->name());
    return names;
}

TEST_F(CatalogueTest, SeveralUniformsEvaluateInTheExportersTableConstructor) {
    MaterialDesc d = one(R"(uniforms = { tint = 'vec3(1, 2, 3)', power = 'float(8)', ready = "float(1);", scale = 2 },
                            textures = { Diffuse = { tex = "Diffuse Color", channel = 0,
                                                     uniforms = { diffuseScale = 'vec2(1, 1)', shift = 0.5 } } })");
    MaterialTextureSlot slot;
    d.texture(0, slot);
    // The default text the exporter builds: material uniforms, then texture uniforms.
    std::vector<std::string> names = evaluate(d.uniforms + slot.uniforms);
    std::sort(names.begin(), names.end());
    // The four material uniforms and two texture uniforms give six names; "float(1);" is not
    // doubled, and the numbers 2 and 0.5 become properties too.
    EXPECT_EQ(names, (std::vector<std::string>{"diffuseScale", "power", "ready", "scale", "shift", "tint"}));
}

TEST_F(CatalogueTest, TheShippedCatalogue) {
    std::vector<MaterialDesc> all;
    // The shipped file is read from the configuration directory with the default limits.
    readCatalogue(std::string(ZY_PLUGCFG_DIR) + "/materials.lua", all);
    std::set<std::string> names, slots;
    std::set<int> opacities;
    bool userDefines = false, lineMaterial = false, fakeLightMaterial = false, textureUniforms = false;
    for (MaterialDesc& d : all) {
        SCOPED_TRACE(d.materialName);
        names.insert(d.materialName);
        opacities.insert(d.opacity());
        EXPECT_FALSE(d.shader.empty());
        userDefines |= !d.userDefines.empty();
        // These flags show that at least one entry of each kind exists: a line-only material, and
        // a mesh-and-spline material allowed on fake light nodes but not on render nodes.
        lineMaterial |= d.allowedObjects == std::set<std::int32_t>{kObjectLine};
        fakeLightMaterial |= d.allowedObjects == std::set<std::int32_t>{kObjectMesh, kObjectSpline} &&
                             d.allowsNode("model::FakeOmniLightsNode") && !d.allowsNode("model::RenderNode");
        std::string text = d.uniforms;
        for (const MaterialTextureSlot& s : d.textures) {
            slots.insert(s.slotName);
            textureUniforms |= !s.uniforms.empty();
            text += s.uniforms;
        }
        // Every line of the joined text becomes one uniform.
        std::size_t lines = 0;
        // Each generated uniform line ends in "\r\n", so counting them gives the expected number
        // of properties; for example "a=1;\r\nb=2;\r\n" counts 2.
        for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++lines;
        EXPECT_EQ(evaluate(text).size(), lines) << text;
    }
    EXPECT_TRUE(names.count("default") && names.count("building"));
    EXPECT_TRUE(slots.count("NormalMap") && slots.count("DamageNormalMap"));
    // The shipped catalogue uses each of the four opacity codes at least once.
    EXPECT_EQ(opacities, (std::set<int>{0, 1, 2, 3}));
    EXPECT_TRUE(userDefines);
    EXPECT_TRUE(lineMaterial);
    EXPECT_TRUE(fakeLightMaterial);
    EXPECT_TRUE(textureUniforms);
}

} // namespace
