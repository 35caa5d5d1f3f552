// Scripted runs: a play session written one command a line (see
// docs/scripts.md), parsed up front and then played against a ScriptHost
// that owns the frame loop, the screen and the application object.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/base/geometry.h"

namespace desktop {

struct ScriptCommand {
    enum class Kind { WAIT, FRAMES, DOWN, MOVE, UP, CANCEL, TAP, DRAG, KEY, TEXT, BACKGROUND, FOREGROUND, SHOT, TREE, QUIT,
                      AWAIT, ALLOCATIONS_BEGIN, ALLOCATIONS_NONE, RESIZE, SEED };
    Kind kind;
    int line = 0;        // 1-based line in the script
    double seconds = 0;  // wait, drag; await: the most wall-clock seconds
    int frames = 0;      // frames
    int width = 0, height = 0;  // resize: the window's new size in pixels
    uint32_t seed = 0;   // seed
    eng::Vec2 a, b;      // points (design, y up, from the visible origin)
    std::string text;    // key name, typed text, file name, awaited log text
};

struct Script {
    std::vector<ScriptCommand> commands;
};

// Parses a whole script. On the first bad line returns false and sets error
// to "line N: ..." naming the line and what is wrong with it.
bool parseScript(const std::string& source, Script& out, std::string& error);

// The sides a window may be given (--window, resize), in pixels.
constexpr int kMinWindowSide = 100;
constexpr int kMaxWindowSide = 8192;

// What a script acts on; the desktop program and tests implement it.
class ScriptHost {
public:
    virtual ~ScriptHost() = default;
    // Runs one frame (events, logic at 1/60 s, drawing).
    virtual void frame() = 0;
    virtual bool saveScreenshot(const std::string& path) = 0;
    virtual void enterBackground() = 0;
    virtual void enterForeground() = 0;
    // The window takes this size in pixels (the off-screen frame in a
    // headless run), as when the user drags its corner; false when it cannot.
    virtual bool resize(int width, int height) = 0;
    // True once the run should stop (window closed, frame limit, quit).
    virtual bool finished() const = 0;
    // True when frame() itself keeps to the wall clock (a window); an await
    // paces the other hosts itself.
    virtual bool pacedInRealTime() const { return false; }
    // Frames run so far (named in the allocation check's message).
    virtual uint64_t framesRun() const { return 0; }
};

// The log lines of a run that awaits some, still written to stderr as the
// engine writes them. Lines come from any thread. Made before the program
// starts its host and application, so an await also sees what they log
// while starting (a connection made at once, say).
class LogWatch {
public:
    LogWatch();
    ~LogWatch();
    LogWatch(const LogWatch&) = delete;
    LogWatch& operator=(const LogWatch&) = delete;
    // True (and the line counted as awaited) when a line holding text has
    // been written that no earlier await of the same text took.
    bool take(const std::string& text);

private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
    std::map<std::string, size_t> taken_;
};

// A watch when the script awaits any line, else null.
std::unique_ptr<LogWatch> watchLogsFor(const Script& script);

// Plays the script; returns 0 when it ran to its end or to quit, non-zero
// (with error set, naming the line) when a command failed. A "quit" command
// sets quitRequested and stops playing. watch: from watchLogsFor(script).
int runScript(const Script& script, ScriptHost& host, LogWatch* watch, bool& quitRequested, std::string& error);

}  // namespace desktop
