// The scene base: which background pictures each flag adds, where they sit
// and how they cover the visible area of windows of other shapes without
// being stretched, and the new layout when the window changes shape while
// the scene runs.
#include "ui/BaseScene.h"

#include <algorithm>
#include <cmath>

#include "popup_fixture.h"

using namespace eng;
using namespace ui_kit_test;

namespace {

// The director's reset puts the design-size window back after each test.
class BaseSceneTest : public PopupTest {
protected:
    static void windowOf(float w, float h, ResolutionPolicy policy = ResolutionPolicy::FIXED_HEIGHT) {
        Director::getInstance()->setFrameSize(w, h);
        Director::getInstance()->setDesignResolutionSize(640, 1136, policy);
    }
};

// Left and right ends, in world points, of a strip and its copies.
std::pair<float, float> stripSpan(Sprite* strip) {
    float lo = 1e9f, hi = -1e9f;
    auto take = [&](Node* n) {
        const Size& c = n->getContentSize();
        for (Vec2 corner : {Vec2(0, 0), Vec2(c.width, c.height)}) {
            const float x = n->convertToWorldSpace(corner).x;
            lo = std::min(lo, x);
            hi = std::max(hi, x);
        }
    };
    take(strip);
    for (Node* copy : strip->getChildren()) take(copy);
    return {lo, hi};
}

// Where the three pictures must be on the visible area (origin o, size v)
// of a 640 x 1136 background and a 640 x 240 strip: the background scaled
// evenly so that it covers the area, the strips at their height, squeezed
// into a narrower area and repeated across a wider one.
void expectLaidOn(BaseScene* s, Vec2 o, Size v) {
    SCOPED_TRACE(::testing::Message()
                 << "visible " << v.width << " x " << v.height << " at " << o.x << ", " << o.y);
    ASSERT_TRUE(s->getBackgroundSprite() && s->getBottomOverlay() && s->getTopOverlay());
    Sprite* bg = s->getBackgroundSprite();
    EXPECT_NEAR(bg->getPositionX(), o.x + v.width / 2, 1e-3);
    EXPECT_NEAR(bg->getPositionY(), o.y + v.height / 2, 1e-3);
    EXPECT_FLOAT_EQ(bg->getScaleX(), bg->getScaleY());
    const float shownW = bg->getScaleX() * 640, shownH = bg->getScaleY() * 1136;
    EXPECT_GE(shownW + 1e-2, v.width);
    EXPECT_GE(shownH + 1e-2, v.height);
    EXPECT_TRUE(std::fabs(shownW - v.width) < 1e-2 || std::fabs(shownH - v.height) < 1e-2)
        << "covers the area with no more cut off than its shape asks";
    for (Sprite* strip : {s->getBottomOverlay(), s->getTopOverlay()}) {
        EXPECT_FLOAT_EQ(strip->getScaleY(), 1.0f);
        EXPECT_EQ(strip->getAnchorPoint(), Vec2(0.5f, 0.5f));
        if (v.width <= 640) {
            EXPECT_NEAR(strip->getScaleX() * 640, v.width, 1e-2);
            EXPECT_EQ(strip->getChildrenCount(), 0u);
        } else {
            EXPECT_FLOAT_EQ(strip->getScaleX(), 1.0f) << "repeated, not stretched";
            auto [lo, hi] = stripSpan(strip);
            EXPECT_LE(lo, o.x + 1e-2);
            EXPECT_GE(hi, o.x + v.width - 1e-2);
            EXPECT_LT(hi - lo, v.width + 2 * 640) << "no more copies than it takes";
        }
    }
    Sprite* bottom = s->getBottomOverlay();
    EXPECT_NEAR(bottom->getPositionX(), o.x + v.width / 2, 1e-3);
    EXPECT_NEAR(bottom->getPositionY(), o.y + 240.0f / 8, 1e-3);
    EXPECT_FLOAT_EQ(bottom->getRotation(), 0);
    Sprite* top = s->getTopOverlay();
    EXPECT_NEAR(top->getPositionX(), o.x + v.width / 2, 1e-3);
    EXPECT_NEAR(top->getPositionY(), o.y + v.height - 240.0f / 6, 1e-3);
    EXPECT_FLOAT_EQ(top->getRotation(), 180);
}

}  // namespace

