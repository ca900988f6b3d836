// Render meshes: corners, winding, welding, normals, texture coordinates,
// tangent space, back faces and the split by sub-material.
#include <bit>
#include <cmath>
#include <random>

#include "GeometryFixture.h"
#include "Property.h"
#include "RenderMesh.h"
#include "TangentSpace.h"
#include "VertexWeights.h"

namespace zytest {
namespace {

using model::RenderNode;

class MeshExport : public GeometryFixture {
protected:
    // Each exported triangle, in face order, must read the host face's
    // vertices in its own order (reversed for a mirroring node).
    void expectFacesMatch(const RenderNode& node, Mesh& mesh, bool mirrored)
    {
        // Three indices per host face, in host face order.
        const std::vector<uint32_t>& idx = node.indices().values();
        ASSERT_EQ(idx.size(), size_t(mesh.getNumFaces()) * 3);
        for (int f = 0; f < mesh.getNumFaces(); ++f)
            for (int k = 0; k < 3; ++k) {
                // A mirroring node reverses each triangle, so exported corners 0, 1 and 2 read
                // host corners 2, 1 and 0.
                const int corner = mirrored ? 2 - k : k;
                const Point3 expected = mesh.getVert(int(mesh.faces[f].v[corner]));
                // Exact equality: exported positions are the host's object-space vertices,
                // unmoved.
                EXPECT_TRUE(position(node, idx[size_t(f) * 3 + k]).Equals(expected, 0.0f)) << "face " << f;
            }
    }

    // In world space, the winding of every exported triangle must face where
    // the host's face normal points.
    void expectOutwardWinding(const RenderNode& node, INode* host)
    {
        // The object matrix includes any object offset, so the check happens in true world space.
        const Matrix3 tm = host->GetObjectTM(0);
        const std::vector<uint32_t>& idx = node.indices().values();
        for (size_t t = 0; t < idx.size(); t += 3) {
            // Row-vector points times the host matrix give the corners in world space.
            const Point3 a = position(node, idx[t]) * tm, b = position(node, idx[t + 1]) * tm,
                         c = position(node, idx[t + 2]) * tm;
            // The right-handed edge cross product points to the side from which the triangle winds
            // counter-clockwise.
            const Point3 winding = CrossProd(b - a, c - a);
            // The vertex normal, moved to world space as a normal (by the
            // inverse transpose: component j is n · row j of the inverse).
            Matrix3 normalTm = tm;
            normalTm.NoTrans();
            // Inverting the translation-free matrix prepares the inverse transpose. Dotting n with
            // row j of the inverse equals multiplying n by its transpose.
            normalTm = Inverse(normalTm);
            const Point3 n = normal(node, idx[t]);
            const Point3 worldNormal(DotProd(n, normalTm.GetRow(0)), DotProd(n, normalTm.GetRow(1)),
                                     DotProd(n, normalTm.GetRow(2)));
            // A positive dot product means the winding and the first corner's normal face the same
            // way after the transform.
            EXPECT_GT(DotProd(winding, worldNormal), 0.0f) << "triangle " << t / 3;
        }
    }
};

TEST_F(MeshExport, CubeWeldsBySmoothingGroupsAndKeepsFaceOrder)
{
    struct Case {
        bool groupPerSide;
        int smoothMode;
        uint32_t vertices;
    };
    // One smoothing group per side keeps each side's 4 corners apart, 6 × 4 = 24. One group for
    // all welds the 8 cube corners. The smoothing mode does not change either count.
    for (const Case c : {Case{true, 0, 24}, Case{false, 0, 8}, Case{true, 1, 24}, Case{false, 1, 8}}) {
        SetUp();
        options.setSmoothNormals(c.smoothMode);
        INode* box = scene.Node("Box01", zyscene::BoxMesh(Point3(2, 2, 2), c.groupPerSide));
        box->SetMtl(engineMaterial("Cube"));
        exportMesh(box);
        ASSERT_EQ(root->renderNodes().size(), 1u) << errors();
        const RenderNode& node = *renderNode(0);
        EXPECT_EQ(node.vertices().count(), c.vertices);
        EXPECT_EQ(node.primitiveCount(), 12u);
        EXPECT_EQ(node.name(), "Box01");
        // The exported part is controlled by the model top node that exportMesh passes in.
        EXPECT_EQ(node.partControl(0), root->topNode());
        Mesh& mesh = static_cast<TriObject*>(box->GetObjectRef())->GetMesh();
        expectFacesMatch(node, mesh, false);
        expectOutwardWinding(node, box);
        EXPECT_TRUE(zyexp::errorList().empty()) << errors();
    }
}

TEST_F(MeshExport, DifferentSmoothingGroupsAreNotWeldedWhenSmoothingIsOn)
{
    // Both triangles lie in one plane, so their normals are equal. Mode 0 welds the shared edge to
    // 4 vertices. Mode 1 also compares groups, so the edge's two vertices are doubled: 6.
    for (auto [mode, vertices] : {std::pair{0, 4u}, std::pair{1, 6u}}) {
        SetUp();
        options.setSmoothNormals(mode);
        // Two triangles sharing an edge, in a plane (equal normals), in groups 1 and 2.
        TriObject* obj = zyscene::TriMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 3}});
        // Face 1 moves to group 2, and face 0 keeps its own group.
        obj->GetMesh().faces[1].setSmGroup(2);
        INode* quad = scene.Node("Quad", obj);
        quad->SetMtl(engineMaterial("Flat"));
        exportMesh(quad);
        ASSERT_EQ(root->renderNodes().size(), 1u) << errors();
        EXPECT_EQ(renderNode(0)->vertices().count(), vertices) << "mode " << mode;
    }
}

