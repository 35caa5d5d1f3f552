/*
 * Builds text labels and animates their letters. Both factories fill in the fields first and lay
 * the text out once at the end. Many animations put the letters in a starting state and hand one
 * action to a runner, which starts a copy on each letter after a growing delay and hangs
 * completion and removal on the letter with the longest delay. Jump, stretch, spin, reveal and
 * vortex need values of their own for each letter, so they loop themselves. Several methods take
 * the letters' current positions as home, so start them once earlier moves have ended.
 */
#include "ui/AnimatedLetterLabel.h"

#include <cmath>

#include "engine/actions/action_ease.h"
#include "engine/actions/action_instant.h"
#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/core/director.h"
#include "engine/platform/file_utils.h"

namespace {

using eng::RefPtr;

// A fresh copy of an action for one letter.
RefPtr<eng::FiniteTimeAction> copyOf(eng::FiniteTimeAction* action) {
    if (!action) return nullptr;
    RefPtr<eng::Action> copy = action->clone();
    // The result takes its own reference before the local one is dropped. It is null when the
    // clone is not a finite-time action, and callers test for that.
    return RefPtr<eng::FiniteTimeAction>(dynamic_cast<eng::FiniteTimeAction*>(copy.get()));
}

RefPtr<eng::ActionInterval> expoOut(eng::ActionInterval* a) {
    return eng::EaseExponentialOut::create(a);
}

// Scale to 1.5 and back to 1 over 0.2 s each.
RefPtr<eng::FiniteTimeAction> swell() {
    return eng::Sequence::create(eng::ScaleTo::create(0.2f, 1.5f), eng::ScaleTo::create(0.2f, 1.0f));
}

}  // namespace

// ---- creation ----

RefPtr<AnimatedLetterLabel> AnimatedLetterLabel::createWithBMFont(const std::string& fntFile,
                                                                  const std::string& text,
                                                                  eng::TextHAlignment hAlignment,
                                                                  int maxLineWidth,
                                                                  const eng::Vec2& imageOffset) {
    auto label = eng::makeRef<AnimatedLetterLabel>();
    if (!label) return nullptr;
    // Raised while the fields are being set and lowered just before relayout(), which then sees
    // the font, alignment, width and text together.
    label->inLayout_ = true;
    if (!label->setBMFontFilePath(fntFile, imageOffset)) return nullptr;
    label->hAlign_ = hAlignment;
    // A negative width counts as 0.
    label->maxLineWidth_ = static_cast<float>(std::max(0, maxLineWidth));
    label->text_ = text;
    label->inLayout_ = false;
    label->relayout();
    return label;
}

RefPtr<AnimatedLetterLabel> AnimatedLetterLabel::createWithTTF(const std::string& text,
                                                               const std::string& fontFile, float fontSize,
                                                               const eng::Size& dimensions,
                                                               eng::TextHAlignment hAlignment,
                                                               eng::TextVAlignment vAlignment) {
    // Checked before anything is built, so a missing font costs no label.
    if (!eng::FileUtils::getInstance()->isFileExist(fontFile)) return nullptr;
    auto label = eng::makeRef<AnimatedLetterLabel>();
    if (!label) return nullptr;
    label->inLayout_ = true;
    label->type_ = LabelType::TTF;
    label->setTTFConfig(eng::TTFConfig(fontFile, fontSize));
    label->dimensions_ = dimensions;
    label->hAlign_ = hAlignment;
    label->vAlign_ = vAlignment;
    label->text_ = text;
    label->inLayout_ = false;
    label->relayout();
    return label;
}

// ---- letters ----

int AnimatedLetterLabel::numLetters() {
    // Counts by asking for letters 0, 1, 2 and so on until getLetter() gives null. Each call walks
    // the whole text, which is why the loops below take the count once.
    int n = 0;
    while (getLetter(n)) ++n;
    return n;
}

bool AnimatedLetterLabel::validIndex(int index) {
    if (index >= 0 && index < numLetters()) return true;
    eng::log("cpp ##### AnimatedLetterLabel letter index %d out of bounds", index);
    return false;
}

void AnimatedLetterLabel::setCharScale(int index, float scale) {
    if (validIndex(index)) getLetter(index)->setScale(scale);
}

void AnimatedLetterLabel::setCharOpacity(int index, float opacity) {
    if (validIndex(index))
        getLetter(index)->setOpacity(static_cast<uint8_t>(std::clamp(opacity, 0.0f, 255.0f)));
}

