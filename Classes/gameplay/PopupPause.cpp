/*
 * Builds the pause box once in init and brings it up to date at each prepareAndShow, which reads
 * the two sound settings into the switches and picks Next or Replay by game mode. The button
 * handlers act on the scene and the mode that the last prepareAndShow stored. The switches write
 * straight to SoundManager, so the settings live there and the popup keeps no copy. Resume, Replay
 * and Next end by hiding the popup, while Home saves the data and asks the scene for a menu.
 */
#include "gameplay/PopupPause.h"

#include "gameplay/GameplayWidgets.h"
#include "gameplay/SceneGameplay.h"
#include "services/GameDataManager.h"
#include "services/SoundManager.h"
#include "services/Util.h"

using eng::Vec2;
using eng::ui::TouchEventType;

namespace {

const eng::Color4B kTitleColor(0, 227, 255, 255);

void click() {
    SoundManager::getInstance()->playSoundEffectBtnClick();
}

}  // namespace

eng::RefPtr<PopupPause> PopupPause::create() {
    return eng::makeRef<PopupPause>();
}

// Fails when the base or the box picture fails. The title, the panel and the switches are
// optional: one that cannot be made is left out and init still succeeds, so code that uses a
// switch has to test its pointer.
bool PopupPause::init() {
    if (!BasePopup::init()) return false;
    auto box = Util::createSprite("box_popup.png",
                                  visibleOrigin + Vec2(visibleSize.width / 2, visibleSize.height / 2 + 50));
    if (!box) return false;
    box->setCascadeOpacityEnabled(true);
    addChild(box);
    // The box's parent keeps it alive; boxSprite is a plain pointer, valid as long as the box
    // stays a child of the popup.
    boxSprite = box.get();
    const eng::Size size = box->getContentSize();
    // Children are placed from the box's lower left corner, so its centre is half its size: a box
    // of 600 by 500 has it at (300, 250), which puts the title at (300, 470).
    const Vec2 centre(size.width / 2, size.height / 2);

    if (auto title = gameplay::makeLabel(centre + Vec2(0, 220), gameplay::uiText("popup_pause_title"), 62)) {
        title->setTextColor(kTitleColor);
        box->addChild(title);
    }
    if (auto panel = Util::createSprite("mask_layer2.png", centre + Vec2(0, 25))) box->addChild(panel);

    resumeButton = gameplay::addIconButton(box, "btn_empty_v3.png", "ic_classic_mode.png",
                                           centre + Vec2(0, 95), 1.0f, 0.8f, [this] { onResumeClick(); });
    homeButton = gameplay::addIconButton(box, "btn_empty_v5.png", "ic_home.png", centre + Vec2(-120, -45),
                                         1.0f, 0.8f, [this] { onHomeClick(); });
    // Replay and Next are made at the same point and carry a tag in place of a member;
    // prepareAndShow then hides the one that the mode does not use.
    if (auto* replay =
            gameplay::addIconButton(box, "btn_empty_v5.png", "ic_replay.png", centre + Vec2(120, -45), 1.0f,
                                    0.8f, [this] { onReplayClick(); }))
        replay->setTag(kReplayTag);
    if (auto* next = gameplay::addIconButton(box, "btn_empty_v5.png", "ic_next.png", centre + Vec2(120, -45),
                                             1.0f, 0.8f, [this] { onNextClick(); }))
        next->setTag(kNextTag);

    // The left switch is the music switch and shows the note, the right one
    // the sound-effects switch and shows the speaker, as the settings popup
    // pictures them; each shows "on" while its setting is on.
    if (auto music = ToggleButton::create("btn_music_1.png", "btn_music_0.png")) {
        music->setPosition(centre + Vec2(-100, -190));
        // The listener captures a plain pointer: the switch holds the listener, and a counted
        // reference in it would keep the switch alive for good.
        ToggleButton* toggle = music.get();
        music->addTouchEventListener([toggle](eng::Ref*, TouchEventType type) {
            auto* sound = SoundManager::getInstance();
            if (type == TouchEventType::BEGAN) {
                gameplay::trackButton("EvtPause_Music");
                click();
                // The press flips the stored setting and does not ask the switch's picture. With
                // music on, the press calls applyMusic(false); if the system then cancels, the
                // switch is back to on and applyMusic(true) starts the music again.
                applyMusic(!sound->getCanPlayBackgroundMusic());
            } else if (type == TouchEventType::CANCELED) {
                // A press the system took back has turned the switch back.
                applyMusic(toggle->isToggle());
            }
        });
        box->addChild(music);
        musicToggle = toggle;
    }
    if (auto effects = ToggleButton::create("btn_soundeff_1.png", "btn_soundeff_0.png")) {
        effects->setPosition(centre + Vec2(100, -190));
        ToggleButton* toggle = effects.get();
        effects->addTouchEventListener([toggle](eng::Ref*, TouchEventType type) {
            auto* sound = SoundManager::getInstance();
            if (type == TouchEventType::BEGAN) {
                // The click still plays when this press turns the effects off.
                click();
                gameplay::trackButton("EvtPause_Sound");
                applySound(!sound->getCanPlaySoundEffect());
            } else if (type == TouchEventType::CANCELED) {
                applySound(toggle->isToggle());
            }
        });
        box->addChild(effects);
        soundToggle = toggle;
    }
    return true;
}

