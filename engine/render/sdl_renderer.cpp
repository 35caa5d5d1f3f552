// The SDL2 backends of the renderer.
#include "engine/render/sdl_renderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/log.h"
#include "engine/render/png_file.h"

namespace eng {

namespace {
// Draws batches of vertices through an SDL_Renderer, on a window or on an off-screen surface, and
// keeps an SDL texture per engine texture in textures_. That texture is refreshed when the engine
// texture's version changes and dropped when the engine reports the texture destroyed. The create
// functions set up the renderer, then call noteBackend and after it noteDirectTarget, which reads
// the snapping flag the first one sets. Batches marked direct bypass the SDL_Renderer: drawBatches
// flushes SDL's queue, then drawDirect writes into the target surface itself.
static_assert(sizeof(Vertex) == sizeof(SDL_Vertex), "Vertex must match SDL_Vertex");

// Surfaces whose pixels are 4 bytes in the order blue, green, red and alpha
// (or unused), which the blitter writes.
bool writableSurface(SDL_Surface* s, ScaledBlitter::Target& t) {
    // Both formats are packed 32-bit values with blue in the lowest byte, which gives the byte
    // order b, g, r, a on a little-endian machine. On false, t is left as it was.
    if (!s || !s->pixels || (s->format->format != SDL_PIXELFORMAT_ARGB8888 && s->format->format != SDL_PIXELFORMAT_RGB888))
        return false;
    t.pixels = static_cast<uint8_t*>(s->pixels);
    t.pitch = s->pitch;
    t.w = s->w;
    t.h = s->h;
    return true;
}

// toSDLBlend yields just four modes, so for its results the default case means BLEND.
ScaledBlitter::Mode blitMode(SDL_BlendMode mode) {
    switch (mode) {
        case SDL_BLENDMODE_NONE: return ScaledBlitter::Mode::REPLACE;
        case SDL_BLENDMODE_ADD: return ScaledBlitter::Mode::ADD;
        case SDL_BLENDMODE_MOD: return ScaledBlitter::Mode::MODULATE;
        default: return ScaledBlitter::Mode::BLEND;
    }
}

// The tests run from exact matches to rough ones, so their order matters. A source factor of
// DST_COLOR with destination ONE matches none of the exact pairs and ends as ADD through the later
// test on the destination alone.
SDL_BlendMode toSDLBlend(const BlendFunc& b) {
    if (b == BlendFunc::ALPHA_NON_PREMULTIPLIED) return SDL_BLENDMODE_BLEND;
    if (b == BlendFunc::ADDITIVE) return SDL_BLENDMODE_ADD;
    if (b == BlendFunc::DISABLE) return SDL_BLENDMODE_NONE;
    if (b.src == BlendFunc::ONE && b.dst == BlendFunc::ONE) return SDL_BLENDMODE_ADD;
    // source * dst + dst * 0 is source * dst, which is what SDL's MOD computes.
    if (b.src == BlendFunc::DST_COLOR && b.dst == BlendFunc::ZERO) return SDL_BLENDMODE_MOD;
    // Premultiplied sources and the rest have no exact software mode; the
    // nearest standard mode keeps them visible.
    if (b.dst == BlendFunc::ONE) return SDL_BLENDMODE_ADD;
    return SDL_BLENDMODE_BLEND;
}
}  // namespace

int sdlBlendModeFor(const BlendFunc& blend) { return static_cast<int>(toSDLBlend(blend)); }

// Leaves renderer_ to be filled in by the create functions. Observing textures is what brings the
// textureDestroyed calls that keep textures_ free of dead keys.
SDLRenderer::SDLRenderer() { Texture2D::addObserver(this); }

// Draws with a renderer made elsewhere: owned_ is not set here, and the destructor destroys the
// renderer only when it is set.
SDLRenderer::SDLRenderer(SDL_Renderer* renderer) : renderer_(renderer) {
    Texture2D::addObserver(this);
    noteBackend();
}

void SDLRenderer::noteBackend() {
    // The software renderer draws an upright textured rectangle as a copy to
    // an integer rectangle, truncating its position and size apart; whole
    // pixel corners keep adjacent pictures joined.
    SDL_RendererInfo info;
    // info is filled only when SDL_GetRendererInfo returns 0, so the flags are tested after that.
    // With no renderer, or a failed query, snapping is off.
    setSnapUprightQuads(renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0 &&
                        (info.flags & SDL_RENDERER_SOFTWARE) != 0);
}

void SDLRenderer::noteDirectTarget() {
    // SDL would scale, flip and turn such copies through a temporary surface
    // on every draw; they are drawn into its target here instead.
    ScaledBlitter::Target t;
    setScaledBlits(getSnapUprightQuads() && writableSurface(directSurface(), t));
    if (getScaledBlits() && !blitter_) {
        blitter_ = std::make_unique<ScaledBlitter>();
        // SDL keeps the drawing it queues in records it makes on the heap
        // the first time more are queued than ever before. Pictures are
        // blitted here directly, so SDL queues only a frame's solid shapes
        // between two blits: its pool is grown once, now, for that many.
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        for (int i = 0; i < 512; ++i) {
            SDL_SetRenderDrawColor(renderer_, static_cast<Uint8>(i & 1), 0, 0, 0);
            const SDL_Rect none{0, 0, 0, 0};
            SDL_RenderFillRect(renderer_, &none);
        }
        SDL_RenderFlush(renderer_);
    }
}

// Textures belong to the renderer, so they are released before it is destroyed. The scratch
// surfaces are plain memory and do not depend on it.
SDLRenderer::~SDLRenderer() {
    Texture2D::removeObserver(this);
    releaseTextures();
    if (renderer_ && owned_) SDL_DestroyRenderer(renderer_);
    releaseScratch();
}

void SDLRenderer::releaseScratch() {
    // The per-mode surfaces borrow the pixels of scratch_, so they go first. Setting the slots to
    // null makes scratchFor build new ones over the next scratch.
    for (SDL_Surface*& s : scratchModes_) {
        if (s) SDL_FreeSurface(s);
        s = nullptr;
    }
    if (scratch_) SDL_FreeSurface(scratch_);
    scratch_ = nullptr;
}

// Needs scratch_ to exist. Returns null when SDL cannot make the surface, and drawDirect then
// falls back to the blitter.
SDL_Surface* SDLRenderer::scratchFor(int mode) {
    // SDL reworks a surface's blitter, on the heap, whenever its blend mode
    // changes: each mode blits from a surface of its own over the scratch's
    // pixels.
    int slot = 3;
    if (mode == SDL_BLENDMODE_NONE) slot = 0;
    if (mode == SDL_BLENDMODE_BLEND) slot = 1;
    if (mode == SDL_BLENDMODE_ADD) slot = 2;
    SDL_Surface*& s = scratchModes_[slot];
    if (!s) {
        s = SDL_CreateRGBSurfaceWithFormatFrom(scratch_->pixels, scratch_->w, scratch_->h, 32, scratch_->pitch,
                                               SDL_PIXELFORMAT_BGRA32);
        // The blend mode is set once, when the surface is made, and fits every later use of the
        // slot as long as each slot stands for one mode. Slot 3 takes whatever is left, which from
        // toSDLBlend is just MOD.
        if (s) SDL_SetSurfaceBlendMode(s, static_cast<SDL_BlendMode>(mode));
    }
    return s;
}

// The source surface only wraps the engine texture's pixels, so freeing it leaves those alone. The
// reset at the end makes a second release harmless.
void SDLRenderer::releaseBackend(SDL_Renderer* renderer, BackendTexture& b) {
    if (renderer && b.texture) SDL_DestroyTexture(b.texture);
    if (b.source) SDL_FreeSurface(b.source);
    b = BackendTexture();
}

void SDLRenderer::releaseTextures() {
    textures_.forEach([this](const Texture2D*, BackendTexture& b) { releaseBackend(renderer_, b); });
    textures_.clear();
}

// The entry must go now: its source surface points into the texture's pixels, and a new texture at
// the same address would otherwise find the old entry.
void SDLRenderer::textureDestroyed(const Texture2D* texture) {
    BackendTexture* b = textures_.find(texture);
    if (!b) return;
    releaseBackend(renderer_, *b);
    textures_.erase(texture);
}

SDL_Texture* SDLRenderer::textureFor(Texture2D* t) {
    if (!renderer_ || !t || !t->getPixels()) return nullptr;
    BackendTexture& b = textures_[t];
    if (b.texture && b.version != t->getVersion()) {
        // Changed pixels: refresh in place (the size never changes).
        if (SDL_UpdateTexture(b.texture, nullptr, t->getPixels(), static_cast<int>(t->getPitch())) == 0) {
            b.version = t->getVersion();
        } else {
            SDL_DestroyTexture(b.texture);
            b.texture = nullptr;
        }
    }
    if (!b.texture) {
        b.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_BGRA32, SDL_TEXTUREACCESS_STATIC, t->getPixelsWide(),
                                      t->getPixelsHigh());
        if (!b.texture) return nullptr;
        SDL_UpdateTexture(b.texture, nullptr, t->getPixels(), static_cast<int>(t->getPitch()));
        SDL_SetTextureScaleMode(b.texture, t->isAntiAliased() ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        // The mode it is drawn in at full opacity: setting it on the first
        // draw would rework SDL's blitter for it there.
        SDL_SetTextureBlendMode(b.texture, t->isOpaque() ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        b.version = t->getVersion();
        b.linear = t->isAntiAliased();
    }
    if (b.linear != t->isAntiAliased()) {
        b.linear = t->isAntiAliased();
        SDL_SetTextureScaleMode(b.texture, b.linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    }
    return b.texture;
}

SDL_Surface* SDLRenderer::sourceSurface(Texture2D* t) {
    return SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(t->getPixels()), t->getPixelsWide(),
                                              t->getPixelsHigh(), 32, static_cast<int>(t->getPitch()),
                                              SDL_PIXELFORMAT_BGRA32);
}

SDL_Surface* SDLRenderer::sourceFor(Texture2D* t) {
    if (!t || !t->getPixels()) return nullptr;
    BackendTexture& b = textures_[t];
    if (b.source && (b.sourcePixels != t->getPixels() || b.source->w != t->getPixelsWide() ||
                     b.source->h != t->getPixelsHigh())) {
        SDL_FreeSurface(b.source);
        b.source = nullptr;
    }
    if (!b.source) {
        b.source = sourceSurface(t);
        b.sourcePixels = t->getPixels();
        b.sourceReady = false;
        // The mode it is drawn in at full opacity: setting it on the first
        // draw would rework SDL's blitter for it there.
        if (b.source) SDL_SetSurfaceBlendMode(b.source, t->isOpaque() ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    }
    return b.source;
}

void SDLRenderer::prepareTexture(Texture2D* t) {
    ScaledBlitter::Target target;
    SDL_Surface* surface = getScaledBlits() ? directSurface() : nullptr;
    if (!writableSurface(surface, target)) {
        // Other renderers draw SDL textures: the picture is uploaded now.
        textureFor(t);
        return;
    }
    // On the software target pictures are blitted by SDL from surfaces over
    // their own pixels (as its renderer blits its textures' surfaces), so no
    // copy of the picture is made. SDL sets up (on the heap) how a picture is
    // blitted to the target on its first blit there: one texel blitted to a
    // corner of the target, which then gets its pixel back, does it now.
    SDL_Surface* source = sourceFor(t);
    if (!source || textures_[t].sourceReady) return;
    SDL_RenderFlush(renderer_);
    uint32_t corner = 0;
    std::memcpy(&corner, target.pixels, sizeof corner);
    SDL_Rect one{0, 0, 1, 1}, to{0, 0, 1, 1};
    SDL_SetClipRect(surface, nullptr);
    SDL_BlitSurface(source, &one, surface, &to);
    std::memcpy(target.pixels, &corner, sizeof corner);
    textures_[t].sourceReady = true;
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
    bool clipShown = true;
    // SDL's clip for the batch; false when the batch is clipped away.
    auto clipFor = [&](int clip) {
        if (clip == currentClip) return clipShown;
        currentClip = clip;
        clipShown = clip < 0 || (clips[static_cast<size_t>(clip)].w > 0 && clips[static_cast<size_t>(clip)].h > 0);
        if (clip < 0) {
            SDL_RenderSetClipRect(renderer_, nullptr);
        } else if (clipShown) {
            const PixelRect& p = clips[static_cast<size_t>(clip)];
            SDL_Rect r{p.x, p.y, p.w, p.h};
            SDL_RenderSetClipRect(renderer_, &r);
        }
        return clipShown;
    };
    const PixelRect whole{0, 0, 1 << 30, 1 << 30};
    for (const Batch& b : batches) {
        if (b.direct >= 0) {
            const DirectQuad& q = directQuads_[static_cast<size_t>(b.direct)];
            if (q.placement.copy) {
                // SDL's own blits, with the exact rectangles, as its software
                // renderer makes them for copies of its textures: the
                // surface's blend mode, the clip on the target.
                SDL_Surface* surface = directSurface();
                SDL_Surface* source = sourceFor(q.texture);
                if (!surface || !source || !clipFor(b.clip)) continue;
                SDL_RenderFlush(renderer_);
                SDL_SetSurfaceBlendMode(source, toSDLBlend(b.blend));
                // The clip is set every time: SDL's renderer leaves the clip
                // of what it drew last on the target.
                if (b.clip >= 0) {
                    const PixelRect& p = clips[static_cast<size_t>(b.clip)];
                    const SDL_Rect cut{p.x, p.y, p.w, p.h};
                    SDL_SetClipRect(surface, &cut);
                } else {
                    SDL_SetClipRect(surface, nullptr);
                }
                for (uint32_t k = 0; k < b.directCount; ++k) {
                    const DirectQuad& c = directQuads_[static_cast<size_t>(b.direct) + k];
                    const BlitPlacement& pl = c.placement;
                    SDL_Rect from{static_cast<int>(std::lround(pl.srcX)), static_cast<int>(std::lround(pl.srcY)),
                                  pl.dstW, pl.dstH};
                    SDL_Rect to{c.x, c.y, pl.dstW, pl.dstH};
                    SDL_BlitSurface(source, &from, surface, &to);
                }
                SDL_SetClipRect(surface, nullptr);
                continue;
            }
            // What SDL has queued goes first.
            SDL_RenderFlush(renderer_);
            drawDirect(q, b.blend, b.clip < 0 ? whole : clips[static_cast<size_t>(b.clip)]);
            continue;
        }
        if (b.indexCount == 0) continue;
        if (b.raster) {
            SDL_RenderFlush(renderer_);
            drawRaster(v, idx, b, b.clip < 0 ? whole : clips[static_cast<size_t>(b.clip)]);
            continue;
        }
        if (!clipFor(b.clip)) continue;
        SDL_BlendMode mode = toSDLBlend(b.blend);
        SDL_Texture* tex = nullptr;
        if (b.texture) {
            tex = textureFor(b.texture);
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

void SDLRenderer::drawDirect(const DirectQuad& q, const BlendFunc& blend, const PixelRect& clip) {
    SDL_Surface* surface = directSurface();
    ScaledBlitter::Target target;
    if (!writableSurface(surface, target) || clip.w <= 0 || clip.h <= 0) return;
    const BlitPlacement& pl = q.placement;
    const SDL_BlendMode mode = toSDLBlend(blend);
    // SDL's stretch and blit for untinted pictures only: its blit reworks
    // its set-up on the heap whenever the tint or opacity of the scratch
    // surface changes.
    const bool plain = !pl.swapAxes && !pl.flipX && !pl.flipY && isWholePixel(pl.srcX) &&
                       isWholePixel(pl.srcY) && isWholePixel(pl.srcW) && isWholePixel(pl.srcH) &&
                       pl.dstW <= target.w && pl.dstH <= target.h && q.color == Color4B::WHITE;
    BackendTexture* b = plain && sourceFor(q.texture) ? &textures_[q.texture] : nullptr;
    if (b && b->source && (!scratch_ || scratch_->w < pl.dstW || scratch_->h < pl.dstH)) {
        // One scratch surface as large as the target serves every picture.
        releaseScratch();
        scratch_ = SDL_CreateRGBSurfaceWithFormat(0, std::max(target.w, pl.dstW), std::max(target.h, pl.dstH), 32,
                                                  SDL_PIXELFORMAT_BGRA32);
    }
    SDL_Surface* blended = b && b->source && scratch_ ? scratchFor(mode) : nullptr;
    if (blended) {
        // SDL's own stretch (the filtering it would use) into the scratch,
        // then its blit with the blend and clip.
        SDL_Rect from{static_cast<int>(std::lround(pl.srcX)), static_cast<int>(std::lround(pl.srcY)),
                      static_cast<int>(std::lround(pl.srcW)), static_cast<int>(std::lround(pl.srcH))};
        SDL_Rect scaled{0, 0, pl.dstW, pl.dstH};
        int rc = q.texture->isAntiAliased() ? SDL_SoftStretchLinear(b->source, &from, scratch_, &scaled)
                                            : SDL_SoftStretch(b->source, &from, scratch_, &scaled);
        if (rc == 0) {
            SDL_Rect cut{clip.x, clip.y, std::min(clip.w, target.w), std::min(clip.h, target.h)};
            SDL_SetClipRect(surface, &cut);
            SDL_Rect to{q.x, q.y, pl.dstW, pl.dstH};
            SDL_BlitSurface(blended, &scaled, surface, &to);
            SDL_SetClipRect(surface, nullptr);
            return;
        }
    }
    if (blitter_) blitter_->draw(*q.texture, pl, q.x, q.y, clip, q.color, blitMode(mode), target);
}

void SDLRenderer::drawRaster(const std::vector<Vertex>& v, const std::vector<int>& idx, const Batch& b,
                             const PixelRect& clip) {
    ScaledBlitter::Target target;
    if (!writableSurface(directSurface(), target) || clip.w <= 0 || clip.h <= 0) return;
    drawTriangleList(b.texture, b.bounds, v.data() + b.firstVertex, idx.data() + b.firstIndex, b.indexCount, clip,
                     blitMode(toSDLBlend(b.blend)), target);
}

// Reads the current render target. On a window this belongs before presentFrame, since SDL does
// not define the back buffer's contents after presenting.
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
    // The surface borrows px, so it is freed while px is still alive.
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
    wr->window_ = window;
    wr->adopt(r);
    return wr;
}

// Null unless the backend is the software renderer, as SDL does not allow a window's surface to be
// used together with another rendering backend on that window.
SDL_Surface* WindowRenderer::directSurface() {
    // SDL's software renderer on a window draws into the window's surface
    // (fetched again each time: it changes when the window is resized).
    return window_ && getSnapUprightQuads() ? SDL_GetWindowSurface(window_) : nullptr;
}

WindowRenderer::~WindowRenderer() = default;

void WindowRenderer::presentFrame() {
    if (renderer_) SDL_RenderPresent(renderer_);
}

// ---- off-screen ----

std::unique_ptr<OffscreenRenderer> OffscreenRenderer::create(int w, int h) {
    std::unique_ptr<OffscreenRenderer> o(new OffscreenRenderer());
    if (!o->adoptSurfaceTarget(w, h, SDL_PIXELFORMAT_ARGB8888, o->surface_)) return nullptr;
    return o;
}

OffscreenRenderer::~OffscreenRenderer() { releaseSurfaceTarget(surface_); }

void SDLRenderer::adopt(SDL_Renderer* renderer) {
    renderer_ = renderer;
    owned_ = true;
    noteBackend();
    noteDirectTarget();
}

bool SDLRenderer::adoptSurfaceTarget(int w, int h, uint32_t format, SDL_Surface*& surface) {
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384) return false;
    surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format);
    if (!surface) return false;
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
    if (!r) {
        logPrint(LogPriority::Error, "render", "cannot create a software renderer: %s", SDL_GetError());
        SDL_FreeSurface(surface);
        surface = nullptr;
        return false;
    }
    adopt(r);
    return true;
}

void SDLRenderer::releaseSurfaceTarget(SDL_Surface*& surface) {
    if (renderer_) {
        releaseTextures();
        SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
    }
    if (surface) SDL_FreeSurface(surface);
    surface = nullptr;
}

int OffscreenRenderer::getWidth() const { return surface_ ? surface_->w : 0; }
int OffscreenRenderer::getHeight() const { return surface_ ? surface_->h : 0; }

void OffscreenRenderer::presentFrame() {
    // Batched commands reach the surface only when flushed.
    if (renderer_) SDL_RenderFlush(renderer_);
}

bool OffscreenRenderer::readPixels(std::vector<Color4B>& out, int& w, int& h) {
    if (!surface_) return false;
    // Queued draws must reach the surface before its pixels are read.
    SDL_RenderFlush(renderer_);
    w = surface_->w;
    h = surface_->h;
    out.resize(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) out[static_cast<size_t>(y) * w + x] = getPixel(x, y);
    return true;
}

// Points outside the surface give TRANSPARENT, so callers need no bounds check.
Color4B OffscreenRenderer::getPixel(int x, int y) const {
    if (!surface_ || x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return Color4B::TRANSPARENT;
    SDL_RenderFlush(renderer_);
    const uint8_t* row = static_cast<const uint8_t*>(surface_->pixels) + static_cast<size_t>(y) * surface_->pitch;
    uint32_t p = reinterpret_cast<const uint32_t*>(row)[x];  // ARGB8888
    // The shifts work on the packed value, whatever the machine's byte order: 0x80FF4010 gives red
    // 255, green 64, blue 16 and alpha 128.
    return Color4B(static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p),
                   static_cast<uint8_t>(p >> 24));
}

Color4B OffscreenRenderer::getPixelAtWorld(const Vec2& world) const {
    Vec2 p = toPixels(world);
    // Rounding down matters left of or above the surface: -0.5 becomes -1, which getPixel rejects,
    // where a bare cast would give 0 and read an edge pixel.
    return getPixel(static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y)));
}

}  // namespace eng
