// Argument animation, visibility and bone nodes: transforms from tracks,
// effective kinds, visibility ranges, equality and cloning.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <numbers>

#include "IModelArguments.h"
#include "Property.h"
#include "transforms/ArgAnimatedBone.h"
#include "transforms/ArgVisibilityNode.h"
#include "transforms/Bone.h"

using namespace model;

namespace {

// Feeds argument values from a fixed map, so each case sets only the arguments it cares about.
class Arguments : public IModelArguments {
public:
    Arguments(std::initializer_list<std::pair<const int32_t, float>> values) : values_(values) {}
    float value(int32_t argument) const override
    {
        // An argument missing from the map reads as 0, so Arguments{} sets every argument to zero.
        const auto it = values_.find(argument);
        return it == values_.end() ? 0.0f : it->second;
    }

private:
    std::map<int32_t, float> values_;
};

// sqrt(0.5) is both sin 45° and cos 45°, so (axis · kHalf, kHalf) is a unit quaternion for a 90°
// turn.
const double kHalf = std::sqrt(0.5);
// 90° about z, x and y.
const osg::Quatd kAboutZ(0, 0, kHalf, kHalf);
const osg::Quatd kAboutX(kHalf, 0, 0, kHalf);
const osg::Quatd kAboutY(0, kHalf, 0, kHalf);

// Checks each of the three components to within 1e-12 and labels a failure with what and the
// component index.
void expectNear(const osg::Vec3d& actual, const osg::Vec3d& expected, const char* what)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-12) << what << ", component " << i;
}

} // namespace

// node.kind() stays ArgAnimationNode in every case, while effectiveKind() follows which track
// lists are non-empty: position alone gives ArgPositionNode, rotation alone ArgRotationNode, scale
// alone or no tracks ArgScaleNode, and any two or more ArgAnimationNode.
TEST(ArgAnimationNode, EffectiveKindFollowsTheTrackTypesUsed)
{
    struct Case {
        bool position, rotation, scale;
        NodeKind kind;
    };
    // All eight on/off combinations of the three track types.
    const Case cases[] = {
        {false, false, false, NodeKind::ArgScaleNode},   {false, false, true, NodeKind::ArgScaleNode},
        {false, true, false, NodeKind::ArgRotationNode}, {true, false, false, NodeKind::ArgPositionNode},
        {true, true, false, NodeKind::ArgAnimationNode}, {true, false, true, NodeKind::ArgAnimationNode},
        {false, true, true, NodeKind::ArgAnimationNode}, {true, true, true, NodeKind::ArgAnimationNode},
    };
    for (const Case& c : cases) {
        ArgAnimationNode node;
        if (c.position)
            node.positionTracks().push_back({0, {}});
        if (c.rotation)
            node.rotationTracks().push_back({0, {}});
        if (c.scale)
            node.scaleTracks().push_back({0, {}, {}});
        EXPECT_EQ(node.effectiveKind(), c.kind) << c.position << c.rotation << c.scale;
        EXPECT_EQ(node.kind(), NodeKind::ArgAnimationNode);
    }
    ArgAnimatedBone bone;
    // A bone reports its own kind even when only a position track is present.
    bone.positionTracks().push_back({0, {}});
    EXPECT_EQ(bone.effectiveKind(), NodeKind::ArgAnimatedBone);
}

// With one key, the track's value is that key's whatever the argument, before, at or after the key
// time; the base position adds on, (1, 0, 0) + (0, 2, 0).
TEST(ArgAnimationNode, SingleKeyPositionTrackIsConstant)
{
    ArgAnimationNode node;
    node.setBasePosition({0, 2, 0});
    node.positionTracks().push_back({4, {{0.0, {1, 0, 0}}}});
    for (float v : {-5.0f, 0.0f, 3.0f}) {
        const osg::Mat4d m = node.localTransform(Arguments{{4, v}});
        expectNear(m.translation(), {1, 2, 0}, "translation");
        expectNear(m.transformVector({1, 0, 0}), {1, 0, 0}, "no rotation");
    }
}

