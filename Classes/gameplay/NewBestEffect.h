// The new-best-score text of a classic game: the UI text
// "scenegameplay_newhighscore" grows, rises 100 points, waits and fades out
// over the scene, above its popups. The gameplay scene's `showHighScoreEffect`
// runs it; the HUD plays the high-score sound itself.
#pragma once

#include "engine/core/node.h"

// Adds the text to the scene at z-order 1000; it removes itself after 2.1 s.
void runNewBestEffect(eng::Node* scene);
