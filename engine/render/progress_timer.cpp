/*
 * Draws a chosen fraction of a sprite's quad as triangles, leaving the sprite itself unchanged.
 * The setters store their values and mark the frame for redrawing; draw then builds the geometry
 * from them. It picks points in the unit square, as a box for a bar or a fan for a sweep, and
 * lerpQuad turns them into positions and texture coordinates. Because both use the same fractions,
 * the picture is cut off and not squeezed.
 */
#include "engine/render/progress_timer.h"

#include <algorithm>
#include <cmath>

namespace eng {

RefPtr<ProgressTimer> ProgressTimer::create(Sprite* sprite) {
    RefPtr<ProgressTimer> p = makeRef<ProgressTimer>();
    p->anchor_ = Vec2(0.5f, 0.5f);
    p->setSprite(sprite);
    return p;
}

// The content size is copied here and draw culls by it, so set the sprite again after resizing it.
// Null gives an empty size.
void ProgressTimer::setSprite(Sprite* sprite) {
    sprite_ = sprite;
    setContentSize(sprite ? sprite->getContentSize() : Size());
    changed();
}

void ProgressTimer::changed() { detail::markDrawDirty(); }

void ProgressTimer::setType(Type type) {
    if (type == type_) return;
    type_ = type;
    changed();
}

void ProgressTimer::setPercentage(float p) {
    // NaN and infinities become 0 first: clamp would let NaN through, and NaN never equals the
    // stored value.
    p = std::clamp(std::isfinite(p) ? p : 0.0f, 0.0f, 100.0f);
    if (p == percentage_) return;
    percentage_ = p;
    changed();
}

void ProgressTimer::setMidpoint(const Vec2& m) {
    midpoint_ = Vec2(std::clamp(m.x, 0.0f, 1.0f), std::clamp(m.y, 0.0f, 1.0f));
    changed();
}

void ProgressTimer::setBarChangeRate(const Vec2& r) {
    rate_ = Vec2(std::clamp(r.x, 0.0f, 1.0f), std::clamp(r.y, 0.0f, 1.0f));
    changed();
}

void ProgressTimer::setReverseDirection(bool reverse) {
    if (reverse == reverse_) return;
    reverse_ = reverse;
    changed();
}

// Corners come as bottom left, bottom right, top left, top right. The mix runs s along both
// horizontal edges, then t between them, so (0.5, 1) is the middle of the top edge.
Vertex ProgressTimer::lerpQuad(const Vec2* pos, const Vec2* uv, float s, float t, const Color4B& c) const {
    auto lerp = [s, t](const Vec2* q) {
        Vec2 bottom = q[0] + (q[1] - q[0]) * s, top = q[2] + (q[3] - q[2]) * s;
        return bottom + (top - bottom) * t;
    };
    Vec2 p = lerp(pos), u = lerp(uv);
    return Vertex{p.x, p.y, c, u.x, u.y};
}

void ProgressTimer::draw(Renderer* renderer, const AffineTransform& t, uint32_t) {
    if (!renderer || !sprite_ || !sprite_->hasTextureRect() || percentage_ <= 0) return;
    Color4B c(displayedColor_.r * sprite_->getColor().r / 255, displayedColor_.g * sprite_->getColor().g / 255,
              displayedColor_.b * sprite_->getColor().b / 255, displayedOpacity_ * sprite_->getOpacity() / 255);
    if (c.a == 0) {
        renderer->noteCulled();
        return;
    }
    // The sprite's quad in our space: the sprite sits at our origin.
    const Vec2* lq = sprite_->getLocalQuad();
    const Vec2* uv = sprite_->getQuadTexCoords();
    Vec2 pos[4];
    for (int i = 0; i < 4; ++i) pos[i] = t.apply(lq[i]);
    if (renderer->isCulled(t.applyRect(Rect(0, 0, contentSize_.width, contentSize_.height)))) return;
    float a = percentage_ / 100.0f;
    size_t nv = 0, ni = 0;
    if (type_ == Type::BAR) {
        // The shown part grows from the midpoint along the rate axes.
        Vec2 grow(1 - rate_.x + a * rate_.x, 1 - rate_.y + a * rate_.y);
        // At 25 percent with rate (1, 0) and midpoint (0, 0.5), grow is (0.25, 1), lo (0, 0) and
        // hi (0.25, 1): the left quarter. An axis with rate 0 keeps its full length.
        Vec2 lo(midpoint_.x * (1 - grow.x), midpoint_.y * (1 - grow.y));
        Vec2 hi(lo.x + grow.x, lo.y + grow.y);
        // Mirrors the box on both axes; the example then covers x from 0.75 to 1.
        if (reverse_) {
            lo = Vec2(1 - hi.x, 1 - hi.y);
            hi = Vec2(lo.x + grow.x, lo.y + grow.y);
        }
        verts_[0] = lerpQuad(pos, uv, lo.x, lo.y, c);
        verts_[1] = lerpQuad(pos, uv, hi.x, lo.y, c);
        verts_[2] = lerpQuad(pos, uv, lo.x, hi.y, c);
        verts_[3] = lerpQuad(pos, uv, hi.x, hi.y, c);
        const uint16_t q[6] = {0, 1, 2, 1, 3, 2};
        std::copy(q, q + 6, indices_);
        nv = 4;
        ni = 6;
    } else {
        // A clockwise sweep from 12 o'clock around the midpoint: a fan through
        // the box's edge at the start, each corner passed, and the end angle.
        const float kTwoPi = 6.28318530718f;
        float sweep = a * kTwoPi;
        float mx = reverse_ ? 1 - midpoint_.x : midpoint_.x, my = midpoint_.y;
        // Follows a ray from the midpoint to the nearer side it heads for; 0 points up, so sine
        // gives x. A nearly parallel side gets distance 1e9 and loses the min. Reverse works on a
        // mirrored midpoint and flips the result back.
        auto edgePoint = [&](float ang) {
            float dx = std::sin(ang), dy = std::cos(ang);
            float tx = dx > 1e-6f ? (1 - mx) / dx : dx < -1e-6f ? -mx / dx : 1e9f;
            float ty = dy > 1e-6f ? (1 - my) / dy : dy < -1e-6f ? -my / dy : 1e9f;
            float k = std::min(tx, ty);
            Vec2 e(mx + dx * k, my + dy * k);
            if (reverse_) e.x = 1 - e.x;
            return e;
        };
        // atan2 gives -pi to pi but the sweep runs from 0 to 2 pi: the top left corner of a
        // centred box moves from -45 to 315 degrees.
        auto wrap = [kTwoPi](float ang) { return ang < 0 ? ang + kTwoPi : ang; };
        float corners[4] = {wrap(std::atan2(1 - mx, 1 - my)), wrap(std::atan2(1 - mx, -my)), wrap(std::atan2(-mx, -my)),
                            wrap(std::atan2(-mx, 1 - my))};
        std::sort(corners, corners + 4);
        float angles[6];
        int na = 0;
        angles[na++] = 0;
        // At 50 percent around the centre the angles are 0, 45, 135 and 180 degrees: five
        // vertices, three triangles. Six angles at most need 7 vertices and 15 indices, which fit
        // the arrays.
        for (float ca : corners)
            if (ca > 0 && ca < sweep) angles[na++] = ca;
        angles[na++] = sweep;
        Vec2 m = reverse_ ? Vec2(1 - mx, my) : Vec2(mx, my);
        verts_[nv++] = lerpQuad(pos, uv, m.x, m.y, c);
        for (int i = 0; i < na; ++i) {
            Vec2 e = edgePoint(angles[i]);
            verts_[nv++] = lerpQuad(pos, uv, e.x, e.y, c);
        }
        for (int i = 0; i + 1 < na; ++i) {
            indices_[ni++] = 0;
            indices_[ni++] = static_cast<uint16_t>(1 + i);
            indices_[ni++] = static_cast<uint16_t>(2 + i);
        }
    }
    renderer->drawTriangles(sprite_->getTexture(), verts_, nv, indices_, ni, sprite_->getBlendFunc(),
                            sprite_->isGreyscale());
}

RefPtr<ProgressBar> ProgressBar::create(Sprite* sprite) {
    RefPtr<ProgressBar> p = makeRef<ProgressBar>();
    // The fields are set directly because setSprite marks the redraw afterwards.
    p->anchor_ = Vec2(0.5f, 0.5f);
    p->type_ = Type::BAR;
    p->midpoint_ = Vec2(0, 0.5f);
    p->rate_ = Vec2(1, 0);
    p->setSprite(sprite);
    return p;
}

RefPtr<ProgressBar> ProgressBar::create(const std::string& file) {
    RefPtr<Sprite> s = Sprite::create(file);
    if (!s) return nullptr;
    return create(s);
}

}  // namespace eng
