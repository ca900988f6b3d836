#include "CornerWeld.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "utils/CellHash.h"
#include "zy/ExtException.h"
#include "zy/TaskPool.h"

namespace zyexp {
namespace {

constexpr uint32_t kNone = UINT32_MAX;

uint32_t tableBits(size_t entries)
{
    uint32_t bits = 1;
    while ((uint64_t(1) << bits) < uint64_t(entries) * 2 && bits < 31)
        ++bits;
    return bits;
}

// Rows with a non-finite component (the smoothing-group bits aside) equal no
// row, not even a copy of themselves.
bool finiteRow(const float* row, uint32_t stride)
{
    for (uint32_t k = 0; k < stride; ++k)
        if (k != 3 && !std::isfinite(row[k]))
            return false;
    return true;
}

// Rows with the same bits.
bool sameBits(const float* a, const float* b, uint32_t stride)
{
    for (uint32_t k = 0; k < stride; ++k)
        if (std::bit_cast<uint32_t>(a[k]) != std::bit_cast<uint32_t>(b[k]))
            return false;
    return true;
}

// The equality of corners: group bits identical, every other component
// within the tolerance.
bool equalRows(const float* a, const float* b, uint32_t stride)
{
    if (std::bit_cast<uint32_t>(a[3]) != std::bit_cast<uint32_t>(b[3]))
        return false;
    for (uint32_t k = 0; k < stride; ++k)
        if (k != 3 && !(std::fabs(double(a[k]) - double(b[k])) <= CornerRows::kTolerance))
            return false;
    return true;
}

// A hash grid of the classes' positions. A bucket lists its classes with
// the low bits of their cell's hash, so a query compares rows only for the
// classes in its own cells; a query reads the classes' rows where they are.
// Cells are several times wider than the search reach: a query mostly looks
// at one cell per axis, never more than two.
class ClassGrid {
public:
    explicit ClassGrid(const DistinctCorners& classes)
        : rows_(classes.classes.rows.data()), stride_(classes.classes.stride()), lonely_(classes.lonely.data())
    {
        const uint32_t count = classes.classes.count;
        double largest = 0;
        uint32_t members = 0;
        for (uint32_t c = 0; c < count; ++c)
            if (!lonely_[c]) {
                ++members;
                for (int a = 0; a < 3; ++a)
                    largest = std::max(largest, std::fabs(double(row(c)[a])));
            }
        // Cells may be wider than the tolerance asks (the exact test decides),
        // never so narrow that the cell numbers of the farthest corner overflow.
        const double reach = std::max({CornerRows::kTolerance, largest * 1e-12, 1e-30});
        reach_ = reach * (1.0 + 1e-4);
        inverseCell_ = 1.0 / (reach * kCellWidthInReaches);
        // About one class per bucket: the cell keys keep the scans short.
        bits_ = 1;
        while ((uint64_t(1) << bits_) < members && bits_ < 31)
            ++bits_;
        starts_.assign((size_t(1) << bits_) + 1, 0);
        for (uint32_t c = 0; c < count; ++c)
            if (!lonely_[c])
                ++starts_[bucketOf(cellHash(row(c))) + 1];
        for (size_t b = 1; b < starts_.size(); ++b)
            starts_[b] += starts_[b - 1];
        // Filled through starts_[b] as bucket b's cursor, which ends at the
        // start of b + 1: one shift puts the starts back.
        slots_.resize(members);
        for (uint32_t c = 0; c < count; ++c)
            if (!lonely_[c]) {
                const uint64_t h = cellHash(row(c));
                slots_[starts_[bucketOf(h)]++] = {c, keyOf(h)};
            }
        std::memmove(starts_.data() + 1, starts_.data(), (starts_.size() - 1) * sizeof(uint32_t));
        starts_[0] = 0;
    }

