// Argument animation and visibility: what the exported nodes hold, and the
// argument invariant on random scenes (for every argument value the model
// node's world matrix is the host's node matrix, and it is visible exactly when
// the host shows the node).
#include <functional>
#include <random>

#include "ArgKeyReaders.h"
#include "ArgSceneSupport.h"
#include "HostMath.h"
#include "IModelArguments.h"
#include "RootNode.h"
#include "ZyModelExporter.h"
#include "mem/ScriptRuntime.h"
#include "transforms/ArgAnimationNode.h"
#include "transforms/ArgVisibilityNode.h"

namespace zyexp::test {
namespace {

using zyscene::OnOffKeys;
using zyscene::PositionKeys;
using zyscene::RotationKeys;
using zyscene::ScaleKeys;

class InspectingExporter : public ZyModelExporter {
public:
    std::function<void(const model::RootNode&)> inspect;

protected:
    void walkedModel(const model::RootNode& root) override
    {
        if (inspect)
            inspect(root);
    }
};

// Argument values: the given argument at its value, every other at its own.
class Arguments : public model::IModelArguments {
public:
    std::map<int, double> values;
    float value(int32_t argument) const override
    {
        auto it = values.find(argument);
        return it == values.end() ? 0.f : float(it->second);
    }
};

const model::Node* findNamed(const model::RootNode& root, const std::string& name)
{
    const model::Node* found = nullptr;
    model::forEachPreOrder(static_cast<const model::Node*>(root.topNode()), [&](const model::Node* n) {
        if (!found && n->name() == name && dynamic_cast<const model::TransformNode*>(n))
            found = n;
    });
    return found;
}

class ArgAnimationTest : public ArgSceneTest {
protected:
    // Exports and hands the walked model to check; answers the Errors text.
    std::string walk(const std::function<void(const model::RootNode&)>& check)
    {
        InspectingExporter exporter;
        bool inspected = false;
        exporter.inspect = [&](const model::RootNode& root) {
            inspected = true;
            check(root);
        };
        exporter.DoExport(FromUTF8(path("anim.zym")).c_str(), nullptr, &host(), TRUE, 0);
        EXPECT_TRUE(inspected);
        return allShownErrors();
    }
    IArgLinkCtrl* argPosition(INode* node)
    {
        IArgLinkCtrl* c = argController(CTRL_POSITION_CLASS_ID, ARGLINK_POSITION_CLASS_ID);
        node->GetTMController()->SetPositionController(c);
        return c;
    }
    IArgLinkCtrl* argRotation(INode* node)
    {
        IArgLinkCtrl* c = argController(CTRL_ROTATION_CLASS_ID, ARGLINK_ROTATION_CLASS_ID);
        node->GetTMController()->SetRotationController(c);
        return c;
    }
    IArgLinkCtrl* argScale(INode* node)
    {
        IArgLinkCtrl* c = argController(CTRL_SCALE_CLASS_ID, ARGLINK_SCALE_CLASS_ID);
        node->GetTMController()->SetScaleController(c);
        return c;
    }
    IArgLinkCtrl* argVisibility(INode* node)
    {
        IArgLinkCtrl* c = argController(CTRL_FLOAT_CLASS_ID, ARGLINK_VISIBILITY_CLASS_ID);
        node->SetVisController(c);
        return c;
    }
    INode* dummy(const std::string& name, INode* parent = nullptr)
    {
        return scene().Dummy(name, Box3(Point3(-1, -1, -1), Point3(1, 1, 1)), parent);
    }
    // Makes argument current with the slider at t (the previous current argument
    // remembers the slider time it had).
    void setArgument(int argument, TimeValue t)
    {
        CallPrimitive(_M("SetCurrentArgument"), {Integer::intern(argument)});
        host().SetTime(t);
    }
};

TEST_F(ArgAnimationTest, PositionTracksWithAPlainRotation)
{
    INode* n = dummy("door");
    IArgLinkCtrl* c = argPosition(n);
    scene().Place(n, Point3(1, 2, 3), QFromAngAxis(0.4f, Point3(0, 0, 1)));
    addTrack(c, 2, PositionKeys({{0, {0, 0, 0}}, {4800, {1, 0, 0}}}));
    addTrack(c, -1, PositionKeys({{0, {7, 7, 7}}}));
    addTrack(c, 5, PositionKeys({{9600, {0, 0, 2}}, {0, {0, 0, 1}}}));

    const std::string errors = walk([&](const model::RootNode& root) {
        auto* a = dynamic_cast<const model::ArgAnimationNode*>(findNamed(root, "door"));
        ASSERT_TRUE(a);
        ASSERT_EQ(a->positionTracks().size(), 2u);
        EXPECT_EQ(a->positionTracks()[0].argument, 2);
        EXPECT_EQ(a->positionTracks()[1].argument, 5);
        EXPECT_EQ(a->positionTracks()[1].keys[1].time, 2.0);
        EXPECT_TRUE(a->rotationTracks().empty());
        EXPECT_TRUE(a->scaleTracks().empty());
        const Quat q = QFromAngAxis(0.4f, Point3(0, 0, 1));
        EXPECT_EQ(a->baseRotation(), modelQuat(q));
        EXPECT_EQ(a->basePosition(), (osg::Vec3d{1, 2, 3}));
    });
    EXPECT_EQ(errors, "");
}

TEST_F(ArgAnimationTest, VisibilityRangesFromKeyPairs)
{
    INode* n = dummy("flap");
    IArgLinkCtrl* v = argVisibility(n);
    addTrack(v, 3, OnOffKeys(false, {0, 4800, 9600}));
    addTrack(v, 3, OnOffKeys(false, {2400, 7200}));
    const std::string errors = walk([&](const model::RootNode& root) {
        const model::Node* t = findNamed(root, "flap");
        ASSERT_TRUE(t);
        auto* vis = dynamic_cast<const model::ArgVisibilityNode*>(t->parent());
        ASSERT_TRUE(vis);
        EXPECT_EQ(vis->name(), "flap");
        ASSERT_EQ(vis->tracks().size(), 2u);
        ASSERT_EQ(vis->tracks()[0].ranges.size(), 2u);
        EXPECT_EQ(vis->tracks()[0].ranges[0].start, 0.0);
        EXPECT_EQ(vis->tracks()[0].ranges[0].end, 1.0);
        EXPECT_EQ(vis->tracks()[0].ranges[1].start, 2.0);
        EXPECT_EQ(vis->tracks()[0].ranges[1].end, 1e300);
        ASSERT_EQ(vis->tracks()[1].ranges.size(), 1u);
        EXPECT_EQ(vis->tracks()[1].ranges[0].end, 1.5);
    });
    EXPECT_EQ(errors, "");
}

TEST_F(ArgAnimationTest, VisibilityTrackWithoutKeysFailsTheExport)
{
    INode* n = dummy("hatch");
    addTrack(argVisibility(n), 1, OnOffKeys(true, {}));
    EXPECT_EQ(exportTo(path("hatch.zym")), 1);
    EXPECT_FALSE(std::filesystem::exists(path("hatch.zym")));
    EXPECT_NE(allShownErrors().find("Zero number of keys! In node: hatch.\tFile: ArgVisibility:"), std::string::npos)
        << allShownErrors();
}

TEST_F(ArgAnimationTest, ExportedFileWithArgumentNodesPassesTheChecker)
{
    INode* n = dummy("gear");
    scene().Place(n, Point3(0, 0, 1));
    addTrack(argRotation(n), 4,
             RotationKeys({{0, Quat()}, {4800, QFromAngAxis(1.5f, Point3(0, 1, 0))}}));
    addTrack(argVisibility(n), 4, OnOffKeys(false, {0, 2400}));
    ASSERT_EQ(exportTo(path("gear.zym")), 1);
    EXPECT_EQ(allShownErrors(), "");
    readChecked(path("gear.zym"));
}

// ---- the argument invariant ----

class ArgInvariantTest : public ArgAnimationTest {
protected:
    std::mt19937 rng{20261212};
    float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
    Point3 point(float r) { return Point3(uniform(-r, r), uniform(-r, r), uniform(-r, r)); }
    Quat rotation()
    {
        Point3 axis = point(1);
        if (axis.Length() < 1e-3f)
            axis = Point3(0, 0, 1);
        return QFromAngAxis(uniform(-3.f, 3.f), axis.Normalize());
    }
    ScaleValue scale() { return ScaleValue(Point3(uniform(0.5f, 2.f), uniform(0.5f, 2.f), uniform(0.5f, 2.f)), rotation()); }
    std::vector<TimeValue> keyTimes()
    {
        std::vector<TimeValue> times;
        const int count = 1 + pick(3);
        for (int i = 0; i < count; ++i)
            times.push_back(160 * pick(61)); // 0 ... 9600
        std::sort(times.begin(), times.end());
        times.erase(std::unique(times.begin(), times.end()), times.end());
        return times;
    }
    // Distinct arguments for the tracks of one controller (the host sums tracks
    // of the same argument; the export keeps only the later one).
    std::vector<int> arguments(int count)
    {
        std::vector<int> all{1, 2, 3};
        std::shuffle(all.begin(), all.end(), rng);
        all.resize(size_t(std::min(count, 3)));
        return all;
    }

