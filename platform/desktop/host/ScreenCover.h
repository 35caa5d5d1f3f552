// What the desktop stand-in shows while the host has the screen (a video, a
// player picker): a dark layer over the whole visible area that takes every
// touch, so nothing below it reacts. Frame thread only.
#pragma once

#include "engine/render/layer_color.h"

namespace desktop_host {

// Initialises layer as such a cover, named name; false when it cannot.
bool initScreenCover(eng::LayerColor& layer, const char* name);

}  // namespace desktop_host
