// ListView: a scroll view whose items (widgets) are stacked from the top (or
// from the left when horizontal) with a margin between them and aligned by a
// gravity. A touch that begins on an item starts a selection; when it ends on
// that item without having scrolled the list, the selection ends and the
// listener hears of it.
#pragma once

#include <sys/types.h>

#include "engine/ui/scroll_view.h"

namespace eng::ui {

class ListView : public ScrollView {
public:
    enum class Gravity { LEFT, RIGHT, CENTER_HORIZONTAL, TOP, BOTTOM, CENTER_VERTICAL };
    enum class EventType { ON_SELECTED_ITEM_START, ON_SELECTED_ITEM_END };
    using ListEventCallback = std::function<void(Ref* sender, EventType type)>;

    static RefPtr<ListView> create();
    ListView();
    bool init() override;
    const char* getTypeName() const override { return "ListView"; }

    void pushBackCustomItem(Widget* item);
    // An index past the end appends.
    void insertCustomItem(Widget* item, ssize_t index);
    void removeItem(ssize_t index);
    void removeLastItem();
    void removeAllItems();
    Widget* getItem(ssize_t index) const;
    const std::vector<Widget*>& getItems() const { return items_; }
    // -1 when the widget is not an item of this list.
    ssize_t getIndex(Widget* item) const;

    void setItemsMargin(float margin);
    float getItemsMargin() const { return margin_; }
    void setGravity(Gravity gravity);
    Gravity getGravity() const { return gravity_; }
    void setDirection(Direction direction) override;

    // Places every item now (the list also does this whenever items change).
    void doLayout();
    void forceDoLayout() { doLayout(); }
    void requestDoLayout() { doLayout(); }

    // -1 when nothing is selected.
    ssize_t getCurSelectedIndex() const { return selectedIndex_; }
    // Sets the current item without telling the listener.
    void setCurSelectedIndex(ssize_t index);
    // Makes item index the current one and reports the end of a selection,
    // as a tap on it would; nothing happens when there is no such item.
    void selectItem(ssize_t index);
    void addEventListener(ListEventCallback callback) { listCallback_ = std::move(callback); }
    // The scroll events stay available under their own name.
    void addScrollViewEventListener(EventCallback callback) {
        ScrollView::addEventListener(std::move(callback));
    }

    // Widgets added as children become items at the end of the list.
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    void setContentSize(const Size& size) override;
    void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) override;

protected:
    // The item that holds the sender (the sender itself or an ancestor).
    Widget* itemFor(Widget* sender) const;
    void fireSelection(EventType type);

    std::vector<Widget*> items_;  // children of the inner container
    float margin_ = 0;
    Gravity gravity_ = Gravity::CENTER_HORIZONTAL;
    ssize_t selectedIndex_ = -1;
    Widget* pressedItem_ = nullptr;
    ListEventCallback listCallback_;
};

}  // namespace eng::ui
