// Scene objects: the modifier stack, skin, references, custom attributes,
// application data, lights, materials and maps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "mem/Factories.h"
#include "mem/Objects.h"
#include "scene/SceneBuilder.h"

namespace {

using zyscene::SceneBuilder;

class SceneObjects : public ::testing::Test {
protected:
    // The scene is reset before and after each test, so nodes and materials made by the builder do
    // not carry over.
    void SetUp() override { TheMemInterface().ResetScene(); }
    void TearDown() override { TheMemInterface().ResetScene(); }
    SceneBuilder scene;
};

// The caller hands the new modifier to AddModifier and does not delete it here.
Modifier* XForm(const Matrix3& m) {
    auto* x = new XFormModifier();
    x->SetMatrix(m);
    return x;
}

TEST_F(SceneObjects, EvalWorldStateAppliesTheStackBottomUp) {
    INode* node = scene.Box("box", Point3(2, 2, 2));
    // The base is taken before any modifier is added. Afterwards GetObjectRef returns the derived
    // object that wraps it.
    Object* base = node->GetObjectRef();
    // Added first = bottom of the stack: scale by 2, then (on top) move by 10 in x.
    scene.AddModifier(node, XForm(ScaleMatrix(Point3(2, 2, 2))));
    scene.AddModifier(node, XForm(TransMatrix(Point3(10, 0, 0))));

    auto* derived = static_cast<IDerivedObject*>(node->GetObjectRef());
    ASSERT_EQ(derived->SuperClassID(), GEN_DERIVOB_CLASS_ID);
    ASSERT_EQ(derived->NumModifiers(), 2);
    EXPECT_EQ(derived->GetObjRef(), base);
    EXPECT_EQ(derived->FindBaseObject(), base);

    // Evaluation builds a separate mesh. The base mesh keeps its vertex at (-1, -1, -1), as the
    // check below shows.
    Object* evaluated = node->EvalWorldState(0).obj;
    ASSERT_NE(evaluated, nullptr);
    ASSERT_EQ(evaluated->ClassID(), TRIOBJ_CLASS_ID);
    Mesh& out = static_cast<TriObject*>(evaluated)->GetMesh();
    EXPECT_EQ(out.getVert(0), Point3(8, -2, -2)); // (-1,-1,-1) * 2 + (10, 0, 0)
    EXPECT_EQ(static_cast<TriObject*>(base)->GetMesh().getVert(0), Point3(-1, -1, -1));

    // Index 0 is the top of the stack, the translation added last. Disabling it leaves only the
    // scale, which gives (-2, -2, -2).
    derived->GetModifier(0)->DisableMod();
    Mesh& scaled = static_cast<TriObject*>(node->EvalWorldState(0).obj)->GetMesh();
    EXPECT_EQ(scaled.getVert(0), Point3(-2, -2, -2));
}

TEST_F(SceneObjects, SkinReportsBonesAndWeights) {
    INode* b0 = scene.Bone("b0");
    INode* b1 = scene.Bone("b1");
    INode* mesh = scene.Box("skinned");
    // Point 0 is weighted half to bone 0 and half to bone 1. Point 1 is weighted fully to bone 1.
    scene.Skin(mesh, {b0, b1}, {{{0, 0.5f}, {1, 0.5f}}, {{1, 1.f}}});

    auto* derived = static_cast<IDerivedObject*>(mesh->GetObjectRef());
    Modifier* mod = derived->GetModifier(0);
    ASSERT_EQ(mod->ClassID(), SKIN_CLASSID);
    auto* skin = static_cast<ISkin*>(mod->GetInterface(I_SKIN));
    ASSERT_NE(skin, nullptr);
    ASSERT_EQ(skin->GetNumBones(), 2);
    EXPECT_EQ(skin->GetBone(1), b1);
    ISkinContextData* ctx = skin->GetContextInterface(mesh);
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(ctx->GetNumPoints(), 2);
    EXPECT_EQ(ctx->GetNumAssignedBones(0), 2);
    // GetAssignedBone takes a point and a slot and returns the bone index, here 1 for point 1's
    // only bone.
    EXPECT_EQ(ctx->GetAssignedBone(1, 0), 1);
    EXPECT_FLOAT_EQ(ctx->GetBoneWeight(0, 1), 0.5f);
    // A point past the skinned ones gives -1.
    EXPECT_EQ(ctx->GetAssignedBone(5, 0), -1);
    // Only the skinned node has a context. A bone node gives nullptr.
    EXPECT_EQ(skin->GetContextInterface(b0), nullptr);
    mod->ReleaseInterface(I_SKIN, skin);

    // A bone node deleted from the scene leaves an empty bone slot, not a dangling one.
    TheMemInterface().DeleteNode(b0);
    // The bone count stays 2. The deleted bone's slot reads nullptr, and the other bones keep
    // their indices.
    EXPECT_EQ(skin->GetBone(0), nullptr);
    EXPECT_EQ(skin->GetBone(1), b1);

    EXPECT_NE(b1->EvalWorldState(0).obj->GetInterface(I_AUXILIARY_GEOMETRY), nullptr);
}

struct Probe : CustAttrib {
    explicit Probe(bool* deleted) : deleted_(deleted) {}
    // The caller's flag records when the owner deletes the probe.
    ~Probe() override { *deleted_ = true; }
    Class_ID ClassID() override { return Class_ID(0x1234, 0x5678); }
    RefTargetHandle Clone(RemapDir& remap) override {
        // A function-local flag gives every clone somewhere to write, even when no flag was set
        // for clones.
        static bool unobserved;
        auto* p = new Probe(clones_ ? clones_ : &unobserved);
        BaseClone(this, p, remap);
        return p;
    }
    bool* deleted_;
    bool* clones_ = nullptr;
};

TEST_F(SceneObjects, CustomAttributesAreOwnedByTheirContainer) {
    StdMat2* mtl = scene.StandardMaterial("m");
    EXPECT_EQ(mtl->GetCustAttribContainer(), nullptr);
    // The container exists only after it is allocated, which is why it was nullptr just above.
    mtl->AllocCustAttribContainer();
    ICustAttribContainer* cc = mtl->GetCustAttribContainer();
    bool firstGone = false, secondGone = false, cloneGone = false;
    auto* first = new Probe(&firstGone);
    first->clones_ = &cloneGone;
    cc->AppendCustAttrib(first);
    cc->AppendCustAttrib(new Probe(&secondGone));
    ASSERT_EQ(cc->GetNumCustAttribs(), 2);
    EXPECT_EQ(cc->GetOwner(), mtl);

    // A clone of the material carries a clone of each attribute.
    auto* copy = static_cast<Mtl*>(CloneRefHierarchy(mtl));
    ASSERT_NE(copy->GetCustAttribContainer(), nullptr);
    ASSERT_EQ(copy->GetCustAttribContainer()->GetNumCustAttribs(), 2);
    EXPECT_NE(copy->GetCustAttribContainer()->GetCustAttrib(0), first);
    EXPECT_EQ(copy->GetName(), MSTR(L"m"));
    copy->DeleteMe();
    // Deleting the copy deletes the cloned attributes, while the originals in cc stay.
    EXPECT_TRUE(cloneGone);

    // Removing an attribute deletes it; it is not merely detached.
    cc->RemoveCustAttrib(0);
    EXPECT_TRUE(firstGone);
    EXPECT_EQ(cc->GetNumCustAttribs(), 1);
    // One deleted behind the container's back leaves no empty slot.
    bool thirdGone = false;
    auto* third = new Probe(&thirdGone);
    cc->AppendCustAttrib(third);
    // After an attribute is deleted directly, the container drops its slot, so the count stays 1
    // and slot 0 is the second probe.
    third->DeleteMe();
    EXPECT_TRUE(thirdGone);
    ASSERT_EQ(cc->GetNumCustAttribs(), 1);
    EXPECT_NE(cc->GetCustAttrib(0), nullptr);
    EXPECT_FALSE(secondGone);
    TheMemInterface().ResetScene(); // the library drops the material, the material its attributes
    EXPECT_TRUE(secondGone);
}

TEST_F(SceneObjects, AppDataByOwnerAndSubId) {
    INode* node = scene.Node("n");
    const Class_ID owner(0x6354239d, 0x4ddd9351);
    auto put = [&](DWORD sub, std::int32_t value) {
        // The chunk keeps the buffer, so it comes from MAX_malloc and is not freed here.
        void* data = MAX_malloc(4);
        std::memcpy(data, &value, 4);
        node->AddAppDataChunk(owner, UTILITY_CLASS_ID, sub, 4, data);
    };
    put(11, 3);
    put(10, 4);
    // The same owner, superclass and sub-id replace the chunk, so its data becomes 1.
    put(11, 1); // replaces
    AppDataChunk* c = node->GetAppDataChunk(owner, UTILITY_CLASS_ID, 11);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->length, 4u);
    EXPECT_EQ(*static_cast<std::int32_t*>(c->data), 1);
    // The superclass is part of the key, so the same owner and sub-id under GUP_CLASS_ID find
    // nothing.
    EXPECT_EQ(node->GetAppDataChunk(owner, GUP_CLASS_ID, 11), nullptr);
    EXPECT_TRUE(node->RemoveAppDataChunk(owner, UTILITY_CLASS_ID, 10));
    EXPECT_EQ(node->GetAppDataChunk(owner, UTILITY_CLASS_ID, 10), nullptr);
}

