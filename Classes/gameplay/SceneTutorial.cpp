/*
 * Runs the guided steps on a tutorial board inside an ordinary gameplay scene. The board reports
 * through the callbacks bound on entering, and scoring and Replay look at its current step: the
 * gameplay scene's own versions take over once that step is TUTORIAL_STEP_CLASSIC. The HUD is
 * built with the scene but stays transparent until showLayerGameplayUIWithAnimation fills it and
 * fades it in.
 */
#include "gameplay/SceneTutorial.h"

#include <algorithm>
#include <climits>

#include "engine/engine.h"
#include "gameplay/EffectManager.h"
#include "gameplay/GameplayWidgets.h"
#include "gameplay/LayerGameplayUI.h"
#include "gameplay/LayerTutorial.h"
#include "services/GameDataManager.h"
#include "services/GameManager.h"
#include "services/SoundManager.h"
#include "services/UserDefaultEnc.h"

eng::RefPtr<SceneTutorial> SceneTutorial::create() {
    return eng::makeRef<SceneTutorial>();
}

SceneTutorial::SceneTutorial() {
    // Set here because the mode and the online flag are recorded in init, which runs after the
    // constructor.
    auto* selection = GameManager::getInstance();
    selection->setCurrentGameMode(GAME_MODE_CLASSIC);
    selection->setIsMultiPlayerGame(false);
}

SceneTutorial::~SceneTutorial() = default;

bool SceneTutorial::init() {
    if (!SceneGameplay::init()) return false;
    // Present but unseen until the last step.
    if (layerGameplayUI) {
        // Without cascading, the zero opacity would stop at the layer and its labels and buttons
        // would still show.
        layerGameplayUI->setCascadeOpacityEnabled(true);
        layerGameplayUI->setOpacity(0);
    }
    return true;
}

void SceneTutorial::initGameplay() {
    auto layer = LayerTutorial::create();
    if (!layer) return;
    // At the HUD's z-order but added after it, so drawn above it as the
    // classic board is.
    addBoardLayer(layer.get(), kTutorialBoardZ);
    layerTutorial = layer.get();
}

void SceneTutorial::onEnter() {
    // The gameplay scene's own enter would load a classic game.
    BaseScene::onEnter();
    if (!layerTutorial) return;
    // Bound before the first step starts, so an event of that step already has a receiver.
    layerTutorial->setOnGameWin([this](eng::Ref* event) { eventWinGame(event); });
    layerTutorial->setonGameLose([this](eng::Ref* event) { eventGameOver(event); });
    layerTutorial->gotoStep(TUTORIAL_STEP_COLUMNS);
}

void SceneTutorial::onIncreaseScoreV2(int lineScore, int blockScore, eng::Vec2 point) {
    if (layerTutorial && layerTutorial->getCurrentTutorialStep() == TUTORIAL_STEP_CLASSIC)
        return SceneGameplay::onIncreaseScoreV2(lineScore, blockScore, point);
    if (!layerTutorial || !layerTutorial->getTable()) return;
    eng::Vec2 pos = layerTutorial->toWorld(layerTutorial->getTable()->calculateNodePosition(9.5f, 4.5f)) +
                    eng::Vec2(0, 168);
    // Whole-number division turns the line score into the praise value: 20 gives 2, anything below
    // 10 gives 0.
    EffectManager::getInstance()->runTextEffect(pos, lineScore / 10, 0);
}

void SceneTutorial::replaceGame(bool resume) {
    if (layerTutorial && layerTutorial->getCurrentTutorialStep() != TUTORIAL_STEP_CLASSIC)
        return layerTutorial->restartCurrentStep();
    SceneGameplay::replaceGame(resume);
}

void SceneTutorial::showLayerGameplayUIWithAnimation() {
    SoundManager::getInstance()->playBackgroundMusic();
    if (!layerGameplayUI) return;
    layerGameplayUI->setHighestScore(GameDataManager::getInstance()->userData.hsClassic);
    layerGameplayUI->resetCurrentScore();
    // The score is stored as text and parsed in 64 bits, then clamped: 3000000000 becomes
    // 2147483647 instead of a wrapped value.
    const int64_t saved = gameplay::parseDecimal(
        UserDefaultEnc::getInstance()->getStringForKey(LayerGameplay::kKeyCurrentScore, ""));
    layerGameplayUI->increaseCurrentScore(
        static_cast<int32_t>(std::clamp<int64_t>(saved, INT32_MIN, INT32_MAX)));
    layerGameplayUI->runAction(
        eng::Sequence::create(eng::DelayTime::create(kHudDelay), eng::FadeIn::create(kHudFadeTime)).get());
}
