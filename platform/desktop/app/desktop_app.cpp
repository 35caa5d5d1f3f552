// The desktop program's run: set-up, the frame loop (window or headless,
// free-running or scripted) and an orderly shutdown.
#include "desktop_app.h"

#include <SDL.h>
#include <SDL_image.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/base/engine_config.h"
#include "editor/SceneEditor.h"  // the editor's view width
#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/core/application.h"
#include <chrono>

#include "engine/core/director.h"
#include "platform/desktop/host/DesktopHost.h"
#include "platform/game_config.h"
#include "engine/core/event_dispatcher.h"
#include "engine/platform/audio_engine.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/text_input.h"
#include "engine/platform/user_default.h"
#include "exit_watch.h"
#include "input.h"
#include "render_seam.h"
#include "runner.h"
#include "script.h"

#ifndef TARVOLIN_DEFAULT_ASSET_DIR
// Used when the build names no asset folder and --assets is not given. runDesktop checks the
// folder before it opens anything.
#define TARVOLIN_DEFAULT_ASSET_DIR "assets"
#endif

namespace desktop {
namespace {

// The design view. windowSizeForScreen and the off-screen target derive their sizes from it, and
// the director gets it as the design resolution.
constexpr float kDesignW = 640, kDesignH = 1136;
// Headless runs without --frames or --script stop after one second.
constexpr int kDefaultHeadlessFrames = 60;

// Strict decimal parse: the whole text must be one number within lo..hi, so "12x", " 12", "+12"
// and an empty or null text are refused. A number too large for long long sets r.ec and is refused
// too. After a refusal out may already hold the parsed number, so callers use it only on true.
bool parseInt(const char* s, long long lo, long long hi, long long& out) {
    if (!s || !*s) return false;
    const char* e = s + std::char_traits<char>::length(s);
    auto r = std::from_chars(s, e, out);
    return r.ec == std::errc() && r.ptr == e && out >= lo && out <= hi;
}

bool readScript(const std::string& path, Script& script, std::string& error) {
    std::error_code ec;
    // Checked first because on Linux a folder can be opened as a stream and would then read as an
    // empty script instead of giving an error.
    if (std::filesystem::is_directory(path, ec)) {
        error = "is a folder, not a script";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read the script";
        return false;
    }
    std::stringstream ss;
    // An empty file sets the fail state on ss, but ss.str() is still an empty string, so
    // parseScript decides what an empty script means.
    ss << in.rdbuf();
    return parseScript(ss.str(), script, error);
}

// Window of the view's aspect (designW x 1136), as tall as fits the screen's
// usable area.
void windowSizeForScreen(float designW, int& w, int& h) {
    // On a 1080 pixel high usable area maxH is 1016, so h is 1016 and w is 1016 * 640 / 1136,
    // rounded to 572. If the area is only 500 wide, w becomes 500 and h is worked back to 888,
    // which keeps the aspect.
    SDL_Rect usable{0, 0, static_cast<int>(designW), static_cast<int>(kDesignH)};
    // Without usable bounds a 1280 x 1024 screen is assumed, which gives a window 960 high and,
    // for the 640 wide view, 541 wide.
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = SDL_Rect{0, 0, 1280, 1024};
    int maxH = usable.h - 64;  // room for the title bar
    // The height stays between 240 and the design height, so a large screen does not enlarge the
    // window beyond 1136.
    h = std::max(240, std::min(static_cast<int>(kDesignH), maxH));
    w = static_cast<int>(h * designW / kDesignH + 0.5f);
    if (w > usable.w && usable.w > 0) {
        w = usable.w;
        h = static_cast<int>(w * kDesignH / designW + 0.5f);
    }
}

// The asset tree holds something and every required entry; otherwise what
// is missing, for the message.
bool assetTreeUsable(const std::string& root, const std::vector<std::string>& required, std::string& missing) {
    namespace fs = std::filesystem;
    // The error_code overloads keep the filesystem calls from throwing over a bad path; a failed
    // query counts as a missing or empty folder.
    std::error_code ec;
    if (!fs::is_directory(root, ec)) {
        missing = "the asset folder " + root + " does not exist";
        return false;
    }
    // is_empty returns false when it fails, so ec is tested after it: a folder that cannot be
    // listed is refused as well.
    if (fs::is_empty(root, ec) || ec) {
        missing = "the asset folder " + root + " is empty";
        return false;
    }
    // Stops at the first entry not found, so the message names one missing entry even when several
    // are absent.
    for (const std::string& entry : required) {
        if (!fs::exists(fs::path(root) / entry, ec)) {
            missing = "the asset folder " + root + " has no " + entry;
            return false;
        }
    }
    return true;
}

// SDL falls back to a video driver that shows nothing when no display can
// be reached (over SSH, say): a window there would never be seen. Such a
// driver is fine only when the user asked for it by name.
bool windowCanBeSeen(std::string& driverName) {
    // Null while no video driver is running, which is why this is called after SDL_Init. An empty
    // name passes as visible.
    const char* driver = SDL_GetCurrentVideoDriver();
    driverName = driver ? driver : "";
    if (driverName != "offscreen" && driverName != "dummy") return true;
    // The hint also reflects the SDL_VIDEODRIVER environment variable and may be a comma-separated
    // list, so the driver's name is searched for inside it, ignoring case.
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    return asked && SDL_strcasestr(asked, driverName.c_str()) != nullptr;
}

// Files that should have been saved and were not, each with its reason;
// true when there was any.
bool reportFailedSaves() {
    // Covers the writes that failed since runDesktop cleared the list at its start. Both the last
    // save and the normal shutdown turn a true result into exit status 1.
    auto failed = eng::FileUtils::getInstance()->getFailedWrites();
    for (const auto& f : failed) std::fprintf(stderr, "tarvolin: could not save %s: %s\n", f.path.c_str(), f.reason.c_str());
    return !failed.empty();
}

// A password or token file: its first line. Secrets are never logged.
bool readSecretFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    // An empty file still returns true and leaves out empty; false means only that the file could
    // not be opened. The carriage return of a CRLF line is dropped below, as it would otherwise
    // become part of the secret.
    std::getline(in, out);
    if (!out.empty() && out.back() == '\r') out.pop_back();
    return true;
}

// The desktop host's settings: a command-line option, else the settings
// file's value (plain text under "desktop_*"), else the built-in default.
desktop_host::DesktopHostOptions hostOptions(const Options& opt) {
    auto* store = eng::UserDefault::getInstance();
    // An empty string means "not given" at each step, which works because parseOptions refuses
    // empty values for these options. With no --nats-url and an empty desktop_nats_url, the
    // fallback is used.
    auto pick = [&](const std::string& given, const char* key, const std::string& fallback) {
        if (!given.empty()) return given;
        std::string stored = store->getStringForKey(key, "");
        return stored.empty() ? fallback : stored;
    };
    desktop_host::DesktopHostOptions host;
    host.playerName = pick(opt.playerName, "desktop_player_name", "");
    // The fallback is the url that the options object was built with, so the default address is
    // kept in one place.
    host.rooms.url = pick(opt.natsUrl, "desktop_nats_url", host.rooms.url);
    host.rooms.user = pick(opt.natsUser, "desktop_nats_user", "");
    std::string passwordFile = pick(opt.natsPasswordFile, "desktop_nats_password_file", "");
    std::string tokenFile = pick(opt.natsTokenFile, "desktop_nats_token_file", "");
    host.rooms.caFile = pick(opt.natsCaFile, "desktop_nats_ca_file", "");
    // A secret file that cannot be read is logged by its path and does not stop the run; the
    // password keeps its default. The token below is treated the same way.
    if (!passwordFile.empty() && !readSecretFile(passwordFile, host.rooms.password))
        eng::log("cpp ##### DesktopHost rooms: cannot read the password file %s", passwordFile.c_str());
    if (!tokenFile.empty() && !readSecretFile(tokenFile, host.rooms.token))
        eng::log("cpp ##### DesktopHost rooms: cannot read the token file %s", tokenFile.c_str());
    return host;
}

}  // namespace

