// Widget base: states, hit testing, the touch listener and propagation.
#include "engine/ui/widget.h"

#include "engine/core/director.h"
#include "engine/core/touch.h"
#include "engine/ui/ui_clip.h"

namespace eng::ui {

// Turns raw touches into pressed looks, callbacks and reports to the parent widget.
// setTouchEnabled registers one listener whose lambdas call the virtual touch handlers.
// onTouchBegan claims a touch after canTakeTouchAt agrees, and onTouchEnded then picks between
// releaseUpEvent, the click, and cancelUpEvent. The flags highlighted_ and pressCancelled_ carry
// the press between these calls, and a parent can end it early through cancelPress. State changes
// go through refreshLook, which picks the style and runs the matching look hook.
RefPtr<Widget> Widget::create() {
    return makeRef<Widget>();
}

Widget::Widget() {
    anchor_ = Vec2(0.5f, 0.5f);
}

Widget::~Widget() = default;

bool Widget::init() {
    // Runs the first look hook here because a virtual call in the constructor would not reach a
    // derived override. A derived init that calls this first, as TextField does, gets the hook
    // before its own parts exist.
    refreshLook();
    return true;
}

// ---- states ----

void Widget::setEnabled(bool enabled) {
    enabled_ = enabled;
    refreshLook();
}

void Widget::setBright(bool bright) {
    bright_ = bright;
    refreshLook();
}

void Widget::setHighlighted(bool highlighted) {
    // Touch moves set this over and over, so an unchanged value must not run the look hook again.
    if (highlighted_ == highlighted) return;
    highlighted_ = highlighted;
    refreshLook();
}

void Widget::refreshLook() {
    // highlighted_ keeps its value while the disabled look shows, so a widget enabled again
    // returns to the look that flag asks for.
    if (!enabled_ || !bright_)
        setBrightStyle(BrightStyle::NONE);
    else
        setBrightStyle(highlighted_ ? BrightStyle::HIGHLIGHT : BrightStyle::NORMAL);
}

void Widget::setBrightStyle(BrightStyle style) {
    // Re-entering the same style runs the hook again on purpose: a changed
    // picture must take the current look.
    brightStyle_ = style;
    switch (style) {
        case BrightStyle::NORMAL:
            onPressStateChangedToNormal();
            break;
        case BrightStyle::HIGHLIGHT:
            onPressStateChangedToPressed();
            break;
        case BrightStyle::NONE:
            onPressStateChangedToDisabled();
            break;
    }
}

// ---- touches ----

void Widget::setTouchEnabled(bool enabled) {
    // An unchanged value returns here, so the listener is not registered twice.
    if (touchEnabled_ == enabled) return;
    touchEnabled_ = enabled;
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    if (enabled) {
        // Built once and kept for later use. The lambdas go through the virtual handlers, so
        // overrides such as TextField::onTouchBegan get the touches.
        if (!touchListener_) {
            touchListener_ = EventListenerTouchOneByOne::create();
            touchListener_->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
            touchListener_->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
            touchListener_->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
            touchListener_->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
        }
        // setSwallowTouches may have been called before the listener existed, so the stored flag
        // is applied on each enabling.
        touchListener_->setSwallowTouches(swallowTouches_);
        dispatcher->addEventListenerWithSceneGraphPriority(touchListener_, this);
    } else if (touchListener_) {
        dispatcher->removeEventListener(touchListener_);
    }
}

void Widget::setSwallowTouches(bool swallow) {
    swallowTouches_ = swallow;
    if (touchListener_) touchListener_->setSwallowTouches(swallow);
}

bool Widget::hitTest(const Vec2& worldPoint) const {
    // Compared in the widget's own space, so a rotated or scaled widget is hit on its real shape
    // and not on its bounding box.
    Vec2 p = convertToNodeSpace(worldPoint);
    return Rect(0, 0, contentSize_.width, contentSize_.height).containsPoint(p);
}

bool Widget::isClippingParentContainsPoint(const Vec2& worldPoint) const {
    for (Node* n = parent_; n; n = n->getParent()) {
        auto* w = dynamic_cast<Widget*>(n);
        // A child scrolled out of a clipping parent still contains the point in its own rectangle,
        // but is not seen there and must not take the touch.
        if (w && w->isClippingEnabled() && !w->hitTest(worldPoint)) return false;
    }
    return true;
}

bool Widget::isAncestorsEnabled() const {
    for (Node* n = parent_; n; n = n->getParent()) {
        auto* w = dynamic_cast<Widget*>(n);
        // Plain nodes between widgets are stepped over and do not end the walk.
        if (w && !w->isEnabled()) return false;
    }
    return true;
}

bool Widget::isAncestorsVisible() const {
    for (Node* n = parent_; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

bool Widget::canTakeTouchAt(const Vec2& worldPoint) const {
    return visible_ && enabled_ && isAncestorsEnabled() && isAncestorsVisible() && hitTest(worldPoint) &&
           isClippingParentContainsPoint(worldPoint);
}

Widget* Widget::getWidgetParent() const {
    // Looks at the direct parent only: a plain node in between gives null, and touch propagation
    // stops there.
    return dynamic_cast<Widget*>(parent_);
}

bool Widget::onTouchBegan(Touch* touch, Event*) {
    // Reset before the hit test, so a press cancelled earlier does not spoil the next one.
    hitted_ = false;
    pressCancelled_ = false;
    touchBeganPosition_ = touch->getLocation();
    if (!canTakeTouchAt(touchBeganPosition_)) return false;
    hitted_ = true;
    // The parent's handler and the touch callback run below and may drop the last outside
    // reference. The other handlers hold one for the same reason.
    RefPtr<Widget> keep(this);
    setHighlighted(true);
    if (propagateTouchEvents_) propagateTouchEvent(TouchEventType::BEGAN, this, touch);
    pushDownEvent();
    return true;
}

void Widget::onTouchMoved(Touch* touch, Event*) {
    RefPtr<Widget> keep(this);
    touchMovePosition_ = touch->getLocation();
    // Once a press is cancelled the look stays off, even with the finger still on the widget.
    if (!pressCancelled_) setHighlighted(hitTest(touchMovePosition_));
    if (propagateTouchEvents_) propagateTouchEvent(TouchEventType::MOVED, this, touch);
    moveEvent();
}

void Widget::onTouchEnded(Touch* touch, Event*) {
    RefPtr<Widget> keep(this);
    touchEndPosition_ = touch->getLocation();
    // The parent hears of the end before the click is decided, so a cancelPress from there still
    // turns it into CANCELED.
    if (propagateTouchEvents_) propagateTouchEvent(TouchEventType::ENDED, this, touch);
    // A click needs the finger to lift on the widget, even without a move
    // event in between.
    bool click = highlighted_ && !pressCancelled_ && hitTest(touchEndPosition_);
    // Must follow the click decision, which reads highlighted_, and precedes the callbacks so that
    // they find the pressed look gone.
    setHighlighted(false);
    if (click)
        releaseUpEvent();
    else
        cancelUpEvent();
}

void Widget::onTouchCancelled(Touch* touch, Event*) {
    RefPtr<Widget> keep(this);
    touchEndPosition_ = touch->getLocation();
    if (propagateTouchEvents_) propagateTouchEvent(TouchEventType::CANCELED, this, touch);
    setHighlighted(false);
    cancelUpEvent();
}

void Widget::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
    // Passes the original sender upward; each level checks its own flag and can stop the chain.
    if (propagateTouchEvents_) propagateTouchEvent(type, sender, touch);
}

void Widget::propagateTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
    if (Widget* p = getWidgetParent()) p->interceptTouchEvent(type, sender, touch);
}

void Widget::cancelPress() {
    if (pressCancelled_) return;
    // No callback runs here. The flag makes onTouchEnded choose cancelUpEvent, so CANCELED arrives
    // when the finger lifts.
    pressCancelled_ = true;
    setHighlighted(false);
}

void Widget::pushDownEvent() {
    if (touchCallback_) touchCallback_(this, TouchEventType::BEGAN);
}

void Widget::moveEvent() {
    if (touchCallback_) touchCallback_(this, TouchEventType::MOVED);
}

void Widget::releaseUpEvent() {
    // Copies: a callback may replace the listeners or free the widget's owner.
    auto touchCb = touchCallback_;
    auto clickCb = clickCallback_;
    if (touchCb) touchCb(this, TouchEventType::ENDED);
    if (clickCb) clickCb(this);
}

void Widget::cancelUpEvent() {
    auto touchCb = touchCallback_;
    if (touchCb) touchCb(this, TouchEventType::CANCELED);
}

Rect Widget::getWorldRect() const {
    return getNodeToWorldTransform().applyRect(Rect(0, 0, contentSize_.width, contentSize_.height));
}

// ---- drawing ----

void Widget::visitClippedToContent(Renderer* renderer, const AffineTransform& parentTransform,
                                   uint32_t parentFlags) {
    // Uses the transform handed down by this visit, so the clip matches where the children are
    // drawn. A rotated widget is clipped to its axis-aligned bounds.
    Rect world = (parentTransform * getNodeToParentTransform())
                     .applyRect(Rect(0, 0, contentSize_.width, contentSize_.height));
    detail::pushClip(renderer, world);
    // Calls the Node version directly: the virtual visit would lead from TextField::visit back
    // into this method without end.
    Node::visit(renderer, parentTransform, parentFlags);
    detail::popClip(renderer);
}

void Widget::onEnter() {
    // A removal with cleanup drops the listener; entering again brings it back.
    if (touchEnabled_ && touchListener_ && !touchListener_->isRegistered())
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touchListener_,
                                                                                              this);
    Node::onEnter();
}

void Widget::onExit() {
    Node::onExit();
    // Clears a press cut short by leaving the scene, without running the look hook. A touch that
    // ends later then finds highlighted_ false and makes no click.
    highlighted_ = false;
}

}  // namespace eng::ui
