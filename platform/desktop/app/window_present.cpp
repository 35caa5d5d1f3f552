// The window surface target: SDL's software renderer on the window, the
// engine's partial redraw, and the changed rectangles shown.
#include "window_present.h"

#include <SDL.h>

#include <cstring>
#include <string>

#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/render/damage_renderer.h"

namespace desktop {

namespace {

// GL_RENDERER, for glGetString.
constexpr unsigned kGLRenderer = 0x1F01;

class WindowSurfaceRenderer : public eng::DamageRenderer {
public:
    static std::unique_ptr<WindowSurfaceRenderer> create(SDL_Window* window) {
        int index = -1;
        for (int i = 0, n = SDL_GetNumRenderDrivers(); i < n; ++i) {
            SDL_RendererInfo info;
            if (SDL_GetRenderDriverInfo(i, &info) == 0 && std::strcmp(info.name, "software") == 0) index = i;
        }
        if (index < 0) return nullptr;
        SDL_Renderer* r = SDL_CreateRenderer(window, index, SDL_RENDERER_SOFTWARE);
        if (!r) return nullptr;
        std::unique_ptr<WindowSurfaceRenderer> w(new WindowSurfaceRenderer());
        w->window_ = window;
        w->adopt(r);
        // A surface the engine cannot draw into (not 32-bit) would leave
        // the scaled pictures to SDL's slow path: the window keeps its
        // usual renderer then.
        if (!w->getScaledBlits()) return nullptr;
        return w;
    }

protected:
    // The window's surface, fetched each time: a resize replaces it.
    SDL_Surface* directSurface() override { return SDL_GetWindowSurface(window_); }

    void showRects(const std::vector<eng::PixelRect>& rects, bool whole) override {
        if (whole) {
            SDL_UpdateWindowSurface(window_);
            return;
        }
        SDL_Rect out[16];
        int n = 0;
        for (const eng::PixelRect& r : rects) {
            if (n == 16) break;
            out[n++] = SDL_Rect{r.x, r.y, r.w, r.h};
        }
        SDL_UpdateWindowSurfaceRects(window_, out, n);
    }

private:
    SDL_Window* window_ = nullptr;
};

class WindowSurfaceTarget : public RenderTarget {
public:
    WindowSurfaceTarget(SDL_Window* window, std::unique_ptr<WindowSurfaceRenderer> r)
        : window_(window), r_(std::move(r)) {}
    eng::Renderer* renderer() override { return r_.get(); }
    void drawableSize(int& w, int& h) const override { SDL_GetRendererOutputSize(r_->getSDLRenderer(), &w, &h); }
    // The surface holds the whole frame: drawn up to date (nothing, when
    // it is) and read.
    bool savePNG(const std::string& path) override {
        auto* d = eng::Director::getInstance();
        if (d->getRenderer() == r_.get()) d->drawScene(true);
        return r_->saveToPNG(path);
    }
    bool resize(int, int) override { return true; }
    // What the window system lost of the window is shown again from the
    // surface, which still holds the frame.
    void windowExposed() override { SDL_UpdateWindowSurface(window_); }

private:
    SDL_Window* window_;
    std::unique_ptr<WindowSurfaceRenderer> r_;
};

}  // namespace

bool isSoftwareRasteriser(const char* glRenderer) {
    if (!glRenderer) return false;
    // Mesa's, Google's, Windows' (WARP under WSL, GDI's old GL) and Apple's.
    static const char* const kSoftware[] = {"llvmpipe",    "softpipe",            "swrast",     "software rasterizer",
                                            "swiftshader", "basic render driver", "gdi generic", "software renderer"};
    std::string name(glRenderer);
    for (char& c : name) c = static_cast<char>(SDL_tolower(static_cast<unsigned char>(c)));
    for (const char* s : kSoftware)
        if (name.find(s) != std::string::npos) return true;
    return false;
}

bool drawsInSoftware(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0) return false;
    if (info.flags & SDL_RENDERER_SOFTWARE) return true;
    // SDL's GL renderers leave their context current.
    if (std::strncmp(info.name, "opengl", 6) != 0 || !SDL_GL_GetCurrentContext()) return false;
    using GetString = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const char* name = getString ? reinterpret_cast<const char*>(getString(kGLRenderer)) : nullptr;
    if (name) eng::log("cpp desktop window renderer %s on %s", info.name, name);
    return isSoftwareRasteriser(name);
}

void keepWindowSurfacesInMemory() {
    // X11 shows a surface in memory through shared memory, a copy the
    // server makes. Elsewhere SDL's choice stands: on Wayland the texture
    // is the only way to show a surface at all.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::strcmp(driver, "x11") == 0)
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
}

std::unique_ptr<RenderTarget> createWindowSurfaceTarget(SDL_Window* window) {
    auto r = window ? WindowSurfaceRenderer::create(window) : nullptr;
    if (!r) {
        eng::logPrint(eng::LogPriority::Warn, "desktop", "no software window surface: %s", SDL_GetError());
        return nullptr;
    }
    return std::make_unique<WindowSurfaceTarget>(window, std::move(r));
}

}  // namespace desktop
