// Clips as argument animation, on the hand-made glTF whose every key is known.
#include "HandMadeAsset.h"
#include "ImportTestSupport.h"
#include "shared/IArgLinkCtrl.h"

namespace zyimport_test {
namespace {

class AnimationTest : public ImportTest {
protected:
    INode* importHandMade(const zyimport::ImportOptions& options = {}) {
        write("door.gltf", HandMadeGltf());
        report_ = zyimport::ImportAsset(path("door.gltf"), options, host());
        return host().GetINodeByName(FromUTF8("Tür Ω").c_str());
    }
    // The local transform the host shows at t with `argument` the one being played.
    static Matrix3 localWhilePlaying(INode* node, int argument, TimeValue t) {
        // Switching records the slider time for the argument left: 0, its start.
        host().SetTime(0);
        CallPrimitive(_M("SetCurrentArgument"), {Integer::intern(argument)});
        CollectScriptGarbage();
        host().SetTime(t);
        return node->GetNodeTM(t) * Inverse(node->GetParentTM(t));
    }
    zyimport::ImportReport report_;
};

struct Track {
    int argument;
    std::string name;
};
std::vector<Track> Tracks(Control* c) {
    std::vector<Track> tracks;
    if (IArgLinkCtrl* arg = GetArgLinkCtrl(c))
        for (int i = 0; i < arg->NumTracks(); ++i) tracks.push_back({arg->GetTrackArgument(i), ToUTF8(arg->GetTrackName(i))});
    return tracks;
}

TEST_F(AnimationTest, ClipsDriveArgumentsInFileOrderUnlessNamed) {
    struct Case {
        std::vector<std::pair<std::string, int>> args;
        int open, spin;
    };
    const Case cases[] = {{{}, 0, 1}, {{{"Spin", 0}}, 1, 0}, {{{"Open", 5}}, 5, 0}, {{{"Open", 1}, {"Spin", 0}}, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("Open -> " + std::to_string(c.open) + ", Spin -> " + std::to_string(c.spin));
        zyimport::ImportOptions options;
        options.argumentNames = c.args;
        INode* door = importHandMade(options);
        ASSERT_TRUE(door);
        Control* tm = door->GetTMController();
        const std::vector<Track> position = Tracks(tm->GetPositionController());
        const std::vector<Track> rotation = Tracks(tm->GetRotationController());
        ASSERT_EQ(position.size(), 1u);
        ASSERT_EQ(rotation.size(), 1u);
        EXPECT_EQ(position[0].argument, c.open);
        EXPECT_EQ(position[0].name, "Open");
        EXPECT_EQ(rotation[0].argument, c.spin);
        EXPECT_EQ(rotation[0].name, "Spin");
        // The parent is not animated: its controllers stay the host's own.
        EXPECT_TRUE(Tracks(door->GetParentNode()->GetTMController()->GetPositionController()).empty());
        const std::string said = "clip \"Open\" (2 s) drives argument " + std::to_string(c.open);
        EXPECT_NE(std::find(report_.notes.begin(), report_.notes.end(), said), report_.notes.end()) << said;
    }
}

TEST_F(AnimationTest, ArgumentNamesThatMatchNoClipOrShareAnArgumentAreRefused) {
    const std::vector<std::vector<std::pair<std::string, int>>> cases = {{{"Close", 0}}, {{"Open", 2}, {"Spin", 2}}};
    for (const auto& args : cases) {
        zyimport::ImportOptions options;
        options.argumentNames = args;
        try {
            importHandMade(options);
            ADD_FAILURE() << "accepted " << args.front().first;
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(path("door.gltf")), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("--args"), std::string::npos) << e.what();
        }
        EXPECT_EQ(host().GetRootNode()->NumberOfChildren(), 0) << "the scene is left empty";
    }
}

// Keys find their node by name: a name two nodes share is said, not guessed at.
TEST_F(AnimationTest, ANameTwoNodesShareIsReported) {
    std::string gltf = HandMadeGltf();
    gltf.replace(gltf.find("\"Wurzel\""), 8, "\"Tür Ω\"");
    write("twins.gltf", gltf);
    const zyimport::ImportReport report = zyimport::ImportAsset(path("twins.gltf"), {}, host());
    const std::string said = "Tür Ω: 2 nodes share this name; the bone, light or keys that name it go to the first of them";
    EXPECT_NE(std::find(report.warnings.begin(), report.warnings.end(), said), report.warnings.end());
}

// A clip played alone (its argument current, the host time running over 0 ...
// 4800 ticks for the clip's whole length) gives back the clip's own transforms,
// turned to host axes: asset (x, y, z) is host (x, -z, y).
TEST_F(AnimationTest, AClipPlayedAloneGivesBackTheClip) {
    INode* door = importHandMade();
    ASSERT_TRUE(door);
    for (const auto& [tick, s] : {std::pair{0, 0.f}, {2400, 0.5f}, {4800, 1.f}}) {
        SCOPED_TRACE("Open at tick " + std::to_string(tick));
        const Matrix3 local = localWhilePlaying(door, 0, tick);
        const float y = kOpenKeys[0][1] + s * (kOpenKeys[1][1] - kOpenKeys[0][1]);
        EXPECT_TRUE(local.GetTrans().Equals(Point3(1, -3, y), 1e-5f));
        Matrix3 turn = local;
        turn.NoTrans();
        EXPECT_TRUE((Point3(1, 0, 0) * turn).Equals(Point3(1, 0, 0), 1e-5f)) << "Spin stays at its start";
    }
    // A quarter turn about the asset's up axis turns asset X towards asset -Z, host +Y.
    for (const auto& [tick, expected] : {std::pair{0, Point3(1, 0, 0)}, {4800, Point3(0, 1, 0)}}) {
        SCOPED_TRACE("Spin at tick " + std::to_string(tick));
        Matrix3 local = localWhilePlaying(door, 1, tick);
        EXPECT_TRUE(local.GetTrans().Equals(Point3(1, -3, 2), 1e-5f)) << "Open stays at its start";
        local.NoTrans();
        EXPECT_TRUE((Point3(1, 0, 0) * local).Equals(expected, 1e-5f));
    }
}

// In the written model the clip's length is argument values 0 ... 1.
TEST_F(AnimationTest, ExportedTracksSpanArgumentValuesZeroToOne) {
    importHandMade();
    const std::string out = path("door.zym");
    ASSERT_EQ(exportTo(out), "");
    const zym::Description d = readChecked(out);
    auto node = std::find_if(d.nodes.begin(), d.nodes.end(), [](const zym::TreeNode& n) { return n.name == "Tür Ω"; });
    ASSERT_NE(node, d.nodes.end());
    const zym::ArgAnimation& a = node->animation;
    ASSERT_EQ(a.positionTracks.size(), 1u);
    ASSERT_EQ(a.rotationTracks.size(), 1u);
    EXPECT_EQ(a.positionTracks[0].argument, 0);
    EXPECT_EQ(a.rotationTracks[0].argument, 1);
    for (const auto& keys : {a.positionTracks[0].keys.front().first, a.rotationTracks[0].keys.front().first})
        EXPECT_DOUBLE_EQ(keys, 0.0);
    EXPECT_DOUBLE_EQ(a.positionTracks[0].keys.back().first, 1.0);
    EXPECT_DOUBLE_EQ(a.rotationTracks[0].keys.back().first, 1.0);
}

} // namespace
} // namespace zyimport_test
