// The part of the design space the window shows (origin and size, from the
// director's resolution policy). Screens lay themselves out on it; when the
// window changes shape, the area changes with it and they lay out again.
#pragma once

#include <functional>
#include <vector>

#include "engine/base/geometry.h"
#include "engine/base/ref.h"
#include "engine/core/director.h"
#include "engine/core/node.h"

struct VisibleArea {
    // What stands at the left or right edge stays within a centred column
    // this wide, so a landscape window keeps one play column.
    static constexpr float kMaxColumnWidth = 768;

    eng::Vec2 origin;
    eng::Size size;

    static VisibleArea current() {
        auto* director = eng::Director::getInstance();
        return {director->getVisibleOrigin(), director->getVisibleSize()};
    }
    eng::Vec2 centre() const { return origin + eng::Vec2(size.width / 2, size.height / 2); }
    float left() const { return origin.x; }
    float right() const { return origin.x + size.width; }
    float bottom() const { return origin.y; }
    float top() const { return origin.y + size.height; }
    // The area itself, or its middle kMaxColumnWidth points when it is wider.
    VisibleArea column() const {
        if (size.width <= kMaxColumnWidth) return *this;
        return {eng::Vec2(origin.x + (size.width - kMaxColumnWidth) / 2, origin.y),
                eng::Size(kMaxColumnWidth, size.height)};
    }
    bool operator==(const VisibleArea& o) const { return origin == o.origin && size == o.size; }
    bool operator!=(const VisibleArea& o) const { return !(*this == o); }
};

// Keeps a screen's elements at their places on the visible area while it
// changes. A screen builds its elements on the area it was made on, pins each
// to the edge or middle it was measured from, and follows: from then on every
// change of the display moves each pinned node by as much as its edge moved,
// then runs the screen's own relayout for what pins cannot say (a board to
// recentre, a picture to cover the window). A pinned node that slides keeps
// its slide. Left and right edges are the
// play column's (VisibleArea::column), so a pinned node measured from the
// area's left edge stands that far in from the column's. Pinned nodes are
// children of a node standing at the world origin unscaled (a scene or a
// full-screen layer), so their positions are world points.
class AreaLayout {
public:
    enum class X { LEFT, CENTRE, RIGHT };
    enum class Y { BOTTOM, CENTRE, TOP };
    // Called with the new area and the one laid out before it.
    using Relayout = std::function<void(const VisibleArea& area, const VisibleArea& before)>;

    // Measures from the current area.
    AreaLayout();
    ~AreaLayout();
    AreaLayout(const AreaLayout&) = delete;
    AreaLayout& operator=(const AreaLayout&) = delete;

    // Pins the node as it stands on the area this layout was made on, and
    // moves it at once to its place on the area laid out now. Pinning a node
    // again replaces its pin.
    void pin(eng::Node* node, X x, Y y);
    // Pins each node the same way.
    void pin(std::initializer_list<eng::Node*> nodes, X x, Y y);
    // From now on lays out again whenever the display changes, then calls
    // relayout (when given).
    void follow(Relayout relayout = nullptr);
    // Moves every pinned node to its place on the area, then calls the
    // relayout. Nothing happens when the area is the one laid out already.
    void layOut(const VisibleArea& area);
    // The area the elements were built on, and the one they stand on now.
    const VisibleArea& builtOn() const { return builtOn_; }
    const VisibleArea& laidOn() const { return laidOn_; }

    static eng::Vec2 anchor(const VisibleArea& area, X x, Y y);

private:
    struct Pin {
        eng::RefPtr<eng::Node> node;
        X x;
        Y y;
    };
    VisibleArea builtOn_, laidOn_;
    std::vector<Pin> pins_;
    Relayout relayout_;
    bool following_ = false;
};
