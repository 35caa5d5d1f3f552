// The tutorial played through its real scene with injected touches: the
// column step and the row step with their boards, single usable pieces and
// the guiding hand; refused drops; the prepared board that turns into a
// classic game; Replay inside a guided step; replaying the tutorial (from the
// settings popup too) over a saved classic game; and the first scene the
// launch picks.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "gameplay/LayerTutorial.h"
#include "gameplay/SceneTutorial.h"
#include "menus/PopupSetting.h"
#include "menus/SceneMainMenu.h"
#include "scene_fixture.h"
#include "services/FirstScene.h"
#include "services/GameApplication.h"

using namespace scenetest;
using boardlayer::boardWith;
using boardlayer::rowExcept;
using boardlayer::saveGame;
using boardlayer::shape;

namespace {

const char* const kReturnSound = "sound/tile_wind.mp3";
const char* const kMusic = "sound/bgm_title.mp3";

// The board each guided step shows: which playable cells hold a tile.
bool filledInStep(TutorialStep step, int row, int col) {
    if (step == TUTORIAL_STEP_COLUMNS) return col >= 3 && col <= 6 && row != 9;
    return row >= 8 && row <= 11 && col != 4;
}

// The prepared board of free play: a cross of width two with an empty
// centre.
std::string crossBoard() {
    TableMatrix* m = BoardCom::createBoardMatrixForDefaultBoard();
    for (int r = 5; r <= 14; ++r)
        for (int c = 0; c < 10; ++c)
            if ((r == 9 || r == 10) ? (c <= 3 || c >= 6) : (c == 4 || c == 5)) (*m)[r][c] = 3;
    std::string text = TableMatrix::toMatrixString(m);
    delete m;
    return text;
}

class Tutorial : public SceneTest {
protected:
    SceneTutorial* startTutorial() {
        auto tutorial = SceneTutorial::create();
        EXPECT_TRUE(tutorial);
        if (!tutorial) return nullptr;
        scene = tutorial;
        eng::Director::getInstance()->runWithScene(tutorial);
        frames(70);
        return tutorial.get();
    }
    SceneTutorial* tutorialScene() const { return static_cast<SceneTutorial*>(scene.get()); }
    LayerTutorial* layer() const { return tutorialScene()->getLayerTutorial(); }
    TutorialStep step() const { return layer()->getCurrentTutorialStep(); }
    eng::Node* hand() const { return layer()->getHand(); }
    eng::Node* ghost() const { return hand() ? hand()->getChildByTag(LayerTutorial::kGhostTag) : nullptr; }
    BlockCom* usable() const { return piece(LayerTutorial::usableSlot(step())); }

    // Places the usable piece at its hint and waits for the next step to
    // be in place (the change takes 1.4 s, the new tray 1 s more).
    void playGuidedStep() {
        const eng::Vec2 at = LayerTutorial::hintOffset(step());
        drop(LayerTutorial::usableSlot(step()), int(at.x), int(at.y), 1);
        seconds(2.6);
    }
    // Both guided steps, and the change into free play with the HUD's fade.
    void playToFreePlay() {
        playGuidedStep();
        playGuidedStep();
        seconds(1.0);
    }

