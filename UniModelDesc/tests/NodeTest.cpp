// The model tree core: versions, equality, cloning, matrices, the argument
// census, bone detection and the class registry.
#include <gtest/gtest.h>

#include "IBone.h"
#include "IModelArguments.h"
#include "ModelFactoryManager.h"
#include "Property.h"
#include "RootNode.h"
#include "transforms/TransformNode.h"

using namespace model;

namespace {

// A tree node that uses the given arguments.
class ArgumentNode : public Node, public IAnimation {
public:
    // Keeps the argument list exactly as given, including a -1 entry, so the census sees raw
    // values.
    explicit ArgumentNode(std::vector<int32_t> arguments) : arguments_(arguments) {}
    // Adds every stored argument to the caller's set; RootNode::argumentCount gathers these sets
    // from the nodes of the tree.
    void collectArguments(ArgumentSet& set) const override { set.insert(arguments_.begin(), arguments_.end()); }

private:
    std::vector<int32_t> arguments_;
};

// A TransformNode that also implements IBone, so hasBones can find it; its local matrix is the
// transform's own matrix, and its bone matrix is a separate stored value.
class TestBone : public TransformNode, public IBone {
public:
    void setBoneMatrix(const osg::Mat4d& m) override { bone_ = m; }
    const osg::Mat4d& boneMatrix() const override { return bone_; }
    Node* node() override { return this; }
    const Node* node() const override { return this; }
    const osg::Mat4d& localMatrix() const override { return matrix(); }

private:
    osg::Mat4d bone_;
};

// Linear scan by name only, ignoring the property's type, so it also finds a float-typed
// "__VERSION__"; returns the first match or nullptr.
const BaseProperty* version(const BaseNode& node)
{
    for (const auto& p : node.properties())
        if (p->name() == "__VERSION__")
            return p.get();
    return nullptr;
}

} // namespace

// A fresh node with no properties gains exactly one, the version entry, holding the given number
// as an unsigned value.
TEST(BaseNode, SetVersion)
{
    Node fresh;
    fresh.setVersion(2);
    ASSERT_EQ(fresh.properties().size(), 1u);
    EXPECT_EQ(version(fresh)->asUInt(), 2u);

    // An unsigned "__VERSION__" is replaced in place, keeping its position.
    RootNode root;
    // RootNode already holds a version (3, as the next test shows), so the list is now [version,
    // "after"] and setVersion must overwrite slot 0 rather than append.
    root.addProperty(zy::makeRef<Property<float>>("after", 1.0f));
    root.setVersion(5);
    ASSERT_EQ(root.properties().size(), 2u);
    EXPECT_EQ(root.properties()[0]->name(), "__VERSION__");
    EXPECT_EQ(root.properties()[0]->asUInt(), 5u);

    // One of another type is left alone and nothing is added.
    Node floatVersion;
    auto asFloat = zy::makeRef<Property<float>>("__VERSION__", 1.5f);
    floatVersion.addProperty(asFloat);
    floatVersion.setVersion(3);
    ASSERT_EQ(floatVersion.properties().size(), 1u);
    // Comparing pointers proves the very same object stayed, not an equal replacement.
    EXPECT_EQ(floatVersion.properties()[0], asFloat.get());
    EXPECT_EQ(asFloat->value(), 1.5f);
}

// The casts pick the const char* overloads; both the node setter and the property constructor turn
// a null pointer into an empty name.
TEST(BaseNode, NullNameIsEmpty)
{
    Node n("x");
    n.setName(static_cast<const char*>(nullptr));
    EXPECT_EQ(n.name(), "");
    EXPECT_EQ(Property<float>(static_cast<const char*>(nullptr), 1.0f).name(), "");
}

TEST(RootNode, StartsEmptyWithVersion3)
{
    RootNode root;
    EXPECT_EQ(root.kind(), NodeKind::RootNode);
    EXPECT_EQ(version(root)->asUInt(), 3u);
    // Each box starts inverted: min holds the largest finite float on every axis and max holds its
    // negative.
    for (const Box* box : {&root.boundingBox(), &root.userBox(), &root.lightBox()}) {
        EXPECT_TRUE(box->isEmpty());
        EXPECT_EQ(box->min, osg::Vec3f(3.4028235e38f, 3.4028235e38f, 3.4028235e38f));
        EXPECT_EQ(box->max, osg::Vec3f(-3.4028235e38f, -3.4028235e38f, -3.4028235e38f));
    }
    // With no top node set, the count is zero.
    EXPECT_EQ(root.nodeCount(), 0u);
    EXPECT_TRUE(root.connectors().empty() && root.renderNodes().empty() && root.lights().empty() &&
                root.shellNodes().empty());
}

