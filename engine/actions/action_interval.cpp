/*
 * Actions that change a node over time, and the ones that combine others: sequence, spawn and
 * repeats. A leaf reads its start values from the node in startWithTarget and computes the new
 * value from them in update, so it must be started before it is updated. The combining actions
 * turn their own progress back into seconds and drive their parts through start, update and stop.
 * appendTo writes the same action into a Builder, and a part that refuses makes the whole
 * combination refuse. After a part has run, the combining actions test target_ again, because a
 * part may have stopped them.
 */
#include "engine/actions/action_interval.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "engine/actions/action_program.h"
#include "engine/core/node.h"

namespace eng {

using action_program::Builder;
using action_program::Kind;
using action_program::lerpByte;

namespace {
// The op of a leaf whose class is exactly T (derived classes run as objects).
template <class T>
bool openLeaf(const T* a, Builder& b, Kind kind, float duration, size_t& index) {
    // The type is tested before open(), so a refused class leaves no op behind.
    return typeid(*a) == typeid(T) && b.open(a, kind, duration, index);
}
}  // namespace

// ---- moves ----

RefPtr<MoveBy> MoveBy::create(float d, const Vec2& delta) { return makeRef<MoveBy>(d, delta); }
bool MoveBy::init(float d, const Vec2& delta) {
    // The offset is relative to wherever the node stands when the action starts.
    delta_ = delta;
    return initWithDuration(d);
}
void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Both begin at the node's position, so the first update sees no outside movement.
    previous_ = start_ = target->getPosition();
}
void MoveBy::update(float t) {
    if (!target_) return;
    // Keep whatever else moved the node since the last step.
    Vec2 np = action_program::movedTo(start_, previous_, target_->getPosition(), delta_, t);
    target_->setPosition(np);
    // Remembers the position written here; a difference at the next update means that something
    // else moved the node.
    previous_ = np;
}
bool MoveBy::appendTo(Builder& b) const {
    size_t i;
    if (!openLeaf(this, b, Kind::MOVE_BY, duration_, i)) return false;
    action_program::put(b.at(i).u.move.delta, delta_);
    return true;
}

RefPtr<MoveTo> MoveTo::create(float d, const Vec2& p) { return makeRef<MoveTo>(d, p); }
bool MoveTo::init(float d, const Vec2& p) {
    // The offset cannot be known yet; it is worked out when the action starts.
    end_ = p;
    return initWithDuration(d);
}
void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    // From (10, 0) to an end of (50, 0) the offset is (40, 0). It is computed anew at each start,
    // so one action can run again from another place.
    delta_ = end_ - target->getPosition();
}
bool MoveTo::appendTo(Builder& b) const {
    size_t i, end;
    // The end point gets a DATA op of its own, opened inside the move's op. That is why the move
    // is closed after it.
    if (!openLeaf(this, b, Kind::MOVE_TO, duration_, i) || !b.open(nullptr, Kind::DATA, 0, end)) return false;
    action_program::put(b.at(end).u.instant.point, end_);
    b.close(i);
    return true;
}

RefPtr<JumpBy> JumpBy::create(float d, const Vec2& delta, float h, int jumps) {
    return makeRef<JumpBy>(d, delta, h, jumps);
}
bool JumpBy::init(float d, const Vec2& delta, float h, int jumps) {
    delta_ = delta;
    height_ = h;
    // At least one jump, so that zero or a negative count still gives an arc.
    jumps_ = std::max(1, jumps);
    return initWithDuration(d);
}
void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    previous_ = start_ = target->getPosition();
}
void JumpBy::update(float t) {
    if (!target_) return;
    // The position within the current hop: with 2 jumps, t = 0.75 gives 1.5 and so 0.5, the top of
    // the second hop.
    float frac = std::fmod(t * jumps_, 1.0f);
    // At the end the arc adds no height, and the node lands on the offset itself.
    if (t >= 1.0f) frac = 0;
    // 4 * frac * (1 - frac) is 0 at both ends of a hop and 1 in the middle, so height_ is the peak
    // above the straight path. A height of 50 gives 37.5 at a quarter of a hop.
    float y = height_ * 4 * frac * (1 - frac) + delta_.y * t;
    float x = delta_.x * t;
    Vec2 cur = target_->getPosition();
    // Shifts the base by whatever else moved the node. If the last step wrote x = 10 and the node
    // is now at 13, the whole path moves by 3.
    start_ += cur - previous_;
    Vec2 np = start_ + Vec2(x, y);
    target_->setPosition(np);
    previous_ = np;
}

