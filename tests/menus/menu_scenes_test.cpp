// The main menu and the puzzle chooser scenes as far as the game relies on
// them: the listener slots they hold while shown, the selection the main menu
// clears, its start-up sign-in, its quit confirmation with the saves before
// it, and the online match when an invitation is accepted.
#include "gameplay/scene_fixture.h"
#include "menus/SceneMainMenu.h"
#include "menus/ScenePuzzleMenu.h"
#include "online/SceneMultiplayer.h"
#include "support/host_events.h"
#include "ui/PopupConfirm.h"

using namespace scenetest;

namespace {

// Runs the real main menu and puzzle chooser under the director and checks what they leave in the
// shared singletons, the device store, the log and the recording host. Each test puts its scene on
// screen through show(), which also runs one frame, then feeds in key presses, taps or host
// callbacks and lets time pass before looking at the result. Keys and record values that a scene
// reads at start must be set before show(). The singletons outlive a scene, so tests that loop
// over several scenes reset the director and the state left behind between rounds.
class MenuScenes : public SceneTest {
protected:
    // The returned pointer does not own the scene: once the local owner goes, the director keeps
    // it alive as the running scene. Don't use the pointer after a director reset or after another
    // scene has replaced it.
    template <class S>
    S* show() {
        auto made = S::create();
        EXPECT_TRUE(made);
        // EXPECT_TRUE records a failure but carries on, and ASSERT_TRUE cannot be used in a
        // function that returns a value, so null goes back to the caller to check.
        if (!made) return nullptr;
        eng::Director::getInstance()->runWithScene(made.get());
        frames(1);
        return made.get();
    }
};

}  // namespace

TEST_F(MenuScenes, TheMainMenuHoldsBothSlotsClearsTheSelectionAndPlaysTheTitleMusic) {
    // Real values go in first, so the -1 read back later proves that the menu cleared them, while
    // the game mode must come through unchanged.
    GameManager::getInstance()->setCurrentPackage(3);
    GameManager::getInstance()->setCurrentLevel(7);
    GameManager::getInstance()->setCurrentGameMode(GAME_MODE_PUZZLE);
    SceneMainMenu* menu = show<SceneMainMenu>();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(MultiPlayerHelpers::getInstance()->getListener(), static_cast<MultiPlayerListener*>(menu));
    EXPECT_EQ(NativeUtils::getListener(), static_cast<NativeUtilsListener*>(menu));
    EXPECT_EQ(GameManager::getInstance()->getCurrentPackage(), -1);
    EXPECT_EQ(GameManager::getInstance()->getCurrentLevel(), -1);
    EXPECT_EQ(GameManager::getInstance()->getCurrentGameMode(), GAME_MODE_PUZZLE);
    EXPECT_NE(SoundManager::getInstance()->getBackgroundMusicId(), -1);
    EXPECT_NE(menu->getBackgroundSprite(), nullptr);
    EXPECT_NE(menu->getBottomOverlay(), nullptr);
    EXPECT_EQ(menu->getTopOverlay(), nullptr);
    EXPECT_EQ(PopupInvitation::getInstance()->getParent(), menu);
    EXPECT_EQ(PopupInvitation::getInstance()->getLocalZOrder(), SceneMainMenu::kBannerZ);

    // A scene that took the slots keeps them when the menu goes.
    test_support::HostEventRecorder other;
    // Just the native slot changes hands here. The reset must therefore leave that one alone and
    // still empty the multiplayer slot, which the menu holds.
    NativeUtils::setListener(&other);
    eng::Director::getInstance()->reset();
    EXPECT_EQ(NativeUtils::getListener(), &other);
    EXPECT_EQ(MultiPlayerHelpers::getInstance()->getListener(), nullptr);
}

