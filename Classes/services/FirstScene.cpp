#include "services/FirstScene.h"

#include "engine/base/log.h"
#include "gameplay/SceneGameplay.h"
#include "online/SceneMultiplayer.h"
#include "services/GameManager.h"
#include "services/PuzzleStoringManager.h"

namespace {

int g_package = -1;
int g_level = -1;
bool g_online = false;

// The asked-for puzzle level when the level store has it, else a classic
// game that resumes the saved one, as the menu's classic button starts it.
eng::RefPtr<eng::Scene> firstGame() {
    // The online scene sets the selection itself.
    if (g_online) return SceneMultiplayer::create();
    auto* selection = GameManager::getInstance();
    selection->setIsMultiPlayerGame(false);
    selection->setCurrentGameMode(GAME_MODE_CLASSIC);
    if (g_package >= 0 && g_level >= 0) {
        if (PuzzleStoringManager::getInstance()->loadLevel(g_package, g_level)) {
            selection->setCurrentGameMode(GAME_MODE_PUZZLE);
            selection->setCurrentPackage(g_package);
            selection->setCurrentLevel(g_level);
        } else {
            eng::log("cpp ##### FirstScene no puzzle level %d of package %d", g_level, g_package);
        }
    }
    return SceneGameplay::create();
}

}  // namespace

void startInPuzzleLevel(int package, int level) {
    g_package = package;
    g_level = level;
}

void startInOnlineMatch() { g_online = true; }

eng::RefPtr<eng::Scene> createTutorialScene() {
    return firstGame();
}
eng::RefPtr<eng::Scene> createMainMenuScene() {
    return firstGame();
}
