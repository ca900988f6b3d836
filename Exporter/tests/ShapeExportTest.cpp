// Collision shells, collision segments and shapes as lines; each must sit in
// world space where the host shows it.
#include "GeometryFixture.h"
#include "SegmentsNode.h"
#include "ShellNode.h"

namespace zytest {
namespace {

// Each test builds host nodes in scene, exports them through ctx and inspects root; the helpers
// below place a node and send a shape either to the line exporter or to the segment exporter.
class ShapeExport : public GeometryFixture {
protected:
    // A node away from the origin, turned and scaled, with an object offset.
    void place(INode* node)
    {
        // The node is moved to (3, -2, 5), turned 0.7 rad about z and scaled by (1, 2, -1); the
        // negative z factor mirrors the node, which reverses the winding of its faces.
        scene.Place(node, Point3(3, -2, 5), Quat(AngAxis(Point3(0, 0, 1), 0.7f)), ScaleValue(Point3(1, 2, -1)));
        // An object offset moves the geometry away from the pivot. The checks below go through
        // GetObjectTM, which includes this offset, so a node matrix and offset applied in the
        // wrong order would show as wrong positions.
        node->SetObjOffsetPos(Point3(0.5f, 0.25f, -1));
        node->SetObjOffsetRot(Quat(AngAxis(Point3(1, 0, 0), 0.3f)));
    }

    INode* rectangle(const std::string& name)
    {
        // One closed spline with four knots forms a 2 by 1 rectangle in the xy-plane: four pieces,
        // one per side.
        return scene.Shape(name, {{{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}}}, true);
    }

