// The settings panel: its layout and texts, the music and sound switches and
// what they do to the audio and the settings store, the sign-out and sign-in
// waits behind the loading popup, the tutorial button, taps outside the
// panel, texts that follow "changelanguage" while hidden, and a wait whose
// panel goes away.
#include "menus/PopupSetting.h"

#include "engine/platform/audio_engine.h"
#include "menus/PopupLanguage.h"
#include "menus/SceneMainMenu.h"
#include "services/FirstScene.h"
#include "services/host/HostCallbacks.h"
#include "settings_fixture.h"

using namespace eng;
using menus_test::SettingsTest;

namespace {

// Plays the settings panel with real touches on a running scene and checks its switches against
// the sound manager, the settings store and a recording host. SetUp puts a touch recorder into the
// scene and the panel above it at order 19; below->began counts the touches that got through. The
// switches act when the finger goes down, so many tests send down and up apart. Signing in or out
// goes through the shared loading popup and a one-second wait, which the tests pass by stepping
// frames. A test that replaces the scene has to drop popup and below itself.
class PopupSettingTest : public SettingsTest {
protected:
    // A base set-up that skips the test leaves no scene to add to, so this one stops there too.
    void SetUp() override {
        SettingsTest::SetUp();
        if (IsSkipped()) return;
        below = std::make_unique<ui_kit_test::BelowRecorder>(scene.get());
        popup = PopupSetting::create();
        ASSERT_TRUE(popup);
        scene->addChild(popup, 19);
    }
    // The panel and the recorder are let go before the base class takes the host backend away. In
    // a skipped test both are still null and these lines do nothing.
    void TearDown() override {
        popup = nullptr;
        below.reset();
        SettingsTest::TearDown();
    }
    // Shows the panel and lets its animation end.
    void showPanel() {
        popup->Show();
        seconds(0.5);
    }
    Vec2 onPanel(Vec2 local) const { return popup->getContentNode()->convertToWorldSpace(local); }
    Node* child(int tag) const { return popup->getContentNode()->getChildByTag(tag); }
    Label* label(int tag) const { return dynamic_cast<Label*>(child(tag)); }
    ui::Button* button(int tag) const { return dynamic_cast<ui::Button*>(child(tag)); }
    // A node's position is given in its parent's coordinates, so it is the parent that converts it
    // to world points for a touch.
    Vec2 at(Node* node) const { return node->getParent()->convertToWorldSpace(node->getPosition()); }
    // One touch on a switch: down, a frame, up.
    void touch(ToggleButton* toggle) { tap(at(toggle)); }

    // This reference keeps the panel alive even when its scene is gone, which is why tests that
    // change scenes set it to null.
    RefPtr<PopupSetting> popup;
    std::unique_ptr<ui_kit_test::BelowRecorder> below;
};

}  // namespace

