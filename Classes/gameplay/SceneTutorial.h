// The tutorial scene: a gameplay scene whose board layer is the tutorial's.
// The HUD stays invisible through the two guided steps and fades in when
// the board turns into a classic game; until then a placement shows only
// its praise and counts no score.
#pragma once

#include "gameplay/SceneGameplay.h"

class LayerTutorial;

class SceneTutorial : public SceneGameplay {
public:
    static constexpr int kTutorialBoardZ = 1;
    static constexpr float kHudDelay = 0.8f;
    static constexpr float kHudFadeTime = 0.8f;

    static eng::RefPtr<SceneTutorial> create();
    // Selects a classic game that is not an online match.
    SceneTutorial();
    ~SceneTutorial() override;
    const char* getTypeName() const override { return "SceneTutorial"; }

    // Binds the layer's win and lose events and enters the first step; no
    // saved game is loaded here.
    void onEnter() override;
    bool init() override;
    void onIncreaseScoreV2(int lineScore, int blockScore, eng::Vec2 point) override;
    void initGameplay() override;
    // Replay in a guided step starts that step over; in free play it starts
    // a new classic game.
    void replaceGame(bool resume) override;

    // Music, the best and the stored running score on the HUD, which then
    // fades in.
    void showLayerGameplayUIWithAnimation();

    LayerTutorial* getLayerTutorial() const { return layerTutorial; }

protected:
    LayerTutorial* layerTutorial = nullptr;  // the same layer as layerGameplay
};
