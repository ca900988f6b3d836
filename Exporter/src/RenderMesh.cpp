#include "RenderMesh.h"

#include <array>
#include <bit>
#include <unordered_map>
#include <cmath>
#include <optional>

#include "MeshCreator.h"
#include "MtlKeeper.h"
#include "MtlKeeperHelpers.h"
#include "TangentSpace.h"
#include "Util.h"
#include "VertexWeights.h"
#include "utils/CellHash.h"
#include "zy/ExtException.h"
#include "zy/TaskPool.h"

namespace zyexp {
namespace {

// The pool the corner weld searches on: the one of the model passes.
constexpr const char* kSearchPool = "ZYMUTILS";

// Group bits, the four weights' bits and the packed bone bytes of a corner.
using SkinClassKey = std::array<uint32_t, 6>;

struct SkinClassHash {
    size_t operator()(const SkinClassKey& key) const noexcept
    {
        uint64_t h = 0x9E3779B97F4A7C15ull;
        for (uint32_t word : key)
            h = (h ^ word) * 0x100000001B3ull;
        return size_t(model::mixBits(h));
    }
};

using namespace model;

Point3 unitLength(const Point3& n)
{
    const float length = Length(n);
    return length > 0 ? n / length : n;
}

// The render normals of face corners, unit length: a specified normal wins; a
// vertex without normals, or a face without smoothing group, uses the face
// normal; otherwise the vertex's normal for a group it shares with the face
// (zero when none matches). A vertex's own normal (a specified one, or its
// only one for faces in a smoothing group) is the same for every face around
// it, so it is made unit length once.
class CornerNormals {
public:
    explicit CornerNormals(Mesh& mesh)
        : mesh_(mesh), own_(size_t(mesh.getNumVerts())), hasOwn_(size_t(mesh.getNumVerts()), 0)
    {
    }

