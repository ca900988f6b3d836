// The world-space invariant on random scenes: whatever the hierarchy,
// transforms, object offsets, ORIGIN helper and model scale, every exported
// thing sits where the host shows it. A connector's control node has the world
// matrix GetObjectTM x ORIGIN shift x conversion; every vertex of a render
// mesh, shell, segment or line, moved by its control node's world matrix in the
// written file, is a host vertex x GetObjectTM x ORIGIN shift x conversion.
#include "ExporterTestSupport.h"
#include "RandomPlacement.h"
#include "TestMaterialAttrib.h"

namespace zyexp::test {
namespace {

class WorldInvariantTest : public ExportTest, protected RandomPlacement {
protected:
    // A fixed seed makes every run build the same random scenes, so a failure can be reproduced.
    WorldInvariantTest() : RandomPlacement(20261212) {}
    // Non-uniform, sometimes mirroring, with a turned stretch axis.
    ScaleValue scale() { return RandomPlacement::scale(0.2f, 3.0f, 0.3f); }

    // A random hierarchy of dummy helpers (each a connector), one of them ORIGIN.
    std::vector<INode*> randomScene(int count)
    {
        std::vector<INode*> nodes;
        // Exactly one index is chosen, so every scene has exactly one ORIGIN.
        const int origin = pick(count);
        for (int i = 0; i < count; ++i) {
            // The first node is always at scene level. Each later one has a 20% chance of being at
            // scene level and otherwise hangs below an earlier node, so parents always exist
            // before their children.
            INode* parent = nodes.empty() || uniform(0, 1) < 0.2f ? nullptr : nodes[size_t(pick(int(nodes.size())))];
            const std::string name = i == origin ? "ORIGIN" : "Node" + std::to_string(i);
            INode* n = scene().Dummy(name, Box3(Point3(-1, -1, -1), Point3(1, 1, 1)), parent);
            scene().Place(n, point(20), rotation(), scale());
            // About half the nodes get an object offset. It moves GetObjectTM but not GetNodeTM,
            // which is why connectors are compared against GetObjectTM.
            if (uniform(0, 1) < 0.5f) {
                n->SetObjOffsetPos(point(5));
                n->SetObjOffsetRot(rotation());
                n->SetObjOffsetScale(scale());
            }
            nodes.push_back(n);
        }
        return nodes;
    }
};

// Geometry nodes of a random scene and where their points lie in host world space.
struct HostPoints {
    std::vector<Point3> all;    // every point an export may produce
    std::vector<Point3> meshes; // the mesh vertices, each of which must be exported
};

TEST_F(WorldInvariantTest, ConnectorsSitWhereTheHostShowsThem)
{
    // 22 rounds with round % 11 use each of the 11 model scales twice.
    for (int round = 0; round < 22; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        host().ResetScene();
        host().UI().ClearEvents();
        const int scaleIndex = round % 11;
        options().setModelScale(scaleIndex);
        const std::vector<INode*> nodes = randomScene(12);

        const std::string file = path("random.zym");
        // Removing the old file keeps a failed export from passing by reading the previous round's
        // output.
        std::filesystem::remove(file);
        exportTo(file);
        ASSERT_TRUE(shownErrors().empty()) << allShownErrors();
        const zym::Description d = readChecked(file);

        INode* origin = host().GetINodeByName(L"ORIGIN");
        // Only ORIGIN's node translation defines the shift; its rotation, scale and object offset
        // do not.
        const Point3 o = origin->GetNodeTM(host().GetTime()).GetTrans();
        const osg::Mat4d toModel =
            osg::Mat4d::translate({-o.x, -o.y, -o.z}) * ZyModelExporter::conversionMatrix(scaleIndex);

        // ORIGIN is the only helper without a connector, so 12 helpers give 11 connectors.
        ASSERT_EQ(d.connectors.size(), nodes.size() - 1);
        for (const zym::Connector& c : d.connectors) {
            INode* node = host().GetINodeByName(FromUTF8(c.name).c_str());
            ASSERT_TRUE(node) << c.name;
            const osg::Mat4d expected = toMat4d(node->GetObjectTM(host().GetTime())) * toModel;
            const zym::Mat4d actual = worldMatrix(d, std::int32_t(c.control.index));
            // The tolerance grows with the largest matrix element, but is never below 1e-5.
            double magnitude = 1;
            for (double e : expected.m)
                magnitude = std::max(magnitude, std::abs(e));
            for (int i = 0; i < 16; ++i)
                EXPECT_NEAR(actual[size_t(i)], expected.m[i], 1e-5 * magnitude) << c.name << " element " << i;
        }
    }
}

class GeometryInvariantTest : public WorldInvariantTest {
protected:
    // Twelve nodes below one another at random: meshes (render, render and
    // shell), shapes (lines, collision segments) and helpers; one is ORIGIN.
    void randomGeometryScene(int count)
    {
        Mtl* material = scene().StandardMaterial("Paint");
        zytest::AttachTestAttrib(material);
        std::vector<INode*> nodes = randomScene(count);
        for (size_t i = 0; i < nodes.size(); ++i) {
            INode* helper = nodes[i];
            // ORIGIN gets no geometry child of its own, though it may still be an ancestor of
            // other geometry.
            if (ToUTF8(helper->GetName()) == "ORIGIN")
                continue;
            // Each helper gets a geometry child of a random kind, in a random place.
            const std::string name = "Geo" + std::to_string(i);
            INode* geo = nullptr;
            // Kind follows the index modulo 4. With 8 helpers, each kind occurs twice and skipping
            // ORIGIN removes only one, so every kind appears at least once.
            switch (i % 4) {
            case 0:
            case 1:
                geo = scene().Box(name, Point3(uniform(0.5f, 3), uniform(0.5f, 3), uniform(0.5f, 3)), helper);
                geo->SetMtl(material);
                if (i % 4 == 1)
                    scene().SetUserProps(geo, "TYPE = \"renderable|collision_shell\"");
                break;
            case 2:
                // An open three-point shape with the material, exported as a line.
                geo = scene().Shape(name, {{point(3), point(3), point(3)}}, false, helper);
                geo->SetMtl(material);
                break;
            default:
                // A closed shape with two curves, typed as a collision line.
                geo = scene().Shape(name, {{point(3), point(3)}, {point(3), point(3), point(3)}}, true, helper);
                scene().SetUserProps(geo, "TYPE = \"collision_line\"");
                break;
            }
            scene().Place(geo, point(5), rotation(), scale());
            if (uniform(0, 1) < 0.5f) {
                geo->SetObjOffsetPos(point(2));
                geo->SetObjOffsetRot(rotation());
                geo->SetObjOffsetScale(scale());
            }
        }
    }

