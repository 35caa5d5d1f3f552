// ScrollView: dragging, inertia, bounce and programmatic scrolling.
#include "engine/ui/scroll_view.h"

#include <cmath>

#include "engine/core/director.h"
#include "engine/core/touch.h"

namespace eng::ui {

namespace {
// Glide speed decays by this factor per second.
constexpr float kGlideDecay = 0.04f;
// Past an edge the glide stops much faster.
constexpr float kGlideDecayOutside = 1e-6f;
constexpr float kGlideStopSpeed = 15.0f;
constexpr float kBounceBackSeconds = 0.3f;
// Dragging past an edge moves the container at this fraction of the finger.
constexpr float kOutsideDragFactor = 0.5f;
// Moves older than this do not count for the release speed.
constexpr double kVelocityWindow = 0.1;

// Cubic curve for attenuated scrolls, fast at first and slow at the end: half of the time (t =
// 0.5) already covers 0.875 of the way.
float easeOut(float t) {
    return 1.0f - (1.0f - t) * (1.0f - t) * (1.0f - t);
}
}  // namespace

RefPtr<ScrollView> ScrollView::create() {
    return makeRef<ScrollView>();
}

ScrollView::ScrollView() = default;

bool ScrollView::init() {
    if (!Layout::init()) return false;
    inner_ = Layout::create();
    if (!inner_) return false;
    // The base version is named on purpose. This class's own addChild forwards to inner_, which
    // would add the container to itself.
    Layout::addChild(inner_.get(), 1);
    inner_->setContentSize(contentSize_);
    setClippingEnabled(true);
    setTouchEnabled(true);
    // The per-frame update drives timed scrolls, glides and the spring back, so none of them would
    // move without it.
    scheduleUpdate();
    return true;
}

void ScrollView::setDirection(Direction direction) {
    direction_ = direction;
}

void ScrollView::setContentSize(const Size& size) {
    Layout::setContentSize(size);
    // Passing the container's own size through the setter again widens it to the new view where
    // needed and clamps its position to the new range. Before init there is no container yet.
    if (inner_) setInnerContainerSize(inner_->getContentSize());
}

void ScrollView::setInnerContainerSize(const Size& size) {
    if (!inner_) return;
    Size old = inner_->getContentSize();
    Vec2 pos = inner_->getPosition();
    // Distance from the container's top edge to the view's top. With a view 100 high and a
    // container of 300 at y = -200 it is 0; growing the container to 500 then puts it at y = -400,
    // with the top still in place.
    float topGap = contentSize_.height - (pos.y + old.height);
    Size s(std::max(size.width, contentSize_.width), std::max(size.height, contentSize_.height));
    inner_->setContentSize(s);
    // Keep the top edge (and the left edge) where the viewer left them.
    moveInnerContainer(clampPosition(Vec2(pos.x, contentSize_.height - s.height - topGap)));
}

const Size& ScrollView::getInnerContainerSize() const {
    return inner_->getContentSize();
}

void ScrollView::setInnerContainerPosition(const Vec2& position) {
    moveInnerContainer(position);
}

const Vec2& ScrollView::getInnerContainerPosition() const {
    return inner_->getPosition();
}

// Positions run from this negative limit up to 0. A view 100 high over a container of 300 gives
// -200 to 0 in y, where -200 shows the top and 0 the bottom; in x, 0 shows the left edge.
Vec2 ScrollView::minPosition() const {
    const Size& s = inner_->getContentSize();
    return Vec2(std::min(0.0f, contentSize_.width - s.width), std::min(0.0f, contentSize_.height - s.height));
}

Vec2 ScrollView::maxPosition() const {
    return Vec2(0, 0);
}

Vec2 ScrollView::clampPosition(const Vec2& p) const {
    Vec2 lo = minPosition(), hi = maxPosition();
    return Vec2(std::clamp(p.x, lo.x, hi.x), std::clamp(p.y, lo.y, hi.y));
}

bool ScrollView::isOutOfBounds() const {
    Vec2 p = inner_->getPosition();
    return !clampPosition(p).fuzzyEquals(p, 0.01f);
}

Vec2 ScrollView::filterByDirection(const Vec2& v) const {
    switch (direction_) {
        case Direction::VERTICAL:
            return Vec2(0, v.y);
        case Direction::HORIZONTAL:
            return Vec2(v.x, 0);
        case Direction::BOTH:
            return v;
        case Direction::NONE:
            break;
    }
    return Vec2();
}

// Every change of position made by dragging, gliding or scrolling passes through here. The edge
// events compare old and new position, so they fire on arriving at an edge and not again while the
// container stays at or beyond it.
void ScrollView::moveInnerContainer(const Vec2& newPosition) {
    Vec2 old = inner_->getPosition();
    if (old == newPosition) return;
    inner_->setPosition(newPosition);
    dispatchEvent(EventType::SCROLLING);
    Vec2 lo = minPosition(), hi = maxPosition();
    if (newPosition.y <= lo.y && old.y > lo.y) dispatchEvent(EventType::SCROLL_TO_TOP);
    if (newPosition.y >= hi.y && old.y < hi.y) dispatchEvent(EventType::SCROLL_TO_BOTTOM);
    if (newPosition.x >= hi.x && old.x < hi.x) dispatchEvent(EventType::SCROLL_TO_LEFT);
    if (newPosition.x <= lo.x && old.x > lo.x) dispatchEvent(EventType::SCROLL_TO_RIGHT);
}

void ScrollView::dispatchEvent(EventType type) {
    if (!eventCallback_) return;
    // The call runs on a copy, so a listener may replace the callback from inside it without
    // destroying the function that is executing.
    auto cb = eventCallback_;
    cb(this, type);
}

// ---- programmatic scrolling ----

void ScrollView::jumpToTop() {
    stopAutoScroll();
    moveInnerContainer(Vec2(inner_->getPositionX(), minPosition().y));
}

void ScrollView::jumpToBottom() {
    stopAutoScroll();
    moveInnerContainer(Vec2(inner_->getPositionX(), maxPosition().y));
}

void ScrollView::jumpToLeft() {
    stopAutoScroll();
    moveInnerContainer(Vec2(maxPosition().x, inner_->getPositionY()));
}

void ScrollView::jumpToRight() {
    stopAutoScroll();
    moveInnerContainer(Vec2(minPosition().x, inner_->getPositionY()));
}

void ScrollView::jumpToPercentVertical(float percent) {
    stopAutoScroll();
    float lo = minPosition().y;
    // Counts from the top, which is the lowest position: with lo = -200, 25 percent gives -200 +
    // 50 = -150.
    moveInnerContainer(Vec2(inner_->getPositionX(), lo - lo * std::clamp(percent, 0.f, 100.f) / 100.0f));
}

void ScrollView::jumpToPercentHorizontal(float percent) {
    stopAutoScroll();
    float lo = minPosition().x;
    // Horizontally 0 percent is position 0, so the share of lo is used directly: with lo = -200,
    // 25 percent gives -50.
    moveInnerContainer(Vec2(lo * std::clamp(percent, 0.f, 100.f) / 100.0f, inner_->getPositionY()));
}

void ScrollView::scrollToTop(float seconds, bool attenuated) {
    scrollToPosition(Vec2(inner_->getPositionX(), minPosition().y), seconds, attenuated);
}

void ScrollView::scrollToBottom(float seconds, bool attenuated) {
    scrollToPosition(Vec2(inner_->getPositionX(), maxPosition().y), seconds, attenuated);
}

void ScrollView::scrollToPercentVertical(float percent, float seconds, bool attenuated) {
    float lo = minPosition().y;
    scrollToPosition(Vec2(inner_->getPositionX(), lo - lo * std::clamp(percent, 0.f, 100.f) / 100.0f),
                     seconds, attenuated);
}

void ScrollView::scrollToPercentHorizontal(float percent, float seconds, bool attenuated) {
    float lo = minPosition().x;
    scrollToPosition(Vec2(lo * std::clamp(percent, 0.f, 100.f) / 100.0f, inner_->getPositionY()), seconds,
                     attenuated);
}

void ScrollView::scrollToPosition(const Vec2& position, float seconds, bool attenuated) {
    // Ends a glide, since both motions would otherwise be marked as active. A timed scroll already
    // running is replaced below without an AUTOSCROLL_ENDED of its own.
    gliding_ = false;
    Vec2 target = clampPosition(position);
    // An immediate move reports scrolling and edge events, but no AUTOSCROLL_ENDED.
    if (seconds <= 0) {
        autoScrolling_ = false;
        moveInnerContainer(target);
        return;
    }
    autoScrolling_ = true;
    autoAttenuated_ = attenuated;
    autoStart_ = inner_->getPosition();
    autoTarget_ = target;
    autoElapsed_ = 0;
    autoDuration_ = seconds;
}

// Leaves the container where it is, possibly past an edge, and sends no event.
void ScrollView::stopAutoScroll() {
    autoScrolling_ = false;
    gliding_ = false;
}

void ScrollView::update(float dt) {
    Layout::update(dt);
    if (dragging_ || !inner_) return;
    if (autoScrolling_) {
        autoElapsed_ += dt;
        // Capped at 1, so a long last frame lands exactly on the target instead of overshooting.
        float t = autoDuration_ > 0 ? std::min(1.0f, autoElapsed_ / autoDuration_) : 1.0f;
        float k = autoAttenuated_ ? easeOut(t) : t;
        moveInnerContainer(autoStart_ + (autoTarget_ - autoStart_) * k);
        if (t >= 1.0f) {
            // Cleared before the event goes out, so that a listener can start the next scroll from
            // its callback and have it survive.
            autoScrolling_ = false;
            dispatchEvent(EventType::AUTOSCROLL_ENDED);
        }
        return;
    }
    if (gliding_) {
        Vec2 next = inner_->getPosition() + glideVelocity_ * dt;
        bool outside = !clampPosition(next).fuzzyEquals(next, 0.01f);
        // Without bounce the container is pinned to the edge. The zero speed then meets the stop
        // test below, so the glide ends in this same frame.
        if (outside && !bounce_) {
            next = clampPosition(next);
            glideVelocity_ = Vec2();
        }
        moveInnerContainer(next);
        // Raising the factor to dt makes the loss of speed independent of the frame rate: inside
        // the range, 1000 points per second become 200 after 0.5 s, however many frames that took.
        glideVelocity_ *= std::pow(outside ? kGlideDecayOutside : kGlideDecay, dt);
        if (glideVelocity_.length() < kGlideStopSpeed) {
            gliding_ = false;
            // A glide that dies past an edge turns into a timed scroll back, and AUTOSCROLL_ENDED
            // then comes when that scroll finishes.
            if (isOutOfBounds())
                scrollToPosition(clampPosition(inner_->getPosition()), kBounceBackSeconds, true);
            else
                dispatchEvent(EventType::AUTOSCROLL_ENDED);
        }
    }
}

// ---- children ----

void ScrollView::addChild(Node* child) {
    inner_->addChild(child);
}
void ScrollView::addChild(Node* child, int z) {
    inner_->addChild(child, z);
}
void ScrollView::addChild(Node* child, int z, int tag) {
    inner_->addChild(child, z, tag);
}
void ScrollView::addChild(Node* child, int z, const std::string& name) {
    inner_->addChild(child, z, name);
}

void ScrollView::removeChild(Node* child, bool cleanup) {
    if (!child) return;
    // The parent decides who removes the child: the container for its own children, the base class
    // for others. A request to remove the container itself is ignored, as nearly every method here
    // depends on it.
    if (child->getParent() == inner_.get())
        inner_->removeChild(child, cleanup);
    else if (child != inner_.get())
        Layout::removeChild(child, cleanup);
}

void ScrollView::removeAllChildrenWithCleanup(bool cleanup) {
    inner_->removeAllChildrenWithCleanup(cleanup);
}

Node* ScrollView::getChildByTag(int tag) const {
    return inner_->getChildByTag(tag);
}
Node* ScrollView::getChildByName(const std::string& name) const {
    return inner_->getChildByName(name);
}
const std::vector<Node*>& ScrollView::getChildren() const {
    return inner_->getChildren();
}
size_t ScrollView::getChildrenCount() const {
    return inner_->getChildrenCount();
}

void ScrollView::setCascadeOpacityEnabled(bool enabled) {
    Layout::setCascadeOpacityEnabled(enabled);
    // The container stands between the view and the user's children, so it needs the same flag for
    // the view's opacity to reach them.
    if (inner_) inner_->setCascadeOpacityEnabled(enabled);
}

void ScrollView::setCascadeColorEnabled(bool enabled) {
    Layout::setCascadeColorEnabled(enabled);
    if (inner_) inner_->setCascadeColorEnabled(enabled);
}

// ---- touches ----

bool ScrollView::onTouchBegan(Touch* touch, Event* event) {
    bool taken = Layout::onTouchBegan(touch, event);
    if (taken) handlePressLogic(touch);
    return taken;
}

void ScrollView::onTouchMoved(Touch* touch, Event* event) {
    // Listeners called from here may drop the last outside reference to the view. This one keeps
    // it alive until the handler returns.
    RefPtr<Widget> keep(this);
    Layout::onTouchMoved(touch, event);
    handleMoveLogic(touch);
}

void ScrollView::onTouchEnded(Touch* touch, Event* event) {
    RefPtr<Widget> keep(this);
    Layout::onTouchEnded(touch, event);
    handleReleaseLogic(touch);
}

void ScrollView::onTouchCancelled(Touch* touch, Event* event) {
    RefPtr<Widget> keep(this);
    Layout::onTouchCancelled(touch, event);
    handleReleaseLogic(touch);
}

// Touches claimed by child widgets arrive here and run through the same press, move and release
// steps as the view's own. With touch disabled the event goes to the base class instead.
void ScrollView::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
    if (!touchEnabled_) {
        Layout::interceptTouchEvent(type, sender, touch);
        return;
    }
    switch (type) {
        case TouchEventType::BEGAN:
            handlePressLogic(touch);
            break;
        case TouchEventType::MOVED:
            handleMoveLogic(touch);
            // The finger is scrolling: the child's press is over.
            if (dragging_ && sender != this && !sender->isPressCancelled()) sender->cancelPress();
            break;
        case TouchEventType::ENDED:
        case TouchEventType::CANCELED:
            handleReleaseLogic(touch);
            break;
    }
}