TEST_F(PopupSettingTest, ThePanelIsLaidOutWithItsTextsAndTheLanguageButtonHidden) {
    EXPECT_FALSE(popup->isVisible());
    showPanel();
    Node* panel = popup->getContentNode();
    const Size box = panel->getContentSize();
    EXPECT_GT(box.width, 0);
    // The panel sits in the middle of a 640 by 1136 screen. Its children are placed from its
    // centre, so half the box height is its top edge and the title hangs 80 below that.
    EXPECT_EQ(panel->getPosition(), Vec2(320, 568));
    EXPECT_EQ(popup->getPopCloseType(), POPUP_CLOSE_BUTTONS_ONLY);

    Label* title = label(PopupSetting::kTitleTag);
    ASSERT_TRUE(title);
    EXPECT_EQ(title->getString(), text("popupsetting_title"));
    EXPECT_EQ(title->getPosition(), Vec2(0, box.height / 2 - 80));
    EXPECT_EQ(title->getLocalZOrder(), 1);
    EXPECT_FLOAT_EQ(title->getTTFConfig().fontSize, 80);
    EXPECT_EQ(title->getTextColor(), Color4B(0, 173, 255, 255));

    struct Line {
        int tag;
        const char* key;
        float y;
        ToggleButton* toggle;
    };
    // The three lines are 70 points apart, at 100, 30 and -40. Each label shares its y with its
    // switch, so moving one means moving the other.
    for (Line l :
         {Line{PopupSetting::kMusicLabelTag, "popupsetting_music", 100, popup->getMusicToggle()},
          Line{PopupSetting::kSoundLabelTag, "popupsetting_sound", 30, popup->getSoundToggle()},
          Line{PopupSetting::kServiceLabelTag, "popupsetting_service", -40, popup->getSignInToggle()}}) {
        SCOPED_TRACE(l.key);
        Label* line = label(l.tag);
        ASSERT_TRUE(line);
        EXPECT_EQ(line->getString(), text(l.key));
        EXPECT_EQ(line->getPosition(), Vec2(-50, l.y));
        EXPECT_FLOAT_EQ(line->getTTFConfig().fontSize, 35);
        EXPECT_EQ(line->getTTFConfig().fontFilePath, font());
        ASSERT_TRUE(l.toggle);
        EXPECT_EQ(l.toggle->getParent(), panel);
        EXPECT_EQ(l.toggle->getPosition(), Vec2(140, l.y));
        EXPECT_EQ(l.toggle->getNormalFile(), "toggle_off.png");
        EXPECT_EQ(l.toggle->getPressedFile(), "toggle_on.png");
    }
    // The icons have no tags here and are recognised by their x of -200. Collecting them in child
    // order also fixes the sequence music, sound, service.
    std::vector<std::string> icons;
    for (Node* c : panel->getChildren())
        if (auto* s = dynamic_cast<Sprite*>(c); s && c->getPosition().x == -200)
            icons.push_back(s->getFrameName());
    EXPECT_EQ(icons, (std::vector<std::string>{"ic_music.png", "ic_sound.png", "ic_playservice.png"}));

    ui::Button* language = button(PopupSetting::kLanguageButtonTag);
    ASSERT_TRUE(language);
    EXPECT_EQ(language, popup->getLanguageButton());
    // The language button is hidden but fully built, text included, so it only needs to be made
    // visible to work.
    EXPECT_FALSE(language->isVisible());
    EXPECT_EQ(language->getTitleText(), text("popupsetting_language"));
    ui::Button* tutorial = button(PopupSetting::kTutorialButtonTag);
    ASSERT_TRUE(tutorial);
    EXPECT_TRUE(tutorial->isVisible());
    EXPECT_EQ(tutorial->getPosition(), Vec2(0, -180));
    EXPECT_FLOAT_EQ(tutorial->getScale(), 0.7f);
    EXPECT_EQ(tutorial->getNormalFile(), "btn_empty_v3.png");
    EXPECT_EQ(tutorial->getTitleText(), text("popupsetting_tutorial"));
    EXPECT_EQ(tutorial->getTitleFontName(), font());
    EXPECT_FLOAT_EQ(tutorial->getTitleFontSize(), 40);

    // The close button is found by its normal picture, as it has no tag to go by here.
    ui::Button* close = nullptr;
    for (Node* c : panel->getChildren())
        if (auto* b = dynamic_cast<ui::Button*>(c); b && b->getNormalFile() == "btn_close_0.png") close = b;
    ASSERT_TRUE(close);
    EXPECT_EQ(close->getPressedFile(), "btn_close_1.png");
    EXPECT_EQ(close->getPosition(), Vec2(box.width / 2 - 50, box.height / 2));
}

TEST_F(PopupSettingTest, ShowSetsTheSwitchesFromTheSettingsAndTheGamesService) {
    struct Case {
        bool music, sound, signedIn;
    };
    // Over the four cases each flag is seen both on and off. The same panel is shown every time,
    // so Show has to replace what the round before left on the switches.
    for (Case c : {Case{true, true, false}, Case{false, true, true}, Case{true, false, true},
                   Case{false, false, false}}) {
        SCOPED_TRACE(testing::Message() << c.music << c.sound << c.signedIn);
        SoundManager::getInstance()->setCanPlayBackgroundMusic(c.music);
        SoundManager::getInstance()->setCanPlaySoundEffect(c.sound);
        signedIn(c.signedIn);
        showPanel();
        EXPECT_EQ(popup->getMusicToggle()->isToggle(), c.music);
        EXPECT_EQ(popup->getSoundToggle()->isToggle(), c.sound);
        EXPECT_EQ(popup->getSignInToggle()->isToggle(), c.signedIn);
        // The hide animation is allowed to finish, so that the next Show starts from a hidden
        // panel.
        popup->Hide();
        seconds(0.5);
    }
}

