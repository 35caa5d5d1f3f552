// The node tree: ownership and reference counts, enter/exit, z-order and
// drawing order, lookups, transforms, colour cascading and components.
#include <string>
#include <vector>

#include "engine_fixture.h"

using namespace eng;
using enginetest::EngineTest;

namespace {

using NodeTest = EngineTest;

// Where probes report, or null when nobody listens. NodeEventsTest points it at its own list for
// the length of a test; plain NodeTest cases leave it null.
std::vector<std::string>* g_events = nullptr;

// Records its lifecycle and its drawing into g_events under its name.
class Probe : public Node {
public:
    static RefPtr<Probe> create(const std::string& name) {
        // makeRef runs init() and gives null if that fails. The name is set before the probe is
        // added anywhere, so its enter line already carries it.
        auto p = makeRef<Probe>();
        p->setName(name);
        return p;
    }
    // The Node part still exists while this body runs, so getName() works here.
    ~Probe() override { note("destroyed"); }
    void onEnter() override {
        // Node::onEnter enters the children, so their lines come before the parent's. onExit logs
        // before its base call, which puts the parent's line ahead of those of its children.
        Node::onEnter();
        note("enter");
    }
    void onExit() override {
        note("exit");
        Node::onExit();
    }
    // Draws nothing and records just the moment of its turn, which is enough to check the order.
    void draw(Renderer*, const AffineTransform&, uint32_t) override { note("draw"); }

private:
    void note(const char* what) {
        if (g_events) g_events->push_back(getName() + " " + what);
    }
};

// Adds a list of events to the plain fixture. The list is a member, so it outlives the teardown of
// the scene.
class NodeEventsTest : public NodeTest {
protected:
    void SetUp() override {
        NodeTest::SetUp();
        g_events = &events;
    }
    void TearDown() override {
        // The base teardown destroys the scene, and probes that die with it still write to events;
        // the pointer is cleared after that.
        NodeTest::TearDown();
        g_events = nullptr;
    }
    std::vector<std::string> draws() {
        // Discards what was logged before, so lifecycle lines must be checked ahead of the first
        // draws(). The result is a copy and stays as it is when events changes.
        events.clear();
        director->drawScene(true);
        return events;
    }
    std::vector<std::string> events;
};

// ---- ownership ----

TEST_F(NodeTest, ParentHoldsItsChildrenAndRemovalClearsTheParentPointer) {
    // A plain pointer does not count, so it can watch the node after the local reference is gone.
    Node* raw = nullptr;
    {
        auto child = Node::create();
        raw = child.get();
        scene->addChild(child);
        // One reference is the local child, the other the scene's.
        EXPECT_EQ(child->getReferenceCount(), 2);
    }
    EXPECT_EQ(raw->getReferenceCount(), 1);  // the scene's reference
    EXPECT_EQ(raw->getParent(), scene.get());
    // Taken before the removal: the scene holds the last reference, so without keep the node would
    // be destroyed and the checks below would read freed memory.
    RefPtr<Node> keep(raw);
    scene->removeChild(raw);
    EXPECT_EQ(keep->getParent(), nullptr);
    EXPECT_EQ(keep->getReferenceCount(), 1);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(NodeTest, RetainedNodeSurvivesItsParentAndCanBeReparented) {
    auto survivor = Node::create();
    {
        auto oldParent = addNode();
        oldParent->addChild(survivor);
        // The scene lets go here and the local reference at the end of the block, which destroys
        // oldParent while survivor is held by the test.
        oldParent->removeFromParent();
    }  // the old parent is destroyed here
    EXPECT_EQ(survivor->getParent(), nullptr);
    EXPECT_FALSE(survivor->isRunning());
    auto newParent = addNode();
    // Works because the parent pointer was cleared; addChild refuses a node that still has one.
    newParent->addChild(survivor);
    EXPECT_EQ(survivor->getParent(), newParent.get());
    EXPECT_TRUE(survivor->isRunning());
}

// No removal call takes place here, so the parent's destruction itself has to clear the pointer.
// Otherwise child would keep the address of a dead node.
TEST_F(NodeTest, DestroyingAParentThatWasNeverAttachedClearsItsChildrensParent) {
    auto child = Node::create();
    {
        auto parent = Node::create();
        parent->addChild(child);
        EXPECT_EQ(child->getParent(), parent.get());
    }
    EXPECT_EQ(child->getParent(), nullptr);
}

// A refused addChild changes nothing and does not move the node: b stays under a until it is
// removed from there. The count of 1 at the end is b alone.
TEST_F(NodeTest, NodeWithAParentOrItsOwnAncestorIsNotAdded) {
    auto a = addNode();
    auto b = addNode(a);
    auto other = addNode();
    other->addChild(b);  // already has a parent
    EXPECT_EQ(b->getParent(), a.get());
    b->addChild(a);  // would make a cycle
    EXPECT_EQ(a->getParent(), scene.get());
    a->addChild(a);
    EXPECT_EQ(a->getChildrenCount(), 1u);
    a->addChild(nullptr);
    EXPECT_EQ(a->getChildrenCount(), 1u);
}

// Callers of makeRef must expect null. The plain Node shows that the null comes from the failed
// init().
TEST_F(NodeTest, CreateReturnsNullWhenInitFails) {
    struct Refusing : Node {
        bool init() override { return false; }
    };
    EXPECT_EQ(makeRef<Refusing>(), nullptr);
    EXPECT_NE(makeRef<Node>(), nullptr);
}

// ---- lifecycle ----

TEST_F(NodeEventsTest, NodeAddedToARunningParentIsEnteredBeforeAddChildReturns) {
    auto parent = Probe::create("parent");
    auto child = Probe::create("child");
    // The parent is not running yet, so nobody is entered; both enter once the parent joins the
    // running scene.
    parent->addChild(child);
    EXPECT_TRUE(events.empty());
    scene->addChild(parent);
    EXPECT_EQ(events, (std::vector<std::string>{"child enter", "parent enter"}));
    EXPECT_TRUE(child->isRunning());
    auto late = Probe::create("late");
    parent->addChild(late);
    EXPECT_TRUE(late->isRunning());
    events.clear();
    // Exit runs from the parent down, then through the children in order. No "destroyed" lines
    // follow, since the local references keep all three alive.
    parent->removeFromParent();
    EXPECT_EQ(events, (std::vector<std::string>{"parent exit", "child exit", "late exit"}));
    EXPECT_FALSE(child->isRunning());
}

TEST_F(NodeEventsTest, NameGivenWithAddChildIsSetBeforeTheChildEnters) {
    struct Seer : Node {
        std::string seen;
        void onEnter() override {
            Node::onEnter();
            // Read during onEnter, which the running scene triggers inside addChild. A name set
            // after that would leave seen empty.
            seen = getName();
        }
    };
    auto seer = RefPtr<Seer>::adopt(new Seer());
    scene->addChild(seer, 3, "board");
    EXPECT_EQ(seer->seen, "board");
    EXPECT_EQ(scene->getChildByName("board"), seer.get());
    EXPECT_EQ(seer->getLocalZOrder(), 3);
}

// ---- z-order ----

TEST_F(NodeEventsTest, ChildrenDrawByZOrderThenInsertionOrderAroundTheirParent) {
    auto parent = Probe::create("P");
    scene->addChild(parent);
    // The suffix of each name is its z. Children with negative z are drawn before the parent and
    // the others after it, and equal z keeps the order of adding: b-1 before d-1, a0 before c0.
    parent->addChild(Probe::create("a0"), 0);
    parent->addChild(Probe::create("b-1"), -1);
    parent->addChild(Probe::create("c0"), 0);
    parent->addChild(Probe::create("d-1"), -1);
    parent->addChild(Probe::create("e2"), 2);
    EXPECT_EQ(draws(),
              (std::vector<std::string>{"b-1 draw", "d-1 draw", "P draw", "a0 draw", "c0 draw", "e2 draw"}));
}

TEST_F(NodeEventsTest, ChangingZOrderMovesTheNodeInFrontOfItsNewEquals) {
    auto a = Probe::create("a");
    auto b = Probe::create("b");
    auto c = Probe::create("c");
    scene->addChild(a, 1);
    scene->addChild(b, 1);
    scene->addChild(c, 0);
    EXPECT_EQ(draws(), (std::vector<std::string>{"c draw", "a draw", "b draw"}));
    // c was added last but drawn first with z 0. Moving to z 1 puts it behind a and b in the
    // drawing order, so it ends up on top.
    c->setLocalZOrder(1);
    EXPECT_EQ(draws(), (std::vector<std::string>{"a draw", "b draw", "c draw"}));
    // The z is unchanged, yet the call still counts as a fresh placement and moves a to the end of
    // its equals.
    scene->reorderChild(a, 1);
    EXPECT_EQ(draws(), (std::vector<std::string>{"b draw", "c draw", "a draw"}));
}

TEST_F(NodeEventsTest, InvisibleNodeDrawsNeitherItselfNorItsChildren) {
    auto p = Probe::create("p");
    p->addChild(Probe::create("kid"));
    scene->addChild(p);
    p->setVisible(false);
    // draws() has cleared the enter lines, so an empty list means that neither p nor kid was
    // drawn.
    EXPECT_TRUE(draws().empty());
}

// ---- protected children ----

TEST_F(NodeEventsTest, ProtectedChildrenAreRealChildrenDrawnAroundTheUserChildren) {
    auto holder = Node::create();
    holder->setPosition(Vec2(100, 50));
    scene->addChild(holder);
    auto owner = Probe::create("P");
    owner->setPosition(Vec2(20, 10));
    holder->addChild(owner);
    auto picture = Probe::create("picture");
    auto overlay = Probe::create("overlay");
    picture->setPosition(Vec2(5, 5));
    owner->addProtectedChild(picture, -2);
    // Negative z puts a protected child under the owner and the others above it, outside the user
    // children: picture (-2) comes before under (-1), and overlay (1) after kid (0).
    owner->addProtectedChild(overlay, 1);
    owner->addChild(Probe::create("kid"), 0);
    owner->addChild(Probe::create("under"), -1);
    // The owner is already running, so each child enters while it is being added, and the lines
    // follow the order of the calls.
    EXPECT_EQ(events, (std::vector<std::string>{"P enter", "picture enter", "overlay enter", "kid enter",
                                                "under enter"}));
    EXPECT_EQ(draws(),
              (std::vector<std::string>{"picture draw", "under draw", "P draw", "kid draw", "overlay draw"}));

    // Parent, scene and spaces are those of the owner; the child list and
    // the lookups know only the user children.
    EXPECT_EQ(picture->getParent(), owner.get());
    EXPECT_TRUE(picture->isProtectedChild());
    EXPECT_EQ(picture->getScene(), scene.get());
    // Positions add up along the chain: 100 + 20 + 5 = 125 and 50 + 10 + 5 = 65.
    EXPECT_EQ(picture->convertToWorldSpace(Vec2(0, 0)), Vec2(125, 65));
    EXPECT_EQ(owner->getChildrenCount(), 2u);
    EXPECT_EQ(owner->getChildByName("picture"), nullptr);
    EXPECT_EQ(owner->getProtectedChildren().size(), 2u);
    // A protected child cannot be added anywhere else while it has its owner.
    scene->addChild(picture);
    // Refused like any node that has a parent, so it stays where it was.
    EXPECT_EQ(picture->getParent(), owner.get());

    // It leaves through the protected list, however it is removed.
    events.clear();
    overlay->removeFromParent();
    EXPECT_EQ(events, (std::vector<std::string>{"overlay exit"}));
    EXPECT_EQ(overlay->getParent(), nullptr);
    EXPECT_FALSE(overlay->isProtectedChild());
    owner->removeChild(picture);  // the user-child call leaves it alone
    EXPECT_EQ(picture->getParent(), owner.get());
    events.clear();
    owner->removeFromParent();
    // User children leave first, in z order (under before kid, though added after it), and
    // protected ones last.
    EXPECT_EQ(events, (std::vector<std::string>{"P exit", "under exit", "kid exit", "picture exit"}));
    EXPECT_FALSE(picture->isRunning());
    // overlay was taken out above; leaving the scene does not empty the protected list, so picture
    // remains.
    EXPECT_EQ(owner->getProtectedChildren().size(), 1u);
}

TEST_F(NodeTest, ProtectedChildrenAlwaysTakeTheOwnersOpacityAndColour) {
    auto owner = addNode();
    auto user = addNode(owner);
    auto picture = Node::create();
    owner->addProtectedChild(picture);
    owner->setOpacity(100);
    owner->setColor(Color3B(0, 255, 0));
    EXPECT_EQ(user->getDisplayedOpacity(), 255) << "no cascading asked for the user children";
    // 255 * 100 / 255 = 100, although cascading is off for the owner.
    EXPECT_EQ(picture->getDisplayedOpacity(), 100);
    EXPECT_EQ(picture->getDisplayedColor(), Color3B(0, 255, 0));
    owner->setCascadeOpacityEnabled(true);
    // Switching cascading off resets the user children; the protected ones must come through it
    // unchanged.
    owner->setCascadeOpacityEnabled(false);
    EXPECT_EQ(picture->getDisplayedOpacity(), 100);
    // Its own opacity is taken relative to the owner's.
    picture->setOpacity(128);
    // 128 * 100 / 255 is about 50.2, kept as 50.
    EXPECT_EQ(picture->getDisplayedOpacity(), 50);
    auto late = Node::create();
    late->setOpacity(255);
    owner->addProtectedChild(late, -1);
    // The owner's values are applied on adding, with no later setOpacity needed.
    EXPECT_EQ(late->getDisplayedOpacity(), 100);
}

// ---- lookups ----

TEST_F(NodeTest, ChildrenAreFoundByTagAndNameAndRemovedByThem) {
    auto a = Node::create();
    auto b = Node::create();
    // The third argument picks the overload: a number is a tag, a string is a name.
    scene->addChild(a, 0, 11);
    scene->addChild(b, 0, "bee");
    EXPECT_EQ(scene->getChildByTag(11), a.get());
    EXPECT_EQ(scene->getChildByName("bee"), b.get());
    EXPECT_EQ(scene->getChildByTag(12), nullptr);
    EXPECT_EQ(scene->getChildByName("none"), nullptr);
    // Removal clears both the parent and the scene of the nodes, which live on through a and b.
    scene->removeChildByTag(11);
    scene->removeChildByName("bee");
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_EQ(b->getScene(), nullptr);
}

// ---- transforms ----

TEST_F(NodeTest, WorldAndNodeSpaceConvertThroughPositionAnchorScaleAndClockwiseRotation) {
    auto parent = addNode();
    parent->setPosition(100, 200);
    // A quarter turn clockwise maps local (x, y) to (y, -x) before the position is added. So (10,
    // 0) becomes (0, -10) and lands at (100, 190), and the child's position (30, 0) lands at (100,
    // 170).
    parent->setRotation(90);  // clockwise: local +x points down in the world
    auto child = addNode(parent);
    child->setContentSize(Size(20, 10));
    child->setAnchorPoint(Vec2(0.5f, 0.5f));
    child->setPosition(30, 0);
    child->setScale(2.f);
    EXPECT_TRUE(parent->convertToWorldSpace(Vec2(10, 0)).fuzzyEquals(Vec2(100, 190), 1e-3f));
    // The child's anchor (its centre) sits at its position.
    EXPECT_TRUE(child->convertToWorldSpaceAR(Vec2()).fuzzyEquals(Vec2(100, 170), 1e-3f));
    Vec2 world(123, 45);
    EXPECT_TRUE(child->convertToWorldSpace(child->convertToNodeSpace(world)).fuzzyEquals(world, 1e-3f));
    Rect box = child->getBoundingBox();
    // The box is in the parent's space, so the parent's rotation plays no part. The 20x10 child at
    // scale 2 measures 40x20 around (30, 0), which gives the origin (30 - 20, 0 - 10).
    EXPECT_TRUE(box.origin.fuzzyEquals(Vec2(10, -10), 1e-3f));
    EXPECT_FLOAT_EQ(box.size.width, 40.f);
}

TEST_F(NodeTest, SceneAndLayersPositionTheirCornerWhateverTheAnchor) {
    auto layer = Layer::create();
    scene->addChild(layer);
    layer->setPosition(10, 20);
    // The layer's local origin lands exactly on its position; its size and anchor do not shift it.
    EXPECT_TRUE(layer->convertToWorldSpace(Vec2()).fuzzyEquals(Vec2(10, 20), 1e-4f));
    EXPECT_EQ(layer->getContentSize(), director->getVisibleSize());
}

// ---- colour ----

TEST_F(NodeTest, OpacityAndColourCascadeOnlyWhereEnabled) {
    auto parent = addNode();
    auto child = addNode(parent);
    auto grandchild = addNode(child);
    parent->setOpacity(128);
    parent->setColor(Color3B(255, 0, 0));
    // Cascading is off by default, so the parent's values stop at the parent. Enabling it below
    // applies values that were set earlier.
    EXPECT_EQ(child->getDisplayedOpacity(), 255);
    parent->setCascadeOpacityEnabled(true);
    parent->setCascadeColorEnabled(true);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    EXPECT_EQ(child->getDisplayedColor(), Color3B(255, 0, 0));
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 255) << "the child does not cascade";
    child->setCascadeOpacityEnabled(true);
    child->setOpacity(128);
    // The child shows 128 * 128 / 255, about 64, and hands that on to the grandchild, whose own
    // opacity is still 255.
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 64);
    auto late = Node::create();
    parent->addChild(late);
    // A late child takes the parent's opacity on being added. Its own value stays 255, so what is
    // shown and what was set are kept apart.
    EXPECT_EQ(late->getDisplayedOpacity(), 128);
    EXPECT_EQ(late->getOpacity(), 255);
}

