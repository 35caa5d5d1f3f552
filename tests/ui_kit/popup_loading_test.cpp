// The loading popup: one instance for the process that moves onto whichever
// node shows it, its fade, spinner and message, the cancel button that
// appears after five seconds, the quarter second it stays up at least, the
// touches it swallows, and the cancel action forgotten when the node it was
// shown on goes away.
#include "ui/PopupLoading.h"

#include "engine/base/log.h"
#include "popup_fixture.h"

using namespace eng;
using namespace ui_kit_test;

namespace {

class PopupLoadingTest : public PopupTest {
protected:
    // Nothing here looks at pixels: frames run without drawing.
    void SetUp() override {
        PopupTest::SetUp();
        Director::getInstance()->setRenderer(nullptr);
    }
    static PopupLoading* loading() { return PopupLoading::getInstance(); }
    static Vec2 cancelPlace() { return Vec2(320, 150); }
    // Seconds as whole frames of the virtual clock.
    static void seconds(double s) { frames(static_cast<int>(s * 60 + 0.5)); }
};

}  // namespace

TEST_F(PopupLoadingTest, ShowFadesInOnTheNodeWithASpinnerAndTheMessage) {
    std::vector<std::string> logs;
    setLogSink([&logs](LogPriority, const std::string&, const std::string& line) { logs.push_back(line); });
    PopupLoading* p = loading();
    ASSERT_TRUE(p);
    EXPECT_EQ(PopupLoading::getInstance(), p);
    EXPECT_FALSE(p->isVisible());
    p->show(scene, nullptr, "Signing in");
    setLogSink(nullptr);
    EXPECT_EQ(logs, (std::vector<std::string>{"cpp PopupLoading init", "cpp PopupLoading show"}));

    EXPECT_EQ(p->getParent(), scene.get());
    EXPECT_EQ(p->getLocalZOrder(), 1000);
    EXPECT_TRUE(p->isVisible());
    EXPECT_EQ(p->getOpacity(), 0);
    EXPECT_EQ(p->getContentSize(), Size(640, 1136));
    EXPECT_EQ(p->getBackGroundColor(), Color3B(0, 0, 0));
    EXPECT_EQ(p->getBackGroundColorOpacity(), 100);
    EXPECT_EQ(p->getChildByTag(PopupLoading::kIconTag), p->getIcon());
    EXPECT_EQ(p->getChildByTag(PopupLoading::kMessageTag), p->getMessage());
    EXPECT_EQ(p->getChildByTag(PopupLoading::kCancelTag), p->getCancelButton());

    Sprite* icon = p->getIcon();
    EXPECT_EQ(icon->getFrameName(), "ic_replay.png");
    EXPECT_EQ(icon->getPosition(), Vec2(320, 568));
    EXPECT_FLOAT_EQ(icon->getScale(), 0);
    Label* message = p->getMessage();
    EXPECT_TRUE(message->isVisible());
    EXPECT_EQ(message->getString(), "Signing in");
    EXPECT_EQ(message->getPosition(), Vec2(320, 868));
    EXPECT_FLOAT_EQ(message->getTTFConfig().fontSize, 50);
    EXPECT_EQ(message->getTTFConfig().fontFilePath,
              MultiLanguageManager::getInstance()->getCurrentLanguageFontFile());
    EXPECT_FALSE(p->getCancelButton()->isVisible());

    // Exponential-out: most of the fade in its first frames, all of it at 0.5 s.
    frames(3);
    EXPECT_GT(p->getOpacity(), 100);
    EXPECT_LT(p->getOpacity(), 255);
    frames(12);  // 0.25 s: a quarter turn a quarter second
    EXPECT_NEAR(icon->getRotation(), 90, 1e-2);
    frames(15);
    EXPECT_EQ(p->getOpacity(), 255);
    EXPECT_LT(icon->getScale(), 1);
    frames(15);  // 0.75 s
    EXPECT_FLOAT_EQ(icon->getScale(), 1);
    frames(15);  // a full turn a second, for ever
    EXPECT_NEAR(std::fmod(icon->getRotation(), 360.0f), 0, 1e-2);
    seconds(10);
    EXPECT_TRUE(p->isVisible());
    EXPECT_GT(p->getNumberOfRunningActions() + icon->getNumberOfRunningActions(), 0u);
}