RefPtr<JumpTo> JumpTo::create(float d, const Vec2& p, float h, int jumps) { return makeRef<JumpTo>(d, p, h, jumps); }
bool JumpTo::init(float d, const Vec2& p, float h, int jumps) {
    end_ = p;
    // The zero offset is a placeholder until startWithTarget knows where the node stands.
    return JumpBy::init(d, Vec2(), h, jumps);
}
void JumpTo::startWithTarget(Node* target) {
    JumpBy::startWithTarget(target);
    delta_ = end_ - target->getPosition();
}

namespace {
// One axis of a cubic Bezier curve. The four weights add up to 1; at t = 0.5 they are 1/8, 3/8,
// 3/8 and 1/8.
float bezierAt(float a, float b, float c, float d, float t) {
    float u = 1 - t;
    return u * u * u * a + 3 * t * u * u * b + 3 * t * t * u * c + t * t * t * d;
}
}  // namespace

RefPtr<BezierBy> BezierBy::create(float d, const BezierConfig& c) { return makeRef<BezierBy>(d, c); }
bool BezierBy::init(float d, const BezierConfig& c) {
    config_ = c;
    return initWithDuration(d);
}
void BezierBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    previous_ = start_ = target->getPosition();
}
void BezierBy::update(float t) {
    if (!target_) return;
    // The curve starts at 0 because the control points are offsets from the start position.
    float x = bezierAt(0, config_.controlPoint_1.x, config_.controlPoint_2.x, config_.endPosition.x, t);
    float y = bezierAt(0, config_.controlPoint_1.y, config_.controlPoint_2.y, config_.endPosition.y, t);
    Vec2 cur = target_->getPosition();
    start_ += cur - previous_;
    Vec2 np = start_ + Vec2(x, y);
    target_->setPosition(np);
    previous_ = np;
}

RefPtr<BezierTo> BezierTo::create(float d, const BezierConfig& c) { return makeRef<BezierTo>(d, c); }
bool BezierTo::init(float d, const BezierConfig& c) {
    // The absolute points are kept apart from config_, which startWithTarget overwrites with
    // offsets. Converting in place would spoil a second run.
    toConfig_ = c;
    return BezierBy::init(d, c);
}
void BezierTo::startWithTarget(Node* target) {
    BezierBy::startWithTarget(target);
    Vec2 s = target->getPosition();
    // BezierBy works with offsets, so the absolute points are made relative to the node's present
    // position.
    config_.controlPoint_1 = toConfig_.controlPoint_1 - s;
    config_.controlPoint_2 = toConfig_.controlPoint_2 - s;
    config_.endPosition = toConfig_.endPosition - s;
}

// ---- scale, rotate ----

RefPtr<ScaleTo> ScaleTo::create(float d, float sx, float sy) { return makeRef<ScaleTo>(d, sx, sy); }
bool ScaleTo::init(float d, float sx, float sy) {
    endX_ = sx;
    endY_ = sy;
    return initWithDuration(d);
}
void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The start scale is read per axis, since the node may be stretched unevenly.
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
    deltaX_ = endX_ - startX_;
    deltaY_ = endY_ - startY_;
}
void ScaleTo::update(float t) {
    if (!target_) return;
    // Written from the start value, so unlike the moves this overrides scale changes made by
    // others during the run.
    target_->setScaleX(startX_ + deltaX_ * t);
    target_->setScaleY(startY_ + deltaY_ * t);
}
bool ScaleTo::appendTo(Builder& b) const {
    size_t i;
    if (!openLeaf(this, b, Kind::SCALE_TO, duration_, i)) return false;
    b.at(i).u.scale.endX = endX_;
    b.at(i).u.scale.endY = endY_;
    return true;
}

RefPtr<ScaleBy> ScaleBy::create(float d, float sx, float sy) {
    // Built by hand with the init of three numbers; adopt() wraps the new object before init can
    // fail.
    RefPtr<ScaleBy> a = RefPtr<ScaleBy>::adopt(new ScaleBy());
    if (!a->init(d, sx, sy)) return nullptr;
    return a;
}
void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    // Here endX_ and endY_ are factors, so the differences ScaleTo has just computed are replaced.
    // At scale 2 with factor 3 the change is 4, and the node ends at 6.
    deltaX_ = startX_ * endX_ - startX_;
    deltaY_ = startY_ * endY_ - startY_;
}
bool ScaleBy::appendTo(Builder& b) const {
    size_t i;
    if (!openLeaf(this, b, Kind::SCALE_BY, duration_, i)) return false;
    // The factors go into the same fields as ScaleTo's end values; the op's kind tells them apart.
    b.at(i).u.scale.endX = endX_;
    b.at(i).u.scale.endY = endY_;
    return true;
}