// ---- components ----

class Recorder : public Component {
public:
    // The list is borrowed and must outlive the component. The name has to match COMPONENT_NAME,
    // as the test expects lookup by name and by type to give the same object.
    explicit Recorder(std::vector<std::string>* log) : log_(log) { setName("recorder"); }
    static constexpr const char* COMPONENT_NAME = "recorder";
    void onAdd() override { log_->push_back("add"); }
    void onEnter() override { log_->push_back("enter"); }
    void onExit() override { log_->push_back("exit"); }
    void onRemove() override { log_->push_back("remove"); }
    void update(float) override { ++updates; }
    int updates = 0;

private:
    std::vector<std::string>* log_;
};

TEST_F(NodeTest, ComponentsAreFoundByNameAndToldOfEnterExitAndRemoval) {
    // Declared before node and comp, so it is destroyed after them.
    std::vector<std::string> log;
    auto node = Node::create();
    auto comp = constructRef<Recorder>(&log);
    EXPECT_TRUE(node->addComponent(comp));
    // The refused component gets no onAdd, which is why the final log has a single "add".
    EXPECT_FALSE(node->addComponent(constructRef<Recorder>(&log))) << "name taken";
    EXPECT_FALSE(node->addComponent(nullptr));
    EXPECT_EQ(node->getComponent("recorder"), comp.get());
    EXPECT_EQ(node->getComponent<Recorder>(), comp.get());
    EXPECT_EQ(node->getComponent("other"), nullptr);
    scene->addChild(node);
    step(3);
    EXPECT_EQ(comp->updates, 3);
    // Cleanup leaves the component attached to the node: it exits here, enters again with the next
    // addChild and goes on counting, 3 + 2 = 5.
    node->removeFromParent();  // with cleanup
    scene->addChild(node);
    step(2);
    EXPECT_EQ(comp->updates, 5) << "still updated after being added again";
    node->removeFromParentAndCleanup(false);
    // The node has already left the scene, so its "exit" comes before this "remove"; a second
    // removal finds nothing and returns false.
    EXPECT_TRUE(node->removeComponent("recorder"));
    EXPECT_FALSE(node->removeComponent("recorder"));
    EXPECT_EQ(comp->getOwner(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"add", "enter", "exit", "enter", "exit", "remove"}));
}

}  // namespace
