#include "menus/PopupShop.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "engine/actions/action_ease.h"
#include "engine/actions/action_instant.h"
#include "engine/actions/action_interval.h"
#include "engine/base/log.h"
#include "engine/core/notification_center.h"
#include "services/GameDataManager.h"
#include "services/LanguageManager.h"
#include "services/MultiLanguageManager.h"
#include "services/SoundManager.h"
#include "services/UserDefaultEnc.h"
#include "services/Util.h"
#include "services/host/HostSettings.h"
#include "services/host/NativeUtils.h"
#include "ui/ScrollingNumber.h"

namespace {
const eng::Color4B kBlue(0, 173, 255, 255);
const eng::Color4B kWhite(255, 255, 255, 255);
const eng::Color4B kTileRim(11, 42, 92, 255);

// Asked anew at each use rather than kept, because the font file changes with the language.
std::string font() {
    return MultiLanguageManager::getInstance()->getCurrentLanguageFontFile();
}

// The format must take exactly one int. The longest plain result, "-2147483648", is 11 characters,
// so 24 bytes leave room for a prefix: 30 with "+%d" gives "+30".
std::string decimal(int32_t v, const char* format = "%d") {
    char buf[24];
    snprintf(buf, sizeof buf, format, v);
    return buf;
}

// The counter's look: the current language font at 40, white, blue outline.
void styleCounter(eng::Label* label, float size) {
    if (!label) return;
    label->setTTFConfig(eng::TTFConfig(font(), size));
    label->setTextColor(kWhite);
    label->enableOutline(kBlue, 2);
}

AdmobHelper* admob() {
    return AdmobHelper::getInstance();
}
}  // namespace

eng::RefPtr<PopupShop> PopupShop::create() {
    return eng::makeRef<PopupShop>();
}

PopupShop::PopupShop() {
    // The observer calls back through a plain this, so the destructor has to remove it under the
    // same name. Registering here rather than in Show() is what lets a hidden shop follow the
    // language.
    eng::NotificationCenter::getInstance()->addObserver(
        this, [this](eng::Ref* sender) { onChangeLanguage(sender); }, kNotificationChangeLanguage, this);
}

PopupShop::~PopupShop() {
    eng::NotificationCenter::getInstance()->removeObserver(this, kNotificationChangeLanguage);
    admob()->clearListener(this);
}

bool PopupShop::init() {
    if (!BasePopupMulti::init()) return false;

    eng::Size size(0, 0);
    if (auto box = Util::createSprite("box_popup.png")) {
        box->setScaleY(1.3f);
        size = eng::Size(box->getContentSize().width, box->getContentSize().height * 1.3f);
        contentNode->addChild(box, -1);
    }
    contentNode->setContentSize(size);
    const float W = size.width, H = size.height;
    if (auto inner = Util::createSprite("mask_layer2.png")) {
        inner->setScaleY(1.4f);
        contentNode->addChild(inner, -1);
    }
    if (auto title =
            Util::createLabel(eng::Vec2(0, H / 2 - 70), font(),
                              LanguageManager::getInstance()->getStringForKey("popupshop_title"), 80)) {
        title->setTextColor(kBlue);
        contentNode->addChild(title, 0, kTitleTag);
    }
    if (auto counter = Util::createSprite("pk_hud_star.png", eng::Vec2(0, H / 2 - 132))) {
        counter->setScale(2.2f, 1.4f);
        contentNode->addChild(counter, 0);
        counterBar = counter.get();
    }
    if (auto coin = Util::createSprite("ic_coin.png", eng::Vec2(-84, H / 2 - 132))) {
        coin->setScale(0.7f);
        contentNode->addChild(coin, 0);
        counterCoin = coin.get();
    }
    if (auto label = Util::createLabel(eng::Vec2(0, H / 2 - 134), font(), "", 30)) {
        coinLabel = label;
        contentNode->addChild(label, 0);
    }
    placeCounterBelowTitle();
    // The one tile stands in the middle of the room the inner panel leaves
    // under the counter.
    createButton(kWatchVideoTag, "pak_coin_06.png", kVideoCoins, "", eng::Vec2(0, kLoneTileY));
    if (auto close =
            Util::createButton("btn_close_0.png", "btn_close_1.png", "", eng::Vec2(W / 2 - 50, H / 2), 1.0f,
                               [this](eng::Ref* sender) { onButtonPressed(sender); })) {
        contentNode->addChild(close, 0, kCloseTag);
    }

    if (!admob()->isRewardLoaded()) {
        // The answer to this request comes to the shop: in the slot's
        // previous holder (the start-up's default listener plays every video
        // it hears of) it would start a video nobody asked for.
        loadPending = true;
        holdVideoListener();
        admob()->loadRewardAd(HostSettings::kRewardedAdUnitId);
        setBtnAdrewardEnable(false);
    }
    setPopCloseType(POPUP_CLOSE_BUTTONS_ONLY);
    return true;
}

