// The normal smoother on hand-made render nodes. Its grid-based cluster search
// gives exactly the clusters of the plain in-order procedure (the literal
// reference below) on random scenes full of near-coincident vertices, and
// hence bit-identical normals; controls whose matrix has no inverse leave
// their nodes alone; nodes of different controls never share a cluster.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>

#include "Node.h"
#include "NormalSmoother.h"
#include "NormalSmootherClusters.h"
#include "PropertiesSet.h"
#include "RenderNode.h"
#include "transforms/TransformNode.h"

namespace zyexp {
namespace {

// Per-axis absolute test, inclusive: (0,0,0) and (0.001,0.001,0.001) are near, but a difference of
// 0.0011 on any one axis is not.
bool near(const osg::Vec3d& a, const osg::Vec3d& b)
{
    return std::fabs(a[0] - b[0]) <= 0.001 && std::fabs(a[1] - b[1]) <= 0.001 && std::fabs(a[2] - b[2]) <= 0.001;
}

// Every vertex pair of every touching entry pair, every cluster searched in turn.
std::vector<SmoothCluster> referenceClusters(const std::vector<SmoothEntry>& entries)
{
    // Clusters are kept in discovery order, which the grid search must reproduce exactly,
    // including the order of members.
    std::vector<SmoothCluster> clusters;
    // Boxes are widened by the tolerance. The negated comparison makes a NaN bound count as no
    // overlap.
    auto overlap = [](const SmoothEntry& a, const SmoothEntry& b) {
        for (int k = 0; k < 3; ++k)
            if (!(a.boxMin[k] <= b.boxMax[k] + 0.001 && b.boxMin[k] <= a.boxMax[k] + 0.001))
                return false;
        return true;
    };
    for (uint32_t i = 0; i < entries.size(); ++i)
        for (uint32_t j = i + 1; j < entries.size(); ++j) {
            const SmoothEntry& A = entries[i];
            const SmoothEntry& B = entries[j];
            // Cheap entry-level rejections come before the vertex loops: the boxes, the entries'
            // group masks and the control must all match.
            if (!overlap(A, B) || (A.groups & B.groups) == 0 || A.control != B.control)
                continue;
            for (uint32_t ia = 0; ia < A.vertices.size(); ++ia) {
                const SmoothVertex& a = A.vertices[ia];
                // Skips vertex a when it shares no bit with B's mask, before it is compared with
                // each of B's vertices.
                if ((a.groups & B.groups) == 0)
                    continue;
                for (uint32_t ib = 0; ib < B.vertices.size(); ++ib) {
                    const SmoothVertex& b = B.vertices[ib];
                    if ((a.groups & b.groups) == 0 || !near(a.position, b.position))
                        continue;
                    // Linear scan in cluster order, and the first match wins. The match is made
                    // against a, not b, so the same b can be appended to a cluster again from
                    // another a; these are the repeats the random test counts.
                    SmoothCluster* found = nullptr;
                    for (SmoothCluster& c : clusters) {
                        const SmoothVertexRef r = c.representative;
                        const SmoothVertex& rv = entries[r.entry].vertices[r.vertex];
                        if ((a.groups & rv.groups) != 0 && entries[r.entry].control == A.control &&
                            near(a.position, rv.position)) {
                            found = &c;
                            break;
                        }
                    }
                    if (found)
                        found->members.push_back({j, ib});
                    else
                        clusters.push_back({{i, ia}, {{j, ib}}});
                }
            }
        }
    return clusters;
}

// Position (4), an optional normal (3) and texture channel 0 (2) give a stride of 9 with normals
// and 6 without.
zy::Ref<model::PropertiesSet> material(bool normals)
{
    auto m = zy::makeRef<model::PropertiesSet>();
    model::VertexFormat f;
    f.setCount(model::ChannelPosition, 4);
    if (normals)
        f.setCount(model::ChannelNormal, 3);
    f.setCount(model::ChannelTexCoord0, 2);
    m->setVertexFormat(f);
    return m;
}

struct Vertex {
    osg::Vec3f position, normal;
};

// A render node of position (4), normal (3) and one texture channel, moved by control.
zy::Ref<model::RenderNode> renderNode(model::Node* control, const std::vector<Vertex>& vertices, bool normals = true)
{
    auto node = zy::makeRef<model::RenderNode>();
    node->setMaterial(material(normals));
    // This stride must match the format from material(), or the vertex count below comes out
    // wrong.
    const uint32_t stride = normals ? 9 : 6;
    std::vector<float> data;
    for (const Vertex& v : vertices) {
        data.insert(data.end(), {v.position[0], v.position[1], v.position[2], 0});
        if (normals)
            data.insert(data.end(), {v.normal[0], v.normal[1], v.normal[2]});
        data.insert(data.end(), {0.25f, 0.75f});
    }
    // The vertex count is the float count divided by the stride, and the index list is empty.
    // EXPECT is used because gtest allows ASSERT only in void functions.
    EXPECT_TRUE(node->setGeometry(model::Vertices(uint32_t(data.size() / stride), data), model::Indices(std::vector<uint32_t>{})));
    // Part 0 is bound to the control; the smoother only clusters vertices whose entries share a
    // control.
    node->setPartControl(0, control);
    return node;
}

osg::Vec3f normalOf(const model::RenderNode& node, uint32_t v)
{
    // The +4 skips the position floats. This is valid only for nodes built with normals.
    const float* p = node.vertices().vertex(v, node.stride()) + 4;
    return {p[0], p[1], p[2]};
}

// A random scene: a few controls (some chained, some flat or tiny, some far off), nodes whose
// vertices sit on shared sites with jitter around the 0.001 tolerance, random
// group masks, two-sided nodes (doubled, complemented masks), nodes collapsed
// to a point, nodes without normals and lists of the wrong length.
struct RandomScene {
    // top owns the control tree, while render nodes refer to controls by raw pointer.
    std::unique_ptr<model::Node> top = std::make_unique<model::Node>();
    std::vector<zy::Ref<model::RenderNode>> nodes;
    // One smoothing-group mask per vertex, parallel to nodes.
    std::vector<std::vector<uint32_t>> groups;