    // Every vertex or knot of the scene's geometry in model space.
    HostPoints hostPoints(const osg::Mat4d& toModel)
    {
        HostPoints points;
        const TimeValue t = host().GetTime();
        // Depth-first over the whole scene from the root. Nodes without an evaluated object, such
        // as the root, are skipped.
        std::vector<INode*> stack{host().GetRootNode()};
        while (!stack.empty()) {
            INode* node = stack.back();
            stack.pop_back();
            for (int i = 0; i < node->NumberOfChildren(); ++i)
                stack.push_back(node->GetChildNode(i));
            Object* obj = node->EvalWorldState(t).obj;
            if (!obj)
                continue;
            const osg::Mat4d world = toMat4d(node->GetObjectTM(t)) * toModel;
            auto add = [&](const Point3& p, bool mesh) {
                const osg::Vec3d w = world.transformPoint({p.x, p.y, p.z});
                const Point3 q(static_cast<float>(w[0]), static_cast<float>(w[1]), static_cast<float>(w[2]));
                points.all.push_back(q);
                if (mesh)
                    points.meshes.push_back(q);
            };
            if (obj->SuperClassID() == GEOMOBJECT_CLASS_ID) {
                Mesh& mesh = static_cast<TriObject*>(obj)->GetMesh();
                for (int v = 0; v < mesh.getNumVerts(); ++v)
                    add(mesh.getVert(v), true);
            } else if (obj->SuperClassID() == SHAPE_CLASS_ID) {
                auto* shape = static_cast<ShapeObject*>(obj);
                for (int c = 0; c < shape->NumberOfCurves(t); ++c)
                    for (int p = 0; p < shape->NumberOfPieces(t, c); ++p) {
                        // Only the two ends of each piece are taken, since segments and lines are
                        // written between knots.
                        add(shape->InterpPiece3D(t, c, p, 0.0f), false);
                        add(shape->InterpPiece3D(t, c, p, 1.0f), false);
                    }
            }
        }
        return points;
    }
};

bool nearAny(const Point3& p, const std::vector<Point3>& candidates)
{
    // Tolerance is relative to the largest coordinate, per axis: for (200, 0, 0) it is 2e-3.
    const float tolerance = 1e-5f * std::max({1.0f, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
    for (const Point3& c : candidates)
        if (std::fabs(c.x - p.x) <= tolerance && std::fabs(c.y - p.y) <= tolerance && std::fabs(c.z - p.z) <= tolerance)
            return true;
    return false;
}

TEST_F(GeometryInvariantTest, MeshesShellsSegmentsAndLinesSitWhereTheHostShowsThem)
{
    for (int round = 0; round < 11; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        host().ResetScene();
        host().UI().ClearEvents();
        // Since 3 and 11 share no factor, the 11 rounds use every model scale index 0..10 once.
        const int scaleIndex = (round * 3) % 11;
        options().setModelScale(scaleIndex);
        randomGeometryScene(8);

        const std::string file = path("geometry.zym");
        std::filesystem::remove(file);
        exportTo(file);
        ASSERT_TRUE(shownErrors().empty()) << allShownErrors();
        const zym::Description d = readChecked(file);

        const Point3 o = host().GetINodeByName(L"ORIGIN")->GetNodeTM(host().GetTime()).GetTrans();
        const HostPoints host =
            hostPoints(osg::Mat4d::translate({-o.x, -o.y, -o.z}) * ZyModelExporter::conversionMatrix(scaleIndex));

        std::vector<Point3> exported;
        auto add = [&](const osg::Mat4d& world, float x, float y, float z) {
            const osg::Vec3d w = world.transformPoint({x, y, z});
            exported.push_back(Point3(float(w[0]), float(w[1]), float(w[2])));
        };
        ASSERT_FALSE(d.renderNodes.empty());
        for (const zym::RenderItem& item : d.renderNodes) {
            const std::uint32_t stride = item.vertices.components;
            std::uint32_t begin = 0;
            // Each part covers indices begin..end-1 of the shared index list and is placed by its
            // own control node. The first three components of each vertex are its position.
            for (const zym::Part& part : item.parts) {
                const osg::Mat4d world = worldOf(d, part.control.index);
                for (std::uint32_t i = begin; i < part.end; ++i) {
                    const float* p = &item.vertices.values[size_t(item.indices.values[i]) * stride];
                    add(world, p[0], p[1], p[2]);
                }
                begin = part.end;
            }
        }
        size_t shellPoints = 0;
        for (const zym::Shell& shell : d.shells) {
            const osg::Mat4d world = worldOf(d, shell.control.index);
            for (std::uint32_t v = 0; v < shell.vertices.count; ++v, ++shellPoints) {
                const float* p = &shell.vertices.values[size_t(v) * shell.vertices.components];
                add(world, p[0], p[1], p[2]);
            }
            for (const auto& [a, b] : shell.segments) {
                add(world, a[0], a[1], a[2]);
                add(world, b[0], b[1], b[2]);
                shellPoints += 2;
            }
        }
        // Shells must occur, since the renderable|collision_shell kind is always in the scene.
        EXPECT_GT(shellPoints, 0u);
        // Both directions are checked. Every exported point must be some host point, but only mesh
        // vertices must be found among the exported ones, because shape ends need not all appear.
        for (const Point3& p : exported)
            EXPECT_TRUE(nearAny(p, host.all)) << "exported point (" << p.x << ", " << p.y << ", " << p.z
                                              << ") is no host point";
        for (const Point3& p : host.meshes)
            EXPECT_TRUE(nearAny(p, exported)) << "host vertex (" << p.x << ", " << p.y << ", " << p.z
                                              << ") was not exported";
    }
}

} // namespace
} // namespace zyexp::test
