// The puzzle chooser drawn off-screen at the design size, in English and in
// Russian, and saved to be looked at (build/ui_png/chooser_*.png): the
// packages page with completed, open and locked packages, and the levels
// page with completed, current, gift and locked boxes. Every text stays in
// the box it stands in.
#include "chooser_fixture.h"

using choosertest::ChooserTest;

namespace {

class ChooserScreens : public ChooserTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        ChooserTest::SetUp();
        if (IsSkipped()) return;
        useLanguage(GetParam());
        folder = std::string(TARVOLIN_BIN_DIR) + "/../ui_png/";
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        ChooserTest::TearDown();
        renderer.reset();
    }
    // The renderer goes in after the chooser opened (opening resets the
    // director); it draws a window of the director's frame size.
    void save(const std::string& name) {
        const eng::Size frame = eng::Director::getInstance()->getFrameSize();
        if (!renderer)
            renderer =
                eng::OffscreenRenderer::create(static_cast<int>(frame.width), static_cast<int>(frame.height));
        ASSERT_TRUE(renderer);
        eng::Director::getInstance()->setRenderer(renderer.get());
        eng::Director::getInstance()->drawScene(true);
        EXPECT_TRUE(renderer->saveToPNG(folder + "chooser_" + name + "_" + GetParam() + ".png"));
    }
    // The label's left and right edges in the coordinates of `space`.
    static std::pair<float, float> edgesIn(const eng::Label* label, const eng::Node* space) {
        eng::Rect box = label->getBoundingBox();
        eng::Vec2 left = space->convertToNodeSpace(label->getParent()->convertToWorldSpace(box.origin));
        eng::Vec2 right = space->convertToNodeSpace(
            label->getParent()->convertToWorldSpace(box.origin + eng::Vec2(box.size.width, 0)));
        return {left.x, right.x};
    }
    void expectLabelsOnScreen() {
        const float width = windowWidth();
        for (eng::Label* label : find<eng::Label>(running())) {
            if (!label->isVisible() || label->getString().empty()) continue;
            if (!label->getParent()->isVisible()) continue;
            auto [left, right] = edgesIn(label, running());
            if (right < 0 || left > width) continue;  // on the page out of sight
            EXPECT_GE(left, -1) << label->getString();
            EXPECT_LE(right, width + 1) << label->getString();
        }
    }

    std::unique_ptr<eng::OffscreenRenderer> renderer;
    std::string folder;
};

}  // namespace

TEST_P(ChooserScreens, ThePackagesPage) {
    setStars({12, 5, 0, 0, 0, 0});
    record().gold = 1250;
    ASSERT_TRUE(open(-1, -1));
    frames(2);
    save("packages");
    expectLabelsOnScreen();
    const int count = PuzzleStoringManager::getInstance()->getTotalPackages();
    ASSERT_GT(count, 2);
    for (int p = 0; p < count; ++p) {
        SCOPED_TRACE(p);
        eng::Node* r = row(p);
        ASSERT_TRUE(r);
        // Title and description end before the star box on the right.
        auto* starBox = rowPart(p, "sprstarbg");
        const float boxLeft = starBox->getPositionX() - starBox->getContentSize().width / 2;
        for (const char* name : {"titlelb", "descriptionlb"}) {
            auto* label = dynamic_cast<eng::Label*>(rowPart(p, name));
            ASSERT_TRUE(label);
            EXPECT_FALSE(label->getString().empty()) << name;
            EXPECT_LE(edgesIn(label, r).second, boxLeft - 10) << label->getString();
        }
        auto* progress = dynamic_cast<eng::Label*>(rowPart(p, "chaptertotalstartlb"));
        EXPECT_LE(progress->getContentSize().width, starBox->getContentSize().width - 20);
    }
    // The counters stay on their bars.
    auto* coins = dynamic_cast<eng::Label*>(chooser()->getPacksPage()->getChildByName("coinlb"));
    ASSERT_TRUE(coins);
    EXPECT_EQ(coins->getString(), "1250");
}