// Asking for the state already in force returns at once, so a cancel that changes nothing does not
// start the track again.
void PopupPause::applyMusic(bool on) {
    auto* sound = SoundManager::getInstance();
    if (sound->getCanPlayBackgroundMusic() == on) return;
    sound->setCanPlayBackgroundMusic(on);
    if (on)
        sound->playBackgroundMusic();
    else
        sound->stopBackgroundMusic();
}

// Turning the effects off also stops those still sounding; turning them on plays nothing by
// itself.
void PopupPause::applySound(bool on) {
    auto* sound = SoundManager::getInstance();
    if (sound->getCanPlaySoundEffect() == on) return;
    sound->setCanPlaySoundEffect(on);
    if (!on) sound->stopAllSoundEffect();
}

// Looks the button up by its tag at each call. The result is null when there is no box, no child
// with the tag, or a child of another type, so callers must test it.
ButtonOpacity* PopupPause::getReplayButton() const {
    return boxSprite ? dynamic_cast<ButtonOpacity*>(boxSprite->getChildByTag(kReplayTag)) : nullptr;
}

ButtonOpacity* PopupPause::getNextButton() const {
    return boxSprite ? dynamic_cast<ButtonOpacity*>(boxSprite->getChildByTag(kNextTag)) : nullptr;
}

// Stores the scene as a plain pointer; the popup is a child of that scene and does not own it. A
// mode other than classic or puzzle leaves both shared buttons as they were.
void PopupPause::prepareAndShow(SceneGameplay* scene, int mode) {
    show();
    gameplayScene = scene;
    gameMode = mode;
    auto* sound = SoundManager::getInstance();
    // Other screens can change these settings between two shows, so both switches are set afresh
    // from SoundManager.
    if (musicToggle) musicToggle->setToggle(sound->getCanPlayBackgroundMusic());
    if (soundToggle) soundToggle->setToggle(sound->getCanPlaySoundEffect());
    ButtonOpacity* replay = getReplayButton();
    ButtonOpacity* next = getNextButton();
    if (mode == GAME_MODE_PUZZLE) {
        if (replay) replay->setVisible(false);
        if (next) {
            next->setVisible(true);
            // The answer to the call with true decides whether Next can be pressed; onNextClick
            // makes the call with false when the step is really taken.
            next->setEnabled(GameManager::getInstance()->nextLevelPuzzleMode(true));
        }
    } else if (mode == GAME_MODE_CLASSIC) {
        if (next) next->setVisible(false);
        if (replay) replay->setVisible(true);
    }
}

void PopupPause::onResumeClick() {
    gameplay::trackButton("EvtPause_Resume");
    click();
    hide();
}

void PopupPause::onReplayClick() {
    gameplay::trackButton("EvtPause_Restart");
    click();
    if (gameplayScene) gameplayScene->replaceGame(false);
    hide();
}

// The selection has to move before replaceGame, which reads the package and level from
// GameManager; in the other order the same level would load again.
void PopupPause::onNextClick() {
    gameplay::trackButton("EvtPause_Next");
    click();
    GameManager::getInstance()->nextLevelPuzzleMode(false);
    if (gameplayScene) gameplayScene->replaceGame(false);
    hide();
}

// With any other mode the press clicks and goes no further. Both saves come before the scene test
// and the scene change, so progress is handed over before the game screen is left.
void PopupPause::onHomeClick() {
    gameplay::trackButton("EvtPause_BackMenu");
    click();
    if (gameMode != GAME_MODE_CLASSIC && gameMode != GAME_MODE_PUZZLE) return;
    GameDataManager::getInstance()->saveDataLocal();
    GameDataManager::getInstance()->saveDataCloud();
    if (!gameplayScene) return;
    if (gameMode == GAME_MODE_CLASSIC)
        gameplayScene->gotoMainMenuScene();
    else
        gameplayScene->gotoPuzzleMenuScene();
}
