// The panel popup base: the dim layer and the panel's show and hide
// animations frame by frame, the touch listener that swallows everything
// while the popup is up, the close types, and the hide restarted or cut
// short by a new show.
#include "ui/BasePopupMulti.h"

#include "popup_fixture.h"
#include "services/Util.h"

using namespace eng;
using namespace ui_kit_test;

namespace {

// A 400 x 300 panel with one button, counting the end steps.
class TestPanel : public BasePopupMulti {
public:
    static RefPtr<TestPanel> create() { return makeRef<TestPanel>(); }
    bool init() override {
        // The base has to go first: it makes contentNode, which the next lines use.
        if (!BasePopupMulti::init()) return false;
        // The size sets where outside begins. Centred at (320, 568) the panel covers x 120 to 520
        // and y 418 to 718.
        contentNode->setContentSize(Size(400, 300));
        button = Util::createButton("btn_empty_v3.png", "", "", Vec2(0, -80));
        button->addClickEventListener([this](Ref*) { ++buttonClicks; });
        contentNode->addChild(button, 1);
        return true;
    }
    void todoAfterShow() override { ++afterShow; }
    void todoAfterHide() override {
        ++afterHide;
        // The count goes up first, then the base runs its own end step, so the override observes
        // the hide without replacing it.
        BasePopupMulti::todoAfterHide();
    }
    RefPtr<ButtonOpacity> button;
    int afterShow = 0, afterHide = 0, buttonClicks = 0;
};

class BasePopupMultiTest : public PopupTest {
protected:
    void SetUp() override {
        PopupTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so it has to be checked here
        // before the panel is built.
        if (IsSkipped()) return;
        panel = TestPanel::create();
        ASSERT_TRUE(panel);
        scene->addChild(panel, 5);
    }
    // Counts the listeners of the whole dispatcher, so tests compare it with an earlier reading
    // instead of a fixed number.
    static size_t listeners() { return Director::getInstance()->getEventDispatcher()->listenerCount(); }
    RefPtr<TestPanel> panel;
};

}  // namespace

TEST_F(BasePopupMultiTest, IsMadeHiddenWithADimLayerAndAnEmptyPanel) {
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(panel->getIsShowing());
    EXPECT_FALSE(panel->getTouchListener());
    LayerColor* dim = panel->getBackgroundLayer();
    ASSERT_TRUE(dim);
    // Children are drawn in list order, so the dim layer must come first to lie behind the panel.
    EXPECT_EQ(panel->getChildren().front(), dim);
    EXPECT_EQ(dim->getOpacity(), 100);
    EXPECT_EQ(dim->getColor(), Color3B(0, 0, 0));
    EXPECT_EQ(dim->getContentSize(), Director::getInstance()->getWinSize());
    EXPECT_EQ(panel->getChildren()[1], panel->getContentNode());
    EXPECT_TRUE(panel->getContentNode()->isCascadeOpacityEnabled());
    EXPECT_EQ(panel->getPopCloseType(), POPUP_CLOSE_BUTTONS_ONLY);
}

TEST_F(BasePopupMultiTest, ShowPopsThePanelInAtTheWindowCentreWhileTheDimLayerShowsAtOnce) {
    panel->Show();
    Node* content = panel->getContentNode();
    EXPECT_TRUE(panel->getIsShowing());
    EXPECT_TRUE(panel->isVisible() && content->isVisible() && panel->getBackgroundLayer()->isVisible());
    EXPECT_EQ(content->getPosition(), Vec2(320, 568));
    // These starting values are set by Show itself: before a frame has run, the panel must not
    // flash at full size.
    EXPECT_EQ(content->getOpacity(), 0);
    EXPECT_FLOAT_EQ(content->getScale(), 0);
    ASSERT_TRUE(content->getActionByTag(BasePopupMulti::kShowActionTag));
    EXPECT_TRUE(panel->isAnimating());
    // The fade takes 12 frames and the whole show 24. The end step must still be missing after 12
    // + 11 = 23 frames and arrive on the next one.
    frames(12);
    EXPECT_EQ(content->getOpacity(), 255);
    EXPECT_EQ(panel->getBackgroundLayer()->getOpacity(), 100);
    frames(11);
    EXPECT_EQ(panel->afterShow, 0);
    frames(1);
    EXPECT_EQ(panel->afterShow, 1);
    EXPECT_FLOAT_EQ(content->getScale(), 1);
    EXPECT_FALSE(panel->isAnimating());
}

