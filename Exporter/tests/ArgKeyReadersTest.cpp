// Reading argument-keyed controllers: the argument map and the five key readers.
#include "ArgKeyReaders.h"
#include "ArgSceneSupport.h"

namespace zyexp::test {
namespace {

using zyscene::FloatKeys;
using zyscene::Point3Keys;
using zyscene::PositionKeys;
using zyscene::RotationKeys;
using zyscene::ScaleKeys;

// Uses the shared argument scene fixture unchanged; each test builds its own controllers.
class ArgKeyReadersTest : public ArgSceneTest {};

TEST_F(ArgKeyReadersTest, ArgumentMapSkipsBadTracksAndKeepsTheLaterOfAnArgument)
{
    IArgLinkCtrl* c = argController(CTRL_POSITION_CLASS_ID, ARGLINK_POSITION_CLASS_ID);
    ASSERT_TRUE(c);
    Control* first = PositionKeys({{0, {1, 0, 0}}});
    Control* later = PositionKeys({{0, {2, 0, 0}}});
    Control* five = PositionKeys({{0, {5, 0, 0}}});
    // Argument 2 gets two tracks and argument -1 gets one. The map drops the negative argument,
    // lets the later track of argument 2 replace the first, and lists arguments in ascending
    // order.
    addTrack(c, 2, first);
    addTrack(c, -1, PositionKeys({{0, {9, 0, 0}}}));
    addTrack(c, 5, five);
    addTrack(c, 2, later);

    const std::vector<ArgumentTrack> map = argumentTracks(c);
    ASSERT_EQ(map.size(), 2u);
    EXPECT_EQ(map[0].argument, 2);
    EXPECT_EQ(map[0].track, later);
    EXPECT_EQ(map[1].argument, 5);
    EXPECT_EQ(map[1].track, five);
    // A null controller gives an empty map rather than an error.
    EXPECT_TRUE(argumentTracks(nullptr).empty());
}

TEST_F(ArgKeyReadersTest, FloatAndPointKeysAreArgumentValuesInTimeOrder)
{
    // Keys given out of order come back sorted by time, and 2400 ticks becomes argument value 0.5.
    Control* f = holder_->hold(FloatKeys({{9600, 3.f}, {0, 1.f}, {2400, 2.f}}));
    const auto floats = readFloatKeys(f, "lamp");
    ASSERT_EQ(floats.size(), 3u);
    EXPECT_EQ(floats[0], (model::Key<float>{0.0, 1.f}));
    EXPECT_EQ(floats[1], (model::Key<float>{0.5, 2.f}));
    EXPECT_EQ(floats[2], (model::Key<float>{2.0, 3.f}));

    // A negative time gives a negative argument value: -4800 becomes -1.0.
    Control* p = holder_->hold(Point3Keys({{4800, {1, 2, 3}}, {-4800, {4, 5, 6}}}));
    const auto points = readPointKeys(p, "lamp");
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0], (model::Key<osg::Vec3f>{-1.0, {4.f, 5.f, 6.f}}));
    EXPECT_EQ(points[1], (model::Key<osg::Vec3f>{1.0, {1.f, 2.f, 3.f}}));
    EXPECT_TRUE(errorList().empty());
}

TEST_F(ArgKeyReadersTest, KeylessTracksAreReportedForFloatAndPointOnly)
{
    Control* f = holder_->hold(FloatKeys({}));
    Control* p = holder_->hold(Point3Keys({}));
    EXPECT_TRUE(readFloatKeys(f, "glass").empty());
    EXPECT_TRUE(readPointKeys(p, "spot 1").empty());
    // Empty position, rotation and scale tracks give empty results without any message.
    EXPECT_TRUE(readPositionKeys(holder_->hold(PositionKeys({}))).empty());
    EXPECT_TRUE(readRotationKeys(holder_->hold(RotationKeys({}))).empty());
    EXPECT_TRUE(readScaleKeys(holder_->hold(ScaleKeys({}))).empty());
    // Only the float and point3 readers report a keyless track, and the message names the node
    // that was passed in.
    EXPECT_EQ(errorList(), (std::vector<std::string>{"Node glass doesn't have any keys in float controller.",
                                                     "Node spot 1 doesn't have any keys in point3 controller."}));
}

TEST_F(ArgKeyReadersTest, RotationKeysAreConjugatedWithConsistentSigns)
{
    const Quat a = QFromAngAxis(0.5f, Point3(0, 0, 1));
    // -q is the same rotation as q. The reader flips it back to keep it on the side of its
    // neighbours, so the key compares equal to modelQuat(-b).
    const Quat b = -QFromAngAxis(1.0f, Point3(0, 0, 1)); // the same rotation, other sign
    const Quat c = QFromAngAxis(1.5f, Point3(0, 0, 1));
    const auto keys = readRotationKeys(holder_->hold(RotationKeys({{0, a}, {4800, b}, {9600, c}})));
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_DOUBLE_EQ(keys[1].time, 1.0);
    EXPECT_EQ(keys[0].value, modelQuat(a));
    EXPECT_EQ(keys[1].value, modelQuat(-b));
    EXPECT_EQ(keys[2].value, modelQuat(c));
    // Neighbours on the same side of the hypersphere.
    for (size_t i = 1; i < keys.size(); ++i) {
        const osg::Quatd& p = keys[i - 1].value;
        const osg::Quatd& q = keys[i].value;
        // A positive dot product between neighbouring keys means interpolation takes the short
        // way.
        EXPECT_GT(p.x * q.x + p.y * q.y + p.z * q.z + p.w * q.w, 0.0) << i;
    }
    // The stored quaternion is the host's conjugate: (-x, -y, -z, w).
    EXPECT_DOUBLE_EQ(keys[0].value.z, -double(a.z));
    EXPECT_DOUBLE_EQ(keys[0].value.w, double(a.w));
}

TEST_F(ArgKeyReadersTest, ScaleKeysSplitIntoOrientationAndFactors)
{
    const Quat q0 = QFromAngAxis(0.3f, Point3(1, 0, 0));
    const Quat q1 = -QFromAngAxis(0.6f, Point3(1, 0, 0));
    const auto keys = readScaleKeys(holder_->hold(
        ScaleKeys({{0, ScaleValue(Point3(1, 2, 3), q0)}, {2400, ScaleValue(Point3(4, 5, 6), q1)}})));
    ASSERT_EQ(keys.scale.size(), 2u);
    ASSERT_EQ(keys.orientation.size(), 2u);
    // The factors keep their values, and 2400 ticks gives time 0.5.
    EXPECT_EQ(keys.scale[1], (model::ScaleKey{0.5, {4.0, 5.0, 6.0}}));
    EXPECT_EQ(keys.orientation[0], (model::RotationKey{0.0, scaleAxes(q0)}));
    // The scale axes go through the same sign check as rotation keys: the negated q1 comes back as
    // scaleAxes(-q1).
    EXPECT_EQ(keys.orientation[1], (model::RotationKey{0.5, scaleAxes(-q1)}));
}

TEST_F(ArgKeyReadersTest, PositionKeysKeepTheTrackValues)
{
    // 14400 ticks is three units of argument value.
    const auto keys = readPositionKeys(holder_->hold(PositionKeys({{0, {1, 2, 3}}, {14400, {-1, 0.5f, 7}}})));
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0], (model::PositionKey{0.0, {1.0, 2.0, 3.0}}));
    EXPECT_EQ(keys[1], (model::PositionKey{3.0, {-1.0, 0.5, 7.0}}));
}

} // namespace
} // namespace zyexp::test