// The count is one more than the highest argument found anywhere in the tree, e.g. {3}, {1, 12}
// and {} give 12 + 1 = 13; -1 adds nothing, so it alone gives 0, and argument 0 alone gives 1.
TEST(RootNode, ArgumentCount)
{
    struct Case {
        const char* what;
        std::vector<std::vector<int32_t>> nodes;
        uint32_t count;
    };
    const Case cases[] = {
        {"no arguments", {{}}, 0},
        {"only argument 0", {{0}}, 1},
        {"highest of several nodes", {{3}, {1, 12}, {}}, 13},
        {"no-argument marker alone", {{-1}}, 0},
    };
    for (const Case& c : cases) {
        RootNode root;
        root.setTopNode(std::make_unique<Node>("top"));
        Node* parent = root.topNode();
        for (const auto& arguments : c.nodes) {
            // appendChild takes a raw pointer and the parent owns it from then on, as the deletion
            // tests below rely on.
            auto* n = new ArgumentNode(arguments);
            parent->appendChild(n);
            parent = n; // nest them: the census walks the whole tree
        }
        // The case name is printed on failure so the failing row can be told apart.
        EXPECT_EQ(root.argumentCount(), c.count) << c.what;
    }
}

// The bone sits three levels down, under a plain node and a plain transform; a TransformNode by
// itself does not count as a bone.
TEST(RootNode, HasBonesSearchesTheWholeTree)
{
    RootNode root;
    root.setTopNode(std::make_unique<Node>("top"));
    auto* a = new Node("a");
    root.topNode()->appendChild(a);
    a->appendChild(new TransformNode());
    EXPECT_FALSE(root.hasBones());
    a->lastChild()->appendChild(new TestBone());
    EXPECT_TRUE(root.hasBones());
    // Top, "a", the transform and the bone: the top node is counted too.
    EXPECT_EQ(root.nodeCount(), 4u);
}

// Offsets up to 9e-7 compare equal and 2e-6 of either sign do not, so each matrix element has an
// absolute tolerance between those bounds; differs must always be the negation of equals.
TEST(TransformNode, EqualityToleranceOnMatrixElements)
{
    const std::pair<double, bool> cases[] = {{0.0, true}, {5e-7, true}, {9e-7, true}, {2e-6, false}, {-2e-6, false}};
    for (int element : {0, 7, 14})
        for (const auto& [delta, equal] : cases) {
            TransformNode a, b;
            osg::Mat4d m = osg::Mat4d::translate({1, 2, 3});
            a.setMatrix(m);
            // The matrix is indexed by a single flat element number, so three scattered elements
            // are probed.
            m[element] += delta;
            b.setMatrix(m);
            EXPECT_EQ(a.equals(b), equal) << "element " << element << " delta " << delta;
            EXPECT_EQ(b.differs(a), !equal);
        }
}

// Kind must match in both directions, and properties are compared as sets with each property's own
// tolerance.
TEST(Node, EqualityNeedsSameKindAndEqualPropertySets)
{
    Node a, b;
    TransformNode t;
    EXPECT_TRUE(a.equals(b));
    EXPECT_FALSE(a.equals(t)); // the same data, another kind
    EXPECT_FALSE(t.equals(a));

    a.addProperty(zy::makeRef<Property<float>>("x", 1.0f));
    a.addProperty(zy::makeRef<Property<unsigned int>>("n", 2u));
    b.addProperty(zy::makeRef<Property<unsigned int>>("n", 2u));
    EXPECT_FALSE(a.equals(b));
    // 1.000001f is 1e-6 from 1.0f, inside the float tolerance of 1e-5 the property tests pin down.
    b.addProperty(zy::makeRef<Property<float>>("x", 1.000001f));
    EXPECT_TRUE(a.equals(b)); // order does not matter
    b.setName("other");
    EXPECT_TRUE(a.equals(b)); // nor does the name
}

// The clone carries name, category, tree index, matrix and the property pointers themselves
// (shared, not copied), but no parent, child or sibling links.
TEST(Node, CloneCopiesDataButNoLinks)
{
    RootNode root;
    auto* parent = new Node("parent");
    root.setTopNode(std::unique_ptr<Node>(parent));
    auto* t = new TransformNode(osg::Mat4d::translate({4, 5, 6}));
    t->setName("t");
    t->setCategory(CATEGORY_RENDER);
    t->setTreeIndex(7);
    auto p = zy::makeRef<Property<float>>("x", 1.0f);
    t->addProperty(p);
    parent->appendChild(t);
    // The child exists only to show it is not carried into the clone.
    t->appendChild(new Node("child"));

    std::unique_ptr<Node> copy = t->clone();
    auto* c = dynamic_cast<TransformNode*>(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->name(), "t");
    EXPECT_EQ(c->category(), static_cast<uint32_t>(CATEGORY_RENDER));
    EXPECT_EQ(c->treeIndex(), 7);
    EXPECT_EQ(c->matrix(), t->matrix());
    ASSERT_EQ(c->properties().size(), 1u);
    EXPECT_EQ(c->properties()[0], p.get()); // the same shared property
    EXPECT_EQ(c->parent(), nullptr);
    EXPECT_EQ(c->firstChild(), nullptr);
    EXPECT_EQ(c->nextSibling(), nullptr);
    // The original's parent still has just its one child: cloning does not insert the copy
    // anywhere.
    EXPECT_EQ(parent->childCount(), 1);
    EXPECT_TRUE(c->equals(*t));
}