    int filledCells() const {
        int n = 0;
        for (int r = 0; r < 19; ++r)
            for (int c = 0; c < 10; ++c) n += table()->getBoard()->cellAt(r, c) > 1;
        return n;
    }
    // The guided step's board, cell by cell.
    void expectStepBoard(TutorialStep s) const {
        for (int r = 5; r <= 14; ++r)
            for (int c = 0; c < 10; ++c) {
                const int v = table()->getBoard()->cellAt(r, c);
                if (filledInStep(s, r, c))
                    EXPECT_TRUE(v >= 3 && v <= 9) << "row " << r << " col " << c << " holds " << v;
                else
                    EXPECT_EQ(v, 1) << "row " << r << " col " << c;
            }
        EXPECT_EQ(filledCells(), 36);
    }
    // One usable bar of four, flat in the column step and upright in the
    // row step, that may go only to its hint; the other two used and dimmed.
    void expectStepTray(TutorialStep s) const {
        const int slot = LayerTutorial::usableSlot(s);
        for (int i = 0; i < 3; ++i) {
            BlockCom* p = piece(i);
            SCOPED_TRACE("slot " + std::to_string(i));
            ASSERT_NE(p->getRenderer(), nullptr);
            if (i != slot) {
                EXPECT_TRUE(p->getIsReadyToRelease());
                EXPECT_EQ(p->getRenderer()->getOpacity(), 100);
                continue;
            }
            EXPECT_FALSE(p->getIsReadyToRelease());
            EXPECT_EQ(p->getRenderer()->getOpacity(), 255);
            EXPECT_TRUE(p->getIsOnlyAvailableInHintAddition());
            EXPECT_EQ(p->getHintAddtion(), LayerTutorial::hintOffset(s));
            EXPECT_EQ(p->getNumberAvailableCell(), 4);
            for (int k = 0; k < 4; ++k) {
                const int r = s == TUTORIAL_STEP_COLUMNS ? 0 : k, c = s == TUTORIAL_STEP_COLUMNS ? k : 0;
                EXPECT_NE(p->getTableMatrix()->at(size_t(r)).at(size_t(c)), 0) << "cell " << r << "," << c;
            }
            if (s == TUTORIAL_STEP_ROWS) {
                EXPECT_LE(p->getRepresentCellType(), 3);
            }
        }
    }
    // The hand over one whole cycle: it rises from 150 points below the
    // piece, shows the ghost and carries it onto the cells of the solution.
    void expectHandCycle(TutorialStep s) {
        ASSERT_NE(hand(), nullptr);
        ASSERT_NE(ghost(), nullptr);
        BlockCom* p = usable();
        ASSERT_NE(p->getRenderer(), nullptr);
        const eng::Vec2 from = p->getStartPosOwner() + p->getRenderer()->getPosition();
        const eng::Vec2 hint = LayerTutorial::hintOffset(s);
        const eng::Vec2 to = p->getRenderer()->getPosition() + hint * 56.f;
        ASSERT_EQ(ghost()->getChildren().size(), 4u);
        char frame[32];
        snprintf(frame, sizeof frame, "tile_%d.png", int(p->getRepresentCellType()) - 1);
        for (eng::Node* tile : ghost()->getChildren())
            EXPECT_EQ(static_cast<eng::Sprite*>(tile)->getFrameName(), frame);
        bool rose = false, lifted = false, carried = false;
        for (int f = 0; f < 190; ++f) {
            frames(1);
            ASSERT_TRUE(hand()->isVisible());
            const eng::Vec2 at = hand()->getPosition();
            // The first frame of a cycle already moves it a little.
            const eng::Vec2 below = from - eng::Vec2(0, 150);
            if (std::fabs(at.x - below.x) < 0.5f && at.y >= below.y && at.y < below.y + 10 &&
                hand()->getOpacity() < 30 && !ghost()->isVisible())
                rose = true;
            if (at.distance(from) < 0.5f && ghost()->isVisible() && hand()->getOpacity() == 255)
                lifted = true;
            if (at.distance(to) < 0.5f && ghost()->isVisible()) {
                carried = true;
                // The ghost's tiles stand on the cells the piece closes.
                int i = 0;
                for (eng::Node* tile : ghost()->getChildren()) {
                    const eng::Vec2 cell = s == TUTORIAL_STEP_COLUMNS
                                               ? table()->calculateNodePosition(hint.y, hint.x + float(i))
                                               : table()->calculateNodePosition(hint.y + float(i), hint.x);
                    EXPECT_LT(ghost()->convertToWorldSpace(tile->getPosition()).distance(cell), 0.5f);
                    ++i;
                }
            }
        }
        EXPECT_TRUE(rose);
        EXPECT_TRUE(lifted);
        EXPECT_TRUE(carried);
        EXPECT_EQ(ghost()->getOpacity(), LayerTutorial::kGhostOpacity);
    }
};

}  // namespace

