// The scenes the launch can start with. They live with the screens that
// build them; until those exist, the playable board scene stands in.
#pragma once

#include "engine/base/ref.h"
#include "engine/core/scene.h"

eng::RefPtr<eng::Scene> createTutorialScene();
eng::RefPtr<eng::Scene> createMainMenuScene();
