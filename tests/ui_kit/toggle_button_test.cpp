// The toggle button: it flips at touch-down, reports ended or cancelled at
// touch-up by its new state, flips back on a system cancel, and its picture
// always shows its state.
#include "engine/ui/scroll_view.h"
#include "ui/ToggleButton.h"
#include "ui_kit_fixture.h"

using namespace eng;
using namespace ui_kit_test;
using eng::ui::BrightStyle;
using eng::ui::TextureResType;
using eng::ui::TouchEventType;

namespace {

// Shared by place(), which puts the toggle here, and shown(), which samples the pixel here, so a
// touch at this point lands on the same spot whose colour is checked.
const Vec2 kCentre(320, 400);

// Gives each test four solid pictures of different colours, so a single pixel is enough to tell
// which one is drawn, and a log string in which the order of events can be compared as text.
class ToggleButtonTest : public UiKitTest {
protected:
    void SetUp() override {
        UiKitTest::SetUp();
        off = solidPNG("toggle_off.png", 120, 60, Color4B(255, 0, 0, 255));
        on = solidPNG("toggle_on.png", 120, 60, Color4B(0, 255, 0, 255));
        offDisabled = solidPNG("toggle_off_disabled.png", 120, 60, Color4B(90, 90, 90, 255));
        onDisabled = solidPNG("toggle_on_disabled.png", 120, 60, Color4B(160, 160, 160, 255));
    }
    // The disabled pictures default to empty names, meaning none. A failed create gives null
    // rather than stopping the test, because ASSERT macros need a void function; callers therefore
    // assert the result before using it.
    RefPtr<ToggleButton> place(const std::string& normalDisabled = "",
                               const std::string& selectedDisabled = "") {
        auto t = ToggleButton::create(off, on, normalDisabled, selectedDisabled);
        EXPECT_TRUE(t);
        if (!t) return nullptr;
        t->setPosition(kCentre);
        scene->addChild(t);
        // Each began event notes the state the listener reads ("1" on, "0"
        // off) after the letter.
        t->addTouchEventListener([this](Ref* sender, TouchEventType type) {
            // Indexed by the numeric value of the event type, so the letters must stay in the
            // enum's order: began, moved, ended, cancelled.
            static const char* names[] = {"B", "M", "E", "C"};
            log += names[static_cast<int>(type)];
            if (type == TouchEventType::BEGAN)
                log += static_cast<ToggleButton*>(sender)->isToggle() ? "1" : "0";
        });
        // The click writes to the same log as the touches, so "EK" also proves that the click
        // comes after the ended event.
        t->addClickEventListener([this](Ref*) { log += "K"; });
        return t;
    }
    // The picture agrees with the state: the on picture shows exactly when on.
    static void expectPictureShowsState(ToggleButton* t) {
        // A failure here leaves only this helper; the calling test carries on.
        ASSERT_TRUE(t->getRendererNormal() && t->getRendererClicked());
        EXPECT_EQ(t->getRendererClicked()->isVisible(), t->isToggle());
        EXPECT_EQ(t->getRendererNormal()->isVisible(), !t->isToggle());
        EXPECT_EQ(t->isHighlighted(), t->isToggle());
    }
    // Draws first, so the pixel reflects the state as it is now and not the last frame.
    Color4B shown() {
        draw();
        return renderer->getPixelAtWorld(kCentre);
    }
    std::string off, on, offDisabled, onDisabled;
    std::string log;
};

}  // namespace

TEST_F(ToggleButtonTest, StartsOffShowingTheOffPicture) {
    auto t = place();
    ASSERT_TRUE(t);
    EXPECT_FALSE(t->isToggle());
    EXPECT_EQ(t->getTexType(), TextureResType::LOCAL);
    EXPECT_TRUE(t->getNormalImageDisabled().empty());
    EXPECT_TRUE(t->getSelectedImageDisabled().empty());
    expectPictureShowsState(t);
    EXPECT_EQ(shown(), Color4B(255, 0, 0, 255));
}