// Each track is read at its own argument and the results are summed. For v0 = 2.5, between keys 2
// and 3: x = 20 + 0.5 · 20 = 30; for v1 = 0.5: y = 1 + 0.5 · 2 = 2. Arguments outside the key
// times clamp: -1 gives x 0, 7 gives x 40, 9 gives y 3.
TEST(ArgAnimationNode, PositionTracksInterpolateAndSum)
{
    ArgAnimationNode node;
    node.positionTracks().push_back({0, {{0.0, {0, 0, 0}}, {1.0, {10, 0, 0}}, {2.0, {20, 0, 0}}, {3.0, {40, 0, 0}}}});
    node.positionTracks().push_back({1, {{0.0, {0, 1, 0}}, {1.0, {0, 3, 0}}}});
    struct Case {
        float v0, v1;
        osg::Vec3d expected;
    };
    const Case cases[] = {
        {2.5f, 0.5f, {30, 2, 0}}, {-1.0f, 0.0f, {0, 1, 0}}, {7.0f, 9.0f, {40, 3, 0}}, {1.0f, 0.25f, {10, 1.5, 0}},
    };
    // No base position is set, so the translation is the track sum alone.
    for (const Case& c : cases)
        expectNear(node.localTransform(Arguments{{0, c.v0}, {1, c.v1}}).translation(), c.expected, "translation");
}

// Each track has a single key, so the zero arguments of Arguments{} still give the full 90° turns.
TEST(ArgAnimationNode, RotationTracksActInOrderAndBaseRotationLast)
{
    ArgAnimationNode node;
    node.rotationTracks().push_back({0, {{0.0, kAboutZ}}});
    node.rotationTracks().push_back({1, {{0.0, kAboutX}}});
    node.setBaseRotation(kAboutY);
    node.positionTracks().push_back({0, {{0.0, {1, 0, 0}}}});
    node.setMatrix(osg::Mat4d::translate({0, 0, 10}));

    // (1, 0, 0): about z → (0, 1, 0), about x → (0, 0, 1), about y → (1, 0, 0);
    // then the track's translation and the local matrix.
    const osg::Mat4d m = node.localTransform(Arguments{});
    // The origin lands on (1, 0, 10): the track's (1, 0, 0) plus the matrix's (0, 0, 10). Since
    // (1, 0, 0) rotates back onto itself, the point lands one unit further in x.
    expectNear(m.transformPoint({1, 0, 0}), {2, 0, 10}, "point");
    expectNear(m.transformPoint({0, 0, 0}), {1, 0, 10}, "origin");
}

TEST(ArgAnimationNode, ScaleTracksScaleAlongTheirOrientation)
{
    ArgAnimationNode node;
    // The track carries orientation keys (identity) and scale keys; at 0.5 its scale is halfway
    // from (1, 1, 1) to (3, 1, 1), that is (2, 1, 1).
    node.scaleTracks().push_back({0, {{0.0, osg::Quatd()}}, {{0.0, {1, 1, 1}}, {1.0, {3, 1, 1}}}});
    // Base scale 3 along the y axis turned 90° about z, which is the x axis.
    node.setScaleOrientation(kAboutZ);
    node.setBaseScale({1, 3, 1});
    // At 0.5 the track scales x by 2: (1, 1, 0) → (2, 1, 0) → (6, 1, 0).
    expectNear(node.localTransform(Arguments{{0, 0.5f}}).transformPoint({1, 1, 0}), {6, 1, 0}, "point");
    // The static transform leaves track values out but keeps the base scale: (1, 1, 0) only gets
    // the ×3 in x, giving (3, 1, 0).
    expectNear(node.staticTransform().transformPoint({1, 1, 0}), {3, 1, 0}, "static");
}

