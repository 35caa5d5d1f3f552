// The classic game through the real gameplay scene, played with injected
// touches: the score and the best score after known placements, the saved
// running score, board and tray after every move, praise, the new-best text
// once per game, the game over with its leaderboard submit and the record
// saved to the device, the rate request once at 800, pause, replay, home, the
// back key and the music and sound switches.
#include "scene_fixture.h"

#include "menus/SceneMainMenu.h"
#include "services/GameApplication.h"

using namespace scenetest;
using boardlayer::allExcept;
using boardlayer::boardWith;
using boardlayer::join;
using boardlayer::rowExcept;
using boardlayer::saveGame;
using boardlayer::shape;

namespace {

class ClassicScene : public SceneTest {
protected:
    // The saved board and tray equal what the table shows.
    void expectSavedAsShown() const {
        EXPECT_EQ(stored("key_board_game"),
                  TableMatrix::toMatrixString(table()->getBoard()->getTableMatrix()));
        for (BlockCom* p : table()->getBlocks())
            EXPECT_EQ(stored(boardlayer::blockKey(p->getId())),
                      p->getIsReadyToRelease() ? "" : TableMatrix::toMatrixString(p->getTableMatrix()))
                << "slot " << p->getId();
    }
    int64_t shownScore() const { return hud()->getCurrentScore(); }
    std::string bestText() const { return hud()->getBestLabel()->getString(); }
    size_t newBestTexts() const {
        return labelsShowing(LanguageManager::getInstance()->getStringForKey("scenegameplay_newhighscore"))
            .size();
    }
    // A saved game whose next placement (slot 1 at column 0, row 5) leaves no
    // piece that fits, with the running score given.
    static void saveLastMove(int64_t score) {
        saveGame(boardWith(allExcept({{5, 0}, {5, 1}, {6, 0}})),
                 {shape(BLOCK_SQUARE_3, 2), shape(BLOCK_SINGLE, 3), shape(BLOCK_SQUARE_3, 4)});
        UserDefaultEnc::getInstance()->setStringForKey("key_current_score", std::to_string(score));
    }
    void playLastMove() {
        drop(1, 0, 5, 1);
        seconds(0.75);
    }
    PopupOutOfMove* gameOver() const { return scene->getPopupOutOfMove(); }
    PopupRateNow* rate() const { return scene->getPopupRateNow(); }
    PopupPause* pause() const { return scene->getPopupPause(); }
};

}  // namespace

TEST_F(ClassicScene, KnownPlacementsRaiseTheScoreAndTheBestAndSaveScoreBoardAndTrayAfterEachMove) {
    record().hsClassic = 12;
    saveGame(boardWith(join(join(rowExcept(5, {8, 9}), rowExcept(10, {9})),
                            join(rowExcept(12, {0, 1}), rowExcept(13, {0, 1})))),
             {shape(BLOCK_BAR_2, 5), shape(BLOCK_SINGLE, 7), shape(BLOCK_SQUARE_2, 6)});
    UserDefaultEnc::getInstance()->setStringForKey("key_current_score", "5");
    startClassic();
    ASSERT_EQ(shownScore(), 5);
    EXPECT_EQ(bestText(), "12");
    expectSavedAsShown();

    struct Move {
        int slot, col, row;
        int64_t score;  // the running score after the move
        int32_t best;   // hsClassic after the move
        size_t praise;  // praise pictures the move shows
        int newBest;    // new-best texts (and high-score sounds) the move starts
    };
    const Move moves[] = {
        {0, 8, 5, 17, 17, 0, 1},   // one run: 10 + 2 cells; passes the best of 12
        {1, 9, 10, 28, 28, 0, 0},  // one run: 10 + 1; the best follows, no second text
        {2, 0, 12, 52, 52, 1, 0},  // two runs: 20 + 4, praised; the tray is used up
    };
    for (const Move& m : moves) {
        SCOPED_TRACE("slot " + std::to_string(m.slot));
        eng::AudioEngine::clearRecord();
        drop(m.slot, m.col, m.row, 2);
        EXPECT_EQ(shownScore(), m.score);
        EXPECT_EQ(stored("key_current_score"), std::to_string(m.score));
        EXPECT_EQ(record().hsClassic, m.best);
        EXPECT_EQ(praiseShown(), m.praise);
        EXPECT_EQ(plays(sounds::kHighScore), m.newBest);
        if (m.newBest) {
            EXPECT_EQ(newBestTexts(), 1u);
        }
        // The best label keeps the best the game started with.
        EXPECT_EQ(bestText(), "12");
        frames(70);
        expectSavedAsShown();
    }
    // The last piece brought a new tray, saved with the board.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(piece(i)->getIsReadyToRelease());
}

