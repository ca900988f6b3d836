// Scenes survive a save and a load: the saved text of a loaded scene is the text
// it was loaded from, and what each object kind carries is still there.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "mem/Controllers.h"
#include "mem/Factories.h"
#include "mem/Objects.h"
#include "scene/SceneBuilder.h"
#include "zyhost/SceneFile.h"
#include "zyhost/SceneReader.h"
#include "zyhost/SceneWriter.h"

namespace {

using zyhost::Json;
using zyscene::Key;
using zyscene::SceneBuilder;

// The one in-memory host that every case here builds into and reads back into.
MemInterface& Host() { return TheMemInterface(); }

// Scene names are UTF-8 here, so they are converted to the host's string type before the lookup.
INode* Node(const char* name) { return Host().GetINodeByName(FromUTF8(name).c_str()); }

// Saves the scene, loads the text and saves again; both texts must be equal.
std::string RoundTrip() {
    // Saves the current scene, reads that text back into the same host, and saves again. Equal
    // texts show that writing and reading lose and add nothing. The second text is returned for
    // callers that want to inspect it.
    std::string first = zyhost::SceneText(Host());
    zyhost::ReadScene(zyhost::ParseSceneText(first), Host());
    std::string second = zyhost::SceneText(Host());
    EXPECT_EQ(first, second);
    return second;
}

Mesh& MeshOf(const char* name) {
    // Follows derived objects down to the base object, so the mesh returned is the one before any
    // modifier applies. The cast assumes the base object is a TriObject.
    Object* o = Node(name)->GetObjectRef();
    while (o && o->SuperClassID() == GEN_DERIVOB_CLASS_ID) o = static_cast<IDerivedObject*>(o)->GetObjRef();
    return static_cast<TriObject*>(o)->GetMesh();
}

// One round-trip case. build makes the scene, RoundTrip runs in between, check inspects the
// reloaded scene, and name becomes the test's name.
struct SceneCase {
    const char* name;
    std::function<void(SceneBuilder&)> build;
    std::function<void()> check; // runs on the reloaded scene
};

class SceneRoundTrip : public testing::TestWithParam<SceneCase> {
protected:
    // Resetting before and after each case means each one starts from an empty scene and leaves
    // none behind for the next suite.
    void SetUp() override { Host().ResetScene(); }
    void TearDown() override { Host().ResetScene(); }
};

TEST_P(SceneRoundTrip, SavedTextLoadsBackToTheSameSceneAndText) {
    SceneBuilder b;
    GetParam().build(b);
    RoundTrip();
    GetParam().check();
}

const SceneCase kCases[] = {
    {"Mesh",
     [](SceneBuilder& b) {
         INode* n = b.Box("Box", Point3(2, 2, 2));
         auto* obj = static_cast<TriObject*>(n->GetObjectRef());
         // Gives map channel 2 three map vertices and 12 triangles that all use map vertices 0, 1
         // and 2.
         zyscene::SetMapChannel(obj, 2, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, zyscene::Triangles(12, {0, 1, 2}));
         obj->GetMesh().setNormal(3, Point3(0, 0, 1));
         obj->GetMesh().faces[5].flags |= 0x7;
     },
     [] {
         Mesh& m = MeshOf("Box");
         ASSERT_EQ(m.getNumFaces(), 12);
         for (int f = 0; f < 12; ++f) {
             // The box builder gives each pair of faces, one side of the box, its own smoothing
             // bit and material ID. For example, face 7 is on side 3, so it expects group 1 << 3 =
             // 8 and material ID 3.
             EXPECT_EQ(m.faces[f].getSmGroup(), DWORD(1) << (f / 2));
             EXPECT_EQ(m.faces[f].getMatID(), f / 2);
         }
         // Only the low 16 bits of the flags are compared, and the bits set during build must
         // still be there.
         EXPECT_EQ(m.faces[5].flags & 0xffff, 0x7u);
         ASSERT_TRUE(m.mapSupport(2));
         EXPECT_EQ(m.getNumMapVerts(2), 3);
         EXPECT_EQ(m.mapVerts(2)[1], Point3(1, 0, 0));
         // Only vertex 3 had a normal specified, so vertex 4 must come back without one.
         EXPECT_TRUE(m.getRVert(3).HasSpecifiedNormal());
         EXPECT_EQ(m.getRVert(3).rn.getNormal(), Point3(0, 0, 1));
         EXPECT_FALSE(m.getRVert(4).HasSpecifiedNormal());
     }},
    {"HelpersAndNodeData",
     [](SceneBuilder& b) {
         INode* d = b.Dummy("Root", Box3(Point3(-1, -2, -3), Point3(1, 2, 3)));
         INode* p = b.PointHelper("Point", d);
         INode* bone = b.Bone("Bone", p);
         // The non-ASCII text in the user properties checks that UTF-8 survives saving and loading
         // unchanged.
         b.SetUserProps(p, "TYPE = \"Größe\"\nSMOOTH_NORMALS = 1");
         p->Hide(TRUE);
         p->SetWireColor(RGB(10, 20, 30));
         d->SetGroupHead(TRUE);
         p->SetGroupMember(TRUE);
         bone->SetObjOffsetPos(Point3(0, 0, 5));
         // The app data chunk takes its buffer from MAX_malloc, as the SDK requires for data it
         // takes ownership of. The same three bytes must come back.
         void* data = MAX_malloc(3);
         std::memcpy(data, "\x01\x00\xff", 3);
         p->AddAppDataChunk(Class_ID(0x11, 0x22), UTILITY_CLASS_ID, 7, 3, data);
     },
     [] {
         INode* d = Node("Root");
         ASSERT_NE(d, nullptr);
         Box3 box = static_cast<DummyObject*>(d->GetObjectRef())->GetBox();
         EXPECT_EQ(box.pmin, Point3(-1, -2, -3));
         EXPECT_EQ(box.pmax, Point3(1, 2, 3));
         INode* p = Node("Point");
         EXPECT_EQ(p->GetParentNode(), d);
         EXPECT_EQ(p->GetObjectRef()->ClassID(), POINTHELP_CLASS_ID);
         EXPECT_EQ(Node("Bone")->GetParentNode(), p);
         EXPECT_EQ(Node("Bone")->GetObjectRef()->ClassID(), BONE_OBJ_CLASSID);
         EXPECT_EQ(Node("Bone")->GetObjOffsetPos(), Point3(0, 0, 5));
         MSTR props;
         p->GetUserPropBuffer(props);
         EXPECT_EQ(ToUTF8(props), "TYPE = \"Größe\"\nSMOOTH_NORMALS = 1");
         EXPECT_TRUE(p->IsNodeHidden());
         EXPECT_EQ(p->GetWireColor(), RGB(10, 20, 30));
         EXPECT_TRUE(d->IsGroupHead());
         EXPECT_TRUE(p->IsGroupMember());
         AppDataChunk* c = p->GetAppDataChunk(Class_ID(0x11, 0x22), UTILITY_CLASS_ID, 7);
         ASSERT_NE(c, nullptr);
         ASSERT_EQ(c->length, 3u);
         EXPECT_EQ(std::memcmp(c->data, "\x01\x00\xff", 3), 0);
     }},
    {"ShapeOfLines",
     [](SceneBuilder& b) { b.Shape("Lines", {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{5, 5, 5}, {6, 6, 6}}}, true); },
     [] {
         // The first line was built closed from three points, so it has three pieces. Piece 1 ends
         // at its third point, (1, 1, 0). The second line starts at (5, 5, 5).
         auto* s = static_cast<ShapeObject*>(Node("Lines")->GetObjectRef());
         ASSERT_EQ(s->NumberOfCurves(0), 2);
         EXPECT_TRUE(s->CurveClosed(0, 0));
         EXPECT_EQ(s->NumberOfPieces(0, 0), 3);
         EXPECT_EQ(s->InterpPiece3D(0, 0, 1, 1.f), Point3(1, 1, 0));
         EXPECT_EQ(s->InterpPiece3D(0, 1, 0, 0.f), Point3(5, 5, 5));
     }},
    {"Lights",
     [](SceneBuilder& b) {
         INode* omni = b.Light("Omni", OMNI_LIGHT_CLASS_ID);
         GenLight* l = SceneBuilder::LightOf(omni);
         l->SetUseAtten(TRUE);
         l->SetAtten(0, ATTEN_END, 33.f);
         // By the checks below, parameter 1 carries the intensity keys and parameter 0 the color
         // keys. Intensity goes from 1 at tick 0 to 2 at tick 4800, so it is expected to read 1.5
         // halfway, at tick 2400.
         l->GetParamBlock(0)->SetControllerByID(1, 0, zyscene::FloatKeys({{0, 1.f}, {4800, 2.f}}), false);
         l->GetParamBlock(0)->SetControllerByID(0, 0, zyscene::Point3Keys({{0, {1, 0, 0}}, {960, {0, 1, 0}}}), false);
         INode* spot = b.Light("Spot", SPOT_LIGHT_CLASS_ID);
         SceneBuilder::LightOf(spot)->SetHotspot(0, 20.f);
         SceneBuilder::LightOf(spot)->SetProjMap(SceneBuilder::Bitmap("proj.png"));
         GenLight* dir = SceneBuilder::LightOf(b.Light("Sun", DIR_LIGHT_CLASS_ID));
         dir->SetUseLight(FALSE);
     },
     [] {
         GenLight* l = SceneBuilder::LightOf(Node("Omni"));
         EXPECT_TRUE(l->GetUseAtten());
         EXPECT_EQ(l->GetAtten(0, ATTEN_END), 33.f);
         EXPECT_FLOAT_EQ(l->GetIntensity(2400), 1.5f);
         EXPECT_EQ(l->GetRGBColor(960), Point3(0, 1, 0));
         INode* spot = Node("Spot");
         // The spot light is checked for a target node after reloading, although build never adds
         // one itself.
         ASSERT_NE(spot->GetTarget(), nullptr);
         EXPECT_EQ(spot->GetObjectRef()->ClassID(), SPOT_LIGHT_CLASS_ID);
         EXPECT_EQ(spot->GetTarget()->GetObjectRef()->ClassID(), TARGET_CLASS_ID);
         EXPECT_EQ(SceneBuilder::LightOf(spot)->GetHotspot(0), 20.f);
         auto* proj = static_cast<BitmapTex*>(SceneBuilder::LightOf(spot)->GetProjMap());
         ASSERT_NE(proj, nullptr);
         EXPECT_EQ(ToUTF8(proj->GetMapName()), "proj.png");
         EXPECT_FALSE(SceneBuilder::LightOf(Node("Sun"))->GetUseLight());
     }},
    {"Controllers",
     [](SceneBuilder& b) {
         INode* n = b.Box("Animated");
         // Position goes from x = 0 to x = 10 over ticks 0 to 4800, so tick 2400 is expected to
         // read x = 5.
         b.KeyPosition(n, {{0, {0, 0, 0}}, {4800, {10, 0, 0}}});
         b.KeyRotation(n, {{0, Quat()}, {4800, Quat(AngAxis(Point3(0, 0, 1), 1.f))}});
         b.KeyScale(n, {{0, ScaleValue(Point3(1, 1, 1))}, {2400, ScaleValue(Point3(2, 2, 2), Quat(0, 0, 0.6f, 0.8f))}});
         // Visibility starts off and flips at ticks 160 and 320. That gives 0 at tick 0, 1 at tick
         // 200 and 0 at tick 400.
         n->SetVisController(zyscene::OnOffKeys(false, {160, 320}));
         INode* placed = b.Box("Placed");
         b.Place(placed, Point3(1, 2, 3), Quat(0, 0, 0.6f, 0.8f), ScaleValue(Point3(2, 1, 1)));
         INode* biped = b.Box("Biped");
         // The slave controller must come back with the same class ID, although nothing else is
         // set on it.
         biped->SetTMController(new PRSControl(BIPSLAVE_CONTROL_CLASS_ID));
     },
     [] {
         INode* n = Node("Animated");
         EXPECT_TRUE(n->GetNodeTM(2400).GetTrans().Equals(Point3(5, 0, 0), 1e-5f));
         EXPECT_EQ(n->GetTMController()->GetRotationController()->NumKeys(), 2);
         EXPECT_EQ(n->GetTMController()->GetScaleController()->GetKeyTime(1), 2400);
         EXPECT_EQ(n->GetVisibility(0), 0.f);
         EXPECT_EQ(n->GetVisibility(200), 1.f);
         EXPECT_EQ(n->GetVisibility(400), 0.f);
         EXPECT_TRUE(Node("Placed")->GetNodeTM(0).GetTrans().Equals(Point3(1, 2, 3), 1e-6f));
         EXPECT_EQ(Node("Biped")->GetTMController()->ClassID(), BIPSLAVE_CONTROL_CLASS_ID);
     }},
    {"ModifierStack",
     [](SceneBuilder& b) {
         INode* b1 = b.Bone("B1");
         INode* b2 = b.Bone("B2", b1);
         INode* skinned = b.Box("Skinned");
         // The weights are given per point. Point 0 goes wholly to bone 0, point 1 is split
         // 0.25/0.75 between bones 0 and 1, point 2 has none, and point 3 goes to bone 1.
         b.Skin(skinned, {b1, b2}, {{{0, 1.f}}, {{0, 0.25f}, {1, 0.75f}}, {}, {{1, 1.f}}});
         auto* x = new XFormModifier();
         x->SetMatrix(TransMatrix(Point3(0, 0, 1)));
         b.AddModifier(skinned, x);
         Modifier* edit = b.AddModifier(skinned, NewEditMeshModifier());
         edit->DisableMod();
     },
     [] {
         INode* n = Node("Skinned");
         auto* d = static_cast<IDerivedObject*>(n->GetObjectRef());
         ASSERT_EQ(d->SuperClassID(), GEN_DERIVOB_CLASS_ID);
         ASSERT_EQ(d->NumModifiers(), 3);
         // Modifiers were added as Skin, XForm, then Edit Mesh, and index 0 is the last added. So
         // the expected order is Edit Mesh, XForm, Skin, with Edit Mesh still disabled.
         EXPECT_EQ(d->GetModifier(0)->ClassID(), EDIT_MESH_MOD_CLASS_ID);
         EXPECT_FALSE(d->GetModifier(0)->IsEnabled());
         EXPECT_EQ(d->GetModifier(1)->ClassID(), XFORM_MOD_CLASS_ID);
         auto* skin = static_cast<ISkin*>(d->GetModifier(2)->GetInterface(I_SKIN));
         ASSERT_NE(skin, nullptr);
         ASSERT_EQ(skin->GetNumBones(), 2);
         EXPECT_EQ(skin->GetBone(1), Node("B2"));
         ISkinContextData* ctx = skin->GetContextInterface(n);
         ASSERT_NE(ctx, nullptr);
         ASSERT_EQ(ctx->GetNumPoints(), 4);
         EXPECT_EQ(ctx->GetNumAssignedBones(1), 2);
         EXPECT_EQ(ctx->GetAssignedBone(1, 1), 1);
         EXPECT_EQ(ctx->GetBoneWeight(1, 1), 0.75f);
         EXPECT_EQ(ctx->GetNumAssignedBones(2), 0);
         // The XForm modifier moved the evaluated mesh up by one.
         auto* evaluated = static_cast<TriObject*>(n->EvalWorldState(0).obj);
         // Vertex 0 of the evaluated mesh must sit one unit above the same vertex of the base
         // mesh.
         EXPECT_EQ(evaluated->GetMesh().getVert(0).z, MeshOf("Skinned").getVert(0).z + 1.f);
     }},
    {"Materials",
     [](SceneBuilder& b) {
         StdMat2* wood = b.StandardMaterial("Wood");
         wood->SetTwoSided(TRUE);
         wood->SetDiffuse(Color(0.5f, 0.25f, 0.125f), 0);
         BitmapTex* map = SceneBuilder::Bitmap("wood.dds", 2, U_WRAP | V_MIRROR);
         // U offset keys go from 0 at tick 0 to 1 at tick 4800, checked as 0.5 at tick 2400.
         map->GetUVGen()->GetParamBlock(0)->SetControllerByID(0, 0, zyscene::FloatKeys({{0, 0.f}, {4800, 1.f}}), false);
         wood->SetSubTexmap(ID_DI, map);
         wood->SetTexmapAmt(ID_DI, 0.5f, 0);
         wood->EnableMap(ID_BU, FALSE);
         StdMat2* metal = b.StandardMaterial("Metal");
         // The null middle slot must come back as null, not as an empty material.
         MultiMtl* multi = b.MultiMaterial("Multi", {wood, nullptr, metal});
         // The deck material is never assigned to a node, so it reaches the file only through the
         // scene library.
         b.DeckMaterial("Deck", {{"BaseColorMap", "deck_base.dds"}, {"DamageMask", "damage.png"}});
         INode* n = b.Box("Crate");
         n->SetMtl(multi);
     },
     [] {
         Mtl* multi = Node("Crate")->GetMtl();
         ASSERT_NE(multi, nullptr);
         EXPECT_EQ(multi->ClassID(), MULTI_CLASS_ID);
         ASSERT_EQ(multi->NumSubMtls(), 3);
         EXPECT_EQ(multi->GetSubMtl(1), nullptr);
         auto* wood = static_cast<StdMat2*>(multi->GetSubMtl(0));
         EXPECT_EQ(ToUTF8(wood->GetName()), "Wood");
         EXPECT_TRUE(wood->GetTwoSided());
         EXPECT_EQ(wood->GetDiffuse(0), Color(0.5f, 0.25f, 0.125f));
         EXPECT_EQ(wood->GetTexmapAmt(ID_DI, 0), 0.5f);
         EXPECT_FALSE(wood->MapEnabled(ID_BU));
         auto* map = static_cast<BitmapTex*>(wood->GetSubTexmap(ID_DI));
         ASSERT_NE(map, nullptr);
         EXPECT_EQ(ToUTF8(map->GetMapName()), "wood.dds");
         EXPECT_EQ(map->GetMapChannel(), 2);
         EXPECT_EQ(map->GetTextureTiling(), U_WRAP | V_MIRROR);
         EXPECT_EQ(map->GetUVGen()->GetUOffs(2400), 0.5f);
         // The scene library keeps its materials, shared with the nodes' ones.
         MtlBaseLib& lib = Host().GetSceneMtls();
         // The library keeps its four materials in creation order: Wood, Metal, Multi, Deck. Wood
         // in the library is the same object as the multi-material's slot 0, not a copy.
         ASSERT_EQ(lib.Count(), 4);
         EXPECT_EQ(lib.FindMtl(wood), 0);
         Mtl* deck = static_cast<Mtl*>(lib[3]);
         EXPECT_EQ(deck->ClassID(), DECK_MTL_CLASS_ID);
         // Bitmap parameter 3 carries the file given for "BaseColorMap", and parameter 0 stays
         // empty.
         PBBitmap* bm = deck->GetParamBlock(0)->GetBitmap(3);
         ASSERT_NE(bm, nullptr);
         EXPECT_EQ(ToUTF8(bm->bi.Name()), "deck_base.dds");
         EXPECT_EQ(deck->GetParamBlock(0)->GetBitmap(0), nullptr);
     }},
    {"LayeredMap",
     [](SceneBuilder& b) {
         StdMat2* decal = b.StandardMaterial("Decal");
         BitmapTex* dirt = SceneBuilder::Bitmap("dirt.png", 2);
         dirt->GetUVGen()->GetParamBlock(0)->SetControllerByID(1, 0, zyscene::FloatKeys({{0, 0.f}, {4800, 0.5f}}), false);
         // The composite gets three layers: a bitmap, nothing, and dirt.png. Slot 3 then gets a
         // mask.
         Texmap* layered = SceneBuilder::CompositeMap({SceneBuilder::Bitmap("base.png"), nullptr, dirt});
         layered->SetName(_M("Layers"));
         layered->SetSubTexmap(3, SceneBuilder::Bitmap("mask.png"));
         layered->GetParamBlock(0)->SetValue(2, 0, 0, 1); // layer 2 switched off
         decal->SetSubTexmap(ID_DI, layered);
     },
     [] {
         auto* decal = static_cast<Mtl*>(Host().GetSceneMtls()[0]);
         Texmap* layered = decal->GetSubTexmap(ID_DI);
         ASSERT_NE(layered, nullptr);
         EXPECT_EQ(layered->ClassID(), COMPOSITE_CLASS_ID);
         EXPECT_EQ(ToUTF8(layered->GetName()), "Layers");
         ASSERT_EQ(layered->NumSubTexmaps(), 6);
         // By these expectations, sub-texmap 2i is layer i's map and 2i + 1 is its mask. Layer 2's
         // dirt.png therefore sits at 4, and the mask set at 3 belongs to layer 1.
         const char* files[] = {"base.png", nullptr, nullptr, "mask.png", "dirt.png", nullptr};
         for (int i = 0; i < 6; ++i) {
             auto* map = static_cast<BitmapTex*>(layered->GetSubTexmap(i));
             EXPECT_EQ(map ? ToUTF8(map->GetMapName()) : "", files[i] ? files[i] : "") << i;
         }
         EXPECT_TRUE(layered->SubTexmapOn(0));
         EXPECT_FALSE(layered->SubTexmapOn(2));
         auto* dirt = static_cast<BitmapTex*>(layered->GetSubTexmap(4));
         EXPECT_EQ(dirt->GetMapChannel(), 2);
         // V offset keys go from 0 to 0.5 over ticks 0 to 4800, so tick 2400 reads 0.25.
         EXPECT_FLOAT_EQ(dirt->GetUVGen()->GetVOffs(2400), 0.25f);
     }},
    {"SharedObjects",
     [](SceneBuilder& b) {
         INode* a = b.Box("A");
         // Node B is built on A's object itself. The material and the visibility controller are
         // shared the same way.
         INode* c = b.Node("B", a->GetObjectRef());
         StdMat2* m = b.StandardMaterial("Shared");
         a->SetMtl(m);
         c->SetMtl(m);
         c->SetVisController(zyscene::FloatKeys({{0, 1.f}}));
         a->SetVisController(c->GetVisController());
     },
     [] {
         // Comparing pointers shows that sharing survives the round trip: each shared thing is
         // read once and referenced twice, not duplicated.
         EXPECT_EQ(Node("A")->GetObjectRef(), Node("B")->GetObjectRef());
         EXPECT_EQ(Node("A")->GetMtl(), Node("B")->GetMtl());
         EXPECT_EQ(Node("A")->GetVisController(), Node("B")->GetVisController());
     }},
    {"SceneSettings",
     [](SceneBuilder& b) {
         b.Box("Only");
         Host().SetCurFilePath(_M("/scenes/tank.max"));
         // Ticks per frame is global state, not part of the host's scene. The check puts back 160,
         // the usual 4800 ticks per second at 30 frames, so later tests do not inherit 200.
         SetTicksPerFrame(200);
         Host().SetAnimRange(Interval(-480, 9600));
         Host().SetTime(320, FALSE);
     },
     [] {
         EXPECT_EQ(ToUTF8(Host().GetCurFilePath()), "/scenes/tank.max");
         EXPECT_EQ(GetTicksPerFrame(), 200);
         EXPECT_EQ(Host().GetAnimRange(), Interval(-480, 9600));
         EXPECT_EQ(Host().GetTime(), 320);
         SetTicksPerFrame(160);
     }},
};