RefPtr<RotateTo> RotateTo::create(float d, float deg) { return makeRef<RotateTo>(d, deg); }
bool RotateTo::init(float d, float deg) {
    end_ = deg;
    return initWithDuration(d);
}
void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Turn the short way round.
    action_program::rotateToStart(target->getRotation(), end_, start_, diff_);
}
void RotateTo::update(float t) {
    // Computed from the start angle, not added step by step, so rounding does not build up.
    if (target_) target_->setRotation(start_ + diff_ * t);
}
bool RotateTo::appendTo(Builder& b) const {
    size_t i;
    if (!openLeaf(this, b, Kind::ROTATE_TO, duration_, i)) return false;
    b.at(i).u.rotate.end = end_;
    return true;
}

RefPtr<RotateBy> RotateBy::create(float d, float deg) { return makeRef<RotateBy>(d, deg); }
bool RotateBy::init(float d, float deg) {
    delta_ = deg;
    return initWithDuration(d);
}
void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
}
void RotateBy::update(float t) {
    // Takes the angle as given, so 720 makes two full turns where RotateTo would choose a short
    // way.
    if (target_) target_->setRotation(start_ + delta_ * t);
}
bool RotateBy::appendTo(Builder& b) const {
    size_t i;
    if (!openLeaf(this, b, Kind::ROTATE_BY, duration_, i)) return false;
    b.at(i).u.rotate.delta = delta_;
    return true;
}

// ---- fade, tint ----

RefPtr<FadeTo> FadeTo::create(float d, uint8_t o) { return makeRef<FadeTo>(d, o); }
bool FadeTo::init(float d, uint8_t o) {
    to_ = o;
    return initWithDuration(d);
}
void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The fade begins at the opacity the node has now, which also holds for FadeIn and FadeOut.
    from_ = target->getOpacity();
}
void FadeTo::update(float t) {
    if (target_) target_->setOpacity(lerpByte(from_, to_, t));
}
bool FadeTo::appendTo(Builder& b) const {
    // Fade-in and fade-out only set the end.
    const std::type_info& type = typeid(*this);
    size_t i;
    // openLeaf accepts one exact class, so the three classes that share this form are tested here.
    // Any other derived class runs as an object.
    if ((type != typeid(FadeTo) && type != typeid(FadeIn) && type != typeid(FadeOut)) ||
        !b.open(this, Kind::FADE, duration_, i))
        return false;
    b.at(i).u.fade.to = to_;
    return true;
}

RefPtr<FadeIn> FadeIn::create(float d) {
    RefPtr<FadeIn> a = RefPtr<FadeIn>::adopt(new FadeIn());
    // Fades up to 255 from the current opacity; a node that is already opaque shows no change.
    a->init(d, 255);
    return a;
}
// Fades to 0 over the same time, not back to the opacity before the fade.
RefPtr<Action> FadeIn::reverse() const { return FadeOut::create(duration_); }

RefPtr<FadeOut> FadeOut::create(float d) {
    RefPtr<FadeOut> a = RefPtr<FadeOut>::adopt(new FadeOut());
    a->init(d, 0);
    return a;
}

RefPtr<TintTo> TintTo::create(float d, uint8_t r, uint8_t g, uint8_t b) { return makeRef<TintTo>(d, Color3B(r, g, b)); }
bool TintTo::init(float d, const Color3B& c) {
    to_ = c;
    return initWithDuration(d);
}
void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Read at the start, so the tint runs from whatever colour the node has by then.
    from_ = target->getColor();
}
void TintTo::update(float t) {
    if (target_)
        target_->setColor(Color3B(lerpByte(from_.r, to_.r, t), lerpByte(from_.g, to_.g, t), lerpByte(from_.b, to_.b, t)));
}
bool TintTo::appendTo(Builder& b) const {
    size_t i;
    if (!openLeaf(this, b, Kind::TINT_TO, duration_, i)) return false;
    auto& c = b.at(i).u.tint;
    c.to[0] = to_.r;
    c.to[1] = to_.g;
    c.to[2] = to_.b;
    return true;
}

