// Per-frame updates and timed callbacks by key. Targets are nodes (or any
// object address); a paused target's callbacks do not run. Safe to schedule
// and unschedule from inside callbacks. Frame-thread only.
#pragma once

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

class Node;

class Scheduler {
public:
    using Callback = std::function<void(float)>;
    static constexpr unsigned REPEAT_FOREVER = UINT_MAX - 1;

    Scheduler();
    ~Scheduler();

    // interval 0: every frame. repeat: extra runs after the first
    // (REPEAT_FOREVER for no end). delay: time before the first run.
    // A key already scheduled for the target is replaced.
    void schedule(Callback fn, const void* target, float interval, unsigned repeat, float delay, bool paused,
                  const std::string& key);
    void unschedule(const std::string& key, const void* target);
    void unscheduleAllCallbacksForTarget(const void* target);
    bool isScheduled(const std::string& key, const void* target) const;

    void scheduleUpdate(Node* node, bool paused);
    void unscheduleUpdate(Node* node);

    // Removes callbacks and update of the target.
    void unscheduleAllForTarget(const void* target);
    void unscheduleAll();

    void pauseTarget(const void* target);
    void resumeTarget(const void* target);
    bool isTargetPaused(const void* target) const;

    // Runs node updates, then timers.
    void update(float dt);

    size_t timerCount() const;

private:
    struct Timer;
    struct Target;
    Target* findTarget(const void* target) const;
    Target& getOrAddTarget(const void* target, bool paused);
    void compact();

    std::unordered_map<const void*, std::unique_ptr<Target>> targets_;
    std::vector<Target*> order_;  // targets in the order they were first used
    std::vector<Node*> updates_;  // nodes with update(), in order of scheduling
    std::vector<Node*> updatesPending_;
    bool updating_ = false;
    bool needsCompact_ = false;
};

}  // namespace eng
