// Puzzle levels through the real gameplay scene and the shipped level files,
// played with injected touches: the win at the hints with its save and the
// level-complete popup's timeline, the loss with tiles left, hints paid with
// free hints first and then coins at a rising price, the shop when the coins
// do not do, gifts paid once, stars and the next level across packages, the
// popup's buttons and the back key while a level's end is pending.
#include "scene_fixture.h"

#include "menus/PopupShop.h"
#include "menus/ScenePuzzleMenu.h"

using namespace scenetest;

namespace {

class PuzzleScene : public SceneTest {
protected:
    PopupCompleteLevel* complete() const { return scene->getPopupCompleteLevel(); }
    std::string packageTitle(int package) const {
        return MultiLanguageManager::getInstance()
            ->getPuzzleDatalanguage()
            .Packages[size_t(package)]
            .PackageTitle;
    }
    void setStars(int package, int stars) { record().chapters[size_t(package)].numberStar = stars; }
    int stars(int package) const { return record().chapters[size_t(package)].numberStar; }
    bool hintShown(int i) const {
        eng::Node* h = piece(i)->getHintNode();
        return h && h->isVisible();
    }
    // Places the pieces where they fit but not at their hints, so the board
    // keeps tiles; answers whether every piece found a place.
    bool playAwayFromHints() {
        bool all = true;
        for (int i = 0; i < int(table()->getBlocks().size()); ++i) {
            BlockCom* p = piece(i);
            bool placed = false;
            for (int row = 0; row <= 18 && !placed; ++row)
                for (int col = 0; col <= 9 && !placed; ++col) {
                    if (col == int(p->getHintAddtion().x) && row == int(p->getHintAddtion().y)) continue;
                    if (!table()->checkDropBlockAvailable(p, row, col)) continue;
                    drop(i, col, row, 20);
                    placed = p->getIsReadyToRelease();
                }
            all = all && placed;
        }
        return all;
    }
    static bool shown(const eng::Node* node) { return node->isVisible() && node->getDisplayedOpacity() > 0; }
    int coinsShown() const { return std::stoi(hud()->getCoinLabel()->getString()); }
};

}  // namespace

TEST_F(PuzzleScene, ALevelStartsWithItsCaptionCountersAndPrice) {
    record().gold = 120;
    record().freeHint = 3;
    startPuzzle(1, 10);
    EXPECT_EQ(hud()->getLevelLabel()->getString(), packageTitle(1) + " 11");
    EXPECT_EQ(hud()->getHintCountLabel()->getString(), "3");
    EXPECT_EQ(coinsShown(), 120);
    EXPECT_EQ(hud()->getPriceLabel()->getString(), "50");
    EXPECT_EQ(hud()->getScoreLabel(), nullptr);
    const SLevel* level = PuzzleStoringManager::getInstance()->loadLevel(1, 10);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(table()->getBlocks().size(), level->blocks.size());
    for (ButtonOpacity* b : {hud()->getHintButton(), hud()->getReplayButton(), hud()->getPauseButton()})
        EXPECT_TRUE(b->isEnabled());
}

