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

// A 64-bit hash of a cell and an extra key, one mixing round: a grid takes
// its top bits as the bucket and its low 32 bits to tell apart the cells that
// share a bucket.
inline uint64_t cellHash(const int64_t* cell, uint32_t extra)
{
    return mixBits((uint64_t(cell[0]) * 0x9E3779B97F4A7C15ull) ^ (uint64_t(cell[1]) * 0xC2B2AE3D27D4EB4Full) ^
                   (uint64_t(cell[2]) * 0x165667B19E3779F9ull) ^ (uint64_t(extra) * 0x27D4EB2F165667C5ull));
}

} // namespace model