// Names each instance after its case, for example Kinds/SceneRoundTrip.Mesh.
INSTANTIATE_TEST_SUITE_P(Kinds, SceneRoundTrip, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<SceneCase>& info) { return std::string(info.param.name); });

TEST(SceneRoundTripBezier, HandlesAreKeptExactly) {
    // This test has no fixture, so it resets the host itself at the start and again at the end.
    Host().ResetScene();
    SceneBuilder b;
    auto* s = new SplineShapeObject();
    // Each knot holds a point and its in and out handles. The handles are compared with exact
    // equality, with no tolerance, after the round trip.
    const std::vector<SplineShapeObject::Knot> knots{{{0, 0, 0}, {-0.3f, 0, 0}, {1, 2.1f, 0}},
                                                     {{4, 0, 0}, {3, -2, 0.7f}, {4.5f, 0.1f, 0}}};
    s->AddBezierCurve(knots, true);
    b.Node("Curve", s);
    RoundTrip();
    auto* loaded = static_cast<SplineShapeObject*>(Node("Curve")->GetObjectRef());
    ASSERT_TRUE(loaded->CurveClosed(0, 0));
    std::vector<SplineShapeObject::Knot> back = loaded->CurveKnots(0);
    ASSERT_EQ(back.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(back[i].p, knots[i].p);
        EXPECT_EQ(back[i].in, knots[i].in);
        EXPECT_EQ(back[i].out, knots[i].out);
    }
    Host().ResetScene();
}

