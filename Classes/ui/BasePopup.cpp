/*
 * Runs a popup through its cycle of hidden, showing, shown, hiding and hidden again, driven by the
 * node's visibility, the inShowAnimation flag and the tag on the hide sequence. Showing builds the
 * backdrop once, starts the animation actions together and reports back through the end step
 * attached to the longest one. Hiding works the same way behind a touch-blocking layer. The end of
 * a hide tells the listeners, resets the popup for reuse and then passes control to PopupManager,
 * in that order.
 */
#include "ui/BasePopup.h"

#include "engine/actions/action_ease.h"
#include "engine/actions/action_instant.h"
#include "engine/ui/button.h"
#include "ui/PopupManager.h"

namespace {

// The action that lasts longest; among equals the first.
eng::FiniteTimeAction* longestOf(const eng::ActionList& actions) {
    // Null entries are skipped, and an empty list gives null. With the default show actions, a 0.2
    // s fade and a 0.4 s scale, the scale is chosen.
    eng::FiniteTimeAction* longest = nullptr;
    for (const auto& action : actions)
        if (action && (!longest || action->getDuration() > longest->getDuration())) longest = action.get();
    return longest;
}

// Runs every action on the node, the longest followed by the step.
void runWithEndStep(eng::Node* node, const eng::ActionList& actions, std::function<void()> endStep, int tag) {
    // The end step hangs on this one action, so an override of the animation methods must return
    // at least one non-null action. Otherwise onShown or onHidden would not run.
    eng::FiniteTimeAction* longest = longestOf(actions);
    for (const auto& action : actions) {
        if (!action) continue;
        if (action.get() != longest) {
            node->runAction(action.get());
            continue;
        }
        auto sequence = eng::Sequence::create(action.get(), eng::CallFunc::create(endStep));
        // Tagging the whole sequence lets hide find it for as long as the animation or its end
        // step is still pending.
        if (tag != eng::Action::INVALID_TAG) sequence->setTag(tag);
        node->runAction(sequence.get());
    }
}

// A full-screen colour layer whatever the popup's own scale, with a touch
// listener that swallows the touches it claims.
eng::RefPtr<eng::LayerColor> coveringLayer(const eng::Color4B& color,
                                           eng::RefPtr<eng::EventListenerTouchOneByOne>& listener,
                                           std::function<bool()> claims) {
    auto layer = eng::LayerColor::create(color);
    layer->setScale(100);
    listener = eng::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [claims](eng::Touch*, eng::Event*) { return claims(); };
    // Tying the listener to the layer makes touch order follow drawing order: the backdrop at z -1
    // comes after the popup's buttons, the touch block at z 200 before them.
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener.get(),
                                                                                               layer.get());
    return layer;
}

}  // namespace

bool BasePopup::init() {
    if (!eng::Layer::init()) return false;
    VisibleArea area = VisibleArea::current();
    visibleSize = area.size;
    visibleOrigin = area.origin;
    areaLayout_.follow([this](const VisibleArea& now, const VisibleArea& before) {
        // Moves by the change of centre instead of jumping to the centre, so an offset given to
        // the popup survives. If the centre goes from (480, 320) to (568, 320), the popup moves 88
        // to the right.
        setPosition(getPosition() + (now.centre() - before.centre()));
    });
    setVisible(false);
    return true;
}

eng::ActionList BasePopup::animationShowPopup() {
    return {eng::FadeIn::create(kFadeDuration),
            eng::EaseBackOut::create(eng::ScaleTo::create(kScaleDuration, getMaxRatioPopup()).get())};
}

eng::ActionList BasePopup::animationHidePopup() {
    return {eng::FadeOut::create(kFadeDuration),
            eng::EaseBackIn::create(eng::ScaleTo::create(kScaleDuration, kHiddenScale).get())};
}

eng::Sprite* BasePopup::createBgPopup(eng::Sprite* background, const std::string& closeNormal,
                                      const std::string& closePressed) {
    // A missing picture is returned as null, and without a close image the picture comes back with
    // no button, so callers can pass the result on either way.
    if (!background || closeNormal.empty()) return background;
    auto close = eng::ui::Button::create(closeNormal, closePressed, "", eng::ui::TextureResType::LOCAL);
    if (!close) return background;
    const eng::Size bg = background->getContentSize(), button = close->getContentSize();
    // Half the button's size in from the corner: a 60 x 60 button on a 600 x 400 picture is placed
    // at (570, 370).
    close->setPosition(bg.width - button.width / 2, bg.height - button.height / 2);
    close->setTag(kCloseButtonTag);
    // The handler keeps a plain pointer to the popup, so the picture must not outlive it.
    close->addTouchEventListener([this](eng::Ref*, eng::ui::TouchEventType type) {
        if (type == eng::ui::TouchEventType::ENDED) hide();
    });
    background->addChild(close);
    return background;
}

