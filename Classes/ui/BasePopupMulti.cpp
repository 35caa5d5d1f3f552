#include "ui/BasePopupMulti.h"

#include "engine/actions/action_ease.h"
#include "engine/actions/action_instant.h"
#include "engine/actions/action_interval.h"
#include "engine/core/director.h"

namespace {
eng::EventDispatcher* dispatcher() {
    return eng::Director::getInstance()->getEventDispatcher();
}
}  // namespace

bool BasePopupMulti::init() {
    if (!eng::Layer::init()) return false;
    backgroundLayer = eng::LayerColor::create(eng::Color4B(0, 0, 0, 100));
    addChild(backgroundLayer);
    contentNode = eng::Node::create();
    contentNode->setPosition(eng::Vec2::ZERO);
    addChild(contentNode);
    contentNode->setCascadeOpacityEnabled(true);
    areaLayout_.follow([this](const VisibleArea& area, const VisibleArea&) { fitToVisibleArea(area); });
    setVisible(false);
    return true;
}

void BasePopupMulti::SwallowTouchListener() {
    // Drops the listener of an earlier Show, so calling Show twice doesn't leave two registered.
    removeTouchListener();
    touchListener = eng::EventListenerTouchOneByOne::create();
    touchListener->setSwallowTouches(true);
    touchListener->onTouchBegan = [this](eng::Touch* t, eng::Event* e) { return onTouchBegan(t, e); };
    touchListener->onTouchMoved = [this](eng::Touch* t, eng::Event* e) { onTouchMoved(t, e); };
    touchListener->onTouchEnded = [this](eng::Touch* t, eng::Event* e) { onTouchEnded(t, e); };
    touchListener->onTouchCancelled = [this](eng::Touch* t, eng::Event* e) { onTouchCancelled(t, e); };
    dispatcher()->addEventListenerWithSceneGraphPriority(touchListener.get(), this);
}

void BasePopupMulti::removeTouchListener() {
    if (!touchListener) return;
    dispatcher()->removeEventListener(touchListener.get());
    touchListener = nullptr;
}

void BasePopupMulti::Show() {
    SwallowTouchListener();
    isShowing = true;
    contentNode->setVisible(true);
    setVisible(true);
    backgroundLayer->setVisible(true);
    fitToVisibleArea(VisibleArea::current());
    contentNode->stopAllActions();
    contentNode->setOpacity(0);
    // Each show grows from zero, whatever scale an earlier or interrupted animation left behind.
    contentNode->setScale(0);
    auto in = eng::Spawn::create(eng::FadeIn::create(kFadeDuration),
                                 eng::EaseBackOut::create(eng::ScaleTo::create(kScaleDuration, 1.0f).get()));
    auto sequence = eng::Sequence::create(in, eng::CallFunc::create([this] { todoAfterShow(); }));
    sequence->setTag(kShowActionTag);
    contentNode->runAction(sequence);
}

void BasePopupMulti::Hide() {
    backgroundLayer->setVisible(false);
    // Cleared before the animation starts, so callbacks wrapped by whileShowing stop working as
    // soon as closing begins.
    isShowing = false;
    removeTouchListener();
    contentNode->stopAllActions();
    auto out =
        eng::Spawn::create(eng::FadeOut::create(kFadeDuration),
                           eng::EaseBackIn::create(eng::ScaleTo::create(kScaleDuration, kHiddenScale).get()));
    auto sequence = eng::Sequence::create(out, eng::CallFunc::create([this] { todoAfterHide(); }));
    sequence->setTag(kHideActionTag);
    contentNode->runAction(sequence);
}

void BasePopupMulti::todoAfterHide() {
    setVisible(false);
    contentNode->setVisible(false);
}

bool BasePopupMulti::isAnimating() const {
    // Show and Hide both stop contentNode's actions before starting their own, so at most one of
    // these two sequences is running.
    return contentNode->getActionByTag(kShowActionTag) || contentNode->getActionByTag(kHideActionTag);
}

eng::Rect BasePopupMulti::getPanelRect() const {
    const eng::Size& size = contentNode->getContentSize();
    // The position is in the popup's own space, while touches are compared in world space. A 400 x
    // 300 panel centred at (480, 320) covers x 280 to 680 and y 170 to 470. The panel's current
    // scale is ignored, so the full area counts even while it is still growing.
    eng::Vec2 centre = convertToWorldSpace(contentNode->getPosition());
    return eng::Rect(centre.x - size.width / 2, centre.y - size.height / 2, size.width, size.height);
}

bool BasePopupMulti::onTouchBegan(eng::Touch* touch, eng::Event*) {
    if (popCloseType == POPUP_CLOSE_BUTTONS_ONLY) return true;
    if (!getPanelRect().containsPoint(touch->getLocation())) Hide();
    // Claims the touch in every case, including the one that closes the popup, so that same tap
    // doesn't also act on the screen below.
    return true;
}

std::function<void()> BasePopupMulti::whileShowing(std::function<void()> action) {
    return [this, action = std::move(action)] {
        // Checked when the callback runs, not when it is wrapped, and an empty action is skipped.
        // The wrapper holds a plain pointer, so it must not be called after the popup is
        // destroyed.
        if (isShowing && action) action();
    };
}

void BasePopupMulti::fitToVisibleArea(const VisibleArea& area) {
    // The background is placed by the area's origin and the panel by its centre, so the two need
    // different points.
    backgroundLayer->setPosition(area.origin);
    backgroundLayer->setContentSize(area.size);
    contentNode->setPosition(area.centre());
}
