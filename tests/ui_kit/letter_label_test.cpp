// The animated letter label on a bitmap font: creation, the per-letter
// settings and their bounds, the three runners' start times and their
// completion, and every animation's start state, course and end.
#include "ui/AnimatedLetterLabel.h"

#include <cmath>
#include <functional>

#include "engine/actions/action_instant.h"
#include "engine/base/log.h"
#include "engine/base/random.h"
#include "ui_kit_fixture.h"

using namespace eng;
using namespace ui_kit_test;

namespace {

// Glyphs 'A' to 'E', each an 8 x 10 block, 10 apart; the font's size is 10.
std::string writeLetterFont() {
    // Blocks 8 wide start at every tenth pixel: x = 12 gives 12 % 10 = 2, which is inside a block,
    // and x = 18 gives 8, which is in the gap. The five glyphs use the columns up to 47.
    writePNG("letters_page.png", 64, 16, [](int x, int y) {
        return x % 10 < 8 && y < 10 ? Color4B(255, 255, 255, 255) : Color4B(0, 0, 0, 0);
    });
    std::string chars;
    // The x of a glyph follows the pattern of the page: i = 3 gives id 68, the letter 'D', at x =
    // 30. The number of rounds has to equal the chars count in the header below.
    for (int i = 0; i < 5; ++i)
        chars += "char id=" + std::to_string(65 + i) + " x=" + std::to_string(i * 10) +
                 " y=0 width=8 height=10 xoffset=0 yoffset=0 xadvance=10 page=0\n";
    return writeText(
        "letters.fnt",
        "info face=\"letters\" size=10\ncommon lineHeight=12 base=10 scaleW=64 scaleH=16 pages=1\n"
        "page id=0 file=\"letters_page.png\"\nchars count=5\n" +
            chars);
}

// Puts labels on the scene with a known font and collects the log lines, so that refused calls can
// be counted. Times are checked by stepping frames, 60 to the second.
class LetterLabelTest : public UiKitTest {
protected:
    void SetUp() override {
        UiKitTest::SetUp();
        Director::getInstance()->setRenderer(nullptr);
        font = writeLetterFont();
        // The sink holds a pointer to this fixture, so it must not stay installed after the test.
        setLogSink(
            [this](LogPriority, const std::string&, const std::string& line) { logs.push_back(line); });
    }
    void TearDown() override {
        // Taken out first, so that nothing logged during the rest of the teardown is written into
        // this fixture.
        setLogSink(nullptr);
        UiKitTest::TearDown();
    }
    // The returned reference keeps the label alive after an animation has taken it off the scene,
    // which the parent checks rely on. The check inside cannot be a fatal one, because those need
    // a function that returns nothing.
    RefPtr<AnimatedLetterLabel> place(const std::string& text = "ABCDE", float scale = 2) {
        auto label = AnimatedLetterLabel::createWithBMFont(font, text);
        EXPECT_TRUE(label);
        label->setPosition(320, 568);
        label->setScale(scale);
        scene->addChild(label);
        return label;
    }
    // Positions are in the label's own units, so its scale does not enter. Take them before an
    // animation is started, since several move the letters at once.
    static std::vector<Vec2> homes(AnimatedLetterLabel* l) {
        std::vector<Vec2> out;
        for (int i = 0; i < l->numLetters(); ++i) out.push_back(l->getLetter(i)->getPosition());
        return out;
    }
    // The tolerance allows for the rounding that adds up over many small steps; an exact
    // comparison would be too strict.
    static void expectHome(AnimatedLetterLabel* l, const std::vector<Vec2>& home, float eps = 0.05f) {
        for (int i = 0; i < l->numLetters(); ++i)
            EXPECT_TRUE(l->getLetter(i)->getPosition().fuzzyEquals(home[i], eps))
                << "letter " << i << " at " << l->getLetter(i)->getPositionX() << ", "
                << l->getLetter(i)->getPositionY() << " not " << home[i].x << ", " << home[i].y;
    }
    int logsWith(const std::string& part) const {
        int n = 0;
        // A line counts once however often it holds the part, since the comparison adds 0 or 1.
        for (const auto& line : logs) n += line.find(part) != std::string::npos;
        return n;
    }
    std::string font;
    std::vector<std::string> logs;
};

}  // namespace

