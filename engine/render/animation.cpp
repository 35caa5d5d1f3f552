/*
 * Builds frame animations from sprite frames, shares them by name through a process-wide cache,
 * and plays them on sprites. Playback takes its timing from Animate::init, which turns the frames'
 * delay units into start fractions of one loop and sets the action's duration. startWithTarget
 * then resets the playback state, update maps progress over all loops to a frame index, and stop
 * puts back the saved picture if there is one.
 */
#include "engine/render/animation.h"

#include <cmath>

#include "engine/base/log.h"
#include "engine/render/renderer.h"

namespace eng {

RefPtr<AnimationFrame> AnimationFrame::create(SpriteFrame* frame, float delayUnits) {
    return makeRef<AnimationFrame>(frame, delayUnits);
}

bool AnimationFrame::init(SpriteFrame* frame, float delayUnits) {
    if (!frame) return false;
    frame_ = frame;
    // A zero, negative, infinite or NaN delay becomes 1, so a frame built here has a positive
    // share of the loop.
    delayUnits_ = delayUnits > 0 && std::isfinite(delayUnits) ? delayUnits : 1;
    return true;
}

RefPtr<Animation> Animation::create() { return makeRef<Animation>(); }

RefPtr<Animation> Animation::createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                                                    unsigned loops) {
    RefPtr<Animation> a = create();
    for (SpriteFrame* f : frames) a->addSpriteFrame(f);
    a->delayPerUnit_ = delayPerUnit;
    a->loops_ = loops;
    return a;
}

void Animation::addSpriteFrame(SpriteFrame* frame) {
    // A null sprite frame fails init and leaves nothing to append, which is how null entries in a
    // list get skipped.
    if (auto f = AnimationFrame::create(frame, 1)) frames_.push_back(f);
}

bool Animation::addSpriteFrameWithName(const std::string& name) {
    SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!f) {
        logPrint(LogPriority::Warn, "render", "animation frame not found: %s", name.c_str());
        return false;
    }
    addSpriteFrame(f);
    return true;
}

bool Animation::addSpriteFrameWithFile(const std::string& file) {
    Texture2D* t = TextureCache::getInstance()->addImage(file);
    if (!t) return false;
    addSpriteFrame(SpriteFrame::create(t, Rect(Vec2(), t->getContentSize())));
    return true;
}

float Animation::getTotalDelayUnits() const {
    float sum = 0;
    for (const auto& f : frames_) sum += f->getDelayUnits();
    return sum;
}

RefPtr<Animation> Animation::clone() const {
    RefPtr<Animation> a = create();
    // The copy gets its own AnimationFrame objects, so changing a delay in one animation leaves
    // the other alone; the sprite frames themselves are shared.
    for (const auto& f : frames_) a->frames_.push_back(AnimationFrame::create(f->getSpriteFrame(), f->getDelayUnits()));
    a->delayPerUnit_ = delayPerUnit_;
    a->loops_ = loops_;
    a->restoreOriginalFrame_ = restoreOriginalFrame_;
    return a;
}

AnimationCache* AnimationCache::getInstance() {
    static auto* cache = new AnimationCache();
    return cache;
}

void AnimationCache::addAnimation(Animation* animation, const std::string& name) {
    // A null animation or empty name is ignored, and a name already in use is rebound to the new
    // animation.
    if (animation && !name.empty()) animations_[name] = animation;
}

// The pointer is borrowed from the cache: hold a RefPtr if the animation must outlive its removal.
Animation* AnimationCache::getAnimation(const std::string& name) const {
    auto it = animations_.find(name);
    return it == animations_.end() ? nullptr : it->second.get();
}

void AnimationCache::removeAnimation(const std::string& name) { animations_.erase(name); }

RefPtr<Animate> Animate::create(Animation* animation) { return makeRef<Animate>(animation); }

bool Animate::init(Animation* animation) {
    if (!animation) return false;
    animation_ = animation;
    float total = animation->getTotalDelayUnits();
    float acc = 0;
    splitTimes_.clear();
    for (const auto& f : animation->getFrames()) {
        // Delay units 1, 2, 1 total 4 and give starts 0, 0.25 and 0.75. The starts are computed
        // once, so later changes to the animation's delays do not move them.
        splitTimes_.push_back(total > 0 ? acc / total : 0);
        acc += f->getDelayUnits();
    }
    return initWithDuration(animation->getDuration());
}

RefPtr<Action> Animate::clone() const { return create(animation_->clone()); }

RefPtr<Action> Animate::reverse() const {
    RefPtr<Animation> a = animation_->clone();
    RefPtr<Animation> r = Animation::create();
    const auto& frames = animation_->getFrames();
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) r->addSpriteFrame((*it)->getSpriteFrame());
    r->setDelayPerUnit(a->getDelayPerUnit());
    r->setLoops(a->getLoops());
    r->setRestoreOriginalFrame(a->getRestoreOriginalFrame());
    return create(r);
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    auto* sprite = dynamic_cast<Sprite*>(target);
    originalFrame_ = sprite && animation_->getRestoreOriginalFrame() ? sprite->getSpriteFrame() : nullptr;
    // No real index equals -1, so the first update always sets a picture.
    currentFrame_ = -1;
    executedLoops_ = 0;
    // The backend readies every frame's picture now, so that showing a
    // frame for the first time later does not allocate.
    for (const auto& frame : animation_->getFrames())
        if (frame->getSpriteFrame()) prepareForDrawing(frame->getSpriteFrame()->getTexture());
    // A zero-length animation shows its first frame at once.
    if (duration_ <= 0) update(1);
}

void Animate::stop() {
    auto* sprite = dynamic_cast<Sprite*>(target_);
    // originalFrame_ is null unless restoring was asked for, in which case the last frame shown
    // stays.
    if (sprite && originalFrame_) sprite->setSpriteFrame(originalFrame_.get());
    ActionInterval::stop();
}

void Animate::update(float t) {
    auto* sprite = dynamic_cast<Sprite*>(target_);
    const auto& frames = animation_->getFrames();
    if (!sprite || frames.empty()) return;
    unsigned loops = std::max(1u, animation_->getLoops());
    if (t < 1.0f) {
        // With 2 loops of four equal frames, t = 0.625 becomes 1.25: loop 1, fraction 0.25, frame
        // 1. At t = 1 this step is skipped, because wrapping to 0 would end the animation on its
        // first frame.
        t *= loops;
        unsigned loop = static_cast<unsigned>(t);
        if (loop > executedLoops_) {
            executedLoops_ = loop;
            currentFrame_ = -1;  // a new loop starts from the first frame
        }
        t = std::fmod(t, 1.0f);
    }
    int index = 0;
    // The last start not after t wins; the small tolerance keeps rounding from holding back a
    // frame that is just due.
    for (size_t i = 0; i < splitTimes_.size(); ++i)
        if (splitTimes_[i] <= t + 1e-6f) index = static_cast<int>(i);
    if (t >= 1.0f) index = static_cast<int>(frames.size()) - 1;
    // The sprite is touched only when the index changes, not on every tick.
    if (index != currentFrame_) {
        currentFrame_ = index;
        sprite->setSpriteFrame(frames[static_cast<size_t>(index)]->getSpriteFrame());
    }
}

}  // namespace eng
