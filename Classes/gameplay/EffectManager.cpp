// The effects layer. Every effect is a handful of nodes on this layer running
// actions that end with their removal, so a finished effect leaves nothing
// behind. Positions are in the layer's (and so the scene's) coordinates.
#include "gameplay/EffectManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "Lib/AnimationLoader.h"
#include "engine/actions/action_ease.h"
#include "engine/actions/action_instant.h"
#include "engine/actions/action_interval.h"
#include "engine/base/random.h"
#include "engine/core/director.h"
#include "engine/render/label.h"
#include "engine/render/layer_color.h"
#include "engine/render/sprite.h"
#include "services/SoundManager.h"
#include "services/Util.h"

EffectManager* EffectManager::_instance = nullptr;

namespace {

using eng::RefPtr;
using eng::Vec2;

// A sequence of the steps, with a pause first only when the delay is above 0.
RefPtr<eng::Sequence> delayedSequence(float delay, eng::ActionList steps) {
    if (delay > 0) steps.insert(steps.begin(), eng::DelayTime::create(delay));
    return eng::Sequence::createWithList(std::move(steps));
}

RefPtr<eng::ActionInterval> quarticIn(eng::ActionInterval* inner) {
    return eng::EaseQuarticActionIn::create(inner);
}

eng::Size winSize() {
    return eng::Director::getInstance()->getWinSize();
}

// Rockets by attack size: 1 and 2 lines have their own, 3 or more share one.
const char* rocketPicture(int index) {
    // The clamp keeps the lookup inside the array: index 5 becomes 3 and reads kRockets[2], and
    // anything below 1 reads kRockets[0].
    static const char* const kRockets[] = {"rocket_01.png", "rocket_02.png", "rocket_03.png"};
    return kRockets[std::clamp(index, 1, 3) - 1];
}

// A rocket turns toward its end rotation once it has left, as it flies.
RefPtr<eng::Sequence> turnInFlight(float flight, float endRotation) {
    // The 0.1 s wait, the flight time and the ease match those of the flight sequences in
    // runIconAction and runAttackMeAction, so turn and flight end together. There is no delay
    // parameter here, so this holds for a delay of 0, which is what runEffect passes.
    return eng::Sequence::create(eng::DelayTime::create(0.1f),
                                 quarticIn(eng::RotateTo::create(flight, endRotation)));
}

}  // namespace

// ---- the singleton ----

EffectManager* EffectManager::getInstance() {
    if (!_instance) {
        RefPtr<EffectManager> layer = eng::makeRef<EffectManager>();
        if (!layer) return nullptr;
        // Detaching passes the reference on to the raw pointer without lowering the count.
        // releaseInstance gives that reference back.
        _instance = layer.detach();
    }
    return _instance;
}

void EffectManager::releaseInstance() {
    if (!_instance) return;
    EffectManager* old = _instance;
    // The pointer is cleared before the release, so code that runs during destruction cannot get
    // the dying layer from getInstance.
    _instance = nullptr;
    old->release();
}

EffectManager::~EffectManager() = default;

bool EffectManager::init() {
    return eng::Layer::init();
}

void EffectManager::onExit() {
    eng::Layer::onExit();
}

// Nothing is stepped here: the effects are driven by the actions on their nodes.
void EffectManager::update(float) {}

bool EffectManager::onTouchBegan(eng::Touch*, eng::Event*) {
    return true;
}

void EffectManager::addToLayer(eng::Node* parent, int zOrder, const Vec2& pos) {
    if (!parent) return;
    // Holds the layer while it changes parents (the old parent may hold the
    // only other reference).
    RefPtr<EffectManager> keep(this);
    if (getParent()) {
        // Leaving with cleanup drops queued callbacks and any touch block.
        removeFromParent();
        // The removal has also dropped the timed callback that would have cleared this reference,
        // so it is cleared by hand.
        swallowListener.reset();
    }
    parent->addChild(this);
    // Runs for a first parent too, so the layer starts empty in each scene.
    removeAllChildren();
    setPosition(pos);
    setLocalZOrder(zOrder);
}

