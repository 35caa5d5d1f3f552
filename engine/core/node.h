// The scene-graph node: transform, colour and opacity with cascading, children
// ordered by local z-order (equal z keeps insertion order), tags and names,
// components, actions and schedules. A parent owns its children (RefPtr);
// a child's parent pointer is cleared when it is removed.
// Besides the user children a node may hold protected children: the pieces
// of its own picture (a widget's images and title). They are real children
// (parent, scene, space conversions, enter/exit, visit) kept out of
// getChildren(), and always take the node's opacity and colour.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/geometry.h"
#include "engine/base/ref.h"

namespace eng {

class Action;
class Component;
class Renderer;
class Scene;
struct Touch;

namespace detail {
// Set whenever something that can change the drawn image changes; the
// director clears it after drawing a frame.
extern bool g_drawDirty;
inline void markDrawDirty() { g_drawDirty = true; }
}  // namespace detail

// Flags passed down the visit: the parent's world transform changed.
enum : uint32_t { VISIT_TRANSFORM_DIRTY = 1u };

class Node : public Ref {
public:
    static RefPtr<Node> create();
    static constexpr int INVALID_TAG = -1;

    Node();
    // Drops its children and components and unregisters its actions, timers
    // and listeners, so a node made later at the same address starts clean.
    ~Node() override;
    virtual bool init() { return true; }
    // Class name, used by the tree dump of scripted runs.
    virtual const char* getTypeName() const { return "Node"; }

    // ---- tree ----
    // A node that has a parent, or is this node's own ancestor, is refused.
    // A child added to a running parent has entered (onEnter and
    // onEnterTransitionDidFinish) before addChild returns. Overrides of the
    // lifecycle handlers call the base.
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    Node* getParent() const { return parent_; }
    const std::vector<Node*>& getChildren() const { return children_; }
    size_t getChildrenCount() const { return children_.size(); }
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    virtual void removeFromParent() { removeFromParentAndCleanup(true); }
    virtual void removeFromParentAndCleanup(bool cleanup);
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    virtual void reorderChild(Node* child, int localZOrder);
    // Sorts the user and the protected children by z-order (then arrival).
    void sortAllChildren();
    Scene* getScene() const;

    // ---- protected children ----
    // Drawn with the node: negative z below the user children (and below
    // the node's own draw), z 0 and above over the user children. They are
    // not in getChildren() nor found by the child lookups; the cascade flags
    // do not apply to them (they always get the displayed opacity and colour).
    void addProtectedChild(Node* child, int localZOrder = 0);
    void removeProtectedChild(Node* child, bool cleanup = true);
    void removeAllProtectedChildren();
    const std::vector<Node*>& getProtectedChildren() const;
    // This node is a protected child of its parent.
    bool isProtectedChild() const { return protectedChild_; }

    // The children in drawing order: those below z 0 (protected, then user),
    // then self(), then the rest (user, then protected). Sorts first.
    template <class ChildFn, class SelfFn>
    void forEachInDrawOrder(ChildFn&& child, SelfFn&& self) {
        sortAllChildren();
        if (protectedChildren_) {
            forEachWithProtected(child, self);
            return;
        }
        // Most nodes have no protected children: a short path for them
        // keeps the visit of a still tree cheap.
        size_t i = 0, n = children_.size();
        for (; i < n && children_[i]->localZ_ < 0; ++i) child(children_[i]);
        self();
        for (; i < n; ++i) child(children_[i]);
    }

