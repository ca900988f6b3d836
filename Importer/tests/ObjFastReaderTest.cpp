// The fast OBJ reader against Assimp's: a plain OBJ file imported from disk
// (the fast path) builds the same host scene as the same bytes imported from
// memory (Assimp's reader); files that are not plain are declined.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <assimp/Importer.hpp>

#include "mem/MemInterface.h"
#include "zyimport/Import.h"
#include "zyimport/ObjFastReader.h"
#include "zyimport/PlainObjParser.h"

namespace {

std::string WriteObj(const std::string& name, const std::string& text) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() / ("zyimport-objfast-" + name + ".obj");
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
}

// A grid of n x n quads as triangles with a normal and a texture coordinate on
// every vertex; the normals and coordinates are listed in reverse order, so
// their indices differ from the positions'.
std::string Grid(int n) {
    std::ostringstream s;
    const int count = (n + 1) * (n + 1);
    for (int y = 0; y <= n; ++y)
        for (int x = 0; x <= n; ++x) s << "v " << x * 0.25 << ' ' << y * 0.5 << ' ' << std::sin(x + 2.0 * y) << '\n';
    for (int i = count - 1; i >= 0; --i) s << "vt " << (i % (n + 1)) / double(n) << ' ' << (i / (n + 1)) / double(n) << '\n';
    for (int i = count - 1; i >= 0; --i) s << "vn 0 " << std::cos(double(i)) << " 1\n";
    auto corner = [&](int v) { return std::to_string(v + 1) + '/' + std::to_string(count - v) + '/' + std::to_string(count - v); };
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const int a = y * (n + 1) + x, b = a + 1, c = a + n + 2, d = a + n + 1;
            s << "f " << corner(a) << ' ' << corner(b) << ' ' << corner(c) << '\n';
            s << "f " << corner(a) << ' ' << corner(c) << ' ' << corner(d) << '\n';
        }
    return s.str();
}

bool Near(float a, float b) { return std::fabs(a - b) <= 1e-6f * std::max(1.0f, std::fabs(a)); }

// What the import puts in one node, flattened: name, child count, material
// name, and its mesh (vertices, faces with groups and material ids, specified
// normals, map channels) as numbers.
struct NodeShot {
    std::string name;
    int children = 0;
    std::string material;
    std::vector<float> floats; // positions, normals, map vertices
    std::vector<uint32_t> words; // face vertices, groups, ids, normal flags, map faces
};

NodeShot Shoot(INode* node) {
    NodeShot s;
    s.name = ToUTF8(node->GetName());
    s.children = node->NumberOfChildren();
    s.material = node->GetMtl() ? ToUTF8(node->GetMtl()->GetName()) : "";
    auto* obj = dynamic_cast<TriObject*>(node->GetObjectRef());
    if (!obj) return s;
    Mesh& m = obj->GetMesh();
    s.words.insert(s.words.end(), {uint32_t(m.getNumVerts()), uint32_t(m.getNumFaces()), uint32_t(m.getNumMaps())});
    for (int v = 0; v < m.getNumVerts(); ++v) {
        const Point3& p = m.getVert(v);
        s.floats.insert(s.floats.end(), {p.x, p.y, p.z});
        RVertex* r = m.getRVertPtr(v);
        s.words.push_back(r->HasSpecifiedNormal());
        if (r->HasSpecifiedNormal()) s.floats.insert(s.floats.end(), {r->rn.getNormal().x, r->rn.getNormal().y, r->rn.getNormal().z});
    }
    for (int f = 0; f < m.getNumFaces(); ++f)
        s.words.insert(s.words.end(), {m.faces[f].v[0], m.faces[f].v[1], m.faces[f].v[2], m.faces[f].smGroup,
                                       uint32_t(m.faces[f].getMatID())});
    for (int c = 1; c < m.getNumMaps(); ++c) {
        s.words.push_back(uint32_t(m.getNumMapVerts(c)));
        for (int t = 0; t < m.getNumMapVerts(c); ++t)
            s.floats.insert(s.floats.end(), {m.mapVerts(c)[t].x, m.mapVerts(c)[t].y, m.mapVerts(c)[t].z});
        for (int f = 0; f < m.getNumFaces(); ++f)
            s.words.insert(s.words.end(), {m.mapFaces(c)[f].t[0], m.mapFaces(c)[f].t[1], m.mapFaces(c)[f].t[2]});
    }
    return s;
}