void EffectManager::swallowTouch(float duration) {
    RefPtr<eng::EventListenerTouchOneByOne> listener = eng::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](eng::Touch* touch, eng::Event* event) {
        return onTouchBegan(touch, event);
    };
    swallowListener = listener;
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener,
                                                                                               this);
    // Each call removes the listener it installed, also when calls overlap.
    runAction(eng::Sequence::create(eng::DelayTime::create(duration), eng::CallFunc::create([this, listener] {
                                        removeSwallowListener(listener);
                                    })));
}

void EffectManager::removeSwallowListener(eng::EventListenerTouchOneByOne* listener) {
    eng::Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
    // An older call that runs out must not clear the record of a newer listener, hence the
    // comparison.
    if (swallowListener.get() == listener) swallowListener.reset();
}

float EffectManager::angleFrom2Pos(const Vec2& a, const Vec2& b) {
    // Passing x before y to atan2 measures clockwise from straight up, which is how node rotation
    // counts. From (0, 0) to (10, 0) gives 90, and to (0, -5) gives 180.
    return static_cast<float>(std::atan2(b.x - a.x, b.y - a.y) * 180.0 / std::numbers::pi);
}

float EffectManager::flightDuration(const Vec2& from, const Vec2& to) {
    // The minimum applies below 560 points: 400 points would take 0.5 s and gets 0.7 s, while 1200
    // points take 1.5 s.
    return std::max(from.distance(to) / 800.f, 0.7f);
}

// ---- sounds ----

void EffectManager::playIconBlastSound() {
    SoundManager::getInstance()->playSoundEffectBlast(false, 1.0f);
}
void EffectManager::playAttackBlastSound() {
    SoundManager::getInstance()->playSoundEffectBlast(false, 1.0f);
}
void EffectManager::playUltraBlastSound() {
    SoundManager::getInstance()->playSoundEffectBlast(false, 1.0f);
}
void EffectManager::playNuclearBlastSound() {
    SoundManager::getInstance()->playSoundEffectBigBlast(false, 1.0f);
}

// ---- attacks ----

void EffectManager::runEffect(const Vec2& from, const Vec2& to, const Vec2& textPos, int lines, bool mine,
                              Callback callback) {
    // With no lines the callback is not run either, so a caller must not wait for it.
    if (lines <= 0) return;
    const float dur = flightDuration(from, to);
    // An own attack is a rocket at any size. The callback and the explosion are both timed to the
    // flight, and the praise stays away for one line because runTextEffect ignores level 1.
    if (mine) {
        if (lines == 1) {
            runIconAction(from, to, 1, 0, dur);
            runTextEffect(textPos, 1, 0);
            runCallback(callback, dur);
            runExplosionAction(to, dur);
        } else {
            runTextEffect(textPos, lines, 0);
            runIconAction(from, to, lines, 0, dur);
            runCallback(callback, dur);
            runExplosionAction(to, dur);
        }
        return;
    }
    if (lines == 1) {
        runCallback(callback, dur);
        runAttackMeAction(from, to, 1, 0, dur);
        runExplosionAction(to, dur);
    } else if (lines <= 3) {
        runAttackMeAction(from, to, lines, 0, dur);
        runCallback(callback, 1.0f);
        runExplosionAction(to, dur);
    } else if (lines == 4) {
        // With these values the explosions fall between 0.75 s and 1.25 s.
        runUltraEffect(0, 0.5f);
        runCallback(callback, dur);
    } else {
        const float w = winSize().width;
        // The plane crosses from the right edge to the left at the target's height. It drops its
        // bomb half-way, at 1.5 s, and the callback comes as it reaches the far side.
        runSuperEffect(Vec2(w, to.y), Vec2(0, to.y), 0, 3);
        runCallback(callback, 3.0f);
    }
}

