// The per-frame stepping of actions. Removal during a step only marks entries;
// the lists are compacted once the step is over, so nothing an action does to
// its own node or to others invalidates the loop.
#include "engine/actions/action_manager.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/core/node.h"

namespace eng {

ActionManager::ActionManager() = default;
ActionManager::~ActionManager() = default;

ActionManager::Element* ActionManager::find(const Node* target) const {
    auto it = elements_.find(target);
    return it == elements_.end() ? nullptr : it->second;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    if (action->getTarget()) {
        // Running already: starting it again would tear it from its node.
        if (action->getTarget() != target)
            logPrint(LogPriority::Warn, "engine", "an action can run on one node at a time; ignored");
        return;
    }
    Element* e = find(target);
    if (!e) {
        auto el = std::make_unique<Element>();
        el->target = target;
        el->paused = paused;
        e = el.get();
        order_.push_back(std::move(el));
        elements_.emplace(target, e);
    }
    Entry entry;
    entry.action = action;
    entry.firstTick = updating_ ? tick_ + 1 : tick_;
    e->actions.push_back(std::move(entry));
    ++e->live;
    action->startWithTarget(target);
}

void ActionManager::markRemoved(Element& e, size_t index, bool stopIt) {
    Entry& x = e.actions[index];
    if (x.removed) return;
    x.removed = true;
    --e.live;
    if (!e.dirty) {
        e.dirty = true;
        dirty_.push_back(&e);
    }
    // Hold the action: stop() may run code that drops other references.
    RefPtr<Action> action = x.action;
    if (stopIt)
        action->stop();
    else
        action->setTarget(nullptr);
}

void ActionManager::removeAllActions() {
    for (size_t ei = 0; ei < order_.size(); ++ei) {
        Element* e = order_[ei].get();
        for (size_t i = 0; i < e->actions.size(); ++i) markRemoved(*e, i, true);
    }
}

void ActionManager::removeAllActionsFromTarget(const Node* target) {
    Element* e = find(target);
    if (!e) return;
    for (size_t i = 0; i < e->actions.size(); ++i) markRemoved(*e, i, true);
}

void ActionManager::forgetTarget(const Node* target) {
    Element* e = find(target);
    if (!e) return;
    for (size_t i = 0; i < e->actions.size(); ++i) markRemoved(*e, i, false);
    // A new node may be built at the same address before the lists are
    // compacted; it must get an element of its own.
    e->detached = true;
    elements_.erase(target);
    if (!e->dirty) {
        e->dirty = true;
        dirty_.push_back(e);
    }
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    Element* e = action->getOriginalTarget() ? find(action->getOriginalTarget()) : nullptr;
    auto scan = [&](Element& el) {
        for (size_t i = 0; i < el.actions.size(); ++i)
            if (!el.actions[i].removed && el.actions[i].action.get() == action) {
                markRemoved(el, i, true);
                return true;
            }
        return false;
    };
    bool found = e && scan(*e);
    // An action whose node was forgotten or never given is looked for everywhere.
    for (size_t ei = 0; !found && ei < order_.size(); ++ei)
        if (!order_[ei]->detached) found = scan(*order_[ei]);
}

void ActionManager::removeActionByTag(int tag, const Node* target) {
    Element* e = find(target);
    if (!e) return;
    for (size_t i = 0; i < e->actions.size(); ++i)
        if (!e->actions[i].removed && e->actions[i].action->getTag() == tag) {
            markRemoved(*e, i, true);
            break;
        }
}

void ActionManager::removeAllActionsByTag(int tag, const Node* target) {
    Element* e = find(target);
    if (!e) return;
    for (size_t i = 0; i < e->actions.size(); ++i)
        if (!e->actions[i].removed && e->actions[i].action->getTag() == tag) markRemoved(*e, i, true);
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    Element* e = find(target);
    if (!e) return nullptr;
    for (const Entry& x : e->actions)
        if (!x.removed && x.action->getTag() == tag) return x.action.get();
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    Element* e = find(target);
    return e ? e->live : 0;
}

size_t ActionManager::getNumberOfRunningActions() const {
    size_t n = 0;
    for (auto& e : order_) n += e->live;
    return n;
}

void ActionManager::pauseTarget(const Node* target) {
    if (Element* e = find(target)) e->paused = true;
}

void ActionManager::resumeTarget(const Node* target) {
    if (Element* e = find(target)) e->paused = false;
}

bool ActionManager::isTargetPaused(const Node* target) const {
    Element* e = find(target);
    return e && e->paused;
}

void ActionManager::update(float dt) {
    updating_ = true;
    // Elements added during this loop are appended and wait for the next frame.
    const size_t count = order_.size();
    for (size_t ei = 0; ei < count; ++ei) {
        // The loop is bound by memory latency (thousands of small objects):
        // fetch the elements ahead, then their actions and nodes.
        if (ei + 8 < count) __builtin_prefetch(order_[ei + 8].get());
        if (ei + 4 < count) {
            const Element* ahead = order_[ei + 4].get();
            __builtin_prefetch(ahead->target);
            if (!ahead->actions.empty()) {
                __builtin_prefetch(ahead->actions.data());
                __builtin_prefetch(ahead->actions.front().action.get());
            }
        }
        Element* e = order_[ei].get();
        if (e->paused || e->live == 0) continue;
        // An action may remove or destroy its own target (remove-self).
        RefPtr<Node> keep(e->target);
        for (size_t i = 0; i < e->actions.size(); ++i) {
            if (e->actions[i].removed || e->actions[i].firstTick > tick_) continue;
            // The list may grow during step: hold the action, not the entry.
            Action* action = e->actions[i].action.get();
            RefPtr<Action> hold(action);
            action->step(dt);
            if (e->actions[i].removed) continue;  // stopped during its own step
            if (action->isDone()) markRemoved(*e, i, true);
            if (e->paused || e->live == 0) break;
        }
    }
    ++tick_;
    updating_ = false;
    if (!dirty_.empty()) compact();
}

void ActionManager::compact() {
    bool emptied = false;
    for (Element* e : dirty_) {
        e->dirty = false;
        e->actions.erase(
            std::remove_if(e->actions.begin(), e->actions.end(), [](const Entry& x) { return x.removed; }),
            e->actions.end());
        if (e->actions.empty()) {
            emptied = true;
            if (!e->detached) elements_.erase(e->target);
            e->detached = true;
        }
    }
    dirty_.clear();
    if (!emptied) return;
    // Elements without actions go; their targets are already out of the map.
    order_.erase(
        std::remove_if(order_.begin(), order_.end(),
                       [](const std::unique_ptr<Element>& e) { return e->actions.empty() && e->detached; }),
        order_.end());
}

}  // namespace eng
