// A layer filled with one colour (dimming layers, flashes, backgrounds).
#pragma once

#include "engine/core/scene.h"
#include "engine/render/renderer.h"

namespace eng {

// Holds no colour of its own: the fill is the node's colour and opacity, leaving the blend mode as
// the only added state.
class LayerColor : public Layer {
public:
    const char* getTypeName() const override { return "LayerColor"; }
    // Full visible size.
    static RefPtr<LayerColor> create();
    static RefPtr<LayerColor> create(const Color4B& color);
    static RefPtr<LayerColor> create(const Color4B& color, float width, float height);
    bool init() override;
    bool initWithColor(const Color4B& color, float width, float height);
    // Resizing needs nothing beyond the content size, since draw() builds its corners from it each
    // time.
    void changeWidth(float w) { setContentSize(Size(w, contentSize_.height)); }
    void changeHeight(float h) { setContentSize(Size(contentSize_.width, h)); }
    void changeWidthAndHeight(float w, float h) { setContentSize(Size(w, h)); }
    void setBlendFunc(const BlendFunc& b);
    const BlendFunc& getBlendFunc() const { return blend_; }
    void draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) override;

protected:
    // Changed through setBlendFunc(), which also requests the redraw that makes it visible.
    BlendFunc blend_;
};

}  // namespace eng
