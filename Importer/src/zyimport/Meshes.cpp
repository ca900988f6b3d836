// Meshes: the asset meshes of one node become the node's one host mesh
// (positions, triangles, specified normals, every UV set as a map channel,
// material ids into a multi/sub-object material when the meshes use several
// materials), then its Skin modifier when the meshes have bones.
#include <algorithm>
#include <cmath>
#include <map>

#include "mem/Factories.h"
#include "scene/SceneBuilder.h"
#include "zy/ExtException.h"
#include "zyimport/Axes.h"
#include "zyimport/BuildContext.h"
#include "zyimport/Skins.h"

namespace zyimport {

namespace {

bool FiniteVector(const aiVector3D& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The node's triangle meshes; meshes of points or lines are reported and left out.
std::vector<const aiMesh*> TriangleMeshes(BuildContext& ctx, const aiNode& node) {
    std::vector<const aiMesh*> meshes;
    for (unsigned i = 0; i < node.mNumMeshes; ++i) {
        const aiMesh* mesh = ctx.scene.mMeshes[node.mMeshes[i]];
        if (!(mesh->mPrimitiveTypes & aiPrimitiveType_TRIANGLE)) {
            ctx.Warn(Str(node.mName), "mesh \"" + Str(mesh->mName) + "\" holds only points or lines, which are not imported");
            continue;
        }
        if (mesh->mNumAnimMeshes > 0)
            ctx.Warn(Str(node.mName), "the morph targets of mesh \"" + Str(mesh->mName) + "\" are not imported");
        if (mesh->HasVertexColors(0))
            ctx.Warn(Str(node.mName), "the vertex colours of mesh \"" + Str(mesh->mName) + "\" are not imported");
        meshes.push_back(mesh);
    }
    return meshes;
}

// The material of a node whose meshes use these asset materials (in order of
// first use): the material itself, or a multi/sub-object material of them shared
// by every node with the same list.
Mtl* NodeMaterial(BuildContext& ctx, const std::vector<unsigned>& used, const std::string& nodeName,
                  std::map<std::vector<unsigned>, Mtl*>& multis) {
    if (used.size() == 1) return used[0] < ctx.materials.size() ? ctx.materials[used[0]] : nullptr;
    if (Mtl*& m = multis[used]) return m;
    std::vector<Mtl*> subs;
    for (unsigned i : used) subs.push_back(i < ctx.materials.size() ? ctx.materials[i] : nullptr);
    Mtl* multi = zyscene::SceneBuilder(ctx.host).MultiMaterial(nodeName, subs);
    multis[used] = multi;
    return multi;
}

void BuildNodeMesh(BuildContext& ctx, const aiNode& source, INode* node, std::map<std::vector<unsigned>, Mtl*>& multis) {
    const std::string name = Str(source.mName);
    const std::vector<const aiMesh*> meshes = TriangleMeshes(ctx, source);
    if (meshes.empty()) return;

    std::size_t numVerts = 0, numFaces = 0;
    unsigned numChannels = 0;
    std::vector<unsigned> used; // asset materials in order of first use
    for (const aiMesh* m : meshes) {
        numVerts += m->mNumVertices;
        for (unsigned f = 0; f < m->mNumFaces; ++f) numFaces += m->mFaces[f].mNumIndices == 3;
        numChannels = std::max(numChannels, m->GetNumUVChannels());
        if (std::find(used.begin(), used.end(), m->mMaterialIndex) == used.end()) used.push_back(m->mMaterialIndex);
    }
    if (numVerts > std::size_t(INT32_MAX) || numFaces > std::size_t(INT32_MAX))
        ZY_THROWF("%s: node \"%s\" has more vertices or faces than a mesh can hold", ctx.file.c_str(), name.c_str());

    TriObject* obj = CreateNewTriObject();
    node->SetObjectRef(obj);
    Mesh& mesh = obj->GetMesh();
    mesh.setNumVerts(int(numVerts));
    mesh.setNumFaces(int(numFaces));
    if (numChannels > 0) {
        mesh.setNumMaps(int(std::min(numChannels + 1, unsigned(MAX_MESHMAPS))));
        for (unsigned c = 0; c < numChannels && c + 1 < unsigned(MAX_MESHMAPS); ++c) {
            mesh.setMapSupport(int(c + 1));
            mesh.setNumMapVerts(int(c + 1), int(numVerts));
            mesh.setNumMapFaces(int(c + 1), int(numFaces));
        }
        if (numChannels + 1 > unsigned(MAX_MESHMAPS))
            ctx.Warn(name, "UV sets after the first " + std::to_string(MAX_MESHMAPS - 1) + " are not imported");
    }

    std::vector<SkinPart> skinParts;
    int vertBase = 0, face = 0;
    for (const aiMesh* m : meshes) {
        const int matId = int(std::find(used.begin(), used.end(), m->mMaterialIndex) - used.begin());
        for (unsigned v = 0; v < m->mNumVertices; ++v) {
            if (!FiniteVector(m->mVertices[v]))
                ZY_THROWF("%s: mesh \"%s\" vertex %u is not finite", ctx.file.c_str(), m->mName.C_Str(), v);
            mesh.setVert(vertBase + int(v), HostPoint(m->mVertices[v]));
        }
        for (unsigned f = 0; f < m->mNumFaces; ++f) {
            const aiFace& af = m->mFaces[f];
            if (af.mNumIndices != 3) continue;
            Face& hf = mesh.faces[face];
            hf.setVerts(vertBase + int(af.mIndices[0]), vertBase + int(af.mIndices[1]), vertBase + int(af.mIndices[2]));
            // Every face smooth: where the asset splits vertices (its hard edges),
            // the faces share no vertex and so no normal.
            hf.setSmGroup(1);
            hf.setMatID(matId);
            for (unsigned c = 1; c < unsigned(mesh.getNumMaps()); ++c)
                mesh.mapFaces(int(c))[face].setTVerts(hf.v[0], hf.v[1], hf.v[2]);
            ++face;
        }
        for (unsigned c = 1; c < unsigned(mesh.getNumMaps()); ++c) {
            if (!m->HasTextureCoords(c - 1)) continue;
            UVVert* tv = mesh.mapVerts(int(c));
            for (unsigned v = 0; v < m->mNumVertices; ++v) {
                const aiVector3D& uv = m->mTextureCoords[c - 1][v];
                tv[vertBase + int(v)] = FiniteVector(uv) ? Point3(uv.x, uv.y, uv.z) : Point3(0, 0, 0);
            }
        }
        if (m->HasNormals())
            for (unsigned v = 0; v < m->mNumVertices; ++v) {
                const aiVector3D& n = m->mNormals[v];
                if (FiniteVector(n) && n.SquareLength() > 1e-12f) mesh.setNormal(vertBase + int(v), Normalize(HostPoint(n)));
            }
        if (m->HasBones()) skinParts.push_back({m, vertBase});
        vertBase += int(m->mNumVertices);
    }
    mesh.buildNormals();
    node->SetMtl(NodeMaterial(ctx, used, name, multis));
    if (!skinParts.empty()) AddSkin(ctx, node, name, skinParts);
}

// A bitmap must read a UV set its meshes have (the exporter refuses a missing
// one). Some readers count a material's UV sets from 1 where the meshes count
// from 0 (Assimp's Collada reader): a bitmap naming a set beyond those of every
// mesh using it takes the last set the meshes share, with a warning.
void FitTextureChannels(BuildContext& ctx) {
    std::map<Mtl*, int> channels; // material -> the fewest map channels of a mesh using it
    for (const auto& [source, node] : ctx.nodes) {
        Object* obj = node->GetObjectRef();
        while (obj && obj->SuperClassID() == GEN_DERIVOB_CLASS_ID) obj = static_cast<IDerivedObject*>(obj)->GetObjRef();
        Mtl* m = node->GetMtl();
        if (!obj || obj->ClassID() != TRIOBJ_CLASS_ID || !m) continue;
        const int count = std::max(0, static_cast<TriObject*>(obj)->GetMesh().getNumMaps() - 1);
        std::vector<Mtl*> used{m};
        for (int i = 0; i < m->NumSubMtls(); ++i) used.push_back(m->GetSubMtl(i));
        for (Mtl* u : used)
            if (u) channels[u] = channels.count(u) ? std::min(channels[u], count) : count;
    }
    for (const auto& [m, count] : channels) {
        if (count == 0) continue;
        for (int slot = 0; slot < m->NumSubTexmaps(); ++slot) {
            Texmap* map = m->GetSubTexmap(slot);
            if (!map || map->ClassID() != BMTEX_CLASS_ID || map->GetMapChannel() <= count) continue;
            ctx.Warn(ToUTF8(m->GetName()), "its " + ToUTF8(m->GetSubTexmapSlotName(slot)) + " texture reads map channel " +
                                               std::to_string(map->GetMapChannel()) + ", which its meshes lack; it "
                                               "reads map channel " + std::to_string(count));
            static_cast<BitmapTex*>(map)->GetUVGen()->SetMapChannel(count);
        }
    }
}

} // namespace

void BuildMeshes(BuildContext& ctx) {
    std::map<std::vector<unsigned>, Mtl*> multis;
    for (const auto& [source, node] : ctx.nodes)
        if (source->mNumMeshes > 0) BuildNodeMesh(ctx, *source, node, multis);
    FitTextureChannels(ctx);
}

} // namespace zyimport
