#include "services/FirstScene.h"

#include "gameplay/SceneGameplay.h"
#include "services/GameManager.h"

namespace {

// A classic game that resumes the saved one, as the menu's classic button
// starts it.
eng::RefPtr<eng::Scene> classicGame() {
    GameManager::getInstance()->setCurrentGameMode(GAME_MODE_CLASSIC);
    GameManager::getInstance()->setIsMultiPlayerGame(false);
    return SceneGameplay::create();
}

}  // namespace

eng::RefPtr<eng::Scene> createTutorialScene() {
    return classicGame();
}
eng::RefPtr<eng::Scene> createMainMenuScene() {
    return classicGame();
}