void AnimatedLetterLabel::setCharRotation(int index, float degrees) {
    if (validIndex(index)) getLetter(index)->setRotation(degrees);
}

void AnimatedLetterLabel::setAllCharsScale(float scale) {
    for (int i = 0, n = numLetters(); i < n; ++i) setCharScale(i, scale);
}

void AnimatedLetterLabel::setAllCharsOpacity(float opacity) {
    for (int i = 0, n = numLetters(); i < n; ++i) setCharOpacity(i, opacity);
}

void AnimatedLetterLabel::setAllCharsRotation(float degrees) {
    for (int i = 0, n = numLetters(); i < n; ++i) setCharRotation(i, degrees);
}

void AnimatedLetterLabel::offsetAllCharsPositionBy(const eng::Vec2& offset) {
    for (int i = 0, n = numLetters(); i < n; ++i) {
        eng::Sprite* letter = getLetter(i);
        // Relative to where each letter is now, so repeated calls add up. The fly-ins undo the
        // shift with a MoveBy of the opposite sign.
        letter->setPosition(letter->getPosition() + offset);
    }
}

void AnimatedLetterLabel::stopActionsOnAllSprites() {
    // Stops the letters where they are, along with any completion or removal step still waiting in
    // their sequences. Actions on the label itself, such as the turn in animateInSpin(), go on.
    for (int i = 0, n = numLetters(); i < n; ++i) getLetter(i)->stopAllActions();
}

void AnimatedLetterLabel::runActionOnSpriteAtIndex(int index, eng::FiniteTimeAction* action) {
    // Runs the given action itself, not a copy, so pass a separate action for each letter.
    if (validIndex(index) && action) getLetter(index)->runAction(action);
}

// ---- runners ----

RefPtr<eng::FiniteTimeAction> AnimatedLetterLabel::finishing(eng::FiniteTimeAction* action, float delay,
                                                             bool remove, eng::FiniteTimeAction* completion) {
    eng::ActionList steps;
    // Steps run in the order delay, action, completion, removal; removal comes last so that the
    // completion still finds the label in place.
    if (delay > 0) steps.push_back(eng::DelayTime::create(delay));
    if (auto copy = copyOf(action)) steps.push_back(copy);
    // Added as it is, not cloned, which works because a runner passes the completion for one
    // letter only.
    if (completion) steps.push_back(completion);
    if (remove) {
        // The letter running this step belongs to the label it removes.
        RefPtr<AnimatedLetterLabel> self(this);
        // The captured reference keeps the label alive through the call, even if the parent held
        // the only other one.
        steps.push_back(eng::CallFunc::create([self] { self->removeFromParent(); }));
    }
    // A single step needs no sequence around it.
    if (steps.size() == 1) return steps.front();
    return eng::Sequence::createWithList(std::move(steps));
}

void AnimatedLetterLabel::runActionOnAllSprites(eng::FiniteTimeAction* action, bool removeOnCompletion,
                                                eng::FiniteTimeAction* completion) {
    const int n = numLetters();
    for (int i = 0; i < n; ++i) {
        RefPtr<eng::FiniteTimeAction> a =
            i == n - 1 ? finishing(action, 0, removeOnCompletion, completion) : copyOf(action);
        if (a) getLetter(i)->runAction(a);
    }
}

void AnimatedLetterLabel::runStaggered(eng::FiniteTimeAction* action, float duration, bool reverse,
                                       bool remove, eng::FiniteTimeAction* completion) {
    const int n = numLetters();
    // The spread is divided by n - 1, so one letter would divide by zero. On this path neither the
    // action nor the completion nor the removal runs.
    if (n < 2) {
        eng::log("cpp ##### AnimatedLetterLabel sequential letter animation needs at least 2 letters");
        return;
    }
    // Five letters over 1 s give steps of 0.25 s: letter 0 starts at 0 and letter 4 at 1 s, or the
    // other way round in reverse. The whole run lasts duration plus the length of the action.
    const float step = duration / static_cast<float>(n - 1);
    // The letter with the longest delay; completion and removal go on it because it finishes last.
    const int last = reverse ? 0 : n - 1;
    for (int i = 0; i < n; ++i) {
        const float delay = static_cast<float>(reverse ? n - 1 - i : i) * step;
        RefPtr<eng::FiniteTimeAction> a =
            finishing(action, delay, i == last && remove, i == last ? completion : nullptr);
        if (a) getLetter(i)->runAction(a);
    }
}

