// Normal smoothing across nodes, from host scenes to written files: which
// touching boxes get one normal at their seam (the walked model gives the
// normals before smoothing), that every normal survives every model scale,
// and the invariant on random panel scenes: exported vertices that coincide,
// hang on one control and share a smoothing group show one world normal.
#include <functional>
#include <map>
#include <random>
#include <set>

#include "ArgSceneSupport.h"
#include "IModelArguments.h"
#include "NormalSmoother.h"
#include "RenderNode.h"
#include "RootNode.h"
#include "VertexTransform.h"

namespace zyexp::test {
namespace {

// A vertex in model world space.
struct WorldVertex {
    osg::Vec3d position;
    osg::Vec3d normal;
    std::string node;
    uint32_t control = 0; // tree index (file) or address tag (walked model)
    bool back = false;    // the doubled back side of a two-sided node
};

osg::Vec3d worldNormal(const osg::Mat4d& world, const float* n)
{
    return unitOrZero(model::normalMatrix(world).transformVector({n[0], n[1], n[2]}));
}

// The render nodes of the walked model, each vertex moved by its part's control.
std::vector<WorldVertex> walkedVertices(const model::RootNode& root)
{
    std::vector<WorldVertex> out;
    for (size_t i = 0; i < root.renderNodes().size(); ++i) {
        auto* node = dynamic_cast<const model::RenderNode*>(root.renderNodes()[i]);
        if (!node)
            continue;
        const model::VertexFormat& format = node->material()->vertexFormat();
        const uint32_t count = node->vertices().count();
        const bool twoSided = node->material()->singleSided() == 0;
        for (uint32_t v = 0; v < count; ++v) {
            const float* p = node->vertices().vertex(v, node->stride());
            const model::Node* control = node->partControl(uint32_t(p[3] + 0.5f));
            osg::Mat4d world;
            control->accumulateMatrix(model::DummyArguments(), world);
            out.push_back({world.transformPoint({p[0], p[1], p[2]}),
                           worldNormal(world, p + format.offset(model::ChannelNormal)), node->name(), 0,
                           twoSided && v >= count / 2});
        }
    }
    return out;
}

osg::Mat4d fileWorld(const zym::Description& d, uint32_t index)
{
    const zym::Mat4d w = worldMatrix(d, int32_t(index));
    osg::Mat4d m;
    for (int i = 0; i < 16; ++i)
        m.m[i] = w[size_t(i)];
    return m;
}

std::vector<WorldVertex> fileVertices(const zym::Description& d)
{
    std::vector<WorldVertex> out;
    for (const zym::RenderItem& item : d.renderNodes) {
        if (item.parts.empty())
            continue;
        const zym::VertexFormat& format = d.root.materials.at(item.material).vertexFormat;
        const uint32_t normalAt = format[0];
        const uint32_t stride = item.vertices.components;
        for (uint32_t v = 0; v < item.vertices.count; ++v) {
            const float* p = &item.vertices.values[size_t(v) * stride];
            const uint32_t control = item.parts.at(uint32_t(p[3] + 0.5f)).control.index;
            const osg::Mat4d world = fileWorld(d, control);
            out.push_back({world.transformPoint({p[0], p[1], p[2]}), worldNormal(world, p + normalAt), item.name,
                           control});
        }
    }
    return out;
}

bool samePlace(const osg::Vec3d& a, const osg::Vec3d& b, double tolerance = 1e-4)
{
    return std::fabs(a[0] - b[0]) <= tolerance && std::fabs(a[1] - b[1]) <= tolerance &&
           std::fabs(a[2] - b[2]) <= tolerance;
}

bool sameDirection(const osg::Vec3d& a, const osg::Vec3d& b)
{
    return samePlace(a, b, 1e-5);
}

class CapturingExporter : public ZyModelExporter {
public:
    std::vector<WorldVertex> walked;

protected:
    void walkedModel(const model::RootNode& root) override { walked = walkedVertices(root); }
};

class NormalSmoothingExport : public ArgSceneTest {
protected:
    // Exports; the walked vertices and the file's, read back and checked.
    std::pair<std::vector<WorldVertex>, std::vector<WorldVertex>> exportBoth()
    {
        const std::string file = path("smooth.zym");
        std::filesystem::remove(file);
        CapturingExporter exporter;
        exporter.DoExport(FromUTF8(file).c_str(), nullptr, &host(), TRUE, 0);
        EXPECT_EQ(allShownErrors(), "");
        return {exporter.walked, fileVertices(readChecked(file))};
    }

