#pragma once
// Per-vertex tangents and binormals for normal mapping.
//
// Every triangle whose texture coordinates span an area (|det| >= 1e-5)
// adds its tangent T and bitangent B to its three vertices. Per vertex, T is
// made perpendicular to the normal N; when little of it is left (length below
// 0.01) it is replaced by N × (0, 0, 1), or by N × (0, 1, 0) when that one is
// at least as long. The binormal is N × T, flipped to the side of the summed
// bitangent. Both are normalised when not zero.
#include <cstdint>
#include <vector>

namespace zyexp {

struct TangentInput {
    const std::vector<float>* positions = nullptr; // positionStride floats per vertex; x, y, z first
    uint32_t positionStride = 3;
    const std::vector<float>* normals = nullptr;   // 3 per vertex
    const std::vector<float>* texCoords = nullptr; // 2 per vertex; null or too short: (0, 0)
    const std::vector<uint32_t>* triangles = nullptr;
};

// Fills tangents and binormals (3 floats per vertex, already sized).
void computeTangentSpace(const TangentInput& in, uint32_t vertexCount, std::vector<float>& tangents,
                         std::vector<float>& binormals);

} // namespace zyexp
