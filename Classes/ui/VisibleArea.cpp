#include "ui/VisibleArea.h"

#include "engine/core/notification_center.h"

namespace {

// The point of the area at the edges named; left and right of its column
// when asked for.
eng::Vec2 edgePoint(const VisibleArea& area, AreaLayout::X x, AreaLayout::Y y, bool column) {
    const VisibleArea horizontal = column ? area.column() : area;
    float px = horizontal.centre().x, py = area.centre().y;
    if (x == AreaLayout::X::LEFT) px = horizontal.left();
    if (x == AreaLayout::X::RIGHT) px = horizontal.right();
    if (y == AreaLayout::Y::BOTTOM) py = area.bottom();
    if (y == AreaLayout::Y::TOP) py = area.top();
    return eng::Vec2(px, py);
}

}  // namespace

AreaLayout::AreaLayout() : builtOn_(VisibleArea::current()), laidOn_(builtOn_) {}

AreaLayout::~AreaLayout() {
    if (following_) eng::NotificationCenter::getInstance()->removeObserver(this, eng::Director::kDisplayChangedNotification);
}

eng::Vec2 AreaLayout::anchor(const VisibleArea& area, X x, Y y) {
    return edgePoint(area, x, y, true);
}

void AreaLayout::pin(eng::Node* node, X x, Y y) {
    if (!node) return;
    node->setPosition(node->getPosition() + (anchor(laidOn_, x, y) - edgePoint(builtOn_, x, y, false)));
    for (Pin& old : pins_) {
        if (old.node.get() != node) continue;
        old.x = x;
        old.y = y;
        return;
    }
    pins_.push_back(Pin{node, x, y});
}

void AreaLayout::pin(std::initializer_list<eng::Node*> nodes, X x, Y y) {
    for (eng::Node* node : nodes) pin(node, x, y);
}

void AreaLayout::follow(Relayout relayout) {
    relayout_ = std::move(relayout);
    if (following_) return;
    following_ = true;
    eng::NotificationCenter::getInstance()->addObserver(
        this, [this](eng::Ref*) { layOut(VisibleArea::current()); }, eng::Director::kDisplayChangedNotification);
}

void AreaLayout::layOut(const VisibleArea& area) {
    if (area == laidOn_) return;
    const VisibleArea before = laidOn_;
    laidOn_ = area;
    // Moved by as much as their edges moved: a node in the middle of a
    // slide keeps it (moves add increments).
    for (const Pin& p : pins_)
        p.node->setPosition(p.node->getPosition() + (anchor(area, p.x, p.y) - anchor(before, p.x, p.y)));
    if (relayout_) relayout_(area, before);
}
