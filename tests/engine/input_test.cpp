// Touch and keyboard dispatch: scene-graph order (front-most first), claiming
// at began, swallowing, delivery of moved/ended/cancelled to the claimer only,
// listener changes during dispatch, and keys for every listener.
#include <string>
#include <vector>

#include "engine_fixture.h"

using namespace eng;
using enginetest::EngineTest;

namespace {

// Dispatch is immediate: a call on the dispatcher runs the callbacks before it returns, so tests
// compare log right after it without stepping a frame. The nodes are bare ones with no size set
// and are still asked, because the dispatcher leaves any hit test to onTouchBegan. Each test
// builds its nodes under the running scene of EngineTest, attaches listeners to them and reads the
// order of the calls.
class InputTest : public EngineTest {
protected:
    EventDispatcher* dispatcher() { return director->getEventDispatcher(); }

    // A touch listener on node that logs "<name> <phase>" and claims when claim.
    RefPtr<EventListenerTouchOneByOne> listen(Node* node, const std::string& name, bool claim = true,
                                              bool swallow = false) {
        auto l = EventListenerTouchOneByOne::create();
        // Set whether or not the listener claims, so that tests can combine the two freely.
        l->setSwallowTouches(swallow);
        // name and claim are captured by value because the callback outlives this call; log is
        // reached through this and belongs to the fixture.
        l->onTouchBegan = [this, name, claim](Touch*, Event*) {
            log.push_back(name + " began");
            return claim;
        };
        // These three are reached only after onTouchBegan has returned true for the same touch.
        l->onTouchMoved = [this, name](Touch*, Event*) { log.push_back(name + " moved"); };
        l->onTouchEnded = [this, name](Touch*, Event*) { log.push_back(name + " ended"); };
        l->onTouchCancelled = [this, name](Touch*, Event*) { log.push_back(name + " cancelled"); };
        dispatcher()->addEventListenerWithSceneGraphPriority(l, node);
        // Returned for tests that remove the listener or change it later; others drop it and leave
        // it to the dispatcher.
        return l;
    }
    // A whole touch with one id, moving 10 to the right. Afterwards the id is free, so a test may
    // use it again.
    void touch(int id = 0) {
        dispatcher()->touchBegan(id, Vec2(50, 50));
        dispatcher()->touchMoved(id, Vec2(60, 50));
        dispatcher()->touchEnded(id, Vec2(60, 50));
    }
    std::vector<std::string> log;
};

using Log = std::vector<std::string>;

TEST_F(InputTest, OverlappingSiblingsAreAskedFrontMostFirst) {
    auto back = addNode();
    auto front = addNode();  // added later: drawn on top
    // Registered back first, so an order taken from registration would fail here. Neither claims
    // nor swallows, which lets the touch reach both.
    listen(back, "back", false);
    listen(front, "front", false);
    dispatcher()->touchBegan(0, Vec2(1, 1));
    EXPECT_EQ(log, (Log{"front began", "back began"}));
}

TEST_F(InputTest, ReorderingByZChangesWhoIsAskedFirst) {
    auto a = addNode();
    auto b = addNode();
    listen(a, "a", false);
    listen(b, "b", false);
    // a was added first and would be asked last; z 5 against 0 puts it in front.
    a->setLocalZOrder(5);
    dispatcher()->touchBegan(0, Vec2());
    EXPECT_EQ(log, (Log{"a began", "b began"}));
    log.clear();
    b->setLocalZOrder(5);  // equal z: the one set last is in front
    // A new id, because finger 0 was never lifted.
    dispatcher()->touchBegan(1, Vec2());
    EXPECT_EQ(log, (Log{"b began", "a began"}));
}

// The order is the drawing order reversed: below, parent, above, uncle are drawn in that order, so
// uncle is asked first and below last.
TEST_F(InputTest, ChildrenAreInFrontOfTheirParentUnlessTheirZIsNegative) {
    auto parent = addNode();
    auto above = addNode(parent);
    auto below = Node::create();
    parent->addChild(below, -1);
    auto uncle = addNode();  // a later sibling of parent covers the whole family
    listen(parent, "parent", false);
    listen(above, "above", false);
    listen(below, "below", false);
    listen(uncle, "uncle", false);
    dispatcher()->touchBegan(0, Vec2());
    EXPECT_EQ(log, (Log{"uncle began", "above began", "parent began", "below began"}));
}

TEST_F(InputTest, SwallowingClaimerStopsTheRestAndNonSwallowingOneDoesNot) {
    auto back = addNode();
    auto middle = addNode();
    auto front = addNode();
    listen(back, "back");
    // Claims and swallows, so back, which lies behind it, is not even asked. front also claims,
    // but without swallowing it lets the touch go on to middle.
    auto m = listen(middle, "middle", true, true);
    listen(front, "front", true, false);
    // Both claimers get the moved and then the ended, each phase front-most first.
    touch();
    EXPECT_EQ(log, (Log{"front began", "middle began", "front moved", "middle moved", "front ended",
                        "middle ended"}));
    log.clear();
    // The flag is read at dispatch, so changing it on a registered listener counts from the next
    // touch.
    m->setSwallowTouches(false);
    dispatcher()->touchBegan(1, Vec2());
    EXPECT_EQ(log, (Log{"front began", "middle began", "back began"}));
}

TEST_F(InputTest, UnclaimedTouchGetsNoMovedOrEnded) {
    auto node = addNode();
    listen(node, "node", false);
    // Sends all three phases, yet a single line is logged: returning false from began gives up the
    // rest of the touch.
    touch();
    EXPECT_EQ(log, Log{"node began"});
    EXPECT_EQ(dispatcher()->activeTouchCount(), 0u);
}

TEST_F(InputTest, SwallowingWithoutClaimingLetsTheTouchThrough) {
    auto back = addNode();
    auto front = addNode();
    listen(back, "back");
    // Swallowing takes effect together with a claim. This listener refuses the touch, so its
    // swallow flag does not keep it from back.
    listen(front, "front", false, true);
    dispatcher()->touchBegan(0, Vec2());
    EXPECT_EQ(log, (Log{"front began", "back began"}));
}

TEST_F(InputTest, ListenerRemovedByAnEarlierHandlerIsNotAsked) {
    auto back = addNode();
    auto front = addNode();
    auto backListener = listen(back, "back");
    auto l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch*, Event*) {
        log.push_back("front began");
        // front is asked first, so back is still waiting its turn in the same dispatch when it is
        // unregistered. The dispatcher must notice that before calling it.
        dispatcher()->removeEventListener(backListener);
        return false;
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(l, front);
    touch();
    EXPECT_EQ(log, Log{"front began"});
    dispatcher()->removeEventListener(backListener);  // twice: nothing happens
    EXPECT_FALSE(backListener->isRegistered());
}

TEST_F(InputTest, ClaimerRemovedDuringTheTouchGetsNothingMore) {
    auto node = addNode();
    auto l = listen(node, "node");
    dispatcher()->touchBegan(0, Vec2());
    // Removal ends the claim without a farewell: no moved, no ended and no cancelled either.
    dispatcher()->removeEventListener(l);
    dispatcher()->touchMoved(0, Vec2(1, 1));
    dispatcher()->touchEnded(0, Vec2(1, 1));
    EXPECT_EQ(log, Log{"node began"});
}

TEST_F(InputTest, NodeDestroyedByAHandlerDuringDispatchIsSafe) {
    // Added before killer, so it lies behind and its turn comes second, after it has been
    // destroyed.
    RefPtr<Node> victim = addNode();
    listen(victim, "victim");
    auto killer = addNode();
    auto l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch*, Event*) {
        log.push_back("killer began");
        victim->removeFromParent();
        // Removal drops the scene's reference and this line the test's, so the node goes away in
        // the middle of the dispatch, before its listener would be asked.
        victim = nullptr;
        return true;
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(l, killer);
    // killer claims the touch but sets no moved or ended callback; the dispatcher has to pass over
    // unset ones.
    touch();
    EXPECT_EQ(log, (Log{"killer began"}));
}

TEST_F(InputTest, ListenerAddedDuringDispatchWaitsForTheNextTouch) {
    auto back = addNode();
    auto front = addNode();
    auto l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch*, Event*) {
        log.push_back("front began");
        // The size is 1 during the first touch and 2 during the second, so back gets one listener
        // and not two. It is missing from the first touch and asked in the second.
        if (log.size() == 1) listen(back, "back", false);
        return false;
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(l, front);
    dispatcher()->touchBegan(0, Vec2());
    EXPECT_EQ(log, Log{"front began"});
    dispatcher()->touchBegan(1, Vec2());
    EXPECT_EQ(log, (Log{"front began", "front began", "back began"}));
}

TEST_F(InputTest, ListenersOfNodesOutsideTheSceneOrPausedAreNotAsked) {
    auto offstage = Node::create();
    auto paused = addNode();
    listen(offstage, "offstage");
    listen(paused, "paused");
    paused->pause();
    // Neither listener is asked, for two different reasons: offstage has no scene, and paused is
    // in the scene but halted.
    touch();
    EXPECT_TRUE(log.empty());
    scene->addChild(offstage);
    paused->resume();
    dispatcher()->touchBegan(0, Vec2());
    // offstage joined the scene last and so lies in front, although its listener was registered
    // first.
    EXPECT_EQ(log, (Log{"offstage began", "paused began"}));
}

TEST_F(InputTest, RemovingTheNodeWithCleanupRemovesItsListeners) {
    auto node = addNode();
    auto l = listen(node, "node");
    // The test's reference keeps the node alive, but the cleanup unregisters the listener for
    // good: adding the node back does not restore it.
    node->removeFromParent();
    EXPECT_FALSE(l->isRegistered());
    scene->addChild(node);
    touch();
    EXPECT_TRUE(log.empty());
}

TEST_F(InputTest, SystemCancelGoesToTheClaimerInsteadOfEnded) {
    auto node = addNode();
    listen(node, "node");
    dispatcher()->touchBegan(0, Vec2());
    dispatcher()->touchBegan(1, Vec2());
    // One listener claimed two fingers and gets one cancelled for each. Both touches are then
    // forgotten, so the ended below goes nowhere.
    dispatcher()->cancelAllTouches();
    dispatcher()->touchEnded(0, Vec2());
    EXPECT_EQ(log, (Log{"node began", "node began", "node cancelled", "node cancelled"}));
}

TEST_F(InputTest, TouchCarriesItsLocationsAndDelta) {
    auto node = addNode();
    Vec2 start, delta, location;
    auto l = EventListenerTouchOneByOne::create();
    // The claim is needed for the moved callback to run at all.
    l->onTouchBegan = [](Touch*, Event*) { return true; };
    l->onTouchMoved = [&](Touch* t, Event*) {
        start = t->getStartLocation();
        delta = t->getDelta();
        location = t->getLocation();
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(l, node);
    dispatcher()->touchBegan(0, Vec2(10, 20));
    dispatcher()->touchMoved(0, Vec2(15, 18));
    EXPECT_EQ(start, Vec2(10, 20));
    // (15, 18) - (10, 20) = (5, -2).
    EXPECT_EQ(delta, Vec2(5, -2));
    EXPECT_EQ(location, Vec2(15, 18));
}

// ---- keyboard ----

TEST_F(InputTest, EveryKeyboardListenerGetsTheKeyAndTheBackKeyIsSix) {
    // The texts expected below contain the number, so it is pinned down first.
    EXPECT_EQ(static_cast<int>(KeyCode::KEY_BACK), 6);
    EXPECT_NE(KeyCode::KEY_ENTER, KeyCode::KEY_BACK);
    std::vector<std::string> got;
    // Each listener sits on a node of its own, and later nodes lie in front, hence three, two,
    // one. Key callbacks return nothing, so none of them can claim the key or hold it back from
    // the others.
    for (const char* name : {"one", "two", "three"}) {
        auto k = EventListenerKeyboard::create();
        // Copied into the callbacks, which run after the loop is over; got is captured by
        // reference and outlives the key calls.
        std::string n = name;
        k->onKeyPressed = [&got, n](KeyCode c, Event*) {
            got.push_back(n + " down " + std::to_string(int(c)));
        };
        k->onKeyReleased = [&got, n](KeyCode c, Event*) {
            got.push_back(n + " up " + std::to_string(int(c)));
        };
        dispatcher()->addEventListenerWithSceneGraphPriority(k, addNode());
    }
    dispatcher()->keyPressed(KeyCode::KEY_BACK);
    dispatcher()->keyReleased(KeyCode::KEY_BACK);
    EXPECT_EQ(got, (std::vector<std::string>{"three down 6", "two down 6", "one down 6", "three up 6",
                                             "two up 6", "one up 6"}));
}

// The dispatcher remembers which keys are down: three presses in a row count once, and the release
// lets the next press through. That works even though this listener sets no release callback.
TEST_F(InputTest, HeldKeyIsReportedOnceUntilReleased) {
    int downs = 0;
    auto k = EventListenerKeyboard::create();
    k->onKeyPressed = [&](KeyCode, Event*) { ++downs; };
    dispatcher()->addEventListenerWithSceneGraphPriority(k, scene);
    dispatcher()->keyPressed(KeyCode::KEY_ENTER);
    dispatcher()->keyPressed(KeyCode::KEY_ENTER);  // platform auto-repeat
    dispatcher()->keyPressed(KeyCode::KEY_ENTER);
    EXPECT_EQ(downs, 1);
    dispatcher()->keyReleased(KeyCode::KEY_ENTER);
    dispatcher()->keyPressed(KeyCode::KEY_ENTER);
    EXPECT_EQ(downs, 2);
}

TEST_F(InputTest, LetterKeysMapToTheirCodes) {
    EXPECT_EQ(letterKey('a'), KeyCode::KEY_A);
    EXPECT_EQ(letterKey('Z'), KeyCode::KEY_Z);
    // 'c' is two letters after 'a', so its code must be two higher; upper and lower case give the
    // same key, and a character that is no letter gives KEY_NONE.
    EXPECT_EQ(static_cast<int>(letterKey('c')), static_cast<int>(KeyCode::KEY_A) + 2);
    EXPECT_EQ(letterKey('%'), KeyCode::KEY_NONE);
}

}  // namespace