    // Whether each class equals any other; with a pool, many classes are
    // searched in as many parts as it has threads, the caller taking the last
    // (each part writes only its own classes' flags).
    std::vector<uint8_t> withEqual(uint32_t classCount, zy::TaskPool* pool) const
    {
        std::vector<uint8_t> out(classCount, 0);
        zy::runInParts(pool, classCount, kPartedSearch, [this, &out](uint32_t first, uint32_t last) {
            for (uint32_t c = first; c < last; ++c)
                if (!lonely_[c])
                    out[c] = visitEqual(c, [](uint32_t) { return true; });
        });
        return out;
    }

    // Calls f(e) for every other class e equal to class c (not a lonely one).
    template <class F>
    void forEachEqual(uint32_t c, F&& f) const
    {
        visitEqual(c, [&](uint32_t e) {
            f(e);
            return false;
        });
    }

    // Calls stop(e) for the other classes e equal to class c until it returns
    // true; returns whether it did.
    template <class Stop>
    bool visitEqual(uint32_t c, Stop&& stop) const
    {
        const float* p = row(c);
        int64_t lo[3], hi[3];
        for (int a = 0; a < 3; ++a) {
            lo[a] = cellOf(double(p[a]) - reach_);
            hi[a] = cellOf(double(p[a]) + reach_);
        }
        // The buckets of the cells the query reaches, each (bucket, key) once.
        uint64_t cells[27];
        int n = 0;
        int64_t cell[3];
        for (cell[0] = lo[0]; cell[0] <= hi[0]; ++cell[0])
            for (cell[1] = lo[1]; cell[1] <= hi[1]; ++cell[1])
                for (cell[2] = lo[2]; cell[2] <= hi[2]; ++cell[2]) {
                    const uint64_t h = model::cellHash(cell, 0);
                    if (n < 27 && std::find(cells, cells + n, h) == cells + n)
                        cells[n++] = h;
                }
        for (int i = 0; i < n; ++i) {
            const uint32_t b = bucketOf(cells[i]), key = keyOf(cells[i]);
            for (uint32_t m = starts_[b]; m < starts_[b + 1]; ++m) {
                const Slot& s = slots_[m];
                if (s.key == key && s.cls != c && equalRows(p, row(s.cls), stride_) && stop(s.cls))
                    return true;
            }
        }
        return false;
    }

private:
    struct Slot {
        uint32_t cls; // class number
        uint32_t key; // low bits of its cell's hash
    };

    // A cell is this many search reaches wide; above 2, a query spans at most
    // two cells per axis.
    static constexpr double kCellWidthInReaches = 8.0;
    // From this many classes on, withEqual searches in parts on a pool.
    static constexpr uint32_t kPartedSearch = 1u << 16;

    const float* row(uint32_t c) const { return rows_ + size_t(c) * stride_; }

    // Cell borders lie half a cell off the multiples of the cell width, so
    // that round coordinates (common in modelled meshes) sit inside a cell.
    int64_t cellOf(double x) const
    {
        return model::cellNumber(x * inverseCell_ + 0.5);
    }
    uint64_t cellHash(const float* p) const
    {
        const int64_t cell[3] = {cellOf(p[0]), cellOf(p[1]), cellOf(p[2])};
        return model::cellHash(cell, 0);
    }
    uint32_t bucketOf(uint64_t h) const { return uint32_t(h >> (64 - bits_)); }
    static uint32_t keyOf(uint64_t h) { return uint32_t(h); }