// Records the messages a maker receives from the controller it references.
struct Listener : ReferenceMaker {
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int) override { return target; }
    void SetReference(int, RefTargetHandle t) override { target = t; }
    // Every message is kept in arrival order. A target-deleted message is also flagged.
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle h, PartID&, RefMessage m, BOOL) override {
        messages.push_back(m);
        if (m == REFMSG_TARGET_DELETED) deletedSeen = true;
        return REF_SUCCEED;
    }
    RefTargetHandle target = nullptr;
    std::vector<RefMessage> messages;
    bool deletedSeen = false;
};

TEST_F(SceneObjects, ChangesReachDependentsThroughTheChain) {
    INode* node = scene.Node("n");
    Listener listener;
    // Taking the reference makes the listener a dependent of the node.
    listener.ReplaceReference(0, node);
    Point3 p(1, 2, 3);
    // Setting the position at time 0 reaches the listener as a change message.
    node->GetTMController()->GetPositionController()->SetValue(0, &p, 1, CTRL_ABSOLUTE);
    // position controller -> PRS -> node -> listener
    EXPECT_NE(std::find(listener.messages.begin(), listener.messages.end(), REFMSG_CHANGE), listener.messages.end());

    // Deleting the node sends REFMSG_TARGET_DELETED, and the listener's slot is cleared to
    // nullptr.
    TheMemInterface().DeleteNode(node);
    EXPECT_TRUE(listener.deletedSeen);
    EXPECT_EQ(listener.target, nullptr);
}

