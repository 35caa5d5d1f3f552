// The opacity button: its pressed look without a pressed picture, and grey
// icons while it is disabled, checked on the node tree and on saved frames.
#include "ui/ButtonOpacity.h"
#include "ui_kit_fixture.h"

using namespace eng;
using namespace ui_kit_test;

namespace {

// The normal picture is pure red, so over the black clear colour its red channel reads as the
// opacity the button was drawn with.
const Color4B kRed(255, 0, 0, 255), kGreen(0, 255, 0, 255), kYellow(255, 255, 0, 255);
// Buttons are placed and touched at this one point. The 200 x 100 picture reaches 100 points to
// its left and right, and its middle is (100, 50) in the button's own coordinates.
const Vec2 kCentre(320, 500);

class ButtonOpacityTest : public UiKitTest {
protected:
    void SetUp() override {
        UiKitTest::SetUp();
        normal = solidPNG("opacity_normal.png", 200, 100, kRed);
        pressed = solidPNG("opacity_pressed.png", 200, 100, kGreen);
    }
    // A failed creation is reported with EXPECT and a null return, because ASSERT works only in a
    // void function. Callers therefore assert the result before they use it.
    RefPtr<ButtonOpacity> place(const std::string& pressedName) {
        auto b = ButtonOpacity::create(normal, pressedName);
        EXPECT_TRUE(b);
        if (!b) return nullptr;
        b->setPosition(kCentre);
        scene->addChild(b);
        return b;
    }
    std::string normal, pressed;
};

// One press and release. Without a pressed picture the press takes 80 off the opacity and stops at
// 0: 255 gives 175, 200 gives 120, 50 gives 0. The release must bring back a remembered value,
// since adding 80 to the clamped 0 would give 80 and not 50. With a pressed picture the opacity
// stays as it was.
struct PressCase {
    const char* what;
    int startOpacity;
    bool fadeRunning;
    bool pressedPicture;
    int whilePressed;
    int afterRelease;
};

}  // namespace

TEST_F(ButtonOpacityTest, PressTurnsTheButtonMoreTransparentUntilTheFingerLifts) {
    const PressCase cases[] = {
        {"full opacity", 255, false, false, 175, 255},
        {"half faded", 200, false, false, 120, 200},
        {"fainter than the fade", 50, false, false, 0, 50},
        {"fading in", 0, true, false, 175, 255},
        {"own pressed picture", 255, false, true, 255, 255},
        {"own pressed picture, faded", 120, false, true, 120, 120},
    };
    for (const PressCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto b = place(c.pressedPicture ? pressed : "");
        ASSERT_TRUE(b);
        b->setOpacity(static_cast<uint8_t>(c.startOpacity));
        // Ten frames into a one-second fade the opacity is about 42, from which a press would end
        // at 0. Expecting 175 and then 255 means the press counts from the value the fade is
        // heading for. No frame runs between press and release, so the fade cannot get to 255 by
        // itself.
        if (c.fadeRunning) {
            b->runAction(FadeIn::create(1.0f));
            frames(10);
            ASSERT_GT(b->getNumberOfRunningActions(), 0u);
        }
        down(kCentre);
        EXPECT_EQ(b->getOpacity(), c.whilePressed);
        up(kCentre);
        EXPECT_EQ(b->getOpacity(), c.afterRelease);
        // The next case puts its button on the same spot, so this one must be gone before the next
        // touch.
        b->removeFromParent();
    }
}

TEST_F(ButtonOpacityTest, PressDrawsTheButtonFainterOnScreen) {
    auto b = place("");
    ASSERT_TRUE(b);
    draw();
    EXPECT_EQ(renderer->getPixelAtWorld(kCentre).r, 255);
    down(kCentre);
    draw();
    // Red at 175 / 255 over the black clear colour.
    EXPECT_NEAR(renderer->getPixelAtWorld(kCentre).r, 175, 3);
    up(kCentre);
    draw();
    EXPECT_EQ(renderer->getPixelAtWorld(kCentre).r, 255);
}

TEST_F(ButtonOpacityTest, PressLookIsAppliedOnceWhateverRefreshesTheLook) {
    auto b = place("");
    ASSERT_TRUE(b);
    down(kCentre);
    ASSERT_EQ(b->getOpacity(), 175);
    // Loading a picture re-runs the current look; the press stays one press.
    b->loadTextureNormal(normal);
    // Taking the fade off a second time would give 95 here, and remembering 175 as the button's
    // own opacity would spoil the release below.
    EXPECT_EQ(b->getOpacity(), 175);
    up(kCentre);
    EXPECT_EQ(b->getOpacity(), 255);
    // A look refresh with no press in between leaves a set opacity alone.
    b->setOpacity(90);
    // The button is already enabled, so this and the reload only refresh the normal look.
    // Restoring the 255 left over from the finished press would overwrite the 90.
    b->setEnabled(true);
    b->loadTextureNormal(normal);
    EXPECT_EQ(b->getOpacity(), 90);
}

