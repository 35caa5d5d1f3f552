// Action bases, and the pools actions are made from.
#include "engine/actions/action.h"

#include <algorithm>
#include <mutex>
#include <new>

#include "engine/base/block_pool.h"
#include "engine/core/node.h"

namespace eng {

namespace {
// Size classes of 16 bytes up to 256; larger actions come from the heap.
constexpr std::size_t kPoolStep = 16, kPoolMax = 256;

struct ActionPools {
    std::mutex lock;  // actions may be made on a loading thread
    BlockPool* pools[kPoolMax / kPoolStep];
    ActionPools() {
        for (std::size_t i = 0; i < kPoolMax / kPoolStep; ++i) pools[i] = new BlockPool((i + 1) * kPoolStep);
    }
};

// Never destroyed: actions may be released while the program exits.
ActionPools& actionPools() {
    static auto* p = new ActionPools();
    return *p;
}
}  // namespace

void* Action::operator new(std::size_t size) {
    if (size == 0 || size > kPoolMax) return ::operator new(size);
    ActionPools& p = actionPools();
    std::lock_guard<std::mutex> hold(p.lock);
    return p.pools[(size - 1) / kPoolStep]->allocate();
}

void Action::operator delete(void* ptr, std::size_t size) {
    if (!ptr) return;
    if (size == 0 || size > kPoolMax) {
        ::operator delete(ptr);
        return;
    }
    ActionPools& p = actionPools();
    std::lock_guard<std::mutex> hold(p.lock);
    p.pools[(size - 1) / kPoolStep]->release(ptr);
}

void Action::startWithTarget(Node* target) {
    originalTarget_ = target_ = target;
}

void Action::stop() { target_ = nullptr; }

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

bool ActionInterval::isDone() const { return elapsed_ + TIME_EPSILON >= duration_; }

}  // namespace eng
