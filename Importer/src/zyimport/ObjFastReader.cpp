#include "zyimport/ObjFastReader.h"

#include <assimp/material.h>
#include <tiny_obj_loader.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <vector>

namespace zyimport {

namespace {

// A corner's position, normal and texture coordinate (zero where the file has none).
constexpr uint32_t kRowFloats = 8;
constexpr uint32_t kNone = UINT32_MAX;

// Identical corners joined: the distinct rows in the order of their first
// corner, and the row of every corner.
class JoinedCorners {
public:
    // A closed mesh has about a sixth as many vertices as corners: the table
    // starts at twice that, so it rarely grows (each growth rehashes every row).
    explicit JoinedCorners(size_t expectedCorners) {
        size_t slots = size_t(1) << 12;
        while (slots < expectedCorners / 3 && slots < (size_t(1) << 30)) slots *= 2;
        table_.assign(slots, kNone);
        rowOf.reserve(expectedCorners);
        rows.reserve(expectedCorners / 4 * kRowFloats);
    }

    uint32_t Add(const float* row) {
        if ((Count() + 1) * 2 > table_.size()) Grow();
        const size_t mask = table_.size() - 1;
        for (size_t slot = Hash(row) & mask;; slot = (slot + 1) & mask) {
            const uint32_t r = table_[slot];
            if (r == kNone) {
                table_[slot] = uint32_t(Count());
                rows.resize(rows.size() + kRowFloats);
                std::memcpy(rows.data() + rows.size() - kRowFloats, row, kRowFloats * sizeof(float));
                return table_[slot];
            }
            if (std::memcmp(rows.data() + size_t(r) * kRowFloats, row, kRowFloats * sizeof(float)) == 0) return r;
        }
    }

    size_t Count() const { return rows.size() / kRowFloats; }

    std::vector<float> rows;
    std::vector<uint32_t> rowOf;

private:
    static size_t Hash(const float* row) {
        uint64_t h = 0x9E3779B97F4A7C15ull;
        for (uint32_t k = 0; k < kRowFloats; ++k) h = (h ^ std::bit_cast<uint32_t>(row[k])) * 0x100000001B3ull;
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdull;
        h ^= h >> 33;
        return size_t(h);
    }

    void Grow() {
        table_.assign(table_.size() * 2, kNone);
        const size_t mask = table_.size() - 1;
        for (uint32_t r = 0; r < Count(); ++r) {
            size_t slot = Hash(rows.data() + size_t(r) * kRowFloats) & mask;
            while (table_[slot] != kNone) slot = (slot + 1) & mask;
            table_[slot] = r;
        }
    }

    std::vector<uint32_t> table_;
};

// True when every statement of the file is one a plain file may hold:
// vertices, texture coordinates, normals, faces, one object or group name,
// smoothing groups and comments. tinyobjloader passes over some others in
// silence (lines, points, a material library it is not asked to read) where
// Assimp makes something of them.
bool OnlyPlainStatements(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    constexpr size_t kChunk = size_t(1) << 20;
    std::string buffer;
    std::string pending; // the start of a line cut by the chunk's end
    bool plain = true;
    auto check = [](std::string_view line) {
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string_view::npos || line[start] == '#' || line[start] == '\r') return true;
        const size_t end = line.find_first_of(" \t\r", start);
        const std::string_view token = line.substr(start, end == std::string_view::npos ? end : end - start);
        return token == "v" || token == "vt" || token == "vn" || token == "f" || token == "o" || token == "g" ||
               token == "s";
    };
    buffer.resize(kChunk);
    while (plain) {
        const size_t n = std::fread(buffer.data(), 1, kChunk, file);
        if (n == 0) break;
        std::string_view text(buffer.data(), n);
        for (size_t eol; plain && (eol = text.find('\n')) != std::string_view::npos; text.remove_prefix(eol + 1)) {
            if (pending.empty()) {
                plain = check(text.substr(0, eol));
            } else {
                pending.append(text.substr(0, eol));
                plain = check(pending);
                pending.clear();
            }
        }
        // Only a line's first token matters: a few bytes of the cut line do.
        if (pending.size() < 64) pending.append(text.substr(0, 64));
    }
    if (plain && !pending.empty()) plain = check(pending);
    std::fclose(file);
    return plain;
}

// The file as tinyobjloader's callbacks hand it over: the corners joined as
// they come, and whether the file stays plain.
struct Reading {
    // Reserving only claims address space: pages are taken as they are written.
    explicit Reading(size_t expectedCorners) : joined(expectedCorners) {
        positions.reserve(expectedCorners * 3 / 4);
        normals.reserve(expectedCorners * 3 / 4);
        texCoords.reserve(expectedCorners / 2);
    }

    std::vector<float> positions, normals, texCoords;
    JoinedCorners joined;
    // The normal, coordinate and row of the last corner of each position.
    struct LastCorner {
        uint32_t normal = 0, texCoord = 0, row = kNone;
    };
    std::vector<LastCorner> lastOf;
    std::string name;
    int names = 0;      // object and group statements
    int normalsOn = -1; // every corner with a normal (1) or none (0); -1 before the first face
    int texCoordsOn = -1;
    bool plain = true;

    // A one-based index, or a negative one counted back from the last element
    // read; false when it names no element read so far.
    static bool Resolve(int raw, size_t count, size_t& out) {
        if (raw > 0 && size_t(raw) <= count) {
            out = size_t(raw) - 1;
            return true;
        }
        if (raw < 0 && size_t(-int64_t(raw)) <= count) {
            out = count - size_t(-int64_t(raw));
            return true;
        }
        return false;
    }

    void Face(const tinyobj::index_t* corners, int count) {
        if (count != 3) plain = false;
        for (int k = 0; k < count && plain; ++k) {
            const tinyobj::index_t& i = corners[k];
            const int hasNormal = i.normal_index != 0, hasUv = i.texcoord_index != 0;
            if (normalsOn < 0) normalsOn = hasNormal;
            if (texCoordsOn < 0) texCoordsOn = hasUv;
            size_t v = 0, n = 0, t = 0;
            if (hasNormal != normalsOn || hasUv != texCoordsOn || !Resolve(i.vertex_index, positions.size() / 3, v) ||
                (hasNormal && !Resolve(i.normal_index, normals.size() / 3, n)) ||
                (hasUv && !Resolve(i.texcoord_index, texCoords.size() / 2, t))) {
                plain = false;
                return;
            }
            // A position mostly comes with the same normal and coordinate
            // each time: the row of its last corner is reused without hashing.
            if (lastOf.size() <= v) lastOf.resize(std::max(positions.size() / 3, v + 1), LastCorner{});
            LastCorner& last = lastOf[v];
            if (last.row != kNone && last.normal == n && last.texCoord == t) {
                joined.rowOf.push_back(last.row);
                continue;
            }
            float row[kRowFloats] = {};
            std::copy_n(&positions[v * 3], 3, row);
            if (hasNormal) std::copy_n(&normals[n * 3], 3, row + 3);
            if (hasUv) std::copy_n(&texCoords[t * 2], 2, row + 6);
            last = {uint32_t(n), uint32_t(t), joined.Add(row)};
            joined.rowOf.push_back(last.row);
        }
    }

