// A window drawn by the CPU. When the window's renderer is SDL's software
// one, or OpenGL on a software rasteriser (llvmpipe and its kin: virtual
// machines, remote desktops, machines without a GPU driver), drawing and
// presenting the whole window every frame costs a core's worth of CPU for a
// title that wobbles. There the window is drawn by the engine's software
// path into the window's own surface, again only where the frame changed
// (eng::DamageRenderer), and only those rectangles are shown
// (SDL_UpdateWindowSurfaceRects). A window on a real GPU keeps its
// accelerated renderer.
#pragma once

#include <memory>

#include "render_seam.h"

struct SDL_Renderer;
struct SDL_Window;

namespace desktop {

// Whether an OpenGL renderer string names a rasteriser that runs on the CPU.
bool isSoftwareRasteriser(const char* glRenderer);
// Whether the renderer draws with the CPU: SDL's software renderer, or one
// on an OpenGL context of a software rasteriser.
bool drawsInSoftware(SDL_Renderer* renderer);
// On X11, window surfaces stay in memory shared with the server instead of
// being drawn through a texture of SDL's own GL renderer; set before the
// first window surface is made (a user's SDL_FRAMEBUFFER_ACCELERATION wins).
void keepWindowSurfacesInMemory();
// A target on the window's surface that draws and shows only what changed;
// null when SDL gives no surface the engine can draw into. The window must
// have no renderer.
std::unique_ptr<RenderTarget> createWindowSurfaceTarget(SDL_Window* window);

}  // namespace desktop
