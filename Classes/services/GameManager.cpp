// The current game selection and the step to the next puzzle level.
#include "services/GameManager.h"

#include "services/GameDataManager.h"
#include "services/PuzzleProgress.h"
#include "services/PuzzleStoringManager.h"

// Created on first use and kept for the rest of the process.
GameManager* GameManager::s_instance = nullptr;

GameManager* GameManager::getInstance() {
    if (!s_instance) s_instance = new GameManager();
    return s_instance;
}

void GameManager::resetForTests() {
    // Overwrites the object in place, so pointers callers already hold stay valid and see the
    // default selection.
    if (s_instance) *s_instance = GameManager();
}

bool GameManager::nextLevelPuzzleMode(bool checkOnly) {
    int32_t package = currentPackage;
    int32_t level = currentLevel;
    // The answer goes into local copies, so a check, or a search that finds nothing, leaves the
    // current selection as it was.
    bool exists = PuzzleProgress::nextLevel(GameDataManager::getInstance()->userData,
                                            PuzzleStoringManager::getInstance()->catalog(), currentPackage,
                                            currentLevel, package, level);
    if (exists && !checkOnly) {
        currentPackage = package;
        currentLevel = level;
    }
    return exists;
}
