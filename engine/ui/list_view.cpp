// ListView: item bookkeeping, layout and selection.
#include "engine/ui/list_view.h"

#include <algorithm>
#include <cmath>

#include "engine/core/touch.h"

namespace eng::ui {

// Keeps an ordered list of item widgets in step with the scroll view's children and stacks them
// along the scroll direction. Inserting and removing go through insertCustomItem, removeItem and
// removeAllItems, which correct the selection before doLayout sizes the inner container and places
// the items. Touches arrive in interceptTouchEvent, which remembers the pressed item from begin to
// end and reports through fireSelection. The item pointers are raw, so an item must leave items_
// and pressedItem_ before it is removed as a child.
RefPtr<ListView> ListView::create() {
    return makeRef<ListView>();
}

ListView::ListView() = default;

bool ListView::init() {
    if (!ScrollView::init()) return false;
    ScrollView::setDirection(Direction::VERTICAL);
    return true;
}

void ListView::setDirection(Direction direction) {
    ScrollView::setDirection(direction);
    doLayout();
}

// ---- items ----

void ListView::pushBackCustomItem(Widget* item) {
    insertCustomItem(item, static_cast<ssize_t>(items_.size()));
}

void ListView::insertCustomItem(Widget* item, ssize_t index) {
    // A widget that already has a parent is ignored, which also stops the same item from being
    // inserted twice.
    if (!item || item->getParent()) return;
    // With three items, index 10 becomes 3 (append) and -2 becomes 0.
    index = std::clamp<ssize_t>(index, 0, static_cast<ssize_t>(items_.size()));
    // The base version is named on purpose: the list's own addChild would come back here and
    // recurse without end.
    ScrollView::addChild(item, item->getLocalZOrder());
    items_.insert(items_.begin() + index, item);
    // Keeps the selection on the same item: with item 2 selected, an insert at 1 makes it 3. The
    // value -1 never passes this test, as index is at least 0.
    if (selectedIndex_ >= index) ++selectedIndex_;
    doLayout();
}

void ListView::removeItem(ssize_t index) {
    Widget* item = getItem(index);
    if (!item) return;
    // All bookkeeping is done before removeChild, which may free the item.
    items_.erase(items_.begin() + index);
    if (pressedItem_ == item) pressedItem_ = nullptr;
    if (selectedIndex_ == index)
        selectedIndex_ = -1;
    else if (selectedIndex_ > index)
        --selectedIndex_;
    ScrollView::removeChild(item, true);
    doLayout();
}

void ListView::removeLastItem() {
    // On an empty list this passes -1, which removeItem ignores.
    removeItem(static_cast<ssize_t>(items_.size()) - 1);
}

void ListView::removeAllItems() {
    items_.clear();
    pressedItem_ = nullptr;
    selectedIndex_ = -1;
    // Calls the base directly, because the list's own override leads back to removeAllItems.
    ScrollView::removeAllChildrenWithCleanup(true);
    doLayout();
}

Widget* ListView::getItem(ssize_t index) const {
    if (index < 0 || index >= static_cast<ssize_t>(items_.size())) return nullptr;
    return items_[static_cast<size_t>(index)];
}

ssize_t ListView::getIndex(Widget* item) const {
    auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : static_cast<ssize_t>(it - items_.begin());
}

void ListView::addChild(Node* child) {
    addChild(child, child ? child->getLocalZOrder() : 0);
}

void ListView::addChild(Node* child, int z) {
    if (auto* w = dynamic_cast<Widget*>(child)) {
        // Set first because insertCustomItem reads the z order from the item. It affects drawing
        // only; the place in the list is the end.
        w->setLocalZOrder(z);
        pushBackCustomItem(w);
    } else {
        ScrollView::addChild(child, z);
    }
}

void ListView::addChild(Node* child, int z, int tag) {
    if (child) child->setTag(tag);
    addChild(child, z);
}

void ListView::addChild(Node* child, int z, const std::string& name) {
    if (child) child->setName(name);
    addChild(child, z);
}

void ListView::removeChild(Node* child, bool cleanup) {
    // Items go through removeItem, which cleans up whatever the cleanup argument says; other nodes
    // go to the base with the argument unchanged.
    if (auto* w = dynamic_cast<Widget*>(child)) {
        ssize_t i = getIndex(w);
        if (i >= 0) {
            removeItem(i);
            return;
        }
    }
    ScrollView::removeChild(child, cleanup);
}

void ListView::removeAllChildrenWithCleanup(bool) {
    removeAllItems();
}

// ---- layout ----

void ListView::setItemsMargin(float margin) {
    margin_ = margin;
    doLayout();
}

void ListView::setGravity(Gravity gravity) {
    gravity_ = gravity;
    doLayout();
}

void ListView::setContentSize(const Size& size) {
    ScrollView::setContentSize(size);
    doLayout();
}

// Works in two passes: the first adds up the length to size the inner container, the second places
// the items inside it.
void ListView::doLayout() {
    if (!inner_) return;
    auto sizeOf = [](const Widget* w) {
        const Size& s = w->getContentSize();
        // Uses the absolute scale, so an item mirrored with a negative scale still takes up
        // positive room.
        return Size(s.width * std::fabs(w->getScaleX()), s.height * std::fabs(w->getScaleY()));
    };
    bool horizontal = direction_ == Direction::HORIZONTAL;
    float total = 0;
    for (size_t i = 0; i < items_.size(); ++i) {
        Size s = sizeOf(items_[i]);
        total += horizontal ? s.width : s.height;
        // The margin goes between items only: heights 40, 60 and 40 with margin 10 give 160.
        if (i + 1 < items_.size()) total += margin_;
    }
    if (horizontal)
        setInnerContainerSize(Size(total, contentSize_.height));
    else
        setInnerContainerSize(Size(contentSize_.width, total));
    // Read back instead of reusing total, so the items follow the size the container really has. A
    // vertical list starts at the top edge and works down, as y grows upwards.
    const Size inner = inner_->getContentSize();
    float cursor = horizontal ? 0.0f : inner.height;
    for (Widget* item : items_) {
        Size s = sizeOf(item);
        Vec2 a = item->getAnchorPoint();
        Vec2 p;
        if (horizontal) {
            p.x = cursor + s.width * a.x;
            cursor += s.width + margin_;
            // Only TOP and BOTTOM matter in a horizontal list; the other gravities centre the
            // item.
            switch (gravity_) {
                case Gravity::TOP:
                    p.y = inner.height - s.height * (1 - a.y);
                    break;
                case Gravity::BOTTOM:
                    p.y = s.height * a.y;
                    break;
                default:
                    p.y = (inner.height - s.height) / 2 + s.height * a.y;
                    break;
            }
        } else {
            float bottom = cursor - s.height;
            // From a cursor of 200, an item 40 high with anchor 0.5 has its bottom at 160 and its
            // position at 180; a margin of 10 moves the cursor to 150.
            p.y = bottom + s.height * a.y;
            cursor = bottom - margin_;
            switch (gravity_) {
                case Gravity::LEFT:
                    p.x = s.width * a.x;
                    break;
                case Gravity::RIGHT:
                    p.x = inner.width - s.width * (1 - a.x);
                    break;
                default:
                    p.x = (inner.width - s.width) / 2 + s.width * a.x;
                    break;
            }
        }
        item->setPosition(p);
    }
}

// ---- selection ----

void ListView::setCurSelectedIndex(ssize_t index) {
    // -1 is accepted and clears the selection; other values outside the list change nothing.
    if (index < -1 || index >= static_cast<ssize_t>(items_.size())) return;
    selectedIndex_ = index;
}

void ListView::selectItem(ssize_t index) {
    if (!getItem(index)) return;
    selectedIndex_ = index;
    fireSelection(EventType::ON_SELECTED_ITEM_END);
}

void ListView::fireSelection(EventType type) {
    if (!listCallback_) return;
    // The listener may release the list or replace itself, so the list is held and a copy of the
    // callback is run.
    RefPtr<Widget> keep(this);
    auto cb = listCallback_;
    cb(this, type);
}

Widget* ListView::itemFor(Widget* sender) const {
    // Climbs from the touched widget to the direct child of the inner container. A child there
    // that isn't in items_ gives null, as does a sender outside the container.
    for (Node* n = sender; n && n != this; n = n->getParent()) {
        if (n->getParent() == inner_.get()) {
            auto* w = dynamic_cast<Widget*>(n);
            return getIndex(w) >= 0 ? w : nullptr;
        }
    }
    return nullptr;
}

void ListView::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
    RefPtr<Widget> keep(this);
    ScrollView::interceptTouchEvent(type, sender, touch);
    if (!touchEnabled_) return;
    if (type == TouchEventType::BEGAN) {
        pressedItem_ = itemFor(sender);
        if (pressedItem_) {
            // The selection moves at touch down, so a touch that turns into a swipe leaves this
            // index in place without an end event.
            selectedIndex_ = getIndex(pressedItem_);
            fireSelection(EventType::ON_SELECTED_ITEM_START);
        }
    } else if (type == TouchEventType::ENDED) {
        Widget* item = pressedItem_;
        // Cleared before the listener runs, so no pressed item is left over from this touch.
        pressedItem_ = nullptr;
        // A tap, not a swipe, that lifts on the item it began on.
        if (item && !touchScrolled_ && item->hitTest(touch->getLocation()) && getIndex(item) >= 0) {
            // Looked up again because the list may have changed during the touch: if an item was
            // inserted above pressed item 2, index 3 is reported.
            selectedIndex_ = getIndex(item);
            fireSelection(EventType::ON_SELECTED_ITEM_END);
        }
    } else if (type == TouchEventType::CANCELED) {
        pressedItem_ = nullptr;
    }
}

}  // namespace eng::ui
