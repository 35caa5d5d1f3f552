// Render targets on SDL: a small solid-rectangle renderer on an SDL renderer
// (window or software surface).
#include "render_seam.h"

#include <SDL.h>
#include <SDL_image.h>

#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/render/renderer.h"

namespace desktop {
namespace {

class SolidRenderer : public eng::Renderer {
public:
    SolidRenderer(SDL_Renderer* r, bool present) : r_(r), present_(present) {}
    void setPresent(bool p) { present_ = p; }
    void beginFrame() override {
        SDL_SetRenderDrawColor(r_, 0, 0, 0, 255);
        SDL_RenderClear(r_);
    }
    void endFrame() override {
        if (present_) SDL_RenderPresent(r_);
    }
    void drawSolidRect(const eng::Rect& rect, const eng::Color4B& c) override {
        auto* d = eng::Director::getInstance();
        float s = d->getScaleFactor();
        eng::Vec2 o = d->getVisibleOrigin();
        float frameH = d->getFrameSize().height;
        SDL_FRect px{(rect.origin.x - o.x) * s, frameH - (rect.origin.y - o.y + rect.size.height) * s,
                     rect.size.width * s, rect.size.height * s};
        SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(r_, c.r, c.g, c.b, c.a);
        SDL_RenderFillRectF(r_, &px);
    }

private:
    SDL_Renderer* r_;
    bool present_;
};

bool saveRendererPNG(SDL_Renderer* r, const std::string& path) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(r, &w, &h);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    bool ok = s && SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) == 0 &&
              IMG_SavePNG(s, path.c_str()) == 0;
    if (!ok) eng::logPrint(eng::LogPriority::Error, "desktop", "screenshot %s failed: %s", path.c_str(), SDL_GetError());
    if (s) SDL_FreeSurface(s);
    return ok;
}

class WindowTarget : public RenderTarget {
public:
    explicit WindowTarget(SDL_Renderer* r) : r_(r), renderer_(r, true) {}
    ~WindowTarget() override { SDL_DestroyRenderer(r_); }
    eng::Renderer* renderer() override { return &renderer_; }
    void drawableSize(int& w, int& h) const override { SDL_GetRendererOutputSize(r_, &w, &h); }
    // The back buffer is undefined after a present: draw the frame again
    // without presenting it and read that.
    bool savePNG(const std::string& path) override {
        renderer_.setPresent(false);
        eng::Director::getInstance()->drawScene(true);
        renderer_.setPresent(true);
        return saveRendererPNG(r_, path);
    }

private:
    SDL_Renderer* r_;
    SolidRenderer renderer_;
};

class OffscreenTarget : public RenderTarget {
public:
    OffscreenTarget(SDL_Surface* s, SDL_Renderer* r) : s_(s), r_(r), renderer_(r, false) {}
    ~OffscreenTarget() override {
        SDL_DestroyRenderer(r_);
        SDL_FreeSurface(s_);
    }
    eng::Renderer* renderer() override { return &renderer_; }
    void drawableSize(int& w, int& h) const override {
        w = s_->w;
        h = s_->h;
    }
    bool savePNG(const std::string& path) override { return saveRendererPNG(r_, path); }

private:
    SDL_Surface* s_;
    SDL_Renderer* r_;
    SolidRenderer renderer_;
};

}  // namespace

std::unique_ptr<RenderTarget> createWindowTarget(SDL_Window* window) {
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    SDL_Renderer* r = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!r) r = SDL_CreateRenderer(window, -1, 0);
    if (!r) {
        eng::logPrint(eng::LogPriority::Error, "desktop", "no renderer for the window: %s", SDL_GetError());
        return nullptr;
    }
    return std::make_unique<WindowTarget>(r);
}

std::unique_ptr<RenderTarget> createOffscreenTarget(int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* r = s ? SDL_CreateSoftwareRenderer(s) : nullptr;
    if (!r) {
        eng::logPrint(eng::LogPriority::Error, "desktop", "no off-screen renderer: %s", SDL_GetError());
        if (s) SDL_FreeSurface(s);
        return nullptr;
    }
    return std::make_unique<OffscreenTarget>(s, r);
}

}  // namespace desktop
