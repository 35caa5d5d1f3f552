/*
 * Shows the music, sound and sign-in switches and carries out their changes at once. The services
 * hold the true state and the switches only mirror it: a touch that begins changes the service,
 * and other touch events set the switch back to what the service says. Sign-in and sign-out take
 * time, so they put up the shared loading popup and read the state again after a fixed wait. Texts
 * are found by tag and replaced whenever the language changes, and Show refreshes both switches
 * and texts.
 */
#include "menus/PopupSetting.h"

#include "engine/actions/action_instant.h"
#include "engine/actions/action_interval.h"
#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/core/notification_center.h"
#include "menus/MenuWidgets.h"
#include "menus/PopupLanguage.h"
#include "services/FirstScene.h"
#include "services/LanguageManager.h"
#include "services/MultiLanguageManager.h"
#include "services/SoundManager.h"
#include "services/UserDefaultEnc.h"
#include "services/Util.h"
#include "services/host/MultiPlayerHelpers.h"
#include "services/host/NativeUtils.h"
#include "ui/PopupLoading.h"

namespace {

const char* const kChangeLanguage = "changelanguage";
const eng::Color4B kTitleColour(0, 173, 255, 255);

// This and font() ask the services on each call, so a label built later gets the language that is
// current then.
std::string text(const char* key) {
    return LanguageManager::getInstance()->getStringForKey(key);
}
std::string font() {
    return MultiLanguageManager::getInstance()->getCurrentLanguageFontFile();
}

// Places on the panel, from its centre: one line per switch.
constexpr float kIconX = -200, kLabelX = -50, kToggleX = 140;
// The switch lines are 70 apart, at 100, 30 and -40, with y growing upwards. One more line at -110
// would still leave the same 70 above the buttons at -180.
constexpr float kMusicY = 100, kSoundY = 30, kServiceY = -40;
constexpr float kButtonY = -180;

}  // namespace

eng::RefPtr<PopupSetting> PopupSetting::create() {
    return eng::makeRef<PopupSetting>();
}

PopupSetting::PopupSetting() {
    // The callback holds a bare this; the destructor must remove it under the same name before the
    // panel is gone.
    eng::NotificationCenter::getInstance()->addObserver(
        this, [this](eng::Ref* object) { onChangeLanguage(object); }, kChangeLanguage, this);
}

PopupSetting::~PopupSetting() {
    eng::NotificationCenter::getInstance()->removeObserver(this, kChangeLanguage);
}

bool PopupSetting::init() {
    if (!BasePopupMulti::init()) return false;
    eng::log("cpp PopupSetting init");

    // The inner plate it returns is not needed, as nothing here is sized by it. The call must come
    // before the size is read, since it sets the panel's size.
    MenuWidgets::addPanelCard(contentNode.get());
    const eng::Size panel = contentNode->getContentSize();

    auto title = eng::Label::createWithTTF(text("popupsetting_title"), font(), kTitleFontSize);
    title->setAlignment(eng::TextHAlignment::CENTER);
    title->setTextColor(kTitleColour);
    title->setPosition(0, panel.height / 2 - 80);
    contentNode->addChild(title, 1, kTitleTag);

    for (auto [icon, y] : {std::pair{"ic_music.png", kMusicY}, std::pair{"ic_sound.png", kSoundY},
                           std::pair{"ic_playservice.png", kServiceY}})
        if (auto sprite = Util::createSprite(icon, eng::Vec2(kIconX, y))) contentNode->addChild(sprite, 0);

    struct Line {
        const char* key;
        float y;
        int tag;
    };
    // Each label carries a tag because no pointer to it is kept; onChangeLanguage finds it by that
    // tag.
    for (const Line& line : {Line{"popupsetting_music", kMusicY, kMusicLabelTag},
                             Line{"popupsetting_sound", kSoundY, kSoundLabelTag},
                             Line{"popupsetting_service", kServiceY, kServiceLabelTag}}) {
        auto label = MenuWidgets::createFontLabel(text(line.key), font(), kLineFontSize);
        label->setPosition(kLabelX, line.y);
        contentNode->addChild(label, 0, line.tag);
    }

    // The switches are not wrapped in whileShowing as the buttons below are. Their handlers test
    // isShowing themselves, because a touch on a closing panel must still put the switch back to
    // the real state.
    musicToggle = addToggle(eng::Vec2(kToggleX, kMusicY), &PopupSetting::onMusicClicked);
    soundToggle = addToggle(eng::Vec2(kToggleX, kSoundY), &PopupSetting::onSoundclicked);
    signInToggle = addToggle(eng::Vec2(kToggleX, kServiceY), &PopupSetting::onSignInClicked);

    // Once the panel has begun to close, its buttons do nothing.
    auto click = [this](void (PopupSetting::*handler)(eng::Ref*)) {
        auto act = whileShowing([this, handler] { (this->*handler)(nullptr); });
        return [act](eng::Ref*) { act(); };
    };
    if (auto button =
            MenuWidgets::createCaptionButton(text("popupsetting_language"), eng::Vec2(-125, kButtonY),
                                             click(&PopupSetting::onLanguageClicked))) {
        // The chooser is not offered.
        button->setVisible(false);
        contentNode->addChild(button, 0, kLanguageButtonTag);
        // Though hidden, the button is tagged and added like the others, so onChangeLanguage keeps
        // its caption current.
        languageButton = button.get();
    }
    if (auto button =
            MenuWidgets::createCaptionButton(text("popupsetting_tutorial"), eng::Vec2(125, kButtonY),
                                             click(&PopupSetting::onTutorialClicked))) {
        // Alone on its row, since the language button beside it is hidden.
        button->setPositionX(0);
        contentNode->addChild(button, 0, kTutorialButtonTag);
    }
    // The close button sits on the panel's top edge, 50 in from the right: on a panel 600 wide its
    // x is 250.
    if (auto close = Util::createButton("btn_close_0.png", "btn_close_1.png", "",
                                        eng::Vec2(panel.width / 2 - 50, panel.height / 2), 1.0f,
                                        click(&PopupSetting::onCloseClicked)))
        contentNode->addChild(close, 0);

    setPopCloseType(POPUP_CLOSE_BUTTONS_ONLY);
    return true;
}