    Point3 at(int face, int vertex)
    {
        const DWORD group = mesh_.faces[face].smGroup;
        RVertex* rv = mesh_.getRVertPtr(vertex);
        if (rv && (rv->HasSpecifiedNormal() || (rv->NormalCount() == 1 && group != 0))) {
            if (!hasOwn_[size_t(vertex)]) {
                own_[size_t(vertex)] = unitLength(rv->rn.getNormal());
                hasOwn_[size_t(vertex)] = 1;
            }
            return own_[size_t(vertex)];
        }
        if (!rv || rv->NormalCount() == 0 || group == 0)
            return unitLength(mesh_.getFaceNormal(face));
        for (int i = 0; i < rv->NormalCount(); ++i)
            if (rv->ern && (rv->ern[i].getSmGroup() & group))
                return unitLength(rv->ern[i].getNormal());
        return Point3(0, 0, 0);
    }

private:
    Mesh& mesh_;
    std::vector<Point3> own_;     // per vertex, where hasOwn_
    std::vector<uint8_t> hasOwn_;
};

// One texture-coordinate channel of the corners: where its (u, v) come from
// and the texture matrix that moves them.
struct UvSource {
    int mapChannel = 0;
    MeshMap* map = nullptr; // null: the mesh lacks the channel
    bool transformed = false;
    std::array<float, 16> matrix{};
};

std::vector<UvSource> uvSources(Mesh& mesh, const PropertiesSet& material, const std::vector<int>& mapChannels)
{
    std::vector<UvSource> sources(mapChannels.size());
    for (size_t j = 0; j < mapChannels.size(); ++j) {
        UvSource& s = sources[j];
        s.mapChannel = mapChannels[j];
        if (s.mapChannel < mesh.getNumMaps()) {
            MeshMap* map = mesh.MapPtr(s.mapChannel);
            if (map && map->vnum > 0 && map->fnum > 0)
                s.map = map;
        }
        // The first coordinate slot reading channel j lends its texture's
        // matrix. For the MetRoughMap coordinate slot that is the MetRoughMap
        // texture's own matrix.
        for (int k = 0; k < PropertiesSet::kCoordinateSlotCount; ++k)
            if (material.texCoordChannel(k) == int32_t(j)) {
                s.transformed = true;
                s.matrix = material.texture(PropertiesSet::textureSlotOfCoordinateSlot(k)).matrix();
                break;
            }
    }
    return sources;
}

// (u, v) of corner `corner` of face `face` from one channel; false when the
// channel has no coordinates for it.
bool readUv(const UvSource& s, int face, int corner, float* uv)
{
    if (!s.map || face >= s.map->fnum)
        return false;
    const DWORD t = s.map->tf[face].t[corner];
    if (t >= DWORD(s.map->vnum))
        return false;
    const float u = s.map->tv[t].x, v = s.map->tv[t].y;
    if (s.transformed) {
        const std::array<float, 16>& m = s.matrix;
        uv[0] = m[0] * u + m[4] * v + m[12];
        uv[1] = m[1] * u + m[5] * v + m[13];
    } else {
        uv[0] = u;
        uv[1] = v;
    }
    return true;
}

void flipSign(float& f)
{
    f = std::bit_cast<float>(std::bit_cast<uint32_t>(f) ^ 0x80000000u);
}

// Tangent and binormal streams from the texture channel a slot reads.
void fillTangentSpace(MeshCreator& streams, const PropertiesSet& material, const std::vector<uint32_t>& indices,
                      int tangentChannel, int binormalChannel, int textureSlot)
{
    const VertexFormat& format = streams.format();
    if (!format.has(tangentChannel) && !format.has(binormalChannel))
        return;
    if (format.count(ChannelNormal) != 3)
        ZY_THROWF("Material '%s' needs tangents but has no normals.", material.name().c_str());
    const uint32_t count = streams.vertexCount();
    const int channel = material.texCoordChannel(coordinateSlotOfTexture(textureSlot));
    const std::vector<float>* uv = nullptr;
    if (channel >= 0 && channel < MeshCreator::kTexCoordStreams && format.count(ChannelTexCoord0 + channel) == 2)
        uv = &streams.stream(ChannelTexCoord0 + channel);
    std::vector<float> tangents(size_t(count) * 3), binormals(size_t(count) * 3);
    TangentInput in{&streams.stream(ChannelPosition), format.count(ChannelPosition), &streams.stream(ChannelNormal),
                    uv, &indices};
    computeTangentSpace(in, count, tangents, binormals);
    for (auto [channelOut, values] : {std::pair{tangentChannel, &tangents}, std::pair{binormalChannel, &binormals}}) {
        const uint32_t components = std::min<uint32_t>(format.count(channelOut), 3);
        std::vector<float>& out = streams.stream(channelOut);
        for (uint32_t v = 0; v < count; ++v)
            for (uint32_t c = 0; c < components; ++c)
                out[size_t(v) * format.count(channelOut) + c] = (*values)[size_t(v) * 3 + c];
    }
}

} // namespace

DistinctCorners gatherCorners(const MeshSource& source, const FaceSelection& selection,
                              const PropertiesSet& material, const std::vector<int>& mapChannels,
                              const RenderMeshOptions& options)
{
    Mesh& mesh = *source.mesh;
    DistinctCorners out;
    CornerRows& classes = out.classes;
    classes.hasNormals = material.vertexFormat().has(ChannelNormal);
    classes.texCount = uint32_t(mapChannels.size());
    const uint32_t stride = classes.stride();
    const bool keepGroups = options.keepSmoothingGroups && classes.hasNormals;
    const std::vector<UvSource> uvs = uvSources(mesh, material, mapChannels);
    const std::string nodeName = source.node ? ToUTF8(source.node->GetName()) : std::string();

    uint32_t selected = 0;
    for (int f = 0; f < mesh.getNumFaces(); ++f)
        selected += selection.contains(mesh.faces[f]);
    const uint32_t count = selected * 3;
    out.cornerClass.reserve(count);
    out.indices.reserve(count);
    // Meshes share most corners among several faces: mostly about one
    // distinct row per mesh vertex, more along seams and hard edges. The
    // table starts at that guess and grows as needed; the rows get room for a
    // quarter more, so that they are seldom moved.
    const uint32_t expected = std::min(count, std::max(count / 6, uint32_t(mesh.getNumVerts())));
    DistinctRows table(out, expected, std::min(count, expected + expected / 4));

    uint32_t n = 0;
    std::vector<float> row(stride);
    std::vector<uint32_t> lastClass(size_t(mesh.getNumVerts()), DistinctCorners::kNoClass);
    std::vector<uint8_t> missing(uvs.size(), 0);
    std::optional<CornerNormals> normals;
    if (classes.hasNormals)
        normals.emplace(mesh);
    std::unordered_map<SkinClassKey, uint32_t, SkinClassHash> skinClasses;
    for (int f = 0; f < mesh.getNumFaces(); ++f) {
        const Face& face = mesh.faces[f];
        if (!selection.contains(face))
            continue;
        std::fill(missing.begin(), missing.end(), 0);
        for (int k = 0; k < 3; ++k) {
            const int corner = kCornerFaceVertex[k];
            const DWORD vertex = face.v[corner];
            if (vertex >= DWORD(mesh.getNumVerts()))
                ZY_THROWF("Face %d uses vertex %u of %d.", f, unsigned(vertex), mesh.getNumVerts());
            // Every word of the row is written below (the group slot stays 0
            // without normals or weights).
            const Point3& p = mesh.getVert(int(vertex));
            row[0] = p.x;
            row[1] = p.y;
            row[2] = p.z;
            row[3] = 0.0f;
            if (classes.hasNormals) {
                // Groups take part in the weld only when the smoothing mode is on.
                row[3] = std::bit_cast<float>(options.compareSmoothingGroups ? uint32_t(face.smGroup) : 0u);
                const Point3 normal = normals->at(f, int(vertex));
                row[4] = normal.x;
                row[5] = normal.y;
                row[6] = normal.z;
            }
            for (size_t j = 0; j < uvs.size(); ++j) {
                float* uv = row.data() + classes.texOffset() + 2 * j;
                if (!readUv(uvs[j], f, corner, uv)) {
                    uv[0] = uv[1] = 0.0f;
                    missing[j] = 1;
                }
            }
            float w[4] = {0, 0, 0, 0};
            uint32_t packedBones = 0;
            if (options.weights) {
                uint8_t b[4] = {0, 0, 0, 0};
                options.weights->weights(int(vertex), w, b);
                packedBones = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
                // The weld compares the group slot bit for bit and not the
                // weights: corners with other weights or bones get another
                // class there, so they never merge (that would move vertices).
                const SkinClassKey key{std::bit_cast<uint32_t>(row[3]), std::bit_cast<uint32_t>(w[0]),
                                       std::bit_cast<uint32_t>(w[1]),   std::bit_cast<uint32_t>(w[2]),
                                       std::bit_cast<uint32_t>(w[3]),   packedBones};
                const uint32_t id = skinClasses.emplace(key, uint32_t(skinClasses.size())).first->second;
                row[3] = std::bit_cast<float>(id);
            }
            // A mesh vertex mostly gives the same row to every face around it.
            bool added = false;
            lastClass[vertex] = table.add(n + uint32_t(k), row.data(), added, lastClass[vertex]);
            if (!added)
                continue;
            // A new class keeps the data of its first corner.
            if (keepGroups)
                classes.groups.push_back(face.smGroup);
            if (options.weights) {
                classes.weights.insert(classes.weights.end(), w, w + 4);
                classes.bones.push_back(packedBones);
            }
        }
        for (size_t j = 0; j < uvs.size(); ++j)
            if (missing[j])
                ZYEXP_MESSAGE("No UVW coordinates found in Max map channnel %d when exporting %s. You may want to "
                              "add an UVW Map to this channel!",
                              uvs[j].mapChannel, nodeName.c_str());
        appendCornerTriangle(out.indices, n, source.mirrored);
        n += 3;
    }
    return out;
}

RenderMesh packRenderMesh(CornerRows& corners, zy::Ref<PropertiesSet> material, bool keepSmoothingGroups)
{
    const VertexFormat& format = material->vertexFormat();
    MeshCreator streams(format, corners.count);
    const uint32_t stride = corners.stride();
    for (uint32_t v = 0; v < corners.count; ++v) {
        const float* row = corners.rows.data() + size_t(v) * stride;
        CornerVertex vertex;
        vertex.position = row;
        vertex.normal = corners.hasNormals ? row + corners.normalOffset() : nullptr;
        vertex.texCoords = row + corners.texOffset();
        vertex.texCount = corners.texCount;
        if (!corners.weights.empty()) {
            vertex.weights = corners.weights.data() + size_t(v) * 4;
            vertex.boneIndices = corners.bones[v];
        }
        streams.setVertex(v, vertex);
    }
    fillTangentSpace(streams, *material, corners.indices, ChannelTangent, ChannelBinormal, TextureNormalMap);
    fillTangentSpace(streams, *material, corners.indices, ChannelDamageTangent, ChannelDamageBinormal,
                     TextureDamageNormalMap);

    RenderMesh out;
    std::vector<float> packed = streams.pack();
    std::vector<uint32_t> indices = std::move(corners.indices);
    if (keepSmoothingGroups && corners.hasNormals)
        out.smoothingGroups = std::move(corners.groups);
    uint32_t count = corners.count;

    if (material->singleSided() == 0) {
        // Two-sided: back faces are the same triangles in reverse order, with
        // their own vertices (normals flipped) when the material has normals.
        const size_t triangleWords = indices.size();
        indices.reserve(triangleWords * 2);
        if (format.has(ChannelNormal)) {
            const uint32_t vertexStride = format.stride();
            const uint32_t normalAt = format.offset(ChannelNormal);
            const size_t words = packed.size();
            packed.resize(words * 2);
            std::copy_n(packed.begin(), words, packed.begin() + words);
            for (uint32_t v = count; v < 2 * count; ++v)
                for (uint32_t c = 0; c < 3 && c < format.count(ChannelNormal); ++c)
                    flipSign(packed[size_t(v) * vertexStride + normalAt + c]);
            if (!out.smoothingGroups.empty()) {
                const size_t groups = out.smoothingGroups.size();
                out.smoothingGroups.resize(groups * 2);
                for (size_t i = 0; i < groups; ++i)
                    out.smoothingGroups[groups + i] = ~out.smoothingGroups[i];
            }
            for (size_t t = 0; t < triangleWords; t += 3)
                indices.insert(indices.end(), {indices[t] + count, indices[t + 2] + count, indices[t + 1] + count});
            count *= 2;
        } else {
            for (size_t t = 0; t < triangleWords; t += 3)
                indices.insert(indices.end(), {indices[t], indices[t + 2], indices[t + 1]});
        }
    }
    out.vertices = Vertices(count, std::move(packed));
    out.indices = Indices(std::move(indices), PrimitiveTriangles);
    out.material = std::move(material);
    return out;
}

bool createRenderMesh(MtlKeeper& materials, const MeshSource& source, Mtl* material, const FaceSelection& selection,
                      const RenderMeshOptions& options, const char* nodeClass, RenderMesh& out)
{
    zy::Ref<PropertiesSet> shared = materials.getMaterial(material, ObjectKindMesh, nodeClass, source.node);
    if (!shared)
        return false;
    const std::vector<int>& mapChannels = materials.mapChannels(shared.get());
    zy::Ref<PropertiesSet> used = shared;
    if (options.weights) {
        // A skinned node carries four bone weights per vertex: it gets a
        // material of its own.
        used = zy::makeRef<PropertiesSet>(*shared);
        used->vertexFormat().setCount(ChannelWeights, 4);
    }
    DistinctCorners distinct = gatherCorners(source, selection, *used, mapChannels, options);
    if (distinct.cornerCount() == 0)
        return false;
    CornerRows corners = weldDistinctCorners(distinct, &zy::TaskPool::named(kSearchPool));
    out = packRenderMesh(corners, std::move(used), options.keepSmoothingGroups);
    return true;
}

} // namespace zyexp
