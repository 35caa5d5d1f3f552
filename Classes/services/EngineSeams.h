// The engine services the board and its services stand on: sprites and the
// sprite-frame cache, file lookups, the persistent key-value store and audio.
// The draw node is used when the engine has one; until then the drawn board
// is held by a plain node.
#pragma once

#include "engine/engine.h"
#include "engine/platform/audio_engine.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/user_default.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/render/texture.h"

#if __has_include("engine/render/draw_node.h")
#include "engine/render/draw_node.h"
#define TARVOLIN_HAS_DRAWNODE 1
#else
#define TARVOLIN_HAS_DRAWNODE 0
#endif
