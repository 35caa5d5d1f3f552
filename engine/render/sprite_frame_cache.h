// The sprite-frame cache lives with the sprite frame; this header lets code
// include it by the cache's own name.
#pragma once

#include "engine/render/sprite_frame.h"