void BasePopup::reset() {
    stopAllActions();
    setVisible(false);
    inShowAnimation = false;
    setOpacity(0);
    stateListeners.clear();
    if (touchBlockLayer) touchBlockLayer->setVisible(false);
}

void BasePopup::show(eng::Node* parent, int zOrder, bool cleanup) {
    if (!parent) return;
    // When the popup already sits on this parent, it is not added again and zOrder has no effect.
    if (parent != getParent()) {
        // Held across the move: the old parent may hold the last reference.
        eng::RefPtr<BasePopup> keep(this);
        if (getParent()) removeFromParentAndCleanup(cleanup);
        parent->addChild(this, zOrder);
    }
    show();
}

void BasePopup::show() {
    // A popup that is still closing counts as visible, so a show during the hide animation is
    // ignored.
    if (inShowAnimation || isVisible()) return;
    inShowAnimation = true;
    if (!darkLayer) {
        darkLayer = coveringLayer(eng::Color4B(0, 0, 0, 150), darkListener_, [this] {
            // The layer stays a child after the popup hides, so its listener must decline touches
            // then, or it would go on swallowing them for the screen below.
            if (!isVisible()) return false;
            callback4Click2DarkLayer();
            return true;
        });
        addChild(darkLayer, kDarkLayerZ);
        setCascadeOpacityEnabled(true);
        setOpacity(0);
        // Applies to the first show alone. Later ones grow from the scale the hide animation left,
        // 0.4 by default, since reset doesn't touch it.
        setScale(getMinRatioPopup());
    }
    relisten();
    setVisible(true);
    eng::ActionList actions = animationShowPopup();
    playSoundOpenPopup();
    runWithEndStep(
        this, actions, [this] { onShown(); }, eng::Action::INVALID_TAG);
}

void BasePopup::showWithQueue(eng::Node* parent, bool keepAcrossScenes) {
    PopupManager::getInstance()->pushBackShowPopup(this, parent, keepAcrossScenes);
}

void BasePopup::hide() {
    // The tag check stops a second tap on the close button from starting another hide sequence and
    // ending the popup twice.
    if (!isVisible() || getActionByTag(kHideSequenceTag)) return;
    if (!touchBlockLayer) {
        touchBlockLayer = coveringLayer(eng::Color4B(0, 0, 0, 0), blockListener_,
                                        [this] { return touchBlockLayer && touchBlockLayer->isVisible(); });
        touchBlockLayer->setVisible(false);
        addChild(touchBlockLayer, kTouchBlockZ);
    }
    relisten();
    eng::ActionList actions = animationHidePopup();
    // Nothing reaches the popup's buttons or the screen below while it closes.
    touchBlockLayer->setVisible(true);
    playSoundClosePopup();
    runWithEndStep(
        this, actions, [this] { onHidden(); }, kHideSequenceTag);
}

void BasePopup::relisten() {
    auto* dispatcher = eng::Director::getInstance()->getEventDispatcher();
    if (darkListener_ && !darkListener_->isRegistered())
        dispatcher->addEventListenerWithSceneGraphPriority(darkListener_.get(), darkLayer.get());
    if (blockListener_ && !blockListener_->isRegistered())
        dispatcher->addEventListenerWithSceneGraphPriority(blockListener_.get(), touchBlockLayer.get());
}

void BasePopup::addPopupEventListener(StateListener listener) {
    if (listener) stateListeners.push_back(std::move(listener));
}

void BasePopup::notify(PopupStateType state) {
    // A listener may add listeners or reset the popup while it is told.
    std::vector<StateListener> listeners = stateListeners;
    // Listeners added during this loop miss the current state. One added while the hidden state is
    // being told is never told at all, because reset clears the list straight afterwards.
    for (auto& listener : listeners) listener(this, state);
}

void BasePopup::onShown() {
    inShowAnimation = false;
    notify(POPUP_SHOWN);
}

void BasePopup::onHidden() {
    // The queue may release the last reference to this popup.
    eng::RefPtr<BasePopup> keep(this);
    // Must come before reset, which empties the listener list.
    notify(POPUP_HIDDEN);
    if (touchBlockLayer) touchBlockLayer->setVisible(false);
    reset();
    // Comes last so that the queue gets a popup already invisible, with its actions stopped and
    // ready to be shown again.
    PopupManager::getInstance()->popFrontShowPopup(this, false);
}
