// Batching of submitted triangles; the backend-independent half of drawing.
#include "engine/render/renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/director.h"
#include "engine/render/texture.h"

namespace eng {

const BlendFunc BlendFunc::ALPHA_NON_PREMULTIPLIED{BlendFunc::SRC_ALPHA, BlendFunc::ONE_MINUS_SRC_ALPHA};
const BlendFunc BlendFunc::ALPHA_PREMULTIPLIED{BlendFunc::ONE, BlendFunc::ONE_MINUS_SRC_ALPHA};
const BlendFunc BlendFunc::ADDITIVE{BlendFunc::SRC_ALPHA, BlendFunc::ONE};
const BlendFunc BlendFunc::DISABLE{BlendFunc::ONE, BlendFunc::ZERO};

namespace {
// Grey of a colour by the usual luma weights.
uint8_t luma(const Color4B& c) { return static_cast<uint8_t>((c.r * 77 + c.g * 150 + c.b * 29) >> 8); }
}  // namespace

void prepareForDrawing(Texture2D* texture) {
    if (Renderer* renderer = Director::getInstance()->getRenderer()) renderer->prepareTexture(texture);
}

Renderer::Renderer() {
    // A busy frame is a few hundred quads; reserve once so frames never allocate.
    vertices_.reserve(4096);
    indices_.reserve(6144);
    batches_.reserve(1024);
    directQuads_.reserve(1024);
    clipRects_.reserve(16);
    clipStack_.reserve(16);
}

Renderer::~Renderer() = default;

Size Renderer::getTargetPixelSize() const { return Director::getInstance()->getWinSize(); }

void Renderer::setWorldView(const Rect& world) {
    view_ = world;
    hasFixedView_ = true;
}

void Renderer::updateView() {
    if (!hasFixedView_) {
        Director* d = Director::getInstance();
        view_ = Rect(d->getVisibleOrigin(), d->getVisibleSize());
    }
    Size px = getTargetPixelSize();
    sx_ = view_.size.width > 0 ? px.width / view_.size.width : 1.0f;
    sy_ = view_.size.height > 0 ? px.height / view_.size.height : 1.0f;
    pixelW_ = px.width;
    pixelH_ = px.height;
    cullRect_ = view_;
}

void Renderer::beginFrame() {
    vertices_.clear();
    indices_.clear();
    batches_.clear();
    directQuads_.clear();
    clipRects_.clear();
    clipStack_.clear();
    stats_ = Stats();
    updateView();
    clearPending_ = clearOnBegin_;
    firstCoversTarget_ = false;
}

void Renderer::endFrame() {
    stats_.batches = static_cast<uint32_t>(batches_.size());
    stats_.cleared = clearPending_ && !firstCoversTarget_;
    if (stats_.cleared) clearTarget(clearColor_);
    clearPending_ = false;
    if (!batches_.empty()) drawBatches(vertices_, indices_, batches_, clipRects_);
    presentFrame();
    lastStats_ = stats_;
}

void Renderer::drawSolidRect(const Rect& r, const Color4B& color) {
    const Vec2 corners[4] = {{r.getMinX(), r.getMinY()}, {r.getMaxX(), r.getMinY()}, {r.getMinX(), r.getMaxY()},
                             {r.getMaxX(), r.getMaxY()}};
    static const Vec2 uv[4] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
    if (color.a == 0 || isCulled(r)) return;
    drawQuad(nullptr, corners, uv, color, BlendFunc::ALPHA_NON_PREMULTIPLIED);
}

bool Renderer::isCulled(const Rect& b) {
    bool out = b.getMaxX() <= cullRect_.getMinX() || b.getMinX() >= cullRect_.getMaxX() ||
               b.getMaxY() <= cullRect_.getMinY() || b.getMinY() >= cullRect_.getMaxY();
    if (out) ++stats_.culled;
    return out;
}

Renderer::Batch& Renderer::batchFor(Texture2D* texture, const BlendFunc& blend, uint32_t newVertices) {
    int clip = clipStack_.empty() ? -1 : clipStack_.back().index;
    if (!batches_.empty()) {
        Batch& last = batches_.back();
        // Indices are relative to the batch start; keep them inside 16 bits'
        // worth of vertices so one batch stays a modest draw.
        if (last.texture == texture && last.blend == blend && last.clip == clip && last.direct < 0 && !last.raster &&
            last.vertexCount + newVertices < 65536)
            return last;
    }
    return newBatch(texture, blend);
}

Renderer::Batch& Renderer::newBatch(Texture2D* texture, const BlendFunc& blend) {
    Batch b;
    b.texture = texture;
    b.blend = blend;
    b.clip = clipStack_.empty() ? -1 : clipStack_.back().index;
    b.firstVertex = static_cast<uint32_t>(vertices_.size());
    b.firstIndex = static_cast<uint32_t>(indices_.size());
    batches_.push_back(b);
    return batches_.back();
}

Renderer::Batch& Renderer::rasterBatchFor(Texture2D* texture, const BlendFunc& blend, const Vertex* verts,
                                          size_t count) {
    Batch& b = newBatch(texture, blend);
    b.raster = true;
    if (texture && count > 0) {
        float u0 = verts[0].u, u1 = u0, v0 = verts[0].v, v1 = v0;
        for (size_t i = 1; i < count; ++i) {
            u0 = std::min(u0, verts[i].u);
            u1 = std::max(u1, verts[i].u);
            v0 = std::min(v0, verts[i].v);
            v1 = std::max(v1, verts[i].v);
        }
        const float tw = static_cast<float>(texture->getPixelsWide()), th = static_cast<float>(texture->getPixelsHigh());
        b.bounds = TexelBounds{u0 * tw, v0 * th, u1 * tw, v1 * th};
    }
    return b;
}

namespace {
bool nearZero(float v) { return std::fabs(v) < 1e-2f; }

// Where a textured quad, upright on the target with whole-pixel corners,
// takes its texels from; false when it is not such a rectangle. A plain 1:1
// copy, not tinted, is marked as one (the backend's own copy draws it).
bool placementFor(const Vec2 p[4], const Vec2 uv[4], const Texture2D* texture, bool tinted, BlitPlacement& pl) {
    if (p[3].x != p[1].x + p[2].x - p[0].x || p[3].y != p[1].y + p[2].y - p[0].y) return false;
    const Vec2 e1 = p[1] - p[0], e2 = p[2] - p[0], f1 = uv[1] - uv[0], f2 = uv[2] - uv[0];
    const bool e1Across = e1.y == 0 && e2.x == 0 && e1.x != 0 && e2.y != 0;
    const bool e1Down = e1.x == 0 && e2.y == 0 && e1.y != 0 && e2.x != 0;
    const bool f1U = f1.y == 0 && f2.x == 0 && f1.x != 0 && f2.y != 0;
    const bool f1V = f1.x == 0 && f2.y == 0 && f1.y != 0 && f2.x != 0;
    if (!(e1Across || e1Down) || !(f1U || f1V)) return false;
    auto against = [](float a, float b) { return (a > 0) != (b > 0); };
    // The screen axis and texture axis each edge runs along, and whether
    // they run the same way.
    const float sx1 = e1Across ? e1.x : e1.y, sx2 = e1Across ? e2.y : e2.x;  // e1 along x (or y), e2 the other
    const float t1 = f1U ? f1.x : f1.y, t2 = f1U ? f2.y : f2.x;
    pl.swapAxes = e1Across != f1U;
    // Screen x is e1's axis when e1 runs across, else e2's.
    pl.flipX = e1Across ? against(sx1, t1) : against(sx2, t2);
    pl.flipY = e1Across ? against(sx2, t2) : against(sx1, t1);
    const float tw = static_cast<float>(texture->getPixelsWide()), th = static_cast<float>(texture->getPixelsHigh());
    float u0 = uv[0].x, u1 = uv[0].x, v0 = uv[0].y, v1 = uv[0].y;
    for (int k = 1; k < 4; ++k) {
        u0 = std::min(u0, uv[k].x);
        u1 = std::max(u1, uv[k].x);
        v0 = std::min(v0, uv[k].y);
        v1 = std::max(v1, uv[k].y);
    }
    pl.srcX = u0 * tw;
    pl.srcY = v0 * th;
    pl.srcW = (u1 - u0) * tw;
    pl.srcH = (v1 - v0) * th;
    pl.dstW = static_cast<int>(std::fabs(e1Across ? e1.x : e2.x));
    pl.dstH = static_cast<int>(std::fabs(e1Across ? e2.y : e1.y));
    pl.copy = !pl.swapAxes && !pl.flipX && !pl.flipY && pl.atOwnSize() && !tinted;
    return pl.srcW > 0 && pl.srcH > 0;
}
}  // namespace

void Renderer::drawQuad(Texture2D* texture, const Vec2 corners[4], const Vec2 uv[4], const Color4B& color,
                        const BlendFunc& blend, bool greyscale) {
    Color4B c = color;
    if (greyscale) {
        if (texture) {
            texture = texture->getGreyscaleVariant();
        } else {
            uint8_t g = luma(c);
            c = Color4B(g, g, g, c.a);
        }
    }
    Vec2 p[4];
    for (int i = 0; i < 4; ++i) p[i] = toPixels(corners[i]);
    // SDL's software renderer turns a two-triangle rectangle into a plain
    // copy, assuming the texture is not turned relative to the screen. A
    // turned picture on an upright rectangle is drawn as a fan around its
    // centre instead, which SDL draws triangle by triangle. Quads turned by
    // a multiple of 90 degrees count as upright despite rounding in their
    // transform.
    Vec2 e1 = p[1] - p[0], e2 = p[2] - p[0], f1 = uv[1] - uv[0], f2 = uv[2] - uv[0];
    bool upright = (nearZero(e1.y) && nearZero(e2.x)) || (nearZero(e1.x) && nearZero(e2.y));
    bool snapped = upright && snapUprightQuads_;
    if (snapped) {
        for (Vec2& q : p) q = Vec2(std::floor(q.x + 0.5f), std::floor(q.y + 0.5f));
        e1 = p[1] - p[0];
        e2 = p[2] - p[0];
    }
    bool aligned = (nearZero(e1.y) && f1.y == 0 && nearZero(e2.x) && f2.x == 0) ||
                   (nearZero(e1.x) && f1.x == 0 && nearZero(e2.y) && f2.y == 0);
    BlitPlacement placement;
    // A software copy keeps its tint and opacity with the texture and
    // reworks its blitter, on the heap, whenever they change: tinted and
    // faded pictures are placed too, so that copies from one texture never
    // change them.
    const bool tinted = !(c == Color4B::WHITE);
    const bool placed = texture && snapped && scaledBlits_ && placementFor(p, uv, texture, tinted, placement);
    // Opaque pictures (and solid colours) at full opacity replace what is
    // below them: no blending.
    BlendFunc mode = blend;
    if (c.a == 255 && (blend == BlendFunc::ALPHA_NON_PREMULTIPLIED || blend == BlendFunc::ALPHA_PREMULTIPLIED) &&
        (!texture || texture->isOpaque()))
        mode = BlendFunc::DISABLE;
    const float x0 = std::min({p[0].x, p[1].x, p[2].x, p[3].x}), x1 = std::max({p[0].x, p[1].x, p[2].x, p[3].x});
    const float y0 = std::min({p[0].y, p[1].y, p[2].y, p[3].y}), y1 = std::max({p[0].y, p[1].y, p[2].y, p[3].y});
    if (vertices_.empty() && directQuads_.empty() && clipStack_.empty() && upright && mode == BlendFunc::DISABLE) {
        // The first thing drawn hides the whole target: no need to clear it.
        firstCoversTarget_ = x0 <= 0 && y0 <= 0 && x1 >= pixelW_ && y1 >= pixelH_;
    }
    ++stats_.quads;
    if (placed) {
        const int clip = clipStack_.empty() ? -1 : clipStack_.back().index;
        Batch* last = batches_.empty() ? nullptr : &batches_.back();
        if (placement.copy && last && last->direct >= 0 && last->texture == texture && last->blend == mode &&
            last->clip == clip && directQuads_[static_cast<size_t>(last->direct)].placement.copy) {
            // Copies of one texture share a batch, as triangles would.
            ++last->directCount;
        } else {
            newBatch(texture, mode).direct = static_cast<int>(directQuads_.size());
        }
        directQuads_.push_back(DirectQuad{texture, placement, static_cast<int>(x0), static_cast<int>(y0), c});
        stats_.triangles += 2;
        return;
    }
    const Vertex corners4[4] = {Vertex{p[0].x, p[0].y, c, uv[0].x, uv[0].y}, Vertex{p[1].x, p[1].y, c, uv[1].x, uv[1].y},
                                Vertex{p[2].x, p[2].y, c, uv[2].x, uv[2].y}, Vertex{p[3].x, p[3].y, c, uv[3].x, uv[3].y}};
    // Direct drawing takes everything SDL would not draw as a rectangle, and
    // the pictures that are no rectangle to place (of no size, which draw
    // nothing): the software target keeps no SDL textures of its pictures.
    const bool raster = scaledBlits_ && (!upright || texture);
    bool fan = !raster && texture && upright && !aligned;
    Batch& b = raster ? rasterBatchFor(texture, mode, corners4, 4) : batchFor(texture, mode, fan ? 5 : 4);
    int base = static_cast<int>(b.vertexCount);
    for (const Vertex& corner : corners4) vertices_.push_back(corner);
    if (!fan) {
        // Two triangles (bl, br, tl) and (br, tr, tl).
        const int quad[6] = {0, 1, 2, 1, 3, 2};
        for (int k : quad) indices_.push_back(base + k);
        b.vertexCount += 4;
        b.indexCount += 6;
        stats_.triangles += 2;
    } else {
        Vec2 mp = (p[0] + p[3]) * 0.5f, mu = (uv[0] + uv[3]) * 0.5f;
        vertices_.push_back(Vertex{mp.x, mp.y, c, mu.x, mu.y});
        const int tris[12] = {0, 1, 4, 1, 3, 4, 3, 2, 4, 2, 0, 4};
        for (int k : tris) indices_.push_back(base + k);
        b.vertexCount += 5;
        b.indexCount += 12;
        stats_.triangles += 4;
    }
}

void Renderer::drawTriangles(Texture2D* texture, const Vertex* verts, size_t count, const uint16_t* indices,
                             size_t indexCount, const BlendFunc& blend, bool greyscale) {
    if (!verts || count == 0 || !indices || indexCount < 3) return;
    if (greyscale && texture) texture = texture->getGreyscaleVariant();
    Batch& b = scaledBlits_ ? rasterBatchFor(texture, blend, verts, count)
                            : batchFor(texture, blend, static_cast<uint32_t>(count));
    int base = static_cast<int>(b.vertexCount);
    for (size_t i = 0; i < count; ++i) {
        Vertex v = verts[i];
        Vec2 p = toPixels(Vec2(v.x, v.y));
        v.x = p.x;
        v.y = p.y;
        if (greyscale && !texture) {
            uint8_t g = luma(v.color);
            v.color = Color4B(g, g, g, v.color.a);
        }
        vertices_.push_back(v);
    }
    size_t tri = indexCount - indexCount % 3;
    for (size_t i = 0; i < tri; ++i) {
        int k = indices[i] < count ? indices[i] : 0;  // a bad index draws a degenerate triangle
        indices_.push_back(base + k);
    }
    b.vertexCount += static_cast<uint32_t>(count);
    b.indexCount += static_cast<uint32_t>(tri);
    stats_.triangles += static_cast<uint32_t>(tri / 3);
}

void Renderer::pushClip(const Rect& worldRect) {
    Rect r = worldRect;
    if (!clipStack_.empty()) r = r.intersection(clipStack_.back().world);
    r = r.intersection(view_);
    Vec2 a = toPixels(Vec2(r.getMinX(), r.getMaxY()));
    Vec2 b = toPixels(Vec2(r.getMaxX(), r.getMinY()));
    PixelRect pr;
    pr.x = static_cast<int>(std::floor(a.x + 0.5f));
    pr.y = static_cast<int>(std::floor(a.y + 0.5f));
    pr.w = std::max(0, static_cast<int>(std::floor(b.x + 0.5f)) - pr.x);
    pr.h = std::max(0, static_cast<int>(std::floor(b.y + 0.5f)) - pr.y);
    clipRects_.push_back(pr);
    clipStack_.push_back(ClipEntry{r, static_cast<int>(clipRects_.size()) - 1});
    cullRect_ = r;
}

void Renderer::popClip() {
    if (clipStack_.empty()) return;
    clipStack_.pop_back();
    cullRect_ = clipStack_.empty() ? view_ : clipStack_.back().world;
}

}  // namespace eng
