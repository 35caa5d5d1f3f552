#include "engine/actions/action.h"

#include <algorithm>

#include "engine/core/node.h"

namespace eng {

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
