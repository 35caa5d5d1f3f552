// The main menu as a player meets it, against the recording host: where every
// element stands (also in wider and reshaped windows), the title animation's
// cycle, the mode buttons and the scenes they open, the bottom row (rate or
// more games, share, leaderboard, settings, shop), the counters, the language
// refresh, the quit confirmation on the back key and withdrawn invitations.
#include <functional>

#include "gameplay/GameplayWidgets.h"
#include "main_menu_fixture.h"
#include "menus/ScenePuzzleMenu.h"
#include "online/SceneMultiplayer.h"
#include "services/host/HostSettings.h"

using menus_test::MainMenuTest;
using scenetest::sounds::kClick;

namespace {

// Drives a live main menu with taps, key presses, notifications and host callbacks, then reads
// back its nodes, the stored keys and the calls the host recorded. A typical test puts the window
// size, record or keys in place, calls openMenu(), clears the recorded calls so that those of the
// opening do not count, and only then acts. Layout checks share one table, places(), whose
// positions for the design window expectPlacesAround() shifts to the centre it is given. Tests
// that loop over several menus reset the Director after each round, because openMenu() runs its
// menu as the first scene.
class MainMenu : public MainMenuTest {
protected:
    // The frame size belongs to the shared Director, not to this fixture, so a size set through
    // window() is put back here and does not carry over into the next test.
    void TearDown() override {
        eng::Director::getInstance()->setFrameSize(640, 1136);
        MainMenuTest::TearDown();
    }
    // Called before openMenu() it decides the shape the menu is built in; called afterwards it
    // reshapes the window under a living menu.
    static void window(float w, float h) { eng::Director::getInstance()->setFrameSize(w, h); }
    // A node's position is given in its parent's space, so the parent does the conversion. The
    // node must have a parent. The result is the node's own position point, not a corner of its
    // box.
    static eng::Vec2 worldOf(const eng::Node* node) {
        return node->getParent()->convertToWorldSpace(node->getPosition());
    }
    static eng::Vec2 visibleCentre() { return VisibleArea::current().centre(); }
    // A null node or one that is not a sprite gives "", so a wrong node shows up as a failed
    // comparison of names.
    static std::string frameOf(const eng::Node* node) {
        auto* sprite = dynamic_cast<const eng::Sprite*>(node);
        return sprite ? sprite->getFrameName() : "";
    }
    // Relies on the icon being the first child of its button; a child placed before it would be
    // read instead. A button without children gives "".
    static std::string iconOf(const eng::Node* button) {
        return button->getChildren().empty() ? "" : frameOf(button->getChildren().front());
    }
    // Looks the title up by name, so it does not depend on the order of the children. Null when
    // there is no such child or it is not a label, so check the result before using it.
    static eng::Label* titleOf(const eng::Node* button) {
        return dynamic_cast<eng::Label*>(button->getChildByName(LayerMainMenu::kButtonLabelName));
    }
    // Where each element stands in a 640 x 1136 window.
    struct Place {
        const char* what;
        // A getter rather than a node, because the table holds for every menu a test opens: the
        // node is looked up in the layer passed in at the time of the check.
        std::function<eng::Node*(LayerMainMenu*)> node;
        // World position in the design window, whose centre is (320, 568).
        eng::Vec2 design;
    };
    // The bottom row runs in steps of 120 from 80 to 560, which is 240 to each side of the centre
    // at 320. An element that is moved in the menu needs its new place here, and both layout tests
    // then follow.
    static std::vector<Place> places() {
        return {
            {"title", [](LayerMainMenu* l) { return l->getTitleSprite(); }, {320, 1058}},
            {"subtitle", [](LayerMainMenu* l) { return l->getSubtitleSprite(); }, {270, 973}},
            {"subtitle number", [](LayerMainMenu* l) { return l->getSubtitleNumberSprite(); }, {520, 973}},
            {"band", [](LayerMainMenu* l) { return l->getMaskSprite(); }, {320, 798}},
            {"cup", [](LayerMainMenu* l) { return l->getCupSprite(); }, {320, 798}},
            {"classic caption", [](LayerMainMenu* l) { return l->getClassicScoreCaption(); }, {190, 818}},
            {"best classic score", [](LayerMainMenu* l) { return l->getClassicScoreLabel(); }, {190, 768}},
            {"online caption", [](LayerMainMenu* l) { return l->getOnlineScoreCaption(); }, {450, 818}},
            {"online wins", [](LayerMainMenu* l) { return l->getOnlineScoreLabel(); }, {450, 768}},
            {"classic button", [](LayerMainMenu* l) { return l->getClassicButton(); }, {320, 568}},
            {"puzzle button", [](LayerMainMenu* l) { return l->getPuzzleButton(); }, {220, 403}},
            {"online button", [](LayerMainMenu* l) { return l->getOnlineButton(); }, {420, 403}},
            {"settings", [](LayerMainMenu* l) { return l->getSettingButton(); }, {80, 188}},
            {"leaderboard", [](LayerMainMenu* l) { return l->getLeaderboardButton(); }, {200, 188}},
            {"rate", [](LayerMainMenu* l) { return l->getRateButton(); }, {320, 188}},
            {"share", [](LayerMainMenu* l) { return l->getShareButton(); }, {440, 188}},
            {"shop", [](LayerMainMenu* l) { return l->getShopButton(); }, {560, 188}},
        };
    }
    // A missing node ends this helper at its ASSERT, but the calling test goes on after the call.
    void expectPlacesAround(const eng::Vec2& centre) {
        for (const Place& p : places()) {
            eng::Node* node = p.node(layer());
            ASSERT_NE(node, nullptr) << p.what;
            // Only the offset from the design centre counts. The shop button at (560, 188) is
            // (240, -380) from (320, 568), so around a centre of (500, 568) it is expected at
            // (740, 188).
            const eng::Vec2 at = worldOf(node), want = centre + (p.design - eng::Vec2(320, 568));
            EXPECT_NEAR(at.x, want.x, 0.01) << p.what;
            EXPECT_NEAR(at.y, want.y, 0.01) << p.what;
        }
    }
};

}  // namespace

