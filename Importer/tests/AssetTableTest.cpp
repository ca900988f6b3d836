// Real assets that no one here wrote (Debian's assimp-testmodels), one of each
// kind the importer must carry: import -> export through the exporter plug-in
// -> `zym check`; node names and triangle counts as Assimp reports them; and
// world space: every exported vertex lies where the host shows a vertex of the
// imported scene, and the other way round. For assets without animation the
// exported model also lies where the asset itself puts its vertices (the
// importer's axis turn and the exporter's axis swap cancel).
#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <map>

#include "ImportTestSupport.h"

namespace zyimport_test {
namespace {

using P3 = std::array<double, 3>;
using M4 = std::array<double, 16>; // row vectors, translation in 12 ... 14

M4 Multiply(const M4& a, const M4& b) {
    M4 r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k) r[i * 4 + j] += a[i * 4 + k] * b[k * 4 + j];
    return r;
}
P3 Apply(const M4& m, const P3& p) {
    return {p[0] * m[0] + p[1] * m[4] + p[2] * m[8] + m[12], p[0] * m[1] + p[1] * m[5] + p[2] * m[9] + m[13],
            p[0] * m[2] + p[1] * m[6] + p[2] * m[10] + m[14]};
}
// A standard quaternion's rotation for row vectors.
M4 Rotation(const zym::Quatd& q) {
    const double x = q[0], y = q[1], z = q[2], w = q[3];
    return {1 - 2 * (y * y + z * z), 2 * (x * y + z * w),     2 * (x * z - y * w),     0,
            2 * (x * y - z * w),     1 - 2 * (x * x + z * z), 2 * (y * z + x * w),     0,
            2 * (x * z + y * w),     2 * (y * z - x * w),     1 - 2 * (x * x + y * y), 0,
            0,                       0,                       0,                       1};
}
M4 Diagonal(const zym::Vec3d& s) { return {s[0], 0, 0, 0, 0, s[1], 0, 0, 0, 0, s[2], 0, 0, 0, 0, 1}; }
M4 Conjugated(const zym::Quatd& q, const zym::Vec3d& s) {
    return Multiply(Multiply(Rotation(q), Diagonal(s)), Rotation({-q[0], -q[1], -q[2], q[3]}));
}

// A tree node's local matrix with every argument at 0: the first key of each
// track (key times are never negative), tracks acting in order, the base last.
M4 LocalAtRest(const zym::TreeNode& n) {
    const int kind = int(n.kind);
    if (kind < 0 || kind > 4) return n.matrix;
    const zym::ArgAnimation& a = n.animation;
    zym::Vec3d t = a.position;
    for (const auto& track : a.positionTracks)
        if (!track.keys.empty())
            for (int i = 0; i < 3; ++i) t[i] += track.keys.front().second[i];
    M4 r = Rotation({0, 0, 0, 1});
    for (const auto& track : a.rotationTracks)
        if (!track.keys.empty()) r = Multiply(r, Rotation(track.keys.front().second));
    r = Multiply(r, Rotation(a.rotation));
    M4 s = Rotation({0, 0, 0, 1});
    for (const auto& track : a.scaleTracks) {
        const zym::Quatd o = track.orientationKeys.empty() ? zym::Quatd{0, 0, 0, 1} : track.orientationKeys.front().second;
        const zym::Vec3d k = track.scaleKeys.empty() ? zym::Vec3d{1, 1, 1} : track.scaleKeys.front().second;
        s = Multiply(s, Conjugated(o, k));
    }
    s = Multiply(s, Conjugated(a.scaleOrientation, a.scale));
    M4 translate = Rotation({0, 0, 0, 1});
    translate[12] = t[0], translate[13] = t[1], translate[14] = t[2];
    return Multiply(Multiply(Multiply(s, r), translate), n.matrix);
}

M4 WorldAtRest(const zym::Description& d, std::int32_t index) {
    M4 world = Rotation({0, 0, 0, 1});
    for (std::int32_t i = index; i >= 0; i = d.nodes[size_t(i)].parent) world = Multiply(world, LocalAtRest(d.nodes[size_t(i)]));
    return world;
}

// Every rendered vertex in model space (skinned geometry is stored there).
std::vector<P3> ExportedPoints(const zym::Description& d) {
    std::vector<P3> points;
    for (const zym::RenderItem& item : d.renderNodes) {
        const std::uint32_t stride = item.vertices.components;
        auto at = [&](std::uint32_t index) {
            const float* p = &item.vertices.values[size_t(index) * stride];
            return P3{p[0], p[1], p[2]};
        };
        if (item.kind == zym::Kind::SkinNode) {
            for (std::uint32_t index : item.indices.values) points.push_back(at(index));
            continue;
        }
        std::uint32_t begin = 0;
        for (const zym::Part& part : item.parts) {
            const M4 world = WorldAtRest(d, std::int32_t(part.control.index));
            for (std::uint32_t i = begin; i < part.end; ++i) points.push_back(Apply(world, at(item.indices.values[i])));
            begin = part.end;
        }
    }
    return points;
}

// Host to model axes, as the exporter turns them at model scale 1: (x, y, z) -> (x, z, -y).
P3 ToModel(const Point3& p) { return {p.x, p.z, -p.y}; }

struct HostScene {
    std::multiset<std::string> names;
    std::vector<P3> points;        // every mesh vertex in model space
    std::size_t faces = 0;
    // As the exporter writes them (faces of two-sided materials twice): every
    // face at most, and at least those that keep a clear area whatever the
    // frame (the exporter drops triangles that collapse, in the frame it stores
    // them in).
    std::size_t triangles = 0;
    std::size_t solidTriangles = 0;
};

bool TwoSided(Mtl* m, int matId) {
    if (m && m->NumSubMtls() > 0) m = m->GetSubMtl(matId % m->NumSubMtls());
    return m && m->ClassID() == DMTL_CLASS_ID && static_cast<StdMat*>(m)->GetTwoSided();
}

double Distance(const P3& a, const P3& b) { return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]); }

