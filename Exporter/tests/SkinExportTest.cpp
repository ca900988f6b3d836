// Bones and skins: the bone list, the skin nodes and their weights, the skin
// invariant in the rest pose and the messages.
#include <functional>
#include <random>

#include "ExporterTestSupport.h"
#include "HostMath.h"
#include "IBone.h"
#include "IModelArguments.h"
#include "RootNode.h"
#include "SkinNode.h"
#include "transforms/TransformNode.h"

namespace zyexp::test {
namespace {

class InspectingExporter : public ZyModelExporter {
public:
    std::function<void(const model::RootNode&)> inspect;

protected:
    void walkedModel(const model::RootNode& root) override
    {
        if (inspect)
            inspect(root);
    }
};

const model::Node* findNamed(const model::RootNode& root, const std::string& name)
{
    const model::Node* found = nullptr;
    model::forEachPreOrder(static_cast<const model::Node*>(root.topNode()), [&](const model::Node* n) {
        if (!found && n->name() == name && dynamic_cast<const model::IBone*>(n))
            found = n;
    });
    return found;
}

osg::Mat4d worldOf(const model::Node* n)
{
    osg::Mat4d m;
    n->accumulateMatrix(model::DummyArguments(), m);
    return m;
}

class SkinExportTest : public ExportTest {
protected:
    std::mt19937 rng{1412};
    float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }
    Quat rotation() { return QFromAngAxis(uniform(-3, 3), Point3(uniform(-1, 1), uniform(-1, 1), 1).Normalize()); }

