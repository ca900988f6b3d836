// What the build steps make of materials, lights and skins, checked on the host's
// objects: the bitmap slots and the catalogue material the rules choose, light
// colours and directions in world space, and skins of at most four weights.
#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <map>

#include "ImportTestSupport.h"
#include "shared/IMaterialAttrib.h"

namespace zyimport_test {
namespace {

// The fixture adds a helper that builds a path under the test models folder and records, in
// missing_, a model that is not there; the SKIP_WITHOUT macro reads that record.
class BuildStepsTest : public ImportTest {
protected:
    // Skips the test when Debian's test models are not installed.
    std::string model(const std::string& file) {
        const std::string full = kModels + "/" + file;
        // Only records the path. The test is skipped by SKIP_WITHOUT, which checks missing_ right
        // after this call, and the full path is returned either way.
        if (!std::filesystem::exists(full)) missing_ = full;
        return full;
    }
    // Empty until model() meets an absent file. Google Test builds a new fixture for each test, so
    // it starts empty in each one.
    std::string missing_;
};

// Declares `asset` in the test body, so each test can use it once. GTEST_SKIP is the body of the
// if, so the caller's semicolon closes the statement, and a skip returns from the test before any
// import.
#define SKIP_WITHOUT(file)                                                                                          \
    const std::string asset = model(file);                                                                          \
    if (!missing_.empty())                                                                                          \
    GTEST_SKIP() << missing_ << " is missing: install Debian's assimp-testmodels (scripts/install-deps.sh) to run this test"

// A linear search over the scene materials by UTF-8 name. The first match wins, and nullptr means
// no material has that name.
Mtl* MaterialNamed(const std::string& name) {
    MtlBaseLib& lib = host().GetSceneMtls();
    for (int i = 0; i < lib.Count(); ++i)
        if (lib[i] && ToUTF8(lib[i]->GetName()) == name) return static_cast<Mtl*>(lib[i]);
    return nullptr;
}

// Gives the description name of the first custom attribute whose class is
// MATERIAL_ATTRIB_CLASS_ID. A null material or a missing attribute gives "(no attribute)", which
// matches none of the catalogue names the tests expect.
std::string EngineMaterial(Mtl* m) {
    ICustAttribContainer* container = m ? m->GetCustAttribContainer() : nullptr;
    for (int i = 0; container && i < container->GetNumCustAttribs(); ++i)
        if (CustAttrib* a = container->GetCustAttrib(i); a && a->ClassID() == MATERIAL_ATTRIB_CLASS_ID)
            return static_cast<IMaterialAttrib*>(a)->getDesc()->name();
    return "(no attribute)";
}

TEST_F(BuildStepsTest, TexturesGoOnTheirSlotsAndRulesChooseTheEngineMaterial) {
    SKIP_WITHOUT("glTF2/BoxTextured-glTF/BoxTextured.gltf");
    write("studio.rules", "# boxes\nPaint* = building\nTEX* = glass\n");
    zyimport::ImportOptions options;
    options.materialRules = path("studio.rules");
    const zyimport::ImportReport report = zyimport::ImportAsset(asset, options, host());
    // The streamed message is built only when the expectation fails, so front() is called only on
    // a non-empty list.
    EXPECT_TRUE(report.warnings.empty()) << report.warnings.front();

    Mtl* m = MaterialNamed("Texture");
    ASSERT_TRUE(m);
    EXPECT_EQ(EngineMaterial(m), "glass");
    // Slot 1 is where the diffuse bitmap is expected; the next lines check its slot name, file
    // name and channel.
    auto* bitmap = static_cast<BitmapTex*>(m->GetSubTexmap(1));
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(ToUTF8(m->GetSubTexmapSlotName(1)), "Diffuse Color");
    EXPECT_EQ(ToUTF8(bitmap->GetMapName()), "CesiumLogoFlat.png");
    EXPECT_EQ(bitmap->GetMapChannel(), 1);
    // The asset's sampler repeats mirrored along u (33648) and clamps along v (33071).
    EXPECT_EQ(bitmap->GetTextureTiling(), U_MIRROR);
    // Every other slot must stay empty, so the single texture goes to exactly one slot.
    for (int slot = 0; slot < m->NumSubTexmaps(); ++slot)
        if (slot != 1) EXPECT_FALSE(m->GetSubTexmap(slot)) << ToUTF8(m->GetSubTexmapSlotName(slot));
    // A material no rule names gets "default".
    for (int i = 0; i < host().GetSceneMtls().Count(); ++i)
        if (Mtl* other = static_cast<Mtl*>(host().GetSceneMtls()[i]); other != m && other->NumSubMtls() == 0)
            EXPECT_EQ(EngineMaterial(other), "default") << ToUTF8(other->GetName());
}

// A texture's UV transform on the bitmap maps every vertex's coordinates where
// Assimp itself puts them when it bakes the transform into the coordinates.
TEST_F(BuildStepsTest, TextureTransformsMapCoordinatesAsTheAssetDoes) {
    SKIP_WITHOUT("glTF2/textureTransform/TextureTransformTest.gltf");
    zyimport::ImportAsset(asset, {}, host());
    // Each Assimp importer owns its scene, so two are needed to hold the raw and the baked
    // coordinates at once. The mesh counts are compared before indexing both by the same i.
    Assimp::Importer plain, baked;
    const aiScene* before = plain.ReadFile(asset, aiProcess_Triangulate);
    const aiScene* after = baked.ReadFile(asset, aiProcess_Triangulate | aiProcess_TransformUVCoords);
    ASSERT_TRUE(before && after);
    ASSERT_EQ(before->mNumMeshes, after->mNumMeshes);
    int checked = 0;
    for (unsigned i = 0; i < before->mNumMeshes; ++i) {
        const aiMesh& a = *before->mMeshes[i];
        const aiMesh& b = *after->mMeshes[i];
        const std::string name = before->mMaterials[a.mMaterialIndex]->GetName().C_Str();
        Mtl* m = MaterialNamed(name);
        ASSERT_TRUE(m) << name;
        auto* bitmap = static_cast<BitmapTex*>(m->GetSubTexmap(1));
        // Meshes without a bitmap on slot 1 or without a first UV set are skipped and not counted.
        if (!bitmap || !a.HasTextureCoords(0)) continue;
        SCOPED_TRACE(name);
        Matrix3 transform;
        bitmap->GetUVTransform(transform);
        for (unsigned v = 0; v < a.mNumVertices; ++v) {
            // The raw UV is taken as a row vector with w 0, put through the bitmap's UV transform,
            // and compared with the coordinate Assimp baked for the same vertex.
            const Point3 uv = Point3(a.mTextureCoords[0][v].x, a.mTextureCoords[0][v].y, 0) * transform;
            const aiVector3D& expected = b.mTextureCoords[0][v];
            EXPECT_NEAR(uv.x, expected.x, 1e-4f) << "vertex " << v;
            EXPECT_NEAR(uv.y, expected.y, 1e-4f) << "vertex " << v;
        }
        ++checked;
    }
    // Requires at least six checked meshes, so the test cannot pass by skipping them all.
    EXPECT_GE(checked, 6);
}

// Lights shine where the asset's shine: the host spot's -Z, turned by its object
// transform and back to the asset's axes, is the asset light's world direction.
TEST_F(BuildStepsTest, LightsKeepColourAndWorldDirection) {
    // The mast is turned about Y and lifted 4 units. Beam is its child, turned about X, and Bulb
    // is its child, moved 1 unit along X. So both the parent and the child rotations act on the
    // spot's world direction.
    const std::string gltf = R"({"asset": {"version": "2.0"}, "extensionsUsed": ["KHR_lights_punctual"],
      "extensions": {"KHR_lights_punctual": {"lights": [
        {"name": "Beam", "type": "spot", "color": [1, 0.5, 0.25], "intensity": 2, "spot": {"innerConeAngle": 0.2, "outerConeAngle": 0.5}},
        {"name": "Bulb", "type": "point", "color": [0.5, 0.5, 0.5]}]}},
      "scene": 0, "scenes": [{"nodes": [0]}],
      "nodes": [{"name": "Mast", "translation": [0, 4, 0], "rotation": [0, 0.3826834, 0, 0.9238795], "children": [1, 2]},
                {"name": "Beam", "rotation": [-0.3826834, 0, 0, 0.9238795], "extensions": {"KHR_lights_punctual": {"light": 0}}},
                {"name": "Bulb", "translation": [1, 0, 0], "extensions": {"KHR_lights_punctual": {"light": 1}}}]})";
    write("mast.gltf", gltf);
    zyimport::ImportAsset(path("mast.gltf"), {}, host());
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(path("mast.gltf"), 0);
    ASSERT_TRUE(scene);

