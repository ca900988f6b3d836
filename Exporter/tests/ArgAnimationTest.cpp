// Argument animation and visibility: what the exported nodes hold, and the
// argument invariant on random scenes (for every argument value the model
// node's world matrix is the host's node matrix, and it is visible exactly when
// the host shows the node). With bones among the nodes, the invariant holds for
// them too, and a mesh skinned to them is where the host's bones take it.
#include <map>

#include "ArgKeyReaders.h"
#include "ArgSceneSupport.h"
#include "ModelInspection.h"
#include "RandomPlacement.h"
#include "mem/ScriptRuntime.h"
#include "transforms/ArgAnimationNode.h"
#include "transforms/ArgVisibilityNode.h"

namespace zyexp::test {
namespace {

using zyscene::OnOffKeys;
using zyscene::PositionKeys;
using zyscene::RotationKeys;
using zyscene::ScaleKeys;

// Argument values: the given argument at its value, every other at its own.
class Arguments : public model::IModelArguments {
public:
    // Maps an argument number to its value; an argument with no entry reads as 0.
    std::map<int, double> values;
    float value(int32_t argument) const override
    {
        // One lookup serves every argument, so a probe fills all three arguments before it asks
        // the model anything.
        auto it = values.find(argument);
        return it == values.end() ? 0.f : float(it->second);
    }
};

// Builds scenes whose controllers are argument-linked, exports them, and reads back what the
// exporter made of them.
class ArgAnimationTest : public ArgSceneTest {
protected:
    // Exports and hands the walked model to check; answers the Errors text.
    std::string walk(const std::function<void(const model::RootNode&)>& check)
    {
        // Every call writes the same file, so a later export overwrites an earlier one; the
        // invariant test checks that file again after walking it.
        return exportInspected(path("anim.zym"), check);
    }
    IArgLinkCtrl* argPosition(INode* node)
    {
        // Creates an argument-link controller of the position kind and installs it on the node's
        // transform controller; the caller adds tracks to the returned controller.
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
        // Unlike the three transform helpers, this installs the controller as the node's
        // visibility controller, not on its transform controller.
        IArgLinkCtrl* c = argController(CTRL_FLOAT_CLASS_ID, ARGLINK_VISIBILITY_CLASS_ID);
        node->SetVisController(c);
        return c;
    }
    INode* dummy(const std::string& name, INode* parent = nullptr)
    {
        // A dummy two units on each side, centred on its pivot.
        return scene().Dummy(name, Box3(Point3(-1, -1, -1), Point3(1, 1, 1)), parent);
    }
    // Makes argument current with the slider at t (the previous current argument
    // remembers the slider time it had).
    void setArgument(int argument, TimeValue t)
    {
        // The argument has to become current before the slider moves, otherwise the time would go
        // to the previous argument.
        CallPrimitive(_M("SetCurrentArgument"), {Integer::intern(argument)});
        host().SetTime(t);
    }
};

TEST_F(ArgAnimationTest, PositionTracksWithAPlainRotation)
{
    INode* n = dummy("door");
    IArgLinkCtrl* c = argPosition(n);
    scene().Place(n, Point3(1, 2, 3), QFromAngAxis(0.4f, Point3(0, 0, 1)));
    // Times are ticks, and 4800 ticks make one unit of argument value, so 4800 becomes 1.0.
    addTrack(c, 2, PositionKeys({{0, {0, 0, 0}}, {4800, {1, 0, 0}}}));
    // A track on argument -1 is dropped, which is why only two position tracks come back.
    addTrack(c, -1, PositionKeys({{0, {7, 7, 7}}}));
    // These keys are given out of time order, and the export sorts them: keys[1] is the 9600 key,
    // that is 2.0.
    addTrack(c, 5, PositionKeys({{9600, {0, 0, 2}}, {0, {0, 0, 1}}}));

    const std::string errors = walk([&](const model::RootNode& root) {
        auto* a = dynamic_cast<const model::ArgAnimationNode*>(findTransform(root, "door"));
        ASSERT_TRUE(a);
        ASSERT_EQ(a->positionTracks().size(), 2u);
        EXPECT_EQ(a->positionTracks()[0].argument, 2);
        EXPECT_EQ(a->positionTracks()[1].argument, 5);
        EXPECT_EQ(a->positionTracks()[1].keys[1].time, 2.0);
        EXPECT_TRUE(a->rotationTracks().empty());
        EXPECT_TRUE(a->scaleTracks().empty());
        const Quat q = QFromAngAxis(0.4f, Point3(0, 0, 1));
        // Place sets the node's rest values, and the exporter keeps them as the base rotation and
        // position beside the tracks.
        EXPECT_EQ(a->baseRotation(), modelQuat(q));
        EXPECT_EQ(a->basePosition(), (osg::Vec3d{1, 2, 3}));
    });
    EXPECT_EQ(errors, "");
}

TEST_F(ArgAnimationTest, VisibilityRangesFromKeyPairs)
{
    INode* n = dummy("flap");
    IArgLinkCtrl* v = argVisibility(n);
    // Both tracks use argument 3, and both are kept as separate tracks. Keys start hidden and
    // toggle at each time, so 0, 4800 and 9600 give visible over [0, 1] and again from 2.0 on.
    addTrack(v, 3, OnOffKeys(false, {0, 4800, 9600}));
    addTrack(v, 3, OnOffKeys(false, {2400, 7200}));
    const std::string errors = walk([&](const model::RootNode& root) {
        const model::Node* t = findTransform(root, "flap");
        ASSERT_TRUE(t);
        // Visibility is exported as a separate node above the transform, and it carries the host
        // node's name.
        auto* vis = dynamic_cast<const model::ArgVisibilityNode*>(t->parent());
        ASSERT_TRUE(vis);
        EXPECT_EQ(vis->name(), "flap");
        ASSERT_EQ(vis->tracks().size(), 2u);
        ASSERT_EQ(vis->tracks()[0].ranges.size(), 2u);
        EXPECT_EQ(vis->tracks()[0].ranges[0].start, 0.0);
        EXPECT_EQ(vis->tracks()[0].ranges[0].end, 1.0);
        EXPECT_EQ(vis->tracks()[0].ranges[1].start, 2.0);
        // With an odd number of toggles the last visible range stays open, and its end is written
        // as 1e300.
        EXPECT_EQ(vis->tracks()[0].ranges[1].end, 1e300);
        ASSERT_EQ(vis->tracks()[1].ranges.size(), 1u);
        // Toggles at 2400 and 7200 give a single range that ends at 1.5.
        EXPECT_EQ(vis->tracks()[1].ranges[0].end, 1.5);
    });
    EXPECT_EQ(errors, "");
}

TEST_F(ArgAnimationTest, VisibilityTrackWithoutKeysFailsTheExport)
{
    INode* n = dummy("hatch");
    addTrack(argVisibility(n), 1, OnOffKeys(true, {}));
    // The call still answers 1, but no file is written; the failure shows only in the shown
    // errors, which name the node.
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
    // Reads the written file back through the file checker.
    readChecked(path("gear.zym"));
}

// ---- the argument invariant ----

bool visibleInHost(INode* n, TimeValue t)
{
    // A node counts as hidden when it or any ancestor below the scene root has visibility of 0 or
    // less. The negated test also treats a NaN visibility as hidden.
    for (; n && !n->IsRootNode(); n = n->GetParentNode())
        if (!(n->GetVisibility(t) > 0.f))
            return false;
    return true;
}

class ArgInvariantTest : public ArgAnimationTest, protected RandomPlacement {
protected:
    // The fixed seed makes every run build the same random scenes.
    ArgInvariantTest() : RandomPlacement(20261212) {}
    // Scale factors are drawn between 0.5 and 2.
    ScaleValue scale() { return RandomPlacement::scale(0.5f, 2.f); }
    std::vector<TimeValue> keyTimes()
    {
        std::vector<TimeValue> times;
        // Between one and three key times, each a multiple of 160 ticks.
        const int count = 1 + pick(3);
        for (int i = 0; i < count; ++i)
            times.push_back(160 * pick(61)); // 0 ... 9600
        std::sort(times.begin(), times.end());
        // Equal times collapse into one, so a draw of {320, 320} gives a single key.
        times.erase(std::unique(times.begin(), times.end()), times.end());
        return times;
    }
    // Distinct arguments for the tracks of one controller (the host sums tracks
    // of the same argument; the export keeps only the later one).
    std::vector<int> arguments(int count)
    {
        std::vector<int> all{1, 2, 3};
        std::shuffle(all.begin(), all.end(), engine());
        // A shuffle of 1, 2 and 3 cut to at most three elements, so no two tracks of a controller
        // share an argument.
        all.resize(size_t(std::min(count, 3)));
        return all;
    }