TEST(ArgAnimationNode, QuaternionInterpolation)
{
    // Halfway to 90° about z is 45°, also when the second key is the negated quaternion.
    const double s = std::sin(std::numbers::pi / 8), c = std::cos(std::numbers::pi / 8);
    // The negated quaternion is the same rotation, so slerp must land on the same 45° result for
    // both.
    for (const osg::Quatd& to : {kAboutZ, osg::Quatd(0, 0, -kHalf, -kHalf)}) {
        const osg::Quatd q = slerp(osg::Quatd(), to, 0.5);
        EXPECT_NEAR(q.z, s, 1e-15);
        EXPECT_NEAR(q.w, c, 1e-15);
    }
    // Closer than 1e-5: linear weights, and the result is not renormalised.
    const osg::Quatd near(0, 0, std::sin(1e-3), std::cos(1e-3));
    const osg::Quatd q = slerp(osg::Quatd(), near, 0.5);
    // Weights 0.5 and 0.5 on identity (0, 0, 0, 1) and near: z = 0.5 sin(1e-3), w = 0.5 + 0.5
    // cos(1e-3).
    EXPECT_DOUBLE_EQ(q.z, 0.5 * std::sin(1e-3));
    EXPECT_DOUBLE_EQ(q.w, 0.5 + 0.5 * std::cos(1e-3));
    // The squared length of that sum is 0.5 + 0.5 cos(1e-3) ≈ 1 − 2.5e-7, well below 1 − 1e-8,
    // which shows no renormalisation.
    EXPECT_LT(q.norm2(), 1.0 - 1e-8);

    // Bisection over several keys picks the right pair.
    const std::vector<RotationKey> keys = {{0.0, osg::Quatd()}, {1.0, osg::Quatd()}, {2.0, osg::Quatd()}, {3.0, kAboutZ}};
    // 2.5 falls between the keys at 2 (identity) and 3 (90° about z), halfway, so the 45° z
    // component is expected.
    const osg::Quatd mid = evaluateKeys(keys, 2.5, osg::Quatd());
    EXPECT_NEAR(mid.z, s, 1e-15);
    // An argument that is not a number takes the first key, as the animated properties do.
    const std::vector<PositionKey> moves = {{0.0, {1, 0, 0}}, {1.0, {2, 0, 0}}, {2.0, {3, 0, 0}}};
    // A NaN argument gives (1, 0, 0), the first key's value, rather than an interpolated one.
    EXPECT_EQ(evaluateKeys(moves, std::numeric_limits<double>::quiet_NaN(), osg::Vec3d()), osg::Vec3d(1, 0, 0));
}

// At argument 2 = 1 both tracks reach their last keys: translation (4, 0, 0) and 90° about z, then
// the parent's translate (0, 5, 0) applies.
TEST(ArgAnimationNode, AccumulatesIntoTheParentsMatrix)
{
    TransformNode parent(osg::Mat4d::translate({0, 5, 0}));
    auto* node = new ArgAnimationNode;
    parent.appendChild(node);
    node->positionTracks().push_back({2, {{0.0, {0, 0, 0}}, {1.0, {4, 0, 0}}}});
    node->rotationTracks().push_back({2, {{0.0, osg::Quatd()}, {1.0, kAboutZ}}});

    osg::Mat4d world;
    node->accumulateMatrix(Arguments{{2, 1.0f}}, world);
    // (1, 0, 0) → rotated (0, 1, 0) → moved (4, 1, 0) → parent (4, 6, 0).
    expectNear(world.transformPoint({1, 0, 0}), {4, 6, 0}, "world");
}

// A track without keys does not make the node animated, yet its argument is still collected; the
// argument -1 of the rotation track is not.
TEST(ArgAnimationNode, StaticnessAndArguments)
{
    ArgAnimationNode node;
    node.positionTracks().push_back({3, {}});
    node.scaleTracks().push_back({8, {}, {}});
    node.rotationTracks().push_back({-1, {}});
    EXPECT_TRUE(node.isStatic());
    ArgumentSet arguments;
    node.collectArguments(arguments);
    EXPECT_EQ(arguments, (ArgumentSet{3, 8}));

    node.scaleTracks()[0].scaleKeys.push_back({0.0, {1, 1, 1}});
    // One key in any track makes the node non-static.
    EXPECT_FALSE(node.isStatic());
}