TEST_F(PopupSettingTest, TheMusicSwitchStopsTheMusicAtOnceAndStartsItAgainFromTheTop) {
    SoundManager* sound = SoundManager::getInstance();
    const int playing = sound->playBackgroundMusic();
    ASSERT_NE(playing, -1);
    showPanel();
    AudioEngine::clearRecord();

    // Only the finger going down is sent, and everything up to the release must already have
    // happened: music stopped, setting stored, one click played.
    down(at(popup->getMusicToggle()));
    // The engine reports ERROR for a sound id it no longer knows, so this means the music was
    // stopped and not paused.
    EXPECT_EQ(AudioEngine::getState(playing), AudioEngine::AudioState::ERROR);
    EXPECT_EQ(sound->getBackgroundMusicId(), -1);
    EXPECT_FALSE(popup->getMusicToggle()->isToggle());
    EXPECT_EQ(stored("key_music"), "0");
    EXPECT_EQ(clickIds().size(), 1u);
    frames(1);
    // The release must not switch a second time or add another click.
    up(at(popup->getMusicToggle()));
    EXPECT_FALSE(popup->getMusicToggle()->isToggle());
    EXPECT_EQ(clickIds().size(), 1u);

    AudioEngine::clearRecord();
    touch(popup->getMusicToggle());
    EXPECT_TRUE(popup->getMusicToggle()->isToggle());
    EXPECT_EQ(stored("key_music"), "1");
    // A new id, different from the first, shows that the music was started afresh and not resumed.
    const int restarted = sound->getBackgroundMusicId();
    EXPECT_NE(restarted, -1);
    EXPECT_NE(restarted, playing);
    EXPECT_EQ(AudioEngine::getState(restarted), AudioEngine::AudioState::PLAYING);
    std::vector<std::string> files;
    for (const auto& play : AudioEngine::recordedPlays())
        files.push_back(play.file + (play.loop ? " loop" : ""));
    // The order matters as well as the files: the click is played first, then the looping music.
    EXPECT_EQ(files, (std::vector<std::string>{"sound/buttonclick.mp3", "sound/bgm_title.mp3 loop"}));
    EXPECT_EQ(below->began, 0);
}

TEST_F(PopupSettingTest, TheSoundSwitchSilencesItsOwnClickOffAndIsSilentTurningOn) {
    SoundManager* sound = SoundManager::getInstance();
    showPanel();
    AudioEngine::clearRecord();

    // On to off: the click starts and is stopped with every other effect.
    const int effect = sound->playSoundEffect("sound/blast.mp3", true, 1.0f);
    // The looping effect would play on by itself, so finding it ended shows that the switch stops
    // all effects and not only its own click.
    ASSERT_NE(effect, -1);
    touch(popup->getSoundToggle());
    // The click was started, since it is in the record, and ended by the same touch. That is the
    // order of the switch: the click first, then the setting.
    ASSERT_EQ(clickIds().size(), 1u);
    EXPECT_EQ(AudioEngine::getState(clickIds()[0]), AudioEngine::AudioState::ERROR);
    EXPECT_EQ(AudioEngine::getState(effect), AudioEngine::AudioState::ERROR);
    EXPECT_TRUE(sound->getPlayingEffects().empty());
    EXPECT_FALSE(sound->getCanPlaySoundEffect());
    EXPECT_FALSE(popup->getSoundToggle()->isToggle());
    EXPECT_EQ(stored("key_sound"), "0");

    // Off to on: this touch makes no sound; the next click is heard.
    AudioEngine::clearRecord();
    // The same order explains the silence here: when the click is asked for, sound is still off,
    // and only then does the setting turn on.
    touch(popup->getSoundToggle());
    EXPECT_TRUE(clickIds().empty());
    EXPECT_TRUE(sound->getCanPlaySoundEffect());
    EXPECT_TRUE(popup->getSoundToggle()->isToggle());
    EXPECT_EQ(stored("key_sound"), "1");
    touch(popup->getSoundToggle());
    EXPECT_EQ(clickIds().size(), 1u);
}

