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
    bool delayDone = false;
    bool removed = false;
};

struct Scheduler::Target {
    const void* target = nullptr;
    bool paused = false;
    bool hasUpdate = false;
    std::vector<std::unique_ptr<Timer>> timers;
    bool dead() const { return timers.empty() && !hasUpdate; }
};

Scheduler::Scheduler() = default;
Scheduler::~Scheduler() = default;

Scheduler::Target* Scheduler::findTarget(const void* target) const {
    auto it = targets_.find(target);
    return it == targets_.end() ? nullptr : it->second.get();
}

Scheduler::Target& Scheduler::getOrAddTarget(const void* target, bool paused) {
    auto it = targets_.find(target);
    if (it != targets_.end()) return *it->second;
    auto t = std::make_unique<Target>();
    t->target = target;
    t->paused = paused;
    Target& ref = *t;
    order_.push_back(t.get());
    targets_.emplace(target, std::move(t));
    return ref;
}

void Scheduler::schedule(Callback fn, const void* target, float interval, unsigned repeat, float delay, bool paused,
                         const std::string& key) {
    if (!fn || !target) return;
    Target& t = getOrAddTarget(target, paused);
    for (auto& timer : t.timers)
        if (!timer->removed && timer->key == key) {
            timer->removed = true;
            needsCompact_ = true;
        }
    auto timer = std::make_unique<Timer>();
    timer->key = key;
    timer->fn = std::move(fn);
    timer->interval = std::max(0.f, interval);
    timer->repeat = repeat;
    timer->delay = std::max(0.f, delay);
    timer->delayDone = timer->delay <= 0;
    t.timers.push_back(std::move(timer));
}

void Scheduler::unschedule(const std::string& key, const void* target) {
    Target* t = findTarget(target);
    if (!t) return;
    for (auto& timer : t->timers)
        if (!timer->removed && timer->key == key) {
            timer->removed = true;
            needsCompact_ = true;
        }
    if (!updating_) compact();
}

void Scheduler::unscheduleAllCallbacksForTarget(const void* target) {
    Target* t = findTarget(target);
    if (!t) return;
    for (auto& timer : t->timers) timer->removed = true;
    needsCompact_ = true;
    if (!updating_) compact();
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    Target* t = findTarget(target);
    if (!t) return false;
    for (auto& timer : t->timers)
        if (!timer->removed && timer->key == key) return true;
    return false;
}

void Scheduler::scheduleUpdate(Node* node, bool paused) {
    Target& t = getOrAddTarget(node, paused);
    if (t.hasUpdate) return;
    t.hasUpdate = true;
    if (updating_)
        updatesPending_.push_back(node);
    else
        updates_.push_back(node);
}

void Scheduler::unscheduleUpdate(Node* node) {
    Target* t = findTarget(node);
    if (!t || !t->hasUpdate) return;
    t->hasUpdate = false;
    needsCompact_ = true;
    if (!updating_) compact();
}

void Scheduler::unscheduleAllForTarget(const void* target) {
    Target* t = findTarget(target);
    if (!t) return;
    for (auto& timer : t->timers) timer->removed = true;
    t->hasUpdate = false;
    needsCompact_ = true;
    if (!updating_) compact();
}

void Scheduler::unscheduleAll() {
    for (Target* t : order_) {
        for (auto& timer : t->timers) timer->removed = true;
        t->hasUpdate = false;
    }
    needsCompact_ = true;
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
    for (Target* t : order_)
        for (auto& timer : t->timers)
            if (!timer->removed) ++n;
    return n;
}

void Scheduler::update(float dt) {
    updating_ = true;
    // Node updates, in the order they were scheduled. A node may unschedule
    // or destroy others from inside update, so each is looked up again.
    for (size_t i = 0; i < updates_.size(); ++i) {
        Node* node = updates_[i];
        Target* t = findTarget(node);
        if (!t || !t->hasUpdate || t->paused) continue;
        RefPtr<Node> keep(node);
        node->update(dt);
    }
    // Timers. Targets and timers added during this loop wait for the next frame.
    size_t targetCount = order_.size();
    for (size_t ti = 0; ti < targetCount; ++ti) {
        Target* t = order_[ti];
        if (t->paused) continue;
        size_t timerCount = t->timers.size();
        for (size_t i = 0; i < timerCount && i < t->timers.size(); ++i) {
            Timer* timer = t->timers[i].get();
            if (timer->removed || t->paused) continue;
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
                needsCompact_ = true;
            }
            // Copy: the callback may reschedule its own key, which replaces
            // (and may free) this timer's function.
            Callback fn = timer->fn;
            fn(passed);
            // The target may have been destroyed and unscheduled by the callback;
            // t stays valid until compaction.
        }
    }
    updating_ = false;
    if (!updatesPending_.empty()) {
        updates_.insert(updates_.end(), updatesPending_.begin(), updatesPending_.end());
        updatesPending_.clear();
    }
    if (needsCompact_) compact();
}

void Scheduler::compact() {
    needsCompact_ = false;
    for (Target* t : order_)
        t->timers.erase(std::remove_if(t->timers.begin(), t->timers.end(),
                                       [](const std::unique_ptr<Timer>& x) { return x->removed; }),
                        t->timers.end());
    updates_.erase(std::remove_if(updates_.begin(), updates_.end(),
                                  [this](Node* n) {
                                      Target* t = findTarget(n);
                                      return !t || !t->hasUpdate;
                                  }),
                   updates_.end());
    std::vector<Target*> keep;
    keep.reserve(order_.size());
    for (Target* t : order_) {
        if (t->dead())
            targets_.erase(t->target);
        else
            keep.push_back(t);
    }
    order_.swap(keep);
}

}  // namespace eng
