// Action bases, and the pools actions are made from.
#include "engine/actions/action.h"

#include <algorithm>
#include <mutex>
#include <new>

#include "engine/base/small_arena.h"
#include "engine/core/node.h"

namespace eng {

namespace {
// Actions may be made on a loading thread: the arena is locked.
struct ActionArena {
    std::mutex lock;
    SmallArena arena;
};

// Never destroyed: actions may be released while the program exits.
ActionArena& actionArena() {
    static auto* a = new ActionArena();
    return *a;
}
}  // namespace

void* Action::operator new(std::size_t size) {
    ActionArena& a = actionArena();
    std::lock_guard<std::mutex> hold(a.lock);
    return a.arena.allocate(size);
}

void Action::operator delete(void* ptr, std::size_t size) {
    if (!ptr) return;
    ActionArena& a = actionArena();
    std::lock_guard<std::mutex> hold(a.lock);
    a.arena.release(ptr, size);
}

void Action::startWithTarget(Node* target) {
    originalTarget_ = target_ = target;
}

void Action::stop() {
    target_ = nullptr;
}

void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    done_ = false;
}

void ActionInstant::step(float) {
    done_ = true;
    update(1.0f);
}

bool ActionInterval::initWithDuration(float d) {
    duration_ = d < 0 ? 0 : d;
    elapsed_ = 0;
    return true;
}

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
}

void ActionInterval::step(float dt) {
    elapsed_ += dt;
    float t = duration_ <= TIME_EPSILON ? 1.0f : elapsed_ / duration_;
    if (elapsed_ + TIME_EPSILON >= duration_) t = 1.0f;
    update(std::clamp(t, 0.0f, 1.0f));
}

bool ActionInterval::isDone() const {
    return elapsed_ + TIME_EPSILON >= duration_;
}

}  // namespace eng
