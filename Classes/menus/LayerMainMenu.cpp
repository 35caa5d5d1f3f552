/*
 * Builds the main menu and turns its button presses into a new scene, a popup or a call to the
 * device. The mode buttons write the selection into GameManager first and only then create the
 * next scene, which reads it. Elements go through addElement, so the members are plain pointers to
 * nodes the layer owns, or null where creation failed. Two notifications, observed from
 * constructor to destructor, refresh the counters and put the texts into a new language.
 */
#include "menus/LayerMainMenu.h"

#include "engine/actions/action_interval.h"
#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/core/notification_center.h"
#include "gameplay/GameplayWidgets.h"  // uiText, currentFont, parseDecimal, the share text
#include "gameplay/SceneGameplay.h"
#include "menus/ScenePuzzleMenu.h"
#include "online/SceneMultiplayer.h"
#include "services/GameDataManager.h"
#include "services/GameManager.h"
#include "services/SoundManager.h"
#include "services/UserDefaultEnc.h"
#include "services/Util.h"
#include "services/host/HostSettings.h"
#include "services/host/NativeUtils.h"
#include "ui/PopupLoading.h"

namespace {

const eng::Color4B kOutline(0, 227, 255, 255);
const int kOutlineWidth = 2;
const eng::Color4B kButtonTitleColour(0, 173, 255, 255);
// The mode buttons' icons sit above their titles.
const float kModeIconRaise = 17;
// Negative because y grows upwards: the title sits 25 below the middle of the button.
const float kModeTitleDrop = -25;
// Room left on each side of a mode button's title.
const float kModeTitleMargin = 16;
// The widest a caption or a counter may be and stay clear of the cup.
const float kCounterRoom = 140;

void track(const char* label) {
    NativeUtils::googleTracking("", "MainMenu", "Button", label, 0);
}
void click() {
    SoundManager::getInstance()->playSoundEffectBtnClick(false, 1.0f);
}
// A missing key reads as "0", so a new player counts as not having rated. The key is the gameplay
// scene's, which makes the flag common to both places.
bool ratedBefore() {
    return gameplay::parseDecimal(
               UserDefaultEnc::getInstance()->getStringForKey(SceneGameplay::kKeyRated, "0")) != 0;
}
// If the scene could not be created, the menu simply stays. The parameter holds a reference until
// the director has taken the scene over.
void replaceWith(eng::RefPtr<eng::Scene> scene) {
    if (scene) eng::Director::getInstance()->replaceScene(scene.get());
}

// The title animation of "10x10": a squash and a bounce, a wobble, a rest.
eng::RefPtr<eng::Action> titleAnimation() {
    // One round lasts 1.6 seconds and ends where it began: the scale returns to 1.0 and the turns
    // 20, -40 and 20 add up to zero. A change that breaks this balance would make the sprite drift
    // further with each repeat.
    auto cycle = eng::Sequence::create(eng::ScaleTo::create(0.15f, 0.8f), eng::ScaleTo::create(0.2f, 1.2f),
                                       eng::ScaleTo::create(0.15f, 1.0f), eng::DelayTime::create(0.2f),
                                       eng::RotateBy::create(0.1f, 20), eng::RotateBy::create(0.2f, -40),
                                       eng::RotateBy::create(0.1f, 20), eng::DelayTime::create(0.5f));
    auto forever = eng::RepeatForever::create(cycle.get());
    forever->setTag(LayerMainMenu::kTitleAnimationTag);
    return forever;
}

}  // namespace

eng::RefPtr<LayerMainMenu> LayerMainMenu::create() {
    return eng::makeRef<LayerMainMenu>();
}

LayerMainMenu::LayerMainMenu() {
    auto* centre = eng::NotificationCenter::getInstance();
    centre->addObserver(
        this, [this](eng::Ref* sender) { onChangeLanguage(sender); }, kNotificationChangeLanguage, this);
    centre->addObserver(
        this, [this](eng::Ref* sender) { onUpdateDataUI(sender); }, kNotificationUpdateData, this);
}