// A vertex's one normal serves every face of its smoothing group; a face
// without group takes its own face normal at the same vertex.
TEST_F(MeshExport, UngroupedFaceTakesItsFaceNormalBesideTheVertexNormal)
{
    // A fan around vertex 0: face 0 in the plane z = 0, faces 1 and 2 in x = 0.
    TriObject* obj = zyscene::TriMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, -1, 0}},
                                      {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}});
    Mesh& mesh = obj->GetMesh();
    // Faces 0 and 2 share group 1, and face 1 has no group.
    for (const auto [face, group] : {std::pair{0, 1u}, std::pair{1, 0u}, std::pair{2, 1u}})
        mesh.faces[face].setSmGroup(group);
    INode* fan = scene.Node("Fan", obj);
    fan->SetMtl(engineMaterial("Flat"));
    exportMesh(fan);
    ASSERT_EQ(root->renderNodes().size(), 1u) << errors();
    const RenderNode& node = *renderNode(0);
    // Faces 0 and 2 meet at vertex 0 at right angles: the mean of +z and +x.
    const float s = 1 / std::sqrt(2.f);
    // Face 1 has no group, so it gets its own face normal (1, 0, 0) instead of the vertex normal
    // shared by faces 0 and 2.
    const Point3 expected[3] = {{s, 0, s}, {1, 0, 0}, {s, 0, s}};
    const std::vector<uint32_t>& idx = node.indices().values();
    ASSERT_EQ(idx.size(), 9u);
    for (int f = 0; f < 3; ++f) // the first index of each face is its vertex 0
        EXPECT_TRUE(normal(node, idx[size_t(f) * 3]).Equals(expected[f], 1e-6f)) << "face " << f;
}

TEST_F(MeshExport, MirroredNodeReversesTriangles)
{
    INode* box = scene.Node("Mirror", zyscene::BoxMesh(Point3(1, 2, 3)));
    // The x scale of -1 makes the node mirroring, and the z scale of 2 makes the scale
    // non-uniform. The winding check then needs the inverse transpose.
    scene.Place(box, Point3(1, 2, 3), Quat(), ScaleValue(Point3(-1, 1, 2)));
    box->SetMtl(engineMaterial("Cube"));
    exportMesh(box);
    ASSERT_EQ(root->renderNodes().size(), 1u) << errors();
    Mesh& mesh = static_cast<TriObject*>(box->GetObjectRef())->GetMesh();
    expectFacesMatch(*renderNode(0), mesh, true);
    expectOutwardWinding(*renderNode(0), box);
}

