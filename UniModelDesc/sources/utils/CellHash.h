#pragma once
// Hashing for the spatial hash grids of the welders: cells of three integer
// coordinates (plus an extra key) to buckets.
#include <cstdint>

namespace model {

// A 64-bit finaliser that spreads every input bit over the result.
inline uint64_t mixBits(uint64_t h)
{
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 33;
    return h;
}

// The bucket of a cell: the top `bits` bits (1 to 31) of its hash.
inline uint32_t cellBucket(const int64_t* cell, uint32_t extra, uint32_t bits)
{
    uint64_t h = mixBits(uint64_t(cell[0]) * 0x9E3779B97F4A7C15ull);
    h = mixBits(h ^ (uint64_t(cell[1]) * 0xC2B2AE3D27D4EB4Full));
    h = mixBits(h ^ (uint64_t(cell[2]) * 0x165667B19E3779F9ull) ^ (uint64_t(extra) << 1));
    return uint32_t(h >> (64 - bits));
}

// floor(t) clamped to ±4e18 (NaN to the upper end), as the cell number of a
// grid: the same as std::floor and std::clamp give, without the call into the
// maths library that a baseline x86-64 build makes for floor. Grids size
// their cells so that numbers stay far below the limit; the clamp only guards
// the conversion.
inline int64_t cellNumber(double t)
{
    constexpr double kLimit = 4.0e18;
    if (!(t < kLimit))
        return int64_t(kLimit);
    if (t <= -kLimit)
        return -int64_t(kLimit);
    const int64_t truncated = int64_t(t);
    return truncated - (double(truncated) > t ? 1 : 0);
}

// A 64-bit hash of a cell and an extra key, one mixing round: a grid takes
// its top bits as the bucket and its low 32 bits to tell apart the cells that
// share a bucket.
inline uint64_t cellHash(const int64_t* cell, uint32_t extra)
{
    return mixBits((uint64_t(cell[0]) * 0x9E3779B97F4A7C15ull) ^ (uint64_t(cell[1]) * 0xC2B2AE3D27D4EB4Full) ^
                   (uint64_t(cell[2]) * 0x165667B19E3779F9ull) ^ (uint64_t(extra) * 0x27D4EB2F165667C5ull));
}

} // namespace model