void EffectManager::runTextEffect(const Vec2& pos, int level, float delay) {
    if (level <= 1) return;
    static const char* const kPictures[] = {"txt_good.png", "txt_cool.png", "txt_excellent.png",
                                            "txt_perfect.png"};
    // Level 2 reads entry 0 and level 5 entry 3; higher levels are held at 5 and share the last
    // picture.
    RefPtr<eng::Sprite> praise = Util::createSprite(kPictures[std::min(level, 5) - 2], pos);
    if (!praise) return;
    praise->setScale(0.5f);
    addChild(praise, 0);
    // After the delay the picture lives 0.2 + 0.3 + 0.35 = 0.85 s. The spawn lasts as long as its
    // longer part, so the picture is fully faded 0.1 s before it is removed.
    praise->runAction(delayedSequence(
        delay, {eng::ScaleTo::create(0.2f, 1.3f), eng::ScaleTo::create(0.3f, 0.8f),
                eng::Spawn::create(eng::ScaleTo::create(0.35f, 3.0f), eng::FadeOut::create(0.25f)),
                eng::RemoveSelf::create()}));
}

void EffectManager::runExplosionAction(const Vec2& pos, float delay) {
    // The sprite has no picture of its own, so nothing shows until the animation supplies frames
    // after the delay.
    RefPtr<eng::Sprite> blast = eng::Sprite::create();
    blast->setPosition(pos);
    playBombAnimation(blast, delay);
}

void EffectManager::playBombAnimation(eng::Node* node, float delay) {
    RefPtr<eng::ActionInterval> animate = AnimationLoader::getInstance()->getAnimate("effectbomb");
    // Without the animation there is nothing to show, so no node is added.
    if (!animate) return;
    addChild(node, 1);
    node->runAction(eng::Sequence::create(eng::DelayTime::create(delay), animate, eng::RemoveSelf::create()));
}

void EffectManager::runIconAction(const Vec2& from, const Vec2& to, int index, float delay, float duration) {
    if (index <= 0) return;
    const Vec2 d = to - from;
    // The coin flip picks which way the path bends. From (0, 0) to (800, 400) with wideFirst, the
    // control points are (400, 50) and (700, 200), so the rocket leaves sideways and arrives
    // climbing. Otherwise they are (100, 200) and (400, 350), which bends it the other way.
    const bool wideFirst = (std::rand() & 1) == 1;
    const float p = wideFirst ? 0.5f : 0.125f;
    const float q = wideFirst ? 0.125f : 0.5f;
    eng::BezierConfig curve;
    curve.controlPoint_1 = Vec2(from.x + p * d.x, from.y + q * d.y);
    curve.controlPoint_2 = Vec2(to.x - q * d.x, to.y - p * d.y);
    curve.endPosition = to;
    // A Bezier curve leaves toward its first control point and arrives from its second, so these
    // angles follow the direction of travel. For the wideFirst path above they are 82 and 26
    // degrees.
    const float startRotation = std::trunc(angleFrom2Pos(from, curve.controlPoint_1));
    const float endRotation = std::trunc(angleFrom2Pos(curve.controlPoint_2, to));

    RefPtr<eng::Sprite> rocket = eng::Sprite::create(rocketPicture(index));
    if (!rocket) return;
    rocket->setPosition(from);
    rocket->setScale(0);
    rocket->setRotation(startRotation);
    addChild(rocket, 0);

    // The 0.1 s pause counts as part of the duration, so the rocket lands at delay + duration,
    // when runEffect sets off the explosion. A duration of 0.7 leaves 0.6 s of flight, and one
    // under 0.1 leaves 0.
    const float flight = std::max(duration - 0.1f, 0.f);
    rocket->runAction(delayedSequence(
        delay, {eng::DelayTime::create(0.1f), quarticIn(eng::BezierTo::create(flight, curve)),
                eng::CallFunc::create(&EffectManager::playIconBlastSound), eng::RemoveSelf::create()}));
    // Growth and turn run beside the flight sequence, whose final RemoveSelf ends them with the
    // node.
    rocket->runAction(eng::EaseBackOut::create(eng::ScaleTo::create(0.25f, 0.3f)));
    rocket->runAction(turnInFlight(flight, endRotation));
}