TEST(ExampleScene, LoadsAndRoundTrips) {
    // Loads the example scene shipped in the plug-in configuration folder, then requires it to
    // save, load and save to the same text.
    zyhost::LoadSceneFile(std::string(ZY_PLUGCFG_DIR) + "/scenes/vehicle.json", Host());
    RoundTrip();
    EXPECT_EQ(Host().GetRootNode()->NumberOfChildren(), 2);
    INode* hull = Node("Hull");
    ASSERT_NE(hull, nullptr);
    EXPECT_EQ(ToUTF8(hull->GetParentNode()->GetName()), "Vehicle");
    EXPECT_EQ(MeshOf("Hull").getNumFaces(), 12);
    // Face 11 belongs to the sixth face pair, and 1 << 5 = 32 is the smoothing bit expected for
    // it.
    EXPECT_EQ(MeshOf("Hull").faces[11].getSmGroup(), 32u);
    // The multi-material's first slot is the hull's material, not a copy.
    Mtl* turret = Node("Turret")->GetMtl();
    ASSERT_EQ(turret->NumSubMtls(), 2);
    // Pointer equality shows that the multi-material's first slot is the hull's material object
    // itself. The library holds only two materials, the hull's and the turret's.
    EXPECT_EQ(turret->GetSubMtl(0), hull->GetMtl());
    EXPECT_EQ(Node("Barrel")->GetMtl(), turret);
    EXPECT_EQ(Node("Headlight")->GetObjectRef()->SuperClassID(), LIGHT_CLASS_ID);
    EXPECT_EQ(Node("Antenna")->GetObjectRef()->SuperClassID(), SHAPE_CLASS_ID);
    EXPECT_EQ(Host().GetSceneMtls().Count(), 2);
    Host().ResetScene();
}

} // namespace
