/*
 * Builds the wait sheet once, hidden, and then reuses it. Each show moves it to a node, restarts
 * its clock and its animations and decides whether the message and the cancel button appear. The
 * per-frame update feeds the clock that hide reads to decide between hiding at once and hiding
 * after a delay. Hiding leaves the sheet attached to its node; only the next show, or the node's
 * own removal, detaches it. Leaving a node clears the cancel action and the visibility, so show
 * must set both after the move.
 */
#include "ui/PopupLoading.h"

#include "engine/actions/action_ease.h"
#include "engine/actions/action_instant.h"
#include "engine/actions/action_interval.h"
#include "engine/base/log.h"
#include "services/LanguageManager.h"
#include "services/MultiLanguageManager.h"
#include "services/SoundManager.h"
#include "services/Util.h"
#include "ui/ProcessScreen.h"

namespace {
// The message sits 300 points above the centre, the cancel button 150 above
// the bottom edge.
constexpr float kMessageRise = 300;
constexpr float kCancelY = 150;
constexpr float kCancelScale = 0.7f;
// Kept free on each side of the message: an area 640 wide gives lines of at most 600.
constexpr float kMessageMargin = 20;
}  // namespace

PopupLoading* PopupLoading::getInstance() {
    return ProcessScreen<PopupLoading>::get();
}

void PopupLoading::destroyInstanceForTests() {
    ProcessScreen<PopupLoading>::destroyForTests();
}

bool PopupLoading::init() {
    if (!eng::ui::Layout::init()) return false;
    eng::log("cpp PopupLoading init");
    const std::string font = MultiLanguageManager::getInstance()->getCurrentLanguageFontFile();
    setBackGroundColorType(BackGroundColorType::SOLID);
    setBackGroundColor(eng::Color3B(0, 0, 0));
    setBackGroundColorOpacity(100);
    // While it is up, no touch reaches anything below it.
    setTouchEnabled(true);
    setSwallowTouches(true);
    setCascadeOpacityEnabled(true);

    icon_ = Util::createSprite("ic_replay.png");
    if (!icon_) icon_ = eng::Sprite::create();
    icon_->setScale(1);
    addChild(icon_, 0, kIconTag);
    startSpinning();

    cancelButton_ = Util::createButton("btn_empty_v3.png");
    if (cancelButton_) {
        cancelButton_->setTitleText(LanguageManager::getInstance()->getStringForKey("popup_loading_cancel"));
        cancelButton_->setTitleFontName(font);
        cancelButton_->setTitleFontSize(40);
        cancelButton_->setScale(kCancelScale);
        cancelButton_->addTouchEventListener([this](eng::Ref*, eng::ui::TouchEventType type) {
            if (type != eng::ui::TouchEventType::ENDED) return;
            SoundManager::getInstance()->playSoundEffectBtnClick();
            // A copy: the action usually hides the popup, which forgets it.
            std::function<void()> cancel = onCancel;
            if (cancel) cancel();
        });
        addChild(cancelButton_, 0, kCancelTag);
    }

    message_ = eng::Label::createWithTTF(
        LanguageManager::getInstance()->getStringForKey("popup_loadingcommon_description"), font, 50);
    message_->setAlignment(eng::TextHAlignment::CENTER);
    addChild(message_, 0, kMessageTag);

    // Needs the icon and the message to exist already, since the layout uses both unchecked.
    fitToVisibleArea(VisibleArea::current());
    areaLayout_.follow([this](const VisibleArea& area, const VisibleArea&) { fitToVisibleArea(area); });
    setVisible(false);
    return true;
}

void PopupLoading::startSpinning() {
    // Every show comes through here, so the earlier endless spin must go first or the two would
    // add up.
    icon_->stopAllActions();
    // Two quarter turns of 0.25 s make half a turn per pass, so the icon turns once a second.
    auto quarter = eng::RotateBy::create(0.25f, 90);
    icon_->runAction(eng::RepeatForever::create(eng::Sequence::create(quarter, quarter->clone()).get()));
}