LayerMainMenu::~LayerMainMenu() {
    // The observers' lambdas capture this layer, so both must be gone before it is; a later
    // notification would otherwise call into a destroyed object.
    auto* centre = eng::NotificationCenter::getInstance();
    centre->removeObserver(this, kNotificationChangeLanguage);
    centre->removeObserver(this, kNotificationUpdateData);
}

template <class T>
T* LayerMainMenu::addElement(const eng::RefPtr<T>& node) {
    // A failed creation passes through as null, so callers can wrap a create call directly and
    // test only the result. After addChild the layer holds its own reference, which keeps the
    // returned pointer valid once the caller's reference is dropped.
    if (!node) return nullptr;
    addChild(node.get(), 0);
    areaLayout_.pin(node.get(), AreaLayout::X::CENTRE, AreaLayout::Y::CENTRE);
    return node.get();
}

bool LayerMainMenu::init() {
    if (!eng::Layer::init()) return false;
    areaLayout_.follow();
    // The title above the centre, the band with the cup and the counters
    // below the title, the buttons from the centre down.
    const eng::Vec2 centre = areaLayout_.builtOn().centre();
    // All heights derive from the centre: the title is at +490, the band at 490 - 260 = +230, the
    // mode buttons at -165 and the bottom row at -380. Moving the title therefore moves the cup
    // and the counters with it, but not the buttons.
    const eng::Vec2 title = centre + eng::Vec2(0, 490);
    const eng::Vec2 band = title + eng::Vec2(0, -260);
    // Everything is added at z-order 0, where later children are drawn above earlier ones. The
    // title part comes first because it holds the mask, which must lie beneath the counters.
    buildTitle(title, band);
    buildCounters(band);
    buildButtons(centre);
    // The shop is made now: it asks the host for a rewarded video at once.
    if (auto shop = PopupShop::create()) {
        // Added after the buttons at the same z-order, so the popup is drawn over them.
        addChild(shop.get(), 0);
        popupShop = shop.get();
    }
    return true;
}

// Builds the settings popup on the first request and returns the same one afterwards. If creation
// fails the member stays null, and the next request tries again. Being added last, the popup is
// drawn above the rest of the menu.
PopupSetting* LayerMainMenu::getPopupSetting() {
    if (!popupSetting)
        if (auto setting = PopupSetting::create()) {
            addChild(setting.get(), 0);
            popupSetting = setting.get();
        }
    return popupSetting;
}

// ---- layout ----

void LayerMainMenu::buildTitle(const eng::Vec2& title, const eng::Vec2& band) {
    const eng::Vec2 subtitle = title + eng::Vec2(-50, -85);
    titleSprite = addElement(Util::createSprite("title_txt_tarvolin.png", title));
    subtitleSprite = addElement(Util::createSprite("title_txt_classic.png", subtitle));
    if (subtitleSprite) subtitleSprite->setScale(0.7f);
    // Relative to the title this is (-50 + 250, -85) = (200, -85), to the right of the subtitle.
    // It is a separate sprite so that the animation moves the number alone.
    subtitleNumberSprite =
        addElement(Util::createSprite("title_txt_number.png", subtitle + eng::Vec2(250, 0)));
    if (subtitleNumberSprite) subtitleNumberSprite->runAction(titleAnimation().get());
    maskSprite = addElement(Util::createSprite("mask_layer2.png", band));
    if (maskSprite) maskSprite->setScaleY(0.5f);
    cupSprite = addElement(Util::createSprite("icon_cup.png", band));
    if (cupSprite) cupSprite->setScale(0.6f);
}

void LayerMainMenu::buildCounters(const eng::Vec2& cup) {
    const dataUserInfo record = GameDataManager::getInstance()->getUserData();
    // The two columns mirror each other, 130 to each side of the cup. A centred label of the full
    // 140 width ends 130 - 70 = 60 from the cup's centre. Each counter lies 50 below its caption.
    classicScoreCaption = addCaption("layer_mainmenu_classicscore", cup + eng::Vec2(-130, 20));
    classicScoreLabel = addCounter(record.hsClassic, cup + eng::Vec2(-130, 20 - 50));
    onlineScoreCaption = addCaption("layer_mainmenu_multiscore", cup + eng::Vec2(130, 20));
    // The online counter shows the number of wins, not a score, although its caption key speaks of
    // a score.
    onlineScoreLabel = addCounter(record.winCount, cup + eng::Vec2(130, 20 - 50));
}