void ScrollView::handlePressLogic(Touch* touch) {
    // Putting a finger down catches content that is still moving.
    stopAutoScroll();
    pressed_ = true;
    dragging_ = false;
    touchScrolled_ = false;
    pressPosition_ = lastTouchPosition_ = touch->getLocation();
    samples_.clear();
}

void ScrollView::handleMoveLogic(Touch* touch) {
    if (!pressed_ || direction_ == Direction::NONE) return;
    Vec2 location = touch->getLocation();
    Vec2 delta = filterByDirection(location - lastTouchPosition_);
    // Updated even below the threshold, so the content doesn't jump when the drag begins. After
    // two moves of 6 points the second one passes 10 in total, and the container moves by 6, not
    // 12.
    lastTouchPosition_ = location;
    if (!dragging_) {
        // Measured along the allowed direction from the press point, so a sideways swipe never
        // starts a drag in a vertical view.
        if (filterByDirection(location - pressPosition_).length() <= kScrollThreshold) return;
        dragging_ = true;
        touchScrolled_ = true;
        dispatchEvent(EventType::SCROLLING_BEGAN);
    }
    Vec2 pos = inner_->getPosition();
    Vec2 next = pos + delta;
    if (bounce_) {
        // Past an edge the content follows the finger only half way.
        Vec2 clamped = clampPosition(next);
        // Halves just the part beyond the edge: from y = -4, a move of 10 would reach 6, and with
        // the limit at 0 it ends at 3.
        next = clamped + (next - clamped) * kOutsideDragFactor;
        // Already outside, the whole move is halved instead. Using the line above would halve the
        // existing overshoot again on every move and pull the content back under the finger.
        if (!clampPosition(pos).fuzzyEquals(pos, 0.01f)) next = pos + delta * kOutsideDragFactor;
    } else {
        next = clampPosition(next);
    }
    double now = Director::getInstance()->getTotalTime();
    // Records the finger's travel, not the container's, so the halving past an edge doesn't slow
    // the release speed.
    samples_.push_back({delta, now});
    while (!samples_.empty() && now - samples_.front().time > kVelocityWindow) samples_.pop_front();
    moveInnerContainer(next);
}

