// The versus intro: its callback runs exactly once, 2.5 s after the last
// show, and then the intro is gone; what initData writes and keeps; the
// fades at their times; touches swallowed while it shows.
#include "screens_fixture.h"

namespace {

using namespace online_test;

// The intro is a process-wide instance that the base set-up destroys before each test, so
// getInstance here yields a new one. The base tear-down destroys it again, so the pointer must not
// outlive the test.
class IntroTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        if (IsSkipped()) return;
        intro = LayerInitPlayers::getInstance();
        ASSERT_TRUE(intro);
    }
    LayerInitPlayers* intro = nullptr;
};

TEST_F(IntroTest, CallsBackOnceAtTwoAndAHalfSecondsThenLeaves) {
    int calls = 0;
    intro->show(stage, [&] { ++calls; });
    EXPECT_TRUE(intro->isVisible());
    EXPECT_EQ(intro->getParent(), stage.get());
    EXPECT_EQ(intro->getLocalZOrder(), 100000);
    // At 60 frames a second 2.5 s is 150 frames, so 149 stop one frame short and the next one must
    // fire the callback.
    frames(149);
    EXPECT_EQ(calls, 0);
    frames(1);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(intro->isVisible());
    EXPECT_EQ(intro->getParent(), nullptr);
    // Five more seconds, twice the intro's whole run, would show a callback that repeats.
    frames(300);
    EXPECT_EQ(calls, 1);
}

TEST_F(IntroTest, ASecondShowRestartsOnItsParentAndOnlyTheLastCallbackRuns) {
    int first = 0, second = 0;
    intro->show(stage, [&] { ++first; });
    frames(60);
    auto other = eng::Layer::create();
    stage->addChild(other);
    intro->show(other, [&] { ++second; });
    EXPECT_EQ(intro->getParent(), other.get());
    // The countdown starts again with the second show. These frames end at frame 209 counted from
    // the first show, well past frame 150 where the first callback was due, so its counter staying
    // at zero proves it was dropped.
    frames(149);
    EXPECT_EQ(second, 0);
    frames(1);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(first, 0);
}

TEST_F(IntroTest, AParentTornDownTakesThePendingCallbackWithIt) {
    int calls = 0;
    auto next = eng::Scene::create();
    intro->show(stage, [&] { ++calls; });
    frames(30);
    // The fixture's stage still holds a reference to the old scene, so the replacement itself has
    // to cancel the callback, not the scene's destruction. The 200 frames that follow pass the
    // time it was due.
    eng::Director::getInstance()->replaceScene(next);
    frames(200);
    EXPECT_EQ(calls, 0);
    // Shown again later, it runs its new callback at its time.
    int later = 0;
    intro->show(next, [&] { ++later; });
    frames(150);
    EXPECT_EQ(later, 1);
    EXPECT_EQ(calls, 0);
}

TEST_F(IntroTest, InitDataFillsBothBoxesAndEmptyOrMissingValuesKeepWhatIsShown) {
    eng::Node* left = intro->getChildByTag(1);
    eng::Node* right = intro->getChildByTag(2);
    // The numbers come as wins left, wins right, losses left, losses right. So 12, 3, 7, 9 puts 12
    // and 7 in the left box and 3 and 9 in the right one.
    intro->initData("Ann", "", nullptr, nullptr, 12, 3, 7, 9);
    EXPECT_EQ(textAt(left, 11), "Ann");
    // With no earlier opponent to keep, an empty name falls back to the localized common player
    // text.
    EXPECT_EQ(textAt(right, 11), text("common_player_txt"));
    EXPECT_EQ(textAt(left, 14), "12");
    EXPECT_EQ(textAt(left, 15), "7");
    EXPECT_EQ(textAt(right, 14), "3");
    EXPECT_EQ(textAt(right, 15), "9");
    EXPECT_TRUE(logged("cpp ##### player name null"));
    EXPECT_TRUE(logged("cpp ##### player texture 1 nulll"));
    EXPECT_TRUE(logged("cpp ##### player texture 2 nulll"));

    auto face = picture(60, 60);
    intro->initData("Ann", "Bob", nullptr, face.get(), 0, 0, 0, 0);
    // A later round without a name keeps the last opponent's.
    intro->initData("", "", nullptr, nullptr, 1, 1, 1, 1);
    EXPECT_EQ(textAt(right, 11), "Bob");
    EXPECT_EQ(textAt(left, 11), "Ann");
    // Comparing the texture pointers shows that the null picture of the last call left the earlier
    // one in place.
    EXPECT_EQ(static_cast<eng::Sprite*>(right->getChildByTag(10))->getTexture(), face.get());
    // The boxes: caption then number on the left, mirrored on the right.
    EXPECT_EQ(intro->winTitle[0]->getPosition(), eng::Vec2(-5, -90));
    EXPECT_EQ(intro->winTitle[0]->getAnchorPoint(), eng::Vec2(1, 0.5f));
    EXPECT_EQ(intro->winTitle[1]->getPosition(), eng::Vec2(5, -90));
    // Anchored by its right edge, the right box's number grows leftwards, away from the caption
    // that stands at 5.
    EXPECT_EQ(intro->winValue[1]->getPosition(), eng::Vec2(-30, -90));
    EXPECT_EQ(intro->winValue[1]->getAnchorPoint(), eng::Vec2(1, 0.5f));
}