TEST_F(BaseSceneTest, EachFlagAddsItsPictureAtZeroInOrder) {
    struct Case {
        bool background, bottom, top;
        std::vector<std::string> pictures;  // in child order
    } cases[] = {
        {false, false, false, {}},
        {true, true, true, {"background.jpg", "bg_overlay.png", "bg_overlay.png"}},
        {true, true, false, {"background.jpg", "bg_overlay.png"}},
        {false, false, true, {"bg_overlay.png"}},
        {true, false, false, {"background.jpg"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.background << c.bottom << c.top);
        auto s = BaseScene::create();
        ASSERT_TRUE(s);
        s->initBG(c.background, c.bottom, c.top);
        ASSERT_EQ(s->getChildrenCount(), c.pictures.size());
        EXPECT_EQ(s->getBackgroundSprite() != nullptr, c.background);
        EXPECT_EQ(s->getBottomOverlay() != nullptr, c.bottom);
        EXPECT_EQ(s->getTopOverlay() != nullptr, c.top);
        for (size_t i = 0; i < c.pictures.size(); ++i) {
            auto* sprite = dynamic_cast<Sprite*>(s->getChildren()[i]);
            ASSERT_TRUE(sprite);
            EXPECT_EQ(sprite->getLocalZOrder(), 0);
            // The background is an image file, the strip a sprite frame.
            if (c.pictures[i] == "background.jpg")
                EXPECT_EQ(sprite->getFileName(), "background.jpg");
            else
                EXPECT_EQ(sprite->getFrameName(), c.pictures[i]);
        }
        // A layer the scene adds afterwards at a higher z-order draws over them.
        auto layer = Layer::create();
        s->addChild(layer, 1);
        s->sortAllChildren();
        EXPECT_EQ(s->getChildren().back(), layer.get());
    }
}

TEST_F(BaseSceneTest, PicturesSitOnTheEdgesOfTheVisibleAreaAndAreNeverStretched) {
    struct Case {
        const char* what;
        float w, h;
        ResolutionPolicy policy;
    } cases[] = {
        {"design size", 640, 1136, ResolutionPolicy::FIXED_HEIGHT},
        {"landscape window", 900, 700, ResolutionPolicy::FIXED_HEIGHT},
        {"narrow portrait window", 540, 1136, ResolutionPolicy::FIXED_HEIGHT},
        {"tall phone", 1080, 2400, ResolutionPolicy::FIXED_HEIGHT},
        {"area cut at top and bottom", 900, 700, ResolutionPolicy::NO_BORDER},
        {"today's phone, the area taller than the design", 400, 900, ResolutionPolicy::EXPAND},
        {"wide desktop window", 1920, 1080, ResolutionPolicy::EXPAND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        windowOf(c.w, c.h, c.policy);
        auto s = BaseScene::create();
        s->initBG(true, true, true);
        Director* d = Director::getInstance();
        expectLaidOn(s, d->getVisibleOrigin(), d->getVisibleSize());
    }
    // The landscape window shows 1460 points across: the background spans all of it.
    windowOf(900, 700);
    EXPECT_NEAR(Director::getInstance()->getVisibleSize().width, 900 * 1136.0f / 700, 1e-2);
}

TEST_F(BaseSceneTest, WindowChangingShapeLaysTheBackgroundOutAgainAtOnce) {
    auto s = BaseScene::create();
    s->initBG(true, true, true);
    Director::getInstance()->replaceScene(s);
    frames(40);
    expectLaidOn(s, Vec2::ZERO, Size(640, 1136));
    windowOf(900, 700);
    expectLaidOn(s, Vec2::ZERO, Director::getInstance()->getVisibleSize());
    EXPECT_EQ(s->getContentSize(), Director::getInstance()->getVisibleSize());
    windowOf(540, 1136);
    expectLaidOn(s, Vec2::ZERO, Size(540, 1136));
    // Back to a wide one and narrow again: copies of the strips come and go.
    windowOf(1920, 1080);
    expectLaidOn(s, Vec2::ZERO, Director::getInstance()->getVisibleSize());
    windowOf(640, 1136);
    expectLaidOn(s, Vec2::ZERO, Size(640, 1136));
}
