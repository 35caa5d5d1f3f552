// Per-frame updates and timed callbacks by key. Targets are nodes (or any
// object address); a paused target's callbacks do not run. Safe to schedule
// and unschedule from inside callbacks. Frame-thread only.
//
// Timing on the virtual clock: a callback scheduled at any point of frame F
// (or between frames F and F+1) starts counting in frame F+1, so a one-shot
// after 0.7 s runs in the 42nd frame after it was scheduled.
#pragma once

#include <climits>
#include <cstdint>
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
    // A key already scheduled for the target is replaced (its old callback
    // and timing are gone, also when replaced from inside that callback).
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

    // The director calls this before the frame's actions run: from here on,
    // anything scheduled waits for the next frame.
    void beginFrame() { inFrame_ = true; }
    // Runs node updates, then timers; ends the frame.
    void update(float dt);

    size_t timerCount() const;

private:
    struct Timer;
    struct Target;
    Target* findTarget(const void* target) const;
    Target& getOrAddTarget(const void* target, bool paused);
    void retire(Target* t);
    void markDirty(Target* t);
    void compact();

    std::unordered_map<const void*, Target*> targets_;
    std::vector<std::unique_ptr<Target>> order_;  // targets in the order they were first used
    std::vector<Target*> updates_;                // targets with update(), in order of scheduling
    std::vector<Target*> updatesPending_;
    std::vector<Target*> dirty_;
    uint64_t tick_ = 0;
    bool inFrame_ = false;
    bool updating_ = false;
    bool listsDirty_ = false;
};

}  // namespace eng