TEST_F(PuzzleScene, ALevelWonAtItsHintsIsFinishedSavedAndClosedByThePopupOnItsTimeline) {
    startPuzzle(0, 0);
    winByHints();
    // The last piece ends the level: the HUD's buttons go, the star is
    // counted and the record reaches the device at once.
    EXPECT_FALSE(hud()->getHintButton()->isEnabled());
    EXPECT_FALSE(hud()->getPauseButton()->isEnabled());
    EXPECT_EQ(stars(0), 1);
    EXPECT_EQ(deviceRecord().chapters[0].numberStar, 1);
    seconds(0.55);
    EXPECT_FALSE(complete()->isVisible());
    eng::AudioEngine::clearRecord();
    seconds(0.2);
    ASSERT_TRUE(complete()->isVisible());
    EXPECT_EQ(complete()->getTitleLabel()->getString(), "Level Complete!");
    EXPECT_EQ(complete()->getStarSprite()->getFrameName(), "ic_puzzle_star.png");
    EXPECT_TRUE(complete()->getNextButton()->isEnabled());

    // The star shrinks from five times its size into place in 0.6 s; the
    // title and the buttons follow at 0.15 s steps; the shower at 0.9 s.
    struct Step {
        float at;
        bool next, replay, home, share, shower;
    };
    const Step steps[] = {
        {0.05f, false, false, false, false, false}, {0.65f, true, false, false, false, false},
        {0.8f, true, true, false, false, false},    {0.95f, true, true, true, false, true},
        {1.1f, true, true, true, true, true},
    };
    float now = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE("at " + std::to_string(s.at));
        seconds(s.at - now);
        now = s.at;
        EXPECT_EQ(shown(complete()->getNextButton()), s.next);
        EXPECT_EQ(shown(complete()->getReplayButton()), s.replay);
        EXPECT_EQ(shown(complete()->getHomeButton()), s.home);
        EXPECT_EQ(shown(complete()->getShareButton()), s.share);
        EXPECT_EQ(complete()->getCongratsParticles()->isVisible(), s.shower);
        if (s.at < 0.6f) {
            EXPECT_GT(complete()->getStarSprite()->getScale(), 1.0f);
        }
    }
    EXPECT_FLOAT_EQ(complete()->getStarSprite()->getScale(), PopupCompleteLevel::kStarScale);
    EXPECT_EQ(plays(sounds::kLevelComplete), 1);
    EXPECT_TRUE(complete()->getStarParticles()->isVisible());
    seconds(1);
    EXPECT_EQ(complete()->getTitleLabel()->getDisplayedOpacity(), 255);

    // Hiding takes both particle systems with it.
    tap(complete()->getReplayButton());
    EXPECT_FALSE(complete()->getStarParticles()->isVisible());
    EXPECT_FALSE(complete()->getCongratsParticles()->isVisible());
}

TEST_F(PuzzleScene, AWinLeftBeforeItsShowerLeavesNoShowerForTheNextLoss) {
    startPuzzle(0, 0);
    winByHints();
    seconds(0.75);
    ASSERT_TRUE(complete()->isVisible());
    // Replay shows at 0.75 s, the shower would start at 0.9 s.
    seconds(0.77);
    ASSERT_TRUE(complete()->getReplayButton()->isVisible());
    tap(complete()->getReplayButton());
    seconds(1);
    EXPECT_FALSE(complete()->isVisible());
    EXPECT_FALSE(complete()->getCongratsParticles()->isVisible());

    // The pieces away from their hints: tiles stay, or the rest fit nowhere.
    playAwayFromHints();
    seconds(1.5);
    ASSERT_TRUE(complete()->isVisible());
    EXPECT_EQ(complete()->getTitleLabel()->getString(), "Level Failed");
    seconds(1);
    EXPECT_FALSE(complete()->getCongratsParticles()->isVisible());
    EXPECT_FALSE(complete()->getStarParticles()->isVisible());
}

TEST_F(PuzzleScene, ALevelEndingWithTilesOnTheBoardIsLostAndItsNextLevelStaysShut) {
    record().freeHint = 2;
    startPuzzle(0, 0);
    tap(hud()->getHintButton());
    EXPECT_EQ(record().freeHint, 1);
    playAwayFromHints();
    // The last piece left tiles, or the rest fit nowhere (0.7 s later).
    seconds(0.75);
    if (!complete()->isVisible()) seconds(0.7);
    ASSERT_TRUE(complete()->isVisible());
    EXPECT_EQ(complete()->getTitleLabel()->getString(), "Level Failed");
    EXPECT_EQ(complete()->getStarSprite()->getFrameName(), "ic_puzzle_star_fail.png");
    frames(2);
    EXPECT_EQ(plays(sounds::kLevelFail), 1);
    EXPECT_EQ(plays(sounds::kLevelComplete), 0);
    EXPECT_EQ(stars(0), 0);
    // The spent hint is on the device.
    EXPECT_EQ(deviceRecord().freeHint, 1);
    // No delay before the title and Next; Next stays disabled.
    seconds(0.1);
    EXPECT_TRUE(shown(complete()->getNextButton()));
    EXPECT_FALSE(complete()->getNextButton()->isEnabled());
    seconds(1);
    EXPECT_FALSE(complete()->getCongratsParticles()->isVisible());
    EXPECT_FALSE(complete()->getStarParticles()->isVisible());

    // Replay plays the same level again, with the HUD's buttons back.
    tap(complete()->getReplayButton());
    EXPECT_EQ(trackedCount("EvtGameOver_Replay"), 1);
    frames(30);
    EXPECT_FALSE(complete()->isVisible());
    EXPECT_EQ(GameManager::getInstance()->getCurrentLevel(), 0);
    EXPECT_TRUE(hud()->getHintButton()->isEnabled());
    for (int i = 0; i < int(table()->getBlocks().size()); ++i) EXPECT_FALSE(piece(i)->getIsReadyToRelease());
}

