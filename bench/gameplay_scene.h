// The real gameplay scene for the render benchmark: the game's services set
// up on the built asset tree (a scratch writable folder, recorded sounds,
// English texts), and a classic game resumed from a fixed saved game in the
// middle of play, with its HUD.
#pragma once

#include "engine/core/scene.h"

namespace bench {

// A new classic gameplay scene over a board mid-game; null when the asset
// tree is missing. Run it, then call settleGameplayScene.
eng::RefPtr<eng::Scene> makeGameplayScene();
// Lets the tray slide in and, when asked, brings the pause popup up and lets
// its animation end. Answers where a finger picks the first tray piece up.
eng::Vec2 settleGameplayScene(eng::Scene* scene, bool pauseUp);

}  // namespace bench