TEST_F(IntroTest, BoxesSlideInAndEverythingFadesAtItsTime) {
    intro->show(stage, nullptr);
    const float boxY = win().height / 2 + 100;
    // Each box starts 150 units beyond its own edge of the window, and after 30 frames (0.5 s)
    // rests 150 units from the centre.
    EXPECT_EQ(intro->playerNode[0]->getPosition(), eng::Vec2(-150, boxY));
    EXPECT_EQ(intro->playerNode[1]->getPosition(), eng::Vec2(win().width + 150, boxY));
    EXPECT_EQ(intro->winValue[0]->getOpacity(), 0);
    frames(30);
    EXPECT_EQ(intro->playerNode[0]->getPosition(), eng::Vec2(win().width / 2 - 150, boxY));
    EXPECT_EQ(intro->playerNode[1]->getPosition(), eng::Vec2(win().width / 2 + 150, boxY));
    frames(15);  // 0.75 s: captions and numbers half in
    for (int side = 0; side < 2; ++side)
        for (eng::Node* n : {(eng::Node*)intro->winTitle[side], (eng::Node*)intro->winValue[side],
                             (eng::Node*)intro->loseTitle[side], (eng::Node*)intro->loseValue[side]})
            EXPECT_NEAR(n->getOpacity(), 128, 3);
    // The avatar is already fully opaque while the captions are at half, so the fade-in does not
    // run over the whole box.
    EXPECT_EQ(intro->avatar[0]->getOpacity(), 255);
    // 30 + 15 + 90 frames make 135, which is 2.25 s. Half of 255 is about 128, and the tolerance
    // of 3 takes up rounding and frame steps.
    frames(90);  // 2.25 s: the whole box, the icon and the caption half out
    for (int side = 0; side < 2; ++side)
        for (eng::Node* n : {(eng::Node*)intro->avatar[side], (eng::Node*)intro->avatarHolder[side],
                             (eng::Node*)intro->nameLabel[side], (eng::Node*)intro->winValue[side]})
            EXPECT_NEAR(n->getOpacity(), 128, 3);
    EXPECT_NEAR(intro->getChildByTag(3)->getOpacity(), 128, 3);
    EXPECT_NEAR(intro->getChildByTag(4)->getOpacity(), 128, 3);
    EXPECT_EQ(intro->getChildByTag(3)->getScale(), 1);
}

TEST_F(IntroTest, TouchesAnywhereReachNothingBeneath) {
    int clicks = 0;
    auto button = eng::ui::Button::create();
    button->setContentSize(eng::Size(200, 200));
    button->setPosition(eng::Vec2(320, 300));
    button->addClickEventListener([&](eng::Ref*) { ++clicks; });
    stage->addChild(button);
    // This first tap proves that the button can be reached. Without it, the unchanged count under
    // the intro would prove nothing.
    tapNode(button.get());
    ASSERT_EQ(clicks, 1);
    intro->show(stage, nullptr);
    frames(1);
    tapNode(button.get());
    EXPECT_EQ(clicks, 1);
    // With the frames already run this passes the intro's 150, so it has left the stage and the
    // button must answer again.
    frames(160);
    tapNode(button.get());
    EXPECT_EQ(clicks, 2);
}

}  // namespace