TEST_F(ClassicScene, ASeededGameIsPlayedToItsEndTheSameWayEveryTime) {
    // The first move the finder sees, until none is left: a fixed seed gives
    // the same trays, so the same moves, the same end and the same score.
    eng::setRandomSeed(2024);
    startClassic();
    int moves = 0;
    int slot, col, row;
    while (moves < 300 && boardlayer::findMove(table(), slot, col, row)) {
        drop(slot, col, row, 75);
        ++moves;
        ASSERT_EQ(stored("key_current_score"), std::to_string(shownScore()));
    }
    seconds(1.5);
    ASSERT_TRUE(gameOver()->isVisible());
    EXPECT_EQ(moves, 29);
    EXPECT_EQ(shownScore(), 199);
    EXPECT_EQ(submittedScores(), std::vector<int64_t>{shownScore()});
    EXPECT_TRUE(UserDefaultEnc::getInstance()->getBoolForKey("key_finish_classic_game", false));
    EXPECT_EQ(stored("key_board_game"),
              "0,0,0,8469041391869450240,1229785285186295313,1383468637382456136,9333860201163482721,"
              "9828650445752002145,1229782938247303560,1118481,0,0");
}

TEST_F(ClassicScene, TheGameOverComesAfterTheOutOfMovesReportSubmitsTheScoreAndSavesTheRecordToTheDevice) {
    record().hsClassic = 300;
    saveLastMove(321);
    startClassic();
    EXPECT_EQ(shownScore(), 321);
    // Passing 300 at the resume itself shows the new-best text at once.
    EXPECT_EQ(newBestTexts(), 1u);
    drop(1, 0, 5, 1);
    seconds(0.6);
    EXPECT_FALSE(gameOver()->isVisible());
    EXPECT_TRUE(submittedScores().empty());
    seconds(0.15);
    ASSERT_TRUE(gameOver()->isVisible());
    EXPECT_EQ(plays(sounds::kGameOver), 1);
    EXPECT_EQ(gameOver()->getScoreLabel()->getString(), "322");
    EXPECT_EQ(gameOver()->getBestLabel()->getString(), "Best: 322");
    EXPECT_EQ(submittedScores(), std::vector<int64_t>{322});
    EXPECT_FALSE(rate()->isVisible());
    // A killed process keeps the best score.
    EXPECT_EQ(deviceRecord().hsClassic, 322);
}

