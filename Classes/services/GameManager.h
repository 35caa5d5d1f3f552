// The current game selection: mode, puzzle package and level, online flag.
// Whoever starts a game writes it; the gameplay scene and its popups read it.
#pragma once

#include <cstdint>

enum GameMode : int32_t {
    GAME_MODE_CLASSIC = 0,
    GAME_MODE_PUZZLE = 1,
};

class GameManager {
public:
    static GameManager* getInstance();
    // Forgets the selection so the next getInstance starts fresh (tests).
    static void resetForTests();

    virtual GameMode getCurrentGameMode() { return currentGameMode; }
    virtual void setCurrentGameMode(GameMode mode) { currentGameMode = mode; }
    virtual int getCurrentPackage() { return currentPackage; }
    virtual void setCurrentPackage(int package) { currentPackage = package; }
    virtual int getCurrentLevel() { return currentLevel; }
    virtual void setCurrentLevel(int level) { currentLevel = level; }
    virtual bool getIsMultiPlayerGame() { return isMultiPlayerGame; }
    virtual void setIsMultiPlayerGame(bool online) { isMultiPlayerGame = online; }

    // Whether a next puzzle level exists and may be played; unless checkOnly,
    // a true answer also moves the selection there.
    bool nextLevelPuzzleMode(bool checkOnly);

protected:
    GameManager() = default;

private:
    static GameManager* s_instance;

    GameMode currentGameMode = GAME_MODE_CLASSIC;
    int currentPackage = 0;
    int currentLevel = 0;
    bool isMultiPlayerGame = false;
};
