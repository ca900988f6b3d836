// Bones and skins: the skin nodes and their weights, the skin invariant in the
// rest pose (every skinned vertex is the host's vertex in model space, and its
// bones move it nowhere), skins on multi-material meshes, bones shared by
// skins, the bone slots of the written file and the messages.
#include <algorithm>
#include <map>
#include <set>

#include "ExporterTestSupport.h"
#include "ModelInspection.h"
#include "RandomPlacement.h"

namespace zyexp::test {
namespace {

class SkinExportTest : public ExportTest, protected RandomPlacement {
protected:
    SkinExportTest() : RandomPlacement(1412) {}

    std::string walk(const std::function<void(const model::RootNode&)>& check)
    {
        return exportInspected(path("skin.zym"), check);
    }
    Mtl* material(const std::string& name)
    {
        Mtl* m = scene().StandardMaterial(name);
        zytest::AttachTestAttrib(m);
        return m;
    }
    // A model with bones needs a box of its own.
    void boundingBox()
    {
        INode* box = scene().Dummy("Box", Box3(Point3(-20, -20, -20), Point3(20, 20, 20)));
        scene().SetUserProps(box, "TYPE = \"bounding_box\", NO_CONNECTOR = 1");
    }
    // A skinned box (8 vertices) whose vertices are weighted as given.
    INode* skinnedBox(const std::vector<INode*>& bones, const zyscene::SkinWeights& weights,
                      const std::string& name = "body", Mtl* mtl = nullptr, bool groupPerSide = false)
    {
        if (!host().GetINodeByName(L"Box"))
            boundingBox();
        INode* mesh = scene().Node(name, zyscene::BoxMesh(Point3(2, 3, 4), groupPerSide));
        mesh->SetMtl(mtl ? mtl : material("skin"));
        scene().Skin(mesh, bones, weights);
        return mesh;
    }
    std::vector<INode*> boneChain(int count, const std::string& prefix = "bone")
    {
        std::vector<INode*> bones;
        for (int i = 0; i < count; ++i) {
            INode* b = scene().Bone(prefix + std::to_string(i), bones.empty() ? nullptr : bones.back());
            scene().Place(b, point(3), rotation());
            bones.push_back(b);
        }
        return bones;
    }
    // Two bones per vertex with random weights adding up to one.
    zyscene::SkinWeights blendedWeights(int boneCount)
    {
        zyscene::SkinWeights weights;
        for (int v = 0; v < 8; ++v) {
            const float a = uniform(0.1f, 0.9f);
            weights.push_back({{v % boneCount, a}, {(v + 1) % boneCount, 1 - a}});
        }
        return weights;
    }

    // The bone nodes of a walked skin's slots: slot 0 its own, slot k + 1 the
    // model node of the skin's bone k (found by name: the walk does not bind them).
    static std::vector<const model::Node*> slotBones(const model::RootNode& root, const model::SkinNode& skin,
                                                      const std::vector<INode*>& bones)
    {
        std::vector<const model::Node*> slots{skin.bones().at(0)};
        for (INode* b : bones)
            slots.push_back(findTransform(root, ToUTF8(b->GetName())));
        return slots;
    }

    // The skin invariant in the rest pose: every stored vertex is a vertex of
    // the host mesh in model space (object matrix, ORIGIN shift, conversion);
    // every influence names a bone of the skin; blending the vertex through its
    // bones, or through the mesh's own bone, gives it back.
    void expectRestPose(const model::RootNode& root, const model::SkinNode& skin, INode* mesh,
                        const std::vector<INode*>& bones)
    {
        const TimeValue t = host().GetTime();
        Point3 o(0, 0, 0);
        if (INode* origin = host().GetINodeByName(L"ORIGIN"))
            o = origin->GetNodeTM(t).GetTrans();
        const osg::Mat4d toModel = toMat4d(mesh->GetObjectTM(t)) *
                                   osg::Mat4d::translate({-double(o.x), -double(o.y), -double(o.z)}) *
                                   ZyModelExporter::conversionMatrix(options().modelScale());
        Mesh& hostMesh = static_cast<TriObject*>(mesh->EvalWorldState(t).obj)->GetMesh();
        const std::vector<const model::Node*> slots = slotBones(root, skin, bones);
        ASSERT_EQ(skin.bones().size(), 1u); // slots 1 ... n are bound after the walk
        ASSERT_EQ(skin.bones()[0]->parent(), findTransform(root, ToUTF8(mesh->GetName())));
        for (uint32_t v = 0; v < skin.vertices().count(); ++v) {
            const SkinnedVertex sv = skinnedVertex(skin, v);
            const osg::Vec3d& p = sv.position;
            double nearest = 1e30;
            for (int h = 0; h < hostMesh.getNumVerts(); ++h) {
                const Point3& q = hostMesh.getVert(h);
                nearest = std::min(nearest, (toModel.transformPoint({q.x, q.y, q.z}) - p).length());
            }
            EXPECT_LT(nearest, 1e-4) << "vertex " << v;
            for (int k = 0; k < 4; ++k)
                if (sv.weights[k] != 0)
                    EXPECT_GE(sv.boneSlots[k], 1) << "vertex " << v;
            const double tolerance = 1e-5 * std::max(1.0, p.length());
            EXPECT_LT((blend(sv, slots) - p).length(), tolerance) << "vertex " << v;
            const SkinnedVertex own{p, {1, 0, 0, 0}, {0, 0, 0, 0}};
            EXPECT_LT((blend(own, slots) - p).length(), tolerance) << "vertex " << v;
        }
    }