eng::Label* LayerMainMenu::addCaption(const std::string& key, const eng::Vec2& pos) {
    auto label = Util::createLabel(pos, gameplay::currentFont(), gameplay::uiText(key), kCaptionFontSize);
    if (label) label->enableOutline(kOutline, kOutlineWidth);
    // Fitted last, when the font, text and outline are all in place.
    Util::fitLabelWidth(label.get(), kCounterRoom);
    return addElement(label);
}

// Counters use a fixed font instead of the language's, which is why onChangeLanguage leaves them
// alone.
eng::Label* LayerMainMenu::addCounter(int32_t value, const eng::Vec2& pos) {
    auto label = Util::createLabel(pos, kCounterFont, std::to_string(value), kCounterFontSize);
    if (label) label->enableOutline(kOutline, kOutlineWidth);
    Util::fitLabelWidth(label.get(), kCounterRoom);
    return addElement(label);
}

void LayerMainMenu::buildButtons(const eng::Vec2& centre) {
    // This button carries only an icon and no title, so a language change has nothing to update on
    // it.
    classicButton = addElement(Util::createButton(
        "btn_empty_v6.png", "", "", centre, 1.0f, [this](eng::Ref* b) { playClassicGameClicked(b); },
        "ic_classic_mode.png", 1.0f));
    puzzleButton = addModeButton("ic_puzzle_mode.png", "layer_mainmenu_btnpuzzle",
                                 centre + eng::Vec2(-100, -165), &LayerMainMenu::playPuzzleGameClicked);
    onlineButton = addModeButton("ic_online_mode.png", "layer_mainmenu_btnonline",
                                 centre + eng::Vec2(100, -165), &LayerMainMenu::playOnlineGameClicked);
    // The bottom row, left to right: settings, leaderboard, rate, share, shop.
    const eng::Vec2 row = centre + eng::Vec2(0, -380);
    // The places are 120 apart, from -240 to 240. Only these offsets decide the order on screen;
    // the order of creation does not.
    settingButton = addRoundButton("ic_setting.png", row + eng::Vec2(-240, 0), &LayerMainMenu::showSetting);
    shareButton = addRoundButton("ic_share.png", row + eng::Vec2(120, 0), &LayerMainMenu::openShareClicked);
    leaderboardButton = addRoundButton("ic_leaderboard.png", row + eng::Vec2(-120, 0),
                                       &LayerMainMenu::openLeaderBoardClicked);
    // The icon is chosen from the stored flag while the menu is built; openRateClicked swaps it if
    // the flag changes later.
    rateButton =
        addRoundButton(ratedBefore() ? "ic_more.png" : "ic_rate.png", row, &LayerMainMenu::openRateClicked);
    shopButton = addRoundButton("ic_shop.png", row + eng::Vec2(240, 0), &LayerMainMenu::showShop);
}

// Both titled mode buttons are made here. The handler comes as a member pointer and is called on
// this layer from the button's callback, so a new mode needs only an icon, a text key, a position
// and a method.
ButtonOpacity* LayerMainMenu::addModeButton(const std::string& icon, const std::string& titleKey,
                                            const eng::Vec2& pos, void (LayerMainMenu::*handler)(eng::Ref*)) {
    auto button = Util::createButton("btn_empty_v5.png", "", "", pos, 1.0f,
                                     [this, handler](eng::Ref* b) { (this->*handler)(b); });
    if (!button) return nullptr;
    // Shifts the icon from wherever addSpriteToButton placed it, so the raise is relative and not
    // a fixed height.
    if (eng::Sprite* iconSprite = Util::addSpriteToButton(button.get(), icon))
        iconSprite->setPositionY(iconSprite->getPositionY() + kModeIconRaise);
    const eng::Size size = button->getContentSize();
    // A child's position counts from the button's lower left corner, so half the size is its
    // middle. On a button 120 high the title lands at 60 - 25 = 35.
    auto title = Util::createLabel(eng::Vec2(size.width / 2, size.height / 2 + kModeTitleDrop),
                                   gameplay::currentFont(), gameplay::uiText(titleKey), kButtonTitleFontSize);
    if (title) {
        title->setTextColor(kButtonTitleColour);
        fitButtonTitle(title.get(), button.get());
        // No member keeps the title; onChangeLanguage finds it again by this name.
        button->addChild(title.get(), 0, kButtonLabelName);
    }
    return addElement(button);
}

