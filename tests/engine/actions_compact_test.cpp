// The compact form the action manager runs the engine's own tweens in gives
// the same node, frame by frame and bit for bit, as running the action
// objects; actions holding game code, or one object twice, stay objects; and
// game code run by a node's setter may stop the action or destroy the node.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine_fixture.h"

using namespace eng;
using enginetest::EngineTest;

namespace {

// Everything an action may change on a sprite, as bytes.
struct Look {
    // The members stand in the order in which lookOf fills them by position, so a member added or
    // moved here must be added or moved there too.
    Vec2 position;
    float rotation, scaleX, scaleY;
    uint8_t opacity;
    Color3B color;
    bool visible, flippedX, flippedY;
    bool operator==(const Look& o) const {
        // The floats are compared by their bytes and not with ==, so 0.0 and -0.0 count as
        // different: the compact form has to round the same way as the objects at every step, not
        // just land close.
        return std::memcmp(&position, &o.position, sizeof position) == 0 &&
               std::memcmp(&rotation, &o.rotation, sizeof rotation) == 0 &&
               std::memcmp(&scaleX, &o.scaleX, sizeof scaleX) == 0 &&
               std::memcmp(&scaleY, &o.scaleY, sizeof scaleY) == 0 && opacity == o.opacity &&
               color == o.color && visible == o.visible && flippedX == o.flippedX && flippedY == o.flippedY;
    }
};

Look lookOf(const Sprite* s) {
    return Look{s->getPosition(), s->getRotation(), s->getScaleX(),  s->getScaleY(), s->getOpacity(),
                s->getColor(),    s->isVisible(),   s->isFlippedX(), s->isFlippedY()};
}

std::ostream& operator<<(std::ostream& os, const Look& l) {
    // Opacity and the colour channels are bytes, which a stream would print as characters, so they
    // are turned into int first.
    return os << "pos " << l.position.x << "," << l.position.y << " rot " << l.rotation << " scale "
              << l.scaleX << "," << l.scaleY << " opacity " << int(l.opacity) << " colour " << int(l.color.r)
              << "," << int(l.color.g) << "," << int(l.color.b) << " visible " << l.visible;
}

class CompactActionsTest : public EngineTest {
protected:
    // The tests here switch the compact form off; it goes back on before the base class tears
    // down, even after a test that failed half way.
    void TearDown() override {
        director->getActionManager()->setCompactForm(true);
        EngineTest::TearDown();
    }
    // Runs the action made by make on a fresh sprite for the frames, with
    // the compact form on or off; the sprite's look after every frame.
    std::vector<Look> run(const std::function<RefPtr<Action>()>& make, int frames, bool compact,
                          size_t* compactCount = nullptr) {
        // The form is set before runAction because an action takes its form when it is run: the
        // count read straight after runAction, before any frame, already shows it.
        ActionManager* am = director->getActionManager();
        am->setCompactForm(compact);
        auto s = Sprite::create();
        // Place, turn and colour start away from zero and white, so a form that misread the node's
        // start values would show up in the comparison.
        s->setPosition(100, 200);
        s->setRotation(30);
        s->setColor(Color3B(200, 100, 50));
        scene->addChild(s);
        // make is called anew for each run, so the two runs compared share no action object and no
        // state left over from each other.
        s->runAction(make());
        if (compactCount) *compactCount = am->getNumberOfCompactActions();
        std::vector<Look> looks;
        for (int i = 0; i < frames; ++i) {
            step();
            // The push comes after the eighth step and before that frame's look is taken. Moves
            // that add their increments keep it, so both forms must work from the node's position
            // as it is now. Cases of fewer than eight frames never reach it.
            if (i == 7) s->setPosition(s->getPosition() + Vec2(3, -2));  // a drag during the action
            looks.push_back(lookOf(s));
        }
        // Takes the sprite and its actions away: the compact count covers the whole manager, and
        // the next run expects to find only its own action in it.
        s->removeFromParent();
        return looks;
    }
};

TEST_F(CompactActionsTest, EveryKindOfTweenAndCompositeGivesTheObjectsResultsFrameByFrame) {
    struct Case {
        const char* name;
        std::function<RefPtr<Action>()> make;
        int frames;
    };
    auto move = [] { return MoveBy::create(0.5f, Vec2(40, -10)); };
    const Case cases[] = {
        {"move back and forth for ever",
         [&] {
             // m stands in the sequence once and its reverse is another object; one object used
             // twice would keep the action out of the compact form. There and back takes 60
             // frames, so 150 frames stop in the middle of the third round.
             auto m = move();
             return RepeatForever::create(Sequence::create(m, m->reverse()));
         },
         150},
        {"move to, turn to, scale by, wait, fade out",
         [] {
             // 0.3 + 0.2 + 0.25 + 0.1 + 0.2 s is 1.05 s, or 63 frames at 60 frames a second; the
             // 80 frames also cover the time after the end.
             return Sequence::create(MoveTo::create(0.3f, Vec2(10, 10)), RotateTo::create(0.2f, 300),
                                     ScaleBy::create(0.25f, 1.5f, 0.5f), DelayTime::create(0.1f),
                                     FadeOut::create(0.2f));
         },
         80},
        {"spawn of scale, tint and turn",
         [] {
             return Spawn::create(ScaleTo::create(0.4f, 2.0f), TintTo::create(0.3f, 10, 250, 90),
                                  RotateBy::create(0.1f, -45));
         },
         40},
        {"repeat of a fade down and up",
         [] { return Repeat::create(Sequence::create(FadeTo::create(0.15f, 60), FadeIn::create(0.1f)), 3); },
         60},
        {"easings over a turn and a move, for ever",
         [&] {
             return RepeatForever::create(Sequence::create(
                 EaseSineOut::create(RotateBy::create(0.3f, 90)), EaseBackOut::create(move()),
                 EaseIn::create(ScaleTo::create(0.2f, 0.5f), 2.5f)));
         },
         200},
        {"every easing curve",
         [] {
             ActionList steps;
             // Each easing gets a move of its own, again so that no object appears twice. Fourteen
             // steps of 0.1 s take 84 of the 90 frames.
             auto m = [] { return MoveBy::create(0.1f, Vec2(7, 3)); };
             for (const RefPtr<ActionInterval>& e : std::initializer_list<RefPtr<ActionInterval>>{
                      EaseBackIn::create(m()), EaseBackInOut::create(m()), EaseExponentialIn::create(m()),
                      EaseExponentialOut::create(m()), EaseExponentialInOut::create(m()),
                      EaseSineIn::create(m()), EaseSineInOut::create(m()), EaseQuarticActionIn::create(m()),
                      EaseQuarticActionOut::create(m()), EaseBounceIn::create(m()),
                      EaseBounceOut::create(m()), EaseOut::create(m(), 3), EaseInOut::create(m(), 2),
                      EaseElasticOut::create(m(), 0.4f)})
                 steps.emplace_back(e.get());
             return Sequence::createWithList(steps);
         },
         90},
        {"instants: hide, place, flip, show",
         [] {
             return Sequence::create(DelayTime::create(0.05f), Hide::create(), Place::create(Vec2(5, 6)),
                                     FlipX::create(true), FlipY::create(true), DelayTime::create(0.05f),
                                     Show::create());
         },
         12},
        {"tint by past the ends", [] { return TintBy::create(0.2f, 100, -250, 30); }, 15},
        {"nested sequences and a spawn",
         [&] {
             // The spawn lasts as long as its longer branch: 0.1 + 0.5 s against 4 x 0.05 s. With
             // the 0.6 s before it the whole takes 1.2 s, 72 of the 90 frames.
             return Sequence::create(Sequence::create(move(), ScaleTo::create(0.1f, 3)),
                                     Spawn::create(Sequence::create(DelayTime::create(0.1f), move()),
                                                   Repeat::create(RotateBy::create(0.05f, 10), 4)));
         },
         90},
        {"zero-length steps",
         [] {
             // With no duration, progress cannot be worked out as elapsed time over duration,
             // since that would divide by zero; both forms have to agree on the end values all the
             // same.
             return Sequence::create(MoveBy::create(0, Vec2(1, 1)), DelayTime::create(0),
                                     RotateBy::create(0, 5), FadeTo::create(0, 9));
         },
         3},
        {"repeat-forever of a repeat-forever",
         [] { return RepeatForever::create(RepeatForever::create(RotateBy::create(0.1f, 30))); }, 20},
        {"a lone instant", [] { return FlipX::create(true); }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        size_t compact = 0;
        std::vector<Look> objects = run(c.make, c.frames, false);
        std::vector<Look> compacted = run(c.make, c.frames, true, &compact);
        // Without this check a case that fell back to objects would compare the objects with
        // themselves and pass.
        EXPECT_EQ(compact, 1u) << "runs in compact form";
        ASSERT_EQ(objects.size(), compacted.size());
        // ASSERT_EQ returns from the test body, so the message shows the first frame on which the
        // two forms part, and the remaining cases are not run.
        for (size_t f = 0; f < objects.size(); ++f)
            ASSERT_EQ(compacted[f], objects[f])
                << "frame " << f + 1 << ": " << compacted[f] << " / " << objects[f];
    }
}

TEST_F(CompactActionsTest, ActionsHoldingGameCodeOrOneObjectTwiceRunAsObjects) {
    // Overrides nothing, yet still has to run as an object: a subclass may hold game code, and
    // only the engine's own classes may go into the compact form.
    class MyMove : public MoveBy {};
    auto move = MoveBy::create(0.1f, Vec2(1, 0));
    struct Case {
        const char* name;
        RefPtr<Action> action;
    };
    const Case cases[] = {
        {"a call-back", Sequence::create(DelayTime::create(0.1f), CallFunc::create([] {}))},
        {"a custom tween", ActionCustom::create(0.1f, [](Node*, float) {})},
        {"remove-self", Sequence::create(DelayTime::create(0.1f), RemoveSelf::create())},
        {"a jump", JumpBy::create(0.2f, Vec2(10, 0), 5, 2)},
        {"one move twice", Sequence::create(move, DelayTime::create(0.1f), move)},
        {"a class of the game's", RefPtr<Action>::adopt([] {
             // Built with new and init because the create inherited from MoveBy would make a plain
             // MoveBy; adopt takes over the pointer returned here.
             auto* m = new MyMove();
             m->init(0.1f, Vec2(1, 0));
             return m;
         }())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto node = addNode();
        node->runAction(c.action);
        // The action is accepted, as the node's own count of one shows; only the compact count
        // stays at zero. No frame is run, so the call-back and remove-self never take effect here.
        EXPECT_EQ(director->getActionManager()->getNumberOfCompactActions(), 0u);
        EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
        node->removeFromParent();
    }
}

TEST_F(CompactActionsTest, TheActionObjectKeepsItsTargetTagAndEndState) {
    auto node = addNode();
    RefPtr<ActionInterval> fade = FadeTo::create(0.1f, 0);
    fade->setTag(7);
    // The test keeps its own reference, so the object can still be asked about its state after the
    // run is over.
    node->runAction(fade);
    ASSERT_EQ(director->getActionManager()->getNumberOfCompactActions(), 1u);
    EXPECT_EQ(fade->getTarget(), node.get());
    EXPECT_EQ(node->getActionByTag(7), fade.get());
    EXPECT_FALSE(fade->isDone());
    // 0.1 s is six frames, so the fade finishes and its target is cleared within this call.
    step(6);
    EXPECT_TRUE(fade->isDone());
    EXPECT_EQ(fade->getTarget(), nullptr);
    EXPECT_EQ(node->getOpacity(), 0);
    EXPECT_EQ(node->getActionByTag(7), nullptr);
    // The same object runs again from the node's opacity now.
    node->setOpacity(200);
    node->runAction(fade);
    // Half of the second fade: on the way from 200 to 0 it stands near 100 after three of its six
    // frames.
    step(3);
    EXPECT_LT(node->getOpacity(), 200);
    EXPECT_GT(node->getOpacity(), 0);
}

// A node whose setter runs game code: at a limit it stops its own actions,
// or takes itself off the scene (its last holder) and is destroyed.
class Fence : public Node {
public:
    static RefPtr<Fence> create(bool destroy) {
        auto f = RefPtr<Fence>::adopt(new Fence());
        f->destroy_ = destroy;
        return f;
    }
    // The base class stores the new position first, so a stopped node stays at the place that
    // tripped the limit. With destroy_ set, removeFromParent can delete this object before it
    // returns, so nothing after it may touch a member.
    void setPosition(const Vec2& p) override {
        Node::setPosition(p);
        if (p.x < 50) return;
        if (destroy_)
            removeFromParent();
        else
            stopAllActions();
    }
    // Counts the living objects, so a test can tell a destroyed node from one that was just
    // detached.
    static int alive;
    Fence() { ++alive; }
    ~Fence() override { --alive; }

private:
    bool destroy_ = false;
};
int Fence::alive = 0;

TEST_F(CompactActionsTest, ASetterThatStopsTheActionOrDestroysTheNodeEndsTheRunSafely) {
    for (bool compact : {true, false}) {
        SCOPED_TRACE(compact ? "compact" : "objects");
        director->getActionManager()->setCompactForm(compact);
        // Stopped at the fence: the rest of the sequence does not run.
        auto stopper = Fence::create(false);
        scene->addChild(stopper);
        // 100 units in 60 frames is about 1.67 a frame: the limit of 50 is met on frame 30, or on
        // frame 31 at about 51.7 if rounding leaves frame 30 just short. A move that ran on would
        // pass 53 by frame 32.
        stopper->runAction(Sequence::create(MoveBy::create(1.0f, Vec2(100, 0)), RotateBy::create(0.1f, 90)));
        step(60);
        EXPECT_GE(stopper->getPositionX(), 50.f);
        EXPECT_LT(stopper->getPositionX(), 53.f);
        EXPECT_EQ(stopper->getRotation(), 0.f);
        EXPECT_EQ(stopper->getNumberOfRunningActions(), 0u);
        stopper->removeFromParent();
        // Destroyed at the fence, with more actions of its own after the move.
        {
            // The inner block drops the only reference outside the scene, so removeFromParent in
            // the setter destroys the node while its move is still being updated. At about 3.3
            // units a frame that happens near frame 15 of the 40.
            auto f = Fence::create(true);
            scene->addChild(f);
            f->runAction(RepeatForever::create(
                Sequence::create(MoveBy::create(0.5f, Vec2(100, 0)), ScaleTo::create(0.1f, 2))));
            f->runAction(RepeatForever::create(RotateBy::create(1.0f, 90)));
        }
        // stopper is still held here, so the count is compared with its value before the frames
        // and not with zero.
        const int before = Fence::alive;
        step(40);
        EXPECT_EQ(Fence::alive, before - 1);
        // Covers the second action too: the endless turn has to go together with its node.
        EXPECT_EQ(director->getActionManager()->getNumberOfRunningActions(), 0u);
    }
}

}  // namespace
