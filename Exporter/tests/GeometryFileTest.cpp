// Everything the geometry export builds, written to a ZYM file, passes the
// file checker, and writing it twice gives the same bytes.
#include <fstream>
#include <iterator>
#include <optional>

#include "GeometryFixture.h"
#include "utils/RootBoxes.h"
#include "zym/Checker.h"

namespace zytest {
namespace {

class GeometryFile : public GeometryFixture {
protected:
    // Writes the root under the test binary directory, then reads the whole file back so that two
    // saves can be compared byte for byte.
    std::vector<uint8_t> save(const std::string& name)
    {
        const std::string path = std::string(ZY_TEST_BINARY_DIR) + "/" + name;
        root->save(path, 10);
        std::ifstream in(path, std::ios::binary);
        // The empty braces are a default end iterator, so reading runs to the end of the stream.
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(GeometryFile, ExportedGeometryPassesTheFileCheck)
{
    TestMaterialAttrib* a = nullptr;
    StdMat2* material = engineMaterial("Hull", &a);
    material->SetTwoSided(TRUE);
    material->SetSubTexmap(ID_BU, zyscene::SceneBuilder::Bitmap("maps/hull_n.dds", 1));
    material->EnableMap(ID_BU, TRUE);
    // The entry pairs the attribute slot "NormalMap" with the host "Bump" slot, where the normal
    // bitmap was just placed.
    a->desc.textures.push_back({"NormalMap", "Bump", 0, ""});
    a->desc.defaults = "gloss=0.5\r\ntint=vec3(1, 1, 1)\r\n";

    INode* box = scene.Box("Hull01", Point3(2, 3, 1));
    // The -1 x scale makes the box a mirroring node.
    scene.Place(box, Point3(1, 2, 3), Quat(), ScaleValue(Point3(-1, 1, 1)));
    TriObject* tri = static_cast<TriObject*>(box->GetObjectRef());
    std::vector<Point3> uvs;
    zyscene::Triangles tfaces;
    // Each of the box's 12 faces gets three texture vertices of its own. The third corner's u
    // alternates 0 and 1 with the face's parity.
    for (int f = 0; f < 12; ++f) {
        uvs.insert(uvs.end(), {Point3(0, 0, 0), Point3(1, 0, 0), Point3(float(f % 2), 1, 0)});
        tfaces.push_back({3 * f, 3 * f + 1, 3 * f + 2});
    }
    zyscene::SetMapChannel(tri, 1, uvs, tfaces);
    box->SetMtl(material);
    model::Node* boxNode = nodeTransform(box);
    zyexp::exportGeometry(ctx, box, boxNode, box->EvalWorldState(0).obj,
                          record(lu::kRenderable | lu::kCollisionShell));

    INode* rail = scene.Shape("Rail", {{{0, 0, 0}, {2, 0, 0}, {2, 1, 0}}}, false);
    zyexp::exportCollisionSegments(ctx, rail, nodeTransform(rail), rail->EvalWorldState(0).obj,
                                   record(lu::kCollisionLine));
    INode* wire = scene.Shape("Wire", {{{0, 0, 0}, {0, 0, 4}}}, false);
    wire->SetMtl(engineMaterial("Line"));
    zyexp::exportShapeLines(ctx, wire, nodeTransform(wire), wire->EvalWorldState(0).obj, record());

    // The three exports must together yield two render nodes and two shell nodes, with no export
    // error.
    ASSERT_TRUE(zyexp::errorList().empty()) << errors();
    ASSERT_EQ(root->renderNodes().size(), 2u);
    ASSERT_EQ(root->shellNodes().size(), 2u);
    EXPECT_TRUE(model::settleRootBoxes(*root, std::nullopt).empty());

    const std::vector<uint8_t> bytes = save("geometry.zym");
    ASSERT_FALSE(bytes.empty());
    // Each problem the checker reports becomes a failure that carries its byte offset.
    for (const zym::Problem& problem : zym::checkFile(bytes))
        ADD_FAILURE() << "offset " << problem.offset << ": " << problem.message;
    // A second save under another name must give identical bytes.
    EXPECT_EQ(save("geometry-again.zym"), bytes);
}

} // namespace
} // namespace zytest