    // The skin invariant in the written file, bones still: every vertex of
    // every skin node, blended through its slot nodes (bone matrix × world
    // matrix of the file's tree), gives itself back.
    static void expectFileRestPose(const zym::Description& d)
    {
        int checked = 0;
        for (const zym::RenderItem& r : d.renderNodes) {
            if (r.kind != zym::Kind::SkinNode)
                continue;
            model::VertexFormat format;
            for (int c = 0; c < model::VertexFormat::kChannelCount; ++c)
                format.setCount(c, d.root.materials.at(r.material).vertexFormat[size_t(c)]);
            ASSERT_EQ(r.vertices.components, format.stride());
            for (uint32_t v = 0; v < r.vertices.count; ++v) {
                const float* row = r.vertices.values.data() + size_t(v) * format.stride();
                const osg::Vec3d p{row[0], row[1], row[2]};
                const uint32_t packed = std::bit_cast<uint32_t>(row[3]);
                osg::Vec3d blended{0, 0, 0};
                for (uint32_t k = 0; k < 4; ++k) {
                    const float w = row[format.offset(model::ChannelWeights) + k];
                    if (w == 0)
                        continue;
                    const uint32_t slot = (packed >> (8 * k)) & 0xff;
                    ASSERT_LT(slot, r.bones.size()) << r.name;
                    const uint32_t node = r.bones[slot].index;
                    const zym::Mat4d& b = d.nodes.at(node).boneMatrix;
                    osg::Mat4d boneMatrix;
                    std::copy(b.begin(), b.end(), boneMatrix.m);
                    blended = blended + (boneMatrix * worldOf(d, node)).transformPoint(p) * double(w);
                }
                EXPECT_LT((blended - p).length(), 1e-4 * std::max(1.0, p.length())) << r.name << " vertex " << v;
                ++checked;
            }
        }
        EXPECT_GT(checked, 0);
    }