    std::string walk(const std::function<void(const model::RootNode&)>& check)
    {
        InspectingExporter exporter;
        exporter.inspect = check;
        exporter.DoExport(FromUTF8(path("skin.zym")).c_str(), nullptr, &host(), TRUE, 0);
        return allShownErrors();
    }
    // A skinned box whose vertices are weighted as given, on a chain of bones.
    INode* skinnedBox(const std::vector<INode*>& bones, const zyscene::SkinWeights& weights)
    {
        // A model with bones needs a box of its own.
        INode* box = scene().Dummy("Box", Box3(Point3(-20, -20, -20), Point3(20, 20, 20)));
        scene().SetUserProps(box, "TYPE = \"bounding_box\", NO_CONNECTOR = 1");
        INode* mesh = scene().Node("body", zyscene::BoxMesh(Point3(2, 3, 4), false));
        Mtl* material = scene().StandardMaterial("skin");
        zytest::AttachTestAttrib(material);
        mesh->SetMtl(material);
        scene().Skin(mesh, bones, weights);
        return mesh;
    }
    std::vector<INode*> boneChain(int count)
    {
        std::vector<INode*> bones;
        for (int i = 0; i < count; ++i) {
            INode* b = scene().Bone("bone" + std::to_string(i), bones.empty() ? nullptr : bones.back());
            scene().Place(b, Point3(uniform(-3, 3), uniform(-3, 3), uniform(-3, 3)), rotation());
            bones.push_back(b);
        }
        return bones;
    }
};

TEST_F(SkinExportTest, RestPoseVerticesBlendToTheHostVertices)
{
    for (int round = 0; round < 6; ++round) {
        host().ResetScene();
        INode* origin = scene().Dummy("ORIGIN", Box3(Point3(-1, -1, -1), Point3(1, 1, 1)));
        scene().Place(origin, Point3(uniform(-5, 5), uniform(-5, 5), uniform(-5, 5)));
        const std::vector<INode*> bones = boneChain(3);
        zyscene::SkinWeights weights;
        for (int v = 0; v < 8; ++v) {
            const float a = uniform(0.1f, 0.9f);
            weights.push_back({{v % 3, a}, {(v + 1) % 3, 1 - a}});
        }
        INode* mesh = skinnedBox(bones, weights);
        scene().Place(mesh, Point3(uniform(-5, 5), 0, uniform(-5, 5)), rotation(), ScaleValue(Point3(1, 2, 1)));
        mesh->SetObjOffsetPos(Point3(0.5f, 0, 0));

        bool inspected = false;
        const std::string errors = walk([&](const model::RootNode& root) {
            inspected = true;
            const TimeValue t = host().GetTime();
            const Point3 o = origin->GetNodeTM(t).GetTrans();
            const osg::Mat4d toModel = toMat4d(mesh->GetObjectTM(t)) *
                                       osg::Mat4d::translate({-double(o.x), -double(o.y), -double(o.z)}) *
                                       ZyModelExporter::conversionMatrix(options().modelScale());
            Mesh& hostMesh = static_cast<TriObject*>(mesh->EvalWorldState(t).obj)->GetMesh();
            ASSERT_EQ(root.renderNodes().size(), 1u);
            auto* skin = dynamic_cast<const model::SkinNode*>(root.renderNodes()[0]);
            ASSERT_TRUE(skin);
            ASSERT_EQ(skin->bones().size(), 1u); // slots 1 ... n are bound after the walk
            const model::VertexFormat& format = skin->material()->vertexFormat();
            const uint32_t stride = format.stride();
            const uint32_t weightsAt = format.offset(model::ChannelWeights);
            for (uint32_t v = 0; v < skin->vertices().count(); ++v) {
                const float* row = skin->vertices().vertex(v, stride);
                const osg::Vec3d p{row[0], row[1], row[2]};
                // The stored vertex is a host vertex in model space...
                double nearest = 1e30;
                for (int h = 0; h < hostMesh.getNumVerts(); ++h) {
                    const Point3& q = hostMesh.getVert(h);
                    nearest = std::min(nearest, (toModel.transformPoint({q.x, q.y, q.z}) - p).length());
                }
                EXPECT_LT(nearest, 1e-4);
                // ...and blending it through its bones gives it back.
                const uint32_t packed = std::bit_cast<uint32_t>(row[3]);
                osg::Vec3d blended{0, 0, 0};
                for (int k = 0; k < 4; ++k) {
                    const float w = row[weightsAt + uint32_t(k)];
                    if (w == 0)
                        continue;
                    const int slot = int((packed >> (8 * k)) & 0xff);
                    ASSERT_GE(slot, 1);
                    const model::Node* bone = findNamed(root, ToUTF8(bones[size_t(slot - 1)]->GetName()));
                    ASSERT_TRUE(bone);
                    const osg::Mat4d m = dynamic_cast<const model::IBone*>(bone)->boneMatrix() * worldOf(bone);
                    blended = blended + m.transformPoint(p) * double(w);
                }
                EXPECT_LT((blended - p).length(), 1e-5 * std::max(1.0, p.length())) << "vertex " << v;
                const model::Node* own = skin->bones()[0];
                const osg::Mat4d m0 = dynamic_cast<const model::IBone*>(own)->boneMatrix() * worldOf(own);
                EXPECT_LT((m0.transformPoint(p) - p).length(), 1e-5 * std::max(1.0, p.length()));
            }
        });
        EXPECT_TRUE(inspected);
        EXPECT_EQ(errors, "") << "round " << round;
        readChecked(path("skin.zym"));
    }
}

TEST_F(SkinExportTest, WeightMessagesDropTheRenderNode)
{
    struct Case {
        int bones;
        std::vector<std::pair<int, float>> firstVertex;
        std::string message;
    };
    const std::vector<Case> cases = {
        {5, {{0, 0.2f}, {1, 0.2f}, {2, 0.2f}, {3, 0.2f}, {4, 0.2f}},
         "Only 4 bones could affect vertex, now 0 Node: body.\tFile: Export2:"},
        {256, {{0, 1.f}}, "Too much bones affecting this node. Node: body.\tFile: Export2:"},
    };
    for (const Case& c : cases) {
        host().ResetScene();
        errorList().clear();
        host().UI().ClearEvents();
        const std::vector<INode*> bones = boneChain(c.bones);
        zyscene::SkinWeights weights(8, {{0, 1.f}});
        weights[0] = c.firstVertex;
        skinnedBox(bones, weights);
        exportTo(path("bad.zym"));
        EXPECT_FALSE(std::filesystem::exists(path("bad.zym")));
        EXPECT_NE(allShownErrors().find(c.message), std::string::npos) << allShownErrors();
    }
}

TEST_F(SkinExportTest, TinyWeightsAreNoInfluence)
{
    const std::vector<INode*> bones = boneChain(3);
    zyscene::SkinWeights weights(8, {{2, 1.f}});
    weights[0] = {{0, 0.5f}, {1, 0.000001f}, {2, 0.5f}};
    skinnedBox(bones, weights);
    walk([&](const model::RootNode& root) {
        auto* skin = dynamic_cast<const model::SkinNode*>(root.renderNodes()[0]);
        ASSERT_TRUE(skin);
        const model::VertexFormat& format = skin->material()->vertexFormat();
        bool seen = false;
        for (uint32_t v = 0; v < skin->vertices().count(); ++v) {
            const float* row = skin->vertices().vertex(v, format.stride());
            const float* w = row + format.offset(model::ChannelWeights);
            if (w[1] == 0)
                continue;
            seen = true;
            EXPECT_EQ(std::bit_cast<uint32_t>(row[3]), 1u | 3u << 8); // bones 0 and 2, slots 1 and 3
            EXPECT_EQ(w[0], 0.5f);
            EXPECT_EQ(w[1], 0.5f);
            EXPECT_EQ(w[2], 0.f);
        }
        EXPECT_TRUE(seen);
    });
    EXPECT_EQ(allShownErrors(), "");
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
        INode* box = scene().Dummy("Box", Box3(Point3(-20, -20, -20), Point3(20, 20, 20)));
        scene().SetUserProps(box, "TYPE = \"bounding_box\", NO_CONNECTOR = 1");
        const std::vector<INode*> bones = boneChain(2);
        INode* mesh = scene().Node("sheet", zyscene::TriMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 1, 0}, {1, 1, 0}},
                                                            {{0, 1, 2}, {1, 4, 3}}));
        Mtl* material = scene().StandardMaterial("skin");
        zytest::AttachTestAttrib(material);
        mesh->SetMtl(material);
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
