// Ends of a desktop run that come from outside: a termination signal
// (SIGTERM, SIGINT, SIGHUP, in a window and headless alike) and, on X11, the
// window destroyed by another client or the connection to the display lost.
// Each becomes an orderly end: the run loop sees requested() and stops as it
// does for a closed window, so the background step saves and the program
// exits with status 0. A second signal of the same kind ends the program at
// once. A lost display connection cannot be returned from (Xlib ends the
// process when its handler returns), so the last save runs inside that
// handler, which then exits.
#pragma once

#include <SDL.h>

#include <functional>

namespace desktop::exit_watch {

// Signal handlers in place of the defaults; before SDL_Init, so that SDL
// adds none of its own. uninstall() puts back the signal handlers that were
// there and forgets the window and the last save.
void install();
void uninstall();

// True once the run should end; what asked for it, for the log.
bool requested();
const char* reason();

// On X11: the window's destruction and X errors no longer end the process
// (they are logged), and a lost connection runs the last save, then exits
// with its result as the status (1 while none is set). No-op for other
// video drivers.
void watchWindow(SDL_Window* window);
void setLastSave(std::function<int()> lastSave);
// Takes the answers to every request sent so far, while the handlers above
// are in place: after the window is destroyed and before SDL_Quit, which
// puts Xlib's own handler back before it closes the display.
void settle();

// True for the system event that tells the watched window was destroyed
// (needs SDL_SYSWMEVENT, which watchWindow enables); it also sets requested().
bool noteSystemEvent(const SDL_Event& event);

}  // namespace desktop::exit_watch
