#include "utils/VertexWelder.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "utils/CellHash.h"
#include "zy/ExtException.h"
#include "zy/TaskPool.h"

namespace model {
namespace {

constexpr uint32_t kNone = 0xFFFFFFFFu;

// Cells are eight times the tolerance wide, so a query interval
// [x - tol, x + tol] mostly lies in one cell per axis and never spans more
// than two.
constexpr double kCellWidthFactor = 8.0;
// The query interval is widened by this share of the tolerance so that the
// rounding of x ± tol in double precision never loses a cell; the exact test
// decides afterwards.
constexpr double kQueryMargin = 1e-4;

// Arrays from this many vertices on are searched in parts when a pool is given.
constexpr uint32_t kPartedSearch = 1u << 16;

// Per-vertex flags.
constexpr uint8_t kUsed = 1;       // some index refers to it
constexpr uint8_t kSearchable = 2; // used, with a finite position: in the grid
constexpr uint8_t kLaterMatch = 4; // some later vertex matches it

// The grid: the searchable vertices by the hash bucket of their cell (and
// part number), ascending inside a bucket, each with the low bits of its
// cell's hash, so a query compares only the vertices of its own cells.
class WeldGrid {
public:
    WeldGrid(const float* data, uint32_t count, const WeldLayout& layout, double tolerance,
             double cellTolerance, const std::vector<uint8_t>& flags)
        : data_(data), count_(count), stride_(layout.stride),
          axes_(std::min<uint32_t>(layout.positionComponents, 3)),
          hasPart_(layout.positionComponents >= 4), tolerance_(tolerance),
          reach_(cellTolerance * (1.0 + kQueryMargin)),
          inverseCell_(1.0 / (cellTolerance * kCellWidthFactor))
    {
        uint32_t members = 0;
        for (uint32_t i = 0; i < count; ++i)
            members += (flags[i] & kSearchable) != 0;
        // About one vertex per bucket: the cell keys keep the scans short.
        bits_ = 1;
        while ((uint64_t(1) << bits_) < members && bits_ < 31)
            ++bits_;
        starts_.assign((size_t(1) << bits_) + 1, 0);
        for (uint32_t i = 0; i < count; ++i)
            if (flags[i] & kSearchable)
                ++starts_[bucketOf(hashOf(vertex(i))) + 1];
        for (size_t b = 1; b < starts_.size(); ++b)
            starts_[b] += starts_[b - 1];
        // Filled through starts_[b] as bucket b's cursor, which ends at the
        // start of b + 1: one shift puts the starts back.
        slots_.resize(members);
        for (uint32_t i = 0; i < count; ++i)
            if (flags[i] & kSearchable) {
                const uint64_t h = hashOf(vertex(i));
                slots_[starts_[bucketOf(h)]++] = {i, keyOf(h)};
            }
        std::memmove(starts_.data() + 1, starts_.data(), (starts_.size() - 1) * sizeof(uint32_t));
        starts_[0] = 0;
    }

    // Marks every searchable vertex of [first, last) that a later vertex
    // matches; most vertices of a mesh match none and need no claims. Runs
    // of vertices may be marked at once (each touches only its own flags).
    void markLaterMatches(std::vector<uint8_t>& flags, uint32_t first, uint32_t last) const
    {
        for (uint32_t v = first; v < last; ++v)
            if ((flags[v] & kSearchable) && visitLater(v, [](uint32_t) { return true; }))
                flags[v] |= kLaterMatch;
    }

    // Calls claim(w) for every vertex w > v that matches v.
    template <class Claim>
    void forEachMatch(uint32_t v, Claim&& claim) const
    {
        visitLater(v, [&](uint32_t w) {
            claim(w);
            return false;
        });
    }

private:
    struct Slot {
        uint32_t vertex;
        uint32_t key; // low bits of its cell's hash
    };

    // Calls stop(w) for the vertices w > v that match v until it returns
    // true; returns whether it did.
    template <class Stop>
    bool visitLater(uint32_t v, Stop&& stop) const
    {
        const float* p = vertex(v);
        uint64_t cells[27];
        const int cellCount = cellsAround(p, cells);
        for (int i = 0; i < cellCount; ++i) {
            const uint32_t b = bucketOf(cells[i]), key = keyOf(cells[i]);
            for (uint32_t m = starts_[b]; m < starts_[b + 1]; ++m) {
                const Slot& s = slots_[m];
                if (s.vertex > v && s.key == key && matches(p, vertex(s.vertex)) && stop(s.vertex))
                    return true;
            }
        }
        return false;
    }

    // The hashes of the cells a query around p reaches, each once.
    int cellsAround(const float* p, uint64_t* cells) const
    {
        int64_t lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
        for (uint32_t a = 0; a < axes_; ++a) {
            lo[a] = cellOf(double(p[a]) - reach_);
            hi[a] = cellOf(double(p[a]) + reach_);
        }
        const uint32_t part = partBits(p);
        int cellCount = 0;
        int64_t cell[3];
        for (cell[0] = lo[0]; cell[0] <= hi[0]; ++cell[0])
            for (cell[1] = lo[1]; cell[1] <= hi[1]; ++cell[1])
                for (cell[2] = lo[2]; cell[2] <= hi[2]; ++cell[2]) {
                    const uint64_t h = cellHash(cell, part);
                    // Cells of one hash share their vertices' slots; scan them once.
                    if (cellCount < 27 && std::find(cells, cells + cellCount, h) == cells + cellCount)
                        cells[cellCount++] = h;
                }
        return cellCount;
    }