struct CollectDependents : DependentEnumProc {
    int proc(ReferenceMaker* m) override {
        seen.push_back(m);
        // Returning DEP_ENUM_HALT at stopAt ends the walk.
        return m == stopAt ? DEP_ENUM_HALT : DEP_ENUM_CONTINUE;
    }
    std::vector<ReferenceMaker*> seen;
    ReferenceMaker* stopAt = nullptr;
};

TEST_F(SceneObjects, EnumeratingDependentsVisitsEachOnce) {
    INode* node = scene.Node("n");
    Control* prs = node->GetTMController();
    Control* pos = prs->GetPositionController();
    Listener a, b; // two makers of the node
    a.ReplaceReference(0, node);
    b.ReplaceReference(0, node);
    CollectDependents all;
    // A walk that never halts returns 0. It visits the starting controller itself first, then each
    // dependent up the chain, each once.
    EXPECT_EQ(pos->DoEnumDependents(&all), 0);
    EXPECT_EQ(all.seen, (std::vector<ReferenceMaker*>{pos, prs, node, &a, &b}));
    EXPECT_EQ(a.SuperClassID(), REF_MAKER_CLASS_ID);

    CollectDependents halted;
    halted.stopAt = node;
    // Halting at the node returns 1 after three visits: pos, prs and node.
    EXPECT_EQ(pos->DoEnumDependents(&halted), 1);
    EXPECT_EQ(halted.seen.size(), 3u);
    // a and b live on the stack, so their references to the node are dropped before they go out of
    // scope and before TearDown resets the scene.
    a.DeleteAllRefsFromMe();
    b.DeleteAllRefsFromMe();
}

