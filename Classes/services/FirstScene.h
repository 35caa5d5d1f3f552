// The scenes the launch can start with: the main menu once the tutorial is
// done; until the tutorial exists, its start goes straight into a classic
// game. The desktop program can ask for a puzzle level instead of either.
#pragma once

#include "engine/base/ref.h"
#include "engine/core/scene.h"

eng::RefPtr<eng::Scene> createTutorialScene();
eng::RefPtr<eng::Scene> createMainMenuScene();

// A start in this puzzle level (indices from 0) instead of either scene,
// whether or not the level is unlocked (the desktop program's --level).
void startInPuzzleLevel(int package, int level);