TEST_F(PopupLoadingTest, AnEmptyTextShowsNoMessageAndNoActionNoCancelButton) {
    PopupLoading* p = loading();
    p->show(scene, nullptr, "");
    EXPECT_FALSE(p->getMessage()->isVisible());
    EXPECT_FALSE(p->getCancelButton()->isVisible());
    EXPECT_TRUE(p->getIcon()->isVisible());
    seconds(6);
    EXPECT_FALSE(p->getCancelButton()->isVisible());
    // A cancel action alone shows the button but still no message.
    p->show(
        scene, [] {}, "");
    EXPECT_FALSE(p->getMessage()->isVisible());
    EXPECT_TRUE(p->getCancelButton()->isVisible());
}

TEST_F(PopupLoadingTest, CancelButtonAppearsAfterFiveSecondsAndRunsTheActionOncePerTap) {
    int cancels = 0;
    PopupLoading* p = loading();
    p->show(
        scene, [&cancels] { ++cancels; }, text("popup_loadingcommon_description"));
    ButtonOpacity* cancel = p->getCancelButton();
    EXPECT_EQ(cancel->getPosition(), cancelPlace());
    EXPECT_EQ(cancel->getTitleText(), text("popup_loading_cancel"));
    EXPECT_FALSE(cancel->getTitleText().empty());
    EXPECT_FLOAT_EQ(cancel->getTitleFontSize(), 40);
    EXPECT_EQ(cancel->getTitleFontName(), MultiLanguageManager::getInstance()->getCurrentLanguageFontFile());
    EXPECT_TRUE(cancel->isVisible());

    frames(299);
    EXPECT_EQ(cancel->getOpacity(), 0);
    EXPECT_FLOAT_EQ(cancel->getScale(), 0);
    // Nothing to tap yet: the touch is swallowed by the sheet.
    tap(cancelPlace());
    EXPECT_EQ(cancels, 0);
    frames(1 + 30);  // 5 s, then half a second of fade and scale
    EXPECT_EQ(cancel->getOpacity(), 255);
    EXPECT_FLOAT_EQ(cancel->getScale(), 0.7f);

    AudioEngine::clearRecord();
    tap(cancelPlace());
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(clickSounds(), 1);
    EXPECT_TRUE(p->isVisible());
    tap(cancelPlace());
    EXPECT_EQ(cancels, 2);

    // An action that hides the popup (the usual one) runs once and takes it down.
    int hides = 0;
    p->show(
        scene,
        [&hides] {
            ++hides;
            PopupLoading::getInstance()->hide();
        },
        "");
    seconds(5.5);
    tap(cancelPlace());
    EXPECT_EQ(hides, 1);
    EXPECT_FALSE(p->isVisible());
    EXPECT_FALSE(p->hasCancelAction());
}

TEST_F(PopupLoadingTest, HideKeepsThePopupUpForAtLeastAQuarterSecond) {
    struct Case {
        int shownFrames;
        int framesToVanish;  // 0: at once
    } cases[] = {{6, 9}, {0, 15}, {14, 1}, {15, 0}, {60, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shownFrames);
        PopupLoading* p = loading();
        p->show(
            scene, [] {}, "wait");
        frames(c.shownFrames);
        p->hide();
        EXPECT_FALSE(p->hasCancelAction());
        if (c.framesToVanish > 0) {
            frames(c.framesToVanish - 1);
            EXPECT_TRUE(p->isVisible());
            frames(1);
        }
        EXPECT_FALSE(p->isVisible());
        frames(20);
        EXPECT_FALSE(p->isVisible());
    }
    // A show while the hide is still pending drops it.
    PopupLoading* p = loading();
    p->show(scene, nullptr, "wait");
    frames(6);
    p->hide();
    frames(4);
    p->show(scene, nullptr, "again");
    frames(30);
    EXPECT_TRUE(p->isVisible());
    // Hiding a popup that is not up does nothing.
    p->hide();
    frames(20);
    p->hide();
    EXPECT_FALSE(p->isVisible());
}