RefPtr<TintBy> TintBy::create(float d, int dr, int dg, int db) { return makeRef<TintBy>(d, dr, dg, db); }
// The changes are signed ints, because a channel may go down as well as up.
bool TintBy::init(float d, int dr, int dg, int db) {
    dr_ = dr;
    dg_ = dg;
    db_ = db;
    return initWithDuration(d);
}
void TintBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getColor();
}
void TintBy::update(float t) {
    if (!target_) return;
    using action_program::addClamped;
    // Each channel is computed from the start colour, so a limit reached at one step does not
    // distort the next.
    target_->setColor(Color3B(addClamped(from_.r, dr_, t), addClamped(from_.g, dg_, t), addClamped(from_.b, db_, t)));
}
bool TintBy::appendTo(Builder& b) const {
    size_t i;
    if (!openLeaf(this, b, Kind::TINT_BY, duration_, i)) return false;
    auto& c = b.at(i).u.tint;
    c.delta[0] = dr_;
    c.delta[1] = dg_;
    c.delta[2] = db_;
    return true;
}

RefPtr<DelayTime> DelayTime::create(float d) { return makeRef<DelayTime>(d); }
bool DelayTime::appendTo(Builder& b) const {
    size_t i;
    // A delay has nothing to store beyond its duration.
    return openLeaf(this, b, Kind::DELAY, duration_, i);
}

RefPtr<ActionFloat> ActionFloat::create(float d, float from, float to, Callback cb) {
    return makeRef<ActionFloat>(d, from, to, std::move(cb));
}
bool ActionFloat::init(float d, float from, float to, Callback cb) {
    from_ = from;
    to_ = to;
    cb_ = std::move(cb);
    return initWithDuration(d);
}
void ActionFloat::update(float t) {
    // From 10 to 20, t = 0.25 passes 12.5. The end value is passed when t is 1.
    if (cb_) cb_(from_ + (to_ - from_) * t);
}

RefPtr<ActionCustom> ActionCustom::create(float d, Callback fn) { return makeRef<ActionCustom>(d, std::move(fn)); }
bool ActionCustom::init(float d, Callback fn) {
    fn_ = std::move(fn);
    return initWithDuration(d);
}
void ActionCustom::update(float t) {
    // The call-back gets progress, not seconds, together with the target node.
    if (fn_) fn_(target_, t);
}

// ---- sequence ----

RefPtr<Sequence> Sequence::createWithList(ActionList actions) { return makeRef<Sequence>(std::move(actions)); }

bool Sequence::init(ActionList actions) {
    actions_.clear();
    for (auto& a : actions)
        if (a) actions_.push_back(a);
    steps_.clear();
    float total = 0;
    for (auto& a : actions_) {
        // The start is the sum of the durations before it: durations 1, 0 and 2 give starts 0, 1
        // and 1 and a total of 3. The step holds a plain pointer, so actions_ has to keep the
        // action for as long as steps_ refers to it.
        steps_.push_back(Step{a.get(), total, a->getDuration()});
        total += a->getDuration();
    }
    return initWithDuration(total);
}

RefPtr<Action> Sequence::clone() const {
    ActionList copy;
    // The copies are made part by part, since one action object can drive just one node at a time.
    for (auto& a : actions_) copy.emplace_back(static_cast<FiniteTimeAction*>(a->clone().get()));
    return createWithList(std::move(copy));
}

RefPtr<Action> Sequence::reverse() const {
    ActionList rev;
    for (auto it = actions_.rbegin(); it != actions_.rend(); ++it) {
        RefPtr<Action> r = (*it)->reverse();
        // One part without a reverse makes the whole sequence irreversible; skipping it would
        // change the timing.
        if (!r) return nullptr;
        rev.emplace_back(static_cast<FiniteTimeAction*>(r.get()));
    }
    return createWithList(std::move(rev));
}

bool Sequence::appendTo(Builder& b) const {
    size_t i;
    if (!openLeaf(this, b, Kind::SEQUENCE, duration_, i)) return false;
    b.at(i).count = static_cast<uint16_t>(steps_.size());
    for (const Step& s : steps_) {
        // The child's op will land at this index, which lets its start time be filled in once the
        // child is written.
        size_t c = b.ops.size();
        // A step whose duration changed after the sequence was made keeps
        // the object's own timing: it runs as an object.
        if (s.action->getDuration() != s.duration || !b.child(s.action)) return false;
        b.at(c).start = s.start;
    }
    b.close(i);
    return true;
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // No step is started yet. Update starts each one when its time comes, so it reads the node as
    // the previous step left it.
    current_ = -1;
    currentDone_ = false;
}

