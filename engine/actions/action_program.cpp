// Building the compact form of an action tree, and the easing curves by id.
#include "engine/actions/action_program.h"

#include <algorithm>

#include "engine/actions/action.h"
#include "engine/actions/action_ease.h"

namespace eng::action_program {

// Gives out an index rather than a reference because a later push_back may move the ops. On
// refusal nothing is appended and index keeps its old value, so the caller must check the result
// first.
bool Builder::open(const Action* action, Kind kind, float duration, size_t& index) {
    if (ops.size() >= kMaxOps) return false;
    if (action) {
        // Null entries are never remembered, so a tree may hold several DATA ops. A linear search
        // is enough, as the list cannot outgrow kMaxOps.
        if (std::find(seen_.begin(), seen_.end(), action) != seen_.end()) return false;
        seen_.push_back(action);
    }
    Op op{};
    op.kind = kind;
    op.duration = duration;
    // Right as it stands for an op with nothing below it; close() overwrites it for the rest. A
    // parent at index 0 followed by two single ops gets 3 - 0 = 3.
    op.size = 1;
    index = ops.size();
    ops.push_back(op);
    return true;
}

// A null child refuses the tree just as an unsupported one does.
bool Builder::child(const Action* action) {
    return action && action->appendTo(*this);
}

float applyCurve(Curve curve, float param, float t) {
    switch (curve) {
        case Curve::BACK_IN:
            return easing::backIn(t);
        case Curve::BACK_OUT:
            return easing::backOut(t);
        case Curve::BACK_IN_OUT:
            return easing::backInOut(t);
        case Curve::EXPONENTIAL_IN:
            return easing::exponentialIn(t);
        case Curve::EXPONENTIAL_OUT:
            return easing::exponentialOut(t);
        case Curve::EXPONENTIAL_IN_OUT:
            return easing::exponentialInOut(t);
        case Curve::SINE_IN:
            return easing::sineIn(t);
        case Curve::SINE_OUT:
            return easing::sineOut(t);
        case Curve::SINE_IN_OUT:
            return easing::sineInOut(t);
        case Curve::QUARTIC_IN:
            return easing::quarticIn(t);
        case Curve::QUARTIC_OUT:
            return easing::quarticOut(t);
        case Curve::BOUNCE_OUT:
            return easing::bounceOut(t);
        case Curve::BOUNCE_IN:
            return easing::bounceIn(t);
        case Curve::POWER_IN:
            return easing::powerIn(t, param);
        case Curve::POWER_OUT:
            return easing::powerOut(t, param);
        case Curve::POWER_IN_OUT:
            return easing::powerInOut(t, param);
        case Curve::ELASTIC_OUT:
            return easing::elasticOut(t, param);
    }
    // A value outside the enum leaves the progress linear.
    return t;
}

}  // namespace eng::action_program
