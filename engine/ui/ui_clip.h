// Small drawing helpers the widgets share: scissor clipping and solid quads
// through the renderer.
#pragma once

#include "engine/base/geometry.h"
#include "engine/render/renderer.h"

namespace eng::ui::detail {

template <class R>
auto pushClipImpl(R* r, const Rect& rc, int) -> decltype(r->pushClip(rc), void()) {
    r->pushClip(rc);
}
template <class R>
void pushClipImpl(R*, const Rect&, long) {}
template <class R>
auto popClipImpl(R* r, int) -> decltype(r->popClip(), void()) {
    r->popClip();
}
template <class R>
void popClipImpl(R*, long) {}

inline void pushClip(Renderer* r, const Rect& worldRect) {
    if (r) pushClipImpl(r, worldRect, 0);
}

inline void popClip(Renderer* r) {
    if (r) popClipImpl(r, 0);
}

// A solid quad covering (0, 0)-(size) in the node space given by transform.
inline void drawQuad(Renderer* r, const AffineTransform& transform, const Size& size, const Color4B& color) {
    if (!r) return;
    r->drawSolidRect(transform.applyRect(Rect(0, 0, size.width, size.height)), color);
}

}  // namespace eng::ui::detail
