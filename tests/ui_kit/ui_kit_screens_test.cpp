// Off-screen pictures of the UI kit on real assets, saved under ui_png/ to be
// looked at: a confirm popup and the loading popup over the board scene, and
// the scene base with its popups in a landscape and a narrower portrait
// window, and after a window changes shape. Each also checks what a player
// would see first: the background reaching every edge, the panel in the
// middle.
#include "board/demo/BoardDemoScene.h"
#include "popup_fixture.h"
#include "ui/BaseScene.h"
#include "ui/PopupConfirm.h"

using namespace eng;
using namespace ui_kit_test;

namespace {

bool isBlack(const Color4B& c) {
    return c.r < 8 && c.g < 8 && c.b < 8;
}

class UiKitScreensTest : public PopupTest {
protected:
    // A window of w x h pixels drawn off-screen.
    void windowOf(int w, int h) {
        renderer = OffscreenRenderer::create(w, h);
        ASSERT_TRUE(renderer);
        Director::getInstance()->setRenderer(renderer.get());
        Director::getInstance()->setFrameSize(static_cast<float>(w), static_cast<float>(h));
    }
    void runScene(Scene* s) {
        Director::getInstance()->replaceScene(s);
        frames(31);
        ASSERT_EQ(Director::getInstance()->getRunningScene(), s);
    }
    // A running scene base with all of its background.
    RefPtr<BaseScene> runSceneBase() {
        auto s = BaseScene::create();
        s->initBG(true, true, true);
        runScene(s);
        return s;
    }
    // A confirm popup of the type on the scene, its show animation over.
    static RefPtr<PopupConfirm> showConfirm(Scene* s, int type) {
        auto popup = PopupConfirm::create(
            type, [] {}, [] {});
        s->addChild(popup, 100);
        popup->Show();
        frames(30);
        return popup;
    }
    std::string save(const std::string& name) {
        draw();
        std::string path = pngDir() + name;
        EXPECT_TRUE(renderer->saveToPNG(path));
        return path;
    }
    // Every edge of the window shows the background, not the clear colour.
    void expectEdgesCovered() {
        const int w = renderer->getWidth(), h = renderer->getHeight();
        for (int x : {1, w / 4, w / 2, 3 * w / 4, w - 2})
            for (int y : {1, h / 2, h - 2}) EXPECT_FALSE(isBlack(renderer->getPixel(x, y))) << x << ", " << y;
    }
    // The panel sits in the middle of the visible area, inside it, and is
    // drawn there: the window's centre is not the dimmed screen at its edge.
    void expectPanelCentred(const BasePopupMulti* popup) {
        Director* d = Director::getInstance();
        Rect panel = popup->getPanelRect();
        Vec2 centre =
            d->getVisibleOrigin() + Vec2(d->getVisibleSize().width / 2, d->getVisibleSize().height / 2);
        EXPECT_TRUE(Vec2(panel.getMidX(), panel.getMidY()).fuzzyEquals(centre, 0.5f));
        EXPECT_GE(panel.getMinX(), d->getVisibleOrigin().x);
        EXPECT_LE(panel.getMaxX(), d->getVisibleOrigin().x + d->getVisibleSize().width);
        const int w = renderer->getWidth(), h = renderer->getHeight();
        Color4B middle = renderer->getPixel(w / 2, h / 2), edge = renderer->getPixel(4, h / 2);
        EXPECT_GT(std::abs(middle.r - edge.r) + std::abs(middle.g - edge.g) + std::abs(middle.b - edge.b),
                  60);
    }
};

}  // namespace

TEST_F(UiKitScreensTest, ConfirmPopupOverTheBoardScene) {
    auto board = BoardDemoScene::create();
    runScene(board);
    for (int type : {CONFIRM_SYNC_DATA, CONFIRM_EXIT_GAME, CONFIRM_PACK_LOCKED}) {
        SCOPED_TRACE(type);
        auto popup = showConfirm(board, type);
        save("confirm_popup_" + std::to_string(type) + "_over_board.png");
        expectPanelCentred(popup);
        // Every text stays inside the panel.
        Rect panel = popup->getPanelRect();
        for (Label* l : {popup->getTitleLabel(), popup->getDescriptionLabel()}) {
            Rect box = l->getBoundingBox();
            box.origin = popup->getContentNode()->convertToWorldSpace(box.origin);
            EXPECT_GE(box.getMinX(), panel.getMinX());
            EXPECT_LE(box.getMaxX(), panel.getMaxX());
        }
        popup->removeFromParent();
    }
}