    // One object or group name, before the first face.
    void Name(const char* text) {
        name = text ? text : "";
        if (++names > 1 || !joined.rowOf.empty() || name.empty() || name.find_first_of(" \t") != std::string::npos)
            plain = false;
    }
};

tinyobj::callback_t Callbacks() {
    tinyobj::callback_t cb;
    cb.vertex_cb = [](void* r, tinyobj::real_t x, tinyobj::real_t y, tinyobj::real_t z, tinyobj::real_t) {
        std::vector<float>& to = static_cast<Reading*>(r)->positions;
        to.push_back(x);
        to.push_back(y);
        to.push_back(z);
    };
    cb.normal_cb = [](void* r, tinyobj::real_t x, tinyobj::real_t y, tinyobj::real_t z) {
        std::vector<float>& to = static_cast<Reading*>(r)->normals;
        to.push_back(x);
        to.push_back(y);
        to.push_back(z);
    };
    cb.texcoord_cb = [](void* r, tinyobj::real_t u, tinyobj::real_t v, tinyobj::real_t) {
        std::vector<float>& to = static_cast<Reading*>(r)->texCoords;
        to.push_back(u);
        to.push_back(v);
    };
    cb.index_cb = [](void* r, tinyobj::index_t* corners, int count) { static_cast<Reading*>(r)->Face(corners, count); };
    cb.group_cb = [](void* r, const char** names, int count) {
        static_cast<Reading*>(r)->Name(count == 1 ? names[0] : nullptr);
    };
    cb.object_cb = [](void* r, const char* name) { static_cast<Reading*>(r)->Name(name); };
    return cb;
}

// Assimp's default material for OBJ files without materials, property for
// property (the tests hold it against Assimp's own).
aiMaterial* DefaultMaterial() {
    auto* m = new aiMaterial;
    const aiString name("DefaultMaterial");
    const int gouraud = aiShadingMode_Gouraud, illumination = 1;
    const aiColor3D black(0, 0, 0), grey(0.6f, 0.6f, 0.6f), white(1, 1, 1);
    const float zero = 0, one = 1;
    m->AddProperty(&name, AI_MATKEY_NAME);
    m->AddProperty(&gouraud, 1, AI_MATKEY_SHADING_MODEL);
    m->AddProperty(&illumination, 1, "$mat.illum", 0, 0);
    m->AddProperty(&black, 1, AI_MATKEY_COLOR_AMBIENT);
    m->AddProperty(&grey, 1, AI_MATKEY_COLOR_DIFFUSE);
    m->AddProperty(&black, 1, AI_MATKEY_COLOR_SPECULAR);
    m->AddProperty(&black, 1, AI_MATKEY_COLOR_EMISSIVE);
    m->AddProperty(&zero, 1, AI_MATKEY_SHININESS);
    m->AddProperty(&one, 1, AI_MATKEY_OPACITY);
    m->AddProperty(&white, 1, AI_MATKEY_COLOR_TRANSPARENT);
    m->AddProperty(&zero, 1, "$mat.anisotropyFactor", 0, 0);
    m->AddProperty(&one, 1, AI_MATKEY_REFRACTI);
    return m;
}

aiMesh* BuildMesh(const JoinedCorners& joined, bool normals, bool texCoords, const std::string& name) {
    auto* mesh = new aiMesh;
    mesh->mName = aiString(name);
    mesh->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
    mesh->mMaterialIndex = 0;
    const auto count = unsigned(joined.Count());
    mesh->mNumVertices = count;
    mesh->mVertices = new aiVector3D[count];
    if (normals) mesh->mNormals = new aiVector3D[count];
    if (texCoords) {
        mesh->mTextureCoords[0] = new aiVector3D[count];
        mesh->mNumUVComponents[0] = 2;
    }
    for (unsigned v = 0; v < count; ++v) {
        const float* r = joined.rows.data() + size_t(v) * kRowFloats;
        mesh->mVertices[v] = aiVector3D(r[0], r[1], r[2]);
        if (normals) mesh->mNormals[v] = aiVector3D(r[3], r[4], r[5]);
        if (texCoords) mesh->mTextureCoords[0][v] = aiVector3D(r[6], r[7], 0.0f);
    }
    const auto faces = unsigned(joined.rowOf.size() / 3);
    mesh->mNumFaces = faces;
    mesh->mFaces = new aiFace[faces];
    for (unsigned f = 0; f < faces; ++f) {
        aiFace& face = mesh->mFaces[f];
        face.mNumIndices = 3;
        face.mIndices = new unsigned[3]{joined.rowOf[size_t(f) * 3], joined.rowOf[size_t(f) * 3 + 1],
                                        joined.rowOf[size_t(f) * 3 + 2]};
    }
    return mesh;
}

} // namespace

std::unique_ptr<aiScene> ReadPlainObj(const std::string& path) {
    std::error_code error;
    const uintmax_t bytes = std::filesystem::file_size(path, error);
    if (error || !OnlyPlainStatements(path)) return nullptr;
    std::ifstream in(path, std::ios::binary);
    // A face line takes some 30 bytes: a guess that spares most regrowing.
    Reading reading(size_t(bytes / 30));
    std::string warnings, errors;
    if (!in || !tinyobj::LoadObjWithCallback(in, Callbacks(), &reading, nullptr, &warnings, &errors) ||
        !reading.plain || reading.joined.rowOf.empty() || !errors.empty() ||
        reading.joined.Count() > size_t(UINT32_MAX))
        return nullptr;
    reading.positions = {};
    reading.normals = {};
    reading.texCoords = {};
    reading.lastOf = {};

    const std::string name = reading.name.empty() ? "defaultobject" : reading.name;
    auto scene = std::make_unique<aiScene>();
    scene->mRootNode = new aiNode(std::filesystem::path(path).filename().string());
    auto* object = new aiNode(name);
    object->mParent = scene->mRootNode;
    object->mNumMeshes = 1;
    object->mMeshes = new unsigned[1]{0};
    scene->mRootNode->mNumChildren = 1;
    scene->mRootNode->mChildren = new aiNode*[1]{object};
    scene->mNumMeshes = 1;
    scene->mMeshes = new aiMesh*[1]{BuildMesh(reading.joined, reading.normalsOn == 1, reading.texCoordsOn == 1, name)};
    scene->mNumMaterials = 1;
    scene->mMaterials = new aiMaterial*[1]{DefaultMaterial()};
    return scene;
}

} // namespace zyimport
