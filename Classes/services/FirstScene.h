// The scenes the launch can start with. Until the tutorial and the main
// menu's mode buttons exist, both starts go straight into a classic game.
#pragma once

#include "engine/base/ref.h"
#include "engine/core/scene.h"

eng::RefPtr<eng::Scene> createTutorialScene();
eng::RefPtr<eng::Scene> createMainMenuScene();
