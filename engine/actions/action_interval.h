// Interval actions: moves, scales, rotations, fades, tints, jumps, Bezier
// curves, delays, tweens, and the composites sequence, spawn, repeat and
// repeat-forever. Moves add their increments to the node's position, so a
// node can be dragged while a move runs on it.
#pragma once

#include <functional>
#include <initializer_list>
#include <vector>

#include "engine/actions/action.h"
#include "engine/base/geometry.h"

namespace eng {

// The manager runs an added action in one of two ways. If appendTo() yields ops, they are copied
// into its arena and stepped there, while the object stays behind for its tag, target and clock.
// Otherwise startWithTarget() reads the node and update() applies the progress. Both ways have to
// give the same motion, so a change to one must be carried over to the other. Here the whole
// change, delta_, is known at creation; start_ and previous_ belong to a run.
class MoveBy : public ActionInterval {
public:
    static RefPtr<MoveBy> create(float duration, const Vec2& delta);
    bool init(float duration, const Vec2& delta);
    // The copy is built from the creation values alone, so progress, target and tag stay behind.
    // The result is typed RefPtr<Action> because covariant returns work for raw pointers but not
    // for smart pointer classes.
    RefPtr<Action> clone() const override { return create(duration_, delta_); }
    // Returning false, or adding no ops, makes ActionManager::compile() give up its builder and
    // the manager start the object itself. When ops are accepted, compile() calls
    // ActionInterval::startWithTarget() by name, so the override below is skipped and start_ and
    // previous_ are not written.
    bool appendTo(action_program::Builder& b) const override;
    RefPtr<Action> reverse() const override { return create(duration_, -delta_); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Vec2 delta_, start_, previous_;
};

class MoveTo : public MoveBy {
public:
    static RefPtr<MoveTo> create(float duration, const Vec2& position);
    bool init(float duration, const Vec2& position);
    RefPtr<Action> clone() const override { return create(duration_, end_); }
    bool appendTo(action_program::Builder& b) const override;
    RefPtr<Action> reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;

private:
    // Kept apart from the inherited delta_, which depends on where the node stands at the start.
    // With end_ at (100, 0), a node at (20, 0) needs a delta of (80, 0), but a clone run on a node
    // at (60, 0) needs (40, 0), so clone() has to pass end_.
    Vec2 end_;
};

class JumpBy : public ActionInterval {
public:
    static RefPtr<JumpBy> create(float duration, const Vec2& delta, float height, int jumps);
    bool init(float duration, const Vec2& delta, float height, int jumps);
    RefPtr<Action> clone() const override { return create(duration_, delta_, height_, jumps_); }
    // Just the travel is negated. height_ keeps its sign, so the way back arcs to the same side as
    // the way out.
    RefPtr<Action> reverse() const override { return create(duration_, -delta_, height_, jumps_); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Vec2 delta_, start_, previous_;
    float height_ = 0;
    int jumps_ = 1;
};

class JumpTo : public JumpBy {
public:
    static RefPtr<JumpTo> create(float duration, const Vec2& position, float height, int jumps);
    bool init(float duration, const Vec2& position, float height, int jumps);
    RefPtr<Action> clone() const override { return create(duration_, end_, height_, jumps_); }
    RefPtr<Action> reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;

private:
    Vec2 end_;
};

// The same three points are read as offsets from the start by BezierBy and as absolute positions
// by BezierTo.
struct BezierConfig {
    Vec2 endPosition;
    Vec2 controlPoint_1;
    Vec2 controlPoint_2;
};

// Cubic Bezier relative to the start position.
class BezierBy : public ActionInterval {
public:
    static RefPtr<BezierBy> create(float duration, const BezierConfig& config);
    bool init(float duration, const BezierConfig& config);
    RefPtr<Action> clone() const override { return create(duration_, config_); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    BezierConfig config_;
    Vec2 start_, previous_;
};

// Cubic Bezier through absolute control points.
class BezierTo : public BezierBy {
public:
    static RefPtr<BezierTo> create(float duration, const BezierConfig& config);
    bool init(float duration, const BezierConfig& config);
    RefPtr<Action> clone() const override { return create(duration_, toConfig_); }
    void startWithTarget(Node* target) override;

private:
    // The absolute points as given. clone() reads these rather than config_, whose offsets would
    // tie the copy to this run's start position.
    BezierConfig toConfig_;
};

class ScaleTo : public ActionInterval {
public:
    static RefPtr<ScaleTo> create(float duration, float s) { return create(duration, s, s); }
    static RefPtr<ScaleTo> create(float duration, float sx, float sy);
    bool init(float duration, float sx, float sy);
    RefPtr<Action> clone() const override { return create(duration_, endX_, endY_); }
    bool appendTo(action_program::Builder& b) const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float startX_ = 1, startY_ = 1, endX_ = 1, endY_ = 1, deltaX_ = 0, deltaY_ = 0;
};

class ScaleBy : public ScaleTo {
public:
    // Repeated from ScaleTo because a create() declared in this class hides the inherited
    // overloads; the copy here also makes sure that a ScaleBy comes back.
    static RefPtr<ScaleBy> create(float duration, float s) { return create(duration, s, s); }
    static RefPtr<ScaleBy> create(float duration, float sx, float sy);
    RefPtr<Action> clone() const override { return create(duration_, endX_, endY_); }
    bool appendTo(action_program::Builder& b) const override;
    // Here endX_ and endY_ are factors, not final scales: 2 reverses to 0.5, and 0.5 to 2. They
    // must still hold the factors after a start, since clone() and reverse() may be called at any
    // time.
    RefPtr<Action> reverse() const override { return create(duration_, 1 / endX_, 1 / endY_); }
    void startWithTarget(Node* target) override;
};

class RotateTo : public ActionInterval {
public:
    static RefPtr<RotateTo> create(float duration, float degrees);
    bool init(float duration, float degrees);
    RefPtr<Action> clone() const override { return create(duration_, end_); }
    bool appendTo(action_program::Builder& b) const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float end_ = 0, start_ = 0, diff_ = 0;
};

class RotateBy : public ActionInterval {
public:
    static RefPtr<RotateBy> create(float duration, float degrees);
    bool init(float duration, float degrees);
    RefPtr<Action> clone() const override { return create(duration_, delta_); }
    bool appendTo(action_program::Builder& b) const override;
    RefPtr<Action> reverse() const override { return create(duration_, -delta_); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float delta_ = 0, start_ = 0;
};

class FadeTo : public ActionInterval {
public:
    static RefPtr<FadeTo> create(float duration, uint8_t opacity);
    bool init(float duration, uint8_t opacity);
    RefPtr<Action> clone() const override { return create(duration_, to_); }
    bool appendTo(action_program::Builder& b) const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    // Subtracting two uint8_t values promotes them to int, so fading from 255 to 0 gives a
    // difference of -255. Storing that difference in a uint8_t would lose the sign.
    uint8_t from_ = 255, to_ = 255;
};

class FadeIn : public FadeTo {
public:
    static RefPtr<FadeIn> create(float duration);
    RefPtr<Action> clone() const override { return create(duration_); }
    // Defined out of line because FadeOut is not declared yet at this point; FadeOut::reverse()
    // can be inline since FadeIn comes first.
    RefPtr<Action> reverse() const override;
};

class FadeOut : public FadeTo {
public:
    static RefPtr<FadeOut> create(float duration);
    RefPtr<Action> clone() const override { return create(duration_); }
    RefPtr<Action> reverse() const override { return FadeIn::create(duration_); }
};

class TintTo : public ActionInterval {
public:
    static RefPtr<TintTo> create(float duration, uint8_t r, uint8_t g, uint8_t b);
    static RefPtr<TintTo> create(float duration, const Color3B& c) { return create(duration, c.r, c.g, c.b); }
    bool init(float duration, const Color3B& c);
    RefPtr<Action> clone() const override { return create(duration_, to_); }
    bool appendTo(action_program::Builder& b) const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Color3B from_, to_;
};

class TintBy : public ActionInterval {
public:
    static RefPtr<TintBy> create(float duration, int dr, int dg, int db);
    bool init(float duration, int dr, int dg, int db);
    RefPtr<Action> clone() const override { return create(duration_, dr_, dg_, db_); }
    bool appendTo(action_program::Builder& b) const override;
    RefPtr<Action> reverse() const override { return create(duration_, -dr_, -dg_, -db_); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    // Signed and wider than a colour channel, so a change can darken as well as brighten: a dr_ of
    // 40 reverses to -40.
    int dr_ = 0, dg_ = 0, db_ = 0;
    Color3B from_;
};

class DelayTime : public ActionInterval {
public:
    static RefPtr<DelayTime> create(float duration);
    bool init(float duration) { return initWithDuration(duration); }
    RefPtr<Action> clone() const override { return create(duration_); }
    bool appendTo(action_program::Builder& b) const override;
    RefPtr<Action> reverse() const override { return create(duration_); }
};

// Tweens a float from one value to another, reporting each step's value.
class ActionFloat : public ActionInterval {
public:
    using Callback = std::function<void(float value)>;
    static RefPtr<ActionFloat> create(float duration, float from, float to, Callback cb);
    bool init(float duration, float from, float to, Callback cb);
    RefPtr<Action> clone() const override { return create(duration_, from_, to_, cb_); }
    void update(float t) override;

private:
    float from_ = 0, to_ = 0;
    // A clone copies the function object, so captured values are duplicated while captured
    // pointers and references still lead to the same objects. These must outlive every copy that
    // may run.
    Callback cb_;
};

// An interval action whose update is game code: fn(target, t) with t in [0, 1].
class ActionCustom : public ActionInterval {
public:
    using Callback = std::function<void(Node* target, float t)>;
    static RefPtr<ActionCustom> create(float duration, Callback fn);
    bool init(float duration, Callback fn);
    RefPtr<Action> clone() const override { return create(duration_, fn_); }
    // The function may remove the action or drop the last other reference to its node: the manager
    // holds both while it steps an object, and checks for removal before it asks isDone().
    void update(float t) override;

private:
    Callback fn_;
};

using ActionList = std::vector<RefPtr<FiniteTimeAction>>;

namespace detail {
// Lets composites take what clone() and reverse() give (RefPtr<Action>);
// anything that is not a timed action is dropped.
inline FiniteTimeAction* asFinite(Action* a) { return dynamic_cast<FiniteTimeAction*>(a); }
// Pointers to timed action classes prefer this overload, as the conversion to the nearer base
// ranks higher, and so avoid the runtime cast.
inline FiniteTimeAction* asFinite(FiniteTimeAction* a) { return a; }
}  // namespace detail

// Runs its actions one after the other.
class Sequence : public ActionInterval {
public:
    static RefPtr<Sequence> createWithList(ActionList actions);
    template <class... A>
    static RefPtr<Sequence> create(A&&... actions) {
        // The list refers to the caller's own objects, not to clones. A temporary RefPtr argument
        // lives until the full expression ends, so the raw pointer from asFinite() is still valid
        // when the list takes its reference.
        return createWithList(ActionList{RefPtr<FiniteTimeAction>(detail::asFinite(actions))...});
    }
    bool init(ActionList actions);
    // The copy needs parts of its own: an action has one target and one clock, so two sequences
    // sharing a part would disturb each other's progress.
    RefPtr<Action> clone() const override;
    bool appendTo(action_program::Builder& b) const override;
    RefPtr<Action> reverse() const override;
    void startWithTarget(Node* target) override;
    // The manager stops the outer action and knows nothing of the parts, so passing the stop on is
    // up to this class. It is also called after a compact run, in which the parts were never
    // started, so it has to cope with that.
    void stop() override;
    void update(float t) override;

private:
    ActionList actions_;
    // What a step needs, in one array (actions_ holds the references).
    struct Step {
        FiniteTimeAction* action;
        float start, duration;
    };
    // The pointers in here own nothing. A change to actions_ must be matched here, or a step may
    // point to a freed action.
    std::vector<Step> steps_;
    // The value -1 means that no part has started, as 0 is already the first part. A compact run
    // does not touch it.
    int current_ = -1;        // index of the last started action
    bool currentDone_ = false;
};

// Runs its actions at the same time; lasts as long as the longest.
class Spawn : public ActionInterval {
public:
    static RefPtr<Spawn> createWithList(ActionList actions);
    template <class... A>
    static RefPtr<Spawn> create(A&&... actions) {
        return createWithList(ActionList{RefPtr<FiniteTimeAction>(detail::asFinite(actions))...});
    }
    bool init(ActionList actions);
    RefPtr<Action> clone() const override;
    bool appendTo(action_program::Builder& b) const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    ActionList actions_;
    // Parts can end at different times: with parts of 1 and 3 seconds the spawn lasts 3, and the
    // first is over long before the whole, so one flag for the group would not do.
    std::vector<bool> done_;
};

// Runs an action a number of times.
class Repeat : public ActionInterval {
public:
    static RefPtr<Repeat> create(FiniteTimeAction* action, unsigned times);
    bool init(FiniteTimeAction* action, unsigned times);
    RefPtr<Action> clone() const override;
    bool appendTo(action_program::Builder& b) const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    RefPtr<FiniteTimeAction> inner_;
    // Unsigned, so a negative count passed to create() would convert to a very large one.
    unsigned times_ = 1, completed_ = 0;
    bool innerRunning_ = false;
};

// Runs an interval action again and again; never done.
class RepeatForever : public ActionInterval {
public:
    static RefPtr<RepeatForever> create(ActionInterval* action);
    bool init(ActionInterval* action);
    RefPtr<Action> clone() const override;
    bool appendTo(action_program::Builder& b) const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    // With false here the manager does not retire the object after a step; it runs until it is
    // removed or its node is forgotten. In a compact run the manager asks the runner about the ops
    // instead of calling this.
    bool isDone() const override { return false; }

private:
    RefPtr<ActionInterval> inner_;
};

}  // namespace eng