void PopupShop::createButton(int tag, const std::string& icon, int value, const std::string& caption,
                             const eng::Vec2& pos) {
    auto button = Util::createButton(
        "box_coin.png", "", "", pos, 1.0f, [this](eng::Ref* sender) { onButtonPressed(sender); }, icon, 1.0f);
    if (!button) return;
    const eng::Size s = button->getContentSize();
    if (auto amount = Util::createLabel(eng::Vec2(s.width / 2, s.height - 30), "fonts/headline.ttf",
                                        decimal(value), 30)) {
        // White on the tile's light top reads only with a dark rim.
        amount->enableOutline(kTileRim, 2);
        button->addChild(amount);
    }
    if (!caption.empty()) {
        if (auto text = Util::createLabel(eng::Vec2(s.width / 2, 30), "fonts/headline.ttf", caption, 25))
            button->addChild(text);
    }
    contentNode->addChild(button, 0, tag);
}

void PopupShop::Show() {
    BasePopupMulti::Show();
    holdVideoListener();
    onChangeLanguage(nullptr);
    // A copy for display. It is refreshed here and by a grant, so gold changed elsewhere while the
    // shop is open does not show until one of these happens.
    coins = GameDataManager::getInstance()->getUserData().gold;
    if (coinLabel) coinLabel->setString(decimal(coins));
    // Video events that came while another screen held the slot did not
    // reach the shop: the tile follows the host's answer now.
    setBtnAdrewardEnable(admob()->isRewardLoaded());
}

void PopupShop::Hide() {
    // The base goes first because the release check reads isShowing, which belongs to the base
    // popup.
    BasePopupMulti::Hide();
    releaseVideoListenerWhenIdle();
}

void PopupShop::holdVideoListener() {
    admob()->setListener(this);
}

void PopupShop::releaseVideoListenerWhenIdle() {
    // Any one reason is enough to keep the slot. The last test leaves another screen's listener in
    // place, and in that case the callback is not run either, as the shop had nothing to give
    // back.
    if (isShowing || videoRunning || loadPending || admob()->getListener() != this) return;
    admob()->setListener(nullptr);
    if (onVideoSlotReleased) onVideoSlotReleased();
}

void PopupShop::onChangeLanguage(eng::Ref*) {
    if (auto* title = dynamic_cast<eng::Label*>(contentNode->getChildByTag(kTitleTag))) {
        Util::changeLanguageLb(title, "popupshop_title");
        title->setTextColor(kBlue);
    }
    styleCounter(coinLabel, 40);
    placeCounterBelowTitle();
}

float PopupShop::titleBottom() const {
    const float panelTop = contentNode->getContentSize().height / 2;
    auto* title = dynamic_cast<eng::Label*>(contentNode->getChildByTag(kTitleTag));
    return title ? title->getBoundingBox().getMinY() : panelTop - 70;
}

void PopupShop::placeCounterBelowTitle() {
    // The counter row stands 132 points under the panel's top edge unless
    // the title, whose height the language's font decides, reaches lower:
    // then the row moves down just clear of it, its coin and count with it.
    const float panelTop = contentNode->getContentSize().height / 2;
    float barY = panelTop - 132;
    if (counterBar) barY = std::min(barY, titleBottom() - counterBar->getBoundingBox().size.height / 2);
    if (counterBar) counterBar->setPositionY(barY);
    if (counterCoin) counterCoin->setPositionY(barY);
    if (coinLabel) coinLabel->setPositionY(barY - 2);
}

void PopupShop::onButtonPressed(eng::Ref* sender) {
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (!node) return;
    const int tag = node->getTag();
    // Once the shop has begun to close its buttons do nothing.
    whileShowing([this, tag] {
        SoundManager::getInstance()->playSoundEffectBtnClick(false, 1.0f);
        if (tag == kCloseTag) {
            Hide();
        } else if (tag == kWatchVideoTag) {
            if (admob()->isRewardLoaded()) {
                // Set before the video is shown, so that closing the shop during playback does not
                // give the slot away and lose the reward and close events.
                videoRunning = true;
                holdVideoListener();
                admob()->showRewardAd();
                NativeUtils::googleTracking("", "MainMenu", "Button", "EvtShop_WatchVideo", 0);
            } else {
                admob()->loadRewardAd(HostSettings::kRewardedAdUnitId);
            }
        }
    })();
}