    // ---- properties ----
    virtual void setPosition(const Vec2& p);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return position_; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    virtual void setAnchorPoint(const Vec2& a);
    const Vec2& getAnchorPoint() const { return anchor_; }
    Vec2 getAnchorPointInPoints() const { return {anchor_.x * contentSize_.width, anchor_.y * contentSize_.height}; }
    virtual void setContentSize(const Size& s);
    const Size& getContentSize() const { return contentSize_; }
    // Scene and layers position their bottom-left corner, whatever the anchor.
    void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }
    virtual void setScale(float s);
    void setScale(float sx, float sy);
    virtual void setScaleX(float s);
    virtual void setScaleY(float s);
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    // Clockwise, in degrees.
    virtual void setRotation(float degrees);
    float getRotation() const { return rotation_; }
    virtual void setVisible(bool v);
    bool isVisible() const { return visible_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }
    // A child whose z-order changes goes in front of its new equals.
    void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZ_; }
    void setUserData(void* d) { userData_ = d; }
    void* getUserData() const { return userData_; }
    // Sprites flip; on other nodes these do nothing.
    virtual void setFlippedX(bool) {}
    virtual void setFlippedY(bool) {}

    // ---- colour and opacity ----
    virtual void setOpacity(uint8_t o);
    uint8_t getOpacity() const { return realOpacity_; }
    uint8_t getDisplayedOpacity() const { return displayedOpacity_; }
    virtual void setColor(const Color3B& c);
    const Color3B& getColor() const { return realColor_; }
    const Color3B& getDisplayedColor() const { return displayedColor_; }
    virtual void setCascadeOpacityEnabled(bool e);
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    virtual void setCascadeColorEnabled(bool e);
    bool isCascadeColorEnabled() const { return cascadeColor_; }
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);
    virtual void updateDisplayedColor(const Color3B& parentColor);

    // ---- transforms ----
    const AffineTransform& getNodeToParentTransform() const;
    AffineTransform getParentToNodeTransform() const { return getNodeToParentTransform().inverse(); }
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }
    Vec2 convertToNodeSpace(const Vec2& world) const;
    Vec2 convertToWorldSpace(const Vec2& local) const;
    // Relative to the anchor point rather than the bottom-left corner.
    Vec2 convertToNodeSpaceAR(const Vec2& world) const;
    Vec2 convertToWorldSpaceAR(const Vec2& local) const;
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;
    // The content rectangle in the parent's space.
    Rect getBoundingBox() const;

    // ---- lifecycle ----
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Stops actions and schedules and removes listeners, recursively.
    virtual void cleanup();
    bool isRunning() const { return running_; }

    // ---- actions ----
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // ---- scheduling ----
    using ScheduleCallback = std::function<void(float)>;
    // Calls update(dt) every frame while running.
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float dt);
    // Rescheduling a key replaces the old callback and timing.
    void schedule(ScheduleCallback fn, const std::string& key);
    void schedule(ScheduleCallback fn, float interval, const std::string& key);
    void schedule(ScheduleCallback fn, float interval, unsigned repeat, float delay, const std::string& key);
    void scheduleOnce(ScheduleCallback fn, float delay, const std::string& key);
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();
    bool isScheduled(const std::string& key) const;
    // Pauses / resumes this node's actions, schedules and event listeners.
    // Actions, schedules and listeners added while paused start paused.
    // Leaving the running scene pauses; entering it resumes (resume() on a
    // node outside the running scene does nothing).
    virtual void pause();
    virtual void resume();
    bool isPaused() const { return paused_; }

    // ---- components ----
    // Fails (false) for null or when a component of that name is attached.
    bool addComponent(Component* component);
    Component* getComponent(const std::string& name) const;
    template <class T>
    T* getComponent() const {
        return dynamic_cast<T*>(getComponent(T::COMPONENT_NAME));
    }
    bool removeComponent(const std::string& name);
    bool removeComponent(Component* component);
    void removeAllComponents();
    const std::vector<RefPtr<Component>>& getComponents() const { return components_; }

    // ---- drawing ----
    virtual void visit(Renderer* renderer, const AffineTransform& parentTransform, uint32_t parentFlags);
    virtual void draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags);
    // World transform computed by the last visit.
    const AffineTransform& getModelViewTransform() const { return modelView_; }
    // Order of arrival among siblings (for equal z).
    uint64_t getOrderOfArrival() const { return orderOfArrival_; }

protected:
    void setDirtyTransform();
    void childrenChanged();
    // Adds a user child, bypassing addChild overrides (containers that
    // forward addChild elsewhere still add their own parts with it).
    void addChildHelper(Node* child, int localZOrder, int tag, const std::string& name, bool setTag,
                        bool setName = false);

    // What a visit of an unchanged node reads comes first, so that it
    // shares the cache line of the object's start.
    int localZ_ = 0;
    bool visible_ = true;
    bool reorderDirty_ = false;
    mutable bool transformDirty_ = true;
    // The world transform must be recomputed on the next visit.
    bool modelViewDirty_ = true;
    bool protectedChild_ = false;
    std::vector<Node*> children_;  // each holds one reference
    // Likewise; made with the first one (most nodes never have any).
    std::unique_ptr<std::vector<Node*>> protectedChildren_;

    Node* parent_ = nullptr;
    std::vector<RefPtr<Component>> components_;
    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    bool ignoreAnchor_ = false;
    bool running_ = false;
    bool paused_ = true;  // not running yet
    bool cascadeOpacity_ = false;
    bool cascadeColor_ = false;
    bool updateScheduled_ = false;
    uint8_t realOpacity_ = 255, displayedOpacity_ = 255;
    Color3B realColor_, displayedColor_;
    int tag_ = INVALID_TAG;
    uint64_t orderOfArrival_ = 0;
    std::string name_;
    void* userData_ = nullptr;

    mutable AffineTransform nodeToParent_;
    AffineTransform modelView_;

private:
    bool canAdopt(const Node* child) const;
    void attachChild(Node* child, int localZOrder, bool asProtected);
    void detachChild(Node* child, bool cleanup);
    // What a child gets from this node: the displayed value, or full for a
    // user child when cascading is off.
    uint8_t opacityForChild(bool isProtected) const {
        return isProtected || cascadeOpacity_ ? displayedOpacity_ : 255;
    }
    Color3B colorForChild(bool isProtected) const {
        return isProtected || cascadeColor_ ? displayedColor_ : Color3B::WHITE;
    }
    template <class ChildFn, class SelfFn>
    [[gnu::noinline]] void forEachWithProtected(ChildFn& child, SelfFn& self) {
        const std::vector<Node*>& own = *protectedChildren_;
        size_t p = 0, np = own.size(), i = 0, n = children_.size();
        for (; p < np && own[p]->localZ_ < 0; ++p) child(own[p]);
        for (; i < n && children_[i]->localZ_ < 0; ++i) child(children_[i]);
        self();
        for (; i < n; ++i) child(children_[i]);
        for (; p < np; ++p) child(own[p]);
    }
    // Calls fn on each child of both lists as they were when the walk began,
    // each held for the length of the walk: handlers may change the tree.
    template <class Fn>
    void forEachHeldChild(Fn&& fn) const;
};

}  // namespace eng
