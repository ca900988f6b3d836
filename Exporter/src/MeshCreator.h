#pragma once
// Packs the attribute streams of a mesh into one vertex array laid out by a
// material's vertex format.
//
// MeshCreator holds one zero-filled float stream per vertex channel it packs
// (position, normal, tangent, binormal, texture-coordinate channels 0 to 12,
// colour, bone weights, morph position, morph normal, damage tangent, damage
// binormal), each sized vertex count × the channel's component count once, and
// one packed bone-index word per vertex when the format has bone weights.
// Vertices are set one by one; tangent-space streams are written directly;
// pack() interleaves everything in channel order.
#include <cstdint>
#include <vector>

#include "VertexFormat.h"

namespace zyexp {

// One vertex as the mesh export hands it over.
struct CornerVertex {
    const float* position = nullptr;      // 3
    const float* normal = nullptr;        // 3, or null: zero
    const float* morphPosition = nullptr; // 3, or null: zero
    const float* morphNormal = nullptr;   // 3, or null: zero
    const float* texCoords = nullptr;     // texCount (u, v) pairs; pair i goes to texture channel i
    uint32_t texCount = 0;
    const float* weights = nullptr; // 4, or null: zero
    uint32_t boneIndices = 0;       // byte k: the bone of weight k
};

class MeshCreator {
public:
    // Texture-coordinate channels the creator holds streams for.
    static constexpr int kTexCoordStreams = 13;

    MeshCreator(const model::VertexFormat& format, uint32_t vertexCount);

    uint32_t vertexCount() const noexcept { return count_; }
    const model::VertexFormat& format() const noexcept { return format_; }

    // Writes the channels the format has. A texture pair whose channel has no
    // components, or more than two, raises "Empty texture channel.".
    void setVertex(uint32_t index, const CornerVertex& vertex);

    // The stream of a vertex channel (count × components floats); texture
    // channels 13 to 15 have none (an empty stream).
    std::vector<float>& stream(int channel) { return streams_.at(channel); }
    const std::vector<float>& stream(int channel) const { return streams_.at(channel); }

    // Interleaves the streams, vertex by vertex, in channel order. The last
    // position word is the packed bone-index word when the format has bone
    // weights. Raises "Broken ... array." when a stream does not hold count ×
    // components values.
    std::vector<float> pack() const;

private:
    model::VertexFormat format_;
    uint32_t count_;
    std::vector<std::vector<float>> streams_; // by vertex channel
    std::vector<uint32_t> boneIndices_;
};

} // namespace zyexp