TEST_F(Tutorial, TheTwoGuidedStepsClearTheirLinesAndTheBoardTurnsIntoAClassicGame) {
    record().hsClassic = 30;
    startTutorial();
    // The column step, the HUD present but unseen.
    EXPECT_EQ(stored("key_tutorialstep"), "1");
    EXPECT_EQ(step(), TUTORIAL_STEP_COLUMNS);
    EXPECT_EQ(hud()->getOpacity(), 0);
    expectStepBoard(TUTORIAL_STEP_COLUMNS);
    expectStepTray(TUTORIAL_STEP_COLUMNS);
    expectHandCycle(TUTORIAL_STEP_COLUMNS);

    // The bar clears four columns: praise, but no score.
    drop(1, 3, 9, 1);
    EXPECT_EQ(filledCells(), 0);
    EXPECT_EQ(stored("key_tutorialstep"), "2");
    EXPECT_FALSE(hand()->isVisible());
    EXPECT_FALSE(EffectManager::getInstance()->getChildren().empty());
    EXPECT_EQ(stored("key_current_score"), "");
    EXPECT_EQ(hud()->getCurrentScore(), 0);
    seconds(2.6);

    // The row step.
    EXPECT_EQ(step(), TUTORIAL_STEP_ROWS);
    EXPECT_EQ(table()->getBoard()->getOwner()->getPosition(), eng::Vec2::ZERO);
    expectStepBoard(TUTORIAL_STEP_ROWS);
    expectStepTray(TUTORIAL_STEP_ROWS);
    expectHandCycle(TUTORIAL_STEP_ROWS);
    EXPECT_EQ(stored("key_board_game"), "");

    // The upright bar clears four rows; the prepared game is stored before
    // the board goes.
    drop(0, 4, 8, 1);
    EXPECT_EQ(filledCells(), 0);
    EXPECT_EQ(stored("key_tutorialstep"), "3");
    EXPECT_EQ(stored("key_board_game"), crossBoard());
    for (int i = 0; i < 3; ++i) {
        TableMatrix* square = TableMatrix::getTableMatrixFromUserDefault(boardlayer::blockKey(i));
        ASSERT_NE(square, nullptr);
        const int colour = (*square)[0][0];
        EXPECT_TRUE(colour == 2 || colour == 3);
        std::unique_ptr<TableMatrix> expected(shape(BLOCK_SQUARE_2, colour));
        EXPECT_EQ(TableMatrix::toMatrixString(square), TableMatrix::toMatrixString(expected.get()));
        delete square;
    }
    EXPECT_EQ(stored("key_current_score"), "0");
    EXPECT_FALSE(boardlayer::finishedFlag());
    EXPECT_EQ(step(), TUTORIAL_STEP_ROWS);

    // Free play: the cross with three squares, the HUD fading in with the
    // best score, the music on.
    seconds(1.45);
    EXPECT_EQ(step(), TUTORIAL_STEP_CLASSIC);
    EXPECT_EQ(TableMatrix::toMatrixString(table()->getBoard()->getTableMatrix()), crossBoard());
    EXPECT_GT(plays(kMusic), 0);
    EXPECT_EQ(hud()->getOpacity(), 0);
    seconds(1.7);
    EXPECT_EQ(hud()->getOpacity(), 255);
    EXPECT_EQ(hud()->getBestLabel()->getString(), "30");
    EXPECT_EQ(hud()->getCurrentScore(), 0);
    EXPECT_EQ(table()->getBoard()->getOwner()->getPosition(), eng::Vec2::ZERO);
    EXPECT_FALSE(hand()->isVisible());
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(piece(i)->getIsOnlyAvailableInHintAddition());

    // A square in the centre completes four runs at once and the game saves.
    drop(0, 4, 9);
    EXPECT_EQ(hud()->getCurrentScore(), 44);
    EXPECT_EQ(stored("key_current_score"), "44");
    EXPECT_EQ(filledCells(), 0);
    EXPECT_EQ(stored("key_board_game"), TableMatrix::toMatrixString(table()->getBoard()->getTableMatrix()));
    EXPECT_EQ(stored(boardlayer::blockKey(0)), "");
    EXPECT_NE(stored(boardlayer::blockKey(1)), "");
    EXPECT_EQ(stored("key_tutorialstep"), "3");
}

