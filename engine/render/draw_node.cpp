/*
 * Collects shapes as coloured triangles in the node's own space and submits them to the renderer
 * as one indexed batch. The drawing methods break their shape down through addQuadLine and
 * addTriangle, which append to verts_ and indices_ and grow localBox_, and then changed() marks
 * the transformed copy as stale. draw() rebuilds that copy, world_, when it is stale or the
 * transform moved, tests its box for culling, applies the node's tint and hands it over. Shapes
 * accumulate from call to call until clear() is called.
 */
#include "engine/render/draw_node.h"

#include <cmath>

namespace eng {

namespace {
constexpr float kPi = 3.14159265358979f;
// Vertices per node are indexed with 16 bits.
constexpr size_t kMaxVertices = 65535;
}  // namespace

RefPtr<DrawNode> DrawNode::create(float lineWidth) {
    RefPtr<DrawNode> d = makeRef<DrawNode>();
    if (d) d->lineWidth_ = lineWidth > 0 ? lineWidth : 1.0f;
    return d;
}

void DrawNode::setLineWidth(float width) {
    if (width > 0) lineWidth_ = width;
}

// Has to follow every edit of the vertices: without worldDirty_, draw() would go on using a world_
// that no longer matches verts_ in size or position.
void DrawNode::changed() {
    worldDirty_ = true;
    detail::markDrawDirty();
}

void DrawNode::addTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4B& color) {
    // A triangle that does not fit is dropped whole, so the indices stay in groups of three and
    // none exceeds 65534. The limit allows 21845 triangles.
    if (verts_.size() + 3 > kMaxVertices) return;
    uint16_t base = static_cast<uint16_t>(verts_.size());
    for (const Vec2* p : {&a, &b, &c}) {
        verts_.push_back(Vertex{p->x, p->y, color, 0, 0});
        // The first vertex starts the box at its own position; growing from an empty box at the
        // origin would wrongly include the point (0, 0).
        if (verts_.size() == 1) localBox_ = Rect(p->x, p->y, 0, 0);
        float x0 = std::min(localBox_.getMinX(), p->x), y0 = std::min(localBox_.getMinY(), p->y);
        float x1 = std::max(localBox_.getMaxX(), p->x), y1 = std::max(localBox_.getMaxY(), p->y);
        localBox_ = Rect(x0, y0, x1 - x0, y1 - y0);
    }
    indices_.push_back(base);
    indices_.push_back(static_cast<uint16_t>(base + 1));
    indices_.push_back(static_cast<uint16_t>(base + 2));
}

void DrawNode::addQuadLine(const Vec2& from, const Vec2& to, float width, const Color4B& color) {
    Vec2 d = to - from;
    float len = d.length();
    // Coincident ends have no direction, and the division by len below would fail.
    if (len <= 0 || width <= 0) return;
    // n is perpendicular to the line and half its width long. From (0, 0) to (10, 0) with width 4,
    // the factor is 2 / 10 and n is (0, 2), so the quad spans y from -2 to 2.
    Vec2 n = Vec2(-d.y, d.x) * (width * 0.5f / len);
    addTriangle(from - n, to - n, from + n, color);
    addTriangle(to - n, to + n, from + n, color);
}

void DrawNode::drawLine(const Vec2& from, const Vec2& to, const Color4F& color) {
    addQuadLine(from, to, lineWidth_, color.toColor4B());
    changed();
}

void DrawNode::drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color) {
    Color4B c = color.toColor4B();
    addQuadLine(from, to, radius * 2, c);
    // Round ends.
    const int seg = 8;
    Vec2 d = to - from;
    // If both ends coincide the angle is 0 and no quad was added; the two half circles then form a
    // full disc.
    float base = std::atan2(d.y, d.x);
    for (int e = 0; e < 2; ++e) {
        const Vec2& centre = e == 0 ? to : from;
        // Each cap covers half a turn: at the far end from 90 degrees before the line's direction
        // to 90 after it, and at the near end the opposite half.
        float start = base - kPi / 2 + e * kPi;
        for (int i = 0; i < seg; ++i) {
            float a0 = start + kPi * i / seg, a1 = start + kPi * (i + 1) / seg;
            addTriangle(centre, centre + Vec2(std::cos(a0), std::sin(a0)) * radius,
                        centre + Vec2(std::cos(a1), std::sin(a1)) * radius, c);
        }
    }
    changed();
}

void DrawNode::drawPolygon(const Vec2* pts, int count, const Color4F& fill, float borderWidth, const Color4F& border) {
    if (!pts || count < 2) return;
    Color4B f = fill.toColor4B();
    // Fills as a fan around the first point: 5 points give the triangles 0-1-2, 0-2-3 and 0-3-4.
    // Two points, or a fully transparent fill, leave only the border.
    if (f.a > 0 && count >= 3)
        for (int i = 1; i + 1 < count; ++i) addTriangle(pts[0], pts[i], pts[i + 1], f);
    Color4B b = border.toColor4B();
    // The border is centred on the edge and reaches borderWidth to either side, hence the
    // doubling. The modulo joins the last point to the first.
    if (borderWidth > 0 && b.a > 0)
        for (int i = 0; i < count; ++i) addQuadLine(pts[i], pts[(i + 1) % count], borderWidth * 2, b);
    changed();
}