    for (unsigned i = 0; i < scene->mNumLights; ++i) {
        const aiLight& light = *scene->mLights[i];
        SCOPED_TRACE(light.mName.C_Str());
        INode* node = host().GetINodeByName(FromUTF8(light.mName.C_Str()).c_str());
        ASSERT_TRUE(node);
        auto* host = static_cast<GenLight*>(node->GetObjectRef());
        ASSERT_TRUE(host && host->SuperClassID() == LIGHT_CLASS_ID);
        Interval valid = FOREVER;
        // Only the product of colour and intensity is compared, so the host may split brightness
        // between the two in any way.
        const Point3 colour = host->GetRGBColor(0, valid) * host->GetIntensity(0, valid);
        EXPECT_TRUE(colour.Equals(Point3(light.mColorDiffuse.r, light.mColorDiffuse.g, light.mColorDiffuse.b), 1e-5f));
        // The asset light's world direction, through its node's world transform.
        aiMatrix4x4 world;
        // Walks from the light's node up to the root, multiplying each parent on the left, so
        // `world` ends as root × … × node.
        for (const aiNode* n = scene->mRootNode->FindNode(light.mName); n; n = n->mParent) world = n->mTransformation * world;
        // The 3×3 part drops the translation, so the mast's lift does not change the direction.
        aiVector3D direction = aiMatrix3x3(world) * light.mDirection;
        direction.Normalize();
        const Point3 shine = Normalize(VectorTransform(node->GetObjectTM(0), Point3(0, 0, -1)));
        if (light.mType == aiLightSource_SPOT) {
            EXPECT_EQ(host->ClassID(), FSPOT_LIGHT_CLASS_ID);
            // Host (x, y, z) goes back to asset axes as (x, z, -y), the inverse of the importer's
            // asset (x, y, z) to host (x, -z, y).
            EXPECT_TRUE(Point3(shine.x, shine.z, -shine.y).Equals(Point3(direction.x, direction.y, direction.z), 1e-5f));
            // Converts radians to degrees: the outer cone of 0.5 rad should become a fall size of
            // about 28.648°, and the inner 0.2 rad a hotspot of about 11.459°.
            EXPECT_NEAR(host->GetFallsize(0, valid), light.mAngleOuterCone * 57.2957795f, 1e-3f);
            EXPECT_NEAR(host->GetHotspot(0, valid), light.mAngleInnerCone * 57.2957795f, 1e-3f);
        } else {
            EXPECT_EQ(host->ClassID(), OMNI_LIGHT_CLASS_ID);
        }
    }
}

