// The engine services the board and its services stand on: sprites and the
// sprite-frame cache, file lookups, the persistent key-value store and audio.
#pragma once

#include "engine/engine.h"
#include "engine/platform/audio_engine.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/user_default.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/render/texture.h"