    // Gives the node random argument-keyed parts (at most three tracks each).
    void animate(INode* n)
    {
        // Each part is added on its own chance, so a node can end up with none of them.
        if (chance(0.5f)) {
            IArgLinkCtrl* c = argPosition(n);
            for (int a : arguments(1 + pick(3))) {
                std::vector<zyscene::Key<Point3>> keys;
                for (TimeValue t : keyTimes())
                    keys.push_back({t, point(5)});
                addTrack(c, a, PositionKeys(keys));
            }
        }
        if (chance(0.5f)) {
            IArgLinkCtrl* c = argRotation(n);
            for (int a : arguments(1 + pick(3))) {
                std::vector<zyscene::Key<Quat>> keys;
                for (TimeValue t : keyTimes())
                    keys.push_back({t, rotation()});
                addTrack(c, a, RotationKeys(keys));
            }
        }
        if (chance(0.4f)) {
            IArgLinkCtrl* c = argScale(n);
            for (int a : arguments(1 + pick(2))) {
                std::vector<zyscene::Key<ScaleValue>> keys;
                for (TimeValue t : keyTimes())
                    keys.push_back({t, scale()});
                addTrack(c, a, ScaleKeys(keys));
            }
        }
        if (chance(0.3f)) {
            IArgLinkCtrl* v = argVisibility(n);
            for (int a : arguments(1 + pick(2)))
                addTrack(v, a, OnOffKeys(false, keyTimes()));
        }
    }