ButtonOpacity* LayerMainMenu::addRoundButton(const std::string& icon, const eng::Vec2& pos,
                                             void (LayerMainMenu::*handler)(eng::Ref*)) {
    return addElement(Util::createButton(
        "btn_empty_v1.png", "", "", pos, 1.0f, [this, handler](eng::Ref* b) { (this->*handler)(b); }, icon,
        1.0f));
}

void LayerMainMenu::fitButtonTitle(eng::Label* title, const ButtonOpacity* button) {
    // The margin is taken off on both sides: a button 200 wide leaves 200 - 2 * 16 = 168 for the
    // title.
    if (button) Util::fitLabelWidth(title, button->getContentSize().width - 2 * kModeTitleMargin);
}

// ---- mode buttons ----

void LayerMainMenu::playClassicGameClicked(eng::Ref*) {
    track("btnEventPlayClassic");
    click();
    // The selection must be complete before the scene is created, since the scene records it when
    // initialised. The online flag is cleared explicitly because an earlier online game may have
    // left it set.
    GameManager::getInstance()->setCurrentGameMode(GAME_MODE_CLASSIC);
    GameManager::getInstance()->setIsMultiPlayerGame(false);
    gotoGameplayClassicScene();
}

void LayerMainMenu::playPuzzleGameClicked(eng::Ref*) {
    track("btnPlayPuzzle");
    click();
    GameManager::getInstance()->setCurrentGameMode(GAME_MODE_PUZZLE);
    GameManager::getInstance()->setIsMultiPlayerGame(false);
    // A puzzle game is not started directly; the player goes to the puzzle menu first, with the
    // mode already selected.
    replaceWith(ScenePuzzleMenu::create());
}

void LayerMainMenu::playOnlineGameClicked(eng::Ref*) {
    track("btnPlayOnline");
    click();
    // An online match is a classic game with the online flag set, so the flag alone separates it
    // from the single-player button's selection.
    GameManager::getInstance()->setCurrentGameMode(GAME_MODE_CLASSIC);
    GameManager::getInstance()->setIsMultiPlayerGame(true);
    gotoGameplayOnlineScene();
}

void LayerMainMenu::gotoGameplayClassicScene() {
    replaceWith(SceneGameplay::create());
}

void LayerMainMenu::gotoGameplayOnlineScene() {
    replaceWith(SceneMultiplayer::create());
}

// ---- the bottom row ----

void LayerMainMenu::showSetting(eng::Ref*) {
    track("btnEventSetting");
    click();
    if (PopupSetting* setting = getPopupSetting()) setting->Show();
}

void LayerMainMenu::showShop(eng::Ref*) {
    track("btnEventShop");
    click();
    if (popupShop) popupShop->Show();
}

void LayerMainMenu::openLeaderBoardClicked(eng::Ref*) {
    track("btnEventRank");
    click();
    if (NativeUtils::isSignedIn()) {
        NativeUtils::showLeaderboards();
        return;
    }
    // The sign-in's answer goes to the main menu scene, which takes the wait
    // down; the leaderboard opens on the next press.
    if (PopupLoading* loading = PopupLoading::getInstance())
        loading->show(
            this,
            [] {
                if (PopupLoading* popup = PopupLoading::getInstance()) popup->hide();
            },
            gameplay::uiText("popup_loadingsignin_description"));
    NativeUtils::signIn();
}