TEST_F(SceneObjects, UnreferencedTargetsAreDeleted) {
    bool gone = false;
    Listener holder;
    // The holder has the only reference to the probe, so deleting that reference deletes the
    // probe.
    holder.ReplaceReference(0, new Probe(&gone));
    holder.DeleteReference(0);
    EXPECT_TRUE(gone);
}

TEST_F(SceneObjects, LightParametersAreSubAnimatables) {
    INode* node = scene.Light("omni", OMNI_LIGHT_CLASS_ID);
    GenLight* light = SceneBuilder::LightOf(node);
    light->SetRGBColor(0, Point3(1, 0.5f, 0));
    light->SetAtten(0, ATTEN_END, 100.f);
    Animatable* params = zyscene::SubAnimByPath(light, {L"Parameters"});
    ASSERT_NE(params, nullptr);
    EXPECT_GE(zyscene::SubAnimIndex(params, L"Color"), 0);
    // "Color" has a sub-animatable index but no controller yet, so the path gives nullptr.
    EXPECT_EQ(zyscene::SubAnimByPath(light, {L"Parameters", L"Color"}), nullptr); // no controller yet
    // Names must match exactly, so "Colour" gives -1.
    EXPECT_EQ(zyscene::SubAnimIndex(params, L"Colour"), -1);

    // A controller on "Multiplier" drives the intensity.
    Control* mult = zyscene::FloatKeys({{0, 1.f}, {4800, 3.f}});
    // The multiplier is keyed 1 at time 0 and 3 at 4800. At 2400 the intensity reads 2.
    ASSERT_TRUE(zyscene::AssignController(params, L"Multiplier", mult));
    EXPECT_EQ(zyscene::SubAnimByPath(light, {L"Parameters", L"Multiplier"}), mult);
    EXPECT_FLOAT_EQ(light->GetIntensity(2400), 2.f);
    // A controller of another value type is refused.
    Control* position = NewDefaultPositionController();
    // A position controller is refused on the float "Multiplier", and a float controller is
    // refused on "Color". The controller assigned earlier stays.
    EXPECT_FALSE(zyscene::AssignController(params, L"Multiplier", position));
    Control* number = NewDefaultFloatController();
    EXPECT_FALSE(zyscene::AssignController(params, L"Color", number));
    EXPECT_EQ(zyscene::SubAnimByPath(light, {L"Parameters", L"Multiplier"}), mult);
    // Refused controllers stay with the caller, so they are deleted here.
    position->DeleteMe();
    number->DeleteMe();

    LightState ls;
    Interval valid = FOREVER;
    // The light state is filled from the values at time 0.
    light->EvalLightState(0, valid, &ls);
    EXPECT_EQ(ls.color, Color(1, 0.5f, 0));
    EXPECT_FLOAT_EQ(ls.attenEnd, 100.f);
    EXPECT_EQ(ls.type, OMNI_LGT);

    INode* spot = scene.Light("spot", SPOT_LIGHT_CLASS_ID);
    // A spot light is created with a target node.
    ASSERT_NE(spot->GetTarget(), nullptr);
    EXPECT_EQ(SceneBuilder::LightOf(spot)->Type(), SPOT_LGT);
    BitmapTex* proj = SceneBuilder::Bitmap("c:\\maps\\Gobo.png");
    SceneBuilder::LightOf(spot)->SetProjMap(proj);
    EXPECT_EQ(SceneBuilder::LightOf(spot)->GetProjMap(), proj);
}

