// A sprite that plays a named animation of the animation loader, with the
// animation's flips, once or again and again.
#pragma once

#include <string>

#include "engine/render/sprite.h"

class CFAnimation : public eng::Sprite {
public:
    // The first text is not used.
    static eng::RefPtr<CFAnimation> create(const std::string& unused, const std::string& animationName, bool loop);
    const char* getTypeName() const override { return "CFAnimation"; }
    ~CFAnimation() override = default;

    virtual bool initAnimation(const std::string& unused, const std::string& animationName, bool loop);
    // Replaces whatever the sprite was playing.
    void setAnimation(const std::string& animationName, bool loop);
    void restart() { setAnimation(animationName, isLoop); }
    void stop() { stopAllActions(); }
    void pause() override { eng::Sprite::pause(); }
    void resume() override { eng::Sprite::resume(); }

    bool isLoop = false;
    std::string animationName;
};