void Sequence::stop() {
    // Finished steps were stopped when they ended and later ones have not started, so at most the
    // current step needs stopping.
    if (current_ >= 0 && !currentDone_ && current_ < static_cast<int>(actions_.size()))
        actions_[static_cast<size_t>(current_)]->stop();
    current_ = -1;
    ActionInterval::stop();
}

void Sequence::update(float t) {
    Node* target = target_;
    float time = t * duration_;
    bool atEnd = t >= 1.0f;
    // Resumes at the current step and runs through as many as the time covers. With durations 1, 0
    // and 2, a jump to 1.5 s finishes the first, fires the instant one and puts the third at 0.25.
    for (size_t i = current_ < 0 ? 0 : static_cast<size_t>(current_); i < steps_.size(); ++i) {
        FiniteTimeAction* a = steps_[i].action;
        float begin = steps_[i].start, d = steps_[i].duration;
        if (static_cast<int>(i) > current_) {
            // At the end the remaining steps are still started and finished, so a long frame does
            // not skip call-backs.
            if (!atEnd && time + TIME_EPSILON < begin) break;
            a->startWithTarget(target);
            current_ = static_cast<int>(i);
            currentDone_ = false;
        }
        // The current step ended in an earlier update and is waiting for the next one's start
        // time.
        if (currentDone_) continue;
        if (atEnd || time + TIME_EPSILON >= begin + d) {
            // A step is brought to exactly 1 before it is stopped, because stop() clears the
            // target that its update needs.
            a->update(1.0f);
            a->stop();
            currentDone_ = true;
            // A step may have stopped this sequence (its target was cleaned up).
            if (!target_) return;
            continue;
        }
        // The step's own progress. The test avoids dividing by a duration of 0.
        a->update(d > 0 ? (time - begin) / d : 1.0f);
        break;
    }
}

// ---- spawn ----

RefPtr<Spawn> Spawn::createWithList(ActionList actions) { return makeRef<Spawn>(std::move(actions)); }

bool Spawn::init(ActionList actions) {
    actions_.clear();
    float longest = 0;
    for (auto& a : actions)
        if (a) {
            actions_.push_back(a);
            // The longest part sets the length, and shorter ones finish early.
            longest = std::max(longest, a->getDuration());
        }
    // Sized here, so starting the spawn (mid-sequence, mid-frame) allocates nothing.
    done_.assign(actions_.size(), false);
    return initWithDuration(longest);
}

RefPtr<Action> Spawn::clone() const {
    ActionList copy;
    for (auto& a : actions_) copy.emplace_back(static_cast<FiniteTimeAction*>(a->clone().get()));
    return createWithList(std::move(copy));
}

bool Spawn::appendTo(Builder& b) const {
    size_t i;
    // The finished parts are bits of one word.
    if (actions_.size() > 31 || !openLeaf(this, b, Kind::SPAWN, duration_, i)) return false;
    b.at(i).count = static_cast<uint16_t>(actions_.size());
    for (auto& a : actions_)
        if (!b.child(a.get())) return false;
    b.close(i);
    return true;
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    done_.assign(actions_.size(), false);
    // The parts start together, so they read the same state of the node, unlike the steps of a
    // sequence.
    for (auto& a : actions_) a->startWithTarget(target);
}

void Spawn::stop() {
    for (size_t i = 0; i < actions_.size(); ++i)
        if (i < done_.size() && !done_[i]) actions_[i]->stop();
    // Marks the parts as stopped, so a second stop() does not reach them again.
    done_.assign(actions_.size(), true);
    ActionInterval::stop();
}

void Spawn::update(float t) {
    // Parts are measured in seconds because their lengths differ. With durations 1 and 2, t = 0.5
    // is 1 s: the first part finishes and the second is at 0.5.
    float time = t * duration_;
    for (size_t i = 0; i < actions_.size(); ++i) {
        if (done_[i]) continue;
        FiniteTimeAction* a = actions_[i].get();
        float d = a->getDuration();
        if (t >= 1.0f || time + TIME_EPSILON >= d) {
            a->update(1.0f);
            a->stop();
            done_[i] = true;
            // The part's work may have stopped the spawn itself; the other parts are stopped by
            // then and must not be updated.
            if (!target_) return;
        } else {
            // Needs no test for zero: from t = 0 on, a part of no length has already taken the
            // branch above.
            a->update(time / d);
        }
    }
}

