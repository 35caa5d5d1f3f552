// Widget base: states, hit testing, the touch listener and propagation.
#include "engine/ui/widget.h"

#include <algorithm>

#include "engine/core/director.h"
#include "engine/core/touch.h"
#include "engine/ui/ui_clip.h"

namespace eng::ui {

RefPtr<Widget> Widget::create() {
    return makeRef<Widget>();
}

Widget::Widget() {
    anchor_ = Vec2(0.5f, 0.5f);
}

Widget::~Widget() {
    for (auto& c : protectedChildren_) {
        if (running_) c->onExit();
        c->cleanup();
    }
}

bool Widget::init() {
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
    if (highlighted_ == highlighted) return;
    highlighted_ = highlighted;
    refreshLook();
}

void Widget::refreshLook() {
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
    if (touchEnabled_ == enabled) return;
    touchEnabled_ = enabled;
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    if (enabled) {
        if (!touchListener_) {
            touchListener_ = EventListenerTouchOneByOne::create();
            touchListener_->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
            touchListener_->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
            touchListener_->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
            touchListener_->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
        }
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
    Vec2 p = convertToNodeSpace(worldPoint);
    return Rect(0, 0, contentSize_.width, contentSize_.height).containsPoint(p);
}

bool Widget::isClippingParentContainsPoint(const Vec2& worldPoint) const {
    for (Node* n = parent_; n; n = n->getParent()) {
        auto* w = dynamic_cast<Widget*>(n);
        if (w && w->isClippingEnabled() && !w->hitTest(worldPoint)) return false;
    }
    return true;
}

bool Widget::isAncestorsEnabled() const {
    for (Node* n = parent_; n; n = n->getParent()) {
        auto* w = dynamic_cast<Widget*>(n);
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
    return dynamic_cast<Widget*>(parent_);
}

bool Widget::onTouchBegan(Touch* touch, Event*) {
    hitted_ = false;
    pressCancelled_ = false;
    touchBeganPosition_ = touch->getLocation();
    if (!canTakeTouchAt(touchBeganPosition_)) return false;
    hitted_ = true;
    RefPtr<Widget> keep(this);
    setHighlighted(true);
    if (propagateTouchEvents_) propagateTouchEvent(TouchEventType::BEGAN, this, touch);
    pushDownEvent();
    return true;
}

void Widget::onTouchMoved(Touch* touch, Event*) {
    RefPtr<Widget> keep(this);
    touchMovePosition_ = touch->getLocation();
    if (!pressCancelled_) setHighlighted(hitTest(touchMovePosition_));
    if (propagateTouchEvents_) propagateTouchEvent(TouchEventType::MOVED, this, touch);
    moveEvent();
}

void Widget::onTouchEnded(Touch* touch, Event*) {
    RefPtr<Widget> keep(this);
    touchEndPosition_ = touch->getLocation();
    if (propagateTouchEvents_) propagateTouchEvent(TouchEventType::ENDED, this, touch);
    // A click needs the finger to lift on the widget, even without a move
    // event in between.
    bool click = highlighted_ && !pressCancelled_ && hitTest(touchEndPosition_);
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
    if (propagateTouchEvents_) propagateTouchEvent(type, sender, touch);
}

void Widget::propagateTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
    if (Widget* p = getWidgetParent()) p->interceptTouchEvent(type, sender, touch);
}

void Widget::cancelPress() {
    if (pressCancelled_) return;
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

// ---- renderers ----

void Widget::addProtectedChild(Node* child, int localZOrder) {
    if (!child || child->getParent()) return;
    for (auto& c : protectedChildren_)
        if (c.get() == child) return;
    child->setLocalZOrder(localZOrder);
    protectedChildren_.emplace_back(child);
    protectedReorderDirty_ = true;
    child->updateDisplayedOpacity(displayedOpacity_);
    child->updateDisplayedColor(displayedColor_);
    if (running_) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
    eng::detail::markDrawDirty();
}

void Widget::removeProtectedChild(Node* child) {
    auto it = std::find_if(protectedChildren_.begin(), protectedChildren_.end(),
                           [&](const RefPtr<Node>& c) { return c.get() == child; });
    if (it == protectedChildren_.end()) return;
    RefPtr<Node> keep = *it;
    protectedChildren_.erase(it);
    if (running_) keep->onExit();
    keep->cleanup();
    eng::detail::markDrawDirty();
}

void Widget::removeAllProtectedChildren() {
    while (!protectedChildren_.empty()) removeProtectedChild(protectedChildren_.back().get());
}

void Widget::visitClippedToContent(Renderer* renderer, const AffineTransform& parentTransform,
                                   uint32_t parentFlags) {
    Rect world = (parentTransform * getNodeToParentTransform())
                     .applyRect(Rect(0, 0, contentSize_.width, contentSize_.height));
    detail::pushClip(renderer, world);
    Widget::visit(renderer, parentTransform, parentFlags);
    detail::popClip(renderer);
}

void Widget::visitProtected(Renderer* renderer, uint32_t flags, bool negativeZ) {
    for (auto& c : protectedChildren_) {
        if ((c->getLocalZOrder() < 0) == negativeZ) c->visit(renderer, modelView_, flags);
    }
}

void Widget::visit(Renderer* renderer, const AffineTransform& parentTransform, uint32_t parentFlags) {
    if (!visible_) return;
    uint32_t flags = parentFlags;
    if (modelViewDirty_ || transformDirty_ || (parentFlags & VISIT_TRANSFORM_DIRTY)) {
        modelView_ = parentTransform * getNodeToParentTransform();
        modelViewDirty_ = false;
        flags |= VISIT_TRANSFORM_DIRTY;
    }
    if (protectedReorderDirty_) {
        std::stable_sort(protectedChildren_.begin(), protectedChildren_.end(),
                         [](const RefPtr<Node>& a, const RefPtr<Node>& b) {
                             return a->getLocalZOrder() < b->getLocalZOrder();
                         });
        protectedReorderDirty_ = false;
    }
    sortAllChildren();
    // Own renderers below z 0 (the widget's pictures) first, then the user
    // children below z 0, the widget itself, the other user children, and
    // last the renderers at z 0 and above (overlays such as an indicator).
    visitProtected(renderer, flags, true);
    size_t i = 0, n = children_.size();
    for (; i < n && children_[i]->getLocalZOrder() < 0; ++i) children_[i]->visit(renderer, modelView_, flags);
    draw(renderer, modelView_, flags);
    for (; i < n; ++i) children_[i]->visit(renderer, modelView_, flags);
    visitProtected(renderer, flags, false);
}

void Widget::onEnter() {
    // A removal with cleanup drops the listener; entering again brings it back.
    if (touchEnabled_ && touchListener_ && !touchListener_->isRegistered())
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touchListener_,
                                                                                              this);
    Node::onEnter();
    for (auto& c : protectedChildren_)
        if (!c->isRunning()) c->onEnter();
}

void Widget::onExit() {
    Node::onExit();
    for (auto& c : protectedChildren_)
        if (c->isRunning()) c->onExit();
    highlighted_ = false;
}

void Widget::cleanup() {
    Node::cleanup();
    for (auto& c : protectedChildren_) c->cleanup();
}

void Widget::updateDisplayedOpacity(uint8_t parentOpacity) {
    Node::updateDisplayedOpacity(parentOpacity);
    // The widget's own look always follows its opacity.
    for (auto& c : protectedChildren_) c->updateDisplayedOpacity(displayedOpacity_);
}

void Widget::updateDisplayedColor(const Color3B& parentColor) {
    Node::updateDisplayedColor(parentColor);
    for (auto& c : protectedChildren_) c->updateDisplayedColor(displayedColor_);
}

}  // namespace eng::ui