// A triangle that is no sliver: each height above a thousandth of its longest side and above 1e-3.
bool Solid(const std::array<P3, 3>& c) {
    const double a = Distance(c[0], c[1]), b = Distance(c[1], c[2]), d = Distance(c[2], c[0]);
    const double s = (a + b + d) / 2, area = std::sqrt(std::max(0.0, s * (s - a) * (s - b) * (s - d)));
    const double longest = std::max({a, b, d});
    return longest > 0 && 2 * area / longest > std::max(1e-3, 1e-3 * longest);
}

HostScene ReadHost() {
    HostScene s;
    std::vector<INode*> stack{host().GetRootNode()};
    while (!stack.empty()) {
        INode* node = stack.back();
        stack.pop_back();
        for (int i = 0; i < node->NumberOfChildren(); ++i) stack.push_back(node->GetChildNode(i));
        if (node->IsRootNode()) continue;
        MSTR props;
        node->GetUserPropBuffer(props);
        if (ToUTF8(props).find("bounding_box") != std::string::npos) continue; // the helper the importer adds
        s.names.insert(ToUTF8(node->GetName()));
        Object* obj = node->EvalWorldState(0).obj;
        if (!obj || obj->ClassID() != TRIOBJ_CLASS_ID) continue;
        const Mesh& mesh = static_cast<TriObject*>(obj)->GetMesh();
        const Matrix3 tm = node->GetObjectTM(0);
        for (int v = 0; v < mesh.getNumVerts(); ++v) s.points.push_back(ToModel(mesh.getVert(v) * tm));
        s.faces += std::size_t(mesh.getNumFaces());
        for (int f = 0; f < mesh.getNumFaces(); ++f) {
            const int copies = TwoSided(node->GetMtl(), mesh.faces[f].getMatID()) ? 2 : 1;
            s.triangles += copies;
            std::array<P3, 3> c;
            for (int k = 0; k < 3; ++k) c[k] = ToModel(mesh.getVert(int(mesh.faces[f].v[k])) * tm);
            s.solidTriangles += Solid(c) ? copies : 0;
        }
    }
    return s;
}

struct AssetScene {
    std::multiset<std::string> names;
    std::vector<P3> points; // every mesh vertex in the asset's world space
    std::size_t triangles = 0;
    bool animated = false;
};

AssetScene ReadAsset(const std::string& file) {
    Assimp::Importer importer;
    importer.SetPropertyBool(AI_CONFIG_IMPORT_COLLADA_USE_COLLADA_NAMES, true); // as the importer names nodes
    const aiScene* scene = importer.ReadFile(file, aiProcess_Triangulate | aiProcess_SortByPType);
    EXPECT_TRUE(scene) << importer.GetErrorString();
    AssetScene a;
    if (!scene) return a;
    a.animated = scene->mNumAnimations > 0;
    std::vector<std::pair<const aiNode*, aiMatrix4x4>> stack{{scene->mRootNode, aiMatrix4x4()}};
    while (!stack.empty()) {
        auto [node, parent] = stack.back();
        stack.pop_back();
        const aiMatrix4x4 world = parent * node->mTransformation;
        a.names.insert(std::string(node->mName.C_Str(), node->mName.length));
        for (unsigned i = 0; i < node->mNumChildren; ++i) stack.emplace_back(node->mChildren[i], world);
        for (unsigned i = 0; i < node->mNumMeshes; ++i) {
            const aiMesh* mesh = scene->mMeshes[node->mMeshes[i]];
            if (!(mesh->mPrimitiveTypes & aiPrimitiveType_TRIANGLE)) continue;
            for (unsigned f = 0; f < mesh->mNumFaces; ++f) a.triangles += mesh->mFaces[f].mNumIndices == 3;
            for (unsigned v = 0; v < mesh->mNumVertices; ++v) {
                const aiVector3D p = world * mesh->mVertices[v];
                a.points.push_back({p.x, p.y, p.z});
            }
        }
    }
    return a;
}

