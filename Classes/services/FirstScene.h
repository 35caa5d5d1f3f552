// The scenes the launch can start with: the tutorial until it has been
// finished, then the main menu. The settings popup replays the tutorial
// through the same factory. The desktop program can ask for a puzzle level
// instead of the first scene.
#pragma once

#include <functional>

#include "engine/base/ref.h"
#include "engine/core/scene.h"

eng::RefPtr<eng::Scene> createTutorialScene();
eng::RefPtr<eng::Scene> createMainMenuScene();

// The next first scene is this puzzle level (indices from 0) instead of
// either scene, whether or not the level is unlocked (the desktop program's
// --level). The request is used once: later calls of the factories (the
// settings popup's tutorial) make their own scenes.
void startInPuzzleLevel(int package, int level);

// A first scene of the platform's own instead of either scene (the desktop
// program's --editor); an empty function gives the game's scenes back.
void setFirstSceneFactory(std::function<eng::RefPtr<eng::Scene>()> factory);
