// The desktop program: options, the SDL window (or a headless off-screen
// target), input as touches and keys, frame pacing at 60 frames a second on
// the engine's virtual clock, scripted runs, and the application lifecycle
// (launch, background on minimise, the background step before the
// application object is destroyed when the window closes or a termination
// signal comes, and the application's changes written about once a second
// in between).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {
class Application;
}

namespace desktop {

struct Options {
    bool headless = false;
    int frames = -1;          // run this many frames, then exit; -1: no limit
    std::string screenshot;   // PNG of the last frame, written at exit
    std::string dataDir;      // writable folder; empty: the default
    std::string assets;       // asset tree; empty: the built one
    std::string script;       // scripted run
    bool haveSeed = false;
    uint32_t seed = 0;
    // --level P:L, counted from 1: start in that puzzle level; 0: not asked.
    int levelPackage = 0;
    int level = 0;
    // --editor: open the level editor, in a window as wide as it is laid out for.
    bool editor = false;
    // --window WxH: the window's size in pixels (the off-screen frame's in a
    // headless run); 0: the default (a window of the view's shape as tall as
    // the screen allows; headless, the view's size).
    int windowWidth = 0;
    int windowHeight = 0;
    // --online: start in the online match's room menu.
    bool online = false;
    bool help = false;
    // Entries the asset tree must hold (set by the program, not an option).
    std::vector<std::string> requiredAssets;
    // Online rooms (empty: the settings file's value, else the default). The
    // password and the token are read from files, never given in the clear.
    std::string natsUrl;
    std::string natsUser;
    std::string natsPasswordFile;
    std::string natsTokenFile;
    // The certificate (authority) that the server's TLS certificate is checked against.
    std::string natsCaFile;
    std::string playerName;
};

// Parses the command line. false, with a message naming the bad option.
bool parseOptions(int argc, const char* const* argv, Options& out, std::string& error);
const char* usageText();

using AppFactory = std::function<std::unique_ptr<eng::Application>()>;

// Runs the program; the exit status: 0 on a normal end; 1 when the run
// failed (the application did not launch, a script command failed, a file
// could not be saved: each named on stderr with the reason); 2 when it could
// not start (a bad script, a missing or empty asset tree, a window asked for
// where no display can show one).
int runDesktop(const Options& options, const AppFactory& factory);

// Wall-clock milliseconds since runDesktop began (for the start-up timing line).
double millisecondsSinceStart();

}  // namespace desktop
