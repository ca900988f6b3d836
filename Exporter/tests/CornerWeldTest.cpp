// The corner weld against two independent references: a brute-force search
// and the 6-d tree search it replaces, both visiting corners in order with
// the last query winning.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <memory>
#include <numeric>
#include <random>

#include "CornerWeld.h"
#include "zy/TaskPool.h"

namespace zytest {
namespace {

using zyexp::CornerRows;

bool close(float a, float b)
{
    return std::fabs(double(a) - double(b)) <= CornerRows::kTolerance;
}

// Equal corners: position, normal and texture coordinates within the
// tolerance, smoothing-group bits identical.
bool equalCorners(const CornerRows& c, uint32_t a, uint32_t b)
{
    const float* p = c.rows.data() + size_t(a) * c.stride();
    const float* q = c.rows.data() + size_t(b) * c.stride();
    if (std::bit_cast<uint32_t>(p[3]) != std::bit_cast<uint32_t>(q[3]))
        return false;
    for (uint32_t k = 0; k < c.stride(); ++k)
        if (k != 3 && !close(p[k], q[k]))
            return false;
    return true;
}

// target[w] = the corner w merged into, or w.
using Targets = std::vector<uint32_t>;

// The in-order search with a given search for the corners equal to v: every
// corner not yet merged claims the later ones found; the last claim wins.
template <class Search>
Targets inOrder(const CornerRows& c, const std::vector<bool>& used, Search&& equalTo)
{
    Targets target(c.count);
    std::iota(target.begin(), target.end(), 0u);
    std::vector<bool> merged(c.count, false);
    for (uint32_t v = 0; v < c.count; ++v) {
        if (!used[v] || merged[v])
            continue;
        for (uint32_t w : equalTo(v))
            if (w > v) {
                target[w] = v;
                merged[w] = true;
            }
    }
    return target;
}

Targets bruteForce(const CornerRows& c, const std::vector<bool>& used)
{
    return inOrder(c, used, [&](uint32_t v) {
        std::vector<uint32_t> found;
        for (uint32_t w = 0; w < c.count; ++w)
            if (used[w] && equalCorners(c, v, w))
                found.push_back(w);
        return found;
    });
}

// The 6-d tree over (x, y, z, nx, ny, nz): split axis depth mod 6, the median
// element floor(n / 2) of the points sorted on that axis is the node.
struct KdNode {
    uint32_t corner;
    int axis;
    std::unique_ptr<KdNode> left, right;
};

float key(const CornerRows& c, uint32_t corner, int axis)
{
    const float* row = c.rows.data() + size_t(corner) * c.stride();
    if (axis < 3)
        return row[axis];
    return c.hasNormals ? row[c.normalOffset() + uint32_t(axis - 3)] : 0.0f;
}

std::unique_ptr<KdNode> build(const CornerRows& c, std::vector<uint32_t> points, int depth)
{
    if (points.empty())
        return nullptr;
    const int axis = depth % 6;
    std::stable_sort(points.begin(), points.end(),
                     [&](uint32_t a, uint32_t b) { return key(c, a, axis) < key(c, b, axis); });
    const size_t median = points.size() / 2;
    auto node = std::make_unique<KdNode>();
    node->corner = points[median];
    node->axis = axis;
    node->left = build(c, std::vector<uint32_t>(points.begin(), points.begin() + median), depth + 1);
    node->right = build(c, std::vector<uint32_t>(points.begin() + median + 1, points.end()), depth + 1);
    return node;
}

void search(const CornerRows& c, const KdNode* node, uint32_t query, std::vector<uint32_t>& found)
{
    if (!node)
        return;
    const float q = key(c, query, node->axis), n = key(c, node->corner, node->axis);
    if (equalCorners(c, query, node->corner)) {
        found.push_back(node->corner);
        search(c, node->left.get(), query, found);
        search(c, node->right.get(), query, found);
    } else if (close(q, n)) {
        search(c, node->left.get(), query, found);
        search(c, node->right.get(), query, found);
    } else if (n > q) {
        search(c, node->left.get(), query, found);
    } else {
        search(c, node->right.get(), query, found);
    }
}

Targets kdTree(const CornerRows& c, const std::vector<bool>& used)
{
    std::vector<uint32_t> points;
    for (uint32_t i = 0; i < c.count; ++i)
        if (used[i])
            points.push_back(i);
    const std::unique_ptr<KdNode> tree = build(c, points, 0);
    return inOrder(c, used, [&](uint32_t v) {
        std::vector<uint32_t> found;
        search(c, tree.get(), v, found);
        return found;
    });
}

// Applies targets: survivors in order, indices renumbered, followers kept.
CornerRows apply(const CornerRows& in, const std::vector<bool>& used, const Targets& target)
{
    CornerRows out = in;
    out.rows.clear();
    out.groups.clear();
    out.weights.clear();
    std::vector<uint32_t> number(in.count, UINT32_MAX);
    uint32_t kept = 0;
    for (uint32_t i = 0; i < in.count; ++i) {
        if (!used[i] || target[i] != i)
            continue;
        number[i] = kept++;
        out.rows.insert(out.rows.end(), in.rows.begin() + size_t(i) * in.stride(),
                        in.rows.begin() + size_t(i + 1) * in.stride());
        if (!in.groups.empty())
            out.groups.push_back(in.groups[i]);
        if (!in.weights.empty())
            out.weights.insert(out.weights.end(), in.weights.begin() + size_t(i) * 4,
                               in.weights.begin() + size_t(i + 1) * 4);
    }
    out.count = kept;
    for (uint32_t& index : out.indices)
        index = number[target[index]];
    return out;
}

// Corners crowded around a few prototype corners: one component in eight is
// moved by 0.6e-5 or 1.2e-5, so that equality chains (a ~ b ~ c, a !~ c) are
// common.
CornerRows randomCorners(std::mt19937& rng, uint32_t count, bool normals, uint32_t texCount)
{
    CornerRows c;
    c.hasNormals = normals;
    c.texCount = texCount;
    c.count = count;
    c.rows.resize(size_t(count) * c.stride());
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    std::uniform_int_distribution<int> prototype(0, 59), jitter(0, 15), group(1, 2), pick(0, 9);
    std::vector<float> prototypes(60 * size_t(c.stride()));
    for (float& v : prototypes)
        v = value(rng);
    for (uint32_t i = 0; i < count; ++i) {
        float* row = c.rows.data() + size_t(i) * c.stride();
        const float* from = prototypes.data() + size_t(prototype(rng)) * c.stride();
        for (uint32_t k = 0; k < c.stride(); ++k) {
            const int j = jitter(rng);
            row[k] = from[k] + (j < 2 ? float(j + 1) * 0.6e-5f : 0.0f);
        }
        row[3] = std::bit_cast<float>(uint32_t(group(rng)));
        c.groups.push_back(uint32_t(i * 7));
        for (int w = 0; w < 4; ++w)
            c.weights.push_back(float(i) + float(w) * 0.25f);
    }
    // Triangles over a random subset: some corners stay unused.
    for (uint32_t i = 0; i < count; ++i)
        if (pick(rng) != 0)
            c.indices.push_back(i);
    std::shuffle(c.indices.begin(), c.indices.end(), rng);
    c.indices.resize(c.indices.size() / 3 * 3);
    return c;
}

TEST(CornerWeld, MatchesBruteForceAndTheTreeSearchOnCrowdedCorners)
{
    std::mt19937 rng(20261212);
    struct Shape {
        bool normals;
        uint32_t texCount;
    };
    for (const Shape shape : {Shape{true, 0}, Shape{true, 2}, Shape{false, 1}, Shape{false, 0}}) {
        for (int round = 0; round < 3; ++round) {
            const CornerRows input = randomCorners(rng, 1500, shape.normals, shape.texCount);
            std::vector<bool> used(input.count, false);
            for (uint32_t i : input.indices)
                used[i] = true;
            const Targets brute = bruteForce(input, used);
            ASSERT_EQ(kdTree(input, used), brute) << "the references disagree";
            const CornerRows expected = apply(input, used, brute);

            CornerRows welded = input;
            const uint32_t removed = zyexp::weldCorners(welded);
            ASSERT_EQ(welded.count, expected.count);
            EXPECT_EQ(removed, input.count - expected.count);
            EXPECT_EQ(welded.indices, expected.indices);
            EXPECT_EQ(welded.rows, expected.rows);
            EXPECT_EQ(welded.groups, expected.groups);
            EXPECT_EQ(welded.weights, expected.weights);
            EXPECT_LT(expected.count, input.count / 2) << "too few duplicates to test anything";
        }
    }
}

// Many classes are searched in parts on a pool: the weld must not change.
// Corners on a lattice 0.7e-5 apart chain into each other along both axes.
TEST(CornerWeld, SearchInPartsOnAPoolGivesTheSameWeld)
{
    std::mt19937 rng(20261213);
    std::uniform_int_distribution<uint32_t> pick(0, 199999);
    CornerRows input;
    input.hasNormals = true;
    input.count = 200000;
    for (uint32_t i = 0; i < input.count; ++i) {
        const float x = float(i % 500) * 0.7e-5f, y = float(i / 500) * 0.7e-5f;
        input.rows.insert(input.rows.end(), {x, y, 1, 0, 0, 0, 1});
    }
    for (uint32_t i = 0; i < 3 * input.count; ++i)
        input.indices.push_back(pick(rng));
    CornerRows alone = input, parted = input;
    zyexp::weldCorners(alone);
    zyexp::weldCorners(parted, &zy::TaskPool::named("corner-weld-test"));
    EXPECT_LT(alone.count, input.count / 2) << "too few merges to test anything";
    EXPECT_EQ(parted.count, alone.count);
    EXPECT_EQ(parted.indices, alone.indices);
    EXPECT_EQ(parted.rows, alone.rows);
}

TEST(CornerWeld, CopiesOfOneCornerCanMergeIntoDifferentQueries)
{
    // u ~ c, c ~ d, u !~ d; c' is an exact copy of c. u claims c and c'; d,
    // not claimed, claims c' again: the last query wins.
    CornerRows c;
    c.count = 4;
    for (float x : {0.0f, 0.8e-5f, 1.6e-5f, 0.8e-5f})
        c.rows.insert(c.rows.end(), {x, 0, 0, 0});
    c.indices = {0, 1, 2, 3, 3, 2};
    zyexp::weldCorners(c);
    EXPECT_EQ(c.count, 2u);
    EXPECT_EQ(c.indices, (std::vector<uint32_t>{0, 0, 1, 1, 1, 1}));
}

TEST(CornerWeld, NonFiniteCornersAreNeverMerged)
{
    CornerRows c;
    c.hasNormals = true;
    c.count = 6;
    const float nan = std::nanf(""), inf = INFINITY;
    for (float x : {nan, nan, inf, inf, 1.0f, 1.0f})
        c.rows.insert(c.rows.end(), {x, 0, 0, 0, 0, 0, 1});
    c.indices = {0, 1, 2, 3, 4, 5};
    zyexp::weldCorners(c);
    EXPECT_EQ(c.count, 5u);
    EXPECT_EQ(c.indices, (std::vector<uint32_t>{0, 1, 2, 3, 4, 4}));
}

} // namespace
} // namespace zytest
