/*
 * Actions that do their whole work in one update call, which ActionInstant::step makes with
 * progress 1. Those that change the node test target_ first, since stop() clears it. Show, hide,
 * place and the flips can also be written as compact ops through openInstant, with their values
 * copied into the op. The call-backs and RemoveSelf write no such form here and run as objects.
 */
#include "engine/actions/action_instant.h"

#include <typeinfo>

#include "engine/actions/action_program.h"
#include "engine/core/node.h"

namespace eng {

using action_program::Builder;
using action_program::Kind;

namespace {
// The op of an instant action whose class is exactly T.
template <class T>
action_program::Op* openInstant(const T* a, Builder& b, Kind kind) {
    size_t i;
    // The type is tested first, so a derived class adds no op. The duration is 0.
    if (typeid(*a) != typeid(T) || !b.open(a, kind, 0, i)) return nullptr;
    b.at(i).instant = true;
    // Callers fill in the op at once, before anything else is added to the builder that could move
    // it.
    return &b.at(i);
}
}  // namespace

RefPtr<CallFunc> CallFunc::create(std::function<void()> fn) { return makeRef<CallFunc>(std::move(fn)); }
bool CallFunc::init(std::function<void()> fn) {
    fn_ = std::move(fn);
    return true;
}
void CallFunc::update(float) {
    // Copy: the call-back may destroy this action (its node's actions stop).
    auto fn = fn_;
    // Calling an empty std::function would throw, so an action made without one does nothing.
    if (fn) fn();
}

RefPtr<CallFuncN> CallFuncN::create(std::function<void(Node*)> fn) { return makeRef<CallFuncN>(std::move(fn)); }
bool CallFuncN::init(std::function<void(Node*)> fn) {
    fn_ = std::move(fn);
    return true;
}
void CallFuncN::update(float) {
    // Copied for the same reason as in CallFunc: the call may release the action that holds it.
    auto fn = fn_;
    if (fn) fn(target_);
}

RefPtr<RemoveSelf> RemoveSelf::create(bool cleanup) { return makeRef<RemoveSelf>(cleanup); }
bool RemoveSelf::init(bool cleanup) {
    cleanup_ = cleanup;
    return true;
}
void RemoveSelf::update(float) {
    // Kept as the last statement, so no member is read after the node has been removed.
    if (target_) target_->removeFromParentAndCleanup(cleanup_);
}

RefPtr<Show> Show::create() { return makeRef<Show>(); }
RefPtr<Action> Show::reverse() const { return Hide::create(); }
void Show::update(float) {
    if (target_) target_->setVisible(true);
}
bool Show::appendTo(Builder& b) const { return openInstant(this, b, Kind::SHOW); }

RefPtr<Hide> Hide::create() { return makeRef<Hide>(); }
void Hide::update(float) {
    if (target_) target_->setVisible(false);
}
bool Hide::appendTo(Builder& b) const { return openInstant(this, b, Kind::HIDE); }

RefPtr<Place> Place::create(const Vec2& pos) { return makeRef<Place>(pos); }
bool Place::init(const Vec2& pos) {
    pos_ = pos;
    return true;
}
void Place::update(float) {
    if (target_) target_->setPosition(pos_);
}
bool Place::appendTo(Builder& b) const {
    action_program::Op* op = openInstant(this, b, Kind::PLACE);
    // A null op means the compact form was refused. The pointer then converts to false on return,
    // and the action runs as an object.
    if (op) action_program::put(op->u.instant.point, pos_);
    return op;
}

RefPtr<FlipX> FlipX::create(bool flip) { return makeRef<FlipX>(flip); }
bool FlipX::init(bool flip) {
    flip_ = flip;
    return true;
}
void FlipX::update(float) {
    if (target_) target_->setFlippedX(flip_);
}
bool FlipX::appendTo(Builder& b) const {
    action_program::Op* op = openInstant(this, b, Kind::FLIP_X);
    // The wanted state is stored, not a toggle, just as update sets it.
    if (op) op->u.instant.flip = flip_;
    return op;
}

RefPtr<FlipY> FlipY::create(bool flip) { return makeRef<FlipY>(flip); }
bool FlipY::init(bool flip) {
    flip_ = flip;
    return true;
}
void FlipY::update(float) {
    if (target_) target_->setFlippedY(flip_);
}
bool FlipY::appendTo(Builder& b) const {
    action_program::Op* op = openInstant(this, b, Kind::FLIP_Y);
    if (op) op->u.instant.flip = flip_;
    return op;
}

}  // namespace eng