// A parameter takes only controllers of its value's kind, as the transform
// controller's sub-controllers do: a point controller on a float parameter
// would write three floats into one.
TEST_F(SceneObjects, ParametersRefuseControllersOfAnotherKind) {
    GenLight* light = SceneBuilder::LightOf(scene.Light("omni", OMNI_LIGHT_CLASS_ID));
    Animatable* params = zyscene::SubAnimByPath(light, {L"Parameters"});
    ASSERT_NE(params, nullptr);
    light->SetIntensity(0, 1.5f);
    struct Offer {
        const wchar_t* parameter;
        Control* controller;
        bool taken;
    };
    // Each offer pairs a parameter with a controller and with whether it should be taken. Only a
    // Point3 controller on "Color" and a float controller on "Multiplier" are taken.
    const Offer offers[] = {
        {L"Multiplier", zyscene::Point3Keys({{0, {1, 2, 3}}}), false},
        {L"Multiplier", zyscene::PositionKeys({{0, {1, 2, 3}}}), false},
        {L"Color", zyscene::FloatKeys({{0, 1.f}}), false},
        {L"Color", zyscene::Point3Keys({{0, {0, 1, 0}}}), true},
        {L"Multiplier", zyscene::FloatKeys({{0, 2.f}}), true},
    };
    for (const Offer& offer : offers) {
        EXPECT_EQ(zyscene::AssignController(params, offer.parameter, offer.controller), offer.taken)
            << offer.parameter;
        // A taken controller belongs to the parameter. A refused one is deleted by the test.
        if (!offer.taken) offer.controller->DeleteMe();
    }
    // Something that is no controller at all is refused before it is used as one.
    const int multiplier = zyscene::SubAnimIndex(params, L"Multiplier");
    // A light node offered as a controller is refused.
    EXPECT_FALSE(params->AssignController(scene.Light("other", OMNI_LIGHT_CLASS_ID), multiplier));
    // The intensity of 1.5 set at time 0 is replaced by the taken float keys at 2, and the color
    // by the Point3 keys at (0, 1, 0).
    EXPECT_FLOAT_EQ(light->GetIntensity(0), 2.f);
    EXPECT_EQ(light->GetRGBColor(0), Point3(0, 1, 0));
}

