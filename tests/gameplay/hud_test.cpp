// The in-game HUD in both forms: its widgets and places, the new-best rule,
// the level caption, the counting labels, the spent-coins label, and the
// rewarded video that grants one free hint, with the listener slot that
// makes a video's events reach the screen that started it.
#include "scene_fixture.h"

#include "menus/PopupShop.h"
#include "platform/desktop/app/tree_dump.h"
#include "support/tree_boxes.h"

using namespace scenetest;

namespace {

class Hud : public SceneTest {
protected:
    void videoLoaded(bool loaded) { answer(AdmobHelper::kClassName, "IsRewardLoaded", loaded); }
    // The host plays a video to its end; the events reach the game on the
    // next frame, as every host callback does.
    static void hostPlaysVideo(bool reward) {
        HostCallbacks::nativeRewardedVideoAdOpened();
        HostCallbacks::nativeRewardedVideoStarted();
        if (reward) HostCallbacks::nativeRewarded();
        HostCallbacks::nativeRewardedVideoAdClosed();
        frames(1);
    }
    // Sprites of the hint reward flight on the effects layer.
    static size_t hintFlights() {
        size_t n = 0;
        for (eng::Node* child : EffectManager::getInstance()->getChildren())
            if (auto* s = dynamic_cast<eng::Sprite*>(child)) n += s->getFrameName() == "ic_hint.png";
        return n;
    }
    static eng::Vec2 at(const eng::Node* node) { return node->getPosition(); }
    // Taps the hint button of a game without coins for a hint, which opens the
    // shop over the game, and lets the shop's opening run; the shop, or null.
    PopupShop* openShopFromHint() {
        tap(hud()->getHintButton());
        PopupShop* shop = scene->getPopupShop();
        if (shop) seconds(0.5);
        return shop;
    }
};

}  // namespace

TEST_F(Hud, TheClassicFormShowsTheCupBetweenTheScoreAndTheBestUnderThePauseButton) {
    startClassic();
    const eng::Size win = eng::Director::getInstance()->getVisibleSize();
    const eng::Vec2 centre(win.width / 2, win.height / 2);
    ASSERT_NE(hud()->getCupSprite(), nullptr);
    EXPECT_EQ(at(hud()->getCupSprite()), centre + eng::Vec2(0, 430));
    EXPECT_FLOAT_EQ(hud()->getCupSprite()->getScale(), 0.5f);
    EXPECT_EQ(at(hud()->getScoreLabel()), centre + eng::Vec2(-50, 410));
    EXPECT_EQ(hud()->getScoreLabel()->getAnchorPoint(), eng::Vec2(1, 0.5f));
    EXPECT_EQ(at(hud()->getBestLabel()), centre + eng::Vec2(50, 410));
    EXPECT_EQ(hud()->getBestLabel()->getAnchorPoint(), eng::Vec2(0, 0.5f));
    EXPECT_EQ(hud()->getScoreLabel()->getOutlineColor(), eng::Color4B(0, 227, 255, 255));
    ButtonOpacity* pause = hud()->getPauseButton();
    ASSERT_NE(pause, nullptr);
    // Its picture ends on the right edge.
    EXPECT_FLOAT_EQ(at(pause).x, win.width - pause->getContentSize().width / 2);
    EXPECT_FLOAT_EQ(at(pause).y, centre.y + 450);
    for (const void* puzzleWidget :
         {(const void*)hud()->getLevelLabel(), (const void*)hud()->getHintButton(),
          (const void*)hud()->getCoinLabel(), (const void*)hud()->getPriceLabel(),
          (const void*)hud()->getVideoButton(), (const void*)hud()->getReplayButton()})
        EXPECT_EQ(puzzleWidget, nullptr);
    // The counters of the puzzle form are simply not there.
    hud()->reloadCoinLabel();
    hud()->reloadPriceLabel(70);
    hud()->reloadHintLabel();
    hud()->setLevelTxt(0, 0);
    hud()->setEnabledPuzzleModeBtns(false);
    EXPECT_TRUE(pause->isEnabled());
}