// Key times compare within a tolerance between 5e-11 and 1e-9, key values strictly at 1e-9, and
// base position, base rotation and matrix within a tolerance between 5e-7 and 2e-6.
TEST(ArgAnimationNode, EqualityTolerances)
{
    // Builds a fresh node for each case so that changes from earlier cases do not carry over.
    const auto base = [] {
        ArgAnimationNode n;
        n.positionTracks().push_back({1, {{0.5, {1, 2, 3}}}});
        n.rotationTracks().push_back({2, {{0.5, kAboutZ}}});
        n.scaleTracks().push_back({3, {{0.0, osg::Quatd()}}, {{0.0, {1, 1, 1}}}});
        return n;
    };
    using Change = void (*)(ArgAnimationNode&);
    struct Case {
        const char* what;
        Change change;
        bool equal;
    };
    const Case cases[] = {
        {"key time +5e-11", [](ArgAnimationNode& n) { n.positionTracks()[0].keys[0].time += 5e-11; }, true},
        {"key time +1e-9", [](ArgAnimationNode& n) { n.positionTracks()[0].keys[0].time += 1e-9; }, false},
        {"key value +1e-9", [](ArgAnimationNode& n) { n.rotationTracks()[0].keys[0].value.w += 1e-9; }, false},
        {"argument", [](ArgAnimationNode& n) { n.scaleTracks()[0].argument = 4; }, false},
        {"extra key", [](ArgAnimationNode& n) { n.scaleTracks()[0].scaleKeys.push_back({1.0, {1, 1, 1}}); }, false},
        {"base position +5e-7", [](ArgAnimationNode& n) { n.setBasePosition({5e-7, 0, 0}); }, true},
        {"base position +2e-6", [](ArgAnimationNode& n) { n.setBasePosition({2e-6, 0, 0}); }, false},
        {"base rotation +5e-7", [](ArgAnimationNode& n) { n.setBaseRotation({5e-7, 0, 0, 1}); }, true},
        {"base rotation +2e-6", [](ArgAnimationNode& n) { n.setBaseRotation({2e-6, 0, 0, 1}); }, false},
        {"scale orientation +2e-6", [](ArgAnimationNode& n) { n.setScaleOrientation({0, 0, 2e-6, 1}); }, false},
        {"base scale +2e-6", [](ArgAnimationNode& n) { n.setBaseScale({1, 1, 1 + 2e-6}); }, false},
        {"local matrix +2e-6", [](ArgAnimationNode& n) { auto m = n.matrix(); m[13] = 2e-6; n.setMatrix(m); }, false},
    };
    for (const Case& c : cases) {
        const ArgAnimationNode a = base();
        ArgAnimationNode b = base();
        c.change(b);
        EXPECT_EQ(a.equals(b), c.equal) << c.what;
    }
}

// The copy keeps the tracks and the name but is detached: no parent and no children, though the
// source has both.
TEST(ArgAnimationNode, CloneCopiesTracksUnlinked)
{
    TransformNode parent;
    auto* node = new ArgAnimationNode;
    parent.appendChild(node);
    node->appendChild(new Node);
    node->setName("door");
    node->setBaseScale({2, 2, 2});
    node->rotationTracks().push_back({5, {{0.0, kAboutX}}});
    const std::unique_ptr<Node> copy = node->clone();
    // clone() returns a Node pointer; the dynamic type must still be ArgAnimationNode.
    ASSERT_NE(dynamic_cast<ArgAnimationNode*>(copy.get()), nullptr);
    EXPECT_TRUE(copy->equals(*node));
    EXPECT_EQ(copy->parent(), nullptr);
    EXPECT_EQ(copy->firstChild(), nullptr);
    EXPECT_EQ(copy->name(), "door");
}