TEST_F(Tutorial, ADropAnywhereButTheHintIsRefusedAndThePieceReturns) {
    struct Case {
        TutorialStep step;
        int col, row;  // a place the bar would fit but for the hint
    };
    for (Case c : {Case{TUTORIAL_STEP_COLUMNS, 6, 9}, Case{TUTORIAL_STEP_COLUMNS, 0, 9},
                   Case{TUTORIAL_STEP_ROWS, 4, 7}, Case{TUTORIAL_STEP_ROWS, 4, 11}}) {
        SCOPED_TRACE("step " + std::to_string(int(c.step)) + " at " + std::to_string(c.col) + "," +
                     std::to_string(c.row));
        startTutorial();
        if (c.step == TUTORIAL_STEP_ROWS) playGuidedStep();
        ASSERT_EQ(step(), c.step);
        BlockCom* bar = usable();
        bar->setIsOnlyAvailableInHintAddition(false);
        ASSERT_TRUE(table()->checkDropBlockAvailable(bar, c.row, c.col));
        bar->setIsOnlyAvailableInHintAddition(true);
        const eng::Vec2 handStart = bar->getStartPosOwner() + bar->getRenderer()->getPosition() -
                                    eng::Vec2(0, LayerTutorial::kHandRise);
        const std::string before = TableMatrix::toMatrixString(table()->getBoard()->getTableMatrix());
        const int returns = plays(kReturnSound);

        // Holding the piece hides the hand.
        eng::Vec2 finger = boardlayer::grabPoint(table(), bar);
        input()->touchBegan(1, finger);
        frames(12);
        EXPECT_FALSE(hand()->isVisible());
        finger = finger + (eng::Vec2(c.col * 56.f, c.row * 56.f) - bar->getOwner()->getPosition());
        input()->touchMoved(1, finger);
        input()->touchEnded(1, finger);
        // Letting go starts the hand's cycle again from below the piece.
        frames(1);
        EXPECT_TRUE(hand()->isVisible());
        EXPECT_LT(hand()->getOpacity(), 30);
        EXPECT_NEAR(hand()->getPosition().y, handStart.y, 10);
        EXPECT_NEAR(hand()->getPosition().x, handStart.x, 0.5f);
        frames(11);

        EXPECT_EQ(TableMatrix::toMatrixString(table()->getBoard()->getTableMatrix()), before);
        EXPECT_FALSE(bar->getIsReadyToRelease());
        EXPECT_EQ(bar->getOwner()->getPosition(), bar->getStartPosOwner());
        EXPECT_EQ(plays(kReturnSound), returns + 1);
        EXPECT_EQ(step(), c.step);
        EXPECT_EQ(stored("key_tutorialstep"), std::to_string(int(c.step)));

        // A dimmed piece cannot be picked up at all.
        BlockCom* other = piece(2);
        const eng::Vec2 mid = other->getStartPosOwner() + other->getRenderer()->getPosition();
        EXPECT_FALSE(table()->onCheckBoundingBoxBlocks(other->getOwner(), mid));
        eng::Director::getInstance()->reset();
    }
}

TEST_F(Tutorial, ReplayInAGuidedStepStartsThatStepOver) {
    for (TutorialStep s : {TUTORIAL_STEP_COLUMNS, TUTORIAL_STEP_ROWS}) {
        SCOPED_TRACE("step " + std::to_string(int(s)));
        startTutorial();
        if (s == TUTORIAL_STEP_ROWS) playGuidedStep();
        backKey();
        frames(30);
        ASSERT_TRUE(scene->getPopupPause()->isVisible());
        tap(scene->getPopupPause()->getReplayButton());
        seconds(1.2);
        EXPECT_FALSE(scene->getPopupPause()->isVisible());

        EXPECT_EQ(step(), s);
        ASSERT_EQ(table()->getBlocks().size(), 3u);
        expectStepBoard(s);
        expectStepTray(s);
        EXPECT_TRUE(hand()->isVisible());
        EXPECT_EQ(table()->getBoard()->getOwner()->getPosition(), eng::Vec2::ZERO);
        EXPECT_EQ(stored("key_board_game"), "");
        EXPECT_EQ(stored("key_tutorialstep"), std::to_string(int(s)));

        // The step goes on as before.
        playGuidedStep();
        EXPECT_EQ(stored("key_tutorialstep"), std::to_string(int(s) + 1));
        eng::Director::getInstance()->reset();
    }
}

