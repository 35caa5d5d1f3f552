// Easing wrappers: each runs an inner interval action with its progress
// reshaped by an easing curve.
#pragma once

#include "engine/actions/action.h"

namespace eng {

// The inner action is driven through update() alone, not step(), so its own elapsed time stays at
// 0 during the run; ask the wrapper for getElapsed() and isDone().
class ActionEase : public ActionInterval {
public:
    // Returns false for a null inner action; otherwise the wrapper takes on its duration.
    bool init(ActionInterval* inner);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    ActionInterval* getInnerAction() const { return inner_.get(); }

protected:
    // Maps plain progress to the progress the inner action sees. It is not asked at t = 1 or
    // above, where update passes exactly 1.
    virtual float ease(float t) const = 0;
    // The compact form: this curve over the inner action's.
    bool appendEase(action_program::Builder& b, int curve, float param) const;
    // Not null once init has succeeded, and used without a test after that. The action is held,
    // not cloned, so it should not also be run elsewhere.
    RefPtr<ActionInterval> inner_;
};

// The class's closing semicolon is part of the macro, which is why the uses below have none.
#define ENG_DECLARE_EASE(Name)                                                   \
    class Name : public ActionEase {                                             \
    public:                                                                      \
        static RefPtr<Name> create(ActionInterval* inner);                       \
        RefPtr<Action> clone() const override;                                   \
        bool appendTo(action_program::Builder& b) const override;                \
                                                                                 \
    protected:                                                                   \
        float ease(float t) const override;                                      \
    };

ENG_DECLARE_EASE(EaseBackIn)
ENG_DECLARE_EASE(EaseBackOut)
ENG_DECLARE_EASE(EaseBackInOut)
ENG_DECLARE_EASE(EaseExponentialIn)
ENG_DECLARE_EASE(EaseExponentialOut)
ENG_DECLARE_EASE(EaseExponentialInOut)
ENG_DECLARE_EASE(EaseSineIn)
ENG_DECLARE_EASE(EaseSineOut)
ENG_DECLARE_EASE(EaseSineInOut)
ENG_DECLARE_EASE(EaseQuarticActionIn)
ENG_DECLARE_EASE(EaseQuarticActionOut)
ENG_DECLARE_EASE(EaseBounceOut)
ENG_DECLARE_EASE(EaseBounceIn)

#undef ENG_DECLARE_EASE

// t to the power rate.
class EaseIn : public ActionEase {
public:
    // A rate above 1 starts slowly, a rate between 0 and 1 starts fast, and 1 leaves the progress
    // as it is.
    static RefPtr<EaseIn> create(ActionInterval* inner, float rate);
    RefPtr<Action> clone() const override;
    bool appendTo(action_program::Builder& b) const override;

protected:
    float ease(float t) const override;
    float rate_ = 2;
};

// t to the power 1 / rate.
class EaseOut : public ActionEase {
public:
    // The rate must not be 0, since the exponent is 1 / rate. With rate 2, a quarter of the time
    // gives half the progress.
    static RefPtr<EaseOut> create(ActionInterval* inner, float rate);
    RefPtr<Action> clone() const override;
    bool appendTo(action_program::Builder& b) const override;

protected:
    float ease(float t) const override;
    float rate_ = 2;
};

// powerIn squeezed into the first half and its mirror image in the second: slow at both ends for
// rates above 1.
class EaseInOut : public ActionEase {
public:
    static RefPtr<EaseInOut> create(ActionInterval* inner, float rate);
    RefPtr<Action> clone() const override;
    bool appendTo(action_program::Builder& b) const override;

protected:
    float ease(float t) const override;
    float rate_ = 2;
};

// Shoots past the end and swings around it with shrinking swings, because the sine is scaled by
// 2^(-10t).
class EaseElasticOut : public ActionEase {
public:
    // The period is measured in progress, not seconds: 0.3 gives a little over three swings in a
    // run of any length.
    static RefPtr<EaseElasticOut> create(ActionInterval* inner, float period = 0.3f);
    RefPtr<Action> clone() const override;
    bool appendTo(action_program::Builder& b) const override;

protected:
    float ease(float t) const override;
    float period_ = 0.3f;
};

// Plain easing functions, for game code that eases by hand.
namespace easing {
// The back curves leave the range 0 to 1 on the way, so hand-written code must cope with values
// slightly below 0 or above 1.
float backIn(float t);
float backOut(float t);
float backInOut(float t);
// The exponential curves return exact end values at and beyond 0 or 1 where the bare power would
// miss them.
float exponentialIn(float t);
float exponentialOut(float t);
float exponentialInOut(float t);
float sineIn(float t);
float sineOut(float t);
float sineInOut(float t);
float quarticIn(float t);
float quarticOut(float t);
float bounceOut(float t);
float bounceIn(float t);
// Clamps to 0 and 1 outside the run; the period must not be 0.
float elasticOut(float t, float period);
float powerIn(float t, float rate);     // t ^ rate
float powerOut(float t, float rate);    // t ^ (1 / rate)
float powerInOut(float t, float rate);  // t ^ rate into the middle, mirrored out of it
}  // namespace easing

}  // namespace eng
