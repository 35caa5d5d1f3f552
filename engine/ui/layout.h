// Layout: a container widget with a content size, an optional solid background
// colour, optional rectangular clipping of its children, and (when touch is
// enabled) a claim on every touch inside its rectangle. Its anchor is (0, 0);
// clipping uses the renderer's scissor (pushClip / popClip) and also limits
// the hit tests of the children.
#pragma once

#include "engine/ui/widget.h"

namespace eng::ui {

class Layout : public Widget {
public:
    enum class BackGroundColorType { NONE, SOLID };

    static RefPtr<Layout> create();
    Layout();
    bool init() override;
    const char* getTypeName() const override { return "Layout"; }

    void setBackGroundColorType(BackGroundColorType type);
    BackGroundColorType getBackGroundColorType() const { return bgType_; }
    void setBackGroundColor(const Color3B& color);
    const Color3B& getBackGroundColor() const { return bgColor_; }
    // Alpha of the background colour, times the layout's displayed opacity.
    void setBackGroundColorOpacity(uint8_t opacity);
    uint8_t getBackGroundColorOpacity() const { return bgOpacity_; }

    // Children are drawn and touched only inside the layout's rectangle.
    virtual void setClippingEnabled(bool enabled);
    bool isClippingEnabled() const override { return clipping_; }

    void visit(Renderer* renderer, const AffineTransform& parentTransform, uint32_t parentFlags) override;
    void draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) override;

protected:
    BackGroundColorType bgType_ = BackGroundColorType::NONE;
    Color3B bgColor_ = Color3B::WHITE;
    uint8_t bgOpacity_ = 255;
    bool clipping_ = false;
};

}  // namespace eng::ui