TEST_F(PuzzleScene, HintsComeInTheLevelsOrderFreeHintsFirstThenCoinsAtARisingPrice) {
    // Package 0, level 1 has three pieces.
    record().freeHint = 2;
    record().gold = 200;
    startPuzzle(0, 1);
    ASSERT_EQ(table()->getBlocks().size(), 3u);
    struct Press {
        int freeHints, gold;  // after the press
        int hintsShown;       // pieces whose hint shows
        const char* price;    // the price label once counted
        const char* spent;    // the rising label, if any
    };
    const Press presses[] = {
        {1, 200, 1, "50", nullptr},
        {0, 200, 2, "50", nullptr},
        {0, 150, 3, "70", "-50"},
        // Every hint shows: the press changes nothing.
        {0, 150, 3, "70", nullptr},
    };
    for (const Press& p : presses) {
        SCOPED_TRACE("after press to " + std::to_string(p.hintsShown) + " hints");
        eng::AudioEngine::clearRecord();
        tap(hud()->getHintButton());
        EXPECT_EQ(record().freeHint, p.freeHints);
        EXPECT_EQ(record().gold, p.gold);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(hintShown(i), i < p.hintsShown) << "piece " << i;
        EXPECT_EQ(plays(sounds::kMoney), p.spent ? 1 : 0);
        EXPECT_EQ(labelsShowing(p.spent ? p.spent : "-50").size(), p.spent ? 1u : 0u);
        seconds(0.6);
        EXPECT_EQ(hud()->getPriceLabel()->getString(), p.price);
        EXPECT_EQ(hud()->getHintCountLabel()->getString(), std::to_string(p.freeHints));
        EXPECT_EQ(coinsShown(), p.gold);
    }
    EXPECT_EQ(trackedCount("EvtPuzzle_UseHint"), 4);
    // Coins spent on hints are saved with the record.
    EXPECT_EQ(GameDataManager::getInstance()->deserializeDataIn(stored("userdata")).gold, 150);

    // A replayed level starts again at 50 with no hint shown.
    tap(hud()->getReplayButton());
    seconds(0.5);
    EXPECT_EQ(hud()->getPriceLabel()->getString(), "50");
    EXPECT_EQ(board()->getHintPrice(), 50);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(hintShown(i));
    record().gold = 300;
    for (int price : {50, 70, 90}) {
        const int before = record().gold;
        tap(hud()->getHintButton());
        EXPECT_EQ(before - record().gold, price);
    }
    EXPECT_EQ(record().gold, 300 - 210);
}

TEST_F(PuzzleScene, WithoutEnoughCoinsTheHintOpensTheShopOnceBuiltAndChangesNothingElse) {
    record().gold = 30;
    startPuzzle(0, 0);
    ASSERT_EQ(scene->getPopupShop(), nullptr);
    tap(hud()->getHintButton());
    PopupShop* shop = scene->getPopupShop();
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->getParent(), scene.get());
    EXPECT_EQ(shop->getLocalZOrder(), SceneGameplay::kPopupZ);
    EXPECT_TRUE(shop->isVisible());
    EXPECT_EQ(record().gold, 30);
    EXPECT_FALSE(hintShown(0));
    EXPECT_EQ(plays(sounds::kMoney), 0);
    shop->Hide();
    seconds(0.5);
    tap(hud()->getHintButton());
    EXPECT_EQ(scene->getPopupShop(), shop);
    EXPECT_TRUE(shop->isVisible());

    // "shopbuydone" refreshes the HUD's coins.
    record().gold = 95;
    eng::NotificationCenter::getInstance()->postNotification("shopbuydone");
    seconds(0.5);
    EXPECT_EQ(coinsShown(), 95);

    // Once every hint shows, a press the coins cannot pay still opens the
    // shop, and takes nothing.
    shop->Hide();
    seconds(0.5);
    const int pieces = int(table()->getBlocks().size());
    record().freeHint = pieces;
    for (int i = 0; i < pieces; ++i) tap(hud()->getHintButton());
    ASSERT_TRUE(board()->isShowedAllHint());
    ASSERT_FALSE(shop->isVisible());
    record().gold = 30;
    record().freeHint = 0;
    tap(hud()->getHintButton());
    EXPECT_TRUE(shop->isVisible());
    EXPECT_EQ(record().gold, 30);
    EXPECT_EQ(board()->getHintPrice(), 50);
}

