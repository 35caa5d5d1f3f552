// The SDL2 backends of the renderer.
#include "engine/render/sdl_renderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include "engine/base/log.h"
#include "engine/render/png_file.h"
#include "engine/render/texture.h"

namespace eng {

namespace {
static_assert(sizeof(Vertex) == sizeof(SDL_Vertex), "Vertex must match SDL_Vertex");

SDL_BlendMode toSDLBlend(const BlendFunc& b) {
    if (b == BlendFunc::ALPHA_NON_PREMULTIPLIED) return SDL_BLENDMODE_BLEND;
    if (b == BlendFunc::ADDITIVE) return SDL_BLENDMODE_ADD;
    if (b == BlendFunc::DISABLE) return SDL_BLENDMODE_NONE;
    if (b.src == BlendFunc::ONE && b.dst == BlendFunc::ONE) return SDL_BLENDMODE_ADD;
    if (b.src == BlendFunc::DST_COLOR && b.dst == BlendFunc::ZERO) return SDL_BLENDMODE_MOD;
    // Premultiplied sources and the rest have no exact software mode; the
    // nearest standard mode keeps them visible.
    if (b.dst == BlendFunc::ONE) return SDL_BLENDMODE_ADD;
    return SDL_BLENDMODE_BLEND;
}
}  // namespace

SDLRenderer::SDLRenderer(SDL_Renderer* renderer) : renderer_(renderer) { noteBackend(); }

void SDLRenderer::noteBackend() {
    // The software renderer draws an upright textured rectangle as a copy to
    // an integer rectangle, truncating its position and size apart; whole
    // pixel corners keep adjacent pictures joined.
    SDL_RendererInfo info;
    setSnapUprightQuads(renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0 &&
                        (info.flags & SDL_RENDERER_SOFTWARE) != 0);
}

SDLRenderer::~SDLRenderer() {
    if (renderer_) {
        Texture2D::forgetRenderer(renderer_);
        if (owned_) SDL_DestroyRenderer(renderer_);
    }
}

Size SDLRenderer::getTargetPixelSize() const {
    int w = 0, h = 0;
    if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
    return Size(static_cast<float>(w), static_cast<float>(h));
}

void SDLRenderer::clearTarget(const Color4B& c) {
    if (!renderer_) return;
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    SDL_RenderClear(renderer_);
}

void SDLRenderer::drawBatches(const std::vector<Vertex>& v, const std::vector<int>& idx,
                              const std::vector<Batch>& batches, const std::vector<PixelRect>& clips) {
    if (!renderer_) return;
    int currentClip = -1;
    for (const Batch& b : batches) {
        if (b.indexCount == 0) continue;
        if (b.clip != currentClip) {
            if (b.clip < 0) {
                SDL_RenderSetClipRect(renderer_, nullptr);
            } else {
                const PixelRect& p = clips[static_cast<size_t>(b.clip)];
                if (p.w <= 0 || p.h <= 0) continue;  // clipped away entirely
                SDL_Rect r{p.x, p.y, p.w, p.h};
                SDL_RenderSetClipRect(renderer_, &r);
            }
            currentClip = b.clip;
        }
        SDL_BlendMode mode = toSDLBlend(b.blend);
        SDL_Texture* tex = nullptr;
        if (b.texture) {
            tex = b.texture->getSDLTexture(renderer_);
            if (!tex) continue;
            SDL_SetTextureBlendMode(tex, mode);
        } else {
            SDL_SetRenderDrawBlendMode(renderer_, mode);
        }
        const Vertex* base = v.data() + b.firstVertex;
        SDL_RenderGeometryRaw(renderer_, tex, &base->x, sizeof(Vertex), reinterpret_cast<const SDL_Color*>(&base->color),
                              sizeof(Vertex), &base->u, sizeof(Vertex), static_cast<int>(b.vertexCount),
                              idx.data() + b.firstIndex, static_cast<int>(b.indexCount), 4);
    }
    if (currentClip >= 0) SDL_RenderSetClipRect(renderer_, nullptr);
}

bool SDLRenderer::readPixels(std::vector<Color4B>& out, int& w, int& h) {
    if (!renderer_) return false;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    if (w <= 0 || h <= 0) return false;
    out.resize(static_cast<size_t>(w) * h);
    // ABGR8888 is r, g, b, a in memory order: the layout of Color4B.
    return SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ABGR8888, out.data(), w * 4) == 0;
}

