/*
 * Returns the test asset as one JSON string whose only buffer is embedded as a base64 data URI, so
 * a test needs no file beside it. The clip times and keys are constants that both fill the buffer
 * and stay visible to tests, so imported values can be compared against them without reading the
 * glTF back.
 */
#pragma once
// A small glTF made here, byte for byte, so that tests know every value in it:
// a root "Wurzel" with a child "Tür Ω" (one triangle, at (1, 2, 3)) and two
// clips, "Open" moving the child from (1, 2, 3) to (1, 5, 3) over 2 s and
// "Spin" turning it a quarter turn about Y over 1 s.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace zyimport_test {

inline std::string Base64(const std::vector<std::uint8_t>& bytes) {
    // Each 3 input bytes become 4 digits, and a last group of 1 or 2 bytes gets two or one '='
    // pads. The buffer here is 108 bytes, a multiple of 3, so its text has 144 digits and no
    // padding.
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        std::uint32_t n = std::uint32_t(bytes[i]) << 16;
        if (i + 1 < bytes.size()) n |= std::uint32_t(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) n |= bytes[i + 2];
        out += digits[(n >> 18) & 63];
        out += digits[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? digits[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? digits[n & 63] : '=';
    }
    return out;
}

struct HandMadeClip {
    const char* name;
    float times[2];
};
inline constexpr HandMadeClip kOpen{"Open", {0, 2}};
inline constexpr HandMadeClip kSpin{"Spin", {0, 1}};
inline constexpr float kOpenKeys[2][3] = {{1, 2, 3}, {1, 5, 3}};
// Quaternions in glTF's x, y, z, w order: first the identity, then sin 45° on Y and cos 45° in w,
// which is a 90° turn about Y.
inline constexpr float kSpinKeys[2][4] = {{0, 0, 0, 1}, {0, 0.70710678f, 0, 0.70710678f}};

inline std::string HandMadeGltf() {
    // 27 floats make 108 bytes. The byte offsets marked here must equal the accessors' byteOffset
    // values below, and the total must equal both byteLength values.
    const float data[] = {0, 0, 0, 1, 0, 0, 0, 1, 0,                               // positions (36 bytes)
                          kOpen.times[0], kOpen.times[1],                          // 36
                          kOpenKeys[0][0], kOpenKeys[0][1], kOpenKeys[0][2],       // 44
                          kOpenKeys[1][0], kOpenKeys[1][1], kOpenKeys[1][2],
                          kSpin.times[0], kSpin.times[1],                          // 68
                          kSpinKeys[0][0], kSpinKeys[0][1], kSpinKeys[0][2], kSpinKeys[0][3], // 76
                          kSpinKeys[1][0], kSpinKeys[1][1], kSpinKeys[1][2], kSpinKeys[1][3]};
    std::vector<std::uint8_t> bytes(sizeof data);
    std::memcpy(bytes.data(), data, sizeof data);
    // componentType 5126 is glTF's 32-bit float. Accessors 1 to 4, used by the animations, point
    // into the same buffer view as the triangle's positions.
    return R"({"asset": {"version": "2.0"},
  "scene": 0, "scenes": [{"nodes": [0]}],
  "nodes": [{"name": "Wurzel", "children": [1]},
            {"name": "Tür Ω", "mesh": 0, "translation": [1, 2, 3]}],
  "meshes": [{"name": "Dreieck", "primitives": [{"attributes": {"POSITION": 0}}]}],
  "buffers": [{"byteLength": 108, "uri": "data:application/octet-stream;base64,)" +
           Base64(bytes) + R"("}],
  "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 108}],
  "accessors": [
    {"bufferView": 0, "byteOffset": 0, "componentType": 5126, "count": 3, "type": "VEC3", "min": [0, 0, 0], "max": [1, 1, 0]},
    {"bufferView": 0, "byteOffset": 36, "componentType": 5126, "count": 2, "type": "SCALAR", "min": [0], "max": [2]},
    {"bufferView": 0, "byteOffset": 44, "componentType": 5126, "count": 2, "type": "VEC3"},
    {"bufferView": 0, "byteOffset": 68, "componentType": 5126, "count": 2, "type": "SCALAR", "min": [0], "max": [1]},
    {"bufferView": 0, "byteOffset": 76, "componentType": 5126, "count": 2, "type": "VEC4"}],
  "animations": [
    {"name": "Open", "samplers": [{"input": 1, "output": 2}], "channels": [{"sampler": 0, "target": {"node": 1, "path": "translation"}}]},
    {"name": "Spin", "samplers": [{"input": 3, "output": 4}], "channels": [{"sampler": 0, "target": {"node": 1, "path": "rotation"}}]}]
})";
}

} // namespace zyimport_test
