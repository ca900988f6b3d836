/*
 * Reads a plain OBJ file into an Assimp scene without going through Assimp's own reader.
 * ReadPlainObj maps the file, hands its text to ParsePlainObj at the default cut, and passes the
 * parsed mesh to PlainObjScene. PlainObjScene builds a root node, one child node, one default
 * material and one triangle mesh. The mesh's faces point straight into the scene's indices_ vector
 * rather than owning their indices, so the destructor detaches them before the aiScene frees its
 * faces.
 */
#include "zyimport/ObjFastReader.h"

#include <assimp/material.h>

#include <filesystem>

#include "zyimport/MappedFile.h"
#include "zyimport/PlainObjParser.h"

namespace zyimport {

namespace {

// Assimp's default material for OBJ files without materials, property for
// property (the tests hold it against Assimp's own).
aiMaterial* DefaultMaterial() {
    // Returned unowned; it is owned once it sits in scene.mMaterials, which the aiScene frees with
    // the scene.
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

// Each source row holds kRowFloats (8) floats: position at 0–2, normal at 3–5, texture coordinate
// at 6–7, so vertex 2 reads floats 16 to 23. Normal and coordinate arrays are allocated only when
// the flag is set and stay null otherwise.
aiMesh* BuildMesh(const PlainObjMesh& source, const std::string& name, std::vector<uint32_t>& indices) {
    auto* mesh = new aiMesh;
    mesh->mName = aiString(name);
    mesh->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
    mesh->mMaterialIndex = 0;
    // Narrowing is within range: ParsePlainObj's Finish returns nothing once the row count reaches
    // UINT32_MAX.
    const auto count = unsigned(source.VertexCount());
    mesh->mNumVertices = count;
    mesh->mVertices = new aiVector3D[count];
    if (source.hasNormals) mesh->mNormals = new aiVector3D[count];
    if (source.hasTexCoords) {
        mesh->mTextureCoords[0] = new aiVector3D[count];
        mesh->mNumUVComponents[0] = 2;
    }
    for (unsigned v = 0; v < count; ++v) {
        const float* r = source.rows.data() + size_t(v) * PlainObjMesh::kRowFloats;
        mesh->mVertices[v] = aiVector3D(r[0], r[1], r[2]);
        if (source.hasNormals) mesh->mNormals[v] = aiVector3D(r[3], r[4], r[5]);
        if (source.hasTexCoords) mesh->mTextureCoords[0][v] = aiVector3D(r[6], r[7], 0.0f);
    }
    const auto faces = unsigned(indices.size() / 3);
    mesh->mNumFaces = faces;
    mesh->mFaces = new aiFace[faces];
    for (unsigned f = 0; f < faces; ++f) {
        mesh->mFaces[f].mNumIndices = 3;
        // No copy is made: with nine corners there are three faces, and face 1 points at
        // indices[3]. The vector must therefore neither reallocate nor be freed while the mesh
        // lives.
        mesh->mFaces[f].mIndices = indices.data() + size_t(f) * 3;
    }
    return mesh;
}

} // namespace

// indices_ is declared before scene_, so it already holds the moved corners when BuildMesh reads
// it. BuildMesh uses only mesh.rows and the flags, which the move leaves intact.
PlainObjScene::PlainObjScene(PlainObjMesh&& mesh, const std::string& fileName)
    : indices_(std::move(mesh.corners)), scene_(std::make_unique<aiScene>()) {
    // The faces point into indices_, three corners each.
    const std::string name = mesh.name.empty() ? "defaultobject" : mesh.name;
    aiScene& scene = *scene_;
    scene.mRootNode = new aiNode(fileName);
    auto* object = new aiNode(name);
    object->mParent = scene.mRootNode;
    object->mNumMeshes = 1;
    object->mMeshes = new unsigned[1]{0};
    scene.mRootNode->mNumChildren = 1;
    scene.mRootNode->mChildren = new aiNode*[1]{object};
    scene.mNumMaterials = 1;
    scene.mMaterials = new aiMaterial*[1]{DefaultMaterial()};
    scene.mNumMeshes = 1;
    scene.mMeshes = new aiMesh*[1]{BuildMesh(mesh, name, indices_)};
}

PlainObjScene::~PlainObjScene() {
    // The faces' indices belong to indices_: the faces let go of them before
    // the scene frees its faces.
    for (unsigned m = 0; m < scene_->mNumMeshes; ++m)
        for (unsigned f = 0; f < scene_->mMeshes[m]->mNumFaces; ++f) scene_->mMeshes[m]->mFaces[f].mIndices = nullptr;
}

// Returns null when the file cannot be mapped or its text is not plain.
std::unique_ptr<PlainObjScene> ReadPlainObj(const std::string& path) {
    std::optional<PlainObjMesh> mesh;
    {
        const MappedFile file(path); // let go of before the scene takes memory of its own
        if (!file.Ok()) return nullptr;
        // The parsed mesh owns its vectors, so nothing refers to the mapping once this scope ends.
        mesh = ParsePlainObj(file.Text(), DefaultPlainObjCut(file.Text().size()));
    }
    if (!mesh) return nullptr;
    return std::make_unique<PlainObjScene>(std::move(*mesh), std::filesystem::path(path).filename().string());
}

} // namespace zyimport
