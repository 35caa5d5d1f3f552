/*
 * Defines the shared constants of the geometry and colour types, plus the one transform operation
 * that is not inline. The constants are constant-initialised, so static initialisers elsewhere may
 * read them.
 */
#include "engine/base/geometry.h"

namespace eng {

const Vec2 Vec2::ZERO{0, 0};
const Vec2 Vec2::ANCHOR_MIDDLE{0.5f, 0.5f};
const Vec2 Vec2::ANCHOR_BOTTOM_LEFT{0, 0};
const Size Size::ZERO{0, 0};
const Rect Rect::ZERO{0, 0, 0, 0};
const Color3B Color3B::WHITE{255, 255, 255};
const Color3B Color3B::BLACK{0, 0, 0};
const Color3B Color3B::RED{255, 0, 0};
const Color3B Color3B::GREEN{0, 255, 0};
const Color3B Color3B::BLUE{0, 0, 255};
const Color3B Color3B::YELLOW{255, 255, 0};
const Color3B Color3B::ORANGE{255, 127, 0};
const Color3B Color3B::GRAY{166, 166, 166};
const Color4B Color4B::WHITE{255, 255, 255, 255};
const Color4B Color4B::BLACK{0, 0, 0, 255};
const Color4B Color4B::TRANSPARENT{0, 0, 0, 0};
const AffineTransform AffineTransform::IDENTITY{};

// All four corners are transformed because a rotation can make any of them the extreme one. The
// result is the axis-aligned box around them: a unit square turned by 45 degrees gives a box about
// 1.414 wide and high.
Rect AffineTransform::applyRect(const Rect& r) const {
    Vec2 p[4] = {apply({r.getMinX(), r.getMinY()}), apply({r.getMaxX(), r.getMinY()}),
                 apply({r.getMinX(), r.getMaxY()}), apply({r.getMaxX(), r.getMaxY()})};
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (auto& q : p) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

}  // namespace eng
