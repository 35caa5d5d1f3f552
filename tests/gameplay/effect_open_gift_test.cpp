// The gift-opening effect on the headless clock: the box and sparkle, the
// claim-gift sound and the fly-out at 0.8 s, the landing places by slot, the
// done callback at 3.0 s, a second show starting over, and hide.
#include <set>

#include "effects_fixture.h"
#include "gameplay/EffectOpenGift.h"

namespace {

using effects_test::EffectsTest;
using eng::Vec2;

// Every test drives the effect by counting frames at 60 to the second, so 48 frames reach the
// opening at 0.8 s and 180 reach the done callback at 3.0 s. Checks sit one frame before and on
// each of these marks to pin the exact frame.
class EffectOpenGiftTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so this override has to
        // stop by itself before it touches the scene.
        if (IsSkipped()) return;
        popup = eng::Node::create();
        scene->addChild(popup, 5);
        gift = EffectOpenGift::create();
        ASSERT_TRUE(gift);
    }
    void show(std::vector<GiftData> gifts, std::function<void()> done) {
        gift->show(std::move(gifts), popup, Vec2(320, 668), std::move(done));
    }
    // The flying gift pictures, in the order they were added.
    std::vector<eng::Sprite*> items() const {
        std::vector<eng::Sprite*> out;
        for (eng::Node* n : gift->getChildren()) {
            std::string p = pictureOf(n);
            // Sparkle and box are children of the effect too; the picture name is what tells the
            // gifts apart from them.
            if (p == "ic_hint.png" || p == "pak_coin_01.png") out.push_back(static_cast<eng::Sprite*>(n));
        }
        return out;
    }
    // The count runs over the whole test, so a second show in the same test brings it to 2.
    int claims() const { return plays("sound/clam_gift.mp3"); }

    eng::RefPtr<eng::Node> popup;
    eng::RefPtr<EffectOpenGift> gift;
};

TEST_F(EffectOpenGiftTest, HintsGoLeftCoinsGoRightAndDoneComesAtThreeSeconds) {
    int done = 0;
    // Each entry gives type, slot and amount: a hint for slot 0 labelled +2, and a coin for slot 2
    // labelled +200.
    show({{EffectOpenGift::GIFT_HINT, 0, 2}, {EffectOpenGift::GIFT_COIN, 2, 200}}, [&done] { ++done; });
    EXPECT_EQ(gift->getParent(), popup.get());
    EXPECT_EQ(gift->getPosition(), Vec2(320, 668));
    ASSERT_EQ(gift->getChildrenCount(), 2u);
    eng::Node* sparkle = gift->getChildren()[0];
    auto* box = static_cast<eng::Sprite*>(gift->getChildren()[1]);
    EXPECT_EQ(pictureOf(sparkle), "eff_sparter.png");
    EXPECT_EQ(sparkle->getPosition(), Vec2(0, -60));
    EXPECT_EQ(box->getPosition(), Vec2::ZERO);

    frames(1);
    EXPECT_EQ(pictureOf(box), "eff_gift_box_01.png");
    frames(46);  // frame 47
    EXPECT_EQ(claims(), 0);
    EXPECT_EQ(items().size(), 0u);
    // The sparkle turns 90 degrees every 30 frames, so after 47 frames it stands at 141.
    EXPECT_NEAR(sparkle->getRotation(), 90.f * 47 / 30, 0.5f);
    frames(1);  // 0.8 s: the box opens
    EXPECT_EQ(claims(), 1);
    std::vector<eng::Sprite*> flying = items();
    ASSERT_EQ(flying.size(), 2u);
    EXPECT_EQ(pictureOf(flying[0]), "ic_hint.png");
    EXPECT_EQ(pictureOf(flying[1]), "pak_coin_01.png");
    struct Label {
        const char* text;
        float gap;  // label's left edge right of the picture's centre
    } labels[] = {{"+2", 20}, {"+200", 50}};
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(flying[i]->getPosition(), Vec2(0, -40));
        EXPECT_EQ(flying[i]->getOpacity(), 0);
        ASSERT_EQ(flying[i]->getChildrenCount(), 1u);
        auto* label = dynamic_cast<eng::Label*>(flying[i]->getChildren()[0]);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getString(), labels[i].text);
        EXPECT_EQ(label->getAnchorPoint(), Vec2(0, 0.5f));
        const eng::Size size = flying[i]->getContentSize();
        // A child's position counts from its parent's lower left corner, so half the width plus
        // the gap puts the label's left edge that far right of the centre.
        EXPECT_EQ(label->getPosition(), Vec2(size.width / 2 + labels[i].gap, size.height / 2));
    }

    // 48 + 79 = 127 frames.
    frames(79);  // 2.12 s: both have landed whatever their start delays
    EXPECT_TRUE(flying[0]->getPosition().fuzzyEquals(Vec2(-100, 60), 1e-3f));
    EXPECT_TRUE(flying[1]->getPosition().fuzzyEquals(Vec2(100, 60), 1e-3f));
    EXPECT_EQ(flying[0]->getOpacity(), 255);
    EXPECT_EQ(pictureOf(box), "eff_gift_box_08.png");
    frames(52);  // frame 179
    EXPECT_EQ(done, 0);
    frames(1);  // 3.0 s
    EXPECT_EQ(done, 1);
    frames(120);  // the gifts stay where they landed until the effect goes
    EXPECT_EQ(done, 1);
    EXPECT_EQ(claims(), 1);
    EXPECT_EQ(items().size(), 2u);
    EXPECT_TRUE(flying[1]->getPosition().fuzzyEquals(Vec2(100, 60), 1e-3f));
}

