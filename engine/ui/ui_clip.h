// Small drawing helpers the widgets share: scissor clipping and solid quads
// through the renderer.
#pragma once

#include "engine/base/geometry.h"
#include "engine/render/renderer.h"

namespace eng::ui::detail {

inline void pushClip(Renderer* r, const Rect& worldRect) {
    if (r) r->pushClip(worldRect);
}

inline void popClip(Renderer* r) {
    if (r) r->popClip();
}

// A solid quad covering (0, 0)-(size) in the node space given by transform.
inline void drawQuad(Renderer* r, const AffineTransform& transform, const Size& size, const Color4B& color) {
    if (!r) return;
    const Vec2 corners[4] = {transform.apply(Vec2(0, 0)), transform.apply(Vec2(size.width, 0)),
                             transform.apply(Vec2(0, size.height)),
                             transform.apply(Vec2(size.width, size.height))};
    const Vec2 uv[4] = {Vec2(0, 1), Vec2(1, 1), Vec2(0, 0), Vec2(1, 0)};
    r->drawQuad(nullptr, corners, uv, color, BlendFunc::ALPHA_NON_PREMULTIPLIED);
}

}  // namespace eng::ui::detail
