// A text label that animates its letters one by one: fly-ins, a typewriter,
// swells, jumps, a rainbow tint, a spin, a reveal, an elastic stretch, a
// fly-past and a vortex with ghost trails. Each letter is the engine label's
// own letter sprite; every letter runs its own copy of an action. The
// label's opacity and colour reach its letters. Present in the kit; no screen
// uses it yet.
#pragma once

#include <string>

#include "engine/actions/action_interval.h"
#include "engine/render/label.h"

class AnimatedLetterLabel : public eng::Label {
public:
    const char* getTypeName() const override { return "AnimatedLetterLabel"; }

    // Null when the bitmap font cannot be read.
    static eng::RefPtr<AnimatedLetterLabel> createWithBMFont(
        const std::string& fntFile, const std::string& text,
        eng::TextHAlignment hAlignment = eng::TextHAlignment::LEFT, int maxLineWidth = 0,
        const eng::Vec2& imageOffset = eng::Vec2::ZERO);
    // Null when the font file does not exist.
    static eng::RefPtr<AnimatedLetterLabel> createWithTTF(
        const std::string& text, const std::string& fontFile, float fontSize,
        const eng::Size& dimensions = eng::Size::ZERO,
        eng::TextHAlignment hAlignment = eng::TextHAlignment::LEFT,
        eng::TextVAlignment vAlignment = eng::TextVAlignment::TOP);

    // ---- letters ----
    int numLetters();
    // Indices outside 0 .. numLetters() - 1 are logged and change nothing.
    void setCharScale(int index, float scale);
    // Truncated to 0 .. 255.
    void setCharOpacity(int index, float opacity);
    void setCharRotation(int index, float degrees);
    void setAllCharsScale(float scale);
    void setAllCharsOpacity(float opacity);
    void setAllCharsRotation(float degrees);
    void offsetAllCharsPositionBy(const eng::Vec2& offset);
    void stopActionsOnAllSprites();
    void runActionOnSpriteAtIndex(int index, eng::FiniteTimeAction* action);

    // ---- runners: each letter runs a copy of the action ----
    // All letters at once; the completion action (and the label's removal
    // from its parent, when asked) follows the last letter's copy.
    void runActionOnAllSprites(eng::FiniteTimeAction* action, bool removeOnCompletion = false,
                               eng::FiniteTimeAction* completion = nullptr);
    // Letter i starts after i x duration / (n - 1) s; the completion and the
    // removal follow the last letter. Needs at least 2 letters.
    void runActionOnAllSpritesSequentially(eng::FiniteTimeAction* action, float duration,
                                           bool removeOnCompletion = false,
                                           eng::FiniteTimeAction* completion = nullptr);
    // The last letter starts first; the completion and the removal follow
    // letter 0. Needs at least 2 letters.
    void runActionOnAllSpritesSequentiallyReverse(eng::FiniteTimeAction* action, float duration,
                                                  bool removeOnCompletion = false,
                                                  eng::FiniteTimeAction* completion = nullptr);

    // ---- animations (d: the spread of the letters' start times) ----
    void animateInTypewriter(float d);
    void animateInFlyInFromLeft(float d);
    void animateInFlyInFromRight(float d);
    void animateInFlyInFromTop(float d);
    void animateInFlyInFromBottom(float d);
    void animateInDropFromTop(float d);
    void animateInSwell(float d);
    void animateSwell(float d);
    void animateRainbow(float d);
    void animateJump(float d, float height);
    void animateStretchElastic(float stretchTime, float returnTime, float factor);
    void animateInSpin(float d, int turns);
    void animateInRevealFromLeft(float d);
    // Flies across the screen and removes the label from its parent.
    void flyPastAndRemove();
    void animateInVortex(float d, int loops);
    // Ghost trails need a bitmap font and a parent; without them there are
    // none.
    void animateInVortex(bool removeWhenDone, bool trails, float d, int loops);

private:
    bool validIndex(int index);
    // The visible area in the label's unscaled units.
    eng::Size screenInLabelUnits() const;
    // A copy of the action followed by the completion and the removal.
    eng::RefPtr<eng::FiniteTimeAction> finishing(eng::FiniteTimeAction* action, float delay, bool remove,
                                                 eng::FiniteTimeAction* completion);
    void runStaggered(eng::FiniteTimeAction* action, float duration, bool reverse, bool remove,
                      eng::FiniteTimeAction* completion);
};