    // Each skin node of a written file, by name: the names of its slot nodes.
    static std::multimap<std::string, std::vector<std::string>> writtenSlots(const zym::Description& d)
    {
        std::multimap<std::string, std::vector<std::string>> out;
        for (const zym::RenderItem& r : d.renderNodes) {
            if (r.kind != zym::Kind::SkinNode)
                continue;
            std::vector<std::string> names;
            for (const zym::NodeRef& b : r.bones)
                names.push_back(d.nodes.at(b.index).name);
            out.emplace(r.name, names);
        }
        return out;
    }
};

TEST_F(SkinExportTest, RestPoseVerticesBlendToTheHostVertices)
{
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        host().ResetScene();
        INode* origin = scene().Dummy("ORIGIN", Box3(Point3(-1, -1, -1), Point3(1, 1, 1)));
        scene().Place(origin, point(5));
        const std::vector<INode*> bones = boneChain(3);
        INode* mesh = skinnedBox(bones, blendedWeights(3));
        scene().Place(mesh, Point3(uniform(-5, 5), 0, uniform(-5, 5)), rotation(), ScaleValue(Point3(1, 2, 1)));
        mesh->SetObjOffsetPos(Point3(0.5f, 0, 0));

        const std::string errors = walk([&](const model::RootNode& root) {
            ASSERT_EQ(root.renderNodes().size(), 1u);
            auto* skin = dynamic_cast<const model::SkinNode*>(root.renderNodes()[0]);
            ASSERT_TRUE(skin);
            expectRestPose(root, *skin, mesh, bones);
        });
        EXPECT_EQ(errors, "");
        expectFileRestPose(readChecked(path("skin.zym")));
    }
}

// Each sub-material's render node is a skin node with its own bone in slot 0
// and the skin's bones in slots 1 ... n.
TEST_F(SkinExportTest, MultiMaterialMeshGivesASkinNodePerSubMaterial)
{
    const std::vector<INode*> bones = boneChain(3);
    Mtl* multi = scene().MultiMaterial("Multi", {material("red"), material("green"), material("blue")});
    INode* mesh = skinnedBox(bones, blendedWeights(3), "body", multi, true);
    scene().Place(mesh, point(4), rotation());

    const std::string errors = walk([&](const model::RootNode& root) {
        ASSERT_EQ(root.renderNodes().size(), 3u);
        std::set<const model::Node*> own;
        for (size_t i = 0; i < 3; ++i) {
            auto* skin = dynamic_cast<const model::SkinNode*>(root.renderNodes()[i]);
            ASSERT_TRUE(skin) << i;
            expectRestPose(root, *skin, mesh, bones);
            own.insert(skin->bones()[0]);
        }
        EXPECT_EQ(own.size(), 3u);
    });
    EXPECT_EQ(errors, "");
    const zym::Description d = readChecked(path("skin.zym"));
    expectFileRestPose(d);
    const std::vector<std::string> expected{"body", "bone0", "bone1", "bone2"};
    const auto written = writtenSlots(d);
    EXPECT_EQ(written.size(), 3u);
    for (const auto& [name, slots] : written)
        EXPECT_EQ(slots, expected) << name;
}

// A bone shared by two skins (at another place in each) is collected once and
// both skins bind that one node.
TEST_F(SkinExportTest, BoneSharedByTwoSkinsIsOneNode)
{
    const std::vector<INode*> bones = boneChain(3);
    const std::vector<INode*> first{bones[0], bones[1]}, second{bones[1], bones[2]};
    INode* a = skinnedBox(first, blendedWeights(2), "first", material("one"));
    INode* b = skinnedBox(second, blendedWeights(2), "second", material("two"));
    scene().Place(a, point(4), rotation());
    scene().Place(b, point(4), rotation());

    const std::string errors = walk([&](const model::RootNode& root) {
        int named = 0;
        model::forEachPreOrder(static_cast<const model::Node*>(root.topNode()), [&](const model::Node* n) {
            named += n->name() == "bone1" ? 1 : 0;
        });
        EXPECT_EQ(named, 1);
        ASSERT_EQ(root.renderNodes().size(), 2u);
        for (size_t i = 0; i < 2; ++i) {
            auto* skin = dynamic_cast<const model::SkinNode*>(root.renderNodes()[i]);
            ASSERT_TRUE(skin);
            expectRestPose(root, *skin, i == 0 ? a : b, i == 0 ? first : second);
        }
    });
    EXPECT_EQ(errors, "");
    const zym::Description d = readChecked(path("skin.zym"));
    expectFileRestPose(d);
    const auto written = writtenSlots(d);
    ASSERT_EQ(written.count("first"), 1u);
    ASSERT_EQ(written.count("second"), 1u);
    EXPECT_EQ(written.find("first")->second, (std::vector<std::string>{"first", "bone0", "bone1"}));
    EXPECT_EQ(written.find("second")->second, (std::vector<std::string>{"second", "bone1", "bone2"}));
    std::set<std::uint32_t> bone1;
    for (const zym::RenderItem& r : d.renderNodes)
        for (const zym::NodeRef& ref : r.bones)
            if (d.nodes.at(ref.index).name == "bone1")
                bone1.insert(ref.index);
    EXPECT_EQ(bone1.size(), 1u);
}

// The four-bones message names the vertex, not the count.
TEST_F(SkinExportTest, WeightMessagesDropTheRenderNode)
{
    struct Case {
        int bones;
        std::vector<std::pair<int, float>> sixthVertex;
        std::string message;
    };
    const std::vector<Case> cases = {
        {5, {{0, 0.2f}, {1, 0.2f}, {2, 0.2f}, {3, 0.2f}, {4, 0.2f}},
         "Only 4 bones could affect vertex, now 5 Node: body.\tFile: Export2:"},
        {256, {{0, 1.f}}, "Too much bones affecting this node. Node: body.\tFile: Export2:"},
    };
    for (const Case& c : cases) {
        host().ResetScene();
        errorList().clear();
        host().UI().ClearEvents();
        const std::vector<INode*> bones = boneChain(c.bones);
        zyscene::SkinWeights weights(8, {{0, 1.f}});
        weights[5] = c.sixthVertex;
        skinnedBox(bones, weights);
        exportTo(path("bad.zym"));
        EXPECT_FALSE(std::filesystem::exists(path("bad.zym")));
        EXPECT_NE(allShownErrors().find(c.message), std::string::npos) << allShownErrors();
    }
}

// Which assignments of a vertex count: those above 1e-5, in order, at most four.
TEST_F(SkinExportTest, InfluencesOfAVertex)
{
    using Influences = std::vector<std::pair<int, float>>; // (skin bone, weight)
    struct Case {
        Influences assigned;
        Influences kept;
    };
    const std::vector<Case> cases = {
        {{{0, 0.5f}, {1, 0.000001f}, {2, 0.5f}}, {{0, 0.5f}, {2, 0.5f}}},
        {{{3, 0.1f}, {2, 0.2f}, {1, 0.3f}, {0, 0.4f}}, {{3, 0.1f}, {2, 0.2f}, {1, 0.3f}, {0, 0.4f}}},
        {{{0, 0.1f}, {1, 1e-5f}, {2, 0.2f}, {3, 0.f}, {4, 0.3f}, {5, 0.4f}}, {{0, 0.1f}, {2, 0.2f}, {4, 0.3f}, {5, 0.4f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.assigned));
        host().ResetScene();
        host().UI().ClearEvents();
        const std::vector<INode*> bones = boneChain(6);
        zyscene::SkinWeights weights(8, {{5, 1.f}});
        weights[2] = c.assigned;
        skinnedBox(bones, weights);
        int seen = 0;
        const std::string errors = walk([&](const model::RootNode& root) {
            ASSERT_EQ(root.renderNodes().size(), 1u);
            auto* skin = dynamic_cast<const model::SkinNode*>(root.renderNodes()[0]);
            ASSERT_TRUE(skin);
            for (uint32_t v = 0; v < skin->vertices().count(); ++v) {
                const SkinnedVertex sv = skinnedVertex(*skin, v);
                if (sv.weights[0] == 1.f && sv.boneSlots[0] == 6)
                    continue; // the other vertices: bone 5 alone
                ++seen;
                for (size_t k = 0; k < 4; ++k) {
                    const bool used = k < c.kept.size();
                    EXPECT_EQ(sv.weights[k], used ? c.kept[k].second : 0.f) << k;
                    if (used)
                        EXPECT_EQ(sv.boneSlots[k], 1 + c.kept[k].first) << k;
                }
            }
        });
        EXPECT_GT(seen, 0);
        EXPECT_EQ(errors, "");
    }
}

TEST_F(SkinExportTest, CornersWithOtherWeightsDoNotWeld)
{
    // Two flat triangles meeting at (0, 1, 0) through two host vertices: equal
    // position and normal, so only their skin data can keep them apart.
    struct Case {
        int boneOfSecondCopy;
        uint32_t vertices;
    };
    for (const Case c : {Case{0, 4u}, Case{1, 5u}}) {
        host().ResetScene();
        boundingBox();
        const std::vector<INode*> bones = boneChain(2);
        INode* mesh = scene().Node("sheet", zyscene::TriMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 1, 0}, {1, 1, 0}},
                                                            {{0, 1, 2}, {1, 4, 3}}));
        mesh->SetMtl(material("skin"));
        scene().Skin(mesh, bones, {{{0, 1.f}}, {{0, 1.f}}, {{0, 1.f}}, {{c.boneOfSecondCopy, 1.f}}, {{0, 1.f}}});
        walk([&](const model::RootNode& root) {
            ASSERT_EQ(root.renderNodes().size(), 1u);
            auto* skin = dynamic_cast<const model::SkinNode*>(root.renderNodes()[0]);
            ASSERT_TRUE(skin);
            EXPECT_EQ(skin->vertices().count(), c.vertices) << "bone " << c.boneOfSecondCopy;
        });
        EXPECT_EQ(allShownErrors(), "");
    }
}

} // namespace
} // namespace zyexp::test