    explicit RandomScene(uint32_t seed)
    {
        // Seeded, so every scene built from the same seed is identical; the test relies on this to
        // build fast, plain and untouched copies.
        std::mt19937 rng(seed);
        auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
        // pick(n) returns 0 to n-1, so n must be at least 1.
        auto pick = [&](size_t n) { return size_t(std::uniform_int_distribution<size_t>(0, n - 1)(rng)); };

        std::vector<model::Node*> controls;
        const size_t controlCount = 1 + pick(3);
        for (size_t c = 0; c < controlCount; ++c) {
            const double angle = uniform(-3, 3);
            // The quaternion (0, sin(a/2), 0, cos(a/2)) is a rotation by the angle about y.
            osg::Mat4d m = osg::Mat4d::rotate({0, std::sin(angle / 2), 0, std::cos(angle / 2)});
            const double kind = uniform(0, 1);
            // 10% flat, 10% tiny; otherwise z may be negative (mirrored) or close to zero.
            const osg::Vec3d scale = kind < 0.1   ? osg::Vec3d{1, 1, 0}          // flat: no normal matrix
                                     : kind < 0.2 ? osg::Vec3d{1e-3, 1e-3, 1e-3} // tiny but sound
                                                  : osg::Vec3d{uniform(0.5, 2), uniform(0.5, 2), uniform(-2, 2)};
            m = osg::Mat4d::scale(scale) * m * osg::Mat4d::translate({uniform(-1, 1), 0, uniform(-1, 1)});
            // Far away now and then: where doubles are 0.125 apart, and where the
            // grids' cell numbers stop growing (2^48 cells of 0.0015), with the
            // sites of x = 0.02 straddling that edge by their jitter.
            const double place = uniform(0, 1);
            // These placements replace or shift the whole matrix, discarding the earlier rotation,
            // scale and offset in the first case.
            if (place < 0.1)
                m = osg::Mat4d::translate({281474976710656.0 * 0.0015 - 0.02 + 0.0001, 0, 0});
            else if (place < 0.15)
                m = m * osg::Mat4d::translate({-1e15, 0, 0});
            auto t = std::make_unique<model::TransformNode>(m);
            controls.push_back(t.get());
            // After the first control, about 30% chain under an earlier control. pick(size-1)
            // excludes the control just added, so a control never becomes its own parent.
            model::Node* parent = controls.size() > 1 && uniform(0, 1) < 0.3 ? controls[pick(controls.size() - 1)]
                                                                              : top.get();
            parent->appendChild(t.release());
        }

        std::vector<osg::Vec3f> sites;
        // Coordinates are multiples of 0.01, giving 6×6×2 = 72 possible sites. With 40 draws,
        // sites often repeat, which makes shared positions common.
        for (int s = 0; s < 40; ++s)
            sites.push_back({float(int(uniform(0, 6))) * 0.01f, float(int(uniform(0, 6))) * 0.01f,
                             float(int(uniform(0, 2))) * 0.01f});
        // Four of nine jitters are 0, so exact coincidence is common. 0.00099 sits just inside the
        // tolerance and 0.0011 just outside; each axis draws its own jitter.
        const float jitters[] = {0, 0, 0, 0.0003f, -0.0006f, 0.00099f, 0.0011f, -0.0015f, 0.004f};
        // 1 appears twice to weight it. Mask 0 joins nothing, and ~1u shares bits with every mask
        // here except 0 and 1.
        const uint32_t masks[] = {0, 1, 1, 2, 3, 4, 6, 0x80000000u, 0xFFFFFFFFu, ~1u};

        const size_t nodeCount = 2 + pick(11);
        for (size_t n = 0; n < nodeCount; ++n) {
            const bool twoSided = uniform(0, 1) < 0.25;
            const bool point = uniform(0, 1) < 0.1;
            // Two-sided nodes draw at most 40 vertices, so after doubling they stay within the 80
            // of one-sided nodes.
            const size_t count = 1 + pick(twoSided ? 40 : 80);
            std::vector<Vertex> vertices;
            std::vector<uint32_t> g;
            const osg::Vec3f pointSite = sites[pick(sites.size())];
            for (size_t v = 0; v < count; ++v) {
                osg::Vec3f p = point ? pointSite : sites[pick(sites.size())];
                if (!point)
                    for (int k = 0; k < 3; ++k)
                        p[k] += jitters[pick(std::size(jitters))];
                osg::Vec3f normal{float(uniform(-1, 1)), float(uniform(-1, 1)), float(uniform(-1, 1))};
                if (uniform(0, 1) < 0.05)
                    normal = {0, 0, 0};
                vertices.push_back({p, normal});
                g.push_back(masks[pick(std::size(masks))]);
            }
            // The back copy has the same positions, flipped normals and a complemented mask. m and
            // ~m share no bit, so front and back never cluster with each other directly.
            if (twoSided)
                for (size_t v = 0; v < count; ++v) {
                    const osg::Vec3f& n0 = vertices[v].normal;
                    vertices.push_back({vertices[v].position, {-n0[0], -n0[1], -n0[2]}});
                    g.push_back(~g[v]);
                }
            if (uniform(0, 1) < 0.05)
                g.push_back(1); // one group too many: the node takes no part
            // About 5% of nodes are built without normals.
            nodes.push_back(renderNode(controls[pick(controls.size())], vertices, uniform(0, 1) > 0.05));
            groups.push_back(std::move(g));
        }
    }

