/*
 * Collects vertices one at a time into a float stream per channel, then pack interleaves those
 * streams into one array using the format's stride and offsets. The constructor sizes and zeroes
 * the streams, setVertex fills one slot in each, and pack checks each stream's size before
 * copying. When the format has weights, bone indices ride as raw bits in the last word of each
 * vertex's position.
 */
#include "MeshCreator.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "zy/ExtException.h"

namespace zyexp {
namespace {

using namespace model;

bool packedChannel(int channel)
{
    // Texture channels at or past kTexCoordStreams and below ChannelColor get no stream; every
    // other channel does.
    return channel < ChannelTexCoord0 + MeshCreator::kTexCoordStreams || channel >= ChannelColor;
}

void put(std::vector<float>& stream, uint32_t index, uint32_t components, const float* values, uint32_t n)
{
    if (components == 0)
        return;
    float* out = stream.data() + size_t(index) * components;
    // Only min(components, n) words are written: a 4-word position with n 3 keeps its fourth word
    // at zero, and null values write zeros.
    const uint32_t m = std::min(components, n);
    if (values)
        std::copy_n(values, m, out);
    else
        std::fill_n(out, m, 0.0f);
}

} // namespace

MeshCreator::MeshCreator(const model::VertexFormat& format, uint32_t vertexCount)
    : format_(format), count_(vertexCount), streams_(VertexFormat::kChannelCount)
{
    for (int c = 0; c < VertexFormat::kChannelCount; ++c)
        if (packedChannel(c))
            streams_[c].assign(size_t(vertexCount) * format.count(c), 0.0f);
    if (format.has(ChannelWeights))
        boneIndices_.assign(vertexCount, 0);
}

// The index must be below the vertex count given to the constructor; nothing here checks it.
void MeshCreator::setVertex(uint32_t index, const CornerVertex& v)
{
    put(streams_[ChannelPosition], index, format_.count(ChannelPosition), v.position, 3);
    put(streams_[ChannelNormal], index, format_.count(ChannelNormal), v.normal, 3);
    put(streams_[ChannelMorphPosition], index, format_.count(ChannelMorphPosition), v.morphPosition, 3);
    put(streams_[ChannelMorphNormal], index, format_.count(ChannelMorphNormal), v.morphNormal, 3);
    put(streams_[ChannelWeights], index, format_.count(ChannelWeights), v.weights, 4);
    if (!boneIndices_.empty())
        boneIndices_[index] = v.boneIndices;
    for (uint32_t i = 0; i < v.texCount; ++i) {
        const int channel = ChannelTexCoord0 + int(i);
        // A texture set past the streams counts as 0 components and throws, as does a set with
        // more than two components.
        const uint32_t components = i < uint32_t(kTexCoordStreams) ? format_.count(channel) : 0;
        if (components == 0 || components > 2)
            ZY_THROW("Empty texture channel.");
        put(streams_[channel], index, components, v.texCoords + 2 * i, 2);
    }
}

std::vector<float> MeshCreator::pack() const
{
    auto check = [&](int channel, const char* message) {
        if (streams_[channel].size() != size_t(count_) * format_.count(channel))
            ZY_THROW(message);
    };
    check(ChannelPosition, "Broken vertices array.");
    check(ChannelNormal, "Broken normals array.");
    check(ChannelTangent, "Broken tangent array.");
    check(ChannelBinormal, "Broken binormal array.");
    check(ChannelDamageTangent, "Broken damage tangent array.");
    check(ChannelDamageBinormal, "Broken damage binormal array.");
    for (int i = 0; i < kTexCoordStreams; ++i)
        check(ChannelTexCoord0 + i, "Broken texture array.");
    check(ChannelColor, "Broken color array.");
    check(ChannelWeights, "Broken bone wheights array.");
    check(ChannelMorphPosition, "Broken morphing vertices array.");
    check(ChannelMorphNormal, "Broken morphing normals array.");

    const uint32_t stride = format_.stride();
    // Zero-filled, so channels without streams pack as zeros.
    std::vector<float> packed(size_t(count_) * stride, 0.0f);
    for (int c = 0; c < VertexFormat::kChannelCount; ++c) {
        const uint32_t components = format_.count(c);
        // Texture channels 13 to 15 have no stream: their words stay zero.
        if (components == 0 || !packedChannel(c))
            continue;
        const uint32_t offset = format_.offset(c);
        const float* in = streams_[c].data();
        float* out = packed.data() + offset;
        // in steps by the channel's width and out by the whole vertex: with stride 8 and offset 0,
        // vertex 2's position starts at word 16.
        for (uint32_t v = 0; v < count_; ++v, in += components, out += stride)
            std::memcpy(out, in, components * sizeof(float));
    }
    if (!boneIndices_.empty() && format_.count(ChannelPosition) > 0) {
        // bit_cast keeps the index's bits unchanged in a float word; with position offset 0 and 4
        // words, this is word 3 of each vertex.
        const uint32_t last = format_.offset(ChannelPosition) + format_.count(ChannelPosition) - 1;
        for (uint32_t v = 0; v < count_; ++v)
            packed[size_t(v) * stride + last] = std::bit_cast<float>(boneIndices_[v]);
    }
    return packed;
}

} // namespace zyexp