TEST_F(PopupSettingTest, ATouchTheSystemTakesAwayLeavesEachSwitchShowingItsSetting) {
    showPanel();
    for (ToggleButton* toggle : {popup->getMusicToggle(), popup->getSoundToggle()}) {
        // Both settings start on, so the finger going down turns each one off before the touch is
        // cancelled.
        down(at(toggle));
        frames(1);
        input()->cancelAllTouches();
        frames(1);
        const bool setting = toggle == popup->getMusicToggle()
                                 ? SoundManager::getInstance()->getCanPlayBackgroundMusic()
                                 : SoundManager::getInstance()->getCanPlaySoundEffect();
        // The cancel does not bring the old setting back. The switch must agree with the setting,
        // so both stay off.
        EXPECT_FALSE(setting);
        EXPECT_EQ(toggle->isToggle(), setting);
    }
}

TEST_F(PopupSettingTest, SigningOutWaitsASecondBehindTheLoadingPopupAndClearsTheSyncKeys) {
    // Both keys start as true, so the zeros read later were written by the sign-out.
    UserDefaultEnc::getInstance()->setBoolForKey("key_alreadysync", true);
    UserDefaultEnc::getInstance()->setBoolForKey("key_alreadysignin", true);
    signedIn(true);
    showPanel();
    ASSERT_TRUE(popup->getSignInToggle()->isToggle());
    AudioEngine::clearRecord();

    down(at(popup->getSignInToggle()));
    // The service answers "signed out" from the sign-out on.
    signedIn(false);
    // Unlike the music and sound switches, this one does not flip under the finger. It keeps
    // showing the old state until the service is asked again a second later.
    EXPECT_TRUE(popup->getSignInToggle()->isToggle());
    EXPECT_EQ(hostCalls("gameServicesSignOut"), 1u);
    EXPECT_EQ(hostCalls("gameServicesSignIn"), 0u);
    EXPECT_EQ(stored("key_alreadysync"), "0");
    EXPECT_EQ(stored("key_alreadysignin"), "0");
    EXPECT_EQ(clickIds().size(), 1u);
    PopupLoading* loading = PopupLoading::getInstance();
    // The loading popup is one shared object that moves to whoever shows it, so its parent tells
    // whose wait it is at the moment.
    EXPECT_EQ(loading->getParent(), popup.get());
    EXPECT_TRUE(loading->isVisible());
    EXPECT_EQ(loading->getMessage()->getString(), text("popup_loadingsignout_description"));
    EXPECT_TRUE(loading->hasCancelAction());
    frames(1);
    up(at(popup->getSignInToggle()));

    // One frame passed during the touch, so this makes 58 of the 60 frames in a second and the
    // wait must still be up. Three more make 61, and it must be over.
    frames(57);
    EXPECT_TRUE(loading->isVisible());
    frames(3);  // one second after the touch
    EXPECT_FALSE(loading->isVisible());
    EXPECT_FALSE(popup->getSignInToggle()->isToggle());
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(below->began, 0);
}

