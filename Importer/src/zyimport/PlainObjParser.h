#pragma once
// The parse of a plain OBJ file: tinyobjloader reads the text, identical
// corners (position, normal and texture coordinate equal bit for bit) become
// one vertex, numbered in the order of their first corner.
//
// A plain file holds one object (its name one word, before the first face), no
// material library nor material named anywhere, triangles only, and a normal
// and a texture coordinate either on every corner or on none. Anything else
// (several objects or groups, materials, polygons, lines, points, an index
// naming no element read before it, text tinyobjloader cannot read) is not
// plain, and the parse says so rather than guessing.
//
// Large files are read in two parts at once: the second part's indices are
// resolved with the counts of the first (surveyed beforehand, checked after),
// and its corners are joined after the first part's, so the result is the same
// wherever the text is cut.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zyimport {

struct PlainObjMesh {
    // A vertex's position, normal and texture coordinate (zero where the file has none).
    static constexpr uint32_t kRowFloats = 8;
    std::vector<float> rows;        // the distinct vertices, kRowFloats each
    std::vector<uint32_t> corners;  // three row numbers a triangle
    std::string name;               // of the object or group; empty when the file names none
    bool hasNormals = false, hasTexCoords = false;

    std::size_t VertexCount() const { return rows.size() / kRowFloats; }

    // Equal bit for bit (a NaN equals the same NaN).
    bool SameAs(const PlainObjMesh& o) const {
        return name == o.name && hasNormals == o.hasNormals && hasTexCoords == o.hasTexCoords &&
               corners == o.corners && rows.size() == o.rows.size() &&
               (rows.empty() || std::memcmp(rows.data(), o.rows.data(), rows.size() * sizeof(float)) == 0);
    }
};

// Where a file of this size is cut by default: nowhere (text.size()) when it is
// small or only one core is at hand, else where the two parts take about as
// long to read.
std::size_t DefaultPlainObjCut(std::size_t textSize);

// The mesh of the text, or nothing when the text is not plain. The second part
// starts at the first line at or after `cut`.
std::optional<PlainObjMesh> ParsePlainObj(std::string_view text, std::size_t cut);

} // namespace zyimport
