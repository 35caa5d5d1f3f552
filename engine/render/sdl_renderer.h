// Backends on SDL2's renderer: SDLRenderer draws the batches with
// SDL_RenderGeometryRaw; WindowRenderer owns a renderer on a window and
// presents each frame; OffscreenRenderer draws with SDL's software renderer
// into a surface in memory (headless runs, tests), whose frames can be read
// back pixel by pixel or saved as PNG.
// Limits: SDL's renderer has no custom blend equations, so blend pairs other
// than alpha, additive, none and modulate draw with the nearest standard mode.
#pragma once

#include <memory>
#include <string>

#include "engine/render/renderer.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Window;

namespace eng {

class SDLRenderer : public Renderer {
public:
    // Draws through an existing SDL renderer (not owned).
    explicit SDLRenderer(SDL_Renderer* renderer);
    ~SDLRenderer() override;
    SDL_Renderer* getSDLRenderer() const { return renderer_; }
    Size getTargetPixelSize() const override;
    // Reads the last drawn frame (RGBA order in Color4B); false on failure.
    virtual bool readPixels(std::vector<Color4B>& out, int& w, int& h);
    // Saves the last drawn frame as a PNG; false (and a log line) on failure.
    bool saveToPNG(const std::string& path);

protected:
    SDLRenderer() = default;
    // Sets the drawing options that depend on the SDL back end in use.
    void noteBackend();
    void clearTarget(const Color4B& c) override;
    void drawBatches(const std::vector<Vertex>& v, const std::vector<int>& idx, const std::vector<Batch>& batches,
                     const std::vector<PixelRect>& clips) override;

    SDL_Renderer* renderer_ = nullptr;
    bool owned_ = false;
};

class WindowRenderer : public SDLRenderer {
public:
    // An accelerated (or any available) renderer on the window; driver names
    // an SDL render driver or is empty for SDL's choice. Batching stays on.
    static std::unique_ptr<WindowRenderer> create(SDL_Window* window, const std::string& driver = "",
                                                  bool vsync = true);
    ~WindowRenderer() override;

protected:
    void presentFrame() override;
};

class OffscreenRenderer : public SDLRenderer {
public:
    // A software-rendered target of w x h pixels; null when SDL cannot make it.
    static std::unique_ptr<OffscreenRenderer> create(int w, int h);
    ~OffscreenRenderer() override;
    bool readPixels(std::vector<Color4B>& out, int& w, int& h) override;
    // One pixel of the last frame (x right, y down from the top-left).
    Color4B getPixel(int x, int y) const;
    // The same at a world point (design coordinates, y up).
    Color4B getPixelAtWorld(const Vec2& world) const;
    SDL_Surface* getSurface() const { return surface_; }
    int getWidth() const;
    int getHeight() const;

protected:
    void presentFrame() override;
    SDL_Surface* surface_ = nullptr;
};

}  // namespace eng