TEST_F(MenuScenes, TheMainMenuSignsInAtStartAsTheTwoKeysSay) {
    struct Case {
        const char* alreadySignedIn;
        const char* firstSignIn;
        bool signInAtOnce, waitScreen, signInLater;
    };
    // A "1" in the first key signs in at once, whatever the second says. Otherwise a second key of
    // "0" stops everything, and an empty one acts like "1": {"", ""} and {"0", "1"} both show the
    // wait screen and sign in later.
    const Case cases[] = {
        {"1", "1", true, false, false}, {"1", "0", true, false, false},
        {"", "", false, true, true},  // the very first start
        {"0", "1", false, true, true},  {"0", "0", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("signed in before '") + c.alreadySignedIn + "', first '" + c.firstSignIn +
                     "'");
        host.clear();
        // The loading popup is shared, so a fresh one keeps a wait screen from an earlier row from
        // counting in this one.
        PopupLoading::destroyInstanceForTests();
        auto* store = UserDefaultEnc::getInstance();
        store->setStringForKey("key_alreadysignin", c.alreadySignedIn);
        store->setStringForKey("key_firstsignin", c.firstSignIn);
        show<SceneMainMenu>();
        EXPECT_EQ(host.callsOf("gameServicesSignIn").size(), c.signInAtOnce ? 1u : 0u);
        PopupLoading* loading = PopupLoading::getInstance();
        EXPECT_EQ(loading->isVisible(), c.waitScreen);
        if (c.waitScreen) {
            EXPECT_EQ(loading->getMessage()->getString(), "Signing in...");
            // Written to the device at once: a killed first start does not ask again.
            EXPECT_EQ(onDevice("key_firstsignin"), "0");
        }
        // The two waits bracket the delay: nothing may be logged after 0.95 s, and the call must
        // be there by 1.05 s in the rows that expect it.
        seconds(0.95);
        EXPECT_FALSE(logged("cpp MultiPlayerHelpers::signInWithCallback"));
        seconds(0.1);
        EXPECT_EQ(logged("cpp MultiPlayerHelpers::signInWithCallback"), c.signInLater);
        if (c.signInLater) {
            // A failed sign-in takes the wait screen down.
            HostCallbacks::nativeSignInResult(false);
            seconds(0.5);
            EXPECT_FALSE(loading->isVisible());
        }
        // Without this, logged() would find the sign-in line of an earlier row and the next early
        // check would fail.
        logs.clear();
        eng::Director::getInstance()->reset();
    }
}

TEST_F(MenuScenes, TheBackKeyAsksToQuitAfterSavingEverythingAndASecondPressCloses) {
    // With both keys "0" the menu neither signs in nor puts up the wait screen, so the key press
    // meets a plain menu.
    UserDefaultEnc::getInstance()->setStringForKey("key_alreadysignin", "0");
    UserDefaultEnc::getInstance()->setStringForKey("key_firstsignin", "0");
    SceneMainMenu* menu = show<SceneMainMenu>();
    // Both values change after the menu has started, so finding them on the device shows that the
    // back key's handling saved them.
    record().gold = 345;
    UserDefaultEnc::getInstance()->setStringForKey("key_music", "0");
    input()->keyPressed(eng::KeyCode::KEY_BACK);
    auto* confirm = dynamic_cast<PopupConfirm*>(menu->getChildByTag(SceneMainMenu::kQuitConfirmTag));
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->getLocalZOrder(), SceneMainMenu::kQuitConfirmZ);
    EXPECT_EQ(GameDataManager::getInstance()->deserializeDataIn(onDevice("userdata")).gold, 345);
    EXPECT_EQ(onDevice("key_music"), "0");
    // During its opening the key does nothing; once open it closes it.
    input()->keyReleased(eng::KeyCode::KEY_BACK);
    input()->keyPressed(eng::KeyCode::KEY_BACK);
    input()->keyReleased(eng::KeyCode::KEY_BACK);
    // Forty frames let the opening finish. The popup still showing proves that the press made
    // during it was dropped and not kept for later.
    frames(40);
    EXPECT_TRUE(confirm->getIsShowing());
    input()->keyPressed(eng::KeyCode::KEY_BACK);
    input()->keyReleased(eng::KeyCode::KEY_BACK);
    frames(40);
    EXPECT_EQ(menu->getChildByTag(SceneMainMenu::kQuitConfirmTag), nullptr);
    // Other keys do nothing.
    input()->keyPressed(eng::KeyCode::KEY_ENTER);
    EXPECT_EQ(menu->getChildByTag(SceneMainMenu::kQuitConfirmTag), nullptr);

    // Asked again, "yes" ends the application; "no" would only close.
    input()->keyPressed(eng::KeyCode::KEY_BACK);
    // The first popup has left the menu, so the old pointer must not be used and the new one is
    // looked up by its tag.
    confirm = dynamic_cast<PopupConfirm*>(menu->getChildByTag(SceneMainMenu::kQuitConfirmTag));
    ASSERT_NE(confirm, nullptr);
    frames(40);
    ASSERT_EQ(confirm->getButtons().size(), 2u);
    EXPECT_FALSE(eng::Director::getInstance()->isEnded());
    // Button 0 is "yes". The check just before shows that the application was still running, so
    // this tap is what ends it.
    tap(confirm->getButtons()[0].get());
    EXPECT_TRUE(eng::Director::getInstance()->isEnded());
}