ToggleButton* PopupSetting::addToggle(const eng::Vec2& pos,
                                      void (PopupSetting::*handler)(eng::Ref*, eng::ui::TouchEventType)) {
    // Null when the switch cannot be created. The member then stays null, which is why its users
    // test it first.
    auto toggle = ToggleButton::create("toggle_off.png", "toggle_on.png");
    if (!toggle) return nullptr;
    toggle->setPosition(pos);
    // Every touch type is passed on, since the handlers need the later ones too, to correct the
    // switch after the touch has begun.
    toggle->addTouchEventListener(
        [this, handler](eng::Ref* sender, eng::ui::TouchEventType type) { (this->*handler)(sender, type); });
    contentNode->addChild(toggle);
    // The panel owns the switch as its child; the pointer handed out is a plain one, good as long
    // as the switch stays on the panel.
    return toggle.get();
}

void PopupSetting::Show() {
    BasePopupMulti::Show();
    // Read again on each showing, because the sound settings and the sign-in state can change
    // while the panel is away.
    updateUI();
    onChangeLanguage(nullptr);
}

void PopupSetting::updateUI() {
    SoundManager* sound = SoundManager::getInstance();
    if (musicToggle) musicToggle->setToggle(sound->getCanPlayBackgroundMusic());
    if (soundToggle) soundToggle->setToggle(sound->getCanPlaySoundEffect());
    if (signInToggle) signInToggle->setToggle(NativeUtils::isSignedIn());
}

void PopupSetting::showRealState(ToggleButton* toggle) {
    if (!toggle) return;
    // The switches are different objects, so one of these tests matches at most. Only the touched
    // switch is set, and the other two keep their look.
    if (toggle == musicToggle) toggle->setToggle(SoundManager::getInstance()->getCanPlayBackgroundMusic());
    if (toggle == soundToggle) toggle->setToggle(SoundManager::getInstance()->getCanPlaySoundEffect());
    if (toggle == signInToggle) toggle->setToggle(NativeUtils::isSignedIn());
}

void PopupSetting::onChangeLanguage(eng::Ref*) {
    eng::log("cpp PopupSetting onChangeLanguage");
    struct Text {
        int tag;
        const char* key;
    };
    for (Text t :
         {Text{kTitleTag, "popupsetting_title"}, Text{kSoundLabelTag, "popupsetting_sound"},
          Text{kMusicLabelTag, "popupsetting_music"}, Text{kServiceLabelTag, "popupsetting_service"}})
        Util::changeLanguageLb(dynamic_cast<eng::Label*>(contentNode->getChildByTag(t.tag)), t.key, 0);
    // Set after the text, so the title ends in this colour whatever the change of text does to the
    // label.
    if (auto* title = dynamic_cast<eng::Label*>(contentNode->getChildByTag(kTitleTag)))
        title->setTextColor(kTitleColour);
    for (Text t : {Text{kLanguageButtonTag, "popupsetting_language"},
                   Text{kTutorialButtonTag, "popupsetting_tutorial"}})
        Util::changeLanguageButton(dynamic_cast<eng::ui::Button*>(contentNode->getChildByTag(t.tag)), t.key);
}

// ---- switches ----

void PopupSetting::onMusicClicked(eng::Ref*, eng::ui::TouchEventType type) {
    // The setting changes once per touch, when it begins; the events that follow only correct the
    // picture. With music on, the beginning stores off and the end of the touch then sets the
    // switch to off. Acting on both would turn the music straight back on.
    if (type != eng::ui::TouchEventType::BEGAN || !isShowing) return showRealState(musicToggle);
    SoundManager* sound = SoundManager::getInstance();
    sound->playSoundEffectBtnClick();
    // Kept before the flip, because the choice between stopping and playing below needs the old
    // value. The new setting is stored first, so the music starts with playing already allowed.
    const bool wasOn = sound->getCanPlayBackgroundMusic();
    sound->setCanPlayBackgroundMusic(!wasOn);
    if (wasOn)
        sound->stopBackgroundMusic();
    else
        sound->playBackgroundMusic();
}