TEST_F(PopupSettingTest, SigningInLeavesTheWaitUpAndShowsTheStateASecondLater) {
    showPanel();

    down(at(popup->getSignInToggle()));
    // The switch stays off although the player asked to sign in, because it shows what the service
    // reports and not what was requested.
    EXPECT_FALSE(popup->getSignInToggle()->isToggle());
    EXPECT_EQ(hostCalls("gameServicesSignIn"), 1u);
    EXPECT_EQ(hostCalls("gameServicesSignOut"), 0u);
    EXPECT_EQ(stored("key_alreadysignin"), "");
    PopupLoading* loading = PopupLoading::getInstance();
    EXPECT_EQ(loading->getParent(), popup.get());
    EXPECT_EQ(loading->getMessage()->getString(), text("popup_loadingsignin_description"));
    frames(1);
    up(at(popup->getSignInToggle()));
    EXPECT_FALSE(popup->getSignInToggle()->isToggle());

    signedIn(true);  // the host has signed the player in meanwhile
    // The second's delay updates the switch from the service's new answer but leaves the loading
    // popup up, whereas after a sign-out the same delay also closes it.
    seconds(1);
    EXPECT_TRUE(popup->getSignInToggle()->isToggle());
    EXPECT_TRUE(loading->isVisible());
    // Ten more seconds show that the sign-in wait has no time limit of its own here.
    seconds(10);
    EXPECT_TRUE(loading->isVisible());

    // Only the loading popup's cancel button ends a wait nobody answers.
    ASSERT_TRUE(loading->getCancelButton()->isVisible());
    tap(centreOf(loading->getCancelButton()));
    seconds(0.5);
    EXPECT_FALSE(loading->isVisible());
    // Cancelling ends the wait alone; the panel that started it stays open.
    EXPECT_TRUE(popup->isVisible());
    EXPECT_TRUE(popup->getIsShowing());
    EXPECT_EQ(below->began, 0);
}

TEST_F(PopupSettingTest, TapsOutsideThePanelNeitherCloseItNorReachTheScreenBelow) {
    showPanel();
    const Rect panel = popup->getPanelRect();
    // Two points lie near the screen's corners, one 40 above the panel and one 5 to its left. The
    // last is the middle of the panel itself, where a touch must not fall through either.
    for (Vec2 p : {Vec2(10, 10), Vec2(630, 1120), Vec2(320, panel.getMaxY() + 40),
                   Vec2(panel.getMinX() - 5, 568), Vec2(320, 568)}) {
        tap(p);
        // Half a second after each tap leaves time for a closing animation, which would otherwise
        // be missed.
        frames(30);
    }
    EXPECT_TRUE(popup->isVisible());
    EXPECT_TRUE(popup->getIsShowing());
    EXPECT_EQ(below->began, 0);
}

TEST_F(PopupSettingTest, TheCloseButtonHidesThePanelOnce) {
    showPanel();
    ui::Button* close = nullptr;
    for (Node* c : popup->getContentNode()->getChildren())
        if (auto* b = dynamic_cast<ui::Button*>(c); b && b->getNormalFile() == "btn_close_0.png") close = b;
    ASSERT_TRUE(close);
    AudioEngine::clearRecord();
    // The point is worked out before the first tap, because the button moves with the shrinking
    // panel and the second tap has to land on the same spot.
    const Vec2 p = at(close);
    tap(p);
    frames(2);
    tap(p);  // on the shrinking panel
    seconds(0.5);
    EXPECT_FALSE(popup->isVisible());
    // One click for two taps shows that the second was ignored while the panel was closing.
    EXPECT_EQ(clickIds().size(), 1u);
    EXPECT_EQ(below->began, 0);
    // Showing the panel again checks that the ignored second tap has not left it stuck in its
    // closing state.
    popup->Show();
    seconds(0.5);
    EXPECT_TRUE(popup->isVisible());
}

TEST_F(PopupSettingTest, TheTutorialButtonOpensTheTutorialAndLeavesItsProgressAlone) {
    // The expected type comes from the function that makes the tutorial scene, so the test does
    // not depend on the name of that class.
    const std::string tutorialType = createTutorialScene()->getTypeName();
    for (const char* step : {"3", "1"}) {
        SCOPED_TRACE(step);
        UserDefaultEnc::getInstance()->setStringForKey("key_tutorialstep", step);
        // In the first round this is the fixture's scene and in the second the tutorial opened by
        // the first. Each round therefore adds a new panel to whatever scene is running.
        Scene* menu = Director::getInstance()->getRunningScene();
        auto panel = PopupSetting::create();
        menu->addChild(panel, 19);
        panel->Show();
        seconds(0.5);
        AudioEngine::clearRecord();
        Node* tutorialButton = panel->getContentNode()->getChildByTag(PopupSetting::kTutorialButtonTag);
        tap(at(tutorialButton));
        EXPECT_EQ(clickIds().size(), 1u);
        // The local reference is dropped before the fade ends, so that the panel can go away
        // together with its scene.
        panel = nullptr;
        seconds(0.6);  // the fade
        Scene* running = Director::getInstance()->getRunningScene();
        EXPECT_NE(running, menu);
        EXPECT_EQ(running->getTypeName(), tutorialType);
        EXPECT_EQ(stored("key_tutorialstep"), step);
    }
    popup = nullptr;  // went with the first scene
}

