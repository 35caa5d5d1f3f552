// Instant actions: call-backs, remove-self, show, hide, place and flips.
#pragma once

#include <functional>

#include "engine/actions/action.h"
#include "engine/base/geometry.h"

namespace eng {

// Calls a function once, when the action is reached. An empty function is accepted and does
// nothing.
class CallFunc : public ActionInstant {
public:
    static RefPtr<CallFunc> create(std::function<void()> fn);
    bool init(std::function<void()> fn);
    RefPtr<Action> clone() const override { return create(fn_); }
    // Calls the same function again, since a call cannot be undone. Returning an action rather
    // than null keeps a Sequence with a call-back in it reversible.
    RefPtr<Action> reverse() const override { return create(fn_); }
    void update(float t) override;

private:
    // Clones copy this, so state captured by value is duplicated, while captured pointers still
    // refer to the same object.
    std::function<void()> fn_;
};

// A call-back that receives the target node.
class CallFuncN : public ActionInstant {
public:
    static RefPtr<CallFuncN> create(std::function<void(Node*)> fn);
    bool init(std::function<void(Node*)> fn);
    // There is no reverse() here, so the base's null applies and a Sequence holding this action
    // cannot be reversed.
    RefPtr<Action> clone() const override { return create(fn_); }
    void update(float t) override;

private:
    std::function<void(Node*)> fn_;
};

// Takes the target out of its parent. It has no reverse, as the former parent is not remembered.
class RemoveSelf : public ActionInstant {
public:
    static RefPtr<RemoveSelf> create(bool cleanup = true);
    bool init(bool cleanup);
    RefPtr<Action> clone() const override { return create(cleanup_); }
    void update(float t) override;

private:
    // Passed on unchanged to removeFromParentAndCleanup.
    bool cleanup_ = true;
};

class Show : public ActionInstant {
public:
    static RefPtr<Show> create();
    bool init() { return true; }
    RefPtr<Action> clone() const override { return create(); }
    bool appendTo(action_program::Builder& b) const override;
    // Defined in the source file because Hide is declared further down.
    RefPtr<Action> reverse() const override;
    void update(float t) override;
};

class Hide : public ActionInstant {
public:
    static RefPtr<Hide> create();
    bool init() { return true; }
    RefPtr<Action> clone() const override { return create(); }
    bool appendTo(action_program::Builder& b) const override;
    RefPtr<Action> reverse() const override { return Show::create(); }
    void update(float t) override;
};

// Sets the position in one go. The old position is not kept, so there is no reverse.
class Place : public ActionInstant {
public:
    static RefPtr<Place> create(const Vec2& pos);
    bool init(const Vec2& pos);
    RefPtr<Action> clone() const override { return create(pos_); }
    bool appendTo(action_program::Builder& b) const override;
    void update(float t) override;

private:
    Vec2 pos_;
};

// Sets the flip to a given state instead of toggling it, so running it twice changes nothing more.
class FlipX : public ActionInstant {
public:
    static RefPtr<FlipX> create(bool flip);
    bool init(bool flip);
    RefPtr<Action> clone() const override { return create(flip_); }
    bool appendTo(action_program::Builder& b) const override;
    // Sets the opposite state, whatever the node had before this action ran.
    RefPtr<Action> reverse() const override { return create(!flip_); }
    void update(float t) override;

private:
    bool flip_ = false;
};

class FlipY : public ActionInstant {
public:
    static RefPtr<FlipY> create(bool flip);
    bool init(bool flip);
    RefPtr<Action> clone() const override { return create(flip_); }
    bool appendTo(action_program::Builder& b) const override;
    RefPtr<Action> reverse() const override { return create(!flip_); }
    void update(float t) override;

private:
    bool flip_ = false;
};

}  // namespace eng
