// Whole games played by the desktop program from a script: the tutorial from
// a fresh profile, a classic game to its game over, the first puzzle level to
// its level-complete popup, and a new player's tour from the tutorial through
// the menus to the main menu's quit. The
// script is written by playing the same game here first, with the same seed
// and the same frames (the game is deterministic), noting every touch and
// wait; the program then plays it headless, and its node tree and settings
// show where it ended. Scripts and screenshots stay in build/scripted_runs/.
#include "desktop/scripted_game_fixture.h"

using scripted_game::ScriptedGame;
namespace fs = std::filesystem;

TEST_F(ScriptedGame, AClassicGameIsPlayedToItsGameOver) {
    const uint32_t seed = 2024;
    tutorialDone(work / "rehearsal");
    tutorialDone(work / "run");
    launch(seed);
    frames(1);
    playClassicFromTheMenu();
    int moves = 0, slot, col, row;
    while (moves < 300 && boardlayer::findMove(table(), slot, col, row)) {
        drop(table()->getBlocks()[size_t(slot)], col, row);
        frames(75);
        ++moves;
        if (moves == 8) shot("classic_mid_game.png");
    }
    frames(90);
    shot("classic_game_over.png");
    ASSERT_TRUE(game()->getPopupOutOfMove()->isVisible());
    const int64_t score = game()->getLayerGameplayUI()->getCurrentScore();
    ASSERT_GT(moves, 10);
    endRehearsal();

    // A player signed in to the desktop host's games service.
    fs::create_directories(work / "run" / "host");
    std::ofstream(work / "run" / "host" / "profile.json") << R"({"signedIn": true, "name": "Tester"})";
    ASSERT_EQ(runProgram("classic_game_over.txt", "--seed " + std::to_string(seed)), 0);
    rapidjson::Document dump = tree();
    ASSERT_TRUE(dump.IsObject());
    const rapidjson::Value* popup = findType(dump, "PopupOutOfMove");
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE((*popup)["visible"].GetBool());
    EXPECT_TRUE(hasText(*popup, std::to_string(score)));
    EXPECT_EQ(runSetting("key_current_score"), std::to_string(score));
    EXPECT_EQ(runSetting("key_finish_classic_game"), "1");
    // The desktop host's leaderboard holds the score.
    std::ifstream board(work / "run" / "host" / "leaderboards.json");
    std::stringstream boards;
    boards << board.rdbuf();
    EXPECT_NE(boards.str().find(std::to_string(score)), std::string::npos) << boards.str();
}

TEST_F(ScriptedGame, TheFirstPuzzleLevelIsPlayedToItsLevelCompletePopup) {
    startInPuzzleLevel(0, 0);
    launch(7);
    frames(30);
    shot("puzzle_first_level.png");
    ASSERT_EQ(game()->getGameMode(), GAME_MODE_PUZZLE);
    dropEveryPieceOnItsHint();
    frames(120);
    shot("puzzle_level_complete.png");
    ASSERT_TRUE(game()->getPopupCompleteLevel()->isVisible());
    endRehearsal();

    ASSERT_EQ(runProgram("puzzle_first_level.txt", "--seed 7 --level 1:1"), 0);
    rapidjson::Document dump = tree();
    ASSERT_TRUE(dump.IsObject());
    const rapidjson::Value* popup = findType(dump, "PopupCompleteLevel");
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE((*popup)["visible"].GetBool());
    EXPECT_TRUE(hasText(*popup, "Level Complete!"));
    // The won level is a star in the record the program saved.
    const dataUserInfo saved = GameDataManager::getInstance()->deserializeDataIn(runSetting("userdata"));
    ASSERT_FALSE(saved.chapters.empty());
    EXPECT_EQ(saved.chapters[0].numberStar, 1);
}