TEST_F(PopupSettingTest, ALanguageChangeWhileHiddenReTextsThePanelForItsNextShow) {
    ASSERT_FALSE(popup->isVisible());
    const std::string russianTitle = shipped("ru", "popupsetting_title");
    // If the two languages had the same title, the checks below would pass without any change of
    // text.
    ASSERT_NE(russianTitle, text("popupsetting_title"));
    // The order counts: the code is stored, the texts are loaded, and only then is the change
    // posted. Listeners read the texts when the post reaches them, so an earlier post would give
    // them the old language.
    UserDefaultEnc::getInstance()->setStringForKey("key_langcode", "ru");
    LanguageManager::getInstance()->reloadWithCurrentLanguage();
    NotificationCenter::getInstance()->postNotification("changelanguage");
    EXPECT_FALSE(popup->isVisible());

    auto check = [&] {
        struct T {
            int tag;
            const char* key;
            float size;
        };
        for (T t : {T{PopupSetting::kTitleTag, "popupsetting_title", 80},
                    T{PopupSetting::kMusicLabelTag, "popupsetting_music", 35},
                    T{PopupSetting::kSoundLabelTag, "popupsetting_sound", 35},
                    T{PopupSetting::kServiceLabelTag, "popupsetting_service", 35}}) {
            SCOPED_TRACE(t.key);
            // shipped switches the language for a moment and restores it without posting, so
            // reading the expected text leaves the panel as it is.
            EXPECT_EQ(label(t.tag)->getString(), shipped("ru", t.key));
            EXPECT_EQ(label(t.tag)->getTTFConfig().fontFilePath, "fonts/body_ru.ttf");
            EXPECT_FLOAT_EQ(label(t.tag)->getTTFConfig().fontSize, t.size);
        }
        // The title's colour must survive the change of font.
        EXPECT_EQ(label(PopupSetting::kTitleTag)->getTextColor(), Color4B(0, 173, 255, 255));
        for (auto [tag, key] : {std::pair{PopupSetting::kLanguageButtonTag, "popupsetting_language"},
                                std::pair{PopupSetting::kTutorialButtonTag, "popupsetting_tutorial"}}) {
            EXPECT_EQ(button(tag)->getTitleText(), shipped("ru", key));
            EXPECT_EQ(button(tag)->getTitleFontName(), "fonts/body_ru.ttf");
        }
    };
    // Checked once while hidden and once after showing: the first proves that the post itself
    // changes the texts, the second that Show does not undo it.
    check();
    showPanel();
    check();
}

TEST_F(PopupSettingTest, AWaitWhosePanelGoesAwayNeverReachesTheNextScreensWait) {
    // The player signs out from the panel; before the second is over an
    // accepted invitation opens the online match, which waits on the same
    // loading popup from its construction, with a cancel of its own.
    signedIn(true);
    showPanel();
    down(at(popup->getSignInToggle()));
    signedIn(false);
    frames(1);
    up(at(popup->getSignInToggle()));
    PopupLoading* loading = PopupLoading::getInstance();
    ASSERT_EQ(loading->getParent(), popup.get());
    // Together with the frame of the touch about 0.62 seconds have passed, so the panel's
    // one-second delay still has some 0.38 seconds to run when the match takes over.
    seconds(0.6);

    int matchCancelled = 0;
    auto match = BaseScene::create();
    // Showing the popup for the match moves it there and replaces the panel's message and cancel
    // action, before the scenes change.
    loading->show(
        match.get(), [&matchCancelled] { ++matchCancelled; },
        text("popup_loadingenterinvitation_description"));
    Director::getInstance()->replaceScene(match.get());
    // The test's own references to the old scene, its panel and the recorder are dropped, or they
    // would keep them alive after the fade.
    popup = nullptr;
    below.reset();
    scene = nullptr;
    // The menu and its panel still run during the fade, past the panel's
    // second, and are gone after it.
    seconds(1);
    ASSERT_EQ(Director::getInstance()->getRunningScene(), match.get());
    // The panel's delay has run out by now, during the fade. Had it closed the popup without
    // checking whose wait it was, the match would have lost its own.
    EXPECT_EQ(loading->getParent(), match.get());
    EXPECT_TRUE(loading->isVisible());
    EXPECT_EQ(loading->getMessage()->getString(), text("popup_loadingenterinvitation_description"));
    ASSERT_TRUE(loading->hasCancelAction());

    seconds(5);
    tap(centreOf(loading->getCancelButton()));
    // Exactly one call shows that the button runs the match's action and that nothing left over
    // from the panel took its place.
    EXPECT_EQ(matchCancelled, 1);
}