const char* usageText() {
    // Written by hand: an option added to parseOptions needs its entry here too.
    return "usage: tarvolin [--headless] [--frames N] [--screenshot FILE] [--script FILE]\n"
           "                [--data-dir DIR] [--seed N] [--assets DIR] [--level P:L] [--editor]\n"
           "                [--online] [--window WxH]\n"
           "                [--player-name NAME] [--nats-url URL] [--nats-user NAME]\n"
           "                [--nats-password-file FILE] [--nats-token-file FILE] [--nats-ca-file FILE]\n";
}

bool parseOptions(int argc, const char* const* argv, Options& o, std::string& error) {
    // Starts from the defaults, so nothing from an earlier call remains. When parsing fails, o
    // holds the options read before the bad one.
    o = Options();
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the next argument and moves i past it, so the loop does not read the value as an
        // option. Whatever follows is taken, even if it begins with dashes. An option given twice
        // keeps its last value.
        auto value = [&](const char*& v) {
            if (i + 1 >= argc) {
                error = "option " + a + " needs a value";
                return false;
            }
            v = argv[++i];
            return true;
        };
        const char* v = nullptr;
        long long n = 0;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--online") {
            o.online = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--editor") {
            o.editor = true;
        } else if (a == "--frames") {
            if (!value(v)) return false;
            // Accepts more than an int can hold and then clamps: 5000000000 becomes 1073741824
            // frames. Zero is a valid count and differs from the default of -1, which means no
            // limit.
            if (!parseInt(v, 0, 1LL << 40, n)) {
                error = "--frames needs a whole number of frames, not '" + std::string(v) + "'";
                return false;
            }
            o.frames = static_cast<int>(std::min<long long>(n, 1 << 30));
        } else if (a == "--seed") {
            if (!value(v)) return false;
            if (!parseInt(v, 0, 0xFFFFFFFFLL, n)) {
                error = "--seed needs a number from 0 to 4294967295, not '" + std::string(v) + "'";
                return false;
            }
            // A separate flag, because 0 is a valid seed and could not also mean "no seed given".
            o.haveSeed = true;
            o.seed = static_cast<uint32_t>(n);
        } else if (a == "--level") {
            if (!value(v)) return false;
            const std::string text = v;
            const size_t colon = text.find(':');
            long long package = 0, level = 0;
            // The text is split at the first colon and both halves must be whole numbers, so
            // "1:2:3" fails on "2:3". Both are stored only once both are valid, as 0 in Options
            // means not asked.
            if (colon == std::string::npos || !parseInt(text.substr(0, colon).c_str(), 1, 1000, package) ||
                !parseInt(text.substr(colon + 1).c_str(), 1, 1000, level)) {
                error = "--level needs a package and a level from 1, as in 1:1, not '" + text + "'";
                return false;
            }
            o.levelPackage = static_cast<int>(package);
            o.level = static_cast<int>(level);
        } else if (a == "--window") {
            if (!value(v)) return false;
            const std::string text = v;
            const size_t x = text.find('x');
            long long w = 0, h = 0;
            // Splits at the first lower-case x, so "400X900" is refused. Width and height are set
            // together, and runDesktop uses them only when both are positive.
            if (x == std::string::npos || !parseInt(text.substr(0, x).c_str(), kMinWindowSide, kMaxWindowSide, w) ||
                !parseInt(text.substr(x + 1).c_str(), kMinWindowSide, kMaxWindowSide, h)) {
                error = "--window needs a width and a height in pixels from " + std::to_string(kMinWindowSide) +
                        " to " + std::to_string(kMaxWindowSide) + ", as in 400x900, not '" + text + "'";
                return false;
            }
            o.windowWidth = static_cast<int>(w);
            o.windowHeight = static_cast<int>(h);
        } else if (a == "--screenshot" || a == "--data-dir" || a == "--assets" || a == "--script") {
            if (!value(v)) return false;
            // An empty value is refused because an empty string in Options stands for an option
            // that was not given.
            if (!*v) {
                error = "option " + a + " needs a non-empty value";
                return false;
            }
            (a == "--screenshot" ? o.screenshot : a == "--data-dir" ? o.dataDir : a == "--assets" ? o.assets : o.script) =
                v;
        } else if (a == "--nats-url" || a == "--nats-user" || a == "--nats-password-file" ||
                   a == "--nats-token-file" || a == "--nats-ca-file" || a == "--player-name") {
            if (!value(v)) return false;
            if (!*v) {
                error = "option " + a + " needs a non-empty value";
                return false;
            }
            (a == "--nats-url"             ? o.natsUrl
             : a == "--nats-user"          ? o.natsUser
             : a == "--nats-password-file" ? o.natsPasswordFile
             : a == "--nats-token-file"    ? o.natsTokenFile
             : a == "--nats-ca-file"       ? o.natsCaFile
                                           : o.playerName) = v;
        } else {
            error = "unknown option '" + a + "'";
            return false;
        }
    }
    return true;
}