TEST_F(Tutorial, ReplayWhileTheBoardTurnsIntoAClassicGameLetsTheChangeFinish) {
    startTutorial();
    playGuidedStep();
    drop(0, 4, 8, 1);
    tutorialScene()->replaceGame(false);
    seconds(1.45);
    EXPECT_EQ(step(), TUTORIAL_STEP_CLASSIC);
    EXPECT_EQ(TableMatrix::toMatrixString(table()->getBoard()->getTableMatrix()), crossBoard());
    // In free play Replay starts a new classic game.
    tutorialScene()->replaceGame(false);
    frames(70);
    EXPECT_EQ(filledCells(), 0);
    EXPECT_EQ(stored("key_current_score"), "0");
    EXPECT_EQ(stored("key_board_game"), TableMatrix::toMatrixString(table()->getBoard()->getTableMatrix()));
}

TEST_F(Tutorial, ReplayingTheTutorialOverAFinishedClassicGameStartsFreePlayFromZero) {
    record().hsClassic = 900;
    saveGame(boardWith(rowExcept(5, {0})), {shape(BLOCK_BAR_5, 4, 1)}, true);
    UserDefaultEnc::getInstance()->setStringForKey("key_current_score", "500");
    UserDefaultEnc::getInstance()->setStringForKey("key_tutorialstep", "3");
    startTutorial();
    EXPECT_EQ(stored("key_tutorialstep"), "3");
    playToFreePlay();
    ASSERT_EQ(step(), TUTORIAL_STEP_CLASSIC);
    EXPECT_EQ(stored("key_current_score"), "0");
    EXPECT_EQ(hud()->getCurrentScore(), 0);
    EXPECT_EQ(hud()->getBestLabel()->getString(), "900");
    EXPECT_EQ(filledCells(), 0);
    EXPECT_FALSE(boardlayer::finishedFlag());
}

TEST_F(Tutorial, ASavedClassicGameInProgressSurvivesTheTutorial) {
    struct Case {
        const char* stepStored;  // what the settings hold before the tutorial
        bool finished;           // the saved game had ended
        bool prepared;           // free play starts on the cross
    };
    for (Case c : {Case{"1", false, false}, Case{"2", false, false}, Case{"3", false, false},
                   Case{"1", true, true}, Case{"", false, true}}) {
        SCOPED_TRACE(std::string("stored step '") + c.stepStored + "', finished " +
                     std::to_string(c.finished));
        UserDefaultEnc::getInstance()->setStringForKey("key_tutorialstep", c.stepStored);
        if (std::string(c.stepStored).empty()) {
            // Nothing saved at all.
        } else {
            saveGame(boardWith(rowExcept(5, {0, 1})),
                     {nullptr, shape(BLOCK_BAR_2, 6), shape(BLOCK_SINGLE, 5)}, c.finished);
            UserDefaultEnc::getInstance()->setStringForKey("key_current_score", "120");
        }
        const std::string savedBoard = stored("key_board_game");
        const std::string savedPiece = stored(boardlayer::blockKey(1));
        startTutorial();
        playToFreePlay();
        ASSERT_EQ(step(), TUTORIAL_STEP_CLASSIC);
        EXPECT_EQ(stored("key_tutorialstep"), "3");
        if (c.prepared) {
            EXPECT_EQ(TableMatrix::toMatrixString(table()->getBoard()->getTableMatrix()), crossBoard());
            EXPECT_EQ(hud()->getCurrentScore(), 0);
            EXPECT_EQ(stored("key_current_score"), "0");
        } else {
            // The game goes on where it was left, with its score.
            EXPECT_EQ(stored("key_board_game"), savedBoard);
            EXPECT_EQ(stored(boardlayer::blockKey(1)), savedPiece);
            EXPECT_EQ(TableMatrix::toMatrixString(table()->getBoard()->getTableMatrix()), savedBoard);
            EXPECT_TRUE(piece(0)->getIsReadyToRelease());
            EXPECT_EQ(hud()->getCurrentScore(), 120);
            EXPECT_EQ(stored("key_current_score"), "120");
        }
        eng::Director::getInstance()->reset();
        std::filesystem::remove(dir / "settings.json");
        UserDefaultEnc::resetForTests();
        eng::UserDefault::resetForTests();
    }
}