double Extent(const std::vector<P3>& points) {
    double e = 1;
    for (const P3& p : points) e = std::max({e, std::fabs(p[0]), std::fabs(p[1]), std::fabs(p[2])});
    return e;
}

// Every point of `points` is near one of `reference`; reports the first few that are not.
void ExpectWithin(const std::vector<P3>& points, const std::vector<P3>& reference, double tolerance, const char* what) {
    PointSet set(tolerance);
    for (const P3& p : reference) set.add(p);
    int misses = 0;
    for (const P3& p : points)
        if (!set.near(p) && ++misses <= 3) ADD_FAILURE() << what << ": (" << p[0] << ", " << p[1] << ", " << p[2] << ")";
    EXPECT_EQ(misses, 0) << what << ": " << misses << " of " << points.size() << " points";
}

struct AssetCase {
    const char* label;
    const char* file; // under the test models folder
};

class AssetTableTest : public ImportTest, public ::testing::WithParamInterface<AssetCase> {};

TEST_P(AssetTableTest, ImportsExportsAndKeepsWorldSpace) {
    const std::string file = kModels + "/" + GetParam().file;
    if (!std::filesystem::exists(file))
        GTEST_SKIP() << file << " is missing: install Debian's assimp-testmodels (scripts/install-deps.sh) to run this test";
    const AssetScene asset = ReadAsset(file);

    zyimport::ImportReport report;
    ASSERT_NO_THROW(report = zyimport::ImportAsset(file, {}, host()));
    const HostScene scene = ReadHost();
    EXPECT_EQ(scene.names, asset.names);
    EXPECT_EQ(scene.faces, asset.triangles);
    for (const std::string& w : report.warnings) EXPECT_EQ(w.find("catalogue"), std::string::npos) << w;

    const std::string out = path("asset.zym");
    const std::string errors = exportTo(out);
    ASSERT_EQ(errors, "");
    const zym::Description d = readChecked(out);
    std::size_t triangles = 0;
    for (const zym::RenderItem& item : d.renderNodes) triangles += item.indices.values.size() / 3;
    EXPECT_LE(triangles, scene.triangles);
    EXPECT_GE(triangles, scene.solidTriangles);

    const std::vector<P3> exported = ExportedPoints(d);
    const double tolerance = 1e-4 * Extent(scene.points);
    ExpectWithin(exported, scene.points, tolerance, "exported vertex the host does not show");
    ExpectWithin(scene.points, exported, tolerance, "host vertex missing from the export");
    if (!asset.animated) ExpectWithin(exported, asset.points, tolerance, "exported vertex off the asset's own");
}

INSTANTIATE_TEST_SUITE_P(
    TestModels, AssetTableTest,
    ::testing::Values(AssetCase{"static glTF", "glTF2/BoxTextured-glTF/BoxTextured.gltf"},
                      AssetCase{"static binary glTF with a hierarchy", "glTF2/2CylinderEngine-glTF-Binary/2CylinderEngine.glb"},
                      AssetCase{"textured OBJ", "OBJ/spider.obj"},
                      AssetCase{"skinned animated glTF", "glTF2/simple_skin/simple_skin.gltf"},
                      AssetCase{"skinned animated FBX", "FBX/huesitos.fbx"},
                      AssetCase{"skinned animated FBX with five weights a vertex", "FBX/animation_with_skeleton.fbx"},
                      AssetCase{"Collada with a hierarchy of instances", "Collada/teapot_instancenodes.DAE"},
                      AssetCase{"Collada with lights and a camera", "Collada/duck.dae"},
                      AssetCase{"Collada counting UV sets from 1, with vertex colours", "Collada/kwxport_test_vcolors.dae"},
                      AssetCase{"3DS", "3DS/fels.3ds"}),
    [](const ::testing::TestParamInfo<AssetCase>& info) {
        std::string name;
        for (char c : std::string(info.param.label)) name += std::isalnum((unsigned char)c) ? c : '_';
        return name;
    });

} // namespace
} // namespace zyimport_test
