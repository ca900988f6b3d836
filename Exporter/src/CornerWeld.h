#pragma once
// Corner vertices of one mesh and their weld.
//
// Before welding a mesh has one vertex per triangle corner. The weld merges
// corners that are equal: every component of position and normal within 1e-5,
// every texture coordinate within 1e-5, and the same smoothing group when the
// groups are compared (the caller stores 0 in every row otherwise). The result
// is that of the in-order search over a 6-d tree of positions and normals:
// corners are visited in order; each one not yet merged claims every later
// corner equal to it; a corner claimed by several ends merged into the last of
// them. Survivors keep their order and the indices are rewritten to them;
// corners no index uses are dropped first. The weld itself never reads the
// weight and bone lists, yet skinned corners are compared on them too: the
// caller puts a class number in the group slot that stands for the group bits
// together with the four weights and bone bytes, so corners with other skin
// data never merge, and the lists only follow the survivors.
//
// The search runs over the distinct rows only (bit-identical corners form one
// class, found by hashing) with a hash grid of their positions, which gives the
// same result in about n log n time without the tree. Morph positions and
// morph normals, always zero in exports, are not stored.
//
// A mesh export keeps only the distinct rows from the start (DistinctCorners,
// filled through DistinctRows as the corners are read): a mesh has several
// times more corners than distinct rows, and the full rows are never needed.
#include <cstdint>
#include <vector>

namespace zy {
class TaskPool;
}

namespace zyexp {

struct CornerRows {
    // Welding tolerance of every compared component.
    static constexpr double kTolerance = 1e-5;

    bool hasNormals = false;
    uint32_t texCount = 0;
    // Floats per row: x, y, z, the smoothing group's bits, the normal (3, when
    // hasNormals), then (u, v) per texture channel.
    uint32_t stride() const noexcept { return 4 + (hasNormals ? 3 : 0) + 2 * texCount; }
    uint32_t normalOffset() const noexcept { return 4; }
    uint32_t texOffset() const noexcept { return hasNormals ? 7 : 4; }

    uint32_t count = 0;
    std::vector<float> rows;
    std::vector<uint32_t> indices;
    // Optional per-corner data that follows the survivors (empty when unused).
    std::vector<uint32_t> groups;  // smoothing group of each corner
    std::vector<float> weights;    // 4 bone weights per corner
    std::vector<uint32_t> bones;   // packed bone indices per corner
};

// Corners stored once per distinct row. Bit-identical corners form a class;
// classes are numbered in the order of their first corner. A row with a
// non-finite component (the group bits aside) is a class of its own that equals
// no row ("lonely"), not even a copy of itself.
struct DistinctCorners {
    // One row per class (count = classes) with the optional data of the
    // class's first corner; its indices are unused.
    CornerRows classes;
    std::vector<uint32_t> firstCorner; // per class
    std::vector<uint8_t> lonely;       // per class
    std::vector<uint32_t> cornerClass; // per corner; kNoClass for corners no index uses
    std::vector<uint32_t> indices;     // triangles over the corners

    static constexpr uint32_t kNoClass = UINT32_MAX;
    uint32_t cornerCount() const noexcept { return uint32_t(cornerClass.size()); }
};

// Sorts corners into the classes of a DistinctCorners by hashing their rows.
// Corners must be added in ascending order; the caller appends the optional
// data (groups, weights, bones) of each new class.
class DistinctRows {
public:
    // expectedClasses only sizes the first table; the per-class arrays of
    // `out` (rows, first corners, lonely flags) get room for reservedClasses.
    DistinctRows(DistinctCorners& out, uint32_t expectedClasses, uint32_t reservedClasses = 0);

    // The class of corner `corner` (stride() floats at row); `added` tells
    // whether the row opened a new class. `likely`, when not kNoClass, is a
    // class the row often belongs to (checked first, which spares the hashing).
    uint32_t add(uint32_t corner, const float* row, bool& added, uint32_t likely = DistinctCorners::kNoClass);
    // Records a corner no index uses.
    void skip() { out_.cornerClass.push_back(DistinctCorners::kNoClass); }

private:
    void grow();
    uint64_t hashRow(const float* row) const;

    DistinctCorners& out_;
    uint32_t stride_;
    std::vector<uint32_t> table_; // class per slot, open addressing
    uint64_t mask_ = 0;
};

// Welds distinct corners: the survivors with their optional data, and the
// indices rewritten to them. Leaves `corners` empty. With a pool (never one
// the caller is a task of), the search of many classes runs on it in parts;
// the result is the same.
CornerRows weldDistinctCorners(DistinctCorners& corners, zy::TaskPool* pool = nullptr);

// Welds the corners in place (searching on the pool as weldDistinctCorners
// does); returns how many corners were removed. Raises zy::ExtException when
// an index is outside the corners or the rows do not hold count × stride
// values.
uint32_t weldCorners(CornerRows& corners, zy::TaskPool* pool = nullptr);

} // namespace zyexp