TEST_F(LetterLabelTest, IsMadeOnABitmapOrATrueTypeFontWhenTheFontExists) {
    // A font that cannot be found gives no label at all; the same is checked for TrueType below.
    EXPECT_FALSE(AnimatedLetterLabel::createWithBMFont(scratchDir() + "missing.fnt", "AB"));
    auto bm = AnimatedLetterLabel::createWithBMFont(font, "ABC", TextHAlignment::RIGHT, 25, Vec2(1, 2));
    ASSERT_TRUE(bm);
    EXPECT_EQ(bm->getLabelType(), Label::LabelType::BMFONT);
    EXPECT_EQ(bm->getBMFontFilePath(), font);
    EXPECT_EQ(bm->getString(), "ABC");
    EXPECT_EQ(bm->getHorizontalAlignment(), TextHAlignment::RIGHT);
    EXPECT_FLOAT_EQ(bm->getMaxLineWidth(), 25);
    // Three glyphs with an advance of 10 are wider than the line width of 25, yet the count stays
    // one per character.
    EXPECT_EQ(bm->numLetters(), 3);
    EXPECT_TRUE(bm->isCascadeOpacityEnabled());

    EXPECT_FALSE(AnimatedLetterLabel::createWithTTF("AB", scratchDir() + "missing.ttf", 20));
    // This factory takes the text before the font, the other way round from the bitmap one above.
    auto ttf = AnimatedLetterLabel::createWithTTF("Hi there", Label::defaultFontPath(), 24, Size(200, 60),
                                                  TextHAlignment::CENTER, TextVAlignment::BOTTOM);
    ASSERT_TRUE(ttf);
    EXPECT_EQ(ttf->getLabelType(), Label::LabelType::TTF);
    EXPECT_FLOAT_EQ(ttf->getTTFConfig().fontSize, 24);
    EXPECT_EQ(ttf->getTTFConfig().outlineSize, 0);
    EXPECT_EQ(ttf->getDimensions(), Size(200, 60));
    EXPECT_EQ(ttf->getVerticalAlignment(), TextVAlignment::BOTTOM);
    EXPECT_EQ(ttf->numLetters(), 8);  // the space is a letter too
}

TEST_F(LetterLabelTest, LetterSettingsChangeOneLetterAndRefuseIndicesOutsideTheText) {
    auto l = place();
    ASSERT_EQ(l->numLetters(), 5);
    l->setCharScale(2, 3);
    l->setCharRotation(4, 45);
    // The value is held within 0 to 255 and its fraction is cut off, not rounded: 300 is stored as
    // 255, -20 as 0 and 127.9 as 127.
    struct Opacity {
        float given;
        int stored;
    } opacities[] = {{300, 255}, {-20, 0}, {127.9f, 127}, {64, 64}};
    for (const Opacity& o : opacities) {
        l->setCharOpacity(1, o.given);
        EXPECT_EQ(l->getLetter(1)->getOpacity(), o.stored) << o.given;
    }
    EXPECT_FLOAT_EQ(l->getLetter(2)->getScale(), 3);
    // A neighbour keeps its scale of 1, so the setting reached one letter and not the whole text.
    EXPECT_FLOAT_EQ(l->getLetter(0)->getScale(), 1);
    EXPECT_FLOAT_EQ(l->getLetter(4)->getRotation(), 45);

    // Emptied so that the first line and the count below belong to the refused calls alone.
    logs.clear();
    // With five letters the valid indices are 0 to 4, so -1 and 5 are the nearest wrong ones on
    // both sides.
    for (int bad : {-1, 5, 99}) {
        l->setCharScale(bad, 9);
        l->setCharOpacity(bad, 9);
        l->setCharRotation(bad, 9);
        l->runActionOnSpriteAtIndex(bad, ScaleTo::create(0.1f, 9));
    }
    // Three bad indices times four calls make 12 lines, one for each refused call.
    EXPECT_EQ(logsWith("out of bounds"), 12);
    EXPECT_EQ(logs.front(), "cpp ##### AnimatedLetterLabel letter index -1 out of bounds");
    // A refused action must not end up on some other letter.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(l->getLetter(i)->getNumberOfRunningActions(), 0u);

    // Read before the shift, as the expected positions are built from these.
    std::vector<Vec2> home = homes(l);
    l->setAllCharsScale(0.5f);
    l->setAllCharsOpacity(10);
    l->setAllCharsRotation(-30);
    l->offsetAllCharsPositionBy(Vec2(3, -4));
    for (int i = 0; i < 5; ++i) {
        Sprite* s = l->getLetter(i);
        EXPECT_FLOAT_EQ(s->getScale(), 0.5f);
        EXPECT_EQ(s->getOpacity(), 10);
        EXPECT_FLOAT_EQ(s->getRotation(), -30);
        // The offset counts in the label's units: the letter moves by exactly (3, -4) although the
        // label is drawn at scale 2.
        EXPECT_EQ(s->getPosition(), home[i] + Vec2(3, -4));
    }
    l->runActionOnSpriteAtIndex(3, MoveBy::create(1, Vec2(5, 0)));
    l->runActionOnAllSprites(RotateBy::create(1, 90));
    // Letter 3 holds its own move and the rotation given to all letters, so the second call adds
    // to the running actions and does not replace them.
    EXPECT_EQ(l->getLetter(3)->getNumberOfRunningActions(), 2u);
    l->stopActionsOnAllSprites();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(l->getLetter(i)->getNumberOfRunningActions(), 0u);
}

