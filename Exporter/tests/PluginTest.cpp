// The plug-in library as the host loads it: entry points, class descriptors,
// the exporter's SceneExport answers and the two script functions.
#include <dlfcn.h>

#include "ExporterTestSupport.h"
#include "NodeTypeText.h"
#include "NodeText.h"
#include "PluginClasses.h"
#include "VersionText.h"
#include "mem/ScriptRuntime.h"
#include "zyhost/PluginLoader.h"

namespace zyexp::test {
namespace {

// Full path of the built library; the directory comes from the ZYMEXP_PLUGIN_DIR macro.
const std::string kPlugin = std::string(ZYMEXP_PLUGIN_DIR) + "/ZYMExp.so";

class PluginTest : public ExportTest {
protected:
    void SetUp() override
    {
        ExportTest::SetUp();
        // Loading through the host's loader registers the library's class descriptors in the class
        // directory; on failure the first loader error, if there is one, is printed with the
        // assertion.
        ASSERT_TRUE(loader_.Load(kPlugin)) << (loader_.Errors().empty() ? "" : loader_.Errors().front());
        // Exactly one library must be loaded, because entry() and the tests always read front().
        ASSERT_EQ(loader_.Plugins().size(), 1u);
    }
    void TearDown() override
    {
        // The scene is cleared first, while the library's code is still loaded, and only then is
        // the library unloaded.
        host().ResetScene();
        loader_.UnloadAll();
        ExportTest::TearDown();
    }
    template <class Fn>
    Fn entry(const char* name)
    {
        // Looks up an exported symbol with dlsym on the library's handle and casts it to the given
        // entry-point type; a name that is not exported gives a null pointer.
        return reinterpret_cast<Fn>(dlsym(loader_.Plugins().front().handle, name));
    }
    // Runs a registered script function by name; the arguments are script values created with new,
    // which the tests free with CollectScriptGarbage.
    Value* call(const MCHAR* name, std::vector<Value*> args) { return CallPrimitive(name, std::move(args)); }

    // The loader fills the host's class directory, which is the same directory that FindClass
    // searches below.
    zyhost::PluginLoader loader_{host().GetClassDirectory()};
};

TEST_F(PluginTest, EntryPointsAndClasses)
{
    const zyhost::LoadedPlugin& p = loader_.Plugins().front();
    EXPECT_EQ(p.description, "zyModel export");
    EXPECT_EQ(p.version, 0x55F03700u);
    ASSERT_EQ(p.classes.size(), 2u);
    // The library has two classes (indices 0 and 1), so index 2 is out of range and the descriptor
    // entry answers null.
    EXPECT_EQ(entry<LibClassDescFn>("LibClassDesc")(2), nullptr);
    EXPECT_EQ(entry<LibNumberClassesFn>("LibNumberClasses")(), 2);

    ClassDesc* exporter = host().GetClassDirectory().FindClass(SCENE_EXPORT_CLASS_ID, Class_ID(0x28706cd4, 0x0bff3c2f));
    ASSERT_TRUE(exporter);
    EXPECT_EQ(MSTR(exporter->ClassName()), L"ZyModelExporter");
    EXPECT_EQ(MSTR(exporter->Category()), L"zy::Model File Exporter");
    EXPECT_EQ(MSTR(exporter->InternalName()), L"ZyModelExporter");
    EXPECT_EQ(exporter->IsPublic(), 1);
    // The descriptor's instance handle is the same handle that the loader got from opening the
    // library.
    EXPECT_EQ(exporter->HInstance(), reinterpret_cast<HINSTANCE>(p.handle));

    ClassDesc* toolbar = host().GetClassDirectory().FindClass(GUP_CLASS_ID, Class_ID(0x3a250e10, 0x5e5677a4));
    ASSERT_TRUE(toolbar);
    EXPECT_EQ(MSTR(toolbar->ClassName()), L"ZYM Export Toolbar");
    EXPECT_EQ(MSTR(toolbar->Category()), L"Utility Toolbar");
    EXPECT_EQ(MSTR(toolbar->InternalName()), L"ZYM Export toolbar");
    // One toolbar utility per process.
    auto* gup = static_cast<GUP*>(toolbar->Create(FALSE));
    // A second Create hands back the same object, so the toolbar exists only once.
    EXPECT_EQ(static_cast<void*>(gup), toolbar->Create(FALSE));
    EXPECT_EQ(gup->Start(), GUPRESULT_KEEP);
    gup->DeleteThis();

    auto* scene = static_cast<SceneExport*>(exporter->Create(FALSE));
    auto* other = static_cast<SceneExport*>(exporter->Create(FALSE));
    ASSERT_TRUE(scene && other);
    EXPECT_NE(scene, other); // a new one on every call
    other->DeleteThis();
    // There is one extension, written without a dot.
    EXPECT_EQ(scene->ExtCount(), 1);
    EXPECT_EQ(MSTR(scene->Ext(0)), L"zym");
    EXPECT_EQ(MSTR(scene->LongDesc()), L"Korvane Model Exporter");
    EXPECT_EQ(MSTR(scene->ShortDesc()), L"zy::Model Exporter");
    EXPECT_EQ(MSTR(scene->OtherMessage1()), L"");
    EXPECT_EQ(scene->SupportsOptions(0, 0), 1);
    EXPECT_EQ(scene->Version(), 0u); // no application version resource here
    scene->DeleteThis();
}

TEST_F(PluginTest, HostExportCommandWritesTheFile)
{
    scene().Dummy("Hook", Box3(Point3(-1, -1, -1), Point3(1, 1, 1)));
    const std::string file = path("host.zym");
    // The host's own export command reaches the plug-in's exporter and answers 1; the single dummy
    // is written as one connector.
    EXPECT_EQ(host().ExportFile(FromUTF8(file)), 1);
    EXPECT_EQ(readChecked(file).connectors.size(), 1u);
}

TEST_F(PluginTest, ExportToZymAlwaysAnswersOne)
{
    scene().Dummy("Hook", Box3(Point3(-1, -1, -1), Point3(1, 1, 1)));
    const std::string file = path("script.zym");
    EXPECT_EQ(call(L"ExportToZYM", {new String(FromUTF8(file))})->to_int(), 1);
    EXPECT_TRUE(std::filesystem::exists(file));

    scene().Light("Sun", DIR_LIGHT_CLASS_ID);
    const std::string failed = path("failed.zym");
    // A directional light makes the export fail and no file is written, yet the script function
    // still answers 1.
    EXPECT_EQ(call(L"ExportToZYM", {new String(FromUTF8(failed))})->to_int(), 1);
    EXPECT_FALSE(std::filesystem::exists(failed));

    // Two arguments are rejected with ArgCountError before anything is written.
    EXPECT_THROW(call(L"ExportToZYM", {new String(L"a.zym"), new String(L"b.zym")}), ArgCountError);
    EXPECT_FALSE(std::filesystem::exists("a.zym"));
    CollectScriptGarbage();
}

TEST_F(PluginTest, SetNodeTypeThroughTheScriptFunction)
{
    INode* n = scene().Dummy("Hook", Box3(Point3(-1, -1, -1), Point3(1, 1, 1)));
    // With empty property text there is nothing to rewrite, so the call answers 0.
    EXPECT_EQ(call(L"SetNodeType", {MAXNode::intern(n), new String(L"renderable")})->to_int(), 0);
    scene().SetUserProps(n, "a = 1");
    EXPECT_EQ(call(L"SetNodeType", {MAXNode::intern(n), new String(L"renderable")})->to_int(), 1);
    MSTR text;
    n->GetUserPropBuffer(text);
    EXPECT_NE(text.find(L"TYPE = \"renderable\";"), MSTR::npos) << ToUTF8(text);
    EXPECT_THROW(call(L"SetNodeType", {MAXNode::intern(n)}), ArgCountError);
    CollectScriptGarbage();
}

// The rewriting itself, in this process.
TEST_F(ExportTest, SetNodeTypeKeepsEverySetting)
{
    INode* n = scene().Dummy("Hook", Box3(Point3(-1, -1, -1), Point3(1, 1, 1)));
    auto text = [&] {
        MSTR t;
        n->GetUserPropBuffer(t);
        return ToUTF8(t);
    };
    // Empty text is not rewritten: the call answers false and the buffer stays empty.
    EXPECT_FALSE(setNodeType(n, "renderable", ZY_PLUGCFG_DIR));
    EXPECT_EQ(text(), "");

    scene().SetUserProps(n, "TYPE = \"connector\"");
    ASSERT_TRUE(setNodeType(n, "renderable|collision_shell", ZY_PLUGCFG_DIR));
    // The old TYPE is replaced, and the new text starts with "\r\n" and ends with ";".
    EXPECT_EQ(text(), "\r\nTYPE = \"renderable|collision_shell\";");

    scene().SetUserProps(n, "SMOOTH_NORMALS = 1, NO_CONNECTOR = 1, DAMAGE_ARGUMENT = 7, speed = 2, "
                            "door = argument(3), list = array(1, 2)");
    ASSERT_TRUE(setNodeType(n, "lod_root", ZY_PLUGCFG_DIR));
    const std::string rewritten = text();
    for (const char* kept : {"SMOOTH_NORMALS = 1", "NO_CONNECTOR = 1", "DAMAGE_ARGUMENT = 7", "speed = 2",
                             "door = argument(3)", "list = array(", "TYPE = \"lod_root\";"})
        EXPECT_NE(rewritten.find(kept), std::string::npos) << kept << " in " << rewritten;
    // What was written reads back to the same settings.
    lu::NodeRecord record = buildNodeRecord(n, [] {
        ExporterOptions o;
        o.setSmoothNormals(2);
        return o;
    }(), ZY_PLUGCFG_DIR);
    // The rewritten text evaluates again: each setting reaches its field in the record, and the
    // type becomes the lod-root flag alone.
    EXPECT_TRUE(record.smoothNormals);
    EXPECT_TRUE(record.noConnector);
    EXPECT_EQ(record.damageArgument, 7);
    EXPECT_EQ(record.flags, uint32_t(lu::kLodRoot));

    // Text that does not evaluate is left alone.
    scene().SetUserProps(n, "a = ");
    // "a = " does not evaluate, so the call answers false and leaves the text untouched.
    EXPECT_FALSE(setNodeType(n, "renderable", ZY_PLUGCFG_DIR));
    EXPECT_EQ(text(), "a = ");
}

TEST(VersionTextTest, NumberAfterTheLastDot)
{
    // Only the digits after the final dot count: "22.0.0.2200" gives 2200, while text without a
    // dot and the empty string both give 0.
    EXPECT_EQ(numberAfterLastDot("22.0.0.2200"), 2200u);
    EXPECT_EQ(numberAfterLastDot("22"), 0u);
    EXPECT_EQ(numberAfterLastDot(""), 0u);
}

} // namespace
} // namespace zyexp::test