// ---- repeat ----

RefPtr<Repeat> Repeat::create(FiniteTimeAction* action, unsigned times) { return makeRef<Repeat>(action, times); }

bool Repeat::init(FiniteTimeAction* action, unsigned times) {
    if (!action) return false;
    inner_ = action;
    // Zero rounds count as one, so the action plays at least once.
    times_ = std::max(1u, times);
    return initWithDuration(action->getDuration() * static_cast<float>(times_));
}

RefPtr<Action> Repeat::clone() const {
    return create(static_cast<FiniteTimeAction*>(inner_->clone().get()), times_);
}

bool Repeat::appendTo(Builder& b) const {
    size_t i;
    if (!openLeaf(this, b, Kind::REPEAT, duration_, i)) return false;
    // The inner action is written once and the op carries the number of rounds.
    b.at(i).u.repeat.times = times_;
    if (!b.child(inner_.get())) return false;
    b.close(i);
    return true;
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    completed_ = 0;
    inner_->startWithTarget(target);
    // True from the inner action's start to its stop, so stop() does not stop it a second time
    // between rounds.
    innerRunning_ = true;
}

void Repeat::stop() {
    if (innerRunning_) inner_->stop();
    innerRunning_ = false;
    ActionInterval::stop();
}

void Repeat::update(float t) {
    Node* target = target_;
    float time = t * duration_;
    float d = inner_->getDuration();
    // Plays as many rounds as the time covers. With 3 rounds of 1 s, t = 0.5 is 1.5 s: round one
    // is finished, and round two starts and gets 0.5. With a duration of 0, the rounds run one
    // after another in a single update.
    while (completed_ < times_) {
        float iterEnd = static_cast<float>(completed_ + 1) * d;
        if (t >= 1.0f || time + TIME_EPSILON >= iterEnd) {
            inner_->update(1.0f);
            inner_->stop();
            innerRunning_ = false;
            ++completed_;
            if (!target_) return;
            if (completed_ < times_) {
                // Starting again makes the inner action read the node afresh, so a repeated MoveBy
                // goes on from where the last round ended. After the last round it stays stopped.
                inner_->startWithTarget(target);
                innerRunning_ = true;
            }
        } else {
            inner_->update(d > 0 ? (time - static_cast<float>(completed_) * d) / d : 1.0f);
            break;
        }
    }
}

RefPtr<RepeatForever> RepeatForever::create(ActionInterval* action) { return makeRef<RepeatForever>(action); }

bool RepeatForever::init(ActionInterval* action) {
    if (!action) return false;
    inner_ = action;
    // The duration is that of one round, since the whole has no end.
    return initWithDuration(action->getDuration());
}

RefPtr<Action> RepeatForever::clone() const {
    return create(static_cast<ActionInterval*>(inner_->clone().get()));
}

bool RepeatForever::appendTo(Builder& b) const {
    size_t i;
    if (!openLeaf(this, b, Kind::REPEAT_FOREVER, duration_, i) || !b.child(inner_.get())) return false;
    b.close(i);
    return true;
}

void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    inner_->stop();
    ActionInterval::stop();
}

void RepeatForever::step(float dt) {
    Node* target = target_;
    // The inner action is stepped, not updated, so it keeps its own elapsed time, which the code
    // below reads.
    inner_->step(dt);
    // The step may have stopped this action, and restarting the inner one would revive it on a
    // node that was cleaned up.
    if (!target_) return;
    if (inner_->isDone()) {
        float d = inner_->getDuration();
        // The time past the end belongs to the next round. With a round of 1 s and 1.02 s elapsed,
        // 0.02 s carries over and the loop does not drift.
        float over = inner_->getElapsed() - d;
        // After a very long frame whole rounds are skipped, not played: with a round of 0.5 s and
        // 1.3 s left over, 0.3 s remains.
        if (d > 0 && over > d) over = std::fmod(over, d);
        inner_->stop();
        inner_->startWithTarget(target);
        // The remainder may be negative, because a round counts as done slightly before its full
        // time. Such a remainder, or a tiny one, is dropped.
        if (over > TIME_EPSILON) inner_->step(over);
    }
}

}  // namespace eng
