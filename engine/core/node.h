// The scene-graph node: transform, colour and opacity with cascading, children
// ordered by local z-order (equal z keeps insertion order), tags and names,
// components, actions and schedules. A parent owns its children (RefPtr);
// a child's parent pointer is cleared when it is removed.
#pragma once

#include <cstdint>
#include <functional>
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
    ~Node() override;
    virtual bool init() { return true; }
    // Class name, used by the tree dump of scripted runs.
    virtual const char* getTypeName() const { return "Node"; }

    // ---- tree ----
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
    void sortAllChildren();
    Scene* getScene() const;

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
    // Adds a child that is not part of the user child list of widget classes.
    void addChildHelper(Node* child, int localZOrder, int tag, const std::string& name, bool setTag,
                        bool setName = false);
    void detachChild(Node* child, size_t index, bool cleanup);

    Node* parent_ = nullptr;
    std::vector<Node*> children_;  // each holds one reference
    std::vector<RefPtr<Component>> components_;
    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    bool visible_ = true;
    bool ignoreAnchor_ = false;
    bool running_ = false;
    bool paused_ = true;  // not running yet
    bool reorderDirty_ = false;
    bool cascadeOpacity_ = false;
    bool cascadeColor_ = false;
    uint8_t realOpacity_ = 255, displayedOpacity_ = 255;
    Color3B realColor_, displayedColor_;
    int localZ_ = 0;
    uint64_t orderOfArrival_ = 0;
    int tag_ = INVALID_TAG;
    std::string name_;
    void* userData_ = nullptr;
    bool updateScheduled_ = false;

    mutable AffineTransform nodeToParent_;
    mutable bool transformDirty_ = true;
    AffineTransform modelView_;
    // The world transform must be recomputed on the next visit.
    bool modelViewDirty_ = true;
};

}  // namespace eng
