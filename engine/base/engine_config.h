// What the engine needs to know of the program built on it: the
// application's name (its writable folder, the tag of its log lines) and the
// font labels fall back to. The platform program sets it once at start-up,
// before the engine is used; the engine itself names no application.
#pragma once

#include <string>

namespace eng {

struct EngineConfig {
    // Names SDL's preference folder (<appName>/<appName>, else
    // ~/.local/share/<appName>/) and tags the lines of log().
    std::string appName = "eng";
    // The font of labels whose font file is missing or empty and of every
    // system font name: a file found through the search paths (or an absolute
    // one). Empty, or not found: DejaVu Sans from the system.
    std::string fallbackFont;
};

// Replaces the configuration. Thread-safe, like reading it.
void setEngineConfig(const EngineConfig& config);
EngineConfig engineConfig();

}  // namespace eng