// ---- layout ----

TEST_F(MainMenu, EveryElementStandsWhereTheMenuPutsItInTheDesignWindow) {
    window(640, 1136);
    ASSERT_NE(openMenu(), nullptr);
    ASSERT_NE(layer(), nullptr);
    EXPECT_EQ(layer()->getParent(), menu.get());
    EXPECT_EQ(layer()->getLocalZOrder(), SceneMainMenu::kMenuLayerZ);
    expectPlacesAround(eng::Vec2(320, 568));

    // Pictures and sizes.
    EXPECT_EQ(frameOf(layer()->getTitleSprite()), "title_txt_tarvolin.png");
    EXPECT_EQ(frameOf(layer()->getSubtitleSprite()), "title_txt_classic.png");
    EXPECT_FLOAT_EQ(layer()->getSubtitleSprite()->getScaleX(), 0.7f);
    EXPECT_EQ(frameOf(layer()->getSubtitleNumberSprite()), "title_txt_number.png");
    EXPECT_EQ(frameOf(layer()->getMaskSprite()), "mask_layer2.png");
    EXPECT_FLOAT_EQ(layer()->getMaskSprite()->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(layer()->getMaskSprite()->getScaleY(), 0.5f);
    EXPECT_EQ(frameOf(layer()->getCupSprite()), "icon_cup.png");
    EXPECT_FLOAT_EQ(layer()->getCupSprite()->getScaleX(), 0.6f);
    for (eng::Label* caption : {layer()->getClassicScoreCaption(), layer()->getOnlineScoreCaption()}) {
        // Captions use the font of the current language, while the counters below have a fixed
        // one. The language test relies on the same split.
        EXPECT_EQ(caption->getTTFConfig().fontFilePath,
                  MultiLanguageManager::getInstance()->getCurrentLanguageFontFile());
        EXPECT_EQ(caption->getTTFConfig().fontSize, 24);
        EXPECT_EQ(caption->getOutlineColor(), eng::Color4B(0, 227, 255, 255));
        EXPECT_EQ(caption->getOutlineSize(), 2);
    }
    for (eng::Label* counter : {layer()->getClassicScoreLabel(), layer()->getOnlineScoreLabel()}) {
        EXPECT_EQ(counter->getTTFConfig().fontFilePath, "fonts/headline.ttf");
        EXPECT_EQ(counter->getTTFConfig().fontSize, 48);
        EXPECT_EQ(counter->getOutlineColor(), eng::Color4B(0, 227, 255, 255));
        EXPECT_EQ(counter->getString(), "0");  // a fresh install
    }
    EXPECT_EQ(layer()->getClassicScoreCaption()->getString(), "Best Score");
    EXPECT_EQ(layer()->getOnlineScoreCaption()->getString(), "Online Wins");
    EXPECT_EQ(iconOf(layer()->getClassicButton()), "ic_classic_mode.png");
    // The mode buttons: icon raised 17, title 25 below the centre, blue.
    struct Mode {
        ButtonOpacity* button;
        const char* icon;
        const char* title;
    };
    for (const Mode& m : {Mode{layer()->getPuzzleButton(), "ic_puzzle_mode.png", "Puzzle"},
                          Mode{layer()->getOnlineButton(), "ic_online_mode.png", "Online"}}) {
        const eng::Size size = m.button->getContentSize();
        EXPECT_EQ(iconOf(m.button), m.icon);
        EXPECT_EQ(m.button->getChildren().front()->getPosition(),
                  eng::Vec2(size.width / 2, size.height / 2 + 17));
        eng::Label* title = titleOf(m.button);
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->getString(), m.title);
        EXPECT_EQ(title->getPosition(), eng::Vec2(size.width / 2, size.height / 2 - 25));
        EXPECT_EQ(title->getTTFConfig().fontSize, 30);
        EXPECT_EQ(title->getTextColor(), eng::Color4B(0, 173, 255, 255));
    }
    // Paired by index with rowButtons below, so both lists must keep the same order. The rate icon
    // is expected here because nothing is stored under key_rated yet; a menu opened after rating
    // shows another one.
    const char* row[] = {"ic_setting.png", "ic_leaderboard.png", "ic_rate.png", "ic_share.png",
                         "ic_shop.png"};
    ButtonOpacity* rowButtons[] = {layer()->getSettingButton(), layer()->getLeaderboardButton(),
                                   layer()->getRateButton(), layer()->getShareButton(),
                                   layer()->getShopButton()};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(iconOf(rowButtons[i]), row[i]);
    // Both popups live in the layer, hidden.
    ASSERT_NE(layer()->getPopupShop(), nullptr);
    ASSERT_NE(layer()->getPopupSetting(), nullptr);
    EXPECT_EQ(layer()->getPopupShop()->getParent(), layer());
    EXPECT_EQ(layer()->getPopupSetting()->getParent(), layer());
    EXPECT_FALSE(layer()->getPopupShop()->isVisible());
    EXPECT_FALSE(layer()->getPopupSetting()->isVisible());
}