// With five letters there are four gaps, so 0.4 s gives 0.1 s or 6 frames between starts: frames
// 6, 12, 18 and 24 after the first letter. Reverse uses the same frames from the other end.
TEST_F(LetterLabelTest, RunnersStartTheLettersOnTheirScheduleAndEndWithTheCompletion) {
    struct Case {
        const char* what;
        int kind;  // 0 all at once, 1 sequential, 2 reverse
        bool remove;
        std::vector<int> startFrame;  // per letter: the frame its instant step runs
    } cases[] = {
        {"all at once", 0, false, {1, 1, 1, 1, 1}},
        {"sequential", 1, false, {1, 6, 12, 18, 24}},
        {"reverse", 2, true, {24, 18, 12, 6, 1}},
        {"sequential, removed", 1, true, {1, 6, 12, 18, 24}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto l = place();
        int completions = 0;
        // A scaling of zero length jumps to 2 in the frame it starts, so a letter's scale tells
        // exactly when its turn came.
        auto grow = ScaleTo::create(0, 2);
        auto completion = CallFunc::create([&completions] { ++completions; });
        if (c.kind == 0) l->runActionOnAllSprites(grow, c.remove, completion);
        if (c.kind == 1) l->runActionOnAllSpritesSequentially(grow, 0.4f, c.remove, completion);
        if (c.kind == 2) l->runActionOnAllSpritesSequentiallyReverse(grow, 0.4f, c.remove, completion);
        // The frame of the last start, 24 for the staggered cases and 1 for all at once. The
        // completion is due by then.
        int last = *std::max_element(c.startFrame.begin(), c.startFrame.end());
        // Checking after each single frame catches a letter that starts too early as well as one
        // that starts too late.
        for (int f = 1; f <= last; ++f) {
            frames(1);
            for (int i = 0; i < 5; ++i)
                EXPECT_FLOAT_EQ(l->getLetter(i)->getScale(), f >= c.startFrame[i] ? 2 : 1)
                    << "letter " << i << " frame " << f;
        }
        EXPECT_EQ(completions, 1);
        // The label leaves the scene just when removal was asked for; the local reference still
        // allows the question.
        EXPECT_EQ(l->getParent() == nullptr, c.remove);
        frames(10);
        // Ten more frames show that the completion is not run a second time.
        EXPECT_EQ(completions, 1);
        if (l->getParent()) l->removeFromParent();
    }

    // One letter: the staggered runners only log.
    auto one = place("A");
    int completions = 0;
    logs.clear();
    one->runActionOnAllSpritesSequentially(ScaleTo::create(0, 2), 1, true,
                                           CallFunc::create([&completions] { ++completions; }));
    one->runActionOnAllSpritesSequentiallyReverse(ScaleTo::create(0, 2), 1, true);
    // The duration was 1 s, or 60 frames, so 90 would be enough for a late step to show.
    frames(90);
    // One line from each of the two runners. The rest of the call is dropped too: no scaling, no
    // completion, and the label is not removed although that was asked for.
    EXPECT_EQ(logsWith("needs at least 2 letters"), 2);
    EXPECT_FLOAT_EQ(one->getLetter(0)->getScale(), 1);
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(one->getParent());
}

TEST_F(LetterLabelTest, EachAnimationStartsFromItsOwnStateAndEndsWithTheLettersHome) {
    // Visible width and height in the label's units at scale 2.
    const float W = 320, H = 568;
    // One row per animation: the state it sets at once, an optional look at it halfway, and the
    // frame by which it is over. The end state is not in the row because it is the same for all.
    struct Case {
        const char* what;
        std::function<void(AnimatedLetterLabel*)> run;
        // Letter i's position right after the call, given its home.
        std::function<Vec2(int, Vec2, AnimatedLetterLabel*)> startAt;
        float startScale, startOpacity;
        // Counted from the call, so it includes the 12 frames run before the halfway check.
        int framesToEnd;
        std::function<void(AnimatedLetterLabel*, const std::vector<Vec2>&)>
            during;  // checked after 12 frames
    };
    // For animations that begin with the letters in place and change something other than the
    // position first.
    auto same = [](int, Vec2 p, AnimatedLetterLabel*) { return p; };
    const Case cases[] = {
        {"typewriter", [](AnimatedLetterLabel* l) { l->animateInTypewriter(0.4f); }, same, 0, 255, 30,
         [](AnimatedLetterLabel* l, const std::vector<Vec2>&) {
             // Letters appear at frames 1, 6, 12, 18 and 24, so at frame 12 the third has just
             // appeared.
             EXPECT_FLOAT_EQ(l->getLetter(2)->getScale(), 1);
             // The fourth is due at frame 18 and is still at scale 0.
             EXPECT_FLOAT_EQ(l->getLetter(3)->getScale(), 0);
         }},
        {"fly in from the left", [](AnimatedLetterLabel* l) { l->animateInFlyInFromLeft(0.4f); },
         [W](int, Vec2 p, AnimatedLetterLabel*) { return p + Vec2(-W, 0); }, 1, 255, 90, nullptr},
        {"fly in from the right", [](AnimatedLetterLabel* l) { l->animateInFlyInFromRight(0.4f); },
         [W](int, Vec2 p, AnimatedLetterLabel*) { return p + Vec2(W, 0); }, 1, 255, 90,
         [W](AnimatedLetterLabel* l, const std::vector<Vec2>& home) {
             // The last letter starts first.
             EXPECT_LT(l->getLetter(4)->getPositionX(), home[4].x + W - 1);
             // The first letter is still waiting a full screen width away, as the start order runs
             // from the end of the text.
             EXPECT_FLOAT_EQ(l->getLetter(0)->getPositionX(), home[0].x + W);
         }},
        {"fly in from the top", [](AnimatedLetterLabel* l) { l->animateInFlyInFromTop(0.4f); },
         [H](int, Vec2 p, AnimatedLetterLabel*) { return p + Vec2(0, H); }, 1, 255, 90, nullptr},
        {"fly in from the bottom", [](AnimatedLetterLabel* l) { l->animateInFlyInFromBottom(0.4f); },
         [H](int, Vec2 p, AnimatedLetterLabel*) { return p + Vec2(0, -H); }, 1, 255, 90, nullptr},
        {"drop from the top", [](AnimatedLetterLabel* l) { l->animateInDropFromTop(0.4f); },
         [H](int, Vec2 p, AnimatedLetterLabel*) { return p + Vec2(0, H); }, 1, 255, 90, nullptr},
        {"swell in", [](AnimatedLetterLabel* l) { l->animateInSwell(0.4f); }, same, 0, 255, 60,
         [](AnimatedLetterLabel* l, const std::vector<Vec2>&) {
             // The letter grows past its normal size to about 1.5 and then comes back, since the
             // end check wants 1.
             EXPECT_NEAR(l->getLetter(0)->getScale(), 1.5f, 0.1f);
         }},
        {"swell", [](AnimatedLetterLabel* l) { l->animateSwell(0.4f); }, same, 1, 255, 60,
         [](AnimatedLetterLabel* l, const std::vector<Vec2>&) {
             // Frame 12 is the top of the first letter's swell, from 1 up to 1.5.
             EXPECT_NEAR(l->getLetter(0)->getScale(), 1.5f, 0.01f);
             // The last letter has not had its turn yet, so the swell runs through the text from
             // the front.
             EXPECT_FLOAT_EQ(l->getLetter(4)->getScale(), 1);
         }},
        {"rainbow", [](AnimatedLetterLabel* l) { l->animateRainbow(0.4f); }, same, 1, 255, 8 * 12 + 24,
         [](AnimatedLetterLabel* l, const std::vector<Vec2>&) {
             // Red is what the first letter has reached after 12 frames. The row runs 8 * 12 + 24
             // = 120 frames, and by then the letters have to be white again.
             EXPECT_EQ(l->getLetter(0)->getColor(), Color3B(255, 0, 0));
         }},
        {"jump", [](AnimatedLetterLabel* l) { l->animateJump(0.4f, 20); }, same, 1, 255, 60,
         [](AnimatedLetterLabel* l, const std::vector<Vec2>& home) {
             // A margin of 5 out of the jump height of 20 proves that the letter is in the air
             // without fixing the curve.
             EXPECT_GT(l->getLetter(0)->getPositionY(), home[0].y + 5);
             EXPECT_FLOAT_EQ(l->getLetter(4)->getPositionY(), home[4].y);
         }},
        {"stretch", [](AnimatedLetterLabel* l) { l->animateStretchElastic(0.2f, 1.0f, 2.0f); }, same, 1, 255,
         72,
         [](AnimatedLetterLabel* l, const std::vector<Vec2>& home) {
             // Doubling the distances about the middle gives this formula: with a width of 48 the
             // quarter is 12, so x = 24 stays at (24 - 12) * 2 = 24 and x = 0 goes to -24. The
             // stretch takes 0.2 s or 12 frames, and the way back 1 s, which makes 72.
             float quarter = l->getContentSize().width / 4;
             for (int i = 0; i < 5; ++i)
                 EXPECT_NEAR(l->getLetter(i)->getPositionX(), (home[i].x - quarter) * 2, 0.05f);
         }},
        {"spin", [](AnimatedLetterLabel* l) { l->animateInSpin(0.5f, 2); },
         [](int, Vec2 p, AnimatedLetterLabel* l) { return Vec2(l->getContentSize().width / 2, p.y); }, 1, 0,
         30, nullptr},
        {"reveal from the left", [](AnimatedLetterLabel* l) { l->animateInRevealFromLeft(0.5f); },
         [](int i, Vec2 p, AnimatedLetterLabel* l) {
             // The first letter stays at home and the others start hidden at its x, each keeping
             // its own height.
             return i == 0 ? p : Vec2(l->getLetter(0)->getPositionX(), p.y);
         },
         1, -1, 30,
         [](AnimatedLetterLabel* l, const std::vector<Vec2>&) {
             // The first letter is raised while the others come out from its place; the end check
             // wants it back at 0.
             EXPECT_EQ(l->getLetter(0)->getLocalZOrder(), 10);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto l = place();
        // Has to come before the run, which moves letters at once.
        std::vector<Vec2> home = homes(l);
        c.run(l);
        for (int i = 0; i < 5; ++i) {
            Sprite* s = l->getLetter(i);
            // No frame has passed since the call, so this is the state set by the call itself and
            // not by a first step.
            EXPECT_TRUE(s->getPosition().fuzzyEquals(c.startAt(i, home[i], l), 1e-3)) << "letter " << i;
            EXPECT_FLOAT_EQ(s->getScale(), c.startScale) << "letter " << i;
            // -1: letter 0 opaque, the others transparent.
            int opacity = c.startOpacity >= 0 ? static_cast<int>(c.startOpacity) : (i == 0 ? 255 : 0);
            EXPECT_EQ(s->getOpacity(), opacity) << "letter " << i;
        }
        frames(12);
        if (c.during) c.during(l, home);
        // The 12 frames already run are taken off, so the total is the number in the row.
        frames(c.framesToEnd - 12);
        // Whatever the start, each letter has to end at home, full size, opaque, white, at order 0
        // and with no action left, so that another animation can follow.
        expectHome(l, home);
        for (int i = 0; i < 5; ++i) {
            Sprite* s = l->getLetter(i);
            EXPECT_NEAR(s->getScale(), 1, 1e-3) << "letter " << i;
            EXPECT_EQ(s->getOpacity(), 255) << "letter " << i;
            EXPECT_EQ(s->getColor(), Color3B(255, 255, 255)) << "letter " << i;
            EXPECT_EQ(s->getLocalZOrder(), 0) << "letter " << i;
            EXPECT_EQ(s->getNumberOfRunningActions(), 0u) << "letter " << i;
        }
        // Taken off so that the next row starts with this label gone from the scene.
        l->removeFromParent();
    }
}

TEST_F(LetterLabelTest, SpinTurnsTheLabelOneWayAndTheLettersTheOther) {
    auto l = place();
    l->animateInSpin(0.5f, 2);
    // Half a second is 30 frames, the full length of the spin.
    frames(30);
    // Two turns are 2 * 360 = 720 degrees. The letters turn by the same amount the other way, so
    // the two rotations cancel out and the text ends upright.
    EXPECT_NEAR(l->getRotation(), 720, 1e-2);
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(l->getLetter(i)->getRotation(), -720, 1e-2);
}

TEST_F(LetterLabelTest, FlyPastCrossesTheScreenAndRemovesTheLabelWhenTheFirstLetterLands) {
    auto l = place();
    std::vector<Vec2> home = homes(l);
    l->flyPastAndRemove();
    // The letters start one screen width to the left, which is 320 units at scale 2.
    EXPECT_FLOAT_EQ(l->getLetter(0)->getPositionX(), home[0].x - 320);
    // Letter 0 starts last, after 0.7 s, and flies 1.9 s: 156 frames in all.
    frames(155);
    EXPECT_TRUE(l->getParent());
    // The last letter has landed one screen width (in its units) right of home.
    EXPECT_NEAR(l->getLetter(4)->getPositionX(), home[4].x + 320 * 1.0f, 0.05f);
    frames(1);
    // The removal is tied to letter 0, the last to land, so that no letter is cut off in flight.
    EXPECT_FALSE(l->getParent());
}

TEST_F(LetterLabelTest, VortexLeavesThreeFadingGhostsAndSettlesEachLetterInItsOwnTime) {
    // A fixed seed makes the random part of the animation run the same way each time.
    setRandomSeed(7);
    auto l = place();
    // Made invisible first, so that the fade-in can be seen further down.
    l->setOpacity(0);
    std::vector<Vec2> home = homes(l);
    // The ghosts are added to the label's parent, so they are counted against the number of
    // children before the call.
    size_t before = scene->getChildrenCount();
    l->animateInVortex(1.0f, 2);
    ASSERT_EQ(scene->getChildrenCount(), before + 3);
    std::vector<AnimatedLetterLabel*> ghosts;
    // Ghosts are animated labels themselves; the pointer comparison leaves out the label they were
    // copied from.
    for (Node* n : scene->getChildren())
        if (auto* g = dynamic_cast<AnimatedLetterLabel*>(n); g && g != l.get()) ghosts.push_back(g);
    ASSERT_EQ(ghosts.size(), 3u);
    std::vector<int> opacities;
    for (auto* g : ghosts) {
        opacities.push_back(g->getOpacity());
        EXPECT_EQ(g->getPosition(), l->getPosition());
        EXPECT_EQ(g->getString(), l->getString());
        // One step lower in the order, so the ghosts are drawn behind the label.
        EXPECT_EQ(g->getLocalZOrder(), l->getLocalZOrder() - 1);
    }
    // Sorted because the order of the ghosts among the children is not part of the check. The
    // values are 100 divided by 3, 2 and 1, in whole numbers.
    std::sort(opacities.begin(), opacities.end());
    EXPECT_EQ(opacities, (std::vector<int>{33, 50, 100}));

    frames(15);  // a quarter of the duration: the label has faded in
    EXPECT_EQ(l->getOpacity(), 255);
    // No letter has settled before the duration; all have 0.9 s after it.
    frames(45 - 2);
    bool allMoving = true;
    // Looks at letters 1 and 3; one of them without an action makes the result false for good.
    for (int i = 1; i < 5; i += 2) allMoving &= l->getLetter(i)->getNumberOfRunningActions() > 0;
    EXPECT_TRUE(allMoving);
    // Frame 58 + 2 + 54 + 1 = 115: the rest of the duration, the 0.9 s after it, and one spare
    // frame.
    frames(2 + 54 + 1);
    expectHome(l, home, 0.1f);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(l->getLetter(i)->getNumberOfRunningActions(), 0u);
    // The ghosts go after three durations (frame 180); the label stays.
    frames(179 - 115);
    EXPECT_EQ(scene->getChildrenCount(), before + 3);
    frames(1);
    EXPECT_EQ(scene->getChildrenCount(), before);
    EXPECT_EQ(l->getParent(), scene.get());

    // Without a bitmap font or a parent there are no trails.
    auto ttf = AnimatedLetterLabel::createWithTTF("ABC", Label::defaultFontPath(), 20);
    scene->addChild(ttf);
    size_t count = scene->getChildrenCount();
    ttf->animateInVortex(1.0f, 2);
    EXPECT_EQ(scene->getChildrenCount(), count);
    auto orphan = AnimatedLetterLabel::createWithBMFont(font, "ABC");
    orphan->animateInVortex(1.0f, 2);
    EXPECT_EQ(scene->getChildrenCount(), count);
}