void EffectManager::runAttackMeAction(const Vec2& from, const Vec2& to, int index, float delay,
                                      float duration) {
    // Index 4 passes and shares the third picture.
    if (index < 1 || index > 4) return;
    const Vec2 m = (from + to) / 2;
    eng::BezierConfig curve;
    float startRotation, endRotation;
    // The control points sit 100 points around the midpoint, right one first, so the arc suits a
    // flight from right to left. With the midpoint at (300, 500) this branch gives (400, 400) and
    // (200, 400), an arc that sags. Rotation -90 points left, so -105 to -75 tips from slightly
    // down to slightly up; the other branch mirrors this.
    if ((std::rand() & 1) == 1) {
        curve.controlPoint_1 = Vec2(m.x + 100, m.y - 100);
        curve.controlPoint_2 = Vec2(m.x - 100, m.y - 100);
        startRotation = -105;
        endRotation = -75;
    } else {
        curve.controlPoint_1 = Vec2(m.x + 100, m.y + 100);
        curve.controlPoint_2 = Vec2(m.x - 100, m.y + 100);
        startRotation = -75;
        endRotation = -105;
    }
    curve.endPosition = to;

    RefPtr<eng::Sprite> rocket = Util::createSprite(rocketPicture(index), from);
    if (!rocket) return;
    // The fade-in takes the place of the 0.1 s pause in runIconAction, so the flight starts at the
    // same moment.
    rocket->setOpacity(0);
    rocket->setScale(0.3f);
    rocket->setRotation(startRotation);
    addChild(rocket, 0);

    const float flight = std::max(duration - 0.1f, 0.f);
    rocket->runAction(delayedSequence(
        delay, {eng::FadeIn::create(0.1f), quarticIn(eng::BezierTo::create(flight, curve)),
                eng::CallFunc::create(&EffectManager::playAttackBlastSound), eng::RemoveSelf::create()}));
    rocket->runAction(turnInFlight(flight, endRotation));
}

void EffectManager::runCallback(Callback callback, float delay) {
    // An empty callback schedules nothing and leaves pendingCallback as it was.
    if (!callback) return;
    // The copy must come before the move below, which leaves the parameter's content unspecified.
    pendingCallback = callback;
    runAction(
        eng::Sequence::create(eng::DelayTime::create(delay), eng::CallFunc::create(std::move(callback))));
}

void EffectManager::runUltraEffect(float a, float b) {
    const eng::Size win = winSize();
    const float side = 400;
    // Centres a 400-point square across the screen: a width of 640 gives a margin of 120. Its
    // height is fixed, starting 425 points from the bottom.
    const float margin = (win.width - side) / 2;
    const float bottom = 425;
    // The cast cuts 66.67 to 66 before doubling, so the four rockets sit at offsets 0, 132, 264
    // and 396, nearly the full side.
    const int step = 2 * static_cast<int>(side / 6);  // 132

    const int from = std::rand() % 3;  // 0 bottom, 1 left, 2 right

    for (int i = 0; i < 10; ++i) {
        const int x = eng::randomInt(0, 400);
        const int y = eng::randomInt(0, 400);
        const float t = a + 0.5f + b / 2 + b * eng::randomFloat(0.f, 1.f);
        runExplosionAction(Vec2(margin + x, bottom + y), t);
        // Only every second explosion has a sound, five for the ten blasts.
        if (i % 2 == 0)
            runAction(eng::Sequence::create(eng::DelayTime::create(t),
                                            eng::CallFunc::create(&EffectManager::playUltraBlastSound)));
    }

    for (int j = 0; j < 4; ++j) {
        RefPtr<eng::Sprite> rocket = Util::createSprite("rocket_03.png");
        if (!rocket) continue;
        rocket->setScale(0.4f);
        // Each rocket starts off-screen, slides in and slows near the edge, then speeds up across
        // to the far side. Its rotation matches its direction: 0 up, 90 right, -90 left.
        RefPtr<eng::ActionInterval> in, across;
        if (from == 0) {
            const float x = std::trunc(margin + step * j);
            rocket->setRotation(0);
            rocket->setPosition(x, -50);
            in = eng::EaseExponentialOut::create(eng::MoveTo::create(0.4f, Vec2(x, 100)));
            across = eng::EaseExponentialIn::create(eng::MoveTo::create(b, Vec2(x, win.height + 50)));
        } else {
            const float y = bottom + step * j;
            const bool left = from == 1;
            rocket->setRotation(left ? 90 : -90);
            rocket->setPosition(left ? -50 : win.width + 50, y);
            in = eng::EaseExponentialOut::create(
                eng::MoveTo::create(0.4f, Vec2(left ? 50 : win.width - 50, y)));
            across = quarticIn(eng::MoveTo::create(b, Vec2(left ? win.width + 50 : -50, y)));
        }
        addChild(rocket, 0);
        // The rockets leave 0.1 s apart. With a = 0 and b = 0.5 the last one starts at 0.3 s and
        // is gone at 1.2 s.
        rocket->runAction(eng::Sequence::create(eng::DelayTime::create(a + 0.1f * j), in, across,
                                                eng::RemoveSelf::create()));
    }
}

