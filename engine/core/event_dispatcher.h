// Touch and keyboard listeners. Scene-graph listeners are attached to a node
// and asked front-most node first (the reverse of drawing order, so z-order
// and insertion order decide); the engine does no hit test. A one-by-one touch
// listener claims a touch by answering true at began; moved, ended and
// cancelled then go only to the claimers, and a swallowing claimer stops the
// others. Keyboard events go to every listener. Listeners of nodes that are
// not running, or paused, are not asked. Adding or removing listeners while
// dispatching is safe: an added one waits for the next event, a removed one
// is skipped. Each touch event ranks the scene's nodes once, in drawing order
// (protected children included), so dispatch is linear in the tree size.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <memory>
#include <vector>

#include "engine/base/ref.h"
#include "engine/core/touch.h"

namespace eng {

class Node;
struct Event {
    bool stopped = false;
    void stopPropagation() { stopped = true; }
};

class EventListener : public Ref {
public:
    enum class Type { TouchOneByOne, Keyboard, Custom };
    explicit EventListener(Type t) : type_(t) {}
    Type getType() const { return type_; }
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    Node* getAssociatedNode() const { return node_; }
    bool isRegistered() const { return registered_; }

private:
    friend class EventDispatcher;
    Type type_;
    bool enabled_ = true;
    bool paused_ = false;
    bool registered_ = false;
    Node* node_ = nullptr;
    int fixedPriority_ = 0;
    uint64_t order_ = 0;
};

class EventListenerTouchOneByOne : public EventListener {
public:
    static RefPtr<EventListenerTouchOneByOne> create();
    EventListenerTouchOneByOne() : EventListener(Type::TouchOneByOne) {}
    void setSwallowTouches(bool s) { swallow_ = s; }
    bool isSwallowTouches() const { return swallow_; }

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

private:
    friend class EventDispatcher;
    bool swallow_ = false;
};

class EventListenerKeyboard : public EventListener {
public:
    static RefPtr<EventListenerKeyboard> create();
    EventListenerKeyboard() : EventListener(Type::Keyboard) {}
    std::function<void(KeyCode, Event*)> onKeyPressed;
    std::function<void(KeyCode, Event*)> onKeyReleased;
};

class EventDispatcher {
public:
    EventDispatcher();
    ~EventDispatcher();

    // The listener is asked in the order of its node in the scene graph.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // Lower priorities are asked first, before all scene-graph listeners
    // (priority < 0) or after them (priority > 0).
    void addEventListenerWithFixedPriority(EventListener* listener, int priority);
    // Removing twice, or a listener never added, does nothing.
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* node);
    void pauseEventListenersForTarget(Node* node);
    void resumeEventListenersForTarget(Node* node);
    void removeAllEventListeners();

    // Input entry points (platform and tests). While input is blocked
    // (during a scene fade) they do nothing.
    void touchBegan(int id, const Vec2& location);
    void touchMoved(int id, const Vec2& location);
    void touchEnded(int id, const Vec2& location);
    void touchCancelled(int id, const Vec2& location);
    // Cancels every touch in progress (focus loss, incoming call).
    void cancelAllTouches();
    // A key pressed again before its release (auto-repeat) is not delivered.
    void keyPressed(KeyCode code);
    void keyReleased(KeyCode code);

    void setInputBlocked(bool blocked) { inputBlocked_ = blocked; }
    bool isInputBlocked() const { return inputBlocked_; }
    size_t listenerCount() const;
    // Number of touches that some listener holds.
    size_t activeTouchCount() const { return touches_.size(); }

private:
    struct ActiveTouch {
        Touch touch;
        std::vector<RefPtr<EventListenerTouchOneByOne>> claimers;
    };
    bool isLive(const EventListener* l) const;
    std::vector<RefPtr<EventListener>> orderedListeners(EventListener::Type type);
    void finishTouch(int id, const Vec2& location, bool cancelled);

    std::vector<RefPtr<EventListener>> listeners_;
    std::map<int, ActiveTouch> touches_;
    std::set<int> keysDown_;
    uint64_t counter_ = 0;
    bool inputBlocked_ = false;
};

}  // namespace eng
