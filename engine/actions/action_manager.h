// Runs the actions of every node once per frame. It does not own the target
// nodes (a node removes its actions when destroyed) but holds each action.
// An action added while the manager is stepping waits for the next frame, so
// an action always takes its first step in the frame after it was run.
// Stopping an action (by itself, by tag, or all of a node's) calls its stop(),
// so a sequence stopped from inside one of its own call-backs goes no further.
// Removed entries are only marked; the lists are compacted at the end of the
// next update, touching just the targets that changed.
// Actions made only of the engine's own tweens and composites run in their
// compact form (action_program.h), kept in pools here; the rest run as
// objects. Either way they step in the same order with the same results.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/actions/action.h"
#include "engine/actions/action_program.h"
#include "engine/base/small_arena.h"

namespace eng {

class ActionManager {
public:
    ActionManager();
    ~ActionManager();

    // Starts the action on the target. An action already running (here or on
    // another node) is refused: one action object drives one node at a time.
    void addAction(Action* action, Node* target, bool paused);
    void removeAllActions();
    void removeAllActionsFromTarget(const Node* target);
    // The target is being destroyed: drops its actions without calling back
    // into it.
    void forgetTarget(const Node* target);
    void removeAction(Action* action);
    void removeActionByTag(int tag, const Node* target);
    void removeAllActionsByTag(int tag, const Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    size_t getNumberOfRunningActions() const;

    void pauseTarget(const Node* target);
    void resumeTarget(const Node* target);
    bool isTargetPaused(const Node* target) const;

    void update(float dt);

    // Whether new actions may run in compact form (on by default; tests
    // compare both forms).
    void setCompactForm(bool on) { compact_ = on; }
    // Running actions that run in compact form.
    size_t getNumberOfCompactActions() const;

private:
    struct Entry {
        RefPtr<Action> action;
        action_program::Op* ops = nullptr;  // the compact form, or null: runs as an object
        uint64_t firstTick = 0;             // the update in which it takes its first step
        bool removed = false;
    };
    // A target's actions. Elements, their lists and compact forms come from
    // the manager's arena, so a target's bookkeeping lies together.
    struct Element {
        explicit Element(SmallArena* arena) : actions(ArenaAllocator<Entry>(arena)) {}
        Node* target = nullptr;
        bool paused = false;
        bool detached = false;  // no longer in the map (its node was destroyed)
        bool dirty = false;     // has removed entries waiting for compaction
        std::vector<Entry, ArenaAllocator<Entry>> actions;
        size_t live = 0;
    };
    Element* find(const Node* target) const;
    // Marks the entry removed; calls the action's stop() when stopIt.
    void markRemoved(Element& e, size_t index, bool stopIt);
    void compact();
    // The compact form of an action starting on its target, or null.
    action_program::Op* compile(Action* action, Node* target);
    // One frame of a compact entry; true when it is done.
    bool stepCompact(Element& e, size_t index, float dt);
    action_program::Op* allocateOps(size_t count);
    void releaseOps(action_program::Op* ops);
    void destroy(Element* e);

    SmallArena arena_;  // first: it outlives everything below
    std::unordered_map<const Node*, Element*> elements_;
    std::vector<Element*> order_;  // in the order targets first ran an action
    std::vector<Element*> dirty_;
    uint64_t tick_ = 0;
    uint64_t removals_ = 0;  // entries removed and targets forgotten, ever
    bool updating_ = false;
    bool compact_ = true;
};

}  // namespace eng