TEST_F(PuzzleScene, OnlyAPositiveCountOfFreeHintsPaysForAHint) {
    struct Case {
        int freeHints;
        int freeAfter, goldAfter;
    };
    for (Case c : {Case{-1, -1, 50}, Case{0, 0, 50}, Case{1, 0, 100}}) {
        SCOPED_TRACE("free hints " + std::to_string(c.freeHints));
        record().freeHint = c.freeHints;
        record().gold = 100;
        startPuzzle(0, 0);
        scene->hintClicked();
        EXPECT_EQ(record().freeHint, c.freeAfter);
        EXPECT_EQ(record().gold, c.goldAfter);
        EXPECT_TRUE(hintShown(0));
        eng::Director::getInstance()->reset();
        scene = nullptr;
    }
}

TEST_F(PuzzleScene, TheFirstClearOfAGiftLevelPaysItsGiftsOnceAndTheStarWaitsForTheGiftBox) {
    // Package 0, level 4 carries a gift.
    setStars(0, 4);
    record().gold = 10;
    record().freeHint = 0;
    startPuzzle(0, 4);
    winByHints();
    const int hints = record().freeHint;
    const int coins = record().gold - 10;
    EXPECT_GE(hints, 1);
    EXPECT_LE(hints, 3);
    EXPECT_TRUE(coins == 100 || coins == 200 || coins == 300) << coins;
    EXPECT_EQ(deviceRecord().gold, record().gold);
    EXPECT_EQ(stars(0), 5);
    seconds(0.75);
    ASSERT_TRUE(complete()->isVisible());
    EffectOpenGift* gift = complete()->getGiftEffect();
    ASSERT_NE(gift, nullptr);
    ASSERT_EQ(gift->gifts.size(), 2u);
    EXPECT_EQ(gift->gifts[0].type, EffectOpenGift::GIFT_HINT);
    EXPECT_EQ(gift->gifts[0].slot, 0);
    EXPECT_EQ(gift->gifts[0].amount, hints);
    EXPECT_EQ(gift->gifts[1].type, EffectOpenGift::GIFT_COIN);
    EXPECT_EQ(gift->gifts[1].slot, 2);
    EXPECT_EQ(gift->gifts[1].amount, coins);
    // Nothing can be pressed before 4.6 s; the star comes when the box is done.
    EXPECT_FALSE(complete()->getStarSprite()->isVisible());
    seconds(2.9);
    EXPECT_FALSE(complete()->getStarSprite()->isVisible());
    seconds(0.2);
    EXPECT_TRUE(complete()->getStarSprite()->isVisible());
    seconds(1.4);
    for (ButtonOpacity* b : {complete()->getNextButton(), complete()->getReplayButton(),
                             complete()->getHomeButton(), complete()->getShareButton()})
        EXPECT_FALSE(b->isVisible());
    EXPECT_FALSE(complete()->getCongratsParticles()->isVisible());
    seconds(0.15);
    EXPECT_TRUE(complete()->getNextButton()->isVisible());
    seconds(0.3);
    EXPECT_TRUE(complete()->getCongratsParticles()->isVisible());
    seconds(1);

    // Won again, the level pays nothing and shows no gift box.
    tap(complete()->getReplayButton());
    frames(30);
    const dataUserInfo before = record();
    winByHints();
    seconds(0.75);
    EXPECT_EQ(record().gold, before.gold);
    EXPECT_EQ(record().freeHint, before.freeHint);
    EXPECT_EQ(stars(0), 5);
    EXPECT_EQ(complete()->getGiftEffect(), nullptr);
    EXPECT_TRUE(complete()->getStarSprite()->isVisible());
}