void AnimatedLetterLabel::runActionOnAllSpritesSequentially(eng::FiniteTimeAction* action, float duration,
                                                            bool removeOnCompletion,
                                                            eng::FiniteTimeAction* completion) {
    runStaggered(action, duration, false, removeOnCompletion, completion);
}

void AnimatedLetterLabel::runActionOnAllSpritesSequentiallyReverse(eng::FiniteTimeAction* action,
                                                                   float duration, bool removeOnCompletion,
                                                                   eng::FiniteTimeAction* completion) {
    runStaggered(action, duration, true, removeOnCompletion, completion);
}

// ---- animations ----

eng::Size AnimatedLetterLabel::screenInLabelUnits() const {
    // Letters are placed inside the scaled label, so a screen distance is divided by the scale:
    // 800 wide at scale 2 is 400 label units. At scale 0 the visible size is returned undivided.
    eng::Size v = eng::Director::getInstance()->getVisibleSize();
    float scale = getScale();
    if (scale == 0) return v;
    return eng::Size(v.width / scale, v.height / scale);
}

void AnimatedLetterLabel::animateInTypewriter(float d) {
    setAllCharsScale(0);
    // A ScaleTo of no duration makes each letter pop to full size the moment its delay ends.
    runActionOnAllSpritesSequentially(eng::ScaleTo::create(0, 1), d);
}

void AnimatedLetterLabel::animateInFlyInFromLeft(float d) {
    const float w = screenInLabelUnits().width;
    offsetAllCharsPositionBy(eng::Vec2(-w, 0));
    // The move must cancel the shift above exactly, so both use the same w. MoveBy lets one action
    // serve letters with different homes; a MoveTo would send them all to one point.
    runActionOnAllSpritesSequentially(expoOut(eng::MoveBy::create(1, eng::Vec2(w, 0))), d);
}

void AnimatedLetterLabel::animateInFlyInFromRight(float d) {
    const float w = screenInLabelUnits().width;
    offsetAllCharsPositionBy(eng::Vec2(w, 0));
    // Mirror of the flight from the left: the last letter starts first.
    runActionOnAllSpritesSequentiallyReverse(expoOut(eng::MoveBy::create(1, eng::Vec2(-w, 0))), d);
}

void AnimatedLetterLabel::animateInFlyInFromTop(float d) {
    const float h = screenInLabelUnits().height;
    offsetAllCharsPositionBy(eng::Vec2(0, h));
    runActionOnAllSpritesSequentially(expoOut(eng::MoveBy::create(1, eng::Vec2(0, -h))), d);
}

void AnimatedLetterLabel::animateInFlyInFromBottom(float d) {
    const float h = screenInLabelUnits().height;
    offsetAllCharsPositionBy(eng::Vec2(0, -h));
    runActionOnAllSpritesSequentially(expoOut(eng::MoveBy::create(1, eng::Vec2(0, h))), d);
}

void AnimatedLetterLabel::animateInDropFromTop(float d) {
    const float h = screenInLabelUnits().height;
    offsetAllCharsPositionBy(eng::Vec2(0, h));
    // Same path as animateInFlyInFromTop(), but the letter bounces on arrival instead of gliding
    // to a stop.
    runActionOnAllSpritesSequentially(eng::EaseBounceOut::create(eng::MoveBy::create(1, eng::Vec2(0, -h))),
                                      d);
}

void AnimatedLetterLabel::animateInSwell(float d) {
    setAllCharsScale(0);
    runActionOnAllSpritesSequentially(swell(), d);
}

void AnimatedLetterLabel::animateSwell(float d) {
    runActionOnAllSpritesSequentially(swell(), d);
}

void AnimatedLetterLabel::animateRainbow(float d) {
    static const eng::Color3B kSteps[] = {{255, 0, 0}, {255, 153, 51}, {255, 255, 0},  {0, 255, 0},
                                          {0, 0, 255}, {102, 0, 204},  {255, 51, 255}, {255, 255, 255}};
    eng::ActionList tints;
    // Eight tints of 0.2 s make 1.6 s per letter. White comes last, so a letter ends white
    // whatever its tint was before.
    for (const eng::Color3B& c : kSteps) tints.push_back(eng::TintTo::create(0.2f, c));
    runActionOnAllSpritesSequentially(eng::Sequence::createWithList(std::move(tints)), d);
}

void AnimatedLetterLabel::animateJump(float d, float height) {
    const int n = numLetters();
    // One letter has no spread to share: it jumps at once.
    const float step = n > 1 ? d / static_cast<float>(n - 1) : 0.0f;
    for (int i = 0; i < n; ++i)
        getLetter(i)->runAction(eng::Sequence::create(eng::DelayTime::create(static_cast<float>(i) * step),
                                                      eng::JumpBy::create(0.5f, eng::Vec2::ZERO, height, 1)));
}