// Normalising drops the track with no ranges, sorts tracks by argument (1 before 3) and sorts
// ranges by start; overlapping ranges merge, so (0.5, 0.2) and (0.4, 0.6) end as one range from
// 0.2 to 0.6.
TEST(ArgVisibilityNode, TracksAreNormalised)
{
    const ArgVisibilityNode node({
        {3, {{0.5, 0.2}, {0.4, 0.6}}},
        {2, {}},
        {1, {{0.5, 1.0}, {0.0, 0.5}, {2.0, 3.0}, {2.5, 2.7}}},
    });
    ASSERT_EQ(node.tracks().size(), 2u);
    EXPECT_EQ(node.tracks()[0].argument, 1);
    ASSERT_EQ(node.tracks()[0].ranges.size(), 3u);
    EXPECT_EQ(node.tracks()[0].ranges[0].end, 0.5); // touching ranges stay apart
    EXPECT_EQ(node.tracks()[0].ranges[1].start, 0.5);
    EXPECT_EQ(node.tracks()[0].ranges[2].start, 2.0); // a range inside another is absorbed
    EXPECT_EQ(node.tracks()[0].ranges[2].end, 3.0);
    EXPECT_EQ(node.tracks()[1].argument, 3);
    ASSERT_EQ(node.tracks()[1].ranges.size(), 1u);
    EXPECT_EQ(node.tracks()[1].ranges[0].start, 0.2);
    EXPECT_EQ(node.tracks()[1].ranges[0].end, 0.6);
    EXPECT_FALSE(node.isStatic());
    // A node whose only track is empty has no tracks left after normalising and counts as static.
    EXPECT_TRUE(ArgVisibilityNode(std::vector<VisibilityTrack>{{0, {}}}).isStatic());
}

// updateVisibility is called on the inner node only, yet the outer node's ranges also decide, as
// the −0.1 case shows.
TEST(ArgVisibilityNode, VisibilityByRangesAndParents)
{
    Node top;
    auto* outer = new ArgVisibilityNode({{0, {{0.0, 0.5}, {0.5, 1.0}}}});
    top.appendChild(outer);
    auto* inner = new ArgVisibilityNode({{1, {{0.2, 0.4}}}});
    outer->appendChild(inner);

    struct Case {
        float a0, a1;
        bool visible;
    };
    const Case cases[] = {
        {0.5f, 0.3f, true},   // 0.5 passes the second range of the outer node
        {1.0f, 0.3f, false},  // ends are exclusive
        {0.0f, 0.2f, true},   // starts are inclusive
        {0.7f, 0.4f, false},  // the inner node hides
        {-0.1f, 0.3f, false}, // the outer node hides
    };
    for (const Case& c : cases) {
        // Each case starts visible; the call may only clear the flag.
        bool visible = true;
        inner->updateVisibility(Arguments{{0, c.a0}, {1, c.a1}}, visible);
        EXPECT_EQ(visible, c.visible) << c.a0 << ", " << c.a1;
    }
    ArgumentSet arguments;
    outer->collectArguments(arguments);
    inner->collectArguments(arguments);
    EXPECT_EQ(arguments, (ArgumentSet{0, 1}));
}

TEST(ArgVisibilityNode, EqualityAndClone)
{
    const ArgVisibilityNode a({{0, {{0.0, 1.0}}}});
    // A range start off by 5e-7 still compares equal; 2e-6 does not.
    EXPECT_TRUE(a.equals(ArgVisibilityNode({{0, {{5e-7, 1.0}}}})));
    EXPECT_FALSE(a.equals(ArgVisibilityNode({{0, {{2e-6, 1.0}}}})));
    EXPECT_FALSE(a.equals(ArgVisibilityNode({{1, {{0.0, 1.0}}}})));
    // An extra range makes the nodes unequal even though the first range matches.
    EXPECT_FALSE(a.equals(ArgVisibilityNode({{0, {{0.0, 1.0}, {2.0, 3.0}}}})));
    EXPECT_TRUE(a.clone()->equals(a));
}