TEST_F(MeshExport, TwoSidedMaterialAddsBackFaces)
{
    // With normals, back faces need vertices of their own with negated normals. Without normals,
    // they reuse the front vertices.
    for (bool normals : {true, false}) {
        SetUp();
        TestMaterialAttrib* attribute = nullptr;
        StdMat2* material = engineMaterial("TwoSided", &attribute);
        material->SetTwoSided(TRUE);
        attribute->desc.normals = normals;
        INode* box = scene.Box("Box01", Point3(2, 2, 2));
        box->SetMtl(material);
        exportMesh(box);
        ASSERT_EQ(root->renderNodes().size(), 1u) << errors();
        const RenderNode& node = *renderNode(0);
        const uint32_t front = normals ? 24 : 8;
        const std::vector<uint32_t>& idx = node.indices().values();
        // 12 front triangles and 12 back triangles, 3 indices each: 72.
        ASSERT_EQ(idx.size(), 72u);
        EXPECT_EQ(node.vertices().count(), normals ? 2 * front : front);
        for (size_t t = 0; t < 36; t += 3) {
            const uint32_t offset = normals ? front : 0;
            // Back triangle t repeats front triangle t with its last two corners swapped. It reads
            // the copied vertices, which start at `front`, when normals are present.
            EXPECT_EQ(idx[36 + t], idx[t] + offset);
            EXPECT_EQ(idx[36 + t + 1], idx[t + 2] + offset);
            EXPECT_EQ(idx[36 + t + 2], idx[t + 1] + offset);
        }
        if (normals)
            for (uint32_t v = 0; v < front; ++v) {
                EXPECT_TRUE(position(node, v + front).Equals(position(node, v), 0.0f));
                EXPECT_TRUE(normal(node, v + front).Equals(-normal(node, v), 0.0f));
            }
    }
}

TEST_F(MeshExport, MultiMaterialSplitsFacesBySubMaterialAndSkipsEmptySlots)
{
    struct Case {
        int subs;
        int emptySlot;
        std::vector<int> sidesPerNode; // box sides (material ids) in each node, in order
    };
    // Two subs: sides whose id modulo 2 is 0, that is 0, 2 and 4, go to Sub0. Three subs with slot
    // 1 empty: sides 0 and 3 go to Sub0, sides 1 and 4 are dropped, and sides 2 and 5 go to Sub2.
    for (const Case& c : {Case{2, -1, {0, 2, 4}}, Case{3, 1, {0, 3}}}) {
        SetUp();
        std::vector<Mtl*> subs;
        for (int i = 0; i < c.subs; ++i)
            subs.push_back(i == c.emptySlot ? nullptr : engineMaterial("Sub" + std::to_string(i)));
        INode* box = scene.Box("Box01");
        box->SetMtl(scene.MultiMaterial("Multi", subs));
        exportMesh(box);
        ASSERT_EQ(root->renderNodes().size(), 2u) << errors();
        EXPECT_EQ(renderNode(0)->material()->name(), "Sub0");
        EXPECT_EQ(renderNode(1)->material()->name(), c.emptySlot == 1 ? "Sub2" : "Sub1");
        // Sides (two faces each) whose id modulo the count selects the first node.
        EXPECT_EQ(renderNode(0)->primitiveCount(), 2 * c.sidesPerNode.size());
        // The second node gets the remaining faces, less the 4 faces of the empty slot: 12 - 6 = 6
        // in the first case, 12 - 4 - 4 = 4 in the second.
        EXPECT_EQ(renderNode(1)->primitiveCount(), 12 - 2 * c.sidesPerNode.size() - (c.emptySlot >= 0 ? 4 : 0));
        Mesh& mesh = static_cast<TriObject*>(box->GetObjectRef())->GetMesh();
        const std::vector<uint32_t>& idx = renderNode(0)->indices().values();
        for (size_t s = 0; s < c.sidesPerNode.size(); ++s)
            for (int face = 0; face < 2; ++face)
                for (int k = 0; k < 3; ++k) {
                    // The box mesh holds its two faces per side in side order, so side s owns
                    // faces 2s and 2s + 1.
                    const int f = c.sidesPerNode[s] * 2 + face;
                    EXPECT_TRUE(position(*renderNode(0), idx[(s * 2 + face) * 3 + k])
                                    .Equals(mesh.getVert(int(mesh.faces[f].v[k])), 0.0f));
                }
    }
}

