/*
 * Delivers touches and keys to registered listeners. For touch began and key events,
 * orderedListeners() builds a list of the live listeners: negative priorities, then node listeners
 * from front to back, then positive priorities. A claimed touch is kept in touches_ with its
 * claimers, and its later events go straight to them without a new ordering. Handlers may change
 * the listeners during a dispatch, so the loops hold references of their own and check isLive()
 * again before each call.
 */
#include "engine/core/event_dispatcher.h"

#include <algorithm>
#include <unordered_map>

#include "engine/core/director.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"

namespace eng {

// The listener does nothing until it has handlers and is registered. Unset handlers are skipped,
// but without onTouchBegan it can never claim a touch and so gets none of the later events either.
RefPtr<EventListenerTouchOneByOne> EventListenerTouchOneByOne::create() {
    return RefPtr<EventListenerTouchOneByOne>::adopt(new EventListenerTouchOneByOne());
}

RefPtr<EventListenerKeyboard> EventListenerKeyboard::create() {
    return RefPtr<EventListenerKeyboard>::adopt(new EventListenerKeyboard());
}

EventDispatcher::EventDispatcher() = default;
EventDispatcher::~EventDispatcher() = default;

// A listener has one registration at a time: to move it to another node, remove it first. The node
// is kept as a plain pointer, so its listeners must be removed before it is destroyed.
void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node || listener->registered_) return;
    listener->registered_ = true;
    listener->node_ = node;
    // Zero marks a node listener in orderedListeners(), which is why the fixed-priority method
    // refuses priority 0.
    listener->fixedPriority_ = 0;
    listener->order_ = ++counter_;
    // A listener added before its node runs starts paused and stays silent until
    // resumeEventListenersForTarget() is called for that node.
    listener->paused_ = !node->isRunning() || node->isPaused();
    listeners_.emplace_back(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority) {
    if (!listener || listener->registered_ || priority == 0) return;
    listener->registered_ = true;
    listener->node_ = nullptr;
    listener->fixedPriority_ = priority;
    listener->order_ = ++counter_;
    listener->paused_ = false;
    listeners_.emplace_back(listener);
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener || !listener->registered_) return;
    // Clearing the flag matters as much as the erase: a dispatch under way, or a claimed touch,
    // may still hold the listener, and isLive() then skips it.
    listener->registered_ = false;
    listener->node_ = nullptr;
    auto it = std::find_if(listeners_.begin(), listeners_.end(),
                           [&](const RefPtr<EventListener>& l) { return l.get() == listener; });
    if (it != listeners_.end()) listeners_.erase(it);
}

void EventDispatcher::removeEventListenersForTarget(Node* node) {
    // Fixed-priority listeners have a null node_, so a null argument would match all of them.
    if (!node) return;
    // Every destroyed node comes here: most have no listener at all.
    auto first = std::find_if(listeners_.begin(), listeners_.end(),
                              [node](const RefPtr<EventListener>& l) { return l->node_ == node; });
    if (first == listeners_.end()) return;
    auto gone = std::remove_if(first, listeners_.end(), [node](const RefPtr<EventListener>& l) {
        if (l->node_ != node) return false;
        l->registered_ = false;
        l->node_ = nullptr;
        return true;
    });
    listeners_.erase(gone, listeners_.end());
}

// Affects just this node's own listeners, not those of its children. A paused claimer keeps its
// touch but misses the events sent meanwhile, including the end.
void EventDispatcher::pauseEventListenersForTarget(Node* node) {
    for (auto& l : listeners_)
        if (l->node_ == node) l->paused_ = true;
}

void EventDispatcher::resumeEventListenersForTarget(Node* node) {
    for (auto& l : listeners_)
        if (l->node_ == node) l->paused_ = false;
}

// Touches in progress are dropped without a cancelled call. The input block and the order counter
// are left as they are.
void EventDispatcher::removeAllEventListeners() {
    for (auto& l : listeners_) {
        l->registered_ = false;
        l->node_ = nullptr;
    }
    listeners_.clear();
    touches_.clear();
    keysDown_.clear();
}

size_t EventDispatcher::listenerCount() const { return listeners_.size(); }