    void registerAll(NormalSmoother& smoother) const
    {
        for (size_t n = 0; n < nodes.size(); ++n)
            smoother.registerNode(nodes[n], groups[n]);
    }
};

TEST(NormalSmoother, GridSearchMatchesThePlainProcedureOnRandomScenes)
{
    size_t clusters = 0, repeats = 0, written = 0;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // Two scenes are needed because smoothing rewrites normals in place: fast is smoothed by
        // the smoother, plain by the reference clusters.
        RandomScene fast(seed), plain(seed);
        NormalSmoother fastSmoother, plainSmoother;
        fast.registerAll(fastSmoother);
        plain.registerAll(plainSmoother);
        fastSmoother.prepare();
        plainSmoother.prepare();

        // Comparison runs cluster by cluster, including representative and member order, so the
        // grid search must match the reference's discovery order, not just its partition.
        const std::vector<SmoothCluster> found = findSmoothClusters(fastSmoother.entries());
        const std::vector<SmoothCluster> expected = referenceClusters(plainSmoother.entries());
        ASSERT_EQ(found.size(), expected.size());
        for (size_t c = 0; c < found.size(); ++c) {
            EXPECT_EQ(found[c].representative, expected[c].representative) << "cluster " << c;
            EXPECT_EQ(found[c].members, expected[c].members) << "cluster " << c;
            for (size_t m = 1; m < expected[c].members.size(); ++m)
                repeats += std::count(expected[c].members.begin(), expected[c].members.begin() + long(m),
                                      expected[c].members[m]);
        }
        clusters += expected.size();

        fastSmoother.smooth();
        applySmoothClusters(plainSmoother.entries(), expected);
        for (size_t n = 0; n < fast.nodes.size(); ++n) {
            const std::vector<float>& a = fast.nodes[n]->vertices().data();
            const std::vector<float>& b = plain.nodes[n]->vertices().data();
            ASSERT_EQ(a.size(), b.size());
            // memcmp is stricter than float ==: it also tells -0 from 0 and would catch differing
            // NaN bits.
            EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0) << "node " << n;
            for (float f : a)
                EXPECT_FALSE(std::isnan(f)) << "node " << n;
        }
        // A third scene from the same seed is never smoothed, so it holds the original data;
        // written counts the nodes whose data changed.
        RandomScene untouched(seed);
        for (size_t n = 0; n < fast.nodes.size(); ++n)
            written += fast.nodes[n]->vertices().data() != untouched.nodes[n]->vertices().data();
        // After smooth() the smoother is expected to have no entries left.
        EXPECT_TRUE(fastSmoother.entries().empty());
    }
    // The scenes exercise what they are for: many clusters, vertices that join
    // one cluster more than once, and normals actually rewritten.
    EXPECT_GT(clusters, 300u) << clusters;
    EXPECT_GT(repeats, 0u);
    EXPECT_GT(written, 50u) << written;
}