TEST_F(MeshExport, MeshWithoutMaterialOrWithoutAttributeExportsNothingSilently)
{
    INode* bare = scene.Box("Bare");
    INode* plain = scene.Box("Plain");
    plain->SetMtl(scene.StandardMaterial("NoAttribute"));
    exportMesh(bare);
    exportMesh(plain);
    // A node without a material, or with one that lacks the attribute, is skipped without a node
    // and without a message.
    EXPECT_EQ(root->renderNodes().size(), 0u);
    EXPECT_TRUE(zyexp::errorList().empty()) << errors();
}

class TexturedMesh : public MeshExport {
protected:
    // A unit quad in the XY plane; map channel 1 holds uv = (x, y) (or
    // (-x, y) when flipU).
    INode* quad(bool flipU = false)
    {
        TriObject* obj = zyscene::TriMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 3}});
        const float s = flipU ? -1.0f : 1.0f;
        // Map faces match geometry faces one to one. A negative s runs u the other way, which the
        // tangent test relies on.
        zyscene::SetMapChannel(obj, 1, {{0, 0, 0}, {s, 0, 0}, {s, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 3}});
        return scene.Node("Quad", obj);
    }

    // A material whose attribute takes `slot` from the standard map slot
    // `mapSlot` holding a bitmap on map channel `channel`.
    StdMat2* texturedMaterial(const std::string& slot, int mapSlot, int channel, BitmapTex** bitmap = nullptr)
    {
        TestMaterialAttrib* attribute = nullptr;
        StdMat2* material = engineMaterial("Textured", &attribute);
        BitmapTex* map = zyscene::SceneBuilder::Bitmap("maps/Wood.PNG", channel);
        material->SetSubTexmap(mapSlot, map);
        material->EnableMap(mapSlot, TRUE);
        // Same wiring as the material tests: the attribute entry names the host slot read back
        // from the material.
        attribute->desc.textures.push_back({slot, ToUTF8(material->GetSubTexmapSlotName(mapSlot)), 0, ""});
        if (bitmap)
            *bitmap = map;
        return material;
    }
};

TEST_F(TexturedMesh, TextureCoordinatesAreMovedByTheTextureMatrix)
{
    BitmapTex* map = nullptr;
    INode* node = quad();
    node->SetMtl(texturedMaterial("Diffuse", ID_DI, 1, &map));
    // Offset, scale and angle together build the host UV transform, which every exported
    // coordinate must have gone through.
    map->GetUVGen()->SetUOffs(0.25f, 0);
    map->GetUVGen()->SetVScl(2.0f, 0);
    map->GetUVGen()->SetAng(0.5f, 0);
    exportMesh(node);
    ASSERT_EQ(root->renderNodes().size(), 1u) << errors();
    const RenderNode& out = *renderNode(0);
    EXPECT_EQ(out.material()->texture(model::TextureDiffuse).name(), "wood");
    const uint32_t uvAt = out.material()->vertexFormat().offset(model::ChannelTexCoord0);
    Matrix3 uvTm;
    map->GetUVTransform(uvTm);
    Mesh& mesh = static_cast<TriObject*>(node->GetObjectRef())->GetMesh();
    const std::vector<uint32_t>& idx = out.indices().values();
    for (int f = 0; f < 2; ++f)
        for (int k = 0; k < 3; ++k) {
            // Host map vertex of face f, corner k, times the UV transform.
            const Point3 expected = mesh.Map(1).tv[mesh.Map(1).tf[f].t[k]] * uvTm;
            const float* uv = out.vertices().vertex(idx[size_t(f) * 3 + k], out.stride()) + uvAt;
            EXPECT_NEAR(uv[0], expected.x, 1e-6);
            EXPECT_NEAR(uv[1], expected.y, 1e-6);
        }
}

