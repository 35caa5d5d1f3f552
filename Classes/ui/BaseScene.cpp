#include "ui/BaseScene.h"

#include "services/Util.h"

namespace {
const char* const kBackground = "background.jpg";
const char* const kOverlay = "bg_overlay.png";

// Stretches the picture across the width; its height is never scaled.
void fitWidth(eng::Sprite* sprite, float width) {
    float w = sprite->getContentSize().width;
    if (w > 0) sprite->setScaleX(width / w);
}
}  // namespace

eng::RefPtr<BaseScene> BaseScene::create() {
    return eng::makeRef<BaseScene>();
}

void BaseScene::initBG(bool background, bool bottom, bool top) {
    if (background) {
        background_ = Util::createSprite(kBackground);
        if (background_) addChild(background_);
    }
    if (bottom) {
        bottom_ = Util::createSprite(kOverlay);
        if (bottom_) addChild(bottom_);
    }
    if (top) {
        top_ = Util::createSprite(kOverlay);
        if (top_) {
            top_->setRotation(180);
            addChild(top_);
        }
    }
    layoutBG(VisibleArea::current());
}

void BaseScene::layoutBG(const VisibleArea& area) {
    laidOn_ = area;
    if (background_) {
        background_->setPosition(area.centre());
        fitWidth(background_, area.size.width);
    }
    // Five eighths of the bottom strip show above the bottom edge; two
    // thirds of the top strip show below the top edge.
    const float midX = area.origin.x + area.size.width / 2;
    if (bottom_) {
        bottom_->setPosition(midX, area.origin.y + bottom_->getContentSize().height / 8);
        fitWidth(bottom_, area.size.width);
    }
    if (top_) {
        top_->setPosition(midX, area.origin.y + area.size.height - top_->getContentSize().height / 6);
        fitWidth(top_, area.size.width);
    }
}

void BaseScene::visit(eng::Renderer* renderer, const eng::AffineTransform& parentTransform,
                      uint32_t parentFlags) {
    VisibleArea area = VisibleArea::current();
    if (area != laidOn_) {
        setContentSize(area.size);
        layoutBG(area);
    }
    eng::Scene::visit(renderer, parentTransform, parentFlags);
}