// The bone matrix is compared with the same tolerance as the other matrices: +5e-7 is equal, a
// further +2e-6 is not.
TEST(Bone, BoneMatrixTakesPartInEquality)
{
    const osg::Mat4d local = osg::Mat4d::translate({1, 2, 3});
    osg::Mat4d bind = osg::Mat4d::translate({0, 0, 1});
    const Bone a(local, bind);
    EXPECT_EQ(a.kind(), NodeKind::Bone);
    // localMatrix() and matrix() return the same object, not two copies.
    EXPECT_EQ(&a.localMatrix(), &a.matrix());
    EXPECT_EQ(a.node(), &a);
    bind[14] += 5e-7;
    EXPECT_TRUE(a.equals(Bone(local, bind)));
    bind[14] += 2e-6;
    EXPECT_FALSE(a.equals(Bone(local, bind)));
    // A bone never equals a plain TransformNode with the same matrix.
    EXPECT_FALSE(a.equals(TransformNode(local)));

    const std::unique_ptr<Node> copy = a.clone();
    ASSERT_NE(dynamic_cast<Bone*>(copy.get()), nullptr);
    EXPECT_TRUE(copy->equals(a));
}

// The defaults are ±π on the first and third limit pairs and ±π/2 on the second, whichever
// constructor is used.
TEST(IKBone, DefaultLimitsFromEveryConstructor)
{
    const double pi = std::numbers::pi;
    const IKBone::Limits expected = {-pi, pi, -pi / 2, pi / 2, -pi, pi};
    EXPECT_EQ(IKBone().limits(), expected);
    const IKBone fromMatrix(osg::Mat4d::translate({4, 0, 0}));
    EXPECT_EQ(fromMatrix.limits(), expected);
    EXPECT_EQ(fromMatrix.matrix()[12], 4.0);
    // Constructing from a matrix sets the node matrix and leaves the bone matrix at identity.
    EXPECT_TRUE(fromMatrix.boneMatrix() == osg::Mat4d::identity());

    IKBone other(osg::Mat4d::translate({4, 0, 0}));
    EXPECT_TRUE(other.equals(fromMatrix));
    other.setLimits({-1, 1, -1, 1, -1, 1});
    // Limits take part in equality.
    EXPECT_FALSE(other.equals(fromMatrix));
    // The clone is cast back to IKBone to read its limits, which must match.
    EXPECT_EQ(static_cast<IKBone&>(*other.clone()).limits(), other.limits());
}

// The bone copies the node's name, properties and tracks; the node's matrix becomes the bone's
// matrix while localMatrix and boneMatrix stay identity, and its animated transform matches the
// node's exactly (tolerance 0).
TEST(ArgAnimatedBone, BuiltFromAnAnimationNode)
{
    ArgAnimationNode animation;
    animation.setName("arm");
    animation.addProperty(zy::makeRef<Property<float>>("mass", 2.0f));
    animation.setMatrix(osg::Mat4d::translate({0, 1, 0}));
    animation.setBasePosition({1, 0, 0});
    animation.rotationTracks().push_back({6, {{0.0, osg::Quatd()}, {1.0, kAboutZ}}});

    ArgAnimatedBone bone(animation);
    EXPECT_EQ(bone.kind(), NodeKind::ArgAnimatedBone);
    EXPECT_EQ(bone.name(), "arm");
    EXPECT_EQ(bone.properties().size(), 1u);
    EXPECT_TRUE(bone.matrix() == animation.matrix());
    EXPECT_TRUE(bone.localMatrix() == osg::Mat4d::identity());
    EXPECT_TRUE(bone.boneMatrix() == osg::Mat4d::identity());
    EXPECT_EQ(bone.rotationTracks().size(), 1u);
    EXPECT_TRUE(osg::equalWithin(bone.localTransform(Arguments{{6, 1.0f}}),
                                 animation.localTransform(Arguments{{6, 1.0f}}), 0));
    // A bone is not equal to a plain animation node, and its bone matrix counts.
    EXPECT_FALSE(bone.equals(animation));
    ArgAnimatedBone moved(animation);
    // A different bone matrix alone makes two bones built from the same node unequal.
    moved.setBoneMatrix(osg::Mat4d::translate({0, 0, 1}));
    EXPECT_FALSE(bone.equals(moved));
    EXPECT_TRUE(bone.clone()->equals(bone));
}
