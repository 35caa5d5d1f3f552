// ScrollView: a clipping view onto an inner container that may be larger than
// the view. The finger drags the container (vertically, horizontally or
// both); released, it glides on with inertia and, with bounce on, springs
// back when dragged past an edge. The glide starts at the finger's speed over
// its last 0.1 s and loses 96 % of it per second; past an edge the content
// follows the finger half way and springs back in 0.3 s. Touches claimed by
// child widgets reach the
// view through propagation; once the finger has moved past a small threshold
// the view takes over and cancels the child's press, so a swipe never clicks.
// User children live in the inner container: addChild, removeChild and the
// child lookups of this class work on it.
#pragma once

#include <deque>

#include "engine/ui/layout.h"

namespace eng::ui {

class ScrollView : public Layout {
public:
    enum class Direction { NONE, VERTICAL, HORIZONTAL, BOTH };
    enum class EventType {
        SCROLL_TO_TOP,
        SCROLL_TO_BOTTOM,
        SCROLL_TO_LEFT,
        SCROLL_TO_RIGHT,
        SCROLLING,
        SCROLLING_BEGAN,
        SCROLLING_ENDED,
        AUTOSCROLL_ENDED,
    };
    using EventCallback = std::function<void(Ref* sender, EventType type)>;

    // Distance (design points) the finger travels before the view scrolls.
    static constexpr float kScrollThreshold = 10.0f;

    static RefPtr<ScrollView> create();
    ScrollView();
    bool init() override;
    const char* getTypeName() const override { return "ScrollView"; }

    virtual void setDirection(Direction direction);
    Direction getDirection() const { return direction_; }
    Layout* getInnerContainer() const { return inner_.get(); }
    // Never smaller than the view; the top edge stays where it was (a new
    // view shows the top of its content).
    virtual void setInnerContainerSize(const Size& size);
    const Size& getInnerContainerSize() const;
    void setInnerContainerPosition(const Vec2& position);
    const Vec2& getInnerContainerPosition() const;
    void setContentSize(const Size& size) override;

    void setBounceEnabled(bool enabled) { bounce_ = enabled; }
    bool isBounceEnabled() const { return bounce_; }
    void setInertiaScrollEnabled(bool enabled) { inertia_ = enabled; }
    bool isInertiaScrollEnabled() const { return inertia_; }
    // The view draws no scroll bar; the flag is kept for callers that set it.
    void setScrollBarEnabled(bool enabled) { scrollBar_ = enabled; }
    bool isScrollBarEnabled() const { return scrollBar_; }

    void jumpToTop();
    void jumpToBottom();
    void jumpToLeft();
    void jumpToRight();
    // 0 is the top (left), 100 the bottom (right).
    void jumpToPercentVertical(float percent);
    void jumpToPercentHorizontal(float percent);
    void scrollToTop(float seconds, bool attenuated = true);
    void scrollToBottom(float seconds, bool attenuated = true);
    void scrollToPercentVertical(float percent, float seconds, bool attenuated = true);
    void scrollToPercentHorizontal(float percent, float seconds, bool attenuated = true);
    // Moves the container to a position (clamped to its range) over time.
    void scrollToPosition(const Vec2& position, float seconds, bool attenuated = true);
    void stopAutoScroll();
    bool isDragging() const { return dragging_; }
    bool isAutoScrolling() const { return autoScrolling_ || gliding_; }

    void addEventListener(EventCallback callback) { eventCallback_ = std::move(callback); }

    // ---- children go to the inner container ----
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    // These hide the node versions: they look into the inner container.
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    const std::vector<Node*>& getChildren() const;
    size_t getChildrenCount() const;

    void setCascadeOpacityEnabled(bool enabled) override;
    void setCascadeColorEnabled(bool enabled) override;

    // ---- touches ----
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) override;

    void update(float dt) override;

protected:
    virtual void handlePressLogic(Touch* touch);
    virtual void handleMoveLogic(Touch* touch);
    virtual void handleReleaseLogic(Touch* touch);
    // Lowest and highest container positions.
    Vec2 minPosition() const;
    Vec2 maxPosition() const;
    Vec2 clampPosition(const Vec2& p) const;
    bool isOutOfBounds() const;
    // Keeps only the components the direction allows.
    Vec2 filterByDirection(const Vec2& v) const;
    // Moves the container and reports it.
    void moveInnerContainer(const Vec2& newPosition);
    // The finger's speed over the last moves, design points per second.
    Vec2 releaseVelocity() const;
    void dispatchEvent(EventType type);

    RefPtr<Layout> inner_;
    Direction direction_ = Direction::VERTICAL;
    bool bounce_ = false;
    bool inertia_ = true;
    bool scrollBar_ = true;

    // The current drag.
    bool pressed_ = false;
    bool dragging_ = false;
    bool touchScrolled_ = false;  // this touch has scrolled at least once
    Vec2 pressPosition_, lastTouchPosition_;
    struct MoveSample {
        Vec2 delta;
        double time;
    };
    std::deque<MoveSample> samples_;

    // Motion after the finger let go.
    bool gliding_ = false;
    Vec2 glideVelocity_;
    bool autoScrolling_ = false;
    bool autoAttenuated_ = true;
    Vec2 autoStart_, autoTarget_;
    float autoElapsed_ = 0, autoDuration_ = 0;

    EventCallback eventCallback_;
};

}  // namespace eng::ui