    // Gives the node random argument-keyed parts.
    int parts = 15;    // bits: position, rotation, scale, visibility
    int maxTracks = 3; // per controller
    void animate(INode* n)
    {
        if ((parts & 1) && uniform(0, 1) < 0.5f) {
            IArgLinkCtrl* c = argPosition(n);
            for (int a : arguments(1 + pick(maxTracks))) {
                std::vector<zyscene::Key<Point3>> keys;
                for (TimeValue t : keyTimes())
                    keys.push_back({t, point(5)});
                addTrack(c, a, PositionKeys(keys));
            }
        }
        if ((parts & 2) && uniform(0, 1) < 0.5f) {
            IArgLinkCtrl* c = argRotation(n);
            for (int a : arguments(1 + pick(maxTracks))) {
                std::vector<zyscene::Key<Quat>> keys;
                for (TimeValue t : keyTimes())
                    keys.push_back({t, rotation()});
                addTrack(c, a, RotationKeys(keys));
            }
        }
        if ((parts & 4) && uniform(0, 1) < 0.4f) {
            IArgLinkCtrl* c = argScale(n);
            for (int a : arguments(1 + pick(std::min(2, maxTracks)))) {
                std::vector<zyscene::Key<ScaleValue>> keys;
                for (TimeValue t : keyTimes())
                    keys.push_back({t, scale()});
                addTrack(c, a, ScaleKeys(keys));
            }
        }
        if ((parts & 8) && uniform(0, 1) < 0.3f) {
            IArgLinkCtrl* v = argVisibility(n);
            for (int a : arguments(1 + pick(std::min(2, maxTracks))))
                addTrack(v, a, OnOffKeys(false, keyTimes()));
        }
    }
};

bool visibleInHost(INode* n, TimeValue t)
{
    for (; n && !n->IsRootNode(); n = n->GetParentNode())
        if (!(n->GetVisibility(t) > 0.f))
            return false;
    return true;
}

TEST_F(ArgInvariantTest, ModelFollowsTheHostForEveryArgumentValue)
{
    int checks = 0;
    for (int round = 0; round < 12; ++round) {
        host().ResetScene();
        std::vector<INode*> nodes;
        const int count = 3 + pick(6);
        for (int i = 0; i < count; ++i) {
            INode* parent = nodes.empty() || uniform(0, 1) < 0.2f ? nullptr : nodes[size_t(pick(int(nodes.size())))];
            INode* n = dummy((i == 0 ? std::string("ORIGIN") : "Node" + std::to_string(i)), parent);
            if (i > 0)
                animate(n);
            scene().Place(n, point(10), rotation(), scale());
            nodes.push_back(n);
        }
        // Export with some argument current and remembered times for the others.
        setArgument(1, 4800);
        setArgument(2, 1000);
        walk([&](const model::RootNode& root) {
            const osg::Mat4d conversion = ZyModelExporter::conversionMatrix(options().modelScale());
            for (int probe = 0; probe < 6; ++probe) {
                Arguments args;
                for (int a = 1; a <= 3; ++a) {
                    const TimeValue t = TimeValue(1 + 2 * pick(5400)) - 400; // odd: never on a key
                    setArgument(a, t);
                    args.values[a] = double(t) / 4800.0;
                }
                const int current = 1 + pick(3);
                const TimeValue tau = TimeValue(1 + 2 * pick(5400)) - 400;
                setArgument(current, tau);
                args.values[current] = double(tau) / 4800.0;
                const Point3 o = nodes[0]->GetNodeTM(tau).GetTrans();
                const osg::Mat4d shift = osg::Mat4d::translate({-double(o.x), -double(o.y), -double(o.z)});
                for (INode* n : nodes) {
                    const std::string name = ToUTF8(n->GetName());
                    const model::Node* m = findNamed(root, name);
                    ASSERT_TRUE(m) << name;
                    const osg::Mat4d expected = toMat4d(n->GetNodeTM(tau)) * shift * conversion;
                    osg::Mat4d actual;
                    m->accumulateMatrix(args, actual);
                    double scaleOf = 1.0;
                    for (double e : expected.m)
                        scaleOf = std::max(scaleOf, std::abs(e));
                    for (int e = 0; e < 16; ++e)
                        ASSERT_NEAR(actual.m[e], expected.m[e], 1e-5 * scaleOf)
                            << "round " << round << " node " << name << " element " << e;
                    bool visible = true;
                    m->updateVisibility(args, visible);
                    EXPECT_EQ(visible, visibleInHost(n, tau)) << "round " << round << " node " << name;
                    ++checks;
                }
            }
        });
    }
    EXPECT_GT(checks, 100);
}

} // namespace
} // namespace zyexp::test
