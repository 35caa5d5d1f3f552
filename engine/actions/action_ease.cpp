/*
 * Runs an inner interval action with its progress bent by a curve. A wrapper copies the inner
 * action's duration, passes start and stop on to it, and in update hands it ease(t) in place of t.
 * The curves are free functions in the easing namespace; a macro builds the wrappers that need
 * just t, and those with a rate or period are written out below it. When an action is written in
 * compact form, appendTo stores the matching Curve value and then the inner action's own op, so a
 * curve exists both as a function and as an enum value.
 */
#include "engine/actions/action_ease.h"

#include <cmath>
#include <typeinfo>

#include "engine/actions/action_program.h"

namespace eng {

using action_program::Curve;

namespace easing {
namespace {
constexpr float kPi = 3.14159265358979f;
constexpr float kBack = 1.70158f;
}  // namespace

// Negative while t is below kBack / (kBack + 1), about 0.63, so the inner action first moves
// backwards. At t = 0.5 the result is about -0.088.
float backIn(float t) { return t * t * ((kBack + 1) * t - kBack); }
// Equals 1 - backIn(1 - t): shifting t by -1 puts the end of the run at zero, and the curve passes
// 1 before it settles there.
float backOut(float t) {
    t -= 1;
    return t * t * ((kBack + 1) * t + kBack) + 1;
}
float backInOut(float t) {
    // The larger constant makes up for each half being scaled down by 2. The halves meet at 0.5
    // when t is 0.5.
    const float s = kBack * 1.525f;
    t *= 2;
    if (t < 1) return (t * t * ((s + 1) * t - s)) / 2;
    t -= 2;
    return (t * t * ((s + 1) * t + s)) / 2 + 1;
}
// Without the test the curve would start at 2^-10, about 0.001, and the target would jump slightly
// on the first frame.
float exponentialIn(float t) { return t <= 0 ? 0 : std::pow(2.0f, 10 * (t - 1)); }
// The power leaves 1 - 2^-10, about 0.999, at the end, so t = 1 is answered separately.
float exponentialOut(float t) { return t >= 1 ? 1 : 1 - std::pow(2.0f, -10 * t); }
float exponentialInOut(float t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    if (t < 0.5f) return 0.5f * std::pow(2.0f, 10 * (2 * t - 1));
    return 0.5f * (2 - std::pow(2.0f, -10 * (2 * t - 1)));
}
float sineIn(float t) { return 1 - std::cos(t * kPi / 2); }
float sineOut(float t) { return std::sin(t * kPi / 2); }
// The cosine falls from 1 to -1 over the run, which gives 0, 0.5 and 1 at t = 0, 0.5 and 1.
float sineInOut(float t) { return -0.5f * (std::cos(kPi * t) - 1); }
float quarticIn(float t) { return t * t * t * t; }
float quarticOut(float t) {
    t -= 1;
    return 1 - t * t * t * t;
}
// Four parabolas of equal steepness. The first rises from 0 to 1, and the later ones dip to 0.75,
// 0.9375 and 0.984375. Neighbours meet at 1, so a change to one offset or limit breaks the joins.
float bounceOut(float t) {
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}
float bounceIn(float t) { return 1 - bounceOut(1 - t); }
float powerIn(float t, float rate) { return std::pow(t, rate); }
// The inverse of powerIn for the same rate: with rate 2, t = 0.25 gives 0.5. The rate must not be
// 0.
float powerOut(float t, float rate) { return std::pow(t, 1 / rate); }
// With rate 2, t = 0.25 gives 0.125 and t = 0.75 gives 0.875; the halves meet at 0.5 for any
// positive rate.
float powerInOut(float t, float rate) {
    t *= 2;
    if (t < 1) return 0.5f * std::pow(t, rate);
    return 1 - 0.5f * std::pow(2 - t, rate);
}
float elasticOut(float t, float period) {
    if (t <= 0 || t >= 1) return t <= 0 ? 0 : 1;
    // A quarter period of shift makes the sine -1 at t = 0, so the swing starts from 0 without a
    // jump. The period is a divisor and must not be 0.
    float s = period / 4;
    return std::pow(2.0f, -10 * t) * std::sin((t - s) * kPi * 2 / period) + 1;
}
}  // namespace easing

bool ActionEase::init(ActionInterval* inner) {
    if (!inner) return false;
    inner_ = inner;
    // The duration is copied here, so a later setDuration on the inner action does not change the
    // wrapper's length.
    return initWithDuration(inner->getDuration());
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void ActionEase::stop() {
    // The inner action is stopped first, while this wrapper still has its target.
    inner_->stop();
    ActionInterval::stop();
}

// The end bypasses the curve, so the inner action gets exactly 1 and lands on its end value
// whatever rounding the curve has.
void ActionEase::update(float t) { inner_->update(t >= 1.0f ? 1.0f : ease(t)); }

bool ActionEase::appendEase(action_program::Builder& b, int curve, float param) const {
    size_t i;
    // The op is reached through its index each time, because child() adds further ops after it. A
    // false from open() or child() goes up to the caller, with the op left unclosed.
    if (!b.open(this, action_program::Kind::EASE, duration_, i)) return false;
    b.at(i).curve = static_cast<Curve>(curve);
    b.at(i).u.ease.param = param;
    if (!b.child(inner_.get())) return false;
    b.close(i);
    return true;
}

// The expression is evaluated with t in scope. The typeid test keeps a derived class, which may
// override ease(), from being written with this curve. In clone(), the temporary holding the inner
// copy lives until create() has returned.
#define ENG_DEFINE_EASE(Name, expr, curve)                                                 \
    RefPtr<Name> Name::create(ActionInterval* inner) { return makeRef<Name>(inner); }     \
    RefPtr<Action> Name::clone() const {                                                   \
        return create(static_cast<ActionInterval*>(inner_->clone().get()));                \
    }                                                                                      \
    float Name::ease(float t) const { return expr; }                                       \
    bool Name::appendTo(action_program::Builder& b) const {                                \
        return typeid(*this) == typeid(Name) && appendEase(b, static_cast<int>(curve), 0); \
    }

// Both columns must name the same shape: the function drives the action when it runs as an object,
// the Curve value when it runs in compact form.
ENG_DEFINE_EASE(EaseBackIn, easing::backIn(t), Curve::BACK_IN)
ENG_DEFINE_EASE(EaseBackOut, easing::backOut(t), Curve::BACK_OUT)
ENG_DEFINE_EASE(EaseBackInOut, easing::backInOut(t), Curve::BACK_IN_OUT)
ENG_DEFINE_EASE(EaseExponentialIn, easing::exponentialIn(t), Curve::EXPONENTIAL_IN)
ENG_DEFINE_EASE(EaseExponentialOut, easing::exponentialOut(t), Curve::EXPONENTIAL_OUT)
ENG_DEFINE_EASE(EaseExponentialInOut, easing::exponentialInOut(t), Curve::EXPONENTIAL_IN_OUT)
ENG_DEFINE_EASE(EaseSineIn, easing::sineIn(t), Curve::SINE_IN)
ENG_DEFINE_EASE(EaseSineOut, easing::sineOut(t), Curve::SINE_OUT)
ENG_DEFINE_EASE(EaseSineInOut, easing::sineInOut(t), Curve::SINE_IN_OUT)
ENG_DEFINE_EASE(EaseQuarticActionIn, easing::quarticIn(t), Curve::QUARTIC_IN)
ENG_DEFINE_EASE(EaseQuarticActionOut, easing::quarticOut(t), Curve::QUARTIC_OUT)
ENG_DEFINE_EASE(EaseBounceOut, easing::bounceOut(t), Curve::BOUNCE_OUT)
ENG_DEFINE_EASE(EaseBounceIn, easing::bounceIn(t), Curve::BOUNCE_IN)

#undef ENG_DEFINE_EASE

RefPtr<EaseIn> EaseIn::create(ActionInterval* inner, float rate) {
    // The inherited init takes just the inner action, so the rate is stored afterwards, and not
    // when creation gave null.
    RefPtr<EaseIn> a = makeRef<EaseIn>(inner);
    if (a) a->rate_ = rate;
    return a;
}
RefPtr<Action> EaseIn::clone() const { return create(static_cast<ActionInterval*>(inner_->clone().get()), rate_); }
float EaseIn::ease(float t) const { return easing::powerIn(t, rate_); }
bool EaseIn::appendTo(action_program::Builder& b) const {
    // The rate travels as the op's parameter; the parameterless curves write 0 there.
    return typeid(*this) == typeid(EaseIn) && appendEase(b, static_cast<int>(Curve::POWER_IN), rate_);
}

RefPtr<EaseOut> EaseOut::create(ActionInterval* inner, float rate) {
    RefPtr<EaseOut> a = makeRef<EaseOut>(inner);
    if (a) a->rate_ = rate;
    return a;
}
RefPtr<Action> EaseOut::clone() const { return create(static_cast<ActionInterval*>(inner_->clone().get()), rate_); }
float EaseOut::ease(float t) const { return easing::powerOut(t, rate_); }
bool EaseOut::appendTo(action_program::Builder& b) const {
    return typeid(*this) == typeid(EaseOut) && appendEase(b, static_cast<int>(Curve::POWER_OUT), rate_);
}

RefPtr<EaseInOut> EaseInOut::create(ActionInterval* inner, float rate) {
    RefPtr<EaseInOut> a = makeRef<EaseInOut>(inner);
    if (a) a->rate_ = rate;
    return a;
}
RefPtr<Action> EaseInOut::clone() const { return create(static_cast<ActionInterval*>(inner_->clone().get()), rate_); }
float EaseInOut::ease(float t) const { return easing::powerInOut(t, rate_); }
bool EaseInOut::appendTo(action_program::Builder& b) const {
    return typeid(*this) == typeid(EaseInOut) && appendEase(b, static_cast<int>(Curve::POWER_IN_OUT), rate_);
}

RefPtr<EaseElasticOut> EaseElasticOut::create(ActionInterval* inner, float period) {
    RefPtr<EaseElasticOut> a = makeRef<EaseElasticOut>(inner);
    // Set after creation like the rates above; until then the member's default of 0.3 stands.
    if (a) a->period_ = period;
    return a;
}
RefPtr<Action> EaseElasticOut::clone() const {
    return create(static_cast<ActionInterval*>(inner_->clone().get()), period_);
}
float EaseElasticOut::ease(float t) const { return easing::elasticOut(t, period_); }
bool EaseElasticOut::appendTo(action_program::Builder& b) const {
    return typeid(*this) == typeid(EaseElasticOut) && appendEase(b, static_cast<int>(Curve::ELASTIC_OUT), period_);
}

}  // namespace eng
