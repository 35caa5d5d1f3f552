// Actions on the virtual clock: frame-exact timing of intervals and
// composites, tags, stopping, pausing, easing end points and additive moves.
#include <functional>
#include <string>
#include <vector>

#include "engine_fixture.h"

using namespace eng;
using enginetest::EngineTest;

namespace {

using ActionsTest = EngineTest;

// A step is 1/60 s, so 0.15 s is nine steps of (10, 5) each. Nine rounded frame times may add up
// to slightly less than 0.15; the move must still end on the ninth frame and not need a tenth.
TEST_F(ActionsTest, MoveOfFifteenHundredthsReachesItsTargetOnTheNinthFrame) {
    auto node = addNode();
    node->runAction(MoveTo::create(0.15f, Vec2(90, 45)));
    for (int frame = 1; frame <= 8; ++frame) {
        step();
        EXPECT_LT(node->getPositionX(), 90.f) << "frame " << frame;
        EXPECT_EQ(node->getNumberOfRunningActions(), 1u) << "frame " << frame;
    }
    EXPECT_NEAR(node->getPositionX(), 80.f, 1e-3f);  // 8 of 9 steps
    step();
    // Compared exactly, unlike the place on the way: the last step has to land on the target
    // itself.
    EXPECT_EQ(node->getPosition(), Vec2(90, 45));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, SequenceOfDelaySpawnAndRemoveSelfDetachesTheNodeOnTheExpectedFrame) {
    auto node = addNode();
    // The spawn lasts as long as its longer branch, so the whole takes 6 + 12 frames. RemoveSelf
    // has no duration and acts on frame 18, the same frame on which the scale reaches 2.
    node->runAction(Sequence::create(DelayTime::create(0.1f),
                                     Spawn::create(ScaleTo::create(0.2f, 2.0f), RotateBy::create(0.1f, 90.f)),
                                     RemoveSelf::create()));
    step(6);  // the delay is over, nothing changed yet
    EXPECT_FLOAT_EQ(node->getScale(), 1.0f);
    EXPECT_FLOAT_EQ(node->getRotation(), 0.0f);
    step(6);  // the rotation ends with the 12th frame, the scale goes on
    EXPECT_FLOAT_EQ(node->getRotation(), 90.0f);
    EXPECT_NEAR(node->getScale(), 1.5f, 1e-3f);
    step(5);
    EXPECT_EQ(node->getParent(), scene.get()) << "still attached on frame 17";
    // The node's own reference in this test keeps it alive after the scene lets it go, so its end
    // state can still be read.
    step();
    EXPECT_EQ(node->getParent(), nullptr) << "removed on frame 18";
    EXPECT_FLOAT_EQ(node->getScale(), 2.0f);
    EXPECT_FALSE(node->isRunning());
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, RepeatOfThreeBlinksThenCallBackFiresOnceAtTheEnd) {
    auto node = addNode();
    node->setOpacity(0);
    int calls = 0;
    // One blink is 0.1 + 0.2 + 0.1 + 0.2 = 0.6 s, or 36 frames, and three make 108. The fade in
    // ends on frame 6 of a blink and the fade out on frame 24.
    auto blink = Sequence::create(FadeIn::create(0.1f), DelayTime::create(0.2f), FadeOut::create(0.1f),
                                  DelayTime::create(0.2f));
    node->runAction(Sequence::create(Repeat::create(blink, 3), CallFunc::create([&] { ++calls; })));
    step(6);
    EXPECT_EQ(node->getOpacity(), 255);
    step(18);
    EXPECT_EQ(node->getOpacity(), 0);
    step(54);  // frame 78: the third blink has faded in
    EXPECT_EQ(node->getOpacity(), 255);
    step(107 - 78);
    EXPECT_EQ(calls, 0) << "frame 107";
    step();
    EXPECT_EQ(calls, 1) << "frame 108 = 1.8 s";
    // Two more seconds show that the finished sequence does not call again.
    step(120);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, CallBacksInsideCompositesFireOnTheFrameTheirTimeIsReached) {
    struct Case {
        const char* name;
        std::function<RefPtr<Action>(std::function<void()>)> make;
        // Frame numbers are counted from the moment the action is run, with the first step as 1,
        // and list every expected call in order, so a call that is missing, late or doubled fails
        // the comparison.
        std::vector<uint64_t> frames;  // within the first 20
    };
    auto call = [](std::function<void()> f) { return CallFunc::create(std::move(f)); };
    const std::vector<Case> cases = {
        {"delay then call",
         [&](auto f) { return RefPtr<Action>(Sequence::create(DelayTime::create(0.1f), call(f))); },
         {6}},
        {"instant only", [&](auto f) { return RefPtr<Action>(Sequence::create(call(f))); }, {1}},
        {"nested sequences",
         [&](auto f) {
             // The inner sequences join without a gap: 3 + 3 frames. A frame lost at the seam
             // would give 7.
             return RefPtr<Action>(Sequence::create(Sequence::create(DelayTime::create(0.05f)),
                                                    Sequence::create(DelayTime::create(0.05f), call(f))));
         },
         {6}},
        {"spawn of a short branch",
         [&](auto f) {
             // The call comes at the end of its own branch on frame 3 and does not wait for the 12
             // frames of the spawn.
             return RefPtr<Action>(
                 Spawn::create(DelayTime::create(0.2f), Sequence::create(DelayTime::create(0.05f), call(f))));
         },
         {3}},
        {"repeat three times",
         [&](auto f) {
             // Every round has to fire its own call, the last one included, although the whole
             // action ends on that same frame 9.
             return RefPtr<Action>(Repeat::create(Sequence::create(DelayTime::create(0.05f), call(f)), 3));
         },
         {3, 6, 9}},
        {"repeat forever",
         [&](auto f) {
             // Twenty frames hold three full rounds of six; the fourth call would come on frame
             // 24.
             return RefPtr<Action>(RepeatForever::create(Sequence::create(DelayTime::create(0.1f), call(f))));
         },
         {6, 12, 18}},
        {"eased sequence",
         [&](auto f) {
             // The curve is already past 0.95 at half time, but the call stands at the very end of
             // the sequence and so waits for frame 6.
             return RefPtr<Action>(
                 EaseExponentialOut::create(Sequence::create(MoveBy::create(0.1f, Vec2(1, 0)), call(f))));
         },
         {6}},
    };
    for (const auto& c : cases) {
        auto node = addNode();
        std::vector<uint64_t> fired;
        // The start is taken before runAction. The instant case expects 1, so the frame counter
        // has already moved on when actions are run within a step.
        uint64_t start = director->getTotalFrames();
        node->runAction(c.make([&] { fired.push_back(director->getTotalFrames() - start); }));
        step(20);
        EXPECT_EQ(fired, c.frames) << c.name;
        // Needed above all for the repeat-forever case: its call-back holds references to this
        // round's fired and start, which are gone once the loop body ends.
        node->removeFromParent();
    }
}

TEST_F(ActionsTest, StopAllBeforeTheEndCancelsTheCallBack) {
    auto node = addNode();
    int calls = 0;
    node->runAction(Sequence::create(MoveBy::create(1.0f, Vec2(100, 0)), CallFunc::create([&] { ++calls; })));
    step(30);
    node->stopAllActions();
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    // Read after the stop and compared exactly later, so even a small move in the following 120
    // frames would fail.
    float x = node->getPositionX();
    step(120);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(node->getPositionX(), x);
}

TEST_F(ActionsTest, StopAllFromInsideACallBackCancelsTheRestOfTheSameSequence) {
    auto node = addNode();
    std::vector<std::string> log;
    // Both call-backs are instants and would run in the same frame. The stop therefore arrives
    // while the sequence is being updated, and the sequence has to notice it before going on to
    // its next step.
    node->runAction(Sequence::create(CallFunc::create([&] {
                                         log.push_back("first");
                                         node->stopAllActions();
                                     }),
                                     CallFunc::create([&] { log.push_back("second"); })));
    step(3);
    EXPECT_EQ(log, std::vector<std::string>{"first"});
}

TEST_F(ActionsTest, ActionIsFoundByTagWhileItRunsAndNotAfter) {
    auto node = addNode();
    auto move = MoveBy::create(0.1f, Vec2(10, 0));
    move->setTag(7);
    node->runAction(move);
    EXPECT_EQ(node->getActionByTag(7), move.get());
    // The move lasts six frames: after five it is still found, and the sixth both finishes it and
    // takes it off the node.
    step(5);
    EXPECT_EQ(node->getActionByTag(7), move.get());
    step();
    EXPECT_EQ(node->getActionByTag(7), nullptr);
    EXPECT_EQ(node->getActionByTag(8), nullptr);
}

TEST_F(ActionsTest, StopByTagStopsOnlyTheTaggedAction) {
    auto node = addNode();
    // 60 units and 60 degrees in 60 frames give one of each a frame, so after the stop at frame 30
    // the place stays at 30 while the turn goes on to 60.
    auto a = MoveBy::create(1.0f, Vec2(60, 0));
    a->setTag(21);
    auto b = RotateBy::create(1.0f, 60.f);
    b->setTag(22);
    node->runAction(a);
    node->runAction(b);
    step(30);
    node->stopActionByTag(21);
    EXPECT_EQ(node->getActionByTag(21), nullptr);
    EXPECT_EQ(node->getActionByTag(22), b.get());
    step(30);
    EXPECT_NEAR(node->getPositionX(), 30.f, 1e-3f);
    EXPECT_FLOAT_EQ(node->getRotation(), 60.f);
}

TEST_F(ActionsTest, ActionRunFromAnotherActionsCallBackStartsInTheNextFrame) {
    auto node = addNode();
    auto other = addNode();
    // The new move lasts two frames. Had it been advanced in the frame that added it, other would
    // stand at 10 after the first step; instead it waits a frame and gets its full time.
    node->runAction(CallFunc::create([&] { other->runAction(MoveBy::create(2.0f / 60.0f, Vec2(20, 0))); }));
    step();
    EXPECT_EQ(other->getPositionX(), 0.f) << "added during this frame's actions";
    step();
    EXPECT_NEAR(other->getPositionX(), 10.f, 1e-3f);
    step();
    EXPECT_FLOAT_EQ(other->getPositionX(), 20.f);
}

TEST_F(ActionsTest, MovesAddTheirIncrementsSoADragDuringAMoveIsKept) {
    auto node = addNode();
    node->runAction(MoveBy::create(0.1f, Vec2(60, 0)));
    step(3);
    // The move adds 10 a frame. It stands at 30 when the drag adds (5, 40), and three more frames
    // bring it to 65. A move that worked out its place from the start point would jump back and
    // end at (60, 0).
    node->setPosition(node->getPosition() + Vec2(5, 40));  // the finger drags it
    step(3);
    EXPECT_TRUE(node->getPosition().fuzzyEquals(Vec2(65, 40), 1e-3f));
}

TEST_F(ActionsTest, ActionsOnANodeOutsideTheRunningSceneWaitUntilItEnters) {
    auto node = Node::create();
    node->runAction(MoveBy::create(0.1f, Vec2(60, 0)));
    step(10);
    // resume alone must not start the actions; the node also has to be in the running scene.
    node->resume();  // not in the running scene: still held
    step(10);
    EXPECT_EQ(node->getPositionX(), 0.f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    scene->addChild(node);
    // The 20 frames of waiting do not count as elapsed time: the move still needs all of its six
    // frames after the node enters.
    step(6);
    EXPECT_FLOAT_EQ(node->getPositionX(), 60.f);
}

TEST_F(ActionsTest, PausedNodeHoldsItsActionsAndNewOnesUntilResumed) {
    auto node = addNode();
    node->runAction(MoveBy::create(0.1f, Vec2(60, 0)));
    step(3);
    node->pause();
    // Added while the node is paused, so it has to wait as well. After resume the move has three
    // frames left and the turn all six, which is why six are stepped below.
    node->runAction(RotateBy::create(0.1f, 90.f));
    step(30);
    EXPECT_NEAR(node->getPositionX(), 30.f, 1e-3f);
    EXPECT_EQ(node->getRotation(), 0.f);
    node->resume();
    step(6);
    EXPECT_FLOAT_EQ(node->getPositionX(), 60.f);
    EXPECT_FLOAT_EQ(node->getRotation(), 90.f);
}

TEST_F(ActionsTest, RemovalWithCleanupDropsActionsAndRemovalWithoutKeepsThemForLater) {
    auto dropped = addNode();
    auto kept = addNode();
    dropped->runAction(MoveBy::create(0.1f, Vec2(60, 0)));
    kept->runAction(MoveBy::create(0.1f, Vec2(60, 0)));
    step(3);
    dropped->removeFromParent();
    // Without cleanup the action stays with the node, half done. Only the reference in kept holds
    // the node until it is added again.
    kept->removeFromParentAndCleanup(false);
    EXPECT_EQ(dropped->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(kept->getNumberOfRunningActions(), 1u);
    step(10);
    // Ten frames off the scene have not moved it past the 30 it had reached; the other 30 come in
    // the three frames after it returns.
    EXPECT_NEAR(kept->getPositionX(), 30.f, 1e-3f);
    scene->addChild(kept);
    step(3);
    EXPECT_FLOAT_EQ(kept->getPositionX(), 60.f);
}

TEST_F(ActionsTest, RemoveSelfOfTheLastReferenceDestroysTheNodeSafely) {
    int destroyed = 0;
    struct Probe : Node {
        // A local class cannot use the variables of the function around it, so the counter comes
        // in through a pointer. The destructor follows it unchecked, so it must be set before the
        // node can be destroyed.
        int* count = nullptr;
        ~Probe() override { ++*count; }
    };
    {
        // The block drops this reference, which leaves the scene as the only holder. RemoveSelf on
        // frame 3 then destroys the node from inside its own action.
        auto probe = RefPtr<Probe>::adopt(new Probe());
        probe->count = &destroyed;
        scene->addChild(probe);
        probe->runAction(Sequence::create(DelayTime::create(0.05f), RemoveSelf::create()));
    }
    step(2);
    EXPECT_EQ(destroyed, 0);
    step();
    EXPECT_EQ(destroyed, 1);
    // Further frames run after the destruction, so an action still kept for the dead node would be
    // updated here.
    step(3);
}

TEST_F(ActionsTest, NodeBuiltWhereADestroyedOneLivedStartsWithNoneOfItsActions) {
    RefPtr<Node> old = addNode();
    old->runAction(MoveBy::create(1.0f, Vec2(60, 0)));
    // Both the move and the paused state belong to the old node. A manager that still knew them by
    // address could pass them on to the new one.
    old->pause();
    RefPtr<Node> fresh;
    auto other = addNode();
    other->runAction(CallFunc::create([&] {
        old->removeFromParent();
        old = nullptr;
        // Often at the very same address as the destroyed node.
        fresh = addNode();
        // Added during the first frame, so it runs on frames 2 to 4 and lands exactly on 30. An
        // inherited pause would leave it at 0, and an inherited move would add to it.
        fresh->runAction(MoveBy::create(0.05f, Vec2(30, 0)));
    }));
    step(4);
    EXPECT_EQ(fresh->getNumberOfRunningActions(), 0u);
    EXPECT_FLOAT_EQ(fresh->getPositionX(), 30.f);
}

TEST_F(ActionsTest, StoppingAndRunningAgainBetweenFramesKeepsCountsRight) {
    auto node = addNode();
    for (int i = 0; i < 5; ++i) {
        // Each move is stopped before any frame has run, so none of them may move the node or stay
        // in either count.
        node->runAction(MoveBy::create(0.1f, Vec2(1, 0)));
        node->stopAllActions();
    }
    auto last = RotateBy::create(0.05f, 30.f);
    node->runAction(last);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(director->getActionManager()->getNumberOfRunningActions(), 1u);
    step(3);
    EXPECT_FLOAT_EQ(node->getRotation(), 30.f);
    EXPECT_EQ(node->getPositionX(), 0.f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, OneActionObjectRunsOnOneNodeAtATime) {
    auto a = addNode();
    auto b = addNode();
    auto move = MoveBy::create(0.1f, Vec2(60, 0));
    a->runAction(move);
    // The move is still running on a, so this call has no effect: b gets no action and a keeps its
    // move undisturbed.
    b->runAction(move);
    EXPECT_EQ(b->getNumberOfRunningActions(), 0u);
    step(6);
    EXPECT_FLOAT_EQ(a->getPositionX(), 60.f);
    EXPECT_EQ(b->getPositionX(), 0.f);
    b->runAction(move);  // done, free to run again
    step(6);
    EXPECT_FLOAT_EQ(b->getPositionX(), 60.f);
}

TEST_F(ActionsTest, FadesTintsAndTweensLandOnTheirEndValues) {
    auto node = addNode();
    node->setOpacity(40);
    std::vector<float> tween;
    node->runAction(FadeTo::create(0.1f, 200));
    node->runAction(TintTo::create(0.1f, 10, 20, 30));
    // Calls with 2, 3 and 4 on its three frames. The start value 1 is not reported, because the
    // first call comes after the first frame's progress.
    node->runAction(ActionFloat::create(0.05f, 1.f, 4.f, [&](float v) { tween.push_back(v); }));
    step(3);
    ASSERT_EQ(tween.size(), 3u);
    EXPECT_NEAR(tween[0], 2.f, 1e-4f);
    EXPECT_NEAR(tween[1], 3.f, 1e-4f);
    EXPECT_FLOAT_EQ(tween[2], 4.f);
    // Half way from 40 to 200, after three of the six frames: 40 + 160 / 2.
    EXPECT_EQ(node->getOpacity(), 120);
    step(3);
    EXPECT_EQ(node->getOpacity(), 200);
    EXPECT_EQ(node->getColor(), Color3B(10, 20, 30));
}

TEST_F(ActionsTest, FadeInGoesFromTheCurrentOpacityToOpaqueAndFadeOutToTransparent) {
    auto node = addNode();
    node->setOpacity(100);
    node->runAction(Sequence::create(FadeIn::create(0.05f), FadeOut::create(0.05f)));
    step();
    // The fade starts from 100 and not from 0, so one frame of three adds 155 / 3, to about 151.7.
    // Opacity is a whole number, hence the tolerance of 1.
    EXPECT_NEAR(node->getOpacity(), 100 + 155 / 3.0, 1.0);
    step(2);
    EXPECT_EQ(node->getOpacity(), 255);
    step(3);
    EXPECT_EQ(node->getOpacity(), 0);
}

TEST_F(ActionsTest, ParentFadeCascadesToChildrenWhenEnabled) {
    auto parent = addNode();
    auto child = addNode(parent);
    parent->setCascadeOpacityEnabled(true);
    parent->runAction(FadeTo::create(0.1f, 0));
    step(3);
    // The child's own opacity is left alone; only the displayed one follows the parent. As the
    // child is fully opaque, its displayed value equals the parent's.
    EXPECT_EQ(child->getOpacity(), 255);
    EXPECT_EQ(child->getDisplayedOpacity(), parent->getDisplayedOpacity());
    EXPECT_LT(child->getDisplayedOpacity(), 255);
}

TEST_F(ActionsTest, RepeatForeverKeepsItsRhythmAcrossIterations) {
    auto node = addNode();
    node->runAction(RepeatForever::create(RotateBy::create(0.5f, 90.f)));
    step(30);
    EXPECT_NEAR(node->getRotation(), 90.f, 1e-3f);
    // 105 frames in all are 3.5 rounds of 30, and 3.5 x 90 is 315. The time left over at the end
    // of a round has to be carried into the next; a frame lost at each seam would cost 3 degrees.
    step(75);
    EXPECT_NEAR(node->getRotation(), 315.f, 1e-2f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionsTest, InstantActionsShowHidePlaceAndCallWithTheNode) {
    auto node = addNode();
    Node* seen = nullptr;
    node->runAction(Sequence::create(Hide::create(), Place::create(Vec2(7, 8)),
                                     CallFuncN::create([&](Node* n) { seen = n; })));
    // One step is enough for all three, since instants in a sequence run one after another within
    // the same frame.
    step();
    EXPECT_FALSE(node->isVisible());
    EXPECT_EQ(node->getPosition(), Vec2(7, 8));
    EXPECT_EQ(seen, node.get());
    node->runAction(Show::create());
    step();
    EXPECT_TRUE(node->isVisible());
}

TEST_F(ActionsTest, JumpAndBezierEndAtTheirDestinations) {
    auto jumper = addNode();
    auto flyer = addNode();
    flyer->setPosition(10, 10);
    // Two jumps in 12 frames take six each, so frame 3 is the top of the first one.
    jumper->runAction(JumpBy::create(0.2f, Vec2(40, 0), 30.f, 2));
    // The first point of the config is the destination, the other two shape the curve. The flyer
    // starts at (10, 10), so a destination wrongly taken as relative would end at (110, 60).
    flyer->runAction(BezierTo::create(0.2f, BezierConfig{Vec2(100, 50), Vec2(0, 200), Vec2(100, 200)}));
    step(3);
    EXPECT_GT(jumper->getPositionY(), 0.f);  // in the air
    step(9);
    EXPECT_TRUE(jumper->getPosition().fuzzyEquals(Vec2(40, 0), 1e-3f));
    EXPECT_TRUE(flyer->getPosition().fuzzyEquals(Vec2(100, 50), 1e-3f));
}

TEST_F(ActionsTest, CustomIntervalActionGetsProgressFromZeroToOne) {
    auto node = addNode();
    std::vector<float> ts;
    Node* target = nullptr;
    node->runAction(ActionCustom::create(0.05f, [&](Node* n, float t) {
        target = n;
        ts.push_back(t);
    }));
    // Five frames but three calls, with 1/3, 2/3 and 1: after the end the call-back is not called
    // again.
    step(5);
    ASSERT_EQ(ts.size(), 3u);
    EXPECT_NEAR(ts[0], 1.f / 3.f, 1e-4f);
    EXPECT_FLOAT_EQ(ts[2], 1.f);
    EXPECT_EQ(target, node.get());
}

// ---- easing ----

struct EaseCase {
    const char* name;
    // Wraps the given tween in one kind of easing, with the rate or period fixed by the case, so
    // the test below can treat them all alike.
    std::function<RefPtr<ActionInterval>(ActionInterval*)> wrap;
};

TEST_F(ActionsTest, EveryEasingStartsAtTheStartAndEndsExactlyAtTheEnd) {
    const std::vector<EaseCase> cases = {
        {"backIn", [](ActionInterval* a) { return RefPtr<ActionInterval>(EaseBackIn::create(a)); }},
        {"backOut", [](ActionInterval* a) { return RefPtr<ActionInterval>(EaseBackOut::create(a)); }},
        {"backInOut", [](ActionInterval* a) { return RefPtr<ActionInterval>(EaseBackInOut::create(a)); }},
        {"expIn", [](ActionInterval* a) { return RefPtr<ActionInterval>(EaseExponentialIn::create(a)); }},
        {"expOut", [](ActionInterval* a) { return RefPtr<ActionInterval>(EaseExponentialOut::create(a)); }},
        {"expInOut",
         [](ActionInterval* a) { return RefPtr<ActionInterval>(EaseExponentialInOut::create(a)); }},
        {"sineIn", [](ActionInterval* a) { return RefPtr<ActionInterval>(EaseSineIn::create(a)); }},
        {"sineOut", [](ActionInterval* a) { return RefPtr<ActionInterval>(EaseSineOut::create(a)); }},
        {"sineInOut", [](ActionInterval* a) { return RefPtr<ActionInterval>(EaseSineInOut::create(a)); }},
        {"quarticIn",
         [](ActionInterval* a) { return RefPtr<ActionInterval>(EaseQuarticActionIn::create(a)); }},
        {"quarticOut",
         [](ActionInterval* a) { return RefPtr<ActionInterval>(EaseQuarticActionOut::create(a)); }},
        {"bounceOut", [](ActionInterval* a) { return RefPtr<ActionInterval>(EaseBounceOut::create(a)); }},
        {"bounceIn", [](ActionInterval* a) { return RefPtr<ActionInterval>(EaseBounceIn::create(a)); }},
        {"rateIn", [](ActionInterval* a) { return RefPtr<ActionInterval>(EaseIn::create(a, 3.f)); }},
        {"rateOut", [](ActionInterval* a) { return RefPtr<ActionInterval>(EaseOut::create(a, 3.f)); }},
        {"rateInOut", [](ActionInterval* a) { return RefPtr<ActionInterval>(EaseInOut::create(a, 2.f)); }},
        {"elasticOut",
         [](ActionInterval* a) { return RefPtr<ActionInterval>(EaseElasticOut::create(a, 0.4f)); }},
    };
    for (const auto& c : cases) {
        std::vector<float> values;
        auto tween = ActionFloat::create(0.5f, 0.f, 1.f, [&](float v) { values.push_back(v); });
        auto eased = c.wrap(tween);
        ASSERT_TRUE(eased) << c.name;
        EXPECT_FLOAT_EQ(eased->getDuration(), 0.5f) << c.name;
        // The eased action is driven by hand, without the action manager, so the curve is asked
        // for exactly 0 and 1 and not for whatever the frame times give.
        eased->startWithTarget(scene);
        eased->update(0.f);
        eased->update(1.f);
        ASSERT_EQ(values.size(), 2u) << c.name;
        // The start may be off by a thousandth, but the end has to be exact, or every eased move
        // would stop just beside its target.
        EXPECT_NEAR(values[0], 0.f, 1e-3f) << c.name;
        EXPECT_FLOAT_EQ(values[1], 1.f) << c.name;
    }
}

TEST_F(ActionsTest, EasingCurvesHaveTheirCharacteristicShapes) {
    EXPECT_LT(easing::backIn(0.2f), 0.f);              // pulls back first
    EXPECT_GT(easing::backOut(0.8f), 1.f);             // overshoots, then settles
    // With the usual formula, 2^(-10 x 0.15) x sin(pi / 2) + 1 is about 1.35, half a period of 0.3
    // into the swing.
    EXPECT_GT(easing::elasticOut(0.15f, 0.3f), 1.3f);  // first swing past the end
    EXPECT_LT(easing::exponentialIn(0.5f), 0.05f);
    EXPECT_GT(easing::exponentialOut(0.5f), 0.95f);
    EXPECT_NEAR(easing::sineInOut(0.5f), 0.5f, 1e-5f);
    EXPECT_NEAR(easing::bounceOut(1 / 2.75f), 1.f, 1e-4f);  // first landing
    // 0.5 to the fourth power.
    EXPECT_FLOAT_EQ(easing::quarticIn(0.5f), 0.0625f);
}

TEST_F(ActionsTest, EasedScaleOvershootsAndSettlesOnTheTarget) {
    auto node = addNode();
    node->setScale(0.f);
    node->runAction(EaseBackOut::create(ScaleTo::create(0.4f, 1.0f)));
    float peak = 0;
    // 24 frames are exactly the 0.4 s of the tween, so the last step has to bring the scale back
    // from its peak to exactly 1.
    for (int i = 0; i < 24; ++i) {
        step();
        peak = std::max(peak, node->getScale());
    }
    EXPECT_GT(peak, 1.0f);
    EXPECT_FLOAT_EQ(node->getScale(), 1.0f);
}

TEST_F(ActionsTest, ClonesRunIndependentlyOfTheOriginal) {
    auto a = addNode();
    auto b = addNode();
    int calls = 0;
    auto seq = Sequence::create(MoveBy::create(0.05f, Vec2(30, 0)), CallFunc::create([&] { ++calls; }));
    a->runAction(seq);
    // An object runs on one node at a time, so b needs a clone. It is taken while the original is
    // already on a, and brings the call-back with it: both raise calls.
    b->runAction(seq->clone());
    step(3);
    EXPECT_FLOAT_EQ(a->getPositionX(), 30.f);
    EXPECT_FLOAT_EQ(b->getPositionX(), 30.f);
    EXPECT_EQ(calls, 2);
    // reverse gives a new move of (-30, 0), which takes a back to where it began.
    auto back = MoveBy::create(0.05f, Vec2(30, 0))->reverse();
    a->runAction(back);
    step(3);
    EXPECT_NEAR(a->getPositionX(), 0.f, 1e-4f);
}

}  // namespace
