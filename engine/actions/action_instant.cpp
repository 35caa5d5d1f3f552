#include "engine/actions/action_instant.h"

#include "engine/core/node.h"

namespace eng {

RefPtr<CallFunc> CallFunc::create(std::function<void()> fn) { return makeRef<CallFunc>(std::move(fn)); }
bool CallFunc::init(std::function<void()> fn) {
    fn_ = std::move(fn);
    return true;
}
void CallFunc::update(float) {
    // Copy: the call-back may destroy this action (its node's actions stop).
    auto fn = fn_;
    if (fn) fn();
}

RefPtr<CallFuncN> CallFuncN::create(std::function<void(Node*)> fn) { return makeRef<CallFuncN>(std::move(fn)); }
bool CallFuncN::init(std::function<void(Node*)> fn) {
    fn_ = std::move(fn);
    return true;
}
void CallFuncN::update(float) {
    auto fn = fn_;
    if (fn) fn(target_);
}

RefPtr<RemoveSelf> RemoveSelf::create(bool cleanup) { return makeRef<RemoveSelf>(cleanup); }
bool RemoveSelf::init(bool cleanup) {
    cleanup_ = cleanup;
    return true;
}
void RemoveSelf::update(float) {
    if (target_) target_->removeFromParentAndCleanup(cleanup_);
}

RefPtr<Show> Show::create() { return makeRef<Show>(); }
RefPtr<Action> Show::reverse() const { return Hide::create(); }
void Show::update(float) {
    if (target_) target_->setVisible(true);
}

RefPtr<Hide> Hide::create() { return makeRef<Hide>(); }
void Hide::update(float) {
    if (target_) target_->setVisible(false);
}

RefPtr<Place> Place::create(const Vec2& pos) { return makeRef<Place>(pos); }
bool Place::init(const Vec2& pos) {
    pos_ = pos;
    return true;
}
void Place::update(float) {
    if (target_) target_->setPosition(pos_);
}

RefPtr<FlipX> FlipX::create(bool flip) { return makeRef<FlipX>(flip); }
bool FlipX::init(bool flip) {
    flip_ = flip;
    return true;
}
void FlipX::update(float) {
    if (target_) target_->setFlippedX(flip_);
}

RefPtr<FlipY> FlipY::create(bool flip) { return makeRef<FlipY>(flip); }
bool FlipY::init(bool flip) {
    flip_ = flip;
    return true;
}
void FlipY::update(float) {
    if (target_) target_->setFlippedY(flip_);
}

}  // namespace eng