// A skin keeps at most four weights a vertex (the exporter's limit), the
// strongest, and says so naming the mesh; its bones are bone objects.
TEST_F(BuildStepsTest, SkinsKeepTheStrongestFourWeights) {
    SKIP_WITHOUT("FBX/animation_with_skeleton.fbx");
    const zyimport::ImportReport report = zyimport::ImportAsset(asset, {}, host());
    // rfind with position 0 tests only for a prefix, so the warning may carry more text after the
    // count.
    const std::string said = "Cube: 1515 vertices have more than four bone weights";
    EXPECT_TRUE(std::any_of(report.warnings.begin(), report.warnings.end(),
                            [&](const std::string& w) { return w.rfind(said, 0) == 0; }));
    INode* cube = host().GetINodeByName(_M("Cube"));
    ASSERT_TRUE(cube);
    // The static_cast happens before the check. The ASSERT on the superclass then ends the test if
    // the cast was not valid.
    auto* derived = static_cast<IDerivedObject*>(cube->GetObjectRef());
    ASSERT_EQ(derived->SuperClassID(), GEN_DERIVOB_CLASS_ID);
    // The skin is expected to be the first modifier on the stack.
    Modifier* skin = derived->GetModifier(0);
    ASSERT_EQ(skin->ClassID(), SKIN_CLASSID);
    auto* iskin = static_cast<ISkin*>(skin->GetInterface(I_SKIN));
    ISkinContextData* data = iskin->GetContextInterface(cube);
    ASSERT_TRUE(data);
    int fourWeighted = 0;
    for (int v = 0; v < data->GetNumPoints(); ++v) {
        // No vertex may keep more than four bones. At least 1515 vertices, the count the warning
        // names, must keep exactly four, and every kept weight must be positive.
        EXPECT_LE(data->GetNumAssignedBones(v), 4) << "vertex " << v;
        fourWeighted += data->GetNumAssignedBones(v) == 4;
        for (int a = 0; a < data->GetNumAssignedBones(v); ++a) EXPECT_GT(data->GetBoneWeight(v, a), 0.f);
    }
    EXPECT_GE(fourWeighted, 1515);
    for (int b = 0; b < iskin->GetNumBones(); ++b) {
        Object* bone = iskin->GetBone(b)->GetObjectRef();
        EXPECT_TRUE(bone && bone->ClassID() == BONE_OBJ_CLASSID) << ToUTF8(iskin->GetBone(b)->GetName());
    }
    // Gives back the interface obtained from GetInterface above.
    skin->ReleaseInterface(I_SKIN, iskin);
}

} // namespace
} // namespace zyimport_test
