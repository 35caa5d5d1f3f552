/*
 * A sprite that gets its playback from AnimationLoader. Creation and restart both go through
 * setAnimation, which remembers the name and loop flag, fetches the flip-and-play sequence and
 * runs it.
 */
#include "Lib/CFAnimation.h"

#include "Lib/AnimationLoader.h"
#include "engine/actions/action_interval.h"

eng::RefPtr<CFAnimation> CFAnimation::create(const std::string& unused, const std::string& animationName, bool loop) {
    eng::RefPtr<CFAnimation> sprite = eng::RefPtr<CFAnimation>::adopt(new CFAnimation());
    if (!sprite->initAnimation(unused, animationName, loop)) return nullptr;
    return sprite;
}

bool CFAnimation::initAnimation(const std::string&, const std::string& name, bool loop) {
    eng::Sprite::init();
    setAnimation(name, loop);
    return true;
}

void CFAnimation::setAnimation(const std::string& name, bool loop) {
    // Without this, an earlier endless action would go on changing frames beside the new one.
    stopAllActions();
    // restart passes this very member in as name; assigning a string to itself is harmless.
    animationName = name;
    isLoop = loop;
    eng::RefPtr<eng::ActionInterval> sequence = AnimationLoader::getInstance()->getSequence(name);
    // An animation that is not cached leaves the sprite as it is.
    if (!sequence) return;
    if (loop)
        runAction(eng::RepeatForever::create(sequence));
    else
        runAction(sequence);
}
