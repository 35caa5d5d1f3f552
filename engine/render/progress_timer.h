// ProgressTimer: shows part of a sprite by a percentage, as a bar growing
// from a midpoint along the change-rate axes, or as a clockwise sweep around
// the midpoint. ProgressBar is the plain horizontal bar, filling from the left.
#pragma once

#include "engine/core/node.h"
#include "engine/render/sprite.h"

namespace eng {

class ProgressTimer : public Node {
public:
    enum class Type { RADIAL, BAR };
    const char* getTypeName() const override { return "ProgressTimer"; }
    static RefPtr<ProgressTimer> create(Sprite* sprite);
    bool init() override { return true; }

    void setSprite(Sprite* sprite);
    Sprite* getSprite() const { return sprite_.get(); }
    void setType(Type type);
    Type getType() const { return type_; }
    // 0 .. 100 (clamped).
    void setPercentage(float percentage);
    float getPercentage() const { return percentage_; }
    // Where the bar grows from (0..1 in the sprite), and how much each axis
    // follows the percentage: (1, 0) a horizontal bar, (0, 1) a vertical one.
    void setMidpoint(const Vec2& midpoint);
    const Vec2& getMidpoint() const { return midpoint_; }
    void setBarChangeRate(const Vec2& rate);
    const Vec2& getBarChangeRate() const { return rate_; }
    void setReverseDirection(bool reverse);
    bool isReverseDirection() const { return reverse_; }

    void draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) override;

protected:
    void changed();
    // Point and texture coordinate at a fraction (s, t) of the sprite's quad.
    Vertex lerpQuad(const Vec2* pos, const Vec2* uv, float s, float t, const Color4B& c) const;

    RefPtr<Sprite> sprite_;
    Type type_ = Type::RADIAL;
    float percentage_ = 0;
    Vec2 midpoint_{0.5f, 0.5f};
    Vec2 rate_{1, 1};
    bool reverse_ = false;
    Vertex verts_[16];
    uint16_t indices_[48];
};

class ProgressBar : public ProgressTimer {
public:
    const char* getTypeName() const override { return "ProgressBar"; }
    // A horizontal bar of the sprite (or image file), filling from the left.
    static RefPtr<ProgressBar> create(Sprite* sprite);
    static RefPtr<ProgressBar> create(const std::string& file);
};

}  // namespace eng
