// What the gameplay scene is made of and whom it talks to: its layers and
// popups with their z-orders, the listener slot and the notifications it
// holds from construction to destruction, invitations and the move to the
// online match, and the game-over popup's share and leaderboard buttons.
#include "scene_fixture.h"

#include "online/SceneMultiplayer.h"
#include "services/FirstScene.h"
#include "services/GameApplication.h"
#include "support/host_events.h"

using namespace scenetest;

namespace {

// Shortcuts to the game-over popup. Both go through the fixture's scene, so a test has to start a
// game before it calls them.
class GameplaySceneTest : public SceneTest {
protected:
    PopupOutOfMove* gameOver() const { return scene->getPopupOutOfMove(); }
    // Ends the game by a direct call and waits 30 frames, half a second at 60 frames a second, for
    // the popup to come in. A failed ASSERT here leaves only this helper; the calling test runs
    // on.
    void showGameOver() {
        scene->eventGameOver(nullptr);
        frames(30);
        ASSERT_TRUE(gameOver()->isVisible());
    }
};

}  // namespace

TEST_F(GameplaySceneTest, TheSceneStacksHudBoardEffectsPopupsAndTheBannerInThatOrder) {
    startClassic();
    struct Child {
        const eng::Node* node;
        int z;
    };
    // The pointers are read after startClassic. The effects and the invitation banner are
    // singletons that outlive a scene, so their rows also prove that this scene took them in as
    // children.
    const Child children[] = {
        {hud(), SceneGameplay::kHudZ},
        {board(), SceneGameplay::kBoardZ},
        {EffectManager::getInstance(), SceneGameplay::kEffectsZ},
        {scene->getPopupPause(), SceneGameplay::kPopupZ},
        {scene->getPopupOutOfMove(), SceneGameplay::kPopupZ},
        {scene->getPopupRateNow(), SceneGameplay::kPopupZ},
        {scene->getPopupCompleteLevel(), SceneGameplay::kPopupZ},
        {PopupInvitation::getInstance(), SceneGameplay::kBannerZ},
    };
    for (const Child& c : children) {
        ASSERT_NE(c.node, nullptr);
        // Z-orders rank children of one parent, so each node has to hang directly from the scene
        // for its value to count against the others.
        EXPECT_EQ(c.node->getParent(), scene.get()) << c.node->getTypeName();
        EXPECT_EQ(c.node->getLocalZOrder(), c.z) << c.node->getTypeName();
    }
    // The casts give the braced list a single element type; the getters return pointers to
    // different popup classes, from which the loop could not deduce one.
    for (const eng::Node* popup :
         {(const eng::Node*)scene->getPopupPause(), (const eng::Node*)scene->getPopupOutOfMove(),
          (const eng::Node*)scene->getPopupRateNow(), (const eng::Node*)scene->getPopupCompleteLevel()})
        EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(scene->getPopupShop(), nullptr);
    EXPECT_NE(scene->getBackgroundSprite(), nullptr);
    EXPECT_NE(scene->getTopOverlay(), nullptr);
    EXPECT_EQ(scene->getGameMode(), GAME_MODE_CLASSIC);
}

TEST_F(GameplaySceneTest, TheSceneHoldsTheRoomListenerAndItsNotificationsUntilItGoes) {
    // The banner and the wait popup live for the process (and follow the
    // window as long): made before counting.
    PopupInvitation::getInstance();
    PopupLoading::getInstance();
    // The baseline for the exact comparison below: once the scene has gone, the count must come
    // back to this number, so one observer left registered fails the test.
    const size_t observersBefore = eng::NotificationCenter::getInstance()->observerCount();
    startClassic();
    EXPECT_EQ(MultiPlayerHelpers::getInstance()->getListener(),
              static_cast<MultiPlayerListener*>(scene.get()));
    // Its own two notifications, and its screens following the window.
    EXPECT_GT(eng::NotificationCenter::getInstance()->observerCount(), observersBefore + 2);

    // A scene that took the slot keeps it when this one goes.
    test_support::HostEventRecorder other;
    MultiPlayerHelpers::getInstance()->setListener(&other);
    // The director and the fixture each hold the scene. Both have to let go before its destructor
    // runs and the checks below mean anything.
    eng::Director::getInstance()->reset();
    scene = nullptr;
    EXPECT_EQ(MultiPlayerHelpers::getInstance()->getListener(), &other);
    EXPECT_EQ(eng::NotificationCenter::getInstance()->observerCount(), observersBefore);

    // The other half of the rule: the slot still holds the recorder here, so the null at the end
    // shows that this scene took the slot and, still owning it, cleared it. It also leaves no
    // pointer to the local recorder behind.
    startClassic();
    eng::Director::getInstance()->reset();
    scene = nullptr;
    EXPECT_EQ(MultiPlayerHelpers::getInstance()->getListener(), nullptr);
}