TEST_F(ScriptedGame, AFreshProfilePlaysTheTutorialAndTheNextStartContinuesItsGame) {
    const uint32_t seed = 99;
    launch(seed);
    auto* tutorial = dynamic_cast<SceneTutorial*>(game());
    ASSERT_NE(tutorial, nullptr);
    LayerTutorial* layer = tutorial->getLayerTutorial();
    frames(70);
    shot("tutorial_step1.png");
    ASSERT_EQ(layer->getCurrentTutorialStep(), TUTORIAL_STEP_COLUMNS);
    drop(table()->getBlocks()[1], 3, 9);
    frames(156);
    shot("tutorial_step2.png");
    ASSERT_EQ(layer->getCurrentTutorialStep(), TUTORIAL_STEP_ROWS);
    drop(table()->getBlocks()[0], 4, 8);
    frames(216);
    ASSERT_EQ(layer->getCurrentTutorialStep(), TUTORIAL_STEP_CLASSIC);
    shot("tutorial_free_play.png");
    // The first square into the centre of the cross.
    drop(table()->getBlocks()[0], 4, 9);
    frames(60);
    shot("tutorial_first_classic_move.png");
    ASSERT_EQ(game()->getLayerGameplayUI()->getCurrentScore(), 44);
    const std::string board = UserDefaultEnc::getInstance()->getStringForKey("key_board_game");
    endRehearsal();

    ASSERT_EQ(runProgram("tutorial_fresh_profile.txt", "--seed " + std::to_string(seed)), 0);
    rapidjson::Document dump = tree();
    ASSERT_TRUE(dump.IsObject());
    EXPECT_STREQ(dump["type"].GetString(), "SceneTutorial");
    const rapidjson::Value* hud = findType(dump, "LayerGameplayUI");
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ((*hud)["opacity"].GetInt(), 255);
    EXPECT_TRUE(hasText(*hud, "44"));
    EXPECT_EQ(runSetting("key_tutorialstep"), "3");
    EXPECT_EQ(runSetting("key_current_score"), "44");
    EXPECT_EQ(runSetting("key_board_game"), board);

    // The next start opens the main menu (its first: the sign-in a second
    // later, answered by the desktop host long before the menu is touched),
    // whose classic button goes on with the game where the tutorial left it.
    script.str("");
    script << "frames 300\ntap 320 568\nframes 100\n";
    shot("tutorial_next_start.png");
    ASSERT_EQ(runProgram("tutorial_next_start.txt", ""), 0);
    dump = tree();
    ASSERT_TRUE(dump.IsObject());
    EXPECT_STREQ(dump["type"].GetString(), "SceneGameplay");
    hud = findType(dump, "LayerGameplayUI");
    ASSERT_NE(hud, nullptr);
    EXPECT_TRUE(hasText(*hud, "44"));
    EXPECT_EQ(runSetting("key_board_game"), board);
}