// Asked when the list is built and again before each handler, because an earlier handler may have
// removed, disabled or paused the listener. Fixed-priority listeners have no node to check.
bool EventDispatcher::isLive(const EventListener* l) const {
    return l->registered_ && l->enabled_ && !l->paused_ && (!l->node_ || l->node_->isRunning());
}

namespace {
// Visits the tree in drawing order and records each node's rank.
void rankNodes(Node* node, std::unordered_map<const Node*, size_t>& rank, size_t& next) {
    // The second callback ranks the node itself at its own place among its children. If B is drawn
    // before its parent A and C after it, the ranks are B 0, A 1, C 2, and touches ask C, A, B.
    node->forEachInDrawOrder([&](Node* child) { rankNodes(child, rank, next); },
                             [&] { rank[node] = next++; });
}
}  // namespace

std::vector<RefPtr<EventListener>> EventDispatcher::orderedListeners(EventListener::Type type) {
    std::vector<RefPtr<EventListener>> before, graph, after;
    bool anyGraph = false;
    for (auto& l : listeners_) {
        if (l->getType() != type || !isLive(l.get())) continue;
        if (l->fixedPriority_ < 0)
            before.push_back(l);
        else if (l->fixedPriority_ > 0)
            after.push_back(l);
        else {
            graph.push_back(l);
            anyGraph = true;
        }
    }
    // The walk over the whole tree is skipped when no live node listener of this type exists.
    if (anyGraph) {
        std::unordered_map<const Node*, size_t> rank;
        size_t next = 0;
        Director* d = Director::getInstance();
        // The counter runs on from one scene to the next, so ranks stay unique across both scenes
        // of a fade.
        for (Scene* s : d->getScenesForInput()) rankNodes(s, rank, next);
        // Listeners whose node is not in a running scene are not asked.
        graph.erase(std::remove_if(graph.begin(), graph.end(),
                                   [&](const RefPtr<EventListener>& l) { return !rank.count(l->node_); }),
                    graph.end());
        std::stable_sort(graph.begin(), graph.end(), [&](const RefPtr<EventListener>& a, const RefPtr<EventListener>& b) {
            size_t ra = rank[a->node_], rb = rank[b->node_];
            if (ra != rb) return ra > rb;  // front-most first
            // On the same node the listener added last is asked first; at equal fixed priority it
            // is the one added first.
            return a->order_ > b->order_;
        });
    }
    auto byPriority = [](const RefPtr<EventListener>& a, const RefPtr<EventListener>& b) {
        if (a->fixedPriority_ != b->fixedPriority_) return a->fixedPriority_ < b->fixedPriority_;
        return a->order_ < b->order_;
    };
    std::stable_sort(before.begin(), before.end(), byPriority);
    std::stable_sort(after.begin(), after.end(), byPriority);
    before.insert(before.end(), graph.begin(), graph.end());
    before.insert(before.end(), after.begin(), after.end());
    return before;
}

void EventDispatcher::touchBegan(int id, const Vec2& location) {
    if (inputBlocked_) return;
    // The id is in use again without an end having arrived. The old touch is cancelled first, so
    // its claimers can let go before the new one starts.
    if (touches_.count(id)) finishTouch(id, location, true);
    ActiveTouch active;
    active.touch.id = id;
    active.touch.location = active.touch.previousLocation = active.touch.startLocation = location;
    Event event;
    for (auto& l : orderedListeners(EventListener::Type::TouchOneByOne)) {
        auto* t = static_cast<EventListenerTouchOneByOne*>(l.get());
        if (!isLive(t) || !t->onTouchBegan) continue;  // removed by an earlier handler
        if (t->onTouchBegan(&active.touch, &event)) {
            active.claimers.emplace_back(t);
            // Swallowing takes effect only with a claim. If the front listener answers false and a
            // swallowing one behind it answers true, that one is the sole claimer and those
            // further back are not asked.
            if (t->swallow_) break;
        }
        if (event.stopped) break;
    }
    // Stored after all the handlers have run. A touch nobody claimed is not stored, so its moves
    // and end find no entry and return at once.
    if (!active.claimers.empty()) touches_[id] = std::move(active);
}