bool SDLRenderer::saveToPNG(const std::string& path) {
    std::vector<Color4B> px;
    int w = 0, h = 0;
    if (!readPixels(px, w, h)) {
        logPrint(LogPriority::Error, "render", "cannot read the frame for %s", path.c_str());
        return false;
    }
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(px.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_ABGR8888);
    if (!s) return false;
    bool ok = render_detail::savePNG(s, path);
    SDL_FreeSurface(s);
    return ok;
}

// ---- window ----

std::unique_ptr<WindowRenderer> WindowRenderer::create(SDL_Window* window, const std::string& driver, bool vsync) {
    if (!window) return nullptr;
    int index = -1;
    if (!driver.empty()) {
        // SDL turns batching off when a driver is named unless asked to keep it.
        SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, driver.c_str());
        for (int i = 0, n = SDL_GetNumRenderDrivers(); i < n; ++i) {
            SDL_RendererInfo info;
            if (SDL_GetRenderDriverInfo(i, &info) == 0 && driver == info.name) index = i;
        }
    }
    Uint32 flags = vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    SDL_Renderer* r = SDL_CreateRenderer(window, index, flags | SDL_RENDERER_ACCELERATED);
    if (!r) r = SDL_CreateRenderer(window, index, flags);
    if (!r) r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!r) {
        logPrint(LogPriority::Error, "render", "cannot create a window renderer: %s", SDL_GetError());
        return nullptr;
    }
    std::unique_ptr<WindowRenderer> wr(new WindowRenderer());
    wr->renderer_ = r;
    wr->owned_ = true;
    wr->noteBackend();
    return wr;
}

WindowRenderer::~WindowRenderer() = default;

void WindowRenderer::presentFrame() {
    if (renderer_) SDL_RenderPresent(renderer_);
}

// ---- off-screen ----

std::unique_ptr<OffscreenRenderer> OffscreenRenderer::create(int w, int h) {
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384) return nullptr;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return nullptr;
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(s);
    if (!r) {
        logPrint(LogPriority::Error, "render", "cannot create a software renderer: %s", SDL_GetError());
        SDL_FreeSurface(s);
        return nullptr;
    }
    std::unique_ptr<OffscreenRenderer> o(new OffscreenRenderer());
    o->renderer_ = r;
    o->owned_ = true;
    o->surface_ = s;
    o->noteBackend();
    return o;
}

OffscreenRenderer::~OffscreenRenderer() {
    if (renderer_) {
        Texture2D::forgetRenderer(renderer_);
        SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
    }
    if (surface_) SDL_FreeSurface(surface_);
}

int OffscreenRenderer::getWidth() const { return surface_ ? surface_->w : 0; }
int OffscreenRenderer::getHeight() const { return surface_ ? surface_->h : 0; }

void OffscreenRenderer::presentFrame() {
    // Batched commands reach the surface only when flushed.
    if (renderer_) SDL_RenderFlush(renderer_);
}

bool OffscreenRenderer::readPixels(std::vector<Color4B>& out, int& w, int& h) {
    if (!surface_) return false;
    SDL_RenderFlush(renderer_);
    w = surface_->w;
    h = surface_->h;
    out.resize(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) out[static_cast<size_t>(y) * w + x] = getPixel(x, y);
    return true;
}

Color4B OffscreenRenderer::getPixel(int x, int y) const {
    if (!surface_ || x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return Color4B::TRANSPARENT;
    SDL_RenderFlush(renderer_);
    const uint8_t* row = static_cast<const uint8_t*>(surface_->pixels) + static_cast<size_t>(y) * surface_->pitch;
    uint32_t p = reinterpret_cast<const uint32_t*>(row)[x];  // ARGB8888
    return Color4B(static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p),
                   static_cast<uint8_t>(p >> 24));
}

Color4B OffscreenRenderer::getPixelAtWorld(const Vec2& world) const {
    Vec2 p = toPixels(world);
    return getPixel(static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y)));
}

}  // namespace eng
