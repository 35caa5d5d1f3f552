// The main menu drawn off-screen in English and Russian, in a window of the
// design shape and in a wider one, saved under build/menus_png/ to be looked
// at: the title at rest and with its "10x10" mid-bounce, the counters under
// the cup, the mode buttons and the bottom row. Each picture also checks
// what a player would see first: every text inside the window, the mode
// buttons' titles inside their buttons.
#include <filesystem>
#include <tuple>

#include "main_menu_fixture.h"

using menus_test::MainMenuTest;

namespace {

struct Window {
    const char* language;
    int width, height;
};

class MainMenuScreens : public MainMenuTest, public ::testing::WithParamInterface<Window> {
protected:
    void SetUp() override {
        MainMenuTest::SetUp();
        if (IsSkipped()) return;
        const Window& w = GetParam();
        renderer = eng::OffscreenRenderer::create(w.width, w.height);
        ASSERT_TRUE(renderer);
        eng::Director::getInstance()->setRenderer(renderer.get());
        eng::Director::getInstance()->setFrameSize(float(w.width), float(w.height));
        useLanguage(w.language);
        folder = std::string(TARVOLIN_BIN_DIR) + "/../menus_png/";
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        MainMenuTest::TearDown();
        eng::Director::getInstance()->setFrameSize(640, 1136);
        renderer.reset();
    }
    void save(const std::string& what) {
        const Window& w = GetParam();
        eng::Director::getInstance()->drawScene(true);
        const std::string name = "main_menu_" + what + "_" + w.language + "_" + std::to_string(w.width) +
                                 "x" + std::to_string(w.height) + ".png";
        EXPECT_TRUE(renderer->saveToPNG(folder + name));
    }
    // The label's box in world space; any other node's box is the
    // fixture's.
    using MainMenuTest::worldBox;
    static eng::Rect worldBox(eng::Label* label) {
        eng::Rect box = label->getBoundingBox();
        eng::Vec2 a = label->getParent()->convertToWorldSpace(box.origin);
        eng::Vec2 b =
            label->getParent()->convertToWorldSpace(box.origin + eng::Vec2(box.size.width, box.size.height));
        return eng::Rect(a.x, a.y, b.x - a.x, b.y - a.y);
    }

    // The node and all its ancestors are visible.
    static bool shown(const eng::Node* node) {
        for (; node; node = node->getParent())
            if (!node->isVisible()) return false;
        return true;
    }

    std::unique_ptr<eng::OffscreenRenderer> renderer;
    std::string folder;
};

}  // namespace

TEST_P(MainMenuScreens, TheMenuAsAPlayerSeesIt) {
    record().hsClassic = 3120;
    record().winCount = 17;
    ASSERT_NE(openMenu(), nullptr);
    ASSERT_NE(layer(), nullptr);
    // The "10x10" in the middle of its wobble, then at rest.
    seconds(0.8);
    save("bounce");
    EXPECT_NE(layer()->getSubtitleNumberSprite()->getRotation(), 0);
    seconds(0.5);
    save("rest");

    const float width = eng::Director::getInstance()->getVisibleSize().width;
    for (eng::Label* label : find<eng::Label>(running())) {
        if (!shown(label) || label->getString().empty()) continue;
        eng::Rect box = worldBox(label);
        EXPECT_GE(box.getMinX(), 0) << label->getString();
        EXPECT_LE(box.getMaxX(), width) << label->getString();
    }
    for (ButtonOpacity* button : {layer()->getPuzzleButton(), layer()->getOnlineButton()}) {
        auto* title = dynamic_cast<eng::Label*>(button->getChildByName(LayerMainMenu::kButtonLabelName));
        ASSERT_NE(title, nullptr);
        eng::Rect inner = worldBox(title), outer = worldBox(button);
        EXPECT_GE(inner.getMinX(), outer.getMinX()) << title->getString();
        EXPECT_LE(inner.getMaxX(), outer.getMaxX()) << title->getString();
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, MainMenuScreens,
                         ::testing::Values(Window{"en", 640, 1136}, Window{"ru", 640, 1136},
                                           Window{"en", 768, 1024}, Window{"ru", 768, 1024}),
                         [](const ::testing::TestParamInfo<Window>& info) {
                             return std::string(info.param.language) + "_" +
                                    std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });
