// Effects drawn off-screen at the design size and saved as pictures to look
// at (build/bin/effects_*.png): a praise and the free-hint reward over the
// board, an explosion, the bomber and the gift opening over the shared
// background.
#include <algorithm>

#include "board/demo/BoardDemoScene.h"
#include "effects_fixture.h"
#include "gameplay/EffectOpenGift.h"

namespace {

using effects_test::EffectsTest;
using eng::Vec2;

class EffectsScreenshotTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        if (IsSkipped()) return;
        renderer = eng::OffscreenRenderer::create(640, 1136);
        ASSERT_TRUE(renderer);
        eng::Director::getInstance()->setRenderer(renderer.get());
        background = eng::Sprite::create("background.jpg");
        ASSERT_TRUE(background);
        background->setPosition(Vec2(win().width / 2, win().height / 2));
        background->setScale(std::max(win().width / background->getContentSize().width,
                                      win().height / background->getContentSize().height));
        scene->addChild(background, -1);
    }
    void TearDown() override {
        EffectsTest::TearDown();
        renderer.reset();
    }
    std::string save(const std::string& name) {
        eng::Director::getInstance()->drawScene(true);
        std::string path = std::string(TARVOLIN_BIN_DIR) + "/" + name;
        EXPECT_TRUE(renderer->saveToPNG(path));
        return path;
    }
    // How far the drawn colour at a world point is from the background's.
    int changeAt(Vec2 p, eng::Color4B before) {
        eng::Color4B now = renderer->getPixelAtWorld(p);
        return std::abs(now.r - before.r) + std::abs(now.g - before.g) + std::abs(now.b - before.b);
    }
    eng::Color4B backgroundAt(Vec2 p) {
        eng::Director::getInstance()->drawScene(true);
        return renderer->getPixelAtWorld(p);
    }

    std::unique_ptr<eng::OffscreenRenderer> renderer;
    eng::RefPtr<eng::Sprite> background;
};

TEST_F(EffectsScreenshotTest, PraiseOverTheBoard) {
    auto board = BoardDemoScene::create();
    ASSERT_TRUE(board);
    eng::Director::getInstance()->runWithScene(board);
    effects->addToLayer(board, 4, Vec2::ZERO);
    frames(70);  // the tray has slid in
    const Vec2 at = board->getTable()->calculateNodePosition(9.5f, 4.5f) + Vec2(0, 168);
    const eng::Color4B before = backgroundAt(at);
    effects->runTextEffect(at, 4, 0);
    frames(20);  // between its growth and its shrink
    save("effects_praise.png");
    EXPECT_GT(changeAt(at + Vec2(-60, 0), before), 60);
}

TEST_F(EffectsScreenshotTest, TheFreeHintRewardOverTheBoard) {
    auto board = BoardDemoScene::create();
    ASSERT_TRUE(board);
    eng::Director::getInstance()->runWithScene(board);
    effects->addToLayer(board, 4, Vec2::ZERO);
    frames(70);
    effects->runHintEffect(Vec2(win().width / 2, win().height / 2), Vec2(560, 1060), nullptr);
    frames(48);  // grown, the sparkle turning behind it
    save("effects_hint_reward.png");
}

TEST_F(EffectsScreenshotTest, AnExplosionAtTheTarget) {
    const Vec2 at(320, 600);
    const eng::Color4B before = backgroundAt(at);
    effects->runExplosionAction(at, 0);
    frames(12);  // the fourth of ten frames
    save("effects_explosion.png");
    EXPECT_GT(changeAt(at, before), 100);
}

TEST_F(EffectsScreenshotTest, AnIncomingRocketTheBomberAndItsBlast) {
    effects->runEffect(Vec2(500, 300), Vec2(100, 700), Vec2(320, 904), 6, false, nullptr);
    effects->runAttackMeAction(Vec2(540, 1000), Vec2(120, 300), 2, 0, 2.0f);
    frames(66);  // the plane comes in, the rocket is half-way
    save("effects_bomber_flight.png");
    EXPECT_EQ(effects->getChildrenCount(), 2u);
    frames(90 + 108 - 66);  // the cloud rises as the white flash fades
    save("effects_bomber_blast.png");
    frames(60);
    EXPECT_EQ(effects->getChildrenCount(), 0u);
}

TEST_F(EffectsScreenshotTest, TheGiftOpeningMidAnimation) {
    // A dimmed panel, as the level-complete popup shows the effect.
    auto dim = eng::LayerColor::create(eng::Color4B(0, 0, 0, 150));
    scene->addChild(dim, 5);
    auto gift = EffectOpenGift::create();
    const Vec2 at(win().width / 2, win().height / 2 + 100);
    gift->setCascadeOpacityEnabled(true);
    gift->show({{EffectOpenGift::GIFT_HINT, 0, 3}, {EffectOpenGift::GIFT_COIN, 2, 200}}, dim, at, nullptr);
    frames(48 + 36);  // the gifts are on their way out of the open box
    save("effects_gift_opening.png");
    frames(60);  // landed
    save("effects_gift_landed.png");
    const eng::Color4B dimmed = renderer->getPixelAtWorld(Vec2(40, 40));
    EXPECT_GT(changeAt(at + Vec2(100, 60), dimmed), 100);
    EXPECT_GT(changeAt(at + Vec2(-100, 60), dimmed), 60);
}

}  // namespace