TEST_F(Hud, ThePuzzleFormLaysItsCaptionCountersAndButtonsOut) {
    videoLoaded(true);
    startPuzzle(0, 0);
    const eng::Size win = eng::Director::getInstance()->getVisibleSize();
    const eng::Vec2 centre(win.width / 2, win.height / 2);
    EXPECT_EQ(at(hud()->getLevelLabel()), eng::Vec2(30, win.height - 50));
    EXPECT_EQ(hud()->getLevelLabel()->getTextColor(), eng::Color4B(214, 214, 214, 255));
    ButtonOpacity* video = hud()->getVideoButton();
    EXPECT_EQ(at(video), centre + eng::Vec2(0, -410));
    EXPECT_EQ(at(hud()->getReplayButton()), centre + eng::Vec2(-180, -410));
    EXPECT_EQ(at(hud()->getHintButton()), centre + eng::Vec2(180, -410));
    for (ButtonOpacity* b : {video, hud()->getReplayButton(), hud()->getHintButton()})
        EXPECT_FLOAT_EQ(b->getScale(), 0.7f);
    EXPECT_TRUE(video->isEnabled());
    // The price sits below the hint button's bulb, just clear of it; the
    // free-hint count in its box.
    eng::Sprite* bulb = nullptr;
    for (eng::Node* child : hud()->getHintButton()->getChildren())
        if (auto* sprite = dynamic_cast<eng::Sprite*>(child); sprite && sprite->getFrameName() == "ic_hint.png")
            bulb = sprite;
    ASSERT_NE(bulb, nullptr);
    const float below = bulb->getContentSize().height * 0.7f / 2 +
                        hud()->getPriceLabel()->getContentSize().height / 2;
    EXPECT_FLOAT_EQ(at(hud()->getPriceLabel()).x, at(hud()->getHintButton()).x);
    EXPECT_FLOAT_EQ(at(hud()->getPriceLabel()).y, at(hud()->getHintButton()).y - below);
    eng::Node* box = hud()->getHintCountLabel()->getParent();
    EXPECT_EQ(dynamic_cast<eng::Sprite*>(box)->getFrameName(), "box_hint.png");
    EXPECT_EQ(hud()->getScoreLabel(), nullptr);
    EXPECT_EQ(hud()->getCupSprite(), nullptr);
    EXPECT_TRUE(host.callsOf("LoadRewardAd").empty());
}

TEST_F(Hud, ThePuzzleFormsTextsKeepClearOfThePicturesBesideThemInEitherLanguage) {
    using test_support::DumpedBox;
    videoLoaded(true);
    record().gold = 12345;
    for (const char* code : {"en", "ru"}) {
        useLanguage(code);
        for (int package = 0; package < 6; ++package) {
            SCOPED_TRACE(std::string(code) + " package " + std::to_string(package + 1));
            startPuzzle(package, 11);
            const auto boxes = test_support::boxesOfDump(desktop::treeToJson(running()));
            auto one = [&](std::vector<DumpedBox> found, const std::string& what) {
                EXPECT_EQ(found.size(), 1u) << what;
                return found.empty() ? DumpedBox() : found[0];
            };
            const DumpedBox caption = one(test_support::shownWithText(boxes, hud()->getLevelLabel()->getString()),
                                          "the caption");
            const DumpedBox price = one(test_support::shownWithText(boxes, "50"), "the price");
            const DumpedBox bulb = one(test_support::shownWithFrame(boxes, "ic_hint.png"), "the bulb");
            EXPECT_FALSE(price.overlaps(bulb)) << "price " << price.bottom << ".." << price.top << ", bulb from "
                                               << bulb.bottom;
            for (const char* picture : {"pk_hud_star.png", "ic_coin.png"}) {
                const DumpedBox other = one(test_support::shownWithFrame(boxes, picture), picture);
                EXPECT_FALSE(caption.overlaps(other)) << picture << ": caption " << caption.left << ".."
                                                      << caption.right << " x " << caption.bottom << ".."
                                                      << caption.top << ", picture " << other.left << ".."
                                                      << other.right << " x " << other.bottom << ".." << other.top;
            }
            const DumpedBox coins = one(test_support::shownWithText(boxes, "12345"), "the coin count");
            EXPECT_FALSE(caption.overlaps(coins))
                << "caption from " << caption.bottom << ", coins to " << coins.top;
            // A long caption ends before the pause button.
            EXPECT_LT(caption.right, worldBox(hud()->getPauseButton()).getMinX());
        }
    }
}

