#include "services/FirstScene.h"

#include "engine/base/log.h"
#include "gameplay/SceneGameplay.h"
#include "gameplay/SceneTutorial.h"
#include "menus/SceneMainMenu.h"
#include "services/GameManager.h"
#include "services/PuzzleStoringManager.h"

namespace {

std::function<eng::RefPtr<eng::Scene>()> g_factory;
int g_package = -1;
int g_level = -1;

// A classic game that resumes the saved one, as the menu's classic button
// starts it (in place of a puzzle level the store lacks).
eng::RefPtr<eng::Scene> classicGame() {
    auto* selection = GameManager::getInstance();
    selection->setIsMultiPlayerGame(false);
    selection->setCurrentGameMode(GAME_MODE_CLASSIC);
    return SceneGameplay::create();
}

// The asked-for puzzle level when the level store has it; null when none
// was asked for. A level the store lacks gives the classic game.
eng::RefPtr<eng::Scene> requestedLevel() {
    if (g_package < 0 || g_level < 0) return nullptr;
    const int package = g_package, level = g_level;
    g_package = g_level = -1;
    if (!PuzzleStoringManager::getInstance()->loadLevel(package, level)) {
        eng::log("cpp ##### FirstScene no puzzle level %d of package %d", level, package);
        return classicGame();
    }
    auto* selection = GameManager::getInstance();
    selection->setIsMultiPlayerGame(false);
    selection->setCurrentGameMode(GAME_MODE_PUZZLE);
    selection->setCurrentPackage(package);
    selection->setCurrentLevel(level);
    return SceneGameplay::create();
}

}  // namespace

void setFirstSceneFactory(std::function<eng::RefPtr<eng::Scene>()> factory) {
    g_factory = std::move(factory);
}

void startInPuzzleLevel(int package, int level) {
    g_package = package;
    g_level = level;
}

eng::RefPtr<eng::Scene> createTutorialScene() {
    if (g_factory) return g_factory();
    if (auto level = requestedLevel()) return level;
    return SceneTutorial::create();
}

eng::RefPtr<eng::Scene> createMainMenuScene() {
    if (g_factory) return g_factory();
    if (auto level = requestedLevel()) return level;
    return SceneMainMenu::create();
}