void AnimatedLetterLabel::animateStretchElastic(float stretchTime, float returnTime, float factor) {
    // With a width of 400 and a factor of 2, a letter at x = 200 stays, one at 300 goes to 400 and
    // one at 0 goes to -200. For other factors the fixed point is not the middle.
    const float quarter = getContentSize().width / 4;
    for (int i = 0, n = numLetters(); i < n; ++i) {
        eng::Sprite* letter = getLetter(i);
        const eng::Vec2 home = letter->getPosition();
        letter->runAction(eng::Sequence::create(
            eng::MoveTo::create(stretchTime, eng::Vec2((home.x - quarter) * factor, home.y)),
            eng::EaseElasticOut::create(eng::MoveTo::create(returnTime, home), 0.3f)));
    }
}

void AnimatedLetterLabel::animateInSpin(float d, int turns) {
    // Hidden first, because the letters are about to be stacked at the middle; each one's FadeIn
    // brings it back.
    setAllCharsOpacity(0);
    const float middle = getContentSize().width / 2;
    for (int i = 0, n = numLetters(); i < n; ++i) {
        eng::Sprite* letter = getLetter(i);
        const eng::Vec2 home = letter->getPosition();
        letter->setPosition(middle, home.y);
        letter->runAction(eng::Spawn::create(
            expoOut(eng::MoveTo::create(d, home)),
            eng::EaseSineOut::create(eng::RotateBy::create(d, -360.0f * turns)), eng::FadeIn::create(d)));
    }
    // The label turns one way while each letter turns the other with the same time and easing. The
    // two rotations cancel at every moment, so the letters circle the label but stay upright. Here
    // d is the length of the whole animation, not a spread of start times.
    runAction(eng::EaseSineOut::create(eng::RotateBy::create(d, 360.0f * turns)));
}

void AnimatedLetterLabel::animateInRevealFromLeft(float d) {
    const int n = numLetters();
    // Letter 0 is used without a check below, so an empty text has to leave here.
    if (n == 0) return;
    setAllCharsOpacity(0);
    eng::Sprite* first = getLetter(0);
    first->setOpacity(255);
    const int z = first->getLocalZOrder();
    // Raised for d seconds so the other letters slide out from behind it; the sequence then
    // restores the saved order.
    first->setLocalZOrder(z + 10);
    // The callback owns a reference, so the sprite still exists when its order is put back.
    RefPtr<eng::Sprite> held(first);
    first->runAction(eng::Sequence::create(eng::DelayTime::create(d),
                                           eng::CallFunc::create([held, z] { held->setLocalZOrder(z); })));
    const float startX = first->getPositionX();
    for (int i = 1; i < n; ++i) {
        eng::Sprite* letter = getLetter(i);
        const eng::Vec2 home = letter->getPosition();
        // Starts stacked on the first letter at its own height, then slides out to the saved
        // position.
        letter->setPosition(startX, home.y);
        letter->runAction(
            eng::Spawn::create(expoOut(eng::MoveTo::create(d, home)), expoOut(eng::FadeIn::create(d))));
    }
}

void AnimatedLetterLabel::flyPastAndRemove() {
    const float w = screenInLabelUnits().width;
    offsetAllCharsPositionBy(eng::Vec2(-w, 0));
    // The slow middle part: a drift of 0.05 w in 0.9 s while the letter swells and shrinks back in
    // the same time.
    auto pastTheMiddle = eng::Spawn::create(
        eng::MoveBy::create(0.9f, eng::Vec2(0.05f * w, 0)),
        eng::Sequence::create(eng::ScaleTo::create(0.45f, 1.5f), eng::ScaleTo::create(0.45f, 1.0f)));
    // The three moves add up to 0.975 + 0.05 + 0.975 = 2 w, from one screen width left of home to
    // one right of it. For w = 800 that is 780 + 40 + 780.
    auto flight = eng::Sequence::create(
        eng::EaseExponentialInOut::create(eng::MoveBy::create(0.5f, eng::Vec2(0.975f * w, 0))), pastTheMiddle,
        eng::EaseExponentialInOut::create(eng::MoveBy::create(0.5f, eng::Vec2(0.975f * w, 0))));
    // One letter's flight takes 1.9 s and the starts spread over 0.7 s, so the label is removed
    // after about 2.6 s, by letter 0.
    runActionOnAllSpritesSequentiallyReverse(flight, 0.7f, true);
}