TEST_F(SceneObjects, StandardMaterialParametersAndMaps) {
    StdMat2* m = scene.StandardMaterial("metal");
    m->SetDiffuse(Color(0.2f, 0.4f, 0.6f), 0);
    for (const auto& path : std::vector<std::vector<MSTR>>{
             {L"Shader Basic Parameters", L"Parameters"}, {L"Maps"}}) {
        EXPECT_NE(zyscene::SubAnimByPath(m, path), nullptr);
    }
    Animatable* shaderParams = zyscene::SubAnimByPath(m, {L"Shader Basic Parameters", L"Parameters"});
    for (const MCHAR* name : {L"Ambient Color", L"Diffuse Color", L"Specular Level", L"Glossiness", L"Self-Illum Color"})
        EXPECT_GE(zyscene::SubAnimIndex(shaderParams, name), 0) << ToUTF8(name);
    EXPECT_GE(zyscene::SubAnimIndex(zyscene::SubAnimByPath(m, {L"Maps"}), L"Diffuse Color Amount"), 0);
    // The diffuse set at time 0 reads the same through the shader, through the material at time 0
    // and through the Mtl call without a time.
    EXPECT_EQ(m->GetShader()->GetDiffuseClr(0), Color(0.2f, 0.4f, 0.6f));
    EXPECT_EQ(m->GetDiffuse(0), Color(0.2f, 0.4f, 0.6f));
    EXPECT_EQ(static_cast<Mtl*>(m)->GetDiffuse(), Color(0.2f, 0.4f, 0.6f));

    // The map amounts as the float table "mapAmounts" of the block named "maps".
    m->SetTexmapAmt(ID_SH, 0.25f, 0);
    IParamBlock2* maps = m->GetParamBlock(0);
    ASSERT_EQ(maps->GetDesc()->int_name, MSTR(L"maps"));
    // The parameter is found by scanning the definitions for its internal name. It stays -1 when
    // absent.
    ParamID amounts = -1;
    for (int i = 0; i < maps->NumParams(); ++i)
        if (maps->GetDesc()->paramdefs[std::size_t(i)].int_name == L"mapAmounts") amounts = maps->IndextoID(i);
    float v = 0;
    Interval iv = FOREVER;
    // The last argument is the table index.
    ASSERT_TRUE(maps->GetValue(amounts, 0, v, iv, ID_SH));
    EXPECT_FLOAT_EQ(v, 0.25f);
    // STD2_NMAX_TEXMAPS is one past the last index, so GetValue returns false.
    EXPECT_FALSE(maps->GetValue(amounts, 0, v, iv, STD2_NMAX_TEXMAPS)); // past the table

    // The bitmap uses map channel 2, wraps in U and mirrors in V.
    BitmapTex* bmp = SceneBuilder::Bitmap("D:\\Art\\Hull_Diffuse.TGA", 2, U_WRAP | V_MIRROR);
    m->SetSubTexmap(ID_DI, bmp);
    EXPECT_EQ(m->GetSubTexmapSlotName(ID_DI), MSTR(L"Diffuse Color"));
    EXPECT_EQ(m->GetSubTexmap(ID_DI), bmp);
    EXPECT_TRUE(m->SubTexmapOn(ID_DI));
    // Disabling the slot keeps the map assigned, but SubTexmapOn now returns false.
    m->EnableMap(ID_DI, FALSE);
    EXPECT_FALSE(m->SubTexmapOn(ID_DI));
    EXPECT_EQ(bmp->GetMapChannel(), 2);
    EXPECT_EQ(bmp->GetTextureTiling() & V_MIRROR, V_MIRROR);
}

TEST_F(SceneObjects, BitmapCoordinatesAreAnimatableOffsets) {
    BitmapTex* bmp = SceneBuilder::Bitmap("a.png");
    bmp->GetUVGen()->SetUOffs(0.25f, 0);
    bmp->GetUVGen()->SetVOffs(0.5f, 0);
    // With unit tiling and no angle the transform is a translation by the offsets.
    Matrix3 uv;
    bmp->GetUVTransform(uv);
    EXPECT_TRUE(uv.Equals(TransMatrix(Point3(0.25f, 0.5f, 0)), 1e-6f));

    Animatable* params = zyscene::SubAnimByPath(bmp, {L"Coordinates", L"Parameters"});
    // U Offset is keyed from 0 to 1 over ticks 0 to 100, so it reads 0.5 at 50. V keeps the 0.5
    // set above.
    ASSERT_TRUE(zyscene::AssignController(params, L"U Offset", zyscene::FloatKeys({{0, 0.f}, {100, 1.f}})));
    EXPECT_FLOAT_EQ(bmp->GetUVGen()->GetUOffs(50), 0.5f);
    EXPECT_FLOAT_EQ(bmp->GetUVGen()->GetVOffs(50), 0.5f);

    // A clone has coordinates of its own with the same values.
    auto* copy = static_cast<BitmapTex*>(CloneRefHierarchy(bmp));
    ASSERT_NE(copy->GetUVGen(), bmp->GetUVGen());
    EXPECT_FLOAT_EQ(copy->GetUVGen()->GetUOffs(50), 0.5f);
    copy->GetUVGen()->SetVOffs(0.75f, 0);
    // Changing the copy's V offset leaves the original at 0.5.
    EXPECT_FLOAT_EQ(bmp->GetUVGen()->GetVOffs(0), 0.5f);
    copy->DeleteMe();
    bmp->DeleteMe();
}

