// The real asset tree drawn off-screen (skipped when the tree is not built):
// sheet frames, the popup box, fonts and the particle files all load and
// land where they are put.
#include "render/render_fixture.h"

using namespace eng;
using namespace render_test;

// Builds a level-like scene from the built asset tree with the engine's loaders, draws it
// off-screen and compares sampled pixels. SetUp points the shared FileUtils at the tree before the
// test body loads by short name, and TearDown clears those settings so that later tests don't
// inherit them. TearDown runs after a skip as well, when the paths were not yet set.
class AssetSceneTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        root = TARVOLIN_TEST_ASSET_DIR;
        if (!render_detail::fileExists(root + "/packer_plists/tarvolin_0.plist"))
            GTEST_SKIP() << "asset tree not built";
        FileUtils::getInstance()->setAssetRoot(root);
        FileUtils::getInstance()->setSearchPaths({"packer_plists", "images", ""});
    }
    void TearDown() override {
        FileUtils::getInstance()->setSearchPaths({});
        FileUtils::getInstance()->setAssetRoot("");
        RenderTest::TearDown();
    }
    std::string root;
};

TEST_F(AssetSceneTest, AGameplayLikeFrameFromTheShippedPictures) {
    for (const char* sheet : {"tarvolin_0.plist", "tarvolin_1.plist"})
        ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet)) << sheet;
    auto bg = Sprite::create("background.jpg");
    ASSERT_TRUE(bg);
    bg->setPosition(320, 568);
    scene->addChild(bg, -1);
    for (int i = 0; i < 8; ++i) {
        auto t = Sprite::createWithSpriteFrameName("tile_" + std::to_string(i) + ".png");
        ASSERT_TRUE(t) << i;
        EXPECT_EQ(t->getContentSize().width, t->getContentSize().height);
        EXPECT_GT(t->getContentSize().width, 40);
        t->setPosition(60 + i * 70.f, 300);
        scene->addChild(t);
    }
    auto score = Label::createWithTTF("1234", "fonts/headline.ttf", 60);
    EXPECT_NE(score->getResolvedFontPath(), Label::defaultFontPath());
    score->enableOutline(Color4B(0, 227, 255, 255), 2);
    score->setPosition(320, 1000);
    scene->addChild(score);
    auto dim = LayerColor::create(Color4B(0, 0, 0, 150));
    scene->addChild(dim, 3);
    auto box = Sprite::createWithSpriteFrameName("box_popup.png");
    ASSERT_TRUE(box);
    // Each axis gets its own factor, so the box comes out 570 by 350 whatever size the picture
    // has.
    box->setScale(570 / box->getContentSize().width, 350 / box->getContentSize().height);
    box->setPosition(320, 628);
    scene->addChild(box, 4);
    auto title = Label::createWithTTF("LEVEL COMPLETE", "fonts/headline.ttf", 48);
    title->setPosition(285, 300);
    box->addChild(title);
    for (const char* ptx : {"ptx/ptx_congrats.plist", "ptx/ptx_star_completed.plist"}) {
        auto p = ParticleSystemQuad::create(ptx);
        ASSERT_TRUE(p) << ptx;
        p->setPosition(320, 700);
        scene->addChild(p, 5);
    }
    // The emitters need time to pass before they have particles to draw.
    Director::getInstance()->stepFrames(30);
    draw();
    save("gameplay");
    // A tile below the dimming layer: darker than the tile itself but not the background.
    Color4B tile = at(60, 300), beside = at(95, 300);
    // Tile 0 is centred at x 60 and tile 1 at 130, so 95 is the midpoint between them. Both
    // samples lie under the dimming layer, which therefore can't cause the difference by itself.
    EXPECT_NE(tile, beside);
    // Background, eight tiles, dimming layer and box make 11 at one quad each, so passing 12 takes
    // text or particles too.
    EXPECT_GT(renderer->getLastFrameStats().quads, 12u);
}
