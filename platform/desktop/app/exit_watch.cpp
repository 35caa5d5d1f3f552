// exit_watch: termination signals and the X11 window's end as orderly ends.
#include "exit_watch.h"

#include <SDL_syswm.h>
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <iterator>

#include "engine/base/log.h"

namespace desktop::exit_watch {
namespace {

const int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
struct sigaction g_previous[std::size(kSignals)];
bool g_installed = false;

volatile std::sig_atomic_t g_signal = 0;
volatile std::sig_atomic_t g_windowGone = 0;

void onSignal(int signo) {
    g_signal = signo;
}

#if defined(SDL_VIDEO_DRIVER_X11)
using ErrorHandler = int (*)(Display*, XErrorEvent*);
using IOErrorHandler = int (*)(Display*);
using SetErrorHandler = ErrorHandler (*)(ErrorHandler);
using SetIOErrorHandler = IOErrorHandler (*)(IOErrorHandler);
using Sync = int (*)(Display*, Bool);

// The SDL window, not its X window: SDL makes a new X window under the same
// SDL window when a renderer needs other attributes.
SDL_Window* g_window = nullptr;
Display* g_display = nullptr;
Sync g_sync = nullptr;
std::function<int()> g_lastSave;
int g_errorsLogged = 0;

// The watched window's X window now; 0 when there is none. Reads SDL's own
// record, no request to the display.
Window currentXWindow() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!g_window || !SDL_GetWindowWMInfo(g_window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
    return info.info.x11.window;
}

// X errors arrive after the request that caused them, from whatever call
// reads the connection next. Xlib's default handler ends the process; here
// an error about the watched window means it is gone, and every error is
// logged (the first few) and survived.
int onXError(Display*, XErrorEvent* e) {
    if (e->resourceid != 0 && e->resourceid == currentXWindow()) g_windowGone = 1;
    if (g_errorsLogged < 8) {
        ++g_errorsLogged;
        eng::log("cpp desktop X error %d (request %d.%d) on 0x%lx", int(e->error_code), int(e->request_code),
                 int(e->minor_code), static_cast<unsigned long>(e->resourceid));
    }
    return 0;
}

// Xlib ends the process once this returns, so it never does: the last save
// runs here, on the frame thread that was talking to the display.
int onXIOError(Display*) {
    eng::log("cpp desktop the display connection was lost: saving and ending");
    int status = g_lastSave ? g_lastSave() : 1;
    _exit(status);
}
#endif

}  // namespace

void install() {
    g_signal = 0;
    g_windowGone = 0;
    if (g_installed) return;
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // A second signal of the kind gets the default action: a run whose save
    // hangs can still be ended.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &action, &g_previous[i]);
    g_installed = true;
}

void uninstall() {
#if defined(SDL_VIDEO_DRIVER_X11)
    // The X handlers stay: SDL may have unloaded Xlib by now, and Xlib
    // itself, when it stays, only ever calls them.
    g_window = nullptr;
    g_display = nullptr;
    g_lastSave = nullptr;
#endif
    if (!g_installed) return;
    for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &g_previous[i], nullptr);
    g_installed = false;
}

bool requested() {
    return g_signal != 0 || g_windowGone != 0;
}

const char* reason() {
    switch (g_signal) {
        case SIGTERM: return "SIGTERM";
        case SIGINT: return "SIGINT";
        case SIGHUP: return "SIGHUP";
        default: break;
    }
    return g_windowGone ? "the window was destroyed" : "nothing";
}

void watchWindow(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    // SDL has loaded Xlib already; its handlers are set through that copy.
    void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (!xlib) return;
    auto setError = reinterpret_cast<SetErrorHandler>(dlsym(xlib, "XSetErrorHandler"));
    auto setIOError = reinterpret_cast<SetIOErrorHandler>(dlsym(xlib, "XSetIOErrorHandler"));
    g_sync = reinterpret_cast<Sync>(dlsym(xlib, "XSync"));
    dlclose(xlib);  // SDL keeps it loaded
    if (!setError || !setIOError || !g_sync) return;
    g_window = window;
    g_display = info.info.x11.display;
    g_errorsLogged = 0;
    setError(onXError);
    setIOError(onXIOError);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
#else
    (void)window;
#endif
}

void setLastSave(std::function<int()> lastSave) {
#if defined(SDL_VIDEO_DRIVER_X11)
    g_lastSave = std::move(lastSave);
#else
    (void)lastSave;
#endif
}

void settle() {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (g_display && g_sync) g_sync(g_display, False);
#endif
}

bool noteSystemEvent(const SDL_Event& event) {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (event.type != SDL_SYSWMEVENT || !event.syswm.msg || event.syswm.msg->subsystem != SDL_SYSWM_X11)
        return false;
    const XEvent& x = event.syswm.msg->msg.x11.event;
    if (x.type != DestroyNotify || x.xdestroywindow.window == 0 || x.xdestroywindow.window != currentXWindow())
        return false;
    g_windowGone = 1;
    return true;
#else
    (void)event;
    return false;
#endif
}

}  // namespace desktop::exit_watch