TEST_P(ChooserScreens, TheLevelsPage) {
    // Package 0 as shipped: gifts at levels 5 and 10; three levels done.
    setStars({3});
    ASSERT_TRUE(open(0, 2));
    seconds(0.6);
    save("levels");
    expectLabelsOnScreen();
    for (eng::Node* c : chooser()->getLevelCells()) {
        auto* number = dynamic_cast<eng::Label*>(c->getChildByName("levelnumlb"));
        auto* b = dynamic_cast<eng::ui::Button*>(c->getChildByName("levelbtn"));
        ASSERT_TRUE(number && b);
        EXPECT_LE(number->getContentSize().width, b->getContentSize().width - 30);
    }
    // The same page when the first gift is the next level.
    setStars({4});
    chooser()->loadLevels(0);
    frames(2);
    save("levels_gift_next");
}

TEST_P(ChooserScreens, ThePageOfTheNextLevelInAPackageOfThreePages) {
    useLevels({45}, {{0, {30}}});
    setStars({23});
    ASSERT_TRUE(open(0, 0));
    frames(2);
    save("levels_second_page");
    expectLabelsOnScreen();
    auto* dots = chooser()->getLevelsPageView()->getIndicator();
    ASSERT_TRUE(dots);
    ASSERT_EQ(dots->getIndexNodes().size(), 3u);
    EXPECT_EQ(dots->getIndicatedIndex(), 1);
}

// A tall phone, a tablet and a landscape window: the window is 1136 points
// high and as wide as its shape makes it.
TEST_P(ChooserScreens, OtherWindowShapes) {
    const struct {
        const char* name;
        float w, h;
    } shapes[] = {{"tall", 540, 1170}, {"tablet", 852, 1136}, {"landscape", 1136, 640}};
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.name);
        // A new window: a renderer of its size.
        eng::Director::getInstance()->setRenderer(nullptr);
        renderer.reset();
        setStars({12, 5, 0, 0, 0, 0});
        record().gold = 1250;
        frameSize = eng::Size(shape.w, shape.h);
        ASSERT_TRUE(open(-1, -1));
        frames(2);
        save(std::string("packages_") + shape.name);
        expectLabelsOnScreen();
        // Every row keeps a margin to both window edges.
        const float width = windowWidth();
        for (int p = 0; p < PuzzleStoringManager::getInstance()->getTotalPackages(); ++p) {
            SCOPED_TRACE(p);
            const eng::Rect r = worldBox(row(p));
            EXPECT_GE(r.getMinX(), 19);
            EXPECT_LE(r.getMaxX(), width - 19);
        }

        setStars({3});
        ASSERT_TRUE(open(0, 2));
        frames(2);
        save(std::string("levels_") + shape.name);
        expectLabelsOnScreen();
        // Boxes side by side never touch, nor stand further apart than on a
        // tablet, and every box is on the window; the grid is centred.
        for (int i = 0; i < 12; ++i) {
            SCOPED_TRACE(i);
            const eng::Rect b = worldBox(box(i));
            EXPECT_GE(b.getMinX(), 0);
            EXPECT_LE(b.getMaxX(), width);
            if (i % 4 < 3) {
                const float gap = worldBox(box(i + 1)).getMinX() - b.getMaxX();
                EXPECT_GE(gap, 10);
                EXPECT_LE(gap, 100);
            }
        }
        EXPECT_NEAR(worldBox(box(0)).getMinX() + worldBox(box(3)).getMaxX(), width, 8);
        // The smaller boxes still take their taps.
        tap(box(3));
        seconds(0.6);
        EXPECT_EQ(GameManager::getInstance()->getCurrentLevel(), 3);
        EXPECT_NE(dynamic_cast<SceneGameplay*>(running()), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, ChooserScreens, ::testing::Values("en", "ru"));