TEST_F(PuzzleScene, NextFollowsTheUnlockedLevelsAlsoIntoTheNextPackage) {
    struct Case {
        int package, level, starsBefore;
        bool nextEnabled;
        int nextPackage, nextLevel;
    };
    const Case cases[] = {
        {0, 3, 3, true, 0, 4},      // the next level of the package
        {0, 11, 11, true, 1, 0},    // the last level opens the next package
        {5, 11, 11, false, 5, 11},  // the last level of the last package
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("package " + std::to_string(c.package) + " level " + std::to_string(c.level));
        auto* data = GameDataManager::getInstance();
        data->userData = data->initNewDataUser();
        for (int p = 0; p < c.package; ++p) setStars(p, 12);
        setStars(c.package, c.starsBefore);
        startPuzzle(c.package, c.level);
        winByHints();
        seconds(0.75 + 1.2);
        ASSERT_TRUE(complete()->isVisible());
        EXPECT_EQ(complete()->getNextButton()->isEnabled(), c.nextEnabled);
        if (c.nextEnabled) {
            tap(complete()->getNextButton());
            frames(30);
            EXPECT_FALSE(complete()->isVisible());
            EXPECT_EQ(GameManager::getInstance()->getCurrentPackage(), c.nextPackage);
            EXPECT_EQ(GameManager::getInstance()->getCurrentLevel(), c.nextLevel);
            char number[16];
            std::snprintf(number, sizeof number, " %.2d", c.nextLevel + 1);
            EXPECT_EQ(hud()->getLevelLabel()->getString(), packageTitle(c.nextPackage) + number);
            const SLevel* next = PuzzleStoringManager::getInstance()->loadLevel(c.nextPackage, c.nextLevel);
            ASSERT_NE(next, nullptr);
            EXPECT_EQ(table()->getBlocks().size(), next->blocks.size());
            EXPECT_TRUE(hud()->getHintButton()->isEnabled());
        }
        eng::Director::getInstance()->reset();
        scene = nullptr;
    }
}

TEST_F(PuzzleScene, ThePausePopupOffersNextOnlyToAnUnlockedLevelAndHomeGoesToTheChooser) {
    setStars(0, 2);
    startPuzzle(0, 1);
    tap(hud()->getPauseButton());
    frames(30);
    PopupPause* pause = scene->getPopupPause();
    ASSERT_TRUE(pause->isVisible());
    EXPECT_FALSE(pause->getReplayButton()->isVisible());
    ASSERT_TRUE(pause->getNextButton()->isVisible());
    EXPECT_TRUE(pause->getNextButton()->isEnabled());
    tap(pause->getNextButton());
    EXPECT_EQ(trackedCount("EvtPause_Next"), 1);
    frames(30);
    EXPECT_EQ(GameManager::getInstance()->getCurrentLevel(), 2);
    EXPECT_EQ(hud()->getLevelLabel()->getString(), packageTitle(0) + " 03");

    // Level 3 needs three stars.
    scene->showPopupPause();
    frames(30);
    EXPECT_FALSE(pause->getNextButton()->isEnabled());
    record().freeHint = 4;
    tap(pause->getHomeButton());
    EXPECT_EQ(GameDataManager::getInstance()->deserializeDataIn(stored("userdata")).freeHint, 4);
    seconds(0.6);
    EXPECT_NE(dynamic_cast<ScenePuzzleMenu*>(running()), nullptr);
    // The chooser opens on the package just played.
    EXPECT_EQ(GameManager::getInstance()->getCurrentPackage(), 0);
    EXPECT_EQ(GameManager::getInstance()->getCurrentLevel(), 2);
}

TEST_F(PuzzleScene, HomeOfTheLevelCompletePopupGoesToTheChooserAndShareNamesTheLevelOncePerSecond) {
    setStars(1, 4);
    for (int p = 0; p < 1; ++p) setStars(p, 12);
    startPuzzle(1, 3);
    winByHints();
    seconds(0.75 + 1.2);
    tap(complete()->getShareButton());
    tap(complete()->getShareButton());
    auto shares = host.callsOf("shareGame");
    ASSERT_EQ(shares.size(), 1u);
    ASSERT_GE(shares[0].args.size(), 3u);
    EXPECT_EQ(shares[0].args[0].text, "Tarvolin Classic: Multiplayer!");
    EXPECT_EQ(
        shares[0].args[1].text.rfind("I have just completed Level 4 of Package 2 in Tarvolin Classic. Join "
                                     "with me now! ",
                                     0),
        0u);
    EXPECT_EQ(shares[0].args[2].text, "");
    EXPECT_EQ(trackedCount("EvtGameOver_Share"), 1);
    seconds(1.05);
    tap(complete()->getShareButton());
    EXPECT_EQ(host.callsOf("shareGame").size(), 2u);

    tap(complete()->getHomeButton());
    EXPECT_EQ(trackedCount("EvtGameOver_BackMenu"), 1);
    seconds(0.6);
    EXPECT_NE(dynamic_cast<ScenePuzzleMenu*>(running()), nullptr);
}

