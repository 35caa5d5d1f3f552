// The game's own scenes for the render benchmark: the game's services set up
// on the built asset tree (a scratch writable folder, recorded sounds and
// host calls, English texts), and
// - a classic game resumed from a fixed saved game in the middle of play,
//   with its HUD;
// - a classic game where a dropped piece has just cleared a row (its tiles
//   pulse and spin away) while the next piece follows a finger every frame;
// - an online round against a scripted opponent, whose attack (a rocket)
//   is in flight toward this player's avatar.
// Every build starts from the same state (random engines seeded, the
// game's shared layers made afresh), so each build plays the same frames.
#pragma once

#include "engine/core/scene.h"

namespace bench {

// A new classic gameplay scene over a board mid-game; null when the asset
// tree is missing. Run it, then call settleGameplayScene.
eng::RefPtr<eng::Scene> makeGameplayScene();
// Lets the tray slide in and, when asked, brings the pause popup up and lets
// its animation end. Answers where a finger picks the first tray piece up.
eng::Vec2 settleGameplayScene(eng::Scene* scene, bool pauseUp);

// A classic game with row 5 one bar short of full; run it, then settle it:
// the bar goes in (the row clears) and the finger takes the next piece up.
// Each frame after, moveClassicFinger(frame) moves that finger on.
eng::RefPtr<eng::Scene> makeClassicClearScene();
void settleClassicClearScene(eng::Scene* scene);
void moveClassicFinger(int frame);

// The online scene; run it, then settle it: the room starts, the round's
// intro ends and the opponent's clearing move arrives as an attack.
eng::RefPtr<eng::Scene> makeOnlineAttackScene();
void settleOnlineAttackScene(eng::Scene* scene);

}  // namespace bench