void AnimatedLetterLabel::animateInVortex(float d, int loops) {
    // Short form: the label stays afterwards, and trails are requested.
    animateInVortex(false, true, d, loops);
}

void AnimatedLetterLabel::animateInVortex(bool removeWhenDone, bool trails, float d, int loops) {
    runAction(eng::FadeIn::create(d * 0.25f));

    // Ghosts are new labels built from the bitmap font file and added beside this one, hence the
    // need for both the file and a parent.
    if (trails && getParent() && type_ == LabelType::BMFONT && !bmFile_.empty()) {
        const int width = static_cast<int>(getContentSize().width * 2);
        for (int i = 1; i <= 3; ++i) {
            auto ghost = createWithBMFont(bmFile_, text_, eng::TextHAlignment::CENTER, width);
            if (!ghost) continue;
            ghost->setOpacity(static_cast<uint8_t>(100 / i));
            ghost->setPosition(getPosition());
            // Behind the label, so the ghosts trail it.
            getParent()->addChild(ghost, getLocalZOrder() - 1);
            // Passing false for trails stops a ghost from making ghosts of its own; passing true
            // first makes it remove itself. Each ghost draws its own random times, so its letters
            // run apart from the label's.
            ghost->animateInVortex(true, false, d, loops);
        }
    } else if (trails) {
        eng::log("cpp AnimatedLetterLabel vortex without trails: they need a bitmap font and a parent");
    }

    const float middle = getContentSize().width / 2;
    for (int i = 0, n = numLetters(); i < n; ++i) {
        const bool odd = i % 2 == 1;
        // Neighbours turn at different speeds: with loops = 2, letters 0 to 3 make 1, 2, 1 and 3
        // turns. With loops = 1 the even letters make none.
        const int turns = (odd ? loops : loops - 1) + (odd && i % 3 == 0 ? 1 : 0);
        // With no turn to make the letter stays where it is.
        if (turns <= 0) continue;
        // From 0.0 to 0.9 s in tenths, so the letters do not all finish together.
        const float extra = static_cast<float>(eng::randomEngine()() % 10) / 10.0f;
        // Time for one quarter. All the turns of a letter together take d + extra: with d = 2,
        // extra = 0.4 and 2 turns, a quarter takes 0.3 s.
        const float q = (d + extra) / static_cast<float>(turns) / 4;
        eng::Sprite* letter = getLetter(i);
        // The radius is the letter's distance from the middle, so outer letters make wider
        // circles. k is how far the path bulges on each axis: r = 100 gives about 29.3.
        const float r = std::fabs(middle - letter->getPositionX());
        const float k = r - std::sqrt(r * r / 2);
        // One quarter of a circle: straight by (sx, sy) with a bulge of
        // (bx, by) out and back.
        auto quarterTurn = [q](float sx, float sy, float bx, float by) -> RefPtr<eng::FiniteTimeAction> {
            return eng::Spawn::create(
                eng::MoveBy::create(q, eng::Vec2(sx, sy)),
                eng::Sequence::create(
                    eng::EaseSineOut::create(eng::MoveBy::create(q / 2, eng::Vec2(bx, by))),
                    eng::EaseSineIn::create(eng::MoveBy::create(q / 2, eng::Vec2(-bx, -by)))));
        };
        // The four moves sum to zero, and so do the bulges, so a full round ends at home from
        // whichever quarter it starts.
        RefPtr<eng::FiniteTimeAction> quarters[4] = {quarterTurn(-r, -r, k, -k), quarterTurn(-r, r, -k, -k),
                                                     quarterTurn(r, r, -k, k), quarterTurn(r, -r, k, k)};
        // Right of the middle: through the bottom, the left and the top;
        // else from the left through the top, the right and the bottom.
        const int first = letter->getPositionX() > middle ? 0 : 2;
        eng::ActionList steps;
        for (int t = 0; t < turns; ++t)
            for (int j = 0; j < 4; ++j) steps.push_back(copyOf(quarters[(first + j) % 4]));
        // One easing over the whole sequence, so the letter slows towards the end of its last
        // turn, not in each quarter.
        letter->runAction(eng::EaseSineOut::create(eng::Sequence::createWithList(std::move(steps)).get()));
    }

    if (removeWhenDone)
        runAction(eng::Sequence::create(eng::DelayTime::create(3 * d), eng::RemoveSelf::create()));
}
