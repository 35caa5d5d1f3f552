// The scenes the launch can start with. Until the tutorial and the main
// menu's mode buttons exist, both starts go straight into a classic game;
// the desktop program can ask for a puzzle level instead.
#pragma once

#include "engine/base/ref.h"
#include "engine/core/scene.h"

eng::RefPtr<eng::Scene> createTutorialScene();
eng::RefPtr<eng::Scene> createMainMenuScene();

// A start in this puzzle level (indices from 0) instead of either scene,
// whether or not the level is unlocked (the desktop program's --level).
void startInPuzzleLevel(int package, int level);
// A start in the online match's room menu instead of either scene (the
// desktop program's --online).
void startInOnlineMatch();
