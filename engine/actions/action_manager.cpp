// The per-frame stepping of actions. Removal during a step only marks entries;
// the lists are compacted once the step is over, so nothing an action does to
// its own node or to others invalidates the loop.
#include "engine/actions/action_manager.h"

#include <algorithm>
#include <cstring>

#include "engine/actions/action_runner.h"
#include "engine/base/log.h"
#include "engine/core/node.h"

namespace eng {

using action_program::Op;

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() {
    for (Element* e : order_) destroy(e);
}

void ActionManager::destroy(Element* e) {
    for (Entry& x : e->actions) releaseOps(x.ops);
    e->~Element();
    arena_.release(e, sizeof(Element));
}

Op* ActionManager::allocateOps(size_t count) { return static_cast<Op*>(arena_.allocate(count * sizeof(Op))); }

// The root op's subtree is the whole form.
void ActionManager::releaseOps(Op* ops) {
    if (ops) arena_.release(ops, ops->size * sizeof(Op));
}

Op* ActionManager::compile(Action* action, Node* target) {
    if (!compact_) return nullptr;
    action_program::Builder b;
    b.ops.reserve(8);
    if (!action->appendTo(b) || b.ops.empty()) return nullptr;
    Op* ops = allocateOps(b.ops.size());
    std::memcpy(static_cast<void*>(ops), b.ops.data(), b.ops.size() * sizeof(Op));
    // Starting reads the node only; no game code runs.
    struct Starting {
        Node* node;
        Node* target() const { return node; }
        bool running() const { return true; }
    } ctx{target};
    action_program::Runner<Starting>(ctx).start(ops);
    // The object gets its target (and a fresh clock), nothing else: its
    // parts never run.
    if (auto* interval = dynamic_cast<ActionInterval*>(action))
        interval->ActionInterval::startWithTarget(target);
    else if (auto* instant = dynamic_cast<ActionInstant*>(action))
        instant->ActionInstant::startWithTarget(target);
    else
        action->Action::startWithTarget(target);
    return ops;
}

bool ActionManager::stepCompact(Element& e, size_t index, float dt) {
    // Running while neither this entry was removed nor its node destroyed
    // (a node setter may run game code that does either).
    // Only when something was removed since the step began is the entry
    // itself looked at.
    struct Stepping {
        Element* e;
        size_t index;
        Node* node;
        const uint64_t* removals;
        uint64_t seen;
        Node* target() const { return node; }
        [[gnu::always_inline]] bool running() {
            if (*removals == seen) return true;
            if (e->detached || e->actions[index].removed) return false;
            seen = *removals;
            return true;
        }
    } ctx{&e, index, e.target, &removals_, removals_};
    Op* ops = e.actions[index].ops;
    action_program::Runner<Stepping> run(ctx);
    return run.step(ops, dt) && run.isDone(ops);
}

size_t ActionManager::getNumberOfCompactActions() const {
    size_t n = 0;
    for (auto& e : order_)
        for (const Entry& x : e->actions)
            if (!x.removed && x.ops) ++n;
    return n;
}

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
        e = new (arena_.allocate(sizeof(Element))) Element(&arena_);
        e->target = target;
        e->paused = paused;
        order_.push_back(e);
        elements_.emplace(target, e);
    }
    Entry entry;
    entry.action = action;
    entry.firstTick = updating_ ? tick_ + 1 : tick_;
    e->actions.push_back(std::move(entry));
    ++e->live;
    if (Op* ops = compile(action, target))
        e->actions.back().ops = ops;
    else
        action->startWithTarget(target);
}

void ActionManager::markRemoved(Element& e, size_t index, bool stopIt) {
    Entry& x = e.actions[index];
    if (x.removed) return;
    x.removed = true;
    ++removals_;
    --e.live;
    if (!e.dirty) {
        e.dirty = true;
        dirty_.push_back(&e);
    }
    // Hold the action: stop() may run code that drops other references.
    RefPtr<Action> action = x.action;
    if (x.ops) {
        // The object shows how far its compact form got.
        const Op& top = x.ops[0];
        if (top.instant)
            static_cast<ActionInstant*>(action.get())->done_ = top.flag;
        else if (top.kind != action_program::Kind::REPEAT_FOREVER)
            static_cast<ActionInterval*>(action.get())->elapsed_ = top.elapsed;
    }
    if (stopIt)
        action->stop();
    else
        action->setTarget(nullptr);
}

void ActionManager::removeAllActions() {
    for (size_t ei = 0; ei < order_.size(); ++ei) {
        Element* e = order_[ei];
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
    ++removals_;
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
        // fetch ahead in stages, each reading what the one before fetched:
        // the element and its list, then the node and the first action.
        if (ei + 8 < count) {
            const Element* ahead = order_[ei + 8];
            __builtin_prefetch(ahead);
            __builtin_prefetch(ahead->actions.data());
        }
        if (ei + 4 < count) {
            const Element* ahead = order_[ei + 4];
            if (!ahead->detached && !ahead->actions.empty()) {
                const Entry& first = ahead->actions.front();
                __builtin_prefetch(first.ops ? static_cast<const void*>(first.ops) : first.action.get());
                __builtin_prefetch(ahead->target, 1);
                __builtin_prefetch(&ahead->target->getPosition(), 1);
            }
        }
        Element* e = order_[ei];
        if (e->paused || e->live == 0) continue;
        // An action object may remove or destroy its own target (remove-self):
        // it is held while objects step. Compact forms run no game code of
        // their own and stop at once when their node goes.
        RefPtr<Node> keep;
        for (size_t i = 0; i < e->actions.size(); ++i) {
            if (e->actions[i].removed || e->actions[i].firstTick > tick_) continue;
            if (e->actions[i].ops) {
                bool done = stepCompact(*e, i, dt);
                if (e->actions[i].removed) continue;  // stopped during its own step
                if (done) markRemoved(*e, i, true);
            } else {
                if (!keep) keep = e->target;
                // The list may grow during step: hold the action, not the entry.
                Action* action = e->actions[i].action.get();
                RefPtr<Action> hold(action);
                action->step(dt);
                if (e->actions[i].removed) continue;  // stopped during its own step
                if (action->isDone()) markRemoved(*e, i, true);
            }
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
        for (Entry& x : e->actions)
            if (x.removed) {
                releaseOps(x.ops);
                x.ops = nullptr;
            }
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
    for (Element*& e : order_)
        if (e->actions.empty() && e->detached) {
            destroy(e);
            e = nullptr;
        }
    order_.erase(std::remove(order_.begin(), order_.end(), nullptr), order_.end());
}

}  // namespace eng