namespace {
// Set when the program loads and again when runDesktop begins. The steady clock keeps the
// difference free of changes to the system time.
std::chrono::steady_clock::time_point g_start = std::chrono::steady_clock::now();
}

double millisecondsSinceStart() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - g_start).count();
}

// Checks the script, data folder and assets before SDL starts, then brings up the host,
// application, window and director, runs the frames, and takes everything down in a fixed order.
// Failures after the director is set up only change status, so they still pass through the shared
// shutdown at the end; earlier ones return directly and must release what exists by then.
int runDesktop(const Options& options, const AppFactory& factory) {
    g_start = std::chrono::steady_clock::now();
    // Before anything asks for the data folder or draws a label.
    eng::setEngineConfig(platform::gameEngineConfig());
    // A copy, because the frame limit may be filled in below. Only a headless run with neither a
    // script nor --frames gets the default; a script decides its own length.
    Options opt = options;
    Script script;
    if (!opt.script.empty()) {
        std::string error;
        if (!readScript(opt.script, script, error)) {
            std::fprintf(stderr, "tarvolin: script %s: %s\n", opt.script.c_str(), error.c_str());
            return 2;
        }
    } else if (opt.headless && opt.frames < 0) {
        opt.frames = kDefaultHeadlessFrames;
    }

    auto* fu = eng::FileUtils::getInstance();
    // Failures recorded before this run must not count towards its exit status.
    fu->clearFailedWrites();
    if (!opt.dataDir.empty()) {
        // A relative folder is made absolute here, once.
        fu->setWritablePath(opt.dataDir);
        if (!fu->isDirectoryExist(fu->getWritablePath())) {
            std::fprintf(stderr, "tarvolin: cannot use %s as the data folder\n", opt.dataDir.c_str());
            return 1;
        }
    }
    fu->setAssetRoot(opt.assets.empty() ? std::string(TARVOLIN_DEFAULT_ASSET_DIR) : opt.assets);
    std::string missing;
    if (!assetTreeUsable(fu->getAssetRoot(), opt.requiredAssets, missing)) {
        std::fprintf(stderr, "tarvolin: %s (see --assets)\n", missing.c_str());
        return 2;
    }
    // Seeded before the factory makes the application, so random numbers drawn while it is built
    // follow the seed too.
    if (opt.haveSeed) eng::setRandomSeed(opt.seed);
    // Signals and a lost window end the run as a closed window does.
    exit_watch::install();
    // Puts the signal handlers back on each return below. It is declared before the application
    // and the target, so it is destroyed after them.
    struct WatchEnd {
        ~WatchEnd() { exit_watch::uninstall(); }
    } watchEnd;
    // Writes the stored settings and returns an exit status: 1 if a save failed, else 0. It
    // captures nothing, so it stays valid at any point of the run.
    auto afterSaves = [] {
        eng::UserDefault::getInstance()->flush();
        return reportFailedSaves() ? 1 : 0;
    };
    exit_watch::setLastSave(afterSaves);
    Uint32 sdlFlags = opt.headless ? 0 : (SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    if (SDL_Init(sdlFlags) != 0) {
        std::fprintf(stderr, "tarvolin: cannot open a window (%s); try --headless\n", SDL_GetError());
        return 2;
    }
    std::string driver;
    if (!opt.headless && !windowCanBeSeen(driver)) {
        std::fprintf(stderr,
                     "tarvolin: no display can show a window (SDL found only its %s video driver); run with "
                     "--headless, or set SDL_VIDEODRIVER=%s to run without a visible window\n",
                     driver.c_str(), driver.c_str());
        SDL_Quit();
        return 2;
    }
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    // An await sees every line from here on, the host's first ones included.
    std::unique_ptr<LogWatch> logWatch = watchLogsFor(script);
    // The game's host calls (sign-in, cloud, leaderboards, videos, shares,
    // online rooms) are answered by the desktop stand-in, under the data
    // folder. From here on every way out closes its rooms first.
    desktop_host::DesktopHost* host = desktop_host::DesktopHost::install(hostOptions(opt));
    // Made before the window, so that what it reads from files goes on
    // while the window opens.
    std::unique_ptr<eng::Application> app = factory ? factory() : nullptr;
    // A missing application is not reported here but after the director is set up, where the
    // normal shutdown follows.
    if (app) app->applicationWillLaunch();

    // The editor is laid out for a wide view: the table in the middle, its
    // lists and notices on the left, its panel on the right.
    const float viewW = opt.editor ? SceneEditor::kDesignWidth : kDesignW;
    SDL_Window* window = nullptr;
    std::unique_ptr<RenderTarget> target;
    if (!opt.headless) {
        int w = opt.windowWidth, h = opt.windowHeight;
        // Without a full size from --window, both sides are computed, so the aspect always matches
        // the view.
        if (w <= 0 || h <= 0) windowSizeForScreen(viewW, w, h);
        window = SDL_CreateWindow("Tarvolin", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window) {
            std::fprintf(stderr, "tarvolin: cannot open a window (%s); try --headless\n", SDL_GetError());
            host->closeRooms();
            // Destroyed by hand so that its destructor runs before SDL_Quit; left to the end of
            // the function it would run after.
            app.reset();
            SDL_Quit();
            return 2;
        }
        SDL_SetWindowMinimumSize(window, 180, 320);
        target = createWindowTarget(window);
        exit_watch::watchWindow(window);
        // Text entry only while a text field asks for it.
        SDL_StopTextInput();
        eng::TextInput::setPlatformHandler([](bool on) {
            if (on)
                SDL_StartTextInput();
            else
                SDL_StopTextInput();
        });
    } else {
        const bool sized = opt.windowWidth > 0 && opt.windowHeight > 0;
        target = createOffscreenTarget(sized ? opt.windowWidth : static_cast<int>(viewW),
                                       sized ? opt.windowHeight : static_cast<int>(kDesignH));
    }

    auto* director = eng::Director::getInstance();
    // The target is null when no renderer could be made; the frame size and the renderer are then
    // left unset.
    if (target) {
        int w = 0, h = 0;
        // Drawable pixels, not the window's size: on a high-density display a 400 x 900 window may
        // have an 800 x 1800 drawable.
        target->drawableSize(w, h);
        director->setFrameSize(static_cast<float>(w), static_cast<float>(h));
        director->setRenderer(target->renderer());
    }
    // The design size stays 640 x 1136 with the editor as well; only the window or off-screen
    // frame is made wider.
    director->setDesignResolutionSize(kDesignW, kDesignH, eng::ResolutionPolicy::EXPAND);
    director->setAnimationInterval(1.0 / 60.0);

    int status = 0;
    {
        if (!app) {
            std::fprintf(stderr, "tarvolin: no application to run\n");
            status = 1;
        } else {
            app->initGLContextAttrs();
            if (!app->applicationDidFinishLaunching()) {
                std::fprintf(stderr, "tarvolin: the application did not launch\n");
                status = 1;
            } else {
                if (window && !director->getViewName().empty())
                    SDL_SetWindowTitle(window, director->getViewName().c_str());
                // Holds plain pointers to the window, target and application, which outlive it: it
                // goes at the end of this block, before any of them is released.
                Runner runner(opt, window, target.get(), app.get());
                // Captures runner by reference, so it must be replaced before runner goes out of
                // scope. The isBackground test keeps the background step from running again when
                // the application is already in the background.
                exit_watch::setLastSave([&runner, afterSaves] {
                    if (!runner.isBackground()) runner.enterBackground();
                    return afterSaves();
                });
                if (!opt.script.empty()) {
                    bool quit = false;
                    std::string error;
                    // A failed script sets the status but does not leave: the screenshot, the
                    // background step and the shutdown still follow.
                    if (runScript(script, runner, logWatch.get(), quit, error) != 0) {
                        std::fprintf(stderr, "tarvolin: script %s: %s\n", opt.script.c_str(), error.c_str());
                        status = 1;
                    }
                } else {
                    runner.runFree();
                }
                if (exit_watch::requested()) eng::log("cpp desktop %s: saving and ending", exit_watch::reason());
                // Taken before the background step, while the application and the renderer are
                // still in use.
                if (!opt.screenshot.empty() && !runner.saveScreenshot(opt.screenshot)) status = 1;
                // The game saves in its background step: it runs before the
                // application object goes away, also when the window closes.
                if (!runner.isBackground()) runner.enterBackground();
                // Drops the callback that refers to runner. A display connection lost during the
                // shutdown then still flushes the settings, without touching a destroyed object.
                exit_watch::setLastSave(afterSaves);
            }
            // The application goes first, while the director, renderer and window its destructor
            // may use still exist.
            app.reset();
        }
    }
    host->closeRooms();
    // Flushed again here, after the application and the rooms have ended, so that settings stored
    // by their last steps are written too.
    eng::UserDefault::getInstance()->flush();
    // reportFailedSaves stands first so that its messages are printed even when status is already
    // 1; an earlier failure is not overwritten.
    if (reportFailedSaves() && status == 0) status = 1;
    eng::AudioEngine::end();
    // The director lets go of the renderer before target.reset() destroys it, and the target goes
    // before the window it draws on.
    director->setRenderer(nullptr);
    director->reset();
    target.reset();
    if (window) SDL_DestroyWindow(window);
    exit_watch::settle();
    eng::TextInput::reset();
    IMG_Quit();
    SDL_Quit();
    return status;
}

}  // namespace desktop