TEST_F(Tutorial, TheLaunchStartsTheTutorialUntilItIsDoneAndTheFactoryReplaysIt) {
    struct Case {
        const char* stored;
        bool tutorial;
    };
    for (Case c : {Case{"", true}, Case{"1", true}, Case{"2", true}, Case{"3", false}}) {
        SCOPED_TRACE(std::string("stored '") + c.stored + "'");
        if (*c.stored) UserDefaultEnc::getInstance()->setStringForKey("key_tutorialstep", c.stored);
        auto app = createGameApplication();
        ASSERT_TRUE(app->applicationDidFinishLaunching());
        frames(70);
        auto* tutorial = dynamic_cast<SceneTutorial*>(running());
        EXPECT_EQ(tutorial != nullptr, c.tutorial);
        if (tutorial) {
            // A tutorial left unfinished starts again from its first step.
            EXPECT_EQ(tutorial->getLayerTutorial()->getCurrentTutorialStep(), TUTORIAL_STEP_COLUMNS);
            EXPECT_EQ(stored("key_tutorialstep"), "1");
        } else {
            // Done: the main menu.
            EXPECT_NE(dynamic_cast<SceneMainMenu*>(running()), nullptr);
        }
        app.reset();
        eng::Director::getInstance()->reset();
    }
    // The settings popup's replay: a tutorial in classic mode, online off,
    // the stored progress kept.
    GameManager::getInstance()->setCurrentGameMode(GAME_MODE_PUZZLE);
    GameManager::getInstance()->setIsMultiPlayerGame(true);
    eng::RefPtr<eng::Scene> replay = createTutorialScene();
    ASSERT_NE(dynamic_cast<SceneTutorial*>(replay.get()), nullptr);
    EXPECT_EQ(GameManager::getInstance()->getCurrentGameMode(), GAME_MODE_CLASSIC);
    EXPECT_FALSE(GameManager::getInstance()->getIsMultiPlayerGame());
    eng::Director::getInstance()->runWithScene(replay);
    frames(2);
    EXPECT_EQ(stored("key_tutorialstep"), "3");
}

TEST_F(Tutorial, TheSettingsPopupReplaysTheTutorialAndTheSavedClassicGameGoesOn) {
    // Done before, or left in its first step for the menu's classic game.
    for (const char* before : {"3", "1"}) {
        SCOPED_TRACE(std::string("stored step ") + before);
        UserDefaultEnc::getInstance()->setStringForKey("key_tutorialstep", before);
        saveGame(boardWith(rowExcept(7, {2})),
                 {shape(BLOCK_SQUARE_3, 4), nullptr, shape(BLOCK_CORNER_3, 7, 2)});
        UserDefaultEnc::getInstance()->setStringForKey("key_current_score", "230");
        const std::string savedBoard = stored("key_board_game");
        // Asked to sign in on an earlier start: the menu shows no wait screen.
        UserDefaultEnc::getInstance()->setBoolForKey("key_firstsignin", false);
        auto menu = SceneMainMenu::create();
        ASSERT_TRUE(menu);
        eng::Director::getInstance()->runWithScene(menu);
        auto panel = PopupSetting::create();
        ASSERT_TRUE(panel);
        menu->addChild(panel, 19);
        panel->Show();
        seconds(0.5);
        tap(panel->getContentNode()->getChildByTag(PopupSetting::kTutorialButtonTag));
        panel = nullptr;
        menu = nullptr;
        seconds(0.6);
        auto* tutorial = dynamic_cast<SceneTutorial*>(running());
        ASSERT_NE(tutorial, nullptr);
        scene = tutorial;
        frames(70);
        ASSERT_EQ(step(), TUTORIAL_STEP_COLUMNS);
        expectStepBoard(TUTORIAL_STEP_COLUMNS);
        playToFreePlay();
        ASSERT_EQ(step(), TUTORIAL_STEP_CLASSIC);
        EXPECT_EQ(stored("key_tutorialstep"), "3");
        EXPECT_EQ(stored("key_board_game"), savedBoard);
        EXPECT_EQ(TableMatrix::toMatrixString(table()->getBoard()->getTableMatrix()), savedBoard);
        EXPECT_TRUE(piece(1)->getIsReadyToRelease());
        EXPECT_EQ(hud()->getCurrentScore(), 230);
        EXPECT_EQ(stored("key_current_score"), "230");
        scene = nullptr;
        eng::Director::getInstance()->reset();
    }
}