    // A random hierarchy of animated nodes below an ORIGIN helper; with bones,
    // about half of them are bone objects.
    std::vector<INode*> randomScene(bool withBones)
    {
        std::vector<INode*> nodes;
        // Between three and eight nodes.
        const int count = 3 + pick(6);
        for (int i = 0; i < count; ++i) {
            // A parent is always an earlier node, so each parent exists before its children. About
            // one node in five stays at the scene root.
            INode* parent = nodes.empty() || chance(0.2f) ? nullptr : nodes[size_t(pick(int(nodes.size())))];
            // Node 0 is ORIGIN and is never animated. The probes use its translation as the origin
            // of model space.
            const std::string name = i == 0 ? std::string("ORIGIN") : "Node" + std::to_string(i);
            INode* n = i > 0 && withBones && chance(0.5f) ? scene().Bone(name, parent) : dummy(name, parent);
            if (i > 0)
                animate(n);
            // Placement comes after animate, so the random rest pose is applied to nodes that
            // already carry argument controllers.
            scene().Place(n, point(10), rotation(), scale());
            nodes.push_back(n);
        }
        return nodes;
    }

    // A box skinned to the bones, two or three of them per vertex, the weights
    // adding up to one.
    struct Skinned {
        INode* mesh = nullptr;
        std::vector<INode*> bones;
        zyscene::SkinWeights weights;
    };
    Skinned skinTo(const std::vector<INode*>& bones)
    {
        // Makes an eight-vertex box, gives it a standard material with the test attribute, and
        // places it at random.
        Skinned s{scene().Node("Skin", zyscene::BoxMesh(Point3(3, 4, 5), false)), bones, {}};
        Mtl* material = scene().StandardMaterial("skin");
        zytest::AttachTestAttrib(material);
        s.mesh->SetMtl(material);
        scene().Place(s.mesh, point(10), rotation(), scale());
        for (int v = 0; v < 8; ++v) {
            std::vector<std::pair<int, float>> influences;
            // Two or three influences per vertex, but never more than there are bones.
            const int count = std::min(int(bones.size()), 2 + pick(2));
            float sum = 0;
            for (int k = 0; k < count; ++k) {
                // Influence k of vertex v goes to bone (v + k) mod the bone count, so one vertex's
                // bones are distinct. Each raw weight is drawn from 0.1 to 1.
                influences.push_back({(v + k) % int(bones.size()), uniform(0.1f, 1.f)});
                sum += influences.back().second;
            }
            for (auto& influence : influences)
                influence.second /= sum;
            s.weights.push_back(influences);
        }
        scene().Skin(s.mesh, bones, s.weights);
        // A bounding-box helper tagged through its user properties. It is not in the node list, so
        // the invariant never probes it.
        INode* box = dummy("Box");
        scene().SetUserProps(box, "TYPE = \"bounding_box\", NO_CONNECTOR = 1");
        return s;
    }