TEST_F(PopupSettingTest, TheHiddenLanguageButtonWouldOpenANewChooserAtEveryPress) {
    // Hidden choosers are counted too, since the search goes by type among the panel's children
    // and not by what is on screen.
    auto choosers = [this] {
        std::vector<PopupLanguage*> found;
        for (Node* c : popup->getChildren())
            if (auto* chooser = dynamic_cast<PopupLanguage*>(c)) found.push_back(chooser);
        return found;
    };
    showPanel();
    ui::Button* language = popup->getLanguageButton();
    tap(at(language));  // hidden: nothing there to press
    EXPECT_TRUE(choosers().empty());

    language->setVisible(true);
    // A closed chooser stays on the panel as a hidden child, so the count matches the number of
    // presses: one after the first, two after the second. The newest is the last in the list.
    for (size_t press = 1; press <= 2; ++press) {
        tap(at(language));
        ASSERT_EQ(choosers().size(), press);
        PopupLanguage* chooser = choosers().back();
        EXPECT_EQ(chooser->getLocalZOrder(), PopupSetting::kLanguageChooserZ);
        EXPECT_TRUE(chooser->getIsShowing());
        seconds(0.5);
        tap(centreOf(chooser->getContentNode()->getChildByTag(PopupLanguage::kOkTag)));
        seconds(0.5);
        EXPECT_FALSE(chooser->isVisible());
    }
}

TEST_F(PopupSettingTest, OnTheMainMenuARefusedSignInEndsTheWaitAndTheSwitchStaysOff) {
    // No sign-in of the menu's own at its start.
    UserDefaultEnc::getInstance()->setBoolForKey("key_firstsignin", false);
    // The other tests run on a plain scene; this one needs the main menu running when the host's
    // answer arrives.
    auto menu = SceneMainMenu::create();
    ASSERT_TRUE(menu);
    Director::getInstance()->replaceScene(menu.get());
    // The panel and recorder from SetUp belong to the scene being replaced, so they are let go and
    // a new panel is made for the menu.
    popup = nullptr;
    below.reset();
    scene = menu;
    seconds(0.6);
    ASSERT_EQ(Director::getInstance()->getRunningScene(), menu.get());
    popup = PopupSetting::create();
    menu->addChild(popup, 19);
    showPanel();

    tap(at(popup->getSignInToggle()));
    PopupLoading* loading = PopupLoading::getInstance();
    ASSERT_TRUE(loading->isVisible());
    EXPECT_EQ(hostCalls("gameServicesSignIn"), 1u);
    // The answer is sent half a second after the tap, before the panel's one-second delay is over,
    // so it is the refusal that closes the loading popup.
    seconds(0.5);
    HostCallbacks::nativeSignInResult(false);  // the host's answer, on its own thread in the game
    frames(2);
    EXPECT_FALSE(loading->isVisible());
    // This takes the time past the full second, so the switch is read after its delayed update.
    // The service still answers that nobody is signed in, and the switch stays off.
    seconds(0.5);
    EXPECT_FALSE(popup->getSignInToggle()->isToggle());
    EXPECT_TRUE(popup->getIsShowing());
}