void EventDispatcher::touchMoved(int id, const Vec2& location) {
    if (inputBlocked_) return;
    auto it = touches_.find(id);
    if (it == touches_.end()) return;
    // After a start at (10, 10) and moves to (14, 10) and (20, 10), previousLocation is (14, 10)
    // while startLocation stays (10, 10).
    it->second.touch.previousLocation = it->second.touch.location;
    it->second.touch.location = location;
    // Handlers get this copy, because the map entry may be erased while they run.
    Touch touch = it->second.touch;
    // A handler may end the touch (dropping its claimer list) or change the
    // listeners: moves go to a copy of the claimers, on the stack for the
    // usual few, so a drag does not allocate on every move.
    constexpr size_t kOnStack = 8;
    RefPtr<EventListenerTouchOneByOne> onStack[kOnStack];
    std::vector<RefPtr<EventListenerTouchOneByOne>> onHeap;
    const auto& claimers = it->second.claimers;
    const size_t n = claimers.size();
    RefPtr<EventListenerTouchOneByOne>* copy = onStack;
    if (n <= kOnStack) {
        std::copy(claimers.begin(), claimers.end(), onStack);
    } else {
        onHeap = claimers;
        copy = onHeap.data();
    }
    Event event;
    for (size_t i = 0; i < n; ++i) {
        EventListenerTouchOneByOne* t = copy[i].get();
        if (!isLive(t) || !t->onTouchMoved) continue;
        t->onTouchMoved(&touch, &event);
        if (event.stopped) break;
    }
}

void EventDispatcher::finishTouch(int id, const Vec2& location, bool cancelled) {
    auto it = touches_.find(id);
    if (it == touches_.end()) return;
    // Taken out of the map before any handler runs, so a handler that cancels all touches cannot
    // finish this one twice, and one that begins a touch with the same id gets a fresh entry.
    ActiveTouch active = std::move(it->second);
    touches_.erase(it);
    active.touch.previousLocation = active.touch.location;
    active.touch.location = location;
    Event event;
    for (auto& t : active.claimers) {
        if (!isLive(t.get())) continue;
        auto& fn = cancelled ? t->onTouchCancelled : t->onTouchEnded;
        if (fn) fn(&active.touch, &event);
        if (event.stopped) break;
    }
}

void EventDispatcher::touchEnded(int id, const Vec2& location) {
    // A finger lifted between replaceScene() and the start of the fade is ignored here; its entry
    // stays until the fade cancels it.
    if (inputBlocked_) return;
    finishTouch(id, location, false);
}

void EventDispatcher::touchCancelled(int id, const Vec2& location) {
    if (inputBlocked_) return;
    finishTouch(id, location, true);
}

// Ignores the input block on purpose of its callers: the director cancels held touches when input
// is already blocked. Ids are copied first because finishTouch() erases from touches_; an id that
// a handler has already finished is skipped.
void EventDispatcher::cancelAllTouches() {
    std::vector<std::pair<int, Vec2>> ids;
    for (auto& [id, t] : touches_) ids.emplace_back(id, t.touch.location);
    for (auto& [id, loc] : ids) finishTouch(id, loc, true);
}

void EventDispatcher::keyPressed(KeyCode code) {
    if (inputBlocked_) return;
    // A held key is reported once: the platform's auto-repeat is dropped here.
    if (!keysDown_.insert(static_cast<int>(code)).second) return;
    Event event;
    for (auto& l : orderedListeners(EventListener::Type::Keyboard)) {
        auto* k = static_cast<EventListenerKeyboard*>(l.get());
        if (!isLive(k) || !k->onKeyPressed) continue;
        k->onKeyPressed(code, &event);
        if (event.stopped) break;
    }
}

void EventDispatcher::keyReleased(KeyCode code) {
    // Forgotten even while input is blocked; otherwise a key let go during a fade would still
    // count as held and its next press would be dropped.
    keysDown_.erase(static_cast<int>(code));
    if (inputBlocked_) return;
    Event event;
    for (auto& l : orderedListeners(EventListener::Type::Keyboard)) {
        auto* k = static_cast<EventListenerKeyboard*>(l.get());
        if (!isLive(k) || !k->onKeyReleased) continue;
        k->onKeyReleased(code, &event);
        if (event.stopped) break;
    }
}

}  // namespace eng