TEST_F(MainMenu, WiderWindowsKeepEveryOffsetFromTheCentreAlsoWhenTheWindowChangesShapeLater) {
    // Each shape gets a menu built in it from the start. The part after the loop covers the other
    // path, a menu that already exists when the window changes.
    for (eng::Size shape : {eng::Size(900, 1136), eng::Size(1136, 1136), eng::Size(1600, 900)}) {
        SCOPED_TRACE(std::to_string(int(shape.width)) + " x " + std::to_string(int(shape.height)));
        window(shape.width, shape.height);
        ASSERT_NE(openMenu(), nullptr);
        expectPlacesAround(visibleCentre());
        // The bottom row stays 480 points wide around the centre.
        EXPECT_NEAR(worldOf(layer()->getShopButton()).x - worldOf(layer()->getSettingButton()).x, 480, 0.01);
        // Clears the running scene, so that the next openMenu() can again run its menu as the
        // first one.
        eng::Director::getInstance()->reset();
    }
    // Built in the design window, then the window becomes wider.
    window(640, 1136);
    ASSERT_NE(openMenu(), nullptr);
    window(1000, 1136);
    frames(1);
    // Half of 1000 by half of 1136. The centre moved from 320 to 500, so every element has to
    // follow by 180 to the right while its height stays the same.
    EXPECT_EQ(visibleCentre(), eng::Vec2(500, 568));
    expectPlacesAround(visibleCentre());
    // The popups centre themselves: the layer's move does not push them.
    tap(layer()->getSettingButton());
    frames(30);
    EXPECT_EQ(layer()->getPopupSetting()->getContentNode()->getPosition(), visibleCentre());
}