void PopupLoading::fitToVisibleArea(const VisibleArea& area) {
    // The sheet sits at the area's origin, so the children below are placed in coordinates that
    // start at its corner.
    setPosition(area.origin);
    setContentSize(area.size);
    const float midX = area.size.width / 2, midY = area.size.height / 2;
    icon_->setPosition(midX, midY);
    if (cancelButton_) cancelButton_->setPosition(midX, kCancelY);
    message_->setPosition(midX, midY + kMessageRise);
    // A long message wraps rather than running off a narrow window.
    message_->setMaxLineWidth(area.size.width - 2 * kMessageMargin);
}

void PopupLoading::show(eng::Node* parent, std::function<void()> cancel, const std::string& text) {
    eng::log("cpp PopupLoading show");
    // Refused before anything changes: a popup already up keeps its node, its cancel action and
    // its clock.
    if (!parent) {
        eng::log("cpp ##### PopupLoading show without a node to show on");
        return;
    }
    // Also drops a delayed hide still pending.
    stopAllActions();
    {
        // Holds a reference through the gap between the old node letting go and the new one taking
        // over.
        eng::RefPtr<PopupLoading> keep(this);
        if (getParent()) {
            eng::log("cpp remove from parent");
            removeFromParent();
        }
        parent->addChild(this, kZOrder);
    }
    // Taken after the move: leaving the old node forgets the old action.
    onCancel = std::move(cancel);
    fitToVisibleArea(VisibleArea::current());

    // Without updates the shown time would stay at 0 and every hide would wait the full minimum.
    scheduleUpdate();
    setCascadeOpacityEnabled(true);
    setVisible(true);
    setOpacity(0);
    runAction(eng::EaseExponentialOut::create(eng::FadeIn::create(0.5f).get()));
    shownTime = 0;

    // Must come before the scaling below, because it stops all the icon's actions.
    startSpinning();
    icon_->setScale(0);
    icon_->runAction(eng::EaseExponentialOut::create(eng::ScaleTo::create(0.75f, 1).get()));

    if (!text.empty()) {
        message_->stopAllActions();
        message_->setVisible(true);
        message_->setString(text);
        message_->setScale(1);
        message_->setPosition(getContentSize().width / 2, getContentSize().height / 2 + kMessageRise);
        Util::changeLanguageLb(message_, "", 0);
    } else {
        message_->setVisible(false);
    }

    if (!cancelButton_) return;
    if (onCancel) {
        // Drops the delayed entrance of an earlier show, which would otherwise bring the button up
        // too soon for this one.
        cancelButton_->stopAllActions();
        cancelButton_->setVisible(true);
        cancelButton_->setOpacity(0);
        cancelButton_->setScale(0);
        // Fade and scaling run side by side after the same delay: the button starts to appear at 5
        // s and is complete at 5.5 s.
        cancelButton_->runAction(
            eng::Sequence::create(eng::DelayTime::create(kCancelDelay), eng::FadeIn::create(0.5f)));
        cancelButton_->runAction(eng::Sequence::create(
            eng::DelayTime::create(kCancelDelay),
            eng::EaseExponentialOut::create(eng::ScaleTo::create(0.5f, kCancelScale).get())));
        Util::changeLanguageButton(cancelButton_, "popup_loading_cancel");
    } else {
        cancelButton_->setVisible(false);
    }
}

void PopupLoading::hide() {
    eng::log("cpp PopupLoading hide");
    // Done before the visibility check, so the action is forgotten even when the popup is already
    // down.
    resetCallback();
    if (!isVisible()) return;
    if (shownTime < kMinimumShownTime) {
        // Waits only for the rest of the minimum: after 0.1 s on screen, 0.15 s more.
        runAction(eng::Sequence::create(eng::DelayTime::create(kMinimumShownTime - shownTime),
                                        eng::CallFunc::create([this] {
                                            setVisible(false);
                                            stopAllActions();
                                        })));
        return;
    }
    setVisible(false);
    stopAllActions();
}

void PopupLoading::update(float dt) {
    if (isVisible()) shownTime += dt;
}

void PopupLoading::onExit() {
    // The node it was shown on is leaving the screen (or the popup is being
    // moved): whoever gave the cancel action may be destroyed next.
    resetCallback();
    // A hide called after this returns early, having nothing left to take down.
    setVisible(false);
    eng::ui::Layout::onExit();
}