TEST_F(PopupLoadingTest, HideBeforeFiveSecondsMeansTheCancelNeverShowsNorRuns) {
    int cancels = 0;
    PopupLoading* p = loading();
    p->show(
        scene, [&cancels] { ++cancels; }, "wait");
    seconds(2);
    p->hide();
    seconds(4);
    tap(cancelPlace());
    EXPECT_FALSE(p->isVisible());
    // Shown again without a cancel: no button, and the old action is gone.
    p->show(scene, nullptr, "wait");
    seconds(6);
    EXPECT_FALSE(p->getCancelButton()->isVisible());
    tap(cancelPlace());
    EXPECT_EQ(cancels, 0);
}

TEST_F(PopupLoadingTest, SwallowsEveryTouchWhileUp) {
    BelowRecorder below(scene);
    PopupLoading* p = loading();
    p->show(scene, nullptr, "");
    for (Vec2 at : {Vec2(1, 1), Vec2(320, 568), Vec2(639, 1135), cancelPlace()}) tap(at);
    EXPECT_EQ(below.began, 0);
    seconds(1);
    p->hide();
    tap(Vec2(320, 568));
    EXPECT_EQ(below.began, 1);
}

TEST_F(PopupLoadingTest, MovesOntoTheNodeOfTheNextScene) {
    PopupLoading* p = loading();
    p->show(scene, nullptr, "first");
    seconds(1);
    auto next = Scene::create();
    auto layer = Node::create();
    next->addChild(layer);
    Director::getInstance()->replaceScene(next);
    frames(1);
    std::vector<std::string> logs;
    setLogSink([&logs](LogPriority, const std::string&, const std::string& line) { logs.push_back(line); });
    p->show(layer, nullptr, "second");
    setLogSink(nullptr);
    EXPECT_EQ(logs, (std::vector<std::string>{"cpp PopupLoading show", "cpp remove from parent"}));
    EXPECT_EQ(p->getParent(), layer.get());
    EXPECT_EQ(p->getLocalZOrder(), 1000);
    scene = nullptr;  // the old scene goes at the end of the fade
    frames(40);
    EXPECT_EQ(Director::getInstance()->getRunningScene(), next.get());
    EXPECT_EQ(PopupLoading::getInstance(), p);
    EXPECT_TRUE(p->isVisible());
    EXPECT_EQ(p->getMessage()->getString(), "second");
    // It runs on its new scene: the spinner turns and the fade completes.
    float turned = p->getIcon()->getRotation();
    frames(15);
    EXPECT_NEAR(p->getIcon()->getRotation() - turned, 90, 1e-2);
    EXPECT_EQ(p->getOpacity(), 255);
}

TEST_F(PopupLoadingTest, LeavingTheNodeItWasShownOnForgetsTheCancelAction) {
    // What a screen's cancel action holds: when the screen goes, so must
    // the action, or a later tap would reach a destroyed screen.
    auto screenState = std::make_shared<int>(0);
    PopupLoading* p = loading();
    p->show(
        scene, [screenState] { ++*screenState; }, "signing in");
    EXPECT_EQ(screenState.use_count(), 2);
    seconds(1);
    auto next = Scene::create();
    Director::getInstance()->replaceScene(next);
    scene = nullptr;
    frames(40);
    EXPECT_EQ(screenState.use_count(), 1);
    EXPECT_FALSE(p->hasCancelAction());
    EXPECT_FALSE(p->isVisible());

    // A popup it was shown on is removed while the scene stays.
    auto panel = Node::create();
    next->addChild(panel);
    p->show(
        panel, [screenState] { ++*screenState; }, "");
    panel->removeFromParent();
    EXPECT_EQ(screenState.use_count(), 1);

    p->show(next, nullptr, "");
    seconds(6);
    tap(cancelPlace());
    EXPECT_EQ(*screenState, 0);
}