void LayerMainMenu::openRateClicked(eng::Ref* sender) {
    click();
    // Tested before the flag is written below, so the first press asks for a rating and later
    // presses open the other games.
    if (ratedBefore()) {
        NativeUtils::openURL(HostSettings::kMoreGamesLink);
        track("btnEventMoregames");
        return;
    }
    track("btnEventRate");
    NativeUtils::rateApp();
    // Stored on the press itself, because rateApp gives no result here: the flag means that the
    // player was sent to rate, not that a rating was given.
    UserDefaultEnc::getInstance()->setStringForKey(SceneGameplay::kKeyRated, "1");
    // From now on the button is the more-games button.
    auto* button = dynamic_cast<eng::Node*>(sender);
    // The icon is taken to be the button's first child, so nothing may be added to the button
    // ahead of it. If the sender is no node or has no children, the picture stays until the menu
    // is next built, when the stored flag picks it.
    if (button && !button->getChildren().empty())
        Util::changeTexture(dynamic_cast<eng::Sprite*>(button->getChildren().front()), "ic_more.png");
}

void LayerMainMenu::openShareClicked(eng::Ref*) {
    click();
    // The best score is read from the record at the press, not from the counter's text.
    NativeUtils::shareDialog(gameplay::kShareTitle,
                             gameplay::shareMessage(GameDataManager::getInstance()->getUserData().hsClassic),
                             HostSettings::kShareDialogLink);
}

// ---- counters and language ----

void LayerMainMenu::onUpdateDataUI(eng::Ref*) {
    // The sender is ignored and the whole record read afresh, so one notification serves both
    // counters.
    const dataUserInfo record = GameDataManager::getInstance()->getUserData();
    if (classicScoreLabel) classicScoreLabel->setString(std::to_string(record.hsClassic));
    if (onlineScoreLabel) onlineScoreLabel->setString(std::to_string(record.winCount));
    // The new number may have more digits than the one the label was fitted for, so the width
    // limit is applied again after the text changes.
    Util::fitLabelWidth(classicScoreLabel, kCounterRoom);
    Util::fitLabelWidth(onlineScoreLabel, kCounterRoom);
}

void LayerMainMenu::onChangeLanguage(eng::Ref*) {
    // The captions and titles take the new language's font at their sizes,
    // with every other font setting back at its default.
    struct Retext {
        eng::Label* label;
        const char* key;
        float size;
    };
    // Gives null for a missing button, or for one without a label of that name; the loop below
    // skips such entries.
    auto titleOf = [](ButtonOpacity* button) {
        return button ? dynamic_cast<eng::Label*>(button->getChildByName(kButtonLabelName)) : nullptr;
    };
    // Every text set through uiText when the menu was built needs a row here, or it would stay in
    // the old language.
    const Retext labels[] = {
        {onlineScoreCaption, "layer_mainmenu_multiscore", kCaptionFontSize},
        {classicScoreCaption, "layer_mainmenu_classicscore", kCaptionFontSize},
        {titleOf(onlineButton), "layer_mainmenu_btnonline", kButtonTitleFontSize},
        {titleOf(puzzleButton), "layer_mainmenu_btnpuzzle", kButtonTitleFontSize},
    };
    for (const Retext& r : labels) {
        if (!r.label) continue;
        r.label->setString(gameplay::uiText(r.key));
        r.label->setTTFConfig(eng::TTFConfig(gameplay::currentFont(), r.size));
    }
    // The fresh font settings carry no outline, so the captions get theirs back before being
    // fitted. The mode titles never had one and need only the fitting below, as a translation can
    // be wider than the text it replaces.
    for (eng::Label* caption : {classicScoreCaption, onlineScoreCaption}) {
        if (caption) caption->enableOutline(kOutline, kOutlineWidth);
        Util::fitLabelWidth(caption, kCounterRoom);
    }
    fitButtonTitle(titleOf(onlineButton), onlineButton);
    fitButtonTitle(titleOf(puzzleButton), puzzleButton);
}
