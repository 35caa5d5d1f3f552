// The two-player HUD and the profile it shares with the intro and the result
// screen: bars for given scores, pictures stretched to their box, the layout
// of both boxes, names, counters, rebuilding at a round start, and the
// operations that skip what a screen did not build.
#include <climits>

#include "online/LayerHudMulti.h"
#include "screens_fixture.h"

namespace {

using namespace online_test;

class HudTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        if (IsSkipped()) return;
        hud = LayerHudMulti::create();
        ASSERT_TRUE(hud);
        stage->addChild(hud, 2);
    }
    float bar(bool isThis) const {
        auto* timer = dynamic_cast<eng::ProgressTimer*>(hud->playerNode[isThis ? 0 : 1]->getChildByTag(17));
        return timer ? timer->getPercentage() : -1.f;
    }
    eng::Node* box(bool isThis) const { return hud->getChildByTag(isThis ? 1 : 2); }
    eng::RefPtr<LayerHudMulti> hud;
};

TEST_F(HudTest, EachScoreDrainsTheOtherSidesBar) {
    struct Case {
        int32_t score;
        bool isThis;
        float left, right;
    };
    const Case cases[] = {
        {0, true, 100, 100},     {125, true, 100, 50},       {249, true, 100, 0.4f}, {250, true, 100, 0},
        {400, true, 100, 0},     {60, false, 76, 100},       {250, false, 0, 100},   {-40, true, 100, 100},
        {INT_MAX, true, 100, 0}, {INT_MIN, false, 100, 100},
    };
    for (const Case& c : cases) {
        hud->resetProfile();
        hud->setPlayerScore(c.score, c.isThis);
        EXPECT_NEAR(bar(true), c.left, 1e-3) << "score " << c.score << " isThis " << c.isThis;
        EXPECT_NEAR(bar(false), c.right, 1e-3) << "score " << c.score << " isThis " << c.isThis;
    }
    // A score change sets both bars in turn.
    hud->setPlayerScore(100, true);
    hud->setPlayerScore(0, false);
    EXPECT_NEAR(bar(false), 60, 1e-3);
    EXPECT_NEAR(bar(true), 100, 1e-3);
}

TEST_F(HudTest, PicturesAreStretchedToSeventyPointsWhateverTheirShape) {
    struct Case {
        int w, h;
        float sx, sy;
    };
    for (const Case& c : {Case{96, 96, 70.f / 96, 70.f / 96}, Case{200, 100, 0.35f, 0.7f}}) {
        auto texture = picture(c.w, c.h);
        hud->setPlayerProfileImage(texture.get(), false);
        auto* avatar = dynamic_cast<eng::Sprite*>(box(false)->getChildByTag(10));
        ASSERT_TRUE(avatar);
        EXPECT_EQ(avatar->getTexture(), texture.get());
        EXPECT_NEAR(avatar->getScaleX(), c.sx, 1e-4);
        EXPECT_NEAR(avatar->getScaleY(), c.sy, 1e-4);
    }
    // A missing picture keeps the one shown.
    eng::Texture2D* before = hud->avatar[1]->getTexture();
    hud->setPlayerProfileImage(nullptr, false);
    EXPECT_EQ(hud->avatar[1]->getTexture(), before);
    EXPECT_TRUE(logged("cpp ##### texture = null, cannot set"));
}

TEST_F(HudTest, BoxesSitInTheTopCornersMirroredWithTheVersusIconBetween) {
    const float b = box(false)->getContentSize().width;
    ASSERT_GT(b, 0);
    EXPECT_EQ(box(true)->getPosition(), eng::Vec2(b / 2, win().height - 70));
    EXPECT_EQ(box(false)->getPosition(), eng::Vec2(win().width - b / 2, win().height - 70));
    EXPECT_EQ(hud->getChildByTag(3)->getPosition(), eng::Vec2(win().width / 2, win().height - 80));
    EXPECT_EQ(hud->getPlayerWorldPos(true), eng::Vec2(b / 2 - 93, win().height - 70));
    EXPECT_EQ(hud->getPlayerWorldPos(false), eng::Vec2(win().width - b / 2 + 93, win().height - 70));
    // The right box, its bar and the bar's back are mirrored; the bar empties
    // toward the outer edge on both sides.
    for (bool isThis : {true, false}) {
        const float m = isThis ? 1.f : -1.f;
        auto* timer = hud->hpBar[isThis ? 0 : 1];
        ASSERT_TRUE(timer);
        EXPECT_EQ(timer->getScaleX(), m);
        EXPECT_EQ(timer->getMidpoint(), eng::Vec2(0, 1));
        EXPECT_EQ(timer->getBarChangeRate(), eng::Vec2(1, 0));
        EXPECT_EQ(timer->getPosition(), eng::Vec2(25 * m, -40));
        EXPECT_EQ(hud->avatar[isThis ? 0 : 1]->getPosition(), eng::Vec2(-93 * m, 0));
    }
}

