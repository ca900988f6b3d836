// Which scene nodes become bones, what ik_bone does on them, and a skin whose
// bones were not built.
#include "ArgSceneSupport.h"
#include "ModelInspection.h"
#include "mem/Factories.h"
#include "transforms/ArgAnimatedBone.h"
#include "transforms/Bone.h"

namespace zyexp::test {
namespace {

using zyscene::PositionKeys;

// Each test builds a scene, exports it through walk, and checks both the built model tree and the
// error text that walk returns; the tests that loop over cases reset the scene and UI events
// themselves.
class BoneExportTest : public ArgSceneTest {
protected:
    // Always exports to bones.zym. The tests search the returned string for expected messages and
    // compare it with "" when none is expected.
    std::string walk(const std::function<void(const model::RootNode&)>& check)
    {
        return exportInspected(path("bones.zym"), check);
    }
    Mtl* material()
    {
        // Every call makes a new material with the test attribute attached, so each mesh gets its
        // own material.
        Mtl* m = scene().StandardMaterial("skin");
        zytest::AttachTestAttrib(m);
        return m;
    }
    INode* mesh(const std::string& name, INode* parent = nullptr)
    {
        // Without a parent the mesh is created with a null parent.
        INode* n = scene().Node(name, zyscene::BoxMesh(Point3(2, 2, 2), false), parent);
        n->SetMtl(material());
        return n;
    }
    // A box skinned to the bones, every vertex on the first.
    INode* skinned(const std::vector<INode*>& bones, const std::string& name = "Skinned")
    {
        // A bounding-box dummy named "Box" comes with every skinned mesh, so a scene that calls
        // this twice gets two nodes named "Box".
        INode* box = scene().Dummy("Box", Box3(Point3(-20, -20, -20), Point3(20, 20, 20)));
        scene().SetUserProps(box, "TYPE = \"bounding_box\", NO_CONNECTOR = 1");
        INode* n = mesh(name);
        // All 8 vertices get weight 1.0 on bone index 0, so any later bones in the list are
        // skinned but carry no weight.
        scene().Skin(n, bones, zyscene::SkinWeights(8, {{0, 1.f}}));
        return n;
    }
    // Matches only error message boxes: the kind, the UTF-8 text and the "Error" caption must all
    // agree.
    bool messageBoxShown(const std::string& text) const
    {
        for (const UiEvent& e : host().UI().Events())
            if (e.kind == UiEvent::MessageBoxShown && ToUTF8(e.text) == text && e.caption == _M("Error"))
                return true;
        return false;
    }
};

// Bones by their object (also below modifiers), by a biped controller (on any
// object), or by being a skin's bone; a bone with geometry renders nothing.
TEST_F(BoneExportTest, WhichNodesAreBones)
{
    // Unit dummies, not bones by their object; the biped and skin cases decide whether they become
    // bones.
    auto dummy = [&](const std::string& name) {
        return scene().Dummy(name, Box3(Point3(-1, -1, -1), Point3(1, 1, 1)));
    };
    // Each case makes a node named after the case, then applies change to it; bone and renders are
    // what the built tree must show for that name.
    struct Case {
        std::string name;
        std::function<void(INode*)> change;
        std::function<INode*(const std::string&)> make;
        bool bone;
        bool renders;
    };
    // Returns a change that swaps the node's TM controller class. OtherController passes an id
    // that is neither biped id, to show that only those two make bones.
    auto biped = [&](Class_ID id) { return [this, id](INode* n) { scene().UseTMControllerClass(n, id); }; };
    auto nothing = [](INode*) {};
    auto boneObject = [&](const std::string& name) { return scene().Bone(name); };
    auto meshNode = [&](const std::string& name) { return mesh(name); };
    const std::vector<Case> cases = {
        {"BoneObject", nothing, boneObject, true, false},
        {"BoneUnderModifier", [&](INode* n) { scene().AddModifier(n, NewEditMeshModifier()); }, boneObject, true,
         false},
        {"BipedSlaveDummy", biped(BIPSLAVE_CONTROL_CLASS_ID), dummy, true, false},
        {"BipedBodyPoint", biped(BIPBODY_CONTROL_CLASS_ID),
         [&](const std::string& name) { return scene().PointHelper(name); }, true, false},
        {"BipedMesh", biped(BIPSLAVE_CONTROL_CLASS_ID), meshNode, true, false},
        {"OtherController", biped(Class_ID(0x9155, 0)), dummy, false, false},
        {"PlainDummy", nothing, dummy, false, false},
        {"PlainMesh", nothing, meshNode, false, true},
        {"MeshUnderModifier", [&](INode* n) { scene().AddModifier(n, NewEditMeshModifier()); }, meshNode, false,
         true},
    };
    // Every case is built in the same scene before the single export below, so each name must be
    // unique.
    for (const Case& c : cases)
        c.change(c.make(c.name));
    // A plain dummy is a bone when a skin uses it.
    skinned({dummy("SkinBoneDummy")});

    walk([&](const model::RootNode& root) {
        // Linear search of the render nodes by name; a bone that keeps its geometry must not show
        // up here.
        auto rendered = [&](const std::string& name) {
            for (size_t i = 0; i < root.renderNodes().size(); ++i)
                if (root.renderNodes()[i]->name() == name)
                    return true;
            return false;
        };
        for (const Case& c : cases) {
            const model::Node* n = findTransform(root, c.name);
            // An ASSERT inside the lambda only returns from the lambda, so the remaining cases in
            // this walk are skipped.
            ASSERT_TRUE(n) << c.name;
            // Bone-ness is judged only by whether the node is a model::IBone.
            EXPECT_EQ(dynamic_cast<const model::IBone*>(n) != nullptr, c.bone) << c.name;
            EXPECT_EQ(rendered(c.name), c.renders) << c.name;
        }
        EXPECT_TRUE(dynamic_cast<const model::IBone*>(findTransform(root, "SkinBoneDummy")));
        // The skinned mesh makes its bone dummy a bone, but is not one itself, and it is still
        // rendered.
        EXPECT_FALSE(dynamic_cast<const model::IBone*>(findTransform(root, "Skinned")));
        EXPECT_TRUE(rendered("Skinned"));
    });
}

// ik_bone makes an IKBone of a still bone, which the transform optimisation
// refuses; on an animated bone it is refused at once and the bone stays animated.
TEST_F(BoneExportTest, IkBoneOnBones)
{
    struct Case {
        bool animated;
        std::string message;
    };
    // A still ik_bone passes the walk and then fails in the transform optimisation, which has no
    // id for IKBone. An animated one is refused in NodeTransform with the node named.
    const std::vector<Case> cases = {
        {false, "Unknown id of transform node: model::IKBone."},
        {true, "You can't use type 'ik_bone' with animated bone. Node 'Arm'.\tFile: NodeTransform:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.animated ? "animated" : "still");
        // Reset each round so the previous Arm, its controllers and the earlier message boxes do
        // not leak into the next case.
        host().ResetScene();
        host().UI().ClearEvents();
        INode* arm = scene().Bone("Arm");
        scene().SetUserProps(arm, "TYPE = \"ik_bone\"");
        if (c.animated) {
            // The argument-keyed position controller comes from the loaded plug-in. Its track for
            // argument 1 moves x from 0 to 1 between key times 0 and 4800, which is what makes the
            // bone animated.
            IArgLinkCtrl* position = argController(CTRL_POSITION_CLASS_ID, ARGLINK_POSITION_CLASS_ID);
            arm->GetTMController()->SetPositionController(position);
            addTrack(position, 1, PositionKeys({{0, {0, 0, 0}}, {4800, {1, 0, 0}}}));
        }
        // Skinning puts Arm under a SkinNode, so the bone is built for the skin as well as for its
        // object.
        skinned({arm});
        const std::string errors = walk([&](const model::RootNode& root) {
            const model::Node* n = findTransform(root, "Arm");
            ASSERT_TRUE(n);
            if (c.animated)
                EXPECT_TRUE(dynamic_cast<const model::ArgAnimatedBone*>(n));
            else
                EXPECT_TRUE(dynamic_cast<const model::IKBone*>(n));
        });
        // Both cases still build the tree but end with the error and no file.
        EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
        EXPECT_FALSE(std::filesystem::exists(path("bones.zym")));
    }
}

// Bone names are shorter than 32 bytes of UTF-8. A longer bone, or skinned
// mesh (its own bone takes its name), is named in a message and built anyway.
TEST_F(BoneExportTest, LongBoneNames)
{
    struct Case {
        std::string bone;
        std::string mesh;
        std::string message; // empty: none, and the file is written
    };
    // Sixteen two-byte UTF-8 sequences give 32 bytes from 16 characters, so the limit must count
    // bytes, not characters.
    const std::string umlauts = [] {
        std::string s;
        for (int i = 0; i < 16; ++i)
            s += "\xc3\xbc"; // 16 characters, 32 bytes
        return s;
    }();
    // 31 bytes passes. A 32-byte bone name fails in NodeTransform with "(32 vs. 32)". A 40-byte
    // mesh name fails in SkinExport, because the skin's own bone takes the mesh name.
    const std::vector<Case> cases = {
        {std::string(31, 'b'), std::string(31, 'm'), ""},
        {std::string(32, 'b'), "Skinned",
         "Node '" + std::string(32, 'b') + "' has tool long name for bone (32 vs. 32)! \tFile: NodeTransform:"},
        {umlauts, "Skinned", "Node '" + umlauts + "' has tool long name for bone (32 vs. 32)! \tFile: NodeTransform:"},
        {"Hand", std::string(40, 'm'),
         "Node '" + std::string(40, 'm') + "' has tool long name for bone (40 vs. 32)! \tFile: SkinExport:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bone + " " + c.mesh);
        host().ResetScene();
        host().UI().ClearEvents();
        skinned({scene().Bone(c.bone)}, c.mesh);
        const std::string errors = walk([&](const model::RootNode& root) {
            EXPECT_TRUE(dynamic_cast<const model::IBone*>(findTransform(root, c.bone)));
            // The bounding-box dummy does not render, so the skinned mesh is the only render node.
            ASSERT_EQ(root.renderNodes().size(), 1u);
            auto* skin = dynamic_cast<const model::SkinNode*>(root.renderNodes()[0]);
            ASSERT_TRUE(skin);
            // The skin's first bone carries the mesh's name, which is how a long mesh name turns
            // into a long bone name.
            EXPECT_EQ(skin->bones().at(0)->name(), c.mesh);
        });
        if (c.message.empty()) {
            EXPECT_EQ(errors, "");
            readChecked(path("bones.zym"));
        } else {
            EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
            EXPECT_FALSE(std::filesystem::exists(path("bones.zym")));
        }
        // Removed so the next case's exists check cannot see this case's file.
        std::filesystem::remove(path("bones.zym"));
    }
}

// A skin bone the walk skipped stops the export with a message box; the
// export's other messages are not shown and nothing is written.
TEST_F(BoneExportTest, SkinWithABoneThatWasNotBuilt)
{
    struct Case {
        std::string what;
        bool hideBone;
        bool hideParent;
        bool exportHidden;
        bool written;
    };
    // Hiding the bone or its parent leaves the bone out of the walk unless hidden objects are
    // exported; only then is the file written.
    const std::vector<Case> cases = {
        {"hidden bone", true, false, false, false},
        {"bone below a hidden node", false, true, false, false},
        {"hidden bone, hidden objects exported", true, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host().ResetScene();
        host().UI().ClearEvents();
        // Cleared so the empty checks below see only this case's export.
        errorList().clear();
        options().setExportHiddenObjects(c.exportHidden);
        INode* parent = scene().Dummy("Parent", Box3(Point3(-1, -1, -1), Point3(1, 1, 1)));
        INode* bone = scene().Bone("Hand", parent);
        skinned({bone});
        // Hidden after skinning, so the skin still lists the bone. Hide(false) keeps the other
        // cases visible.
        bone->Hide(c.hideBone);
        parent->Hide(c.hideParent);
        exportTo(path("bones.zym"));
        EXPECT_EQ(std::filesystem::exists(path("bones.zym")), c.written);
        EXPECT_EQ(messageBoxShown("Can't find some bones!"), !c.written);
        // The missing-bone box replaces the export's other messages: neither shown errors nor the
        // error list keep anything.
        EXPECT_EQ(allShownErrors(), "");
        EXPECT_TRUE(errorList().empty());
        if (c.written)
            readChecked(path("bones.zym"));
        std::filesystem::remove(path("bones.zym"));
    }
}

} // namespace
} // namespace zyexp::test