    // A 2 × 2 × 2 box centred at x, its faces all in one smoothing group.
    INode* box(const std::string& name, float x, DWORD group, Mtl* material, INode* parent = nullptr)
    {
        TriObject* mesh = zyscene::BoxMesh(Point3(2, 2, 2), false);
        for (int f = 0; f < mesh->GetMesh().getNumFaces(); ++f)
            mesh->GetMesh().faces[f].setSmGroup(group);
        mesh->GetMesh().buildNormals();
        INode* node = scene().Node(name, mesh, parent);
        scene().Place(node, Point3(x, 0, 0));
        node->SetMtl(material);
        return node;
    }
    StdMat2* material(const std::string& name, bool twoSided = false)
    {
        StdMat2* m = scene().StandardMaterial(name);
        zytest::AttachTestAttrib(m);
        m->SetTwoSided(twoSided ? TRUE : FALSE);
        return m;
    }
};

// Two boxes touching along their x faces, four shared corners. Where the
// seam is smoothed, every exported vertex there shows the normalised sum of
// the walked normals of the other box's vertices there that share a group
// with it, and its own; elsewhere it shows a walked normal of its place.
TEST_F(NormalSmoothingExport, TouchingBoxes)
{
    struct Case {
        const char* name;
        int mode;
        const char* propsA;
        const char* propsB;
        bool otherControl; // box B moved by an argument-animated helper
        bool twoSided;
        DWORD group;
        bool smoothed;
    };
    const Case cases[] = {
        {"one control", 1, "", "", false, false, 1, true},
        {"different controls", 1, "", "", true, false, 1, false},
        {"marked, default off, one box marked", 2, "SMOOTH_NORMALS = 1", "", false, false, 1, false},
        {"marked, default off, both marked", 2, "SMOOTH_NORMALS = 1", "SMOOTH_NORMALS = 1", false, false, 1, true},
        {"marked, default on, one box opts out", 3, "", "SMOOTH_NORMALS = 0", false, false, 1, false},
        {"two-sided", 1, "", "", false, true, 1, true},
        {"faceted faces (group 0)", 1, "", "", false, false, 0, false},
        {"smoothing off", 0, "", "", false, false, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host().ResetScene();
        host().UI().ClearEvents();
        options().setSmoothNormals(c.mode);
        Mtl* paint = material("Paint", c.twoSided);
        INode* a = box("BoxA", -1, c.group, paint);
        INode* parentB = nullptr;
        if (c.otherControl) {
            parentB = scene().Dummy("Hinge", Box3(Point3(-0.1f, -0.1f, -0.1f), Point3(0.1f, 0.1f, 0.1f)));
            IArgLinkCtrl* position = argController(CTRL_POSITION_CLASS_ID, ARGLINK_POSITION_CLASS_ID);
            parentB->GetTMController()->SetPositionController(position);
            addTrack(position, 1, zyscene::PositionKeys({{0, {0, 0, 0}}, {4800, {0, 0, 3}}}));
        }
        INode* b = box("BoxB", 1, c.group, paint, parentB);
        scene().SetUserProps(a, c.propsA);
        scene().SetUserProps(b, c.propsB);

        const auto [walked, written] = exportBoth();
        ASSERT_FALSE(written.empty());
        auto shares = [&](const WorldVertex& x, const WorldVertex& y) {
            const uint32_t gx = x.back ? ~c.group : c.group, gy = y.back ? ~c.group : c.group;
            return (gx & gy) != 0;
        };
        size_t seamVertices = 0, changed = 0;
        for (const WorldVertex& w : written) {
            std::vector<osg::Vec3d> expected;
            for (const WorldVertex& x : walked) {
                if (!samePlace(x.position, w.position))
                    continue;
                osg::Vec3d sum = x.normal;
                bool joined = false;
                for (const WorldVertex& y : walked)
                    if (y.node != x.node && samePlace(y.position, x.position) && shares(x, y)) {
                        sum = sum + y.normal;
                        joined = true;
                    }
                expected.push_back(c.smoothed && joined ? unitOrZero(sum) : x.normal);
                changed += c.smoothed && joined && sameDirection(w.normal, expected.back());
            }
            ASSERT_FALSE(expected.empty()) << "an exported vertex at no walked place";
            seamVertices += std::fabs(w.position[0]) < 1e-4;
            EXPECT_TRUE(std::any_of(expected.begin(), expected.end(),
                                    [&](const osg::Vec3d& e) { return sameDirection(e, w.normal); }))
                << "normal (" << w.normal[0] << ", " << w.normal[1] << ", " << w.normal[2] << ") at ("
                << w.position[0] << ", " << w.position[1] << ", " << w.position[2] << ")";
        }
        EXPECT_GT(seamVertices, 0u);
        EXPECT_EQ(changed > 0, c.smoothed);
    }
}

// Folding the conversion into the geometry must keep every normal, whatever
// the model scale: a box faceted per side shows the six axis directions.
TEST_F(NormalSmoothingExport, NormalsSurviveEveryModelScale)
{
    for (int index = 0; index < 11; ++index) {
        SCOPED_TRACE("model scale index " + std::to_string(index));
        host().ResetScene();
        host().UI().ClearEvents();
        options().setModelScale(index);
        scene().Box("Crate", Point3(2, 3, 4))->SetMtl(material("Wood"));
        const std::vector<WorldVertex> written = exportBoth().second;
        ASSERT_EQ(written.size(), 24u);
        for (const WorldVertex& w : written) {
            int unitAxes = 0;
            for (int k = 0; k < 3; ++k)
                unitAxes += std::fabs(std::fabs(w.normal[k]) - 1) < 1e-6;
            EXPECT_EQ(unitAxes, 1) << "normal (" << w.normal[0] << ", " << w.normal[1] << ", " << w.normal[2] << ")";
        }
    }
}

// Random panels cut from one curved skin, some under a static hierarchy, some
// under an argument-animated helper, in smoothing group 1 or 2, marked or not:
// every two exported vertices that coincide, hang on one control and come
// from smoothed panels of the same group show one world normal.
TEST_F(NormalSmoothingExport, CoincidentVerticesOfOneControlAndGroupShareTheirNormal)
{
    std::mt19937 rng(20261213);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    auto height = [](float x, float y) { return 2.0f * std::sin(0.3f * x) + 0.1f * x * y; };
    size_t checkedPairs = 0;
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        host().ResetScene();
        host().UI().ClearEvents();
        const int scaleIndex = int(uniform(0, 10.99f));
        options().setModelScale(scaleIndex);
        const int mode = 1 + int(uniform(0, 2.99f));
        options().setSmoothNormals(mode);

        INode* hinge = scene().Dummy("Hinge", Box3(Point3(-1, -1, -1), Point3(1, 1, 1)));
        IArgLinkCtrl* swing = argController(CTRL_POSITION_CLASS_ID, ARGLINK_POSITION_CLASS_ID);
        hinge->GetTMController()->SetPositionController(swing);
        addTrack(swing, 2, zyscene::PositionKeys({{0, {0, 0, 0}}, {4800, {0, 5, 0}}}));
        INode* frame = scene().Dummy("Frame", Box3(Point3(-1, -1, -1), Point3(1, 1, 1)));
        scene().Place(frame, Point3(uniform(-3, 3), uniform(-3, 3), 0), QFromAngAxis(uniform(-1, 1), Point3(0, 0, 1)));

        // Panel (i, j) covers quads [3i, 3i + 3] × [3j, 3j + 3] of a unit lattice.
        std::map<std::string, std::pair<DWORD, bool>> panels; // group, smoothed
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                const std::string name = "Panel" + std::to_string(i) + std::to_string(j);
                const DWORD group = uniform(0, 1) < 0.7f ? 1 : 2;
                const bool marked = uniform(0, 1) < 0.7f;
                INode* parent = uniform(0, 1) < 0.3f ? hinge : frame;
                TriObject* mesh = zyscene::TriMesh(std::vector<Point3>(16), {}, group);
                INode* node = scene().Node(name, mesh, parent);
                scene().Place(node, Point3(uniform(-2, 2), uniform(-2, 2), uniform(-2, 2)),
                              QFromAngAxis(uniform(-3, 3), Normalize(Point3(uniform(-1, 1), uniform(-1, 1), 1))),
                              ScaleValue(Point3(uniform(0.5f, 2), uniform(0.5f, 2), uniform(0.5f, 2))));
                // World lattice points expressed in the panel's object space.
                const Matrix3 toLocal = Inverse(node->GetObjectTM(host().GetTime()));
                std::vector<Point3> verts;
                for (int y = 0; y <= 3; ++y)
                    for (int x = 0; x <= 3; ++x) {
                        const float wx = float(3 * i + x), wy = float(3 * j + y);
                        verts.push_back(Point3(wx, wy, height(wx, wy)) * toLocal);
                    }
                zyscene::Triangles faces;
                for (int y = 0; y < 3; ++y)
                    for (int x = 0; x < 3; ++x) {
                        const int q = y * 4 + x;
                        faces.push_back({q, q + 1, q + 5});
                        faces.push_back({q, q + 5, q + 4});
                    }
                node->SetObjectRef(zyscene::TriMesh(verts, faces, group));
                node->SetMtl(material("Skin" + name));
                if (mode != 1)
                    scene().SetUserProps(node, marked ? "SMOOTH_NORMALS = 1" : "SMOOTH_NORMALS = 0");
                panels[name] = {group, mode == 1 || marked};
            }

        const std::vector<WorldVertex> written = exportBoth().second;
        std::set<std::string> names;
        for (const WorldVertex& w : written)
            names.insert(w.node);
        ASSERT_EQ(names.size(), panels.size()) << "panels of different materials were merged";
        const double scale = ZyModelExporter::conversionMatrix(scaleIndex)(0, 0);
        for (size_t u = 0; u < written.size(); ++u)
            for (size_t v = u + 1; v < written.size(); ++v) {
                const WorldVertex& a = written[u];
                const WorldVertex& b = written[v];
                if (a.control != b.control || !samePlace(a.position, b.position, 1e-4 * std::max(1.0, scale)))
                    continue;
                const auto pa = panels.at(a.node), pb = panels.at(b.node);
                if (pa.first != pb.first || !pa.second || !pb.second)
                    continue;
                ++checkedPairs;
                EXPECT_TRUE(sameDirection(a.normal, b.normal))
                    << a.node << " and " << b.node << " at (" << a.position[0] << ", " << a.position[1] << ", "
                    << a.position[2] << ")";
            }
    }
    EXPECT_GT(checkedPairs, 50u);
}

} // namespace
} // namespace zyexp::test