TEST_F(HudTest, NamesCountersAndRoundWinsShowOnTheirSide) {
    hud->setPlayerProfileName("Ann", true);
    hud->setPlayerProfileName("", false);
    hud->setPlayerTotalWinlose(3, 7, true);
    hud->setPlayerTotalWinlose(11, 2, false);
    hud->setPlayerProfileWinlose(1, 2, true);
    hud->setPlayerProfileWinlose(2, 1, false);
    EXPECT_EQ(textAt(box(true), 11), "Ann");
    EXPECT_EQ(textAt(box(false), 11), text("common_player_txt"));
    EXPECT_EQ(hud->totalWinValue[0]->getString(), "3");
    EXPECT_EQ(hud->totalLoseValue[0]->getString(), "7");
    EXPECT_EQ(hud->totalWinValue[1]->getString(), "11");
    EXPECT_EQ(hud->totalLoseValue[1]->getString(), "2");
    EXPECT_EQ(textAt(box(true), 14), "1");
    EXPECT_EQ(textAt(box(false), 14), "2");
    EXPECT_EQ(hud->winTitle[0]->getString(), text("scenemulti_room_win"));
    EXPECT_EQ(hud->loseTitle[1]->getString(), text("scenemulti_room_lose"));
}

TEST_F(HudTest, ARoundStartRebuildsBothBoxesFromScratch) {
    hud->setPlayerScore(200, true);
    hud->setPlayerProfileName("Ann", true);
    hud->setPlayerProfileWinlose(2, 0, true);
    auto face = picture(40, 40);
    hud->setPlayerProfileImage(face.get(), true);
    hud->resetProfile();
    EXPECT_NE(hud->avatar[0]->getTexture(), face.get());
    EXPECT_EQ(bar(false), 100);
    EXPECT_EQ(textAt(box(true), 11), text("common_player_txt"));
    EXPECT_EQ(textAt(box(true), 14), "0");
    EXPECT_EQ(hud->avatar[0]->getScaleX() * hud->avatar[0]->getContentSize().width, 70);
    // One box's worth of children on each side, not two.
    EXPECT_EQ(box(true)->getChildrenCount(), box(false)->getChildrenCount());
    EXPECT_EQ(box(true)->getChildrenCount(), 10u);
}

TEST_F(HudTest, OperationsSkipWhatAScreenDidNotBuild) {
    // The intro builds no lifetime counters and no bars.
    LayerInitPlayers* intro = LayerInitPlayers::getInstance();
    ASSERT_TRUE(intro);
    const std::string before = textAt(intro->playerNode[1], 14);
    intro->setPlayerTotalWinlose(3, 7, false);
    intro->setPlayerScore(100, true);
    EXPECT_EQ(textAt(intro->playerNode[1], 14), before);
    // A profile whose screen made no containers does nothing at all.
    LayerProfile bare;
    bare.resetProfile();
    bare.setPlayerProfileName("x", true);
    bare.setPlayerScore(10, false);
    bare.setPlayerProfileImage(picture(8, 8).get(), true);
    EXPECT_TRUE(logged("cpp ##### sprite not init yet, cannot set"));
    // The large boxes stretch pictures to their 150 x 150.
    intro->setPlayerProfileImage(picture(200, 100).get(), true);
    EXPECT_NEAR(intro->avatar[0]->getScaleX(), 0.75f, 1e-4);
    EXPECT_NEAR(intro->avatar[0]->getScaleY(), 1.5f, 1e-4);
}

}  // namespace
