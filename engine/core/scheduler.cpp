// The scheduler's bookkeeping. Unscheduling only marks timers; the lists are
// compacted at the end of the next update (only the targets that changed). A target whose everything is gone
// leaves the lookup map at once, so an object built later at the same address
// starts clean (not paused, no stale timers).
#include "engine/core/scheduler.h"

#include <algorithm>

#include "engine/core/node.h"

namespace eng {

namespace {
// Float time steps of 1/60 s do not add up exactly; a timer due within this
// much of the current time runs in this frame.
constexpr float kTimeEpsilon = 1e-4f;
}  // namespace

struct Scheduler::Timer {
    std::string key;
    Callback fn;
    float interval = 0;
    unsigned repeat = 0;
    float delay = 0;
    float elapsed = 0;
    unsigned timesRun = 0;
    uint64_t firstTick = 0;
    bool delayDone = false;
    bool removed = false;
};

struct Scheduler::Target {
    const void* target = nullptr;
    bool paused = false;
    bool hasUpdate = false;
    bool retired = false;
    bool listed = false;  // in updates_ or updatesPending_
    bool dirty = false;   // has removed timers waiting for compaction
    std::vector<std::unique_ptr<Timer>> timers;
    size_t liveTimers = 0;
    bool dead() const { return liveTimers == 0 && !hasUpdate; }
};

Scheduler::Scheduler() = default;
Scheduler::~Scheduler() = default;

Scheduler::Target* Scheduler::findTarget(const void* target) const {
    auto it = targets_.find(target);
    return it == targets_.end() ? nullptr : it->second;
}

Scheduler::Target& Scheduler::getOrAddTarget(const void* target, bool paused) {
    if (Target* t = findTarget(target)) return *t;
    auto t = std::make_unique<Target>();
    t->target = target;
    t->paused = paused;
    Target* raw = t.get();
    order_.push_back(std::move(t));
    targets_.emplace(target, raw);
    return *raw;
}

void Scheduler::retire(Target* t) {
    if (t->retired) return;
    t->retired = true;
    targets_.erase(t->target);
    listsDirty_ = true;
}

void Scheduler::markDirty(Target* t) {
    if (t->dirty) return;
    t->dirty = true;
    dirty_.push_back(t);
}

void Scheduler::schedule(Callback fn, const void* target, float interval, unsigned repeat, float delay,
                         bool paused, const std::string& key) {
    if (!fn || !target) return;
    Target& t = getOrAddTarget(target, paused);
    for (auto& timer : t.timers)
        if (!timer->removed && timer->key == key) {
            timer->removed = true;
            --t.liveTimers;
            markDirty(&t);
        }
    auto timer = std::make_unique<Timer>();
    timer->key = key;
    timer->fn = std::move(fn);
    timer->interval = std::max(0.f, interval);
    timer->repeat = repeat;
    timer->delay = std::max(0.f, delay);
    timer->delayDone = timer->delay <= 0;
    timer->firstTick = inFrame_ ? tick_ + 1 : tick_;
    t.timers.push_back(std::move(timer));
    ++t.liveTimers;
}

void Scheduler::unschedule(const std::string& key, const void* target) {
    Target* t = findTarget(target);
    if (!t) return;
    for (auto& timer : t->timers)
        if (!timer->removed && timer->key == key) {
            timer->removed = true;
            --t->liveTimers;
            markDirty(t);
        }
    if (t->dead()) retire(t);
}

void Scheduler::unscheduleAllCallbacksForTarget(const void* target) {
    Target* t = findTarget(target);
    if (!t) return;
    for (auto& timer : t->timers) timer->removed = true;
    t->liveTimers = 0;
    markDirty(t);
    if (t->dead()) retire(t);
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    Target* t = findTarget(target);
    if (!t) return false;
    for (auto& timer : t->timers)
        if (!timer->removed && timer->key == key) return true;
    return false;
}

void Scheduler::scheduleUpdate(Node* node, bool paused) {
    if (!node) return;
    Target& t = getOrAddTarget(node, paused);
    if (t.hasUpdate) return;
    t.hasUpdate = true;
    if (t.listed) return;
    t.listed = true;
    if (inFrame_ || updating_)
        updatesPending_.push_back(&t);
    else
        updates_.push_back(&t);
}

void Scheduler::unscheduleUpdate(Node* node) {
    Target* t = findTarget(node);
    if (!t || !t->hasUpdate) return;
    t->hasUpdate = false;
    listsDirty_ = true;
    if (t->dead()) retire(t);
}

void Scheduler::unscheduleAllForTarget(const void* target) {
    Target* t = findTarget(target);
    if (!t) return;
    for (auto& timer : t->timers) timer->removed = true;
    t->liveTimers = 0;
    t->hasUpdate = false;
    markDirty(t);
    retire(t);
}

void Scheduler::unscheduleAll() {
    for (auto& t : order_) {
        for (auto& timer : t->timers) timer->removed = true;
        t->liveTimers = 0;
        t->hasUpdate = false;
        retire(t.get());
    }
    updatesPending_.clear();
    if (!updating_) compact();
}

void Scheduler::pauseTarget(const void* target) {
    if (Target* t = findTarget(target)) t->paused = true;
}

void Scheduler::resumeTarget(const void* target) {
    if (Target* t = findTarget(target)) t->paused = false;
}

bool Scheduler::isTargetPaused(const void* target) const {
    Target* t = findTarget(target);
    return t && t->paused;
}

size_t Scheduler::timerCount() const {
    size_t n = 0;
    for (auto& t : order_)
        if (!t->retired) n += t->liveTimers;
    return n;
}

void Scheduler::update(float dt) {
    updating_ = true;
    inFrame_ = true;
    // Node updates, in the order they were scheduled. A node may unschedule
    // or destroy others from inside update, so each is looked up again.
    for (size_t i = 0; i < updates_.size(); ++i) {
        Target* t = updates_[i];
        if (t->retired || !t->hasUpdate || t->paused) continue;
        Node* node = static_cast<Node*>(const_cast<void*>(t->target));
        RefPtr<Node> keep(node);
        node->update(dt);
    }
    // Timers. Targets and timers added during this loop wait for the next frame.
    const size_t targetCount = order_.size();
    for (size_t ti = 0; ti < targetCount; ++ti) {
        Target* t = order_[ti].get();
        if (t->paused || t->liveTimers == 0) continue;
        const size_t timerCount = t->timers.size();
        for (size_t i = 0; i < timerCount && i < t->timers.size(); ++i) {
            Timer* timer = t->timers[i].get();
            if (timer->removed || t->paused || timer->firstTick > tick_) continue;
            timer->elapsed += dt;
            float due = timer->delayDone ? timer->interval : timer->delay;
            if (timer->elapsed + kTimeEpsilon < due) continue;
            float passed = timer->elapsed;
            timer->elapsed = due > 0 ? std::max(0.f, timer->elapsed - due) : 0.f;
            timer->delayDone = true;
            bool last = timer->repeat != REPEAT_FOREVER && timer->timesRun >= timer->repeat;
            ++timer->timesRun;
            if (last) {
                timer->removed = true;
                --t->liveTimers;
                markDirty(t);
                if (t->dead()) retire(t);
            }
            // Timers are only freed by compaction after the loop, so the
            // callback may unschedule or replace its own key while it runs.
            timer->fn(passed);
            // The target may have been destroyed and unscheduled by the
            // callback; t stays valid until compaction.
        }
    }
    ++tick_;
    updating_ = false;
    inFrame_ = false;
    if (!updatesPending_.empty()) {
        updates_.insert(updates_.end(), updatesPending_.begin(), updatesPending_.end());
        updatesPending_.clear();
    }
    if (!dirty_.empty() || listsDirty_) compact();
}

void Scheduler::compact() {
    for (Target* t : dirty_) {
        t->dirty = false;
        t->timers.erase(std::remove_if(t->timers.begin(), t->timers.end(),
                                       [](const std::unique_ptr<Timer>& x) { return x->removed; }),
                        t->timers.end());
    }
    dirty_.clear();
    if (!listsDirty_) return;
    listsDirty_ = false;
    auto unlisted = [](Target* t) {
        if (!t->retired && t->hasUpdate) return false;
        t->listed = false;
        return true;
    };
    updates_.erase(std::remove_if(updates_.begin(), updates_.end(), unlisted), updates_.end());
    updatesPending_.erase(std::remove_if(updatesPending_.begin(), updatesPending_.end(), unlisted),
                          updatesPending_.end());
    // Targets left with nothing were retired (taken out of the map) when that
    // happened; a new object at the same address already has a fresh entry.
    order_.erase(std::remove_if(order_.begin(), order_.end(),
                                [](const std::unique_ptr<Target>& t) { return t->retired; }),
                 order_.end());
}

}  // namespace eng