    bool matches(const float* a, const float* b) const
    {
        if (hasPart_ && partBits(a) != partBits(b))
            return false;
        for (uint32_t c = 0; c < stride_; ++c) {
            if (hasPart_ && c == 3)
                continue;
            if (!(std::fabs(double(a[c]) - double(b[c])) <= tolerance_))
                return false;
        }
        return true;
    }

    const float* vertex(uint32_t i) const { return data_ + size_t(i) * stride_; }

    uint32_t partBits(const float* v) const { return hasPart_ ? std::bit_cast<uint32_t>(v[3]) : 0; }

    // Cell borders lie half a cell off the multiples of the cell width, so
    // that round coordinates (common in modelled meshes) sit inside a cell.
    int64_t cellOf(double x) const
    {
        return cellNumber(x * inverseCell_ + 0.5);
    }

    uint64_t hashOf(const float* v) const
    {
        int64_t cell[3] = {0, 0, 0};
        for (uint32_t a = 0; a < axes_; ++a)
            cell[a] = cellOf(v[a]);
        return cellHash(cell, partBits(v));
    }
    uint32_t bucketOf(uint64_t h) const { return uint32_t(h >> (64 - bits_)); }
    static uint32_t keyOf(uint64_t h) { return uint32_t(h); }

    const float* data_;
    uint32_t count_;
    uint32_t stride_;
    uint32_t axes_;
    bool hasPart_;
    double tolerance_;
    double reach_;
    double inverseCell_;
    uint32_t bits_ = 1;
    std::vector<uint32_t> starts_; // first slot of each bucket, and the end
    std::vector<Slot> slots_;
};

bool finitePosition(const float* v, uint32_t axes)
{
    for (uint32_t a = 0; a < axes; ++a)
        if (!std::isfinite(v[a]))
            return false;
    return true;
}

} // namespace

WeldResult weldVertices(std::vector<float>& data, uint32_t& count, std::vector<uint32_t>& indices,
                        const WeldLayout& layout, double tolerance, zy::TaskPool* pool)
{
    const uint32_t stride = layout.stride;
    if (uint64_t(count) * stride != data.size())
        ZY_THROWF("Vertex array holds %zu values, expected %u vertices of %u.", data.size(), count, stride);

    // 1. Vertices some index refers to.
    std::vector<uint8_t> flags(count, 0);
    for (uint32_t index : indices) {
        if (index >= count)
            ZY_THROWF("Index %u is outside the %u vertices.", index, count);
        flags[index] = kUsed;
    }

    // 2. Copies: target[w] is the vertex w is a copy of, or kNone. NaN and
    // infinite positions can match nothing, so they stay out of the grid.
    std::vector<uint32_t> target(count, kNone);
    const bool welding = tolerance >= 0 && stride > 0;
    if (welding) {
        const uint32_t axes = std::min<uint32_t>(layout.positionComponents, 3);
        // Cells may be wider than the tolerance asks (the exact test decides),
        // never so narrow that cell numbers of the farthest vertex overflow.
        double largest = 0;
        for (uint32_t i = 0; i < count; ++i) {
            const float* v = data.data() + size_t(i) * stride;
            if (!(flags[i] & kUsed) || !finitePosition(v, axes))
                continue;
            flags[i] |= kSearchable;
            for (uint32_t a = 0; a < axes; ++a)
                largest = std::max(largest, std::fabs(double(v[a])));
        }
        const double cellTolerance = std::max({tolerance, largest * 1e-12, 1e-30});
        const WeldGrid grid(data.data(), count, layout, tolerance, cellTolerance, flags);
        zy::runInParts(pool, count, kPartedSearch,
                       [&grid, &flags](uint32_t first, uint32_t last) { grid.markLaterMatches(flags, first, last); });
        for (uint32_t v = 0; v < count; ++v) {
            if (!(flags[v] & kLaterMatch) || target[v] != kNone)
                continue;
            // Later claims overwrite earlier ones: the last query wins.
            grid.forEachMatch(v, [&](uint32_t w) { target[w] = v; });
        }
    }

    // 3. Compact the survivors in order; every used vertex's target turns
    // into its new number (a copy's claimer is an earlier survivor, numbered
    // by then), and the indices take those numbers.
    WeldResult result;
    uint32_t kept = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (!(flags[i] & kUsed)) {
            ++result.unusedRemoved;
            continue;
        }
        if (target[i] != kNone) {
            ++result.copiesRemoved;
            target[i] = target[target[i]];
            continue;
        }
        if (kept != i)
            std::copy_n(data.begin() + size_t(i) * stride, stride, data.begin() + size_t(kept) * stride);
        target[i] = kept++;
    }
    for (uint32_t& index : indices)
        index = target[index];
    data.resize(size_t(kept) * stride);
    count = kept;
    return result;
}

} // namespace model