TEST_F(Hud, WithoutALoadedVideoThePuzzleFormAsksForOneAndDisablesItsButton) {
    videoLoaded(false);
    GameManager::getInstance()->setCurrentGameMode(GAME_MODE_PUZZLE);
    auto layer = LayerGameplayUI::create();
    layer->initUIBaseOnGameMode(GAME_MODE_PUZZLE);
    EXPECT_FALSE(layer->getVideoButton()->isEnabled());
    EXPECT_EQ(host.callsOf("LoadRewardAd").size(), 1u);
    // A level's start enables the buttons together, the video one too.
    startPuzzle(0, 0);
    EXPECT_TRUE(hud()->getVideoButton()->isEnabled());
    EXPECT_EQ(host.callsOf("LoadRewardAd").size(), 2u);
    // A press without a video only asks again.
    hud()->onWatchVideoClick();
    EXPECT_EQ(host.callsOf("LoadRewardAd").size(), 3u);
    EXPECT_TRUE(host.callsOf("ShowRewardVideo").empty());
    EXPECT_EQ(trackedCount("EvtPuzzle_WatchVideo"), 0);
    HostCallbacks::nativeRewardedVideoAdFailedToLoad();
    frames(1);
    EXPECT_FALSE(hud()->getVideoButton()->isEnabled());
    HostCallbacks::nativeRewardedVideoAdLoaded();
    frames(1);
    EXPECT_TRUE(hud()->getVideoButton()->isEnabled());
    EXPECT_TRUE(logged("cpp LayerGameplayUI setBtnAdrewardEnable"));
}

TEST_F(Hud, TheNewBestIsShownOnceAGameOnTheMoveThatFirstPassesTheStartingBest) {
    struct Case {
        const char* name;
        int64_t best;
        std::vector<int32_t> deltas;
        int effects;      // new-best texts and high-score sounds
        int32_t hsAfter;  // the record's best afterwards
    };
    const Case cases[] = {
        {"a starting best of 0 follows silently", 0, {5, 7}, 0, 12},
        {"reaching the best exactly is no new best", 10, {4, 6}, 0, 10},
        {"the move past the best fires once", 10, {4, 6, 1, 30}, 1, 41},
        {"one move far past the best", 10, {25}, 1, 25},
        {"staying below changes nothing", 100, {5, 5}, 0, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        record().hsClassic = int32_t(c.best);
        startClassic();
        eng::AudioEngine::clearRecord();
        int64_t total = 0;
        for (int32_t d : c.deltas) total = hud()->increaseCurrentScore(d);
        EXPECT_EQ(total, [&] {
            int64_t s = 0;
            for (int32_t d : c.deltas) s += d;
            return s;
        }());
        EXPECT_EQ(hud()->getCurrentScore(), total);
        EXPECT_EQ(plays(sounds::kHighScore), c.effects);
        EXPECT_EQ(int(labelsShowing("New Best Score!").size()), c.effects);
        EXPECT_EQ(record().hsClassic, c.hsAfter);
        EXPECT_EQ(hud()->getBestLabel()->getString(), std::to_string(c.best));
        eng::Director::getInstance()->reset();
        scene = nullptr;
    }
}

TEST_F(Hud, TheNewBestTextGrowsRisesAndGoes) {
    record().hsClassic = 5;
    startClassic();
    hud()->increaseCurrentScore(6);
    auto labels = labelsShowing("New Best Score!");
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0]->getParent(), scene.get());
    EXPECT_EQ(labels[0]->getLocalZOrder(), SceneGameplay::kNewBestZ);
    seconds(2.2);
    EXPECT_TRUE(labelsShowing("New Best Score!").empty());
}