void EffectManager::runSuperEffect(const Vec2& from, const Vec2& to, float delay, float duration) {
    RefPtr<eng::Sprite> plane = Util::createSprite("booming_plane.png", from);
    // The bomb is released by the plane's own actions, so without the plane picture there is no
    // bomb, blast or flash.
    if (!plane) return;
    plane->setScale(0.45f);
    addChild(plane, 0);
    const float w = winSize().width;
    // The plane slows toward the middle of the screen, lets the bomb go, then speeds away. The
    // middle height is the average of both ends.
    plane->runAction(delayedSequence(
        delay, {eng::EaseSineOut::create(eng::MoveTo::create(duration / 2, Vec2(w / 2, (from.y + to.y) / 2))),
                eng::CallFuncN::create([this](eng::Node* node) { dropNuclearBomb(node); }),
                quarticIn(eng::MoveTo::create(duration / 2, to)), eng::RemoveSelf::create()}));
}

void EffectManager::dropNuclearBomb(eng::Node* plane) {
    SoundManager::getInstance()->playSoundEffectBombDrop(false, 1.0f);
    const eng::Size win = winSize();

    // A missing bomb picture does not stop the blast and the flash, which are built separately.
    if (RefPtr<eng::Sprite> bomb = Util::createSprite("rocket_03.png", plane->getPosition())) {
        bomb->setRotation(180);
        bomb->setScale(0.3f);
        addChild(bomb, -1);
        // The fall takes 0.9 s, and the blast and the flash below wait the same 0.9 s. Change all
        // three together, or the impact comes apart.
        bomb->runAction(eng::Sequence::create(
            quarticIn(eng::MoveTo::create(0.9f, Vec2(win.width / 2, win.height / 2 - 100))),
            eng::FadeOut::create(0.01f), eng::RemoveSelf::create()));
    }

    if (RefPtr<eng::ActionInterval> animate = AnimationLoader::getInstance()->getAnimate("effectnuclear")) {
        RefPtr<eng::Sprite> blast = eng::Sprite::create();
        blast->setPosition(win.width / 2, win.height / 2 + 100);
        blast->setOpacity(0);
        blast->setScale(2.0f);
        addChild(blast, 2);
        blast->runAction(eng::Sequence::create(eng::DelayTime::create(0.9f), eng::FadeIn::create(0.1f),
                                               eng::CallFunc::create(&EffectManager::playNuclearBlastSound),
                                               animate, eng::RemoveSelf::create()));
    }

    RefPtr<eng::LayerColor> flash = eng::LayerColor::create(eng::Color4B(255, 255, 255, 255));
    flash->setOpacity(0);
    // The z-orders stack the scene: bomb at -1 under the plane at 0, blast at 2, flash at 3 over
    // them all.
    addChild(flash, 3);
    // The flash is gone 0.9 + 0.1 + 0.2 + 0.7 = 1.9 s after the drop. For a 3 s flight that is 3.4
    // s from the start, so runEffect's callback comes while it is still fading.
    flash->runAction(eng::Sequence::create(
        eng::DelayTime::create(0.9f), eng::FadeIn::create(0.1f), eng::DelayTime::create(0.2f),
        eng::EaseExponentialIn::create(eng::FadeOut::create(0.7f)), eng::RemoveSelf::create()));
}