TEST_F(ButtonOpacityTest, ButtonRemovedInMidPressComesBackAtItsOwnOpacity) {
    auto b = place("");
    ASSERT_TRUE(b);
    down(kCentre);
    ASSERT_EQ(b->getOpacity(), 175);
    RefPtr<ButtonOpacity> keep = b;
    b->removeFromParent();
    EXPECT_EQ(b->getOpacity(), 255);
    scene->addChild(b);
    // A whole tap and then a new press show that the opacity does not drift: a button that came
    // back at 175 would go down to 95.
    tap(kCentre);
    down(kCentre);
    EXPECT_EQ(b->getOpacity(), 175);
    up(kCentre);
    EXPECT_EQ(b->getOpacity(), 255);
}

TEST_F(ButtonOpacityTest, FingerSlidingOffAndBackKeepsTheRememberedOpacity) {
    auto b = place("");
    ASSERT_TRUE(b);
    b->setOpacity(230);
    down(kCentre);
    EXPECT_EQ(b->getOpacity(), 150);
    // 300 points is well past the button's edge, 100 points from the centre, so the look returns
    // to normal with the finger still down.
    move(Vec2(kCentre.x + 300, kCentre.y));
    EXPECT_EQ(b->getOpacity(), 230);
    move(kCentre);
    // The second fade must start from 230 again. Starting from the faded 150 would give 70.
    EXPECT_EQ(b->getOpacity(), 150);
    up(kCentre);
    EXPECT_EQ(b->getOpacity(), 230);
    EXPECT_EQ(b->getRestoreOpacity(), 230);
}

TEST_F(ButtonOpacityTest, DisabledButtonDrawsItsIconGreyAndEnablingBringsTheColourBack) {
    auto b = place("");
    ASSERT_TRUE(b);
    // A two-coloured icon, so that grey cannot be mistaken for one channel.
    std::string iconFile =
        writePNG("opacity_icon.png", 40, 40, [](int x, int) { return x < 20 ? kGreen : kYellow; });
    auto icon = Sprite::create(iconFile);
    ASSERT_TRUE(icon);
    icon->setPosition(Vec2(100, 50));
    b->addChild(icon);

    b->setEnabled(false);
    EXPECT_TRUE(icon->isGreyscale());
    {
        PNGPixels png(drawToPNG("opacity_disabled_icon.png"));
        ASSERT_TRUE(png.ok());
        // The icon is 40 wide and centred on kCentre, so offsets up to 15 stay inside it: the two
        // negative dx fall on the green half, the two positive on the yellow. Requiring c.r > 0
        // keeps the black background from passing as grey.
        for (float dx : {-15.0f, -5.0f, 5.0f, 15.0f})
            for (float dy : {-15.0f, 0.0f, 15.0f}) {
                Color4B c = png.atWorld(kCentre.x + dx, kCentre.y + dy);
                EXPECT_TRUE(c.r == c.g && c.g == c.b && c.r > 0) << c << " at " << dx << "," << dy;
            }
    }
    // A disabled tap changes nothing.
    tap(kCentre);
    EXPECT_TRUE(icon->isGreyscale());

    b->setEnabled(true);
    EXPECT_FALSE(icon->isGreyscale());
    PNGPixels png(drawToPNG("opacity_enabled_icon.png"));
    ASSERT_TRUE(png.ok());
    Color4B left = png.atWorld(kCentre.x - 10, kCentre.y);
    Color4B right = png.atWorld(kCentre.x + 10, kCentre.y);
    EXPECT_TRUE(left.g > 200 && left.r < 50 && left.b < 50) << left;
    EXPECT_TRUE(right.r > 200 && right.g > 200 && right.b < 50) << right;
}

TEST_F(ButtonOpacityTest, BrightnessOffOnAnEnabledButtonLeavesTheIconInColour) {
    auto b = place("");
    ASSERT_TRUE(b);
    auto icon = Sprite::create(solidPNG("opacity_icon2.png", 20, 20, kGreen));
    b->addChild(icon);
    // Brightness and the enabled state are separate: the icon follows the enabled state, while the
    // button's own picture follows brightness.
    b->setBright(false);
    EXPECT_FALSE(icon->isGreyscale());
    // The button's own picture takes the disabled look all the same.
    EXPECT_TRUE(b->getRendererNormal()->isGreyscale());
}