TEST_F(Hud, TheLevelCaptionIsThePackageTitleAndTheLevelNumberOfTwoDigitsAtLeast) {
    startPuzzle(0, 0);
    const auto texts = MultiLanguageManager::getInstance()->getPuzzleDatalanguage();
    for (auto [package, level, number] : {std::tuple{0, 0, " 01"}, {2, 11, " 12"}, {1, 99, " 100"}}) {
        hud()->setLevelTxt(package, level);
        EXPECT_EQ(hud()->getLevelLabel()->getString(), texts.Packages[size_t(package)].PackageTitle + number);
    }
}

TEST_F(Hud, CoinAndPriceLabelsCountToTheirTargetAndRestartFromWhatTheyShow) {
    record().gold = 0;
    startPuzzle(0, 0);
    record().gold = 400;
    hud()->reloadCoinLabel();
    seconds(0.2);
    const int halfway = std::stoi(hud()->getCoinLabel()->getString());
    EXPECT_GT(halfway, 100);
    EXPECT_LT(halfway, 300);
    // A new count starts from the number shown.
    record().gold = 100;
    hud()->reloadCoinLabel();
    frames(1);
    const int next = std::stoi(hud()->getCoinLabel()->getString());
    EXPECT_LE(next, halfway);
    EXPECT_GT(next, 100);
    seconds(0.45);
    EXPECT_EQ(hud()->getCoinLabel()->getString(), "100");
    hud()->reloadPriceLabel(90);
    seconds(0.45);
    EXPECT_EQ(hud()->getPriceLabel()->getString(), "90");
}

TEST_F(Hud, ABoughtHintShowsTheCoinsItCostRisingFromTheHintButton) {
    record().gold = 100;
    startPuzzle(0, 0);
    eng::AudioEngine::clearRecord();
    tap(hud()->getHintButton());
    EXPECT_EQ(plays(sounds::kMoney), 1);
    EXPECT_EQ(plays(sounds::kClick), 1);
    auto* spent = dynamic_cast<eng::Label*>(hud()->getChildByTag(LayerGameplayUI::kSpentLabelTag));
    ASSERT_NE(spent, nullptr);
    EXPECT_EQ(spent->getString(), "-50");
    const eng::Vec2 from = spent->getPosition();
    EXPECT_FLOAT_EQ(from.x, hud()->getHintButton()->getPosition().x);
    EXPECT_NEAR(from.y, hud()->getHintButton()->getPosition().y, 150 / 30.0 + 0.01);
    seconds(0.25);
    EXPECT_GT(spent->getPosition().y, from.y);
    EXPECT_EQ(spent->getOpacity(), 255);
    seconds(0.3);
    EXPECT_EQ(hud()->getChildByTag(LayerGameplayUI::kSpentLabelTag), nullptr);
    // A free hint costs no coins and shows nothing.
    record().freeHint = 1;
    eng::AudioEngine::clearRecord();
    tap(hud()->getHintButton());
    EXPECT_EQ(plays(sounds::kMoney), 0);
    EXPECT_EQ(hud()->getChildByTag(LayerGameplayUI::kSpentLabelTag), nullptr);
}

TEST_F(Hud, ARewardedVideoGrantsOneFreeHintThatFliesToTheHintButton) {
    videoLoaded(true);
    record().freeHint = 2;
    startPuzzle(0, 0);
    EXPECT_EQ(AdmobHelper::getInstance()->getListener(), hud());
    tap(hud()->getVideoButton());
    EXPECT_EQ(host.callsOf("ShowRewardVideo").size(), 1u);
    EXPECT_EQ(trackedCount("EvtPuzzle_WatchVideo"), 1);
    hostPlaysVideo(true);
    // The hint counts at once; its label changes when the flight lands.
    EXPECT_EQ(record().freeHint, 3);
    EXPECT_FALSE(hud()->getRewarded());
    EXPECT_EQ(hintFlights(), 1u);
    EXPECT_EQ(hud()->getHintCountLabel()->getString(), "2");
    EXPECT_FALSE(hud()->getVideoButton()->isEnabled());
    EXPECT_EQ(host.callsOf("LoadRewardAd").size(), 1u);
    seconds(2.05);
    EXPECT_EQ(hud()->getHintCountLabel()->getString(), "3");

    // A video closed before its reward grants nothing.
    hostPlaysVideo(false);
    EXPECT_EQ(record().freeHint, 3);
    EXPECT_EQ(host.callsOf("LoadRewardAd").size(), 2u);
}

