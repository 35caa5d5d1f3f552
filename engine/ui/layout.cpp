// Layout: background colour and clipping.
#include "engine/ui/layout.h"

#include "engine/render/renderer.h"
#include "engine/ui/ui_clip.h"

namespace eng::ui {

// Adds a solid background and optional clipping to the plain widget. The setters store a value and
// mark the drawing dirty; visit and draw read those values on the next pass. visit chooses between
// the normal and the clipped traversal, while draw paints only the background.
RefPtr<Layout> Layout::create() {
    return makeRef<Layout>();
}

Layout::Layout() {
    anchor_ = Vec2(0, 0);
}

bool Layout::init() {
    return Widget::init();
}

void Layout::setBackGroundColorType(BackGroundColorType type) {
    bgType_ = type;
    eng::detail::markDrawDirty();
}

void Layout::setBackGroundColor(const Color3B& color) {
    bgColor_ = color;
    eng::detail::markDrawDirty();
}

void Layout::setBackGroundColorOpacity(uint8_t opacity) {
    bgOpacity_ = opacity;
    eng::detail::markDrawDirty();
}

void Layout::setClippingEnabled(bool enabled) {
    clipping_ = enabled;
    eng::detail::markDrawDirty();
}

void Layout::visit(Renderer* renderer, const AffineTransform& parentTransform, uint32_t parentFlags) {
    if (!visible_) return;
    // Clipping needs a renderer, so a visit without one takes the plain path even when clipping is
    // on.
    if (!clipping_ || !renderer) {
        Widget::visit(renderer, parentTransform, parentFlags);
        return;
    }
    visitClippedToContent(renderer, parentTransform, parentFlags);
}

void Layout::draw(Renderer* renderer, const AffineTransform& transform, uint32_t) {
    if (!renderer || bgType_ != BackGroundColorType::SOLID) return;
    // Both opacities scale the result: 128 and 128 give 128 * 128 / 255 = 64. The product is
    // computed as int, so it can't overflow a byte.
    auto alpha = static_cast<uint8_t>(bgOpacity_ * displayedOpacity_ / 255);
    if (alpha == 0 || contentSize_.width <= 0 || contentSize_.height <= 0) return;
    Color3B c(static_cast<uint8_t>(bgColor_.r * displayedColor_.r / 255),
              static_cast<uint8_t>(bgColor_.g * displayedColor_.g / 255),
              static_cast<uint8_t>(bgColor_.b * displayedColor_.b / 255));
    detail::drawQuad(renderer, transform, contentSize_, Color4B(c, alpha));
}

}  // namespace eng::ui