// ---- the free-hint reward ----

void EffectManager::runHintEffect(const Vec2& from, const Vec2& to, Callback callback) {
    // The callback and the touch block are timed on the layer itself, so they work even when a
    // picture below cannot be made.
    runCallback(std::move(callback), 2.0f);
    swallowTouch(2.0f);

    RefPtr<eng::LayerColor> dim = eng::LayerColor::create(eng::Color4B(0, 0, 0, 255));
    dim->setOpacity(0);
    addChild(dim, -2);
    // The dimming ends at 2.25 s, so it is still fading out when the callback runs.
    dim->runAction(eng::Sequence::create(eng::FadeTo::create(0.25f, 100), eng::DelayTime::create(1.75f),
                                         eng::FadeOut::create(0.25f), eng::RemoveSelf::create()));

    if (RefPtr<eng::Sprite> icon = Util::createSprite("ic_hint.png", from)) {
        // Lets the "+1" label fade along with the icon that holds it.
        icon->setCascadeOpacityEnabled(true);
        icon->setScale(0);
        addChild(icon, 1);
        const eng::Size size = icon->getContentSize();
        if (RefPtr<eng::Label> label =
                Util::createLabel(Vec2(size.width / 2 + 20, size.height / 2), "fonts/headline.ttf", "+1", 36,
                                  eng::TextHAlignment::LEFT, eng::TextVAlignment::CENTER)) {
            label->setAnchorPoint(Vec2(0, 0.5f));
            label->setScale(0);
            icon->addChild(label);
            // The label has shrunk away by 1.35 s, before the icon starts to move at 1.5 s.
            label->runAction(eng::Sequence::create(
                eng::DelayTime::create(0.1f), eng::EaseBackOut::create(eng::ScaleTo::create(0.5f, 1)),
                eng::DelayTime::create(0.25f), eng::EaseBackIn::create(eng::ScaleTo::create(0.5f, 0))));
        }
        // The move is cut off by the removal half-way; its exponential ease
        // has carried the icon almost all the way by then.
        icon->runAction(eng::Sequence::create(
            eng::EaseBackOut::create(eng::ScaleTo::create(0.5f, 1)), eng::DelayTime::create(1.0f),
            eng::EaseExponentialOut::create(eng::MoveTo::create(1.0f, to))));
        // Fade and removal run beside the move on their own clocks: the icon fades from 1.75 s and
        // goes at 2 s, together with the callback.
        icon->runAction(eng::Sequence::create(eng::DelayTime::create(1.75f), eng::FadeOut::create(0.25f)));
        icon->runAction(eng::Sequence::create(eng::DelayTime::create(2.0f), eng::RemoveSelf::create()));
    }

    if (RefPtr<eng::Sprite> sparkle = Util::createSprite("eff_sparter.png", from)) {
        sparkle->setOpacity(0);
        addChild(sparkle, -1);
        // This rotation has no end of its own; the removal at 2 s is what stops it, after one full
        // turn. The sparkle is already invisible from 1.75 s.
        sparkle->runAction(eng::RepeatForever::create(eng::RotateBy::create(0.5f, 90)));
        sparkle->runAction(eng::Sequence::create(eng::DelayTime::create(0.25f), eng::FadeIn::create(0.25f),
                                                 eng::DelayTime::create(1.0f), eng::FadeOut::create(0.25f)));
        sparkle->runAction(eng::Sequence::create(eng::DelayTime::create(2.0f), eng::RemoveSelf::create()));
    }
}
