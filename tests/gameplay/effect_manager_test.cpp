// The effects layer on the headless clock (one frame = 1/60 s): praise
// pictures, rockets, explosions, the barrage, the bomber, the free-hint flight
// with its touch block, queued callbacks, and the layer's life across scenes.
#include <cmath>
#include <cstdlib>
#include <functional>

#include "effects_fixture.h"

namespace {

using effects_test::EffectsTest;
using eng::Vec2;

// Seeds rand() so that its next number has the wanted value modulo m.
void seedRandFor(int m, int wanted) {
    // Tries seeds 1, 2, 3 and so on until the first number drawn fits. The wanted value must lie
    // in 0 to m - 1, or no seed can match and the loop does not end.
    for (unsigned seed = 1;; ++seed) {
        std::srand(seed);
        if (std::rand() % m == wanted) {
            // The trial draw used up the matching number, so the same seed is set again. Only the
            // next rand() is fixed by this; later draws are whatever follows from the seed.
            std::srand(seed);
            return;
        }
    }
}

// Which side of the line from a to b the point p lies on: > 0 left, < 0 right.
float sideOf(Vec2 a, Vec2 b, Vec2 p) {
    // This is the cross product of b - a and p - a. With a (100, 100), b (500, 900) and p (500,
    // 100) it gives 400 * 0 - 800 * 400 = -320000, so p lies to the right.
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

class EffectManagerTest : public EffectsTest {
protected:
    // A callback that counts its calls.
    std::function<void()> counter(int& calls) {
        // The counter is captured by reference, so it must outlive each effect that may still call
        // back. Tests with a local counter have to let the effects finish, or drop them, before it
        // goes out of scope.
        return [&calls] { ++calls; };
    }
};

// ---- praise ----

TEST_F(EffectManagerTest, PraiseShowsThePictureOfTheClearedRuns) {
    struct Case {
        int level;
        const char* picture;  // null: nothing is shown
    } cases[] = {{-1, nullptr},          {0, nullptr},          {1, nullptr},
                 {2, "txt_good.png"},    {3, "txt_cool.png"},   {4, "txt_excellent.png"},
                 {5, "txt_perfect.png"}, {9, "txt_perfect.png"}};
    // Levels below 2, negative ones included, add no node at all, and from 5 on the top picture is
    // kept. The cases share one layer, so each must leave it empty for the next, which takes child
    // 0 as its praise.
    for (const Case& c : cases) {
        effects->runTextEffect(Vec2(320, 760), c.level, 0);
        if (!c.picture) {
            EXPECT_EQ(effects->getChildrenCount(), 0u) << c.level;
            continue;
        }
        ASSERT_EQ(effects->getChildrenCount(), 1u) << c.level;
        eng::Node* praise = effects->getChildren()[0];
        EXPECT_EQ(pictureOf(praise), c.picture) << c.level;
        EXPECT_EQ(praise->getPosition(), Vec2(320, 760));
        EXPECT_FLOAT_EQ(praise->getScale(), 0.5f);
        EXPECT_EQ(praise->getLocalZOrder(), 0);
        frames(51);  // 0.2 + 0.3 + 0.35 s
        EXPECT_EQ(effects->getChildrenCount(), 0u) << c.level;
    }
}

TEST_F(EffectManagerTest, PraiseGrowsShrinksAndBurstsOutOnTime) {
    effects->runTextEffect(Vec2(320, 760), 3, 0);
    eng::Node* praise = effects->getChildren()[0];
    // The checks sit on the ends of the phases: 12 frames up to 1.3, 18 frames down to 0.8, then
    // 21 frames of growing again. The fade is over by frame 45, six frames before the node is
    // removed.
    frames(12);  // 0.2 s
    EXPECT_FLOAT_EQ(praise->getScale(), 1.3f);
    frames(18);  // 0.5 s
    EXPECT_NEAR(praise->getScale(), 0.8f, 1e-4);
    EXPECT_EQ(praise->getOpacity(), 255);
    frames(15);  // 0.75 s: faded out, still growing
    EXPECT_EQ(praise->getOpacity(), 0);
    EXPECT_GT(praise->getScale(), 2.0f);
    // 12 + 18 + 15 + 5 = 50 frames, one short of 0.85 * 60 = 51, which pins the removal to a
    // single frame.
    frames(5);
    EXPECT_EQ(effects->getChildrenCount(), 1u);
    frames(1);  // 0.85 s
    EXPECT_EQ(effects->getChildrenCount(), 0u);
}

TEST_F(EffectManagerTest, APraiseDelayHoldsTheWholeAnimation) {
    effects->runTextEffect(Vec2(320, 760), 2, 0.5f);
    eng::Node* praise = effects->getChildren()[0];
    // The node is added at once and keeps its starting scale of 0.5 through the 30 frames of
    // delay; its peak then comes 12 frames later, as without a delay.
    frames(30);
    EXPECT_NEAR(praise->getScale(), 0.5f, 1e-4);
    frames(12);
    EXPECT_NEAR(praise->getScale(), 1.3f, 1e-4);
    // 30 + 12 + 38 = 80 frames, and the removal is due at 1.35 * 60 = 81.
    frames(38);
    EXPECT_EQ(effects->getChildrenCount(), 1u);
    frames(1);  // 0.5 + 0.85 s
    EXPECT_EQ(effects->getChildrenCount(), 0u);
}

// ---- attacks ----

TEST_F(EffectManagerTest, AttackCallbacksRunWhenTheAttackLands) {
    const Vec2 from(100, 100);
    // The flight times fit 800 points a second with a floor of 0.7 s: 1600 points take 2 s or 120
    // frames, while 200 points would take 0.25 s and are raised to 0.7 s or 42 frames. Incoming
    // attacks of 2 or 3 lines ignore the distance, and 4 lines return to it.
    struct Case {
        const char* what;
        float distance;
        int lines;
        bool mine;
        int callbackFrame;  // frames after the call; 0: never
    } cases[] = {
        {"own, short flight: 0.7 s at least", 200, 2, true, 42},
        {"own, 1600 points: 2 s", 1600, 1, true, 120},
        {"own, 7 lines", 1600, 7, true, 120},
        {"incoming 1 line follows the flight", 1600, 1, false, 120},
        {"incoming 3 lines: 1 s whatever the flight", 1600, 3, false, 60},
        {"incoming 2 lines, short flight: still 1 s", 200, 2, false, 60},
        {"incoming 4 lines: the flight time of the points", 1600, 4, false, 120},
        {"incoming 6 lines: the bomber's 3 s", 200, 6, false, 180},
        {"no lines", 1600, 0, true, 0},
        {"no lines incoming", 1600, 0, false, 0},
        {"negative lines", 200, -3, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int calls = 0;
        effects->runEffect(from, from + Vec2(0, c.distance), Vec2(320, 904), c.lines, c.mine, counter(calls));
        // Without lines the callback is dropped, not run at once. The 240 frames waited here are
        // longer than the latest callback in the table, at 180.
        if (c.callbackFrame == 0) {
            EXPECT_EQ(effects->getChildrenCount(), 0u);
            frames(240);
            EXPECT_EQ(calls, 0);
            continue;
        }
        // Stopping one frame early and then stepping once proves the exact frame, not just that
        // the call came at some time.
        frames(c.callbackFrame - 1);
        EXPECT_EQ(calls, 0);
        frames(1);
        EXPECT_EQ(calls, 1);
        // Running the effects out also protects the counter, which is local to this turn of the
        // loop and still referenced by the callback.
        frames(300);  // every effect of the attack is over
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(effects->getChildrenCount(), 0u);
    }
}

TEST_F(EffectManagerTest, EachAttackShowsItsPicturesAndNothingElse) {
    // The points lie 400 apart across and 600 up, about 721 points, which at 800 points a second
    // gives the 0.9 s flight expected below.
    const Vec2 from(100, 300), to(500, 900), textPos(320, 904);
    struct Case {
        int lines;
        bool mine;
        const char* praise;  // null: none
        const char* rocket;  // null: no rocket flies from `from`
        bool explosionAtTarget;
    } cases[] = {
        {1, true, nullptr, "rocket_01.png", true},
        {2, true, "txt_good.png", "rocket_02.png", true},
        {3, true, "txt_cool.png", "rocket_03.png", true},
        {4, true, "txt_excellent.png", "rocket_03.png", true},
        {7, true, "txt_perfect.png", "rocket_03.png", true},
        {1, false, nullptr, "rocket_01.png", true},
        {2, false, nullptr, "rocket_02.png", true},
        {3, false, nullptr, "rocket_03.png", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lines << (c.mine ? " own" : " incoming"));
        effects->runEffect(from, to, textPos, c.lines, c.mine, nullptr);
        size_t praises = 0;
        // All four praise pictures are counted, so a wrong picture or a second one fails too, and
        // incoming attacks are shown to bring none.
        for (const char* p : {"txt_good.png", "txt_cool.png", "txt_excellent.png", "txt_perfect.png"})
            praises += countShowing(p);
        EXPECT_EQ(praises, c.praise ? 1u : 0u);
        if (c.praise) {
            EXPECT_EQ(showing(c.praise)[0]->getPosition(), textPos);
        }
        ASSERT_EQ(countShowing(c.rocket), 1u);
        EXPECT_EQ(showing(c.rocket)[0]->getPosition(), from);
        // The explosion waits at the target, showing nothing until the flight
        // time (0.9 s) is over.
        std::vector<eng::Sprite*> blasts;
        // The waiting explosion has no picture yet and cannot be found by name, so it is picked
        // out by its local z order of 1. The cast relies on nodes at that order being sprites.
        for (eng::Node* n : effects->getChildren())
            if (n->getLocalZOrder() == 1) blasts.push_back(static_cast<eng::Sprite*>(n));
        ASSERT_EQ(blasts.size(), 1u);
        EXPECT_EQ(blasts[0]->getPosition(), to);
        EXPECT_EQ(pictureOf(blasts[0]), "");
        // 721 / 800 * 60 is about 54.1 frames. Looking at frames 53 and 56 keeps both checks clear
        // of rounding around the start of the explosion.
        frames(53);
        EXPECT_EQ(pictureOf(blasts[0]), "");
        frames(3);
        EXPECT_EQ(pictureOf(blasts[0]), "eff_bomb_01.png");
        frames(200);
        EXPECT_EQ(effects->getChildrenCount(), 0u);
        EXPECT_EQ(plays("sound/blast.mp3"), 1);
        // The record of sounds adds up over the cases, so it is cleared to let the next one expect
        // a count of 1 again.
        eng::AudioEngine::clearRecord();
    }
}

TEST_F(EffectManagerTest, OwnRocketsCurveToEitherSideAndTurnTowardTheTarget) {
    const Vec2 from(100, 100), to(500, 900);
    // The two curves mirror each other: the rotation that starts one ends the other.
    struct Case {
        int randValue;  // lowest bit of rand() picks the curve
        float startRotation, endRotation;
        bool rightOfLine;
    } cases[] = {{1, 63, 7, true}, {0, 7, 63, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.randValue);
        // The seeding stands directly before the launch because it fixes just one draw, and
        // another rand() in between would use it up.
        seedRandFor(2, c.randValue);
        effects->runIconAction(from, to, 2, 0, 1.0f);
        ASSERT_EQ(effects->getChildrenCount(), 1u);
        eng::Node* rocket = effects->getChildren()[0];
        EXPECT_EQ(pictureOf(rocket), "rocket_02.png");
        EXPECT_EQ(rocket->getPosition(), from);
        EXPECT_FLOAT_EQ(rocket->getScale(), 0.f);
        EXPECT_FLOAT_EQ(rocket->getRotation(), c.startRotation);
        frames(15);  // 0.25 s: grown to its flying size
        EXPECT_FLOAT_EQ(rocket->getScale(), 0.3f);
        frames(30);
        EXPECT_EQ(sideOf(from, to, rocket->getPosition()) < 0, c.rightOfLine);
        // 15 + 30 + 14 = 59 of the 60 frames. With the last step still to come, the position may
        // be off by 15% of the 894 point way, about 134 points, and the rotation by 6 degrees.
        frames(14);  // frame 59: almost there, not yet blasted
        EXPECT_LT(rocket->getPosition().distance(to), 0.15f * from.distance(to));
        EXPECT_NEAR(rocket->getRotation(), c.endRotation, 6.f);
        EXPECT_EQ(plays("sound/blast.mp3"), 0);
        frames(1);  // 1.0 s
        // The sound comes with the rocket's arrival. An explosion run on its own is silent, so an
        // attack that shows both sounds once.
        EXPECT_EQ(plays("sound/blast.mp3"), 1);
        EXPECT_EQ(effects->getChildrenCount(), 0u);
        eng::AudioEngine::clearRecord();
    }
}

TEST_F(EffectManagerTest, AnOwnRocketsDelayHoldsOnlyItsFlight) {
    const Vec2 from(100, 100), to(100, 900);
    effects->runIconAction(from, to, 1, 0.5f, 1.0f);
    eng::Node* rocket = effects->getChildren()[0];
    // The rocket grows to its flying size during the delay, so the delay holds back the movement
    // and not the node's appearance.
    frames(15);
    EXPECT_FLOAT_EQ(rocket->getScale(), 0.3f);
    // 15 + 20 = 35 frames, one before the flight may start at 0.6 * 60 = 36.
    frames(20);  // 0.58 s: the flight waits for 0.5 + 0.1 s
    EXPECT_EQ(rocket->getPosition(), from);
    // 35 + 54 = 89 frames, one short of 1.5 * 60 = 90.
    frames(54);
    EXPECT_EQ(effects->getChildrenCount(), 1u);
    frames(1);  // 0.5 + 1.0 s
    EXPECT_EQ(effects->getChildrenCount(), 0u);
    EXPECT_EQ(plays("sound/blast.mp3"), 1);
}

TEST_F(EffectManagerTest, RocketPicturesFollowTheirIndex) {
    // Own rockets keep the third picture for any higher index tried here, while incoming ones stop
    // after 4. That matches runEffect(), where an incoming attack of 5 lines brings the bomber
    // instead of a rocket.
    struct Case {
        int index;
        const char* own;       // runIconAction
        const char* incoming;  // runAttackMeAction
    } cases[] = {{-1, nullptr, nullptr},
                 {0, nullptr, nullptr},
                 {1, "rocket_01.png", "rocket_01.png"},
                 {2, "rocket_02.png", "rocket_02.png"},
                 {3, "rocket_03.png", "rocket_03.png"},
                 {4, "rocket_03.png", "rocket_03.png"},
                 {5, "rocket_03.png", nullptr},
                 {9, "rocket_03.png", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        effects->runIconAction(Vec2(100, 100), Vec2(500, 900), c.index, 0, 1.0f);
        ASSERT_EQ(effects->getChildrenCount(), c.own ? 1u : 0u);
        if (c.own) {
            EXPECT_EQ(pictureOf(effects->getChildren()[0]), c.own);
        }
        // Clearing the layer by hand saves waiting for the flight and lets the next count speak
        // for the next call alone.
        effects->removeAllChildren();
        effects->runAttackMeAction(Vec2(100, 100), Vec2(500, 900), c.index, 0, 1.0f);
        ASSERT_EQ(effects->getChildrenCount(), c.incoming ? 1u : 0u);
        if (c.incoming) {
            EXPECT_EQ(pictureOf(effects->getChildren()[0]), c.incoming);
        }
        effects->removeAllChildren();
    }
}

TEST_F(EffectManagerTest, IncomingRocketsFadeInAndSwingThroughAFixedArc) {
    const Vec2 from(320, 1000), to(320, 200);
    struct Case {
        int randValue;
        float startRotation, endRotation;
        bool belowMiddle;  // the curve dips below the middle point's height
    } cases[] = {{1, -105, -75, true}, {0, -75, -105, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.randValue);
        seedRandFor(2, c.randValue);
        effects->runAttackMeAction(from, to, 3, 0, 1.0f);
        eng::Node* rocket = effects->getChildren()[0];
        EXPECT_EQ(rocket->getOpacity(), 0);
        EXPECT_FLOAT_EQ(rocket->getScale(), 0.3f);
        EXPECT_FLOAT_EQ(rocket->getRotation(), c.startRotation);
        // For the first 0.1 s the rocket only fades in; its position and rotation hold still until
        // the flight begins.
        frames(6);  // 0.1 s
        EXPECT_EQ(rocket->getOpacity(), 255);
        EXPECT_FLOAT_EQ(rocket->getRotation(), c.startRotation);
        EXPECT_EQ(rocket->getPosition(), from);
        frames(38);
        // Both curves bend 100 points to the right first.
        EXPECT_GT(rocket->getPosition().x, 320.f);
        // 6 + 38 + 7 = 51 frames. The path runs from height 1000 down to 200, so its middle is at
        // 600, and at this same frame one curve is already below 610 while the other is not.
        frames(7);  // frame 51: about half-way along the curve
        EXPECT_EQ(rocket->getPosition().y < 610.f, c.belowMiddle);
        frames(8);  // frame 59
        EXPECT_NEAR(rocket->getRotation(), c.endRotation, 4.f);
        EXPECT_EQ(plays("sound/blast.mp3"), 0);
        frames(1);
        EXPECT_EQ(plays("sound/blast.mp3"), 1);
        EXPECT_EQ(effects->getChildrenCount(), 0u);
        eng::AudioEngine::clearRecord();
    }
}

TEST_F(EffectManagerTest, AnExplosionWaitsPlaysItsFramesAndGoes) {
    // The whole run is 60 frames: 30 of delay, then ten pictures of 3 frames each.
    effects->runExplosionAction(Vec2(200, 300), 0.5f);
    ASSERT_EQ(effects->getChildrenCount(), 1u);
    auto* blast = static_cast<eng::Sprite*>(effects->getChildren()[0]);
    EXPECT_EQ(blast->getLocalZOrder(), 1);
    EXPECT_EQ(blast->getPosition(), Vec2(200, 300));
    frames(29);
    EXPECT_EQ(pictureOf(blast), "");
    frames(2);
    EXPECT_EQ(pictureOf(blast), "eff_bomb_01.png");
    // 29 + 2 + 28 = 59 frames. The tenth picture covers 0.95 s to 1.0 s, so frame 59 falls inside
    // it and frame 60 removes the node.
    frames(28);  // 0.98 s: the last of ten frames of 0.05 s
    EXPECT_EQ(pictureOf(blast), "eff_bomb_10.png");
    frames(1);  // 1.0 s
    EXPECT_EQ(effects->getChildrenCount(), 0u);
    EXPECT_EQ(eng::AudioEngine::recordedPlays().size(), 0u);
}

TEST_F(EffectManagerTest, TheBarrageFliesFourRocketsFromOneSideAndTenExplosionsInTheSquare) {
    const float w = win().width, h = win().height;
    // The square is 400 points on a side and centred across the window: a width of 640, for
    // example, leaves (640 - 400) / 2 = 120 on either side. In height it spans 425 to 825.
    const float margin = (w - 400) / 2;
    // Side 0 comes from below, 1 from the left and 2 from the right. Each rocket starts 50 points
    // outside the window, stops a little way inside, then leaves 50 points beyond the opposite
    // edge.
    struct Case {
        int side;
        Vec2 firstStart, firstStop, firstEnd;
        float rotation;
    } cases[] = {
        {0, Vec2(margin, -50), Vec2(margin, 100), Vec2(margin, h + 50), 0},
        {1, Vec2(-50, 425), Vec2(50, 425), Vec2(w + 50, 425), 90},
        {2, Vec2(w + 50, 425), Vec2(w - 50, 425), Vec2(-50, 425), -90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        // The seed settles the side only, so the places of the explosions are checked against the
        // bounds of the square and not against exact points.
        seedRandFor(3, c.side);
        effects->runUltraEffect(0, 0.5f);
        std::vector<eng::Sprite*> rockets = showing("rocket_03.png");
        ASSERT_EQ(rockets.size(), 4u);
        for (size_t j = 0; j < 4; ++j) {
            // The rockets stand 132 points apart, at 0, 132, 264 and 396, which spreads four of
            // them over the 400 point square.
            Vec2 step = c.side == 0 ? Vec2(132.f * j, 0) : Vec2(0, 132.f * j);
            EXPECT_EQ(rockets[j]->getPosition(), c.firstStart + step) << j;
            EXPECT_FLOAT_EQ(rockets[j]->getRotation(), c.rotation);
            EXPECT_FLOAT_EQ(rockets[j]->getScale(), 0.4f);
        }
        std::vector<eng::Node*> blasts;
        for (eng::Node* n : effects->getChildren())
            if (n->getLocalZOrder() == 1) blasts.push_back(n);
        ASSERT_EQ(blasts.size(), 10u);
        for (eng::Node* b : blasts) {
            EXPECT_GE(b->getPositionX(), margin);
            EXPECT_LE(b->getPositionX(), margin + 400);
            EXPECT_GE(b->getPositionY(), 425.f);
            EXPECT_LE(b->getPositionY(), 825.f);
        }
        frames(24);  // the first rocket has come in
        // (exponential ease-in starts with a step of 2^-10 of its way)
        EXPECT_TRUE(rockets[0]->getPosition().fuzzyEquals(c.firstStop, 1.5f))
            << rockets[0]->getPositionX() << "," << rockets[0]->getPositionY();
        frames(20);  // and is on its way across
        // A positive dot product means the rocket has moved toward its far edge. The one test
        // serves all three directions.
        const Vec2 moved = rockets[0]->getPosition() - c.firstStop;
        const Vec2 across = c.firstEnd - c.firstStop;
        EXPECT_GT(moved.x * across.x + moved.y * across.y, 0.f);
        // 24 + 20 + 24 = 68 frames. Eight more make 76 or 1.27 s, just past the 1.25 s limit, when
        // the ten explosions must have given exactly five sounds.
        frames(24);  // 1.13 s: five blasts have sounded by 1.25 s at the latest
        EXPECT_LE(plays("sound/blast.mp3"), 5);
        frames(8);
        EXPECT_EQ(plays("sound/blast.mp3"), 5);
        frames(30);  // 1.77 s: the last explosion (1.25 + 0.5 s) is over
        EXPECT_EQ(effects->getChildrenCount(), 0u);
        EXPECT_EQ(effects->getNumberOfRunningActions(), 0u);
        eng::AudioEngine::clearRecord();
    }
}

TEST_F(EffectManagerTest, TheBomberCrossesAtTheTargetsHeightAndDropsItsBombMidway) {
    int calls = 0;
    // Only the height of the target matters to the bomber. Its x of 100 plays no part, since the
    // bomb falls from the middle of the window and the big blast is centred there too.
    const Vec2 to(100, 600);
    effects->runEffect(Vec2(500, 300), to, Vec2(320, 904), 5, false, counter(calls));
    ASSERT_EQ(countShowing("booming_plane.png"), 1u);
    eng::Node* plane = showing("booming_plane.png")[0];
    EXPECT_EQ(plane->getPosition(), Vec2(win().width, 600));
    EXPECT_FLOAT_EQ(plane->getScale(), 0.45f);
    frames(89);
    EXPECT_EQ(plays("sound/bomb_drop.mp3"), 0);
    frames(1);  // 1.5 s: over the middle, the bomb goes
    EXPECT_EQ(plane->getPosition(), Vec2(win().width / 2, 600));
    EXPECT_EQ(plays("sound/bomb_drop.mp3"), 1);
    ASSERT_EQ(countShowing("rocket_03.png"), 1u);
    eng::Node* bomb = showing("rocket_03.png")[0];
    EXPECT_EQ(bomb->getLocalZOrder(), -1);
    EXPECT_FLOAT_EQ(bomb->getRotation(), 180.f);
    EXPECT_EQ(bomb->getPosition(), plane->getPosition());
    // The flash and the blast are added together with the bomb but wait for a second: until then
    // the flash is fully transparent.
    std::vector<eng::LayerColor*> flashes = childrenOfType<eng::LayerColor>();
    ASSERT_EQ(flashes.size(), 1u);
    EXPECT_EQ(flashes[0]->getLocalZOrder(), 3);
    EXPECT_EQ(flashes[0]->getOpacity(), 0);
    eng::Node* blast = nullptr;
    // Like the small explosions, the big one is found by its z order, here 2, because it has no
    // picture to search for before it bursts.
    for (eng::Node* n : effects->getChildren())
        if (n->getLocalZOrder() == 2) blast = n;
    ASSERT_NE(blast, nullptr);
    EXPECT_EQ(blast->getPosition(), Vec2(win().width / 2, win().height / 2 + 100));
    EXPECT_FLOAT_EQ(blast->getScale(), 2.f);

    // Counted from the drop at frame 90: the bomb is gone by 145, nothing has sounded at 149, and
    // the blast comes at 150.
    frames(55);  // the bomb lands below the middle and is gone
    EXPECT_EQ(countShowing("rocket_03.png"), 0u);
    frames(4);
    EXPECT_EQ(plays("sound/blast_large.mp3"), 0);
    frames(1);  // 1.0 s after the drop: full flash, big blast
    EXPECT_EQ(plays("sound/blast_large.mp3"), 1);
    EXPECT_EQ(flashes[0]->getOpacity(), 255);
    EXPECT_EQ(pictureOf(blast), "eff_nuclear_01.png");
    frames(30);  // 3.0 s: the plane has left at the left edge, the callback runs
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(countShowing("booming_plane.png"), 0u);
    // This reaches frame 251. The blast started at frame 150 and takes 12 * 0.14 = 1.68 s, or
    // 100.8 frames, so 251 is the first frame on which it is over.
    frames(71);  // the flash (1.9 s) and the blast (12 frames of 0.14 s) are over
    EXPECT_EQ(effects->getChildrenCount(), 0u);
}

// ---- callbacks ----

TEST_F(EffectManagerTest, AQueuedCallbackRunsOnceAndGoesWithTheLayer) {
    int calls = 0;
    // A null callback is accepted and queues no action.
    effects->runCallback(nullptr, 0.1f);
    EXPECT_EQ(effects->getNumberOfRunningActions(), 0u);
    effects->runCallback(counter(calls), 0.5f);
    EXPECT_TRUE(static_cast<bool>(effects->pendingCallback));
    frames(29);
    EXPECT_EQ(calls, 0);
    frames(1);
    EXPECT_EQ(calls, 1);
    frames(60);
    EXPECT_EQ(calls, 1);

    // Leaving the scene graph before the delay drops the call.
    effects->runCallback(counter(calls), 0.5f);
    // The layer is taken out and put straight back, so a delay that had merely paused would run
    // the callback within the 60 frames that follow. The count staying at 1 shows that it was
    // cancelled.
    effects->removeFromParent();
    effects->addToLayer(scene, 4, Vec2::ZERO);
    frames(60);
    EXPECT_EQ(calls, 1);
}

// ---- the free-hint flight ----

class HintEffectTest : public EffectManagerTest {
protected:
    void SetUp() override {
        EffectManagerTest::SetUp();
        // A skip in the base SetUp() returns from that function only, so this one has to stop by
        // itself before it uses the scene.
        if (IsSkipped()) return;
        // A board or HUD below the effects layer, and a popup above it that
        // claims touches in its top part.
        below = eng::Node::create();
        // Orders 2 and 5 put these nodes below and above the effects layer, which the tests here
        // add at 4. Touch listeners tied to nodes are asked from the top down, so the popup comes
        // first and the board last.
        scene->addChild(below, 2);
        auto board = eng::EventListenerTouchOneByOne::create();
        // The comma expression counts the touch and then claims it by returning true.
        board->onTouchBegan = [this](eng::Touch*, eng::Event*) { return ++boardTouches, true; };
        eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(board,
                                                                                                   below);
        above = eng::Node::create();
        scene->addChild(above, 5);
        auto popup = eng::EventListenerTouchOneByOne::create();
        popup->setSwallowTouches(true);
        popup->onTouchBegan = [this](eng::Touch* t, eng::Event*) {
            // A refused touch is not swallowed, so anything below height 1000 travels on to the
            // layers underneath.
            if (t->getLocation().y < 1000) return false;
            return ++popupTouches, true;
        };
        eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(popup,
                                                                                                   above);
    }
    void touchAt(Vec2 p) {
        auto* input = eng::Director::getInstance()->getEventDispatcher();
        input->touchBegan(0, p);
        input->touchEnded(0, p);
    }
    eng::RefPtr<eng::Node> below, above;
    int boardTouches = 0, popupTouches = 0;
};

TEST_F(HintEffectTest, TouchesBelowTheLayerAreSwallowedForTwoSecondsThenTheCallbackRuns) {
    int calls = 0;
    effects->runHintEffect(Vec2(320, 568), Vec2(560, 1060), counter(calls));
    // The popup refuses the first touch, which the block then swallows before the board sees it.
    // The second, at height 1100, is claimed by the popup before the block is asked, so the block
    // stops only what lies beneath the effects layer.
    touchAt(Vec2(320, 400));
    touchAt(Vec2(320, 1100));
    EXPECT_EQ(boardTouches, 0);
    EXPECT_EQ(popupTouches, 1);
    frames(119);
    touchAt(Vec2(320, 400));
    EXPECT_EQ(boardTouches, 0);
    EXPECT_EQ(calls, 0);
    // The callback and the lifting of the block fall on the same frame, 120, so a touch right
    // after the callback reaches the board again.
    frames(1);  // 2.0 s
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(effects->swallowListener, nullptr);
    touchAt(Vec2(320, 400));
    EXPECT_EQ(boardTouches, 1);
    frames(120);
    EXPECT_EQ(calls, 1);
}

TEST_F(HintEffectTest, OtherEffectsLeaveTouchesAlone) {
    // The attacks get real callbacks, so queuing one is shown not to block touches. At frame 30
    // the own rocket is still in flight, its 894 points taking about 1.1 s.
    effects->runEffect(Vec2(100, 100), Vec2(500, 900), Vec2(320, 904), 3, true, [] {});
    effects->runEffect(Vec2(100, 100), Vec2(500, 900), Vec2(320, 904), 6, false, [] {});
    effects->runTextEffect(Vec2(320, 760), 4, 0);
    touchAt(Vec2(320, 400));
    frames(30);
    touchAt(Vec2(320, 400));
    EXPECT_EQ(boardTouches, 2);
}

// The first block covers frames 0 to 60 and the second 30 to 90, while swallowListener can name
// just one of them. If the end of the first removed whatever that pointer names, the second would
// be cut off at 60.
TEST_F(HintEffectTest, OverlappingBlocksEachRemoveTheirOwnListener) {
    effects->swallowTouch(1.0f);
    frames(30);
    effects->swallowTouch(1.0f);
    frames(30);  // the first block is over, the second holds
    touchAt(Vec2(320, 400));
    EXPECT_EQ(boardTouches, 0);
    EXPECT_NE(effects->swallowListener, nullptr);
    frames(30);
    touchAt(Vec2(320, 400));
    EXPECT_EQ(boardTouches, 1);
    EXPECT_EQ(effects->swallowListener, nullptr);
}

TEST_F(HintEffectTest, TheRewardGrowsFliesToTheButtonAndLeavesNothing) {
    const Vec2 from(320, 568), to(560, 1060);
    effects->runHintEffect(from, to, nullptr);
    std::vector<eng::LayerColor*> dims = childrenOfType<eng::LayerColor>();
    ASSERT_EQ(dims.size(), 1u);
    // The negative orders draw the dimming at -2 and the sparkle at -1 behind the icon at 1.
    EXPECT_EQ(dims[0]->getLocalZOrder(), -2);
    EXPECT_EQ(dims[0]->getOpacity(), 0);
    ASSERT_EQ(countShowing("ic_hint.png"), 1u);
    eng::Sprite* icon = showing("ic_hint.png")[0];
    ASSERT_EQ(countShowing("eff_sparter.png"), 1u);
    eng::Sprite* sparkle = showing("eff_sparter.png")[0];
    EXPECT_EQ(icon->getLocalZOrder(), 1);
    EXPECT_EQ(sparkle->getLocalZOrder(), -1);
    EXPECT_EQ(icon->getPosition(), from);
    EXPECT_EQ(sparkle->getPosition(), from);
    EXPECT_FLOAT_EQ(icon->getScale(), 0.f);
    EXPECT_EQ(sparkle->getOpacity(), 0);
    ASSERT_EQ(icon->getChildrenCount(), 1u);
    auto* label = dynamic_cast<eng::Label*>(icon->getChildren()[0]);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "+1");
    // Anchored at its left edge, the label grows to the right from a point 20 beyond the icon's
    // middle. The position is in the icon's own space, whose origin is its lower left corner.
    EXPECT_EQ(label->getAnchorPoint(), Vec2(0, 0.5f));
    EXPECT_EQ(label->getPosition(),
              Vec2(icon->getContentSize().width / 2 + 20, icon->getContentSize().height / 2));

    frames(15);  // 0.25 s
    EXPECT_EQ(dims[0]->getOpacity(), 100);
    frames(15);  // 0.5 s
    EXPECT_FLOAT_EQ(icon->getScale(), 1.f);
    EXPECT_EQ(sparkle->getOpacity(), 255);
    EXPECT_NEAR(sparkle->getRotation(), 90.f, 0.5f);
    EXPECT_EQ(icon->getPosition(), from);
    // 15 + 15 + 60 = 90 frames. The icon has barely left its start, hence the tolerance of one
    // point.
    frames(60);  // 1.5 s: the label is gone again, the move begins
    EXPECT_FLOAT_EQ(label->getScale(), 0.f);
    EXPECT_TRUE(icon->getPosition().fuzzyEquals(from, 1.f));
    frames(29);  // frame 119: nearly at the button, faded out
    // The way is about 547 points long, so one frame before arrival the icon must be within some
    // 27 points of the button. The sparkle never follows it.
    EXPECT_LT(icon->getPosition().distance(to), 0.05f * from.distance(to));
    EXPECT_LT(icon->getOpacity(), 20);
    EXPECT_EQ(sparkle->getPosition(), from);
    frames(1);  // 2.0 s
    EXPECT_EQ(countShowing("ic_hint.png"), 0u);
    EXPECT_EQ(countShowing("eff_sparter.png"), 0u);
    EXPECT_EQ(effects->getChildrenCount(), 1u);  // the dimming fades out last
    frames(15);                                  // 2.25 s
    EXPECT_EQ(effects->getChildrenCount(), 0u);
}

// ---- the layer across scenes ----

TEST_F(EffectManagerTest, AReleasedLayerStaysInItsSceneUntilTheSceneGoes) {
    // This reference keeps the old layer alive for the checks after its scene is gone. Without it,
    // the raw pointer in effects could be left dangling.
    eng::RefPtr<EffectManager> old(effects);
    old->runTextEffect(Vec2(320, 760), 2, 0);
    // Releasing gives up the shared instance but leaves the layer in its parent, so effects
    // already running there can play out while getInstance() starts a new layer.
    EffectManager::releaseInstance();
    EffectManager* fresh = EffectManager::getInstance();
    EXPECT_NE(fresh, old.get());
    EXPECT_EQ(fresh->getChildrenCount(), 0u);
    EXPECT_EQ(old->getParent(), scene.get());
    EXPECT_EQ(old->getChildrenCount(), 1u);
    EXPECT_EQ(EffectManager::getInstance(), fresh);

    // The next scene installs the new layer; the old one goes with its scene.
    eng::RefPtr<eng::Scene> next = eng::Scene::create();
    fresh->addToLayer(next, 4, Vec2::ZERO);
    eng::Director::getInstance()->replaceScene(next);
    // The fixture's own reference has to go as well, otherwise the old scene would outlive the
    // change and keep its child.
    scene.reset();
    frames(32);
    EXPECT_EQ(eng::Director::getInstance()->getRunningScene(), next.get());
    EXPECT_EQ(old->getParent(), nullptr);
    EXPECT_EQ(old->getReferenceCount(), 1);  // only this test still holds it
    EXPECT_EQ(fresh->getParent(), next.get());
}

TEST_F(EffectManagerTest, TheLayerSurvivesASceneChangeAndIsNeverAddedTwice) {
    effects->runTextEffect(Vec2(320, 760), 2, 0);
    int calls = 0;
    effects->runCallback(counter(calls), 0.2f);

    eng::RefPtr<eng::Scene> next = eng::Scene::create();
    eng::Director::getInstance()->replaceScene(next);
    frames(1);  // the fade has begun; the next scene takes the layer over
    EffectManager::getInstance()->addToLayer(next, 4, Vec2::ZERO);
    // The second call finds the layer already in place and must change nothing. The first had to
    // take it out of the old scene, as a node has one parent at a time.
    EffectManager::getInstance()->addToLayer(next, 4, Vec2::ZERO);
    scene.reset();
    frames(40);  // the old scene is gone
    EXPECT_EQ(EffectManager::getInstance(), effects);
    EXPECT_EQ(effects->getParent(), next.get());
    EXPECT_EQ(effects->getLocalZOrder(), 4);
    int layers = 0;
    // Each comparison adds 0 or 1, which counts the children that are effects layers.
    for (eng::Node* child : next->getChildren()) layers += dynamic_cast<EffectManager*>(child) != nullptr;
    EXPECT_EQ(layers, 1);
    // What ran on the old scene ended with the move.
    EXPECT_EQ(effects->getChildrenCount(), 0u);
    // The callback was due after 0.2 s or 12 frames, and 41 have passed, so it was dropped and is
    // not just late.
    EXPECT_EQ(calls, 0);
    // Effects play on in the new scene.
    effects->runExplosionAction(Vec2(100, 100), 0);
    EXPECT_EQ(effects->getChildrenCount(), 1u);
    // Without a delay the ten pictures take 30 frames, and one more allows for the start.
    frames(31);
    EXPECT_EQ(effects->getChildrenCount(), 0u);
}

TEST_F(EffectManagerTest, AnglesPointFromOnePointToTheOther) {
    // Angles are measured clockwise from straight up, as atan2(dx, dy) gives them: (10, 0) is 90
    // and (-10, 0) is -90. The barrage rockets use the same sense, 0 flying up and 90 flying
    // right.
    struct Case {
        Vec2 b;
        float degrees;
    } cases[] = {
        {Vec2(0, 10), 0}, {Vec2(10, 0), 90}, {Vec2(0, -10), 180}, {Vec2(-10, 0), -90}, {Vec2(10, 10), 45}};
    for (const Case& c : cases)
        EXPECT_NEAR(EffectManager::angleFrom2Pos(Vec2::ZERO, c.b), c.degrees, 1e-4) << c.b.x << "," << c.b.y;
}

}  // namespace