void PopupSetting::onSoundclicked(eng::Ref*, eng::ui::TouchEventType type) {
    if (type != eng::ui::TouchEventType::BEGAN || !isShowing) return showRealState(soundToggle);
    SoundManager* sound = SoundManager::getInstance();
    // Turning effects off silences this click too; turning them on comes
    // too late for it.
    sound->playSoundEffectBtnClick();
    // Unlike music, effects have nothing to start when they are turned on: each plays when
    // something triggers it.
    const bool wasOn = sound->getCanPlaySoundEffect();
    sound->setCanPlaySoundEffect(!wasOn);
    if (wasOn) sound->stopAllSoundEffect();
}

void PopupSetting::onSignInClicked(eng::Ref*, eng::ui::TouchEventType type) {
    if (type != eng::ui::TouchEventType::BEGAN || !isShowing) return showRealState(signInToggle);
    SoundManager::getInstance()->playSoundEffectBtnClick();
    // The switch shows the games service's state until the request is
    // answered, not the finger's flip.
    const bool signedIn = NativeUtils::isSignedIn();
    if (signInToggle) signInToggle->setToggle(signedIn);
    // May be null, in which case the request goes on without a popup; each use below tests it.
    PopupLoading* loading = PopupLoading::getInstance();
    if (signedIn) {
        NativeUtils::signOut();
        // The next start does not sign in by itself, and the next sign-in
        // treats this device as not yet synchronised with the cloud copy.
        UserDefaultEnc* store = UserDefaultEnc::getInstance();
        store->setBoolForKey("key_alreadysync", false);
        store->setBoolForKey("key_alreadysignin", false);
        if (loading)
            loading->show(this, &PopupSetting::hideLoadingOnCancel, text("popup_loadingsignout_description"));
        // Nothing reports the end of a sign-out to this panel, so a fixed wait stands in for it;
        // finishSignOut then takes the popup down and reads the state.
        runAction(eng::Sequence::create(eng::DelayTime::create(kSignInWait),
                                        eng::CallFunc::create([this] { finishSignOut(); })));
    } else {
        // The answer reaches the running scene, which ends the wait.
        MultiPlayerHelpers::getInstance()->signInWithCallback();
        if (loading)
            loading->show(this, &PopupSetting::hideLoadingOnCancel, text("popup_loadingsignin_description"));
        // After the same wait only the switch is read again. The popup is left alone here, since
        // the answer to the request is what ends it.
        runAction(eng::Sequence::create(eng::DelayTime::create(kSignInWait),
                                        eng::CallFunc::create([this] { refreshSignInToggle(); })));
    }
}

void PopupSetting::hideLoadingOnCancel() {
    // Cancelling takes down the popup alone. The request is not withdrawn, and the wait started in
    // onSignInClicked still runs out and sets the switch.
    if (PopupLoading* loading = PopupLoading::getInstance()) loading->hide();
}

void PopupSetting::finishSignOut() {
    // Only this panel's own wait: when the loading popup has moved on to
    // another screen (the menu being replaced), that screen's wait stays.
    PopupLoading* loading = PopupLoading::getInstance();
    // The popup is one shared object, and its parent tells which screen is using it now.
    if (loading && loading->getParent() == this) loading->hide();
    // Runs even when the popup belongs to another screen or is missing, as the switch still has to
    // show the result.
    refreshSignInToggle();
}

void PopupSetting::refreshSignInToggle() {
    if (signInToggle) signInToggle->setToggle(NativeUtils::isSignedIn());
}

// ---- buttons ----

void PopupSetting::onTutorialClicked(eng::Ref*) {
    SoundManager::getInstance()->playSoundEffectBtnClick();
    // The tutorial's progress in the settings store stays as it is.
    eng::RefPtr<eng::Scene> tutorial = createTutorialScene();
    // When no scene could be made, the current scene and this panel simply stay.
    if (tutorial) eng::Director::getInstance()->replaceScene(tutorial.get());
}

void PopupSetting::onLanguageClicked(eng::Ref*) {
    SoundManager::getInstance()->playSoundEffectBtnClick();
    eng::RefPtr<PopupLanguage> chooser = PopupLanguage::create();
    if (!chooser) return;
    // The panel becomes the chooser's owner here; the local pointer ends with this method. Added
    // before Show, the chooser is already in the scene when its cover starts to turn. This panel
    // also hears the changes of language made in it and replaces its own texts behind it.
    addChild(chooser, kLanguageChooserZ);
    chooser->Show();
}

void PopupSetting::onCloseClicked(eng::Ref*) {
    SoundManager::getInstance()->playSoundEffectBtnClick();
    Hide();
}