TEST_F(MainMenu, TheTitleNumberBouncesAndWobblesInACycleAsLongAsItsSteps) {
    ASSERT_NE(openMenu(), nullptr);
    eng::Sprite* number = layer()->getSubtitleNumberSprite();
    ASSERT_NE(number, nullptr);
    // The animation is found by its tag, so the action that runs the cycle has to carry
    // kTitleAnimationTag.
    EXPECT_NE(number->getActionByTag(LayerMainMenu::kTitleAnimationTag), nullptr);
    // Seconds since the menu started running: squash to 0.8 by 0.15, swell
    // to 1.2 by 0.35, back to 1 by 0.5, rest, wobble 20 / -20 / 0 by 0.8,
    // 1.0 and 1.1, rest until 1.6; then again.
    struct Sample {
        double at;
        float scale, rotation;
    };
    // Times after the first cycle are the same moments plus a multiple of 1.6: 1.75 is 1.6 + 0.15
    // (squashed), 2.6 is 1.6 + 1.0 (turned to -20), 3.35 is 3.2 + 0.15 and 4.2 is 3.2 + 1.0. A
    // cycle of another length would drift away from these values. Keep the times rising, as the
    // loop only steps forward.
    const Sample samples[] = {
        {0.15, 0.8f, 0}, {0.35, 1.2f, 0}, {0.6, 1.0f, 0},   {0.8, 1.0f, 20}, {1.0, 1.0f, -20},
        {1.3, 1.0f, 0},  {1.55, 1.0f, 0},  // still resting: the cycle is 1.6 s
        {1.75, 0.8f, 0}, {1.95, 1.2f, 0}, {2.6, 1.0f, -20}, {3.35, 0.8f, 0}, {4.2, 1.0f, -20},
    };
    double now = 1.0 / 60;  // openMenu ran one frame
    for (const Sample& s : samples) {
        // Steps by the difference to the previous sample at 60 frames a second. The first step is
        // (0.15 - 1/60) * 60 = 8 frames, which with the one from openMenu() makes 9, or 0.15 s.
        // Adding 0.5 rounds to the nearest frame; without it a product just below a whole number
        // would lose a frame.
        frames(int((s.at - now) * 60 + 0.5));
        now = s.at;
        SCOPED_TRACE("at " + std::to_string(s.at) + " s");
        EXPECT_NEAR(number->getScaleX(), s.scale, 0.02);
        EXPECT_NEAR(number->getRotation(), s.rotation, 0.5);
    }
}

// ---- mode buttons ----

