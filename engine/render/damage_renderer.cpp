// Drawing only the changed rectangles of a frame on SDL's software renderer.
#include "engine/render/damage_renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/director.h"

namespace eng {

namespace {

// The pixels the vertices' triangles can touch, cut to the clip: every
// pixel whose centre lies between the extreme corners, and one more on
// each side for the rounding of SDL's own rasteriser. Corners that are not
// numbers may touch anything in the clip.
template <class VertexAt>
PixelRect vertexBox(size_t count, VertexAt at, const PixelRect& clip) {
    float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (size_t i = 0; i < count; ++i) {
        const Vertex& v = at(i);
        if (!std::isfinite(v.x) || !std::isfinite(v.y)) return clip;
        x0 = std::min(x0, v.x);
        y0 = std::min(y0, v.y);
        x1 = std::max(x1, v.x);
        y1 = std::max(y1, v.y);
    }
    if (count == 0) return PixelRect{};
    // Far outside the target the clip decides.
    const float big = 1 << 24;
    x0 = std::max(x0, -big);
    y0 = std::max(y0, -big);
    x1 = std::min(x1, big);
    y1 = std::min(y1, big);
    const int ix0 = static_cast<int>(std::floor(x0)) - 1, iy0 = static_cast<int>(std::floor(y0)) - 1;
    const int ix1 = static_cast<int>(std::ceil(x1)) + 1, iy1 = static_cast<int>(std::ceil(y1)) + 1;
    return intersectRects(PixelRect{ix0, iy0, ix1 - ix0, iy1 - iy0}, clip);
}

void addVertex(DrawKey& key, const Vertex& v) {
    key.add(v.x);
    key.add(v.y);
    key.add(v.color);
    key.add(v.u);
    key.add(v.v);
}

void addTexture(DrawKey& key, const Texture2D* t) {
    key.add(t);
    if (t) key.add(static_cast<uint64_t>(t->getVersion()) << 1 | (t->isAntiAliased() ? 1u : 0u));
}

}  // namespace

DamageRenderer::DamageRenderer() {
    batchBoxes_.reserve(1024);
    inRect_.reserve(1024);
    rectClips_.reserve(32);
    Texture2D::addObserver(&watch_);
}

DamageRenderer::~DamageRenderer() { Texture2D::removeObserver(&watch_); }

void DamageRenderer::collect(int w, int h) {
    const PixelRect whole{0, 0, w, h};
    damage_.begin();
    batchBoxes_.clear();
    // The clear (or none, when the first picture hides the whole target).
    DrawKey clear;
    const bool cleared = clearPending_ && !firstCoversTarget_;
    clear.add(static_cast<uint64_t>(cleared));
    if (cleared) clear.add(clearColor_);
    damage_.add(whole, clear.value(), nullptr);
    for (const Batch& b : batches_) {
        PixelRect box{};
        const PixelRect clip = b.clip < 0 ? whole : intersectRects(clipRects_[static_cast<size_t>(b.clip)], whole);
        if (isEmptyRect(clip)) {
            // Clipped away: draws nothing.
            batchBoxes_.push_back(box);
            continue;
        }
        DrawKey state;
        addTexture(state, b.texture);
        state.add(static_cast<uint64_t>(b.blend.src) << 32 | b.blend.dst);
        state.add(clip);
        if (b.direct >= 0) {
            // Placed pictures, each on its own rectangle.
            for (uint32_t k = 0; k < b.directCount; ++k) {
                const DirectQuad& q = directQuads_[static_cast<size_t>(b.direct) + k];
                const BlitPlacement& pl = q.placement;
                DrawKey key = state;
                addTexture(key, q.texture);
                key.add(pl.srcX);
                key.add(pl.srcY);
                key.add(pl.srcW);
                key.add(pl.srcH);
                key.add(PixelRect{q.x, q.y, pl.dstW, pl.dstH});
                key.add(static_cast<uint64_t>(pl.swapAxes) | static_cast<uint64_t>(pl.flipX) << 1 |
                        static_cast<uint64_t>(pl.flipY) << 2 | static_cast<uint64_t>(pl.copy) << 3);
                key.add(q.color);
                const PixelRect r = intersectRects(PixelRect{q.x, q.y, pl.dstW, pl.dstH}, clip);
                damage_.add(r, key.value(), q.texture);
                box = uniteRects(box, r);
            }
        } else if (b.raster) {
            // One list of triangles drawn here, read from its texel bounds.
            DrawKey key = state;
            key.add(uint64_t{2});
            key.add(b.bounds.x0);
            key.add(b.bounds.y0);
            key.add(b.bounds.x1);
            key.add(b.bounds.y1);
            const Vertex* v = vertices_.data() + b.firstVertex;
            for (uint32_t i = 0; i < b.vertexCount; ++i) addVertex(key, v[i]);
            for (uint32_t i = 0; i < b.indexCount; ++i)
                key.add(static_cast<uint64_t>(static_cast<uint32_t>(indices_[b.firstIndex + i])));
            box = vertexBox(b.vertexCount, [v](size_t i) -> const Vertex& { return v[i]; }, clip);
            damage_.add(box, key.value(), b.texture);
        } else {
            // Triangles for SDL, which draws each rectangle of two of them
            // on its own: one item per six indices, or the batch as one.
            const Vertex* v = vertices_.data() + b.firstVertex;
            const int* idx = indices_.data() + b.firstIndex;
            const uint32_t group = b.indexCount % 6 == 0 ? 6 : b.indexCount;
            for (uint32_t first = 0; first < b.indexCount; first += group) {
                DrawKey key = state;
                key.add(uint64_t{3});
                auto at = [v, idx, first](size_t i) -> const Vertex& { return v[idx[first + i]]; };
                for (uint32_t i = 0; i < group; ++i) addVertex(key, at(i));
                const PixelRect r = vertexBox(group, at, clip);
                damage_.add(r, key.value(), b.texture);
                box = uniteRects(box, r);
            }
        }
        batchBoxes_.push_back(box);
    }
}

void DamageRenderer::endFrame() {
    SDL_Surface* s = directSurface();
    const int w = static_cast<int>(pixelW_), h = static_cast<int>(pixelH_);
    const uint64_t display = Director::getInstance()->getDisplayChanges();
    // Without the engine's own drawing of scaled pictures SDL would stretch
    // them through clipped blits, which round apart from a whole draw.
    bool whole = !s || !getScaledBlits() || s->w != surfaceW_ || s->h != surfaceH_ || s->pixels != surfacePixels_ ||
                 display != displayChanges_;
    displayChanges_ = display;
    surfaceW_ = s ? s->w : 0;
    surfaceH_ = s ? s->h : 0;
    surfacePixels_ = s ? s->pixels : nullptr;
    collect(w, h);
    damage_.finish(w, h, whole);
    Renderer::endFrame();
}

void DamageRenderer::clearTarget(const Color4B& c) {
    if (damage_.isWhole()) {
        SDLRenderer::clearTarget(c);
        return;
    }
    if (!renderer_ || damage_.rects().empty()) return;
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    for (const PixelRect& r : damage_.rects()) {
        const SDL_Rect s{r.x, r.y, r.w, r.h};
        SDL_RenderFillRect(renderer_, &s);
    }
}

void DamageRenderer::drawBatches(const std::vector<Vertex>& v, const std::vector<int>& idx,
                                 const std::vector<Batch>& batches, const std::vector<PixelRect>& clips) {
    if (damage_.isWhole()) {
        SDLRenderer::drawBatches(v, idx, batches, clips);
        return;
    }
    // Each rectangle draws the batches that touch it, every clip cut to it;
    // batches without a clip take the rectangle as theirs.
    const int own = static_cast<int>(clips.size());
    for (const PixelRect& r : damage_.rects()) {
        rectClips_.clear();
        for (const PixelRect& c : clips) rectClips_.push_back(intersectRects(c, r));
        rectClips_.push_back(r);
        inRect_.clear();
        for (size_t i = 0; i < batches.size() && i < batchBoxes_.size(); ++i) {
            if (isEmptyRect(intersectRects(batchBoxes_[i], r))) continue;
            inRect_.push_back(batches[i]);
            if (inRect_.back().clip < 0) inRect_.back().clip = own;
        }
        if (!inRect_.empty()) SDLRenderer::drawBatches(v, idx, inRect_, rectClips_);
    }
}

void DamageRenderer::presentFrame() {
    if (renderer_) SDL_RenderFlush(renderer_);
    if (!damage_.rects().empty()) showRects(damage_.rects(), damage_.isWhole());
}

// ---- in memory ----

namespace {

class OffscreenDamageRenderer final : public DamageRenderer {
public:
    static std::unique_ptr<DamageRenderer> create(int w, int h, bool alpha) {
        std::unique_ptr<OffscreenDamageRenderer> o(new OffscreenDamageRenderer());
        if (!o->adoptSurfaceTarget(w, h, alpha ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGB888, o->surface_))
            return nullptr;
        return o;
    }
    ~OffscreenDamageRenderer() override { releaseSurfaceTarget(surface_); }

protected:
    SDL_Surface* directSurface() override { return surface_; }

private:
    SDL_Surface* surface_ = nullptr;
};

}  // namespace

std::unique_ptr<DamageRenderer> DamageRenderer::createOffscreen(int w, int h, bool alpha) {
    return OffscreenDamageRenderer::create(w, h, alpha);
}

}  // namespace eng
