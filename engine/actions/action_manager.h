// Runs the actions of every node once per frame. It does not own the target
// nodes (a node removes its actions when destroyed) but holds each action.
// Actions added while the manager is stepping start on the next frame.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/actions/action.h"

namespace eng {

class ActionManager {
public:
    ActionManager();
    ~ActionManager();

    void addAction(Action* action, Node* target, bool paused);
    void removeAllActions();
    void removeAllActionsFromTarget(const Node* target);
    void removeAction(Action* action);
    void removeActionByTag(int tag, const Node* target);
    void removeAllActionsByTag(int tag, const Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    size_t getNumberOfRunningActions() const;

    void pauseTarget(const Node* target);
    void resumeTarget(const Node* target);

    void update(float dt);

private:
    struct Entry {
        RefPtr<Action> action;
        bool removed = false;
        bool fresh = false;  // added during the current update
    };
    struct Element {
        Node* target = nullptr;
        bool paused = false;
        std::vector<Entry> actions;
        size_t live = 0;
    };
    Element* find(const Node* target) const;
    void markRemoved(Element& e, size_t index);
    void compact();

    std::unordered_map<const Node*, std::unique_ptr<Element>> elements_;
    std::vector<Element*> order_;
    bool updating_ = false;
    bool needsCompact_ = false;
};

}  // namespace eng