    const float* rows_;
    uint32_t stride_;
    const uint8_t* lonely_;
    double reach_ = 0;
    double inverseCell_ = 0;
    uint32_t bits_ = 1;
    std::vector<uint32_t> starts_; // first slot of each bucket, and the end
    std::vector<Slot> slots_;      // the classes, by bucket
};

// data of every survivor, in survivor order: out[i] = in[survivor i].
template <class T>
void keepSurvivors(std::vector<T>& data, uint32_t width, const std::vector<uint32_t>& survivors)
{
    if (data.empty())
        return;
    for (size_t i = 0; i < survivors.size(); ++i)
        if (survivors[i] != i)
            std::copy_n(data.begin() + size_t(survivors[i]) * width, width, data.begin() + i * width);
    data.resize(survivors.size() * width);
}

} // namespace

DistinctRows::DistinctRows(DistinctCorners& out, uint32_t expectedClasses, uint32_t reservedClasses)
    : out_(out), stride_(out.classes.stride())
{
    const uint32_t bits = tableBits(std::max<uint32_t>(expectedClasses, 8));
    mask_ = (uint64_t(1) << bits) - 1;
    table_.assign(size_t(mask_) + 1, kNone);
    out.classes.rows.reserve(size_t(reservedClasses) * stride_);
    out.firstCorner.reserve(reservedClasses);
    out.lonely.reserve(reservedClasses);
}

uint64_t DistinctRows::hashRow(const float* row) const
{
    uint64_t h = 0x9E3779B97F4A7C15ull;
    for (uint32_t k = 0; k < stride_; ++k)
        h = (h ^ std::bit_cast<uint32_t>(row[k])) * 0x100000001B3ull;
    return model::mixBits(h);
}

// Doubles the table once it is half full, so probes stay short.
void DistinctRows::grow()
{
    mask_ = mask_ * 2 + 1;
    table_.assign(size_t(mask_) + 1, kNone);
    const float* rows = out_.classes.rows.data();
    for (uint32_t c = 0; c < out_.classes.count; ++c) {
        if (out_.lonely[c])
            continue;
        uint64_t slot = hashRow(rows + size_t(c) * stride_) & mask_;
        while (table_[slot] != kNone)
            slot = (slot + 1) & mask_;
        table_[slot] = c;
    }
}

uint32_t DistinctRows::add(uint32_t corner, const float* row, bool& added, uint32_t likely)
{
    CornerRows& classes = out_.classes;
    if (likely < classes.count && !out_.lonely[likely] &&
        sameBits(classes.rows.data() + size_t(likely) * stride_, row, stride_)) {
        added = false;
        out_.cornerClass.push_back(likely);
        return likely;
    }
    auto open = [&](bool lonely) {
        const uint32_t c = classes.count++;
        classes.rows.insert(classes.rows.end(), row, row + stride_);
        out_.firstCorner.push_back(corner);
        out_.lonely.push_back(lonely);
        out_.cornerClass.push_back(c);
        added = true;
        return c;
    };
    added = false;
    if (!finiteRow(row, stride_))
        return open(true);
    if ((uint64_t(classes.count) + 1) * 2 > mask_ + 1)
        grow();
    for (uint64_t slot = hashRow(row) & mask_;; slot = (slot + 1) & mask_) {
        const uint32_t c = table_[slot];
        if (c == kNone) {
            table_[slot] = classes.count;
            return open(false);
        }
        if (sameBits(classes.rows.data() + size_t(c) * stride_, row, stride_)) {
            out_.cornerClass.push_back(c);
            return c;
        }
    }
}

// The in-order search, by classes of identical rows. Every later copy of a
// corner is equal to whatever the corner is equal to, so:
//  - only the first corner of a class can be a query (a later copy is always
//    claimed with the first, or by it);
//  - a class's first corner is a query unless an earlier query's class equals it;
//  - a copy in a query's class merges into that class's first corner;
//  - any other corner merges into the last query before it whose class equals
//    its own (the last query that claimed it).
// So the search runs over the distinct rows only.
CornerRows weldDistinctCorners(DistinctCorners& corners, zy::TaskPool* pool)
{
    const uint32_t classCount = corners.classes.count;
    const std::vector<uint32_t>& first = corners.firstCorner;
    // Every used corner takes the number of the survivor it merges into; the
    // class array turns into that number array in place.
    std::vector<uint32_t> number = std::move(corners.cornerClass);
    // Survivors: the queries, in class order (the order of their first
    // corners). Left empty when no class is claimed: then every class survives
    // and its number stays.
    std::vector<uint32_t> survivors;
    {
        const ClassGrid grid(corners);
        constexpr uint8_t kHasEqual = 1, kClaimed = 2;
        std::vector<uint8_t> state = grid.withEqual(classCount, pool);

        // Queries claim the later classes equal to them; a class is final by
        // the time its turn comes, so the claimed ones are listed ascending.
        std::vector<uint32_t> claimed;
        for (uint32_t c = 0; c < classCount; ++c) {
            if (state[c] & kClaimed)
                claimed.push_back(c);
            else if (state[c] & kHasEqual)
                grid.forEachEqual(c, [&](uint32_t e) {
                    if (e > c)
                        state[e] |= kClaimed;
                });
        }

        if (!claimed.empty()) {
            // For every claimed class, the queries equal to it, ascending.
            std::vector<uint32_t> claimStart(claimed.size() + 1, 0), claimers;
            for (size_t k = 0; k < claimed.size(); ++k) {
                claimStart[k] = uint32_t(claimers.size());
                grid.forEachEqual(claimed[k], [&](uint32_t d) {
                    if (!(state[d] & kClaimed))
                        claimers.push_back(d);
                });
                std::sort(claimers.begin() + claimStart[k], claimers.end());
            }
            claimStart.back() = uint32_t(claimers.size());

            std::vector<uint32_t> survivorOf(classCount, kNone);
            survivors.reserve(classCount - claimed.size());
            for (uint32_t c = 0; c < classCount; ++c)
                if (!(state[c] & kClaimed)) {
                    survivorOf[c] = uint32_t(survivors.size());
                    survivors.push_back(c);
                }
            std::vector<uint32_t> cursor(claimStart.begin(), claimStart.end() - 1);
            for (uint32_t i = 0; i < number.size(); ++i) {
                const uint32_t c = number[i];
                if (c == kNone)
                    continue;
                if (survivorOf[c] != kNone) {
                    number[i] = survivorOf[c];
                    continue;
                }
                const size_t k = size_t(std::lower_bound(claimed.begin(), claimed.end(), c) - claimed.begin());
                uint32_t& at = cursor[k];
                while (at + 1 < claimStart[k + 1] && first[claimers[at + 1]] < i)
                    ++at;
                number[i] = survivorOf[claimers[at]];
            }
        }
    }

    CornerRows out = std::move(corners.classes);
    out.indices = std::move(corners.indices);
    for (uint32_t& index : out.indices)
        index = number[index];
    if (!survivors.empty()) {
        const uint32_t stride = out.stride();
        keepSurvivors(out.rows, stride, survivors);
        keepSurvivors(out.groups, 1, survivors);
        keepSurvivors(out.weights, 4, survivors);
        keepSurvivors(out.bones, 1, survivors);
        out.count = uint32_t(survivors.size());
    }
    corners = DistinctCorners();
    return out;
}

uint32_t weldCorners(CornerRows& corners, zy::TaskPool* pool)
{
    const uint32_t stride = corners.stride();
    const uint32_t count = corners.count;
    if (corners.rows.size() != size_t(count) * stride)
        ZY_THROWF("Corner array holds %zu values, expected %u corners of %u.", corners.rows.size(), count, stride);
    std::vector<uint8_t> used(count, 0);
    for (uint32_t index : corners.indices) {
        if (index >= count)
            ZY_THROWF("Index %u is outside the %u corners.", index, count);
        used[index] = 1;
    }

    DistinctCorners distinct;
    distinct.classes.hasNormals = corners.hasNormals;
    distinct.classes.texCount = corners.texCount;
    distinct.cornerClass.reserve(count);
    DistinctRows table(distinct, count / 4);
    CornerRows& classes = distinct.classes;
    for (uint32_t i = 0; i < count; ++i) {
        if (!used[i]) {
            table.skip();
            continue;
        }
        bool added = false;
        table.add(i, corners.rows.data() + size_t(i) * stride, added);
        if (!added)
            continue;
        if (!corners.groups.empty())
            classes.groups.push_back(corners.groups[i]);
        if (!corners.weights.empty())
            classes.weights.insert(classes.weights.end(), corners.weights.begin() + size_t(i) * 4,
                                   corners.weights.begin() + size_t(i + 1) * 4);
        if (!corners.bones.empty())
            classes.bones.push_back(corners.bones[i]);
    }
    distinct.indices = std::move(corners.indices);
    corners = weldDistinctCorners(distinct, pool);
    return count - corners.count;
}

} // namespace zyexp