Vec2 ScrollView::releaseVelocity() const {
    if (samples_.empty()) return Vec2();
    double now = Director::getInstance()->getTotalTime();
    Vec2 sum;
    double first = now;
    for (const auto& s : samples_) {
        // Ages are checked again at release, because old samples are otherwise dropped only on a
        // move. A finger that rests longer than the window before lifting yields zero speed and no
        // glide.
        if (now - s.time > kVelocityWindow) continue;
        sum += s.delta;
        first = std::min(first, s.time);
    }
    // Moves within one frame count as one frame's travel.
    double span = std::max(now - first, Director::getInstance()->getAnimationInterval());
    return sum / static_cast<float>(span);
}

void ScrollView::handleReleaseLogic(Touch*) {
    // A release without a matching press does nothing, so a repeated one can't send a second
    // SCROLLING_ENDED.
    if (!pressed_) return;
    pressed_ = false;
    bool wasDragging = dragging_;
    dragging_ = false;
    if (wasDragging) dispatchEvent(EventType::SCROLLING_ENDED);
    // Comes before inertia, so a release past an edge springs back rather than glides. It also
    // applies without a drag, as when a tap has stopped a spring back half way.
    if (isOutOfBounds()) {
        scrollToPosition(clampPosition(inner_->getPosition()), kBounceBackSeconds, true);
        return;
    }
    if (wasDragging && inertia_) {
        Vec2 v = filterByDirection(releaseVelocity());
        // Starting takes more than 60 points per second, four times the speed at which a glide
        // stops, so a slow release leaves the content where it is.
        if (v.length() > kGlideStopSpeed * 4) {
            gliding_ = true;
            glideVelocity_ = v;
        }
    }
    samples_.clear();
}

}  // namespace eng::ui