TEST_F(GameplaySceneTest, InvitationsQueueOnTheBannerAndAcceptingOneOpensTheOnlineMatch) {
    startClassic();
    HostCallbacks::nativeInvitationReceived("inv-1", "Mira");
    HostCallbacks::nativeInvitationRemoved("inv-1");
    frames(1);
    EXPECT_TRUE(logged("cpp SceneGameplay onPvPInvitationReceived inv-1"));
    EXPECT_TRUE(logged("cpp SceneGameplay onPvPInvitationRemoved inv-1"));
    PopupInvitation* banner = PopupInvitation::getInstance();
    // The removal came right after the invitation, yet the banner must still be showing or have an
    // entry in its list, or there would be nothing to accept.
    ASSERT_TRUE(banner->getNotifyNode()->isVisible() || !banner->getInvitations().empty());
    // A copy of the saved classic board, compared twice below: after the change of scene and after
    // a move in the match.
    const std::string board = stored("key_board_game");

    banner->onAccept();
    seconds(0.6);
    auto* online = dynamic_cast<SceneMultiplayer*>(running());
    ASSERT_NE(online, nullptr);
    EXPECT_TRUE(GameManager::getInstance()->getIsMultiPlayerGame());
    EXPECT_TRUE(online->isOnlineGame());
    EXPECT_FALSE(online->getLayerGameplayUI()->isVisible());
    // The fixture still holds the classic scene at this point, so the online scene must have taken
    // the slot over rather than found it empty.
    EXPECT_EQ(MultiPlayerHelpers::getInstance()->getListener(), static_cast<MultiPlayerListener*>(online));
    EXPECT_EQ(NativeUtils::getListener(), static_cast<NativeUtilsListener*>(online));
    // The classic game is left as last saved; the match stores nothing.
    EXPECT_EQ(stored("key_board_game"), board);
    int slot, col, row;
    // The fixture's own table and drop helpers follow the classic scene, so the move is found and
    // played on the online scene's table. The three numbers are set by findMove, and the ASSERT
    // keeps them from being used when it finds no move.
    ASSERT_TRUE(boardlayer::findMove(online->getLayerGameplay()->getTable(), slot, col, row));
    boardlayer::drop(online->getLayerGameplay()->getTable(),
                     online->getLayerGameplay()->getTable()->getBlocks()[size_t(slot)], col, row);
    frames(30);
    EXPECT_EQ(stored("key_board_game"), board);
}

TEST_F(GameplaySceneTest, TheGameOverShareSendsTheLatestScoreOncePerSecondAndAgainAfterAReplay) {
    startClassic();
    hud()->increaseCurrentScore(120);
    showGameOver();
    tap(gameOver()->getShareButton());
    tap(gameOver()->getShareButton());
    // Two taps, one call: the second falls within the second that the first one blocks.
    auto shares = host.callsOf("shareGame");
    ASSERT_EQ(shares.size(), 1u);
    ASSERT_GE(shares[0].args.size(), 3u);
    EXPECT_EQ(shares[0].args[0].text, "Tarvolin Classic: Multiplayer!");
    // Searching backwards from position 0 can match only at the start, so this is a prefix check;
    // whatever follows the prefix is left open.
    EXPECT_EQ(shares[0].args[1].text.rfind("I have just reached 120 score in #Tarvolin #Classic #multiplayer "
                                           "#battle. Can you beat my score? ",
                                           0),
              0u);
    EXPECT_EQ(shares[0].args[2].text, "");
    EXPECT_EQ(trackedCount("EvtGameOver_Share"), 1);

    // Replay at once, while the second of the first share still runs; the
    // next game over shares its own score.
    tap(gameOver()->getReplayButton());
    // Long enough for the replay to settle and for the first share's second to run out, so that
    // the next tap counts.
    seconds(2);
    hud()->increaseCurrentScore(45);
    showGameOver();
    tap(gameOver()->getShareButton());
    // The recorded calls add up over the test, so the list is fetched again and the new share is
    // the second entry.
    shares = host.callsOf("shareGame");
    ASSERT_EQ(shares.size(), 2u);
    // 45 rather than 165 (120 + 45) shows that the replay set the score back to zero before the
    // points were added.
    EXPECT_NE(shares[1].args[1].text.find("reached 45 score"), std::string::npos);
    EXPECT_EQ(submittedScores(), (std::vector<int64_t>{120, 45}));
}