TEST_F(Hud, AVideoStartedFromTheHudPaysTheHudAlsoAfterTheShopWasShown) {
    videoLoaded(true);
    record().gold = 10;
    record().freeHint = 0;
    startPuzzle(0, 0);
    // No coins for a hint: the shop comes up over the game and takes the
    // video slot; the player closes it.
    PopupShop* shop = openShopFromHint();
    ASSERT_NE(shop, nullptr);
    shop->Hide();
    seconds(0.5);
    ASSERT_FALSE(shop->isVisible());

    tap(hud()->getVideoButton());
    EXPECT_EQ(AdmobHelper::getInstance()->getListener(), hud());
    hostPlaysVideo(true);
    EXPECT_EQ(record().freeHint, 1);
    EXPECT_EQ(record().gold, 10);
    seconds(2.05);
    EXPECT_EQ(hud()->getHintCountLabel()->getString(), "1");
}

TEST_F(Hud, AClosedShopHandsTheVideoBackToTheHudWhoseButtonFollowsTheHost) {
    // How the video stands when the shop closes, and what the HUD's button
    // shows then and after the host's next "loaded" report.
    struct Case {
        const char* name;
        bool watchInShop;       // a video is watched in the shop first
        bool hideWhileRunning;  // the shop goes while its video still plays
        bool loadedAtClose;     // the host's answer when the shop has closed
    };
    const Case cases[] = {
        {"a video loaded while the shop was up", false, false, true},
        {"the shop's own video used the loaded one", true, false, false},
        {"the shop closed under its own video", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        videoLoaded(true);
        record().gold = 10;
        record().freeHint = 0;
        startPuzzle(0, 0);
        // The HUD's video has just closed: its button waits for a new load.
        tap(hud()->getVideoButton());
        hostPlaysVideo(false);
        ASSERT_FALSE(hud()->getVideoButton()->isEnabled());

        PopupShop* shop = openShopFromHint();
        ASSERT_NE(shop, nullptr);
        EXPECT_EQ(AdmobHelper::getInstance()->getListener(), shop);
        // The load the HUD asked for arrives while the shop holds the slot.
        HostCallbacks::nativeRewardedVideoAdLoaded();
        frames(1);
        EXPECT_FALSE(hud()->getVideoButton()->isEnabled());

        if (c.watchInShop) {
            tap(shop->getContentNode()->getChildByTag(PopupShop::kWatchVideoTag));
            HostCallbacks::nativeRewardedVideoAdOpened();
            HostCallbacks::nativeRewarded();
            frames(1);
            if (c.hideWhileRunning) {
                shop->Hide();
                seconds(0.5);
                // The shop keeps the slot until its video closes.
                EXPECT_EQ(AdmobHelper::getInstance()->getListener(), shop);
            }
            videoLoaded(c.loadedAtClose);
            HostCallbacks::nativeRewardedVideoAdClosed();
            frames(1);
            EXPECT_EQ(record().gold, 40);
            // "shopbuydone" counts the HUD's coins up under the shop.
            seconds(0.5);
            EXPECT_EQ(hud()->getCoinLabel()->getString(), "40");
        }
        videoLoaded(c.loadedAtClose);
        if (!c.hideWhileRunning) {
            shop->Hide();
            seconds(0.5);
        }
        ASSERT_FALSE(shop->isVisible());
        EXPECT_EQ(AdmobHelper::getInstance()->getListener(), hud());
        EXPECT_EQ(hud()->getVideoButton()->isEnabled(), c.loadedAtClose);

        // The next load report reaches the HUD.
        videoLoaded(true);
        HostCallbacks::nativeRewardedVideoAdLoaded();
        frames(1);
        EXPECT_TRUE(hud()->getVideoButton()->isEnabled());
        tap(hud()->getVideoButton());
        hostPlaysVideo(true);
        EXPECT_EQ(record().freeHint, 1);
        EXPECT_EQ(record().gold, c.watchInShop ? 40 : 10);
        eng::Director::getInstance()->reset();
        scene = nullptr;
    }
}

TEST_F(Hud, AShopClosedBeforeItsOwnLoadIsAnsweredHandsTheVideoBackWithTheAnswer) {
    videoLoaded(false);
    record().gold = 10;
    startPuzzle(0, 0);
    // Built without a video, the shop asks for one and waits for the answer.
    PopupShop* shop = openShopFromHint();
    ASSERT_NE(shop, nullptr);
    shop->Hide();
    seconds(0.5);
    EXPECT_EQ(AdmobHelper::getInstance()->getListener(), shop);
    HostCallbacks::nativeRewardedVideoAdFailedToLoad();
    frames(1);
    EXPECT_EQ(AdmobHelper::getInstance()->getListener(), hud());
    EXPECT_FALSE(hud()->getVideoButton()->isEnabled());
    HostCallbacks::nativeRewardedVideoAdLoaded();
    frames(1);
    EXPECT_TRUE(hud()->getVideoButton()->isEnabled());
}

TEST_F(Hud, AShopLeftWithTheSceneHandsTheVideoToNobody) {
    videoLoaded(true);
    record().gold = 10;
    startPuzzle(0, 0);
    eng::RefPtr<PopupShop> shop(openShopFromHint());
    ASSERT_TRUE(shop);
    // The game goes while the shop is up; the shop, closed later, finds
    // no HUD on screen to hand the slot to.
    GameManager::getInstance()->setCurrentGameMode(GAME_MODE_CLASSIC);
    auto next = SceneGameplay::create();
    eng::Director::getInstance()->replaceScene(next.get());
    seconds(0.7);
    EXPECT_EQ(AdmobHelper::getInstance()->getListener(), next->getLayerGameplayUI());
    scene = nullptr;
    frames(2);
    shop->Hide();
    seconds(0.5);
    EXPECT_EQ(AdmobHelper::getInstance()->getListener(), next->getLayerGameplayUI());
}

TEST_F(Hud, AClassicHudPaysARewardWithoutAFlightToAMissingHintButton) {
    startClassic();
    record().freeHint = 0;
    hud()->onRewarded();
    hud()->onRewardedVideoAdClosed();
    EXPECT_EQ(record().freeHint, 1);
    EXPECT_EQ(hintFlights(), 0u);
    frames(130);
}

TEST_F(Hud, TheHudLeavingTheScreenGivesUpTheVideoSlotOnlyWhileItHoldsIt) {
    startClassic();
    LayerGameplayUI* first = hud();
    EXPECT_EQ(AdmobHelper::getInstance()->getListener(), first);
    // A second game fades in: its HUD takes the slot, and the first HUD
    // leaving does not take it away.
    GameManager::getInstance()->setCurrentGameMode(GAME_MODE_CLASSIC);
    auto next = SceneGameplay::create();
    eng::Director::getInstance()->replaceScene(next.get());
    seconds(0.7);
    EXPECT_EQ(running(), next.get());
    EXPECT_EQ(AdmobHelper::getInstance()->getListener(), next->getLayerGameplayUI());
    scene = nullptr;
    frames(2);
    EXPECT_EQ(AdmobHelper::getInstance()->getListener(), next->getLayerGameplayUI());
    // Leaving with nobody after it clears the slot.
    next->getLayerGameplayUI()->removeFromParent();
    EXPECT_EQ(AdmobHelper::getInstance()->getListener(), nullptr);
}