TEST_F(MenuScenes, AnAcceptedInvitationLeavesEitherMenuForTheOnlineMatch) {
    for (bool chooser : {false, true}) {
        SCOPED_TRACE(chooser ? "puzzle chooser" : "main menu");
        eng::Scene* menu = chooser ? static_cast<eng::Scene*>(show<ScenePuzzleMenu>())
                                   : static_cast<eng::Scene*>(show<SceneMainMenu>());
        ASSERT_NE(menu, nullptr);
        // The listener type is not a scene itself, so dynamic_cast crosses over to the scene part
        // of the same object. It gives null, and the check fails, if the holder is no scene.
        EXPECT_EQ(dynamic_cast<eng::Scene*>(MultiPlayerHelpers::getInstance()->getListener()), menu);
        HostCallbacks::nativeInvitationReceived("inv-7", "Oskar");
        frames(1);
        // This fails only when the list is empty and the notify node is hidden as well; either
        // sign of the invitation is enough.
        EXPECT_FALSE(PopupInvitation::getInstance()->getInvitations().empty() &&
                     !PopupInvitation::getInstance()->getNotifyNode()->isVisible());
        PopupInvitation::getInstance()->onAccept();
        seconds(0.6);
        EXPECT_NE(dynamic_cast<SceneMultiplayer*>(running()), nullptr);
        EXPECT_TRUE(GameManager::getInstance()->getIsMultiPlayerGame());
        // The second round needs a clean start: a multiplayer flag left true would let its check
        // pass without the invitation being accepted, and the old popup could still carry the
        // first invitation.
        eng::Director::getInstance()->reset();
        GameManager::getInstance()->setIsMultiPlayerGame(false);
        PopupInvitation::destroyInstanceForTests();
    }
}

TEST_F(MenuScenes, ThePuzzleChooserShowsTheBackgroundWithoutItsTopStripAndTheBanner) {
    ScenePuzzleMenu* chooser = show<ScenePuzzleMenu>();
    ASSERT_NE(chooser, nullptr);
    EXPECT_NE(chooser->getBackgroundSprite(), nullptr);
    EXPECT_NE(chooser->getBottomOverlay(), nullptr);
    EXPECT_EQ(chooser->getTopOverlay(), nullptr);
    EXPECT_EQ(PopupInvitation::getInstance()->getParent(), chooser);
    // Nobody else has taken the slot here, so the chooser must empty it on leaving; a pointer left
    // there would refer to a destroyed scene.
    eng::Director::getInstance()->reset();
    EXPECT_EQ(MultiPlayerHelpers::getInstance()->getListener(), nullptr);
}
