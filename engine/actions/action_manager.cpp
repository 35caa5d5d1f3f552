#include "engine/actions/action_manager.h"

#include <algorithm>

#include "engine/core/node.h"

namespace eng {

ActionManager::ActionManager() = default;
ActionManager::~ActionManager() = default;

ActionManager::Element* ActionManager::find(const Node* target) const {
    auto it = elements_.find(target);
    return it == elements_.end() ? nullptr : it->second.get();
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    Element* e = find(target);
    if (!e) {
        auto el = std::make_unique<Element>();
        el->target = target;
        el->paused = paused;
        e = el.get();
        order_.push_back(e);
        elements_.emplace(target, std::move(el));
    }
    for (const Entry& x : e->actions)
        if (!x.removed && x.action.get() == action) return;  // already running
    Entry entry;
    entry.action = action;
    entry.fresh = updating_;
    e->actions.push_back(std::move(entry));
    ++e->live;
    action->startWithTarget(target);
}

void ActionManager::markRemoved(Element& e, size_t index) {
    Entry& x = e.actions[index];
    if (x.removed) return;
    x.removed = true;
    --e.live;
    needsCompact_ = true;
}

void ActionManager::removeAllActions() {
    for (Element* e : order_)
        for (size_t i = 0; i < e->actions.size(); ++i) markRemoved(*e, i);
    if (!updating_) compact();
}

void ActionManager::removeAllActionsFromTarget(const Node* target) {
    Element* e = find(target);
    if (!e) return;
    for (size_t i = 0; i < e->actions.size(); ++i) markRemoved(*e, i);
    if (!updating_) compact();
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    for (Element* e : order_)
        for (size_t i = 0; i < e->actions.size(); ++i)
            if (!e->actions[i].removed && e->actions[i].action.get() == action) {
                markRemoved(*e, i);
                if (!updating_) compact();
                return;
            }
}

void ActionManager::removeActionByTag(int tag, const Node* target) {
    Element* e = find(target);
    if (!e) return;
    for (size_t i = 0; i < e->actions.size(); ++i)
        if (!e->actions[i].removed && e->actions[i].action->getTag() == tag) {
            markRemoved(*e, i);
            break;
        }
    if (!updating_) compact();
}

void ActionManager::removeAllActionsByTag(int tag, const Node* target) {
    Element* e = find(target);
    if (!e) return;
    for (size_t i = 0; i < e->actions.size(); ++i)
        if (!e->actions[i].removed && e->actions[i].action->getTag() == tag) markRemoved(*e, i);
    if (!updating_) compact();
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
    for (Element* e : order_) n += e->live;
    return n;
}

void ActionManager::pauseTarget(const Node* target) {
    if (Element* e = find(target)) e->paused = true;
}

void ActionManager::resumeTarget(const Node* target) {
    if (Element* e = find(target)) e->paused = false;
}

void ActionManager::update(float dt) {
    updating_ = true;
    size_t count = order_.size();
    for (size_t ei = 0; ei < count; ++ei) {
        Element* e = order_[ei];
        if (e->paused || e->live == 0) continue;
        // An action may remove or destroy its own target (remove-self).
        RefPtr<Node> keep(e->target);
        for (size_t i = 0; i < e->actions.size(); ++i) {
            if (e->actions[i].removed || e->actions[i].fresh) continue;
            // The vector may grow during step: hold the action, not the entry.
            RefPtr<Action> action = e->actions[i].action;
            action->step(dt);
            if (e->actions[i].removed) continue;  // stopped during its own step
            if (action->isDone()) {
                markRemoved(*e, i);
                action->stop();
            }
            if (e->paused) break;
        }
    }
    for (Element* e : order_)
        for (Entry& x : e->actions) x.fresh = false;
    updating_ = false;
    if (needsCompact_) compact();
}

void ActionManager::compact() {
    needsCompact_ = false;
    std::vector<Element*> keep;
    keep.reserve(order_.size());
    for (Element* e : order_) {
        e->actions.erase(std::remove_if(e->actions.begin(), e->actions.end(), [](const Entry& x) { return x.removed; }),
                         e->actions.end());
        if (e->actions.empty())
            elements_.erase(e->target);
        else
            keep.push_back(e);
    }
    order_.swap(keep);
}

}  // namespace eng