TEST_F(ToggleButtonTest, TapOnAnOffToggleTurnsItOnAtTouchDownAndEndsWithAClick) {
    auto t = place();
    ASSERT_TRUE(t);
    down(kCentre);
    EXPECT_TRUE(t->isToggle());
    // The 1 shows that the flip happens before the began listener runs: a listener already reads
    // the new state.
    EXPECT_EQ(log, "B1");
    expectPictureShowsState(t);
    EXPECT_EQ(shown(), Color4B(0, 255, 0, 255));
    frames(1);
    up(kCentre);
    EXPECT_EQ(log, "B1EK");
    EXPECT_TRUE(t->isToggle());
    expectPictureShowsState(t);
}

TEST_F(ToggleButtonTest, TapOnAnOnToggleTurnsItOffAndEndsCancelledWithoutAClick) {
    auto t = place();
    ASSERT_TRUE(t);
    // Setting the state by code logs nothing, so the log below starts with the touch itself.
    t->setToggle(true);
    down(kCentre);
    EXPECT_FALSE(t->isToggle());
    EXPECT_EQ(log, "B0");
    frames(1);
    up(kCentre);
    EXPECT_EQ(log, "B0C");
    EXPECT_FALSE(t->isToggle());
    expectPictureShowsState(t);
    EXPECT_EQ(shown(), Color4B(255, 0, 0, 255));
}

TEST_F(ToggleButtonTest, FingerLeavingTheButtonChangesNeitherStateNorPicture) {
    auto t = place();
    ASSERT_TRUE(t);
    down(kCentre);
    // The button is 120 wide, so 300 to the side is far beyond its edge.
    move(Vec2(kCentre.x + 300, kCentre.y));
    EXPECT_TRUE(t->isToggle());
    expectPictureShowsState(t);
    // Lifted far away: the state is on, so the touch still ends as a click.
    up(Vec2(kCentre.x + 300, kCentre.y));
    EXPECT_EQ(log, "B1MEK");
    expectPictureShowsState(t);
}

TEST_F(ToggleButtonTest, SystemCancelFlipsBackAndKeepsPictureAndStateTogether) {
    auto t = place();
    ASSERT_TRUE(t);
    // Both rounds use the same toggle, hence the cleared log. Starting off, the touch-down logs
    // "B1" and the cancel adds "C" with the state back at off; starting on gives "B0C" and ends
    // on.
    for (bool start : {false, true}) {
        SCOPED_TRACE(start ? "on" : "off");
        log.clear();
        t->setToggle(start);
        down(kCentre);
        EXPECT_NE(t->isToggle(), start);
        cancel(kCentre);
        EXPECT_EQ(t->isToggle(), start);
        EXPECT_EQ(log, std::string("B") + (start ? "0" : "1") + "C");
        expectPictureShowsState(t);
        EXPECT_EQ(shown(), start ? Color4B(0, 255, 0, 255) : Color4B(255, 0, 0, 255));
    }
}

TEST_F(ToggleButtonTest, SetToggleChangesThePictureAtOnceAndFiresNothing) {
    auto t = place();
    ASSERT_TRUE(t);
    t->setToggle(true);
    EXPECT_TRUE(t->isToggle());
    expectPictureShowsState(t);
    // Setting the same state again must leave it alone, unlike revertToggle() below, which flips
    // whatever is there.
    t->setToggle(true);
    EXPECT_TRUE(t->isToggle());
    expectPictureShowsState(t);
    t->revertToggle();
    EXPECT_FALSE(t->isToggle());
    expectPictureShowsState(t);
    EXPECT_EQ(log, "");
}

TEST_F(ToggleButtonTest, DisablingLoadsTheDisabledPictureOfTheCurrentState) {
    auto t = place(offDisabled, onDisabled);
    ASSERT_TRUE(t);
    t->setEnabled(false);
    EXPECT_EQ(t->getDisabledFile(), offDisabled);
    EXPECT_EQ(shown(), Color4B(90, 90, 90, 255));
    tap(kCentre);
    EXPECT_FALSE(t->isToggle());
    EXPECT_EQ(log, "");

    // Enabled again before the state changes, so that the next disabling happens with the toggle
    // on and has to pick the other disabled picture.
    t->setEnabled(true);
    t->setToggle(true);
    t->setEnabled(false);
    EXPECT_EQ(t->getDisabledFile(), onDisabled);
    EXPECT_EQ(shown(), Color4B(160, 160, 160, 255));

    // A state set while disabled shows at once, in the enabled pictures.
    t->setToggle(false);
    EXPECT_EQ(shown(), Color4B(255, 0, 0, 255));
    t->setEnabled(true);
    expectPictureShowsState(t);
}