// The corners of a random host mesh, read straight into their distinct rows
// and welded, give the weld of the same corners written out one row per corner
// (the weld the brute-force search checks): same vertices, same indices. The
// mesh crowds its positions, normals and coordinates so that copies, near
// copies within the tolerance, seams and smoothing-group splits are common.
TEST_F(TexturedMesh, RandomMeshesWeldLikeTheirCornerRows)
{
    // A fixed seed keeps the random meshes reproducible.
    std::mt19937 rng(20261213);
    std::uniform_real_distribution<float> value(-2.0f, 2.0f);
    std::uniform_int_distribution<int> prototype(0, 39), jitter(0, 7), group(0, 3), vertex(0, 299), uvVertex(0, 199);
    // Drawing from only 40 prototypes makes exact copies common. One value in eight is nudged by
    // 0.6e-5 in x, a near copy the weld tolerance still merges.
    auto crowded = [&](const std::vector<Point3>& prototypes, size_t count) {
        std::vector<Point3> out;
        for (size_t i = 0; i < count; ++i) {
            Point3 p = prototypes[size_t(prototype(rng))];
            p.x += jitter(rng) == 0 ? 0.6e-5f : 0.0f; // one in eight moved, still within the tolerance
            out.push_back(p);
        }
        return out;
    };
    std::vector<Point3> shapes(40), directions(40), coordinates(40);
    for (size_t i = 0; i < 40; ++i) {
        shapes[i] = Point3(value(rng), value(rng), value(rng));
        // z lies in [3, 7], so no normal has zero length, and dividing by its length below is
        // always defined.
        directions[i] = Point3(value(rng), value(rng), value(rng) + 5.0f);
        coordinates[i] = Point3(value(rng), value(rng), 0.0f);
    }
    StdMat2* material = texturedMaterial("Diffuse", ID_DI, 1);
    const zy::Ref<model::PropertiesSet> m = keeper.getMaterial(material, 0, "model::RenderNode", nullptr);
    ASSERT_TRUE(m) << errors();
    const std::vector<int>& channels = keeper.mapChannels(m.get());
    ASSERT_EQ(channels, std::vector<int>{1});

    for (int round = 0; round < 4; ++round) {
        // The four rounds cover every pairing of group comparison with mirroring.
        const bool compareGroups = round % 2 == 1, mirrored = round >= 2;
        zyscene::Triangles faces(2000), uvFaces(2000);
        for (size_t f = 0; f < faces.size(); ++f) {
            faces[f] = {vertex(rng), vertex(rng), vertex(rng)};
            // A vertex keeps its own coordinate, but on seams (one corner in eight).
            for (int k = 0; k < 3; ++k)
                uvFaces[f][size_t(k)] = jitter(rng) == 0 ? uvVertex(rng) : faces[f][size_t(k)] % 200;
        }
        TriObject* obj = zyscene::TriMesh(crowded(shapes, 300), faces);
        zyscene::SetMapChannel(obj, 1, crowded(coordinates, 200), uvFaces);
        Mesh& mesh = obj->GetMesh();
        const std::vector<Point3> normals = crowded(directions, 300);
        for (int v = 0; v < mesh.getNumVerts(); ++v)
            mesh.setNormal(v, normals[size_t(v)]);
        for (int f = 0; f < mesh.getNumFaces(); ++f)
            mesh.faces[f].setSmGroup(DWORD(1) << group(rng));
        // The expected rows read normals back from the mesh after this, so the export and the
        // reference see the same values.
        mesh.buildNormals();
        INode* node = scene.Node("Random", obj);

        zyexp::RenderMeshOptions options;
        options.compareSmoothingGroups = compareGroups;
        // The export path: gather each corner into its distinct rows, then weld them.
        zyexp::DistinctCorners distinct = zyexp::gatherCorners({node, &mesh, mirrored}, {}, *m, channels, options);
        const zyexp::CornerRows welded = zyexp::weldDistinctCorners(distinct);

        zyexp::CornerRows expected;
        expected.hasNormals = true;
        expected.texCount = 1;
        for (int f = 0; f < mesh.getNumFaces(); ++f) {
            for (int k = 0; k < 3; ++k) {
                // The reference visits corners in the order the kCornerFaceVertex table gives.
                const int corner = zyexp::kCornerFaceVertex[k];
                const DWORD v = mesh.faces[f].v[corner];
                const Point3 p = mesh.getVert(int(v));
                const Point3 n = mesh.getRVertPtr(int(v))->rn.getNormal();
                const Point3 unit = n / Length(n);
                const Point3 uv = mesh.Map(1).tv[mesh.Map(1).tf[f].t[corner]];
                // Each row holds 9 floats: position, smoothing-group bits stored as raw float bits
                // (0 when groups are not compared), unit normal and uv.
                const float groupBits = std::bit_cast<float>(compareGroups ? uint32_t(mesh.faces[f].smGroup) : 0u);
                expected.rows.insert(expected.rows.end(), {p.x, p.y, p.z, groupBits, unit.x, unit.y, unit.z, uv.x, uv.y});
            }
            // Appends indices for the three rows just added, starting at `count` and reversed when
            // mirrored.
            zyexp::appendCornerTriangle(expected.indices, expected.count, mirrored);
            expected.count += 3;
        }
        // Welding one row per corner gives the reference result that the distinct-corner path must
        // match exactly.
        zyexp::weldCorners(expected);
        SCOPED_TRACE(round);
        EXPECT_EQ(welded.count, expected.count);
        EXPECT_EQ(welded.indices, expected.indices);
        EXPECT_EQ(welded.rows, expected.rows);
        // Welding must have cut the corners below 1.5 per face. Otherwise there were too few
        // copies for the comparison to mean anything.
        EXPECT_LT(expected.count, uint32_t(mesh.getNumFaces()) * 3 / 2) << "too few copies to test anything";
    }
}

