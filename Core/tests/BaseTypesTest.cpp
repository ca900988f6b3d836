// Intrusive tree links, reference counting and the class registry.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "zy/EmTreeOf.h"
#include "zy/FactoryManager.h"
#include "zy/Shared.h"

namespace {

// Records its name in the optional log when destroyed, so tests can check which nodes went and in
// what order.
struct Node : zy::EmTreeOf<Node> {
    Node(std::string n, std::vector<std::string>* log = nullptr) : name(std::move(n)), destroyed(log) {}
    ~Node() override
    {
        if (destroyed)
            destroyed->push_back(name);
    }
    std::string name;
    std::vector<std::string>* destroyed;
};

// "name(children...)" by walking first child / next sibling, checking the
// back links (parent, previous sibling, last child) on the way.
std::string shape(const Node* node)
{
    std::string out = node->name;
    if (!node->hasChildren())
        return out;
    out += "(";
    const Node* previous = nullptr;
    for (const Node* c = node->firstChild(); c; c = c->nextSibling()) {
        EXPECT_EQ(c->parent(), node) << c->name;
        EXPECT_EQ(c->prevSibling(), previous) << c->name;
        out += (previous ? "," : "") + shape(c);
        previous = c;
    }
    EXPECT_EQ(node->lastChild(), previous) << node->name;
    return out + ")";
}

TEST(EmTreeOf, LinkOperations)
{
    // Root lives on the stack; children appended to it are destroyed with it when the test ends.
    Node root("r");
    auto* a = new Node("a");
    auto* b = new Node("b");
    auto* c = new Node("c");
    root.appendChild(a);
    root.appendChild(c);
    root.insertChildBefore(b, c);
    EXPECT_EQ(shape(&root), "r(a,b,c)");
    EXPECT_EQ(root.childCount(), 3);

    root.insertChildBefore(c, a); // moves within the same parent
    EXPECT_EQ(shape(&root), "r(c,a,b)");
    root.insertChildBefore(c, c); // before itself: nothing changes
    EXPECT_EQ(shape(&root), "r(c,a,b)");

    // Appending a node that has a parent first takes it out of its old parent.
    a->appendChild(b); // moves to another parent
    EXPECT_EQ(shape(&root), "r(c,a(b))");

    for (Node* n : {c, a}) { // first, then only child
        n->unlink();
        EXPECT_EQ(n->parent(), nullptr);
        EXPECT_EQ(n->nextSibling(), nullptr);
        EXPECT_EQ(n->prevSibling(), nullptr);
    }
    EXPECT_EQ(shape(&root), "r");
    EXPECT_EQ(shape(a), "a(b)") << "an unlinked node keeps its children";
    root.appendChild(c);
    root.appendChild(a);
    a->unlink(); // the last child
    EXPECT_EQ(shape(&root), "r(c)");
    // `a` no longer belongs to root, so it is deleted here together with its child `b`; `c` goes
    // with root.
    delete a;
}

TEST(EmTreeOf, DestroyingANodeDestroysItsChildrenLastFirstAndUnlinksIt)
{
    std::vector<std::string> destroyed;
    auto* root = new Node("r", &destroyed);
    auto* a = new Node("a", &destroyed);
    auto* b = new Node("b", &destroyed);
    auto* c = new Node("c", &destroyed);
    root->appendChild(a);
    root->appendChild(b);
    root->appendChild(c);
    a->appendChild(new Node("a1", &destroyed));
    a->appendChild(new Node("a2", &destroyed));

    // Deleting a linked child takes it out of its parent, so `a` and `c` become adjacent siblings.
    delete b; // a middle child leaves its siblings linked
    EXPECT_EQ(shape(root), "r(a(a1,a2),c)");
    EXPECT_EQ(destroyed, std::vector<std::string>{"b"});

    destroyed.clear();
    delete root;
    // A node is destroyed before its children, and children go from last to first: r, then c, then
    // a, then a's children a2 and a1.
    EXPECT_EQ(destroyed, (std::vector<std::string>{"r", "c", "a", "a2", "a1"}));
}

// Destruction does not recurse: a chain far deeper than the stack could hold
// frames for goes, and every node of it is destroyed once.
TEST(EmTreeOf, DestroyingAVeryDeepTreeUsesNoRecursion)
{
    struct Link : zy::EmTreeOf<Link> {
        explicit Link(int* count) : count(count) {}
        ~Link() override { ++*count; }
        int* count;
    };
    constexpr int kDepth = 1'000'000;
    int destroyed = 0;
    auto* root = new Link(&destroyed);
    Link* tip = root;
    for (int i = 1; i < kDepth; ++i) {
        auto* next = new Link(&destroyed);
        tip->appendChild(next);
        if (i % 2) // a second, leaf child on every other level
            tip->appendChild(new Link(&destroyed));
        tip = next;
    }
    delete root;
    // kDepth chain nodes plus one leaf for each odd i from 1 to kDepth-1, which gives 500,000
    // leaves and 1,500,000 destructions in all.
    EXPECT_EQ(destroyed, kDepth + kDepth / 2);
}

// Counts destructions so tests can see exactly when the reference count drops to zero.
struct Counted : zy::Shared {
    explicit Counted(int* deaths) : deaths(deaths) {}
    ~Counted() override { ++*deaths; }
    int* deaths;
};
struct DerivedCounted : Counted {
    using Counted::Counted;
};

TEST(Ref, CountsCopiesMovesAndConversions)
{
    int deaths = 0;
    {
        zy::Ref<DerivedCounted> a = zy::makeRef<DerivedCounted>(&deaths);
        EXPECT_EQ(a->refCount(), 1);
        zy::Ref<Counted> base = a; // conversion copies
        EXPECT_EQ(a->refCount(), 2);
        // A move transfers the reference without touching the count and leaves the source empty.
        zy::Ref<Counted> moved = std::move(base);
        EXPECT_FALSE(base);
        EXPECT_EQ(a->refCount(), 2);
        moved = moved; // self-assignment keeps the object
        EXPECT_EQ(a->refCount(), 2);
        moved.reset();
        EXPECT_EQ(a->refCount(), 1);

        {
            Counted copy(*a); // a copy is a new object without references
            EXPECT_EQ(copy.refCount(), 0);
            EXPECT_EQ(a->refCount(), 1);
        }
        ASSERT_EQ(deaths, 1); // the copy
        deaths = 0;

        // `detach()` hands the reference to the caller without decrementing it; `release()` then
        // drops it from 1 to 0 and destroys the object.
        Counted* raw = a.detach();
        EXPECT_FALSE(a);
        EXPECT_EQ(raw->refCount(), 1);
        EXPECT_EQ(deaths, 0);
        raw->release();
        EXPECT_EQ(deaths, 1);
    }
    // Leaving the scope with `a` empty destroys nothing more.
    EXPECT_EQ(deaths, 1);

    zy::Ref<Counted> r = zy::makeRef<Counted>(&deaths);
    r = zy::makeRef<Counted>(&deaths); // the first object goes on reassignment
    EXPECT_EQ(deaths, 2);
    r = nullptr;
    // The earlier object plus one per replaced object: 1, then 2 on reassignment, then 3 on null.
    EXPECT_EQ(deaths, 3);
}

TEST(Ref, CountingIsThreadSafe)
{
    int deaths = 0;
    zy::Ref<Counted> shared = zy::makeRef<Counted>(&deaths);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&shared] {
            // Four threads each make 40,000 copies and destroy them again, racing on one count;
            // any lost update would leave it other than 1.
            for (int i = 0; i < 20000; ++i) {
                zy::Ref<Counted> copy = shared;
                zy::Ref<Counted> again = copy;
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(shared->refCount(), 1);
    shared.reset();
    EXPECT_EQ(deaths, 1);
}

// Test-local manager that `regClass<Widget, Registry>` registers into and that the test queries
// through `instance()`.
struct Registry {
    static zy::TFactoryManager<zy::Factory>& instance()
    {
        static zy::TFactoryManager<zy::Factory> manager;
        return manager;
    }
};
struct Widget {
    int value = 7;
};

TEST(FactoryManager, RegistrationLastsAsLongAsItsObject)
{
    {
        zy::regClass<Widget, Registry> registration("model::Widget");
        const zy::Factory* factory = Registry::instance().find("model::Widget");
        ASSERT_NE(factory, nullptr);
        // `create()` returns an untyped pointer; the caller casts it back and owns the object.
        auto* widget = static_cast<Widget*>(factory->create());
        EXPECT_EQ(widget->value, 7);
        delete widget;
        EXPECT_EQ(Registry::instance().names(), std::vector<zy::string>{"model::Widget"});
    }
    // The registration object's destructor removed the name again.
    EXPECT_EQ(Registry::instance().find("model::Widget"), nullptr);
}

} // namespace
