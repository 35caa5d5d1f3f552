// Render targets on the engine's SDL backends: WindowRenderer on the window,
// OffscreenRenderer (SDL's software renderer) for headless runs.
#include "render_seam.h"

#include <SDL.h>

#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/render/sdl_renderer.h"
#include "window_present.h"

namespace desktop {
namespace {

class WindowTarget : public RenderTarget {
public:
    explicit WindowTarget(std::unique_ptr<eng::WindowRenderer> r) : r_(std::move(r)) {}
    eng::Renderer* renderer() override { return r_.get(); }
    void drawableSize(int& w, int& h) const override { SDL_GetRendererOutputSize(r_->getSDLRenderer(), &w, &h); }
    // A presented back buffer cannot be read back reliably: the current
    // frame is drawn once more into an off-screen target of the window's
    // size and saved from there.
    bool savePNG(const std::string& path) override {
        int w = 0, h = 0;
        drawableSize(w, h);
        auto off = eng::OffscreenRenderer::create(w, h);
        if (!off) {
            eng::logPrint(eng::LogPriority::Error, "desktop", "screenshot %s: no off-screen target", path.c_str());
            return false;
        }
        auto* d = eng::Director::getInstance();
        d->setRenderer(off.get());
        d->drawScene(true);
        d->setRenderer(r_.get());
        bool ok = off->saveToPNG(path);
        d->drawScene(true);  // the window shows the frame again (and textures go back to it)
        return ok;
    }
    bool resize(int, int) override { return true; }

private:
    std::unique_ptr<eng::WindowRenderer> r_;
};

class OffscreenTarget : public RenderTarget {
public:
    explicit OffscreenTarget(std::unique_ptr<eng::OffscreenRenderer> r) : r_(std::move(r)) {}
    eng::Renderer* renderer() override { return r_.get(); }
    void drawableSize(int& w, int& h) const override {
        w = r_->getWidth();
        h = r_->getHeight();
    }
    bool savePNG(const std::string& path) override {
        // Idle frames are not drawn again; a run that has drawn nothing yet
        // still saves the current picture.
        if (eng::Director::getInstance()->getDrawnFrames() == 0) eng::Director::getInstance()->drawScene(true);
        return r_->saveToPNG(path);
    }
    bool resize(int w, int h) override {
        if (w == r_->getWidth() && h == r_->getHeight()) return true;
        auto resized = eng::OffscreenRenderer::create(w, h);
        if (!resized) {
            eng::logPrint(eng::LogPriority::Error, "desktop", "no off-screen target of %d x %d", w, h);
            return false;
        }
        auto* d = eng::Director::getInstance();
        const bool current = d->getRenderer() == r_.get();
        r_ = std::move(resized);
        if (current) d->setRenderer(r_.get());
        return true;
    }

private:
    std::unique_ptr<eng::OffscreenRenderer> r_;
};

}  // namespace

std::unique_ptr<RenderTarget> createWindowTarget(SDL_Window* window) {
    keepWindowSurfacesInMemory();
    auto r = eng::WindowRenderer::create(window);
    if (r && drawsInSoftware(r->getSDLRenderer())) {
        // Drawn by the CPU: only what changes is drawn and shown.
        r.reset();
        if (auto t = createWindowSurfaceTarget(window)) return t;
        r = eng::WindowRenderer::create(window);
    }
    if (!r) {
        eng::logPrint(eng::LogPriority::Error, "desktop", "no renderer for the window: %s", SDL_GetError());
        return nullptr;
    }
    return std::make_unique<WindowTarget>(std::move(r));
}

std::unique_ptr<RenderTarget> createOffscreenTarget(int w, int h) {
    auto r = eng::OffscreenRenderer::create(w, h);
    if (!r) {
        eng::logPrint(eng::LogPriority::Error, "desktop", "no off-screen renderer: %s", SDL_GetError());
        return nullptr;
    }
    return std::make_unique<OffscreenTarget>(std::move(r));
}

}  // namespace desktop