TEST_F(SceneObjects, CompositeMapLayersAreSubMapsAndSubAnimatables) {
    BitmapTex* base = SceneBuilder::Bitmap("base.png");
    BitmapTex* dirt = SceneBuilder::Bitmap("dirt.png");
    // The layers {base, nullptr, dirt} become six slots. Layer k is at 2k and its mask at 2k + 1,
    // so dirt is at 4 and mask is set at 5.
    Texmap* layered = SceneBuilder::CompositeMap({base, nullptr, dirt});
    BitmapTex* mask = SceneBuilder::Bitmap("mask.png");
    layered->SetSubTexmap(5, mask);
    EXPECT_EQ(layered->ClassID(), COMPOSITE_CLASS_ID);
    ASSERT_EQ(layered->NumSubTexmaps(), 6);
    const Texmap* expected[] = {base, nullptr, nullptr, nullptr, dirt, mask};
    const char* names[] = {"Layer 1", "Mask 1", "Layer 2", "Mask 2", "Layer 3", "Mask 3"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(layered->GetSubTexmap(i), expected[i]) << i;
        EXPECT_EQ(ToUTF8(layered->GetSubTexmapSlotName(i)), names[i]);
        EXPECT_TRUE(layered->SubTexmapOn(i)) << i;
    }
    // Indices -1 and 6 read nullptr and off, and setting them is ignored.
    for (int outside : {-1, 6}) {
        EXPECT_EQ(layered->GetSubTexmap(outside), nullptr);
        EXPECT_FALSE(layered->SubTexmapOn(outside));
        layered->SetSubTexmap(outside, base); // ignored
    }
    // Turning off layer 3 turns off both its layer slot 4 and its mask slot 5.
    layered->GetParamBlock(0)->SetValue(2, 0, 0, 2); // "mapEnabled" of layer 3
    EXPECT_FALSE(layered->SubTexmapOn(4));
    EXPECT_FALSE(layered->SubTexmapOn(5));

    // From a material, a layer's offsets are reached by name and take controllers;
    // the map itself refuses one.
    StdMat2* m = scene.StandardMaterial("Decal");
    m->SetSubTexmap(ID_DI, layered);
    Animatable* maps = zyscene::SubAnimByPath(m, {L"Maps"});
    EXPECT_EQ(zyscene::SubAnimByPath(maps, {L"Diffuse Color"}), layered);
    Control* refused = zyscene::FloatKeys({{0, 1.f}});
    // The map slot refuses a float controller and keeps the map.
    EXPECT_FALSE(zyscene::AssignController(maps, L"Diffuse Color", refused));
    refused->DeleteMe();
    EXPECT_EQ(m->GetSubTexmap(ID_DI), layered);
    Animatable* coordinates =
        zyscene::SubAnimByPath(maps, {L"Diffuse Color", L"Parameters", L"Layer 3", L"Coordinates", L"Parameters"});
    ASSERT_NE(coordinates, nullptr);
    // The U offset is keyed from 0 to 1 over 4800 ticks, so it reads 0.25 at 1200.
    ASSERT_TRUE(zyscene::AssignController(coordinates, L"U Offset", zyscene::FloatKeys({{0, 0.f}, {4800, 1.f}})));
    EXPECT_FLOAT_EQ(dirt->GetUVGen()->GetUOffs(1200), 0.25f);
    // Layer 2 has no map, so its path gives nullptr.
    EXPECT_EQ(zyscene::SubAnimByPath(maps, {L"Diffuse Color", L"Parameters", L"Layer 2"}), nullptr);

    // A clone has layers of its own with the same values.
    auto* copy = static_cast<Texmap*>(CloneRefHierarchy(layered));
    ASSERT_EQ(copy->NumSubTexmaps(), 6);
    auto* copiedDirt = static_cast<BitmapTex*>(copy->GetSubTexmap(4));
    ASSERT_NE(copiedDirt, nullptr);
    EXPECT_NE(copiedDirt, dirt);
    EXPECT_FLOAT_EQ(copiedDirt->GetUVGen()->GetUOffs(1200), 0.25f);
    // The clone keeps layer 3 switched off. Clearing the copy's first layer leaves the original's.
    EXPECT_FALSE(copy->SubTexmapOn(4));
    copy->SetSubTexmap(0, nullptr);
    EXPECT_EQ(layered->GetSubTexmap(0), base);
    copy->DeleteMe();

    // The class directory makes one with a single empty layer.
    ClassDesc* cd = TheMemInterface().GetClassDirectory().FindClass(TEXMAP_CLASS_ID, COMPOSITE_CLASS_ID);
    ASSERT_NE(cd, nullptr);
    auto* made = static_cast<Texmap*>(static_cast<Animatable*>(cd->Create(FALSE)));
    EXPECT_EQ(made->NumSubTexmaps(), 2);
    EXPECT_EQ(made->GetSubTexmap(0), nullptr);
    made->DeleteMe();
}

