// The scene walk and the helper rules: which nodes become what, the messages
// that name a node, LOD and number roots.
#include <functional>

#include "Connector.h"
#include "IModelArguments.h"
#include "ExporterTestSupport.h"
#include "RootNode.h"
#include "transforms/LodNode.h"
#include "transforms/TmpNumberRoot.h"
#include "transforms/TransformNode.h"

namespace zyexp::test {
namespace {

// Names come in the order root.connectors() holds them, so the vector comparisons in the tests
// also check order.
std::vector<std::string> connectorNames(const model::RootNode& root)
{
    std::vector<std::string> names;
    for (size_t i = 0; i < root.connectors().size(); ++i)
        names.push_back(root.connectors()[i]->name());
    return names;
}

// Every tree node reachable from the top node.
std::vector<const model::Node*> treeNodes(const model::RootNode& root)
{
    std::vector<const model::Node*> nodes;
    // Parents are visited before their children, and the cast picks the const Node overload of the
    // walk.
    model::forEachPreOrder(static_cast<const model::Node*>(root.topNode()),
                           [&](const model::Node* n) { nodes.push_back(n); });
    return nodes;
}

// Compares pointers, so it matches the same node object, not an equal one.
bool contains(const std::vector<const model::Node*>& nodes, const model::Node* n)
{
    return std::find(nodes.begin(), nodes.end(), n) != nodes.end();
}

class WalkTest : public ExportTest {
protected:
    // Exports and hands the walked model to check; answers the Errors text.
    std::string walk(const std::function<void(const model::RootNode&)>& check = {})
    {
        // Every call writes the same file, walk.zym, overwriting the previous export.
        return exportInspected(path("walk.zym"), check);
    }
    // Each helper gets a 2 x 2 x 2 box centred on its pivot.
    INode* dummy(const std::string& name, INode* parent = nullptr, const Point3& at = Point3(0, 0, 0))
    {
        INode* n = scene().Dummy(name, Box3(Point3(-1, -1, -1), Point3(1, 1, 1)), parent);
        scene().Place(n, at);
        return n;
    }
};

// The expected list shows which names are dropped: Dummy01 and my_DUMMY_2, ORIGIN,
// lights_direction01, pLaNe (the scene file name in another case), the group head, and Quiet.
// Box01, PlaneX, Child, AlmostQuiet and the point helper remain.
TEST_F(WalkTest, HelperNamesDecideConnectors)
{
    // Sets the scene file name to Plane, which the helper pLaNe matches regardless of case, while
    // PlaneX does not match.
    host().SetCurFilePath(L"/scenes/Plane.max");
    dummy("Box01");
    dummy("Dummy01");
    dummy("my_DUMMY_2");
    dummy("ORIGIN");
    dummy("lights_direction01");
    dummy("pLaNe");
    dummy("PlaneX");
    INode* group = dummy("Group01");
    group->SetGroupHead(TRUE);
    dummy("Child", group); // children of a group head still count
    scene().SetUserProps(dummy("Quiet"), "NO_CONNECTOR = 1");
    // A NO_CONNECTOR value of 0.4 does not remove the connector; only Quiet's 1 does.
    scene().SetUserProps(dummy("AlmostQuiet"), "NO_CONNECTOR = 0.4");
    scene().PointHelper("Point01");

    std::vector<std::string> names;
    EXPECT_EQ(walk([&](const model::RootNode& root) { names = connectorNames(root); }), "");
    EXPECT_EQ(names, (std::vector<std::string>{"Box01", "PlaneX", "Child", "AlmostQuiet", "Point01"}));
}

TEST_F(WalkTest, ConnectorCarriesPropertiesAndItsObjectOffset)
{
    INode* n = dummy("Hook", nullptr, Point3(1, 2, 3));
    n->SetObjOffsetPos(Point3(0, 0, 5));
    // load and tag become the two plain properties, and argument(3) becomes the one animated
    // property.
    scene().SetUserProps(n, "load = 2.5, tag = \"front\", arg = argument(3)");
    EXPECT_EQ(walk([&](const model::RootNode& root) {
                  ASSERT_EQ(root.connectors().size(), 1u);
                  const model::Connector* c = root.connectors()[0];
                  EXPECT_EQ(c->properties().size(), 2u);
                  EXPECT_TRUE(c->properties().has("load"));
                  EXPECT_EQ(c->animatedProperties().size(), 1u);
                  // The control is an unnamed transform node below Hook that carries the object
                  // offset of 0, 0, 5.
                  auto* control = dynamic_cast<const model::TransformNode*>(c->control());
                  ASSERT_TRUE(control);
                  EXPECT_TRUE(control->name().empty());
                  EXPECT_EQ(control->matrix().m[14], 5.0); // the object offset, in host axes
                  EXPECT_EQ(control->parent()->name(), "Hook");
              }),
              "");
}

// 63 bytes is the longest connector name accepted; the 64-byte name is left out and reported with
// its length and the limit, both 64.
TEST_F(WalkTest, ConnectorNamesShorterThan64Bytes)
{
    dummy(std::string(63, 'c'));
    dummy(std::string(64, 'd'));
    std::vector<std::string> names;
    const std::string errors = walk([&](const model::RootNode& root) { names = connectorNames(root); });
    EXPECT_EQ(names, std::vector<std::string>{std::string(63, 'c')});
    EXPECT_NE(errors.find("Node '" + std::string(64, 'd') + "' has tool long name for connector (64 vs. 64)! "),
              std::string::npos)
        << errors;
}

TEST_F(WalkTest, HiddenSubtreesAreSkippedUnlessHiddenObjectsAreExported)
{
    // Only the parent is hidden, yet its visible child is skipped with it; once the option is on,
    // both are exported.
    INode* hidden = dummy("Hidden");
    dummy("VisibleChild", hidden);
    hidden->Hide(TRUE);
    std::vector<std::string> names;
    walk([&](const model::RootNode& root) { names = connectorNames(root); });
    EXPECT_TRUE(names.empty());

    options().setExportHiddenObjects(true);
    walk([&](const model::RootNode& root) { names = connectorNames(root); });
    EXPECT_EQ(names, (std::vector<std::string>{"Hidden", "VisibleChild"}));
}

TEST_F(WalkTest, IkBoneOnANodeThatIsNoBoneBuildsNoNodeAndKeepsTheChildInPlace)
{
    INode* notBone = dummy("NotABone", nullptr, Point3(5, 0, 0));
    // NO_CONNECTOR keeps NotABone out of the connector list, so the only connector is Hook.
    scene().SetUserProps(notBone, "TYPE = \"ik_bone\", NO_CONNECTOR = 1");
    dummy("Hook", notBone, Point3(5, 0, 1));
    const std::string errors = walk([&](const model::RootNode& root) {
        for (const model::Node* n : treeNodes(root))
            EXPECT_NE(n->name(), "NotABone");
        ASSERT_EQ(root.connectors().size(), 1u);
        // The child hangs below the conversion, yet keeps its world place.
        const model::Node* hook = root.connectors()[0]->control()->parent();
        ASSERT_EQ(hook->name(), "Hook");
        // The expected x of 10 is NotABone's 5 plus Hook's own 5, so the dropped parent's
        // placement still reaches the child.
        osg::Mat4d world;
        hook->accumulateMatrix(model::DummyArguments(), world);
        EXPECT_NEAR(world.m[12], 10.0, 1e-9);
        EXPECT_NEAR(world.m[13], 1.0, 1e-9); // host z is model y
    });
    // Searched with find, so the text after "NodeTransform:" may vary.
    EXPECT_NE(errors.find("You should use type 'ik_bone' only in bones. Node 'NotABone'.\tFile: NodeTransform:"),
              std::string::npos)
        << errors;
}

TEST_F(WalkTest, LodRootSortsItsChildrenByNearDistance)
{
    INode* lod = dummy("Lod");
    // Each child is matched to the property of its name. Ranges are stored as squared distances:
    // Near 0..100 gives 0..10000 and Far 100..1000 gives 10000..1000000. Near is sorted first even
    // though Far is listed first.
    scene().SetUserProps(lod, "TYPE = \"lod_root\", Far = vec2(100, 1000), Near = vec2(0, 100)");
    dummy("Near", lod);
    dummy("Far", lod);
    EXPECT_EQ(walk([&](const model::RootNode& root) {
                  const model::LodNode* found = nullptr;
                  for (const model::Node* n : treeNodes(root))
                      if (auto* l = dynamic_cast<const model::LodNode*>(n))
                          found = l;
                  ASSERT_TRUE(found);
                  // The LodNode is added below the Lod helper instead of replacing it.
                  EXPECT_EQ(found->parent()->name(), "Lod");
                  ASSERT_EQ(found->ranges().size(), 2u);
                  EXPECT_DOUBLE_EQ(found->ranges()[0].from, 0.0);
                  EXPECT_DOUBLE_EQ(found->ranges()[0].to, 10000.0);
                  EXPECT_DOUBLE_EQ(found->ranges()[1].from, 10000.0);
                  EXPECT_DOUBLE_EQ(found->ranges()[1].to, 1000000.0);
                  EXPECT_EQ(found->firstChild()->name(), "Near");
                  EXPECT_EQ(found->lastChild()->name(), "Far");
                  // The LOD root is no connector; its children are.
                  EXPECT_EQ(connectorNames(root), (std::vector<std::string>{"Near", "Far"}));
              }),
              "");
}

TEST_F(WalkTest, LodRootMessages)
{
    struct Case {
        std::string text;
        int children;
        bool hideLast;
        std::string message;
    };
    // The first case lists 2 children but has 3, and the hidden third still counts as connected.
    // The number root lists one digit, A, for two children. The other two cases have no children.
    const Case cases[] = {
        {"TYPE = \"lod_root\", A = vec2(0, 10), B = vec2(10, 20)", 3, true,
         "All nodes connected to lod root 'Lod' must be listed in it (2 vs. 3)! \tFile: LodNumberRoots:"},
        {"TYPE = \"lod_root\"", 0, false, "You can't set lod root without children. In node: Lod.\tFile: LodNumberRoots:"},
        {"TYPE = \"number_root\", A = vec4(0, 0, 0, 0)", 2, false,
         "All nodes connected to number root 'Lod' must be listed in it (1 vs. 2)! \tFile: LodNumberRoots:"},
        {"TYPE = \"number_root\"", 0, false,
         "You can't set number root without children. In node: Lod.\tFile: LodNumberRoots:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        host().ResetScene();
        host().UI().ClearEvents();
        INode* lod = dummy("Lod");
        scene().SetUserProps(lod, c.text);
        INode* last = nullptr;
        for (int i = 0; i < c.children; ++i)
            last = dummy(std::string(1, char('A' + i)), lod);
        if (c.hideLast)
            last->Hide(TRUE);
        std::vector<std::string> names;
        const std::string errors = walk([&](const model::RootNode& root) { names = connectorNames(root); });
        EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
        // The children are walked once, below the helper, as for any helper.
        if (c.children >= 2) {
            EXPECT_EQ(names, (std::vector<std::string>{"A", "B"}));
        }
        // Every case reports an error, so no file may be written.
        EXPECT_FALSE(std::filesystem::exists(path("walk.zym")));
    }
}

// A listed child that builds no node of its own leaves the root short of a
// child: the root is dropped, and what its children built stays in the tree,
// once.
TEST_F(WalkTest, FailedRootsKeepWhatTheirChildrenBuilt)
{
    // Each string closes the quote opened in the TYPE text built below, then adds the listed
    // properties.
    for (const char* kind : {"lod_root\", A = vec2(0, 10), B = vec2(10, 20)",
                             "number_root\", A = vec4(0, 0, 0, 0), B = vec4(1, 0, 1, 0)"}) {
        SCOPED_TRACE(kind);
        host().ResetScene();
        host().UI().ClearEvents();
        INode* root = dummy("Root");
        scene().SetUserProps(root, std::string("TYPE = \"") + kind);
        // A is an ik_bone on a dummy, so it builds no node, and it has no connector. This leaves
        // the root one built child short.
        scene().SetUserProps(dummy("A", root), "TYPE = \"ik_bone\", NO_CONNECTOR = 1");
        dummy("B", root);
        const std::string errors = walk([&](const model::RootNode& model) {
            const std::vector<const model::Node*> nodes = treeNodes(model);
            EXPECT_EQ(connectorNames(model), std::vector<std::string>{"B"});
            // B's control must still be in the tree after the root that held it is dropped.
            for (size_t i = 0; i < model.connectors().size(); ++i)
                EXPECT_TRUE(contains(nodes, model.connectors()[i]->control()));
            for (const model::Node* n : nodes) {
                EXPECT_FALSE(dynamic_cast<const model::LodNode*>(n));
                EXPECT_FALSE(dynamic_cast<const model::TmpNumberRoot*>(n));
            }
        });
        // Two messages are expected: the count mismatch, and the report that the root can't be
        // loaded.
        EXPECT_NE(errors.find("connected to"), std::string::npos);
        EXPECT_NE(errors.find("root can't be loaded. In node: Root.\tFile: LodNumberRoots:"), std::string::npos)
            << errors;
    }
}

TEST_F(WalkTest, NumberRootTakesItsDigitsInPropertyOrder)
{
    INode* number = dummy("Counter");
    // The test fixes the conversion from property to digit: -2.5 is stored as -1 and 3.7 as 3,
    // while 0.5 and 1 are kept.
    scene().SetUserProps(number, "TYPE = \"number_root\", D1 = vec4(-2.5, 0.5, 3.7, 1)");
    dummy("D1", number);
    walk([&](const model::RootNode& root) {
        const model::TmpNumberRoot* found = nullptr;
        for (const model::Node* n : treeNodes(root))
            if (auto* t = dynamic_cast<const model::TmpNumberRoot*>(n))
                found = t;
        ASSERT_TRUE(found);
        EXPECT_EQ(found->parent()->name(), "Counter");
        ASSERT_EQ(found->digits().size(), 1u);
        EXPECT_EQ(found->digits()[0], (model::DigitParameters{-1, 0.5f, 3, 1.0f}));
        EXPECT_EQ(found->firstChild()->name(), "D1");
    });
}

TEST_F(WalkTest, HelperBoxesAndKeyTimeFactor)
{
    dummy("ORIGIN", nullptr, Point3(5, 0, 0));
    // With ORIGIN on the box's pivot, the shifted box is (-1,-2,-3)..(1,2,3) in host axes. Host
    // z's ±3 becomes the model's y extent.
    INode* box = scene().Dummy("Bounds", Box3(Point3(-1, -2, -3), Point3(1, 2, 3)));
    scene().Place(box, Point3(5, 0, 0));
    scene().SetUserProps(box, "TYPE = \"bounding_box\", maxFrame = 100, NO_CONNECTOR = 1");
    // The user box is not placed, so its host 0..1 cube is shifted by ORIGIN's -5 in x to -5..-4.
    // Host z 0..1 becomes model y 0..1, and host y 0..1 becomes model z -1..0.
    INode* user = scene().Dummy("User", Box3(Point3(0, 0, 0), Point3(1, 1, 1)));
    scene().SetUserProps(user, "TYPE = \"user_box\"");
    walk([&](const model::RootNode& root) {
        // In the shifted space: the helper sits on ORIGIN.
        EXPECT_EQ(root.boundingBox().min, (osg::Vec3f{-1, -3, -2}));
        EXPECT_EQ(root.boundingBox().max, (osg::Vec3f{1, 3, 2}));
        EXPECT_EQ(root.userBox().min, (osg::Vec3f{-5, 0, -1}));
        EXPECT_EQ(root.userBox().max, (osg::Vec3f{-4, 1, 0}));
        // A bounding or user box helper is a connector like any other helper.
        EXPECT_EQ(connectorNames(root), std::vector<std::string>{"User"});
    });
    EXPECT_TRUE(options().keyTimeFactorOn());
    // The expected factor for maxFrame 100 is 4800 / 16000 = 0.3.
    EXPECT_DOUBLE_EQ(options().keyTimeFactor(), 4800.0 / 16000.0);
}

TEST_F(WalkTest, HelperBoxMessages)
{
    scene().SetUserProps(scene().PointHelper("Point01"), "TYPE = \"bounding_box\"");
    INode* zero = dummy("ZeroFrames");
    scene().SetUserProps(zero, "TYPE = \"bounding_box\", maxFrame = 0");
    // The failing box helpers must switch off the factor left by this setting.
    options().setKeyTimeFactor(true, 7.0); // stale, from an earlier export
    const std::string errors = walk();
    EXPECT_NE(errors.find("Node 'Point01' has type 'bounding_box' but it is not a dummy helper, so it has no box."),
              std::string::npos)
        << errors;
    EXPECT_NE(errors.find("Node 'ZeroFrames' has maxFrame 0; it must be above 0."), std::string::npos) << errors;
    EXPECT_FALSE(options().keyTimeFactorOn());
}

TEST_F(WalkTest, UnsupportedLightIsNamed)
{
    scene().Light("Sun", DIR_LIGHT_CLASS_ID);
    scene().Light("Lamp", OMNI_LIGHT_CLASS_ID);
    const std::string errors = walk();
    // The whole text must be exactly this one message, so the omni light raises nothing. Only what
    // follows the last colon is taken from the text itself.
    EXPECT_EQ(errors, "Error: Unsupported source of light. Node: Sun.\tFile: Export:" +
                          errors.substr(errors.rfind(':') + 1));
}

TEST_F(WalkTest, MaterialDefaultTextPrecedesTheNodeText)
{
    INode* helper = dummy("Helper");
    StdMat2* material = scene().StandardMaterial("Paint");
    // The material's userDefines reach the helper as properties alongside its own text.
    zytest::AttachTestAttrib(material)->desc.userDefines = "fromMaterial = 1;";
    helper->SetMtl(material);
    scene().SetUserProps(helper, "own = 2");
    walk([&](const model::RootNode& root) {
        ASSERT_EQ(root.connectors().size(), 1u);
        EXPECT_TRUE(root.connectors()[0]->properties().has("fromMaterial"));
        EXPECT_TRUE(root.connectors()[0]->properties().has("own"));
    });
}

} // namespace
} // namespace zyexp::test

namespace zyexp::test {
namespace {

// A node whose build fails is reported by name; the nodes after it and its
// children are exported as usual.
TEST_F(WalkTest, AFailedNodeDoesNotStopTheWalk)
{
    Mtl* material = scene().StandardMaterial("Paint");
    zytest::AttachTestAttrib(material);
    INode* bad = scene().Box("Bad");
    bad->SetMtl(material);
    // The reserved __VERSION__ property makes Bad's build fail.
    scene().SetUserProps(bad, "__VERSION__ = 1");
    dummy("Below", bad);
    INode* good = scene().Box("Good");
    good->SetMtl(material);
    dummy("After");
    size_t renderNodes = 0;
    std::vector<std::string> names;
    const std::string errors = walk([&](const model::RootNode& root) {
        renderNodes = root.renderNodes().size();
        names = connectorNames(root);
    });
    EXPECT_NE(errors.find("__VERSION__ property is official property, don't use it. Node: Bad.\tFile: "),
              std::string::npos)
        << errors;
    // Only Good's box becomes a render node. Below, the child of the failed node, and After are
    // still connectors.
    EXPECT_EQ(renderNodes, 1u);
    EXPECT_EQ(names, (std::vector<std::string>{"Below", "After"}));
}

} // namespace
} // namespace zyexp::test