TEST_F(PuzzleScene, AShareStartedJustBeforeTheLevelWasReplayedDoesNotBlockTheNextPopupsShare) {
    startPuzzle(0, 0);
    winByHints();
    seconds(0.75 + 1.2);
    tap(complete()->getShareButton());
    // Replay at once: the popup hides while the share's second still runs.
    tap(complete()->getReplayButton());
    seconds(2);
    winByHints();
    seconds(0.75 + 1.2);
    ASSERT_TRUE(complete()->isVisible());
    tap(complete()->getShareButton());
    EXPECT_EQ(host.callsOf("shareGame").size(), 2u);
}

TEST_F(PuzzleScene, WhileALevelsEndIsPendingTheBackKeyDoesNothingAndANewStartCancelsThePopup) {
    for (bool won : {true, false}) {
        SCOPED_TRACE(won ? "won" : "lost");
        startPuzzle(0, 0);
        if (won)
            winByHints();
        else
            playAwayFromHints();
        // A loss by pieces that fit nowhere is reported 0.7 s later.
        if (!scene->isEndOfGamePending()) seconds(0.71);
        ASSERT_TRUE(scene->isEndOfGamePending());
        backKey();
        frames(10);
        EXPECT_FALSE(scene->getPopupPause()->isVisible());
        EXPECT_EQ(trackedCount("btnEventPause"), 0);
        // A new start (as the pause popup's Replay would make) drops the
        // popup of the level that ended.
        scene->replaceGame(false);
        seconds(1);
        EXPECT_FALSE(complete()->isVisible());
        EXPECT_FALSE(scene->isEndOfGamePending());
        // The back key works again in the new try.
        backKey();
        EXPECT_TRUE(scene->getPopupPause()->isVisible());
        eng::Director::getInstance()->reset();
        scene = nullptr;
        host.clear();
    }
}

TEST_F(PuzzleScene, ALevelKeepsPlayingByPuzzleRulesWhenTheSelectionChangesMode) {
    startPuzzle(0, 0);
    UserDefaultEnc::getInstance()->setStringForKey("key_current_score", "7");
    // The next scene, built during this one's fade, selects a classic game.
    GameManager::getInstance()->setCurrentGameMode(GAME_MODE_CLASSIC);
    winByHints();
    EXPECT_EQ(stored("key_current_score"), "7");
    seconds(0.75);
    EXPECT_TRUE(complete()->isVisible());
    EXPECT_FALSE(scene->getPopupOutOfMove()->isVisible());
    EXPECT_EQ(plays(sounds::kGameOver), 0);
    // The classic operations of a puzzle HUD find no widget and do nothing.
    EXPECT_EQ(hud()->increaseCurrentScore(40), 0);
    EXPECT_EQ(hud()->getCurrentScore(), 0);
    hud()->setHighestScore(99);
    hud()->resetCurrentScore();
}

TEST_F(PuzzleScene, AMoveThatClearsTwoRunsInALevelIsPraisedButCountsNoScore) {
    startPuzzle(0, 0);
    UserDefaultEnc::getInstance()->setStringForKey("key_current_score", "7");
    // The table's report of a move: one run, then two runs.
    scene->onIncreaseScoreV2(10, 3, eng::Vec2::ZERO);
    EXPECT_EQ(praiseShown(), 0u);
    scene->onIncreaseScoreV2(20, 3, eng::Vec2::ZERO);
    EXPECT_EQ(praiseShown(), 1u);
    EXPECT_EQ(stored("key_current_score"), "7");
    EXPECT_EQ(hud()->getCurrentScore(), 0);
}