    void exportShape(INode* node, model::Node* parent, uint32_t flags, bool lines)
    {
        // Uses the object evaluated at time 0, the same object the export functions are given.
        Object* object = node->EvalWorldState(0).obj;
        if (lines)
            zyexp::exportShapeLines(ctx, node, parent, object, record(flags));
        else
            zyexp::exportCollisionSegments(ctx, node, parent, object, record(flags));
    }
};

TEST_F(ShapeExport, CollisionShellHasOneVertexPerCornerInWorldPlace)
{
    INode* box = scene.Box("Box01", Point3(1, 2, 3));
    place(box);
    box->SetMtl(engineMaterial("Cube"));
    // nodeTransform makes the model node for the host node; the exported shell's control must hang
    // directly below it.
    model::Node* parent = nodeTransform(box);
    zyexp::exportGeometry(ctx, box, parent, box->EvalWorldState(0).obj,
                          record(lu::kRenderable | lu::kCollisionShell));
    ASSERT_EQ(root->shellNodes().size(), 1u) << errors();
    ASSERT_EQ(root->renderNodes().size(), 1u) << errors();
    auto* shell = dynamic_cast<model::ShellNode*>(root->shellNodes().at(0));
    ASSERT_TRUE(shell);
    EXPECT_EQ(shell->name(), "Box01");
    // A stride of 3 means positions only. The count of 36 is the box's 12 triangles times 3
    // corners, with one vertex per corner.
    EXPECT_EQ(shell->stride(), 3u);
    EXPECT_EQ(shell->vertices().count(), 36u);
    ASSERT_TRUE(shell->control());
    EXPECT_EQ(shell->control()->parent(), parent);
    EXPECT_EQ(shell->control()->name(), "Box01");

    // The node mirrors (scale -1 along z): every triangle reads its face reversed.
    Mesh& mesh = static_cast<TriObject*>(box->GetObjectRef())->GetMesh();
    const Matrix3 objectTm = box->GetObjectTM(0);
    const osg::Mat4d world = worldOf(shell->control());
    const std::vector<uint32_t>& idx = shell->indices().values();
    for (int f = 0; f < mesh.getNumFaces(); ++f)
        for (int k = 0; k < 3; ++k) {
            // Index f * 3 + k is corner k of exported face f. It is compared with host corner 2 -
            // k, because the mirror reverses the order of the corners.
            const float* p = shell->vertices().vertex(idx[size_t(f) * 3 + k], 3);
            const Point3 host = mesh.getVert(int(mesh.faces[f].v[2 - k])) * objectTm;
            // moved applies the control's world matrix; the result must equal the host vertex
            // taken through the object matrix, which is where the host shows it.
            expectNear(moved(world, Point3(p[0], p[1], p[2])), host, "shell face " + std::to_string(f));
        }
    // The render mesh of the same node lies in the same place.
    const model::RenderNode& render = *renderNode(0);
    const osg::Mat4d renderWorld = worldOf(render.partControl(0));
    const std::vector<uint32_t>& ridx = render.indices().values();
    for (int f = 0; f < mesh.getNumFaces(); ++f)
        for (int k = 0; k < 3; ++k)
            expectNear(moved(renderWorld, position(render, ridx[size_t(f) * 3 + k])),
                       mesh.getVert(int(mesh.faces[f].v[2 - k])) * objectTm, "render face " + std::to_string(f));
}

TEST_F(ShapeExport, SkinnedCollisionShellIsRefusedButTheRenderMeshStays)
{
    INode* bone = scene.Bone("Bone01");
    INode* box = scene.Box("Skinned");
    box->SetMtl(engineMaterial("Cube"));
    // All eight box vertices are weighted fully to the one bone.
    scene.Skin(box, {bone}, zyscene::SkinWeights(8, {{0, 1.0f}}));
    exportMesh(box, record(lu::kRenderable | lu::kCollisionShell));
    EXPECT_EQ(root->shellNodes().size(), 0u);
    EXPECT_EQ(root->renderNodes().size(), 1u);
    // The shell is refused with exactly one message, while the render node is still exported.
    ASSERT_EQ(zyexp::errorList().size(), 1u) << errors();
    EXPECT_TRUE(isMessage(zyexp::errorList()[0],
                          "You can't use morphing and skeletal animation in collision shell. Node: Skinned."));
}

TEST_F(ShapeExport, CollisionSegmentsFollowThePieces)
{
    INode* shape = rectangle("Rail");
    place(shape);
    model::Node* parent = nodeTransform(shape);
    exportShape(shape, parent, lu::kCollisionLine, false);
    ASSERT_EQ(root->shellNodes().size(), 1u) << errors();
    auto* segments = dynamic_cast<model::SegmentsNode*>(root->shellNodes().at(0));
    ASSERT_TRUE(segments);
    EXPECT_EQ(segments->name(), "Rail");
    // The closed rectangle has four pieces, so there are four segments, one per piece.
    ASSERT_EQ(segments->segments().size(), 4u);
    EXPECT_EQ(segments->control()->parent(), parent);
    auto* curve = static_cast<ShapeObject*>(shape->GetObjectRef());
    const Matrix3 objectTm = shape->GetObjectTM(0);
    const osg::Mat4d world = worldOf(segments->control());
    for (int p = 0; p < 4; ++p) {
        const model::Segment& s = segments->segments()[size_t(p)];
        // Segment p starts at piece p at parameter 0 and ends at parameter 1, both taken to world
        // through the object matrix.
        expectNear(moved(world, Point3(s.start.x(), s.start.y(), s.start.z())),
                   curve->InterpPiece3D(0, 0, p, 0.0f) * objectTm, "start");
        expectNear(moved(world, Point3(s.end.x(), s.end.y(), s.end.z())),
                   curve->InterpPiece3D(0, 0, p, 1.0f) * objectTm, "end");
    }
}

TEST_F(ShapeExport, LinesShareEndPointsAndTakeTheWireColour)
{
    struct Case {
        std::vector<std::vector<Point3>> curves;
        bool closed;
        uint32_t vertices;
        uint32_t indices;
    };
    // Rectangle: four shared corners, with 4 pieces times 2 ends giving 8 indices. Two splines:
    // the ends within 1e-6 weld, leaving 3 vertices, and 2 pieces give 4 indices. Far out: the
    // first and third knots are equal, so 2 vertices remain, and 2 pieces give 4 indices.
    const Case cases[] = {
        {{{{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}}}, true, 4, 8},
        // Two splines meeting at (1, 0, 0) (the second within 1e-6 of it).
        {{{{0, 0, 0}, {1, 0, 0}}, {{1.0000005f, 0, 0}, {1, 1, 0}}}, false, 3, 4},
        // Far out: the cells of the point grid must not overflow.
        {{{{1e30f, 0, 0}, {1e30f, -1e30f, 0}, {1e30f, 0, 0}}}, false, 2, 4},
    };
    for (const Case& c : cases) {
        // SetUp runs again for each case, so every case starts from a fresh fixture.
        SetUp();
        INode* shape = scene.Shape("Lines", c.curves, c.closed);
        place(shape);
        shape->SetMtl(engineMaterial("Line"));
        shape->SetWireColor(RGB(255, 128, 255));
        model::Node* parent = nodeTransform(shape);
        exportShape(shape, parent, 0, true);
        ASSERT_EQ(root->renderNodes().size(), 1u) << errors();
        const model::RenderNode& lines = *renderNode(0);
        EXPECT_EQ(lines.name(), "Lines");
        EXPECT_EQ(lines.indices().primitiveType(), model::PrimitiveLines);
        EXPECT_EQ(lines.vertices().count(), c.vertices);
        EXPECT_EQ(lines.indices().size(), c.indices);
        // Each vertex has seven components; its colour occupies components 4 to 6.
        EXPECT_EQ(lines.material()->vertexFormat().stride(), 7u);
        EXPECT_EQ(lines.material()->vertexFormat().count(model::ChannelColor), 3);
        for (uint32_t v = 0; v < lines.vertices().count(); ++v) {
            const float* vertex = lines.vertices().vertex(v, 7);
            // The wire colour (255, 128, 255) becomes 255 / 255 = 1 for red, 128 / 255 for green,
            // and 255 / 256 = 0.99609375 for blue.
            EXPECT_EQ(vertex[4], 1.0f);
            EXPECT_EQ(vertex[5], 128.0f / 255.0f);
            EXPECT_EQ(vertex[6], 0.99609375f); // blue is divided by 256
        }
        auto* curve = static_cast<ShapeObject*>(shape->GetObjectRef());
        const Matrix3 objectTm = shape->GetObjectTM(0);
        const osg::Mat4d world = worldOf(lines.partControl(0));
        // Indices come in curve, then piece, then start-and-end order, two per piece; at walks
        // them in that order.
        size_t at = 0;
        for (int ci = 0; ci < curve->NumberOfCurves(0); ++ci)
            for (int p = 0; p < curve->NumberOfPieces(0, ci); ++p)
                for (float param : {0.0f, 1.0f}) {
                    const uint32_t i = lines.indices().values()[at++];
                    const Point3 exported(lines.vertices().vertex(i, 7)[0], lines.vertices().vertex(i, 7)[1],
                                          lines.vertices().vertex(i, 7)[2]);
                    expectNear(moved(world, exported), curve->InterpPiece3D(0, ci, p, param) * objectTm, "line end");
                }
    }
}

TEST_F(ShapeExport, LinesNeedAMaterialThatAllowsLines)
{
    INode* bare = rectangle("Bare");
    INode* refused = rectangle("Refused");
    TestMaterialAttrib* a = nullptr;
    refused->SetMtl(engineMaterial("MeshOnly", &a));
    // The material allows meshes only. The shape is refused with one message, while the bare node
    // without a material gives neither a render node nor a message.
    a->allowedObjects = {zyexp::ObjectKindMesh};
    exportShape(bare, root->topNode(), 0, true);
    exportShape(refused, root->topNode(), lu::kRenderable, true);
    EXPECT_EQ(root->renderNodes().size(), 0u);
    ASSERT_EQ(zyexp::errorList().size(), 1u) << errors();
    EXPECT_TRUE(isMessage(zyexp::errorList()[0],
                          "Can't use material 'MeshOnly' to node 'Refused'. Reason: node has wrong type."));
}

TEST_F(ShapeExport, LineMaterialWithOtherChannelsIsAnError)
{
    INode* shape = rectangle("Textured");
    TestMaterialAttrib* a = nullptr;
    StdMat2* material = engineMaterial("Tex", &a);
    // A diffuse texture adds channels beyond position and colour, so the material's vertex format
    // no longer fits lines.
    material->SetSubTexmap(ID_DI, zyscene::SceneBuilder::Bitmap("a.png"));
    material->EnableMap(ID_DI, TRUE);
    a->desc.textures.push_back({"Diffuse", "Diffuse Color", 0, ""});
    shape->SetMtl(material);
    exportShape(shape, root->topNode(), 0, true);
    EXPECT_EQ(root->renderNodes().size(), 0u);
    ASSERT_EQ(zyexp::errorList().size(), 1u) << errors();
    // The message states the stride that lines need.
    EXPECT_NE(zyexp::errorList()[0].find("lines need 7 (position and colour). Node: Textured."), std::string::npos)
        << errors();
}

} // namespace
} // namespace zytest