TEST_F(ClassicScene, TheRateRequestTakesTheGameOversPlaceOnceAtEightHundred) {
    struct Case {
        int64_t scoreBefore;  // the last move adds 1
        const char* rated;    // "key_rated" before; null: never set
        bool rateShown;
    };
    const Case cases[] = {
        {798, nullptr, false}, {799, nullptr, true}, {799, "0", true}, {899, "1", false}, {899, "7", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("score " + std::to_string(c.scoreBefore + 1) + " rated " + (c.rated ? c.rated : "-"));
        UserDefaultEnc::getInstance()->setStringForKey("key_rated", c.rated ? c.rated : "");
        host.clear();
        saveLastMove(c.scoreBefore);
        startClassic();
        playLastMove();
        EXPECT_EQ(rate()->isVisible(), c.rateShown);
        EXPECT_EQ(gameOver()->isVisible(), !c.rateShown);
        // The score goes to the leaderboard either way, and the record is saved.
        EXPECT_EQ(submittedScores(), std::vector<int64_t>{c.scoreBefore + 1});
        EXPECT_EQ(deviceRecord().hsClassic, record().hsClassic);
        if (c.rateShown) {
            EXPECT_EQ(stored("key_rated"), "1");
        }
        eng::Director::getInstance()->reset();
        scene = nullptr;
    }
}

TEST_F(ClassicScene, BothRateButtonsStartANewGameAndTheNextGameOverShowsTheGameOverPopup) {
    for (bool rateNow : {true, false}) {
        SCOPED_TRACE(rateNow ? "Rate" : "Close");
        UserDefaultEnc::getInstance()->setStringForKey("key_rated", "0");
        host.clear();
        saveLastMove(850);
        startClassic();
        playLastMove();
        ASSERT_TRUE(rate()->isVisible());
        frames(30);
        // A finger resting outside the buttons lifts the box off the board.
        input()->touchBegan(0, eng::Vec2(320, 1100));
        EXPECT_FALSE(rate()->getBoxSprite()->isVisible());
        EXPECT_EQ(rate()->getDarkLayer()->getOpacity(), 0);
        input()->touchEnded(0, eng::Vec2(320, 1100));
        EXPECT_TRUE(rate()->getBoxSprite()->isVisible());
        EXPECT_EQ(rate()->getDarkLayer()->getOpacity(), 150);

        tap(rateNow ? static_cast<eng::Node*>(rate()->getRateButton()) : rate()->getCloseButton());
        EXPECT_EQ(host.callsOf("rateApp").size(), rateNow ? 1u : 0u);
        frames(30);
        EXPECT_FALSE(rate()->isVisible());
        EXPECT_EQ(shownScore(), 0);
        EXPECT_EQ(stored("key_current_score"), "0");
        // The next game over at 800 or more is an ordinary one.
        saveLastMove(850);
        scene->replaceGame(true);
        frames(70);
        playLastMove();
        EXPECT_TRUE(gameOver()->isVisible());
        EXPECT_FALSE(rate()->isVisible());
        eng::Director::getInstance()->reset();
        scene = nullptr;
    }
}

TEST_F(ClassicScene, ReplayStartsAFreshGameAndHomeGoesToTheMainMenu) {
    saveLastMove(40);
    startClassic();
    playLastMove();
    ASSERT_TRUE(gameOver()->isVisible());
    frames(30);
    tap(gameOver()->getReplayButton());
    EXPECT_EQ(trackedCount("EvtGameOver_Replay"), 1);
    frames(30);
    EXPECT_FALSE(gameOver()->isVisible());
    EXPECT_EQ(shownScore(), 0);
    EXPECT_EQ(stored("key_current_score"), "0");
    std::unique_ptr<TableMatrix> fresh(BoardCom::createBoardMatrixForDefaultBoard());
    EXPECT_EQ(stored("key_board_game"), TableMatrix::toMatrixString(fresh.get()));
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(piece(i)->getIsReadyToRelease());

    // A few moves, then the game is over again and Home leaves it.
    ASSERT_EQ(playFoundMoves(3), 3);
    EXPECT_GT(shownScore(), 0);
    scene->eventGameOver(nullptr);
    frames(30);
    tap(gameOver()->getHomeButton());
    EXPECT_EQ(trackedCount("EvtGameOver_BackMenu"), 1);
    seconds(0.6);
    EXPECT_NE(dynamic_cast<SceneMainMenu*>(running()), nullptr);
    EXPECT_EQ(GameManager::getInstance()->getCurrentPackage(), -1);
}

TEST_F(ClassicScene, PauseResumeAndHomeFromThePausePopup) {
    startClassic();
    const std::string board = stored("key_board_game");
    tap(hud()->getPauseButton());
    EXPECT_EQ(plays(sounds::kClick), 1);
    EXPECT_EQ(trackedCount("btnEventPause"), 1);
    frames(30);
    ASSERT_TRUE(pause()->isVisible());
    EXPECT_TRUE(pause()->getReplayButton()->isVisible());
    EXPECT_FALSE(pause()->getNextButton()->isVisible());
    tap(pause()->getResumeButton());
    EXPECT_EQ(trackedCount("EvtPause_Resume"), 1);
    frames(30);
    EXPECT_FALSE(pause()->isVisible());
    EXPECT_EQ(stored("key_board_game"), board);

    // Replay from the pause popup: a fresh board and score.
    int slot, col, row;
    ASSERT_TRUE(boardlayer::findMove(table(), slot, col, row));
    drop(slot, col, row, 75);
    ASSERT_GT(shownScore(), 0);
    scene->showPopupPause();
    frames(30);
    tap(pause()->getReplayButton());
    EXPECT_EQ(trackedCount("EvtPause_Restart"), 1);
    frames(30);
    EXPECT_EQ(shownScore(), 0);
    EXPECT_FALSE(pause()->isVisible());

    // Home saves the record before the scene goes.
    record().gold = 77;
    scene->showPopupPause();
    frames(30);
    tap(pause()->getHomeButton());
    EXPECT_EQ(trackedCount("EvtPause_BackMenu"), 1);
    EXPECT_EQ(GameDataManager::getInstance()->deserializeDataIn(stored("userdata")).gold, 77);
    seconds(0.6);
    EXPECT_NE(dynamic_cast<SceneMainMenu*>(running()), nullptr);
}

TEST_F(ClassicScene, TheBackKeyOpensAndClosesThePausePopupButLeavesTheGameOverPopupAlone) {
    startClassic();
    backKey();
    EXPECT_TRUE(pause()->isVisible());
    EXPECT_EQ(trackedCount("btnEventPause"), 1);
    frames(30);
    backKey();
    frames(30);
    EXPECT_FALSE(pause()->isVisible());

    scene->eventGameOver(nullptr);
    frames(30);
    backKey();
    frames(30);
    EXPECT_TRUE(gameOver()->isVisible());
    EXPECT_FALSE(pause()->isVisible());
    EXPECT_EQ(trackedCount("btnEventPause"), 1);
}

TEST_F(ClassicScene, TheMusicAndSoundSwitchesFollowTheirSettings) {
    startClassic();
    auto* sound = SoundManager::getInstance();
    sound->playBackgroundMusic();
    ASSERT_NE(sound->getBackgroundMusicId(), -1);
    scene->showPopupPause();
    frames(30);
    ToggleButton* music = pause()->getMusicToggle();
    ToggleButton* effects = pause()->getSoundToggle();
    EXPECT_TRUE(music->isToggle());
    EXPECT_TRUE(effects->isToggle());

    tap(music);
    EXPECT_FALSE(sound->getCanPlayBackgroundMusic());
    EXPECT_FALSE(music->isToggle());
    EXPECT_EQ(sound->getBackgroundMusicId(), -1);
    EXPECT_FALSE(UserDefaultEnc::getInstance()->getBoolForKey("key_music", true));
    tap(music);
    EXPECT_TRUE(sound->getCanPlayBackgroundMusic());
    EXPECT_NE(sound->getBackgroundMusicId(), -1);
    EXPECT_EQ(trackedCount("EvtPause_Music"), 2);

    eng::AudioEngine::clearRecord();
    tap(effects);
    // The press that turns the effects off is heard; nothing after it.
    EXPECT_EQ(plays(sounds::kClick), 1);
    EXPECT_FALSE(sound->getCanPlaySoundEffect());
    EXPECT_FALSE(UserDefaultEnc::getInstance()->getBoolForKey("key_sound", true));
    tap(pause()->getResumeButton());
    EXPECT_EQ(plays(sounds::kClick), 1);
    frames(30);

    // Shown again, the switches show the settings as they are now.
    sound->setCanPlaySoundEffect(true);
    sound->setCanPlayBackgroundMusic(false);
    scene->showPopupPause();
    frames(30);
    EXPECT_FALSE(music->isToggle());
    EXPECT_TRUE(effects->isToggle());
}

TEST_F(ClassicScene, EachPauseSwitchShowsThePictureOfTheSoundItChanges) {
    startClassic();
    auto* sound = SoundManager::getInstance();
    const int music = sound->playBackgroundMusic();
    ASSERT_NE(music, -1);
    scene->showPopupPause();
    frames(30);
    // The switches as a player finds them: by the picture they show.
    ToggleButton* note = nullptr;
    ToggleButton* speaker = nullptr;
    for (ToggleButton* toggle : find<ToggleButton>(pause())) {
        if (toggle->getNormalFile() == "btn_music_1.png" && toggle->getPressedFile() == "btn_music_0.png")
            note = toggle;
        if (toggle->getNormalFile() == "btn_soundeff_1.png" && toggle->getPressedFile() == "btn_soundeff_0.png")
            speaker = toggle;
    }
    ASSERT_NE(note, nullptr);
    ASSERT_NE(speaker, nullptr);
    EXPECT_EQ(note, pause()->getMusicToggle());
    EXPECT_EQ(speaker, pause()->getSoundToggle());

    // The note stops the title music and leaves the effects alone.
    tap(note);
    EXPECT_EQ(eng::AudioEngine::getState(music), eng::AudioEngine::AudioState::ERROR);
    EXPECT_EQ(sound->getBackgroundMusicId(), -1);
    eng::AudioEngine::clearRecord();
    sound->playSoundEffectBtnClick();
    EXPECT_EQ(plays(sounds::kClick), 1);
    tap(note);
    ASSERT_NE(sound->getBackgroundMusicId(), -1);
    const int again = sound->getBackgroundMusicId();
    EXPECT_EQ(eng::AudioEngine::getState(again), eng::AudioEngine::AudioState::PLAYING);

    // The speaker silences the effects (after its own click) and leaves the
    // music playing.
    eng::AudioEngine::clearRecord();
    tap(speaker);
    EXPECT_EQ(plays(sounds::kClick), 1);
    sound->playSoundEffectBtnClick();
    EXPECT_EQ(plays(sounds::kClick), 1);
    EXPECT_EQ(eng::AudioEngine::getState(again), eng::AudioEngine::AudioState::PLAYING);
    EXPECT_EQ(sound->getBackgroundMusicId(), again);
}

TEST_F(ClassicScene, ASwitchPressTheSystemCancelsLeavesTheSettingAsTheSwitchShowsIt) {
    startClassic();
    scene->showPopupPause();
    frames(30);
    auto* sound = SoundManager::getInstance();
    for (ToggleButton* toggle : {pause()->getMusicToggle(), pause()->getSoundToggle()}) {
        const bool musicSwitch = toggle == pause()->getMusicToggle();
        SCOPED_TRACE(musicSwitch ? "music" : "sound");
        auto setting = [&] {
            return musicSwitch ? sound->getCanPlayBackgroundMusic() : sound->getCanPlaySoundEffect();
        };
        ASSERT_TRUE(setting());
        input()->touchBegan(0, centreOf(toggle));
        EXPECT_FALSE(setting());
        // An incoming call takes the touch: the switch turns back, and so
        // does the setting.
        input()->cancelAllTouches();
        frames(1);
        EXPECT_TRUE(toggle->isToggle());
        EXPECT_EQ(setting(), toggle->isToggle());
    }
}

TEST_F(ClassicScene, AGameResumesWhereItStoodAfterANewApplicationObjectStarts) {
    eng::setRandomSeed(4711);
    startClassic();
    ASSERT_EQ(playFoundMoves(6), 6);
    const int64_t score = shownScore();
    ASSERT_GT(score, 0);
    const std::string board = stored("key_board_game");
    std::vector<std::string> tray;
    for (int i = 0; i < 3; ++i) tray.push_back(stored(boardlayer::blockKey(i)));
    // The application object of the next start finds only what reached the
    // device; a player past the tutorial (and past the first start's
    // sign-in) starts on the main menu, whose classic button goes on with
    // the game.
    UserDefaultEnc::getInstance()->setStringForKey("key_tutorialstep", "3");
    UserDefaultEnc::getInstance()->setStringForKey("key_firstsignin", "0");
    UserDefaultEnc::getInstance()->storingAllStringMap();
    eng::Director::getInstance()->reset();
    scene = nullptr;
    eng::UserDefault::resetForTests();
    UserDefaultEnc::resetForTests();
    GameManager::resetForTests();

    auto app = createGameApplication();
    ASSERT_TRUE(app->applicationDidFinishLaunching());
    auto* menu = dynamic_cast<SceneMainMenu*>(running());
    ASSERT_NE(menu, nullptr);
    frames(1);
    tap(menu->getMenuLayer()->getClassicButton());
    frames(100);
    auto* resumed = dynamic_cast<SceneGameplay*>(running());
    ASSERT_NE(resumed, nullptr);
    EXPECT_EQ(resumed->getLayerGameplayUI()->getCurrentScore(), score);
    EXPECT_EQ(
        TableMatrix::toMatrixString(resumed->getLayerGameplay()->getTable()->getBoard()->getTableMatrix()),
        board);
    for (int i = 0; i < 3; ++i) {
        BlockCom* p = resumed->getLayerGameplay()->getTable()->getBlocks()[size_t(i)];
        EXPECT_EQ(p->getIsReadyToRelease() ? "" : TableMatrix::toMatrixString(p->getTableMatrix()),
                  tray[size_t(i)]);
    }
    app.reset();
}