TEST_F(TexturedMesh, MissingMapChannelIsReportedOncePerFaceAndFilledWithZeros)
{
    INode* node = quad();
    node->SetMtl(texturedMaterial("Diffuse", ID_DI, 3));
    exportMesh(node);
    // The quad's two faces each report the missing channel once: two messages.
    ASSERT_EQ(zyexp::errorList().size(), 2u);
    for (const std::string& message : zyexp::errorList())
        EXPECT_TRUE(isMessage(message, "No UVW coordinates found in Max map channnel 3 when exporting Quad. You may "
                                       "want to add an UVW Map to this channel!"))
            << message;
    ASSERT_EQ(root->renderNodes().size(), 1u);
    const RenderNode& out = *renderNode(0);
    const uint32_t uvAt = out.material()->vertexFormat().offset(model::ChannelTexCoord0);
    for (uint32_t v = 0; v < out.vertices().count(); ++v) {
        // With the channel missing, every texture coordinate is written as 0.
        EXPECT_EQ(out.vertices().vertex(v, out.stride())[uvAt], 0.0f);
        EXPECT_EQ(out.vertices().vertex(v, out.stride())[uvAt + 1], 0.0f);
    }
}

TEST_F(TexturedMesh, NormalMapGivesTangentsAlongUAndBinormalsAlongV)
{
    for (bool flipU : {false, true}) {
        SetUp();
        INode* node = quad(flipU);
        node->SetMtl(texturedMaterial("NormalMap", ID_BU, 1));
        exportMesh(node);
        ASSERT_EQ(root->renderNodes().size(), 1u) << errors();
        const RenderNode& out = *renderNode(0);
        const model::VertexFormat& format = out.material()->vertexFormat();
        ASSERT_EQ(format.count(model::ChannelTangent), 3);
        ASSERT_EQ(format.count(model::ChannelBinormal), 3);
        for (uint32_t v = 0; v < out.vertices().count(); ++v) {
            const float* vertex = out.vertices().vertex(v, out.stride());
            const float* t = vertex + format.offset(model::ChannelTangent);
            const float* b = vertex + format.offset(model::ChannelBinormal);
            // The tangent follows +u, so flipping u turns it to -x.
            EXPECT_NEAR(t[0], flipU ? -1.0f : 1.0f, 1e-6);
            EXPECT_NEAR(t[1], 0.0f, 1e-6);
            // The binormal follows +v whichever way u runs.
            EXPECT_NEAR(b[1], 1.0f, 1e-6);
        }
    }
}

