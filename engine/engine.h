// Umbrella header of the engine for game code.
#pragma once

#include "engine/actions/action.h"
#include "engine/actions/action_ease.h"
#include "engine/actions/action_instant.h"
#include "engine/actions/action_interval.h"
#include "engine/actions/action_manager.h"
#include "engine/base/engine_config.h"
#include "engine/base/geometry.h"
#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/base/ref.h"
#include "engine/core/application.h"
#include "engine/core/component.h"
#include "engine/core/director.h"
#include "engine/core/event_dispatcher.h"
#include "engine/core/node.h"
#include "engine/core/notification_center.h"
#include "engine/core/scene.h"
#include "engine/core/scheduler.h"
#include "engine/core/touch.h"

// ---- files, store and audio (platform) ----
#include "engine/base/value.h"
#include "engine/platform/audio_engine.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/sax_parser.h"
#include "engine/platform/text_input.h"
#include "engine/platform/user_default.h"

// ---- rendering ----
#include "engine/render/animation.h"
#include "engine/render/bmfont.h"
#include "engine/render/damage_renderer.h"
#include "engine/render/draw_node.h"
#include "engine/render/label.h"
#include "engine/render/layer_color.h"
#include "engine/render/particle_system.h"
#include "engine/render/progress_timer.h"
#include "engine/render/render_texture.h"
#include "engine/render/renderer.h"
#include "engine/render/sdl_renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_frame.h"
#include "engine/render/texture.h"
// ---- end rendering ----


// ---- UI widgets ----
#include "engine/ui/ui.h"
// ---- end UI widgets ----