TEST_F(MainMenu, EachModeButtonSetsTheSelectionAndFadesToItsScene) {
    struct Case {
        const char* what;
        std::function<ButtonOpacity*(LayerMainMenu*)> button;
        const char* label;
        GameMode mode;
        bool online;
        std::function<bool(eng::Scene*)> isItsScene;
    };
    // The online button also selects the classic mode, so only the multiplayer flag tells its
    // selection from that of the classic button.
    const Case cases[] = {
        {"classic", [](LayerMainMenu* l) { return l->getClassicButton(); }, "btnEventPlayClassic",
         GAME_MODE_CLASSIC, false,
         [](eng::Scene* s) {
             // The first cast also succeeds for any class derived from SceneGameplay, so the
             // second one rules out the online scene.
             return dynamic_cast<SceneGameplay*>(s) && !dynamic_cast<SceneMultiplayer*>(s);
         }},
        {"puzzle", [](LayerMainMenu* l) { return l->getPuzzleButton(); }, "btnPlayPuzzle", GAME_MODE_PUZZLE,
         false, [](eng::Scene* s) { return dynamic_cast<ScenePuzzleMenu*>(s) != nullptr; }},
        {"online", [](LayerMainMenu* l) { return l->getOnlineButton(); }, "btnPlayOnline", GAME_MODE_CLASSIC,
         true, [](eng::Scene* s) { return dynamic_cast<SceneMultiplayer*>(s) != nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Coming from the other kind of game: both fields change.
        GameManager::getInstance()->setCurrentGameMode(c.mode == GAME_MODE_CLASSIC ? GAME_MODE_PUZZLE
                                                                                   : GAME_MODE_CLASSIC);
        // For the online case the selection starts as puzzle and not multiplayer, and must end as
        // classic and multiplayer. The values set here can therefore not satisfy the checks after
        // the tap.
        GameManager::getInstance()->setIsMultiPlayerGame(!c.online);
        ASSERT_NE(openMenu(), nullptr);
        // Comes after openMenu(), so the tracking calls counted below are those of the tap and not
        // of the menu's opening.
        host.clear();
        eng::AudioEngine::clearRecord();
        tap(c.button(layer()));
        EXPECT_EQ(tracked(), std::vector<std::string>{c.label});
        auto tracking = host.callsOf("googleTracking");
        // Exactly one tracking call is required before its arguments are read by index. The label
        // is compared through tracked() above.
        ASSERT_EQ(tracking.size(), 1u);
        EXPECT_EQ(tracking[0].args[0].text, "");
        EXPECT_EQ(tracking[0].args[1].text, "MainMenu");
        EXPECT_EQ(tracking[0].args[2].text, "Button");
        EXPECT_EQ(tracking[0].args[4].i, 0);
        EXPECT_EQ(plays(kClick), 1);
        EXPECT_EQ(GameManager::getInstance()->getCurrentGameMode(), c.mode);
        EXPECT_EQ(GameManager::getInstance()->getIsMultiPlayerGame(), c.online);
        // The package and level stay as the menu set them.
        EXPECT_EQ(GameManager::getInstance()->getCurrentPackage(), -1);
        EXPECT_EQ(GameManager::getInstance()->getCurrentLevel(), -1);
        // A half-second fade: the menu is still the running scene near its end.
        seconds(0.45);
        EXPECT_TRUE(eng::Director::getInstance()->isInTransition());
        EXPECT_EQ(running(), menu.get());
        // Together with the 0.45 s before, this makes 0.6 s, enough for the half-second fade to be
        // over and the new scene to be the running one.
        seconds(0.15);
        EXPECT_FALSE(eng::Director::getInstance()->isInTransition());
        EXPECT_TRUE(c.isItsScene(running()));
        // `menu` is a counted reference, so it is let go here; otherwise it would keep the old
        // scene alive beyond the reset.
        menu = nullptr;
        eng::Director::getInstance()->reset();
    }
}

// ---- the bottom row ----

TEST_F(MainMenu, TheRateButtonAsksOnceThenBecomesTheMoreGamesButton) {
    struct Case {
        const char* rated;
        bool ratedBefore;
    };
    // What counts is how the stored text starts: "12x" is taken as rated, while "x1", which only
    // contains a 1, is not. Nothing stored and "0" also mean not yet rated.
    for (const Case& c :
         {Case{"", false}, Case{"0", false}, Case{"x1", false}, Case{"1", true}, Case{"12x", true}}) {
        SCOPED_TRACE(std::string("key_rated '") + c.rated + "'");
        // Has to be stored before the menu opens, because the icon is compared right after
        // opening, before any tap.
        UserDefaultEnc::getInstance()->setStringForKey("key_rated", c.rated);
        ASSERT_NE(openMenu(), nullptr);
        ButtonOpacity* rate = layer()->getRateButton();
        EXPECT_EQ(iconOf(rate), c.ratedBefore ? "ic_more.png" : "ic_rate.png");
        host.clear();
        eng::AudioEngine::clearRecord();
        tap(rate);
        // Not yet rated, the first tap asks for a rating and swaps the icon on the same button; a
        // second tap then has to act as more games. A menu that starts out rated skips this block,
        // so the checks after it hold for both.
        if (!c.ratedBefore) {
            EXPECT_EQ(tracked(), std::vector<std::string>{"btnEventRate"});
            EXPECT_EQ(host.callsOf("rateApp").size(), 1u);
            EXPECT_TRUE(host.callsOf("openLink").empty());
            EXPECT_EQ(stored("key_rated"), "1");
            EXPECT_EQ(onDevice("key_rated"), "");  // in the cache until the next full write
            EXPECT_EQ(iconOf(rate), "ic_more.png");
            // Clears the host's calls but not the sounds, which is why the click count at the end
            // is 2 on this path and 1 for a menu that was already rated.
            host.clear();
            tap(rate);
        }
        EXPECT_EQ(host.callsOf("rateApp").size(), 0u);
        auto links = host.callsOf("openLink");
        ASSERT_EQ(links.size(), 1u);
        EXPECT_EQ(links[0].args[0].text, HostSettings::kMoreGamesLink);
        EXPECT_EQ(tracked(), std::vector<std::string>{"btnEventMoregames"});
        EXPECT_EQ(plays(kClick), c.ratedBefore ? 1 : 2);
        menu = nullptr;
        eng::Director::getInstance()->reset();
    }
}

TEST_F(MainMenu, ShareSendsTheBestClassicScoreWithTheStoreLinkAndTracksNothing) {
    // Zero is a case of its own: a player without a score still gets the dialog, with "reached 0
    // score" in the text.
    for (int best : {0, 4321}) {
        SCOPED_TRACE(best);
        record().hsClassic = best;
        // A decoy: the shared text must carry hsClassic, for example 4321, and not this 999.
        UserDefaultEnc::getInstance()->setStringForKey("key_current_score", "999");  // the last game
        ASSERT_NE(openMenu(), nullptr);
        host.clear();
        eng::AudioEngine::clearRecord();
        tap(layer()->getShareButton());
        auto shares = host.callsOf("shareDialog");
        ASSERT_EQ(shares.size(), 1u);
        EXPECT_EQ(shares[0].args[0].text, "Tarvolin Classic: Multiplayer!");
        EXPECT_EQ(shares[0].args[1].text,
                  "I have just reached " + std::to_string(best) +
                      " score in #Tarvolin #Classic #multiplayer #battle. Can you beat "
                      "my score? " +
                      HostSettings::kStoreLink);
        EXPECT_EQ(shares[0].args[2].text, HostSettings::kShareDialogLink);
        // The click is still heard, so the tap did reach the button even though nothing was
        // tracked.
        EXPECT_TRUE(tracked().empty());
        EXPECT_EQ(plays(kClick), 1);
        menu = nullptr;
        eng::Director::getInstance()->reset();
    }
}

TEST_F(MainMenu, TheLeaderboardOpensWhenSignedInAndOtherwiseOnlyStartsTheSignIn) {
    for (bool signedIn : {true, false}) {
        SCOPED_TRACE(signedIn ? "signed in" : "signed out");
        ASSERT_NE(openMenu(), nullptr);
        host.clear();
        // Set once the menu is open, so it decides what the tap finds and not how the menu starts.
        answer(NativeUtils::kClassName, "isSignedIn", signedIn);
        tap(layer()->getLeaderboardButton());
        EXPECT_EQ(tracked(), std::vector<std::string>{"btnEventRank"});
        EXPECT_EQ(plays(kClick), 1);
        PopupLoading* loading = PopupLoading::getInstance();
        EXPECT_EQ(host.callsOf("showLeaderboards").size(), signedIn ? 1u : 0u);
        EXPECT_EQ(host.callsOf("gameServicesSignIn").size(), signedIn ? 0u : 1u);
        // The wait is shown only when a sign-in was started. PopupLoading is a shared instance, so
        // the signed-in round goes first, before any wait has been put up.
        EXPECT_EQ(loading->isVisible(), !signedIn);
        if (!signedIn) {
            EXPECT_EQ(loading->getParent(), layer());
            EXPECT_EQ(loading->getMessage()->getString(), text("popup_loadingsignin_description"));
            // The scene hears the refusal and takes the wait down.
            HostCallbacks::nativeSignInResult(false);
            // Gives the wait time to leave the screen before its visibility is read.
            seconds(0.5);
            EXPECT_FALSE(loading->isVisible());
            // A refused sign-in only ends the wait; it does not go on to the leaderboard.
            EXPECT_TRUE(host.callsOf("showLeaderboards").empty());
        }
        // The sounds are cleared at the end of the round here, not before the tap, so that the
        // second round counts only its own click.
        eng::AudioEngine::clearRecord();
        menu = nullptr;
        eng::Director::getInstance()->reset();
    }
}

TEST_F(MainMenu, TheSettingsAndShopButtonsShowTheLayersOwnPopups) {
    struct Case {
        const char* label;
        std::function<ButtonOpacity*(LayerMainMenu*)> button;
        // Both popups are handled through their common base class, which is enough to ask whether
        // they are showing.
        std::function<BasePopupMulti*(LayerMainMenu*)> popup;
    };
    const Case cases[] = {
        {"btnEventSetting", [](LayerMainMenu* l) { return l->getSettingButton(); },
         [](LayerMainMenu* l) { return l->getPopupSetting(); }},
        {"btnEventShop", [](LayerMainMenu* l) { return l->getShopButton(); },
         [](LayerMainMenu* l) { return l->getPopupShop(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_NE(openMenu(), nullptr);
        host.clear();
        eng::AudioEngine::clearRecord();
        tap(c.button(layer()));
        EXPECT_EQ(tracked(), std::vector<std::string>{c.label});
        EXPECT_EQ(plays(kClick), 1);
        BasePopupMulti* popup = c.popup(layer());
        EXPECT_TRUE(popup->getIsShowing());
        EXPECT_TRUE(popup->isVisible());
        menu = nullptr;
        eng::Director::getInstance()->reset();
    }
}

// ---- counters and language ----

TEST_F(MainMenu, TheCountersFollowUpdatesAndLongNumbersStayClearOfTheCup) {
    // Set before the menu opens, so the first two checks cover the text the counters are built
    // with. The later values arrive only through the notification.
    record().hsClassic = 3120;
    record().winCount = 17;
    ASSERT_NE(openMenu(), nullptr);
    EXPECT_EQ(layer()->getClassicScoreLabel()->getString(), "3120");
    EXPECT_EQ(layer()->getOnlineScoreLabel()->getString(), "17");
    // The largest 32-bit signed integer, ten digits long, so no longer score can come from such a
    // counter.
    record().hsClassic = 2147483647;
    record().winCount = 1234567;
    // The labels are read straight after the post with no frame in between, so the update has to
    // happen within the call itself.
    eng::NotificationCenter::getInstance()->postNotification("updatedataui");
    EXPECT_EQ(layer()->getClassicScoreLabel()->getString(), "2147483647");
    EXPECT_EQ(layer()->getOnlineScoreLabel()->getString(), "1234567");
    // The widest counter ends before the cup's middle third.
    eng::Label* best = layer()->getClassicScoreLabel();
    // The right edge of a label centred on its position is x plus half of its scaled width. With
    // the counter at 190 and the cup at 320 the limit is 280, so the number may be at most 180
    // wide and a longer one has to be scaled down.
    EXPECT_LE(best->getPositionX() + best->getContentSize().width * best->getScaleX() / 2,
              layer()->getCupSprite()->getPositionX() - 40);
    // A post about another object changes nothing here.
    record().winCount = 5;
    // The record already says 5, so a refresh would show it; the old number staying proves that
    // the post was passed over because of its sender.
    auto other = eng::Node::create();
    eng::NotificationCenter::getInstance()->postNotification("updatedataui", other.get());
    EXPECT_EQ(layer()->getOnlineScoreLabel()->getString(), "1234567");
}

TEST_F(MainMenu, ALanguageChangeReTextsCaptionsAndTitlesInTheNewFont) {
    ASSERT_NE(openMenu(), nullptr);
    // The language has to be switched before the post, since the post makes the labels fetch their
    // texts and font at once.
    useLanguage("ru");
    eng::NotificationCenter::getInstance()->postNotification("changelanguage");
    const std::string font = MultiLanguageManager::getInstance()->getCurrentLanguageFontFile();
    struct Case {
        eng::Label* label;
        const char* key;
        float size;
        bool outlined;
    };
    const Case cases[] = {
        {layer()->getClassicScoreCaption(), "layer_mainmenu_classicscore", 24, true},
        {layer()->getOnlineScoreCaption(), "layer_mainmenu_multiscore", 24, true},
        {titleOf(layer()->getPuzzleButton()), "layer_mainmenu_btnpuzzle", 30, false},
        {titleOf(layer()->getOnlineButton()), "layer_mainmenu_btnonline", 30, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        ASSERT_NE(c.label, nullptr);
        EXPECT_EQ(c.label->getString(), text(c.key));
        // Guards the comparison above, which would also pass if the key had no text and both sides
        // were empty.
        EXPECT_NE(c.label->getString(), "");
        EXPECT_EQ(c.label->getTTFConfig().fontFilePath, font);
        EXPECT_EQ(c.label->getTTFConfig().fontSize, c.size);
        EXPECT_FALSE(c.label->getTTFConfig().bold);
        // The captions must keep their outline through the change of font, and the button titles
        // must not gain one.
        EXPECT_EQ(c.label->isOutlined(), c.outlined);
        if (c.outlined) {
            EXPECT_EQ(c.label->getOutlineColor(), eng::Color4B(0, 227, 255, 255));
        }
    }
    EXPECT_EQ(layer()->getClassicScoreCaption()->getString(), "Рекорд");
    EXPECT_EQ(titleOf(layer()->getPuzzleButton())->getTextColor(), eng::Color4B(0, 173, 255, 255));
    // The counters show digits only and keep their fixed font in every language tested here.
    EXPECT_EQ(layer()->getClassicScoreLabel()->getTTFConfig().fontFilePath, "fonts/headline.ttf");
    EXPECT_EQ(layer()->getOnlineScoreLabel()->getTTFConfig().fontFilePath, "fonts/headline.ttf");
    // The long title fits its button; back in English it is full size again.
    ButtonOpacity* puzzle = layer()->getPuzzleButton();
    eng::Label* title = titleOf(puzzle);
    EXPECT_LE(title->getContentSize().width * title->getScaleX(), puzzle->getContentSize().width);
    useLanguage("en");
    eng::NotificationCenter::getInstance()->postNotification("changelanguage");
    EXPECT_EQ(title->getString(), "Puzzle");
    // A title shrunk for a long word must get its scale worked out anew for each text. If it were
    // only ever reduced, "Puzzle" would stay small after the Russian title.
    EXPECT_FLOAT_EQ(title->getScaleX(), 1.0f);
}

// ---- the back key ----

TEST_F(MainMenu, TheBackKeySavesEverythingThenAsksAndIgnoresPressesWhileThePopupAnimates) {
    for (bool signedIn : {true, false}) {
        SCOPED_TRACE(signedIn ? "signed in" : "signed out");
        ASSERT_NE(openMenu(), nullptr);
        host.clear();
        answer(NativeUtils::kClassName, "isSignedIn", signedIn);
        // Changes not yet written anywhere, so finding them on the device below proves that the
        // key press did the saving.
        record().gold = 345;
        UserDefaultEnc::getInstance()->setStringForKey("key_sound", "0");
        // Only the press, without the release: the question and the saving must both be there as
        // soon as the key goes down.
        pressBack();
        PopupConfirm* confirm = quitConfirm();
        ASSERT_NE(confirm, nullptr);
        EXPECT_EQ(confirm->getLocalZOrder(), SceneMainMenu::kQuitConfirmZ);
        EXPECT_EQ(confirm->getPopupType(), CONFIRM_EXIT_GAME);
        // Saved before the question: the record locally and, signed in, to
        // the cloud; the whole settings cache on the device.
        EXPECT_EQ(GameDataManager::getInstance()->deserializeDataIn(onDevice("userdata")).gold, 345);
        EXPECT_EQ(onDevice("key_sound"), "0");
        auto uploads = host.callsOf("inCloudSaveOrUpdate");
        // Signed out, nothing may be uploaded, while the local checks above hold in both rounds.
        ASSERT_EQ(uploads.size(), signedIn ? 1u : 0u);
        if (signedIn) {
            EXPECT_EQ(uploads[0].args[0].text, GameDataManager::getInstance()->serializeCurrentDataOut());
        }
        releaseBack();

        // Presses while the panel pops in do nothing (the popup node itself
        // runs no action: its panel does).
        for (int wait : {1, 10, 10}) {
            frames(wait);
            // Makes sure that the press really falls into the animation. The waits add up to 21
            // frames; if the panel opened faster than that, the press would close it and the test
            // would check something else.
            ASSERT_TRUE(confirm->isAnimating());
            back();
            EXPECT_TRUE(confirm->getIsShowing());
        }
        frames(30);
        ASSERT_FALSE(confirm->isAnimating());
        EXPECT_TRUE(confirm->getIsShowing());
        // Open, a press closes it; presses while it shrinks neither close it
        // twice nor ask again.
        back();
        // The popup stops counting as showing at once, but stays in the tree while it shrinks.
        // That is why the loop below still finds exactly one.
        EXPECT_FALSE(confirm->getIsShowing());
        for (int wait : {1, 10}) {
            frames(wait);
            back();
            EXPECT_EQ(find<PopupConfirm>(menu.get()).size(), 1u);
        }
        frames(30);
        // The closed popup has left the menu, and `confirm` is a plain pointer that does not keep
        // it alive. From here on the popup is looked up again through quitConfirm().
        EXPECT_EQ(quitConfirm(), nullptr);
        // Other keys do nothing.
        for (eng::KeyCode other : {eng::KeyCode::KEY_ENTER, eng::KeyCode::KEY_A}) {
            input()->keyPressed(other);
            input()->keyReleased(other);
        }
        EXPECT_EQ(quitConfirm(), nullptr);

        // Asked again: "no" only closes, "yes" ends the program.
        back();
        frames(30);
        ASSERT_NE(quitConfirm(), nullptr);
        // Button 0 is "yes" and button 1 is "no"; the taps below depend on this order.
        ASSERT_EQ(quitConfirm()->getButtons().size(), 2u);
        tap(quitConfirm()->getButtons()[1].get());
        frames(30);
        EXPECT_EQ(quitConfirm(), nullptr);
        EXPECT_FALSE(eng::Director::getInstance()->isEnded());
        back();
        frames(30);
        ASSERT_NE(quitConfirm(), nullptr);
        tap(quitConfirm()->getButtons()[0].get());
        // Read straight after the tap: "yes" ends the program without waiting for the popup to
        // close.
        EXPECT_TRUE(eng::Director::getInstance()->isEnded());
        menu = nullptr;
        eng::Director::getInstance()->reset();
    }
}

// ---- invitations ----

TEST_F(MainMenu, AWithdrawnInvitationStaysOnTheBannerAndCanStillBeAccepted) {
    ASSERT_NE(openMenu(), nullptr);
    // The id is what ties the later removal to this invitation; the name is what the banner keeps.
    HostCallbacks::nativeInvitationReceived("inv-3", "Mira");
    frames(1);
    HostCallbacks::nativeInvitationRemoved("inv-3");
    frames(1);
    EXPECT_TRUE(logged("cpp SceneMainMenu onPvPInvitationRemoved inv-3"));
    // The removal reaches the scene, as the log line shows, but the invitation remains in the list
    // with its name.
    ASSERT_EQ(PopupInvitation::getInstance()->getInvitations().size(), 1u);
    EXPECT_EQ(PopupInvitation::getInstance()->getInvitations().front().name, "Mira");
    // Accepts by a direct call instead of a tap, so this does not depend on where the banner
    // stands.
    PopupInvitation::getInstance()->onAccept();
    // As long as the two waits in the mode button test together, which is enough for a half-second
    // fade to finish.
    seconds(0.6);
    EXPECT_NE(dynamic_cast<SceneMultiplayer*>(running()), nullptr);
}
