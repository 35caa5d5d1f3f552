// The base of every UI widget: enabled / bright / highlighted states, its own
// one-by-one touch listener with hit testing, and touch propagation to the
// parent widget (so a scrolling parent sees the touches its children claim and
// can cancel a child's press once the finger starts to scroll).
// A taken touch is swallowed by default. The pressed look follows the finger;
// the click callback runs only when the touch ends on the widget, otherwise
// the touch callback hears CANCELED. The look hooks run after every state
// change (setEnabled, setBright, setHighlighted). A widget removed with
// cleanup gets its listener back when it enters again.
// The renderers that draw the widget itself (a button's images and title) are
// the node's protected children (Node::addProtectedChild): real children of
// the widget, drawn with it, but not in the user child list of getChildren().
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/event_dispatcher.h"
#include "engine/core/node.h"

namespace eng::ui {

enum class TouchEventType { BEGAN, MOVED, ENDED, CANCELED };

// Where a widget's picture comes from: an image file through the search
// paths, or a frame of the loaded sprite sheets.
enum class TextureResType { LOCAL = 0, PLIST = 1 };

// The look a widget currently shows.
enum class BrightStyle { NONE, NORMAL, HIGHLIGHT };

class Widget : public Node {
public:
    using TouchCallback = std::function<void(Ref* sender, TouchEventType type)>;
    using ClickCallback = std::function<void(Ref* sender)>;

    static RefPtr<Widget> create();
    Widget();
    ~Widget() override;
    bool init() override;
    const char* getTypeName() const override { return "Widget"; }

    // ---- states ----
    // A disabled widget takes no touches and shows its disabled look.
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    // Not bright: the disabled look, whatever the enabled flag says.
    virtual void setBright(bool bright);
    bool isBright() const { return bright_; }
    // Highlighted: the pressed look (only while enabled and bright).
    virtual void setHighlighted(bool highlighted);
    bool isHighlighted() const { return highlighted_; }
    void setBrightStyle(BrightStyle style);
    BrightStyle getBrightStyle() const { return brightStyle_; }

    // ---- touches ----
    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }
    // A swallowing widget keeps the touches it claims from widgets below it.
    void setSwallowTouches(bool swallow);
    bool isSwallowTouches() const { return swallowTouches_; }
    // Pass the touches this widget claims on to its parent widget (default on).
    void setPropagateTouchEvents(bool propagate) { propagateTouchEvents_ = propagate; }
    bool isPropagateTouchEvents() const { return propagateTouchEvents_; }
    void addTouchEventListener(TouchCallback callback) { touchCallback_ = std::move(callback); }
    // Runs when a touch that began on the widget ends on it.
    void addClickEventListener(ClickCallback callback) { clickCallback_ = std::move(callback); }

    // World point inside the widget's content rectangle.
    virtual bool hitTest(const Vec2& worldPoint) const;
    // The point lies inside every clipping ancestor widget.
    bool isClippingParentContainsPoint(const Vec2& worldPoint) const;
    bool isAncestorsEnabled() const;
    bool isAncestorsVisible() const;
    // Everything a touch-began checks before the widget takes the touch.
    bool canTakeTouchAt(const Vec2& worldPoint) const;
    Widget* getWidgetParent() const;

    // The four handlers of the widget's listener (overridable by derived
    // widgets, which then usually call these first).
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);

    // A child widget reports a touch it claimed; the default passes it on up.
    virtual void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch);
    void propagateTouchEvent(TouchEventType type, Widget* sender, Touch* touch);
    // Ends the current press without a click: the widget drops its pressed
    // look and the touch ends as cancelled. Scrolling parents call this.
    virtual void cancelPress();
    bool isPressCancelled() const { return pressCancelled_; }

    const Vec2& getTouchBeganPosition() const { return touchBeganPosition_; }
    const Vec2& getTouchMovePosition() const { return touchMovePosition_; }
    const Vec2& getTouchEndPosition() const { return touchEndPosition_; }

    // ---- clipping ----
    virtual bool isClippingEnabled() const { return false; }
    // The content rectangle in world space (axis-aligned bound).
    Rect getWorldRect() const;

    // ---- Node overrides ----
    void onEnter() override;
    void onExit() override;

protected:
    // Look changes; derived widgets and game classes override them.
    virtual void onPressStateChangedToNormal() {}
    virtual void onPressStateChangedToPressed() {}
    virtual void onPressStateChangedToDisabled() {}
    // The renderers' size changed: widgets that follow their picture resize.
    virtual void onSizeChanged() {}

    // The event paths: began, moved, ended-on-the-widget, cancelled.
    virtual void pushDownEvent();
    virtual void moveEvent();
    virtual void releaseUpEvent();
    virtual void cancelUpEvent();

    // Picks the look from enabled / bright / highlighted.
    void refreshLook();
    // Visits the widget with everything it draws cut to its own rectangle.
    void visitClippedToContent(Renderer* renderer, const AffineTransform& parentTransform, uint32_t parentFlags);

    bool enabled_ = true;
    bool bright_ = true;
    bool highlighted_ = false;
    bool touchEnabled_ = false;
    bool swallowTouches_ = true;
    bool propagateTouchEvents_ = true;
    bool pressCancelled_ = false;
    bool hitted_ = false;
    BrightStyle brightStyle_ = BrightStyle::NONE;
    Vec2 touchBeganPosition_, touchMovePosition_, touchEndPosition_;
    TouchCallback touchCallback_;
    ClickCallback clickCallback_;
    RefPtr<EventListenerTouchOneByOne> touchListener_;
};

}  // namespace eng::ui