TEST_F(ToggleButtonTest, TogglesWithoutDisabledPicturesGreyTheirPictureWhenDisabled) {
    auto t = place();
    ASSERT_TRUE(t);
    t->setEnabled(false);
    EXPECT_FALSE(t->isDisabledImageLoaded());
    Color4B c = shown();
    // The off picture is pure red, so equal channels can only come from greying; the check above
    // zero rules out plain black.
    EXPECT_TRUE(c.r == c.g && c.g == c.b && c.r > 0) << c;
}

TEST_F(ToggleButtonTest, PicturesComeFromSpriteFramesWhenTheOffPictureIsALoadedFrame) {
    // 8 x 8 pixels of 4 bytes, all 255: opaque white, whatever the channel order.
    std::vector<uint8_t> px(8 * 8 * 4, 255);
    auto tex = Texture2D::createWithBGRA(px.data(), px.size(), 8, 8);
    ASSERT_TRUE(tex);
    for (const char* name : {"sw_off.png", "sw_on.png"})
        SpriteFrameCache::getInstance()->addSpriteFrame(
            SpriteFrame::create(tex, Rect(0, 0, 8, 8), false, Vec2::ZERO, Size(8, 8)), name);
    // Both frames are in the cache by now, and the names match no picture made by the fixture, so
    // the pictures load as frames and the type is PLIST instead of LOCAL.
    auto t = ToggleButton::create("sw_off.png", "sw_on.png");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->getTexType(), TextureResType::PLIST);
    EXPECT_TRUE(t->isNormalImageLoaded());
    EXPECT_TRUE(t->isPressedImageLoaded());
}

TEST_F(ToggleButtonTest, StateAndPictureStayTogetherAfterLeavingAndReenteringTheScene) {
    auto t = place();
    ASSERT_TRUE(t);
    t->setToggle(true);
    RefPtr<ToggleButton> keep = t;
    t->removeFromParent();
    scene->addChild(t);
    expectPictureShowsState(t);
    t->setToggle(false);
    expectPictureShowsState(t);
    // The listeners must have survived the removal too: the tap still turns the toggle on and logs
    // a full click.
    tap(kCentre);
    EXPECT_EQ(log, "B1EK");
}

TEST_F(ToggleButtonTest, ScrollingParentTakingTheTouchUndoesTheFlip) {
    auto sv = ui::ScrollView::create();
    sv->setDirection(ui::ScrollView::Direction::VERTICAL);
    sv->setContentSize(Size(600, 800));
    sv->setPosition(Vec2(20, 100));
    sv->setInnerContainerSize(Size(600, 2000));
    scene->addChild(sv);
    // Made directly rather than with place(), since it has to be a child of the scroll view and
    // not of the scene.
    auto t = ToggleButton::create(off, on);
    ASSERT_TRUE(t);
    // Container y runs from 100 + 800 - 2000 = -1100: local 1400 is world 300.
    t->setPosition(Vec2(300, 1400));
    sv->addChild(t);
    down(Vec2(320, 300));
    EXPECT_TRUE(t->isToggle());
    // Drags upwards in 20 steps of 8, from 300 to 460, enough for the scroll view to take the
    // touch over.
    for (int i = 1; i <= 20; ++i) {
        frames(1);
        move(Vec2(320, 300 + 8.0f * i));
    }
    // Checked before the finger lifts: the flip is undone when the touch is taken over, not at the
    // release.
    EXPECT_FALSE(t->isToggle());
    expectPictureShowsState(t);
    // Attached only now, so it records just what the release brings.
    Recorder rec;
    rec.attach(t);
    up(Vec2(320, 460));
    EXPECT_EQ(rec.log, "C");
    // The release must not flip the state a second time.
    EXPECT_FALSE(t->isToggle());
}
