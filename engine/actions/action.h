// Base classes of timed actions. An action runs on one target node, is stepped
// once per frame by the ActionManager with the frame's dt, and is removed when
// done. Intervals count elapsed time from 0: after n frames of 1/60 s an
// interval of d seconds is at n/60/d, and it finishes on the frame at which the
// elapsed time reaches d.
// An action runs only while its node is running and not paused, and one
// action object drives one node at a time (run a clone() on another). Actions
// hold their call-backs: one that keeps a RefPtr to its own node keeps the
// node alive until the action ends.
#pragma once

#include <cstddef>

#include "engine/base/ref.h"

namespace eng {

class ActionManager;
class Node;
namespace action_program {
class Builder;
}

class Action : public Ref {
public:
    static constexpr int INVALID_TAG = -1;
    // Time within which an interval counts as finished, against float drift.
    static constexpr float TIME_EPSILON = 1e-4f;

    ~Action() override = default;

    // Actions are small and made in bursts: they come from pools of their
    // own, so one action's parts lie together and apart from the nodes.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);

    virtual RefPtr<Action> clone() const = 0;
    // The reversed action, or null where there is none.
    virtual RefPtr<Action> reverse() const { return nullptr; }

    virtual void startWithTarget(Node* target);
    virtual void stop();
    // Advance by dt seconds.
    virtual void step(float dt) = 0;
    // Apply progress t in [0, 1].
    virtual void update(float /*t*/) {}
    virtual bool isDone() const { return true; }
    // Writes the action's compact form for the action manager
    // (action_program.h); false for actions that must run as objects. Only
    // the engine's own classes write one, and only for their exact type.
    virtual bool appendTo(action_program::Builder&) const { return false; }

    Node* getTarget() const { return target_; }
    void setTarget(Node* t) { target_ = t; }
    Node* getOriginalTarget() const { return originalTarget_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

protected:
    Node* target_ = nullptr;
    Node* originalTarget_ = nullptr;
    int tag_ = INVALID_TAG;
};

class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }
    void setDuration(float d) { duration_ = d; }

protected:
    float duration_ = 0;
};

// An action that happens at once (duration 0).
class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return done_; }

protected:
    friend class ActionManager;  // marks the end of a run in compact form
    bool done_ = false;
};

// An action spread over a duration.
class ActionInterval : public FiniteTimeAction {
public:
    bool initWithDuration(float d);
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    float getElapsed() const { return elapsed_; }

protected:
    friend class ActionManager;  // writes back the elapsed time of a compact run
    float elapsed_ = 0;
};

}  // namespace eng
