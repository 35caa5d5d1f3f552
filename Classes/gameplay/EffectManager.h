// The effects layer of every gameplay scene: praise pictures, the free-hint
// reward flight and the attack effects of the online match (rockets,
// explosions, the rocket barrage, the bomber). A process-wide layer that each
// gameplay scene re-creates and adds above its board and HUD; every effect is
// a few nodes on it that run timed actions and remove themselves.
// Frame thread only. The singleton holds one reference of its own, so the layer
// outlives the scene it sits in until `releaseInstance`.
#pragma once

#include <functional>

#include "engine/core/event_dispatcher.h"
#include "engine/core/scene.h"

class EffectManager : public eng::Layer {
public:
    using Callback = std::function<void()>;

    // The one layer; made (and initialised) on first use or after
    // `releaseInstance`.
    static EffectManager* getInstance();
    // Drops the singleton's reference; a scene that still holds the layer as
    // a child keeps it alive (and showing) until that scene goes.
    static void releaseInstance();

    const char* getTypeName() const override { return "EffectManager"; }
    ~EffectManager() override;
    bool init() override;
    void onExit() override;
    void update(float dt) override;
    // The layer claims every touch it is offered (used by `swallowTouch`).
    virtual bool onTouchBegan(eng::Touch* touch, eng::Event* event);

    // Moves the layer to the parent (out of any earlier one), empties it of
    // every effect still running, and places it at the position and z-order.
    void addToLayer(eng::Node* parent, int zOrder, const eng::Vec2& pos);
    // Nothing drawn below the layer gets a touch for the duration; popups
    // above it still do.
    void swallowTouch(float duration);
    // The rotation in degrees that points from a to b (0 up, 90 right).
    static float angleFrom2Pos(const eng::Vec2& a, const eng::Vec2& b);

    // One attack of the online match: a rocket (or barrage, or bomber) from
    // `from` to `to`, praise at `textPos` for own attacks; the callback runs
    // when the attack lands.
    virtual void runEffect(const eng::Vec2& from, const eng::Vec2& to, const eng::Vec2& textPos, int lines,
                           bool mine, Callback callback);
    // The praise picture of a move that cleared `level` runs (nothing below 2).
    virtual void runTextEffect(const eng::Vec2& pos, int level, float delay);
    // The "effectbomb" animation at the position, after the delay.
    virtual void runExplosionAction(const eng::Vec2& pos, float delay);
    // An own rocket (index 1 to 5 picks its picture; below 1 nothing).
    virtual void runIconAction(const eng::Vec2& from, const eng::Vec2& to, int index, float delay,
                               float duration);
    // An incoming rocket (index 1 to 4; anything else nothing).
    virtual void runAttackMeAction(const eng::Vec2& from, const eng::Vec2& to, int index, float delay,
                                   float duration);
    // Runs the callback once after the delay, on the layer's own actions: it
    // is dropped when the layer leaves the scene graph first.
    virtual void runCallback(Callback callback, float delay);
    // The rocket barrage with ten explosions over the middle of the screen.
    virtual void runUltraEffect(float delay, float duration);
    // The bomber plane, its bomb, the big blast and the white flash.
    virtual void runSuperEffect(const eng::Vec2& from, const eng::Vec2& to, float delay, float duration);

    // The free-hint reward flies from `from` to `to`; touches below the layer
    // are swallowed for its 2 s, after which the callback runs.
    void runHintEffect(const eng::Vec2& from, const eng::Vec2& to, Callback callback);

    // A copy of the last callback given to `runCallback`.
    Callback pendingCallback;
    // The listener most recently installed by `swallowTouch`, until its time
    // is up.
    eng::RefPtr<eng::EventListenerTouchOneByOne> swallowListener;

private:
    // Flight time of an attack between two points: distance / 800 points a
    // second, at least 0.7 s.
    static float flightDuration(const eng::Vec2& from, const eng::Vec2& to);
    void removeSwallowListener(eng::EventListenerTouchOneByOne* listener);
    void playBombAnimation(eng::Node* node, float delay);
    void dropNuclearBomb(eng::Node* plane);
    static void playIconBlastSound();
    static void playAttackBlastSound();
    static void playUltraBlastSound();
    static void playNuclearBlastSound();

    // Raw, with a reference of its own: the layer must never be released by a
    // static destructor after the engine has gone.
    static EffectManager* _instance;
};