TEST(TangentSpace, DegenerateTextureCoordinatesFallBackToAPerpendicularTangent)
{
    // A single triangle whose corners share one uv point, so the texture gives no tangent
    // direction. The third normal, (0.6, 0, 0.8), is tilted.
    const std::vector<float> positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const std::vector<float> normals = {0, 0, 1, 0, 0, 1, 0.6f, 0, 0.8f};
    const std::vector<float> uvs(6, 0.5f); // every corner at one point of the texture
    const std::vector<uint32_t> triangles = {0, 1, 2};
    std::vector<float> tangents(9), binormals(9);
    zyexp::computeTangentSpace({&positions, 3, &normals, &uvs, &triangles}, 3, tangents, binormals);
    // N = z: N × z is zero, so N × y = (-1, 0, 0); the binormal N × T = (0, -1, 0).
    EXPECT_EQ(std::vector<float>(tangents.begin(), tangents.begin() + 3), (std::vector<float>{-1, 0, 0}));
    EXPECT_EQ(std::vector<float>(binormals.begin(), binormals.begin() + 3), (std::vector<float>{0, -1, 0}));
    for (int v = 0; v < 3; ++v) {
        const float* n = &normals[size_t(v) * 3];
        const float* t = &tangents[size_t(v) * 3];
        const float* b = &binormals[size_t(v) * 3];
        // For every corner, including the tilted one, the fallback tangent is perpendicular to the
        // normal, and both vectors have unit length.
        EXPECT_NEAR(n[0] * t[0] + n[1] * t[1] + n[2] * t[2], 0.0f, 1e-6);
        EXPECT_NEAR(std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]), 1.0f, 1e-6);
        EXPECT_NEAR(std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]), 1.0f, 1e-6);
    }
}

TEST_F(MeshExport, ReservedVersionPropertyAndUnknownFlagsAreReported)
{
    INode* box = scene.Box("Box01");
    box->SetMtl(engineMaterial("Cube"));
    lu::NodeRecord withVersion = record();
    // The record carries the reserved __VERSION__ property. The next export adds kConnector, a
    // flag this export refuses.
    withVersion.properties.push_back(zy::makeRef<model::Property<unsigned int>>("__VERSION__", 3u));
    exportMesh(box, withVersion);
    exportMesh(box, record(lu::kRenderable | lu::kConnector));
    ASSERT_EQ(zyexp::errorList().size(), 2u);
    EXPECT_TRUE(isMessage(zyexp::errorList()[0], "__VERSION__ property is official property, don't use it. Node: Box01."))
        << errors();
    EXPECT_TRUE(isMessage(zyexp::errorList()[1],
                          "Unknown flag in node Box01. Expected 'renderable' or/and 'collision_shell'."))
        << errors();
    // Each call reports its own problem and builds nothing.
    EXPECT_EQ(root->renderNodes().size(), 0u);
}

TEST_F(MeshExport, RecordPropertiesAndDamageArgumentGoToTheRenderNode)
{
    INode* box = scene.Box("Box01");
    scene.Place(box, Point3(5, 0, 0));
    box->SetMtl(engineMaterial("Cube"));
    lu::NodeRecord r = record();
    r.properties.push_back(zy::makeRef<model::Property<float>>("speed", 2.0f));
    r.damageArgument = 7;
    exportMesh(box, r);
    ASSERT_EQ(root->renderNodes().size(), 1u) << errors();
    // The damage argument becomes the argument of the node's first part.
    EXPECT_EQ(renderNode(0)->partArgument(0), 7);
    ASSERT_EQ(renderNode(0)->properties().size(), 1u);
    EXPECT_EQ(renderNode(0)->properties()[0]->name(), "speed");
}

} // namespace
} // namespace zytest