// Plain nodes contribute nothing, so the result is the move's translate followed by the scale
// above it.
TEST(Node, AccumulateMatrixComposesLocalThenParents)
{
    Node top("top");
    auto* scale = new TransformNode(osg::Mat4d::scale({2, 2, 2}));
    auto* plain = new Node("plain");
    auto* move = new TransformNode(osg::Mat4d::translate({1, 0, 0}));
    top.appendChild(scale);
    scale->appendChild(plain);
    plain->appendChild(move);

    osg::Mat4d world;
    move->accumulateMatrix(DummyArguments(), world);
    // The point is moved first, then scaled: (0,0,0) -> (1,0,0) -> (2,0,0).
    EXPECT_EQ(world.transformPoint({0, 0, 0}), osg::Vec3d(2, 0, 0));
    // (1,1,1) is moved to (2,1,1), then scaled by 2 to (4,2,2).
    EXPECT_EQ(world.transformPoint({1, 1, 1}), osg::Vec3d(4, 2, 2));
}

TEST(Node, DeletingANodeDeletesItsChildren)
{
    // Static because a local class cannot reach the enclosing function's automatic variables.
    static int alive = 0;
    struct Counted : Node {
        Counted() { ++alive; }
        ~Counted() override { --alive; }
    };
    {
        RootNode root;
        root.setTopNode(std::make_unique<Counted>());
        root.topNode()->appendChild(new Counted);
        root.topNode()->firstChild()->appendChild(new Counted);
        EXPECT_EQ(alive, 3);
    }
    // Leaving the scope destroys the root, which must reach both nested children through the top
    // node.
    EXPECT_EQ(alive, 0);
}

// Builds a single chain of 300000 nodes, one child each, and checks that dropping the root frees
// every one.
TEST(Node, AModelTreeOfAnyDepthCanBeDestroyed)
{
    // Far deeper than the stack could hold one destructor frame per level.
    static int alive = 0;
    struct Counted : Node {
        Counted() { ++alive; }
        ~Counted() override { --alive; }
    };
    constexpr int kDepth = 300'000;
    {
        RootNode root;
        root.setTopNode(std::make_unique<Counted>());
        Node* tip = root.topNode();
        for (int i = 1; i < kDepth; ++i) {
            auto* next = new Counted;
            tip->appendChild(next);
            tip = next;
        }
        EXPECT_EQ(alive, kDepth);
    }
    // Zero proves every level was destroyed, not just the top.
    EXPECT_EQ(alive, 0);
}

// Each class name must resolve to a factory whose create returns an untyped pointer to an object
// of the matching kind.
TEST(ModelFactoryManager, CreatesTheCoreClassesByName)
{
    const std::pair<const char*, NodeKind> classes[] = {
        {"model::Node", NodeKind::Node},
        {"model::TransformNode", NodeKind::TransformNode},
        {"model::RootNode", NodeKind::RootNode},
    };
    for (const auto& [name, kind] : classes) {
        const zy::Factory* factory = ModelFactoryManager::instance().find(name);
        ASSERT_NE(factory, nullptr) << name;
        void* object = factory->create();
        if (kind == NodeKind::RootNode) {
            // RootNode is held through zy::Ref, so it is released by its reference count; the
            // other kinds are owned by unique_ptr and deleted directly.
            zy::Ref<RootNode> root(static_cast<RootNode*>(object));
            EXPECT_EQ(root->kind(), kind);
        } else {
            std::unique_ptr<Node> node(static_cast<Node*>(object));
            EXPECT_EQ(node->kind(), kind);
        }
    }
    EXPECT_STREQ(nodeClassName(NodeKind::ArgScaleNode), "model::ArgScaleNode");
    // Both 26 and -1 fall back to the same placeholder name instead of indexing past the table.
    EXPECT_STREQ(nodeClassName(static_cast<NodeKind>(26)), "UNKNOWN_NODE_ID");
    EXPECT_STREQ(nodeClassName(static_cast<NodeKind>(-1)), "UNKNOWN_NODE_ID");
}