    // The argument invariant over random scenes, probed at random argument values.
    void checkRandomScenes(bool withBones)
    {
        int checks = 0, skinChecks = 0;
        // Twelve rounds, each on a fresh scene with the UI events cleared.
        for (int round = 0; round < 12; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            host().ResetScene();
            host().UI().ClearEvents();
            std::vector<INode*> nodes = randomScene(withBones);
            std::vector<INode*> bones;
            for (INode* n : nodes)
                if (n->GetObjectRef()->ClassID() == BONE_OBJ_CLASSID)
                    bones.push_back(n);
            Skinned skin;
            if (!bones.empty())
                skin = skinTo(bones);
            // Export with some argument current and remembered times for the others.
            setArgument(1, 4800);
            setArgument(2, 1000);
            const TimeValue bindTime = host().GetTime();
            std::vector<Matrix3> bind;
            for (INode* b : bones)
                bind.push_back(b->GetNodeTM(bindTime));
            const std::string errors = walk([&](const model::RootNode& root) {
                // The same scale conversion the exporter applies, taken from the current options.
                const osg::Mat4d conversion = ZyModelExporter::conversionMatrix(options().modelScale());
                const model::SkinNode* skinNode = nullptr;
                std::vector<const model::Node*> slots;
                if (skin.mesh) {
                    ASSERT_EQ(root.renderNodes().size(), 1u);
                    skinNode = dynamic_cast<const model::SkinNode*>(root.renderNodes()[0]);
                    ASSERT_TRUE(skinNode);
                    // Slot 0 is the skin node's first bone, followed by the model node of each
                    // host bone in host order; blend reads the bones through these slots.
                    slots.push_back(skinNode->bones().at(0));
                    for (INode* b : bones)
                        slots.push_back(findTransform(root, ToUTF8(b->GetName())));
                }
                for (int probe = 0; probe < 6; ++probe) {
                    Arguments args;
                    for (int a = 1; a <= 3; ++a) {
                        // Gives odd ticks from -399 to 10397. Keys are multiples of 160, so a
                        // probe never lands on a key. 2401 ticks, for example, gives an argument
                        // value of about 0.5002.
                        const TimeValue t = TimeValue(1 + 2 * pick(5400)) - 400; // odd: never on a key
                        setArgument(a, t);
                        args.values[a] = double(t) / 4800.0;
                    }
                    // One argument is made current last, at tau. The other two keep the times set
                    // just before, so the host evaluates every argument at its own value.
                    const int current = 1 + pick(3);
                    const TimeValue tau = TimeValue(1 + 2 * pick(5400)) - 400;
                    setArgument(current, tau);
                    args.values[current] = double(tau) / 4800.0;
                    // Model space is host world space moved so ORIGIN sits at zero, then
                    // converted.
                    const Point3 o = nodes[0]->GetNodeTM(tau).GetTrans();
                    const osg::Mat4d toModel =
                        osg::Mat4d::translate({-double(o.x), -double(o.y), -double(o.z)}) * conversion;
                    for (INode* n : nodes) {
                        const std::string name = ToUTF8(n->GetName());
                        const model::Node* m = findTransform(root, name);
                        ASSERT_TRUE(m) << name;
                        const osg::Mat4d expected = toMat4d(n->GetNodeTM(tau)) * toModel;
                        const osg::Mat4d actual = modelWorld(m, args);
                        // The tolerance scales with the largest absolute element of the expected
                        // matrix, never below 1: a translation of 40 allows an error of 4e-4.
                        double scaleOf = 1.0;
                        for (double e : expected.m)
                            scaleOf = std::max(scaleOf, std::abs(e));
                        for (int e = 0; e < 16; ++e)
                            ASSERT_NEAR(actual.m[e], expected.m[e], 1e-5 * scaleOf) << name << " element " << e;
                        bool visible = true;
                        // Visibility starts as visible, and the model node may only switch it off
                        // for these arguments.
                        m->updateVisibility(args, visible);
                        EXPECT_EQ(visible, visibleInHost(n, tau)) << name;
                        ++checks;
                    }
                    if (skinNode)
                        skinChecks += checkSkin(*skinNode, slots, skin, bind, bindTime, tau, toModel, args);
                }
            });
            if (withBones) {
                // Bones are only exported when a skin uses them: then the file is whole.
                EXPECT_EQ(errors, "");
                if (!bones.empty())
                    readChecked(path("anim.zym"));
            }
        }
        // Six probes of at least three nodes over twelve rounds make at least 216 checks, so this
        // guards against the probes being skipped.
        EXPECT_GT(checks, 100);
        if (withBones)
            EXPECT_GT(skinChecks, 100);
    }