namespace zytest {
namespace {

// Bone weights that name their mesh vertex: weights (0.75, 0.25), bones
// (v, v + 1, 2, 3).
struct VertexNamingWeights : zyexp::VertexWeights {
    void weights(int v, float w[4], uint8_t bones[4]) const override
    {
        // Weights and bones depend only on the mesh vertex, so the check can tell which vertex
        // each exported corner came from.
        w[0] = 0.75f;
        w[1] = 0.25f;
        bones[0] = uint8_t(v);
        bones[1] = uint8_t(v + 1);
        bones[2] = 2;
        bones[3] = 3;
    }
};

TEST_F(MeshExport, SkinnedMeshCarriesWeightsAndPackedBonesInAMaterialOfItsOwn)
{
    StdMat2* material = engineMaterial("Skin");
    INode* box = scene.Box("Body");
    Mesh& mesh = static_cast<TriObject*>(box->GetObjectRef())->GetMesh();
    const VertexNamingWeights weights;
    zyexp::RenderMeshOptions options;
    options.weights = &weights;
    zyexp::RenderMesh out;
    // Builds the render mesh directly with per-vertex weights, for a "model::SkinNode".
    ASSERT_TRUE(zyexp::createRenderMesh(keeper, {box, &mesh, false}, material, {}, options, "model::SkinNode", out));
    const zy::Ref<model::PropertiesSet> shared = keeper.getMaterial(material, 0, "model::SkinNode", box);
    // Weights give the mesh a material of its own. The keeper's shared material for the same host
    // material has no weight channel.
    EXPECT_NE(out.material, shared);
    EXPECT_EQ(shared->vertexFormat().count(model::ChannelWeights), 0);
    const model::VertexFormat& f = out.material->vertexFormat();
    ASSERT_EQ(f.count(model::ChannelWeights), 4);
    const uint32_t stride = f.stride();
    const std::vector<uint32_t>& idx = out.indices.values();
    for (int face = 0; face < mesh.getNumFaces(); ++face)
        for (int k = 0; k < 3; ++k) {
            const float* v = out.vertices.vertex(idx[size_t(face) * 3 + k], stride);
            const uint32_t meshVertex = mesh.faces[face].v[k];
            // Float slot 3 holds the four bone indices packed one byte each, lowest first. Vertex
            // 5 gives 5 | 6<<8 | 2<<16 | 3<<24 = 0x03020605.
            EXPECT_EQ(std::bit_cast<uint32_t>(v[3]), meshVertex | (meshVertex + 1) << 8 | 2u << 16 | 3u << 24);
            EXPECT_EQ(v[f.offset(model::ChannelWeights)], 0.75f);
            EXPECT_EQ(v[f.offset(model::ChannelWeights) + 1], 0.25f);
            EXPECT_EQ(v[f.offset(model::ChannelWeights) + 2], 0.0f);
        }
}

TEST_F(MeshExport, SmoothingGroupsAreKeptPerVertexAndInvertedOnBackFaces)
{
    StdMat2* material = engineMaterial("TwoSided");
    material->SetTwoSided(TRUE);
    INode* box = scene.Box("Box01");
    Mesh& mesh = static_cast<TriObject*>(box->GetObjectRef())->GetMesh();
    zyexp::RenderMeshOptions options;
    options.compareSmoothingGroups = true;
    options.keepSmoothingGroups = true;
    zyexp::RenderMesh out;
    ASSERT_TRUE(zyexp::createRenderMesh(keeper, {box, &mesh, false}, material, {}, options, "model::RenderNode", out));
    // 24 front vertices plus 24 back copies for the two-sided material.
    ASSERT_EQ(out.vertices.count(), 48u);
    ASSERT_EQ(out.smoothingGroups.size(), 48u);
    const std::vector<uint32_t>& idx = out.indices.values();
    for (int face = 0; face < mesh.getNumFaces(); ++face)
        for (int k = 0; k < 3; ++k) {
            const uint32_t v = idx[size_t(face) * 3 + k];
            EXPECT_EQ(out.smoothingGroups[v], uint32_t(mesh.faces[face].smGroup));
            // The back copy v + 24 stores the bitwise complement of the face's group bits, keeping
            // front and back apart.
            EXPECT_EQ(out.smoothingGroups[v + 24], ~uint32_t(mesh.faces[face].smGroup));
        }
}

} // namespace
} // namespace zytest