TEST_F(GameplaySceneTest, TheLeaderboardButtonShowsTheBoardOrSignsInBehindAWaitThatTheAnswerTakesDown) {
    startClassic();
    showGameOver();
    answer(NativeUtils::kClassName, "isSignedIn", true);
    tap(gameOver()->getLeaderboardButton());
    EXPECT_EQ(host.callsOf("showLeaderboard").size(), 1u);
    EXPECT_TRUE(host.callsOf("gameServicesSignIn").empty());

    answer(NativeUtils::kClassName, "isSignedIn", false);
    tap(gameOver()->getLeaderboardButton());
    // Still the one call from the signed-in tap: signed out, the button asks for the sign-in and
    // does not open the leaderboard.
    EXPECT_EQ(host.callsOf("showLeaderboard").size(), 1u);
    EXPECT_EQ(host.callsOf("gameServicesSignIn").size(), 1u);
    PopupLoading* loading = PopupLoading::getInstance();
    ASSERT_TRUE(loading->isVisible());
    // The wait popup is one shared object, so its parent tells which screen put it up.
    EXPECT_EQ(loading->getParent(), gameOver());
    EXPECT_EQ(loading->getMessage()->getString(), "Signing in...");
    // The host answers; the wait goes.
    HostCallbacks::nativeSignInResult(true);
    seconds(0.5);
    EXPECT_FALSE(loading->isVisible());
    // No analytics event for this button.
    EXPECT_EQ(trackedCount("EvtGameOver_Leaderboard"), 0);
}

TEST_F(GameplaySceneTest, AFingerRestingOutsideTheButtonsLiftsTheGameOverPopupOffTheBoard) {
    startClassic();
    // Hidden, the popup claims no touch: the board gets it.
    input()->touchBegan(0, eng::Vec2(320, 1100));
    input()->touchEnded(0, eng::Vec2(320, 1100));
    showGameOver();
    input()->touchBegan(0, eng::Vec2(320, 1100));
    // No frame runs between the touch and this check: the box has to go at once, not by a fade.
    EXPECT_FALSE(gameOver()->getBoxSprite()->isVisible());
    EXPECT_EQ(gameOver()->getDarkLayer()->getOpacity(), 0);
    // A cancelled touch, not a lifted one: the popup must come back this way too, or it would stay
    // hidden when the system takes the touch away.
    input()->touchCancelled(0, eng::Vec2(320, 1100));
    EXPECT_TRUE(gameOver()->getBoxSprite()->isVisible());
    EXPECT_EQ(gameOver()->getDarkLayer()->getOpacity(), 150);
    // A touch on a button acts on the button and leaves the box.
    input()->touchBegan(0, centreOf(gameOver()->getShareButton()));
    EXPECT_TRUE(gameOver()->getBoxSprite()->isVisible());
    input()->touchEnded(0, centreOf(gameOver()->getShareButton()));
    // Exactly one share: the touches outside the buttons sent none, and the release on the button
    // sent this one.
    EXPECT_EQ(host.callsOf("shareGame").size(), 1u);
}

TEST_F(GameplaySceneTest, TheLaunchOpensAnAskedForPuzzleLevelOrElseTheClassicGame) {
    struct Case {
        int package, level;
        GameMode mode;
    };
    // No level asked for, a level that exists, and a package that does not, which falls back to
    // the classic game.
    for (Case c :
         {Case{-1, -1, GAME_MODE_CLASSIC}, Case{2, 5, GAME_MODE_PUZZLE}, Case{40, 0, GAME_MODE_CLASSIC}}) {
        SCOPED_TRACE("package " + std::to_string(c.package) + " level " + std::to_string(c.level));
        // Set before the application is created, because the launch picks its first scene from it.
        startInPuzzleLevel(c.package, c.level);
        auto app = createGameApplication();
        ASSERT_TRUE(app->applicationDidFinishLaunching());
        frames(70);
        auto* first = dynamic_cast<SceneGameplay*>(running());
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->getGameMode(), c.mode);
        if (c.mode == GAME_MODE_PUZZLE) {
            EXPECT_EQ(GameManager::getInstance()->getCurrentPackage(), c.package);
            EXPECT_EQ(GameManager::getInstance()->getCurrentLevel(), c.level);
        }
        // The application and the running scene are both dropped, so the next case launches from
        // nothing.
        app.reset();
        eng::Director::getInstance()->reset();
    }
    EXPECT_TRUE(logged("cpp ##### FirstScene no puzzle level 0 of package 40"));
    // The request outlives the application objects, as the loop relies on, so it is withdrawn
    // here; otherwise a later launch in this process would still see package 40.
    startInPuzzleLevel(-1, -1);
}