TEST_F(EffectOpenGiftTest, EachSlotLandsOnItsPointAndOnlyStartDelaysDiffer) {
    struct Case {
        int slot;
        Vec2 end;
    } cases[] = {
        {0, Vec2(-100, 60)}, {1, Vec2(0, 60)}, {2, Vec2(100, 60)}, {3, Vec2(0, 0)}, {-1, Vec2(0, 0)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        // All eight gifts are alike, so any difference in opacity during the flight can only come
        // from their start delays.
        std::vector<GiftData> gifts(8, GiftData{EffectOpenGift::GIFT_COIN, c.slot, 100});
        show(gifts, nullptr);
        frames(48 + 13);  // 0.22 s after the box opened
        std::set<int> opacities;
        for (eng::Sprite* item : items()) opacities.insert(item->getOpacity());
        EXPECT_GT(opacities.size(), 1u);  // some started later than others
        frames(66);                       // 2.12 s
        // The size is asserted first because the loop below would pass without checking anything
        // on an empty list.
        ASSERT_EQ(items().size(), 8u);
        for (eng::Sprite* item : items()) EXPECT_TRUE(item->getPosition().fuzzyEquals(c.end, 1e-3f));
        // This runs to frame 187, past the 3.0 s mark, where calling an empty std::function would
        // throw.
        frames(60);  // done is empty and skipped
    }
}

TEST_F(EffectOpenGiftTest, AnEmptyPayoutStillOpensTheBoxAndReportsDone) {
    int done = 0;
    show({}, [&done] { ++done; });
    frames(48);
    EXPECT_EQ(claims(), 1);
    EXPECT_EQ(gift->getChildrenCount(), 2u);
    frames(131);
    EXPECT_EQ(done, 0);
    frames(1);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(gift->getChildrenCount(), 2u);
}

TEST_F(EffectOpenGiftTest, AGiftOfAnUnknownTypeShowsNothing) {
    show({{7, 1, 5}, {EffectOpenGift::GIFT_HINT, 1, 1}}, nullptr);
    frames(48);
    // items() knows only the two gift pictures, so the child count is what would reveal a node
    // added for type 7.
    EXPECT_EQ(gift->getChildrenCount(), 3u);  // sparkle, box and the hint
    EXPECT_EQ(items().size(), 1u);
}

TEST_F(EffectOpenGiftTest, ASecondShowStartsOverAndDropsTheFirstDone) {
    int first = 0, second = 0;
    show({{EffectOpenGift::GIFT_HINT, 0, 1}}, [&first] { ++first; });
    // Frame 100 lies after the first box opened and before its done callback, which would fall due
    // 80 frames into the second run.
    frames(100);
    show({{EffectOpenGift::GIFT_COIN, 2, 300}, {EffectOpenGift::GIFT_HINT, 0, 3}}, [&second] { ++second; });
    EXPECT_EQ(gift->getParent(), popup.get());
    EXPECT_EQ(popup->getChildrenCount(), 1u);
    EXPECT_EQ(gift->getChildrenCount(), 2u);  // a new sparkle and box only
    frames(48);
    EXPECT_EQ(items().size(), 2u);
    EXPECT_EQ(claims(), 2);
    frames(131);
    EXPECT_EQ(second, 0);
    frames(1);
    EXPECT_EQ(second, 1);
    // By now 240 frames have passed since the second show, well beyond the point where the first
    // callback was due.
    frames(60);
    EXPECT_EQ(first, 0);
}

TEST_F(EffectOpenGiftTest, HideFadesTheGiftsWithTheEffectAndRemovesIt) {
    int done = 0;
    show({{EffectOpenGift::GIFT_HINT, 0, 1}, {EffectOpenGift::GIFT_COIN, 2, 100}}, [&done] { ++done; });
    frames(80);  // during the flight
    std::vector<eng::Sprite*> flying = items();
    ASSERT_EQ(flying.size(), 2u);
    frames(40);
    EXPECT_EQ(flying[1]->getDisplayedOpacity(), 255);
    gift->hide();
    // The fade lasts 18 frames, so 9 leave the opacity near 127; the wide bounds of 50 and 200
    // don't depend on exact rounding.
    frames(9);  // half-way through the fade
    EXPECT_LT(flying[0]->getDisplayedOpacity(), 200);
    EXPECT_GT(flying[0]->getDisplayedOpacity(), 50);
    // The label is a grandchild of the effect, so the fade has to pass through the gift picture to
    // reach it.
    EXPECT_LT(flying[1]->getChildren()[0]->getDisplayedOpacity(), 200);
    frames(9);  // 0.3 s
    EXPECT_EQ(gift->getParent(), nullptr);
    EXPECT_EQ(popup->getChildrenCount(), 0u);
    // Frame 258 since the show, so a callback that outlived hide would have run.
    frames(120);
    EXPECT_EQ(done, 0);
}

TEST_F(EffectOpenGiftTest, TheOwnersDoneCallbackHidesTheEffect) {
    // As the level-complete popup uses it.
    gift->setCascadeOpacityEnabled(true);
    gift->setTag(123);
    // The callback captures a plain pointer, since a RefPtr held by the effect's own callback
    // would keep the effect alive.
    EffectOpenGift* effect = gift.get();
    show({{EffectOpenGift::GIFT_HINT, 0, 1}}, [effect] { effect->hide(); });
    // From here only the popup keeps the effect alive.
    gift.reset();
    frames(180);
    // The callback has just called hide on frame 180, but the effect stays in the popup until its
    // 18-frame fade ends. Afterwards it is looked up by tag, as the plain pointer may no longer be
    // valid.
    ASSERT_EQ(popup->getChildByTag(123), effect);
    frames(18);
    EXPECT_EQ(popup->getChildByTag(123), nullptr);
}

}  // namespace