TEST_F(BasePopupMultiTest, HideDropsTheDimLayerAndTheListenerAtOnceThenShrinksThePanel) {
    panel->Show();
    frames(24);
    size_t withPopup = listeners();
    panel->Hide();
    Node* content = panel->getContentNode();
    EXPECT_FALSE(panel->getBackgroundLayer()->isVisible());
    EXPECT_FALSE(panel->getIsShowing());
    EXPECT_FALSE(panel->getTouchListener());
    // The listener goes when the hide begins, not when it ends, so the screen below is not blocked
    // while the panel shrinks.
    EXPECT_EQ(listeners(), withPopup - 1);
    ASSERT_TRUE(content->getActionByTag(BasePopupMulti::kHideActionTag));
    frames(12);
    EXPECT_EQ(content->getOpacity(), 0);
    frames(11);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->afterHide, 0);
    frames(1);
    EXPECT_EQ(panel->afterHide, 1);
    // The hide stops at 0.4 and not at 0. The panel disappears because it is made invisible in the
    // same frame.
    EXPECT_FLOAT_EQ(content->getScale(), 0.4f);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(content->isVisible());
}

TEST_F(BasePopupMultiTest, HideAgainRestartsTheHideAndShowDuringTheHideCancelsIt) {
    panel->Show();
    frames(24);
    panel->Hide();
    frames(10);
    // The second call comes 10 frames into the hide and starts a full 24 again. Had the first gone
    // on, its end step would have come after 14 more frames, inside the 23 checked here.
    panel->Hide();
    frames(23);
    EXPECT_EQ(panel->afterHide, 0);
    frames(1);
    EXPECT_EQ(panel->afterHide, 1);
    // Waits long enough to show that the replaced hide does not deliver an end step of its own
    // later.
    frames(30);
    EXPECT_EQ(panel->afterHide, 1);

    panel->Show();
    frames(24);
    panel->Hide();
    frames(10);
    panel->Show();
    EXPECT_FLOAT_EQ(panel->getContentNode()->getScale(), 0);
    // 40 frames cover both the 14 left of the cancelled hide and the 24 of the new show. A hide
    // still running would raise the count to 2 and make the panel invisible.
    frames(40);
    EXPECT_EQ(panel->afterHide, 1);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FLOAT_EQ(panel->getContentNode()->getScale(), 1);
}

TEST_F(BasePopupMultiTest, ShowOnAShownPopupLeavesOneListener) {
    size_t before = listeners();
    panel->Show();
    panel->Show();
    EXPECT_EQ(listeners(), before + 1);
    panel->Hide();
    EXPECT_EQ(listeners(), before);
}

TEST_F(BasePopupMultiTest, TouchesWhileUpReachOnlyThePanelAndOutsideTapsCloseByTheCloseType) {
    // With half sizes of 200 and 150, the offset (190, 140) is just inside the panel and 210 is 10
    // past its side.
    struct Case {
        ePopupCloseType type;
        Vec2 at;
        bool hides;
    } cases[] = {
        {POPUP_CLOSE_BUTTONS_ONLY, Vec2(320, 568), false},
        {POPUP_CLOSE_BUTTONS_ONLY, Vec2(50, 50), false},
        {POPUP_CLOSE_OUTSIDE_TAP, Vec2(320 + 190, 568 + 140), false},  // inside, near the corner
        {POPUP_CLOSE_OUTSIDE_TAP, Vec2(320 + 210, 568), true},
        {POPUP_CLOSE_OUTSIDE_TAP, Vec2(50, 50), true},
    };
    BelowRecorder below(scene);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.type << " at " << c.at.x << ", " << c.at.y);
        panel->setPopCloseType(c.type);
        panel->Show();
        frames(24);
        tap(c.at);
        EXPECT_EQ(panel->getIsShowing(), !c.hides);
        EXPECT_EQ(below.began, 0);
        // Puts the popup away in the cases where the tap left it open, and the frames let the hide
        // finish before the next case shows it again.
        panel->Hide();
        frames(24);
    }
    // Its own buttons get their touches first.
    panel->setPopCloseType(POPUP_CLOSE_OUTSIDE_TAP);
    panel->Show();
    frames(24);
    tap(centreOf(panel->button));
    EXPECT_EQ(panel->buttonClicks, 1);
    EXPECT_TRUE(panel->getIsShowing());
    // Hidden again, the screen below gets its touches back.
    panel->Hide();
    frames(24);
    tap(Vec2(50, 50));
    // The recorder has been counting since before the first case, so a total of 1 also confirms
    // that the button tap did not leak through.
    EXPECT_EQ(below.began, 1);
}

TEST_F(BasePopupMultiTest, WhileShowingRunsAnActionOnlyUntilHideBegins) {
    int runs = 0;
    // The wrapper is made while the popup is hidden and must test the state at each call, not at
    // the time of wrapping.
    auto act = panel->whileShowing([&runs] { ++runs; });
    act();
    EXPECT_EQ(runs, 0);
    panel->Show();
    act();
    EXPECT_EQ(runs, 1);
    panel->Hide();
    // No frame has run since Hide, so the panel is still on screen: the action is cut off from the
    // start of the hide, not from its end.
    act();
    EXPECT_EQ(runs, 1);
}