    // Every skinned vertex, blended through its bones at these argument
    // values, is where the host's bones take the host vertex: its bind-time
    // world place moved by each bone's change since the bind, weighted.
    // Answers the number of vertices checked.
    static int checkSkin(const model::SkinNode& node, const std::vector<const model::Node*>& slots,
                         const Skinned& skin, const std::vector<Matrix3>& bind, TimeValue bindTime, TimeValue tau,
                         const osg::Mat4d& toModel, const model::IModelArguments& args)
    {
        // The host mesh and its object transform are read at the bind time, the same pose the
        // exporter saw.
        Mesh& mesh = static_cast<TriObject*>(skin.mesh->EvalWorldState(bindTime).obj)->GetMesh();
        const Matrix3 objectTM = skin.mesh->GetObjectTM(bindTime);
        int checked = 0;
        for (uint32_t v = 0; v < node.vertices().count(); ++v) {
            const SkinnedVertex sv = skinnedVertex(node, v);
            // The host vertex it came from: the one at its place in the bind pose.
            int from = -1;
            double nearest = 1e30;
            for (int h = 0; h < mesh.getNumVerts(); ++h) {
                const Point3 w = mesh.getVert(h) * objectTM;
                const double d = (toModel.transformPoint({w.x, w.y, w.z}) - sv.position).length();
                if (d < nearest) {
                    nearest = d;
                    from = h;
                }
            }
            // A match must lie within a tolerance relative to the vertex's distance from the
            // origin, otherwise the weights below would belong to another vertex.
            EXPECT_LT(nearest, 1e-4 * std::max(1.0, sv.position.length())) << "vertex " << v;
            const Point3 atBind = mesh.getVert(from) * objectTM;
            osg::Vec3d expected{0, 0, 0};
            for (const auto& [bone, weight] : skin.weights[size_t(from)]) {
                // Points are row vectors here: bind world place, then back into the bone's bind
                // frame, then out through the bone's transform at tau.
                const Point3 moved = atBind * Inverse(bind[size_t(bone)]) * skin.bones[size_t(bone)]->GetNodeTM(tau);
                // Each bone's result counts by its weight, so weights 0.25 and 0.75 give a quarter
                // of one place plus three quarters of the other.
                expected = expected + toModel.transformPoint({moved.x, moved.y, moved.z}) * double(weight);
            }
            const osg::Vec3d actual = blend(sv, slots, args);
            EXPECT_LT((actual - expected).length(), 1e-4 * std::max(1.0, expected.length())) << "vertex " << v;
            ++checked;
        }
        return checked;
    }
};

TEST_F(ArgInvariantTest, ModelFollowsTheHostForEveryArgumentValue)
{
    checkRandomScenes(false);
}

// Bones with argument-keyed controllers (animated bones) and a mesh skinned to them.
TEST_F(ArgInvariantTest, BonesAndTheirSkinFollowTheHostForEveryArgumentValue)
{
    checkRandomScenes(true);
}

} // namespace
} // namespace zyexp::test
