// Frame animations: an Animation is a list of sprite frames, each shown for
// its delay units times the delay per unit; the AnimationCache keeps them by
// name; Animate plays one on a sprite (once per loop, keeping the last frame
// unless asked to restore the original).
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/actions/action.h"
#include "engine/render/sprite.h"

namespace eng {

class AnimationFrame : public Ref {
public:
    static RefPtr<AnimationFrame> create(SpriteFrame* frame, float delayUnits);
    bool init(SpriteFrame* frame, float delayUnits);
    SpriteFrame* getSpriteFrame() const { return frame_.get(); }
    float getDelayUnits() const { return delayUnits_; }
    void setDelayUnits(float d) { delayUnits_ = d; }

private:
    RefPtr<SpriteFrame> frame_;
    float delayUnits_ = 1;
};

class Animation : public Ref {
public:
    static RefPtr<Animation> create();
    // Frames missing from the list (null) are skipped.
    static RefPtr<Animation> createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                                                    unsigned loops = 1);
    bool init() { return true; }

    void addSpriteFrame(SpriteFrame* frame);
    // A frame of the sprite-frame cache; false when missing.
    bool addSpriteFrameWithName(const std::string& name);
    // A whole image file as one frame; false when missing.
    bool addSpriteFrameWithFile(const std::string& file);
    const std::vector<RefPtr<AnimationFrame>>& getFrames() const { return frames_; }
    void setDelayPerUnit(float d) { delayPerUnit_ = d; }
    float getDelayPerUnit() const { return delayPerUnit_; }
    float getTotalDelayUnits() const;
    // One loop's length times the loops.
    float getDuration() const { return getTotalDelayUnits() * delayPerUnit_ * loops_; }
    void setLoops(unsigned loops) { loops_ = loops; }
    unsigned getLoops() const { return loops_; }
    void setRestoreOriginalFrame(bool r) { restoreOriginalFrame_ = r; }
    bool getRestoreOriginalFrame() const { return restoreOriginalFrame_; }
    RefPtr<Animation> clone() const;

private:
    std::vector<RefPtr<AnimationFrame>> frames_;
    float delayPerUnit_ = 0;
    unsigned loops_ = 1;
    bool restoreOriginalFrame_ = false;
};

class AnimationCache {
public:
    static AnimationCache* getInstance();
    void addAnimation(Animation* animation, const std::string& name);
    Animation* getAnimation(const std::string& name) const;
    void removeAnimation(const std::string& name);
    void removeAllAnimations() { animations_.clear(); }

private:
    std::unordered_map<std::string, RefPtr<Animation>> animations_;
};

class Animate : public ActionInterval {
public:
    // Null for a null animation.
    static RefPtr<Animate> create(Animation* animation);
    bool init(Animation* animation);
    Animation* getAnimation() const { return animation_.get(); }
    RefPtr<Action> clone() const override;
    RefPtr<Action> reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    // The frame index last shown (-1 before the first).
    int getCurrentFrameIndex() const { return currentFrame_; }

private:
    RefPtr<Animation> animation_;
    std::vector<float> splitTimes_;  // start of each frame within one loop, 0..1
    RefPtr<SpriteFrame> originalFrame_;
    int currentFrame_ = -1;
    unsigned executedLoops_ = 0;
};

}  // namespace eng