TEST_F(SceneObjects, MultiAndDeckMaterials) {
    StdMat2* a = scene.StandardMaterial("a");
    // a fills two slots, and the middle slot is empty.
    MultiMtl* multi = scene.MultiMaterial("multi", {a, nullptr, a});
    EXPECT_EQ(multi->NumSubMtls(), 3);
    EXPECT_EQ(multi->GetSubMtl(1), nullptr);
    EXPECT_EQ(multi->GetSubMtl(2), a);

    Mtl* deck = scene.DeckMaterial("deck", {{"BaseColorMap", "c:\\tex\\Deck_Base.dds"}});
    ASSERT_EQ(deck->ClassID(), DECK_MTL_CLASS_ID);
    IParamBlock2* pb = deck->GetParamBlock(0);
    // The deck material has eight parameters. The loop checks that only "BaseColorMap" holds a
    // bitmap, with the given path.
    ASSERT_EQ(pb->NumParams(), 8);
    int found = 0;
    for (int i = 0; i < pb->NumParams(); ++i) {
        ParamID id = pb->IndextoID(i);
        PBBitmap* bm = pb->GetBitmap(id);
        if (pb->GetLocalName(id) == L"BaseColorMap") {
            ASSERT_NE(bm, nullptr);
            EXPECT_EQ(MSTR(bm->bi.Name()), MSTR(L"c:\\tex\\Deck_Base.dds"));
            ++found;
        } else {
            EXPECT_EQ(bm, nullptr);
        }
    }
    EXPECT_EQ(found, 1);
    // Three materials were made here. a, which fills two slots of multi, is counted once.
    EXPECT_EQ(TheMemInterface().GetSceneMtls().Count(), 3);
}

TEST_F(SceneObjects, ShapesInterpolatePieces) {
    // Four points on a closed shape give four pieces. Piece 3 runs from (0, 1, 0) back to the
    // first point.
    INode* node = scene.Shape("rect", {{{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}}}, true);
    auto* shape = static_cast<ShapeObject*>(node->EvalWorldState(0).obj);
    ASSERT_EQ(shape->SuperClassID(), SHAPE_CLASS_ID);
    EXPECT_EQ(shape->NumberOfCurves(0), 1);
    EXPECT_EQ(shape->NumberOfPieces(0, 0), 4);
    EXPECT_EQ(shape->InterpPiece3D(0, 0, 3, 0.f), Point3(0, 1, 0));
    EXPECT_EQ(shape->InterpPiece3D(0, 0, 3, 1.f), Point3(0, 0, 0)); // closes the loop
    // The midpoint of piece 0, from (0, 0, 0) to (2, 0, 0), is (1, 0, 0).
    EXPECT_TRUE(shape->InterpPiece3D(0, 0, 0, 0.5f).Equals(Point3(1, 0, 0), 1e-6f));
    EXPECT_EQ(shape->InterpPiece3D(0, 0, 9, 0.f), Point3()); // out of range is harmless
}

} // namespace
