// DrawNode: untextured shapes in the node's space (lines with a width,
// segments with round ends, filled and outlined polygons, rectangles, dots,
// circles), kept as triangles and drawn in one batch.
#pragma once

#include <vector>

#include "engine/core/node.h"
#include "engine/render/renderer.h"

namespace eng {

class DrawNode : public Node {
public:
    const char* getTypeName() const override { return "DrawNode"; }
    // lineWidth: the width of drawLine and the shape outlines, in points.
    static RefPtr<DrawNode> create(float lineWidth = 1.0f);
    bool init() override { return true; }

    void setLineWidth(float width);
    float getLineWidth() const { return lineWidth_; }

    void drawLine(const Vec2& from, const Vec2& to, const Color4F& color);
    // A thick line of width 2 x radius with round ends.
    void drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color);
    // Filled (convex or star-shaped around its first point) with an optional border.
    void drawPolygon(const Vec2* points, int count, const Color4F& fill, float borderWidth, const Color4F& border);
    void drawSolidPoly(const Vec2* points, int count, const Color4F& color) {
        drawPolygon(points, count, color, 0, Color4F(0, 0, 0, 0));
    }
    void drawPoly(const Vec2* points, int count, bool closed, const Color4F& color);
    void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    void drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    void drawTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4F& color);
    void drawDot(const Vec2& pos, float radius, const Color4F& color);
    void drawPoint(const Vec2& pos, float pointSize, const Color4F& color);
    void drawCircle(const Vec2& center, float radius, float angle, unsigned segments, bool drawLineToCenter,
                    const Color4F& color);
    void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned segments, const Color4F& color);
    void clear();

    void setBlendFunc(const BlendFunc& b);
    const BlendFunc& getBlendFunc() const { return blend_; }
    size_t getVertexCount() const { return verts_.size(); }

    void draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) override;

private:
    void addTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4B& color);
    void addQuadLine(const Vec2& from, const Vec2& to, float width, const Color4B& color);
    void changed();

    float lineWidth_ = 1.0f;
    BlendFunc blend_;
    std::vector<Vertex> verts_;  // local space
    std::vector<uint16_t> indices_;
    std::vector<Vertex> world_;
    Rect localBox_, worldBox_;
    bool worldDirty_ = true;
};

}  // namespace eng