TEST_F(ScriptedGame, ANewPlayerGoesFromTheTutorialThroughTheMenusAndQuitsFromTheMainMenu) {
    // The rehearsal signs in to a desktop host of its own that answers at
    // once; the program's host answers within a few hundredths of a second,
    // long before the menu is touched.
    desktop_host::DesktopHostOptions o;
    o.dataDir = (work / "rehearsal").string();
    o.playerName = "tester";
    o.answerDelay = std::chrono::milliseconds(0);
    o.rooms.url = "";
    auto rehearsalHost = std::make_unique<desktop_host::DesktopHost>(o);
    HostCalls::setBackend(rehearsalHost.get());
    auto hostFrames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            rehearsalHost->waitIdle();
            eng::Director::getInstance()->stepFrames(1);
        }
        script << "frames " << n << "\n";
    };
    const uint32_t seed = 31;
    launch(seed);
    // A new player: the tutorial's two guided placements, then free play.
    auto* tutorial = dynamic_cast<SceneTutorial*>(game());
    ASSERT_NE(tutorial, nullptr);
    frames(70);
    drop(table()->getBlocks()[1], 3, 9);
    frames(156);
    drop(table()->getBlocks()[0], 4, 8);
    frames(216);
    ASSERT_EQ(tutorial->getLayerTutorial()->getCurrentTutorialStep(), TUTORIAL_STEP_CLASSIC);
    shot("menu_tour_tutorial_free_play.png");
    // Home through the pause popup: the first main menu shows the sign-in
    // wait, signs in a second later and fills the empty cloud with this
    // record.
    tap(game()->getLayerGameplayUI()->getPauseButton());
    frames(30);
    tap(game()->getPopupPause()->getHomeButton());
    hostFrames(40);
    auto* menu = dynamic_cast<SceneMainMenu*>(running());
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(PopupLoading::getInstance()->isVisible());
    shot("menu_tour_first_menu_signing_in.png");
    hostFrames(260);
    ASSERT_FALSE(PopupLoading::getInstance()->isVisible());
    ASSERT_EQ(UserDefaultEnc::getInstance()->getStringForKey("key_alreadysync", ""), "1");
    shot("menu_tour_main_menu.png");
    // The back key asks; "no" stays.
    backKey();
    frames(30);
    shot("menu_tour_quit_question.png");
    auto* quit = dynamic_cast<PopupConfirm*>(menu->getChildByTag(SceneMainMenu::kQuitConfirmTag));
    ASSERT_NE(quit, nullptr);
    const eng::Vec2 yesAt = centreOf(quit->getButtons()[0].get());
    tap(quit->getButtons()[1].get());
    frames(30);
    ASSERT_EQ(menu->getChildByTag(SceneMainMenu::kQuitConfirmTag), nullptr);

    // Classic: one move, then home through the pause popup.
    tap(menu->getMenuLayer()->getClassicButton());
    frames(70);
    ASSERT_NE(game(), nullptr);
    int slot, col, row;
    ASSERT_TRUE(boardlayer::findMove(table(), slot, col, row));
    drop(table()->getBlocks()[size_t(slot)], col, row);
    frames(75);
    shot("menu_tour_classic.png");
    const int64_t score = game()->getLayerGameplayUI()->getCurrentScore();
    ASSERT_GT(score, 0);
    tap(game()->getLayerGameplayUI()->getPauseButton());
    frames(30);
    tap(game()->getPopupPause()->getHomeButton());
    frames(40);
    menu = dynamic_cast<SceneMainMenu*>(running());
    ASSERT_NE(menu, nullptr);
    shot("menu_tour_back_home.png");

    // The puzzle chooser, and the back key there.
    tap(menu->getMenuLayer()->getPuzzleButton());
    frames(40);
    ASSERT_NE(dynamic_cast<ScenePuzzleMenu*>(running()), nullptr);
    shot("menu_tour_puzzle_chooser.png");
    backKey();
    frames(40);
    menu = dynamic_cast<SceneMainMenu*>(running());
    ASSERT_NE(menu, nullptr);
    script << "tree " << (work / "home_tree.json").string() << "\n";
    shot("menu_tour_home_from_chooser.png");
    // Quit: the back key asks, "yes" ends the program there and then.
    backKey();
    frames(30);
    quit = dynamic_cast<PopupConfirm*>(menu->getChildByTag(SceneMainMenu::kQuitConfirmTag));
    ASSERT_NE(quit, nullptr);
    tap(quit->getButtons()[0].get());
    ASSERT_TRUE(eng::Director::getInstance()->isEnded());
    // The program then saves as a closed window does.
    app->applicationDidEnterBackground();
    const std::string record = UserDefaultEnc::getInstance()->getStringForKey("userdata", "");
    app.reset();
    HostCalls::setBackend(nullptr);
    rehearsalHost.reset();
    eng::Director::getInstance()->reset();
    forgetEverything();

    ASSERT_EQ(runProgram("menu_tour.txt", "--player-name tester --seed " + std::to_string(seed)), 0);
    // Back from the chooser on a main menu; the dump at the script's end
    // never ran: "yes" had ended the program.
    rapidjson::Document dump = tree("home_tree.json");
    ASSERT_TRUE(dump.IsObject());
    EXPECT_STREQ(dump["type"].GetString(), "SceneMainMenu");
    EXPECT_FALSE(fs::exists(work / "tree.json"));
    EXPECT_EQ(runSetting("key_tutorialstep"), "3");
    EXPECT_EQ(runSetting("key_firstsignin"), "0");
    EXPECT_EQ(runSetting("key_alreadysignin"), "1");
    EXPECT_EQ(runSetting("key_alreadysync"), "1");
    EXPECT_EQ(runSetting("key_current_score"), std::to_string(score));
    EXPECT_EQ(runSetting("userdata"), record);
    // The desktop host's cloud holds the record of the first start.
    std::ifstream cloud(work / "run" / "cloud" / "tester" / "TarvolinClassicV2.json");
    EXPECT_TRUE(cloud.good());

    // Another start: the back key and "yes" end the program there and then,
    // saving as a closed window does.
    script.str("");
    script << "frames 90\nkey back\nframes 30\n";
    script << "tap " << point(yesAt) << "\nframes 30\n";
    fs::remove(work / "tree.json");
    tutorialDone(work / "run");
    ASSERT_EQ(runProgram("menu_quit_yes.txt", "--player-name tester"), 0);
    // The tree dump at the script's end never ran: the program had ended.
    EXPECT_FALSE(fs::exists(work / "tree.json"));
    EXPECT_NE(runSetting("userdata"), "");
}