// The host scene under the scene root, parents before children.
std::vector<NodeShot> Scene(MemInterface& host) {
    std::vector<NodeShot> out;
    std::vector<INode*> stack{host.GetRootNode()};
    while (!stack.empty()) {
        INode* node = stack.back();
        stack.pop_back();
        out.push_back(Shoot(node));
        for (int i = node->NumberOfChildren(); i-- > 0;) stack.push_back(node->GetChildNode(i));
    }
    return out;
}

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Both readers on the file: the scene the fast path builds and the one Assimp's
// builds from the same bytes. The asset's root is named after the file on disk
// and after Assimp's stand-in name in memory: it is compared apart.
void ExpectSameScene(const std::string& path) {
    MemInterface& host = TheMemInterface();
    zyimport::ImportAsset(path, {}, host);
    std::vector<NodeShot> fast = Scene(host);
    const std::string bytes = Read(path);
    zyimport::ImportAssetFromMemory(bytes.data(), bytes.size(), "obj", "memory.obj", {}, host);
    std::vector<NodeShot> assimp = Scene(host);
    host.ResetScene();

    ASSERT_EQ(fast.size(), assimp.size());
    ASSERT_GE(fast.size(), 2u);
    EXPECT_EQ(fast[1].name, std::filesystem::path(path).filename().string());
    fast[1].name = assimp[1].name;
    for (size_t i = 0; i < fast.size(); ++i) {
        SCOPED_TRACE(fast[i].name);
        EXPECT_EQ(fast[i].name, assimp[i].name);
        EXPECT_EQ(fast[i].children, assimp[i].children);
        EXPECT_EQ(fast[i].material, assimp[i].material);
        ASSERT_EQ(fast[i].words, assimp[i].words);
        ASSERT_EQ(fast[i].floats.size(), assimp[i].floats.size());
        for (size_t k = 0; k < fast[i].floats.size(); ++k)
            ASSERT_TRUE(Near(fast[i].floats[k], assimp[i].floats[k])) << "value " << k;
    }
}

TEST(ObjFastReader, PlainFilesBuildTheSameSceneAsAssimp) {
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"grid", Grid(6)},
        {"crlf", std::regex_replace(Grid(2), std::regex("\n"), "\r\n")},
        {"positions", "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3\nf 1 3 4\n"},
        {"named", "o K\u00fchlerStein\nv 0 0 0\nv 2 0 0\nv 0 3 0\nv 2 3 1\nvn 0 0 1\nvn 0 1 0\n"
                  "f 1//1 2//1 3//1\nf 2//2 4//2 3//2\n"},
        // Two position lines with the same values: one vertex, as Assimp joins them.
        {"copies", "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 0 0\nv 1 1 0\nf 1 2 3\nf 4 5 3\n"},
        {"relative", "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nf -3/-3 -2/-2 -1/-1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = WriteObj(c.name, c.text);
        ASSERT_NE(zyimport::ReadPlainObj(path), nullptr) << "the case is meant to take the fast path";
        ExpectSameScene(path);
    }
}

// The material a plain file gets is Assimp's default one, property for property.
TEST(ObjFastReader, DefaultMaterialIsAssimps) {
    static const char kText[] = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    Assimp::Importer assimp;
    const aiScene* theirs = assimp.ReadFileFromMemory(kText, sizeof kText - 1, 0, "obj");
    const std::unique_ptr<zyimport::PlainObjScene> ours = zyimport::ReadPlainObj(WriteObj("material", kText));
    ASSERT_TRUE(theirs && ours);
    ASSERT_EQ(ours->Scene().mNumMaterials, theirs->mNumMaterials);
    const aiMaterial& a = *ours->Scene().mMaterials[0];
    const aiMaterial& b = *theirs->mMaterials[0];
    ASSERT_EQ(a.mNumProperties, b.mNumProperties);
    for (unsigned i = 0; i < a.mNumProperties; ++i) {
        const aiMaterialProperty& p = *a.mProperties[i];
        const aiMaterialProperty& q = *b.mProperties[i];
        SCOPED_TRACE(q.mKey.C_Str());
        EXPECT_EQ(std::string(p.mKey.C_Str()), std::string(q.mKey.C_Str()));
        EXPECT_EQ(p.mSemantic, q.mSemantic);
        EXPECT_EQ(p.mIndex, q.mIndex);
        EXPECT_EQ(p.mType, q.mType);
        EXPECT_EQ(std::string(p.mData, p.mDataLength), std::string(q.mData, q.mDataLength));
    }
}