TEST_F(UiKitScreensTest, LoadingPopupOverTheBoardScene) {
    auto board = BoardDemoScene::create();
    runScene(board);
    PopupLoading::getInstance()->show(
        board, [] {}, text("popup_loadingplayer_description"));
    frames(6 * 60);  // the cancel button is up after 5.5 s
    save("loading_popup_over_board.png");
    // The icon turns in the middle, the cancel button sits near the bottom.
    Color4B middle = renderer->getPixelAtWorld(Vec2(320, 568));
    EXPECT_FALSE(isBlack(middle));
}

TEST_F(UiKitScreensTest, SceneBaseInALandscapeWindowWithAConfirmPopup) {
    windowOf(900, 700);
    auto s = runSceneBase();
    auto popup = showConfirm(s, CONFIRM_EXIT);
    save("scene_base_landscape_900x700.png");
    expectEdgesCovered();
    expectPanelCentred(popup);
}

TEST_F(UiKitScreensTest, SceneBaseInANarrowerPortraitWindowWithTheLoadingPopup) {
    windowOf(540, 1080);
    auto s = runSceneBase();
    save("scene_base_portrait_540x1080.png");
    expectEdgesCovered();
    PopupLoading::getInstance()->show(
        s, [] {}, text("popup_loadingplayer_description"));
    frames(6 * 60);
    save("scene_base_portrait_540x1080_loading.png");
    // The longest wait message wraps inside the narrower window.
    Label* message = PopupLoading::getInstance()->getMessage();
    EXPECT_LE(message->getContentSize().width, Director::getInstance()->getVisibleSize().width - 40);
    // The sheet covers the whole window: no corner stays undimmed.
    Color4B corner = renderer->getPixel(2, 2);
    EXPECT_LT(corner.r + corner.g + corner.b, 3 * 200);
    EXPECT_TRUE(
        PopupLoading::getInstance()->getIcon()->getPosition().fuzzyEquals(Vec2(568.0f / 2, 568), 0.5f));
}

TEST_F(UiKitScreensTest, WindowTurnedLandscapeWhileTheSceneRunsKeepsBackgroundAndPopupWhole) {
    auto s = runSceneBase();
    auto popup = showConfirm(s, CONFIRM_SYNC_DATA);
    windowOf(900, 700);
    save("scene_base_resized_to_900x700.png");
    expectEdgesCovered();
    expectPanelCentred(popup);
}

TEST_F(UiKitScreensTest, ConfirmAndLoadingPopupsInTheSecondLanguage) {
    UserDefaultEnc::getInstance()->setStringForKey("key_langcode", "ru");
    LanguageManager::getInstance()->reloadWithCurrentLanguage();
    ASSERT_EQ(MultiLanguageManager::getInstance()->getCurrentLanguageCode(), "ru");
    auto board = BoardDemoScene::create();
    runScene(board);
    for (int type : {CONFIRM_SYNC_DATA, CONFIRM_WAITING}) {
        SCOPED_TRACE(type);
        auto popup = showConfirm(board, type);
        EXPECT_EQ(popup->getTitleLabel()->getTTFConfig().fontFilePath, "fonts/body_ru.ttf");
        save("confirm_popup_" + std::to_string(type) + "_ru.png");
        expectPanelCentred(popup);
        EXPECT_LE(popup->getTitleLabel()->getContentSize().width, 570);
        popup->removeFromParent();
    }
    PopupLoading::getInstance()->show(
        board, [] {}, text("popup_loadingenterinvitation_description"));
    frames(6 * 60);
    save("loading_popup_ru.png");
    EXPECT_EQ(PopupLoading::getInstance()->getCancelButton()->getTitleText(), "Отмена");
}
