// Editing as an artist does it: the attribute's rollup in the material editor,
// the utility panel and the script functions, with the attributes that result.
#include "MaterialAttrib.h"
#include "MaterialDlg.h"
#include "MaterialTool.h"
#include "MaterialToolTestSupport.h"
#include "ScriptFunctions.h"
#include "mem/ScriptRuntime.h"
#include "scene/SceneBuilder.h"

using namespace mattool_test;
namespace ids = MaterialDlgIds;

namespace {

// Fixture for the editing tests: every test starts with kCatalogue written as the material
// catalogue and its own SceneBuilder for making materials and nodes.
class EditingTest : public MaterialToolTest {
protected:
    // The base fixture is set up first, and only then is the catalogue written.
    void SetUp() override {
        MaterialToolTest::SetUp();
        writeCatalogue(kCatalogue);
    }
    // Script garbage is collected before the base teardown runs, so script values a test made are
    // gone before the base fixture is torn down.
    void TearDown() override {
        CollectScriptGarbage();
        MaterialToolTest::TearDown();
    }
    // Shows the attribute's rollup in the material editor and returns it.
    MemDialog& showDialog(MaterialAttrib& a) {
        // Builds the rollup the way the material editor would, from the editor's window and
        // parameters. The class-id check guards the static_cast on the line below; it is an
        // EXPECT, so a wrong class still reaches the cast.
        ParamDlg* dlg = a.CreateParamDlg(host().GetMtlParams().GetMtlEditorHWnd(), &host().GetMtlParams());
        EXPECT_EQ(dlg->ClassID(), MATERIAL_DLG_CLASS_ID);
        // The in-memory UI keeps a dialog for the page handle the MaterialDlg exposes; a missing
        // page is reported but still dereferenced.
        MemDialog* page = host().UI().FindDialog(static_cast<MaterialDlg*>(dlg)->Page());
        EXPECT_NE(page, nullptr);
        EXPECT_EQ(page->GetTitle(), MSTR(_M("Material Attributes")));
        return *page;
    }
    // Position of the entry whose text matches exactly, so tests can pick catalogue materials by
    // name rather than by list position.
    static int indexOf(MemDialog& dlg, int id, const char* text) {
        return dlg.GetItem(id)->FindStringExact(FromUTF8(text));
    }
    zyscene::SceneBuilder scene;
};

TEST_F(EditingTest, TheDialogShowsTheAttribute) {
    StdMat2* wood = scene.StandardMaterial("Wood");
    MaterialAttrib* a = EnsureMaterialAttrib(wood);
    SetMaterialByName(*a, "building");
    a->desc().userText = "specPower=float(8)";
    a->desc().setDecal(3);
    MemDialog& dlg = showDialog(*a);
    // The rollup is built from dialog template resource 130.
    EXPECT_EQ(dlg.Template().resourceId, 130);
    EXPECT_EQ(ToUTF8(dlg.GetItem(ids::kUserUniforms)->GetText()), "specPower=float(8)");
    // The read-only field shows the catalogue uniforms that SetMaterialByName copied into the
    // description, not the user text.
    EXPECT_EQ(ToUTF8(dlg.GetItem(ids::kDefaultUniforms)->GetText()), a->desc().uniforms);
    // The opacity combo has five entries and its index is the opacity code, so "building", whose
    // catalogue opacity is 2, selects entry 2. Entry 4 has no code (see MiscControlsApply).
    EXPECT_EQ(dlg.GetItem(ids::kOpacity)->GetCount(), 5);
    EXPECT_EQ(dlg.GetItem(ids::kOpacity)->GetCurSel(), 2);
    // The decal combo has nine entries, for decal orders 0 to 8.
    EXPECT_EQ(dlg.GetItem(ids::kDecal)->GetCount(), 9);
    EXPECT_EQ(ToUTF8(dlg.GetItem(ids::kDecal)->GetText()), "3");
    // Both boxes start checked because "building" comes from the catalogue with depth bias and
    // shadow casting on.
    EXPECT_TRUE(dlg.GetItem(ids::kZBias)->IsChecked());
    EXPECT_TRUE(dlg.GetItem(ids::kShadowCaster)->IsChecked());
    EXPECT_FALSE(dlg.GetItem(ids::kOnlyShadowCaster)->IsChecked());
    IDialogItem* list = dlg.GetItem(ids::kMaterialList);
    // The list holds the catalogue's materials in GetMaterials() order, and its current text is
    // the attribute's material name.
    ASSERT_EQ(list->GetCount(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ToUTF8(list->GetItemText(i)), GetMaterials()[std::size_t(i)].materialName);
    EXPECT_EQ(ToUTF8(list->GetText()), "building");

    // Shown again, the same dialog object gets a fresh page; deleting the
    // attribute removes it.
    showDialog(*a);
    // Showing the rollup a second time replaces the page instead of adding one, so exactly one
    // rollup is in the editor panel.
    EXPECT_EQ(host().UI().Rollups(RollupPanel::MaterialEditor).size(), 1u);
    RemoveMaterialAttribs(wood);
    EXPECT_TRUE(host().UI().Rollups(RollupPanel::MaterialEditor).empty());
}

TEST_F(EditingTest, ChoosingAMaterialAndTypingUniforms) {
    MaterialAttrib* a = EnsureMaterialAttrib(scene.StandardMaterial("Wood"));
    MemDialog& dlg = showDialog(*a);
    // Uniforms typed and confirmed with Enter; longer than the old edit buffer.
    std::string typed = "specPower=float(64);" + std::string(4000, ' ') + "-- end";
    // Enter confirms the edit, so the whole 4000-plus character text reaches userText unchanged.
    dlg.Enter(ids::kUserUniforms, FromUTF8(typed));
    EXPECT_EQ(a->desc().userText, typed);

    // The same material again keeps the uniforms.
    dlg.Select(ids::kMaterialList, indexOf(dlg, ids::kMaterialList, "default"));
    EXPECT_EQ(a->desc().userText, typed);
    // Another material takes its description and clears them.
    dlg.Select(ids::kMaterialList, indexOf(dlg, ids::kMaterialList, "building"));
    EXPECT_EQ(a->desc().materialName, "building");
    EXPECT_EQ(a->desc().userText, "");
    // The user-uniforms box is emptied as well, and the default-uniforms box and opacity combo are
    // refreshed from "building".
    EXPECT_EQ(dlg.GetItem(ids::kUserUniforms)->GetText(), MSTR());
    EXPECT_EQ(ToUTF8(dlg.GetItem(ids::kDefaultUniforms)->GetText()), FindMaterial("building")->uniforms);
    EXPECT_EQ(dlg.GetItem(ids::kOpacity)->GetCurSel(), 2);
}

TEST_F(EditingTest, MiscControlsApply) {
    MaterialAttrib* a = EnsureMaterialAttrib(scene.StandardMaterial("Wood"));
    MemDialog& dlg = showDialog(*a);
    // Selecting index 3 stores opacity code 3.
    dlg.Select(ids::kOpacity, 3);
    EXPECT_EQ(a->desc().opacity(), 3);
    // "Z written blending" has no code: the opacity stays.
    dlg.Select(ids::kOpacity, 4);
    EXPECT_EQ(a->desc().opacity(), 3);
    dlg.Select(ids::kDecal, 8);
    EXPECT_EQ(a->desc().decal(), 8);
    dlg.Check(ids::kZBias, true);
    EXPECT_TRUE(a->desc().depthBias());
    dlg.Check(ids::kShadowCaster, false);
    EXPECT_FALSE(a->desc().shadowCaster());
    // A press toggles the flag, which starts off here.
    dlg.Press(ids::kOnlyShadowCaster);
    EXPECT_TRUE(a->desc().onlyShadowCaster());
    // Typing without Enter applies nothing yet; a later apply takes the text.
    dlg.Type(ids::kUserUniforms, _M("a=1"));
    EXPECT_EQ(a->desc().userText, "");
    // Any later control change applies the whole dialog, so the unconfirmed text is taken together
    // with the new decal, and the earlier opacity and depth bias survive.
    dlg.Select(ids::kDecal, 1);
    EXPECT_EQ(a->desc().userText, "a=1");
    EXPECT_EQ(a->desc().decal(), 1);
    EXPECT_EQ(a->desc().opacity(), 3);
    EXPECT_TRUE(a->desc().depthBias());
}

TEST_F(EditingTest, SetThisToMaterials) {
    StdMat2* wood = scene.StandardMaterial("Wood");
    StdMat2* stone = scene.StandardMaterial("Stone");
    StdMat2* glass = scene.StandardMaterial("Glass");
    // The crate node uses wood, so the scene has a node, its object and a controller besides
    // materials; the chooser below checks they are filtered out.
    scene.Box("Crate")->SetMtl(wood);
    MaterialAttrib* a = EnsureMaterialAttrib(wood);
    SetMaterialByName(*a, "glass");
    a->desc().userText = "tint=vec3(1,0,0)";
    a->desc().setDecal(2);
    // Glass already carries an attribute, so the test can check whether copying reuses it.
    MaterialAttrib* old = EnsureMaterialAttrib(glass);
    MemDialog& dlg = showDialog(*a);

    std::vector<TrackViewPick> offered;
    // Stands in for the pick dialog: it records every candidate offered and returns only stone and
    // glass.
    host().UI().SetPickChooser([&](const std::vector<TrackViewPick>& candidates) {
        offered = candidates;
        std::vector<TrackViewPick> chosen;
        for (const TrackViewPick& p : candidates)
            if (p.anim == stone || p.anim == glass) chosen.push_back(p);
        return chosen;
    });
    dlg.Press(ids::kSetToMaterials);
    // The chooser is cleared straight after the press so no later pick in this test goes through
    // it.
    host().UI().SetPickChooser(nullptr);

    // Only materials are offered (not the node, its object or controller).
    ASSERT_FALSE(offered.empty());
    for (const TrackViewPick& p : offered) EXPECT_EQ(p.anim->SuperClassID(), MATERIAL_CLASS_ID);
    for (Mtl* m : {static_cast<Mtl*>(stone), static_cast<Mtl*>(glass)}) {
        MaterialAttrib* b = FindMaterialAttrib(m);
        ASSERT_NE(b, nullptr);
        // Each chosen material receives the source's material name, user uniforms and decal order.
        EXPECT_EQ(b->desc().materialName, "glass");
        EXPECT_EQ(b->desc().userText, "tint=vec3(1,0,0)");
        EXPECT_EQ(b->desc().decal(), 2);
    }
    // The attribute glass already had is reused in place (same pointer), with its values
    // overwritten.
    EXPECT_EQ(FindMaterialAttrib(glass), old);
    MtlFilter filter;
    // MtlFilter rejects a scene node, and it also rejects a null node.
    EXPECT_FALSE(filter.proc(host().GetINodeByName(_M("Crate")), nullptr, 0));
    EXPECT_FALSE(filter.proc(nullptr, nullptr, 0));
}

TEST_F(EditingTest, ShowTextureUniforms) {
    StdMat2* wood = scene.StandardMaterial("Wood");
    // "Diffuse Color" holds a plain map: Diffuse (layer 0) is used, Decal (layer 1)
    // is not; "Bump" holds nothing: NormalMap is not used.
    wood->SetSubTexmap(1, zyscene::SceneBuilder::Bitmap("wood.dds"));
    MaterialAttrib* a = EnsureMaterialAttrib(wood);
    SetMaterialByName(*a, "building");
    MemDialog& dlg = showDialog(*a);
    dlg.Press(ids::kShowTextureUniforms);
    // Exactly one message box titled "Texture uniforms" was shown.
    std::vector<std::string> shown = messages(_M("Texture uniforms"));
    ASSERT_EQ(shown.size(), 1u);
    std::string unused;
    // The unused part lists the slots in catalogue order.
    for (const MaterialTextureSlot& s : a->desc().textures)
        if (s.slotName != "Diffuse") unused += "\r\n------ uniforms of '" + s.slotName + "' ------\r\n" + s.uniforms;
    // The used slots come first, then the UNUSED UNIFORMS banner, then the unused block built
    // above.
    EXPECT_EQ(shown[0], "------ uniforms of 'Diffuse' ------\r\ndiffuseScale=float(1);\r\n"
                        "\r\n\r\n=========== UNUSED UNIFORMS ===========\r\n" + unused);
    // The report is shown as an information box with only an OK button.
    EXPECT_EQ(host().UI().Events().back().flags, UINT(MB_OK | MB_ICONINFORMATION));

    // Switched off, the map no longer supplies Diffuse; a bump map supplies NormalMap
    // (the slot name matches ignoring case).
    wood->EnableMap(1, FALSE);
    wood->SetSubTexmap(8, zyscene::SceneBuilder::Bitmap("bump.dds"));
    // Called directly to check the used part alone: everything before the blank line and banner is
    // compared.
    std::string report = ToUTF8(TextureUniformsReport(*a, *wood));
    EXPECT_EQ(report.substr(0, report.find("\r\n\r\n=====")), "------ uniforms of 'NormalMap' ------\r\nnormalScale=float(2);\r\n");

    // An attribute on no scene material cannot report.
    MaterialAttrib loose;
    MemDialog& looseDlg = showDialog(loose);
    looseDlg.Press(ids::kShowTextureUniforms);
    ASSERT_EQ(messages(_M("Error!")).size(), 1u);
    EXPECT_EQ(messages(_M("Error!"))[0], "Invalid rollaut. Reassign material to geometry!");
}

TEST_F(EditingTest, TheDialogStretchesToAWiderPanel) {
    DialogTemplate tmpl = MaterialDlg::Template();
    DialogHandler nothing;
    // Built straight from the template with a dummy window handle (77) and a handler that does
    // nothing, so only layout code runs.
    MemDialog dlg(reinterpret_cast<HWND>(UINT_PTR(77)), tmpl, &nothing, false);
    int group = dlg.GetItem(ids::kMaterialGroup)->GetWidth(), list = dlg.GetItem(ids::kMaterialList)->GetWidth();
    int label = dlg.GetItem(ids::kMaterialLabel)->GetWidth();
    // At the template's own width, fitting changes nothing.
    FitMaterialDlgToWidth(dlg);
    EXPECT_EQ(dlg.GetItem(ids::kMaterialGroup)->GetWidth(), group);
    // After widening the client area to 864, the group box doubles. The list takes 0.95 of its old
    // width times two; for example, a list 100 wide becomes int(100 * 0.95 * 2) = 190. The label
    // keeps its width.
    dlg.SetClientWidth(864);
    FitMaterialDlgToWidth(dlg);
    EXPECT_EQ(dlg.GetItem(ids::kMaterialGroup)->GetWidth(), group * 2);
    EXPECT_EQ(dlg.GetItem(ids::kMaterialList)->GetWidth(), int(list * 0.95 * 2));
    EXPECT_EQ(dlg.GetItem(ids::kMaterialLabel)->GetWidth(), label);
}

TEST_F(EditingTest, UtilityPanelMakeCoolAndNoGood) {
    StdMat2* plain = scene.StandardMaterial("Plain");
    StdMat2* sub1 = scene.StandardMaterial("Sub1");
    StdMat2* sub2 = scene.StandardMaterial("Sub2");
    // The middle slot is null, so the tool must skip empty sub-material slots.
    MultiMtl* multi = scene.MultiMaterial("Multi", {sub1, nullptr, sub2});
    // Sub-materials are reached through their multi/sub-object material only.
    host().GetSceneMtls().Remove(sub1);
    host().GetSceneMtls().Remove(sub2);
    scene.Box("A")->SetMtl(plain);
    scene.Box("B")->SetMtl(multi);

    MaterialTool& tool = TheMaterialTool();
    ClassDesc2* desc = GetMaterialToolDesc();
    // The class descriptor hands out the single TheMaterialTool instance and registers as a
    // utility.
    EXPECT_EQ(desc->Create(FALSE), static_cast<void*>(&tool));
    EXPECT_EQ(desc->SuperClassID(), UTILITY_CLASS_ID);
    tool.BeginEditParams(&host(), nullptr);
    tool.BeginEditParams(&host(), nullptr); // replaces the page still shown
    ASSERT_EQ(host().UI().Rollups(RollupPanel::CommandPanel).size(), 1u);
    MemDialog* panel = host().UI().FindRollup(_M("Material Tool"));
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->GetItem(MaterialPanelIds::kMakeCool)->IsEnabled());
    EXPECT_EQ(ToUTF8(panel->GetItem(MaterialPanelIds::kNoGood)->GetText()), "No Good");

    // Make Cool gives an attribute to the plain material and to both sub-materials, but not to the
    // multi/sub-object material itself.
    panel->Press(MaterialPanelIds::kMakeCool);
    int attributes = 0;
    for (Mtl* m : {static_cast<Mtl*>(plain), static_cast<Mtl*>(sub1), static_cast<Mtl*>(sub2), static_cast<Mtl*>(multi)})
        attributes += HasMaterialAttrib(m) ? 1 : 0;
    EXPECT_EQ(attributes, 3);
    EXPECT_FALSE(HasMaterialAttrib(multi));
    // Newly added attributes are assigned the catalogue's "default" material.
    EXPECT_EQ(FindMaterialAttrib(sub1)->desc().materialName, "default");

    // No Good strips the attributes from all three materials again.
    panel->Press(MaterialPanelIds::kNoGood);
    for (Mtl* m : {static_cast<Mtl*>(plain), static_cast<Mtl*>(sub1), static_cast<Mtl*>(sub2)})
        EXPECT_FALSE(HasMaterialAttrib(m));

    // Ending the edit session removes the panel's rollup.
    tool.EndEditParams(&host(), nullptr);
    EXPECT_EQ(host().UI().FindRollup(_M("Material Tool")), nullptr);
}

// ---- script functions ----

Value* call(const char* name, std::vector<Value*> args) { return CallPrimitive(FromUTF8(name), std::move(args)); }

// Each case gives the function to call, its expected argument count, and the name the error
// message reports. For IsMaterial the message reports SetMaterial's name.
TEST_F(EditingTest, ScriptFunctionsCountTheirArguments) {
    struct Case {
        const char* function;
        int wanted;
        const char* named;
    };
    const Case cases[] = {
        {"CreateMaterialAttrib", 1, "CreateMaterialAttrib"}, {"HasMaterialAttrib", 1, "HasMaterialAttrib"},
        {"RemoveMaterialAttrib", 1, "RemoveMaterialAttrib"}, {"SetMaterial", 2, "SetMaterial"},
        {"IsMaterial", 2, "SetMaterial"},                   {"SetOpacity", 2, "SetOpacity"},
        {"GetOpacity", 1, "GetOpacity"},                     {"SetUserUniforms", 2, "SetUserUniforms"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        // One argument too many, all undefined, must raise ArgCountError before anything else is
        // looked at.
        std::vector<Value*> args(std::size_t(c.wanted + 1), &undefined);
        try {
            call(c.function, args);
            FAIL() << "no argument-count error";
        } catch (const ArgCountError& e) {
            // For example, SetOpacity with three arguments must report "got 3, expected 2".
            EXPECT_EQ(ToUTF8(e.Message()), std::string("Wrong number of arguments in call to ") + c.named + ": got " +
                                               std::to_string(c.wanted + 1) + ", expected " + std::to_string(c.wanted));
        }
        // Without a material nothing happens.
        std::vector<Value*> none(std::size_t(c.wanted), &undefined);
        EXPECT_NO_THROW(call(c.function, none));
    }
    // An integer where a material is expected fails conversion instead of being ignored like
    // undefined.
    EXPECT_THROW(call("HasMaterialAttrib", {Integer::intern(3)}), ConversionError);
}

TEST_F(EditingTest, ScriptFunctions) {
    Mtl* m = scene.StandardMaterial("Wood");
    Value* mv = MAXMaterial::intern(m);
    // Turns a script result into an int, so the flag and opacity results can be compared as
    // numbers.
    auto integer = [](Value* v) { return v->to_int(); };

    EXPECT_EQ(integer(call("HasMaterialAttrib", {mv})), 0);
    // An undefined material gives 0 and adds nothing.
    EXPECT_EQ(integer(call("GetOpacity", {&undefined})), 0);
    // GetOpacity adds the attribute with "default".
    EXPECT_EQ(integer(call("GetOpacity", {mv})), 0);
    EXPECT_EQ(integer(call("HasMaterialAttrib", {mv})), 1);
    EXPECT_EQ(FindMaterialAttrib(m)->desc().materialName, "default");

    // SetMaterial returns its material argument; "glass" has catalogue opacity 1.
    EXPECT_EQ(call("SetMaterial", {mv, new String(_M("glass"))}), mv);
    EXPECT_EQ(FindMaterialAttrib(m)->desc().materialName, "glass");
    EXPECT_EQ(integer(call("GetOpacity", {mv})), 1);
    // An undefined name leaves the current material assigned.
    call("SetMaterial", {mv, &undefined});
    EXPECT_EQ(FindMaterialAttrib(m)->desc().materialName, "glass");

    // IsMaterial assigns the named material and returns 1 when the catalogue has it, and 0 for an
    // unknown or undefined name.
    EXPECT_EQ(integer(call("IsMaterial", {mv, new String(_M("building"))})), 1);
    EXPECT_EQ(FindMaterialAttrib(m)->desc().materialName, "building");
    EXPECT_EQ(integer(call("IsMaterial", {mv, new String(_M("nothing"))})), 0);
    EXPECT_EQ(integer(call("IsMaterial", {mv, &undefined})), 0);

    struct OpacityCase {
        int argument;
        int stored;
    };
    // The cases run in order, and each expected value depends on the one before it. A negative
    // argument stores its magnitude (-3 after 0 gives 3). Arguments outside the codes, such as 7
    // and both int extremes, leave the previous 3.
    for (OpacityCase c : {OpacityCase{-2, 2}, {3, 3}, {0, 0}, {-3, 3}, {7, 3}, {-2147483647 - 1, 3}, {2147483647, 3}}) {
        EXPECT_EQ(call("SetOpacity", {mv, Integer::intern(c.argument)}), mv);
        EXPECT_EQ(integer(call("GetOpacity", {mv})), c.stored) << c.argument;
    }

    // The script string reaches userText as UTF-8, snowman included.
    call("SetUserUniforms", {mv, new String(_M("specPower=float(2) -- ☃"))});
    EXPECT_EQ(FindMaterialAttrib(m)->desc().userText, "specPower=float(2) -- ☃");

    Mtl* fresh = scene.StandardMaterial("Fresh");
    // CreateMaterialAttrib returns its material, and RemoveMaterialAttrib removes the attribute
    // again. Given undefined, it returns undefined.
    EXPECT_EQ(call("CreateMaterialAttrib", {MAXMaterial::intern(fresh)})->to_mtl(), fresh);
    EXPECT_TRUE(HasMaterialAttrib(fresh));
    call("RemoveMaterialAttrib", {MAXMaterial::intern(fresh)});
    EXPECT_FALSE(HasMaterialAttrib(fresh));
    EXPECT_TRUE(call("CreateMaterialAttrib", {&undefined})->is_undefined());
}

} // namespace