// Assimp's own test models that are plain (when Debian's assimp-testmodels is installed).
TEST(ObjFastReader, PlainTestModelsBuildTheSameSceneAsAssimp) {
    const std::filesystem::path dir = "/usr/share/assimp/models/OBJ";
    if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << dir << " is missing (apt-get install assimp-testmodels)";
    int plain = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".obj" || !zyimport::ReadPlainObj(entry.path().string())) continue;
        SCOPED_TRACE(entry.path().string());
        ++plain;
        ExpectSameScene(entry.path().string());
    }
    EXPECT_GT(plain, 0) << "no plain model found: the comparison ran on nothing";
}

TEST(ObjFastReader, FilesThatAreNotPlainAreLeftToAssimp) {
    const struct {
        const char* name;
        const char* text;
    } cases[] = {
        {"quad", "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4\n"},
        {"groups", "v 0 0 0\nv 1 0 0\nv 0 1 0\ng a\nf 1 2 3\ng b\nf 3 2 1\n"},
        {"material", "mtllib zyimport-objfast-material.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl red\nf 1 2 3\n"},
        {"mixed normals", "v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nf 1//1 2//1 3\n"},
        {"line", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\nl 1 2\n"},
        {"point", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n  p 1\n"},
        {"name after faces", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\no late\nf 3 2 1\n"},
        {"later vertex", "f 1 2 3\nv 0 0 0\nv 1 0 0\nv 0 1 0\n"},
        {"bad index", "v 0 0 0\nv 1 0 0\nf 1 2 7\n"},
        {"empty", ""},
        // Assimp keeps the first word of a name; a library named after the faces.
        {"spaced name", "o two words\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"},
        {"late library", "g a\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl red\nf 1 2 3\nmtllib zyimport-objfast-material.mtl\n"},
        // Lines ended by a carriage return alone are lines all the same.
        {"line after return", "v 0 0 0\rv 1 0 0\rv 0 1 0\rf 1 2 3\rl 1 2\r"},
    };
    std::ofstream(std::filesystem::temp_directory_path() / "zyimport-objfast-material.mtl") << "newmtl red\nKd 1 0 0\n";
    for (const auto& c : cases)
        EXPECT_EQ(zyimport::ReadPlainObj(WriteObj(c.name, c.text)), nullptr) << c.name;
}

// A large file is read in two parts at once; where the text is cut must not
// change the mesh, nor whether the file is plain: every cut of every case
// against the text read in one part.
TEST(ObjFastReader, CuttingTheTextAnywhereChangesNothing) {
    const struct {
        const char* name;
        std::string text;
        bool plain;
    } cases[] = {
        {"grid", Grid(3), true},
        {"crlf", std::regex_replace(Grid(1), std::regex("\n"), "\r\n"), true},
        {"returns only", std::regex_replace(Grid(1), std::regex("\n"), "\r"), true},
        // Elements and faces interleaved, indices counted back across the cut.
        {"relative", "o part\nv 0 0 0\nv 1 0 0\nvt 0 0\nv 0 1 0\nvt 1 0\nvt 0 1\nf -3/-3 -2/-2 -1/-1\n"
                     "v 1 1 0\nvt 1 1\nf -3/-3 -1/-1 -2/-2\nf 1/1 4/4 2/2\n", true},
        {"normals", "v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nvn 0 1 0\nf 1//1 2//2 3//1\nf 3//2 2//2 1//1\n", true},
        // tinyobjloader reads no vertex from a bare "v": counted otherwise by
        // the survey, so the text is read again in one part.
        {"bare v", "v\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\nf -1 -2 -3\n", true},
        {"name after faces", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\no late\nf 3 2 1\n", false},
        {"two names", "o a\nv 0 0 0\nv 1 0 0\nv 0 1 0\ng b\nf 3 2 1\n", false},
        {"mixed coordinates", "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nf 1/1 2/1 3/1\nf 1 2 3\n", false},
        {"index past the cut", "v 0 0 0\nv 1 0 0\nf 1 2 3\nv 0 1 0\n", false},
        {"point late", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\np 1\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<zyimport::PlainObjMesh> whole = zyimport::ParsePlainObj(c.text, c.text.size());
        ASSERT_EQ(whole.has_value(), c.plain);
        for (size_t cut = 0; cut < c.text.size(); ++cut) {
            const std::optional<zyimport::PlainObjMesh> parts = zyimport::ParsePlainObj(c.text, cut);
            ASSERT_EQ(parts.has_value(), whole.has_value()) << "cut at " << cut;
            if (whole) {
                ASSERT_TRUE(parts->SameAs(*whole)) << "cut at " << cut;
            }
        }
    }
}

} // namespace