void PopupShop::setBtnAdrewardEnable(bool enabled) {
    // When the tile could not be built the lookup gives null and the call does nothing, so the
    // video events need no check of their own.
    if (auto* button = dynamic_cast<eng::ui::Widget*>(contentNode->getChildByTag(kWatchVideoTag)))
        button->setEnabled(enabled);
}

void PopupShop::onAchieveCoin(int32_t amount) {
    // The record may have changed since the shop was shown (a cloud merge,
    // coins spent in a game): the grant adds to what it holds now.
    dataUserInfo& record = GameDataManager::getInstance()->userData;
    const int32_t old = record.gold;
    const int64_t sum = int64_t(old) + amount;
    coins = sum > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max() : int32_t(sum);

    if (auto plus = Util::createLabel(coinLabel ? coinLabel->getPosition() : eng::Vec2::ZERO, font(),
                                      decimal(amount, "+%d"), 30)) {
        plus->setTextColor(kWhite);
        plus->enableOutline(kBlue, 2);
        contentNode->addChild(plus, 100);
        // It stands just right of the count instead of over its digits, and
        // rises 50 points, or less where that would take it into the title.
        if (coinLabel)
            plus->setPositionX(coinLabel->getBoundingBox().getMaxX() + plus->getBoundingBox().size.width / 2);
        const float room = titleBottom() - plus->getBoundingBox().getMaxY();
        const float climb = std::clamp(room, 0.0f, 50.0f);
        auto rise = eng::Sequence::create(
            eng::EaseExponentialOut::create(eng::MoveBy::create(1.0f, eng::Vec2(0, climb))),
            eng::DelayTime::create(0.5f), eng::RemoveSelf::create());
        auto fade = eng::Sequence::create(eng::FadeIn::create(0.25f), eng::DelayTime::create(1.0f),
                                          eng::FadeOut::create(0.25f));
        plus->runAction(eng::Spawn::create(rise, fade));
    }
    if (coinLabel) {
        coinLabel->setString(decimal(coins));
        coinLabel->runAction(ScrollingNumber::create(old, coins, 1.0f, coins, nullptr));
    }

    record.gold = coins;
    GameDataManager::getInstance()->saveDataLocal();
    GameDataManager::getInstance()->saveDataCloud();
    UserDefaultEnc::getInstance()->storingKey("userdata");
    SoundManager::getInstance()->playSoundEffectMoneyCollect(false, 1.0f);
    eng::NotificationCenter::getInstance()->postNotification(kNotificationBuyDone);
}

// ---- rewarded video ----

void PopupShop::onRewarded() {
    eng::log("cpp PopupShop onRewarded");
    // Nothing is paid yet; the close event does that. Two reports before one close still pay once.
    rewarded = true;
}

void PopupShop::onRewardedVideoAdClosed() {
    // The grant may drop the last outside reference (a screen that closes on
    // "shopbuydone").
    eng::RefPtr<PopupShop> keep(this);
    if (rewarded) {
        // Cleared before paying, so a close event that arrives during the grant, or a later one
        // without a reward, pays nothing.
        rewarded = false;
        onAchieveCoin(kVideoCoins);
    }
    setBtnAdrewardEnable(false);
    admob()->loadRewardAd(HostSettings::kRewardedAdUnitId);
    eng::log("cpp PopupShop onRewardedVideoAdClosed");
    // Cleared only after the grant and the next request, so a shop hidden during the video keeps
    // the slot until both are done. The answer to that request is not tracked by loadPending and
    // may reach the next holder.
    videoRunning = false;
    releaseVideoListenerWhenIdle();
}

void PopupShop::onRewardedVideoAdLoaded() {
    setBtnAdrewardEnable(true);
    eng::log("cpp PopupShop onRewardedVideoAdLoaded");
    // The answer ends the wait begun in init(). If the shop is hidden and no video of its own
    // runs, the slot goes back at once.
    loadPending = false;
    releaseVideoListenerWhenIdle();
}

void PopupShop::onRewardedVideoAdFailedToLoad() {
    setBtnAdrewardEnable(false);
    eng::log("cpp PopupShop onRewardedVideoAdFailedToLoad");
    // A failure counts as an answer too; otherwise a hidden shop would hold the slot after a
    // failed load.
    loadPending = false;
    releaseVideoListenerWhenIdle();
}

void PopupShop::onRewardedVideoAdOpened() {
    setBtnAdrewardEnable(false);
    eng::log("cpp PopupShop onRewardedVideoAdOpened");
}

void PopupShop::onRewardedVideoStarted() {
    setBtnAdrewardEnable(false);
    eng::log("cpp PopupShop onRewardedVideoStarted");
}

void PopupShop::onRewardedVideoAdLeftApplication() {
    eng::log("cpp PopupShop onRewardedVideoAdLeftApplication");
}