// Two panels meeting along a seam: their seam vertices as one node sees them.
struct Seam {
    // Vertices 0 and 1 of left and right coincide on the seam, while vertex 2 lies off it. The
    // seam normals (-1,0,1) and (1,0,1) differ, so smoothing is visible when they become equal.
    std::vector<Vertex> left{{{0, 0, 0}, {-1, 0, 1}}, {{0, 1, 0}, {-1, 0, 1}}, {{-1, 0, 0}, {0, 0, 1}}};
    std::vector<Vertex> right{{{0, 0, 0}, {1, 0, 1}}, {{0, 1, 0}, {1, 0, 1}}, {{1, 0, 0}, {0, 0, 1}}};
};

TEST(NormalSmoother, ControlMatricesWithoutInverseLeaveTheirNodesAlone)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        osg::Mat4d matrix;
        bool smoothed;
    };
    // Identity except for one NaN at (1, 2).
    osg::Mat4d withNaN;
    withNaN(1, 2) = nan;
    const Case cases[] = {
        {"identity", osg::Mat4d(), true},
        {"small uniform scale", osg::Mat4d::scale({1e-2, 1e-2, 1e-2}), true},
        {"mirror", osg::Mat4d::scale({-2, 1, 1}), true},
        {"flattened", osg::Mat4d::scale({1, 0, 1}), false},
        {"two equal columns", [] {
             // Row 1 becomes all zero, and columns 0 and 1 both become (1,0,0,0), so the matrix is
             // singular.
             osg::Mat4d m;
             m(0, 1) = 1;
             m(1, 1) = 0;
             return m;
         }(), false},
        {"not a number", withNaN, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both nodes share this one control, so only the matrix decides whether they smooth.
        model::TransformNode control(c.matrix);
        const Seam seam;
        auto left = renderNode(&control, seam.left);
        auto right = renderNode(&control, seam.right);
        NormalSmoother smoother;
        // Every vertex is in group 1, so only the control's matrix can keep the seam apart.
        smoother.registerNode(left, {1, 1, 1});
        smoother.registerNode(right, {1, 1, 1});
        smoother.prepare();
        smoother.smooth();
        for (uint32_t v = 0; v < 3; ++v)
            for (int k = 0; k < 3; ++k) {
                EXPECT_FALSE(std::isnan(normalOf(*left, v)[k]));
                EXPECT_FALSE(std::isnan(normalOf(*right, v)[k]));
            }
        for (uint32_t v = 0; v < 2; ++v)
            EXPECT_EQ(normalOf(*left, v) == normalOf(*right, v), c.smoothed) << "seam vertex " << v;
        if (!c.smoothed) {
            EXPECT_EQ(normalOf(*left, 0), seam.left[0].normal);
        }
        EXPECT_EQ(normalOf(*left, 2), seam.left[2].normal); // off the seam
    }
}

// A door (its own control) closes flush with the fuselage: the door's two
// panels meet exactly where the fuselage's two panels meet. Each pair
// smooths within itself; no door vertex takes the fuselage's normal.
TEST(NormalSmoother, NodesOfAnotherControlNeverJoinACluster)
{
    // Two distinct controls, while the door copies the fuselage's positions exactly.
    model::TransformNode fuselage, door;
    const Seam seam;
    std::vector<Vertex> doorLeft = seam.left, doorRight = seam.right;
    for (Vertex& v : doorLeft)
        v.normal = {-1, 1, 0};
    for (Vertex& v : doorRight)
        v.normal = {1, 1, 0};
    auto f1 = renderNode(&fuselage, seam.left), f2 = renderNode(&fuselage, seam.right);
    auto d1 = renderNode(&door, doorLeft), d2 = renderNode(&door, doorRight);
    NormalSmoother smoother;
    for (const auto& node : {f1, f2, d1, d2})
        smoother.registerNode(node, {1, 1, 1});
    smoother.prepare();
    smoother.smooth();
    for (uint32_t v = 0; v < 2; ++v) {
        EXPECT_EQ(normalOf(*f1, v), normalOf(*f2, v));
        EXPECT_EQ(normalOf(*d1, v), normalOf(*d2, v));
        const osg::Vec3f d = normalOf(*d1, v);
        // The door sum (0,2,0) normalises to (0,1,0). Had the fuselage joined, adding (0,0,2)
        // would give (0,4,2), with y ≈ 0.894 and z ≈ 0.447.
        EXPECT_NEAR(d[1], 1.0f, 1e-6f); // (-1, 1, 0) + (1, 1, 0), normalised
        EXPECT_NEAR(d[2], 0.0f, 1e-6f);
    }
}

} // namespace
} // namespace zyexp
