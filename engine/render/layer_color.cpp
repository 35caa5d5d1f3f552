/*
 * Fills a node's content box with one untextured quad. The fill is kept as the node's own colour,
 * opacity and size, set through initWithColor(), so draw() works from the displayed colour and
 * opacity, and fading or resizing the node changes the fill directly.
 */
#include "engine/render/layer_color.h"

#include "engine/core/director.h"

namespace eng {

RefPtr<LayerColor> LayerColor::create() { return makeRef<LayerColor>(); }

RefPtr<LayerColor> LayerColor::create(const Color4B& color) {
    Size s = Director::getInstance()->getWinSize();
    return create(color, s.width, s.height);
}

RefPtr<LayerColor> LayerColor::create(const Color4B& color, float width, float height) {
    RefPtr<LayerColor> l = RefPtr<LayerColor>::adopt(new LayerColor());
    if (!l->initWithColor(color, width, height)) return nullptr;
    return l;
}

bool LayerColor::init() {
    Size s = Director::getInstance()->getWinSize();
    // Starts fully transparent, so draw() submits nothing until an opacity is set.
    return initWithColor(Color4B(0, 0, 0, 0), s.width, s.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    setContentSize(Size(width, height));
    setColor(Color3B(color.r, color.g, color.b));
    setOpacity(color.a);
    return true;
}

void LayerColor::setBlendFunc(const BlendFunc& b) {
    if (blend_ == b) return;
    blend_ = b;
    detail::markDrawDirty();
}

void LayerColor::draw(Renderer* renderer, const AffineTransform& t, uint32_t) {
    if (!renderer) return;
    if (displayedOpacity_ == 0 || contentSize_.width <= 0 || contentSize_.height <= 0) {
        renderer->noteCulled();
        return;
    }
    float w = contentSize_.width, h = contentSize_.height;
    // The same corner order as in Label::draw(): min-min, max-min, min-max, max-max.
    const Vec2 corners[4] = {t.apply(Vec2(0, 0)), t.apply(Vec2(w, 0)), t.apply(Vec2(0, h)), t.apply(Vec2(w, h))};
    if (renderer->isCulled(t.applyRect(Rect(0, 0, w, h)))) return;
    // Without a texture the coordinates carry no meaning, so one shared zero array serves every
    // call.
    static const Vec2 uv[4] = {};
    renderer->drawQuad(nullptr, corners, uv, Color4B(displayedColor_, displayedOpacity_), blend_);
}

}  // namespace eng
