// The engine configuration of the game's programs (the desktop program and the
// Android library): the name of its data folder and log lines, and the font
// of the built asset tree that labels fall back to.
#pragma once

#include "engine/base/engine_config.h"

namespace platform {

inline eng::EngineConfig gameEngineConfig() {
    eng::EngineConfig config;
    config.appName = "tarvolin";
    config.fallbackFont = "fonts/default.ttf";
    return config;
}

}  // namespace platform
