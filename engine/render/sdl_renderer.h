// Backends on SDL2's renderer: SDLRenderer draws the batches with
// SDL_RenderGeometryRaw; WindowRenderer owns a renderer on a window and
// presents each frame; OffscreenRenderer draws with SDL's software renderer
// into a surface in memory (headless runs, tests), whose frames can be read
// back pixel by pixel or saved as PNG.
// Limits: SDL's renderer has no custom blend equations, so blend pairs other
// than alpha, additive, none and modulate draw with the nearest standard mode.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include "engine/base/pointer_map.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Window;

namespace eng {

// The SDL_BlendMode value a blend function is drawn with by SDL backends.
int sdlBlendModeFor(const BlendFunc& blend);

// Keeps one SDL texture per engine texture it has drawn, uploaded on first
// use, refreshed when the texture's content version moves on, and dropped
// when the texture is destroyed or the renderer goes away.
class SDLRenderer : public Renderer, private Texture2D::Observer {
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
    // The SDL texture drawn for an engine texture, made or refreshed as needed.
    SDL_Texture* textureFor(Texture2D* texture);
    void prepareTexture(Texture2D* texture) override;
    size_t getBackendTextureCount() const { return textures_.size(); }

protected:
    SDLRenderer();
    // Sets the drawing options that depend on the SDL back end in use.
    void noteBackend();
    void clearTarget(const Color4B& c) override;
    void drawBatches(const std::vector<Vertex>& v, const std::vector<int>& idx, const std::vector<Batch>& batches,
                     const std::vector<PixelRect>& clips) override;

    // Destroys every SDL texture made here (before the SDL renderer goes).
    void releaseTextures();
    // Draws through an SDL renderer owned from now on, with the options of
    // its kind (call once the surface directSurface gives exists).
    void adopt(SDL_Renderer* renderer);
    // A w x h surface in memory of an SDL pixel format and SDL's software
    // renderer on it, adopted; false (logged) when SDL cannot make them.
    bool adoptSurfaceTarget(int w, int h, uint32_t format, SDL_Surface*& surface);
    // Destroys the renderer, then the surface it drew into.
    void releaseSurfaceTarget(SDL_Surface*& surface);
    // The surface SDL's software renderer draws into, for pictures drawn
    // there directly; null when there is none (other renderers).
    virtual SDL_Surface* directSurface() { return nullptr; }
    // Turns direct drawing of scaled pictures on when directSurface is one
    // this backend can write.
    void noteDirectTarget();
    // Draws a placed picture straight into the direct surface: SDL's own
    // stretch into a scratch surface and its blit, or the resampler for
    // tinted, faded, flipped, turned and oversized pictures. Allocates nothing once the
    // texture has been drawn before.
    void drawDirect(const DirectQuad& q, const BlendFunc& blend, const PixelRect& clip);
    // Draws a batch of triangles straight into the direct surface.
    void drawRaster(const std::vector<Vertex>& v, const std::vector<int>& idx, const Batch& b, const PixelRect& clip);

    SDL_Renderer* renderer_ = nullptr;
    bool owned_ = false;

private:
    void textureDestroyed(const Texture2D* texture) override;
    struct BackendTexture {
        SDL_Texture* texture = nullptr;
        uint32_t version = 0;
        bool linear = true;
        // The texture's own pixels as a surface, for SDL's blits and
        // stretches into the direct target, and where they were.
        SDL_Surface* source = nullptr;
        const uint8_t* sourcePixels = nullptr;
        bool sourceReady = false;  // blitted once (SDL's set-up for it made)
    };
    static void releaseBackend(SDL_Renderer* renderer, BackendTexture& b);
    // The texture's own pixels as an SDL surface (not copied).
    static SDL_Surface* sourceSurface(Texture2D* texture);
    // The texture's source surface, made again when its pixels moved or
    // changed size.
    SDL_Surface* sourceFor(Texture2D* texture);
    // Drawing a texture for the first time allocates nothing here.
    PointerMap<Texture2D, BackendTexture> textures_;
    std::unique_ptr<ScaledBlitter> blitter_;  // made when direct drawing is turned on
    SDL_Surface* scratch_ = nullptr;  // stretched pictures, before they are blended in
    // The scratch's pixels, blitted in one blend mode each.
    SDL_Surface* scratchModes_[4] = {};
    SDL_Surface* scratchFor(int sdlBlendMode);
    void releaseScratch();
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
    SDL_Surface* directSurface() override;
    SDL_Window* window_ = nullptr;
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
    SDL_Surface* directSurface() override { return surface_; }
    SDL_Surface* surface_ = nullptr;
};

}  // namespace eng
