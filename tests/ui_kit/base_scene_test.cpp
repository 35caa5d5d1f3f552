// The scene base: which background pictures each flag adds, where they sit
// and how far they stretch on the visible area of windows of other shapes,
// and the new layout when the window changes shape while the scene runs.
#include "ui/BaseScene.h"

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

// Where the three pictures must be on the visible area (origin o, size v)
// of a 640 x 1136 background and a 640 x 240 strip.
void expectLaidOn(BaseScene* s, Vec2 o, Size v) {
    SCOPED_TRACE(::testing::Message()
                 << "visible " << v.width << " x " << v.height << " at " << o.x << ", " << o.y);
    ASSERT_TRUE(s->getBackgroundSprite() && s->getBottomOverlay() && s->getTopOverlay());
    Sprite* bg = s->getBackgroundSprite();
    EXPECT_NEAR(bg->getPositionX(), o.x + v.width / 2, 1e-3);
    EXPECT_NEAR(bg->getPositionY(), o.y + v.height / 2, 1e-3);
    for (Sprite* sprite : {bg, s->getBottomOverlay(), s->getTopOverlay()}) {
        EXPECT_NEAR(sprite->getScaleX() * sprite->getContentSize().width, v.width, 1e-2);
        EXPECT_FLOAT_EQ(sprite->getScaleY(), 1.0f);
        EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0.5f, 0.5f));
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

TEST_F(BaseSceneTest, PicturesSitOnTheEdgesOfTheVisibleAreaAndStretchOnlySideways) {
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

TEST_F(BaseSceneTest, WindowChangingShapeLaysTheBackgroundOutAgainBeforeTheNextFrame) {
    auto s = BaseScene::create();
    s->initBG(true, true, true);
    Director::getInstance()->replaceScene(s);
    frames(40);
    expectLaidOn(s, Vec2::ZERO, Size(640, 1136));
    windowOf(900, 700);
    draw();
    expectLaidOn(s, Vec2::ZERO, Director::getInstance()->getVisibleSize());
    EXPECT_EQ(s->getContentSize(), Director::getInstance()->getVisibleSize());
    windowOf(540, 1136);
    draw();
    expectLaidOn(s, Vec2::ZERO, Size(540, 1136));
}