void DrawNode::drawPoly(const Vec2* pts, int count, bool closed, const Color4F& color) {
    if (!pts || count < 2) return;
    Color4B c = color.toColor4B();
    for (int i = 0; i + 1 < count; ++i) addQuadLine(pts[i], pts[i + 1], lineWidth_, c);
    // With two points the closing line would cover the first one again, which would show with a
    // translucent colour.
    if (closed && count > 2) addQuadLine(pts[count - 1], pts[0], lineWidth_, c);
    changed();
}

void DrawNode::drawSolidRect(const Vec2& o, const Vec2& d, const Color4F& color) {
    // o and d are opposite corners, and the other two are built from their coordinates.
    Vec2 pts[4] = {o, Vec2(d.x, o.y), d, Vec2(o.x, d.y)};
    drawPolygon(pts, 4, color, 0, Color4F(0, 0, 0, 0));
}

void DrawNode::drawRect(const Vec2& o, const Vec2& d, const Color4F& color) {
    Vec2 pts[4] = {o, Vec2(d.x, o.y), d, Vec2(o.x, d.y)};
    drawPoly(pts, 4, true, color);
}

void DrawNode::drawTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4F& color) {
    addTriangle(a, b, c, color.toColor4B());
    changed();
}

void DrawNode::drawDot(const Vec2& pos, float radius, const Color4F& color) {
    drawSolidCircle(pos, radius, 0, 24, color);
}

void DrawNode::drawPoint(const Vec2& pos, float size, const Color4F& color) {
    float h = size * 0.5f;
    drawSolidRect(pos - Vec2(h, h), pos + Vec2(h, h), color);
}

void DrawNode::drawCircle(const Vec2& c, float radius, float angle, unsigned segments, bool toCenter,
                          const Color4F& color) {
    if (segments < 3 || radius <= 0) return;
    std::vector<Vec2> pts;
    for (unsigned i = 0; i < segments; ++i) {
        // Spaces the points evenly from the start angle: 4 segments at angle 0 give 0, 90, 180 and
        // 270 degrees. The last point is not repeated, since drawPoly closes the outline.
        float a = angle + 2 * kPi * i / segments;
        pts.push_back(c + Vec2(std::cos(a), std::sin(a)) * radius);
    }
    drawPoly(pts.data(), static_cast<int>(pts.size()), true, color);
    if (toCenter) drawLine(c, pts[0], color);
}

void DrawNode::drawSolidCircle(const Vec2& c, float radius, float angle, unsigned segments, const Color4F& color) {
    if (segments < 3 || radius <= 0) return;
    Color4B col = color.toColor4B();
    for (unsigned i = 0; i < segments; ++i) {
        float a0 = angle + 2 * kPi * i / segments, a1 = angle + 2 * kPi * (i + 1) / segments;
        // Each slice is a separate triangle from the centre, so a circle costs three vertices per
        // segment.
        addTriangle(c, c + Vec2(std::cos(a0), std::sin(a0)) * radius, c + Vec2(std::cos(a1), std::sin(a1)) * radius, col);
    }
    changed();
}

void DrawNode::clear() {
    // Clearing an empty node changes nothing and so requests no redraw.
    if (verts_.empty()) return;
    verts_.clear();
    indices_.clear();
    localBox_ = Rect();
    changed();
}

void DrawNode::setBlendFunc(const BlendFunc& b) {
    if (b == blend_) return;
    blend_ = b;
    // The vertices do not depend on blending, so the transformed copy stays valid and only a
    // redraw is requested.
    detail::markDrawDirty();
}

void DrawNode::draw(Renderer* renderer, const AffineTransform& t, uint32_t flags) {
    if (!renderer || verts_.empty()) return;
    if (displayedOpacity_ == 0) {
        renderer->noteCulled();
        return;
    }
    if (worldDirty_ || (flags & VISIT_TRANSFORM_DIRTY)) {
        worldDirty_ = false;
        world_.resize(verts_.size());
        for (size_t i = 0; i < verts_.size(); ++i) {
            Vec2 p = t.apply(Vec2(verts_[i].x, verts_[i].y));
            // Copies the whole vertex first for its colour and texture coordinates, then replaces
            // the position with the transformed one.
            world_[i] = verts_[i];
            world_[i].x = p.x;
            world_[i].y = p.y;
        }
        worldBox_ = t.applyRect(localBox_);
    }
    // Tested after the refresh above, which is what brings worldBox_ up to date, and before the
    // tinting, so that work is saved for a culled node.
    if (renderer->isCulled(worldBox_)) return;
    // The node's colour and opacity tint every shape.
    bool tinted = displayedOpacity_ != 255 || displayedColor_ != Color3B::WHITE;
    if (tinted) {
        for (size_t i = 0; i < verts_.size(); ++i) {
            const Color4B& c = verts_[i].color;
            // Tints from the stored colour in verts_, not from world_, or the tint would compound
            // with each draw. A channel of 200 under a node colour of 128 gives 200 * 128 / 255,
            // cut to 100.
            world_[i].color = Color4B(static_cast<uint8_t>(c.r * displayedColor_.r / 255),
                                      static_cast<uint8_t>(c.g * displayedColor_.g / 255),
                                      static_cast<uint8_t>(c.b * displayedColor_.b / 255),
                                      static_cast<uint8_t>(c.a * displayedOpacity_ / 255));
        }
    } else {
        // world_ survives between draws and may still hold tinted colours from an earlier one, so
        // the plain colours are written back.
        for (size_t i = 0; i < verts_.size(); ++i) world_[i].color = verts_[i].color;
    }
    // Passes no texture, as the shapes are plain colour.
    renderer->drawTriangles(nullptr, world_.data(), world_.size(), indices_.data(), indices_.size(), blend_);
}

}  // namespace eng
